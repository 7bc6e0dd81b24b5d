#pragma once
// The registry: a typed store of keys and values in files (docs/registry.md).
//
// HKEY_CURRENT_USER is the user's store under the XDG config folder;
// HKEY_LOCAL_MACHINE is a read-only store that the system may provide under
// XDG_CONFIG_DIRS; HKEY_CLASSES_ROOT is HKEY_CURRENT_USER\Software\Classes.
// Values are strings (REG_SZ, REG_EXPAND_SZ) or 32-bit numbers (REG_DWORD),
// told apart by their type. Key and value names compare ignoring ASCII case;
// sub-keys enumerate in that order. Every change is saved at once, atomically,
// and a store that cannot be read is never written. Functions answer
// ERROR_SUCCESS or an error code of WinErrors.h; they never raise.
#include "platform/os/WinErrors.h"
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// A key handle; opened handles are never reused while the process lives.
using HKEY = std::uintptr_t;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
inline constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_DWORD = 4;

// Accepted and ignored: every key is kept.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// `subKey` is a path of names separated by "\" (nullptr or "" is the key
// itself). ERROR_FILE_NOT_FOUND when the key does not exist; asking to write
// to the machine's store gives ERROR_ACCESS_DENIED.
LONG RegOpenKeyEx(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens the key, creating it and its missing parents; the parent handle
// needs KEY_CREATE_SUB_KEY.
LONG RegCreateKeyEx(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result,
                    DWORD* disposition = nullptr);
LONG RegCloseKey(HKEY key);

// A value by name (nullptr or "": the key's default value). With `data`
// nil, only the type and the size in bytes; a buffer that is too small gives
// ERROR_MORE_DATA and the size needed. Strings come as UTF-16 with their NUL,
// numbers as 4 bytes. Needs KEY_QUERY_VALUE.
LONG RegQueryValueEx(HKEY key, const char16_t* valueName, DWORD* type, BYTE* data, DWORD* dataSize);
// Strings are taken up to their first NUL; a REG_DWORD takes exactly 4 bytes;
// other types give ERROR_INVALID_PARAMETER. Needs KEY_SET_VALUE.
LONG RegSetValueEx(HKEY key, const char16_t* valueName, DWORD type, const BYTE* data, DWORD dataSize);

// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKey(HKEY key, const char16_t* subKey);
// The name of sub-key `index`; `nameSize` gives the buffer's size in
// characters and comes back as the name's length without the NUL. Past the
// last sub-key ERROR_NO_MORE_ITEMS. Needs KEY_ENUMERATE_SUB_KEYS.
LONG RegEnumKeyEx(HKEY key, DWORD index, char16_t* name, DWORD* nameSize);
// The number of sub-keys and values and the longest sub-key name (in
// characters, without the NUL); any pointer may be nil.
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values);
