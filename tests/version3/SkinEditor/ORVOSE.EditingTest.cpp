// The editing operations on a live skin: clones (class, offset, name, size
// and look), the deletion rule, custom forms and their masters, the layout
// helper's rules and results, the engine's editing set-up and the desktop
// tabs filled from the master forms.
#include <gtest/gtest.h>

#include "platform/vcl/Menus.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEngine/PYX.Layout.Texture.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"
#include "version3/SkinEngine/PYX.Skins.v260.h"

namespace v3 {
namespace {

// Runs each editing operation on a freshly built test skin, next to a palette filled with the
// editor's own entries. Helpers find scenes and layout items by name through the engine, so the
// tests work on live objects.
class ORVOSEEditingTest : public TV3EditorTest {
protected:
    void SetUp() override
    {
        TV3EditorTest::SetUp();
        // The main form owns the controls, so that the engine finds their
        // names.
        PYXLayoutServices().ControlOwner = [] { return static_cast<TComponent*>(SkinEngineManager()->GetMainForm()); };
        // The host comes first because it both owns and parents the palette.
        MakeHost(800, 100);
        Palette = New<TORVOSEComponentBar>(Host);
        Palette->SetParent(Host);
        Palette->SetBounds(0, 0, 700, 40);
        for (const TORVOSEComponentPaletteEntry& entry : ORVOSEComponentPaletteEntries())
            Palette->AddComponentInfo(entry.Info, entry.Group);
        // Scenes can be looked up by name only once the skin is built. The pump afterwards lets
        // the layout settle at Main's new size before a test reads any bounds.
        BuildTestSkin(nullptr);
        Main = Scene(u"Main");
        Main->SetBounds(0, 0, 400, 200);
        Pump();
    }
    void TearDown() override
    {
        // The base class unloads the skin, and the owner hook stays in place until that is done.
        // Clearing it matters because it is shared state that would otherwise reach the next test.
        TV3EditorTest::TearDown();
        PYXLayoutServices().ControlOwner = nullptr;
    }
    static TPYXScene* Scene(const UnicodeString& AName)
    {
        // Gives null when no form has the name, and also when the form found is not a TPYXScene.
        return dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(AName));
    }
    static TPYXLayoutCustomItem* Item(const UnicodeString& AName)
    {
        // Starts as null, so a lookup that fills in nothing gives null to the caller.
        TPYXLayoutCustomItem* item = nullptr;
        SkinEngineManager()->FindLayoutItem(AName, item);
        return item;
    }

    TORVOSEComponentBar* Palette = nullptr;
    TPYXScene* Main = nullptr;
};

TEST_F(ORVOSEEditingTest, AClonePlacedBesideItsSourceTakesItsSizeAndLook)
{
    auto* play = FindSkinControl<TPYXButton>(u"Body", u"Play");
    // Four different margins, so that two swapped sides would show in the clone.
    play->Skin()->SetMargins({1, 2, 3, 4});
    // The order matters for the names: the first clone takes "Button", so the second, made while
    // the first still exists, becomes "Button1".
    for (const bool offset : {true, false}) {
        TPYXControl* clone = TORVOSECloneHelper::Clone(play, Palette, offset);
        ASSERT_NE(clone, nullptr);
        // The clone gets its bounds from the layout, which needs the pump before they can be
        // compared.
        Pump();
        EXPECT_EQ(clone->ClassType(), TPYXButton::StaticClass());
        EXPECT_EQ(clone->Container(), play->Container());
        EXPECT_EQ(clone->Name(), offset ? u"Button" : u"Button1");
        // With the offset, all four edges move by the same distance, so the size stays that of the
        // source; without it the clone covers the source exactly.
        const Integer d = offset ? TORVOSECloneHelper::CloneOffset : 0;
        EXPECT_EQ(clone->Bounds(), (TRect{play->Bounds().Left + d, play->Bounds().Top + d, play->Bounds().Right + d,
                                          play->Bounds().Bottom + d}))
            << offset;
        EXPECT_EQ(clone->Skin()->Margins(), (TRect{1, 2, 3, 4}));
        EXPECT_EQ(clone->Skin()->Width(), play->Skin()->Width());
    }
}

TEST_F(ORVOSEEditingTest, ClonesNeedAPaletteButtonOfTheExactClassAndAContainer)
{
    auto* play = FindSkinControl(u"Body", u"Play");
    EXPECT_TRUE(TORVOSECloneHelper::CanClone(play, Palette));
    EXPECT_FALSE(TORVOSECloneHelper::CanClone(play, nullptr));
    // A form is refused even with a full palette, since it is not a control sitting in a
    // container.
    EXPECT_FALSE(TORVOSECloneHelper::CanClone(Main, Palette));
    EXPECT_FALSE(TORVOSECloneHelper::CanClone(nullptr, Palette));
    // A palette without a button of that class.
    auto* small = New<TORVOSEComponentBar>(Host);
    // The single button of this bar makes another class than Play's, and a palette that lacks the
    // exact class must refuse the clone.
    small->AddComponentInfo(TORVOSEComponentSliderHInfo::Class(), 0);
    EXPECT_FALSE(TORVOSECloneHelper::CanClone(play, small));
    // Clone applies the rule itself and returns null, so a caller that skipped CanClone creates
    // nothing.
    EXPECT_EQ(TORVOSECloneHelper::Clone(play, small, true), nullptr);
    // A control at the right edge clones beyond its container.
    auto* seek = FindSkinControl(u"Body", u"Seek");
    // A left margin of container width less own width puts Seek against the right edge. In a
    // container 200 wide, a control 60 wide would get 140 and end at 200, so any offset to the
    // right takes its clone past the edge.
    seek->PlaceInfo()->SetMargins({seek->Container()->Bounds().Width() - seek->Width(), 10, 0, 0});
    Pump();
    TPYXControl* clone = TORVOSECloneHelper::Clone(seek, Palette, true);
    ASSERT_NE(clone, nullptr);
    Pump();
    EXPECT_GT(clone->Bounds().Right, seek->Container()->Bounds().Right);
}

TEST_F(ORVOSEEditingTest, DeletionTakesControlsAndItemsButNoLayoutRoot)
{
    // Body is a layout item with a parent and may go. Main's layout is the root the rest hangs
    // from, so it is refused, as are the form itself and null.
    const std::pair<TObject*, bool> cases[] = {
        {FindSkinControl(u"Body", u"Play"), true},
        {Item(u"Body"), true},
        {Main->Layout(), false},
        {Main, false},
        {nullptr, false},
    };
    // ClassName cannot be asked of a null object, so the failure message writes "nil" for that
    // case.
    for (const auto& [object, allowed] : cases)
        EXPECT_EQ(TORVOSEDeletionHelper::CanDelete(object), allowed) << (object ? StringToUtf8(object->ClassName()) : std::string("nil"));
}

TEST_F(ORVOSEEditingTest, CustomFormsComeOnceAndLeaveTheirChildrenToTheirMaster)
{
    ASSERT_TRUE(TORVOSEFormsHelper::CanCreateEqualizer());
    TPYXScene* eq = TORVOSEFormsHelper::CreateEqualizer();
    ASSERT_NE(eq, nullptr);
    // The new form arrives complete: Main is its master, its placement is already pinned to that
    // master, and its layout has a client item.
    EXPECT_EQ(eq->MasterForm(), Main);
    EXPECT_TRUE(eq->GetPlacement()->PinnedToMaster()->Pinned());
    EXPECT_EQ(eq->GetPlacement()->PinnedToMaster()->Side(), 2);
    EXPECT_NE(Item(u"EqualizerFrameClient"), nullptr);
    // The form now exists, so the question is answered with no and a second attempt returns null
    // instead of a duplicate.
    EXPECT_FALSE(TORVOSEFormsHelper::CanCreateEqualizer());
    EXPECT_EQ(TORVOSEFormsHelper::CreateEqualizer(), nullptr);

    TPYXScene* list = TORVOSEFormsHelper::CreatePlaylist();
    ASSERT_NE(list, nullptr);
    auto* site = dynamic_cast<TPYXLayoutDockSite*>(Item(u"PlaylistFrameSite"));
    ASSERT_NE(site, nullptr);
    // The playlist comes docked. Its site is placed in the root layout of Main, while the site's
    // Form points back to the playlist's own scene.
    EXPECT_EQ(site->Parent(), Main->Layout());
    EXPECT_EQ(site->Form(), list);
    EXPECT_TRUE(TORVOSEFormsHelper::IsDocked(list));
    EXPECT_FALSE(TORVOSEFormsHelper::CanCreatePlaylist());

    // Only free custom forms are offered a dock site: not the pinned
    // equalizer nor the docked playlist.
    TPYXScene* extra = TORVOSEFormsHelper::CreateForm(u"Extra");
    // A bare menu item without an owner serves as the parent that the helper fills.
    TMenuItem menu(nullptr);
    TORVOSEFormsHelper::FillDockSiteMenu(&menu);
    std::vector<UnicodeString> offered;
    for (Integer i = 0; i < menu.Count(); ++i)
        offered.push_back(menu.Items(i)->Caption());
    // Captions are counted instead of searched, so an entry offered twice fails as well as a
    // missing one. Other entries in the menu are not checked.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), u"Extra"), 1);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), u"EqualizerFrame"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), u"PlaylistFrame"), 0);

    // Extra masters a form of its own; deleting Extra hands it to Main.
    TPYXScene* child = TORVOSEFormsHelper::CreateForm(u"Child");
    // Child is moved under Extra before Extra is deleted, so the deletion meets a form that still
    // depends on it. Without the hand-over, Child would be left pointing at a destroyed master.
    // The pointer extra must not be used after DeleteForm.
    child->SetMasterForm(extra);
    TORVOSEFormsHelper::DeleteForm(extra);
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Extra"), nullptr);
    EXPECT_EQ(child->MasterForm(), Main);

    // The equalizer's placement may be edited although it is pinned; the docked playlist's may
    // not, and null is refused without a crash.
    const std::pair<TPYXForm*, bool> placement[] = {{list, false}, {eq, true}, {nullptr, false}};
    for (const auto& [form, editable] : placement)
        EXPECT_EQ(TORVOSEFormsHelper::CanEditPlacement(form), editable);
    // The answer must stay the same with the playlist's name in lower case.
    list->SetName(u"playlistframe");
    EXPECT_FALSE(TORVOSEFormsHelper::CanEditPlacement(list));
}

TEST_F(ORVOSEEditingTest, LayoutItemsGoInsideOrWrapTheirTarget)
{
    TPYXLayoutCustomItem* body = Item(u"Body");
    struct TCase {
        const char* What;
        TObject* Target;
        bool Inside;
        bool Allowed;
    };
    // Inside makes the new item a child of the target, so the target must accept children; a dock
    // site and a control do not. Beside wraps the target in a new parent, which needs an existing
    // parent to insert into, and the root has none.
    const TCase cases[] = {
        {"an item with a parent, beside", body, false, true},
        {"an item, inside", body, true, true},
        {"the root, inside", Main, true, true},
        {"the root, beside", Main->Layout(), false, false},
        {"a dock site", Item(u"EqSite"), true, false},
        {"a control", FindSkinControl(u"Body", u"Play"), true, false},
        {"nothing", nullptr, true, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TORVOSELayoutHelper::CanAdd(c.Target, likContainer, c.Inside), c.Allowed) << c.What;
    // A form stands for its root layout item, which is why Main itself could be passed as a target
    // above. A layout item stands for itself.
    EXPECT_EQ(TORVOSELayoutHelper::ResolveLayoutItem(Main), Main->Layout());
    EXPECT_EQ(TORVOSELayoutHelper::ResolveLayoutItem(body), body);

    // The kind picks the class of the new item, and inside makes it a direct child of Body.
    TPYXLayoutCustomItem* texture = TORVOSELayoutHelper::AddItem(body, likTexture, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->ClassType(), TPYXLayoutTexture::StaticClass());
    EXPECT_EQ(texture->Parent(), body);

    // Beside: a plain item takes the target's place and alignment; Tabs
    // shares Body's alignment here, a level above it.
    Item(u"Tabs")->SetAlignment(body->Alignment());
    body->SetAlignmentLevel(1);
    // Without this check a level that was never taken over could go unnoticed, and the later
    // comparison with 1 would be hard to interpret.
    ASSERT_EQ(body->AlignmentLevel(), 1);
    // Copied before AddItem, which changes Body's own alignment to laClient.
    const TPYXLayoutAlignment alignment = body->Alignment();
    // The tree changes from root > Body to root > place > Body and group. The plain item takes
    // over Body's alignment and level, so the surrounding layout keeps its arrangement, while Body
    // fills what is left inside it.
    TPYXLayoutCustomItem* group = TORVOSELayoutHelper::AddItem(body, likTabbedGroup, false);
    ASSERT_NE(group, nullptr);
    TPYXLayoutCustomItem* place = group->Parent();
    EXPECT_EQ(place->ClassType(), TPYXLayoutItem::StaticClass());
    EXPECT_EQ(place->Parent(), Main->Layout());
    EXPECT_EQ(place->Alignment(), alignment);
    EXPECT_EQ(place->AlignmentLevel(), 1);
    EXPECT_EQ(body->Parent(), place);
    EXPECT_EQ(body->Alignment(), laClient);
    EXPECT_EQ(group->ClassType(), TPYXLayoutTabbedGroup::StaticClass());
    // AddItem refuses by itself with null, just as CanAdd did for this target.
    EXPECT_EQ(TORVOSELayoutHelper::AddItem(Item(u"EqSite"), likContainer, true), nullptr);

    TPYXScene* list = Scene(u"List");
    // The target is the texture made above, so the site ends up two levels below the plain item.
    // It is bound to List and fills its parent.
    TPYXLayoutDockSite* site = TORVOSELayoutHelper::AddDockSite(texture, list);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Parent(), texture);
    EXPECT_EQ(site->Form(), list);
    EXPECT_EQ(site->Alignment(), laClient);
}

TEST_F(ORVOSEEditingTest, TheEngineOpensProjectsAndOlderPackagesOnly)
{
    // The comparison covers order as well as content: three project formats come first, then two
    // package formats. Any other format left registered would fail it.
    const std::vector<TPYXSkinFormatClass> expected = {
        FormatClass<TORVOSEProjectFormatOVK3v1>(), FormatClass<TORVOSEProjectFormatOVK3v2>(),
        FormatClass<TORVOSEProjectFormatOVK3v3>(), FormatClass<TPYXSkinFormatOVKPv3>(),
        FormatClass<TPYXSkinFormatOVKPv2>()};
    EXPECT_EQ(SkinManager()->Formats().Items(), expected);
    EXPECT_EQ(DefaultSkinImageAlphaFormat(), iafOriginal);
    EXPECT_TRUE(SkinEngineManager()->Fonts()->KeepData());
}

TEST_F(ORVOSEEditingTest, DesktopTabsShowTheMasterFormsOnly)
{
    // The program's own forms are the masters; the skin's are custom.
    TPYXForm* player = New<TPYXForm>(nullptr, 0);
    player->SetName(u"PlayerMain");
    player->SetCaption(u"Player");
    TPYXForm* playlist = New<TPYXForm>(nullptr, 0);
    playlist->SetName(u"PlayerList");
    playlist->SetCaption(u"Playlist");
    auto* strip = New<TORVOSEDesktopTabs>(Host);
    TNUXTabsList* tabs = strip->Tabs();
    // A tab left from an earlier fill. FillDesktopTabs must clear it first, or the count would be
    // 3 instead of 2.
    tabs->AddTab(u"stale", nullptr);
    FillDesktopTabs(tabs);
    // Stops the test here on a wrong count, before tabs that might not exist are read. The tabs
    // follow the order in which the forms were created.
    ASSERT_EQ(tabs->Count(), 2);
    EXPECT_EQ(tabs->Items(0)->Control(), player);
    EXPECT_EQ(tabs->Items(0)->Caption(), u"Player");
    EXPECT_EQ(tabs->Items(1)->Control(), playlist);
    // The strip goes first, since its tabs still point at the two forms.
    Free(strip);
    Free(playlist);
    Free(player);
}

// Carries nothing but a provider class, which is what the repository searches by; Edit is a stub.
template <class P>
class TFakeProviderInfo : public TORVOSECustomProviderInfo {
public:
    bool Edit(TComponent*) const override { return false; }
    TClass ProviderClass() const override { return P::StaticClass(); }
};

TEST_F(ORVOSEEditingTest, TheRepositoryFindsAnInfoByItsExactProviderClass)
{
    // The repository stores the addresses it is given, and Find returns them, so the infos are
    // static and outlive it.
    static const TFakeProviderInfo<TPYXLayoutContainer> containers;
    static const TFakeProviderInfo<TPYXLayoutTexture> textures;
    TORVOSECustomProvidersRepository repository;
    repository.Register(&containers);
    repository.Register(&textures);
    // Registering the same info again must add nothing: three calls, two items.
    repository.Register(&containers);
    EXPECT_EQ(repository.Items().size(), 2u);
    EXPECT_EQ(repository.Find(TPYXLayoutTexture::StaticClass()), &textures);
    EXPECT_EQ(repository.Find(TPYXLayoutContainer::StaticClass()), &containers);
    EXPECT_EQ(repository.Find(TPYXLayoutItem::StaticClass()), nullptr);
    // A container is a texture, but no match for the textures' info.
    TORVOSECustomProvidersRepository only;
    // With the textures' info alone, a search that also accepted ancestor classes would find it
    // for a container; null proves that the match is exact.
    only.Register(&textures);
    EXPECT_EQ(only.Find(TPYXLayoutContainer::StaticClass()), nullptr);
}

} // namespace
} // namespace v3
