// New custom elements from the object menu, their names and containers,
// the designable classes a skin's custom objects become, and the hidden
// ones dropped before saving.
#include <gtest/gtest.h>

#include "platform/gfx/Paint.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "tests/support/TestOwned.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"
#include "version2/SkinEditor/ORVOSEFrames.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"

namespace v2 {
namespace {

// Each test starts with a menu filled by AddComponentInfoItems and a 200 by 40 panel to receive
// new elements. Tests find an entry with Item and usually run it through Create, which reports the
// result by reading the designer's selection afterwards.
class V2ClonesTest : public TElementsTest {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below use Host, which this class neither declares
        // nor sets.
        TElementsTest::SetUp();
        RegisterComponentInfos();
        Menu = New<TPopupMenu>(Host);
        AddComponentInfoItems(Menu->Items());
        Panel = Make<TORVOPanel>(u"TopPanel");
        Panel->SetBounds(0, 0, 200, 40);
    }
    // Captions must match exactly. With an empty AChoice the top-level item itself is returned,
    // otherwise the child with that caption. If the caption matches but no child does, the search
    // goes on and ends in nullptr.
    TMenuItem* Item(const UnicodeString& ACaption, const UnicodeString& AChoice = {})
    {
        for (Integer i = 0; i < Menu->Items()->Count(); ++i) {
            TMenuItem* item = Menu->Items()->Items(i);
            if (item->Caption() != ACaption)
                continue;
            if (AChoice.empty())
                return item;
            for (Integer j = 0; j < item->Count(); ++j)
                if (item->Items(j)->Caption() == AChoice)
                    return item->Items(j);
        }
        return nullptr;
    }
    // The menu item as a click runs it, with something in Panel selected.
    TControl* Create(TMenuItem* AItem)
    {
        EXPECT_TRUE(AItem);
        // A fresh label is selected for every call, so a selection that differs from it afterwards
        // can only come from the click.
        auto* selected = Make<TORVOSETextLabel>(u"Selected" + IntToStr(++FSelections), Panel);
        Designer.SetSelected(selected);
        AItem->Click();
        IORVOSESkinObject* made = Designer.GetSelected();
        // An unchanged or empty selection means the click made nothing, and the caller gets
        // nullptr.
        return made && made != selected ? made->GetControl() : nullptr;
    }

    TPopupMenu* Menu = nullptr;
    TORVOPanel* Panel = nullptr;

private:
    // Keeps the helper labels' names distinct within one test: Selected1, Selected2 and so on.
    // Googletest builds a new fixture for each test, so the count starts again.
    Integer FSelections = 0;
};

TEST_F(V2ClonesTest, TheMenuOffersTheFourInfosWithTheirChoices)
{
    struct {
        const char16_t* Caption;
        Integer Image;
        Integer Choices;
    } infos[] = {
        {u"Create CoverArt Display", 3, 0},
        {u"Create Rating Element", 4, 0},
        {u"Create TextLabel Element", 5, 5},
        {u"Create Numeric Label Element", 2, 6},
    };
    for (const auto& info : infos) {
        TMenuItem* item = Item(info.Caption);
        // Stops the test before the null item would be dereferenced below.
        ASSERT_TRUE(item) << WideToUtf8(info.Caption);
        EXPECT_EQ(item->ImageIndex(), info.Image);
        EXPECT_EQ(item->Count(), info.Choices);
    }
    // Index 5 is the last of the six choices counted above, so this also pins the end of their
    // order.
    EXPECT_EQ(Item(u"Create Numeric Label Element")->Items(5)->Caption(), u"Track Short Position [-mm:ss]");
}

// The cases share one fixture and their order matters. Player State takes NumLabelClone1, so
// Bitrate gets NumLabelClone2, while the other kinds each start at 1.
TEST_F(V2ClonesTest, NewElementsTakeTheirKindsLook)
{
    struct {
        const char16_t* Caption;
        const char16_t* Choice;
        const char* Name;
        const char* Class;
        // The hint need not repeat the menu's wording: Player State gives "Clone: Status".
        const char16_t* Hint;
    } cases[] = {
        {u"Create TextLabel Element", u"Artist Label", "TextLabelClone1", "TORVOSETextLabel", u"Clone: Artist Label"},
        {u"Create Numeric Label Element", u"Player State", "NumLabelClone1", "TORVOSENumLabel", u"Clone: Status"},
        {u"Create Numeric Label Element", u"Bitrate", "NumLabelClone2", "TORVOSENumLabel", u"Clone: Bitrate"},
        {u"Create CoverArt Display", u"", "CoverArtClone1", "TORVOSECoverArtDisplay", u"Clone: CoverArt Display"},
        {u"Create Rating Element", u"", "RatingClone1", "TORVOSERatingElement", u"Clone: Rating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TControl* made = Create(Item(c.Caption, c.Choice));
        ASSERT_TRUE(made);
        EXPECT_EQ(WideToUtf8(made->Name()), c.Name);
        EXPECT_EQ(WideToUtf8(made->ClassName()), c.Class);
        EXPECT_EQ(made->Hint(), c.Hint);
        // The click puts the element beside the selected label, in the label's parent, and not
        // inside the label.
        EXPECT_EQ(made->Parent(), Panel);
        EXPECT_GE(VirtualObjects()->IndexOf(made), 0);
    }
    // Five cases give five refreshes, one for each element made; selecting the helper labels adds
    // none.
    EXPECT_EQ(Designer.TreeRefreshes, 5);

    auto* artist = static_cast<TORVOSETextLabel*>(VirtualObjects()->FindByName(u"TextLabelClone1"));
    EXPECT_EQ(artist->Source(), tlsArtist);
    EXPECT_EQ(artist->BoundsRect(), (TRect{0, 0, 100, 15}));
    EXPECT_EQ(artist->Caption(), u"Artist");
    // The status digits: three 11-pixel frames, one digit.
    auto* state = static_cast<TORVOSENumLabel*>(VirtualObjects()->FindByName(u"NumLabelClone1"));
    EXPECT_EQ(state->SourceFormat(), nlsStatus);
    EXPECT_EQ(state->Image()->Width(), 33);
    EXPECT_EQ(state->FramesCount(), 3);
    EXPECT_EQ(state->FramesVisible(), 1);
    auto* bitrate = static_cast<TORVOSENumLabel*>(VirtualObjects()->FindByName(u"NumLabelClone2"));
    // The strip is 13 * 8 = 104 pixels wide, but the control is only as wide as its three visible
    // digits, 3 * 8 = 24.
    EXPECT_EQ(bitrate->Image()->Width(), 13 * 8);
    EXPECT_EQ(bitrate->FramesVisible(), 3);
    EXPECT_EQ(bitrate->Width(), 3 * 8);
    auto* cover = static_cast<TORVOSECoverArtDisplay*>(VirtualObjects()->FindByName(u"CoverArtClone1"));
    EXPECT_EQ(cover->Image()->Width(), 64);
    auto* rating = static_cast<TORVOSERatingElement*>(VirtualObjects()->FindByName(u"RatingClone1"));
    EXPECT_EQ(rating->Height(), rating->Stars()->Picture()->Height());
}

TEST_F(V2ClonesTest, NamesSkipTakenOnesWhateverTheirCase)
{
    // The first name is taken exactly and the second only in lower case. Since case is ignored,
    // both 1 and 2 are skipped and 3 is the first free number.
    CreateCustomObject(u"TextLabelClone1", u"ClassTextLabel;1", Panel);
    CreateCustomObject(u"textlabelclone2", u"ClassTextLabel;2", Panel);
    // Asking for a name does not reserve it: the element created next still gets TextLabelClone3.
    EXPECT_EQ(MakeUniqueCloneName(u"TextLabel"), u"TextLabelClone3");
    TControl* made = Create(Item(u"Create TextLabel Element", u"Title Label"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name(), u"TextLabelClone3");
}

TEST_F(V2ClonesTest, WithoutAContainerNothingIsMade)
{
    EXPECT_THROW(
        {
            try {
                // The message is checked in the inner catch, then the exception is thrown again so
                // that EXPECT_THROW still sees its type.
                GetDestinationContainer();
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), u"Can't find destination container");
                throw;
            }
        },
        Exception);
    // A windowless selection's container is its parent.
    auto* label = Make<TORVOSETextLabel>(u"Title", Panel);
    Designer.SetSelected(label);
    EXPECT_EQ(GetDestinationContainer(), Panel);
    Designer.SetSelected(nullptr);
    // With the selection cleared, the exception passes out through Click to the caller.
    EXPECT_THROW(Item(u"Create Rating Element")->Click(), Exception);
    // The failed click left nothing in the list, and the label built with Make was never entered
    // there.
    EXPECT_EQ(VirtualObjects()->Count(), 0);
}

TEST_F(V2ClonesTest, ASkinsCustomObjectsAreDesignable)
{
    TORVOStringListW lines;
    // Each line is name=class, with a number after the semicolon for the two label classes, which
    // come in several variants.
    lines.Add(u"A=ClassNumLabel;3");
    lines.Add(u"B=ClassTextLabel;5");
    lines.Add(u"C=ClassCoverArt");
    lines.Add(u"D=ClassRating");
    LoadCustomObjects(&lines, Host);
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
        TComPtr<IORVOSESkinObject> object;
        EXPECT_TRUE(Supports(VirtualObjects()->FindByName(name), object)) << WideToUtf8(name);
    }
}

// Two pairs are built, custom labels and clones of a button, and one of each pair is hidden. Only
// the visible halves may reach the saved sections.
TEST_F(V2ClonesTest, HiddenCustomElementsAreDroppedBeforeSaving)
{
    TControl* shown = Create(Item(u"Create TextLabel Element", u"Genre Label"));
    TControl* hidden = Create(Item(u"Create TextLabel Element", u"Year Label"));
    ASSERT_TRUE(shown && hidden);
    auto* play = Make<TORVOSEBtnEx>(u"PlayBtn", Panel);
    SetPicture(play->Image(), 40, 10);
    play->SetBounds(5, 5, 10, 10);
    // The first clone must exist before the second name is requested, which makes them
    // PlayBtnClone1 and PlayBtnClone2.
    TControl* kept = play->MakeClone(MakeUniqueCloneName(u"PlayBtn"), nullptr);
    TControl* gone = play->MakeClone(MakeUniqueCloneName(u"PlayBtn"), nullptr);
    for (TControl* element : {hidden, gone})
        dynamic_cast<IORVOSEHideable*>(element)->Hide();
    RemoveEmptyVirtualObjects();
    // The pointer serves only as an address to look up and is not dereferenced after the removal.
    EXPECT_EQ(VirtualObjects()->IndexOf(hidden), -1);
    // What remains is the Genre label and the first button clone; PlayBtn itself is not counted.
    EXPECT_EQ(VirtualObjects()->Count(), 2);
    EXPECT_EQ(Host->FindComponent(u"PlayBtnClone2"), nullptr);
    TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
    SaveVirtualObjects(helper->GetIni());
    // A custom element is saved as its class and variant number, a clone as the name of the
    // control it copies.
    EXPECT_EQ(WideToUtf8(helper->GetIni()->ReadSectionText(u"CustomObjects")), "TextLabelClone1=ClassTextLabel;3\r\n");
    EXPECT_EQ(WideToUtf8(helper->GetIni()->ReadSectionText(u"Clones")), "PlayBtnClone1=PlayBtn\r\n");
    EXPECT_EQ(kept->Name(), u"PlayBtnClone1");
    Free(helper);
}

TEST_F(V2ClonesTest, ANewTitleLabelBesideAFramesButtonIsPaintedInThatFrame)
{
    // The frame's layout box below, covered by the frame as it is on the desktop.
    auto* box = Make<TORVOSELayoutBox>(u"MainLayoutBox");
    box->SetBounds(0, 0, 200, 60);
    auto* frame = Make<TORVOSEMainFrame>(u"MainFrame", box);
    frame->SetBounds(0, 0, 200, 60);
    auto* prev = Make<TORVOSEBtnEx>(u"PrevBtn", frame);
    prev->SetBounds(120, 30, 10, 10);
    Designer.SetSelected(prev);
    // Clicked directly, because Create would first select a label in Panel and the new element
    // would land there.
    Item(u"Create TextLabel Element", u"Title Label")->Click();
    auto* label = dynamic_cast<TORVOSETextLabel*>(Designer.GetSelected()->GetControl());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Parent(), frame) << "the button's frame takes it";
    EXPECT_EQ(label->Caption(), u"Title");
    // Renders the frame into a new bitmap by passing its device context as the WPARAM of WM_PAINT.
    // The caller owns the bitmap.
    auto painted = [frame] {
        auto* picture = New<TBitmap>();
        picture->SetPixelFormat(pf24bit);
        picture->SetSize(frame->Width(), frame->Height());
        frame->Perform(WM_PAINT, WPARAM(picture->Canvas()->Handle()), 0);
        return picture;
    };
    TOwned<TBitmap> shown(painted());
    // Only the label's visibility changes between the two pictures, so pixels that differ are its
    // own.
    label->SetVisible(false);
    TOwned<TBitmap> hidden(painted());
    Integer drawn = 0;
    // The scan covers the 100 by 15 area a new text label occupies at the frame's top left corner,
    // well inside the 200 by 60 bitmap.
    for (Integer y = 0; y < 15; ++y)
        for (Integer x = 0; x < 100; ++x)
            drawn += GetPixel(shown->Canvas()->Handle(), x, y) != GetPixel(hidden->Canvas()->Handle(), x, y);
    // A low bound out of 1500 pixels, since the exact number depends on how the font is drawn.
    EXPECT_GT(drawn, 10) << "the caption's pixels at the label's place";
}

} // namespace
} // namespace v2
