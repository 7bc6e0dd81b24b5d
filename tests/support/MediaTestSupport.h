/*
 * Moves bytes between strings, streams and files in binary mode, and gives a test a folder that
 * lives as long as its TTempDir object.
 */
#pragma once
// Helpers of the media tests: a temporary folder of their own and files
// written from bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"

inline std::string Text(const TBytesStream& s)
{
    // Held in a local so that begin and end come from the same array.
    const TBytes b = s.Bytes();
    return std::string(b.begin(), b.end());
}

class TTempDir {
public:
    TTempDir()
    {
        std::string name = std::filesystem::temp_directory_path().string() + "/orvomediaXXXXXX";
        // mkdtemp replaces the six X's in name's own buffer, so FFolder is copied only afterwards.
        if (!mkdtemp(name.data()))
            ADD_FAILURE() << "mkdtemp failed";
        FFolder = name;
    }
    ~TTempDir() { std::filesystem::remove_all(FFolder); }
    // With a trailing "/".
    UnicodeString Path() const { return Utf8ToString(FFolder + "/"); }
    UnicodeString File(const char* name) const { return Utf8ToString(FFolder + "/" + name); }

private:
    std::string FFolder;
};

inline void WriteBytes(const UnicodeString& fileName, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(StringToUtf8(fileName), std::ios::binary) << bytes;
}

inline std::string ReadBytes(const UnicodeString& fileName)
{
    std::ifstream in(StringToUtf8(fileName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
