#pragma once
// Runs the command-line tools of other audio programs on files the tests
// write: checkers and decoders, with an argument vector and no shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/MediaTestSupport.h"

extern char** environ;

// The exit status (-1 when the tool cannot run); its output into AOutput.
inline int RunMediaTool(const std::vector<std::string>& AArgs, std::string* AOutput = nullptr)
{
    std::string log = std::filesystem::temp_directory_path().string() + "/orvotoolXXXXXX";
    const int fd = mkstemp(log.data());
    if (fd < 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : AArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid)
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else
        status = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (AOutput)
        *AOutput = ReadBytes(Utf8ToString(log));
    std::filesystem::remove(log);
    return status;
}
