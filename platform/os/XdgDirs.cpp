/*
 * Finds the per-user folders from environment variables, the account database and the
 * user-dirs.dirs file. The folder lookups lean on XdgHome for their fallbacks, and XdgUserDir also
 * on XdgConfigHome to locate its file. Nothing is cached, so each call sees the current
 * environment.
 */
#include "platform/os/XdgDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An environment folder when it is absolute, else the fallback under home.
UnicodeString BaseDir(const char* name, const char16_t* fallback)
{
    std::string value = Env(name);
    if (!value.empty() && value[0] == '/')
        return Utf8ToString(value);
    UnicodeString home = XdgHome();
    // An unknown home stays "" here; appending the fallback would give a path under the root
    // folder.
    return home.empty() ? home : home + fallback;
}
} // namespace

UnicodeString XdgHome()
{
    std::string home = Env("HOME");
    if (home.empty()) {
        struct passwd entry, *found = nullptr;
        char buffer[4096];
        // pw_dir points into buffer, so the text must be copied before this block ends.
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    // The size test keeps a home of "/" from becoming empty.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return Utf8ToString(home);
}

UnicodeString XdgConfigHome() { return BaseDir("XDG_CONFIG_HOME", u"/.config"); }

UnicodeString XdgDataHome() { return BaseDir("XDG_DATA_HOME", u"/.local/share"); }

std::vector<UnicodeString> XdgConfigDirs()
{
    std::vector<UnicodeString> dirs;
    std::string list = Env("XDG_CONFIG_DIRS");
    size_t start = 0;
    // Relative and empty entries are dropped: "/a::b:/c" gives /a and /c.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(Utf8ToString(dir));
        start = end + 1;
    }
    if (dirs.empty())
        dirs.push_back(u"/etc/xdg");
    return dirs;
}

UnicodeString XdgUserDir(std::u16string_view key)
{
    UnicodeString home = XdgHome();
    UnicodeString config = XdgConfigHome();
    if (!config.empty()) {
        std::ifstream file(StringToUtf8(config + u"/user-dirs.dirs"));
        const std::string prefix = "XDG_" + StringToUtf8(key) + "_DIR=\"";
        std::string line;
        while (std::getline(file, line)) {
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            // A shell-quoted value: "$HOME/Music" or "/absolute/path".
            std::string value;
            // A backslash is dropped and the character after it taken literally, so an escaped
            // quote does not end the value.
            for (size_t i = prefix.size(); i < line.size() && line[i] != '"'; ++i)
                value += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
            // "$HOME" counts only as a whole path component. A value of any other relative form is
            // passed over and the search goes on.
            if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
                return home.empty() ? home : home + Utf8ToString(value.substr(5));
            if (!value.empty() && value[0] == '/')
                return Utf8ToString(value);
        }
    }
    if (key == u"DESKTOP" && !home.empty())
        return home + u"/Desktop";
    return home;
}
