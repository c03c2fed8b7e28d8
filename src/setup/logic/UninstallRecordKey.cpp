#include "setup/logic/UninstallRecordKey.h"

namespace setup {

std::u16string UninstallKeyPath(std::u16string_view keyName) {
  return std::u16string(kUninstallRoot) + std::u16string(keyName);
}

}  // namespace setup
