// The main window on the headless back end: first run, the file it opens at
// start-up, the project's editor files, docking and layouts, the inspector's
// filter, the loupe's zoom and the structure tree.
#include "Core/ORVO.Core.Messages.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "platform/os/Files.h"
#include "tests/platform/win/WindowingTestSupport.h"

IMPLEMENT_CLASS(TTestMainForm)

namespace {

// A control that is one of a kind in its skin.
class TMainTestSingletonControl : public TPYXControl {
public:
    // The flag in the control's style is all that sets it apart from a plain control. The
    // inspector test uses it to show that the name of such a control is not offered.
    explicit TMainTestSingletonControl(TComponent* AOwner) : TPYXControl(AOwner) { FStyle.Include(ovkSingleton); }
};

// Loads through the skin manager, as for a project file. The skin is new and belongs to the
// caller, who holds it in an object pointer.
TPYXSkin* LoadProject(const UnicodeString& AFileName)
{
    auto* skin = New<TPYXSkin>();
    SkinManager()->LoadSkin(AFileName, skin);
    return skin;
}

// The editor opens no packages: the package reader itself.
TPYXSkin* LoadPackage(const UnicodeString& AFileName)
{
    auto* skin = New<TPYXSkin>();
    TFileStream stream(AFileName, fmOpenRead);
    TPYXSkinHeader header;
    // The header is read to move the stream on to the content, which is where the format's Load
    // has to begin. Without this step Load would start in the header.
    stream.ReadBuffer(&header, sizeof header);
    FormatClass<TPYXSkinFormatOVK4>()->Load(&stream, skin, {});
    return skin;
}

} // namespace

TEST_F(TMainFormTest, TheFirstRunAsksForTheLanguageOnceAndStartsWithTheDefaults)
{
    // Nothing is configured yet, so the window asks for the language. LanguageDialogs counts how
    // often that happened for this window.
    MakeForm();
    ShowForm();
    EXPECT_EQ(Form->LanguageDialogs, 1);
    EXPECT_FALSE(Form->cbDockChildren->Checked()) << "designed checked, configured off";
    EXPECT_EQ(Form->spZoom->Value().AsInteger(), 2);
    // The grid box goes with the zoom: it is disabled at 2, the lowest value, and enabled above
    // that.
    EXPECT_FALSE(Form->cbShowGrid->Enabled());
    EXPECT_TRUE(Form->Rulers());
    EXPECT_TRUE(TORVOSECloneHelper::OffsetClonnedElements);
    EXPECT_EQ(Form->Caption(), u"ORVO Skin Editor - NewSkin.ovk4proj");
    // Freeing the window writes its settings and its place, which the checks below then find.
    FreeForm();

    EXPECT_TRUE(Config()->ExistsSection(u"SkinEditor"));
    EXPECT_EQ(Config()->ReadInteger(u"SkinEditor", u"Zoom", 0), 2);
    EXPECT_TRUE(Config()->ExistsSection(u"ORVOSEMainForm")) << "the window's place";
    // A second window with the same configuration. The counter belongs to the new window, so 0
    // means that it did not ask.
    MakeForm();
    EXPECT_EQ(Form->LanguageDialogs, 0);
}

TEST_F(TMainFormTest, TheSettingsComeBackAndZoomIsKeptInRange)
{
    // The zoom, docking, ruler and offset values differ from the defaults of the first run (2,
    // off, on, on), so a setting that was not read would show.
    Config()->WriteInteger(u"SkinEditor", u"Zoom", 7);
    Config()->WriteBool(u"SkinEditor", u"ZoomGrid", true);
    Config()->WriteBool(u"SkinEditor", u"DockChildren", true);
    Config()->WriteBool(u"SkinEditor", u"Rulers", false);
    Config()->WriteBool(u"SkinEditor", u"OffsetClonnedElements", false);
    MakeForm();
    EXPECT_EQ(Form->spZoom->Value().AsInteger(), 7);
    EXPECT_TRUE(Form->cbShowGrid->Enabled());
    EXPECT_TRUE(Form->cbShowGrid->Checked());
    EXPECT_TRUE(Form->cbDockChildren->Checked());
    EXPECT_FALSE(Form->Rulers());
    EXPECT_FALSE(TORVOSECloneHelper::OffsetClonnedElements);
    FreeForm();
    // The default passed here is true, so a key that was not written would fail the check as well.
    EXPECT_FALSE(Config()->ReadBool(u"SkinEditor", u"OffsetClonnedElements", true));
    // The flag is static and outlives the window. It is put back for the tests that run after this
    // one.
    TORVOSECloneHelper::OffsetClonnedElements = true;

    // A stored value beyond the range is cut to its upper end: 500 becomes 50.
    Config()->WriteInteger(u"SkinEditor", u"Zoom", 500);
    MakeForm();
    EXPECT_EQ(Form->spZoom->Value().AsInteger(), 50);
}

TEST_F(TMainFormTest, WhatTheOptionsApplyAndWhatACommandChangesIsOnDiskBeforeTheWindowGoes)
{
    MakeForm();
    const UnicodeString file = Config()->FileName();
    // Opens the file anew for each question. Config() itself would answer from its values in
    // memory and hide a change that has not been written. The text "(none)" tells a missing key
    // from an empty value.
    const auto onDisk = [&](const char16_t* ASection, const char16_t* AKey) {
        TNUXIniFile* read = New<TNUXIniFile>(file, false);
        const UnicodeString value = read->ReadString(ASection, AKey, u"(none)");
        Free(read);
        return value;
    };
    // A crash now would find them: nothing waits for the exit.
    Form->acRulers->Execute();
    EXPECT_EQ(onDisk(u"SkinEditor", u"Rulers"), u"0");
    // What a page wrote as the dialog applied, then the window's own.
    Config()->WriteString(u"Page", u"Value", u"applied");
    Form->spZoom->SetValue(9);
    // The new zoom is so far held just by the edit. The window has to collect its own settings on
    // this message and write them together with what is already in the configuration.
    CoreSendMessage(ORVO_EVENT_OPTIONS_SAVED, 1, nullptr);
    EXPECT_EQ(onDisk(u"Page", u"Value"), u"applied");
    EXPECT_EQ(onDisk(u"SkinEditor", u"Zoom"), u"9");
    // Resetting the layout also writes the layout file straight away, without waiting for the
    // window to be freed.
    Form->acResetLayout->Execute();
    EXPECT_TRUE(FileExists(Form->GetDockingLayoutFileName()));
}

TEST_F(TMainFormTest, TheStartupFileTheLastProjectOrANewOne)
{
    // The projects are real files, one with spaces and one with letters from two scripts in its
    // name, to check that a name passes unchanged from the argument to the project manager.
    const UnicodeString spaced = MakeProject("My Skin Project.ovk4proj");
    const UnicodeString lettered = MakeProject("Sk\u00EFn \u0421\u043A\u0438\u043D.ovk4proj");
    const UnicodeString last = MakeProject("Last.ovk4proj");
    const UnicodeString text = Path("notes.txt");
    // This file exists but is of a kind the editor does not open, so it is refused for another
    // reason than the missing one.
    std::ofstream(StringToUtf8(text)) << "not a skin";
    const UnicodeString missing = Path("Missing.ovk4proj");
    const UnicodeString folder = Utf8ToString(Dir.string());
    const UnicodeString noSuchFile = missing + u": There is no such file.";
    // The cases follow one rule. An argument that opens wins, whatever auto-load says. One that
    // does not open is reported, and then the start goes on as without an argument: to the last
    // project if auto-load is on, otherwise to a new one.
    struct TCase {
        const char* What;
        UnicodeString Argument;
        bool AutoLoad;
        UnicodeString Expected; // empty: a new project once shown
        UnicodeString Report;   // why the argument did not open
    } cases[] = {
        {"an existing project with spaces in its name", spaced, true, spaced, u""},
        {"the same with auto-load off", spaced, false, spaced, u""},
        {"a name of other letters than ASCII", lettered, true, lettered, u""},
        {"a missing file", missing, true, last, noSuchFile},
        {"a missing file, auto-load off", missing, false, u"", noSuchFile},
        {"no argument", u"", true, last, u""},
        {"no argument, auto-load off", u"", false, u"", u""},
        {"a file that is no skin", text, true, last,
         text + u": The editor opens files of these kinds only:\r\n" + SkinManager()->SupportsExts()},
        {"a folder", folder, true, last, folder + u": It is a folder, not a file."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Both settings are written anew for each case, because the window of the case before has
        // saved its own settings on being freed.
        Config()->WriteBool(u"SkinEditor", u"AutoLoadLastProject", c.AutoLoad);
        Config()->WriteString(u"SkinEditor", u"LastProject", last);
        MakeForm(c.Argument);
        // Checked before the window is shown: a file is opened while the window is made, but a new
        // project comes with showing it. Until then the file name is empty.
        EXPECT_EQ(Form->ProjectManager()->FileName(), c.Expected);
        EXPECT_EQ(Form->StartupReports, c.Report.empty() ? std::vector<UnicodeString>{}
                                                          : std::vector<UnicodeString>{c.Report});
        ShowForm();
        EXPECT_TRUE(Form->ProjectManager()->Loaded()) << "a new project is made once the window shows";
        // The caption has the file name without its folder. A project that has not been saved goes
        // by NewSkin.ovk4proj.
        EXPECT_EQ(Form->Caption(), u"ORVO Skin Editor - " +
                                       (c.Expected.empty() ? UnicodeString(u"NewSkin.ovk4proj")
                                                           : ExtractFileName(c.Expected)));
        FreeForm();
    }
}

TEST_F(TMainFormTest, AProjectKeepsItsToDoTextAndGuidelinesAndABuildCarriesNeither)
{
    MakeForm();
    ShowForm();
    // The text has no line break at its end. The memo saves it line by line, so the file and the
    // reloaded text have one more CR LF than was set here.
    Form->meToDo->SetText(u"Check the caf\u00E9 label\r\nRedo the play button");
    // Guidelines are filed under the form's name, so the same name finds them again after the
    // project has been loaded.
    Form->DesignDesktop->Guidelines()->FormGuidelines(u"Main")->Add(40, sbVertical);
    const UnicodeString project = Path("ToDo.ovk4proj");
    // The project is saved and then built from the same state, so a difference between the two
    // files comes from the build and not from the content.
    ASSERT_TRUE(Form->ProjectManager()->Save(project));
    const UnicodeString package = Path("ToDo.ovk4");
    Form->ProjectManager()->Build(package);

    // Each loaded skin is owned by its pointer and freed at the end of the test. The variable file
    // is filled by Find and is of use just after a call that succeeded.
    TPYXObjectPtr<TPYXSkin> built(LoadPackage(package));
    TPYXSkinFile* file = nullptr;
    EXPECT_FALSE(built->Files()->Find(u"ToDo.txt", file));
    EXPECT_FALSE(built->Files()->Find(u"SkinEditor.xml", file));
    TPYXObjectPtr<TPYXSkin> saved(LoadProject(project));
    EXPECT_TRUE(saved->Files()->Find(u"SkinEditor.xml", file));
    ASSERT_TRUE(saved->Files()->Find(u"ToDo.txt", file));
    // The bytes are copied with their length, since the stream's memory is not a string that ends
    // in a zero.
    TMemoryStream* data = file->Data()->Stream();
    const std::string bytes(static_cast<const char*>(data->Memory()), size_t(data->Size()));
    // The first literal is split after the byte order mark because the C of Check is a hexadecimal
    // digit, and the last escape would otherwise take it in.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" "Check the caf\xC3\xA9 label\r\nRedo the play button\r\n") << "the memo's lines";

    // Neither saving nor building leaves the project marked as changed.
    EXPECT_FALSE(Form->ProjectManager()->Modified());
    // A new project has to clear the text and the guidelines of the one before, otherwise the load
    // below could pass on leftovers.
    Form->ProjectManager()->New();
    EXPECT_EQ(Form->meToDo->Text(), u"");
    EXPECT_EQ(Form->DesignDesktop->Guidelines()->FormGuidelines(u"Main")->Count(), 0);
    EXPECT_FALSE(Form->ProjectManager()->Modified()) << "an empty list adds no file";
    Form->ProjectManager()->Load(project);
    EXPECT_EQ(Form->meToDo->Text(), u"Check the caf\u00E9 label\r\nRedo the play button\r\n");
    TORVOSEDesignDesktopFormGuidelines* lines = Form->DesignDesktop->Guidelines()->FormGuidelines(u"Main");
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_EQ(lines->Items(0)->Kind(), sbVertical);
    EXPECT_EQ(lines->Items(0)->PositionRelative(), 40);
}

TEST(ORVOSEToDoText, IsReadByItsBomElseAsUtf8ElseInTheLanguagesCodePage)
{
    // The code page is a global setting. It is fixed at 1251 so that the result of the last
    // attempt does not hang on the system's language, and it is put back at the end.
    const Cardinal saved = DefaultCodePage;
    DefaultCodePage = 1251;
    // The cases cover the attempts in their order. CF F0 E8 is no UTF-8, because CF has to be
    // followed by a byte from 80 to BF, so it is read in code page 1251. C0 AF is a two-byte form
    // of a character that fits in one byte, which UTF-8 forbids, so it goes the same way. The
    // UTF-16 bytes are given with their length of 6 because one of them is zero and would end the
    // string early.
    struct TCase {
        const char* What;
        std::string Bytes;
        UnicodeString Text;
    } cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8", u"\u041F\u0440\u0438"},
        {"UTF-8 without BOM", "caf\xC3\xA9", u"caf\u00E9"},
        {"UTF-16LE with BOM", std::string("\xFF\xFE\x41\x00\x1F\x04", 6), u"A\u041F"},
        {"ANSI of the language", "\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
        {"an overlong form is no UTF-8", "\xC0\xAF", u"\u0410\u0407"},
        {"empty", "", u""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ORVOSEDecodeToDo(c.Bytes), c.Text) << c.What;
    // Neither the accented letter nor the last character, which takes two UTF-16 units, exists in
    // code page 1251. The round trip works just if the text is written in a Unicode form.
    EXPECT_EQ(ORVOSEDecodeToDo(ORVOSEEncodeToDo(u"a\u00E9\U0001F600")), u"a\u00E9\U0001F600");
    DefaultCodePage = saved;
}

TEST(ORVOSECommandLine, TakesTheOneArgumentAsTheShellPassedIt)
{
    // Writable arrays, because the function takes its arguments as main does: a count and a list
    // of char pointers that ends in null.
    char program[] = "ORVOSE", spaced[] = "/home/me/My Skins/\"Dark\" one.ovk4", other[] = "second";
    char* none[] = {program, nullptr};
    char* one[] = {program, spaced, nullptr};
    char* two[] = {program, spaced, other, nullptr};
    // The count includes the program's name, so 1 means that there is no file and gives an empty
    // name. With 3 the second argument is ignored. Quotation marks and spaces are part of the
    // file's name and stay as they are.
    EXPECT_EQ(ORVOSECommandLineFile(1, none), u"");
    EXPECT_EQ(ORVOSECommandLineFile(2, one), u"/home/me/My Skins/\"Dark\" one.ovk4");
    EXPECT_EQ(ORVOSECommandLineFile(3, two), u"/home/me/My Skins/\"Dark\" one.ovk4");
    char relative[] = "skins/../skin.ovk4";
    char* here[] = {program, relative, nullptr};
    // A relative name is made absolute from the current folder and tidied on the way:
    // skins/../skin.ovk4 loses both the folder and the step back.
    EXPECT_EQ(ORVOSECommandLineFile(2, here), GetCurrentDir() + u"/skin.ovk4");
}

TEST_F(TMainFormTest, PanelsThatRefuseToCloseHideAndTheWindowsMenuBringsThemBack)
{
    MakeForm();
    ShowForm();
    // The layout is turned into text, so that whole layouts can be compared in one check.
    const UnicodeString designed = WriteDockLayout(Form->DockSite()->SaveLayout());
    for (TDockPanel* panel : {Form->dpStructure, Form->dpLoupe, Form->dpInspector}) {
        // Close returns false for these three panels, yet they are hidden: the refusal means that
        // the panel stays in existence and can be shown again.
        EXPECT_FALSE(panel->Close()) << StringToUtf8(panel->Name());
        EXPECT_FALSE(panel->Visible());
    }
    EXPECT_TRUE(Form->dpDebugMessages->Close());
    EXPECT_FALSE(Form->dpDebugMessages->Visible());

    // Showing the menu brings its check marks up to date with the panels. At this point four of
    // the five are hidden, which leaves the mark on the last item.
    Form->pmWindows->DoShow();
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(Form->pmWindows->Items()->Items(i)->Checked(), i == 4) << i; // only To-Do
    // The first three items belong to the three panels hidden above. The fourth is left alone, so
    // the debug messages have to stay hidden.
    for (Integer i = 0; i < 3; ++i)
        Form->pmWindows->Items()->Items(i)->Click();
    EXPECT_TRUE(Form->dpInspector->Visible());
    EXPECT_TRUE(Form->dpLoupe->Visible());
    EXPECT_TRUE(Form->dpStructure->Visible());
    EXPECT_FALSE(Form->dpDebugMessages->Visible());

    Form->DockSite()->DockPanel(Form->dpToDo, Form->dpStructure, dsBottom, 120);
    // The layout must really have changed before the reset, otherwise the comparison after it
    // would prove nothing.
    ASSERT_NE(WriteDockLayout(Form->DockSite()->SaveLayout()), designed);
    Form->acResetLayout->Execute();
    EXPECT_EQ(WriteDockLayout(Form->DockSite()->SaveLayout()), designed);
}

TEST_F(TMainFormTest, TheUsersLayoutIsSavedBesideTheSettingsAndADamagedOneIsIgnored)
{
    // The layout's name comes from that of the settings file: the extension is dropped and
    // Desktop.layout is added, so Editor.ini leads to EditorDesktop.layout in the same folder.
    EXPECT_EQ(TORVOSEMainForm::GetDockingLayoutFileName(u"/home/me/Profile/Editor.ini"),
              u"/home/me/Profile/EditorDesktop.layout");
    MakeForm();
    const UnicodeString designed = WriteDockLayout(Form->DockSite()->SaveLayout());
    Form->dpToDo->SetVisible(false);
    Form->DockSite()->DockPanel(Form->dpDebugMessages, Form->dpStructure, dsBottom, 150);
    const UnicodeString changed = WriteDockLayout(Form->DockSite()->SaveLayout());
    // Asked for while the window still exists, because the file is written as the window is freed
    // and is looked at after that.
    const UnicodeString layoutFile = Form->GetDockingLayoutFileName();
    FreeForm();
    ASSERT_TRUE(FileExists(layoutFile));

    MakeForm();
    EXPECT_EQ(WriteDockLayout(Form->DockSite()->SaveLayout()), changed);
    // Reset goes back to the designed layout and not to the one that was loaded from the file.
    Form->acResetLayout->Execute();
    EXPECT_EQ(WriteDockLayout(Form->DockSite()->SaveLayout()), designed);
    FreeForm();

    // Overwrites the saved layout with one that places a panel in a container that does not exist.
    // The window then has to come up in its designed layout.
    std::ofstream(StringToUtf8(layoutFile), std::ios::trunc) << "[Layout]\nVersion=1\n[dpToDo]\nKind=Panel\nContainer=Nowhere\n";
    MakeForm();
    EXPECT_EQ(WriteDockLayout(Form->DockSite()->SaveLayout()), designed);
}

TEST_F(TMainFormTest, TheInspectorListsOnlyWhatTheEditorLets)
{
    // The owner is held by an object pointer and frees the forms and controls below with it.
    TPYXObjectPtr<TComponent> owner(New<TComponent>(nullptr));
    auto* master = New<TPYXForm>(owner.get(), 0);
    auto* custom = New<TPYXForm>(owner.get(), 0);
    custom->SetIsCustomForm(true);
    // Made with plain new and not with New, so the call of AfterConstruction has to follow by
    // hand.
    auto* singleton = new TMainTestSingletonControl(owner.get());
    singleton->AfterConstruction();
    auto* control = New<TPYXControl>(owner.get());
    // A master form keeps its name and its place to itself. A custom form offers Name and
    // Placement, but Left is still held back. A singleton offers its placement but not its name.
    // The entry in small letters shows that property names are compared without regard to case.
    struct TCase {
        TObject* Object;
        const char16_t* Name;
        bool Allowed;
    } cases[] = {
        {master, u"Bindings", true},       {master, u"captionareaheight", true}, {master, u"OnLoaded", true},
        {master, u"Name", false},          {master, u"Placement", false},        {master, u"Left", false},
        {custom, u"Name", true},           {custom, u"RegisterInMenu", true},   {custom, u"InitialVisible", true},
        {custom, u"Placement", true},      {custom, u"Left", false},             {singleton, u"Name", false},
        {singleton, u"PlaceInfo", true},   {control, u"Name", true},             {owner.get(), u"Name", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TORVOSEMainForm::InspectorAllowsProperty(c.Object, c.Object, c.Name), c.Allowed)
            << StringToUtf8(c.Object->ClassName()) << "." << StringToUtf8(c.Name);
    // A property of a nested object follows the object it belongs to.
    EXPECT_TRUE(TORVOSEMainForm::InspectorAllowsProperty(master, control, u"Name"));
}

TEST_F(TMainFormTest, InspectorGroupsEventsApartFromProperties)
{
    // The two group names come from a single localized text, split at the bar sign, with
    // properties first and events second. It is written here so that the test does not depend on
    // the language in use.
    CurrentLocalization()->WriteString(u"MSG", u"40", u"Properties|Events");
    // A property counts as an event by the prefix On, spelled exactly so.
    EXPECT_EQ(TORVOSEMainForm::InspectorGroupName(u"OnLoaded"), u"Events");
    EXPECT_EQ(TORVOSEMainForm::InspectorGroupName(u"onLoaded"), u"Properties") << "case-sensitive";
    EXPECT_EQ(TORVOSEMainForm::InspectorGroupName(u"Bindings"), u"Properties");
}

TEST_F(TMainFormTest, CtrlWheelOverTheDesktopZoomsTheLoupeWithinItsRange)
{
    MakeForm();
    ShowForm();
    const TRect desktop = Form->DesignDesktop->ClientRect();
    // The mouse is put over the middle of the desktop first, because the zoom depends on where the
    // wheel is turned.
    Headless().MoveMouse(ToPOINT(Form->DesignDesktop->ClientToScreen({desktop.Width() / 2, desktop.Height() / 2})));
    Pump();
    // One notch is a delta of 120 and changes the zoom by one while Ctrl is held. At 50 and at 2
    // it stays where it is, and without a key or with Shift it does not move.
    struct TCase {
        Integer From;
        UINT Key;
        Integer Delta;
        Integer To;
    } cases[] = {
        {10, VK_CONTROL, 120, 11}, {10, VK_CONTROL, -120, 9}, {50, VK_CONTROL, 120, 50},
        {2, VK_CONTROL, -120, 2},  {10, 0, 120, 10},          {10, VK_SHIFT, -120, 10},
    };
    for (const TCase& c : cases) {
        Form->spZoom->SetValue(c.From);
        // A key of 0 stands for no key, so nothing is pressed or released for that case.
        if (c.Key)
            Headless().PressKey(c.Key);
        Headless().TurnWheel(c.Delta);
        if (c.Key)
            Headless().ReleaseKey(c.Key);
        Pump();
        EXPECT_EQ(Form->spZoom->Value().AsInteger(), c.To) << c.From << " " << c.Delta;
        // The grid box follows the zoom on the wheel's way too: it is enabled at 9 and 11 and
        // disabled at 2.
        EXPECT_EQ(Form->cbShowGrid->Enabled(), c.To > 2) << c.From << " " << c.Delta;
    }
}

TEST_F(TMainFormTest, DeletingANodeSelectsTheNodeTheTreeFocusesNext)
{
    MakeForm();
    ShowForm();
    TPYXObjectPtr<TComponent> owner(New<TComponent>(nullptr));
    // Makes a named component that belongs to the owner above, which frees it at the end of the
    // test. The tree's nodes just point at these components.
    auto object = [&](const char16_t* AName) {
        auto* c = New<TComponent>(owner.get());
        c->SetName(AName);
        return c;
    };
    TComponent *branch = object(u"Branch"), *first = object(u"First"), *last = object(u"Last"), *after = object(u"After");
    // Builds the tree by hand: Branch with First and Last below it, then After. SetData ties a
    // node to its object, and the selection follows this link in both directions.
    TNUXTreeListNode* branchNode = Form->tvStructure->RootNode()->AddChild({u"Branch"});
    branchNode->SetData(branch);
    branchNode->AddChild({u"First"})->SetData(first);
    TNUXTreeListNode* lastNode = branchNode->AddChild({u"Last"});
    lastNode->SetData(last);
    Form->tvStructure->RootNode()->AddChild({u"After"})->SetData(after);
    // Opens the branch, so that its child nodes are shown when one of them gets the focus.
    branchNode->SetExpanded(true);
    Pump();

    Form->SetSelectedObject(last);
    EXPECT_EQ(Form->tvStructure->FocusedNode(), lastNode) << "the desktop's selection focuses its node";
    // Removes the focused node and returns the object it stood for, while the tree chooses the
    // next focus by itself.
    EXPECT_EQ(Form->DeleteFocusedStructureNode(), last);
    TNUXTreeListNode* focused = Form->tvStructure->FocusedNode();
    ASSERT_NE(focused, nullptr);
    // Which node comes next is left open. The rule checked is that the selection is the object of
    // the focused node and no longer the one removed.
    EXPECT_EQ(Form->SelectedObject(), focused->Data());
    EXPECT_NE(Form->SelectedObject(), last);

    // With an empty tree and no selection there is nothing to delete: the call returns null and
    // the selection stays null.
    Form->tvStructure->Clear();
    Form->SetSelectedObject(nullptr);
    EXPECT_EQ(Form->DeleteFocusedStructureNode(), nullptr);
    EXPECT_EQ(Form->SelectedObject(), nullptr);
}

TEST_F(TMainFormTest, TheTreesFocusSelectsWithoutEchoAndTheInspectorFollows)
{
    MakeForm();
    ShowForm();
    TPYXObjectPtr<TComponent> owner(New<TComponent>(nullptr));
    // A plain component has a name but no placement, so the rename command shows and the one for
    // the placement does not.
    auto* named = New<TComponent>(owner.get());
    named->SetName(u"Cover");
    TNUXTreeListNode* node = Form->tvStructure->RootNode()->AddChild({u"Cover"});
    node->SetData(named);
    // From the tree to the selection: focusing the node is enough for the inspector and its
    // panel's caption to follow.
    Form->tvStructure->SetFocusedNode(node);
    EXPECT_EQ(Form->SelectedObject(), named);
    EXPECT_EQ(Form->tvObjectInspector->InspectedObject(), named);
    EXPECT_EQ(Form->dpInspector->Caption(), u"Cover: TComponent");
    EXPECT_TRUE(Form->acRename->Visible());
    EXPECT_FALSE(Form->acEditPlaceInfo->Visible());

    // The way back: without a selection the tree loses its focus, the caption falls back to its
    // plain text and the rename command goes.
    Form->SetSelectedObject(nullptr);
    EXPECT_EQ(Form->tvStructure->FocusedNode(), nullptr);
    EXPECT_EQ(Form->dpInspector->Caption(), u"Inspector");
    EXPECT_FALSE(Form->acRename->Visible());
}

TEST_F(TMainFormTest, DebugMessagesAreStampedAndShowTheirPanel)
{
    MakeForm();
    ShowForm();
    // Hidden on purpose, so that it is the message that brings the panel up.
    Form->dpDebugMessages->SetVisible(false);
    PYXDebugMessage(u"Script: hello"); // the skin scripts' log line
    EXPECT_TRUE(Form->dpDebugMessages->Visible());
    TNUXTreeListNode* row = Form->tlLog->FocusedNode();
    ASSERT_NE(row, nullptr);
    const UnicodeString time = row->Values(0);
    // The stamp has the form 12:34:56, which is eight characters. Positions 2 and 5, where the
    // remainder by 3 is 2, hold the colons, and the others hold digits.
    ASSERT_EQ(time.size(), 8u);
    for (size_t i = 0; i < time.size(); ++i)
        EXPECT_TRUE(i % 3 == 2 ? time[i] == u':' : (time[i] >= u'0' && time[i] <= u'9')) << StringToUtf8(time);
    EXPECT_EQ(row->Values(1), u"Script: hello");
    EXPECT_EQ(row->ImageIndex(), 0);
    FreeForm();
    AddDebugMessage(u"nobody listens"); // without a window: nothing
}

TEST_F(TMainFormTest, ThePlayersStateMovesTheSelectorAndHelpNeedsItsFile)
{
    MakeForm();
    // The event carries the state as a number. 2 moves the selector to index 2, and 7, for which
    // it has no item, leaves it there.
    CoreInstance()->Dispatcher()->Send(ORVO_EVENT_PLAYER_STATE_CHANGED, 2, nullptr);
    EXPECT_EQ(Form->icbPlayerState->ItemIndex(), 2);
    CoreInstance()->Dispatcher()->Send(ORVO_EVENT_PLAYER_STATE_CHANGED, 7, nullptr);
    EXPECT_EQ(Form->icbPlayerState->ItemIndex(), 2) << "no such state";

    EXPECT_FALSE(Form->acHelp->Visible());
    // HelpPresent is the test window's switch for whether there is a help file. The command's
    // visibility is worked out in UpdateMenuState, so it has to be called after the change.
    Form->HelpPresent = true;
    Form->UpdateMenuState();
    EXPECT_TRUE(Form->acHelp->Visible());
    Form->acHelp->Execute();
    // The test window notes the file it was asked to open. The path is the help folder with a file
    // name for the language, here en.
    ASSERT_EQ(Form->OpenedHelp.size(), 1u);
    EXPECT_EQ(Form->OpenedHelp[0], CoreConfigGetPath(ORVO_PATH_HELP) + u"ORVO-en.chm");
}

TEST_F(TMainFormTest, TheFileMenuListsTheRecentProjectsThatStillExist)
{
    const UnicodeString a = MakeProject("A.ovk4proj");
    MakeForm();
    // Two names are remembered, but just the first has a file. The other has to be left out when
    // the menu is shown, so one item remains.
    Form->ProjectManager()->Recents()->AddName(a);
    Form->ProjectManager()->Recents()->AddName(Path("Gone.ovk4proj"));
    Form->pmFile->DoShow();
    ASSERT_EQ(Form->miRecents->Count(), 1);
    EXPECT_EQ(Form->miRecents->Items(0)->Caption(), a);
    EXPECT_TRUE(Form->miRecents->Enabled());
    Form->ProjectManager()->New(); // the test's runtime still runs the project made above
    Form->miRecents->Items(0)->Click();
    EXPECT_EQ(Form->ProjectManager()->FileName(), a);

    ASSERT_EQ(Form->miTemplates->Count(), 3);
    EXPECT_EQ(Form->miTemplates->Items(1)->Caption(), u"Tarnel 4K");
}

TEST_F(TMainFormTest, CaptionsShowThePanelsImageBeforeTheirText)
{
    MakeForm();
    // The painter is used on its own here, so the caption's rectangle can be checked as a plain
    // calculation without drawing. The last check makes sure that the dock site uses this kind of
    // painter.
    TORVOSEDockControlPainter painter;
    const TRect caption{0, 0, 180, 20};
    EXPECT_EQ(painter.CaptionTextRect(Form->dpStructure, caption), caption) << "no images";
    auto* images = New<TNUXImageList>(Form);
    images->SetSize(16, 16);
    // Adds a single image, so 0 is the one valid index and 3 points past the end.
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    images->Add(&bitmap, nullptr);
    Form->DockSite()->SetImages(images);
    Form->dpStructure->SetImageIndex(0);
    // The text starts after the image with the spacing on both sides of it: with a spacing of 4 it
    // would begin at 16 + 2 * 4 = 24. The right edge stays where it was.
    EXPECT_EQ(painter.CaptionTextRect(Form->dpStructure, caption),
              (TRect{16 + 2 * painter.ButtonSpacing(), 0, 180, 20}));
    Form->dpStructure->SetImageIndex(3);
    EXPECT_EQ(painter.CaptionTextRect(Form->dpStructure, caption), caption) << "an index without an image";
    EXPECT_EQ(dynamic_cast<TORVOSEDockControlPainter*>(Form->DockSite()->CaptionPainter()) != nullptr, true);
}

TEST_F(TMainFormTest, TheGridIconPicksTheGridColourOpaqueAndItIsSaved)
{
    // Stored before the window is made, because it reads the colour on the way up.
    Config()->WriteColor(u"SkinEditor", u"ZoomCellColor", 0x00336699);
    MakeForm();
    Form->PickAnswer = AlphaColorFromColor(0x00FF8040, 255);
    Form->imShowGrid->Click();
    ASSERT_EQ(Form->PickedFrom.size(), 1u);
    EXPECT_EQ(Form->PickedFrom[0], AlphaColorFromColor(0x00336699, 255)) << "opened on the stored colour, opaque";
    EXPECT_EQ(Form->seZoom->Style()->ColorGridLine()->AsColor(), TColor(0x00FF8040));
    FreeForm();
    // The picked colour is stored without its alpha value, and it is in the configuration once the
    // window has been freed.
    EXPECT_EQ(Config()->ReadColor(u"SkinEditor", u"ZoomCellColor", 0), 0x00FF8040);
}

TEST_F(TMainFormTest, ALoadedSkinShowsItsMasterFormOnTheDesktopAndItsNodesInStep)
{
    // A runtime that lives in this test alone. It has to be taken out of the global again at the
    // end, before it goes out of scope.
    TORVOSESkinRuntimeManager runtime(SkinEngineManager());
    SetORVOSESkinRuntime(&runtime);
    // Not shown: a shown window without a project makes a new one.
    MakeForm();
    // The window made the preview's master forms; the skin fills the main one.
    auto* main = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(u"ORVOMainForm"));
    ASSERT_NE(main, nullptr);
    main->SetCaption(u"Main window");
    main->SetBoundsRect({0, 0, 300, 200});
    // A layout item inside the main form, to check that the tree also lists what lies below a
    // form.
    auto* panel = New<TPYXLayoutContainer>(nullptr);
    panel->SetName(u"Panel");
    panel->SetParent(main->Layout());
    // Added so that the loop over the tabs has a custom form to miss.
    TPYXScene* custom = SkinEngineManager()->AddCustomForm(u"Custom");

    // What the project manager calls once a skin has been applied.
    Form->BeginProjectLoading();
    Form->EndProjectLoading(nullptr);
    TNUXTabsList* tabs = Form->DesktopTabs->Tabs();
    ASSERT_GE(tabs->Count(), 1);
    EXPECT_EQ(tabs->Items(0)->Caption(), u"Main window");
    for (Integer i = 0; i < tabs->Count(); ++i) {
        EXPECT_NE(tabs->Items(i)->Data(), custom) << "custom forms have no tab";
        EXPECT_FALSE(static_cast<TPYXForm*>(tabs->Items(i)->Data())->IsCustomForm());
    }
    EXPECT_EQ(Form->DesignDesktop->CurrentForm(), main);
    EXPECT_EQ(main->Parent(), Form->DesignDesktop);
    TNUXTreeListNode* formNode = Form->tvStructure->RootNode()->Find(main, false);
    // The search for the panel starts from the form's node, so it also shows that the panel is
    // listed below its form. A missing form node gives null instead of a call on null.
    TNUXTreeListNode* panelNode = formNode ? formNode->Find(panel, true) : nullptr;
    EXPECT_NE(formNode, nullptr);
    EXPECT_NE(panelNode, nullptr) << "the form's layout items are listed under it";
    // The checks above let the test go on, so the nodes have to be tested again before use. The
    // tidying up below is then reached in both cases.
    if (formNode && panelNode) {

    Form->tvStructure->SetFocusedNode(panelNode);
    EXPECT_EQ(Form->DesignDesktop->SelectedObject(), panel) << "the tree selects on the desktop";
    EXPECT_EQ(Form->tvObjectInspector->InspectedObject(), panel);
    Form->DesignDesktop->SetSelectedObject(main);
    EXPECT_EQ(Form->tvStructure->FocusedNode(), formNode) << "and the desktop's selection focuses its node";
    EXPECT_EQ(Form->SelectedObject(), main);
    }

    // The window is freed first, then the engine's remaining forms, and the fixture's runtime is
    // installed again while the local one still exists.
    FreeForm();
    EXPECT_EQ(SkinEngineManager()->FindForm(u"ORVOMainForm"), nullptr) << "the master forms go with the window";
    SkinEngineManager()->Clear();
    SetORVOSESkinRuntime(&Runtime);
}

namespace {

// The edit's inner editor in the colours its style resolves, never the
// near-black an unresolved colour reads as.
void ExpectEditColours(TNUXCustomEdit* AEdit, const char* AWhat)
{
    SCOPED_TRACE(AWhat);
    // A fatal failure here leaves just this helper. The test that called it carries on with its
    // next line.
    ASSERT_NE(AEdit->InnerEditor(), nullptr);
    TNUXResourceColor* content = AEdit->Style()->ColorContent();
    EXPECT_NE(content->Master(), nullptr) << "the content colour's link is resolved";
    EXPECT_FALSE(AlphaColorIsDefault(content->Value()));
    // The window that takes the typing has to have the same colour as the style gives for its
    // state, enabled or not. A right style alone would not show that the colour has arrived there.
    EXPECT_EQ(AEdit->InnerEditor()->Color(), AEdit->Style()->GetContentColor(AEdit->Enabled()));
}

} // namespace

TEST_F(TMainFormTest, TheMenuIconsEditorsButtonsShowTheMainWindowsActionImages)
{
    MakeForm();
    // The icons come from the main window's list of action images, so the window has to exist
    // before the editor is made.
    TPYXObjectPtr<TORVOSEPropertyEditorMenuImagesForm> editor(New<TORVOSEPropertyEditorMenuImagesForm>(nullptr));
    // Pairs a button with the position of its icon and its hint. The buttons have no caption, so
    // the hint is where their text is found.
    for (const auto& [button, image, hint] : std::vector<std::tuple<TNUXButton*, Integer, const char16_t*>>{
             {editor->btnLoad, 0, u"Load"}, {editor->btnSave, 1, u"Save"}, {editor->btnReset, 13, u"Reset"},
             {editor->btnRemove, 4, u"Remove"}}) {
        SCOPED_TRACE(StringToUtf8(hint));
        EXPECT_EQ(button->Images(), Form->ilActions);
        EXPECT_EQ(button->ImageIndex(), image);
        EXPECT_EQ(button->Caption(), u"");
        EXPECT_EQ(button->Hint(), hint);
    }
    EXPECT_EQ(editor->cbImageSet->ButtonsImages(), Form->ilActions);
    EXPECT_EQ(editor->cbImageSet->Buttons()->GetItem(0)->ImageIndex(), 32) << "add";
    EXPECT_EQ(editor->cbImageSet->Buttons()->GetItem(1)->ImageIndex(), 33) << "remove";
    // The editor goes before the main window, because its buttons use the image list that belongs
    // to that window.
    editor.reset();
    FreeForm();
}

TEST_F(TMainFormTest, ANewProjectLeavesTheEditBoxesInTheirStylesColours)
{
    MakeForm();
    ShowForm(); // makes the new project
    ASSERT_TRUE(Form->ProjectManager()->Loaded());
    ExpectEditColours(Form->tvObjectInspector->SearchEdit(), "the inspector's filter box");
    ExpectEditColours(Form->spZoom, "the loupe's zoom");
    // A change of width lays the edit out anew, which must not cost the inner editor its colour.
    Form->spZoom->SetWidth(Form->spZoom->Width() + 20);
    Pump();
    ExpectEditColours(Form->spZoom, "the loupe's zoom after a resize");
    // A second new project in the same window: the colours have to survive a repeated load, not
    // just the first one.
    Form->acNew->Execute();
    Pump();
    ExpectEditColours(Form->tvObjectInspector->SearchEdit(), "after another new project");
    FreeForm();
}

namespace {

// What the screen shows of a control's client area, row by row.
struct TShownClient {
    // Takes the picture of the whole window at once, so the object shows the state at the time it
    // was made. After a change a new one is needed.
    TShownClient(TWinControl* AForm, TWinControl* AControl) : Image(Headless().WindowImage(AForm->Handle()))
    {
        ClientToScreen(AControl->Handle(), &Origin);
        RECT window{};
        GetWindowRect(AForm->Handle(), &window);
        // The picture starts at the window's own corner and not at the screen's. A client area at
        // 130, 210 in a window at 100, 150 therefore begins at 30, 60 in the picture.
        Origin = {Origin.x - window.left, Origin.y - window.top};
    }
    // Reads one pixel by its place in the control's client area and drops the top byte, so that
    // just red, green and blue are compared. The place has to lie within the control.
    uint32_t operator()(Integer X, Integer Y) const { return Image.Row(Origin.y + Y)[Origin.x + X] & 0xFFFFFF; }
    TImageData Image;
    POINT Origin{};
};

// Turns a colour into the order of the picture's pixels. A COLORREF has red in its lowest byte and
// the pixel has it in the third, so 0x00204060 becomes 0x604020. ColorToRGB comes first because a
// TColor can also name a system colour.
uint32_t AsPixel(TColor AColor)
{
    const COLORREF c = ColorToRGB(AColor);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

} // namespace

// The filter box of a new project, made once the window shows, is painted in
// its content colour, not left black.
TEST_F(TMainFormTest, ANewProjectsFilterBoxIsPaintedInItsContentColour)
{
    MakeForm();
    ShowForm(); // makes the new project
    ASSERT_TRUE(Form->ProjectManager()->Loaded());
    TNUXCustomEdit* filter = Form->tvObjectInspector->SearchEdit();
    TWinControl* inner = filter->InnerEditor();
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(IsWindowVisible(inner->Handle()));
    const uint32_t content = AsPixel(filter->Style()->GetContentColor(true));
    // A point near the right edge at half height, away from the left side, where the text and the
    // caret of an edit stand.
    const Integer right = inner->ClientWidth() - 2, middle = inner->ClientHeight() / 2;
    // Lets pending painting finish before the picture is taken.
    Pump();
    EXPECT_EQ(TShownClient(Form, inner)(right, middle), content) << "the inner editor's background";

    Form->acNew->Execute();
    Pump();
    // The inner editor is asked for again after the new project instead of being taken from the
    // variable above. The point is the same as before.
    EXPECT_EQ(TShownClient(Form, filter->InnerEditor())(right, middle), content) << "after another new project";
    FreeForm();
}

TEST_F(TMainFormTest, TheMenuBarLiesAboveTheToolBar)
{
    MakeForm();
    ShowForm();
    auto* tools = dynamic_cast<TDockToolBar*>(Form->FindComponent(u"bmToolBar"));
    ASSERT_NE(tools, nullptr);
    TDockMenuBar* menus = Form->MenuBar();
    EXPECT_EQ(menus->Top(), 0);
    // The tool bar starts exactly where the menu bar ends, so there is neither a gap nor an
    // overlap between them.
    EXPECT_EQ(tools->Top(), menus->Top() + menus->Height());
    EXPECT_EQ(tools->Height(), 36);
    FreeForm();
}

// Text typed into the inspector's filter box shows there and, once Enter
// ends the typing pause, filters the inspector.
TEST_F(TMainFormTest, TextTypedIntoTheFilterBoxShowsAndFiltersTheInspector)
{
    MakeForm();
    ShowForm();
    TNUXObjectInspector* inspector = Form->tvObjectInspector;
    TNUXSearchEdit* filter = inspector->SearchEdit();
    TWinControl* inner = filter->InnerEditor();
    ASSERT_NE(inner, nullptr);
    const uint32_t content = AsPixel(filter->Style()->GetContentColor(true));
    // Counts the pixels of the inner editor that differ from its background, so text can be
    // noticed without knowing its font or shape. The picture is taken once per call, and both
    // loops read from it.
    auto ink = [&] {
        const TShownClient shown(Form, inner);
        Integer count = 0;
        for (Integer y = 0; y < inner->ClientHeight(); ++y)
            for (Integer x = 0; x < inner->ClientWidth(); ++x)
                count += shown(x, y) != content;
        return count;
    };
    filter->SetFocus();
    Pump();
    // The focus was given to the outer edit, but the window that receives the keys is the inner
    // one.
    ASSERT_EQ(GetFocus(), inner->Handle());
    const Integer blank = ink(); // the caret at most
    // The letters come in two ways: the first as committed text, the other two as key presses that
    // bring their character. Both have to end up in the same text.
    Headless().CommitText(u"C");
    Headless().TypeKey('A', u"a");
    Headless().TypeKey('P', u"p");
    Pump();
    EXPECT_EQ(filter->Text(), u"Cap");
    // The margin of 20 pixels leaves room for small differences between the two pictures, such as
    // those from the caret.
    EXPECT_GT(ink(), blank + 20) << "the typed text is painted";
    EXPECT_EQ(inspector->SubClass()->SearchString(), u"") << "the filter waits for the typing pause";
    Headless().TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(inspector->SubClass()->SearchString(), u"Cap");
    FreeForm();
}
