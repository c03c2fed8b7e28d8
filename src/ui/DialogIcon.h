#pragma once
// The kind icon of an FXIconDialog, drawn as vector shapes (window class "FXDialogIcon").

#include "ui/Controls.h"

namespace vexa {

enum class FXDialogKind : uint8_t;

class FXDialogIcon : public FXControl {
 public:
  FXDialogIcon(FXControl* parent, FXDialogKind kind);
  FXDialogKind Kind;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void DescribeAccessible(FXAccessibleDescription& d) override;
};

}  // namespace vexa
