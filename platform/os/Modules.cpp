/*
 * Puts Windows-style module calls on the dynamic loader and reads program paths from /proc. An
 * HMODULE is the dlopen handle itself, so a failed load is 0. EmptyWorkingSet only sets a flag,
 * which the next WorkingSetIdle clears and acts on.
 */
#include "platform/os/Modules.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <string>

HMODULE LoadLibrary(const UnicodeString& fileName)
{
    // c_str() would end at an embedded null and name a different library.
    if (fileName.empty() || fileName.find(u'\0') != UnicodeString::npos)
        return 0;
    return HMODULE(dlopen(StringToUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL));
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(reinterpret_cast<void*>(module)) == 0; }

HMODULE GetModuleHandle(const UnicodeString& moduleName)
{
    if (moduleName.empty() || moduleName.find(u'\0') != UnicodeString::npos)
        return 0;
    void* handle = dlopen(StringToUtf8(moduleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // the library stays loaded by whoever loaded it
    return HMODULE(handle);
}

UnicodeString GetModuleFileName(HMODULE module)
{
    if (!module)
        return GetProcessImageFileName(DWORD(getpid()));
    link_map* map = nullptr;
    if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return Utf8ToString(map->l_name);
}

void* GetProcAddress(HMODULE module, const char* procName)
{
    return module && procName ? dlsym(reinterpret_cast<void*>(module), procName) : nullptr;
}

UnicodeString GetProcessImageFileName(DWORD processId)
{
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path without telling, so a full buffer may hold only part of it:
        // 256 bytes in 256 means another try with 512.
        if (size_t(n) < buffer.size())
            return Utf8ToString(std::string_view(buffer.data(), size_t(n)));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

std::atomic<bool> GTrimAsked{false};

} // namespace

void EmptyWorkingSet() { GTrimAsked.store(true, std::memory_order_relaxed); }

void WorkingSetIdle()
{
    // Reads and clears in one step, so several requests cause one trim. Relaxed order suffices, as
    // the flag publishes no other data.
    if (GTrimAsked.exchange(false, std::memory_order_relaxed))
        malloc_trim(0);
}
