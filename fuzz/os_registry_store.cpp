// The registry store's reader over any file: every call on a damaged store
// answers an error, never raises, and a store that reads is walked whole; a
// store that cannot be read is never written.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/os/Registry.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string StoreFile;
std::string Folder;

void WalkKey(HKEY key, int depth)
{
    DWORD subKeys = 0, values = 0, maxLength = 0;
    if (RegQueryInfoKey(key, &subKeys, &maxLength, &values) != ERROR_SUCCESS)
        return;
    char16_t name[256];
    for (DWORD i = 0; i < subKeys && i < 64; ++i) {
        DWORD length = 256;
        if (RegEnumKeyEx(key, i, name, &length) != ERROR_SUCCESS)
            continue;
        Check(length < 256);
        HKEY sub = 0;
        if (depth < 8 && RegOpenKeyEx(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            WalkKey(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
    DWORD type = 0, dataSize = 0;
    RegQueryValueEx(key, u"", &type, nullptr, &dataSize);
    std::string buffer(dataSize, '\0');
    RegQueryValueEx(key, u"", &type, reinterpret_cast<BYTE*>(buffer.data()), &dataSize);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A store of the fuzzer's own, in a folder that only it uses.
    char folder[] = "/tmp/orvo-fuzz-registry-XXXXXX";
    Check(mkdtemp(folder) != nullptr);
    Folder = folder;
    std::atexit([] { std::filesystem::remove_all(Folder); });
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_CONFIG_DIRS", folder, 1);
    const std::string dir = std::string(folder) + "/orvo/registry";
    std::filesystem::create_directories(dir);
    StoreFile = dir + "/user.reg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A new file each time (renamed over the old one), as another process writes it.
    {
        std::ofstream out(StoreFile + ".new", std::ios::binary);
        out << bytes;
    }
    Check(std::rename((StoreFile + ".new").c_str(), StoreFile.c_str()) == 0);
    HKEY root = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"", 0, KEY_READ, &root) != ERROR_SUCCESS) {
        // A store that cannot be read is never written.
        HKEY created = 0;
        Check(RegCreateKeyEx(HKEY_CURRENT_USER, u"Fuzz", 0, KEY_ALL_ACCESS, &created) != ERROR_SUCCESS);
        std::ifstream in(StoreFile, std::ios::binary);
        Check(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()} == bytes);
        return 0;
    }
    WalkKey(root, 0);
    RegCloseKey(root);
    return 0;
}
