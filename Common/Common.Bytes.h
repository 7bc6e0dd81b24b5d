/*
 * Reads and writes unsigned numbers byte by byte, so neither the host's byte order nor the
 * pointer's alignment matters. The wider reads are built from the narrower ones. No length is
 * passed: the caller must provide the full width at the pointer.
 */
#pragma once
// Fixed-width numbers in the byte orders that audio containers store.
#include <string>

#include "platform/rtl/System.h"

inline Cardinal ReadLE16(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    return Cardinal(b[0]) | Cardinal(b[1]) << 8;
}
inline Cardinal ReadLE24(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    // The top byte stays zero, with no sign extension: FF FF FF reads as 16777215, not -1.
    return ReadLE16(b) | Cardinal(b[2]) << 16;
}
inline Cardinal ReadLE32(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    return ReadLE16(b) | ReadLE16(b + 2) << 16;
}
inline UInt64 ReadLE64(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return UInt64(ReadLE32(b)) | UInt64(ReadLE32(b + 4)) << 32;
}
inline Cardinal ReadBE16(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    return Cardinal(b[0]) << 8 | b[1];
}
inline Cardinal ReadBE24(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    return Cardinal(b[0]) << 16 | ReadBE16(b + 1);
}
inline Cardinal ReadBE32(const void* P)
{
    const auto* b = static_cast<const Byte*>(P);
    return ReadBE16(b) << 16 | ReadBE16(b + 2);
}

inline void AppendLE32(std::string& S, Cardinal V)
{
    for (int i = 0; i < 4; ++i)
        S += char(V >> (8 * i));
}
inline void AppendBE32(std::string& S, Cardinal V)
{
    for (int i = 3; i >= 0; --i)
        S += char(V >> (8 * i));
}
inline void WriteLE32(void* P, Cardinal V)
{
    auto* b = static_cast<Byte*>(P);
    for (int i = 0; i < 4; ++i)
        b[i] = Byte(V >> (8 * i));
}
inline void WriteBE32(void* P, Cardinal V)
{
    auto* b = static_cast<Byte*>(P);
    // The highest byte goes first: 0x01020304 is stored as 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        b[i] = Byte(V >> (8 * (3 - i)));
}
