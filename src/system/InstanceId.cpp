#include "system/InstanceId.h"

namespace tvr {

std::u16string MakeInstanceID(std::u16string_view executablePath) {
  constexpr size_t kMaxLength = 100;
  std::u16string id;
  id.reserve(executablePath.size());
  for (char16_t c : executablePath) {
    if (c == u':') continue;
    id.push_back(c == u'.' || c == u'\\' ? u'_' : c);
  }
  // The window ends one before the last character: that is the established name other
  // running copies use, so it is kept as it is.
  if (id.size() > kMaxLength) id = id.substr(id.size() - kMaxLength - 1, kMaxLength);
  return id;
}

}  // namespace tvr
