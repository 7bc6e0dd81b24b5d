// Custom objects and clones from a skin's lines and back, the designable
// base's placement, pictures and hiding, and a frame loading a package.
#include <gtest/gtest.h>

#include "platform/vcl/Menus.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinButtons.h"
#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVO2SkinSliders.h"
#include "version2/SkinEditor/ORVOSEControls.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"

namespace v2 {
namespace {

// Checks the round trip between a skin's text and live controls: lines in a string list make
// controls that are registered by name, and saving turns them into ini text inside a helper, which
// the tests read key by key. Loading takes out the lines it could use and leaves the others in the
// list. The registries of objects, containers and menu infos and the table of classes are shared,
// so a test that changes one puts it back itself or relies on TearDown to empty it.
UnicodeString IniValue(TORVOIniFileW* AIni, std::u16string_view ASection, std::u16string_view AKey)
{
    UnicodeString value;
    AIni->ReadString(ASection, AKey, value, false, u"<none>");
    return value;
}

// A seek bar as the editor's class table makes it: a plain slider.
class TDesignSlider : public TORVOSlider {
    // Gives the slider a class reference of its own, so it differs from the runtime class wherever
    // classes are compared.
    DECLARE_CLASS(TDesignSlider, TORVOSlider)
public:
    using TORVOSlider::TORVOSlider;
};
IMPLEMENT_CLASS(TDesignSlider)

class V2DesignTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit});
        MakeHost();
    }
    void TearDown() override
    {
        // Emptied before the base takes down the host that owns these objects; a name left behind
        // could also be found by the next test.
        VirtualObjects()->Clear();
        TSkinElementsTest::TearDown();
    }
};

TEST_F(V2DesignTest, CustomObjectLinesMakeTheirKindAndDescribeThemselvesBack)
{
    // The text does not always come back as it was read: ClassStatusLabel;4 returns as
    // ClassNumLabel;4, and a 9 returns as 0. The number can also pick the class, since
    // ClassNumLabel;3 makes a TORVOStatus. Class names match in any letter case, and
    // ClassTextLabel without a number makes nothing.
    struct {
        const char16_t* Line;
        const char* Class;   // "" when nothing is made
        const char16_t* Saved;
    } cases[] = {
        {u"A=ClassNumLabel;3", "TORVOStatus", u"ClassNumLabel;3"},
        {u"B=ClassNumLabel;9", "TORVONumLabel", u"ClassNumLabel;0"},
        {u"C=ClassStatusLabel;4", "TORVONumLabel", u"ClassNumLabel;4"},
        {u"D=ClassTextLabel", "", u""},
        {u"E=classcoverart", "TORVO2SkinCoverArtDisplay", u"ClassCoverArt"},
        {u"F=ClassTextLabel;5", "TORVOTextLabel", u"ClassTextLabel;5"},
        {u"G=ClassRating", "TORVO2SkinRatingElement", u"ClassRating"},
        {u"H=ClassSeekBar", "TORVOSeekBar", u"ClassSeekBar"},
        {u"I=ClassNothing;1", "", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Line));
        TORVOStringListW lines;
        lines.Add(c.Line);
        LoadCustomObjects(&lines, Host);
        // The name is the one letter before the equals sign. Rows need different letters because
        // the objects of earlier rows stay registered until TearDown.
        TControl* made = dynamic_cast<TControl*>(VirtualObjects()->FindByName(UnicodeString(1, c.Line[0])));
        if (!*c.Class) {
            EXPECT_EQ(lines.Count(), 1); // left for the next frame
            continue;
        }
        EXPECT_EQ(lines.Count(), 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(WideToUtf8(made->ClassName()), c.Class);
        EXPECT_EQ(made->Parent(), Host);
        UnicodeString saved;
        EXPECT_TRUE(DescribeCustomObject(made, saved));
        EXPECT_EQ(saved, c.Saved);
    }
    // Object A is still registered from the loop. The cast works because TORVOStatus descends from
    // TORVONumLabel.
    auto* status = dynamic_cast<TORVONumLabel*>(VirtualObjects()->FindByName(u"A"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->FramesCount(), 3);
    EXPECT_EQ(status->Controller(), DemoStatusController());
    EXPECT_EQ(DemoStatusController()->Track()->GetTag(etTitle), u"Title");

    // Written back in list order.
    TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
    SaveVirtualObjects(helper->GetIni());
    EXPECT_EQ(IniValue(helper->GetIni(), u"CustomObjects", u"A"), u"ClassNumLabel;3");
    EXPECT_EQ(IniValue(helper->GetIni(), u"CustomObjects", u"H"), u"ClassSeekBar");
    Free(helper);
}

TEST_F(V2DesignTest, ASeekBarMadeFromTheEditorsClassIsStillWrittenBack)
{
    const TClass runtime = CustomObjectClass(coSeekBar);
    // The class table is shared, so the editor's class is in it just for the creation and out
    // again before an assert can leave the test.
    SetCustomObjectClass(coSeekBar, TDesignSlider::StaticClass());
    TControl* slider = CreateCustomObject(u"Seek2", u"ClassSeekBar", Host);
    SetCustomObjectClass(coSeekBar, runtime);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->ClassType(), TDesignSlider::StaticClass());
    TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
    // The save runs with the editor's class in the table again, as it was when the slider was
    // made.
    SetCustomObjectClass(coSeekBar, TDesignSlider::StaticClass());
    SaveVirtualObjects(helper->GetIni());
    SetCustomObjectClass(coSeekBar, runtime);
    EXPECT_EQ(IniValue(helper->GetIni(), u"CustomObjects", u"Seek2"), u"ClassSeekBar");
    Free(helper);
}

TEST_F(V2DesignTest, ClonesAndContainerNames)
{
    auto* play = New<TORVOBtnEx>(Host);
    play->SetName(u"PlayBtn");
    play->SetParent(Host);
    TORVOStringListW lines;
    // The clone's name stands on the left and its source on the right; saving writes the same form
    // into the Clones section.
    lines.Add(u"PlayBtn2=PlayBtn");
    lines.Add(u"Ghost=NoSuchButton");
    LoadClones(&lines, Host);
    // The line whose source is not here is left for the next frame.
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.GetName(0), u"Ghost");
    ASSERT_TRUE(VirtualObjects()->FindByName(u"PlayBtn2"));
    TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
    SaveVirtualObjects(helper->GetIni());
    EXPECT_EQ(IniValue(helper->GetIni(), u"Clones", u"PlayBtn2"), u"PlayBtn");
    Free(helper);

    EXPECT_EQ(NewContainerName(), u"Container1");
    CreateCustomObject(u"Container1", u"ClassCoverArt", Host);
    CreateCustomObject(u"container3", u"ClassCoverArt", Host);
    // The first free number is taken, not one past the highest: 1 and 3 are in use, so the gap at
    // 2 is filled.
    EXPECT_EQ(NewContainerName(), u"Container2");
}

TEST_F(V2DesignTest, CommonPlacementAlignCodesParentsAndPictures)
{
    auto* top = New<TORVOPanel>(Host);
    top->SetName(u"TopPanel");
    top->SetParent(Host);
    top->SetBounds(0, 0, 200, 40);
    auto* label = New<TORVOTextLabel>(Host);
    label->SetName(u"Title");
    label->SetParent(top);
    // Position and size here, but edges in the ini: 5 + 50 = 55 and 6 + 10 = 16, hence 5,6,55,16
    // in the table below.
    label->SetBounds(5, 6, 50, 10);
    // The first number is the saved align code, which does not follow the order of this table. The
    // next four are the label's bounds and the last four its parent's.
    const std::pair<Byte, const char16_t*> codes[] = {
        {sacNone, u"0,5,6,55,16,0,0,200,40"},
        {sacCentred, u"3,5,6,55,16,0,0,200,40"},
        {sacRight, u"1,5,6,55,16,0,0,200,40"},
        {sacStretched, u"2,5,6,55,16,0,0,200,40"},
    };
    for (auto [code, saved] : codes) {
        TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
        label->SetAlignCode(code);
        WriteCommonPlacement(label, helper);
        TORVOIniFileW* ini = helper->GetIni();
        const UnicodeString line = IniValue(ini, u"Title", u"Align") + u"," + IniValue(ini, u"Title", u"Bounds") + u"," +
                                   IniValue(ini, u"Title", u"ParentBounds");
        EXPECT_EQ(line, saved);
        EXPECT_EQ(IniValue(ini, u"Parents", u"Title"), u"TOP");
        Free(helper);
    }

    // A container loads in pass 1: no [Parents] line for it.
    TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
    WriteCommonPlacement(top, helper);
    EXPECT_EQ(IniValue(helper->GetIni(), u"Parents", u"TopPanel"), u"<none>");

    TORVOSkinBmp32 opaque, translucent;
    SetPicture(&opaque, 2, 2);
    // One pixel of four with alpha 0xFE is enough to make the whole picture count as translucent.
    SetPicture(&translucent, 2, 2, [](Integer X, Integer Y) { return X == 1 && Y == 1 ? 0xFE808080u : 0xFF808080u; });
    translucent.StretchMode = 3;
    SaveSkinBitmap(helper, u"Flat", &opaque);
    SaveSkinBitmap(helper, u"Glass", &translucent);
    TORVOSkinPackageFileEntry* entry;
    ASSERT_TRUE(helper->Package()->Files()->Find("Flat.bmp", entry));
    // Byte 28 of a BMP file holds the bits per pixel: 14 bytes of file header, then 14 into the
    // info header. The opaque picture is stored without alpha, at 24.
    EXPECT_EQ(entry->Data()[28], 24);
    ASSERT_TRUE(helper->Package()->Files()->Find("Glass.bmp", entry));
    EXPECT_EQ(entry->Data()[28], 32);
    EXPECT_EQ(IniValue(helper->GetIni(), u"Glass", u"StretchMode"), u"2");
    Free(helper);
}

TEST_F(V2DesignTest, HidingAButtonAndATextLabel)
{
    auto* button = New<TORVOBtnEx>(Host);
    button->SetParent(Host);
    SetPicture(button->Image(), 20, 10);
    button->SetBounds(30, 40, 20, 10);
    // With false as the last argument the button loses its place as well as its size. The label
    // below passes true, keeps its left and top at 30, 40 and shrinks to nothing there.
    HideElement(button, button->Image(), false);
    EXPECT_TRUE(button->Image()->Empty());
    EXPECT_EQ(button->BoundsRect(), (TRect{0, 0, 0, 0}));
    EXPECT_TRUE(IsElementHidden(button));

    auto* label = New<TORVOTextLabel>(Host);
    label->SetParent(Host);
    label->SetBounds(30, 40, 50, 12);
    HideElement(label, nullptr, true);
    EXPECT_EQ(label->BoundsRect(), (TRect{30, 40, 30, 40}));
    EXPECT_TRUE(IsElementHidden(label));
}

TEST_F(V2DesignTest, AFrameSitsAtTenTenAndLoadsParentsBeforeThePasses)
{
    auto* frame = New<TORVOSECustomDesktopFrame>(nullptr, Host);
    frame->SetBounds(200, 300, 220, 120);
    // The 200 and 300 asked for are not used; SetBounds leaves the frame at its fixed place.
    EXPECT_EQ(frame->Left(), 10);
    EXPECT_EQ(frame->Top(), 10);
    EXPECT_EQ(DesktopFrames().back(), frame);
    auto* top = New<TORVOPanel>(frame);
    top->SetName(u"TopPanel");
    top->SetParent(frame);
    // Registered under the name that the Parents section uses, so that the load can resolve
    // Title=TOP.
    SkinContainers()->Add(u"TOP", top);
    auto* label = New<TORVOTextLabel>(frame);
    label->SetName(u"Title");
    label->SetParent(frame);
    TOwned<TORVOSkinPackage> package = SkinPackage(u"[Parents]\r\nTitle=TOP\r\n[Title]\r\nBounds=4,5,60,17\r\n"
                                                   u"ParentBounds=0,0,200,40\r\n"
                                                   u"[TopPanel]\r\nBounds=0,0,200,40\r\n");
    frame->LoadFromPackage(package->Info());
    EXPECT_EQ(label->Parent(), top);
    EXPECT_EQ(label->BoundsRect(), (TRect{4, 5, 60, 17}));
    // Taken out before the frame frees the panel, or the shared registry would keep a pointer to a
    // dead control.
    SkinContainers()->Remove(top);
    Free(frame);
    EXPECT_TRUE(DesktopFrames().empty());
}

TEST_F(V2DesignTest, ARemovedContainerLeavesItsLayoutAndHandsOnItsElements)
{
    auto* box = New<TORVOSELayoutBox>(Host);
    box->SetName(u"MainLayoutBox");
    box->SetParent(Host);
    box->Loaded();
    auto* other = New<TORVOPanel>(Host);
    other->SetName(u"Other");
    other->SetParent(Host);
    // Gives the label somewhere to go once Container1 is removed.
    SkinContainers()->Add(u"Other", other);
    TORVOStringListW lines;
    // The part after the semicolon names the parent, matched without regard to letter case.
    lines.Add(u"Container1=ClassContainer;mainlayoutbox");
    LoadCustomObjects(&lines, Host);
    auto* container = dynamic_cast<TORVOPanel*>(SkinContainers()->Find(u"Container1"));
    ASSERT_TRUE(container);
    EXPECT_EQ(container->Parent(), box);
    box->LoadLayout(R"(<layout><item Align="top" Control="Container1"/><item Align="client" Control="C"/></layout>)");
    auto* label = New<TORVOTextLabel>(Host);
    label->SetParent(container);
    TORVOLayoutCustomItem* root = box->Engine()->Root()->GetChild(0);
    // Both items sit in one group under the root, so removing one of them leaves a group of one.
    ASSERT_EQ(root->GetCount(), 2);

    RemoveCustomContainer(container);
    // The group left with only the client item gives way to it.
    TORVOLayoutCustomItem* rest = box->Engine()->Root()->GetChild(0);
    // The item is fetched from the engine again, because the group that root points to may be gone
    // by now.
    EXPECT_EQ(rest->Align(), laClient);
    EXPECT_EQ(rest->GetCount(), 0);
    EXPECT_EQ(label->Parent(), other) << "a fixed element moves to another container";
    EXPECT_EQ(SkinContainers()->Find(u"Container1"), nullptr);
    EXPECT_EQ(VirtualObjects()->FindByName(u"Container1"), nullptr);

    // Clearing the design empties every layout box and the custom objects.
    CreateCustomObject(u"Cover", u"ClassCoverArt", Host);
    box->LoadLayout(R"(<layout><item Align="top" Control="A"/><item Align="client" Control="C"/></layout>)");
    ClearDesign();
    EXPECT_EQ(box->Engine()->Root()->GetCount(), 0);
    EXPECT_EQ(VirtualObjects()->Count(), 0);
    // The host frees this panel later, so it has to leave the shared registry first.
    SkinContainers()->Remove(other);
}

TEST_F(V2DesignTest, TheObjectMenuHasAnItemPerInfoAndASubItemPerChoice)
{
    std::vector<std::pair<UnicodeString, NativeInt>> clicks;
    // Declared before the menu, so the menu items that use its event are destroyed first.
    TEventFunction<TNotifyEvent> clicked([&](TObject* ASender) {
        auto* item = static_cast<TMenuItem*>(ASender);
        clicks.emplace_back(item->Caption(), item->Tag());
    });
    ComponentInfos()->Add(New<TORVOSEComponentInfo>(u"Cover art", 3, clicked.Event()));
    auto* labels = New<TORVOSEComponentInfo>(u"Text label", 4, clicked.Event());
    labels->Choices()->Add(u"Title");
    labels->Choices()->Add(u"Artist");
    ComponentInfos()->Add(labels);

    TOwned<TMenuItem> menu(New<TMenuItem>(nullptr));
    AddComponentInfoItems(menu.get());
    ASSERT_EQ(menu->Count(), 2);
    TMenuItem* cover = menu->Items(0);
    TMenuItem* text = menu->Items(1);
    EXPECT_EQ(cover->Caption(), u"Cover art");
    EXPECT_EQ(cover->ImageIndex(), 3);
    EXPECT_EQ(cover->Count(), 0);
    EXPECT_EQ(text->ImageIndex(), 4);
    ASSERT_EQ(text->Count(), 2);
    EXPECT_FALSE(text->OnClick()) << "an info with choices runs from its sub-items only";
    cover->Click();
    text->Items(1)->Click();
    // The tag is the index of the choice, so Artist, the second one, gives 1. An info without
    // choices gives 0, the same as a first choice would, and the caption tells them apart.
    EXPECT_EQ(clicks, (std::vector<std::pair<UnicodeString, NativeInt>>{{u"Cover art", 0}, {u"Artist", 1}}));
    // The infos carry the event of a local variable, so they must not outlive this test.
    ComponentInfos()->Clear();
}

} // namespace
} // namespace v2
