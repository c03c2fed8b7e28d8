#pragma once
// Translating a component tree: every text property whose whole value is a reference "[[page@key]]"
// gets the manager's text for it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "localization/AppLocalizations.h"

namespace tvr::languages {

// One translatable text property of a component (caption, text, hint, ...).
struct TTextProperty {
  std::u16string Name;
  std::function<std::u16string()> Get;
  std::function<void(const std::u16string&)> Set;  // empty for a read-only property
};

// What a component exposes to translation. Controls of the toolkit implement it; a component that
// owns others or holds child controls lists them so that a recursive translation reaches them.
class ITranslatableComponent {
 public:
  virtual ~ITranslatableComponent() = default;
  // The component's own text properties, in any order (they are translated sorted by name).
  // Texts inside nested objects and string lists are not listed.
  virtual std::vector<TTextProperty> TextProperties() = 0;
  // Components this one owns, in creation order.
  virtual std::vector<ITranslatableComponent*> OwnedComponents() { return {}; }
  // Child controls of a windowed control, in order.
  virtual std::vector<ITranslatableComponent*> ChildControls() { return {}; }
};

enum TTranslateOption : uint32_t {
  TranslateRecursive = 1,  // bit 0
};

// Visits owned components, then child controls; a component reached both ways is visited twice
// (the second visit finds no reference left).
void TranslateComponent(ITranslatableComponent* component, TLanguageManagerClass& manager, uint32_t options);

}  // namespace tvr::languages
