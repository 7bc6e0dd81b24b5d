// Plain and formatted text displays in a layout container.
#include "SkinEngine/Controls/PYX.Controls.Text.h"

#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"
#include "platform/vcl/Controls.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {
// The tests work on displays that Place puts into the container, and link them to the value
// "Title" on Source where a bound text is needed.
class PYXTextDisplayTest : public PYXSkinControlsTest {
protected:
    // The base SetUp has to come first: Source is inherited from it and is used here right after
    // the text unit has started.
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        StartUnits({&PYXControlsTextUnit});
        Source->AddValue(u"Title");
    }
    void TearDown() override
    {
        // The running version is a global that the hit-test case lowers to 3.00. Without this
        // reset the older click rules would leak into whatever test runs next.
        PYXRunningSkinVersion = PYXCurrentSkinVersion;
        PYXSkinControlsTest::TearDown();
    }
    // Asks the control directly through HitTestPixel, without a walk down from Root, so the answer
    // depends on this control alone. X and Y are in the coordinates of the container, not of the
    // display.
    static bool HitsAt(TPYXControl* AControl, Integer X, Integer Y)
    {
        TPYXHitTestInfo info;
        info.HitPoint = TPoint{X, Y};
        return AControl->HitTestPixel(info);
    }
};
} // namespace

TEST_F(PYXTextDisplayTest, TemplatesPinsCutTextsAndHints)
{
    auto* text = Place<TPYXTextDisplay>(TSize{80, 16});
    text->Bindings()->LinkAdd(Source, u"Title", u"DisplayValue");
    Source->SetValue(u"Title", 0, u"Song");
    // The link to "Title" is in place already, so this shows that a literal template wins over the
    // bound value. Emptying the template below brings the bound "Song" back.
    text->SetTemplate(u"Fixed");
    EXPECT_EQ(text->DisplayText(), u"Fixed") << "a template without % is the text";
    text->SetTemplate(u"");
    EXPECT_EQ(text->DisplayText(), u"Song");
    UnicodeString hint;
    text->GetHint(hint);
    EXPECT_EQ(hint, u"") << "a text that fits has no hint";
    EXPECT_EQ(text->ShownText(), u"Song");

    const UnicodeString longText = u"A title much too long for eighty pixels";
    Source->SetValue(u"Title", 0, longText);
    // The hint doubles as the test for cutting: it stays empty while the text fits and becomes the
    // full text once it doesn't.
    text->GetHint(hint);
    EXPECT_EQ(hint, longText);
    ASSERT_FALSE(text->ShownText().empty());
    // The cut text ends in the single character U+2026, not in three dots, so a comparison with
    // "..." would fail.
    EXPECT_EQ(text->ShownText().back(), u'\u2026');
    EXPECT_LT(text->ShownText().size(), longText.size());
    EXPECT_LE(RectWidth(text->DisplayBounds()), 80);
    PaintRoot();
}

TEST_F(PYXTextDisplayTest, HitTestsByTextMirroredAndByVersion)
{
    auto* text = Place<TPYXTextDisplay>(TSize{100, 16});
    // The margins put the display at x 30 to 130 and y 20 to 36. Point 32 is then over "Hi", while
    // 120 is inside the display but beyond its text.
    text->PlaceInfo()->Margins()->SetValue(TRect{30, 20, 0, 0});
    text->SetTemplate(u"Hi");
    text->SetHitTestByText(true);
    EXPECT_TRUE(HitsAt(text, 32, 28));
    EXPECT_FALSE(HitsAt(text, 120, 28));
    // Mirroring happens within the display's own bounds: x 127 maps to 30 + 130 - 1 - 127 = 32,
    // the point that hit before. Mirroring around zero would only work for a display at the left
    // edge.
    text->SetFlipHorizontally(true);
    EXPECT_FALSE(HitsAt(text, 32, 28));
    EXPECT_TRUE(HitsAt(text, 127, 28)) << "the mirrored point, wherever the display lies";

    // Below 3.50 a display without action lets clicks through unless opaque.
    text->SetHitTestByText(false);
    // The hit-test mask belongs to the skin image, so the display needs a texture before the mask
    // can decide anything.
    FillFrameTexture(text->Skin(), 1, TSize{100, 16});
    text->Skin()->Image()->SetHitTestMask(ihtmTransparent);
    PYXRunningSkinVersion = TPYXSkinVersion::Create(300, 5);
    EXPECT_FALSE(HitsAt(text, 40, 28));
    text->Skin()->Image()->SetHitTestMask(ihtmOpaque);
    EXPECT_TRUE(HitsAt(text, 40, 28));
}

TEST_F(PYXTextDisplayTest, RoundTripsThroughTheSchema)
{
    // The template holds a placeholder on purpose: it has to be saved as written, not with a value
    // filled in.
    const std::string saved = RoundTripControl(
        "<control class=\"TextDisplay\" name=\"T\"><properties><property name=\"Alignment\" value=\"taCenter\"/>"
        "<property name=\"HitTestByText\" value=\"True\"/><property name=\"Template\" value=\"%s kbps\"/>"
        "</properties></control>");
    EXPECT_NE(saved.find("<property name=\"Alignment\" value=\"taCenter\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<property name=\"Template\" value=\"%s kbps\"/>"), std::string::npos) << saved;
}

// --- Formatted text displays ------------------------------------------------------

TEST_F(PYXTextDisplayTest, FormattedTextSizesItselfToTheTextAtAnyScale)
{
    auto* text = Place<TPYXTextDisplayEx>(TSize{40, 30}, 150);
    // The 20 by 12 frame gives the smallest size and the four offsets give the space around the
    // text. Both are in unscaled pixels.
    FillFrameTexture(text->Skin(), 1, TSize{20, 12}, TRect{2, 3, 4, 5});
    text->SetTemplate(u"[B]Bold[/B] words");
    text->SetAutoSize({csWidth, csHeight});
    const TNUXFormatedTextLayout* layout = text->FormattedText()->Layout();
    const Integer wide = layout->ContentWidth();
    // The text has to be wider than the scaled frame of 30 pixels, otherwise the minimum and not
    // the text would decide the width checked next.
    ASSERT_GT(wide, 30);
    // The content offsets (2, 3, 4, 5) at 150 %: (3, 5, 6, 8).
    EXPECT_EQ(text->Width(), wide + 9);
    // Top and bottom offsets are rounded one by one, 4.5 to 5 and 7.5 to 8, which gives 13.
    // Scaling their sum of 8 would give 12.
    EXPECT_EQ(text->Height(), layout->ContentHeight() + 13);
    EXPECT_FALSE(text->DisplayTextTruncated()) << "grown to fit, nothing is cut";

    text->SetTemplate(u"I");
    EXPECT_EQ(text->Width(), 30) << "never below the frame, scaled to 150 %";
    EXPECT_LT(layout->ContentWidth(), wide);

    // Only the width follows the text; the stored height stays.
    text->SetAutoSize({csWidth});
    text->SetTemplate(u"[B]Bold[/B] words");
    EXPECT_EQ(text->Width(), wide + 9);
    // Read after the width has settled, so the comparison below covers just the change of
    // template.
    const Integer storedHeight = text->PlaceInfo()->Size()->Value().cy;
    text->SetTemplate(u"Bold words and many more of them");
    EXPECT_EQ(text->PlaceInfo()->Size()->Value().cy, storedHeight);
    EXPECT_GT(text->Width(), wide + 9);
}

TEST_F(PYXTextDisplayTest, FormattedTextCutsWithAHintAndColoursItsLinks)
{
    auto* text = Place<TPYXTextDisplayEx>(TSize{60, 16});
    text->SetTemplate(u"[URL=www.example.org]a link[/URL] and [I]much more[/I] text");
    UnicodeString hint;
    text->GetHint(hint);
    // The tags are stripped from the hint, and the link contributes its caption, not its address.
    EXPECT_EQ(hint, u"a link and much more text") << "the hint is plain text";
    EXPECT_TRUE(text->FormattedText()->Layout()->HasEndEllipsis());

    // Wrapping alone doesn't help here, since the second row already lies below the 16 pixels of
    // height. Only the height of 90 set below empties the hint.
    text->SetWordWrap(true);
    text->GetHint(hint);
    EXPECT_EQ(hint, u"a link and much more text") << "wrapped rows higher than the display are cut too";
    text->PlaceInfo()->Size()->SetValue(TSize{60, 90});
    text->GetHint(hint);
    EXPECT_EQ(hint, u"") << "all rows fit";

    const TNUXFormatedTextRuns* runs = text->FormattedText()->Runs();
    ASSERT_GE(runs->Count(), 2);
    // The runs follow the text: the caption "a link" is run 0 and the words after it start run 1.
    const TNUXFormatedTextRun* link = runs->Items(0);
    const TNUXFormatedTextRun* plain = runs->Items(1);
    ASSERT_EQ(link->Link(), u"www.example.org");
    // Skin colours are ARGB while TColor keeps red in the lowest byte, so 0xFF102030 comes back as
    // 0x302010 and the opaque blue 0xFF0000FF as 0xFF0000.
    text->Font()->SetColor(0xFF102030);
    text->GetHint(hint);
    EXPECT_EQ(text->FormattedText()->GetRunDefaultColor(link), TColor(0x302010)) << "no link colour: the font's";
    text->FontColorForHyperlinks()->SetValue(0xFF0000FF);
    EXPECT_EQ(text->FormattedText()->GetRunDefaultColor(link), TColor(0xFF0000));
    EXPECT_EQ(text->FormattedText()->GetRunDefaultColor(plain), TColor(0x302010));
}

TEST_F(PYXTextDisplayTest, FormattedTextOpensLinksAsWebAddressesOnClick)
{
    // Stands in for the desktop's opener and records what it is asked to open, so no browser
    // starts.
    TXdgSandbox sandbox;
    auto* text = Place<TPYXTextDisplayEx>(TSize{150, 16});
    Integer clicks = 0;
    Source->AddAction(u"Go", [&] { ++clicks; });
    text->Bindings()->LinkAdd(Source, u"Go", u"Action");
    text->SetTemplate(u"[URL=www.example.org]site[/URL] plain");
    // Brings the layout up to date without painting, because the link's rectangle is read from it
    // on the next line.
    text->UpdateDisplayParams(nullptr);
    const TRect linkRect = text->FormattedText()->Layout()->Items(0)->Items(0)->Rect();
    const TPoint onLink{linkRect.Left + 2, linkRect.Top + 4};
    // Click takes no position, so the display has to find the link from the global mouse position,
    // which must be set first.
    Mouse.SetCursorPos(onLink);
    text->Click();
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"http://www.example.org"});
    EXPECT_EQ(clicks, 0);

    Mouse.SetCursorPos(TPoint{140, 4});
    text->Click();
    EXPECT_EQ(clicks, 1) << "beside the link the action runs";
    EXPECT_FALSE(sandbox.OpenerRan());

    // With the action unlinked, the link is the only thing left to click, so the hand cursor may
    // appear over it but not over x 140.
    text->Bindings()->LinkDelete(0);
    text->MouseMove({}, onLink.X, onLink.Y);
    EXPECT_EQ(text->Cursor(), crHandPoint);
    text->MouseMove({}, 140, 4);
    EXPECT_EQ(text->Cursor(), crDefault);
}

TEST_F(PYXTextDisplayTest, FormattedTextScrollsItsAnchorRowIntoTheMiddle)
{
    StartUnits({&PYXLayoutScrollViewUnit});
    auto* view = New<TPYXLayoutScrollView>(nullptr);
    view->SetAlignment(laClient);
    view->SetParent(Container);
    auto* text = New<TPYXTextDisplayEx>(nullptr);
    text->PlaceInfo()->SetAnchors({akLeft, akTop});
    text->PlaceInfo()->Size()->SetValue(TSize{200, 20});
    text->SetAutoSize({csHeight});
    // With csHeight alone the width stays with the layout, and wrapping lets the height grow with
    // the rows.
    text->SetWordWrap(true);
    text->SetParent(view);
    UnicodeString lines;
    // Row 20 starts with the zero-width space U+200B, which marks it as the row to scroll to
    // without being visible.
    for (Integer i = 0; i < 30; ++i)
        lines += (i == 20 ? u"\u200BRow " : u"Row ") + IntToStr(i) + u"\n";
    text->SetTemplate(lines);
    Root->Resize(TRect{0, 0, 200, 100});
    // Run after the resize, because the scroll position depends on the final height of the view.
    text->DisplayValueChanged();
    const TNUXFormatedTextLayoutRow* row = text->FormattedText()->Layout()->Items(20);
    // A text that fitted into the view would leave nothing to scroll, and the offset would say
    // nothing about the anchor row.
    ASSERT_GT(text->Height(), 100);
    const Integer rowMiddle = (row->Rect().Top + row->Rect().Bottom) / 2;
    EXPECT_NEAR(view->ContentOffset().Y, rowMiddle - 50, 1) << "row 20 in the middle of the 100-pixel view";
}

TEST_F(PYXTextDisplayTest, FormattedTextRoundTripsThroughTheSchema)
{
    // The colour 4278255360 is 0xFF00FF00, opaque green, written as a decimal number.
    const std::string saved = RoundTripControl(
        "<control class=\"TextDisplayEx\" name=\"T\"><properties><property name=\"AutoSize\" value=\"csHeight\"/>"
        "<property name=\"FontColorForHyperlinks\"><property name=\"Value\" value=\"4278255360\"/></property><property name=\"Template\" value=\"[B]%s[/B]\"/>"
        "<property name=\"WordWrap\" value=\"True\"/></properties></control>");
    for (const char* property : {"<property name=\"AutoSize\" value=\"csHeight\"/>", "FontColorForHyperlinks",
                                 "<property name=\"WordWrap\" value=\"True\"/>"})
        EXPECT_NE(saved.find(property), std::string::npos) << property << "\n" << saved;
}

TEST_F(PYXTextDisplayTest, TextsPaintInTheirColoursAt96And144Dpi)
{
    Root->Resize(TRect{0, 0, 400, 100});
    Integer plainHeight[2] = {}, formattedHeight[2] = {};
    for (Integer i = 0; i < 2; ++i) {
        const Integer scale = i == 0 ? 100 : 150;
        auto* plain = Place<TPYXTextDisplay>(TSize{120, 20}, scale);
        plain->Font()->SetColor(0xFFFFFFFF);
        plain->SetTemplate(u"Plain");
        auto* formatted = Place<TPYXTextDisplayEx>(TSize{120, 20}, scale);
        // The margin scales with the display, so the second text starts at 30 or 45, below the
        // first one, which ends at 20 or 30. The pixel counts can't mix.
        formatted->PlaceInfo()->Margins()->SetValue(TRect{0, 30, 0, 0});
        formatted->Font()->SetColor(0xFFFFFFFF);
        formatted->FontColorForHyperlinks()->SetValue(0xFF0000FF);
        formatted->SetTemplate(u"[URL=x]MMMM[/URL]");
        PaintRoot();
        plainHeight[i] = RectHeight(plain->DisplayBounds());
        formattedHeight[i] = formatted->FormattedText()->Layout()->ContentHeight();
        Integer white = 0, blue = 0;
        for (Integer y = 0; y < Root->Height(); ++y)
            for (Integer x = 0; x < Root->Width(); ++x) {
                const TAlphaColor c = Pixel(x, y);
                // Comparing only the high four bits of each channel also accepts nearly white
                // pixels at the smoothed edges of the letters.
                white += (c & 0xF0F0F0) == 0xF0F0F0 && PtInRect(plain->BoundsRect(), TPoint{x, y});
                // Smoothed edges are darker blue on the black ground, so any pixel without red and
                // green and with blue above half counts.
                blue += (c & 0xFFFF00) == 0 && (c & 0xFF) > 0x80 && PtInRect(formatted->BoundsRect(), TPoint{x, y});
            }
        EXPECT_GT(white, 10) << "the plain text in the font's colour at " << scale;
        EXPECT_GT(blue, 10) << "the link in its own colour at " << scale;
        // Both are removed before the next round, which would otherwise paint its larger texts
        // over these.
        Free(plain);
        Free(formatted);
    }
    EXPECT_NEAR(plainHeight[1], plainHeight[0] * 1.5, 2) << "the font scales with the display";
    EXPECT_NEAR(formattedHeight[1], formattedHeight[0] * 1.5, 2);
}
