#pragma once
// What the alpha bytes of 32-bit pixels (B, G, R, A) hold, which picks a skin
// image's drawing path in both generations, and the magenta colour key that
// gives pictures without alpha their transparent pixels.
#include <cstddef>
#include <cstdint>

// In the order of both generations' frame states.
enum class TAlphaContent : uint8_t { Empty, Opaque, Blended };

// The alpha values seen so far. Blended is settled by a value between 0 and
// 255 or by both ends; scanning stops there.
class TAlphaScan {
public:
    bool Settled() const { return FPartial || (FZero && FFull); }
    void Scan(const uint8_t* APixels, size_t ACount)
    {
        for (size_t i = 0; i < ACount && !Settled(); ++i) {
            const uint8_t a = APixels[4 * i + 3];
            FZero |= a == 0;
            FFull |= a == 255;
            FPartial |= a != 0 && a != 255;
        }
    }
    TAlphaContent Content() const
    {
        if (Settled())
            return TAlphaContent::Blended;
        return FFull ? TAlphaContent::Opaque : TAlphaContent::Empty;
    }

private:
    bool FZero = false;
    bool FFull = false;
    bool FPartial = false;
};

inline TAlphaContent AlphaContent(const uint8_t* APixels, size_t ACount)
{
    TAlphaScan scan;
    scan.Scan(APixels, ACount);
    return scan.Content();
}

// The rows top to bottom of the part [left, right) x [top, bottom) of a
// picture AImageWidth pixels wide; Empty without rows or columns.
inline TAlphaContent AlphaContentOfRect(const uint8_t* APixels, size_t AImageWidth, int ALeft, int ATop, int ARight,
                                        int ABottom)
{
    TAlphaScan scan;
    if (ARight <= ALeft)
        return scan.Content();
    for (int y = ATop; y < ABottom && !scan.Settled(); ++y)
        scan.Scan(APixels + 4 * (size_t(y) * AImageWidth + size_t(ALeft)), size_t(ARight - ALeft));
    return scan.Content();
}

// Magenta pixels (B 255, G 0, R 255) become 0, 0, 0, 0 and all others get
// alpha 255; true when there was one.
inline bool ApplyMagentaKey(uint8_t* APixels, size_t ACount)
{
    bool keyed = false;
    for (size_t i = 0; i < ACount; ++i) {
        uint8_t* p = APixels + 4 * i;
        if (p[0] == 255 && p[1] == 0 && p[2] == 255) {
            p[0] = p[1] = p[2] = p[3] = 0;
            keyed = true;
        } else
            p[3] = 255;
    }
    return keyed;
}
