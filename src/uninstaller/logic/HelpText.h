#pragma once

#include <string_view>

namespace uninstaller {

// Lines separated by a single CR, ending with a CR. Not translated.
inline constexpr std::u16string_view HelpText =
    u"Avalabile Parameters:\r"
    u"\r"
    u"------------------------\r"
    u"--help -> Shows this information\r"
    u"--language <id> -- Select language\r"
    u"--silent -> Installs the program in the background with no GUI\r"
    u"--start -> Starts the instalation process after opening the program\r"
    u"--auto-close -> Close the uninstaller after the operation completed\r"
    u"--keep-app-data -> Set the install path\r"
    u"--auto-delete -> Auto-delete installer when closed\r";

}  // namespace uninstaller
