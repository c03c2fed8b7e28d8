#pragma once

#include <string_view>

namespace installer {

// Lines separated by a single CR, ending with a CR. Not translated.
inline constexpr std::u16string_view HelpText =
    u"Avalabile Parameters:\r"
    u"\r"
    u"------------------------\r"
    u"--help -- Shows this information\r"
    u"--language <id> -- Select language\r"
    u"--silent -- Installs the program in the background with no GUI\r"
    u"--start -- Starts the GUI install immediately\r"
    u"--force -- Permit multiple instances of the installer and bypass dialog confirmations\r"
    u"--auto-delete -- Auto-delete installer when closed\r"
    u"\r"
    u"--auto-execute -- Close installer and execute the app after installation\r"
    u"--auto-close -- Close the installer after installation\r"
    u"\r"
    u"--user -- Install application for this user\r"
    u"--alluser -- Install application for all users\r"
    u"--installpath <PATH> -- Set the install path\r"
    u"--option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value\r"
    u"\r"
    u"--bypass-registry -- Force bypass registry\r"
    u"--bypass-uninstaller -- Force bypass uninstaller\r"
    u"--no-shortcuts -- Disable standard shortcut creation\r"
    u"--no-desktop-shortcut -- Disable desktop shortcut creation\r"
    u"--no-startmenu-shortcut -- Disable start menu shortcut creation\r"
    u"\r"
    u"--uninstall -- Runs uninstaller instead\r";

}  // namespace installer
