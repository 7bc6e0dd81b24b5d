#pragma once
// ORVO2SE's built-in theme "DRELVO" (type "DATA"), made in code: a theme
// stream of 19 elements (6, 16, 17 and 18 empty) and 21 colours.
#include <string>

// The theme stream as it is committed.
std::string MakeDrelvoThemeData();
