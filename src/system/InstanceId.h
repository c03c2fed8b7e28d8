#pragma once
// The single-instance guard's name, made from the executable's full path (portable).

#include <string>
#include <string_view>

namespace tvr {

// "." and "\" become "_", ":" is dropped; a result over 100 characters keeps the 100 characters
// that end one before its last one. "C:\Setup\app.exe" gives "C_Setup_app_exe".
std::u16string MakeInstanceID(std::u16string_view executablePath);

}  // namespace tvr
