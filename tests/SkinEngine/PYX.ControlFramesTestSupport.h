#pragma once
// Solid-coloured texture frames and a canvas to paint a layout tree into.
#include <cstdint>
#include <string>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/PYX.Controls.h"
#include "platform/classes/Stream.h"

// Frames of AFrameSize laid out vertically, frame i filled with AColors[i].
inline void FillTextureFrames(TNUXResourceTexture* ATexture, TSize AFrameSize, const std::vector<uint32_t>& AColors,
                              Integer ADPI = 96)
{
    TBitmap frames;
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(AFrameSize.cx, AFrameSize.cy * Integer(AColors.size()));
    for (Integer y = 0; y < frames.Height(); ++y)
        for (Integer x = 0; x < AFrameSize.cx; ++x)
            static_cast<uint32_t*>(frames.ScanLine(y))[x] = AColors[size_t(y / AFrameSize.cy)];
    ATexture->ImportFromImage(&frames, ADPI);
    ATexture->Image()->SetLayout(ilVertical);
    ATexture->Image()->SetFrameCount(Integer(AColors.size()));
}

// A 32-bit bitmap that a layout tree paints into.
class TPaintedLayout {
public:
    TPaintedLayout(Integer AWidth, Integer AHeight)
    {
        FBitmap.SetPixelFormat(pf32bit);
        FBitmap.SetSize(AWidth, AHeight);
    }
    void Paint(TPYXLayout* ARoot)
    {
        for (Integer y = 0; y < FBitmap.Height(); ++y)
            for (Integer x = 0; x < FBitmap.Width(); ++x)
                static_cast<uint32_t*>(FBitmap.ScanLine(y))[x] = 0;
        ARoot->Paint(FBitmap.Canvas());
    }
    uint32_t Pixel(Integer X, Integer Y) { return static_cast<const uint32_t*>(FBitmap.ScanLine(Y))[X] & 0xFFFFFF; }
    TBitmap* Bitmap() { return &FBitmap; }

private:
    TBitmap FBitmap;
};

// The schema text of a layout tree.
inline std::string SaveLayoutText(TPYXLayoutCustomItem* ARoot, TPYXSchema* ASchema)
{
    TNUXXMLDocument out;
    ARoot->LayoutSave(out.Add("layout"), ASchema);
    TMemoryStream stream;
    out.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
