#pragma once
// ORVO3SE's dialog pictures: the header picture behind a dialog's caption and
// the error dialog's warning icon. Kept apart from the toolkit's headers so
// that ORVO3SE's tests can compare them.
#include "platform/gfx/Codecs.h"

// A 24-bit picture of 330 x 50: the left 320 columns drawn once, the next five
// tiled to fill a wider header, the last five its right end.
TImageData DrawV3DialogHeader();
// The message box's warning picture, 32 x 32.
TImageData DrawV3WarningIcon();

inline constexpr const char16_t* V3DialogHeaderResourceName = u"DLG_MAP";
inline constexpr const char16_t* V3WarningIconResourceName = u"ERRORDIALOG_WARNING";
