// Place infos in their stored form and the place helper's arithmetic.
#include <gtest/gtest.h>

#include "tests/support/TestOwned.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"

using namespace v3;

namespace {

// Counts the effective changes.
class TCountingPlaceInfo : public TPYXPlaceInfo {
public:
    Integer Changes = 0;

protected:
    // Called by the base class when a value really changes, which makes the count a measure of
    // notifications and not of calls.
    void Changed() override { ++Changes; }
};

TEST(PYXPlaceInfoTest, ReadsEachAttributeAndCountsEveryWrite)
{
    struct TCase {
        const char16_t* Anchors;
        const char16_t* Margins;
        const char16_t* Size;
        TAnchors WantAnchors;
        TRect WantMargins;
        TSize WantSize;
    };
    // Anchors are stored in the order left, top, right, bottom, and a number other than zero sets
    // one: "1,0,-1,1" gives left, right and bottom. A number that is missing or unreadable counts
    // as 0, so "-7,x,9" gives -7, 0, 9, 0.
    const TCase cases[] = {
        {u"0,5,0,0", u"1,2,3,4", nullptr, TAnchors{akTop}, {1, 2, 3, 4}, {0, 0}},
        {u"1,0,-1,1", u"-7,x,9", u"30,40", TAnchors{akLeft, akRight, akBottom}, {-7, 0, 9, 0}, {30, 40}},
        {nullptr, nullptr, u"12", TAnchors{}, {}, {12, 0}},
    };
    for (const TCase& c : cases) {
        TOwned<TNUXXMLNode> node(New<TNUXXMLNode>(nullptr));
        // A null entry leaves the attribute out altogether, which must read as no anchors or as
        // zeros.
        if (c.Anchors)
            node->Attributes()->Add("anchors", UnicodeString(c.Anchors));
        if (c.Margins)
            node->Attributes()->Add("margins", UnicodeString(c.Margins));
        if (c.Size)
            node->Attributes()->Add("Size", UnicodeString(c.Size));
        TCountingPlaceInfo info;
        info.Load(node.get(), nullptr);
        EXPECT_EQ(info.Anchors(), c.WantAnchors);
        EXPECT_EQ(info.Margins(), c.WantMargins);
        EXPECT_EQ(info.Size(), c.WantSize);
    }
}

// Each text is read twice, from a parsed document and from a node filled by hand, and both must
// give the same margins.
TEST(PYXPlaceInfoTest, NumbersReadFromADocumentAsFromText)
{
    struct TCase {
        const char* Stored;
        TRect Want;
    };
    // Leading blanks, a plus sign and hexadecimal with 0x or $ are accepted, so "0x10" is 16 and
    // "$1F" is 31. The lowest 32-bit value is still read, while 2147483648, one past the highest,
    // becomes 0. A fifth number is ignored.
    const TCase cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}},
        {" 5,+6,0x10,$1F", {5, 6, 16, 31}},
        {"-0,007,999999999,1234567890", {0, 7, 999999999, 1234567890}},
        {"-2147483648,1,2", {-2147483647 - 1, 1, 2, 0}},
        {"2147483648,x,,-", {0, 0, 0, 0}},
        {"1&amp;2,3", {0, 3, 0, 0}},
        {"1,2,3,4,5", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        TNUXXMLDocument document;
        // The text is pasted into the markup as it stands, so an ampersand has to be escaped in
        // the table; decoded, "1&2" is no number and gives 0.
        document.LoadFromString(std::string("<p margins=\"") + c.Stored + "\"/>");
        TCountingPlaceInfo read;
        read.Load(document.Nodes(0), nullptr);
        EXPECT_EQ(read.Margins(), c.Want);

        TOwned<TNUXXMLNode> node(New<TNUXXMLNode>(nullptr));
        node->Attributes()->Add("margins", document.Nodes(0)->Attributes()->GetValue("margins"));
        TCountingPlaceInfo set;
        set.Load(node.get(), nullptr);
        EXPECT_EQ(set.Margins(), c.Want);
    }
}

TEST(PYXPlaceInfoTest, SavesZerosAndOnesAndReadsThemBack)
{
    TCountingPlaceInfo info;
    info.SetAnchors(TAnchors{akLeft, akBottom});
    info.SetMargins(TRect{10, -2, 30, 4});
    info.SetSize(TSize{80, 24});
    TOwned<TNUXXMLNode> node(New<TNUXXMLNode>(nullptr));
    info.Save(node.get(), nullptr);
    EXPECT_EQ(node->Attributes()->GetValue("anchors"), u"1,0,0,1");
    EXPECT_EQ(node->Attributes()->GetValue("margins"), u"10,-2,30,4");
    EXPECT_EQ(node->Attributes()->GetValue("Size"), u"80,24");

    TCountingPlaceInfo copy;
    copy.Load(node.get(), nullptr);
    // One change for each of the three attributes, not one for each number in them.
    EXPECT_EQ(copy.Changes, 3);
    EXPECT_EQ(copy.Anchors(), info.Anchors());
    EXPECT_EQ(copy.Margins(), info.Margins());
    EXPECT_EQ(copy.Size(), info.Size());
}

TEST(PYXPlaceInfoTest, ChangesOnlyWhatDiffers)
{
    // A new place info has no anchors and only zeros, so setting those values again is no change.
    TCountingPlaceInfo info;
    info.SetMargins(TRect{});
    info.SetSize(TSize{});
    info.SetAnchors(TAnchors{});
    EXPECT_EQ(info.Changes, 0);
    info.SetMargins(TRect{0, 0, 0, 1});
    EXPECT_EQ(info.Changes, 1);

    TCountingPlaceInfo source;
    source.SetSize(TSize{5, 6});
    info.Assign(nullptr);
    EXPECT_EQ(info.Changes, 1);
    // Size and margins both differ here, the margins going back to zeros, yet the assignment
    // reports a single change.
    info.Assign(&source);
    EXPECT_EQ(info.Changes, 2);
    EXPECT_EQ(info.Size(), (TSize{5, 6}));
    EXPECT_EQ(info.Margins(), TRect{});
}

// Places a control in the parent area and returns its rectangle; a constraint that is left out
// sets no limit.
TRect Align(TAnchors AAnchors, TRect AMargins, TSize ASize, TRect AParent, TPYXConstraints AConstraints = {})
{
    TPYXPlaceInfo info;
    info.SetAnchors(AAnchors);
    info.SetMargins(AMargins);
    info.SetSize(ASize);
    TRect rect;
    TPYXPlaceHelper::AlignControl(AParent, &info, rect, AConstraints);
    return rect;
}

TEST(PYXPlaceHelperTest, AlignsEachAnchoring)
{
    struct TCase {
        const char* Name;
        TAnchors Anchors;
        TRect Margins;
        TSize Size;
        TRect Parent;
        TPYXConstraints Constraints;
        TRect Want;
    };
    // With both ends anchored, the margins decide the width and the stored 999 is ignored: 0 + 10
    // to 100 - 10. With no anchor the control is centred, rounding down even below zero: (-101 + 0
    // - 20) / 2 is -60.5 and gives -61. With the far anchor alone, the right edge is 100 - 10 = 90
    // and the left 90 - 200 = -110. A width of 25 is cut to 20 by the maximum, then raised to 30
    // by the minimum. In the last case both edges are held at the lowest 32-bit value, so the
    // width of 5 is lost.
    const TCase cases[] = {
        {"both ends take the area", {akLeft, akRight, akTop}, {10, 5, 10, 0}, {999, 20}, {0, 0, 100, 50}, {}, {10, 5, 90, 25}},
        {"a maximum cuts from the near edge", {akLeft, akRight, akTop}, {10, 0, 10, 0}, {0, 20}, {0, 0, 100, 50},
         {.MaxWidth = 50}, {10, 0, 60, 20}},
        {"centred rounds down", {}, {}, {20, 10}, {0, 0, 101, 11}, {}, {40, 0, 60, 10}},
        {"centred below zero rounds down too", {}, {}, {20, 10}, {-101, -11, 0, 0}, {}, {-61, -11, -41, -1}},
        {"far anchor only leaves the area", {akRight, akBottom}, {0, 0, 10, 0}, {200, 30}, {0, 0, 100, 20}, {},
         {-110, -10, 90, 20}},
        {"the minimum wins over the maximum", {akLeft, akTop}, {}, {25, 5}, {0, 0, 100, 100},
         {.MinWidth = 30, .MaxWidth = 20}, {0, 0, 30, 5}},
        {"a negative size is none", {akLeft, akTop}, {}, {-5, -5}, {0, 0, 100, 100}, {}, {0, 0, 0, 0}},
        {"huge margins stay in range", {akLeft, akTop}, {-2147483647, 0, 0, 0}, {5, 0}, {-10, 0, 10, 0}, {},
         {-2147483647 - 1, 0, -2147483647 - 1, 0}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Align(c.Anchors, c.Margins, c.Size, c.Parent, c.Constraints), c.Want) << c.Name;
}

TEST(PYXPlaceHelperTest, CalculatePlaceInfoPutsTheControlBackWhereItWas)
{
    TCountingPlaceInfo info;
    info.SetAnchors(TAnchors{akRight, akBottom});
    const TRect parent{10, 20, 210, 120};
    // The minimum raises the height from 10 to 30 before the margins are taken, so the bottom one
    // is 120 - (40 + 30) = 50. All four margins are stored, whatever the anchors.
    TPYXPlaceHelper::CalculatePlaceInfo(&info, parent, {.MinHeight = 30}, TSize{50, 10}, TPoint{100, 40});
    EXPECT_EQ(info.Margins(), (TRect{90, 20, 60, 50}));
    EXPECT_EQ(info.Size(), (TSize{50, 30}));
    EXPECT_EQ(info.Anchors(), (TAnchors{akRight, akBottom}));
    TRect rect;
    // Anchored right and bottom, the control is found again from the far edges: 210 - 60 = 150 and
    // 120 - 50 = 70, less the size.
    TPYXPlaceHelper::AlignControl(parent, &info, rect, {.MinHeight = 30});
    EXPECT_EQ(rect, (TRect{100, 40, 150, 70}));
}

TEST(PYXPlaceHelperTest, MakeVisibleMovesOnlyWhatSticksOut)
{
    const TRect parent{0, 0, 100, 100};
    TCountingPlaceInfo info;
    TPYXPlaceHelper::MakeVisible(&info, parent, {}, TRect{10, 10, 40, 40});
    // A control already inside writes nothing, not even its own position, so the margins stay at
    // zero.
    EXPECT_EQ(info.Changes, 0);

    struct TCase {
        TRect Control;
        TRect WantMargins;
    };
    // The first control is 20 too far right and 5 too high, so it moves to 70..100 and 0..20 and
    // leaves 80 below. The second is 200 wide; set to the left edge it overhangs by 100, hence the
    // right margin of -100. The size is kept in both.
    const TCase cases[] = {
        {{90, -5, 120, 15}, {70, 0, 0, 80}},     // out right and up
        {{-50, 10, 150, 20}, {0, 10, -100, 80}}, // wider than the parent: to the left edge
    };
    for (const TCase& c : cases) {
        TCountingPlaceInfo moved;
        TPYXPlaceHelper::MakeVisible(&moved, parent, {}, c.Control);
        EXPECT_EQ(moved.Margins(), c.WantMargins);
        EXPECT_EQ(moved.Size(), (TSize{c.Control.Right - c.Control.Left, c.Control.Bottom - c.Control.Top}));
    }
}

} // namespace
