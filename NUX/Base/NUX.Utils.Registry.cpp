/*
 * Wraps the platform's registry calls so that callers test a handle or a plain result instead of
 * an error code. The string functions that take a root and a path open the key, work through the
 * ones that take an open handle, and close it again. A handle returned by an open or create
 * function belongs to the caller, who ends it with RegKeyClose.
 */
#include "NUX/Base/NUX.Utils.Registry.h"

#include <algorithm>
#include <vector>

HKEY RegKeyOpen(HKEY root, const UnicodeString& key, REGSAM access)
{
    HKEY handle = 0;
    return RegOpenKeyEx(root, key.c_str(), 0, access, &handle) == ERROR_SUCCESS ? handle : 0;
}

HKEY RegKeyOpenRead(HKEY root, const UnicodeString& key) { return RegKeyOpen(root, key, KEY_READ); }

bool RegKeyOpenRead(HKEY root, const UnicodeString& key, HKEY& handle)
{
    handle = RegKeyOpenRead(root, key);
    return handle != 0;
}

HKEY RegKeyOpenWrite(HKEY root, const UnicodeString& key, bool createIfMissing)
{
    HKEY handle = RegKeyOpen(root, key, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE);
    // Any failed open leads to the create call, not only a missing key.
    return handle == 0 && createIfMissing ? RegKeyCreate(root, key) : handle;
}

HKEY RegKeyCreate(HKEY root, const UnicodeString& key)
{
    HKEY handle = 0;
    return RegCreateKeyEx(root, key.c_str(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS
               ? handle
               : 0;
}

void RegKeyClose(HKEY key)
{
    if (key != 0)
        RegCloseKey(key);
}

UnicodeString RegReadStr(HKEY key, const UnicodeString& name)
{
    DWORD type = REG_NONE, size = 0;
    // Without a buffer the call answers only the type and the size in bytes, terminator included
    // if one was stored.
    if (RegQueryValueEx(key, name.c_str(), &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    UnicodeString value(size / sizeof(char16_t), u'\0');
    if (RegQueryValueEx(key, name.c_str(), &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // Stored text may or may not end in a NUL. "Test" stored in 10 bytes gives 5 units and is cut
    // to 4; with no NUL, find answers npos and the full size stays.
    value.resize(std::min(value.size(), value.find(u'\0')));
    return value;
}

Integer RegReadInt(HKEY key, const UnicodeString& name, Integer def)
{
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    if (RegQueryValueEx(key, name.c_str(), &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return def;
    return Integer(value);
}

bool RegWriteStr(HKEY key, const UnicodeString& name, const UnicodeString& value)
{
    // The size is in bytes and counts the terminator: "abc" is written as (3 + 1) * 2 = 8.
    return RegSetValueEx(key, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

bool RegWriteStr(HKEY root, const UnicodeString& keyPath, const UnicodeString& name, const UnicodeString& value)
{
    HKEY key = RegKeyOpenWrite(root, keyPath, true);
    if (key == 0)
        return false;
    bool written = RegWriteStr(key, name, value);
    RegKeyClose(key);
    return written;
}

bool RegWriteDefaultStr(HKEY root, const UnicodeString& keyPath, const UnicodeString& value)
{
    return RegWriteStr(root, keyPath, UnicodeString(), value);
}

UnicodeString RegReadDefaultStr(HKEY root, const UnicodeString& keyPath)
{
    HKEY key;
    if (!RegKeyOpenRead(root, keyPath, key))
        return {};
    UnicodeString value = RegReadStr(key, UnicodeString());
    RegKeyClose(key);
    return value;
}

bool RegKeyDelete(HKEY root, const UnicodeString& key) { return RegDeleteKey(root, key.c_str()) == ERROR_SUCCESS; }

bool RegKeyDeleteRecursive(HKEY root, const UnicodeString& key)
{
    if (key.empty())
        return false;
    HKEY handle = 0;
    if (LONG error = RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &handle))
        return error == ERROR_FILE_NOT_FOUND;
    // The buffer fits the longest name, so no sub-key is left behind.
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKey(handle, &count, &longest, nullptr) == ERROR_SUCCESS) {
        std::vector<char16_t> name(longest + 1);
        // Counts down because each deletion moves later sub-keys one index lower; going up would
        // skip some.
        for (DWORD i = count; i-- > 0;) {
            // Set again each round, as the call replaces the buffer size with the length of the
            // name found.
            DWORD size = longest + 1;
            if (RegEnumKeyEx(handle, i, name.data(), &size) == ERROR_SUCCESS)
                RegKeyDeleteRecursive(handle, UnicodeString(name.data(), size));
        }
    }
    RegCloseKey(handle);
    // A sub-key that could not be deleted makes this call fail, so its ignored result still
    // reaches the caller.
    return RegKeyDelete(root, key);
}
