#pragma once
// The pictures of the dialogs' shared image lists, painted in code: one
// horizontal strip per list variant, carried by the program as the PNG
// resources the dialogs data module loads.
#include <vector>

#include "platform/gfx/Codecs.h"

struct TDialogImageStrip {
    UnicodeString ResourceName; // of type "PNG"
    TImageData Image;
};

// The small pictures (in the order of TDialogsSmallImage) at 16, 24 and 32
// pixels, then the convert-mode pictures at 80, 120 and 160 by half that;
// the same pixels every time.
std::vector<TDialogImageStrip> PaintDialogImageStrips();
