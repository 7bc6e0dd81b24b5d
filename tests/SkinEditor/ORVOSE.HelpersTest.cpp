/*
 * Checks the skin editor's helpers against small live scenes: drag and drop in the structure tree,
 * adding and grouping layout items, making and deleting forms, desktop tabs, skin formats and
 * unique names. Two fixtures serve the tests. The first builds a scene under a stand-alone owner
 * and mirrors it in a tree list, so a test finds nodes by object, calls a helper and reads parents
 * and order back from the scene. The second runs the engine's manager, which the tests on custom
 * forms need. In both, the units start before the first scene is made, and the runtime goes before
 * the base fixture is torn down.
 */
#include <gtest/gtest.h>

#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEditor/ORVOSE.StructureTree.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEditor/SkinOwnerRuntime.h"
#include "tests/support/TestEvents.h"

namespace {

// Main (owned by the runtime's owner): the containers A, B, C, D; A holds
// the button Play and the panel Panel; B holds the dock site Site.
class ORVOSEHelpersTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The units are started ahead of the host, the tree and the scene, which are all made
        // further down.
        StartUnits({&NUXObjectLinksUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit, &PYXSkinsUnit});
        MakeHost(300, 400);
        Tree = New<TNUXTreeList>(Host);
        Tree->SetParent(Host);
        Tree->Columns()->Add(u"Name");
        Runtime = std::make_unique<TSkinOwnerRuntime>();
        Main = New<TPYXScene>(Runtime->FOwner, 0);
        Main->SetName(u"Main");
        // The containers get no owner, just a parent, so a search through an owner's components
        // would miss them. The unique name test relies on that with C.
        for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
            auto* item = New<TPYXLayoutContainer>(nullptr);
            item->SetName(name);
            item->SetParent(Main->Layout());
            // The index in Items is also the container's starting place among its siblings: A is 0
            // and D is 3.
            Items.push_back(item);
        }
        Play = New<TPYXButton>(Main);
        Play->SetName(u"Play");
        Play->SetParent(Items[0]);
        Panel = New<TPYXPanel>(Main);
        Panel->SetName(u"Panel");
        Panel->SetParent(Items[0]);
        Site = New<TPYXLayoutDockSite>(nullptr);
        Site->SetName(u"Site");
        Site->SetParent(Items[1]);
        // Comes last, because the tree has to show the finished scene, with Play, Panel and Site
        // in place.
        Rebuild();
    }
    void TearDown() override
    {
        // Main hangs on the runtime's owner, so the runtime goes first, in the reverse order of
        // SetUp.
        Runtime.reset();
        TNUXUITest::TearDown();
    }
    // The nodes mirror the scene as it is at this call. A test that has moved something calls this
    // again before it looks up nodes for the next move.
    void Rebuild() { TORVOSEStructureBuilder(Tree, {dotLayoutItem, dotControl}).Build(Main, nullptr); }
    // Finds a node by the object it stands for. The search has to go below the top level, since
    // Play and Site sit inside containers.
    TNUXTreeListNode* NodeOf(TObject* AObject) { return Tree->RootNode()->Find(AObject, true); }

    // Owns the runtime whose owner holds Main. The raw pointers below do not free what they point
    // to.
    std::unique_ptr<TSkinOwnerRuntime> Runtime;
    TNUXTreeList* Tree = nullptr;
    TPYXScene* Main = nullptr;
    std::vector<TPYXLayoutContainer*> Items;
    TPYXButton* Play = nullptr;
    TPYXPanel* Panel = nullptr;
    TPYXLayoutDockSite* Site = nullptr;
};

TEST_F(ORVOSEHelpersTest, WhichDropsAreAllowed)
{
    // Source is the object being dragged and Target the one it is dropped on; Mode says whether it
    // lands before, after or inside the target.
    struct {
        TObject* Source;
        TObject* Target;
        TNUXTreeListDropTargetInsertMode Mode;
        bool Allowed;
    } cases[] = {
        {Play, Items[1], dtimBefore, false},  // a control before a layout item
        {Play, Items[1], dtimInto, true},     // into another container
        {Play, Panel, dtimInto, true},        // into a panel
        {Play, Panel, dtimAfter, true},       // reordered among its siblings
        {Panel, Panel, dtimInto, false},      // into itself
        {Items[0], Items[2], dtimAfter, true},
        {Items[0], Site, dtimInto, false},    // nothing into a dock site
        {Items[1], Site, dtimBefore, false},  // into its own descendant's parent: itself
        {Items[0], Play, dtimBefore, false},  // a layout item before a control
        {Items[0], Main, dtimInto, true},     // the form stands for its root layout
    };
    // The tree is not rebuilt between rows, so the rows count on CanChangeOrder giving an answer
    // without moving anything.
    for (const auto& c : cases)
        EXPECT_EQ(TORVOSEDragDropHelper::CanChangeOrder(NodeOf(c.Source), NodeOf(c.Target), c.Mode), c.Allowed)
            << StringToUtf8(ORVOSEDisplayName(static_cast<TComponent*>(c.Source))) << " -> "
            << StringToUtf8(ORVOSEDisplayName(static_cast<TComponent*>(c.Target))) << " " << Integer(c.Mode);
}

TEST_F(ORVOSEHelpersTest, MovingTheFirstOfFourSiblings)
{
    // Taking A out first shifts the others down: B 0, C 1, D 2. After C is then 2, before C is 1,
    // and a drop into the form appends at 3.
    struct {
        TNUXTreeListDropTargetInsertMode Mode;
        TObject* Target;
        Integer Index;
    } cases[] = {{dtimAfter, Items[2], 2}, {dtimBefore, Items[2], 1}, {dtimInto, Main, 3}};
    for (const auto& c : cases) {
        TPYXLayoutContainer* first = Items[0];
        // Undoes the previous row's move. After the first row the order is B, C, A, D, and putting
        // A back at 0 restores A, B, C, D.
        first->SetZOrder(0);
        Rebuild();
        TORVOSEDragDropHelper::ChangeOrder(NodeOf(first), NodeOf(c.Target), c.Mode);
        EXPECT_EQ(first->ZOrder(), c.Index) << Integer(c.Mode);
        // The drop into Main must also end up in the root layout, as the form itself is not a
        // layout item.
        EXPECT_EQ(first->Parent(), Main->Layout());
    }
    // Moving towards the front shifts nothing ahead of the target, so before 0 gives 0 and after 0
    // gives 1. A drop after one's own place 1 stays at 1, because the gap left behind closes.
    EXPECT_EQ(TORVOSEDragDropHelper::NewZOrder(3, 2, 0, dtimBefore), 0);
    EXPECT_EQ(TORVOSEDragDropHelper::NewZOrder(3, 2, 0, dtimAfter), 1);
    EXPECT_EQ(TORVOSEDragDropHelper::NewZOrder(3, 1, 1, dtimAfter), 1);
}

TEST_F(ORVOSEHelpersTest, ControlsMoveIntoOtherContainers)
{
    TORVOSEDragDropHelper::ChangeOrder(NodeOf(Play), NodeOf(Panel), dtimInto);
    EXPECT_EQ(Play->Parent(), Panel);
    // The old nodes still show Play under A, so the tree is brought up to date before the second
    // move.
    Rebuild();
    TORVOSEDragDropHelper::ChangeOrder(NodeOf(Play), NodeOf(Items[3]), dtimInto);
    EXPECT_EQ(Play->Parent(), Items[3]);
}

TEST_F(ORVOSEHelpersTest, NewItemsDockSitesAndGroups)
{
    // A refused target gives false or a null pointer, not an exception, so a caller has to check
    // the result of AddNewItem.
    EXPECT_FALSE(TORVOSELayoutHelper::CanAddNewItem(Site, litContainer));
    EXPECT_EQ(TORVOSELayoutHelper::AddNewItem(Site, litTexture), nullptr);
    EXPECT_EQ(TORVOSELayoutHelper::AddNewItem(Play, litTexture), nullptr) << "a control is no target";
    // A form as target stands for its root layout. No item is called Container yet, so the name
    // comes without a number.
    TPYXLayoutCustomItem* added = TORVOSELayoutHelper::AddNewItem(Main, litContainer);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Parent(), Main->Layout());
    EXPECT_EQ(added->Name(), u"Container");
    // Names are unique across the scene and not just within one parent: this item goes into C, yet
    // the Container under the root already takes the plain name.
    EXPECT_EQ(TORVOSELayoutHelper::AddNewItem(Items[2], litContainer)->Name(), u"Container1");

    auto* playlist = New<TPYXScene>(Runtime->FOwner, 0);
    TPYXLayoutCustomItem* site = TORVOSELayoutHelper::AddDockSite(Items[3], playlist);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Alignment(), laClient);
    EXPECT_EQ(static_cast<TPYXLayoutDockSite*>(site)->Control(), playlist);
    EXPECT_EQ(site->Name(), u"DockSite");

    EXPECT_FALSE(TORVOSELayoutHelper::CanGroup(Main)) << "the root layout has no parent";
    // Set to something other than laClient, so that the checks below can tell the group's
    // alignment from the one its content gets.
    Items[2]->SetAlignment(laLeft);
    // The group steps into C's place: it takes over parent, position 2 and alignment, and C moves
    // inside and fills it. The layout around C therefore keeps its shape.
    TPYXLayoutCustomItem* group = TORVOSELayoutHelper::Group(Items[2]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Parent(), Main->Layout());
    EXPECT_EQ(group->ZOrder(), 2);
    EXPECT_EQ(group->Alignment(), laLeft);
    EXPECT_EQ(Items[2]->Parent(), group);
    EXPECT_EQ(Items[2]->Alignment(), laClient);
    EXPECT_EQ(group->Name(), u"Item");
}

TEST_F(ORVOSEHelpersTest, DeletedFormsHandTheirChildrenToTheirMaster)
{
    auto* middle = New<TPYXScene>(Runtime->FOwner, 0);
    auto* child1 = New<TPYXScene>(Runtime->FOwner, 0);
    auto* child2 = New<TPYXScene>(Runtime->FOwner, 0);
    middle->SetMasterForm(Main);
    child1->SetMasterForm(middle);
    child2->SetMasterForm(middle);
    // The pointer middle is not used after this call. Main ends with two children, which shows
    // that middle has left the list as well as that both children have joined it.
    TORVOSEFormsHelper::DeleteForm(middle);
    EXPECT_EQ(child1->MasterForm(), Main);
    EXPECT_EQ(child2->MasterForm(), Main);
    EXPECT_EQ(Main->Children().size(), 2u);
}

TEST_F(ORVOSEHelpersTest, DesktopTabsListTheMasterFormsOnly)
{
    auto* custom = New<TPYXScene>(Runtime->FOwner, 0);
    custom->SetIsCustomForm(true);
    Main->SetCaption(u"Main window");
    auto* tabs = New<TORVOSEDesktopTabs>(Host);
    // A leftover tab, to show that filling the tabs replaces the old ones. With it kept, the count
    // below would be 2.
    tabs->Tabs()->Add(u"stale", nullptr);
    TORVOSEHelper::PopulateDesktopTabs(tabs, {Main, custom});
    ASSERT_EQ(tabs->Tabs()->Count(), 1);
    EXPECT_EQ(tabs->Tabs()->Items(0)->Caption(), u"Main window");
    // Data carries the scene itself, which lets a chosen tab lead back to its form.
    EXPECT_EQ(tabs->Tabs()->Items(0)->Data(), Main);
}

TEST_F(ORVOSEHelpersTest, AdjustsToTextures)
{
    EXPECT_FALSE(TORVOSEAdjustToTextureHelper::CanAdjustToTexture(Play)) << "no texture yet";
    EXPECT_FALSE(TORVOSEAdjustToTextureHelper::CanAdjustToTexture(Items[0]));
    EXPECT_FALSE(TORVOSEAdjustToTextureHelper::CanAdjustToTexture(Main));
}

TEST_F(ORVOSEHelpersTest, EngineOpensProjectsAndOldPackagesOnly)
{
    TORVOSEHelper::ConfigureSkinEngine();
    TPYXSkinFormatList* formats = SkinManager()->Formats();
    // Find hands the matching class back through this variable; the test looks just at whether
    // there was a match.
    TPYXSkinFormatClass format = nullptr;
    for (Byte version : {1, 2, 3, 4})
        EXPECT_TRUE(formats->Find(TPYXSkinHeader::Create("OVKJ", version), format)) << Integer(version);
    for (Byte version : {2, 3})
        EXPECT_TRUE(formats->Find(TPYXSkinHeader::Create("OVKP", version), format)) << Integer(version);
    EXPECT_FALSE(formats->Find(TPYXSkinHeader::Create("OVK4", 0), format)) << "built packages";
    EXPECT_FALSE(formats->Find(TPYXSkinHeader::Create("OVK3", 6), format));
}

TEST_F(ORVOSEHelpersTest, NewNamesAvoidEveryNameOfTheRunningSkin)
{
    // A loaded control belongs to no component: only its container knows it.
    auto* loaded = New<TPYXButton>(nullptr);
    loaded->SetName(u"Button");
    loaded->SetParent(Items[2]);
    // The names in use come from different places: Button, C and Site are items without an owner,
    // Play is a component and Main is the form. Case does not count, so site clashes with Site,
    // but the answer keeps the spelling asked for. Free is unused and comes back unchanged.
    struct {
        const char16_t* Base;
        const char16_t* Name;
    } cases[] = {
        {u"Button", u"Button1"}, {u"Play", u"Play1"}, {u"Main", u"Main1"},
        {u"C", u"C1"},           {u"site", u"site1"}, {u"Free", u"Free"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ORVOSEGetUniqueName(c.Base), c.Name) << StringToUtf8(c.Base);
    // Given an object, the name is built from its class and not from its present name Play. Button
    // is taken by the loaded control, hence the 1.
    EXPECT_EQ(ORVOSEGetUniqueName(Play), u"Button1") << "the class name less its prefix";
    EXPECT_EQ(ORVOSEGetUniqueName(Items[0]), u"Container");
}

// The skin engine's manager runs the skin, as in the editor: its main scene
// and custom forms.
class ORVOSEHelpersManagerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXObjectLinksUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit,
                    &PYXSkinsUnit, &PYXManagerUnit});
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        // The helpers are called without a runtime argument, so the one to work with is registered
        // here.
        SetORVOSESkinRuntime(Runtime.get());
        Main = New<TPYXMainScene>(SkinEngineManager(), 0);
        Main->SetName(u"ORVOMainForm");
    }
    void TearDown() override
    {
        // Custom forms may still have Main as their master, so the manager is cleared before Main
        // is freed. The registered pointer is then reset before the runtime it names is destroyed,
        // so it never dangles.
        SkinEngineManager()->Clear();
        Free(Main);
        SetORVOSESkinRuntime(nullptr);
        Runtime.reset();
        TNUXUITest::TearDown();
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TPYXMainScene* Main = nullptr;
};

TEST_F(ORVOSEHelpersManagerTest, ANewFormIsAVisibleCustomChildOfTheMainFormWithAClientContainer)
{
    TPYXScene* form = TORVOSEFormsHelper::CreateForm(u"Lyrics");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsCustomForm());
    EXPECT_EQ(form->Name(), u"Lyrics");
    EXPECT_EQ(form->MasterForm(), Main);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Lyrics"), form);
    TPYXLayoutCustomItem* client = nullptr;
    // An assertion that stops the test, because the lines below use client, which stays null when
    // nothing is found. The container's name is the form's name with Client added.
    ASSERT_TRUE(form->Layout()->Find(u"LyricsClient", client));
    EXPECT_NE(dynamic_cast<TPYXLayoutContainer*>(client), nullptr);
    EXPECT_EQ(client->Alignment(), laClient);
    EXPECT_EQ(client->Parent(), form->Layout());
    EXPECT_EQ(ORVOSEGetUniqueName(u"Lyrics"), u"Lyrics1") << "custom forms belong to no component";
    EXPECT_EQ(ORVOSEGetUniqueName(u"LyricsClient"), u"LyricsClient1");
    EXPECT_EQ(ORVOSEGetUniqueName(u"ORVOMainForm"), u"ORVOMainForm1");
}

TEST_F(ORVOSEHelpersManagerTest, TheDockSiteMenuListsCustomFormsThatAreNeitherPinnedNorDocked)
{
    TPYXScene* free = SkinEngineManager()->AddCustomForm(u"Free");
    TPYXScene* docked = SkinEngineManager()->AddCustomForm(u"Docked");
    TPYXScene* pinned = SkinEngineManager()->AddCustomForm(u"Pinned");
    TPYXScene* second = SkinEngineManager()->AddCustomForm(u"Second");
    // All four share one master, so being pinned or docked is what sets them apart.
    for (TPYXScene* form : {free, docked, pinned, second})
        form->SetMasterForm(Main);
    pinned->Placement()->PinnedToMaster()->SetPinned(true);
    // The menu check would prove nothing about pinned forms if the pinning had not taken effect,
    // so this is settled first.
    ASSERT_TRUE(pinned->Placement()->PinnedToMaster()->Active());
    TORVOSELayoutHelper::AddDockSite(Main, docked);
    EXPECT_TRUE(TORVOSEFormsHelper::HasDockSiteFor(docked));
    EXPECT_FALSE(TORVOSEFormsHelper::HasDockSiteFor(free));

    TPYXObjectPtr<TMenuItem> menu(New<TMenuItem>(nullptr));
    // A leftover entry that the build has to remove.
    menu->Add(New<TMenuItem>(menu.get()));
    TEventCounter clicked;
    // The handler passed here is attached to the built items. Each item's Tag holds its form's
    // pointer as an integer, so a handler can get from Sender to the form.
    TORVOSEFormsHelper::BuildCreateDockSiteMenu(menu.get(), clicked.Event());
    ASSERT_EQ(menu->Count(), 2) << "the stale item is gone; the main form is no custom form";
    EXPECT_EQ(menu->Items(0)->Caption(), u"Free");
    EXPECT_EQ(menu->Items(0)->Tag(), NativeInt(free));
    EXPECT_EQ(menu->Items(1)->Caption(), u"Second");
    menu->Items(1)->Click();
    EXPECT_EQ(clicked.Count, 1);
    EXPECT_EQ(clicked.Sender, menu->Items(1));
}

TEST_F(ORVOSEHelpersManagerTest, TheEngineKeepsTheFontsData)
{
    // Switched off first, so that the check shows the call turning it on, whatever the default is.
    SkinEngineManager()->SkinFonts()->StoreFontsData = false;
    TORVOSEHelper::ConfigureSkinEngine();
    EXPECT_TRUE(SkinEngineManager()->SkinFonts()->StoreFontsData);
}

} // namespace
