#pragma once
// What the dialog backgrounds of two generations draw alike: the colours
// that the dialog map's information names, and the footer strip.
#include "Common/Common.Drawing.h"

struct TDialogColors {
    TColor Background = 0xC0C0C0;
    TColor Content = 0xE3E3E3;
    TColor ContentSeparator = 0x808080;
    TColor MenuArea = 0xFFFFFF;
    TColor MenuAreaSeparator = 0xC0C0C0;
    TColor Shadow = 0x8D8D8D; // the caption's
};

// The "Colors" section and the "Header" section's "TextShadow" of the
// generation's INI file; a missing one keeps its default.
template <class TIni>
TDialogColors ReadDialogColors(TIni& AInfo)
{
    const TDialogColors defaults;
    TDialogColors colors;
    colors.Background = TColor(AInfo.ReadColor(u"Colors", u"Background", defaults.Background));
    colors.Content = TColor(AInfo.ReadColor(u"Colors", u"Content", defaults.Content));
    colors.ContentSeparator = TColor(AInfo.ReadColor(u"Colors", u"ContentSeparator", defaults.ContentSeparator));
    colors.MenuArea = TColor(AInfo.ReadColor(u"Colors", u"MenuArea", defaults.MenuArea));
    colors.MenuAreaSeparator = TColor(AInfo.ReadColor(u"Colors", u"MenuAreaSeparator", defaults.MenuAreaSeparator));
    colors.Shadow = TColor(AInfo.ReadColor(u"Header", u"TextShadow", defaults.Shadow));
    return colors;
}

// The background, a separator line at the top and a white line below it.
void DrawDialogFooter(HDC DC, const TRect& R, const TDialogColors& AColors);
