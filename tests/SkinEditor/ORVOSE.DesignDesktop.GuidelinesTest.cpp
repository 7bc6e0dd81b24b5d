// Guidelines on the design desktop: the editor schema's stored form, which
// set shows, the line's pixels, and dragging one out of a ruler.
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"

#include "platform/classes/Stream.h"
#include "tests/SkinEditor/DesignDesktopTestSupport.h"

namespace {

// Parses the text from an in-memory stream that lives only for the load. The document comes from
// New, so the caller has to Free it.
TNUXXMLDocument* GuidelinesDocument(const std::string& AXml)
{
    auto* doc = New<TNUXXMLDocument>();
    TBytesStream stream(TBytes(AXml.begin(), AXml.end()));
    doc->LoadFromStream(&stream, TNUXXMLEncoding());
    return doc;
}

using ORVOSEGuidelinesTest = TORVOSEDesignDesktopTest;

TEST_F(ORVOSEGuidelinesTest, LoadTakesEachFormsSetAndOnlyTheCurrentOneShows)
{
    MakeForm();
    TNUXXMLDocument* doc = GuidelinesDocument(
        "<SkinEditor><View><Guidelines>"
        "<form name=\"MainForm\"><guideline horizontal=\"1\" offset=\"50\"/><guideline/></form>"
        "<form name=\"Other\"><guideline horizontal=\"0\" offset=\"12\"/></form>"
        "<form name=\"Empty\"/>"
        "</Guidelines></View></SkinEditor>");
    TORVOSEDesignDesktopGuidelines* all = Desktop->Guidelines();
    all->Load(doc);
    Free(doc);
    TORVOSEDesignDesktopFormGuidelines* main = Desktop->CurrentFormGuidelines();
    // The bare guideline node counts too, so a node without attributes is loaded and not skipped.
    ASSERT_EQ(main->Count(), 2);
    EXPECT_EQ(main->Items(0)->Kind(), sbHorizontal);
    EXPECT_EQ(main->Items(0)->Position(), 50);
    EXPECT_EQ(main->Items(1)->Kind(), sbVertical) << "a bare node is vertical at 0";
    EXPECT_EQ(main->Items(1)->Position(), 0);
    EXPECT_TRUE(main->Items(0)->Visible());
    TORVOSEDesignDesktopFormGuidelines* other = all->FormGuidelines(u"Other");
    ASSERT_EQ(other->Count(), 1);
    EXPECT_FALSE(other->Items(0)->Visible()) << "not the current form";

    // The sets are saved into a fresh document, so whatever is found below was written by Save and
    // is not left over from the source XML.
    auto* saved = New<TNUXXMLDocument>();
    all->Save(saved);
    TNUXXMLNode* guidelines = saved->FindNode({"SkinEditor", "View", "Guidelines"}, false);
    ASSERT_NE(guidelines, nullptr);
    ASSERT_EQ(guidelines->Count(), 2) << "a form without guidelines is left out";
    EXPECT_EQ(guidelines->Nodes(0)->Attributes()->GetValue("name"), u"MainForm");
    // This guideline was loaded from a node without attributes, so Save writes the default kind
    // out in full.
    EXPECT_EQ(guidelines->Nodes(0)->Nodes(1)->Attributes()->GetValue("horizontal"), u"0");
    EXPECT_EQ(guidelines->Nodes(0)->Nodes(0)->Attributes()->GetValue("offset"), u"50");
    EXPECT_EQ(guidelines->Nodes(1)->Attributes()->GetValue("name"), u"Other") << "the hidden set is saved too";
    Free(saved);
}

TEST_F(ORVOSEGuidelinesTest, AProjectWithoutTheSchemaHasNoneAndSavesNoPath)
{
    MakeForm();
    // A guideline is added first so that Load has something to clear: a document without the
    // schema must empty the set, not leave it as it was.
    Desktop->CurrentFormGuidelines()->Add(10, sbVertical);
    auto* doc = New<TNUXXMLDocument>();
    Desktop->Guidelines()->Load(doc);
    EXPECT_FALSE(Desktop->Guidelines()->HasGuidelines());
    EXPECT_EQ(Desktop->CurrentFormGuidelines()->Count(), 0);
    // With no guidelines left, not even an empty SkinEditor node is created.
    Desktop->Guidelines()->Save(doc);
    EXPECT_EQ(doc->Count(), 0);
    Free(doc);
}

TEST_F(ORVOSEGuidelinesTest, AGuidelineIsAThreePixelControlWithAOnePixelAquaLine)
{
    MakeForm();
    TORVOSEDesignDesktopFormGuideline* line = Desktop->CurrentFormGuidelines()->Add(50, sbHorizontal);
    Pump();
    // Position 50 counts from the form's top at desktop y 8, so the line is at 58 and the control
    // takes one more row on each side: 57 up to, but not including, 60. It spans the desktop's
    // whole width.
    EXPECT_EQ(line->BoundsRect(), (TRect{0, 57, Desktop->ClientWidth(), 60}));
    const uint32_t aqua = Shown(RGB(0, 255, 255));
    EXPECT_EQ(DesktopPixel(400, 58), aqua);
    EXPECT_EQ(DesktopPixel(100, 58), aqua) << "over the form";
    EXPECT_NE(DesktopPixel(400, 57), aqua);
    EXPECT_NE(DesktopPixel(400, 59), aqua);
    Desktop->Guidelines()->SetColor(clRed);
    Pump();
    EXPECT_EQ(DesktopPixel(400, 58), Shown(RGB(255, 0, 0)));
}

TEST_F(ORVOSEGuidelinesTest, ADragFromTheRulerAddsAGuidelineAndAboveTheOriginRemovesIt)
{
    MakeForm();
    const TPoint onRuler = RulerHorz->ClientToScreen({200, 10});
    const TPoint origin = Desktop->ClientToScreen({0, 8});
    // A horizontal guideline takes its position from y alone, so x stays put. The release is 100
    // below the form's top at desktop y 8, which gives position 100.
    Drag(onRuler, {onRuler.X, origin.Y + 100});
    TORVOSEDesignDesktopFormGuidelines* set = Desktop->CurrentFormGuidelines();
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Items(0)->Kind(), sbHorizontal);
    EXPECT_EQ(set->Items(0)->Position(), 100);
    EXPECT_EQ(set->Items(0)->PositionRelative(), 100) << "nothing selected: the rulers start at the margin";
    // Dragged back over the ruler, it goes once its own handling is over.
    const TPoint line = Desktop->ClientToScreen({300, 8 + 100});
    // The press is on the line's own row, 8 + 100, and the release is back at the ruler's height,
    // above the origin. The set itself outlives the guideline and can still be asked for its
    // count.
    Drag(line, {line.X, onRuler.Y});
    EXPECT_EQ(set->Count(), 0);
}

} // namespace
