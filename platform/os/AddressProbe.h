#pragma once
// Copies through an address that comes from another module as a bare
// pointer: the kernel copies and reports a bad address instead of faulting.
#include <cstddef>

// False, with nothing copied, when ASize bytes at AAddress cannot be read.
bool CopyFromAddress(const void* AAddress, void* ATarget, std::size_t ASize);
// False, with nothing written, when ASize bytes at AAddress cannot be written.
bool CopyToAddress(void* AAddress, const void* ASource, std::size_t ASize);
