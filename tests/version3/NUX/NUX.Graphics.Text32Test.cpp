// 32-bit text through the shared renderer onto transparent surfaces: the
// coverage conversion checked against the platform's own white-on-black
// text, colours, ellipsis, duplication, the cache and the clipping that
// keeps a huge font from asking for a huge bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Text.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "tests/version3/NUX/Text32TestSupport.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/NUX/NUX.Graphics.h"

using namespace v3;

namespace {

class Text32Test : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXGraphicsUnit, &NUXGraphicsText32Unit});
        Font.SetName(u"DejaVu Sans");
        Font.SetHeight(-20);
        Font.SetColor(0x3366CC);
    }
    TFont Font;
};

// Trunc((i / 255) ^ (10 / 7) x 255), then the luma weights 77, 151, 28.
Byte ExpectedCoverage(uint32_t AGrey)
{
    auto gamma = [&](Integer AChannel) {
        return Cardinal(std::trunc(std::pow(Channel(AGrey, AChannel) / 255.0, 10.0 / 7) * 255));
    };
    return Byte((gamma(2) * 77 + gamma(1) * 151 + gamma(0) * 28 + 128) / 256);
}

Byte Premultiplied(Byte AChannel, Byte AAlpha)
{
    return Byte(MulDiv(AChannel, AAlpha, 255));
}

} // namespace

// Each pixel's alpha is the coverage of the platform's grey text at the same
// place, its colour the font colour premultiplied by it; full coverage is
// alpha 255 and the untouched pixels stay transparent.
TEST_F(Text32Test, CoverageOfTheGreyText)
{
    TTestSurface target(120, 40), grey(120, 40);
    DrawText32(target.DC, {0, 0, 120, 40}, u"Wave 42", &Font, taLeftJustify, taAlignTop, false, clDefault);

    SelectObject(grey.DC, Font.Handle());
    SetTextColor(grey.DC, 0xFFFFFF);
    SetBkMode(grey.DC, TRANSPARENT);
    const UnicodeString text = u"Wave 42";
    ExtTextOutW(grey.DC, 0, 0, ETO_NUMERICSLATIN, nullptr, text.data(), UINT(text.size()), nullptr);

    Integer partial = 0, full = 0, untouched = 0;
    for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 120; ++x) {
            const uint32_t g = grey.At(x, y), p = target.At(x, y);
            const Byte c = (g & 0xFFFFFF) ? ExpectedCoverage(g) : 0;
            ASSERT_EQ(p, Argb(c, Premultiplied(0xCC, c), Premultiplied(0x66, c), Premultiplied(0x33, c)))
                << x << "," << y;
            (c == 255 ? full : c == 0 ? untouched : partial) += 1;
        }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20);
    EXPECT_GT(untouched, 2000);
}

TEST_F(Text32Test, DefaultAndNoneColours)
{
    const TRect r{0, 0, 100, 30};
    TTestSurface own(100, 30), given(100, 30), none(100, 30), noneFont(100, 30);
    DrawText32(own.DC, r, u"Hello", &Font, taLeftJustify, taAlignTop, false, clDefault);
    DrawText32(given.DC, r, u"Hello", &Font, taLeftJustify, taAlignTop, false, 0x3366CC);
    DrawText32(none.DC, r, u"Hello", &Font, taLeftJustify, taAlignTop, false, clNone);
    Font.SetColor(clNone);
    DrawText32(noneFont.DC, r, u"Hello", &Font, taLeftJustify, taAlignTop, false, clDefault);
    EXPECT_FALSE(Blank(own));
    EXPECT_EQ(Pixels(own), Pixels(given));
    EXPECT_TRUE(Blank(none));
    EXPECT_TRUE(Blank(noneFont));
}

// The shortened text is one of the text's prefixes followed by "...", and
// nothing is drawn past R.
TEST_F(Text32Test, EndEllipsis)
{
    const UnicodeString text = u"A rather long caption";
    const TRect narrow{0, 0, 90, 30};
    TTestSurface cut(200, 30);
    DrawText32(cut.DC, narrow, text, &Font, taLeftJustify, taAlignTop, true, clDefault);
    EXPECT_TRUE(BlankOutside(cut, narrow));
    bool found = false;
    for (size_t n = 0; n < text.size() && !found; ++n) {
        TTestSurface candidate(200, 30);
        DrawText32(candidate.DC, {0, 0, 200, 30}, text.substr(0, n) + u"...", &Font, taLeftJustify, taAlignTop,
                   false, clDefault);
        found = Pixels(candidate) == Pixels(cut);
    }
    EXPECT_TRUE(found);
}

TEST_F(Text32Test, AlignmentPlacesTheTextInR)
{
    const TRect r{10, 5, 190, 55};
    const struct {
        TAlignment Horz;
        TVerticalAlignment Vert;
    } cases[] = {{taLeftJustify, taAlignTop}, {taRightJustify, taAlignBottom}, {taCenter, taVerticalCenter}};
    for (const auto& c : cases) {
        TTestSurface s(200, 60);
        DrawText32(s.DC, r, u"Mid", &Font, c.Horz, c.Vert, false, clDefault);
        const TRect covered = Covered(s);
        EXPECT_TRUE(BlankOutside(s, r));
        const Integer left = covered.Left - r.Left, right = r.Right - covered.Right;
        const Integer top = covered.Top - r.Top, bottom = r.Bottom - covered.Bottom;
        switch (c.Horz) {
        case taLeftJustify: EXPECT_LT(left, 4); break;
        case taRightJustify: EXPECT_LT(right, 4); break;
        default: EXPECT_LE(std::abs(left - right), 3);
        }
        switch (c.Vert) {
        case taAlignTop: EXPECT_LT(top, 8); break;
        case taAlignBottom: EXPECT_LT(bottom, 8); break;
        default: EXPECT_LE(std::abs(top - bottom), 6);
        }
    }
}

TEST_F(Text32Test, DuplicatedText)
{
    const TRect r{0, 0, 300, 30};
    TTestSurface once(300, 30), zero(300, 30), twice(300, 30);
    DrawTextDuplicated32(once.DC, r, u"Scroll", {5, 2}, 0, &Font, clDefault);
    DrawTextDuplicated32(twice.DC, r, u"Scroll", {5, 2}, 120, &Font, clDefault);
    const TRect first = Covered(once);
    ASSERT_LE(first.Right, 120);
    ASSERT_GT(first.Width(), 20);
    for (Integer y = 0; y < 30; ++y)
        for (Integer x = 0; x < 120; ++x) {
            const Cardinal a = once.At(x, y);
            ASSERT_EQ(twice.At(x, y), a) << x << "," << y;
            ASSERT_EQ(twice.At(x + 120, y), a) << x << "," << y;
        }
    TTestSurface offsetZero(300, 30);
    DrawTextDuplicated32(offsetZero.DC, r, u"Scroll", {5, 2}, 0, &Font, clDefault);
    EXPECT_EQ(Pixels(offsetZero), Pixels(once));
}

// The cache is kept for the same size and cleared before each drawing.
TEST_F(Text32Test, TheCacheKeepsNoTraceOfTheLastText)
{
    const TRect r{0, 0, 80, 24};
    TTestSurface first(80, 24), second(80, 24), fresh(80, 24);
    DrawTextDuplicated32(first.DC, r, u"MMMM", {0, 0}, 0, &Font, clDefault);
    const TKUBTextDrawingCache* cache = TextRenderer()->Cache();
    DrawTextDuplicated32(second.DC, RectOffset(r, 0, 0), u"ii", {30, 0}, 0, &Font, clDefault);
    EXPECT_EQ(TextRenderer()->Cache(), cache) << "same size, same cache";
    TKUBTextRenderer* other = New<TKUBTextRenderer>();
    other->DrawDuplicated(fresh.DC, r, u"ii", {30, 0}, 0, &Font, 0x3366CC);
    Free(other);
    EXPECT_EQ(Pixels(second), Pixels(fresh));
    EXPECT_FALSE(TKUBTextDrawingCache::Matches(nullptr, 80, 24));
}

// A font from a skin file may be as tall as the platform allows and its text
// wider than any surface: only the part inside R and the target's clip box
// gets a bitmap, and the text lands where it would without the clipping.
TEST_F(Text32Test, AHugeFontIsDrawnThroughASmallCache)
{
    Font.SetHeight(-1000000);
    const UnicodeString text(60, u'W');
    TTestSurface s(100, 40);
    EXPECT_NO_THROW(DrawText32(s.DC, {0, 0, 1 << 30, 1 << 30}, text, &Font, taLeftJustify, taAlignTop, false,
                               clDefault));
    ASSERT_NE(TextRenderer()->Cache(), nullptr);
    EXPECT_LE(TextRenderer()->Cache()->Width(), 100);
    EXPECT_LE(TextRenderer()->Cache()->Height(), 40);

    // Drawn from left of the surface: the same pixels as the part of an
    // unclipped drawing on a wider surface.
    Font.SetHeight(-20);
    TTestSurface clipped(100, 30), whole(160, 30);
    DrawText32(clipped.DC, {-60, 0, 100, 30}, u"Shifted text", &Font, taLeftJustify, taAlignTop, false, clDefault);
    DrawText32(whole.DC, {0, 0, 160, 30}, u"Shifted text", &Font, taLeftJustify, taAlignTop, false, clDefault);
    for (Integer y = 0; y < 30; ++y)
        for (Integer x = 0; x < 100; ++x)
            ASSERT_EQ(clipped.At(x, y), whole.At(x + 60, y)) << x << "," << y;
    EXPECT_FALSE(Blank(clipped));

    // A clip region on the target narrows the cache too.
    TTestSurface regioned(100, 30);
    IntersectClipRect(regioned.DC, 10, 5, 50, 25);
    DrawText32(regioned.DC, {0, 0, 100, 30}, u"Shifted text", &Font, taLeftJustify, taAlignTop, false, clDefault);
    EXPECT_EQ(TextRenderer()->Cache()->Width(), 40);
    EXPECT_LE(TextRenderer()->Cache()->Height(), 20);
    EXPECT_TRUE(BlankOutside(regioned, {10, 5, 50, 25}));
}

TEST_F(Text32Test, NothingToDraw)
{
    TTestSurface s(50, 20);
    for (const TRect& r : {TRect{10, 0, 10, 20}, TRect{0, 5, 50, 4}, TRect{60, 0, 90, 20}})
        DrawText32(s.DC, r, u"x", &Font, taLeftJustify, taAlignTop, false, clDefault);
    DrawText32(s.DC, {0, 0, 50, 20}, u"", &Font, taLeftJustify, taAlignTop, false, clDefault);
    DrawTextDuplicated32(s.DC, {0, 0, 50, 20}, u"", {0, 0}, 10, &Font, clDefault);
    EXPECT_TRUE(Blank(s));
}
