/*
 * Checks the GDI text calls of the platform layer against known fonts: how a requested height
 * becomes metrics, which face a family name leads to, how wide texts measure and which pixels they
 * leave. Most tests build a surface with a font selected, call the GDI function on its DC, then
 * read the metrics, the extents or the pixel buffer. Expected values come from the font's own
 * units or from a second surface drawn or measured another way. Several tests repeat a measurement
 * or a drawing after other work, since text results are kept between calls and must not leak from
 * one font or text to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "TextTestSupport.h"

// A positive height asks for the whole cell and a negative one for the em, which is the cell less
// its internal leading. For 16 the cell is 16 pixels high; for -16 the em is 16 and the cell comes
// out higher.
TEST(GdiText, HeightRules)
{
    for (LONG h : {8, 11, 13, 16, 24, 37}) {
        TTextSurface cell(4, 4, MakeFont(u"DejaVu Sans", h));
        EXPECT_EQ(cell.Metrics().tmHeight, h) << "cell height " << h;
        TTextSurface em(4, 4, MakeFont(u"DejaVu Sans", -h));
        TEXTMETRICW tm = em.Metrics();
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, h) << "em size " << h;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        // Strictly greater because DejaVu Sans has an ascent and descent of 1901 + 483 = 2384
        // units on an em of 2048. Even at em 8 that rounds to 7 + 2 = 9 pixels.
        EXPECT_GT(tm.tmHeight, h);
    }
}

// A font's face is resolved at its first text, whichever thread asks first.
TEST(GdiText, ThreadsMeasuringWithAFontNoOneUsedYetEachFindItsFace)
{
    const std::u16string text = u"Faces";
    // The reference width is measured on one thread. The temporary surface deletes its font at the
    // end of the statement, so no round below reuses that handle.
    const int alone = TTextSurface(4, 4, MakeFont(u"DejaVu Sans", -17)).Width16(text);
    ASSERT_GT(alone, 0);
    for (int round = 0; round < 20; ++round) {
        // A new handle in each round that this thread never selects, so the eight threads compete
        // for its first use.
        HFONT font = MakeFont(u"DejaVu Sans", -17);
        // Sized before the threads start and not resized after, because each thread holds a
        // reference to its own element. Separate elements need no lock.
        std::vector<int> widths(8);
        std::vector<std::thread> threads;
        for (int& width : widths)
            threads.emplace_back([&] {
                HDC dc = CreateCompatibleDC(0);
                HGDIOBJ old = SelectObject(dc, font);
                SIZE size{};
                GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
                width = size.cx;
                // The font is taken out of the DC before the DC goes, so that no DC still has it
                // selected when it is deleted after the joins.
                SelectObject(dc, old);
                DeleteDC(dc);
            });
        for (std::thread& thread : threads)
            thread.join();
        // Only after all threads are joined, since they measure with this one shared handle.
        DeleteObject(font);
        EXPECT_EQ(widths, std::vector<int>(8, alone)) << "round " << round;
    }
}

TEST(GdiText, MetricsComeFromTheFontTables)
{
    // DejaVu Sans: 2048 units per em, Windows ascent 1901 and descent 483,
    // average width 1038.
    TTextSurface s(4, 4, MakeFont(u"DejaVu Sans", -20));
    // Each value is units * 20 / 2048, rounded to the nearest pixel: the descent is 483 * 20 /
    // 2048 = 4.7, the average width 1038 * 20 / 2048 = 10.1.
    TEXTMETRICW tm = s.Metrics();
    EXPECT_EQ(tm.tmAscent, 19);       // 1901 * 20 / 2048 = 18.6
    EXPECT_EQ(tm.tmDescent, 5);       // 4.7
    EXPECT_EQ(tm.tmAveCharWidth, 10); // 10.1
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0); // set: proportional
}

TEST(GdiText, WindowsFamiliesAreSubstituted)
{
    // Equal widths of one mixed string stand for equal faces here, so the reference has to use the
    // same height as the fonts compared with it.
    TTextSurface dejavu(4, 4, MakeFont(u"DejaVu Sans", -13));
    for (const char16_t* face : {u"Tahoma", u"Segoe UI", u"MS Shell Dlg", u"ms sans serif", u"Arial", u"Verdana"}) {
        TTextSurface s(4, 4, MakeFont(face, -13));
        EXPECT_EQ(s.Width16(u"Hello, World"), dejavu.Width16(u"Hello, World")) << StringToUtf8(face);
    }
    TTextSurface mono(4, 4, MakeFont(u"Courier New", -13));
    // Four of the narrowest letters are as wide as four of the widest only in a fixed pitch face.
    EXPECT_EQ(mono.Width16(u"iiii"), mono.Width16(u"WWWW"));
    // The bit reads the reverse of its name: clear means fixed pitch.
    EXPECT_EQ(mono.Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    // Unknown names fall back to DejaVu Sans.
    TTextSurface unknown(4, 4, MakeFont(u"No Such Family 123", -13));
    EXPECT_EQ(unknown.Width16(u"Hello, World"), dejavu.Width16(u"Hello, World"));
}

TEST(GdiText, ExtentsAddUpAndFitCounts)
{
    TTextSurface s(4, 4, MakeFont(u"Tahoma", -12));
    const std::u16string text = u"Wavy text";
    int dx[9];
    SIZE size;
    // With no fit pointer the limit of 0 does not apply, so all nine advances are filled in. Entry
    // i is the width of the text up to and including character i, which makes the last one the
    // full width.
    ASSERT_TRUE(GetTextExtentExPointW(s.DC, text.data(), 9, 0, nullptr, dx, &size));
    EXPECT_EQ(size.cx, dx[8]);
    EXPECT_EQ(size.cy, s.Metrics().tmHeight);
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        sum += s.Width16(text.substr(size_t(i), 1));
        EXPECT_EQ(dx[i], sum) << i; // no kerning: "Wa" is W + a
    }
    int fit = -1, partial[9] = {};
    // The limit is inclusive: a limit of exactly dx[3] admits the four characters 0 to 3, and one
    // pixel less admits three.
    GetTextExtentExPointW(s.DC, text.data(), 9, dx[3], &fit, partial, nullptr);
    EXPECT_EQ(fit, 4);
    EXPECT_EQ(partial[3], dx[3]);
    GetTextExtentExPointW(s.DC, text.data(), 9, dx[3] - 1, &fit, nullptr, nullptr);
    EXPECT_EQ(fit, 3);
    // A negative limit fits nothing, and the count is still written as 0 rather than left at its
    // former 3.
    GetTextExtentExPointW(s.DC, text.data(), 9, -5, &fit, nullptr, nullptr);
    EXPECT_EQ(fit, 0);
    // A null text with a count above zero is refused.
    EXPECT_FALSE(GetTextExtentPoint32W(s.DC, nullptr, 3, &size));
}

// The three fonts share a family and differ in size or weight, so a width kept under the text
// alone would show up as a wrong answer for one of them.
TEST(GdiText, ATextMeasuresAsBeforeAfterManyOthers)
{
    TTextSurface small(4, 4, MakeFont(u"DejaVu Sans", -12));
    TTextSurface large(4, 4, MakeFont(u"DejaVu Sans", -24));
    TTextSurface bold(4, 4, MakeFont(u"DejaVu Sans", -12, FW_BOLD));
    // Long texts among them, so the lines kept overrun what the face keeps.
    std::vector<std::u16string> texts;
    // The run length, letter and digit repeat together only after 910 steps, so the 300 texts all
    // differ. For i = 9 the text is "Caption jjj9" followed by 800 x's.
    for (int i = 0; i < 300; ++i)
        texts.push_back(u"Caption " + std::u16string(size_t(i % 7 + 1), char16_t(u'a' + i % 26)) +
                        std::u16string(1, char16_t(u'0' + i % 10)) + std::u16string(size_t(i % 5) * 200, u'x'));
    // The first pass records the widths in order, before the larger and bold fonts have measured
    // anything.
    std::vector<int> widths;
    for (const std::u16string& text : texts)
        widths.push_back(small.Width16(text));
    // The decrement sits in the condition because the index is unsigned: it runs from 299 to 0 and
    // stops without wrapping. Going backwards, the texts measured first are asked for again last.
    for (size_t i = texts.size(); i-- > 0;) {
        EXPECT_LT(small.Width16(texts[i]), large.Width16(texts[i])) << i;
        EXPECT_LT(small.Width16(texts[i]), bold.Width16(texts[i])) << i;
        EXPECT_EQ(small.Width16(texts[i]), widths[i]) << i;
    }
}

TEST(GdiText, ATextDrawnAgainWritesWhatItsFirstDrawWrote)
{
    // The face keeps the coverage of a text it drew: an underlined font of
    // the same face, given advances and a store overrun in between each
    // still draw as their own.
    const std::u16string text = u"Wavy text";
    // Returns the whole surface, which owns the font it was given and deletes it when the pointer
    // goes. Each call therefore needs a font of its own.
    auto draw = [&](HFONT font, const int* dx = nullptr) {
        auto s = std::make_unique<TTextSurface>(120, 24, font);
        ExtTextOutW(s->DC, 2, 2, 0, nullptr, text.data(), UINT(text.size()), dx);
        return s;
    };
    // Copies the full 120 x 24 buffer, so that two drawings compare pixel by pixel, alpha
    // included. The size must match the one used in draw.
    auto pixels = [](const TTextSurface& s) { return std::vector<uint32_t>(s.Bits, s.Bits + 120 * 24); };
    auto inked = [](const TTextSurface& s) {
        return std::count_if(s.Bits, s.Bits + 120 * 24, [](uint32_t p) { return p != 0xFFFFFFFF; });
    };
    auto first = draw(MakeFont(u"DejaVu Sans", -14));
    // Makes sure the text is really there, as two blank surfaces would also compare equal below.
    ASSERT_GT(first->Ink().right, 40);

    auto lined = draw(MakeFont(u"DejaVu Sans", -14, FW_NORMAL, false, true));
    EXPECT_GT(inked(*lined), inked(*first) + 40);
    // Nine characters of 12 pixels take 108, so from x = 2 the last one starts at 98 and the text
    // stays within the 120 pixel surface.
    std::vector<int> wide(text.size(), 12);
    auto spread = draw(MakeFont(u"DejaVu Sans", -14), wide.data());
    EXPECT_GT(spread->Ink().right, first->Ink().right);
    EXPECT_EQ(pixels(*draw(MakeFont(u"DejaVu Sans", -14))), pixels(*first));

    // A hundred different texts of 1000 to 1099 characters go through the first font to push out
    // what was kept. The drawing after them has to match whether it is kept or made anew.
    for (int i = 0; i < 100; ++i)
        first->Width16(std::u16string(size_t(1000 + i), u'x'));
    EXPECT_EQ(pixels(*draw(MakeFont(u"DejaVu Sans", -14))), pixels(*first));
}

TEST(GdiText, TextIsWrittenWithAlphaZeroAndClipped)
{
    TTextSurface s(40, 20, MakeFont(u"DejaVu Sans", -14));
    SetTextColor(s.DC, RGB(255, 0, 0));
    TextOutW(s.DC, 2, 2, u"Hg", 2);
    RECT ink = s.Ink();
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.bottom, 2 + s.Metrics().tmHeight);
    bool sawFull = false;
    for (int i = 0; i < 40 * 20; ++i) {
        uint32_t p = s.Bits[i];
        if (p == 0xFFFFFFFF)
            continue;
        EXPECT_EQ(p >> 24, 0u);             // alpha cleared
        // Red is 255 in both the text colour and the white below, so mixing cannot change it at
        // any coverage. Only green and blue fall, reaching 0 where the glyph covers the pixel
        // fully.
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu); // red stays full over white
        sawFull |= (p & 0xFFFF) == 0;       // fully covered pixels are pure red
    }
    EXPECT_TRUE(sawFull);

    // ETO_CLIPPED keeps the text inside the rectangle; ETO_OPAQUE fills it.
    s.Fill(0xFFFFFFFF);
    // The right and bottom edges are exclusive, as they are in Ink: a right edge of 8 means that
    // column 7 is the last that may change.
    RECT r{2, 2, 8, 18};
    ExtTextOutW(s.DC, 2, 2, ETO_CLIPPED, &r, u"Hg", 2, nullptr);
    EXPECT_LE(s.Ink().right, 8);
    s.Fill(0xFFFFFFFF);
    SetBkColor(s.DC, RGB(0, 0, 255));
    // An empty text still fills the rectangle. The fill also writes alpha 0, so pure blue is
    // stored as 0x000000FF.
    ExtTextOutW(s.DC, 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr);
    EXPECT_EQ(s.At(2, 2), 0x000000FFu);
    EXPECT_EQ(s.Ink(), r);
    // The OPAQUE background mode fills the text cell.
    s.Fill(0xFFFFFFFF);
    SetBkMode(s.DC, OPAQUE);
    TextOutW(s.DC, 1, 1, u"i", 1);
    // The filled cell is the text's advance width by the font height, starting at the text
    // position, however small the glyph's own ink is. The fill uses the blue set above.
    EXPECT_EQ(s.Ink(), (RECT{1, 1, 1 + s.Width16(u"i"), 1 + s.Metrics().tmHeight}));
}

TEST(GdiText, TextOntoBlackMixesAsOntoAnyOtherDarkPixel)
{
    // Onto pixels of 0 and onto pixels of black with alpha: the colours
    // written are the same, each coverage level mixed alike.
    for (COLORREF colour : {RGB(255, 255, 255), RGB(200, 100, 1)}) {
        TTextSurface black(60, 24, MakeFont(u"DejaVu Sans", -16));
        TTextSurface dark(60, 24, MakeFont(u"DejaVu Sans", -16));
        black.Fill(0);
        // The colour bits are black as in the other surface, but the pixel as a whole is not 0.
        dark.Fill(0x01000000);
        for (TTextSurface* s : {&black, &dark}) {
            SetTextColor(s->DC, colour);
            TextOutW(s->DC, 1, 1, u"Wavy", 4);
        }
        int inked = 0;
        for (int i = 0; i < 60 * 24; ++i) {
            // Alpha is masked out because the two backgrounds start with different values there.
            ASSERT_EQ(black.Bits[i] & 0xFFFFFF, dark.Bits[i] & 0xFFFFFF) << "pixel " << i;
            inked += (black.Bits[i] & 0xFFFFFF) != 0;
        }
        // Keeps the comparison from passing on two surfaces where nothing was drawn.
        EXPECT_GT(inked, 40);
    }
}

TEST(GdiText, UnderlineRunsUnderTheWholeText)
{
    TTextSurface plain(60, 20, MakeFont(u"DejaVu Sans", -12));
    TTextSurface lined(60, 20, MakeFont(u"DejaVu Sans", -12, FW_NORMAL, false, true));
    TextOutW(plain.DC, 0, 0, u"a b", 3);
    TextOutW(lined.DC, 0, 0, u"a b", 3);
    int baseline = lined.Metrics().tmAscent;
    int below = 0;
    // A column counts when either of the two rows below the baseline has ink, which leaves the
    // exact row of the line open. The count must equal the full width, so the space between the
    // letters is underlined as well.
    for (int x = 0; x < lined.Width16(u"a b"); ++x)
        below += lined.At(x, baseline + 1) != 0xFFFFFFFF || lined.At(x, baseline + 2) != 0xFFFFFFFF;
    EXPECT_EQ(below, lined.Width16(u"a b"));
    EXPECT_EQ(lined.Metrics().tmUnderlined, 255);
}

TEST(GdiText, MissingStylesAreSynthesised)
{
    // A family with a single regular face, loaded from memory.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(data.empty());
    DWORD count = 0;
    HANDLE fonts = AddFontMemResourceEx(data.data(), DWORD(data.size()), nullptr, &count);
    ASSERT_NE(fonts, 0u);
    EXPECT_EQ(count, 1u);
    {
        // The surfaces live in a block of their own, so their fonts are deleted before the family
        // is removed.
        TTextSurface regular(80, 30, MakeFont(u"DejaVu Math TeX Gyre", -16));
        TTextSurface bold(80, 30, MakeFont(u"DejaVu Math TeX Gyre", -16, FW_BOLD));
        TTextSurface italic(80, 30, MakeFont(u"DejaVu Math TeX Gyre", -16, FW_NORMAL, true));
        EXPECT_EQ(bold.Metrics().tmWeight, FW_BOLD);
        EXPECT_EQ(bold.Width16(u"abcd"), regular.Width16(u"abcd") + 4); // one pixel per character
        // Slanting moves ink but not advances, unlike the emboldening above, which adds 4 pixels
        // over four characters.
        EXPECT_EQ(italic.Width16(u"abcd"), regular.Width16(u"abcd"));
        // The face's ascent is large: place the baseline at 24.
        TextOutW(regular.DC, 4, 24 - regular.Metrics().tmAscent, u"l", 1);
        TextOutW(italic.DC, 4, 24 - italic.Metrics().tmAscent, u"l", 1);
        RECT r = regular.Ink(), i = italic.Ink();
        EXPECT_GT(i.right - i.left, r.right - r.left); // slanted stem is wider
    }
    EXPECT_TRUE(RemoveFontMemResourceEx(fonts));
    // The handle is used up by the first removal.
    EXPECT_FALSE(RemoveFontMemResourceEx(fonts));
    const char garbage[] = "not a font at all";
    // On failure the count is written too: it still holds 1 from the load above and has to become
    // 0.
    EXPECT_EQ(AddFontMemResourceEx(garbage, sizeof garbage, nullptr, &count), 0u);
    EXPECT_EQ(count, 0u);
}

// Fonts of one description share their drawing whatever their handles, and
// only while the description resolves to the same face: a private font of the
// same family, which comes first, gives another until it is removed.
TEST(GdiText, FontsOfOneDescriptionDrawAlikeWhileTheyResolveToOneFace)
{
    // Deletes the font before returning, so each comparison below is between results of separate
    // fonts, and the result must stay usable after its font is gone.
    auto drawing = [](LONG height, bool underline = false) {
        HFONT font = MakeFont(u"DejaVu Sans", height, FW_NORMAL, false, underline);
        const TFontDrawing d = FontDrawing(font);
        DeleteObject(font);
        return d;
    };
    const TFontDrawing plain = drawing(-16);
    ASSERT_NE(plain.Face, nullptr);
    EXPECT_EQ(drawing(-16), plain);
    // The face belongs to one size, so a pixel more of height gives another. Underlining, by
    // contrast, leaves the face alone and changes only the drawing as a whole.
    EXPECT_NE(drawing(-17).Face, plain.Face);
    const TFontDrawing lined = drawing(-16, true);
    EXPECT_EQ(lined.Face, plain.Face);
    EXPECT_TRUE(lined.Underline);
    EXPECT_NE(lined, plain);
    EXPECT_EQ(FontDrawing(0), TFontDrawing{});

    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(data.empty());
    DWORD count = 0;
    HANDLE fonts = AddFontMemResourceEx(data.data(), DWORD(data.size()), nullptr, &count);
    ASSERT_NE(fonts, 0u);
    // The description is the same as before; only the private copy of the family makes it resolve
    // differently. Removing the copy has to bring back the very face seen at first.
    EXPECT_NE(drawing(-16).Face, plain.Face);
    EXPECT_TRUE(RemoveFontMemResourceEx(fonts));
    EXPECT_EQ(drawing(-16), plain);
}
