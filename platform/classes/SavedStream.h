#pragma once
// A file written from the bytes of a memory stream, replacing the old one
// only once all of them reached the disk.
#include <string_view>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"

// Raises EOSError and keeps the old file when the new one cannot be written.
inline void SaveStreamAtomically(const UnicodeString& AFileName, TMemoryStream& AData)
{
    SaveFileAtomically(AFileName, std::string_view(static_cast<const char*>(AData.Memory()), size_t(AData.Size())));
}
