#pragma once
// The pictures of the built-in light and dark UI styles, painted in code:
// every texture with its frame count, frame layout, frame size at 96 DPI,
// DPI variants, margins, content offsets and stretch mode.
#include <memory>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"

enum TBuiltinLook { blLight, blDark };

// Class-library objects held by one owner (Free runs BeforeDestruction).
struct TBuiltinFree {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TBuiltinOwned = std::unique_ptr<T, TBuiltinFree>;

struct TBuiltinTextureShape {
    Integer FrameCount = 0;
    TNUXSkinImageLayout Layout = ilVertical;
    Integer FrameWidth = 0; // at 96 DPI
    Integer FrameHeight = 0;
    std::vector<Integer> DPIs;
};

// A new image set with one painted image per DPI of the shape; owned by the
// caller. Raises EArgumentException for an unknown texture.
TNUXSkinImageSet* PaintBuiltinTexture(const UnicodeString& ID, TBuiltinLook ALook);
