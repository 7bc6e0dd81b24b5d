/*
 * Measures and draws text with DrawTextW and judges the result by the returned height, the
 * computed rectangle and the pixels left on the surface. Expected sizes come from the selected
 * font, through Metrics and Width16, so no glyph width is written down here. Tests that draw
 * several times on one surface fill it with white in between, because Ink would otherwise take in
 * the earlier text.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"

namespace {

// The rectangle DT_CALCRECT gives for text in a rectangle (0, 0, width, 2).
RECT Calc(const TTextSurface& s, const std::u16string& text, UINT format, int width)
{
    // The height of 2 is less than a line of text, so a bottom edge that was not computed would
    // stand out.
    RECT r{0, 0, width, 2};
    DrawTextW(s.DC, text.data(), int(text.size()), &r, format | DT_CALCRECT);
    return r;
}

} // namespace

TEST(GdiDrawText, CalcRectCases)
{
    TTextSurface s(4, 4, MakeFont(u"Tahoma", -11));
    const int h = s.Metrics().tmHeight;
    // Default tab stops lie eight average character widths apart, so the b in "a\tb" starts at the
    // first of them.
    const int tab = 8 * s.Metrics().tmAveCharWidth;
    auto w = [&](const std::u16string& t) { return s.Width16(t); };
    struct TCase {
        std::u16string Text;
        UINT Format;
        int Width;   // of the rectangle
        int ExpectW; // calculated width
        int ExpectH; // calculated height
    };
    // "\r\n" is one line break and a lone "\r" or "\n" is one too, which makes four lines of the
    // third text. One pixel less than "aaa aaa" needs moves each word to its own line, three
    // instead of two. The 2 spare pixels after "abcd..." are too few for another letter.
    const TCase cases[] = {
        {u"Hello", DT_SINGLELINE, 100, w(u"Hello"), h},
        {u"Hello", DT_SINGLELINE, 10, w(u"Hello"), h}, // a single line may be wider
        {u"a\r\nbb\ncc c\rd", 0, 100, w(u"cc c"), 4 * h},
        {u"a\r\nbb", DT_SINGLELINE, 100, w(u"abb"), h}, // line breaks take no room
        {u"", 0, 100, 0, h},
        {u"aaa aaa aaa", DT_WORDBREAK, w(u"aaa aaa"), w(u"aaa aaa"), 2 * h},
        {u"aaa aaa aaa", DT_WORDBREAK, w(u"aaa aaa") - 1, w(u"aaa"), 3 * h},
        {u"aaa  bbb", DT_WORDBREAK, w(u"aaa"), w(u"aaa"), 2 * h}, // spaces at the break dropped
        {u"abcdefgh", DT_WORDBREAK, w(u"abc"), w(u"abc"), 3 * h}, // a long word breaks
        {u"abcdefgh x", DT_WORDBREAK | DT_END_ELLIPSIS, w(u"abc..."), w(u"abc..."), 2 * h},
        {u"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, w(u"abcd...") + 2, w(u"abcd..."), h},
        {u"abc", DT_SINGLELINE | DT_END_ELLIPSIS, w(u"abc"), w(u"abc"), h}, // fits: no ellipsis
        {u"a\tb", DT_EXPANDTABS, 500, tab + w(u"b"), h},
        {u"a\tb", 0, 500, w(u"ab"), h},
        {u"&File", DT_SINGLELINE, 100, w(u"File"), h},
        {u"a&&b", DT_SINGLELINE, 100, w(u"a&b"), h},
        {u"&File", DT_SINGLELINE | DT_NOPREFIX, 100, w(u"&File"), h},
        {u"x&", DT_SINGLELINE, 100, w(u"x"), h},
        {u"ab\ncd", DT_EXTERNALLEADING, 100, w(u"ab"), 2 * (h + s.Metrics().tmExternalLeading)},
    };
    for (const TCase& c : cases) {
        RECT r = Calc(s, c.Text, c.Format, c.Width);
        EXPECT_EQ(r.right, c.ExpectW) << StringToUtf8(c.Text) << " format " << c.Format;
        EXPECT_EQ(r.bottom, c.ExpectH) << StringToUtf8(c.Text) << " format " << c.Format;
    }
}

TEST(GdiDrawText, AlignmentAndReturnValue)
{
    TTextSurface s(120, 40, MakeFont(u"Tahoma", -11));
    const int h = s.Metrics().tmHeight;
    const int w = s.Width16(u"Mm");
    RECT r{10, 5, 110, 35};
    // The return value runs from the top of the rectangle to the bottom of the text. Aligned to
    // the bottom that is 35 - 5 = 30, whatever the font height.
    EXPECT_EQ(DrawTextW(s.DC, u"Mm", 2, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM), 30);
    RECT ink = s.Ink();
    EXPECT_LE(ink.right, 110);
    EXPECT_GE(ink.left, 110 - w);
    EXPECT_LE(ink.bottom, 35);
    EXPECT_GE(ink.top, 35 - h);

    s.Fill(0xFFFFFFFF);
    // With a line height of 14, for example, the text would start at 5 + 16 / 2 = 13 and the call
    // would return 8 + 14 = 22.
    int top = 5 + (30 - h) / 2;
    EXPECT_EQ(DrawTextW(s.DC, u"Mm", 2, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), top - 5 + h);
    ink = s.Ink();
    int left = 10 + (100 - w) / 2;
    EXPECT_GE(ink.left, left);
    EXPECT_LE(ink.right, left + w);
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + h);

    // Vertical alignment needs DT_SINGLELINE; the answer is the height.
    s.Fill(0xFFFFFFFF);
    EXPECT_EQ(DrawTextW(s.DC, u"Mm\nMm", -1, &r, DT_BOTTOM), 2 * h);
    EXPECT_LT(s.Ink().top, 5 + h);
}

TEST(GdiDrawText, ClippingAndNoClip)
{
    TTextSurface s(100, 30, MakeFont(u"Tahoma", -11));
    // At 15 x 7 pixels the rectangle is too small for the text both ways, so the right and the
    // bottom edge both have to cut.
    RECT r{5, 5, 20, 12};
    DrawTextW(s.DC, u"Wide words here", -1, &r, DT_SINGLELINE);
    RECT ink = s.Ink();
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 20);
    EXPECT_LE(ink.bottom, 12);
    s.Fill(0xFFFFFFFF);
    DrawTextW(s.DC, u"Wide words here", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(s.Ink().right, 20);
}

TEST(GdiDrawText, PrefixUnderlines)
{
    TTextSurface s(60, 20, MakeFont(u"Tahoma", -11));
    const int baseline = s.Metrics().tmAscent;
    const int f = s.Width16(u"F");
    RECT r{0, 0, 60, 20};
    // Counts the columns with ink in either of the two rows below the baseline, so the line may
    // lie in one or the other.
    auto underlined = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += s.At(x, baseline + 1) != 0xFFFFFFFF || s.At(x, baseline + 2) != 0xFFFFFFFF;
        return n;
    };
    DrawTextW(s.DC, u"&File", -1, &r, DT_SINGLELINE);
    // The line must fill the full advance width of the F, not just the part its glyph covers.
    EXPECT_EQ(underlined(0, f), f);
    EXPECT_LT(underlined(f, s.Width16(u"File")), 2); // only glyph edges below the baseline

    s.Fill(0xFFFFFFFF);
    DrawTextW(s.DC, u"&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_LT(underlined(0, f), f);

    s.Fill(0xFFFFFFFF);
    DrawTextW(s.DC, u"&File", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
    RECT ink = s.Ink();
    EXPECT_GT(ink.top, baseline); // no glyph, only the line
    EXPECT_EQ(ink.right - ink.left, f);
}

TEST(GdiDrawText, EllipsisIsDrawnInsideTheRectangle)
{
    TTextSurface s(100, 20, MakeFont(u"Tahoma", -11));
    RECT r{0, 0, 40, 20};
    DrawTextW(s.DC, u"A long caption", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    TTextSurface expected(100, 20, MakeFont(u"Tahoma", -11));
    RECT calc = Calc(s, u"A long caption", DT_SINGLELINE | DT_END_ELLIPSIS, 40);
    std::u16string cut = u"A lo...";
    // Takes away the character in front of the three dots until the text fits: "A lo..." becomes
    // "A l...". The starting text must be at least as long as the one DrawTextW picks, since the
    // loop can only shorten it.
    while (expected.Width16(cut) > calc.right)
        cut.erase(cut.size() - 4, 1);
    TextOutW(expected.DC, 0, 0, cut.data(), int(cut.size()));
    EXPECT_EQ(s.Mask(0xFFFFFFFF), expected.Mask(0xFFFFFFFF));
}
