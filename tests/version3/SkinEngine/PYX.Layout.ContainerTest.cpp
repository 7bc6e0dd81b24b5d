// The concrete layout items: textures and their frame, containers with
// their controls XML, configuration and binding services, tabbed groups
// that always show one page, and dock sites that follow the form docked in
// them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Units.h"
#include "platform/vcl/Docking.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.LayoutItemsTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {

// Enough of a design desktop for the skin engine to know it is designing.
class TPYXTestDesignDesktop : public TNUXUnknownObject, public virtual IPYXDesignDesktop {
    DECLARE_CLASS(TPYXTestDesignDesktop, TNUXUnknownObject)
public:
    // The tests need the desktop's presence and nothing from it, so it has no container to offer
    // and realign requests end here.
    TWinControl* GetContainer() override { return nullptr; }
    void RealignContainer(TObject*) override {}
};
IMPLEMENT_CLASS(TPYXTestDesignDesktop, [](TClassBuilder<TPYXTestDesignDesktop>& c) {
    c.Implements<IPYXDesignDesktop>();
})

namespace {

// Builds a 32-bit strip of frames AWidth wide, side by side; column x takes colour x / AWidth.
// With AWidth 20 and two colours, columns 0 to 19 get the first and 20 to 39 the second. TRGBQuad
// starts with blue, so {0, 0, 255, 255} is opaque red. The caller owns the bitmap.
TOwned<TBitmap> Picture(Integer AWidth, Integer AHeight, const std::vector<TRGBQuad>& AFrames)
{
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(AWidth * Integer(AFrames.size()), AHeight);
    for (Integer y = 0; y < AHeight; ++y) {
        auto* row = static_cast<TRGBQuad*>(picture->ScanLine(y));
        for (Integer x = 0; x < picture->Width(); ++x)
            row[x] = AFrames[size_t(x / AWidth)];
    }
    return picture;
}

// Base of the fixtures below: a host with a layout, a fake data provider for bindings, and helpers
// that put items and controls into that layout.
class PYXLayoutItemsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        // The units come up before the host and the provider are made, and TearDown stops them
        // after both are gone.
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit});
        // Loading a controls node creates controls from a class name, so the test control has to
        // be registered under its own.
        RegisterClass(TPYXItemsTestControl::StaticClass());
        Host = std::make_unique<TPYXTestHost>(TRect{100, 100, 400, 300});
        Provider = New<TFakeProvider>(nullptr);
    }
    void TearDown() override
    {
        // The host goes before the provider, because items in its layout may still hold links to
        // that provider.
        Host.reset();
        Free(Provider);
        UnRegisterClass(TPYXItemsTestControl::StaticClass());
        TFormsTest::TearDown();
        StopUnits();
    }

    // Name and alignment are set before the parent, so the item enters the layout already
    // configured. Without a parent given, it goes straight into the host's layout.
    template <class T>
    T* AddItem(const UnicodeString& AName, TPYXLayoutAlignment AAlignment = laClient,
               TPYXLayoutCustomItem* AParent = nullptr)
    {
        T* item = New<T>();
        item->SetName(AName);
        item->SetAlignment(AAlignment);
        item->SetParent(AParent ? AParent : Host->Layout());
        return item;
    }
    // AOwner is the component owner and is independent of the container the control is placed in;
    // the shared control below is owned by the scene yet sits in a panel.
    TPYXItemsTestControl* AddControl(TPYXLayoutContainer* AContainer, const UnicodeString& AName,
                                     TComponent* AOwner = nullptr)
    {
        auto* control = New<TPYXItemsTestControl>(AOwner);
        control->SetName(AName);
        Host->Place(control, AContainer, {0, 0, 10, 10});
        return control;
    }

    // Held by pointer because it can be built only after SetUp has started the units, and must go
    // before TearDown stops them.
    std::unique_ptr<TPYXTestHost> Host;
    TFakeProvider* Provider = nullptr;
};

// --- Textures -------------------------------------------------------------------------------

TEST_F(PYXLayoutItemsTest, ATexturesMinimalSizeIsAtLeastItsFrameAndOnlyStoredBeyondIt)
{
    // Each axis reports the larger of the size asked for and the 40 x 30 frame: {50, 10} gives
    // {50, 30}. One axis beyond the frame is enough for the size to be stored.
    struct {
        TSize Minimal;
        TSize Reported;
        bool Stored;
    } cases[] = {
        {{0, 0}, {40, 30}, false},
        {{10, 5}, {40, 30}, false},
        {{40, 30}, {40, 30}, false},
        {{50, 10}, {50, 30}, true},
        {{0, 60}, {40, 60}, true},
    };
    auto* texture = AddItem<TPYXLayoutTexture>(u"Back");
    texture->Texture()->LoadFromBitmap(Picture(40, 30, {{0, 0, 255, 255}}).get());
    for (const auto& c : cases) {
        // The same texture serves all cases, so each size must replace the last: {0, 60} reports a
        // width of 40 again after the 50 before it.
        texture->SetSizeMinimal(c.Minimal);
        EXPECT_EQ(texture->GetSizeMinimal(), c.Reported) << c.Minimal.cx << "," << c.Minimal.cy;
        EXPECT_EQ(texture->IsSizeMinimalStored(), c.Stored) << c.Minimal.cx << "," << c.Minimal.cy;
    }
}

TEST_F(PYXLayoutItemsTest, TheStatePinPicksTheFrameDrawnAndVisibilityHidesTheTexture)
{
    auto* texture = AddItem<TPYXLayoutTexture>(u"Back");
    // Frame 0 red, frame 1 green; shown until the pin says otherwise.
    texture->Texture()->LoadFromBitmap(Picture(20, 20, {{0, 0, 255, 255}, {0, 255, 0, 255}}).get());
    // The 40 x 20 picture now counts as two frames of 20 x 20, so the item draws one half of it at
    // a time.
    texture->Texture()->SetFrameCount(2);
    texture->Bindings()->LinkAdd(Provider, u"State", u"State");
    Host->Realign();

    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(40, 40);
    // A change of content asks the scene for a new layout first.
    const auto green = [&] {
        // Pixel 5,5 lies inside the 20 x 20 frame and its green channel tells the frames apart: 0
        // for red, 255 for green. The canvas is kept between calls, so the second frame has to
        // paint over the first.
        Host->Realign();
        Host->Layout()->Paint(canvas->Canvas());
        return static_cast<TRGBQuad*>(canvas->ScanLine(5))[5].rgbGreen;
    };
    EXPECT_EQ(green(), 0);
    Provider->State->Value = 1;
    // Notify names the provider's data that changed and brings the new value to the linked pin.
    Provider->Notify(u"State");
    EXPECT_EQ(texture->TextureState(), 1);
    EXPECT_EQ(green(), 255);

    texture->Bindings()->LinkAdd(Provider, u"Visible", u"Visibility");
    // The link takes effect at once: the texture is hidden before any Notify for this data.
    EXPECT_FALSE(texture->Visible());
    Provider->Visible->Value = true;
    Provider->Notify(u"Visible");
    EXPECT_TRUE(texture->Visible());
    Provider->Visible->Value = false;
    Provider->Notify(u"Visible");
    EXPECT_FALSE(texture->Visible());
}

TEST_F(PYXLayoutItemsTest, OnlyAMaskedTextureStopsTheHitTestAtItself)
{
    auto* texture = AddItem<TPYXLayoutTexture>(u"Back");
    texture->Texture()->LoadFromBitmap(Picture(20, 20, {{0, 0, 255, 255}}).get());
    Host->Realign();
    TPYXHitTestInfo info;
    info.Point = {5, 5};
    // Opaque: the item is passed through to whatever lies inside.
    EXPECT_FALSE(Host->Layout()->HitTest(info));
    texture->Texture()->SetHitTestMaskMode(htmMask);
    // The structure carries the point in and the hit object out, so it is cleared to keep the
    // first test's result out of the second.
    info = {};
    info.Point = {5, 5};
    EXPECT_TRUE(Host->Layout()->HitTest(info));
    EXPECT_EQ(info.HitObject, texture);
}

// --- Containers -----------------------------------------------------------------------------

TEST_F(PYXLayoutItemsTest, TheControlsNodeNamesClassesAndLinksSharedControls)
{
    auto* panel = AddItem<TPYXLayoutContainer>(u"Panel");
    // The control's destructor sets this flag, which is how the test later sees that loading
    // really freed the old control.
    bool playFreed = false;
    AddControl(panel, u"Play")->Freed = &playFreed;
    // Owned by the scene but not shared: no link reaches it.
    New<TPYXItemsTestControl>(Host->Scene())->SetName(u"Solo");
    // A shared control lives with the scene, not with a container.
    TPYXItemsTestControl* shared = AddControl(panel, u"Playlist", Host->Scene());
    // The shared style is what makes saving write a link to the control in place of its class.
    shared->MakeShared();

    TPYXSchema schema;
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("layout");
    Host->Layout()->SchemaSave(root, &schema);
    // The panel is the one item in the layout, so its node is the first under "items".
    TNUXXMLNode* controls = root->FindNode("items")->Nodes(0)->FindNode("controls");
    ASSERT_NE(controls, nullptr);
    // Play and Playlist, in the order they were placed. Solo sits in no container and so leaves no
    // node here.
    ASSERT_EQ(controls->Count(), 2);
    EXPECT_EQ(controls->Nodes(0)->Attributes()->GetValue("class"), u"ItemsTestControl");
    EXPECT_EQ(controls->Nodes(0)->Attributes()->GetValue("name"), u"Play");
    TNUXXMLAttribute* attribute;
    EXPECT_FALSE(controls->Nodes(1)->Attributes()->Find("class", attribute));
    EXPECT_EQ(controls->Nodes(1)->Attributes()->GetValue("link"), u"Playlist");
    // Links that name nothing shared, and classes that are no controls, are
    // skipped; the nodes after them still load.
    struct {
        const char* Attribute;
        const char16_t* Value;
    } skipped[] = {{"link", u"NoSuchControl"}, {"link", u"Solo"}, {"class", u"LayoutContainer"}, {"class", u""}};
    // With these four and Stop the node holds seven entries, of which Play, Playlist and Stop
    // should yield controls.
    for (const auto& s : skipped) {
        TNUXXMLNode* node = controls->Add("control");
        node->Attributes()->Add(s.Attribute, UnicodeString(s.Value));
    }
    TNUXXMLNode* last = controls->Add("control");
    last->Attributes()->Add("class", UnicodeString(u"ItemsTestControl"));
    last->Attributes()->Add("name", UnicodeString(u"Stop"));

    // Loading again frees the ordinary controls and detaches the shared one
    // before the stored ones come.
    Host->Layout()->SchemaLoad(root, &schema);
    EXPECT_TRUE(playFreed);
    // Loading builds the items anew, so the container is fetched from the layout again and the old
    // panel pointer is not used past this point.
    auto* loaded = static_cast<TPYXLayoutContainer*>(Host->Layout()->GetItem(0));
    ASSERT_EQ(loaded->ControlCount(), 3);
    EXPECT_EQ(loaded->GetControl(0)->Name(), u"Play");
    EXPECT_EQ(loaded->GetControl(0)->ClassType(), TPYXItemsTestControl::StaticClass());
    // The link must lead back to the very same object, not to a new control of that name.
    EXPECT_EQ(loaded->GetControl(1), shared);
    EXPECT_EQ(shared->Container(), loaded);
    EXPECT_EQ(loaded->GetControl(2)->Name(), u"Stop");
}

TEST_F(PYXLayoutItemsTest, SizeStoredAndVisibleUnlessTheVisibilityIsAutomatic)
{
    auto* group = AddItem<TPYXLayoutTabbedGroup>(u"Tabs", laTop);
    // Visibility is automatic for a container that hides by itself and for a page of a tabbed
    // group, as the group decides which page shows.
    struct {
        const char16_t* Name;
        bool AutoHide;
        bool InGroup;
        bool Automatic;
    } cases[] = {
        {u"Plain", false, false, false},
        {u"Hiding", true, false, true},
        {u"Page", false, true, true},
    };
    TOwned<TNUXIniFile> ini(New<TNUXIniFile>());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name, c.Name + std::char_traits<char16_t>::length(c.Name)));
        auto* container = AddItem<TPYXLayoutContainer>(c.Name, laTop, c.InGroup ? group : nullptr);
        container->SetAutoHide(c.AutoHide);
        EXPECT_EQ(container->IsVisibilityAutomatic(true), c.Automatic);
        container->SetInitialVisible(false);
        ini->WriteString(u"S", u"SizeStored", u"30,40");
        // The ini is reused for all cases; with this key gone, ConfigLoad has to fall back on the
        // initial visibility set above.
        ini->DeleteKey(u"S", u"Visible");
        // Where visibility is automatic, loading must leave it as it was, so the present state is
        // what the check below expects.
        const bool visibleBefore = container->Visible();
        container->ConfigLoad(ini.get(), u"S");
        EXPECT_EQ(container->StoredSize(), (TSize{30, 40}));
        // Without a "Visible" key the initial visibility holds.
        EXPECT_EQ(container->Visible(), c.Automatic ? visibleBefore : false);

        // A fresh ini, so that the keys found in it can come only from this ConfigSave.
        TOwned<TNUXIniFile> saved(New<TNUXIniFile>());
        container->ConfigSave(saved.get(), u"S");
        EXPECT_EQ(saved->ExistsKey(u"S", u"Visible"), !c.Automatic);
        EXPECT_EQ(saved->ReadString(u"S", u"SizeStored", {}), u"30,40");
        // An empty size means nothing is stored, and the key must then be left out altogether.
        container->SetStoredSize({});
        TOwned<TNUXIniFile> empty(New<TNUXIniFile>());
        container->ConfigSave(empty.get(), u"S");
        EXPECT_FALSE(empty->ExistsKey(u"S", u"SizeStored"));
    }
    // Index 0 is the group, so index 1 is Plain, the first container placed directly in the
    // layout.
    auto* plain = static_cast<TPYXLayoutContainer*>(Host->Layout()->GetItem(1));
    // A stored "Visible" wins over the initial visibility, which is still false for this
    // container.
    ini->WriteString(u"S", u"Visible", u"1");
    plain->ConfigLoad(ini.get(), u"S");
    EXPECT_TRUE(plain->Visible());
}

TEST_F(PYXLayoutItemsTest, ControlsBindToAContainersVisibilityAndHover)
{
    auto* panel = AddItem<TPYXLayoutContainer>(u"Panel", laTop);
    auto* other = AddItem<TPYXLayoutContainer>(u"Other");
    TPYXItemsTestControl* control = AddControl(other, u"Shown");
    // Shown while the panel is hovered; the button toggles the panel.
    control->Bindings()->AddByName(u"Panel", u"IsActive", u"Visibility");
    TPYXItemsTestControl* toggle = AddControl(other, u"Toggle");
    toggle->Bindings()->AddByName(u"Panel", u"Visibility", u"Action");

    // The binding found the panel by its name, so the change reaches the control without any
    // Notify from the test.
    panel->SetIsActive(true);
    EXPECT_TRUE(control->Visible());
    panel->SetIsActive(false);
    EXPECT_FALSE(control->Visible());

    // The toggle sits in the other container, so it stays clickable in the test while the panel it
    // controls is hidden.
    toggle->Click();
    EXPECT_FALSE(panel->Visible());
    toggle->Click();
    EXPECT_TRUE(panel->Visible());
    void* service = nullptr;
    ASSERT_TRUE(panel->GetService(u"Visibility", IPYXBindingServiceDataBoolean::IID, &service));
    TComPtr<IPYXBindingServiceDataBoolean> visibility;
    // GetService hands out a reference; Attach takes it over without adding another, so the smart
    // pointer's release balances it.
    visibility.Attach(static_cast<IPYXBindingServiceDataBoolean*>(service));
    EXPECT_TRUE(visibility->DataGetAsBoolean());
}

// --- Tabbed groups --------------------------------------------------------------------------

class PYXTabbedGroupTest : public PYXLayoutItemsTest {
protected:
    // The pages are added in this order, which gives First, Second and Third the indices 0, 1 and
    // 2.
    void SetUp() override
    {
        PYXLayoutItemsTest::SetUp();
        Group = AddItem<TPYXLayoutTabbedGroup>(u"Tabs");
        for (const char16_t* name : {u"First", u"Second", u"Third"})
            AddItem<TPYXLayoutContainer>(name, laClient, Group);
    }
    // The pages shown, as a string of 0 and 1.
    std::string Shown() const
    {
        // Page 0 comes first in the string: "001" means that the third of three pages shows.
        std::string shown;
        for (Integer i = 0; i < Group->PageCount(); ++i)
            shown += Group->Page(i)->Visible() ? '1' : '0';
        return shown;
    }
    TPYXLayoutTabbedGroup* Group = nullptr;
};

TEST_F(PYXTabbedGroupTest, ExactlyOnePageShowsWhateverHappensToThePages)
{
    EXPECT_EQ(Group->ActivePageIndex(), 0);
    EXPECT_EQ(Shown(), "100");
    // Hiding the active page has no lasting effect, since the group would be left with no page
    // showing.
    Group->Page(0)->SetVisible(false);
    EXPECT_EQ(Shown(), "100");
    // Showing another page is a way to activate it, and the page shown before is hidden in turn.
    Group->Page(2)->SetVisible(true);
    EXPECT_EQ(Group->ActivePageIndex(), 2);
    EXPECT_EQ(Shown(), "001");
    // A page before the active one goes: the same page stays active.
    Free(Group->Page(0));
    // Third moves from index 2 to 1 as First goes, and the active index follows it.
    EXPECT_EQ(Group->ActivePageIndex(), 1);
    EXPECT_EQ(Group->Page(1)->Name(), u"Third");
    EXPECT_EQ(Shown(), "01");
    // The active page goes: page 0 shows, though it keeps its index.
    Free(Group->Page(1));
    EXPECT_EQ(Group->ActivePageIndex(), 0);
    EXPECT_EQ(Shown(), "1");
    Free(Group->Page(0));
    // With no pages left there is no active one, which the index reports as -1.
    EXPECT_EQ(Group->ActivePageIndex(), -1);
}

TEST_F(PYXTabbedGroupTest, ScrollingAndStoredNamesPickPagesWithinTheRange)
{
    // Positions are clamped to the page indices 0 to 2: 7 ends at 2 and -1 at 0.
    struct {
        Integer Position;
        Integer Active;
    } scrolls[] = {{1, 1}, {7, 2}, {-1, 0}};
    for (const auto& s : scrolls) {
        Group->ScrollInfoSet(s.Position);
        EXPECT_EQ(Group->ActivePageIndex(), s.Active) << s.Position;
    }
    Integer max, min, page, line, position;
    Group->Page(1)->SetVisible(true);
    Group->ScrollInfoGet(max, min, page, line, position);
    // The maximum is the page count, 3, one past the last index; page and line steps are 1 and the
    // position is the active index.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{3, 0, 1, 1, 1}));
    UnicodeString text;
    // As a data source the group gives the active page's name as text and its index as integer.
    Group->DataGetAsText(text);
    EXPECT_EQ(text, u"Second");
    EXPECT_EQ(Group->DataGetAsInteger(), 1);

    // Names match without regard to case. The unknown name comes while page 2 is active, so the
    // result 0 shows a fall back to the first page and not a page left as it was.
    struct {
        const char16_t* Stored;
        Integer Active;
    } names[] = {{u"third", 2}, {u"NoSuchPage", 0}, {u"SECOND", 1}};
    TOwned<TNUXIniFile> ini(New<TNUXIniFile>());
    for (const auto& n : names) {
        ini->WriteString(u"S", u"ActivePage", n.Stored);
        Group->ConfigLoad(ini.get(), u"S");
        EXPECT_EQ(Group->ActivePageIndex(), n.Active);
        EXPECT_EQ(Shown().find('1'), size_t(n.Active));
    }
    TOwned<TNUXIniFile> saved(New<TNUXIniFile>());
    Group->ConfigSave(saved.get(), u"S");
    // The page's own spelling is saved, not the "SECOND" it was loaded from.
    EXPECT_EQ(saved->ReadString(u"S", u"ActivePage", {}), u"Second");
    // Second is still the active page; once it hides by itself, the group no longer stores it as
    // the choice to restore.
    Group->Page(1)->SetAutoHide(true);
    TOwned<TNUXIniFile> none(New<TNUXIniFile>());
    Group->ConfigSave(none.get(), u"S");
    EXPECT_FALSE(none->ExistsKey(u"S", u"ActivePage"));
}

// --- Dock sites -----------------------------------------------------------------------------

class PYXDockSiteTest : public PYXLayoutItemsTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the site needs its host. The form has no owner, so
        // TearDown frees it.
        PYXLayoutItemsTest::SetUp();
        Site = AddItem<TPYXLayoutDockSite>(u"Site", laLeft);
        Form = New<TPYXDockableTestForm>(nullptr);
        Form->SetName(u"Equalizer");
        Form->SetBounds(600, 100, 80, 50);
        // Counts the host layout's change events; the tests compare it with a value taken just
        // before the step they look at.
        Host->Layout()->OnChanged = [this](TPYXLayout*) { ++LayoutChanges; };
    }
    void TearDown() override
    {
        // The form goes while the site and its layout still exist. The pointer is null here if the
        // test has already freed the form.
        Free(Form);
        SetDesignDesktop(nullptr);
        PYXLayoutItemsTest::TearDown();
    }
    // Docks and shows the form, then makes sure it has a window handle and handles what was
    // posted, so that the site's visibility has settled on return.
    void Dock()
    {
        Site->DockControl(Form);
        Form->Show();
        Form->HandleNeeded();
        PumpPending();
    }

    TPYXLayoutDockSite* Site = nullptr;
    TPYXDockableTestForm* Form = nullptr;
    Integer LayoutChanges = 0;
};

TEST_F(PYXDockSiteTest, TheSiteShowsWhileItsFormIsDockedAndShownOrPreviewed)
{
    EXPECT_FALSE(Site->Visible());
    // The name alone finds the form; the site is linked to it from here, but stays hidden until
    // the form is docked and shown.
    Site->SetControlName(u"Equalizer");
    EXPECT_EQ(Site->Form(), Form);
    EXPECT_EQ(Site->ControlName(), u"Equalizer");
    EXPECT_FALSE(Site->Visible());
    Site->BeginDockPreview();
    EXPECT_TRUE(Site->Visible());
    Site->EndDockPreview();
    EXPECT_FALSE(Site->Visible());

    Dock();
    EXPECT_TRUE(Form->IsDocked());
    EXPECT_TRUE(Site->Visible());
    // Hiding the form reaches the site through the form's own messages.
    Form->Hide();
    PumpPending();
    EXPECT_FALSE(Site->Visible());
    Form->Show();
    PumpPending();
    EXPECT_TRUE(Site->Visible());

    // The site takes the docked layout's limits and lays the form out.
    Host->Realign();
    // 60 x 40 is the minimal size of the container in the form's own layout, not a size set on the
    // site.
    EXPECT_EQ(Site->GetSizeMinimal(), (TSize{60, 40}));
    EXPECT_EQ(Form->BoundsRect(), Site->Bounds());
    TRect screen;
    Site->GetScreenBounds(screen);
    // The site's bounds are relative to the scene's client area, so its screen bounds are the same
    // rectangle moved by that area's origin.
    const TPoint origin = Host->Scene()->ClientToScreen({0, 0});
    EXPECT_EQ(screen, RectOffset(Site->Bounds(), origin.X, origin.Y));

    // A name that matches no form lets go of the present one and undocks it as well.
    Site->SetControlName(u"NoSuchForm");
    EXPECT_EQ(Site->Form(), nullptr);
    EXPECT_FALSE(Form->IsDocked());
}

TEST_F(PYXDockSiteTest, TheDockedLayoutsChangesReachTheHostUntilTheSiteLetsGo)
{
    Site->SetForm(Form);
    Dock();
    // Taken after docking, which may raise changes of its own.
    const Integer before = LayoutChanges;
    PostMessage(Form->Handle(), PYX_WM_LAYOUTCHANGED, 0, 0);
    PumpPending();
    EXPECT_GT(LayoutChanges, before);
    // The form's own handling runs first and still does once the site let
    // go of the form.
    Site->SetForm(nullptr);
    // Letting go may itself change the layout, so the count is taken anew; from here on it must
    // stay exactly the same.
    const Integer after = LayoutChanges;
    PostMessage(Form->Handle(), PYX_WM_LAYOUTCHANGED, 0, 0);
    PumpPending();
    EXPECT_EQ(LayoutChanges, after);
    // Perform runs the form's handler directly, so nothing needs pumping; the released site must
    // not react to it.
    Form->Perform(CM_VISIBLECHANGED, 0, 0);
    EXPECT_FALSE(Site->Visible());
}

TEST_F(PYXDockSiteTest, HitsAndPaintingGoThroughToTheDockedForm)
{
    Site->SetForm(Form);
    Dock();
    Host->Realign();
    // The docked scene lays its own layout out.
    Form->GetLayout()->Realign(Form->ClientRect());
    const TRect bounds = Site->Bounds();
    TPYXHitTestInfo info;
    // The button covers 5 to 25 across and 5 to 15 down inside the form, so 10,10 from the site's
    // corner falls on it.
    info.Point = {bounds.Left + 10, bounds.Top + 10};
    EXPECT_TRUE(Host->Layout()->HitTest(info));
    EXPECT_EQ(info.HitObject, Form->Button);
    info = {};
    // 50,30 is past the button but inside the 60 pixel wide container, so the hit is a layout item
    // of the docked form.
    info.Point = {bounds.Left + 50, bounds.Top + 30};
    Host->Layout()->HitTest(info);
    EXPECT_NE(dynamic_cast<TPYXLayoutCustomItem*>(info.HitObject), nullptr);
    // Parenthood reaches across the form's border: the site counts as a parent of an item in the
    // docked layout.
    EXPECT_TRUE(Site->IsParentOf(Form->Content, true));

    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(300, 200);
    Host->Realign();
    Host->Layout()->Paint(canvas->Canvas());
    EXPECT_EQ(Form->Paints, 1);
    // Five pixels in from the site's corner the form's red must show; five pixels past its right
    // edge nothing red may.
    const TRGBQuad inside = static_cast<TRGBQuad*>(canvas->ScanLine(bounds.Top + 5))[bounds.Left + 5];
    const TRGBQuad beside = static_cast<TRGBQuad*>(canvas->ScanLine(bounds.Top + 5))[bounds.Right + 5];
    EXPECT_EQ(inside.rgbRed, 255);
    EXPECT_EQ(beside.rgbRed, 0);
    // A preview does not paint the form.
    Site->BeginDockPreview();
    Host->Realign();
    Host->Layout()->Paint(canvas->Canvas());
    // The count from the first painting must not have grown.
    EXPECT_EQ(Form->Paints, 1);
}

TEST_F(PYXDockSiteTest, AFreedFormIsForgottenAndInTheDesignerTheSiteGoesAfterwards)
{
    // The second case reuses the site that survived the first, with a new form made for it.
    struct {
        bool Designing;
        bool SiteRemains;
    } cases[] = {{false, true}, {true, false}};
    TOwned<TPYXTestDesignDesktop> desktop(New<TPYXTestDesignDesktop>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Designing ? "designing" : "running");
        SetDesignDesktop(c.Designing ? desktop.get() : nullptr);
        if (!Site)
            Site = AddItem<TPYXLayoutDockSite>(u"Site", laLeft);
        if (!Form) {
            Form = New<TPYXDockableTestForm>(nullptr);
            Form->SetName(u"Equalizer");
        }
        Site->SetForm(Form);
        FreeAndNil(Form);
        // Still there while the form's notification loop runs.
        ASSERT_EQ(Host->Layout()->Count(), 1);
        EXPECT_EQ(Site->Form(), nullptr);
        PumpPending();
        EXPECT_EQ(Host->Layout()->Count(), c.SiteRemains ? 1 : 0);
        // The site is gone, so the fixture's pointer is cleared; a further case would then create
        // a new one.
        if (!c.SiteRemains)
            Site = nullptr;
    }
    // The desktop belongs to this test and goes at the end of its scope, so it is withdrawn first.
    SetDesignDesktop(nullptr);
}

} // namespace
} // namespace v3
