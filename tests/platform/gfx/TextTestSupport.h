#pragma once
// Fonts and ink measurement for text tests: DejaVu Sans (pinned by path) at a
// fixed size, and the bounding box of the pixels that drawing changed.
#include <algorithm>
#include <string>

#include "GfxTestSupport.h"

inline HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, bool italic = false,
                      bool underline = false)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

// A surface with a font selected, white background, black transparent text.
class TTextSurface : public TTestSurface {
public:
    TTextSurface(int width, int height, HFONT font) : TTestSurface(width, height), Font(font)
    {
        Fill(0xFFFFFFFF);
        OldFont = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
    }
    ~TTextSurface()
    {
        SelectObject(DC, OldFont);
        DeleteObject(Font);
    }

    // The box of pixels that are no longer the background; empty when none.
    RECT Ink() const
    {
        RECT r{Width, Height, 0, 0};
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (Bits[y * Width + x] != 0xFFFFFFFF) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right > r.left ? r : RECT{};
    }
    int Width16(const std::u16string& s) const
    {
        SIZE size{};
        GetTextExtentPoint32W(DC, s.data(), int(s.size()), &size);
        return size.cx;
    }
    TEXTMETRICW Metrics() const
    {
        TEXTMETRICW tm;
        GetTextMetricsW(DC, &tm);
        return tm;
    }

    HFONT Font;
    HGDIOBJ OldFont;
};
