// The skin runtime manager: a skin document into scenes and back, custom
// forms loaded after their masters, the skin ID, names and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.h"

#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"
#include "SkinEngine/Document/PYX.Skins.v350.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// A provider a skin declares: its "Run" action counts.
class TPYXTestPlayer : public TPYXBindingClient, public virtual IPYXBindingProvider {
    // The provider interface is passed on to an inner TPYXBindingProvider, so this class adds just
    // the service itself. Skins name it by class, and the manager makes the instance while it
    // loads them.
    DECLARE_CLASS(TPYXTestPlayer, TPYXBindingClient)
public:
    explicit TPYXTestPlayer(TComponent* AOwner) : TPYXBindingClient(AOwner), FProvider(New<TPYXBindingProvider>(this))
    {
        // A control linked to the pin "Run" gets this action object, and its Execute is what a
        // click ends in.
        FProvider->RegisterService(u"Run", New<TPYXTestPlayerRun>(this));
    }
    ~TPYXTestPlayer() override { Free(FProvider); }
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override
    {
        return FProvider->GetService(APinName, AIID, AService);
    }
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }

    class TPYXTestPlayerRun : public TNUXUnknownObject, public virtual IPYXBindingServiceAction {
        DECLARE_CLASS(TPYXTestPlayerRun, TNUXUnknownObject)
    public:
        explicit TPYXTestPlayerRun(TPYXTestPlayer* APlayer) : FPlayer(APlayer) {}
        void Execute() override { ++Runs; }
        TPYXTestPlayer* FPlayer;
    };
    // Static, because the tests never create the player themselves; the count therefore outlives
    // an instance and is set to 0 before it is used.
    static inline Integer Runs = 0;

private:
    TPYXBindingProvider* FProvider;
};

// A design desktop that takes every left press for itself.
class TPYXTestDesktop : public TNUXUnknownObject,
                        public virtual IPYXDesignDesktop,
                        public virtual IPYXDesignDesktopHook {
    DECLARE_CLASS(TPYXTestDesktop, TNUXUnknownObject)
public:
    void Invalidate(const TRect&, bool) override {}
    TWinControl* GetContainer() override { return nullptr; }
    void RealignForm(TObject*) override {}
    // True means the message is taken and goes no further. Other messages than the left press
    // return false and take their normal way.
    bool ProcessMessage(TMessage& AMessage, TControl*) override
    {
        if (AMessage.Msg != WM_LBUTTONDOWN)
            return false;
        ++Presses;
        return true;
    }
    Integer Presses = 0;
};

// Writes the core's skin-changed events into a log.
class TPYXTestCoreHook : public TNUXInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXTestCoreHook, TNUXInterfacedObject)
public:
    // Only a reference to the log is kept, so the log has to outlive the hook.
    explicit TPYXTestCoreHook(std::vector<std::string>& ALog) : FLog(ALog) {}
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&) override
    {
        // Both parameters are checked too: an event that carried a value would leave no line, and
        // the comparison of the whole log would fail.
        if (AMessage == PYXCoreEventSkinChanged && AParam1 == 0 && !AParam2)
            FLog.push_back("skin changed");
    }

private:
    std::vector<std::string>& FLog;
};

// A window that draws the skin windows put on it, as the editor's desktop
// does: it keeps what they tell it.
class TPYXTestHost : public TNUXForm, public virtual IPYXRenderer {
    DECLARE_CLASS(TPYXTestHost, TNUXForm)
public:
    using TNUXForm::TNUXForm;
    using TNUXForm::Invalidate;
    // The using line above keeps the form's own Invalidate overloads visible, which this override
    // would otherwise hide. Rectangles arrive in the host's coordinates and are gathered in order,
    // without merging.
    void Invalidate(const TRect& R, bool) override { Told.push_back(R); }
    // True when a single told rectangle covers the whole of R. For R {40, 30, 60, 50} a told {30,
    // 20, 230, 170} counts, while {40, 30, 50, 50} does not; two halves that cover R together do
    // not count either.
    bool WasTold(const TRect& R) const
    {
        return std::any_of(Told.begin(), Told.end(), [&](const TRect& ATold) { return RectIntersect(ATold, R) == R; });
    }
    std::vector<TRect> Told;
};

} // namespace

IMPLEMENT_CLASS(TPYXTestHost, [](TClassBuilder<TPYXTestHost>& c) { c.Implements<IPYXRenderer>(); })
IMPLEMENT_CLASS(TPYXTestCoreHook, [](TClassBuilder<TPYXTestCoreHook>& c) { c.Implements<IORVOMessageHook>(); })
IMPLEMENT_CLASS(TPYXTestDesktop, [](TClassBuilder<TPYXTestDesktop>& c) {
    // Listed by itself although the class head names only the two design interfaces, as the
    // desktop also takes the Invalidate calls of a renderer.
    c.Implements<IPYXRenderer>();
    c.Implements<IPYXDesignDesktop>();
    c.Implements<IPYXDesignDesktopHook>();
})
IMPLEMENT_CLASS(TPYXTestPlayer, [](TClassBuilder<TPYXTestPlayer>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXTestPlayer::TPYXTestPlayerRun,
                [](TClassBuilder<TPYXTestPlayer::TPYXTestPlayerRun>& c) { c.Implements<IPYXBindingServiceAction>(); })

namespace {

class PYXManagerTest : public TNUXUITest {
protected:
    // The configuration gets its folder before the units start, and the main scene is made last
    // because it needs the running manager as its owner.
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The process ID in the name keeps test processes that run at the same time out of each
        // other's folders.
        Profile = std::filesystem::temp_directory_path() / ("pyx-manager-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        CoreConfigInitialize(Profile.u16string());
        StartUnits({&NUXUtilsDesktopUnit, &NUXObjectLinksUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXControlsButtonsUnit, &PYXControlsPanelUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit});
        // Lets a skin's schema name the test provider by class; TearDown takes it back.
        RegisterClass(TPYXTestPlayer::StaticClass());
        Main = New<TPYXMainScene>(SkinEngineManager(), 0);
        Main->SetName(u"Main");
        // Left, top, right and bottom: the form starts 300 wide and 200 high.
        Main->SetBoundsRect({100, 100, 400, 300});
    }
    // Undoes SetUp from the end. The manager is cleared while Main still lives, since loaded items
    // and custom forms refer to it, and the folder is deleted once the configuration that uses it
    // is finalized.
    void TearDown() override
    {
        SkinEngineManager()->Clear();
        // A test may leave the per-pixel mode on, also by stopping at a failed assertion, so it is
        // switched off for all of them.
        Headless().SetComposited(false);
        Free(Main);
        UnRegisterClass(TPYXTestPlayer::StaticClass());
        TNUXUITest::TearDown();
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    // Copies a file of the skin into a string, byte for byte. A file that is not there gives an
    // empty text, so tests that compare two files first check that the text holds something they
    // expect.
    static std::string FileText(TPYXSkin* ASkin, const UnicodeString& AName)
    {
        TMemoryStream* stream = nullptr;
        if (!ASkin->Files()->Find(AName, stream))
            return {};
        return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
    }
    // A main form with a container and a texture, and a child form listed
    // before its master.
    TPYXSkin* MakeDocument()
    {
        auto* item = New<TPYXLayoutContainer>(nullptr);
        item->SetName(u"Panel");
        item->SetAlignment(laClient);
        item->Color()->SetValue(0xFF204080);
        item->SetParent(Main->Layout());
        TPYXScene* child = SkinEngineManager()->AddCustomForm(u"Child");
        child->SetMasterForm(Main);
        // The caller owns the skin and wraps it in a TPYXObjectPtr. Saving leaves the scenes as
        // they are, so the panel and the child form are still in the manager when the document is
        // loaded over them.
        auto* skin = New<TPYXSkin>();
        SkinEngineManager()->SaveSkin(skin);
        return skin;
    }

    // A panel of 0x204080 filling the form and on it "Box", 20 by 20 at
    // 10, 10, of 0xC03010.
    static void PlaceBox(TPYXScene* AScene)
    {
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetAlignment(laClient);
        panel->SetAutoSize(false);
        // Wide enough for the box at both of its places: moved to x 50 it ends at 70.
        panel->SizeMinimal()->SetValue(TSize{120, 80});
        panel->Color()->SetValue(0xFF204080);
        panel->SetParent(AScene->Layout());
        auto* box = New<TPYXPanel>(nullptr);
        box->SetName(u"Box");
        box->PlaceInfo()->SetAnchors({akLeft, akTop});
        // With the left and top anchors these margins are the box's position, so it covers 10 to
        // 30 both ways inside the panel.
        box->PlaceInfo()->Margins()->SetValue(TRect{10, 10, 0, 0});
        box->PlaceInfo()->Size()->SetValue(TSize{20, 20});
        box->Color()->SetValue(0xFFC03010);
        box->SetParent(panel);
    }

    TPYXMainScene* Main = nullptr;
    std::filesystem::path Profile;
};

TEST_F(PYXManagerTest, ADocumentLoadsIntoScenesAndSavesBackTheSame)
{
    TPYXObjectPtr<TPYXSkin> first(MakeDocument());
    // Read before the load, as the text the second save has to match.
    const std::string schema = FileText(first.get(), u"Schema.xml");
    ASSERT_NE(schema.find("name=\"Child\""), std::string::npos);
    ASSERT_NE(schema.find("master=\"Main\""), std::string::npos);

    SkinEngineManager()->LoadSkin(first.get());
    EXPECT_TRUE(SkinEngineManager()->SkinLoaded());
    ASSERT_NE(SkinEngineManager()->FindForm(u"Child"), nullptr);
    // The schema gives the master only by name, so this shows that the name was resolved to the
    // very scene the fixture made.
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Child")->MasterForm(), Main);
    TPYXLayoutCustomItem* panel = nullptr;
    EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Panel", panel));

    // Saved from what the load built, not from the first document, so a property lost on the way
    // in shows up as a difference.
    TPYXObjectPtr<TPYXSkin> second(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(second.get());
    EXPECT_EQ(FileText(second.get(), u"Schema.xml"), schema);
    EXPECT_EQ(FileText(second.get(), u"Main.xml"), FileText(first.get(), u"Main.xml"));

    SkinEngineManager()->UnloadSkin();
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Child"), nullptr) << "custom forms go";
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Main"), Main) << "master forms stay";
}

// Real skins of three generations, converted on the way in: what a save
// writes loads and saves again to the same bytes.
TEST_F(PYXManagerTest, ARealSkinsSavedSchemaLoadsAndSavesBackTheSame)
{
    // The fixture starts the runtime units only; the readers of the older skin formats are needed
    // by this test alone.
    StartUnits({&PYXSkinsUnit, &PYXSkinsV450Unit, &PYXSkinsV400Unit, &PYXSkinsV350Unit, &PYXSkinsV260Unit});
    // One round trip through the manager: the skin is loaded into scenes and these are written to
    // a new document, which the caller owns.
    auto saved = [](TPYXSkin* ASkin) {
        SkinEngineManager()->LoadSkin(ASkin);
        auto* skin = New<TPYXSkin>();
        SkinEngineManager()->SaveSkin(skin);
        return skin;
    };
    for (const char* name : {"skins/skin.ovk4", "version3/skins/sample-v6.ovk3", "skins/skin-p3.ovk2"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::filesystem::path(TestDataFolder()) / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        TPYXObjectPtr<TPYXSkin> original(New<TPYXSkin>());
        SkinManager()->LoadSkin(&stream, original.get());
        // The original is not compared, since conversion may change its text. The first save is
        // the reference, and loading and saving that one again must change nothing.
        TPYXObjectPtr<TPYXSkin> first(saved(original.get()));
        TPYXObjectPtr<TPYXSkin> second(saved(first.get()));
        const std::string schema = FileText(first.get(), u"Schema.xml");
        // Guards the comparisons below, which two empty schemas would pass as well.
        ASSERT_NE(schema.find("<form name=\"Main\">"), std::string::npos);
        EXPECT_EQ(FileText(second.get(), u"Schema.xml"), schema);
        // Form files are compared one by one so that a failure names the file; files of other
        // kinds are passed over.
        for (TPYXSkinFile* file : *first->Files()) {
            if (file->Name().ends_with(u".xml")) {
                EXPECT_EQ(FileText(second.get(), file->Name()), FileText(first.get(), file->Name()))
                    << StringToUtf8(file->Name());
            }
        }
        // Each skin starts from a manager without the items of the one before.
        SkinEngineManager()->UnloadSkin();
    }
}

TEST_F(PYXManagerTest, AHiddenFormPaintsTheLoadedSkinWhenShownAndHoldsNoLayerBefore)
{
    auto* panel = New<TPYXLayoutContainer>(nullptr);
    panel->SetAlignment(laClient);
    panel->SetAutoSize(false);
    panel->SizeMinimal()->SetValue(TSize{120, 80});
    panel->Color()->SetValue(0xFF204080);
    panel->SetParent(Main->Layout());
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    // Clears the form, so that what is painted later can only come from the load.
    SkinEngineManager()->UnloadSkin();
    Main->SetVisible(false);
    SkinEngineManager()->LoadSkin(skin.get());
    // The load has laid the form out and given it a size even though it is hidden, so the empty
    // layer below is not just that of an empty form.
    ASSERT_GT(Main->Width(), 10);
    EXPECT_EQ(Main->Layer()->Width(), 0) << "no pixels for a form nobody sees";

    Main->SetVisible(true);
    Pump();
    TRGBColors pixels;
    ASSERT_TRUE(Main->Layer()->Clone(pixels));
    ASSERT_EQ(Main->Layer()->Width(), Main->Width());
    // Pixels lie row by row, so x 10 in row 10 is at 10 * width + 10; for a width of 120 that is
    // 1210.
    const TRGBQuad q = pixels[size_t(10 * Main->Width() + 10)];
    EXPECT_EQ((Cardinal(q.rgbRed) << 16) | (Cardinal(q.rgbGreen) << 8) | q.rgbBlue, 0x204080u) << "the panel";
}

// A shown form is hidden while a skin loads and shown again after.
TEST_F(PYXManagerTest, AFormTheLoadShowsPaintsOnce)
{
    auto* panel = New<TPYXLayoutContainer>(nullptr);
    panel->SetAlignment(laClient);
    panel->SetAutoSize(false);
    panel->SizeMinimal()->SetValue(TSize{120, 80});
    panel->SetParent(Main->Layout());
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    Main->SetVisible(true);
    // The hook stays with the form after the test.
    auto paints = std::make_shared<Integer>(0);
    // The hook is called before and after a message. Counting only the call before makes one paint
    // count once, and returning false lets the form handle it.
    Main->HookAdd([paints](TMessage& AMessage, bool ABefore) {
        *paints += ABefore && AMessage.Msg == PYX_WM_PAINTTODC;
        return false;
    });
    SkinEngineManager()->LoadSkin(skin.get());
    EXPECT_TRUE(Main->RealVisible());
    // Painting both when the skin is placed and when the form is shown again would give 2.
    EXPECT_EQ(*paints, 1);
}

// A load tells each form what it shows; a control moved after it repaints
// its old and its new place. In both window kinds, for a form docked into
// the main one, which its host draws, and each load after an unload.
TEST_F(PYXManagerTest, ALoadedFormShowsItsControlsAndAMovedOneRepaintsBothPlaces)
{
    // Four rounds: each window kind with the box on the main form itself, then on a form docked
    // into it. They share one manager, so a round also shows that the unload before it left
    // nothing behind.
    for (const bool composited : {true, false})
        for (const bool docked : {false, true}) {
            SCOPED_TRACE(std::string(composited ? "per-pixel" : "region") + (docked ? ", docked" : ""));
            Headless().SetComposited(composited);
            TPYXScene* scene = Main;
            if (docked) {
                // The dock site fills the main form and takes the custom form by its name.
                auto* site = New<TPYXLayoutDockSite>(nullptr);
                site->SetName(u"Site");
                site->SetAlignment(laClient);
                site->SetParent(Main->Layout());
                scene = SkinEngineManager()->AddCustomForm(u"Docked");
                scene->SetMasterForm(Main);
                site->SetControlName(u"Docked");
            }
            PlaceBox(scene);
            TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
            SkinEngineManager()->SaveSkin(skin.get());
            Main->SetVisible(true);
            SkinEngineManager()->LoadSkin(skin.get());
            Pump();
            TPYXForm* loaded = SkinEngineManager()->FindForm(docked ? u"Docked" : u"Main");
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->Docked(), docked);
            // The box's place in the main window.
            const TPoint origin = docked ? Main->ScreenToContent(loaded->ContentToScreen({0, 0})) : TPoint{0, 0};
            // Reads the main window's picture in both cases, as a docked form is drawn by its
            // host. Points are given in the box's form and moved by origin; the mask drops the
            // alpha byte.
            auto colorAt = [&](Integer X, Integer Y) {
                const TImageData image = Headless().WindowImage(Main->Handle());
                return image.Row(origin.Y + Y)[origin.X + X] & 0xFFFFFF;
            };
            // The point 15, 15 lies in the box at its first place, 10 to 30, and 60, 15 in its
            // second, 50 to 70. The two colours must therefore change places after the move.
            EXPECT_EQ(colorAt(15, 15), 0xC03010u) << "the box placed while the skin loaded";
            EXPECT_EQ(colorAt(60, 15), 0x204080u);

            // Looked up by name after the load, since the box PlaceBox made belongs to the content
            // the load replaced.
            auto* moved = dynamic_cast<TPYXPanel*>(SkinEngineManager()->FindComponent(u"Box"));
            ASSERT_NE(moved, nullptr);
            moved->PlaceInfo()->Margins()->SetValue(TRect{50, 10, 0, 0});
            Pump();
            EXPECT_EQ(colorAt(15, 15), 0x204080u) << "the old place";
            EXPECT_EQ(colorAt(60, 15), 0xC03010u) << "the new place";
            SkinEngineManager()->UnloadSkin();
        }
}

TEST_F(PYXManagerTest, AFormOnAHostTellsItWhatTheLoadPlacedAndWhereAControlMoves)
{
    TPYXObjectPtr<TPYXTestHost> host(New<TPYXTestHost>(nullptr));
    host->SetBoundsRect({0, 0, 600, 400});
    host->Show();
    // As a child of the host, the form reports its areas to the host through IPYXRenderer.
    Main->SetParent(host.get());
    Main->SetBounds(30, 20, 200, 150);
    Main->SetVisible(true);
    PlaceBox(Main);
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    SkinEngineManager()->UnloadSkin();
    // Building and unloading have told the host things as well; only what the load tells may
    // count.
    host->Told.clear();
    SkinEngineManager()->LoadSkin(skin.get());
    // The box is shifted by the form's place on the host: with the form at 30, 20 it is {40, 30,
    // 60, 50}. Left and Top are read after the load, which may place the form anew.
    EXPECT_TRUE(host->WasTold(RectOffset(TRect{10, 10, 30, 30}, Main->Left(), Main->Top())));

    host->Told.clear();
    auto* moved = dynamic_cast<TPYXPanel*>(SkinEngineManager()->FindComponent(u"Box"));
    ASSERT_NE(moved, nullptr);
    moved->PlaceInfo()->Margins()->SetValue(TRect{50, 10, 0, 0});
    // No Pump comes before this check, so the host has to hear of the change while the margins are
    // being set.
    EXPECT_TRUE(host->WasTold(RectOffset(TRect{10, 10, 30, 30}, Main->Left(), Main->Top()))) << "the old place";
    EXPECT_TRUE(host->WasTold(RectOffset(TRect{50, 10, 70, 30}, Main->Left(), Main->Top()))) << "the new place";
    // The host is freed at the end of this test and Main only in TearDown, so the form is emptied
    // and taken off the host first.
    SkinEngineManager()->Clear();
    Main->SetParent(nullptr);
}

TEST_F(PYXManagerTest, LoadingNotifiesEveryFormFromTheLastAndEndsWithTheSkinChangedEvent)
{
    // The skin-changed event goes through the core's dispatcher, which the fixture does not start.
    StartUnits({&ORVOCoreUnit});
    std::vector<std::string> log;
    auto* other = New<TPYXScene>(SkinEngineManager(), 0);
    other->SetName(u"Other");
    for (TPYXScene* form : {static_cast<TPYXScene*>(Main), other})
        form->HookAdd([&log, form](TMessage& AMessage, bool ABefore) {
            // Logs the form's name and the notification's code, once for each message. Change
            // notifications are left out, since the order of the load's own steps is what is
            // tested.
            if (ABefore && AMessage.Msg == PYX_WM_NOTIFY && AMessage.WParam != PYX_NOTIFY_CHANGED)
                log.push_back(StringToUtf8(form->Name()) + " " + std::to_string(AMessage.WParam));
            return false;
        });
    TComPtr<TPYXTestCoreHook> hook = MakeCom<TPYXTestCoreHook>(log);
    CoreInstance()->Dispatcher()->Hook(hook.Get());
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->LoadSkin(skin.get());
    // Taken off before the comparison, so the log ends with the events of this one load.
    CoreInstance()->Dispatcher()->Unhook(hook.Get());
    // Every step reaches all forms before the next one begins, and within a step Other, which was
    // made last, comes before Main. Code 5 goes round twice, and the core hears of the new skin
    // only after the last form has.
    EXPECT_EQ(log, (std::vector<std::string>{"Other 6", "Main 6", "Other 5", "Main 5", "Other 5", "Main 5", "Other 1",
                                             "Main 1", "Other 7", "Main 7", "skin changed"}));
    Free(other);
}

TEST_F(PYXManagerTest, OnlyCustomFormsStoreTheirPlacementAndMenuEntry)
{
    TPYXScene* child = SkinEngineManager()->AddCustomForm(u"Child");
    // Both forms get the same settings, so a difference in the schema can come only from their
    // kind.
    for (TPYXScene* form : {static_cast<TPYXScene*>(Main), child}) {
        form->SetRegisterInMenu(true);
        form->Placement()->PinnedToMaster()->SetPinned(true);
    }
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    const std::string schema = FileText(skin.get(), u"Schema.xml");
    const size_t main = schema.find("name=\"Main\""), custom = schema.find("name=\"Child\"");
    ASSERT_NE(main, std::string::npos);
    ASSERT_NE(custom, std::string::npos);
    // Cuts the schema from the form's name to the end of its node, so that an entry of the other
    // form is not found by mistake.
    auto formNode = [&](size_t AAt) { return schema.substr(AAt, schema.find("</form>", AAt) - AAt); };
    EXPECT_EQ(formNode(main).find("RegisterInMenu"), std::string::npos) << formNode(main);
    EXPECT_EQ(formNode(main).find("Placement"), std::string::npos);
    EXPECT_NE(formNode(custom).find("RegisterInMenu"), std::string::npos) << formNode(custom);
    EXPECT_NE(formNode(custom).find("Placement"), std::string::npos);
    Main->SetRegisterInMenu(false);
    Main->Placement()->PinnedToMaster()->SetPinned(false);
}

TEST_F(PYXManagerTest, AFileThatFailsToLoadReportsOnlyWhenItExistsAndStillEndsLoaded)
{
    TPYXManager* manager = SkinEngineManager();
    std::vector<UnicodeString> shown;
    // Takes the place of the message box and keeps the texts, so a failing load does not wait for
    // a user.
    manager->OnErrorDialog = [&](const UnicodeString& AText) { shown.push_back(AText); };
    const std::filesystem::path broken = Profile / "Broken.ovk";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(broken) << "not a skin";
    // A missing file is passed over silently, while one that exists but is no skin gives a single
    // message.
    for (const auto& [file, dialogs] : {std::pair{Profile / "Missing.ovk", 0u}, {broken, 1u}}) {
        shown.clear();
        // Unloaded first, so that SkinLoaded speaks for this load and not for the round before.
        manager->UnloadSkin();
        manager->LoadSkin(UnicodeString(file.u16string()), true);
        EXPECT_TRUE(manager->SkinLoaded()) << file;
        // An assertion, because shown[0] is read after the loop; the list then holds the message
        // for the broken file, the last in the list.
        ASSERT_EQ(shown.size(), dialogs) << file;
    }
    // Position 0 means that the message begins with this text; the reason that follows is left
    // open.
    EXPECT_EQ(shown[0].find(u"Can't load skin \"" + UnicodeString(broken.u16string()) + u"\": "), 0u);
    // The handler refers to the local list and must not stay behind in the manager.
    manager->OnErrorDialog = nullptr;
}

TEST_F(PYXManagerTest, SkinIDCoversOnlyContentFiles)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    const UnicodeString empty = TPYXSkinBuilder::CalculateSkinID(skin.get());
    EXPECT_EQ(empty, u"d41d8cd98f00b204e9800998ecf8427e");
    TMemoryStream data;
    data.Write("abc", 3);
    // Writing leaves the stream at its end, so it is rewound before each Add, which would
    // otherwise find no bytes to read.
    data.SetPosition(0);
    skin->Files()->Add(u"English.lng", 3, &data);
    EXPECT_EQ(TPYXSkinBuilder::CalculateSkinID(skin.get()), empty) << "a language file leaves the ID";
    data.SetPosition(0);
    // The same three bytes as in the language file: under this name they count as content, and the
    // ID changes.
    skin->Files()->Add(u"Picture.img", 3, &data);
    EXPECT_EQ(TPYXSkinBuilder::CalculateSkinID(skin.get()), u"900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(PYXManagerTest, NamesAndTextScaling)
{
    TPYXManager* manager = SkinEngineManager();
    auto* button = New<TPYXLayoutItem>(nullptr);
    button->SetName(u"Button");
    button->SetParent(Main->Layout());
    auto* button1 = New<TPYXLayoutItem>(nullptr);
    button1->SetName(u"Button1");
    button1->SetParent(Main->Layout());
    // Button and Button1 are taken, so the next free number is 2; a name nobody uses comes back
    // without a number.
    EXPECT_EQ(manager->GetUniqueName(u"Button"), u"Button2");
    EXPECT_EQ(manager->GetUniqueName(u"Label"), u"Label");

    // The factor is a percentage held between 100 and 500, and a value outside takes the nearer
    // bound.
    manager->SetTextScalingFactor(50);
    EXPECT_EQ(manager->TextScalingFactor(), 100);
    manager->SetTextScalingFactor(900);
    EXPECT_EQ(manager->TextScalingFactor(), 500);
    manager->SetTextScalingFactor(100);
}

TEST_F(PYXManagerTest, ALayoutFileOfAnotherSkinIsCleared)
{
    TPYXManager* manager = SkinEngineManager();
    manager->SkinManifest()->SetID(u"ABCDEF");
    // The layout file names the skin it was written for under "!", and its custom settings are
    // used only if that ID is the loaded skin's.
    TNUXIniFile config;
    config.WriteString(u"!", u"ID", u"abcdef");
    config.WriteString(u"custom", u"Color", u"red");
    manager->ConfigLoadLayout(&config);
    UnicodeString value;
    EXPECT_TRUE(manager->CustomSettings()->GetValue(u"Color", value)) << "the same ID ignoring case";

    // Without this the colour from the first load could still be there, and the check below would
    // not show what the second one did.
    manager->CustomSettings()->Clear();
    config.WriteString(u"!", u"ID", u"other1");
    manager->ConfigLoadLayout(&config);
    EXPECT_FALSE(manager->CustomSettings()->GetValue(u"Color", value));
}

TEST_F(PYXManagerTest, ASkinRunsEndToEnd)
{
    TPYXManager* manager = SkinEngineManager();
    {
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetName(u"Panel");
        panel->SetAlignment(laClient);
        panel->SetAutoSize(false);
        panel->Color()->SetValue(0xFF0000FF);
        // The panel's 180 and the strip's 20 make the form 200 high, and its width is the panel's
        // 300.
        panel->SizeMinimal()->SetValue(TSize{300, 180});
        panel->SetParent(Main->Layout());
        auto* strip = New<TPYXLayoutTexture>(nullptr);
        strip->SetName(u"Strip");
        strip->SetAlignment(laTop);
        strip->SetAutoSize(false);
        strip->SizeMinimal()->SetValue(TSize{0, 20});
        strip->Color()->SetValue(0xFF00FF00);
        strip->SetParent(Main->Layout());
        auto* button = New<TPYXButton>(nullptr);
        button->SetName(u"PlayButton");
        button->PlaceInfo()->SetAnchors({akLeft, akTop});
        // Measured from the panel, which begins below the strip: in the window the button covers x
        // 10 to 50 and y 30 to 60, so the point 30, 45 used below is its centre.
        button->PlaceInfo()->Margins()->SetValue(TRect{10, 10, 0, 0});
        button->PlaceInfo()->Size()->SetValue(TSize{40, 30});
        FillFrameTexture(button->Skin(), 4, TSize{40, 30});
        button->SetParent(panel);
        manager->AddCustomProvider(u"Player", TPYXTestPlayer::StaticClass());
        // Links the button's Action to the player's Run, which the saved skin stores by name. The
        // click at the end goes this way from the button to TPYXTestPlayerRun.
        button->Bindings()->LinkAdd(u"Player", u"Run", u"Action");
        manager->AddCustomForm(u"Child")->SetMasterForm(Main);
    }
    TPYXObjectPtr<TPYXSkin> first(New<TPYXSkin>());
    manager->SaveSkin(first.get());
    manager->UnloadSkin();
    TPYXLayoutCustomItem* item = nullptr;
    // The raw pointers of the block above are dead from here on, as the unload freed the controls.
    // That nothing is found proves that the later checks see what the load made.
    ASSERT_FALSE(manager->FindLayoutItem(u"PlayButton", item) || manager->FindLayoutItem(u"Panel", item));
    ASSERT_EQ(manager->FindComponent(u"Player"), nullptr);

    manager->LoadSkin(first.get());
    ASSERT_NE(manager->FindComponent(u"Player"), nullptr);
    ASSERT_NE(manager->FindForm(u"Child"), nullptr);
    EXPECT_EQ(manager->FindForm(u"Child")->MasterForm(), Main);
    Main->SetVisible(true);
    Pump();
    const TImageData image = Headless().WindowImage(Main->Handle());
    ASSERT_EQ(image.Width, 300) << "a new layout file places the form at its minimum";
    // Row 5 lies in the 20 rows of the strip and row 100 below the button, so x 150 shows plain
    // colour in both.
    EXPECT_EQ(image.Row(5)[150] & 0xFFFFFF, 0x00FF00u) << "the strip";
    EXPECT_EQ(image.Row(100)[150] & 0xFFFFFF, 0x0000FFu) << "the panel";
    EXPECT_EQ(image.Row(45)[30], SkinTestFrameColor(0)) << "the button's normal frame below the strip";

    TPYXTestPlayer::Runs = 0;
    Advance(1000);
    // Click takes a point on the screen, so the button's centre is converted from the window's
    // coordinates.
    const TPoint at = Main->ClientToScreen(TPoint{30, 45});
    Headless().Click(POINT{at.X, at.Y});
    Pump();
    EXPECT_EQ(TPYXTestPlayer::Runs, 1) << "the click ran the provider's action";

    TPYXObjectPtr<TPYXSkin> second(New<TPYXSkin>());
    manager->SaveSkin(second.get());
    for (const char16_t* name : {u"Schema.xml", u"Main.xml", u"Child.xml"})
        EXPECT_EQ(FileText(second.get(), name), FileText(first.get(), name));
    const UnicodeString id = manager->SkinManifest()->ID();
    // The ID is 32 lower-case hexadecimal digits. They are plain ASCII, so the search in the
    // schema can narrow them one character at a time.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of(u"0123456789abcdef"), UnicodeString::npos);
    EXPECT_NE(FileText(second.get(), u"Schema.xml").find(std::string(id.begin(), id.end())), std::string::npos);
}

TEST_F(PYXManagerTest, ProvidersMustBeBindingClients)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    TNUXXMLDocument document;
    // Passing true creates the nodes of the path that are missing, which here is both of them.
    TNUXXMLNode* providers = document.FindNode({"skin", "providers"}, true);
    TNUXXMLNode* window = providers->Add("provider");
    window->Attributes()->SetValue("name", u"Window");
    window->Attributes()->SetValue("class", u"Scene");
    TNUXXMLNode* player = providers->Add("provider");
    player->Attributes()->SetValue("name", u"Player");
    // Schemas give the class without its TPYX prefix, so this is the provider the fixture
    // registered.
    player->Attributes()->SetValue("class", u"TestPlayer");
    skin->Resources()->SaveSchema(u"Schema", &document);
    SkinEngineManager()->LoadSkin(skin.get());
    EXPECT_EQ(SkinEngineManager()->FindComponent(u"Window"), nullptr) << "a form is no provider";
    EXPECT_EQ(SkinEngineManager()->CustomProviders()->Count(), 1);
    // Main alone: the scene that was refused as a provider has not been left behind as a form
    // either.
    EXPECT_EQ(SkinEngineManager()->Forms().size(), 1u);
}

TEST_F(PYXManagerTest, SkinTextsGoWithTheSkin)
{
    TNUXLocalization* program = CurrentLocalization();
    ASSERT_NE(program, nullptr);
    // The program has a text for Play but none for Stop, so the skin replaces one and adds the
    // other, and unloading has to undo both.
    program->WriteString(u"Actions", u"Play", u"Play (program)");
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    TNUXXMLDocument document;
    TNUXXMLNode* list = document.FindNode({"skin", "localizations"}, true);
    list->Attributes()->SetValue("default", u"English.lng");
    list->Add("item")->SetNodeValue(u"English.lng");
    list->Add("item")->SetNodeValue(u"English.lng"); // listed twice: the later one replaces the earlier
    // No file of this name is in the skin. It is passed over, which together with the double entry
    // leaves a count of 1.
    list->Add("item")->SetNodeValue(u"Missing.lng");
    skin->Resources()->SaveSchema(u"Schema", &document);
    const std::string texts = "[Actions]\r\nPlay=Play (skin)\r\nStop=Stop (skin)\r\n";
    TMemoryStream data;
    data.Write(texts.data(), Integer(texts.size()));
    data.SetPosition(0);
    skin->Files()->Add(u"English.lng", data.Size(), &data);

    SkinEngineManager()->LoadSkin(skin.get());
    EXPECT_EQ(SkinEngineManager()->CustomLocalizations()->Count(), 1);
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Play", {}), u"Play (skin)");
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Stop", {}), u"Stop (skin)");

    SkinEngineManager()->UnloadSkin();
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Play", {}), u"Play (program)");
    // The default comes back because the key is gone, not merely emptied.
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Stop", u"none"), u"none");
    program->DeleteKey(u"Actions", u"Play");
}

TEST_F(PYXManagerTest, ChangingTheLanguageUnderASkinKeepsTheNewLanguagesTexts)
{
    // Loads texts into the program's current localization, as a change of language does.
    auto loadLanguage = [](const std::string& ATexts) {
        TMemoryStream data;
        data.Write(ATexts.data(), Integer(ATexts.size()));
        data.SetPosition(0);
        CurrentLocalization()->LoadFromStream(&data);
    };
    // Stop is missing here on purpose. If the unload brought back what was there when the skin was
    // loaded, Stop would be lost and Play would be the first language's.
    loadLanguage("[Actions]\r\nPlay=Play (first)\r\n");
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    TNUXXMLDocument document;
    TNUXXMLNode* list = document.FindNode({"skin", "localizations"}, true);
    list->Attributes()->SetValue("default", u"Skin.lng");
    list->Add("item")->SetNodeValue(u"Skin.lng");
    skin->Resources()->SaveSchema(u"Schema", &document);
    const std::string texts = "[Actions]\r\nPlay=Play (skin)\r\nStop=Stop (skin)\r\n";
    TMemoryStream data;
    data.Write(texts.data(), Integer(texts.size()));
    data.SetPosition(0);
    skin->Files()->Add(u"Skin.lng", data.Size(), &data);
    SkinEngineManager()->LoadSkin(skin.get());

    // The language changes while the skin's texts lie over it, and the new one has both keys the
    // skin covers.
    loadLanguage("[Actions]\r\nPlay=Play (second)\r\nStop=Stop (second)\r\n");
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Play", {}), u"Play (skin)") << "the skin's texts come back over it";
    // What comes back now must be the second language's texts, although they arrived after the
    // skin's.
    SkinEngineManager()->UnloadSkin();
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Play", {}), u"Play (second)");
    EXPECT_EQ(ReadLocalizedString(u"Actions", u"Stop", {}), u"Stop (second)");
    CurrentLocalization()->Clear();
}

TEST_F(PYXManagerTest, WhileDesigningTheDesktopSeesMessagesFirstAndUnloadingResetsTheMasters)
{
    auto* panel = New<TPYXLayoutContainer>(nullptr);
    panel->SetAlignment(laClient);
    panel->SetAutoSize(false);
    panel->SizeMinimal()->SetValue(TSize{300, 200});
    panel->SetParent(Main->Layout());
    Main->SetVisible(true);
    Pump();
    TPYXTestDesktop desktop;
    // A global pointer to a local object, so it is set back to null before the test ends.
    DesignDesktop = &desktop;
    // The point 20, 20 is on the panel, where the controller would normally handle the press.
    SendMessage(Main->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(desktop.Presses, 1);
    EXPECT_EQ(SkinEngineController()->MouseCapture(), nullptr) << "the controller never saw the press";

    // Any value other than 0 would do; it shows that an unload resets a master form's own
    // properties although the form itself stays.
    Main->SetCaptionAreaHeight(12);
    SkinEngineManager()->UnloadSkin();
    EXPECT_EQ(Main->CaptionAreaHeight(), 0) << "the master form heard the schema reset";
    DesignDesktop = nullptr;
}

TEST_F(PYXManagerTest, SkinVersionFollowsCompatibilityMode)
{
    TPYXManager* manager = SkinEngineManager();
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    // An older version than the current one. In compatibility mode the manager runs the skin as
    // that version, and with the mode off as the current one.
    skin->Details()->SetVersion(TPYXSkinVersion::Create(350, 0));
    manager->LoadSkin(skin.get());
    EXPECT_EQ(manager->SkinVersion(), TPYXSkinVersion::Create(350, 0));
    EXPECT_EQ(PYXRunningSkinVersion, TPYXSkinVersion::Create(350, 0)) << "controls draw by the running version";
    manager->SetCompatibilityMode(false);
    manager->LoadSkin(skin.get());
    EXPECT_EQ(manager->SkinVersion(), PYXCurrentSkinVersion);
    manager->SetCompatibilityMode(true);
    // The running version is a global that a load sets, so it is put back by hand for the tests
    // that follow.
    PYXRunningSkinVersion = PYXCurrentSkinVersion;
}

TEST_F(PYXManagerTest, DisplaySettingsGoThroughTheConfiguration)
{
    TPYXManager* manager = SkinEngineManager();
    manager->SetAlphaBlendBehavior({aboAnimation});
    manager->SetAlphaBlendPercent(60);
    manager->SetTextScalingFactor(150);
    manager->SetSwitch(u"FadingEffect", false);
    // Shared settings come as lines of name and value, and are saved as keys in a section of their
    // own, the given section's name with ".shared" added.
    manager->SetSharedSettings(u"Main.StayOnTop=1");
    TNUXIniFile config;
    manager->ConfigSave(&config, u"Skins");
    EXPECT_EQ(config.ReadInteger(u"Skins", u"AlphaBlend", 0), 60);
    // The text factor of 150 comes back from the file below, so it is kept under another key; this
    // one belongs to a setting the test never changed.
    EXPECT_FALSE(config.ExistsKey(u"Skins", u"ScalingFactor")) << "the default is not written";
    EXPECT_EQ(config.ReadString(u"Skins.shared", u"Main.StayOnTop", {}), u"1");

    // Set to other values before loading, so that what is checked afterwards has to come from the
    // file.
    manager->SetAlphaBlendBehavior({});
    manager->SetTextScalingFactor(100);
    manager->SetSwitch(u"FadingEffect", true);
    manager->ConfigLoad(&config, u"Skins");
    EXPECT_EQ(manager->AlphaBlendBehavior(), TPYXFormAlphaBlendOptions{aboAnimation});
    EXPECT_EQ(manager->TextScalingFactor(), 150);
    // The default passed is true, so false can only be the stored value.
    EXPECT_FALSE(manager->SettingBool(u"FadingEffect", true));
    EXPECT_TRUE(manager->SkinLoaded()) << "an unloadable skin still ends loaded";
    manager->SetTextScalingFactor(100);
    manager->SetSwitch(u"FadingEffect", true);
}

TEST_F(PYXManagerTest, TheConfiguredFadingSwitchAndAlphaBlendReachTheControlsAndForms)
{
    TPYXManager* manager = SkinEngineManager();
    TNUXIniFile config;
    config.WriteBool(u"Skins", u"FadingEffect", false);
    config.WriteInteger(u"Skins", u"AlphaBlend", 50);
    // Loaded before the group exists, so a control made later has to find the configured switch by
    // itself.
    manager->ConfigLoad(&config, u"Skins");
    auto* group = New<TPYXLayoutTabbedGroup>(nullptr);
    group->SetParent(Main->Layout());
    group->SetAnimation(tgaFade);
    EXPECT_FALSE(group->CanAnimateSwitch()) << "page switches follow the configured switch";
    // Percentages map to alpha from 15 up, so a form never vanishes completely: 50 gives 120 + 15
    // = 135, and 100 gives 240 + 15 = 255.
    EXPECT_EQ(Main->AlphaBlendValue(), MulDiv(240, 50, 100) + 15);

    manager->SetSwitch(u"FadingEffect", true);
    // The same group follows the switch at once, without being made anew.
    EXPECT_TRUE(group->CanAnimateSwitch());
    manager->SetAlphaBlendPercent(100);
    EXPECT_EQ(Main->AlphaBlendValue(), 255);
}

TEST_F(PYXManagerTest, AnAutoHideToolbarHidesWhenTheApplicationLosesTheActivation)
{
    SkinEngineManager()->AddCustomForm(u"Bar");
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    // The load replaces the custom form that was just added, so it is looked up again by name
    // afterwards.
    SkinEngineManager()->LoadSkin(skin.get());
    TPYXForm* bar = SkinEngineManager()->FindForm(u"Bar");
    ASSERT_NE(bar, nullptr);
    bar->SetBoundsRect({300, 300, 400, 500});
    bar->SetVisible(true);
    bar->Placement()->MakeToolbar({0, tpLeft});
    // Auto-hide is the mode a new toolbar starts in, and the rest of the test depends on it.
    ASSERT_EQ(bar->Placement()->ToolBar()->Mode(), tbmAutoHide);
    Pump();
    Headless().ActivateFromOutside(bar->Handle());
    Pump();
    // Visible while it has the activation, so the hiding below is due to losing it and not to
    // becoming a toolbar.
    ASSERT_TRUE(bar->RealVisible());

    Headless().DeactivateProgram();
    Pump();
    EXPECT_FALSE(bar->RealVisible()) << "hidden once another program has the keyboard";
}

TEST_F(PYXManagerTest, WhileDesigningADockSiteGoesWithItsForm)
{
    auto* site = New<TPYXLayoutDockSite>(nullptr);
    site->SetParent(Main->Layout());
    TPYXScene* child = SkinEngineManager()->AddCustomForm(u"Child");
    site->SetControlName(u"Child");
    // The site has found the form by its name, which ties the two together before the form is
    // removed.
    ASSERT_EQ(site->Control(), child);
    TPYXTestDesktop desktop;
    DesignDesktop = &desktop;
    // Removing the form from the list frees it, and the site follows while a design desktop is
    // set. The local pointers to both are dead after this line, so only the layout's count is
    // read.
    SkinEngineManager()->CustomForms()->Remove(child);
    EXPECT_EQ(Main->Layout()->Count(), 0) << "the site freed itself with its form";
    DesignDesktop = nullptr;
}

} // namespace
