#pragma once
// Registry routines that never raise: failures answer False, 0, "" or an
// invalid key (0).
#include "platform/os/Registry.h"
#include "platform/rtl/System.h"

HKEY RegKeyOpen(HKEY root, const UnicodeString& key, REGSAM access);
HKEY RegKeyOpenRead(HKEY root, const UnicodeString& key);
bool RegKeyOpenRead(HKEY root, const UnicodeString& key, HKEY& handle);
// Read, create-sub-key and set-value access; with `createIfMissing` a key
// that cannot be opened is created.
HKEY RegKeyOpenWrite(HKEY root, const UnicodeString& key, bool createIfMissing);
// Creates or opens the key with full access.
HKEY RegKeyCreate(HKEY root, const UnicodeString& key);
void RegKeyClose(HKEY key);

// A string or expandable string value; "" for others.
UnicodeString RegReadStr(HKEY key, const UnicodeString& name);
// A 32-bit number value; `def` for others.
Integer RegReadInt(HKEY key, const UnicodeString& name, Integer def);
bool RegWriteStr(HKEY key, const UnicodeString& name, const UnicodeString& value);
// Opens the key for writing (creating it), writes and closes it.
bool RegWriteStr(HKEY root, const UnicodeString& keyPath, const UnicodeString& name, const UnicodeString& value);
bool RegWriteDefaultStr(HKEY root, const UnicodeString& keyPath, const UnicodeString& value);
UnicodeString RegReadDefaultStr(HKEY root, const UnicodeString& keyPath);

// A key without sub-keys.
bool RegKeyDelete(HKEY root, const UnicodeString& key);
// The key with all its sub-keys, depth first. True when it is gone: deleted,
// or not there at all; False when it cannot be opened for another reason
// (no access) and for an empty path, which would name the root itself.
bool RegKeyDeleteRecursive(HKEY root, const UnicodeString& key);
