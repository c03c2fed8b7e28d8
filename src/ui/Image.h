#pragma once
// A picture (window class "CImage"), loaded from PNG bytes through GDI+.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Controls.h"

namespace vexa {

class CImage : public FXControl {
 public:
  explicit CImage(FXControl* parent);
  ~CImage() override;
  // Raises when the bytes are not a picture GDI+ can read.
  void LoadFromStream(const std::vector<uint8_t>& bytes);
  bool Empty() const { return !bitmap_; }
  int PictureWidth() const;
  int PictureHeight() const;
  bool Stretch = false;
  bool Proportional = true;
  bool Center = true;
  std::function<void(CImage* sender, int x, int y)> OnMouseDown;

 protected:
  void Paint(FXCanvas& canvas) override;
  void MouseDown(int x, int y) override;
  bool TextIsName() const override { return false; }
  void DescribeAccessible(FXAccessibleDescription& d) override;

 private:
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

}  // namespace vexa
