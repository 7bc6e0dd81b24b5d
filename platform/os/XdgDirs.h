#pragma once
// The per-user folders of the freedesktop base-directory and user-directory
// conventions, read from the environment on every call (tests point them at
// temporary folders). Paths come without a trailing "/"; "" when the home
// folder is unknown.
#include <vector>

#include "platform/rtl/System.h"

// HOME, else the account's home folder.
UnicodeString XdgHome();
// XDG_CONFIG_HOME when it is absolute, else ~/.config.
UnicodeString XdgConfigHome();
// XDG_DATA_HOME when it is absolute, else ~/.local/share.
UnicodeString XdgDataHome();
// The absolute entries of XDG_CONFIG_DIRS, else /etc/xdg.
std::vector<UnicodeString> XdgConfigDirs();
// A user folder of user-dirs.dirs by its key ("MUSIC", "DOCUMENTS",
// "DESKTOP", ...); unset keys give the home folder, DESKTOP ~/Desktop.
UnicodeString XdgUserDir(std::u16string_view key);
