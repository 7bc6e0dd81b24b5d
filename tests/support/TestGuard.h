#pragma once
#include "platform/rtl/WinTypes.h"

// Generous guard against hanging on a fault; never a timing assertion.
inline constexpr DWORD Guard = 10000;
// Long enough never to end a wait that is served correctly.
inline constexpr DWORD Patience = 60000;
