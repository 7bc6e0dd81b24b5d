#pragma once
// Copies through an address that comes from another module as a bare
// pointer: the kernel copies and reports a bad address instead of faulting.
#include <cstddef>
#include <string>

// False, with nothing copied, when ASize bytes at AAddress cannot be read.
bool CopyFromAddress(const void* AAddress, void* ATarget, std::size_t ASize);
// False, with nothing written, when ASize bytes at AAddress cannot be written.
bool CopyToAddress(void* AAddress, const void* ASource, std::size_t ASize);
// ACount UTF-16 units at AAddress, copied a piece at a time, so a forged
// count allocates no more than can be read; false, with AText empty, when
// any of them cannot be read.
bool CopyCharsFromAddress(const char16_t* AAddress, std::size_t ACount, std::u16string& AText);
