// The editor's main window on the headless back end: first start, the
// settings file, open and save with their failures, the history and the
// arrow-key commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <sys/fsuid.h>
#include <unistd.h>

#include "platform/os/Files.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/Format.h"
#include "platform/dock/DockBars.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Painting.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestOwned.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEControls.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/SkinEditor/ORVOSELayoutEditor.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSEMainPanels.h"
#include "version2/SkinEditor/ORVOSEObjectTree.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/SkinEditor/ORVOSETextureEditor.h"
#include "version2/SkinEditor/ORVOSEZoom.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/ORVOUtils.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/ORVOClasses.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {
namespace {

// Each test owns one window at most, in Form, and drives it from outside: Start creates it, Key
// and Select act on it, and the presenters stand in for the dialogs that would wait for a user.
// The texts of message boxes pile up in Messages, so a test that counts the boxes of one step
// clears the list just before that step.
class V2MainFormTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit, &ORVOSEElementsUnit, &DrelvoDialogsUnit, &ORVOLangFileUnit});
        // The script advances from the application's idle event. That lets a step reach a modal
        // dialog while the call that opened it, such as EditLayout or StartUp, has not yet
        // returned.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // Every message box answers with Cancel unless a test says otherwise.
        AnswerMessageBoxes(mrCancel);
    }
    void TearDown() override
    {
        // Closing the window writes the settings into Folder, so it has to go while the folder
        // still exists, and before the base class ends its own set-up.
        Free(Form);
        Form = nullptr;
        // The idle handler and both presenters are held outside the fixture but refer to its
        // members. They are taken away here because the fixture is destroyed right after.
        Application->SetOnIdle({});
        TCustomTaskDialog::SetPresenter({});
        SetFileNamePresenter({});
        // The designer modes and the undocked playlist are not members of the window, so they
        // outlive it. Without the reset a test that ran NewSkin(true) or undocked the playlist
        // would change how the next one starts.
        DesignerModes() = {};
        SetPlaylistUndocked(false);
        TSkinElementsTest::TearDown();
    }

    void OpenSkinMenu()
    {
        // Only the popup handler runs and no menu is shown. The handler brings the history items
        // up to date, so a test calls this before it reads what HistoryItem shows.
        TPopupMenu* menu = Form->MenuBar()->Menus(0);
        menu->OnPopup()(menu);
    }
    UnicodeString SettingsFile() const { return Folder.Path("ORVO2SE.ini"); }
    // The window as the program makes it; the start-up message then shows the
    // skin mode dialog, confirmed with Ok or cancelled.
    void Start(bool AConfirmMode = true)
    {
        Form = New<TORVOSEMainForm>(nullptr, SettingsFile());
        Form->Show();
        ModeDialogs = 0;
        // The step counts a mode dialog only if one is open when it runs. A start that opens the
        // last skin at once shows none, and ModeDialogs then stays 0.
        Script.Steps = {[this, AConfirmMode] {
            if (auto* mode = TDialogScript::Modal<TORVOSEModeForm>()) {
                ++ModeDialogs;
                // For Ok the result stays at none, so that only the button's own click can end the
                // dialog and its handler runs as it would for a user. Cancel sets the result
                // directly.
                mode->SetModalResult(AConfirmMode ? mrNone : mrCancel);
                if (AConfirmMode)
                    mode->OkButton()->Click();
            }
        }};
        // Next is the index of the step to run. It must go back to 0 whenever Steps is replaced,
        // or a script that has run already would count as finished and the new steps would be
        // skipped.
        Script.Next = 0;
        Pump();
    }
    // Closes the window, which writes the settings.
    void Restart(bool AConfirmMode = true)
    {
        // Only the window is replaced. Folder with its settings file, the recorded Messages and
        // the presenters stay, so the second start meets what the first one left. Pointers into
        // the old window's frames must be fetched again after this.
        Free(Form);
        Form = nullptr;
        Start(AConfirmMode);
    }
    // Replaces the earlier answer for all boxes from now on, until the next call. No dialog
    // appears: its text is recorded and the result is set at once.
    void AnswerMessageBoxes(TModalResult AResult)
    {
        TCustomTaskDialog::SetPresenter([this, AResult](TCustomTaskDialog* ADialog, HWND) {
            Messages.push_back(ADialog->Text());
            ADialog->SetModalResult(AResult);
            return true;
        });
    }
    // The path is captured by value because the presenter outlives this call. It answers open and
    // save dialogs alike until another presenter is set, so a test with two saves calls this again
    // for the second name.
    void ChooseFile(const UnicodeString& APath)
    {
        SetFileNamePresenter([APath](const TFileNameRequest&, std::vector<UnicodeString>& APaths, Integer&) {
            APaths = {APath};
            return true;
        });
    }
    UnicodeString WriteFile(std::string_view AName, const std::string& ABytes)
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the path is returned. Native gives the path for the standard library, Path the
        // one for the program. The bytes need not form a package.
        std::ofstream(Folder.Native(AName), std::ios::binary) << ABytes;
        return Folder.Path(AName);
    }
    // Through the application's loop, which offers keys to the shortcuts.
    static void Key(UINT AKey, std::initializer_list<UINT> AHeld = {})
    {
        // The held keys go down before the key and come up after it, so {VK_CONTROL} with VK_RIGHT
        // arrives as Ctrl+Right.
        for (UINT held : AHeld)
            Headless().PressKey(held);
        Headless().TypeKey(AKey);
        for (UINT held : AHeld)
            Headless().ReleaseKey(held);
        Application->ProcessMessages();
        Pump();
    }
    // A fixed element of the player's windows, selected as a click would.
    TControl* Select(const UnicodeString& AName)
    {
        // Searches the main frame only; elements of the tray and quick file information frames
        // have to be selected through SetSelected. An unknown name gives null and leaves the
        // selection as it was, which is why the callers check the result before they use it.
        auto* element = dynamic_cast<TControl*>(Form->Frames().Main->FindComponent(AName));
        TComPtr<IORVOSESkinObject> object;
        if (element && Supports(element, object))
            Form->SetSelected(object.Get());
        return element;
    }

    // Fresh for each test and shared by all windows of that test, so Restart finds the settings
    // file that the closed window wrote.
    TTestFolder Folder{"orvo2se"};
    TDialogScript Script;
    TORVOSEMainForm* Form = nullptr;
    // Mode dialogs met by the latest Start, which sets it back to 0 first.
    Integer ModeDialogs = 0;
    // In the order the boxes came up. Neither Start nor Restart empties it.
    std::vector<UnicodeString> Messages;
};

TEST_F(V2MainFormTest, FirstStartAsksForAModeAndOkGivesTheCustomTemplate)
{
    Start();
    EXPECT_EQ(ModeDialogs, 1);
    EXPECT_EQ(Form->FileName(), u"");
    EXPECT_EQ(Form->Caption(), u"ORVO2: Skin Editor v2.60 RC 3 [NewSkin.ovk2]");
    EXPECT_EQ(Application->Title(), u"ORVO2: Skin Editor v2.60 RC 3");
    EXPECT_FALSE(DesignerModes().AllInOneMode);
    EXPECT_GT(Form->Frames().Main->Width(), 0);
    const TORVOSEEditorSettings& settings = Form->Settings();
    // The folder is new and holds no settings file, so these are the defaults.
    EXPECT_EQ(settings.DesktopColor, TColor(0));
    EXPECT_EQ(settings.BmpEditorDesktopColor, TColor(0x808080));
    EXPECT_EQ(settings.Zoom, 2);
    EXPECT_EQ(settings.Language, u"ENG");
    EXPECT_FALSE(settings.HasWndPos);
    // Without a stored position: centred on the primary monitor's work area.
    const TRect area = Screen->PrimaryMonitor()->WorkareaRect();
    const TRect bounds = Form->BoundsRect();
    EXPECT_GE(bounds.Left, area.Left);
    EXPECT_GE(bounds.Top, area.Top) << "the title bar on the screen";
    // The space left and right of the window may differ by one pixel, as an odd remainder cannot
    // be halved: a window 901 wide on an area 1920 wide leaves 1019, which splits into 509 and
    // 510.
    EXPECT_LE(std::abs((bounds.Left - area.Left) - (area.Right - bounds.Right)), 1);
    EXPECT_LE(std::abs((bounds.Top - area.Top) - (area.Bottom - bounds.Bottom)), 1);
}

TEST_F(V2MainFormTest, CancellingTheFirstModeDialogEndsTheStart)
{
    Form = New<TORVOSEMainForm>(nullptr, SettingsFile());
    // The step has to be in place before StartUp is called, because StartUp returns only after the
    // dialog has been closed. Start is not used here, as it pumps messages and would hide the
    // result of StartUp.
    Script.Steps = {[] { TDialogScript::Modal<TORVOSEModeForm>()->SetModalResult(mrCancel); }};
    EXPECT_FALSE(Form->StartUp());
}

TEST_F(V2MainFormTest, SaveAsOvkpWritesOvk2AndASecondStartReopensItWithTheMove)
{
    Start();
    TControl* element = Select(u"HideBtn");
    ASSERT_NE(element, nullptr);
    const Integer left = element->Left();
    // Read before the key is pressed, to be compared with the label's text afterwards.
    const UnicodeString info = Form->ElementInfoLabel()->Caption();
    Key(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(element->Left(), left + 5);
    // The text begins with the bounds as "(left,top,...", so the part before the first comma is
    // the bracket and the left edge. With a left edge of 120 it is "(120" before the key and
    // "(125" after Ctrl+Right.
    EXPECT_EQ(info.substr(0, info.find(u',')), u"(" + IntToStr(left));
    const UnicodeString moved = Form->ElementInfoLabel()->Caption();
    EXPECT_EQ(moved.substr(0, moved.find(u',')), u"(" + IntToStr(left + 5)) << "the element information follows";
    EXPECT_TRUE(Form->Modified());

    // The old extension is chosen on purpose: the file must be written as x.ovk2 and nothing may
    // appear under the chosen name.
    ChooseFile(Folder.Path("x.ovkp"));
    ASSERT_TRUE(Form->SaveAs());
    const UnicodeString saved = Folder.Path("x.ovk2");
    EXPECT_TRUE(FileExists(saved));
    EXPECT_FALSE(FileExists(Folder.Path("x.ovkp")));
    EXPECT_EQ(Form->FileName(), saved);
    EXPECT_EQ(Form->Caption(), u"ORVO2: Skin Editor v2.60 RC 3 [" + saved + u"]");
    EXPECT_EQ(Form->History().Names(), std::vector<UnicodeString>{saved});
    EXPECT_FALSE(Form->Modified());

    Restart();
    EXPECT_EQ(ModeDialogs, 0) << "the last skin is opened at once";
    EXPECT_EQ(Form->FileName(), saved);
    // The first window's elements are gone with it, so the button is looked up anew. Its position
    // can now come only from the saved file.
    element = Select(u"HideBtn");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Left(), left + 5);
}

TEST_F(V2MainFormTest, AContainerLeftEmptyInTheLayoutEditorIsSavedAndReadBack)
{
    Start();
    TORVOSELayoutBox* box = Form->Frames().Main->MainLayoutBox;
    // Runs while EditLayout below is waiting for its dialog. It selects the first child of the
    // root, then clicks the button that adds a container and after it Ok, which accepts the
    // change.
    Script.Steps = {[] {
        auto* editor = TDialogScript::Modal<TORVOSELayoutEditForm>();
        ASSERT_TRUE(editor);
        editor->TreeView()->Select(editor->TreeView()->Root()->Children(0));
        // The casts give both buttons one type, which the braced list needs. The order of the list
        // is the order of the clicks.
        for (TControl* button : {static_cast<TControl*>(editor->AddContainerButton()), static_cast<TControl*>(editor->OkButton())}) {
            Press(Centre(button));
            Release(Centre(button));
        }
    }};
    Script.Next = 0;
    ASSERT_TRUE(EditLayout(box));
    TWinControl* container = SkinContainers()->Find(u"Container1");
    ASSERT_TRUE(container);
    EXPECT_TRUE(IsEmptyRect(container->BoundsRect())) << "nothing in it, so nothing to lay out";
    // Kept as text, so that the layout read back after the restart can be compared as a whole and
    // not just for the container's name.
    const AnsiString layout = box->SaveLayout();
    ASSERT_NE(layout.find("Container1"), std::string::npos);

    ASSERT_TRUE(Form->SaveTo(Folder.Path("x.ovk2")));
    // Compares the pointer and not only the name: saving must not replace the container by a new
    // one of the same name.
    EXPECT_EQ(SkinContainers()->Find(u"Container1"), container) << "saving keeps it";
    Restart();
    // Both the box and the container belonged to the closed window, so neither old pointer may be
    // used from here on.
    box = Form->Frames().Main->MainLayoutBox;
    container = SkinContainers()->Find(u"Container1");
    ASSERT_TRUE(container) << "the saved layout's container is in the skin";
    EXPECT_EQ(container->Parent(), box);
    EXPECT_EQ(GetVirtualKind(container), vkVirtualContainer);
    EXPECT_EQ(box->SaveLayout(), layout);
}

TEST_F(V2MainFormTest, ArrowKeysMoveAndShiftSizesButCtrlShiftDoesNothing)
{
    Start();
    TControl* element = Select(u"Reverb");
    ASSERT_NE(element, nullptr);
    const TRect start = element->BoundsRect();
    // A plain arrow moves by one pixel and Ctrl by five. From (100,50) the two keys lead to
    // (99,50) and then to (99,55).
    Key(VK_LEFT);
    EXPECT_EQ(element->Left(), start.Left - 1);
    Key(VK_DOWN, {VK_CONTROL});
    EXPECT_EQ(element->Top(), start.Top + 5);
    // Taken after both moves, so that the comparison of all four edges shows that Ctrl+Shift
    // neither moved nor sized the element.
    const TRect moved = element->BoundsRect();
    Key(VK_DOWN, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(element->BoundsRect(), moved);
    Key(VK_ESCAPE);
    EXPECT_EQ(Form->Selected(), nullptr);
    EXPECT_EQ(Form->ElementInfo(), u"");
}

TEST_F(V2MainFormTest, ShiftDownMakesAResizableElementTaller)
{
    Start();
    TControl* label = Select(u"DSPBox");
    TComPtr<IORVOSEResizable> resizable;
    // Sizing is tested on an element that says it can be resized; if the template's element
    // stopped doing so, the test would end here and not at a puzzling height.
    ASSERT_TRUE(label && Supports(label, resizable) && resizable->IsResizable());
    const Integer height = label->Height();
    Key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(label->Height(), height + 1);
    const TRect r = label->BoundsRect();
    // The text is built from the bounds after the key, in the order left, top, right, bottom, then
    // width and height on a second line. Bounds of 10, 20, 110, 42 give "(10,20,110,42)" and "100
    // x 22".
    EXPECT_EQ(Form->ElementInfo(), Format(u"(%d,%d,%d,%d)\r\n%d x %d",
                                          {r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height()}));
}

TEST_F(V2MainFormTest, AFailedSaveKeepsTheFlagTheNameAndTheHistory)
{
    Start();
    Form->MarkModified();
    // The folders in this path are never created, so the file cannot be written there.
    ASSERT_FALSE(Form->SaveTo(Folder.Path("missing/folder/y.ovk2")));
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->FileName(), u"");
    EXPECT_TRUE(Form->History().Names().empty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(u"y.ovk2"), UnicodeString::npos);
}

TEST_F(V2MainFormTest, ADamagedPackageIsNamedInAnErrorAndTheSkinStays)
{
    Start();
    ChooseFile(Folder.Path("a.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {{"short.ovk2", "OVKP"}, {"magic.ovk2", std::string(200, 'x')}, {"body.ovk2", "OVKP\x03" + std::string(71, '\0') + "\x05\0\0\0garbage"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        const UnicodeString file = WriteFile(c.Name, c.Bytes);
        EXPECT_FALSE(Form->Open(file));
        // The name and the single history entry come from the save before the loop. A refused file
        // must neither become the current one nor enter the history.
        EXPECT_EQ(Form->FileName(), Folder.Path("a.ovk2"));
        EXPECT_EQ(Form->History().Names().size(), 1u);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].find(Utf8ToString(c.Name)), UnicodeString::npos);
    }
    Messages.clear();
    // A file that does not exist is refused in the same way as a damaged one: one message with the
    // name in it.
    EXPECT_FALSE(Form->Open(Folder.Path("gone.ovk2")));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(u"gone.ovk2"), UnicodeString::npos);
}

// Every component of the three frames has a name: nothing half made stays.
bool FramesHoldOnlyNamedComponents(const TORVOSEDesktopFrames& AFrames)
{
    // The casts give the three frames one type for the loop. Only the components a frame owns
    // itself are looked at, not those owned by its components.
    for (TComponent* frame : {static_cast<TComponent*>(AFrames.Main), static_cast<TComponent*>(AFrames.Tray),
                              static_cast<TComponent*>(AFrames.QuickFileInfo)})
        for (Integer i = 0; i < frame->ComponentCount(); ++i)
            if (frame->Components(i)->Name().empty())
                return false;
    return true;
}

std::string ReadBytes(const std::string& APath)
{
    // A file that cannot be opened gives an empty string and no error, so the result alone does
    // not tell it from an empty file.
    std::ifstream in(APath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(V2MainFormTest, ASkinThatFailsWhileItIsAppliedLeavesTheShownSkinItsNameAndHistory)
{
    Start();
    ChooseFile(Folder.Path("a.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    // Gives the shown skin a clone and, further down, an unsaved move. Both are state that a half
    // applied package could destroy, and neither is in a.ovk2 yet.
    Select(u"HideBtn");
    Form->MakeClone();
    const UnicodeString clone = Form->Selected()->GetControl()->Name();
    // MakeClone leaves the clone selected, so the button is selected again; the arrow key would
    // move the clone otherwise.
    Select(u"HideBtn");
    Key(VK_RIGHT, {VK_CONTROL});
    const Integer left = Select(u"HideBtn")->Left();
    ASSERT_TRUE(Form->Modified());
    // A name that is no identifier, or one a fixed element has.
    const struct {
        const char16_t *Section, *Name, *Value;
    } cases[] = {{u"CustomObjects", u"1Cover", u"ClassCoverArt"},
                 {u"CustomObjects", u"HideBtn", u"ClassRating"},
                 {u"Clones", u"Play Clone", u"PlayBtn"},
                 {u"Clones", u"PlayBtn", u"HideBtn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        // Starts from the good package and adds a single bad line to its settings. The file itself
        // can be read, so the failure comes only when its contents are applied to the window.
        TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
        ASSERT_TRUE(package->LoadFromFile(Folder.Path("a.ovk2")));
        package->Info()->Ini()->WriteString(c.Section, c.Name, c.Value);
        const UnicodeString bad = Folder.Path("bad.ovk2");
        package->SaveToFile(bad);
        Messages.clear();
        EXPECT_FALSE(Form->Open(bad));
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].find(bad), UnicodeString::npos) << "names the file";
        EXPECT_NE(Messages[0].find(c.Name), UnicodeString::npos) << "and why";
        EXPECT_EQ(Form->FileName(), Folder.Path("a.ovk2"));
        EXPECT_EQ(Form->History().Names(), std::vector<UnicodeString>{Folder.Path("a.ovk2")});
        EXPECT_TRUE(Form->Modified()) << "the unsaved move is still to be saved";
        EXPECT_EQ(Select(u"HideBtn")->Left(), left);
        EXPECT_TRUE(VirtualObjects()->FindByName(clone)) << "the clone shown before";
        // Two of the names belong to fixed elements, which stay in their frame. What is checked is
        // that no virtual object has been left under the refused name.
        EXPECT_EQ(VirtualObjects()->FindByName(c.Name), nullptr);
        EXPECT_TRUE(FramesHoldOnlyNamedComponents(Form->Frames()));
        EXPECT_EQ(Form->Tabs()->ActiveFrame(), Form->Frames().Main);
    }
    // Saved under its own name, the shown skin is what comes back.
    Key('S', {VK_CONTROL});
    // The first save was made before the clone and the move existed, so only the save by Ctrl+S
    // can bring them back here.
    ASSERT_TRUE(Form->Open(Folder.Path("a.ovk2")));
    EXPECT_EQ(Select(u"HideBtn")->Left(), left);
    EXPECT_TRUE(VirtualObjects()->FindByName(clone));
}

// Clones of the tray control's and the quick file information's elements
// come back with their pictures, saved again as they were.
TEST_F(V2MainFormTest, ClonesOfEveryFrameComeBackWhenTheSkinIsOpenedAgain)
{
    Start();
    // Pairs each frame with one of its elements. Select would find only the first of them, so the
    // loop asks the frame itself and passes the object to SetSelected.
    const std::pair<TComponent*, const char16_t*> sources[] = {
        {Form->Frames().Main, u"HideBtn"}, {Form->Frames().Tray, u"TrayPlay"}, {Form->Frames().QuickFileInfo, u"QFIClose"}};
    std::vector<UnicodeString> clones;
    for (const auto& [frame, name] : sources) {
        TComPtr<IORVOSESkinObject> object;
        ASSERT_TRUE(Supports(frame->FindComponent(name), object)) << StringToUtf8(name);
        Form->SetSelected(object.Get());
        Form->MakeClone();
        // MakeClone moves the selection from the source to the new clone, which is how the clone's
        // name is found on the next line.
        ASSERT_NE(Form->Selected(), object.Get());
        clones.push_back(Form->Selected()->GetControl()->Name());
    }
    ASSERT_TRUE(Form->SaveTo(Folder.Path("c.ovk2")));
    ASSERT_TRUE(Form->Open(Folder.Path("c.ovk2")));
    for (size_t i = 0; i < clones.size(); ++i) {
        SCOPED_TRACE(StringToUtf8(clones[i]));
        // Opening the skin replaces the clones, so they are found by the names kept before. The
        // frames stay the same objects, and their pointers from before can still be compared.
        auto* clone = dynamic_cast<TControl*>(VirtualObjects()->FindByName(clones[i]));
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->Owner(), sources[i].first) << "in its source's frame";
    }
    ASSERT_TRUE(Form->SaveTo(Folder.Path("d.ovk2")));
    // Compares whole files: reading a package and writing it again must not change a byte, the
    // pictures of the clones included.
    EXPECT_EQ(ReadBytes(StringToUtf8(Folder.Path("d.ovk2"))), ReadBytes(StringToUtf8(Folder.Path("c.ovk2"))));
}

// The name written is the name asked about: a name typed without an
// extension, or with another, takes ".ovk2" before the question.
TEST_F(V2MainFormTest, SaveAsAsksAboutTheNameItWrites)
{
    Start();
    WriteFile("x.ovk2", "old");
    // The order of the cases matters. x.ovk2 must still hold "old" while the first two answer No,
    // and the third then overwrites it. The last name does not exist yet, so no question comes and
    // its Cancel is never used.
    const struct {
        const char* Typed;
        TModalResult Answer;
        bool Written;
    } cases[] = {{"x", mrNo, false}, {"x.ovkp", mrNo, false}, {"x", mrYes, true}, {"y", mrCancel, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        std::vector<TFileNameRequest> requests;
        SetFileNamePresenter([&](const TFileNameRequest& ARequest, std::vector<UnicodeString>& APaths, Integer&) {
            requests.push_back(ARequest);
            APaths = {Folder.Path(c.Typed)};
            return true;
        });
        Messages.clear();
        AnswerMessageBoxes(c.Answer);
        // Both "x" and "x.ovkp" lead to x.ovk2, the name the question and the write must agree on.
        const UnicodeString written = ChangeFileExt(Folder.Path(c.Typed), u".ovk2");
        // Looked up before the save, which creates the file. Afterwards it would exist in the last
        // case too, and a question would be expected where none is due.
        const bool existed = FileExists(written);
        EXPECT_EQ(Form->SaveAs(), c.Written);
        ASSERT_EQ(Messages.size(), existed ? 1u : 0u);
        if (existed) {
            EXPECT_NE(Messages[0].find(ExtractFileName(written) + u"\" already exists"), UnicodeString::npos);
        }
        // The file still reads "old" exactly when nothing was written. For the name that did not
        // exist this holds as well, since it has a package's bytes after the save.
        EXPECT_EQ(ReadBytes(StringToUtf8(written)) == "old", !c.Written);
        EXPECT_FALSE(FileExists(Folder.Path("x..ovk2")));
    }
    AnswerMessageBoxes(mrCancel);
}

// A package's entries by lower-case name (as they are found), their bytes
// beside.
std::map<std::string, std::string> EntriesOf(const UnicodeString& AFile)
{
    // A package that cannot be loaded gives an empty map and no failure, so a caller should have
    // checked the file in another way. Of two names that differ only in case the later entry wins.
    std::map<std::string, std::string> entries;
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    if (package->LoadFromFile(AFile))
        for (Integer i = 0; i < package->Files()->Count(); ++i) {
            std::string name = package->Files()->Items(i)->Name();
            // The character is taken as unsigned because tolower is undefined for negative values,
            // which a plain char can have for bytes above 127.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            entries[name] = package->Files()->Items(i)->Data();
        }
    return entries;
}

// Opened and saved with no change, a version 2 package keeps the bytes of
// every entry the editor takes from it (the settings and the alias table
// are written anew), and saved again holds the same entries and bytes.
TEST_F(V2MainFormTest, APackageOpenedAndSavedUnchangedKeepsItsEntriesAndBytes)
{
    Start();
    const std::string data = TestDataFolder();
    // Counts the entries really compared. Entries that the saved file does not hold are passed
    // over in the loop, and the check at the end shows that it did not pass over all of them.
    Integer kept = 0;
    for (const char* name : {"skins/skin-p1.ovk2", "skins/skin-p2.ovk2", "skins/skin-p3.ovk2", "version2/saved-p3.ovk2",
                             "version2/alias-cycle.ovk2", "version2/same-hash.ovk2"}) {
        SCOPED_TRACE(name);
        const UnicodeString fixture = Utf8ToString(data + "/" + name);
        ASSERT_TRUE(Form->Open(fixture));
        ASSERT_TRUE(Form->SaveTo(Folder.Path("once.ovk2")));
        const auto once = EntriesOf(Folder.Path("once.ovk2"));
        for (const auto& [entry, bytes] : EntriesOf(fixture))
            if (auto saved = once.find(entry); saved != once.end() && entry != "main.ini" && entry != "links.system") {
                EXPECT_EQ(saved->second, bytes) << entry;
                ++kept;
            }
        ASSERT_TRUE(Form->Open(Folder.Path("once.ovk2")));
        ASSERT_TRUE(Form->SaveTo(Folder.Path("twice.ovk2")));
        // The second save starts from the editor's own output, so here nothing is left out: the
        // settings and the alias table must match too. Maps are compared, so the order of the
        // entries in the file does not count.
        EXPECT_EQ(EntriesOf(Folder.Path("twice.ovk2")), once);
    }
    // The editor's own package: every entry comes back as it was.
    Form->NewSkin(false);
    ASSERT_TRUE(Form->SaveTo(Folder.Path("own.ovk2")));
    ASSERT_TRUE(Form->Open(Folder.Path("own.ovk2")));
    ASSERT_TRUE(Form->SaveTo(Folder.Path("own-again.ovk2")));
    EXPECT_EQ(EntriesOf(Folder.Path("own-again.ovk2")), EntriesOf(Folder.Path("own.ovk2")));
    EXPECT_GT(kept, 0);
}

std::vector<uint32_t> PixelsOf(TBitmap* ABitmap)
{
    // Empty for a bitmap that is not 32 bits deep, which the caller treats as a failure. Rows are
    // fetched one by one through ScanLine, so their order in memory does not matter.
    std::vector<uint32_t> pixels;
    if (ABitmap->PixelFormat() != pf32bit)
        return pixels;
    for (Integer y = 0; y < ABitmap->Height(); ++y) {
        const auto* row = static_cast<const uint32_t*>(ABitmap->ScanLine(y));
        pixels.insert(pixels.end(), row, row + ABitmap->Width());
    }
    return pixels;
}

// The popup menu's icons keep their transparency through a save.
TEST_F(V2MainFormTest, TheMenuIconsPixelsAreEqualAfterASaveAndReopen)
{
    Start();
    PopupMenuInfo()->ResetImageList();
    const std::vector<uint32_t> before = PixelsOf(PopupMenuInfo()->ImageList());
    ASSERT_FALSE(before.empty()) << "a 32-bit image list";
    // The top byte of a pixel is its alpha, and 0 means wholly transparent: 0x00FFFFFF >> 24 is 0,
    // 0xFF000000 >> 24 is 255. Without one such pixel a save that lost the transparency could go
    // unnoticed.
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](uint32_t p) { return p >> 24 == 0; }));
    ASSERT_TRUE(Form->SaveTo(Folder.Path("icons.ovk2")));
    // A new skin comes in between, so that the pixels compared below are those after a real change
    // of skin and not simply the ones left in the window.
    Form->NewSkin(true);
    ASSERT_TRUE(Form->Open(Folder.Path("icons.ovk2")));
    EXPECT_EQ(PixelsOf(PopupMenuInfo()->ImageList()), before);
}

std::vector<std::string> FolderListing(const std::string& APath)
{
    // One text per entry, its path and size, with 0 for a folder. The list is sorted because the
    // iterator gives no fixed order. It shows files that were added, removed or changed in size,
    // but not a change that keeps the size.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(APath))
        names.push_back(entry.path().string() + ":" + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(V2MainFormTest, TheDamagedFixturesAreRefusedByNameAndChangeNothing)
{
    Start();
    ChooseFile(Folder.Path("a.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    // Sets the flag by hand, so that each refused file can be seen to leave it set.
    Form->MarkModified();
    const std::string data = TestDataFolder();
    const std::string refused[] = {"version2/truncated-body.ovk2", "version2/wrong-magic.ovk2",
                                   "version2/count-over-body.ovk2", "version2/size-past-end.ovk2",
                                   "version2/inflation-bomb.ovk2", "skins/skin-p30.ovk2"};
    const auto before = FolderListing(Folder.Native());
    const auto fixturesBefore = FolderListing(data);
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        Messages.clear();
        EXPECT_FALSE(Form->Open(Utf8ToString(data + "/" + name)));
        ASSERT_EQ(Messages.size(), 1u);
        // The folder part is cut off before the search: "skins/skin-p30.ovk2" is looked for as
        // "skin-p30.ovk2".
        EXPECT_NE(Messages[0].find(Utf8ToString(name.substr(name.find('/') + 1))), UnicodeString::npos);
        EXPECT_NE(Messages[0].find(u"damaged"), UnicodeString::npos) << "says what is wrong";
        EXPECT_EQ(Form->FileName(), Folder.Path("a.ovk2"));
        EXPECT_EQ(Form->History().Names(), std::vector<UnicodeString>{Folder.Path("a.ovk2")});
        EXPECT_TRUE(Form->Modified()) << "the skin in the window stays";
        EXPECT_NE(Form->Frames().Main->FindComponent(u"HideBtn"), nullptr);
    }
    // Opened with what can be read: the picture dropped, the nesting cut.
    for (const char* name : {"version2/lying-texture.ovk2", "version2/deep-layout.ovk2"}) {
        SCOPED_TRACE(name);
        Messages.clear();
        EXPECT_TRUE(Form->Open(Utf8ToString(data + "/" + name)));
        // The skin in the window is still marked as modified when the first of these is opened,
        // and yet no box appears: Open itself does not ask about unsaved changes. That question
        // belongs to the commands that lead to it.
        EXPECT_TRUE(Messages.empty());
        EXPECT_GT(Form->ObjectTree()->VisibleRowCount(), 0);
    }
    EXPECT_EQ(FolderListing(Folder.Native()), before) << "nothing written";
    EXPECT_EQ(FolderListing(data), fixturesBefore);
}

TEST_F(V2MainFormTest, ASaveIntoAReadOnlyFolderLeavesTheOldFileAndTheSkinModified)
{
    Start();
    std::filesystem::create_directory(Folder.Native("locked"));
    ChooseFile(Folder.Path("locked/x.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    const std::string old = ReadBytes(Folder.Native("locked/x.ovk2"));
    using std::filesystem::perms;
    // Reading and entering stay allowed, writing does not: the file can still be read and
    // compared, but no entry of the folder can be created, replaced or removed.
    std::filesystem::permissions(Folder.Native("locked"), perms::owner_read | perms::owner_exec | perms::group_read |
                                                              perms::group_exec | perms::others_read | perms::others_exec);
    Select(u"HideBtn");
    Key(VK_RIGHT, {VK_CONTROL});
    ASSERT_TRUE(Form->Modified());
    Messages.clear();
    // Root passes every folder's permissions: the save runs as nobody then.
    const bool asRoot = geteuid() == 0;
    // On Linux this changes only the identity used for file access, and only for the calling
    // thread. 65534 is the usual number of the user nobody.
    if (asRoot)
        setfsuid(65534);
    // The result is kept and checked later, so that the identity is put back before any check can
    // end the test.
    const bool saved = Form->Save();
    if (asRoot)
        setfsuid(0);
    EXPECT_FALSE(saved);
    // Restored before the first ASSERT, which would leave the test at once, so that the test
    // folder can be emptied in any case.
    std::filesystem::permissions(Folder.Native("locked"), std::filesystem::perms::owner_all);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(u"x.ovk2"), UnicodeString::npos);
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(ReadBytes(Folder.Native("locked/x.ovk2")), old);
}

TEST_F(V2MainFormTest, HistoryOfSevenIsCutToFiveAndTheCurrentIsHidden)
{
    Start();
    std::vector<UnicodeString> names;
    for (int i = 0; i < 7; ++i)
        names.push_back(WriteFile("s" + std::to_string(i) + ".ovk2", "x"));
    // The newest name stands first, so the files are added from s6 down to s0 and the list then
    // reads s0 to s6.
    TORVOSEHistory& history = Form->History();
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        history.Add(*it);
    history.Add(names[3]);
    EXPECT_EQ(history.Names().size(), 7u) << "a name already there is not added twice";
    // s1.ovk2 exists already, so this save asks whether to replace it and needs the answer Yes.
    ChooseFile(names[1]);
    AnswerMessageBoxes(mrYes);
    ASSERT_TRUE(Form->SaveAs()) << "s1.ovk2 becomes the current file";
    AnswerMessageBoxes(mrCancel);
    OpenSkinMenu();
    // The list held seven names after the last Add and has five once the menu has opened. Adding
    // s3 again and saving as s1 did not move them: the order is still s0 to s4.
    EXPECT_EQ(history.Names(), std::vector<UnicodeString>(names.begin(), names.begin() + 5));
    // Only the item of s1, the current file, is hidden; the names behind it keep their items and
    // do not move up.
    const bool shown[] = {true, false, true, true, true};
    for (Integer i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Form->HistoryItem(i)->Visible(), shown[i]);
        if (shown[i]) {
            EXPECT_EQ(Form->HistoryItem(i)->Caption(), ExtractFileName(names[size_t(i)]));
            EXPECT_EQ(Form->HistoryItem(i)->Hint(), names[size_t(i)]);
        }
    }

    history.Add(Folder.Path("S0.ovk2"));
    EXPECT_EQ(history.Names().front(), Folder.Path("S0.ovk2")) << "names that differ in case are two files";

    // After this no name in the list has a file, as S0.ovk2 was added to the history without ever
    // being written.
    for (const UnicodeString& name : names)
        DeleteFile(name);
    OpenSkinMenu();
    for (Integer i = 0; i < 5; ++i)
        EXPECT_FALSE(Form->HistoryItem(i)->Visible()) << "every file is gone";
}

TEST_F(V2MainFormTest, AHistoryItemOpensItsSkin)
{
    Start();
    ChooseFile(Folder.Path("first.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    ChooseFile(Folder.Path("second.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    // The items show the list as it was when the menu last opened, so the menu is opened after the
    // saves and before the items are read.
    OpenSkinMenu();
    ASSERT_FALSE(Form->HistoryItem(0)->Visible()) << "the current file";
    ASSERT_TRUE(Form->HistoryItem(1)->Visible());
    Form->HistoryItem(1)->Click();
    EXPECT_EQ(Form->FileName(), Folder.Path("first.ovk2"));

    // A new skin saved under a third name on the question: the item still
    // opens the file it showed.
    Form->NewSkin(false);
    Form->MarkModified();
    OpenSkinMenu();
    ASSERT_TRUE(Form->HistoryItem(0)->Visible());
    // Kept now, because the save on the way puts third.ovk2 at the front and moves the other names
    // down by one. An item that looked up position 0 only after the question would open the file
    // just saved.
    const UnicodeString shown = Form->HistoryItem(0)->Hint();
    AnswerMessageBoxes(mrYes);
    ChooseFile(Folder.Path("third.ovk2"));
    Form->HistoryItem(0)->Click();
    EXPECT_EQ(Form->FileName(), shown);
    EXPECT_EQ(Form->History().Names().front(), Folder.Path("third.ovk2"));
}

TEST_F(V2MainFormTest, CancelOnTheUnsavedQuestionKeepsTheWindowOpen)
{
    Start();
    Form->MarkModified();
    Messages.clear();
    // Starts as true, so only the handler can have turned it to false. The second call gets it as
    // false, and the answer No must turn it back to true.
    bool canClose = true;
    Form->OnCloseQuery()(Form, canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], GetLangMessage(4));
    AnswerMessageBoxes(mrNo);
    Form->OnCloseQuery()(Form, canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(V2MainFormTest, SettingsAreWrittenAtCloseAndReadBack)
{
    Start();
    Form->ZoomPanel()->ZoomEdit()->SetValue(7);
    Form->Settings().DesktopColor = TColor(0x123456);
    Form->SetBounds(40, 50, 900, 640);
    Restart();
    EXPECT_EQ(Form->Settings().Zoom, 7);
    EXPECT_EQ(Form->Settings().DesktopColor, TColor(0x123456));
    EXPECT_TRUE(Form->Settings().HasWndPos);
    EXPECT_EQ(Form->Width(), 900);

    // The new window is still open and writes its settings only when it closes, so what is read
    // here was written by the first one.
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(SettingsFile(), false));
    EXPECT_TRUE(ini->IsUnicode());
    EXPECT_TRUE(ini->ValueExists(u"Editor", u"WndPos"));
}

TEST(V2MainSettingsTest, AnUnwritableProgramFolderKeepsTheSettingsInTheConfigFolder)
{
    TTestFolder folder{"orvo2se"};
    // The program's own path goes in and ".ini" is added to it, as long as its folder can be
    // written to. The folder "gone" below does not exist, so the settings move to the user's
    // configuration folder.
    EXPECT_EQ(EditorSettingsFileName(folder.Path("ORVO2SE")), folder.Path("ORVO2SE.ini"));
    EXPECT_EQ(EditorSettingsFileName(folder.Path("gone/ORVO2SE")),
              IncludeTrailingPathDelimiter(XdgConfigHome()) + u"orvo/ORVO2SE.ini");
}

TEST_F(V2MainFormTest, ADoubleClickOnTheSkinRowOpensTheTextureDialogOnTheStoredCanvasColour)
{
    Start();
    // The window has to be closed before the file is edited: it writes its own settings at the end
    // and would replace the colour set here.
    Free(Form);
    Form = nullptr;
    {
        // Written when freed.
        TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(SettingsFile(), true));
        ini->WriteInteger(u"Editor", u"BmpEditorDesktopColor", 0x224466);
    }
    Start();
    EXPECT_EQ(TexturePreviewColor(), TColor(0x224466)) << "read at start";
    ASSERT_NE(Select(u"HideBtn"), nullptr);
    TORVOSEPropertyListView* list = Form->Properties();
    // If there is no such row the loop ends at ItemCount, which the check after it turns into a
    // failure before the row is used.
    Integer row = 0;
    while (row < list->ItemCount() && list->Property(row)->Name() != u"Skin")
        ++row;
    ASSERT_LT(row, list->ItemCount());
    const TRect r = list->ViewInfo()->GetItemRect(row);
    // Ten pixels into the second column, where the value is, and halfway down the row. The mouse
    // works in screen coordinates, hence the conversion.
    const TPoint cell = list->ClientToScreen({list->Columns()->Items(0)->Width() + 10, r.Top + r.Height() / 2});

    const UnicodeString shown = list->Property(row)->GetDisplayText();
    // A value the dialog is not expected to have, so a step that never ran cannot pass for a right
    // colour.
    TColor canvas = clNone;
    Script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TORVOBitmapProperty>();
        ASSERT_NE(dialog, nullptr);
        canvas = dialog->ScrollBox()->Color();
        dialog->SetModalResult(mrCancel);
    }};
    Script.Next = 0;
    Headless().MoveMouse({cell.X, cell.Y});
    Headless().Click({cell.X, cell.Y});
    // Two clicks on the same point without a pump between them make the double click.
    Headless().Click({cell.X, cell.Y});
    Pump();
    EXPECT_EQ(Script.Next, 1u) << "the dialog ran";
    EXPECT_EQ(canvas, TColor(0x224466));
    EXPECT_EQ(list->Property(row)->GetDisplayText(), shown) << "Cancel keeps the texture";

    TexturePreviewColor() = TColor(0x113355);
    Restart();
    EXPECT_EQ(Form->Settings().BmpEditorDesktopColor, TColor(0x113355)) << "written at close";
    // The colour is kept outside the window and would reach later tests, so it goes back to the
    // default.
    TexturePreviewColor() = TColor(0x808080);
}

TEST_F(V2MainFormTest, TheSelectedTextureRowShowsItsDialogButtonAndAClickOnItOpensTheDialog)
{
    Start();
    ASSERT_NE(Select(u"HideBtn"), nullptr);
    TORVOSEPropertyListView* list = Form->Properties();
    Integer row = 0;
    while (row < list->ItemCount() && list->Property(row)->Name() != u"Skin")
        ++row;
    ASSERT_LT(row, list->ItemCount());
    const TRect r = list->ViewInfo()->GetItemRect(row);
    // A click in the name column only selects the row. The dialog must not open yet, as the test
    // is about the button that appears then.
    const TPoint name = list->ClientToScreen({10, r.Top + r.Height() / 2});
    Headless().MoveMouse({name.X, name.Y});
    Headless().Click({name.X, name.Y});
    Pump();
    ASSERT_EQ(list->ItemIndex(), row);
    const TRect button = list->DialogButtonRect();
    ASSERT_FALSE(IsEmptyRect(button)) << "shown on the selected row";
    EXPECT_EQ(button.Right, list->ViewInfo()->GetCellRect(row, list->Columns()->Items(1)).Right);

    Integer dialogs = 0;
    Script.Steps = {[&] {
        if (auto* dialog = TDialogScript::Modal<TORVOBitmapProperty>()) {
            ++dialogs;
            dialog->SetModalResult(mrCancel);
        }
    }};
    Script.Next = 0;
    // The button's rectangle is in the list's own coordinates; its middle is turned into a screen
    // point for the mouse.
    const TPoint p = list->ClientToScreen({(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
    Headless().MoveMouse({p.X, p.Y});
    Headless().Click({p.X, p.Y});
    Pump();
    EXPECT_EQ(dialogs, 1) << "one click on \"...\" opens the texture dialog";

    // A row without a dialog has no button.
    for (Integer other = 0; other < list->ItemCount(); ++other)
        if (!list->Property(other)->HasDialogEditor()) {
            // The first row without a dialog is enough, so the loop stops after it.
            list->SetItemIndex(other);
            EXPECT_TRUE(IsEmptyRect(list->DialogButtonRect())) << WideToUtf8(list->Property(other)->Name());
            break;
        }
}

TEST_F(V2MainFormTest, AChosenLanguageIsOnDiskAtOnceAndTheNextStartShowsIt)
{
    Start();
    Form->MenuBar()->Menus(3)->Items()->Items(0)->Click();
    {
        // The window still open: a crash now would keep the choice.
        TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(SettingsFile(), false));
        UnicodeString language;
        ini->ReadString(u"Editor", u"Language", language, false, u"");
        EXPECT_EQ(language, u"RUS");
    }
    Restart();
    EXPECT_EQ(Form->Action(u"actOpenSkin")->Caption(), u"Открыть скин") << "translated from the start";
    // Back to English, the language in which the other tests expect their captions.
    Form->MenuBar()->Menus(3)->Items()->Items(1)->Click();
}

// --- Menus, commands and panels ------------------------------------------------------

bool HasRow(TORVOSEPropertyListView* AView, const UnicodeString& AName)
{
    // Looks at the rows shown now, so the answer depends on the current selection. Upper and lower
    // case must match.
    for (Integer row = 0; row < AView->ItemCount(); ++row)
        if (AView->Property(row)->Name() == AName)
            return true;
    return false;
}

TEST_F(V2MainFormTest, TheMenuBarHoldsTheFiveMenusAndTheLanguagesWithTheirNames)
{
    Start();
    TDockMenuBar* bar = Form->MenuBar();
    ASSERT_EQ(bar->MenuCount(), 5);
    const char16_t* captions[] = {u"Skin", u"Edit", u"View", u"Language", u"?"};
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(bar->MenuCaption(i), captions[i]);
    TMenuItem* languages = bar->Menus(3)->Items();
    ASSERT_EQ(languages->Count(), 2);
    EXPECT_EQ(languages->Items(0)->Caption(), u"Русский");
    EXPECT_EQ(languages->Items(1)->Caption(), u"English");
    EXPECT_TRUE(languages->Items(1)->Checked());
    EXPECT_FALSE(Form->MenuItem(u"miAIOSettings")->Visible()) << "custom skin mode";
    EXPECT_TRUE(Form->MenuItem(u"miUndockPlaylist")->Visible());
    EXPECT_FALSE(Form->AllInOneWarning()->Visible());
    EXPECT_EQ(Form->Action(u"actSaveAs")->Caption(), u"Save Skin As...");

    TControl* mainWindow = Form->Frames().Main->MainFrame;
    EXPECT_EQ(Form->ObjectTree()->FindNode(mainWindow)->Text(), u"Main window");
    TORVOSECustomDesktopFrame* frames[] = {Form->Frames().Main, Form->Frames().Tray, Form->Frames().QuickFileInfo};
    // Reads the captions anew at each call, which allows the same comparison before and after each
    // change of language.
    auto tabCaptions = [&] {
        std::vector<UnicodeString> texts;
        for (TORVOSECustomDesktopFrame* frame : frames)
            texts.push_back(frame->Caption());
        return texts;
    };
    EXPECT_EQ(tabCaptions(), (std::vector<UnicodeString>{u"Main & EQ Windows", u"Tray Control Window", u"Quick File Info Window"}));
    // Paints everything that is waiting, so that an update region found later can come only from
    // the change of language.
    Pump();
    RECT update;
    // The tabs are drawn in their parent's window, so it is that window's update region that has
    // to cover their bounds.
    HWND tabsWindow = Form->Tabs()->Parent()->Handle();
    ASSERT_FALSE(GetUpdateRect(Form->ToolBar()->Handle(), &update, false)) << "painted before the language changes";
    ASSERT_FALSE(GetUpdateRect(tabsWindow, &update, false));
    // Nothing is pumped between this click and the checks of the update regions, as painting would
    // empty them.
    languages->Items(0)->Click();
    EXPECT_EQ(bar->MenuCaption(0), u"Скин");
    EXPECT_EQ(tabCaptions(), (std::vector<UnicodeString>{u"Плеер и эквалайзер", u"Управление из трея", u"Информация о файле"}));
    // The tool bar shows its actions' new captions and the tabs their frames'.
    EXPECT_TRUE(GetUpdateRect(Form->ToolBar()->Handle(), &update, false));
    const TRect tabs = Form->Tabs()->BoundsRect();
    EXPECT_TRUE(GetUpdateRect(tabsWindow, &update, false) && update.left <= tabs.Left && update.top <= tabs.Top &&
                update.right >= tabs.Right && update.bottom >= tabs.Bottom);
    EXPECT_NE(Form->ObjectTree()->FindNode(mainWindow)->Text(), u"Main window") << "the tree takes the new names";
    EXPECT_EQ(Form->ObjectTree()->FindNode(mainWindow)->Text(), DisplayName(mainWindow));
    EXPECT_EQ(Form->Action(u"actOpenSkin")->Caption(), u"Открыть скин");
    EXPECT_TRUE(languages->Items(0)->Checked());
    EXPECT_EQ(Form->Settings().Language, u"RUS");
    languages->Items(1)->Click();
    EXPECT_EQ(bar->MenuCaption(0), u"Skin");
    EXPECT_EQ(tabCaptions()[0], u"Main & EQ Windows");
}

TEST_F(V2MainFormTest, TheObjectMenusItemsToCreateElementsArePaintedAsItsOthers)
{
    Start();
    // A std::function and not auto, because the lambda calls itself to go down into the submenus.
    std::function<void(TMenuItem*)> check = [&](TMenuItem* AItems) {
        for (Integer i = 0; i < AItems->Count(); ++i) {
            TMenuItem* item = AItems->Items(i);
            EXPECT_TRUE(item->OnMeasureItem() && item->OnDrawItem()) << WideToUtf8(item->Caption());
            check(item);
        }
    };
    TMenuItem* items = Form->ObjectMenu()->Items();
    EXPECT_EQ(items->Items(items->Count() - 1)->Caption(), u"Create Numeric Label Element");
    check(items);
}

TEST_F(V2MainFormTest, UndockingThePlaylistShowsItsFrameButtonsAndDockingHidesThem)
{
    Start();
    TORVOSEPlaylistFrame* frame = Form->Frames().Main->PlaylistFrame;
    for (const bool undocked : {true, false}) {
        // The same item undocks and docks, so one click per pass leads from docked to undocked and
        // back.
        Form->MenuItem(u"miUndockPlaylist")->Click();
        EXPECT_EQ(PlaylistUndocked(), undocked);
        EXPECT_EQ(frame->CloseButton()->Visible(), undocked);
        EXPECT_EQ(frame->MenuButton()->Visible(), undocked);
        EXPECT_EQ(Form->ObjectTree()->FindNode(frame->CloseButton()) != nullptr, undocked);
    }
}

TEST_F(V2MainFormTest, AllInOneTemplateShowsItsSettingsItemAndWarning)
{
    Start();
    Form->NewSkin(true);
    EXPECT_TRUE(Form->MenuItem(u"miAIOSettings")->Visible());
    EXPECT_TRUE(Form->AllInOneWarning()->Visible());
    EXPECT_EQ(Form->AllInOneWarning()->Caption(),
              u"The skin is in all-in-one mode: the playlist and the equalizer are parts of the main window.")
        << "the language's sentence from the first start on";
    EXPECT_FALSE(Form->MenuItem(u"miUndockPlaylist")->Visible());
    Form->NewSkin(false);
    EXPECT_FALSE(Form->MenuItem(u"miAIOSettings")->Visible());
}

TEST_F(V2MainFormTest, ShortcutsOpenAndSaveThroughTheDialogsWithTheirFilters)
{
    Start();
    std::vector<TFileNameRequest> requests;
    const UnicodeString target = Folder.Path("keys.ovk2");
    SetFileNamePresenter([&](const TFileNameRequest& ARequest, std::vector<UnicodeString>& APaths, Integer&) {
        // The requests are kept to count the dialogs and to see their filters. Save and open get
        // the same path, so the second dialog opens the file that the first one wrote.
        requests.push_back(ARequest);
        APaths = {target};
        return true;
    });
    Key('S', {VK_CONTROL});
    ASSERT_EQ(requests.size(), 1u) << "a new skin has no name, so Save asks";
    EXPECT_TRUE(requests[0].Save);
    EXPECT_EQ(requests[0].Filter, u"ORVO Skins v2 (*.ovk2)|*.ovk2;");
    EXPECT_EQ(requests[0].Flags & OFN_OVERWRITEPROMPT, 0u) << "asked about the name written, after the dialog";
    EXPECT_EQ(Form->FileName(), target);

    Select(u"Reverb");
    Key(VK_RIGHT);
    Key('S', {VK_CONTROL});
    EXPECT_EQ(requests.size(), 1u) << "a named skin is saved to its name";
    EXPECT_FALSE(Form->Modified());

    // Drops the current name, so the name found at the end can only have come from opening the
    // file.
    Form->NewSkin(false);
    Key('O', {VK_CONTROL});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].Save);
    EXPECT_EQ(requests[1].Filter, u"ORVO Skins  (*.ovk2;*.ovkp;)|*.ovk2;*.ovkp;");
    EXPECT_EQ(Form->FileName(), target);
}

TEST_F(V2MainFormTest, TheStatusPanelShowsTheSizesOfTheLastSave)
{
    Start();
    EXPECT_FALSE(Form->StatusPanel()->Visible());
    ChooseFile(Folder.Path("sizes.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    EXPECT_TRUE(Form->StatusPanel()->Visible());
    EXPECT_EQ(Form->StatusPanel()->Names(), u"Data Size:\r\nOptimized: \r\nFile Size: ");
    const UnicodeString sizes = Form->StatusPanel()->Sizes();
    ASSERT_EQ(std::count(sizes.begin(), sizes.end(), u'\n'), 2) << StringToUtf8(sizes);
    // The sizes stand one to a line in the order of the names, so the text after the last line
    // break is the size of the file.
    const UnicodeString packed = sizes.substr(sizes.rfind(u'\n') + 1);
    // Opened at its end, so the position read below is the number of bytes in the file.
    std::ifstream file(Folder.Native("sizes.ovk2"), std::ios::binary | std::ios::ate);
    EXPECT_EQ(packed, FormatFileSize(Int64(file.tellg()), true));
    Form->NewSkin(false);
    EXPECT_FALSE(Form->StatusPanel()->Visible()) << "a new skin hides it";
}

TEST_F(V2MainFormTest, SelectingFillsThePropertiesTheCaptionAndTheElementInfo)
{
    Start();
    TControl* reverb = Select(u"Reverb");
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(Form->PropertiesCaption()->Caption(), u"Element: Reverb");
    EXPECT_TRUE(HasRow(Form->Properties(), u"Parent"));
    EXPECT_EQ(Form->ObjectTree()->SelectedControl(), reverb);
    EXPECT_EQ(Form->ObjectTree()->ImageList()->Count(), 3);
    // Of the three pictures 0 stands for controls that take children, 1 for a visible element and
    // 2 for a hidden one.
    EXPECT_EQ(Form->ObjectTree()->Selected()->ImageIndex, 2) << "the template hides it";
    EXPECT_EQ(Form->ObjectTree()->FindNode(Form->Frames().Main->FindComponent(u"HideBtn"))->ImageIndex, 1);
    EXPECT_EQ(ObjectTreeImage(Form->Frames().Main->MainLayoutBox), 0) << "it takes child controls";
    EXPECT_EQ(Form->HookHelper()->Attached(), reverb);
    Key(VK_RIGHT, {VK_CONTROL});
    const TRect r = reverb->BoundsRect();
    EXPECT_EQ(Form->ElementInfoLabel()->Caption(),
              Format(u"(%d,%d,%d,%d)\r\n%d x %d", {r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height()}));

    // The quick-file-info window's elements keep their parent.
    Form->Tabs()->SetActiveFrame(Form->Frames().QuickFileInfo);
    auto* title = dynamic_cast<TControl*>(Form->Frames().QuickFileInfo->FindComponent(u"QFITitle"));
    TComPtr<IORVOSESkinObject> object;
    ASSERT_TRUE(title && Supports(title, object));
    Form->SetSelected(object.Get());
    EXPECT_FALSE(HasRow(Form->Properties(), u"Parent"));
    EXPECT_TRUE(HasRow(Form->Properties(), u"Alignment"));

    Form->ObjectTree()->SelectControl(reverb);
    EXPECT_EQ(Form->Selected()->GetControl(), reverb) << "a tree row selects its element";
    Key(VK_ESCAPE);
    EXPECT_EQ(Form->PropertiesCaption()->Caption(), u"Properties") << "the list's caption, not a blank strip";
    EXPECT_EQ(Form->ElementInfoLabel()->Caption(), u"");
    EXPECT_EQ(Form->Properties()->ItemCount(), 0);
}

TEST_F(V2MainFormTest, ObjectCommandsAreEnabledByTheSelection)
{
    Start();
    auto enabled = [this](const char16_t* AName) {
        TAction* action = Form->Action(AName);
        // An action holds the state of its last update. It is brought up to date here, or the
        // result could belong to an earlier selection.
        action->Update();
        return action->Enabled();
    };
    const char16_t* commands[] = {u"actMakeClone", u"actRemoveClone", u"actHideElement", u"actCopy", u"actPaste"};
    for (const char16_t* name : commands)
        EXPECT_FALSE(enabled(name)) << StringToUtf8(name) << " without a selection";

    Select(u"HideBtn");
    // In the order of the commands above. A fixed element can be cloned, hidden and copied but not
    // removed as a clone, and Paste is off because nothing has been copied yet.
    const bool onFixed[] = {true, false, true, true, false};
    for (size_t i = 0; i < std::size(commands); ++i)
        EXPECT_EQ(enabled(commands[i]), onFixed[i]) << StringToUtf8(commands[i]);
    // Switches all commands off through an update without a selection, so that the states found in
    // the menu must come from its own popup handler.
    Form->SetSelected(nullptr);
    for (const char16_t* name : commands)
        enabled(name);
    Select(u"HideBtn");
    Form->ObjectMenu()->OnPopup()(Form->ObjectMenu());
    // The menu rows of the five commands in the same order; row 3 is none of them.
    const Integer rows[] = {0, 1, 2, 4, 5};
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Form->ObjectMenu()->Items()->Items(rows[i])->Enabled(), onFixed[i]) << "the open menu, row " << rows[i];
    Select(u"LiB");
    EXPECT_FALSE(enabled(u"actHideElement")) << "hidden already";

    Select(u"HideBtn");
    Key('C', {VK_CONTROL});
    EXPECT_TRUE(enabled(u"actPaste")) << "onto itself";
    Select(u"LiB");
    EXPECT_TRUE(enabled(u"actPaste")) << "the same class";
    Select(u"PreAmp");
    EXPECT_FALSE(enabled(u"actPaste")) << "a slider is no button";

    // The object menu: the commands, then one item per component info.
    TMenuItem* menu = Form->ObjectMenu()->Items();
    ASSERT_EQ(menu->Count(), 11);
    EXPECT_EQ(menu->Items(0)->Caption(), u"Make Clone");
    EXPECT_EQ(menu->Items(7)->Caption(), u"Create CoverArt Display");
    EXPECT_EQ(menu->Items(9)->Caption(), u"Create TextLabel Element");
    EXPECT_EQ(menu->Items(9)->Count(), 5);
    EXPECT_EQ(menu->Items(10)->Count(), 6);
}

TEST_F(V2MainFormTest, MakeCloneThenDelRemovesItAndSelectsTheNextRow)
{
    Start();
    TControl* button = Select(u"HideBtn");
    ASSERT_NE(button, nullptr);
    Form->Action(u"actMakeClone")->Execute();
    ASSERT_NE(Form->Selected(), nullptr);
    TControl* clone = Form->Selected()->GetControl();
    EXPECT_EQ(clone->Name(), u"HideBtnClone1");
    // Same size, four pixels right and down: a button at (10,20,30,40) gets a clone at
    // (14,24,34,44).
    EXPECT_EQ(clone->BoundsRect(), (TRect{button->Left() + 4, button->Top() + 4, button->Left() + 4 + button->Width(), button->Top() + 4 + button->Height()}));
    EXPECT_NE(Form->ObjectTree()->SelectedControl(), nullptr) << "the clone is in the tree";
    EXPECT_TRUE(Form->Modified());
    // Asked for while the clone is still in the tree. After Del the clone's pointer must not be
    // used, so its absence is checked by name.
    TControl* next = Form->ObjectTree()->ControlAfter(clone);

    Form->Action(u"actMakeClone")->Update();
    EXPECT_FALSE(Form->Action(u"actMakeClone")->Enabled()) << "a clone is not cloned";
    Key(VK_DELETE);
    EXPECT_EQ(Form->Frames().Main->FindComponent(u"HideBtnClone1"), nullptr);
    ASSERT_NE(Form->Selected(), nullptr);
    EXPECT_EQ(Form->Selected()->GetControl(), next);
}

TEST_F(V2MainFormTest, CtrlHHidesTheElementAndMakeVisibleBringsBackALostOne)
{
    Start();
    TControl* button = Select(u"HideBtn");
    ASSERT_NE(button, nullptr);
    Key('H', {VK_CONTROL});
    EXPECT_TRUE(IsEmptyRect(button->BoundsRect()));
    EXPECT_TRUE(Form->Modified()) << "hiding changes the skin";

    TControl* label = Select(u"DSPBox");
    ASSERT_TRUE(label && IsEmptyRect(label->BoundsRect())) << "the template hides it";
    // The handler decides from the selected element whether the item is shown, so it is run again
    // after the click to see the item go.
    Form->TreeMenu()->OnPopup()(Form->TreeMenu());
    ASSERT_TRUE(Form->MenuItem(u"miMakeVisible")->Visible());
    Form->MenuItem(u"miMakeVisible")->Click();
    EXPECT_EQ(label->BoundsRect(), (TRect{0, 0, 100, 21}));
    Form->TreeMenu()->OnPopup()(Form->TreeMenu());
    EXPECT_FALSE(Form->MenuItem(u"miMakeVisible")->Visible());
}

TEST_F(V2MainFormTest, DelInAnEditKeepsTheClone)
{
    Start();
    Select(u"HideBtn");
    Form->Action(u"actMakeClone")->Execute();
    TControl* clone = Form->Selected()->GetControl();
    // The edit sits inside the property list and takes the focus, so Del should reach the text and
    // not the command that removes clones.
    auto* edit = New<TDrelvoEdit>(Form);
    edit->SetParent(Form->Properties());
    edit->SetFocus();
    Pump();
    Key(VK_DELETE);
    EXPECT_EQ(Form->Frames().Main->FindComponent(u"HideBtnClone1"), clone);
    Free(edit);
}

TEST_F(V2MainFormTest, TheZoomPanelShowsTheColourAndCellsAboveZoomTwo)
{
    // The lowest byte of a colour value is red and the third is blue: 0x00332211 is red 0x11 = 17,
    // green 0x22 = 34, blue 0x33 = 51. The hex text puts red first, hence 112233.
    const struct {
        TColor Color;
        const char16_t* RGB;
        const char16_t* Hex;
    } colours[] = {{TColor(0x00332211), u"RGB: 17, 34, 51", u"HEX: 112233"},
                   {TColor(0), u"RGB: 0, 0, 0", u"HEX: 000000"},
                   {TColor(0x00FFFFFF), u"RGB: 255, 255, 255", u"HEX: FFFFFF"},
                   {TColor(0x000A0BFE), u"RGB: 254, 11, 10", u"HEX: FE0B0A"}};
    for (const auto& c : colours) {
        EXPECT_EQ(ColorRGBText(c.Color), c.RGB);
        EXPECT_EQ(ColorHexText(c.Color), c.Hex);
    }
    Start();
    TORVOSEZoomPanel* zoom = Form->ZoomPanel();
    EXPECT_EQ(zoom->Lens()->Zoom(), 2);
    EXPECT_FALSE(zoom->ShowCells()->Enabled());
    zoom->ZoomEdit()->SetValue(4);
    EXPECT_EQ(zoom->Lens()->Zoom(), 4);
    EXPECT_TRUE(zoom->ShowCells()->Enabled());
    EXPECT_FALSE(zoom->PickerVisible()) << "Windows 7 answers, so the picker starts hidden";
    Form->MenuItem(u"miShowColorFromCursor")->Click();
    EXPECT_TRUE(zoom->PickerVisible());
    EXPECT_TRUE(Form->MenuItem(u"miShowColorFromCursor")->Checked());
    zoom->ShowColor(TColor(0x00332211));
    EXPECT_EQ(zoom->RGBLabel()->Caption(), u"RGB: 17, 34, 51");
    EXPECT_EQ(zoom->Sample()->Color(), TColor(0x00332211));
    Restart();
    EXPECT_EQ(Form->ZoomPanel()->Lens()->Zoom(), 4) << "the zoom is a setting";
}

// The bars between the panels, dragged by the mouse; the sizes are settings.
TEST_F(V2MainFormTest, DraggingTheBarsSizesThePanelsForTheNextStartToo)
{
    Start();
    // The start point is relative to the control but may lie outside it, as the bars lie beside
    // the panels. The mouse goes half the way and then the whole way, both measured from the
    // start, so the steps must not add up.
    auto drag = [](TControl* AControl, TPoint AFrom, TPoint ADelta) {
        const TPoint from = AControl->ClientToScreen(AFrom);
        Headless().MoveMouse({from.X, from.Y});
        Headless().PressButton();
        Headless().MoveMouse({from.X + ADelta.X / 2, from.Y + ADelta.Y / 2});
        Headless().MoveMouse({from.X + ADelta.X, from.Y + ADelta.Y});
        Headless().ReleaseButton();
        Pump();
    };
    TControl* tree = Form->ObjectTree();
    const Integer treeHeight = tree->Height();
    // The bar lies just below the tree, so dragging it down by 30 makes the tree 30 higher. The
    // bars of the other two lie above and to the left, where a drag in the negative direction
    // enlarges the panel.
    drag(tree, {tree->Width() / 2, tree->Height() + 2}, {0, 30});
    EXPECT_EQ(tree->Height(), treeHeight + 30);
    TControl* zoom = Form->ZoomPanel();
    const Integer zoomHeight = zoom->Height();
    drag(zoom, {zoom->Width() / 2, -2}, {0, -20});
    EXPECT_EQ(zoom->Height(), zoomHeight + 20);
    TControl* panel = Form->ObjectTree()->Parent();
    const Integer width = panel->Width();
    drag(panel, {-2, panel->Height() / 2}, {-40, 0});
    EXPECT_EQ(panel->Width(), width + 40);
    // A drag far beyond the top stops at the least height of 24, and this height is then stored
    // like any other.
    drag(tree, {tree->Width() / 2, tree->Height() + 2}, {0, -1000});
    EXPECT_EQ(tree->Height(), 24) << "a panel keeps some room";

    Restart();
    EXPECT_EQ(Form->ObjectTree()->Height(), 24);
    EXPECT_EQ(Form->ZoomPanel()->Height(), zoomHeight + 20);
    EXPECT_EQ(Form->ObjectTree()->Parent()->Width(), width + 40);
}

} // namespace
} // namespace v2
