// Measuring, placing and drawing text. Glyphs come from the pinned fonts;
// positions are checked against our own measurements.
#include <gtest/gtest.h>

#include <thread>

#include "GraphicsTestSupport.h"

namespace {

// A surface whose canvas has a white 13-pixel font selected.
struct TTextSurface : TSurface {
    TTextSurface(Integer w, Integer h, TFontStyles style = {}) : TSurface(w, h)
    {
        TFont* font = Layer->Canvas()->Font();
        font->SetHeight(-13);
        font->SetColor(clWhite);
        font->SetStyle(style);
        // Called for its effect: it makes the canvas put the changed font into its DC. The tests
        // pass DC() straight to GDI, which would otherwise still use the earlier font.
        Layer->Canvas()->Handle();
    }
    // Asks GDI directly, without the italic correction, so that the functions under test are held
    // against an independent width.
    Integer Width(std::u16string_view text) const
    {
        SIZE s;
        GetTextExtentPoint32W(DC(), text.data(), int(text.size()), &s);
        return s.cx;
    }
    // Columns of row y that hold that pixel.
    std::string Row(Integer y, Cardinal pixel) const
    {
        std::string s;
        for (Integer x = 0; x < Layer->Width(); ++x)
            s += At(x, y) == pixel ? '#' : '.';
        return s;
    }
    // Right and Bottom are exclusive, and any pixel other than 0 counts as ink, whatever its
    // colour.
    bool InkIn(const TRect& r) const
    {
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x)
                if (At(x, y) != 0)
                    return true;
        return false;
    }
};

// Builds the row that TTextSurface::Row should return for a bar covering from..to - 1. The ends
// are clamped to the row, and from >= to gives dots only.
std::string Span(Integer width, Integer from, Integer to)
{
    std::string s(size_t(width), '.');
    for (Integer x = std::max(from, 0); x < std::min(to, width); ++x)
        s[size_t(x)] = '#';
    return s;
}

} // namespace

TEST(NUXText, ItalicFontsMeasureHalfAnAverageCharacterWider)
{
    TTextSurface plain(10, 10), italic(10, 10, {fsItalic});
    TSize a, b;
    MeasureText(plain.DC(), u"Hello", a);
    MeasureText(italic.DC(), u"Hello", b);
    TEXTMETRICW tm, tmItalic;
    GetTextMetricsW(plain.DC(), &tm);
    GetTextMetricsW(italic.DC(), &tmItalic);
    EXPECT_EQ(a.cx, plain.Width(u"Hello"));
    // The correction is half the average character width by integer division, so a width of 7 adds
    // 3.
    EXPECT_EQ(b.cx, italic.Width(u"Hello") + tmItalic.tmAveCharWidth / 2);
    EXPECT_EQ(MeasureTextHeight(plain.DC()), tm.tmHeight);

    TSize wrapped;
    // Wrapped to the width of its longest word, the text takes one line for each word.
    MeasureTextEx(plain.DC(), u"one two three", DT_WORDBREAK, plain.Width(u"three"), wrapped);
    EXPECT_EQ(wrapped.cy, 3 * tm.tmHeight);
}

TEST(NUXText, FontMeasuresOnTheScreenCanvasAndReleasesIt)
{
    TTextSurface s(10, 10);
    TSize onScreen, onSurface;
    MeasureTextWithFont(s.Layer->Canvas()->Font(), u"Measure me", onScreen);
    MeasureText(s.DC(), u"Measure me", onSurface);
    EXPECT_EQ(onScreen, onSurface);
    // The screen DC is needed only while measuring; a handle still allocated here would mean that
    // the measurement kept it.
    EXPECT_FALSE(ScreenCanvas()->HandleAllocated());
    EXPECT_EQ(MeasureFontTextHeight(s.Layer->Canvas()->Font()), MeasureTextHeight(s.DC()));
    // The flags are 0, so without DT_SINGLELINE the line break counts and two lines are measured.
    MeasureTextWithFontEx(s.Layer->Canvas()->Font(), u"a\nb", 0, 100, onScreen);
    EXPECT_EQ(onScreen.cy, 2 * MeasureTextHeight(s.DC()));
}

TEST(NUXText, PositionsAlignWithinTheRectangle)
{
    TTextSurface s(200, 50);
    const TRect r{10, 5, 110, 45};
    struct {
        TAlignment H;
        TVerticalAlignment V;
    } cases[] = {{taLeftJustify, taAlignTop}, {taRightJustify, taAlignBottom}, {taCenter, taVerticalCenter}};
    for (auto& c : cases) {
        UnicodeString text = u"abc";
        TSize size;
        TPoint p;
        // Returns the number of characters kept, all three here. The margins {1, 2, 3, 4} widen
        // the text by left plus right, 1 + 3 = 4.
        EXPECT_EQ(CalculateTextPosition(s.DC(), r, true, c.H, c.V, text, size, p, {1, 2, 3, 4}), 3);
        EXPECT_EQ(text, u"abc");
        EXPECT_EQ(size.cx, s.Width(u"abc") + 4);
        // Both arrays are indexed by the alignment's enum value, so their order must stay that of
        // the enums: near edge, far edge, centre.
        const Integer x[] = {r.Left, r.Right - size.cx, (r.Left + r.Right - size.cx) / 2};
        const Integer y[] = {r.Top, r.Bottom - size.cy, (r.Top + r.Bottom - size.cy) / 2};
        EXPECT_EQ(p.X, x[c.H]);
        EXPECT_EQ(p.Y, y[c.V]);
    }
}

TEST(NUXText, EndEllipsisCutsToTheCharactersThatFit)
{
    TTextSurface s(200, 20);
    const UnicodeString full = u"The quick brown fox";
    // Exactly enough for nine characters, the space included, and the ellipsis; a tenth character
    // would not fit.
    const Integer room = s.Width(u"The quick") + s.Width(u"\u2026");
    UnicodeString text = full;
    TSize size;
    TPoint p;
    const Integer kept = CalculateTextPosition(s.DC(), {0, 0, room, 20}, true, taLeftJustify, taAlignTop, text, size, p);
    EXPECT_EQ(kept, 9);
    EXPECT_EQ(text, u"The quick\u2026");
    EXPECT_EQ(size.cx, room);
    text = full; // without the ellipsis nothing is cut
    EXPECT_EQ(CalculateTextPosition(s.DC(), {0, 0, room, 20}, false, taLeftJustify, taAlignTop, text, size, p), 19);
    // Less room than the ellipsis keeps nothing but it.
    text = full;
    // The ellipsis itself is wider than this room and is still returned, so a cut text can exceed
    // its box when the box is very narrow.
    EXPECT_EQ(CalculateTextPosition(s.DC(), {0, 0, 1, 20}, true, taLeftJustify, taAlignTop, text, size, p), 0);
    EXPECT_EQ(text, u"\u2026");
}

// An italic text is as wide as its width and half an average character:
// that decides the cut, and the cut text is measured the same way.
TEST(NUXText, AnItalicTextIsCutByItsCorrectedWidth)
{
    TTextSurface s(200, 20, {fsItalic});
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(s.DC(), &tm));
    ASSERT_TRUE(tm.tmItalic);
    const Integer correction = tm.tmAveCharWidth / 2;
    ASSERT_GT(correction, 0);
    const UnicodeString full = u"Italic text";
    const Integer wide = s.Width(full) + correction;
    // The first room just holds the whole text. At wide - 1 the text would still fit if the
    // correction were forgotten, so that is where a missing correction shows.
    for (Integer room : {wide, wide - 1, wide - 4, wide - 9, wide - 20}) {
        UnicodeString text = full;
        TSize size;
        TPoint p;
        const Integer kept =
            CalculateTextPosition(s.DC(), {0, 0, room, 20}, true, taLeftJustify, taAlignTop, text, size, p);
        EXPECT_EQ(size.cx, s.Width(text) + correction) << room;
        if (room == wide) {
            EXPECT_EQ(text, full);
            continue;
        }
        // The longest start that fits with the ellipsis and the correction.
        EXPECT_EQ(text, full.substr(0, size_t(kept)) + u"\u2026") << room;
        EXPECT_LE(size.cx, room) << "the cut text fits its box";
        // One more character must overflow. Together with the check above, this shows that the cut
        // is the longest that fits and not merely a short enough one.
        const UnicodeString longer = full.substr(0, size_t(kept) + 1) + u"\u2026";
        EXPECT_GT(s.Width(longer) + correction, room) << room;
    }
}

// Fonts and texts measured in turn each cut by their own ellipsis, italic
// correction and cut text: what a text is placed by is what a thread that
// measured nothing before finds.
TEST(NUXText, FontsMeasuredInTurnCutAsEachAloneCuts)
{
    TTextSurface plain(200, 20), italic(200, 20, {fsItalic}), bold(200, 20, {fsBold, fsItalic});
    TTextSurface large(200, 40);
    large.Layer->Canvas()->Font()->SetHeight(-24);
    // The height was changed after the constructor had selected the font, so the DC has to be
    // brought up to date again.
    large.Layer->Canvas()->Handle();
    struct TPlaced {
        UnicodeString Text;
        Integer Kept;
        TSize Size;
        TPoint P;
    };
    auto place = [](HDC dc, Integer room, const char16_t* text) {
        // Text goes in whole and is replaced by the cut text, so each call starts from a fresh
        // copy.
        TPlaced r{text, 0, {}, {}};
        r.Kept = CalculateTextPosition(dc, {0, 0, room, 20}, true, taCenter, taVerticalCenter, r.Text, r.Size, r.P);
        return r;
    };
    // Fonts come back after others have been measured, so anything remembered for a font is used
    // again after a change and not only in succession.
    TTextSurface* surfaces[] = {&plain, &italic, &large, &plain, &bold, &italic, &large, &bold};
    // The first two cut alike in narrow rooms; the third cuts shorter.
    const char16_t* texts[] = {u"Measured in turn", u"Measured again", u"Me in turn", u"Measured in turn"};
    for (Integer room : {200, 60, 25, 3}) {
        for (TTextSurface* s : surfaces)
            for (const char16_t* text : texts) {
                const TPlaced got = place(s->DC(), room, text);
                TPlaced alone;
                // A new thread for every placement begins with nothing remembered by its thread.
                // It is joined at once, so two threads never use the DC at the same time.
                std::thread([&] { alone = place(s->DC(), room, text); }).join();
                EXPECT_EQ(got.Text, alone.Text) << room;
                EXPECT_EQ(got.Kept, alone.Kept) << room;
                EXPECT_EQ(got.Size.cx, alone.Size.cx) << room;
                EXPECT_EQ(got.Size.cy, alone.Size.cy) << room;
                EXPECT_EQ(got.P.X, alone.P.X) << room;
                EXPECT_EQ(got.P.Y, alone.P.Y) << room;
            }
    }
}

TEST(NUXText, SingleLineDrawingStaysInItsRectangle)
{
    TTextSurface a(120, 20), b(120, 20);
    // The final true keeps the text from starting left of the rectangle. The text is wider than
    // the 30 pixels it has, so plain right alignment would push its start past the left edge.
    DrawSingleLineText(a.DC(), u"Wide text here", {10, 0, 40, 20}, taRightJustify, taAlignTop, false, true);
    DrawSingleLineText(b.DC(), u"Wide text here", {10, 0, 40, 20}, taLeftJustify, taAlignTop, false);
    // Kept from exceeding the left edge, the right-aligned text starts there.
    EXPECT_EQ(a.Mask(), b.Mask());
    // The three areas together make up the whole surface: nothing on either side, something in
    // between.
    EXPECT_FALSE(a.InkIn({0, 0, 10, 20}));
    EXPECT_FALSE(a.InkIn({40, 0, 120, 20}));
    EXPECT_TRUE(a.InkIn({10, 0, 40, 20}));

    TTextSurface c(120, 20);
    // An empty text and a rectangle of no width both draw nothing.
    DrawSingleLineText(c.DC(), u"", {0, 0, 120, 20}, taCenter, taVerticalCenter, true);
    DrawSingleLineText(c.DC(), u"text", {0, 0, 0, 20}, taCenter, taVerticalCenter, true);
    EXPECT_FALSE(c.InkIn({0, 0, 120, 20}));
}

TEST(NUXText, DrawTextInRectTakesDrawTextOnlyWhenNeeded)
{
    const TRect r{0, 0, 120, 20};
    // Every drawing gets its own surface and comes back as a mask, so results can be compared as
    // strings.
    auto draw = [&](auto&& fn) {
        TTextSurface s(120, 20);
        fn(s.DC());
        return s.Mask();
    };
    const std::string single = draw([&](HDC dc) { DrawSingleLineText(dc, u"a&b", r, taLeftJustify, taAlignTop, false); });
    const std::string prefixed = draw([&](HDC dc) {
        RECT rr = ToRECT(r);
        DrawTextW(dc, u"a&b", 3, &rr, DT_SINGLELINE);
    });
    // DrawText takes the & as a prefix and underlines the b, while the single-line path draws it
    // as it stands. Unless the two masks differ, the next two checks could not tell which path was
    // taken.
    EXPECT_NE(single, prefixed);
    EXPECT_EQ(draw([&](HDC dc) { DrawTextInRect(dc, u"a&b", r, DT_NOPREFIX); }), single);
    EXPECT_EQ(draw([&](HDC dc) { DrawTextInRect(dc, u"a&b", r, 0); }), prefixed);

    // Right and bottom alignment come from the flags.
    const std::string aligned =
        draw([&](HDC dc) { DrawSingleLineText(dc, u"ab", r, taRightJustify, taAlignBottom, false); });
    // DT_RIGHT wins when DT_CENTER is set as well, and DT_BOTTOM works without DT_SINGLELINE,
    // which DrawTextW itself would demand.
    EXPECT_EQ(draw([&](HDC dc) { DrawTextInRect(dc, u"ab", r, DT_RIGHT | DT_BOTTOM | DT_CENTER); }), aligned);
    EXPECT_EQ(draw([&](HDC dc) { DrawTextInRect(dc, u"ab", {0, 0, 0, 20}, DT_WORDBREAK); }), draw([](HDC) {}));
}

TEST(NUXText, HighlightCoversTheZeroBasedRange)
{
    // Blue is the low byte of a pixel in memory, unlike in a TColor, and the alpha is 0 because a
    // GDI fill does not set it.
    const Cardinal back = 0x000000FF; // clBlue as a GDI fill
    struct {
        Integer Start, Finish;
        const char16_t* Before;
        const char16_t* Inside;
    } cases[] = {
        {1, 3, u"a", u"bc"},
        {0, 6, u"", u"abcdef"},
        {-5, 100, u"", u"abcdef"}, // both ends clamped to the text
        {4, 2, u"", u""},          // an empty range highlights nothing
    };
    for (auto& c : cases) {
        TTextSurface s(120, 30);
        DrawTextWithHighlight(s.DC(), u"abcdef", {0, 0, 120, 30}, taLeftJustify, taAlignTop, false, c.Start,
                              c.Finish, clBlue, clYellow);
        // Finish is exclusive: 1..3 covers b and c, so the bar starts after the width of "a" and
        // is as wide as "bc".
        const Integer from = s.Width(c.Before), to = from + s.Width(c.Inside);
        // The last row lies below the glyphs: only the highlight is there.
        EXPECT_EQ(s.Row(29, back), Span(120, from, to)) << c.Start << ".." << c.Finish;
        // The highlighted part is drawn in yellow, so the DC's white text colour has to be put
        // back afterwards.
        EXPECT_EQ(GetTextColor(s.DC()), COLORREF(0xFFFFFF));
    }
}

TEST(NUXText, VerticalTextReadsFromBottomToTop)
{
    TTextSurface s(20, 100);
    DrawVerticalText(s.DC(), u"Hi", {0, 0, 20, 100}, taLeftJustify, taAlignTop, false);
    // The text starts at the bottom, so a short one leaves the upper part empty. Rows 60 to 69 are
    // left unchecked, as the exact length depends on the font.
    EXPECT_TRUE(s.InkIn({0, 70, 20, 100}));
    EXPECT_FALSE(s.InkIn({0, 0, 20, 60}));
}

TEST(NUXText, FileNamesLoseFolderNamesUntilTheyFit)
{
    TTextSurface s(10, 10);
    TCanvas* canvas = s.Layer->Canvas();
    const UnicodeString name = u"/home/aaaa/bbbb/file.txt";
    // Each width is that of the expected result, so shortening must stop exactly there. Folder
    // names give way one at a time from the left, and the file name is never cut.
    struct {
        const char16_t* Fits;
        const char16_t* Result;
    } cases[] = {
        {u"/home/aaaa/bbbb/file.txt", u"/home/aaaa/bbbb/file.txt"},
        {u"/.../aaaa/bbbb/file.txt", u"/.../aaaa/bbbb/file.txt"},
        {u"/.../.../bbbb/file.txt", u"/.../.../bbbb/file.txt"},
        {u"/.../.../.../file.txt", u"/.../.../.../file.txt"},
        {u"/", u"/.../.../.../file.txt"}, // nothing more to cut
    };
    for (auto& c : cases) {
        UnicodeString text = name;
        ShortenFileNameToWidth(canvas, canvas->TextWidth(c.Fits), text);
        EXPECT_EQ(text, c.Result);
    }
}
