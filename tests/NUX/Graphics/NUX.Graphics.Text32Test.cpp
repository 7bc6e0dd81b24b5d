/*
 * Checks text drawn and measured through a font that has its own alpha and shadow, mostly by
 * reading back pixels from small in-memory alpha layers. The fixture gives every test a newly
 * built font, and Covered reduces a layer to the box of its non-zero alpha. The first tests pin
 * exact values for shadow limits, text margins and the step from glyph coverage to alpha. The
 * later ones draw captions in varied sequences and compare them byte for byte with a baseline: the
 * same caption drawn after an unrelated one, by a fresh renderer, or assembled step by step with
 * GDI. Those sequences are what expose pixels wrongly reused from an earlier caption, so the order
 * of their cases matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Text32.h"

namespace {

class Text32Test : public testing::Test {
protected:
    // googletest builds a new fixture object for each test, so whatever a test does to Font ends
    // with it. Font is a member and is therefore constructed before the units are started; only
    // the setters run after StartUnits.
    void SetUp() override
    {
        StartUnits({&NUXGraphicsFiltersUnit, &NUXGraphicsText32Unit});
        Font.SetName(u"DejaVu Sans");
        // By the GDI convention a negative height asks for the height of the characters, here 24
        // pixels, and a positive one for the height of the cell.
        Font.SetHeight(-24);
        Font.SetColor(clWhite);
    }
    Byte Alpha(const TNUXAlphaLayer& layer, Integer x, Integer y) const
    {
        // Pixels lie row after row and rgbReserved holds the alpha. Nothing checks the coordinates
        // here, so x and y must lie inside the layer.
        return layer.Colors()[y * layer.Width() + x].rgbReserved;
    }
    // The bounds of the pixels with alpha.
    static TRect Covered(const TNUXAlphaLayer& layer)
    {
        // Starts inside out so that the first hit sets all four edges. If no pixel has alpha the
        // result stays that way, {60, 40, 0, 0} for a 60 by 40 layer, so callers must check Left <
        // Right before they trust the edges.
        TRect r{layer.Width(), layer.Height(), 0, 0};
        for (Integer y = 0; y < layer.Height(); ++y)
            for (Integer x = 0; x < layer.Width(); ++x)
                if (layer.Colors()[y * layer.Width() + x].rgbReserved) {
                    // The + 1 makes Right and Bottom exclusive: a lone pixel at (5, 7) gives {5,
                    // 7, 6, 8}.
                    r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
                }
        return r;
    }
    TNUXFont Font;
};

} // namespace

TEST_F(Text32Test, ShadowValues)
{
    TNUXFontShadow shadow;
    // The setter clamps to 1..3: 0 is raised to 1 and 7 is lowered to 3.
    const struct {
        Integer Set, Size;
    } sizes[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 3}};
    for (const auto& c : sizes) {
        shadow.SetSize(c.Set);
        EXPECT_EQ(shadow.Size(), c.Size) << c.Set;
    }
    // Blur is clamped to 0..50, and these blur sizes are a tenth of it rounded up: 60 is stored as
    // 50 and gives 5, 10 gives 1, 11 already gives 2.
    const struct {
        Integer Set, Blur, BlurSize;
    } blurs[] = {{60, 50, 5}, {1, 1, 1}, {7, 7, 1}, {10, 10, 1}, {11, 11, 2}, {-3, 0, 0}};
    for (const auto& c : blurs) {
        shadow.SetBlur(c.Set);
        EXPECT_EQ(shadow.Blur(), c.Blur) << c.Set;
        EXPECT_EQ(shadow.BlurSize(), c.BlurSize) << c.Set;
    }
    // Changing size or blur is enough to count as overridden, but without a colour the shadow adds
    // no margins, whatever its size.
    EXPECT_TRUE(shadow.Overriden());
    EXPECT_FALSE(shadow.Assigned()); // no colour yet
    EXPECT_EQ(shadow.GetTextExtends(), TRect{});
}

TEST_F(Text32Test, ExtendsAndMeasure)
{
    // Taken before the shadow gets a colour, so it is the bare text size that the margins are
    // added to.
    const TSize plain = Font.MeasureSize(u"Text");
    Font.Shadow()->SetColor(clBlack);
    Font.Shadow()->SetColorAlpha(200);
    Font.Shadow()->SetSize(2);
    // In its initial direction the shadow reaches only to the right and down, so a size of 2
    // widens those two sides alone.
    EXPECT_EQ(Font.Shadow()->GetTextExtends(), Rect(0, 0, 2, 2));
    const TSize shadowed = Font.MeasureSize(u"Text");
    EXPECT_EQ(shadowed.cx, plain.cx + 2);
    EXPECT_EQ(shadowed.cy, plain.cy + 2);
    Font.Shadow()->SetBlur(15);
    // Blur 15 rounds up to a blur size of 2, and the margin grows from 2 to 6 on the same two
    // sides.
    EXPECT_EQ(Font.Shadow()->GetTextExtends(), Rect(0, 0, 6, 6));
    // The direction decides which sides get the margin: mzClient spreads it to all four, mzLeftTop
    // moves it to the left and top.
    Font.Shadow()->SetDirection(mzClient);
    EXPECT_EQ(Font.Shadow()->GetTextExtends(), Rect(6, 6, 6, 6));
    Font.Shadow()->SetDirection(mzLeftTop);
    EXPECT_EQ(Font.Shadow()->GetTextExtends(), Rect(6, 6, 0, 0));
    // The margins are 6 at this point, so adding them to an empty text would show as a difference.
    TSize empty;
    MeasureTextWithFont(&Font, u"", empty);
    EXPECT_EQ(Font.MeasureSize(u""), empty); // no margins without text

    TNUXFont copy;
    copy.Assign(&Font);
    // The shadow travels with Assign, direction included. The alpha of 255 is the font's own and
    // was never set here; the shadow's 200 must not end up in it.
    EXPECT_EQ(copy.Shadow()->GetTextExtends(), Rect(6, 6, 0, 0));
    EXPECT_EQ(copy.ColorAlpha(), 255);
}

TEST_F(Text32Test, CoverageToAlpha)
{
    TNUXTextRenderer renderer;
    EXPECT_EQ(renderer.GammaTable()[0], 0);
    EXPECT_EQ(renderer.GammaTable()[128], 95);
    EXPECT_EQ(renderer.GammaTable()[255], 255);
    // TRGBQuad lists blue, green, red, then alpha. The alphas start at 0, so what is read back
    // below was written by Colorize.
    TRGBQuad pixels[3] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}};
    renderer.Colorize(pixels, 3, TNUXPixel::ToQuad(clRed, 255));
    // Full coverage stays one step short of opaque.
    EXPECT_EQ(pixels[0].rgbReserved, 254);
    // The colour is stored multiplied by its alpha: full red at alpha 254 becomes 254.
    EXPECT_EQ(pixels[0].rgbRed, 254);
    EXPECT_EQ(pixels[0].rgbBlue, 0);
    EXPECT_EQ(pixels[1].rgbReserved, 0);
    // A middle grey goes through the gamma table first, so level 128 ends as alpha 95 and not as
    // half.
    EXPECT_EQ(pixels[2].rgbReserved, 95);
}

TEST_F(Text32Test, ABufferColoursAsEachOfItsPixelsAlone)
{
    TNUXTextRenderer renderer;
    // Every grey level twice, among pixels that are not grey but share a
    // level's red, and in a faint colour whose lowest levels colour to 0.
    std::vector<TRGBQuad> pixels;
    // A round holds 768 pixels, three for each level, so every level returns in the second round
    // long after its first use. A result remembered for a level is thereby checked when it is
    // taken up again.
    for (Integer round = 0; round < 2; ++round)
        for (Integer level = 0; level < 256; ++level) {
            // Level 200 gives {55, 200, 200}, {200, 200, 200} and {200, 100, 200}. Testing only
            // red, or only red and blue, for equality would take a coloured neighbour for the
            // grey.
            const Byte b = Byte(level);
            pixels.push_back({Byte(255 - b), b, b, 0});
            pixels.push_back({b, b, b, 0});
            pixels.push_back({b, Byte(b / 2), b, 7});
        }
    for (const TRGBQuad colour : {TNUXPixel::ToQuad(clRed, 255), TNUXPixel::ToQuad(TColor(0x336699), 3)}) {
        // Colorize overwrites its input, so it works on a copy and the originals remain for the
        // runs with a single pixel.
        std::vector<TRGBQuad> whole = pixels;
        renderer.Colorize(whole.data(), Integer(whole.size()), colour);
        for (size_t i = 0; i < pixels.size(); ++i) {
            TRGBQuad alone = pixels[i];
            renderer.Colorize(&alone, 1, colour);
            // Compares all four bytes, and stops at the first difference because one mistake could
            // otherwise be reported for hundreds of pixels.
            ASSERT_EQ(std::memcmp(&whole[i], &alone, sizeof alone), 0) << "pixel " << i;
        }
    }
    // Channels weigh by their share of the luminance: red 77, blue 28 of 256.
    TRGBQuad red[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
    renderer.Colorize(red, 2, TNUXPixel::ToQuad(clWhite, 255));
    EXPECT_EQ(red[0].rgbReserved, 76);
    EXPECT_EQ(red[1].rgbReserved, 28);
}

TEST_F(Text32Test, DrawsWithAlpha)
{
    TNUXAlphaLayer layer(60, 40);
    const TRect all = layer.ClientRect();
    // These two draws come first, on a layer still without alpha: an empty text, then a full block
    // in a font with alpha 0. The inside-out box from Covered proves that neither left a pixel.
    DrawText32(layer.Handle(), all, u"", &Font, taCenter, taVerticalCenter, false);
    Font.SetColorAlpha(0);
    DrawText32(layer.Handle(), all, u"\u2588", &Font, taCenter, taVerticalCenter, false);
    EXPECT_EQ(Covered(layer), (TRect{60, 40, 0, 0})) << "nothing to draw";

    Font.SetColorAlpha(255);
    DrawText32(layer.Handle(), all, u"\u2588", &Font, taCenter, taVerticalCenter, false);
    const TRect block = Covered(layer);
    ASSERT_LT(block.Left, block.Right);
    // The middle of a full block is wholly covered, so it shows the same 254 that CoverageToAlpha
    // expects for a white pixel.
    EXPECT_EQ(Alpha(layer, (block.Left + block.Right) / 2, (block.Top + block.Bottom) / 2), 254);
    EXPECT_EQ(Alpha(layer, 0, 0), 0); // untouched pixels stay transparent
}

TEST_F(Text32Test, OutlineSkipsTheDiagonal)
{
    TNUXAlphaLayer layer(60, 40);
    // An alpha of 0 hides the glyph but not its shadow, which has an alpha of its own. With the
    // glyph drawn too, the outline's corners could not be judged alone.
    Font.SetColorAlpha(0); // the shadow alone
    Font.Shadow()->SetColor(clRed);
    Font.Shadow()->SetColorAlpha(255);
    Font.Shadow()->SetDirection(mzClient);
    DrawText32AtMargins(layer.Handle(), layer.ClientRect(), u"\u2588", &Font);
    const TRect r = Covered(layer);
    // Makes sure there is a shape with distinct left and right edges before its corners are
    // compared.
    ASSERT_LT(r.Left + 2, r.Right);
    // The copies at (-1, -1) and (1, 1) are not written: the top-left and
    // bottom-right corners of the outline stay open.
    EXPECT_LT(Alpha(layer, r.Left, r.Top), Alpha(layer, r.Right - 1, r.Top));
    EXPECT_LT(Alpha(layer, r.Right - 1, r.Bottom - 1), Alpha(layer, r.Left, r.Bottom - 1));
}

// A caption drawn right after another that differs in one thing (text,
// font, colour, shadow, place, clip, alignment, duplicate), and drawn again,
// gives the pixels it gives when drawn after an unrelated caption.
TEST_F(Text32Test, ACaptionDrawnAfterAnotherWritesWhatItWritesAlone)
{
    // Picks the drawing function in the lambda below. Align, VertAlign and Ellipsis reach only
    // DrawText32, and DuplicateOffset only DrawText32Duplicated.
    enum TWay { Aligned, Duplicated, AtMargins };
    struct TCase {
        const char16_t* Text;
        Integer Height;
        TFontStyles Style;
        TColor Color;
        Byte Alpha;
        bool Shadow;
        TAlignment Align;
        TVerticalAlignment VertAlign;
        bool Ellipsis;
        TRect R;
        TRect Clip; // empty: none
        TWay Way;
        Integer DuplicateOffset;
    };
    const TRect box{4, 3, 84, 33}, none;
    // The order is part of the test: most rows change one thing from the row above, and rows 0 and
    // 1 are equal. The checks at the end name rows by index (0, 2, 12, 13, 15 to 18), so inserting
    // or moving a row means renumbering them.
    const TCase cases[] = {
        {u"Play", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Play", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -16, {}, TColor(0x3366CC), 255, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -16, {}, TColor(0x3366CC), 90, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {fsBold}, TColor(0x3366CC), 90, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {fsUnderline}, TColor(0x3366CC), 90, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, true, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, false, taCenter, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, false, taLeftJustify, taVerticalCenter, false, box, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, false, taRightJustify, taAlignBottom, false, box, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, false, taRightJustify, taAlignBottom, false, {10, 3, 90, 33}, none, Aligned, 0},
        {u"Stop", -17, {}, TColor(0x3366CC), 90, false, taRightJustify, taAlignBottom, false, {10, 3, 90, 33}, {0, 0, 70, 25}, Aligned, 0},
        {u"Previous track", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, true, box, none, Aligned, 0},
        {u"Previous track, longer", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, true, box, none, Aligned, 0},
        {u"Previous track, longer", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, true, {4, 3, 64, 33}, none, Aligned, 0},
        {u"Previous track, longer", -16, {fsBold}, clWhite, 255, false, taCenter, taVerticalCenter, true, {4, 3, 64, 33}, none, Aligned, 0},
        {u"Previous track, longer", -16, {fsBold}, clWhite, 255, false, taCenter, taVerticalCenter, false, {4, 3, 64, 33}, none, Aligned, 0},
        {u"Scrolling", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, false, box, none, Duplicated, 0},
        {u"Scrolling", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, false, box, none, Duplicated, 30},
        {u"Scrolling", -16, {}, clWhite, 255, false, taCenter, taVerticalCenter, false, box, none, AtMargins, 0},
        {u"Scrolling", -16, {}, clWhite, 255, true, taCenter, taVerticalCenter, false, box, none, AtMargins, 0},
        {u"Scrolling", -16, {}, clWhite, 255, true, taCenter, taVerticalCenter, false, box, none, AtMargins, 0},
    };
    // One font, as a skin's captions share one: set to the same values, it
    // keeps its handle. On a grey backdrop, so that the blend shows too.
    auto draw = [this](const TCase& c) {
        // Every property is set on every call because the font is shared; one left out would carry
        // over from the previous case.
        Font.SetHeight(c.Height);
        Font.SetStyle(c.Style);
        Font.SetColor(c.Color);
        Font.SetColorAlpha(c.Alpha);
        Font.Shadow()->SetColor(clRed);
        Font.Shadow()->SetSize(2);
        Font.Shadow()->SetBlur(10);
        // The shadow is switched by its alpha alone, while its colour, size and blur stay the same
        // in all cases.
        Font.Shadow()->SetColorAlpha(c.Shadow ? 200 : 0);
        // Each draw gets a new layer, so no pixels of an earlier caption can remain in the picture
        // itself.
        TNUXAlphaLayer layer(96, 40);
        for (Integer i = 0; i < layer.Pixels(); ++i)
            layer.Colors()[i] = {60, 60, 60, 128};
        if (!IsEmptyRect(c.Clip))
            IntersectClipRect(layer.Handle(), c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom);
        if (c.Way == Aligned)
            DrawText32(layer.Handle(), c.R, c.Text, &Font, c.Align, c.VertAlign, c.Ellipsis);
        else if (c.Way == Duplicated)
            DrawText32Duplicated(layer.Handle(), c.R, c.Text, {-3, 2}, c.DuplicateOffset, &Font);
        else
            DrawText32AtMargins(layer.Handle(), c.R, c.Text, &Font);
        // Copied out because the layer is destroyed on return.
        return std::vector<TRGBQuad>(layer.Colors(), layer.Colors() + layer.Pixels());
    };
    const TCase unrelated{u"#", -30, {fsItalic}, clYellow, 200, false, taLeftJustify, taAlignTop, false,
                          {0, 0, 30, 30}, none, Aligned, 0};
    // The baseline pass: each case follows the unrelated caption, which differs in text, height,
    // style, colour, alpha and box, so little of it could be mistaken for the case.
    std::vector<std::vector<TRGBQuad>> alone;
    for (const TCase& c : cases) {
        draw(unrelated);
        alone.push_back(draw(c));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        // This draw follows the previous row, or the last row of the baseline pass when i is 0.
        // The next one follows itself and so covers the plain repeat.
        EXPECT_EQ(draw(cases[i]), alone[i]) << "case " << i << " after the one before";
        EXPECT_EQ(draw(cases[i]), alone[i]) << "case " << i << " again";
    }
    // Without these checks a renderer that ignored the text, clip, box or ellipsis would still
    // agree with its own baseline.
    EXPECT_NE(alone[0], alone[2]);   // the texts differ
    EXPECT_NE(alone[13], alone[12]); // the clip cuts
    EXPECT_NE(alone[16], alone[15]); // a narrower box cuts sooner
    EXPECT_NE(alone[18], alone[17]); // no ellipsis
}

// Captions drawn in turn, more of them than the renderer keeps, each in a
// font made anew (another handle of the same description), give what a
// renderer that kept nothing gives; a font that differs only in its underline
// or strike-out, or a caption moved, cut or coloured otherwise, is not taken
// for a kept one.
TEST_F(Text32Test, CaptionsInFontsMadeAnewDrawAsARendererThatKeptNothingDraws)
{
    struct TCase {
        const char16_t* Text;
        TFontStyles Style;
        TColor Color;
        TRect R;
    };
    const TRect box{4, 3, 84, 33};
    // Rows 1 to 4 each differ from row 0 in one thing (underline, strike-out, colour, place), and
    // the last loop of the test relies on that. The remaining rows add more captions to the cycle.
    const TCase cases[] = {
        {u"Play", {}, clWhite, box},
        {u"Play", {fsUnderline}, clWhite, box},
        {u"Play", {fsStrikeOut}, clWhite, box},
        {u"Play", {}, TColor(0x3366CC), box},
        {u"Play", {}, clWhite, {6, 3, 86, 33}},
        {u"Pause", {}, clWhite, box},
        {u"Previous track", {}, clWhite, box},
        {u"Stop", {fsBold}, clWhite, box},
    };
    // A null renderer stands for the shared path through DrawText32; otherwise the given renderer
    // draws.
    auto draw = [](TNUXTextRenderer* ARenderer, const TCase& c, TNUXFont& AFont) {
        AFont.SetName(u"DejaVu Sans");
        AFont.SetHeight(-16);
        AFont.SetStyle(c.Style);
        AFont.SetColor(c.Color);
        TNUXAlphaLayer layer(96, 40);
        for (Integer i = 0; i < layer.Pixels(); ++i)
            layer.Colors()[i] = {60, 60, 60, 128};
        if (ARenderer)
            ARenderer->Draw(layer.Handle(), c.R, c.Text, &AFont, taCenter, taVerticalCenter, true);
        else
            DrawText32(layer.Handle(), c.R, c.Text, &AFont, taCenter, taVerticalCenter, true);
        return std::vector<TRGBQuad>(layer.Colors(), layer.Colors() + layer.Pixels());
    };
    std::vector<std::vector<TRGBQuad>> alone;
    for (const TCase& c : cases) {
        // A new renderer for each case gives a baseline that no earlier caption can have touched.
        TNUXTextRenderer fresh;
        TNUXFont font;
        alone.push_back(draw(&fresh, c, font));
    }
    // From the second round on, a caption returns after the seven others have been drawn, each
    // time with a font object that did not exist before.
    for (Integer round = 0; round < 3; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) {
            TNUXFont font;
            EXPECT_EQ(draw(nullptr, cases[i], font), alone[i]) << "case " << i << " round " << round;
        }
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NE(alone[i], alone[0]) << "case " << i;
}

// A caption gives the pixels of its whole buffer blended onto the layer:
// written white, coloured, and blended over the text's box, here by hand.
TEST_F(Text32Test, ACaptionBlendsAsItsWholeBufferWould)
{
    struct TCase {
        const char16_t* Text;
        TColor Color;
        Byte Alpha;
        bool Ellipsis;
        TRect R;
        TRect Clip; // empty: none
    };
    const TRect box{4, 3, 84, 33}, none;
    // The clipped case has its box centre at (44, 18), so a clip ending at (40, 20) cuts through
    // the caption. The case partly off the layer is centred at (5, 4), so the caption hangs over
    // the layer's edge.
    const TCase cases[] = {
        {u"Play", clWhite, 255, false, box, none},
        {u"gyp\u00c9", TColor(0x3366CC), 90, false, box, none},
        {u"Previous track", clWhite, 255, true, box, none},
        {u"Stop", clWhite, 255, false, box, {0, 0, 40, 20}},
        {u"Stop", clWhite, 255, false, {-30, -12, 40, 20}, none}, // partly off the layer
        {u"i", TColor(0x336699), 3, false, box, none},           // the faintest levels colour to 0
    };
    auto backdrop = [](TNUXAlphaLayer& layer, const TCase& c) {
        for (Integer i = 0; i < layer.Pixels(); ++i)
            layer.Colors()[i] = {60, 60, 60, 128};
        if (!IsEmptyRect(c.Clip))
            IntersectClipRect(layer.Handle(), c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom);
    };
    TNUXTextRenderer renderer;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        Font.SetColor(c.Color);
        Font.SetColorAlpha(c.Alpha);
        TNUXAlphaLayer drawn(96, 40), whole(96, 40);
        backdrop(drawn, c);
        DrawText32(drawn.Handle(), c.R, c.Text, &Font, taCenter, taVerticalCenter, c.Ellipsis);

        backdrop(whole, c);
        HDC memDC = CreateCompatibleDC(0);
        // The font must be selected before the measurement below, which uses whatever font the DC
        // holds.
        HGDIOBJ oldFont = SelectObject(memDC, Font.Handle());
        // A copy that may change: CalculateTextPosition replaces it with the cut text when the
        // ellipsis is needed, and the cut text is what gets drawn.
        UnicodeString text = c.Text;
        TSize size;
        TPoint p;
        CalculateTextPosition(memDC, c.R, c.Ellipsis, taCenter, taVerticalCenter, text, size, p);
        // Sized from the measurement, so it can only be made after it.
        TNUXTextBuffer buffer(size.cx, size.cy);
        HGDIOBJ oldBitmap = SelectObject(memDC, buffer.Handle());
        SetTextColor(memDC, 0xFFFFFF);
        SetBkMode(memDC, TRANSPARENT);
        TextOutAt(memDC, 0, 0, text, ETO_NUMERICSLATIN);
        // Must run between drawing and blending: it turns the white glyph's grey levels into the
        // coloured, premultiplied pixels that the blend expects.
        renderer.Colorize(buffer.Pixels(), buffer.PixelsCount(), TNUXPixel::ToQuad(c.Color, c.Alpha));
        AlphaBlendDC(whole.Handle(), memDC, {p.X, p.Y, p.X + size.cx, p.Y + size.cy}, buffer.ClientRect(), 255, true);
        // GDI wants the old objects back before the DC is deleted, and a bitmap cannot be deleted
        // while it is selected. The buffer outlives the DC here and goes at the end of the pass.
        SelectObject(memDC, oldBitmap);
        SelectObject(memDC, oldFont);
        DeleteDC(memDC);

        EXPECT_EQ(std::memcmp(drawn.Colors(), whole.Colors(), size_t(drawn.Pixels()) * sizeof(TRGBQuad)), 0)
            << "case " << i;
        // Two layers on which nothing was drawn would also be equal, so the caption must differ
        // from the bare backdrop. This matters most for the case with alpha 3.
        TNUXAlphaLayer untouched(96, 40);
        backdrop(untouched, c);
        EXPECT_NE(std::memcmp(drawn.Colors(), untouched.Colors(), size_t(drawn.Pixels()) * sizeof(TRGBQuad)), 0)
            << "case " << i << " draws";
    }
}

// An italic caption cut with an ellipsis is drawn inside its box whatever
// its alignment: the cut leaves room for the italic correction.
TEST_F(Text32Test, AnItalicCaptionCutWithAnEllipsisStaysInItsBox)
{
    Font.SetStyle({fsItalic});
    for (Integer width : {40, 57, 75, 96})
        for (TAlignment align : {taLeftJustify, taCenter, taRightJustify}) {
            // The layer leaves at least 50 pixels free on either side of the box, so text that
            // spills over is seen and not cut off by the layer's edge.
            TNUXAlphaLayer layer(200, 40);
            const TRect box{50, 4, 50 + width, 36};
            DrawText32(layer.Handle(), box, u"Previous track", &Font, align, taVerticalCenter, true);
            const TRect ink = Covered(layer);
            // With nothing drawn, Covered returns Left 200 and Right 0, which would satisfy both
            // checks below.
            ASSERT_LT(ink.Left, ink.Right) << width;
            EXPECT_GE(ink.Left, box.Left) << width << " " << int(align);
            EXPECT_LE(ink.Right, box.Right) << width << " " << int(align);
        }
}
