// The editor's main window over every unit of the program, with a profile
// and language folder of the test's own: the first run, the command line,
// the startup dialog's choices, the docking layout and its reset, the
// magnifier's wheel, the inspector's filter and the guidelines that a
// project keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/Files.h"
#include "platform/win/Input.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Dialogs.MUI.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.TabControl.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"
#include "version3/SkinEditor/ORVOSE.MainForm.h"
#include "version3/SkinEditor/ORVOSE.Magnifier.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.Program.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {
namespace {

// Drives a real main window through whole program runs, each over the same temporary folder. Open
// creates the window, and Close destroys it, stops the units and starts them again, so what one
// run stored on disk is what the next one reads. Dialogs block the call that opens them, so a test
// hands its answers to Steps before that call, and the application's idle event plays them from
// inside the dialog's loop. Profile is a global because the functions of a namespace-scope unit
// cannot capture the fixture; it has to be set before the units start.
TTestFolder* Profile = nullptr;

// A control of a template: linked to its master, never renamed.
class TTemplateButton : public TPYXButton {
    DECLARE_CLASS(TTemplateButton, TPYXButton)
public:
    // Style() is read into a local, extended and written back, so the flags set by the base
    // constructor stay. Apart from its class, csSingleton is all that sets this button apart from
    // a plain TPYXButton, and the inspector test relies on that difference to see Name hidden for
    // one and shown for the other.
    explicit TTemplateButton(TComponent* AOwner) : TPYXButton(AOwner)
    {
        TPYXControlStyle style = Style();
        style.Include(csSingleton);
        SetStyle(style);
    }
};
IMPLEMENT_CLASS(TTemplateButton)

// The program's units with the test's profile in place of the program's.
const TUnit TestProfileUnit = {"test profile", [] { CoreConfigInitialize(Profile->Dir(), {}, -1); },
                               [] { CoreFinalize(); }};

// Each test starts with the units running and no window. A test calls Open, or creates the form
// itself, and may Close and Open again any number of times; TearDown copes with either state.
class ORVOSEMainFormTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        // The real clock: the skin's forms slide in step with it.
        SetTimerClock(nullptr);
        // Must come before Start: the profile unit dereferences this pointer when it initializes
        // the configuration.
        Profile = &Folder;
        std::filesystem::create_directories(Folder.Native("Langs"));
        // Written once per test and not by Start, so a test that deletes or rewrites a language
        // file still finds its change after a restart. English.lng, for example, gets the name
        // "English" and the main window caption "English caption", and no Help entry.
        for (const char* name : {"English", "Russian"})
            std::ofstream(Folder.Native("Langs/" + std::string(name) + ".lng"))
                << "[File]\nName=" << name << "\n[ORVOSEMainForm]\nCaption=" << name << " caption\n";
        Start();
    }
    // As the program ends: the window, then what its last forms posted.
    void End()
    {
        // Leaves Form null, so End can run again from TearDown after a test that finished with
        // Close.
        FreeAndNil(Form);
        Application->ProcessMessages();
    }
    // The program's start, up to its window.
    void Start()
    {
        StartBridgeUnits();
        StartORVO3SEProgramUnits(TestProfileUnit);
        LangFilesFolder = Folder.Dir() + u"Langs/";
        // Binds the idle event to this fixture's script. Close and TearDown detach it first, and
        // Start attaches it again for the next run.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    // The window goes while the units it uses still run. The idle event is dropped because it
    // points at Script, which dies with the fixture, and Profile stays set until the base class
    // has finished.
    void TearDown() override
    {
        End();
        Application->SetOnIdle({});
        THostFormTest::TearDown();
        Profile = nullptr;
    }

    // Asked for anew on each call: Close finalizes the configuration and initializes it again, so
    // a pointer kept across a restart must not be used.
    TNUXIniFile* Config() { return CoreConfigFile(); }
    // A window of a user who has chosen a language before.
    TORVOSEMainForm* Open()
    {
        // Without a stored language the constructor would stop in the language dialog. Only an
        // absent key is filled, so a value written by the test or stored by an earlier run is
        // kept.
        if (!Config()->ExistsKey(u"SkinEditor", u"Language"))
            Config()->WriteString(u"SkinEditor", u"Language", u"English.lng");
        // Has no owner, so End is what frees it.
        Form = New<TORVOSEMainForm>(nullptr);
        return Form;
    }
    // The program's end: the window goes, the units stop (the settings are
    // written), and the next program starts.
    void Close()
    {
        // The order matters: the window is destroyed while its units are alive, then the idle
        // event is detached, and only then do the units stop.
        End();
        Application->SetOnIdle({});
        StopUnits();
        // StopUnits takes no list, so the forms unit has to be brought back too before Start adds
        // the rest.
        StartUnits({&FormsUnit});
        Start();
    }
    void Steps(std::vector<std::function<void()>> ASteps)
    {
        // Replaces the whole script and rewinds it. Resetting Next and RanOut keeps the position
        // and the failure of an earlier script from leaking into this one; an empty list drops
        // steps that are still waiting.
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    // A template project saved under AName in the test's folder.
    UnicodeString SaveTemplate(const std::string& AName)
    {
        // Uses a window of its own, so none may be open when this is called, and none is left open
        // afterwards. Closing also stores the project as the last one, which is why callers set
        // LastProject themselves before they go on.
        Open();
        Form->ProjectManager()->New(0);
        const UnicodeString path = Folder.Dir() + Utf8ToString(AName);
        EXPECT_TRUE(Form->ProjectManager()->SaveTo(path));
        Close();
        return path;
    }

    // Outlives every Close, which is how settings, layout and projects carry over from one run to
    // the next.
    TTestFolder Folder{"orvo3se-mainform"};
    TDialogScript Script;
    // Null whenever no window is open, including while the constructor of the first one is still
    // running.
    TORVOSEMainForm* Form = nullptr;
};

TEST_F(ORVOSEMainFormTest, TheFirstRunAsksForTheLanguageBeforeTheWindowShowsAndStoresTheDefaults)
{
    // Starts as true so that a step which never runs fails the test instead of passing it.
    bool shownBefore = true;
    UnicodeString offered;
    Steps({[&] {
        auto* dialog = TDialogScript::Modal<TNUXLanguageDialog>();
        ASSERT_TRUE(dialog);
        // The constructor has not returned while the dialog is up, so Form is still null and the
        // window has to be looked for through Screen.
        shownBefore = Screen->FormCount() > 0 && dynamic_cast<TORVOSEMainForm*>(Screen->Forms(0)) &&
                      Screen->Forms(0)->Visible();
        offered = dialog->Files()->GetText();
        // Picks the second entry, which has to be the Russian file for the check of the loaded
        // language below to hold.
        dialog->ComboBox()->SetItemIndex(1);
        ClickAt(Centre(dialog->ButtonOK()));
    }});
    // Created directly, since Open would store English.lng first and the dialog would not come up.
    // The constructor returns only after the scripted click on OK.
    Form = New<TORVOSEMainForm>(nullptr);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(shownBefore);
    EXPECT_NE(offered.find(u"Russian.lng"), UnicodeString::npos);
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"Russian.lng");
    EXPECT_EQ(Form->Constraints()->MinWidth(), 750);
    EXPECT_EQ(Form->Constraints()->MinHeight(), 550);
    // The defaults are checked after a restart, so they are read from what the closing run wrote.
    Close();

    // The settings of a first run, each with its default.
    const struct {
        const char16_t* Key;
        const char16_t* Value;
    } keys[] = {{u"Language", u"Russian.lng"}, {u"PreviewShowCover", u"1"}, {u"PreviewShowVisualization", u"0"},
                {u"ZoomGrid", u"0"},           {u"DockChildren", u"0"},     {u"OffsetClonnedElements", u"1"},
                {u"PreviewShowAllFrames", u"0"}, {u"PreviewShowGrid", u"1"}, {u"ZoomCellColor", u"0,0,0"},
                {u"Zoom", u"2"},               {u"Rulers", u"1"}};
    for (const auto& key : keys)
        EXPECT_EQ(Config()->ReadString(u"SkinEditor", key.Key, u"?"), key.Value) << StringToUtf8(key.Key);
    // Only the file name is taken from the layout path and looked up in the test's folder, which
    // also shows that the layout was written there.
    EXPECT_TRUE(std::filesystem::exists(Folder.Native(StringToUtf8(
        ExtractFileName(TORVOSEMainForm::GetDockingLayoutFileName(Config()->FileName()))))));

    // The next start asks nothing.
    Steps({});
    // Open finds the language stored by the first run and leaves it alone, so Russian.lng is
    // loaded again and no dialog needs an answer.
    Open();
    EXPECT_EQ(Script.Next, 0u);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"Russian.lng");
}

TEST_F(ORVOSEMainFormTest, AMissingLanguageFileFallsBackToEnglishThenRussian)
{
    Config()->WriteString(u"SkinEditor", u"Language", u"Klingon.lng");
    Open();
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"English.lng");
    Close();
    // Whichever name the last run stored, its file is gone now: Klingon.lng never existed and
    // English.lng is removed here. Russian.lng is the only one left to load.
    std::filesystem::remove(Folder.Native("Langs/English.lng"));
    Open();
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"Russian.lng");
}

TEST_F(ORVOSEMainFormTest, TheCommandLineOpensOnlyASkinManagersFileAfterTheLastProject)
{
    const UnicodeString last = SaveTemplate("Last One.ovk3proj");
    const UnicodeString other = SaveTemplate("Other One.ovk3proj");
    std::ofstream(Folder.Native("notes.txt")) << "not a skin";
    const struct {
        const char* What;
        UnicodeString Line;
        UnicodeString Loaded;
        bool Error;
    } cases[] = {
        {"nothing", u"", last, false},
        {"another kind of file, ignored", Folder.Dir() + u"notes.txt", last, false},
        {"a project, with a blank in its path", other, other, false},
        {"an extension in capitals is a project's too (no such file here)", ChangeFileExt(other, u".OVK3PROJ"), last,
         true},
        {"two parameters make one name that does not load", other + u"\r\n" + last, last, true},
    };
    for (const auto& c : cases) {
        // Set again for each case, because closing the window stores the project it had open;
        // after the case that loads the other project, that one would otherwise be the last.
        Config()->WriteString(u"SkinEditor", u"LastProject", last);
        // Has to be set before Open, as the window acts on it while it is being created.
        SetORVOSECommandLine(c.Line);
        // Every report the user is shown, the project's findings among them.
        UnicodeString reports;
        // Does nothing when no error dialog is up, so spare steps do no harm. Otherwise it
        // collects the text and ends the dialog, without which Open would not return.
        const auto report = [&] {
            if (auto* dialog = TDialogScript::Modal<TORVOErrorDialog>()) {
                reports += dialog->Report();
                dialog->SetModalResult(mrOk);
            }
        };
        // Up to three reports can be answered, since one start may show more than one dialog.
        Steps({report, report, report});
        Open();
        // Drops steps that did not run: they hold a reference to the local reports, which is gone
        // after this round.
        Steps({});
        SetORVOSECommandLine({});
        // Counts only a failed load as the error; other findings about a project that did load are
        // allowed. With two parameters, the joined text still ends in the project extension, so it
        // is tried as a single name, fails, and the last project opens instead.
        const bool error = reports.find(u"Cannot load") != UnicodeString::npos;
        EXPECT_EQ(Form->ProjectManager()->FileName(), c.Loaded) << c.What;
        EXPECT_EQ(error, c.Error) << c.What;
        if (c.Loaded == other) {
            EXPECT_EQ(Form->ProjectManager()->Recents()->GetString(0), last) << "the last project goes to the recents";
        }
        Close();
    }
}

TEST_F(ORVOSEMainFormTest, TheStartupDialogsChoicesAndClosingItWithoutOne)
{
    const UnicodeString saved = SaveTemplate("Chosen.ovk3proj");
    Config()->WriteString(u"SkinEditor", u"LastProject", u"");
    // Fills the recent projects directly, so the dialog's menu has the saved project as item 0,
    // while the empty LastProject leaves the window with nothing to open.
    Config()->SetSectionData(u"SkinEditor.Recents", saved);
    // Looks the dialog up at the moment of the call. The steps cannot hold a pointer, because the
    // dialog does not exist yet when they are written.
    const auto dialog = [] { return TDialogScript::Modal<TORVOSENewProjectDialog>(); };
    const struct {
        const char* What;
        std::function<void()> Choose;
        UnicodeString FileName;
        bool Loaded;
    } cases[] = {
        {"custom skin", [&] { ClickAt(Centre(dialog()->SkinCustomButton())); }, u"", true},
        {"all-in-one", [&] { ClickAt(Centre(dialog()->SkinAIOButton())); }, u"", true},
        {"a recent project", [&] { dialog()->RecentsMenu()->Items()->Items(0)->Click(); }, saved, true},
        {"closed: the program ends", [&] { PostMessage(dialog()->Handle(), WM_CLOSE, 0, 0); }, u"", false},
    };
    for (const auto& c : cases) {
        bool asked = false;
        // The captured locals are valid because the dialog is answered within this same round,
        // during Pump.
        Steps({[&] {
            asked = dialog() != nullptr;
            c.Choose();
        }});
        // Creating the window does not ask yet; the dialog comes once the window has been shown
        // and its messages are pumped.
        Open()->Show();
        Pump();
        EXPECT_TRUE(asked) << c.What << ": nothing loaded, the window asks once shown";
        EXPECT_EQ(Form->ProjectManager()->IsLoaded(), c.Loaded) << c.What;
        // A new project from a template has no file name until it is saved, so only the recent
        // project gives one.
        EXPECT_EQ(Form->ProjectManager()->FileName(), c.FileName) << c.What;
        // Closing the dialog with nothing loaded also takes the window away, so visible and loaded
        // go together in these cases.
        EXPECT_EQ(Form->Visible(), c.Loaded) << c.What;
        Close();
        // The recent project became the last one on closing; left in place, it would be opened by
        // the next round and no dialog would appear.
        Config()->WriteString(u"SkinEditor", u"LastProject", u"");
    }

    // With a project open, closing the dialog only closes it.
    Open();
    Form->ProjectManager()->New(0);
    Form->Show();
    Pump();
    // Posted and not sent, so the step returns to the dialog's loop before the close is handled.
    // The script is set first because ShowStartupDialog blocks until the dialog ends.
    Steps({[&] { PostMessage(dialog()->Handle(), WM_CLOSE, 0, 0); }});
    Form->ShowStartupDialog();
    EXPECT_TRUE(Form->ProjectManager()->IsLoaded());
    EXPECT_TRUE(Form->Visible());
}

// Each template's main window is the player's main scene: the desktop
// shows it under its tab, with the template's panels to edit.
TEST_F(ORVOSEMainFormTest, ANewProjectFromEachTemplateShowsItsMainWindowOnTheDesktop)
{
    Open();
    // Taken before any project is made, so the comparisons below prove that both templates fill
    // this same scene instead of replacing it.
    auto* main = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(u"ORVOMainForm"));
    ASSERT_TRUE(main);
    // Both templates are created in one window, so the second also has to take over cleanly from
    // the first.
    for (Integer index : {0, 1}) {
        SCOPED_TRACE(index);
        Form->ProjectManager()->New(index);
        Pump();
        EXPECT_EQ(SkinEngineManager()->FindForm(u"ORVOMainForm"), main) << "the master, not a custom form";
        EXPECT_FALSE(SkinEngineManager()->IsCustomForm(main));
        TNUXTabsList* tabs = Form->DesktopTabs->Tabs();
        const Integer active = Form->DesktopTabs->ActiveIndex();
        // Guards the lookup below, which needs a valid index; the test stops here if no tab is
        // active.
        ASSERT_TRUE(active >= 0 && active < tabs->Count());
        EXPECT_EQ(tabs->Items(active)->Control(), main);
        EXPECT_EQ(Form->DesignDesktop->CurrentForm(), main);
        TPYXLayoutCustomItem* item = nullptr;
        EXPECT_TRUE(main->Layout()->FindItem(u"MainBody", item)) << "the template's panels are the main window's";
        for (const char16_t* window : {u"PlaylistWindow", u"Equalizer"}) {
            TPYXForm* form = SkinEngineManager()->FindForm(window);
            ASSERT_TRUE(form) << StringToUtf8(window);
            EXPECT_EQ(form->MasterForm(), main);
            EXPECT_EQ(form->Parent(), Form->DesignDesktop) << "on the desktop, not outside the editor";
            EXPECT_TRUE(form->Visible());
        }
    }
}

TEST_F(ORVOSEMainFormTest, ResetLayoutBringsBackTheDesignedLayoutAfterTheSavedOneWasRead)
{
    Open();
    EXPECT_TRUE(Form->dpZoom->HideOnClose());
    // Close returns false because the panel was hidden and not closed, so the panel object remains
    // for the reset to show again.
    EXPECT_FALSE(Form->dpZoom->Close()) << "the close button hides the panel";
    EXPECT_FALSE(Form->dpZoom->Visible());
    // A second departure from the designed layout, of another kind: one panel is hidden and one
    // floats, and both have to survive the restart and then be undone.
    Form->DockSite()->FloatPanel(Form->dpInspector, TRect{300, 300, 600, 600});
    Close();
    const UnicodeString file = TORVOSEMainForm::GetDockingLayoutFileName(Config()->FileName());
    EXPECT_TRUE(file.ends_with(u"Docking.ini")) << StringToUtf8(file);
    EXPECT_EQ(ExtractFilePath(file), ExtractFilePath(Config()->FileName()));
    // The layout's name is derived from the configuration's path alone: the extension goes and
    // "Docking.ini" is appended in the same folder, so two configurations do not share a layout.
    EXPECT_EQ(TORVOSEMainForm::GetDockingLayoutFileName(u"/p/ORVO3SE.ini"), u"/p/ORVO3SEDocking.ini");

    Open();
    EXPECT_FALSE(Form->dpZoom->Visible()) << "the saved layout is read";
    EXPECT_TRUE(Form->dpInspector->Floating());
    Form->acResetLayout->Execute();
    EXPECT_TRUE(Form->dpZoom->Visible());
    EXPECT_FALSE(Form->dpInspector->Floating());
    // Compares the containers two levels up, since sharing that one is what puts the two panels in
    // the same place again; their direct parents are not compared.
    EXPECT_EQ(Form->dpInspector->Parent()->Parent(), Form->dpStructure->Parent()->Parent())
        << "back below the structure";
}

TEST_F(ORVOSEMainFormTest, CtrlWheelOverTheDesktopZoomsTheMagnifierWithinItsRange)
{
    Open();
    Form->SetBounds(0, 0, 1000, 700);
    Form->ProjectManager()->New(0);
    Form->Show();
    Pump();
    TORVOSEDesignDesktop* desktop = Form->DesignDesktop;
    // The pointer has to be over the desktop, as the wheel acts on what lies under it.
    MoveTo(desktop->ClientToScreen(TPoint{desktop->Width() / 2, desktop->Height() / 2}));
    // Holds Ctrl only around the turn, so no key stays down for the next call, and returns the
    // zoom once the input has been handled. A delta of 120 is one notch.
    const auto wheel = [&](Integer ADelta, bool ACtrl) {
        if (ACtrl)
            Headless().PressKey(VK_CONTROL);
        Headless().TurnWheel(ADelta);
        if (ACtrl)
            Headless().ReleaseKey(VK_CONTROL);
        Pump();
        return Form->seZoom->Zoom();
    };
    EXPECT_EQ(Form->seZoom->Zoom(), 2);
    EXPECT_FALSE(Form->cbShowGrid->Enabled()) << "no grid at 2";
    // The magnifier starts at its lower limit, so a notch down leaves 2. The plain notch changes
    // nothing, and the first notch up with Ctrl gives 3, the first zoom at which the grid can be
    // switched on.
    EXPECT_EQ(wheel(-120, true), 2) << "not below 2";
    EXPECT_EQ(wheel(120, false), 2) << "the wheel alone does not zoom";
    EXPECT_EQ(wheel(120, true), 3);
    EXPECT_TRUE(Form->cbShowGrid->Enabled());
    // Goes through the spin editor, so this also shows that the editor drives the magnifier: from
    // 50 a notch up stays at 50 and a notch down gives 49.
    Form->spZoom->SetValue(50);
    EXPECT_EQ(wheel(120, true), 50) << "not above 50";
    EXPECT_EQ(wheel(-120, true), 49);
}

TEST_F(ORVOSEMainFormTest, TheInspectorFilterByWhatIsInspected)
{
    Open();
    Form->ProjectManager()->New(0);
    TPYXManager* manager = SkinEngineManager();
    // The cast and the item access below need at least one custom form, which the template
    // supplies.
    ASSERT_GT(manager->CustomForms()->Count(), 0);
    auto* custom = static_cast<TPYXForm*>(manager->CustomForms()->Items(0));
    // These objects have no owner, so the test frees them itself at the end.
    auto* button = New<TPYXButton>(nullptr);
    auto* template_ = New<TTemplateButton>(nullptr);
    auto* box = New<TPYXPlaylistBox>(nullptr);
    auto* menu = New<TORVOSEContextMenu>(nullptr);
    auto* menuStyle = New<TNUXStyleMenu>(nullptr);
    // Stands for an object nested inside the inspected component. The last case shows that the
    // filter tells the two apart by allowing Name on it.
    TPersistent other;
    const struct {
        TComponent* Inspected;
        TObject* Object;
        const char16_t* Name;
        bool Shown;
    } cases[] = {
        {menu, menuStyle, u"Color", true},     {menu, menu, u"Menu", true},
        {menu, menu, u"ImageList", true},        {menu, menu, u"Name", false},
        {custom, custom, u"Bindings", true},     {custom, custom, u"MagnetRectOffsets", true},
        {custom, custom, u"FloatArrowVert", true}, {custom, custom, u"SizingHitTestAreaWidth", true},
        {custom, custom, u"Placement", true},    {custom, custom, u"Name", true},
        {custom, custom, u"InitialVisible", true}, {custom, custom, u"Caption", false},
        {button, button, u"Name", true},         {template_, template_, u"Name", false},
        {button, button, u"ControlName", false}, {button, button, u"Tag", false},
        {button, button, u"Skin", true},         {box, box, u"Skin", false},
        {button, &other, u"Name", true},
    };
    // The filter takes the inspected component and the object that holds the property separately.
    // They differ for the menu's style, whose Color is judged while the menu is inspected. Pairs
    // of cases show what decides: Name is hidden for the template button but shown for the plain
    // one, and Skin is hidden for the playlist box but shown for the button.
    for (const auto& c : cases)
        EXPECT_EQ(TORVOSEMainForm::InspectorAllowsProperty(c.Inspected, c.Object, c.Name), c.Shown)
            << StringToUtf8(c.Inspected->ClassName()) << "." << StringToUtf8(c.Name);

    // The playlist frame keeps its placement to itself.
    const UnicodeString name = custom->Name();
    // The rule for Placement goes by the form's name, so the same form gives the other answer once
    // renamed. The old name is put back because the form belongs to the open project.
    custom->SetName(u"PlaylistFrame");
    EXPECT_FALSE(TORVOSEMainForm::InspectorAllowsProperty(custom, custom, u"Placement"));
    EXPECT_TRUE(TORVOSEMainForm::InspectorAllowsProperty(custom, custom, u"Bindings"));
    custom->SetName(name);

    // In the inspector itself: a template control shows no name, and the
    // rename command follows the row.
    Form->tvObjectInspector->SetInspectedObject(template_);
    EXPECT_EQ(Form->tvObjectInspector->FindItem(u"Name"), nullptr);
    EXPECT_FALSE(Form->acRename->Enabled());
    Form->tvObjectInspector->SetInspectedObject(button);
    EXPECT_NE(Form->tvObjectInspector->FindItem(u"Name"), nullptr);
    EXPECT_TRUE(Form->acRename->Enabled());
    // The inspector has to let go of the button before it is freed below.
    Form->tvObjectInspector->SetInspectedObject(nullptr);
    // The element type is spelled out because the pointers have different classes. The object on
    // the stack must not be in this list.
    for (TObject* c : std::initializer_list<TObject*>{button, template_, box, menu, menuStyle})
        Free(c);
}

TEST_F(ORVOSEMainFormTest, HelpOpensTheLanguagesHelpFileAndIsHiddenWhileItIsMissing)
{
    // Has to exist before F1 is pressed, so that the request to open the file is recorded for the
    // check at the end.
    TRecordingOpener opener;
    Open();
    EXPECT_EQ(TORVOSEMainForm::GetHelpFileName(), CoreGetPath(9) + u"ORVO3-en.chm") << "without a name in the language";
    Close();

    // The process id keeps the file apart from that of another test process, since it lies in the
    // program's help folder.
    const std::string name = "orvo3se help " + std::to_string(getpid()) + ".chm";
    // Rewritten between two runs, so the next window loads a language that names its own help
    // file.
    std::ofstream(Folder.Native("Langs/English.lng")) << "[File]\nName=English\nHelp=" << name << "\n";
    Open();
    const UnicodeString help = CoreGetPath(9) + Utf8ToString(name);
    EXPECT_EQ(TORVOSEMainForm::GetHelpFileName(), help);
    EXPECT_FALSE(Form->acHelp->Visible());
    EXPECT_FALSE(Form->acHelp->Enabled());

    std::filesystem::create_directories(StringToUtf8(CoreGetPath(9)));
    std::ofstream(StringToUtf8(help)) << "help";
    // The command is refreshed after the file appears, and this call has to make it visible again.
    Form->UpdateMenuState();
    EXPECT_TRUE(Form->acHelp->Visible());
    Form->ProjectManager()->New(0);
    Form->Show();
    Pump();
    // Gives the focus to a control of the window, so that the key typed next reaches the form's
    // commands.
    ClickAt(Centre(Form->tvStructure));
    Headless().TypeKey(VK_F1);
    // The application's loop, which gives the form's commands their keys.
    Application->ProcessMessages();
    // Comparing with a list of one also fails if the file was opened twice.
    EXPECT_EQ(opener.Opened(StringToUtf8(help)), std::vector<std::string>{StringToUtf8(help)});
    std::filesystem::remove(StringToUtf8(help));
}

TEST_F(ORVOSEMainFormTest, GuidelinesSavedWithAProjectComeBackAfterReopeningIt)
{
    Open();
    Form->ProjectManager()->New(0);
    TORVOSEDesignDesktopGuidelines* guidelines = Form->DesignDesktop->Guidelines();
    guidelines->Add(u"ORVOMainForm", {true, 40});
    guidelines->Add(u"ORVOMainForm", {false, 120});
    const UnicodeString path = Folder.Dir() + u"With Guidelines.ovk3proj";
    ASSERT_TRUE(Form->ProjectManager()->SaveTo(path));
    Close();

    // The restart reopens the project with them; another project has
    // none, and opening the first again brings them back.
    const std::vector<TORVOSEGuideline> expected{{true, 40}, {false, 120}};
    // The project reopens because closing stored it as the last one; nothing is loaded by hand
    // here.
    Open();
    EXPECT_EQ(Form->ProjectManager()->FileName(), path);
    EXPECT_EQ(Form->DesignDesktop->Guidelines()->FormGuidelines(u"ORVOMainForm"), expected);
    // Putting the guidelines back must not count as an edit, or a project just opened would
    // already be marked as changed.
    EXPECT_FALSE(Form->ProjectManager()->GetModified()) << "reopened as saved, guidelines and all";
    Form->ProjectManager()->New(1);
    // Both templates use the same form name, so guidelines left from the previous project would
    // show up here.
    EXPECT_TRUE(Form->DesignDesktop->Guidelines()->FormGuidelines(u"ORVOMainForm").empty());
    Form->ProjectManager()->Load(path);
    EXPECT_EQ(Form->DesignDesktop->Guidelines()->FormGuidelines(u"ORVOMainForm"), expected);
    EXPECT_FALSE(Form->ProjectManager()->GetModified());

    // A build carries no editor document.
    Form->DesignDesktop->Guidelines()->Add(u"ORVOMainForm", {true, 5});
    // The caller owns each snapshot. Kind 0 is the build, which must leave SkinEditor.xml out, and
    // kind 1 is the project, which must carry it, so the two checks have to give opposite answers.
    std::unique_ptr<TPYXSkin> build(Form->ProjectManager()->CreateSkinSnapshot(0));
    TPYXSkinFile* file = nullptr;
    EXPECT_FALSE(build->GetFiles()->Find(u"SkinEditor.xml", file));
    std::unique_ptr<TPYXSkin> project(Form->ProjectManager()->CreateSkinSnapshot(1));
    EXPECT_TRUE(project->GetFiles()->Find(u"SkinEditor.xml", file));
}

TEST_F(ORVOSEMainFormTest, TheStructureChangingUnderTheSelectionKeepsItAndTheInspectorsRows)
{
    Open();
    Form->ProjectManager()->New(0);
    TPYXLayoutCustomItem* body = nullptr;
    ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"MainBody", body));
    // Takes the first control in the template's body panel; the cast relies on that panel being a
    // container.
    TPYXControl* button = static_cast<TPYXLayoutContainer*>(body)->GetControl(0);
    Form->DesignDesktop->Select(button);
    // The pointer is kept to compare the row's identity later, not just its name.
    TORVOSEObjectInspectorItem* row = Form->tvObjectInspector->FindItem(u"Bindings");
    ASSERT_NE(row, nullptr);
    // As a binding applied by the row's own editor hides the control: the
    // tree is built again while the editor still runs.
    button->SetVisible(false);
    // Lets the rebuilding of the tree run before anything is checked.
    Pump();
    EXPECT_EQ(Form->DesignDesktop->Selection(), button);
    // It must be the very same row object: a row made anew under the same name would leave the
    // running editor with one that no longer exists.
    EXPECT_EQ(Form->tvObjectInspector->FindItem(u"Bindings"), row) << "the rows stay under the running editor";
    // The tree's nodes may be new after the rebuild, so the selection is compared through the
    // control that the node refers to, and a node has to be selected first.
    ASSERT_NE(Form->tvStructure->Selected(), nullptr);
    EXPECT_EQ(Form->tvStructure->Selected()->Data(), button);
}

} // namespace
} // namespace v3
