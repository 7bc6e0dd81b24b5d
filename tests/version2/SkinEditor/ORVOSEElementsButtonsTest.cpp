// The designable buttons and switches: element counts, hiding, copying,
// cloning and the playlist frame's own buttons in the tree.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"

namespace v2 {
namespace {

// Takes designable buttons and switches through the property list, a save, a paste and a clone.
// Button() makes the usual subject, a test changes it through a row, an interface or a setter, and
// the result is read back from the element or from a TSavedSkin written from it. Elements share
// one host and are found by name, so a test that makes a second element of the same name frees the
// first.
class V2ButtonsTest : public TElementsTest {
protected:
    // Frames are 10 by 10 and lie side by side, four to an element: 8 frames give an 80 pixel
    // strip and a group count of 2. The division drops a remainder, so pass a multiple of four.
    TORVOSEBtnEx* Button(const UnicodeString& AName, Integer AFrames)
    {
        auto* button = Make<TORVOSEBtnEx>(AName);
        SetPicture(button->Image(), AFrames * 10, 10);
        button->SetGroupCount(AFrames / 4);
        button->SetBounds(30, 40, 10, 10);
        return button;
    }
};

TEST_F(V2ButtonsTest, ElementCountGivesTheSavedFrames)
{
    // Four frames are saved for each element, so 3 gives 12. A count of 0 is raised to one element
    // and saves 4, as 1 does.
    const std::pair<Integer, const char*> counts[] = {{3, "SkinFrames=12"}, {0, "SkinFrames=4"}, {1, "SkinFrames=4"}};
    for (auto [count, saved] : counts) {
        SCOPED_TRACE(count);
        TORVOSEBtnEx* button = Button(u"PlayBtn", 4);
        EXPECT_EQ(Rows(button), "Alignment,ElementCount,Skin,Parent");
        List->SetValue(Row(u"ElementCount"), count);
        const TSavedSkin skin({button});
        const std::string section = skin.Section(u"PlayBtn");
        // SkinFrames is the last key of the section, so the text after the last bar is that key
        // alone.
        EXPECT_EQ(section.substr(section.rfind('|') + 1), saved);
        EXPECT_TRUE(skin.HasFile("PlayBtn.bmp"));
        Free(button);
    }
}

TEST_F(V2ButtonsTest, AHiddenButtonSavesNoPicture)
{
    TORVOSEBtnEx* button = Button(u"PlayBtn", 8);
    TComPtr<IORVOSEHideable> hideable;
    ASSERT_TRUE(Supports(button, hideable));
    hideable->Hide();
    EXPECT_TRUE(hideable->IsHidden());
    const TSavedSkin skin({button});
    // The eight frames become SkinFrames=1, and the bounds empty at the origin rather than at the
    // button's 30,40.
    EXPECT_EQ(skin.Section(u"PlayBtn"), "Align=0|Bounds=0,0,0,0|ParentBounds=100,100,500,400|SkinFrames=1");
    EXPECT_FALSE(skin.HasFile("PlayBtn.bmp"));
}

TEST_F(V2ButtonsTest, ParametersCopyOnlyBetweenRelatedClasses)
{
    auto* shuffle = Make<TORVOSESwitch>(u"ShuffleBtn");
    SetPicture(shuffle->Image(), 60, 12);
    shuffle->SetAlignCode(sacRight);
    shuffle->SetBounds(5, 5, 10, 12);
    auto* repeat = Make<TORVOSESwitch>(u"RepeatBtn");
    repeat->SetBounds(50, 6, 10, 12);
    EXPECT_EQ(Rows(repeat), "Parent,Alignment,Skin");
    SetParameterSource(shuffle);
    PasteParameters(repeat);
    EXPECT_EQ(repeat->Image()->Width(), 60);
    EXPECT_EQ(repeat->GetAlignCode(), sacRight);
    // Position is not a parameter: the target stays at 50,6 while the source lies at 5,5.
    EXPECT_EQ(repeat->Left(), 50);
    EXPECT_EQ(repeat->Top(), 6);

    // A switch is no button: nothing moves across.
    TORVOSEBtnEx* play = Button(u"PlayBtn", 4);
    PasteParameters(play);
    EXPECT_EQ(play->Image()->Width(), 40);
    EXPECT_EQ(play->GetAlignCode(), sacNone);

    // Once the source is gone the paste forgets it.
    Free(shuffle);
    EXPECT_FALSE(IsParameterSourceAlive());
    EXPECT_EQ(ParameterSource(), nullptr);
}

TEST_F(V2ButtonsTest, ClonesAreDesignableAndPlacedBesideTheirSource)
{
    TORVOSEBtnEx* close = Button(u"CloseBtn", 8);
    const UnicodeString name = MakeUniqueCloneName(close->Name());
    EXPECT_EQ(name, u"CloseBtnClone1");
    auto* clone = dynamic_cast<TORVOSEBtnEx*>(close->MakeClone(name, nullptr));
    ASSERT_TRUE(clone);
    // The source lies at 30,40 and is 10 by 10; the clone sits 4 pixels further both ways.
    EXPECT_EQ(clone->BoundsRect(), (TRect{34, 44, 44, 54}));
    EXPECT_EQ(clone->Image()->Width(), 80);
    EXPECT_EQ(clone->GroupCount(), 2);
    EXPECT_EQ(clone->Parent(), Host);
    EXPECT_EQ(MakeUniqueCloneName(close->Name()), u"CloseBtnClone2");
    // A clone gives no clone of its own but null.
    EXPECT_EQ(clone->MakeClone(u"Again", nullptr), nullptr);

    auto* mute = Make<TORVOSESwitch>(u"MuteBtn");
    SetPicture(mute->Image(), 60, 12);
    mute->SetBounds(0, 0, 10, 12);
    auto* muteClone = dynamic_cast<TORVOSESwitch*>(mute->MakeClone(MakeUniqueCloneName(u"MuteBtn"), nullptr));
    ASSERT_TRUE(muteClone);
    EXPECT_EQ(muteClone->Name(), u"MuteBtnClone1");
    EXPECT_EQ(muteClone->BoundsRect(), (TRect{4, 4, 14, 16}));
    EXPECT_EQ(muteClone->Image()->Width(), 60);
}

TEST_F(V2ButtonsTest, ThePlaylistFramesOwnButtonsShowOnlyWhenUndocked)
{
    TORVOSEBtnEx* close = Button(u"PlsClose", 4);
    // As one of the frame's own buttons it loses its Parent row, and the docking state decides
    // whether the tree lists it.
    close->FrameButton = true;
    EXPECT_EQ(Rows(close), "Alignment,ElementCount,Skin");
    EXPECT_FALSE(close->ShowInTree());
    SetPlaylistUndocked(true);
    EXPECT_TRUE(close->ShowInTree());
    SetPlaylistUndocked(false);
    EXPECT_TRUE(Button(u"PlayBtn", 4)->ShowInTree());
}

} // namespace
} // namespace v2
