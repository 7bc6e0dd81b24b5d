#pragma once
// A profile folder of the benchmark's own, removed when the process ends, so
// that repeated runs leave nothing behind in the temporary folder.
#include <unistd.h>

#include <filesystem>
#include <string>

inline const std::filesystem::path& ScratchProfile(const std::string& APrefix)
{
    struct TFolder {
        std::filesystem::path Path;
        explicit TFolder(const std::string& APrefix)
            : Path(std::filesystem::temp_directory_path() / (APrefix + "-" + std::to_string(getpid())))
        {
            std::filesystem::create_directories(Path);
        }
        ~TFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const TFolder folder(APrefix);
    return folder.Path;
}
