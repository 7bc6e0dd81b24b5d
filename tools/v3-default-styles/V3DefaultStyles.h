#pragma once
// ORVO3SE's generated look. The default style source, DRELVODEFAULT: the
// values and the 23 textures that give the editor's own user interface its
// look, written as the component stream of one TNUXStyleSource named
// "NUXStyleSource1".
#include "platform/classes/Stream.h"

void SaveV3DefaultStyles(TStream* AStream);

// The validation label's icons, NUXVALIDATEGLYPHS: ValidateGlyphCount
// frames of 16 x 16 stacked vertically (success, warning, error, critical
// warning), as a 32-bit BMP file.
constexpr Integer ValidateGlyphCount = 4;
void SaveV3ValidateGlyphs(TStream* AStream);

// The list view's header-move arrows, LISTVIEW_ARROWDOWN and
// LISTVIEW_ARROWUP: 9 x 12 on magenta (the transparent colour), the tip at
// the edge that faces the header, as 24-bit BMP files.
void SaveV3ListViewArrowDown(TStream* AStream);
void SaveV3ListViewArrowUp(TStream* AStream);
