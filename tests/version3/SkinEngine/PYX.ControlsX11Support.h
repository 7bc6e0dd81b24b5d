#pragma once
// Skins for the X11 samples of the skin controls: frames a person tells
// apart on the screenshot.
#include <initializer_list>

#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

// Frames side by side, each a colour (0xRRGGBB) with a darker one-pixel rim.
inline void PaintFrames(TNUXSkinImage* AImage, Integer AFrameWidth, Integer AFrameHeight, std::initializer_list<uint32_t> AColours)
{
    const Integer frames = Integer(AColours.size());
    AImage->BeginUpdate();
    AImage->SetSize(AFrameWidth * frames, AFrameHeight);
    Integer index = 0;
    for (uint32_t colour : AColours) {
        for (Integer y = 0; y < AFrameHeight; ++y)
            for (Integer x = 0; x < AFrameWidth; ++x) {
                const bool rim = x == 0 || y == 0 || x == AFrameWidth - 1 || y == AFrameHeight - 1;
                const Byte r = Byte(colour >> 16), g = Byte(colour >> 8), b = Byte(colour);
                AImage->Bits()[y * AFrameWidth * frames + index * AFrameWidth + x] =
                    rim ? TRGBQuad{Byte(b / 2), Byte(g / 2), Byte(r / 2), 255} : TRGBQuad{b, g, r, 255};
            }
        ++index;
    }
    AImage->SetFrameCount(frames);
    AImage->EndUpdate();
}

} // namespace v3
