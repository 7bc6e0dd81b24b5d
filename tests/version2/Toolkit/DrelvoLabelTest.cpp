/*
 * Checks labels, bevels and form headers by showing them on the headless screen and comparing
 * their pixels with the colours of the editor theme. Each test calls MakeHost first, builds its
 * controls with Make and reads them with Shown, which pumps pending messages before it takes the
 * picture. InkColumns then turns such a picture into the horizontal extent of a text. Clicks and
 * hovering are sent as mouse input, with the clock moved on by Advance.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoLabel.h"

namespace v2 {
namespace {

class V2DrelvoLabelTest : public TDrelvoToolkitTest {
protected:
    // Host has to exist already, and it owns the control, so the tests do not free it. Every
    // control starts at (10, 10); a test that shows two moves the second one away.
    template <class C>
    C* Make(Integer AWidth, Integer AHeight)
    {
        auto* control = New<C>(Host);
        control->SetParent(Host);
        control->SetBounds(10, 10, AWidth, AHeight);
        control->SetColor(clBtnFace); // the theme's content colour
        return control;
    }
    // The control's pixels as 0xRRGGBB, row by row.
    static std::vector<uint32_t> Shown(TControl* AControl)
    {
        // Pending paint messages are handled first; otherwise the picture would still show the
        // control before the latest property change.
        Pump();
        const TPoint at = AControl->ClientToScreen({0, 0});
        const TImageData image =
            Headless().ScreenImage({at.X, at.Y, at.X + AControl->Width(), at.Y + AControl->Height()});
        // Pixel (x, y) ends up at y * Width + x, which is how the tests index the result.
        std::vector<uint32_t> pixels;
        for (Integer y = 0; y < image.Height; ++y)
            for (Integer x = 0; x < image.Width; ++x)
                pixels.push_back(image.Row(y)[x] & 0xFFFFFF);
        return pixels;
    }
    static uint32_t Rgb(TColor AColor)
    {
        // A COLORREF keeps red in its low byte, so the channels are swapped to match the screen's
        // order: clRed, 0x0000FF, becomes 0xFF0000.
        const COLORREF c = ColorToRGB(AColor);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    // The first and last columns where a pixel of the rows passes isInk.
    static std::pair<Integer, Integer> InkColumns(const std::vector<uint32_t>& APixels, Integer AWidth, Integer ATop,
                                                  Integer ABottom, std::function<bool(uint32_t)> isInk)
    {
        // Both stay -1 when no pixel passes, which is why callers check first >= 0. Ink in columns
        // 12 and 30 gives {12, 30}; gaps between them do not matter.
        Integer first = -1, last = -1;
        for (Integer x = 0; x < AWidth; ++x)
            for (Integer y = ATop; y < ABottom; ++y)
                if (isInk(APixels[size_t(y * AWidth + x)])) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // Needs the top byte cleared, as Shown leaves it, since p >> 16 would otherwise include it and
    // the test for red would fail.
    static bool Dark(uint32_t p) { return (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p >> 16) < 0x60; }
};

} // namespace

// From top to bottom the label has a band with its frame in rows 0 and 17, the gradient from row 1
// to 15, a row of plain fill at 16, and from row 22 the box.
TEST_F(V2DrelvoLabelTest, AHeaderIsAGradientBandWithABoldCentredCaptionAndABoxBelow)
{
    MakeHost();
    TDrelvoCustomTheme* theme = EditorTheme();
    TDrelvoHeaderInfo* colors = theme->HeaderLabel();
    auto* label = Make<TDrelvoLabel>(100, 40);
    label->SetCaption(u"Title");
    label->SetUseHeader(true);
    const std::vector<uint32_t> p = Shown(label);
    auto at = [&](Integer x, Integer y) { return p[size_t(y * 100 + x)]; };
    EXPECT_EQ(at(0, 0), Rgb(colors->GetColor(2))) << "the band's frame";
    EXPECT_EQ(at(50, 17), Rgb(colors->GetColor(2)));
    EXPECT_EQ(at(2, 1), Rgb(colors->GetColor(0))) << "the gradient's first row";
    const uint32_t end = Rgb(colors->GetColor(1));
    // Only the low byte, blue, is compared, and within 16 steps, as the last row need not reach
    // the end colour exactly.
    EXPECT_LE(std::abs(Integer(at(2, 15) & 0xFF) - Integer(end & 0xFF)), 16)
        << "towards the second colour at its last row, a row above the frame";
    EXPECT_EQ(at(2, 16), Rgb(theme->GetColor(tcContent))) << "the label's fill shows between";
    EXPECT_EQ(at(0, 22), Rgb(theme->GetColor(tcGroupBorder))) << "the box below the band";
    EXPECT_EQ(at(1, 23), Rgb(theme->GetColor(tcGroupBorder2)));
    // Rows 1 to 16 leave out the band's frame, which could otherwise count as ink across the full
    // width.
    const auto [first, last] = InkColumns(p, 100, 1, 17, Dark);
    ASSERT_GE(first, 0);
    // Perfect centring gives first + last + 1 = 100, as with ink from 38 to 61. The sum counts an
    // offset twice, so a limit of 3 allows a shift of one and a half pixels.
    EXPECT_LE(std::abs((first + last + 1) - 100), 3) << "centred: " << first << ".." << last;

    // Bold: wider than the same caption without the header.
    auto* plain = Make<TDrelvoLabel>(100, 18);
    // The first label covers rows 10 to 49 of the host, so this one is moved clear of it.
    plain->SetTop(60);
    plain->SetCaption(u"Title");
    plain->SetAlignment(taCenter);
    const auto [plainFirst, plainLast] = InkColumns(Shown(plain), 100, 0, 18, Dark);
    EXPECT_GT(last - first, plainLast - plainFirst);

    // Under 23 pixels there is no box.
    label->SetHeight(22);
    // At a height of 22 the last row is 21; this is its first pixel, where the left side of a box
    // would be.
    EXPECT_NE(Shown(label)[size_t(21 * 100)], Rgb(theme->GetColor(tcGroupBorder)));
}

TEST_F(V2DrelvoLabelTest, ALinkOpensOnClickAndIsBlueWhileHovered)
{
    // Made before the first click, so it can tell both that nothing was opened and, later, which
    // arguments the opener received.
    TXdgSandbox sandbox;
    MakeHost();
    auto* label = Make<TDrelvoLabel>(120, 20);
    label->SetCaption(u"Visit the site");
    Integer clicks = 0;
    TEventFunction<TNotifyEvent> clicked([&](TObject*) { ++clicks; });
    label->SetOnClick(clicked.Event());

    ClickAt(Centre(label));
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(sandbox.OpenerRan()) << "no link, nothing opened";

    // Away and back again, later than a double click.
    MoveTo({350, 280});
    Pump();
    Advance(600);
    label->SetURL(u"https://example.org/a b");
    // A colour of the test's own, so that getting it back after the hover can be told from a reset
    // to some default.
    label->Font()->SetColor(clGreen);
    MoveTo(Centre(label));
    Pump();
    // A TColor has blue in its high byte, so this is the same blue that Shown returns as 0x0000FF.
    EXPECT_EQ(label->Font()->Color(), TColor(0xFF0000));
    const auto blue = InkColumns(Shown(label), 120, 0, 20, [](uint32_t p) { return p == 0x0000FF; });
    EXPECT_GE(blue.first, 0) << "the text shows blue";
    ClickAt(Centre(label));
    Pump();
    // The link does not replace OnClick: the handler has now run for both clicks.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"https://example.org/a b"})
        << "the link is one argument";

    MoveTo({350, 280});
    Pump();
    Advance(50);
    EXPECT_EQ(label->Font()->Color(), clGreen) << "leaving gives the colour back";
}

TEST_F(V2DrelvoLabelTest, AShadowIsAGreyCopyOneDownAndRight)
{
    MakeHost();
    auto* label = Make<TDrelvoLabel>(100, 20);
    label->SetCaption(u"Shadow");
    // Without smoothing, text pixels have the full font colour and shadow pixels the exact grey,
    // so both can be recognised by value.
    label->Font()->SetQuality(fqNonAntialiased);
    label->Font()->SetSize(8);
    const uint32_t grey = Rgb(label->ShadowInfo()->ShadowColor());
    const std::vector<uint32_t> before = Shown(label);
    // The grey must be absent before the shadow is switched on; only then does every grey pixel
    // found later belong to it.
    EXPECT_EQ(std::count(before.begin(), before.end(), grey), 0);

    label->ShadowInfo()->SetShadowSize(1);
    const std::vector<uint32_t> p = Shown(label);
    Integer shadow = 0;
    // Starts at 1 because each pixel is compared with the one up and to the left of it in the
    // earlier picture.
    for (Integer y = 1; y < 20; ++y)
        for (Integer x = 1; x < 100; ++x)
            if (p[size_t(y * 100 + x)] == grey) {
                ++shadow;
                EXPECT_TRUE(Dark(before[size_t((y - 1) * 100 + x - 1)])) << "under a text pixel at " << x << "," << y;
            }
    // Keeps the loop from passing with nothing to check, as it would if no shadow were drawn at
    // all.
    EXPECT_GT(shadow, 5);
}

TEST_F(V2DrelvoLabelTest, BevelStylesOfLabelsAndBevels)
{
    MakeHost();
    TDrelvoCustomTheme* theme = EditorTheme();
    const uint32_t border = Rgb(theme->GetColor(tcGroupBorder)), inner = Rgb(theme->GetColor(tcGroupBorder2));
    const uint32_t fill = Rgb(theme->GetColor(tcContent)), line = 0xAEAEAE;
    // Probes at (0, 0), (10, 0), (10, 1) and (1, 10).
    struct TCase {
        TDrelvoBevelStyle Style;
        bool Label;
        uint32_t Corner, Top, BelowTop, Left;
    } const cases[] = {
        {mbsRound, false, fill, border, fill, fill}, {mbsRect, false, border, border, fill, fill},
        {mbsLine, false, line, line, inner, fill},   {mbs3D, false, line, line, inner, inner},
        {mbsNone, false, fill, fill, fill, fill},    {mbsRound, true, fill, border, fill, fill},
        {mbsRect, true, border, border, fill, fill}, {mbs3D, true, border, border, inner, inner},
        {mbsNone, true, fill, fill, fill, fill},
    };
    auto* bevel = Make<TDrelvoRoundBevel>(40, 20);
    // Takes back the clBtnFace that Make has set, as the table expects the bevel's default
    // colours.
    bevel->SetColor(clDrelvoDefault);
    auto* label = Make<TDrelvoLabel>(40, 20);
    label->SetLeft(60);
    for (const TCase& c : cases) {
        // The two pointer types differ, so one is cast to their common base for the conditional to
        // compile.
        TControl* control = c.Label ? static_cast<TControl*>(label) : bevel;
        if (c.Label)
            label->SetBevel(c.Style);
        else
            bevel->SetStyle(c.Style);
        // With a width of 40, index 10 is (10, 0), 50 is (10, 1) and 401 is (1, 10).
        const std::vector<uint32_t> p = Shown(control);
        const std::string what = std::to_string(int(c.Style)) + (c.Label ? " label" : " bevel");
        EXPECT_EQ(p[0], c.Corner) << what;
        EXPECT_EQ(p[10], c.Top) << what;
        EXPECT_EQ(p[50], c.BelowTop) << what;
        EXPECT_EQ(p[401], c.Left) << what;
    }

    // Own colours; a transparent bevel shows the form behind it.
    bevel->SetStyle(mbs3D);
    bevel->SetColor(clRed);
    bevel->SetColor2(clBlue);
    std::vector<uint32_t> p = Shown(bevel);
    EXPECT_EQ(p[0], 0xFF0000u);
    // Index 41 is (1, 1), on the inner line, which takes the second colour.
    EXPECT_EQ(p[41], 0x0000FFu);
    // A point of the form up and to the left of the bevel, with nothing on it, gives the colour
    // that must show through at (5, 5) inside the bevel.
    const TImageData form = Headless().ScreenImage({105, 105, 106, 106});
    bevel->SetTransparent(true);
    p = Shown(bevel);
    EXPECT_EQ(p[5 * 40 + 5], form.Row(0)[0] & 0xFFFFFF) << "the form's own background";
}

TEST_F(V2DrelvoLabelTest, AFormHeaderTakesItsThemesHeightAndRightAlignsItsCaption)
{
    MakeHost();
    auto* header = Make<TDrelvoFormHeader>(200, 30);
    EXPECT_EQ(header->Height(), 30) << "the plain theme has no element 5";
    header->SetCaption(u"Settings");
    const std::vector<uint32_t> p = Shown(header);
    TDrelvoCustomTheme* theme = EditorTheme();
    const uint32_t text = Rgb(theme->GetColor(tcFormHeaderText)), shadow = Rgb(theme->GetColor(tcFormHeaderShadow));
    // Text and shadow are found by their exact theme colours, so pixels blended by smoothing are
    // left out of both ranges.
    const auto ink = InkColumns(p, 200, 0, 30, [&](uint32_t c) { return c == text; });
    const auto shade = InkColumns(p, 200, 0, 30, [&](uint32_t c) { return c == shadow; });
    ASSERT_GE(ink.first, 0);
    // Together with the next check this puts the text's last column between 180 and 190.
    EXPECT_LE(ink.second, 200 - 10) << "10 pixels off the right edge";
    EXPECT_GE(ink.second, 200 - 20);
    EXPECT_EQ(shade.second, ink.second + 1) << "the shadow a pixel right";

    // A theme whose element 5 is 55 high sets the height, whatever is asked.
    SetEditorThemeClass([]() -> TDrelvoCustomTheme* {
        auto* bitmapTheme = New<TDrelvoTheme>(nullptr);
        bitmapTheme->GetElement(5)->SetSize(20, 55);
        return bitmapTheme;
    });
    // Asks for 20 and then for 80, so the theme's 55 has to win over both a smaller and a larger
    // height.
    header->SetBounds(0, 0, 200, 20);
    EXPECT_EQ(header->Height(), 55);
    header->SetHeight(80);
    EXPECT_EQ(header->Height(), 55);
    // Removes the test's theme class again, so that later tests do not get its 55 pixel header.
    SetEditorThemeClass(nullptr);
}

} // namespace v2
