// The skin-engine manager on the headless desktop: skins loaded from their
// "Schema" document into live scenes, forms in master order, positions kept
// in memory across reloads, the notifications and their order, providers a
// skin may and may not make, saving, and the scene's own services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/win/MessageCore.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/Controls/NUX.FormsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.Scene.FormsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Providers.h"
#include "version3/SkinEngine/PYX.Scene.FloatArrow.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"
#include "version3/SkinEngine/PYX.Skins.v260.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {
namespace {

using v3test::SetFile;

// A program form (not made by the skin) that keeps the skin-engine codes
// it receives, but for its own size changes and visibility news.
class TProbeForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;
    // Codes are kept before the inherited handler runs, so they stand in order of arrival even if
    // that handler causes further messages.
    std::vector<WPARAM> Codes;
    std::vector<WPARAM> Activations;
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == PYX_WM_NOTIFY && Message.WParam != PYXNotifyVisibilityChanged &&
            Message.WParam != PYXNotifySettingsChanged)
            Codes.push_back(Message.WParam);
        if (Message.Msg == PYX_WM_APPACTIVATE)
            Activations.push_back(Message.WParam);
        TPYXForm::WndProc(Message);
    }
};

// A program form that notes, at each visibility notice it takes from its
// queue, the form named and what the skin's forms then show.
class TVisibilityProbe : public TPYXForm {
public:
    using TPYXForm::TPYXForm;
    struct TNotice {
        LPARAM Form;
        std::vector<bool> Shown; // of the skin's forms, in their order
    };
    std::vector<TNotice> Notices;
    void WndProc(TMessage& Message) override
    {
        // The forms are looked up when the notice is handled, not when it was posted. A notice
        // taken after an unload therefore finds an empty list, and Shown is empty too.
        if (Message.Msg == PYX_WM_NOTIFY && Message.WParam == PYXNotifyVisibilityChanged) {
            TNUXComponentList* forms = SkinEngineManager()->CustomForms();
            TNotice notice{Message.LParam, {}};
            for (Integer i = 0; i < forms->Count(); ++i)
                notice.Shown.push_back(static_cast<TPYXForm*>(forms->Items(i))->Visible());
            Notices.push_back(notice);
        }
        TPYXForm::WndProc(Message);
    }
};

// Designing a skin: the forms live on the desktop, not in a container.
class TDesignDesktop : public TNUXUnknownObject, public virtual IPYXDesignDesktop {
public:
    // The object is a local of the test that installs it. Such a test must call
    // SetDesignDesktop(nullptr) before the local goes out of scope, or the engine keeps a pointer
    // to a dead object.
    TWinControl* GetContainer() override { return nullptr; }
    void RealignContainer(TObject*) override {}
};

// The pieces are joined as they come, with no escaping, so callers pass well-formed markup.
// SchemaXml(FormXml("Main")) gives one form node inside forms and an empty providers node.
std::string SchemaXml(const std::string& AForms, const std::string& AProviders = {})
{
    return "<skin><forms>" + AForms + "</forms><providers>" + AProviders + "</providers></skin>";
}

// AProperties is raw property markup. With an empty AMaster the attribute is left out altogether,
// which is how a form without a master is declared.
std::string FormXml(const std::string& AName, const std::string& AMaster = {}, const std::string& AProperties = {})
{
    std::string node = "<form name=\"" + AName + "\"";
    if (!AMaster.empty())
        node += " master=\"" + AMaster + "\"";
    return node + "><properties>" + AProperties + "</properties></form>";
}

// Each test works on the one manager the units provide. Load replaces the running skin, and
// TearDown unloads whatever the test left before it frees the probe.
class PYXManagerTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        // The units have to run before SkinEngineManager() is asked for the manager below. Manager
        // is a plain pointer that the fixture never frees.
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit,
                    &PYXBindingUnit, &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit});
        // Both findable by name, as a program registers its classes: the
        // loader must still make only the provider.
        RegisterClass(TPYXProviderSystemTime::StaticClass());
        RegisterClass(TPYXScene::StaticClass());
        Manager = SkinEngineManager();
    }
    void TearDown() override
    {
        // The designer goes first, so that the unload below runs in the normal mode whatever the
        // test did.
        SetDesignDesktop(nullptr);
        // Some tests have already unloaded their skin, so this must also work with nothing loaded.
        // The probe is still alive here and receives the notices of the unload.
        Manager->UnloadSkin();
        // Probe is still null in tests that never called MakeProbe.
        Free(Probe);
        UnRegisterClass(TPYXScene::StaticClass());
        UnRegisterClass(TPYXProviderSystemTime::StaticClass());
        THostFormTest::TearDown();
    }

    // Loads a skin whose "Schema" is AXml.
    void Load(const std::string& AXml)
    {
        // The skin is a local and is gone when Load returns, so tests look at the manager's forms
        // and providers and not at the skin.
        TPYXSkin skin;
        SetFile(skin, u"Schema.xml", AXml);
        Manager->LoadSkin(&skin);
        // Delivers what the load has posted, such as the visibility notice. If LoadSkin throws,
        // this line is skipped and posted messages stay in the queue.
        PumpPending();
    }
    // Gives null both for an unknown name and for a form that is not a TPYXScene. A reload
    // replaces the scenes, so a pointer from here must be fetched again after each Load.
    TPYXScene* Scene(const UnicodeString& AName) { return dynamic_cast<TPYXScene*>(Manager->FindForm(AName)); }
    TProbeForm* MakeProbe()
    {
        // The probe has no owner, so TearDown frees it. Call this once per test, as Probe
        // remembers a single form.
        Probe = New<TProbeForm>(nullptr, 0);
        Probe->SetName(u"Probe");
        Probe->SetBounds(0, 0, 50, 50);
        Probe->Show();
        // Takes the messages of the probe's own showing out of the queue, so they do not mix with
        // those of the step under test.
        Pump();
        return Probe;
    }

    TPYXManager* Manager = nullptr;
    TProbeForm* Probe = nullptr;
};

TEST_F(PYXManagerTest, FormsComeInMasterOrder)
{
    struct TCase {
        const char* Name;
        std::string Forms;
        std::vector<std::pair<const char16_t*, const char16_t*>> Masters; // form, master (nil: none)
    };
    // Masters holds the outcome wanted, which may differ from what the schema asks. In the chain,
    // C names B and B names A before either is declared, and both links must still be made. Mutual
    // masters and an unknown master leave the forms without one, but the forms are created all the
    // same.
    const TCase cases[] = {
        {"master first", FormXml("Main") + FormXml("List", "Main"), {{u"Main", nullptr}, {u"List", u"Main"}}},
        {"master declared later", FormXml("List", "Main") + FormXml("Main"), {{u"Main", nullptr}, {u"List", u"Main"}}},
        {"a chain backwards", FormXml("C", "B") + FormXml("B", "A") + FormXml("A"),
         {{u"A", nullptr}, {u"B", u"A"}, {u"C", u"B"}}},
        {"mutual masters", FormXml("A", "B") + FormXml("B", "A"), {{u"A", nullptr}, {u"B", nullptr}}},
        {"a master declared nowhere", FormXml("A", "Nobody"), {{u"A", nullptr}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(SchemaXml(c.Forms));
        // The cases run on one manager, so this also shows that a load drops the previous skin's
        // forms: the chain leaves three, and the next case must count two.
        ASSERT_EQ(Manager->CustomForms()->Count(), Integer(c.Masters.size()));
        for (auto [form, master] : c.Masters) {
            TPYXScene* scene = Scene(form);
            ASSERT_TRUE(scene);
            // The window exists after the load although the test never showed the scene.
            EXPECT_TRUE(scene->HandleAllocated());
            EXPECT_EQ(scene->MasterForm(), master ? Manager->FindForm(master) : nullptr);
        }
    }
}

TEST_F(PYXManagerTest, PositionsSurviveAReloadOnlyOutsideTheDesigner)
{
    const std::string xml = SchemaXml(FormXml("Main"));
    for (bool designing : {false, true}) {
        SCOPED_TRACE(designing ? "designing" : "running");
        TDesignDesktop desktop;
        SetDesignDesktop(designing ? &desktop : nullptr);
        // Without this the designing pass could find the position that the running pass stored,
        // and its check would depend on the order of the passes.
        Manager->LayoutStore()->Clear();
        Load(xml);
        TPYXScene* main = Scene(u"Main");
        main->SetBounds(0, 0, 120, 80);
        main->Show();
        Pump();
        main->SetBounds(300, 200, 120, 80);
        // Makes the moved position the normal one, which is what the layout store is expected to
        // hand to the form made by the next load.
        main->GetPlacement()->StoreNormalBounds();
        Load(xml);
        main = Scene(u"Main");
        // In the designer the test asks only that the stored position is not taken over; it does
        // not fix where the form appears instead.
        if (designing)
            EXPECT_NE((TPoint{main->Left(), main->Top()}), (TPoint{300, 200}));
        else
            EXPECT_EQ((TPoint{main->Left(), main->Top()}), (TPoint{300, 200}));
        SetDesignDesktop(nullptr);
    }
}

TEST_F(PYXManagerTest, LoadingTellsEveryFormInOrderAndTheCore)
{
    TProbeForm* probe = MakeProbe();
    Load(SchemaXml(FormXml("Main")));
    // The probe does not belong to the skin and still hears the whole load. The sequence opens
    // with 6, the code that a plain unload sends by itself further down, although no skin was
    // loaded before.
    EXPECT_EQ(probe->Codes, (std::vector<WPARAM>{6, 5, 5, 1, 7}));
    EXPECT_TRUE(Manager->SkinLoaded());
    // Both switches must be on once a load has ended. The test of the failed load checks the same
    // two.
    EXPECT_TRUE(DockEnginePinnedToMasterAnimation);
    EXPECT_TRUE(DockEngineToolBarAnimation);

    // Leaves only the codes of the unload for the next comparison.
    probe->Codes.clear();
    Manager->UnloadSkin();
    EXPECT_EQ(probe->Codes, (std::vector<WPARAM>{6}));
    EXPECT_FALSE(Manager->SkinLoaded());
    EXPECT_FALSE(Manager->FindForm(u"Main")) << "the skin's forms are freed";
}

TEST_F(PYXManagerTest, ALoadOrUnloadTellsEachFormOnceOfTheVisibilityItLeft)
{
    TOwned<TVisibilityProbe> probe{New<TVisibilityProbe>(nullptr, 0)};
    // The probe is never shown, so its window has to be made by hand before it can receive
    // messages.
    probe->HandleNeeded();
    const std::string xml = SchemaXml(FormXml("A") + FormXml("B", "A") +
                                      FormXml("C", "A", "<property name=\"InitialVisible\" value=\"False\"/>"));
    using TNotices = std::vector<std::pair<LPARAM, std::vector<bool>>>;
    // Hands over the notices taken since the last call and empties the list, so each expectation
    // below covers one step. The pairs are used because they compare with ==, which TNotice does
    // not define.
    const auto notices = [&] {
        TNotices taken;
        for (const TVisibilityProbe::TNotice& notice : probe->Notices)
            taken.emplace_back(notice.Form, notice.Shown);
        probe->Notices.clear();
        return taken;
    };
    Load(xml);
    // The flags stand for A, B and C in that order; C is false through InitialVisible. Two forms
    // became visible, yet there is a single notice with 0 in place of a form.
    EXPECT_EQ(notices(), (TNotices{{0, {true, true, false}}})) << "one notice for the load, naming no form";

    Load(xml);
    EXPECT_EQ(notices(), (TNotices{{0, {true, true, false}}})) << "a reload hides and shows them all";

    TPYXScene* b = Scene(u"B");
    b->SetUserVisible(false);
    // The notice is posted, so it reaches the probe only when the queue is pumped.
    PumpPending();
    EXPECT_EQ(notices(), (TNotices{{LPARAM(b), {true, false, false}}})) << "outside a load, the form is named";

    Manager->UnloadSkin();
    PumpPending();
    // By the time the notice is taken the forms are gone, hence the empty list beside the 0.
    EXPECT_EQ(notices(), (TNotices{{0, {}}}));
}

TEST_F(PYXManagerTest, AReloadBringsBackTheTopmostBandAndSettlesEveryOtherForm)
{
    const std::string xml = SchemaXml(FormXml("A") + FormXml("B", "A") + FormXml("C", "A"));
    // Asks the window itself and not a property of the form, so it shows where the window really
    // stands.
    const auto topmost = [](TCustomForm* AForm) { return TNUXStayOnTopHelper::IsStayOnTop(AForm->Handle()); };
    for (bool band : {true, false}) {
        SCOPED_TRACE(band ? "B and C on top" : "none of the skin's forms on top");
        Manager->UnloadSkin();
        // Forgets what the first pass stored. Otherwise B and C could return to the topmost band
        // in the second pass, which wants them out of it.
        Manager->LayoutStore()->Clear();
        Load(xml);
        Integer left = 0;
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            TPYXScene* scene = Scene(name);
            // The lefts come out as 150, 300 and 450. With a width of 120 the forms stay 30 apart,
            // and the program's form at 600 is clear of C, which ends at 570.
            scene->SetBounds(left += 150, 100, 120, 80);
            scene->GetPlacement()->StoreNormalBounds();
            scene->Show();
        }
        if (band) {
            // C is raised before B, yet after the reload C is expected above B. The order wanted
            // is therefore that of the schema, each later form above the earlier, and not that of
            // these calls.
            Scene(u"C")->SetStayOnTop(true);
            Scene(u"B")->SetStayOnTop(true);
        }
        TOwned<TWishForm> program(New<TWishForm>(nullptr, 0));
        program->SetBounds(600, 100, 120, 80);
        program->Show();
        Pump();
        // Wants the band now, unasked: the load's shows must settle it.
        program->Wish = true;

        Load(xml);
        // The master stays out of the band although both forms that name it as master are in it.
        EXPECT_FALSE(topmost(Scene(u"A")));
        EXPECT_EQ(topmost(Scene(u"B")), band);
        EXPECT_EQ(topmost(Scene(u"C")), band);
        EXPECT_TRUE(topmost(program.get()));
        // From the top down.
        std::vector<UnicodeString> order;
        // Walks the windows from the top of the Z order down. Windows without a control are
        // skipped, and comparing the form found with the control itself keeps out a control that
        // merely shares a form's name.
        for (HWND w = GetWindow(program->Handle(), GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
            TControl* control = FindControl(w);
            if (control == program.get())
                order.push_back(u"program");
            else if (control && Manager->FindForm(control->Name()) == control)
                order.push_back(control->Name());
        }
        // With the band, the two skin forms stand above the program's form and A below them all.
        // Without it the program's form is alone in the band, so only the first place is certain
        // and the order of A, B and C is left open.
        if (band)
            EXPECT_EQ(order, (std::vector<UnicodeString>{u"C", u"B", u"program", u"A"}));
        else
            EXPECT_EQ(order.front(), u"program");

        program->Wish = false;
        Manager->UnloadSkin();
        EXPECT_FALSE(topmost(program.get())) << "an unload's hides settle it too";
    }
}

TEST_F(PYXManagerTest, AFailedLoadStillEndsAndReportsTheError)
{
    TProbeForm* probe = MakeProbe();
    // A name with spaces is not a valid component name, so making the provider raises
    // EComponentError, which must come out of LoadSkin. The throw skips the pump in Load, so the
    // codes compared below were delivered during the load itself. They are the same as those of a
    // load that succeeds.
    EXPECT_THROW(Load(SchemaXml(FormXml("Main"), "<provider name=\"not a name\" class=\"ProviderSystemTime\"/>")),
                 EComponentError);
    EXPECT_EQ(probe->Codes, (std::vector<WPARAM>{6, 5, 5, 1, 7}));
    EXPECT_TRUE(DockEnginePinnedToMasterAnimation);
    EXPECT_TRUE(DockEngineToolBarAnimation);
}

TEST_F(PYXManagerTest, ActivationPostsOneMessageWithTheLastState)
{
    TProbeForm* probe = MakeProbe();
    // Whether showing it activated the program depends on the tests before.
    probe->Activations.clear();
    // Two changes before the queue is pumped must give one message, and it carries the later
    // state: 0 for false.
    Manager->ApplicationActivated(true);
    Manager->ApplicationActivated(false);
    Pump();
    EXPECT_EQ(probe->Activations, (std::vector<WPARAM>{0}));
}

TEST_F(PYXManagerTest, NothingIsSentWhileTheApplicationIsBeingDestroyed)
{
    TProbeForm* probe = MakeProbe();
    Application->Destroying();
    // PYXNotifyRedraw is not among the codes the probe leaves out, so an empty list really means
    // that nothing arrived.
    Manager->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyRedraw, 0, true);
    EXPECT_TRUE(probe->Codes.empty());
}

TEST_F(PYXManagerTest, AProviderNodeMustNameABindingProvider)
{
    // The class attribute leaves out the TPYX prefix: ProviderSystemTime stands for
    // TPYXProviderSystemTime. Scene names a registered class that is no provider, and NoSuchClass
    // names none. Both nodes are passed over without failing the load.
    Load(SchemaXml(FormXml("Main"), "<provider name=\"Clock\" class=\"ProviderSystemTime\"/>"
                                    "<provider name=\"Sneaky\" class=\"Scene\"/>"
                                    "<provider name=\"Nothing\" class=\"NoSuchClass\"/>"));
    // Stops the test before Items(0) is read from an empty list.
    ASSERT_EQ(Manager->CustomProviders()->Count(), 1);
    EXPECT_EQ(Manager->FindComponent(u"Clock"), Manager->CustomProviders()->Items(0));
    EXPECT_FALSE(Manager->FindComponent(u"Sneaky"));
    EXPECT_FALSE(Manager->FindForm(u"Sneaky"));
    EXPECT_EQ(Manager->CustomForms()->Count(), 1) << "no form was made for the provider node";

    try {
        // Called directly, the manager raises an exception for an unsuitable class, whereas the
        // loader above quietly skips such a node.
        Manager->AddCustomProvider(u"Odd", TPYXLayoutItem::StaticClass());
        FAIL() << "a layout item is no provider";
    } catch (const EPYXException& e) {
        EXPECT_EQ(UnicodeString(e.Message()), u"TPYXLayoutItem should support IPYXBindingProvider interface");
    }
}

TEST_F(PYXManagerTest, NamesAndSections)
{
    EXPECT_FALSE(Manager->FindComponent(u""));
    // A free name comes back unchanged; a taken one gets the first number that makes it free. With
    // Button and Button1 in use, the request "button" gives "button2" and keeps its own case.
    EXPECT_EQ(Manager->GetUniqueName(u"Button"), u"Button");
    Manager->AddCustomForm(u"Button");
    EXPECT_EQ(Manager->GetUniqueName(u"Button"), u"Button1");
    Manager->AddCustomForm(u"Button1");
    EXPECT_EQ(Manager->GetUniqueName(u"button"), u"button2") << "names compare ignoring case";

    struct TCase {
        const char16_t* FileName;
        const char16_t* Section;
    };
    // The section is the file name without folder and extension, so /skins/Dark.ovk3 gives Dark
    // and the button form stores its layout under Dark.Button.Layout. Without a file name the
    // section is Default.
    for (const TCase& c : {TCase{u"", u"Default"}, TCase{u"/skins/Dark.ovk3", u"Dark"}}) {
        Manager->SetSkinFileName(c.FileName);
        EXPECT_EQ(Manager->GetConfigSection(), c.Section);
        EXPECT_EQ(Scene(u"Button")->LayoutSection(u"Button"), UnicodeString(c.Section) + u".Button.Layout");
    }
}

TEST_F(PYXManagerTest, TheFloatArrowTimerLivesWhileAFormIsAToolbar)
{
    TProbeForm* probe = MakeProbe();
    EXPECT_FALSE(Manager->FloatArrowTimer());
    // The first form in the list brings the timer into being, and removing the last one below does
    // away with it. FloatArrowTimer() is therefore null whenever no toolbar exists, and callers
    // have to check.
    Manager->ToolbarForms()->Add(probe);
    ASSERT_TRUE(Manager->FloatArrowTimer());
    EXPECT_EQ(Manager->FloatArrowTimer()->Interval(), 100u);
    Manager->ToolbarForms()->Remove(probe);
    EXPECT_FALSE(Manager->FloatArrowTimer());
}

TEST_F(PYXManagerTest, SavingWritesTheRunningSkinBack)
{
    Load(SchemaXml(FormXml("Main") + FormXml("List", "Main",
                                            "<property name=\"Placement\" value=\"2\" margins=\"1,2,3,4\"/>"
                                            "<property name=\"SizingHitTestAreaWidth\" value=\"7\"/>"),
                   "<provider name=\"Clock\" class=\"ProviderSystemTime\"/>"));
    // Starts empty, so what is read from it below was written by SaveSkin.
    TPYXSkin skin;
    Manager->SaveSkin(&skin);
    EXPECT_TRUE(skin.Details()->Version.Equals(350, 1));
    std::unique_ptr<TNUXXMLDocument> document = skin.Resources()->LoadSchema(u"Schema");
    TNUXXMLNode* root = document->FindNode("skin");
    ASSERT_TRUE(root);
    // The version is stored twice, in the skin's details and on the root node of the schema, and
    // the two must agree: 350 with edition 1.
    EXPECT_EQ(root->Attributes()->GetValueAsInteger("target", 0), 350);
    EXPECT_EQ(root->Attributes()->GetValueAsInteger("edition", 0), 1);
    TNUXXMLNode* providers = root->FindNode("providers");
    ASSERT_TRUE(providers && providers->Count() == 1);
    EXPECT_EQ(providers->Nodes(0)->Attributes()->GetValue("class"), u"ProviderSystemTime");

    // Removes the running forms, so the checks below can succeed only through what the saved skin
    // holds.
    Manager->UnloadSkin();
    Manager->LoadSkin(&skin);
    TPYXScene* list = Scene(u"List");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->MasterForm(), Manager->FindForm(u"Main"));
    EXPECT_EQ(list->SizingHitTestAreaWidth(), 7);
    EXPECT_TRUE(list->GetPlacement()->PinnedToMaster()->Pinned());
    // The Placement value 2 from the schema is the right side, and its margins "1,2,3,4" become
    // the offsets as left, top, right and bottom. Both have survived the save and the second load.
    EXPECT_EQ(list->GetPlacement()->PinnedToMaster()->Side(), psRight);
    EXPECT_EQ(list->GetPlacement()->PinnedToMaster()->Offsets(), (TRect{1, 2, 3, 4}));
    EXPECT_TRUE(Manager->FindComponent(u"Clock"));
}

TEST_F(PYXManagerTest, APlacementOutsideTheFourSidesLeavesTheSceneUnpinned)
{
    struct TCase {
        const char* Property;
        bool Pinned;
    };
    // The sides run from 0 to 3, so the cases sit on both ends and one step beyond each. Margins
    // alone, without a value, do not pin the scene either.
    const TCase cases[] = {
        {"<property name=\"Placement\" value=\"0\"/>", true},
        {"<property name=\"Placement\" value=\"3\"/>", true},
        {"<property name=\"Placement\" value=\"4\"/>", false},
        {"<property name=\"Placement\" value=\"-1\"/>", false},
        {"<property name=\"Placement\" margins=\"1,1,1,1\"/>", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Property);
        Load(SchemaXml(FormXml("Main") + FormXml("List", "Main", c.Property)));
        EXPECT_EQ(Scene(u"List")->GetPlacement()->PinnedToMaster()->Pinned(), c.Pinned);
    }
}

// --- the scene --------------------------------------------------------------------------------

TEST_F(PYXManagerTest, TheLayoutsLimitsDecideWhichWaysTheSceneResizes)
{
    struct TCase {
        TSize Min, Max;
        Byte Sizing;
    };
    // A maximum of 0 means no limit in that direction. A direction can be resized when its maximum
    // differs from its minimum: with minimum 100x50 and maximum 100x0 the width is fixed and the
    // height free.
    const TCase cases[] = {
        {{100, 50}, {100, 0}, PYXSizingHeight},
        {{100, 50}, {0, 50}, PYXSizingWidth},
        {{100, 50}, {0, 0}, PYXSizingWidth | PYXSizingHeight},
        {{100, 50}, {100, 50}, 0},
        {{100, 50}, {200, 80}, PYXSizingWidth | PYXSizingHeight},
    };
    TPYXScene* scene = Manager->AddCustomForm(u"Main");
    scene->HandleNeeded();
    for (const TCase& c : cases) {
        scene->Layout()->SetSizeMinimal(c.Min);
        scene->Layout()->SetSizeMaximal(c.Max);
        // The scene takes over the layout's new limits only when pending work is run. One scene
        // serves every case, so bits from the case before must be cleared as well: the fourth case
        // expects 0 right after one with both bits.
        PumpPending();
        EXPECT_EQ(scene->SizingMode(), c.Sizing) << c.Max.cx << "x" << c.Max.cy;
        EXPECT_EQ(scene->Constraints()->MinWidth(), c.Min.cx);
        EXPECT_EQ(scene->Constraints()->MaxHeight(), c.Max.cy);
    }
}

TEST_F(PYXManagerTest, ServiceHintsComeFromTheLanguageFile)
{
    // The bar separates the text for the normal state from the one for the other state, and %s
    // takes the scene's caption. The caption is itself looked up under the scene's name, here
    // Main. Message 17 supplies the words shown in brackets.
    CurrentLocalization()->WriteString(u"Actions", u"Form.Maximize", u"Maximize %s|Restore %s");
    CurrentLocalization()->WriteString(u"Actions", u"Form.StayOnTop", u"Keep %s on top");
    CurrentLocalization()->WriteString(u"Actions", u"Main", u"the player");
    CurrentLocalization()->WriteString(u"MSG", u"17", u"off|on");
    TPYXScene* scene = Manager->AddCustomForm(u"Main");
    auto hint = [&](const UnicodeString& APin) {
        void* raw = nullptr;
        EXPECT_TRUE(scene->Provider()->GetService(APin, IPYXBindingServiceHint::IID, &raw));
        TComPtr<IPYXBindingServiceHint> service;
        // GetService hands over a counted reference. Attach takes it without counting again, so
        // the smart pointer's release is the one that balances it.
        service.Attach(static_cast<IPYXBindingServiceHint*>(raw));
        return service ? service->GetHint() : UnicodeString();
    };
    EXPECT_EQ(hint(u"Maximize"), u"Maximize the player");
    EXPECT_EQ(hint(u"StayOnTop"), u"Keep the player on top [off]");
    scene->SetStayOnTop(true);
    EXPECT_EQ(hint(u"StayOnTop"), u"Keep the player on top [on]");

    CurrentLocalization()->WriteString(u"Actions", u"Main", u"");
    EXPECT_EQ(hint(u"Maximize"), u"Maximize Main") << "without a caption, the scene's name";
}

TEST_F(PYXManagerTest, TheVisibilityPinHidesTheSceneOnlyOutsideTheDesigner)
{
    TOwned<TFakeProvider> provider{New<TFakeProvider>(nullptr)};
    for (bool designing : {false, true}) {
        SCOPED_TRACE(designing ? "designing" : "running");
        TDesignDesktop desktop;
        SetDesignDesktop(designing ? &desktop : nullptr);
        // The scene of the first pass still exists in the second, so each pass needs a name of its
        // own.
        TPYXScene* scene = Manager->AddCustomForm(designing ? u"Designed" : u"Running");
        scene->SetUserVisible(true);
        // Set before the link is made, so making the link is enough to bring the false value to
        // the scene.
        provider->Visible->Value = false;
        scene->Bindings()->LinkAdd(provider.get(), u"Visible", u"Visibility");
        EXPECT_EQ(scene->UserVisible(), designing);
        SetDesignDesktop(nullptr);
    }
}

TEST_F(PYXManagerTest, OnlyATopLevelScenePaintsItsTexturesThroughTheCacheLayer)
{
    TForm* host = MakeHost();
    for (bool docked : {false, true}) {
        SCOPED_TRACE(docked ? "docked" : "top-level");
        TPYXScene* scene = Manager->AddCustomForm(docked ? u"Docked" : u"Floating");
        if (docked)
            scene->SetParent(host);
        scene->Layout()->SetSizeMinimal({60, 40});
        scene->SetBounds(0, 0, 60, 40);
        // The scene was added by hand and not by a skin, so the test sends it the two notices of a
        // finished load itself.
        scene->Perform(PYX_WM_NOTIFY, PYXNotifyAfterLoad, 0);
        scene->Perform(PYX_WM_NOTIFY, PYXNotifyLoaded, 0);
        scene->Show();
        Pump();
        TNUXAlphaLayer layer(60, 40);
        TCanvas canvas;
        canvas.SetHandle(layer.Handle());
        scene->Paint(&canvas);
        // Takes the layer's handle off the canvas before either object is destroyed.
        canvas.SetHandle(0);
        // A width of 0 shows that the docked scene never gave its layout's layer a size, while the
        // top-level one made it as wide as itself.
        EXPECT_EQ(scene->Layout()->Layer()->Width(), docked ? 0 : 60);
    }
}

// Skins of the older generations come converted from the skin manager and
// open here with their main form laid out; controls then answer the version
// the skin was made for, unless the manager is told to run it as current.
TEST_F(PYXManagerTest, AnOlderSkinOpensWithItsMainFormAndItsVersion)
{
    StartUnits({&PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit, &PYXSkinsV260Unit, &PYXSkinsV211Unit});
    TOwned<TPYXButton> control(New<TPYXButton>(nullptr));
    for (const char* file : {"skin-v1-bitmaps.ovk3", "skin-p2.ovk2"}) {
        SCOPED_TRACE(file);
        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(TestDataFolder() + "/skins/" + file), &skin));
        // The same converted skin is opened twice, first under its own version and then as a
        // current one. The switch is set before each load.
        for (bool keep : {true, false}) {
            Manager->SetKeepSkinVersion(keep);
            Manager->LoadSkin(&skin);
            PumpPending();
            TPYXScene* main = Scene(u"ORVOMainForm");
            ASSERT_TRUE(main);
            TPYXLayoutCustomItem* item;
            ASSERT_TRUE(main->Layout()->FindItem(u"Main", item)) << "the old layout's container";
            EXPECT_EQ(item->Parent(), main->Layout());
            // The button belongs to no skin form, so its answer comes from the manager's state and
            // not from a scene around it.
            EXPECT_EQ(control->GetSkinVersion(), keep ? skin.Details()->Version : PYXCurrentSkinVersion);
            Manager->UnloadSkin();
        }
    }
    Manager->SetKeepSkinVersion(true);
}

// The manager's poll: the arrow comes at the hidden toolbar whose screen
// edge the cursor touches, and goes when the cursor leaves the edge.
class PYXManagerFloatArrowTest : public TPlacedFormsTest {};

TEST_F(PYXManagerFloatArrowTest, ThePollShowsTheArrowAtTheToolbarOfTheEdgeUnderTheCursor)
{
    // The arrow images set the width of the edge that counts.
    for (TNUXSkinImage* image : {SkinEngineManager()->Theme()->FloatArrow(), SkinEngineManager()->Theme()->FloatArrowVert()}) {
        image->SetSize(24, 20);
        image->SetFrameCount(2);
    }
    TPYXForm* left = MakeForm(u"Left", {0, 0, 60, 1040});
    PlacementOf(left)->MakeToolbar({0, tsLeft});
    TPYXForm* top = MakeForm(u"Top", {1920, 0, 2880, 60});
    PlacementOf(top)->MakeToolbar({1, tsTop});
    ASSERT_TRUE(PlacementOf(left)->IsToolbar() && PlacementOf(top)->IsToolbar());
    // Only the left toolbar is hidden. The top one stays visible, which is why touching its edge
    // must not bring the arrow.
    left->Hide();
    Pump();

    struct TCase {
        TPoint Cursor;
        TPYXForm* Expected;
        const char* Why;
    };
    for (const TCase& c : {TCase{{5, 400}, left, "left edge of the big monitor, its toolbar hidden"},
                           TCase{{900, 500}, nullptr, "the middle of the screen"},
                           TCase{{2400, 3}, nullptr, "the small monitor's top: its toolbar is shown"},
                           TCase{{1000, 3}, nullptr, "an edge without a toolbar"},
                           TCase{{3, 600}, left, "back at the left edge"}}) {
        Headless().MoveMouse(ToPOINT(c.Cursor));
        // One interval of the manager's timer, so the poll runs once with the cursor at its new
        // place.
        Advance(100);
        TPYXFloatArrow* arrow = SkinEngineManager()->FloatArrow();
        EXPECT_EQ(arrow ? arrow->Form() : nullptr, c.Expected) << c.Why;
    }
}

} // namespace
} // namespace v3
