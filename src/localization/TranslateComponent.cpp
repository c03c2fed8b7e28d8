#include "localization/TranslateComponent.h"

#include <algorithm>

namespace tvr::languages {

void TranslateComponent(ITranslatableComponent* component, TLanguageManagerClass& manager, uint32_t options) {
  if (component == nullptr) return;
  std::vector<TTextProperty> properties = component->TextProperties();
  std::stable_sort(properties.begin(), properties.end(),
                   [](const TTextProperty& a, const TTextProperty& b) { return a.Name < b.Name; });
  for (const auto& property : properties) {
    if (!property.Set || !property.Get) continue;
    std::u16string value = property.Get();
    if (manager.ParseStrInplace(value)) property.Set(value);
  }
  if ((options & TranslateRecursive) == 0) return;
  for (ITranslatableComponent* owned : component->OwnedComponents()) TranslateComponent(owned, manager, options);
  for (ITranslatableComponent* child : component->ChildControls()) TranslateComponent(child, manager, options);
}

}  // namespace tvr::languages
