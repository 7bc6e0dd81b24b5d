#pragma once
// A fresh folder of a test's own under the system's temporary folder, removed
// with everything in it when the object goes, so that tests never write to
// fixed names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/rtl/System.h"

class TTestFolder {
public:
    explicit TTestFolder(std::string_view prefix = "orvo-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            FNative = pattern;
        else
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    }
    ~TTestFolder()
    {
        std::error_code ignored;
        if (!FNative.empty())
            std::filesystem::remove_all(FNative, ignored);
    }
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;

    // The folder's name in the file system's bytes, without a trailing slash.
    const std::string& Native() const { return FNative; }
    std::string Native(std::string_view name) const { return FNative + "/" + std::string(name); }
    // The folder with a trailing slash, and a name in it, as text.
    UnicodeString Dir() const { return Utf8ToString(FNative) + u"/"; }
    UnicodeString Path(std::string_view name) const { return Utf8ToString(Native(name)); }

private:
    std::string FNative;
};
