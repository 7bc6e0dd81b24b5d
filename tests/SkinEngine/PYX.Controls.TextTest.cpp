// Plain text displays in a layout container.
#include "SkinEngine/PYX.Controls.Text.h"

#include "tests/SkinEngine/PYX.SkinControlsTestSupport.h"

namespace {
// Fixture with one bound source column, "Title", that the tests feed to a text display through its
// binding.
class PYXTextDisplayTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        StartUnits({&PYXControlsTextUnit});
        Source->AddValue(u"Title");
    }
    void TearDown() override
    {
        // The running skin version is shared state that one test lowers, so it is put back here;
        // otherwise later tests would run under the old hit-test rules.
        PYXRunningSkinVersion = PYXCurrentSkinVersion;
        PYXSkinControlsTest::TearDown();
    }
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
    text->SetTemplate(u"Fixed");
    EXPECT_EQ(text->DisplayText(), u"Fixed") << "a template without % is the text";
    text->SetTemplate(u"");
    EXPECT_EQ(text->DisplayText(), u"Song");
    UnicodeString hint;
    text->GetHint(hint);
    EXPECT_EQ(hint, u"") << "a text that fits has no hint";
    EXPECT_EQ(text->ShownText(), u"Song");

    // The hint returns the whole text only when the display had to cut it, while the shown text is
    // the cut form ending in an ellipsis.
    const UnicodeString longText = u"A title much too long for eighty pixels";
    Source->SetValue(u"Title", 0, longText);
    text->GetHint(hint);
    EXPECT_EQ(hint, longText);
    ASSERT_FALSE(text->ShownText().empty());
    EXPECT_EQ(text->ShownText().back(), u'\u2026');
    EXPECT_LT(text->ShownText().size(), longText.size());
    EXPECT_LE(RectWidth(text->DisplayBounds()), 80);
    PaintRoot();
}

TEST_F(PYXTextDisplayTest, HitTestsByTextMirroredAndByVersion)
{
    auto* text = Place<TPYXTextDisplay>(TSize{100, 16});
    // The margins put the display at x 30 to 129, so a point must count that offset: x 32 is 2
    // pixels in, on the short text, and x 120 is 90 pixels in, past it.
    text->PlaceInfo()->Margins()->SetValue(TRect{30, 20, 0, 0});
    text->SetTemplate(u"Hi");
    text->SetHitTestByText(true);
    EXPECT_TRUE(HitsAt(text, 32, 28));
    EXPECT_FALSE(HitsAt(text, 120, 28));
    // Mirroring maps offset 2 to 99 - 2 = 97, which is x 127. Forgetting the left margin in that
    // sum would miss the text.
    text->SetFlipHorizontally(true);
    EXPECT_FALSE(HitsAt(text, 32, 28));
    EXPECT_TRUE(HitsAt(text, 127, 28)) << "the mirrored point, wherever the display lies";

    // Below 3.50 a display without action lets clicks through unless opaque.
    text->SetHitTestByText(false);
    FillFrameTexture(text->Skin(), 1, TSize{100, 16});
    text->Skin()->Image()->SetHitTestMask(ihtmTransparent);
    // The version stays at 3.00 for both checks below, so only the image's mask decides between
    // them.
    PYXRunningSkinVersion = TPYXSkinVersion::Create(300, 5);
    EXPECT_FALSE(HitsAt(text, 40, 28));
    text->Skin()->Image()->SetHitTestMask(ihtmOpaque);
    EXPECT_TRUE(HitsAt(text, 40, 28));
}

TEST_F(PYXTextDisplayTest, RoundTripsThroughTheSchema)
{
    // The % in the template is a placeholder for the bound value and has to be saved unexpanded.
    const std::string saved = RoundTripControl(
        "<control class=\"TextDisplay\" name=\"T\"><properties><property name=\"Alignment\" value=\"taCenter\"/>"
        "<property name=\"HitTestByText\" value=\"True\"/><property name=\"Template\" value=\"%s kbps\"/>"
        "</properties></control>");
    EXPECT_NE(saved.find("<property name=\"Alignment\" value=\"taCenter\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<property name=\"Template\" value=\"%s kbps\"/>"), std::string::npos) << saved;
}
