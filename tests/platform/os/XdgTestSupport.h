#pragma once
// A sandbox for tests of the registry and the shell: HOME, the XDG folders
// and the opener point into a temporary folder for the fixture's lifetime, so
// no test touches the real user's config, trash or desktop. The opener is a
// script that records its arguments, one per line.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestFolder.h"

class TXdgSandbox {
public:
    TXdgSandbox()
    {
        for (const char* dir : {"/home", "/config", "/data", "/sys"})
            std::filesystem::create_directories(Root + dir);
        const std::string opener = Root + "/open.sh";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Root << "/opened.tmp'\nmv '" << Root
                              << "/opened.tmp' '" << Root << "/opened.txt'\n";
        chmod(opener.c_str(), 0700);
        Set("HOME", Root + "/home");
        Set("XDG_CONFIG_HOME", Root + "/config");
        Set("XDG_DATA_HOME", Root + "/data");
        Set("XDG_CONFIG_DIRS", Root + "/sys");
        Set("ORVO_OPEN_COMMAND", opener);
    }
    ~TXdgSandbox()
    {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    TXdgSandbox(const TXdgSandbox&) = delete;
    TXdgSandbox& operator=(const TXdgSandbox&) = delete;

    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    // The arguments of the opener's next run; empty when it has not run
    // within 10 seconds (it is started without being waited for).
    std::vector<std::string> WaitForOpened() const
    {
        const std::string file = Root + "/opened.txt";
        for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> args;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            args.push_back(line);
        std::filesystem::remove(file);
        return args;
    }
    bool OpenerRan() const { return std::filesystem::exists(Root + "/opened.txt"); }

    TTestFolder FTemp{"orvo-xdg"};
    std::string Root = FTemp.Native();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};
