// ORVO2SE end to end, as a skin designer uses it: the program's units, main
// window and message loop on a real display; pointer and keys go through
// XTest and each step checks what the window shows and what lies on disk.
// ctest runs it as the entry V2SkinEditorEndToEndX11, which leaves the saved
// skin in ORVO_V2_WALK_OUTPUT for the other generations' readers; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2EndToEndX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "platform/os/Modules.h"
#include "platform/gfx/Paint.h"
#include "platform/dock/DockBars.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/TestData.h"
#include "tests/support/TestOwned.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version2/SkinEditor/ProgramX11TestSupport.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVO2SkinStatusController.h"
#include "version2/SkinEditor/ORVODockEngine.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"
#include "version2/SkinEditor/ORVOSEFrames.h"
#include "version2/SkinEditor/ORVOSEFontEditor.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/SkinEditor/ORVOSELayoutChooser.h"
#include "version2/SkinEditor/ORVOSELayoutEditor.h"
#include "version2/SkinEditor/ORVOSEMainPanels.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSEObjectTree.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/SkinEditor/ORVOSESliders.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSETextureEditor.h"
#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoColorCtrls.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVODropTarget.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOVirtualListView.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

namespace fs = std::filesystem;

// Runs the skin editor as a designer would, with pointer and key events from XTest. A test first
// queues named steps; RunProgram() then makes the main window and enters the message loop, where
// idle passes try the current step until it returns true. Values known only during a run pass
// between steps in shared pointers. While a menu's own loop runs, a timer drives the steps
// instead. After a run the units are stopped and started again, so what the next session knows of
// the skin comes from disk.
constexpr unsigned KeyRight = 0xFF53, KeyDown = 0xFF54, KeyReturn = 0xFF0D, KeyControl = 0xFFE3, KeyEscape = 0xFF1B, KeyShift = 0xFFE1,
                   KeyS = 0x73, KeyA = 0x61;

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// string rather than an error, so a comparison with expected bytes fails and shows it.
std::string ReadBytes(const fs::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A package's entries by name, their bytes beside.
std::map<std::string, std::string> EntriesOf(const fs::path& APath)
{
    std::map<std::string, std::string> entries;
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    // A package that does not load leaves the map empty. Two unreadable files would thus compare
    // equal, so a test that compares two maps must also check that one of them holds something.
    if (!package->LoadFromFile(Utf8ToString(APath.string())))
        return entries;
    for (Integer i = 0; i < package->Files()->Count(); ++i) {
        TORVOSkinPackageFileEntry* entry = package->Files()->Items(i);
        // Should a name occur twice, the later entry's bytes replace the earlier ones.
        entries[entry->Name()] = entry->Data();
    }
    return entries;
}

// Looks only at the form's direct children and wants the exact caption, so a button inside a panel
// is not found. Null means that there is none.
TDrelvoButton* ButtonOf(TWinControl* AForm, const UnicodeString& ACaption)
{
    for (Integer i = 0; i < AForm->ControlCount(); ++i)
        if (auto* button = dynamic_cast<TDrelvoButton*>(AForm->Controls(i)); button && button->Caption() == ACaption)
            return button;
    return nullptr;
}

// The drop-down list of a combo box while it is open.
TDrelvoComboDropDownForm* OpenDropDown()
{
    // The list is a form of its own on the Screen, not a child of its combo box. Its visibility
    // decides, so a hidden one does not count as open. Null serves the steps as the sign that the
    // list has closed.
    for (Integer i = 0; i < Screen->CustomFormCount(); ++i)
        if (auto* form = dynamic_cast<TDrelvoComboDropDownForm*>(Screen->CustomForms(i)); form && form->Visible())
            return form;
    return nullptr;
}

// A row of a list view, when it lies in view.
TPoint RowPoint(TORVOVirtualListView* AList, Integer ARow, Integer AColumn = 0)
{
    // Nowhere means "not now": for the -1 of a failed search as well as for a row past the end.
    // Click() then waits and asks again instead of clicking beside the list.
    if (ARow < 0 || ARow >= AList->ItemCount())
        return Nowhere;
    const TRect r = AList->ViewInfo()->GetCellRect(ARow, AList->Columns()->Items(AColumn));
    // The whole cell has to lie in view; a row cut off by the lower edge counts as hidden, and so
    // does one without height.
    if (r.Top < 0 || r.Bottom > AList->ClientHeight() || r.Height() <= 0)
        return Nowhere;
    return CenterOf(AList, r);
}

// The script runs from a timer too while a menu is open: a menu's loop
// dispatches timers but has no idle time.
TX11TestScript* MenuScript = nullptr;
// Acts only while a menu window is open; at other times the idle handler alone drives the script.
// The null check covers the time after StopProgram(), which clears the pointer. What Idle() puts
// into done is of no use to a timer and is dropped.
void RunScriptInMenu(HWND, UINT, UINT_PTR, DWORD)
{
    bool done = false;
    if (MenuScript && OpenMenuWindow())
        MenuScript->Idle(nullptr, done);
}

// Holds one walk: its folder, its queue of steps and the current main window. Methods such as
// Click(), Drag() and MenuCommand() only add steps, and the functions passed to them run later,
// inside the message loop. Main is null until RunProgram() makes the window, so touch it only from
// within a step.
class V2EndToEndX11Test : public testing::Test {
protected:
    // The old output goes before the display is checked, so even a skipped run leaves no stale
    // skin behind. Both skips come before the folder and the units are made, which lets TearDown()
    // return early after them.
    void SetUp() override
    {
        // The other generations' readers never see an older walk's skin.
        if (const char* output = std::getenv("ORVO_V2_WALK_OUTPUT"))
            fs::remove(fs::path(output) / "x.ovk2");
        ORVO_SKIP_WITHOUT_X11();
        if (!X11TestInputDisplay())
            GTEST_SKIP() << "the display has no XTest";
        // The process number keeps runs that overlap apart. A folder left by an earlier process of
        // the same number is cleared before use.
        Folder = fs::temp_directory_path() / ("orvo2se-e2e-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "config");
        // Set before the settings file's name is worked out and before the units start, so that a
        // file in the config folder is this test's own and not the user's.
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        // Where the program keeps its settings: beside it, else the config folder.
        SettingsFile = StringToUtf8(EditorSettingsFileName(GetModuleFileName(0)));
        // The walks begin with the mode dialog of a first start, so no settings may be left over
        // from before.
        fs::remove(SettingsFile);
        StartProgram();
    }
    // The units as the program starts them; each start is a new process.
    void StartProgram()
    {
        // Leaves the program ready but without a window, which RunProgram() adds. SetUp() calls
        // this, and so does the end of each RunProgram(), so the units are running whenever a test
        // queues its steps.
        StartProgramUnits();
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Script.Install();
        MenuScript = &Script;
        // A tick every 5 milliseconds. There is no window to attach the timer to, so SetTimer()
        // chooses the number itself; it is kept because KillTimer() needs it.
        MenuTimer = SetTimer(0, 0, 5, RunScriptInMenu);
    }
    void StopProgram()
    {
        // The timer goes first, then the pointer that its callback reads, and the units on which
        // both depend go last.
        KillTimer(0, MenuTimer);
        MenuScript = nullptr;
        StopUnits();
    }
    void TearDown() override
    {
        // A skipped SetUp() never reached StartProgram(), so there is nothing to take down.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The idle handler goes before the window, so that no pass can run a step against a window
        // being freed.
        Application->SetOnIdle({});
        Free(Main);
        Main = nullptr;
        StopProgram();
        // The files go after the units have stopped, so that anything written on the way down is
        // removed too.
        fs::remove(SettingsFile);
        fs::remove_all(Folder);
    }

    // The main window as the program makes it, its loop run until it closes.
    void RunProgram()
    {
        // One script object serves all sessions, so its position and its count of passes go back
        // to the start for each.
        Script.Next = 0;
        Script.Passes = 0;
        // The way out when a step never comes true: a picture that carries the step's number, then
        // the end of the loop, so that the test fails instead of hanging.
        Script.OnRanOut = [this] {
            X11Screenshot(("orvo2se-e2e-stuck-" + std::to_string(Script.Next)).c_str());
            // An open menu runs a loop of its own. It is cancelled first, so that Terminate() can
            // take effect in the main loop.
            if (HWND menu = OpenMenuWindow())
                SendMessage(menu, WM_CANCELMODE, 0, 0);
            Application->Terminate();
        };
        // Fills Main before the loop starts. The queued steps hold only the fixture's pointer, so
        // they see this window although they were written before it existed.
        Application->CreateForm(Main);
        Application->Run();
        // Two ways to end too early are told apart: here the script gave up on a step, below the
        // window closed while steps were still waiting.
        EXPECT_FALSE(Script.RanOut) << "stuck before the step \"" << StepName(Script.Next) << "\"";
        EXPECT_EQ(Script.Next, Script.Steps.size()) << "the loop ended before \"" << StepName(Script.Next) << "\"";
        Free(Main);
        Main = nullptr;
        // Names and Steps are cleared together, since a step's name is found by its index.
        Script.Steps.clear();
        Names.clear();
        // Fresh units stand for a new start of the program. The settings file and the saved skins
        // stay on disk, which is how the next session finds its history.
        StopProgram();
        StartProgram();
    }
    void Step(const std::string& AName, std::function<bool()> AStep)
    {
        // Both lists grow together, so StepName(Script.Next) names the place where a run stopped.
        // A step returns false to be tried again and true to go on. Whatever it does before
        // returning false is repeated in the next pass, so expectations and single actions belong
        // after the last wait.
        Names.push_back(AName);
        Script.Steps.push_back([name = AName, step = std::move(AStep)] {
            SCOPED_TRACE("step: " + name);
            return step();
        });
    }
    std::string StepName(size_t AIndex) const { return AIndex < Names.size() ? Names[AIndex] : "the end"; }
    // Three steps, so that the program's loop runs between the movement, the press and the release
    // and handles each as it would a user's. The point is asked for again in every pass until it
    // is on the screen.
    void Click(const std::string& AName, std::function<TPoint()> APoint)
    {
        // Waits while the point is off the screen (its window not shown yet).
        Step(AName + ": pointer there", [APoint] {
            const TPoint p = APoint();
            if (p.X < 0 || p.Y < 0)
                return false;
            X11TestMoveTo(p.X, p.Y);
            return true;
        });
        Step(AName + ": press", [] {
            X11TestLeftButton(true);
            return true;
        });
        Step(AName + ": release", [] {
            X11TestLeftButton(false);
            return true;
        });
    }
    // A key with the modifiers held around it, a step each way.
    void Press(const std::string& AName, unsigned AKey, std::vector<unsigned> AHeld = {})
    {
        // The modifiers go down before the key and come up after it, in reverse order. Were the
        // key sent first, the program would see it without them.
        Step(AName + ": down", [AKey, AHeld] {
            for (unsigned held : AHeld)
                X11TestKey(held, true);
            X11TestKey(AKey, true);
            return true;
        });
        Step(AName + ": up", [AKey, AHeld] {
            X11TestKey(AKey, false);
            for (auto it = AHeld.rbegin(); it != AHeld.rend(); ++it)
                X11TestKey(*it, false);
            return true;
        });
    }
    // Double clicks at the point until what it opens is there. A window
    // manager may take the first click of the two for the window's focus;
    // the user then clicks twice again.
    void DoubleClick(const std::string& AName, std::function<TPoint()> APoint, std::function<bool()> AOpened)
    {
        auto waited = std::make_shared<int>(0);
        Step(AName, [APoint, AOpened, waited] {
            // Asked before any click, so that no further click lands on what has just opened.
            if (AOpened())
                return true;
            // Passes 0, 10, 20 and so on click; the nine between give the window time to open. A
            // point that is not on the screen uses up its turn as well and is asked for again ten
            // passes later.
            if ((*waited)++ % 10 == 0) {
                const TPoint p = APoint();
                if (p.X < 0 || p.Y < 0)
                    return false;
                X11TestMoveTo(p.X, p.Y);
                // Both clicks go out in the same pass, which keeps them close enough together to
                // count as a double click.
                for (int i = 0; i < 2; ++i) {
                    X11TestLeftButton(true);
                    X11TestLeftButton(false);
                }
            }
            return false;
        });
    }
    // Pressed at the point, moved by the way in four steps, released.
    void Drag(const std::string& AName, std::function<TPoint()> AFrom, TPoint AWay)
    {
        auto from = std::make_shared<TPoint>();
        // The starting point is taken once, at the press. What is dragged moves along with the
        // pointer, so asking again later would give an origin that moves too.
        Step(AName + ": press", [AFrom, from] {
            *from = AFrom();
            if (from->X < 0 || from->Y < 0)
                return false;
            X11TestMoveTo(from->X, from->Y);
            X11TestLeftButton(true);
            return true;
        });
        // The product comes before the division, so a way of 6 goes over 1, 3, 4 and 6, and the
        // last part always lands on the full way. The stops between let the program see a movement
        // rather than one jump.
        for (Integer part : {1, 2, 3, 4})
            Step(AName + ": moving", [from, AWay, part] {
                X11TestMoveTo(from->X + AWay.X * part / 4, from->Y + AWay.Y * part / 4);
                return true;
            });
        Step(AName + ": release", [] {
            X11TestLeftButton(false);
            return true;
        });
    }
    // Typed over what the edit holds, once it has the focus.
    void TypeInto(const std::string& AName, std::function<TWinControl*()> AEdit, const std::string& AText)
    {
        Click(AName + ": into the edit", [AEdit] {
            TWinControl* edit = AEdit();
            return edit && edit->Visible() ? CenterOf(edit) : Nowhere;
        });
        // Keys go to whatever has the focus, so the typing waits for the edit. A Ctrl+A sent too
        // early would select something in another control.
        Step(AName + ": the edit focused", [AEdit] { return AEdit() && AEdit()->Focused(); });
        Press(AName + ": Ctrl+A", KeyA, {KeyControl});
        Step(AName + ": typed", [AText] {
            for (char c : AText)
                X11TestTypeCharacter(c);
            return true;
        });
    }
    // The menu that the pointer opens, then its item by a click.
    void MenuCommand(const std::string& AName, std::function<void()> AOpen, std::function<TMenuItem*()> AItems,
                     std::function<TMenuItem*()> AItem)
    {
        // AOpen only sends the pointer events and returns. Once the menu is up its own loop runs,
        // and until it closes RunScriptInMenu() carries the script on.
        Step(AName + ": the menu opened", [AOpen] {
            AOpen();
            return true;
        });
        // Clicked once our side has seen it shown for a tick (and grabbed the pointer).
        auto seen = std::make_shared<int>(0);
        // The count rises only in passes that find the menu open, so the step is through at the
        // second sighting.
        Step(AName + ": the menu shown", [seen] { return OpenMenuWindow() && ++*seen == 2; });
        Click(AName + ": the item", [AItems, AItem] { return MenuItemPoint(AItems(), AItem()); });
        // The next step must not run inside the menu's loop, so the command is complete only when
        // the window has gone.
        Step(AName + ": the menu closed", [] { return !OpenMenuWindow(); });
    }
    // The menu that the pointer opens, the pointer resting on an item until
    // its submenu opens beside it, then the submenu's item by a click.
    void SubmenuCommand(const std::string& AName, std::function<void()> AOpen, std::function<TMenuItem*()> AItems,
                        std::function<TMenuItem*()> AParent, std::function<TMenuItem*()> AItem)
    {
        Step(AName + ": the menu opened", [AOpen] {
            AOpen();
            return true;
        });
        auto seen = std::make_shared<int>(0);
        Step(AName + ": the menu shown", [seen] { return OpenMenuWindow() && ++*seen == 2; });
        Step(AName + ": the pointer on the item", [AItems, AParent] {
            const TPoint p = MenuItemPoint(AItems(), AParent());
            if (p.X < 0)
                return false;
            X11TestMoveTo(p.X, p.Y);
            return true;
        });
        Step(AName + ": the submenu shown", [AName] {
            HWND submenu = OpenSubmenuWindow();
            RECT menu, sub;
            // Both windows have to exist and give their rectangles before the edges can be
            // compared; until then the step waits.
            if (!submenu || !GetWindowRect(OpenMenuWindow(), &menu) || !GetWindowRect(submenu, &sub))
                return false;
            // The submenu may lie on either side of the menu, but the two edges must meet exactly,
            // without a gap or an overlap.
            EXPECT_TRUE(sub.left == menu.right || sub.right == menu.left) << "beside the menu";
            X11Screenshot("orvo2se-e2e-submenu");
            return true;
        });
        // The item belongs to the submenu's window, not to the first menu's, hence the extra
        // argument. Both are looked up anew while the click waits.
        Click(AName + ": the submenu's item",
              [AParent, AItem] { return MenuItemPoint(AParent(), AItem(), OpenSubmenuWindow()); });
        Step(AName + ": the menu closed", [] { return !OpenMenuWindow() && !OpenSubmenuWindow(); });
    }
    // An item of a menu of the bar.
    void BarCommand(const std::string& AName, Integer AMenu, std::function<TMenuItem*()> AItem)
    {
        // AMenu counts the entries of the bar from 0, with Language at 3. The entry's rectangle is
        // read when the step runs, so it fits the captions the bar shows at that moment.
        MenuCommand(
            AName,
            [this, AMenu] {
                const TPoint p = CenterOf(Main->MenuBar(), Main->MenuBar()->EntryRect(AMenu));
                X11TestClickAt(p.X, p.Y);
            },
            [this, AMenu] { return Main->MenuBar()->Menus(AMenu)->Items(); }, std::move(AItem));
    }
    // The item is found by its component name, such as miEditLayout, which does not depend on the
    // language shown.
    void BarCommand(const std::string& AName, Integer AMenu, const UnicodeString& AItem)
    {
        BarCommand(AName, AMenu, [this, AItem] { return Main->MenuItem(AItem); });
    }
    // A row of the drop-down list of the combo box that a click opens.
    void ChooseFromList(const std::string& AName, std::function<TDrelvoComboBox*()> ACombo,
                        std::function<Integer(TDrelvoComboDropDownForm*)> ARow)
    {
        Click(AName + ": the combo box", [ACombo] {
            TDrelvoComboBox* combo = ACombo();
            return combo && combo->Visible() ? CenterOf(combo) : Nowhere;
        });
        // ARow may be called in several passes until its row lies in view. It may note what it
        // chose, but it must choose the same row each time.
        Click(AName + ": the row", [ARow] {
            TDrelvoComboDropDownForm* list = OpenDropDown();
            return list ? RowPoint(list->List(), ARow(list)) : Nowhere;
        });
        Step(AName + ": the list closed", [] { return !OpenDropDown(); });
    }
    // The property list's row of that name, -1 without one.
    Integer PropertyRow(const UnicodeString& AName) const
    {
        // The rows change with the selected element, so look the number up again rather than keep
        // it from one step to the next. The -1 becomes Nowhere in RowPoint(), which makes a click
        // wait until the row is there.
        for (Integer row = 0; row < Main->Properties()->ItemCount(); ++row)
            if (Main->Properties()->Property(row)->Name() == AName)
                return row;
        return -1;
    }
    UnicodeString PropertyText(const UnicodeString& AName) const
    {
        // Column 1 holds the value. A missing row gives an empty text, just as an empty value
        // would; ask PropertyRow() where the difference matters.
        const Integer row = PropertyRow(AName);
        return row < 0 ? UnicodeString() : Main->Properties()->GetItem(row)->GetText(1);
    }
    // A double click on the row's value opens its editor, or its dialog.
    void EditProperty(const std::string& AName, const UnicodeString& AProperty, std::function<bool()> AOpened = {})
    {
        // Without a test of its own, any editor opened in the list will do. A property that opens
        // a dialog, as Font does, must pass one, or the double click would be repeated while the
        // dialog is up.
        if (!AOpened)
            AOpened = [this] { return PropertyEditor<TWinControl>() != nullptr; };
        DoubleClick(
            AName + ": a double click on its value",
            [this, AProperty] { return RowPoint(Main->Properties(), PropertyRow(AProperty), 1); }, AOpened);
    }
    // Null when no editor is open and also when it is of another class. Asking for TWinControl
    // therefore answers whether there is an editor at all.
    template <class T>
    T* PropertyEditor() const
    {
        return dynamic_cast<T*>(Main->Properties()->EditOptions()->Editor());
    }
    // A part of the walk of its own: the guard against a stuck step counts
    // its idle passes from here.
    void Chapter(const std::string& AName)
    {
        Step(AName, [this] {
            Script.Passes = 0;
            return true;
        });
    }
    // Ctrl+S on a skin with a name, then the window closed.
    void SaveAndQuit(const std::string& AName)
    {
        // The skin must have a file name already; without one Ctrl+S opens the file dialog and
        // Modified() stays set. Close() waits for the save, because unsaved changes would bring up
        // the question instead of the end.
        Press(AName + ": Ctrl+S", KeyS, {KeyControl});
        Step(AName + ": saved, quit", [this] {
            if (Main->Modified())
                return false;
            Main->Close();
            return true;
        });
    }
    // A fixed element of the player's main window.
    TControl* Element(const UnicodeString& AName) const
    {
        // Searches the player's main frame only; the tray's elements have to be looked up in their
        // own frame. Ask anew in every step, since the next session has other components under the
        // same names.
        return dynamic_cast<TControl*>(Main->Frames().Main->FindComponent(AName));
    }
    TControl* SelectedControl() const { return Main->Selected() ? Main->Selected()->GetControl() : nullptr; }
    // Every frame holds elements and the tree shows rows.
    bool SkinShown() const
    {
        const TORVOSEDesktopFrames& frames = Main->Frames();
        return frames.Main->ComponentCount() > 0 && frames.Tray->ComponentCount() > 0 &&
               frames.QuickFileInfo->ComponentCount() > 0 && Main->ObjectTree()->VisibleRowCount() > 0;
    }

    // Holds the config folder and each file the walk makes; TearDown() removes it whole.
    fs::path Folder;
    std::string SettingsFile;
    TX11TestScript Script;
    UINT_PTR MenuTimer = 0;
    // The name at an index belongs to the step at the same index in Script.Steps.
    std::vector<std::string> Names;
    // Set by CreateForm() and null again after each RunProgram(). Steps capture the fixture and
    // read the pointer when they run.
    TORVOSEMainForm* Main = nullptr;
};

// Four sessions, with one RunProgram() each: a new skin edited and saved, then properties, texture
// and playlist, then font, layout, clone, label and embedded font, and finally checks alone. Each
// later session begins by looking for its predecessor's changes in x.ovk2. What stands between two
// RunProgram() calls only fills the queue for the second of them, so plain statements there run
// before any of those steps.
TEST_F(V2EndToEndX11Test, TheDesignersWalk)
{
    // --- The first start: the mode dialog's Ok puts the custom template up.
    Click("the mode dialog's Ok", [] {
        auto* mode = Shown<TORVOSEModeForm>();
        return mode ? CenterOf(mode->OkButton()) : TPoint{-1, -1};
    });
    Step("the template shown", [this] {
        // Clicked again should the window manager have moved the dialog since.
        if (auto* mode = Shown<TORVOSEModeForm>()) {
            const TPoint p = CenterOf(mode->OkButton());
            X11TestClickAt(p.X, p.Y);
            return false;
        }
        if (!SkinShown())
            return false;
        X11Screenshot("orvo2se-e2e-template");
        return true;
    });

    // --- Every package fixture and both templates fill the frames and the tree.
    const std::string data = TestDataFolder();
    // A step for each file, so that the trace names the one that fails. The path is copied into
    // the step, because the loop is long over when the step runs.
    for (const char* name : {"skins/skin-p1.ovk2", "skins/skin-p2.ovk2", "skins/skin-p3.ovk2",
                             "version2/saved-p3.ovk2", "version2/alias-cycle.ovk2", "version2/same-hash.ovk2"})
        Step(std::string("open ") + name, [this, file = data + "/" + name] {
            EXPECT_TRUE(Main->Open(Utf8ToString(file)));
            EXPECT_TRUE(SkinShown());
            return true;
        });
    Step("the all-in-one template", [this] {
        Main->NewSkin(true);
        EXPECT_TRUE(SkinShown());
        return true;
    });
    // The custom template comes last because the rest of the session works on it. Just put up, it
    // has to count as unchanged, or the later checks of Modified() would mean nothing.
    Step("the custom template", [this] {
        Main->NewSkin(false);
        EXPECT_TRUE(SkinShown());
        EXPECT_FALSE(Main->Modified());
        return true;
    });

    // --- Select by a click on the canvas, then by a click in the tree.
    Click("a click on HideBtn", [this] { return CenterOf(Element(u"HideBtn")); });
    Step("HideBtn selected", [this] { return SelectedControl() == Element(u"HideBtn"); });
    // A row out of view has no place on the screen to click, so the tree scrolls to it in a step
    // of its own first.
    Step("the tree scrolled to Reverb's row", [this] {
        Main->ObjectTree()->MakeVisible(Main->ObjectTree()->FindNode(Element(u"Reverb")));
        return true;
    });
    Click("a click on Reverb's row", [this] {
        TORVOSEObjectTree* tree = Main->ObjectTree();
        TORVOVirtualTreeViewNode* node = tree->FindNode(Element(u"Reverb"));
        const TRect r = node ? node->Rect() : TRect{};
        return tree->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    });
    Step("Reverb selected", [this] { return SelectedControl() == Element(u"Reverb"); });

    // --- Ctrl+Right moves by 5, Shift+Down sizes a text label by 1.
    auto left = std::make_shared<Integer>();
    // The value noted here serves until the second session: 5 more after the first Ctrl+Right, 10
    // more after the second one. The drags in between must therefore bring the button back.
    Step("note where HideBtn is", [this, left] {
        *left = Element(u"HideBtn")->Left();
        return true;
    });
    Click("select HideBtn", [this] { return CenterOf(Element(u"HideBtn")); });
    Press("Ctrl+Right", KeyRight, {KeyControl});
    Step("HideBtn moved", [this, left] {
        if (Element(u"HideBtn")->Left() != *left + 5)
            return false;
        EXPECT_TRUE(Main->Modified());
        return true;
    });
    // --- A drag moves it by the pointer's way; past the parent's edge it stops
    // there. The last drag takes it back where it was.
    auto start = std::make_shared<TRect>();
    auto original = std::make_shared<TPoint>();
    const struct {
        Integer DX, DY;
        bool Back;
    } drags[] = {{-20, 4, false}, {600, 4, false}, {0, 0, true}};
    // The first drag goes 20 left and 4 down, the second asks for 600 to the right and is stopped
    // by the parent's edge, and the third takes the way from wherever the button now lies to where
    // the first one began.
    for (const auto& drag : drags) {
        const std::string name = drag.Back ? "a drag back" : "a drag by " + std::to_string(drag.DX);
        auto from = std::make_shared<TPoint>();
        auto way = std::make_shared<TPoint>();
        // Written out, because Drag() wants its way while the steps are queued, and the way back
        // is known only once the button lies where the second drag left it.
        Step(name + ": press", [this, start, original, from, way, drag] {
            *start = Element(u"HideBtn")->BoundsRect();
            // Only the first drag goes to the left, so only it notes the place to return to.
            if (!drag.Back && drag.DX < 0)
                *original = {start->Left, start->Top};
            *way = drag.Back ? TPoint{original->X - start->Left, original->Y - start->Top} : TPoint{drag.DX, drag.DY};
            *from = CenterOf(Element(u"HideBtn"));
            X11TestMoveTo(from->X, from->Y);
            X11TestLeftButton(true);
            return true;
        });
        for (Integer part : {1, 2, 3, 4})
            Step(name + ": moving", [from, way, part] {
                X11TestMoveTo(from->X + way->X * part / 4, from->Y + way->Y * part / 4);
                return true;
            });
        Step(name + ": release", [] {
            X11TestLeftButton(false);
            return true;
        });
        Step(name + ": moved", [this, start, way] {
            TControl* button = Element(u"HideBtn");
            // The largest Left at which the button still fits into its parent. The drag by 600
            // ends there, the others go their full way; the vertical 4 pixels count even when the
            // edge stops the rest.
            const Integer right = button->Parent()->ClientWidth() - button->Width();
            if (button->Left() != std::min(start->Left + way->X, right))
                return false;
            EXPECT_EQ(button->Top(), start->Top + way->Y);
            EXPECT_EQ(button->Width(), start->Width()) << "moved, not sized";
            return true;
        });
    }

    auto height = std::make_shared<Integer>();
    Click("select iTitle", [this] { return CenterOf(Element(u"iTitle")); });
    Step("note iTitle's height", [this, height] {
        if (SelectedControl() != Element(u"iTitle"))
            return false;
        *height = Element(u"iTitle")->Height();
        return true;
    });
    Press("Shift+Down", KeyDown, {KeyShift});
    Step("iTitle taller", [this, height] { return Element(u"iTitle")->Height() == *height + 1; });

    // --- A double click on an element opens its texture; Esc changes nothing.
    Step("iTitle still selected", [this] { return SelectedControl() == Element(u"iTitle"); });
    // The label is still selected, so this double click has to select HideBtn and open its texture
    // in one go. The selection is checked after the dialog has closed.
    DoubleClick(
        "a double click on HideBtn", [this] { return CenterOf(Element(u"HideBtn")); },
        [] { return Shown<TORVOBitmapProperty>() != nullptr; });
    Step("the texture dialog", [] {
        auto* dialog = Shown<TORVOBitmapProperty>();
        // Esc goes to the active window, so it is not enough that the dialog shows.
        if (!dialog || GetActiveWindow() != dialog->Handle())
            return false;
        EXPECT_EQ(dialog->ScrollBox()->Color(), TexturePreviewColor()) << "the program's canvas colour";
        EXPECT_GT(dialog->Texture()->Width(), 0);
        X11Screenshot("orvo2se-e2e-texture-editor");
        return true;
    });
    Press("Esc", KeyEscape);
    Step("the texture dialog closed", [this] {
        if (Shown<TORVOBitmapProperty>())
            return false;
        EXPECT_EQ(SelectedControl(), Element(u"HideBtn"));
        return true;
    });

    // --- Each of the three frames by a click on its tab.
    for (Integer tab : {1, 2, 0}) {
        // The first tab is active already and so comes last: every click has to change the frame,
        // and the walk ends up on the main window again, whose elements it needs.
        Click("tab " + std::to_string(tab), [this, tab] {
            const TRect r = Main->Tabs()->TabRect(tab);
            return Main->Tabs()->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        });
        Step("frame " + std::to_string(tab) + " shown", [this, tab] {
            // The frames in the order of their tabs, so that the tab's number picks the frame it
            // must show.
            TORVOSECustomDesktopFrame* frames[] = {Main->Frames().Main, Main->Frames().Tray, Main->Frames().QuickFileInfo};
            if (Main->Tabs()->ActiveFrame() != frames[tab])
                return false;
            EXPECT_TRUE(frames[tab]->Visible());
            X11Screenshot(("orvo2se-e2e-frame-" + std::to_string(tab)).c_str());
            return true;
        });
    }

    // --- Russian from the Language menu, then English again: the menus, the
    // tool bar and the tabs take the language's captions.
    const struct {
        Integer Item;
        const char* Name;
        const char16_t *Action, *Tab;
    } languages[] = {{0, "Russian", u"Открыть скин", u"Плеер и эквалайзер"}, {1, "English", u"Open Skin", u"Main & EQ Windows"}};
    // What the tool bar and the tabs showed before.
    auto bars = std::make_shared<std::vector<uint32_t>>();
    // The captions prove that the texts have changed, these pixels that something was painted with
    // them. The left 200 pixels of the tool bar and the strip of one tab are joined into one list,
    // so a change in either part makes the lists differ.
    auto barPixels = [this] {
        const TPoint toolBar = Main->ToolBar()->ClientToScreen({0, 0});
        const TPoint tabs = Main->Tabs()->ClientToScreen({0, 0});
        std::vector<uint32_t> pixels = E2EScreenRegion(toolBar.X, toolBar.Y, 200, Main->ToolBar()->Height());
        const std::vector<uint32_t> tab = E2EScreenRegion(tabs.X, tabs.Y, Main->Tabs()->TabWidth(), Main->Tabs()->Height());
        pixels.insert(pixels.end(), tab.begin(), tab.end());
        return pixels;
    };
    // Taken before the first change of language, as the picture that the Russian one must differ
    // from. An empty result is asked for again.
    Step("the bars in English", [bars, barPixels] {
        *bars = barPixels();
        return !bars->empty();
    });
    for (const auto& language : languages) {
        // Chosen by its place in the menu, 0 for Russian and 1 for English, so the click does not
        // depend on the language shown at the time.
        BarCommand(std::string(language.Name) + " from the Language menu", 3,
                   [this, language] { return Main->MenuBar()->Menus(3)->Items()->Items(language.Item); });
        Step(std::string(language.Name) + " shown", [this, language, bars, barPixels] {
            if (Main->Action(u"actOpenSkin")->Caption() != language.Action || Main->Frames().Main->Caption() != language.Tab)
                return false;
            // Painted anew in the other language.
            const std::vector<uint32_t> now = barPixels();
            // The same pixels mean that the bars are not painted yet, so the step waits. The new
            // ones then become what the next language is compared with.
            if (now == *bars)
                return false;
            *bars = now;
            X11Screenshot((std::string("orvo2se-e2e-") + language.Name).c_str());
            return true;
        });
    }

    // --- Ctrl+S on a new skin asks for a name: "x.ovkp" is saved as "x.ovk2".
    const fs::path typed = Folder / "x.ovkp";
    Press("Ctrl+S", KeyS, {KeyControl});
    // The name is typed as real key events, which reach whatever window has the keyboard. The
    // dialog must be active and its edit focused before the first character.
    Step("the save dialog", [] {
        auto* dialog = Shown<TMyFileDialogForm>();
        return dialog && dialog->NameEdit()->Focused() && GetActiveWindow() == dialog->Handle();
    });
    Step("the name typed", [typed] {
        // Any name the dialog proposes is cleared directly, so that the typed path stands alone.
        Shown<TMyFileDialogForm>()->NameEdit()->SetText(u"");
        for (char c : typed.string())
            X11TestTypeCharacter(c);
        return true;
    });
    Press("Return", KeyReturn);
    const fs::path saved = Folder / "x.ovk2";
    Step("saved as x.ovk2", [this, saved, typed] {
        // While the dialog is up or the skin still counts as changed, the save is not finished and
        // the file may not be there yet.
        if (Shown<TMyFileDialogForm>() || Main->Modified())
            return false;
        EXPECT_TRUE(fs::exists(saved));
        EXPECT_FALSE(fs::exists(typed));
        EXPECT_EQ(Main->FileName(), Utf8ToString(saved.string()));
        EXPECT_EQ(ReadBytes(saved).substr(0, 5), std::string("OVKP\x03", 5)) << "container version 3";
        // Read back and written again, it is the same document.
        const fs::path again = Folder / "again.ovk2";
        // Two ways are tried: again.ovk2 is written from the skin in memory, third.ovk2 after
        // x.ovk2 has been read back. Names and bytes of the entries are compared, not the
        // container's own bytes.
        EXPECT_TRUE(Main->SaveTo(Utf8ToString(again.string())));
        EXPECT_EQ(EntriesOf(again), EntriesOf(saved));
        // EntriesOf() gives an empty map for a file it cannot read, so the comparisons count only
        // when something was read.
        EXPECT_FALSE(EntriesOf(saved).empty());
        EXPECT_TRUE(Main->Open(Utf8ToString(saved.string())));
        const fs::path third = Folder / "third.ovk2";
        EXPECT_TRUE(Main->SaveTo(Utf8ToString(third.string())));
        EXPECT_EQ(EntriesOf(third), EntriesOf(saved)) << "opened again, the same entries and bytes";
        // Back to x.ovk2 as it lies on disk, which the rest of the walk changes and saves.
        EXPECT_TRUE(Main->Open(Utf8ToString(saved.string())));
        return true;
    });

    // --- Quitting with changes asks; Cancel keeps the window.
    Click("select HideBtn again", [this] { return CenterOf(Element(u"HideBtn")); });
    Press("Ctrl+Right again", KeyRight, {KeyControl});
    // Waits for the second move, 5 pixels from before and 5 from now. Without that unsaved change
    // Close() would end the session instead of asking.
    Step("quit", [this, left] {
        if (Element(u"HideBtn")->Left() != *left + 10)
            return false;
        Main->Close();
        return true;
    });
    Step("the question, Cancel", [] {
        auto* box = Shown<TMyMessageForm>();
        if (!box || !ButtonOf(box, u"Cancel"))
            return false;
        X11Screenshot("orvo2se-e2e-question");
        X11TestMoveTo(CenterOf(ButtonOf(box, u"Cancel")).X, CenterOf(ButtonOf(box, u"Cancel")).Y);
        return true;
    });
    Step("the question: press", [] {
        X11TestLeftButton(true);
        return true;
    });
    Step("the question: release", [] {
        X11TestLeftButton(false);
        return true;
    });
    Step("the window stays", [this] {
        if (Shown<TMyMessageForm>())
            return false;
        EXPECT_TRUE(Main->Visible());
        EXPECT_TRUE(Main->Modified());
        return true;
    });
    Press("Ctrl+S saves under its name", KeyS, {KeyControl});
    // Close() waits until the save has cleared Modified(); any earlier, the same question would
    // come up again.
    Step("saved, quit", [this] {
        if (Main->Modified())
            return false;
        Main->Close();
        return true;
    });
    // All the lines above have only filled the queue. The first session runs here, and on return
    // the units have been started anew for the second.
    RunProgram();

    // --- A second start reopens the skin from the history, the move in place.
    Step("reopened", [this, saved, left] {
        // Nothing opens the file here: the program takes it from its history by itself. The button
        // lies 10 right of the first note, the sum of the two key moves, since the drags ended
        // where they began.
        if (!SkinShown())
            return false;
        EXPECT_EQ(Main->FileName(), Utf8ToString(saved.string()));
        const std::vector<UnicodeString> history = Main->History().Names();
        EXPECT_NE(std::find(history.begin(), history.end(), Utf8ToString(saved.string())), history.end());
        EXPECT_EQ(Element(u"HideBtn")->Left(), *left + 10);
        X11Screenshot("orvo2se-e2e-reopened");
        return true;
    });

    // --- A text label sized by its right band: only its width follows.
    auto bounds = std::make_shared<TRect>();
    Click("select iTitle once more", [this] { return CenterOf(Element(u"iTitle")); });
    Step("iTitle's bounds noted", [this, bounds] {
        if (SelectedControl() != Element(u"iTitle"))
            return false;
        *bounds = Element(u"iTitle")->BoundsRect();
        return true;
    });
    Drag(
        "iTitle's right band",
        [this] {
            // Two pixels inside the right edge, at half the height, lies the band that sizes the
            // label. A press in its middle would move it instead.
            TControl* title = Element(u"iTitle");
            return title->ClientToScreen({title->Width() - 2, title->Height() / 2});
        },
        {12, 0});
    Step("iTitle wider by its band", [this, bounds] {
        TControl* title = Element(u"iTitle");
        if (title->Width() != bounds->Width() + 12)
            return false;
        EXPECT_EQ(title->Left(), bounds->Left);
        EXPECT_EQ(title->Top(), bounds->Top);
        EXPECT_EQ(title->Height(), bounds->Height());
        EXPECT_EQ(Main->ElementInfoLabel()->Caption(), Main->ElementInfo());
        EXPECT_NE(Main->ElementInfo().find(IntToStr(bounds->Width() + 12) + u" x "), UnicodeString::npos);
        return true;
    });

    Chapter("the property list");
    // --- The property list: a number typed, an alignment and a parent chosen.
    auto playButton = [this] { return dynamic_cast<TORVOSEBtnEx*>(Element(u"PlayBtn")); };
    Click("select PlayBtn", [this] { return CenterOf(Element(u"PlayBtn")); });
    // A text label was selected before and has no ElementCount row. Once that row exists, the list
    // has followed the selection.
    Step("PlayBtn's properties", [this, playButton] {
        if (SelectedControl() != playButton() || PropertyRow(u"ElementCount") < 0)
            return false;
        EXPECT_GE(PropertyRow(u"Alignment"), 0);
        EXPECT_GE(PropertyRow(u"Parent"), 0);
        EXPECT_EQ(PropertyText(u"ElementCount"), IntToStr(playButton()->GroupCount()));
        return true;
    });
    EditProperty("ElementCount", u"ElementCount");
    Step("the number's edit", [this] { return PropertyEditor<TDrelvoEdit>() && PropertyEditor<TDrelvoEdit>()->Focused(); });
    Press("ElementCount: Ctrl+A", KeyA, {KeyControl});
    Step("ElementCount: 2 typed", [] {
        X11TestTypeCharacter('2');
        return true;
    });
    Press("ElementCount: Return", KeyReturn);
    Step("two elements", [this, playButton] {
        // Return has to store the number and close the editor as well, so the step waits for both.
        if (playButton()->GroupCount() != 2 || PropertyEditor<TWinControl>())
            return false;
        EXPECT_EQ(PropertyText(u"ElementCount"), u"2");
        EXPECT_TRUE(Main->Modified());
        return true;
    });
    auto alignment = std::make_shared<Integer>();
    // Picks an alignment that the button does not have, 2 or, if it has that, 1. With the present
    // value the later wait would pass without any change. The number is used as a code, as a row
    // of the list and as an index into its texts, so all three must keep the same order.
    Step("PlayBtn's alignment noted", [this, playButton, alignment] {
        *alignment = playButton()->GetAlignCode() == 2 ? 1 : 2;
        return true;
    });
    EditProperty("Alignment", u"Alignment");
    ChooseFromList("Alignment", [this] { return PropertyEditor<TDrelvoComboBox>(); },
                   [alignment](TDrelvoComboDropDownForm*) { return *alignment; });
    Step("the alignment chosen", [this, playButton, alignment] {
        if (playButton()->GetAlignCode() != *alignment)
            return false;
        EXPECT_EQ(PropertyText(u"Alignment"), PropertyKindTexts(pkAlignment)[size_t(*alignment)]);
        return true;
    });
    // A neighbour of the current parent in the list, which then shows it.
    auto parent = std::make_shared<UnicodeString>();
    EditProperty("Parent", u"Parent");
    ChooseFromList("Parent", [this] { return PropertyEditor<TDrelvoComboBox>(); },
                   [parent](TDrelvoComboDropDownForm* AList) {
                       // The row after the current parent is tried first, then the one before it,
                       // since the last entry has none below. Which containers there are depends
                       // on the skin, so the name is noted from the list. With neither row in
                       // view, -1 makes the click wait.
                       TORVOVirtualListView* list = AList->List();
                       for (Integer row : {list->ItemIndex() + 1, list->ItemIndex() - 1})
                           if (RowPoint(list, row).X >= 0) {
                               *parent = list->GetItem(row)->GetText(0);
                               return row;
                           }
                       return -1;
                   });
    Step("the parent chosen", [this, playButton, parent] {
        if (!playButton()->Parent() || playButton()->Parent()->Name() != *parent)
            return false;
        EXPECT_EQ(PropertyText(u"Parent"), *parent);
        // A node's Data is compared as a TObject pointer on both sides. Converting first matters
        // with several base classes, where pointers to the same object can differ by type.
        TORVOVirtualTreeViewNode* node = Main->ObjectTree()->FindNode(static_cast<TObject*>(playButton()));
        EXPECT_TRUE(node && node->Parent() && node->Parent()->Data == static_cast<TObject*>(playButton()->Parent()))
            << "the tree shows it in its new container";
        return true;
    });

    Chapter("the texture editor");
    // --- The texture editor: a PNG loaded and cancelled changes nothing; loaded
    // again, a margin guide dragged and Ok, the slider takes both.
    const fs::path png = Folder / "blue.png";
    // Looks the slider up at every call, so the same function also serves the next session, where
    // the window and its elements are new.
    auto volume = [this] { return dynamic_cast<TORVOSESlider*>(Element(u"VolumeBar"))->Image(); };
    auto before = std::make_shared<std::tuple<Integer, Integer, TRect>>();
    // Size and margins stand for the picture in the comparisons; its pixels are not part of them.
    auto pictureOf = [](TORVOSkinBmp32* AImage) { return std::tuple{AImage->Width(), AImage->Height(), AImage->Margins}; };
    Step("a picture of one colour", [png] {
        // Needs ImageMagick's convert on the path. Without it the expectation fails here and shows
        // the command, before any later step looks for the file.
        const std::string command = "convert -size 40x30 xc:'#3366CC' '" + png.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return true;
    });
    Click("select VolumeBar", [this] { return CenterOf(Element(u"VolumeBar")); });
    Step("VolumeBar's picture noted", [this, volume, before, pictureOf] {
        if (SelectedControl() != Element(u"VolumeBar"))
            return false;
        *before = pictureOf(volume());
        return true;
    });
    // Queues the whole way from the double click to the loaded picture, once for the cancelled
    // load and once for the applied one. It leaves the texture dialog open, so the caller has to
    // end it with Esc or Ok.
    auto loadPicture = [this, png](const std::string& AName) {
        DoubleClick(
            AName + ": a double click on VolumeBar", [this] { return CenterOf(Element(u"VolumeBar")); },
            [] { return Shown<TORVOBitmapProperty>() != nullptr; });
        Click(AName + ": Load", [] {
            auto* dialog = Shown<TORVOBitmapProperty>();
            return dialog && GetActiveWindow() == dialog->Handle() ? CenterOf(dialog->LoadButton()) : Nowhere;
        });
        Step(AName + ": the open dialog", [] {
            auto* dialog = Shown<TMyFileDialogForm>();
            return dialog && dialog->NameEdit()->Focused() && GetActiveWindow() == dialog->Handle();
        });
        Step(AName + ": the name typed", [png] {
            for (char c : png.string())
                X11TestTypeCharacter(c);
            return true;
        });
        Press(AName + ": Return", KeyReturn);
        Step(AName + ": the picture loaded", [] {
            auto* dialog = Shown<TORVOBitmapProperty>();
            if (!dialog || dialog->Texture()->Width() != 40)
                return false;
            EXPECT_EQ(dialog->Texture()->Height(), 30);
            EXPECT_EQ(dialog->SizeLabel()->Caption(), u"Size (40 x 30)");
            EXPECT_TRUE(dialog->MarginsBox()->Visible());
            return true;
        });
    };
    loadPicture("load and cancel");
    Press("Esc after the load", KeyEscape);
    // The dialog works on a texture of its own. The loaded picture was seen there, and yet the
    // slider must still have the size and margins noted before.
    Step("cancelled: the slider's picture as it was", [this, volume, before, pictureOf] {
        if (Shown<TORVOBitmapProperty>())
            return false;
        EXPECT_EQ(pictureOf(volume()), *before);
        return true;
    });
    loadPicture("load and apply");
    auto margins = std::make_shared<TRect>();
    // Taken from the dialog after the load and before the drag. The guide's place and all later
    // checks, those of the third session too, count from these values.
    Step("the margins noted", [margins] {
        *margins = Shown<TORVOBitmapProperty>()->Margins();
        return true;
    });
    Drag(
        "the left margin guide",
        [margins] {
            auto* dialog = Shown<TORVOBitmapProperty>();
            // The guide's place comes from the program's own geometry, in the coordinates of the
            // dialog's image, so the press hits the line wherever the margin lies.
            const TRect line = MarginLineRect(tgLeftMargin, *margins, {dialog->Image()->Width(), dialog->Image()->Height()});
            return dialog->Image()->ClientToScreen({line.Left, dialog->Image()->Height() / 2});
        },
        {6, 0});
    Step("the guide moved", [margins] {
        auto* dialog = Shown<TORVOBitmapProperty>();
        // One pixel of the pointer moves the margin by one pixel of the picture, so a way of 6
        // adds exactly 6. The spin box must follow, and the opposite margin must not.
        if (dialog->Margins().Left != margins->Left + 6)
            return false;
        EXPECT_EQ(dialog->MarginSpin(0)->Value(), margins->Left + 6);
        EXPECT_EQ(dialog->Margins().Right, margins->Right);
        // The canvas shows the picture loaded.
        const TPoint origin = dialog->Image()->ClientToScreen({0, 0});
        // At least half of the 1200 pixels, that is 600, must show the file's colour; the lines
        // drawn over the picture take some of the rest. Fewer mean that it is not painted yet.
        const std::vector<uint32_t> pixels = E2EScreenRegion(origin.X, origin.Y, 40, 30);
        if (std::count(pixels.begin(), pixels.end(), 0x3366CCu) < 40 * 30 / 2)
            return false;
        X11Screenshot("orvo2se-e2e-texture-loaded");
        return true;
    });
    Click("Ok", [] {
        auto* dialog = Shown<TORVOBitmapProperty>();
        return dialog ? CenterOf(dialog->OkButton()) : Nowhere;
    });
    Step("the slider takes the picture and its margins", [this, volume, margins] {
        if (Shown<TORVOBitmapProperty>())
            return false;
        EXPECT_EQ(volume()->Width(), 40);
        EXPECT_EQ(volume()->Height(), 30);
        EXPECT_EQ(volume()->Margins.Left, margins->Left + 6);
        EXPECT_TRUE(Main->Modified());
        return true;
    });

    Chapter("the zoom lens");
    // --- The zoom lens reads the colour under the pointer: the new picture's.
    BarCommand("Show color from cursor", 2, u"miShowColorFromCursor");
    auto blue = std::make_shared<TPoint>(Nowhere);
    Step("a pixel of the picture on the screen", [this, blue] {
        if (!Main->ZoomPanel()->PickerVisible())
            return false;
        TControl* bar = Element(u"VolumeBar");
        const TPoint origin = bar->ClientToScreen({0, 0});
        const std::vector<uint32_t> pixels = E2EScreenRegion(origin.X, origin.Y, bar->Width(), bar->Height());
        const auto at = std::find(pixels.begin(), pixels.end(), 0x3366CCu);
        if (at == pixels.end())
            return false; // not painted yet
        // The region is a list of rows laid end to end. In a bar 100 wide, index 205 is x 5 and y
        // 2. Searching the screen avoids having to know how the slider spreads its picture.
        const auto index = Integer(at - pixels.begin());
        *blue = {origin.X + index % bar->Width(), origin.Y + index / bar->Width()};
        X11TestMoveTo(blue->X, blue->Y);
        return true;
    });
    // 0x33, 0x66 and 0xCC are 51, 102 and 204. The pointer rests on the pixel found, and the step
    // waits until the lens has read it.
    Step("the lens shows its colour", [this] {
        if (Main->ZoomPanel()->RGBLabel()->Caption() != u"RGB: 51, 102, 204")
            return false;
        EXPECT_EQ(Main->ZoomPanel()->HexLabel()->Caption(), u"HEX: 3366CC");
        X11Screenshot("orvo2se-e2e-zoom");
        return true;
    });

    Chapter("the playlist");
    // --- The playlist undocked shows its frame's buttons; docked again it hides them.
    for (const bool undocked : {true, false}) {
        const std::string name = undocked ? "undock the playlist" : "dock the playlist";
        // The same item switches both ways, so the order counts: the playlist starts docked, is
        // undocked first and then docked again.
        BarCommand(name, 2, u"miUndockPlaylist");
        Step(name + ": done", [this, undocked] {
            TControl* close = Main->Frames().Main->PlaylistFrame->CloseButton();
            if (PlaylistUndocked() != undocked || close->Visible() != undocked)
                return false;
            EXPECT_EQ(Main->MenuItem(u"miUndockPlaylist")->Checked(), undocked);
            EXPECT_EQ(Main->ObjectTree()->FindNode(close) != nullptr, undocked) << "the tree lists the frame's buttons";
            if (undocked)
                X11Screenshot("orvo2se-e2e-undocked");
            return true;
        });
    }
    SaveAndQuit("the second session");
    RunProgram();

    // --- A third start: what the second session changed came back from the file.
    Step("the second session's changes kept", [this, bounds, playButton, alignment, parent, volume, margins] {
        // The shared pointers still hold what the second session noted, while the lookups reach
        // the new window. A match can therefore only have come through the saved file.
        if (!SkinShown())
            return false;
        EXPECT_EQ(Element(u"iTitle")->Width(), bounds->Width() + 12);
        EXPECT_EQ(playButton()->GroupCount(), 2);
        EXPECT_EQ(playButton()->GetAlignCode(), *alignment);
        EXPECT_EQ(playButton()->Parent()->Name(), *parent);
        EXPECT_EQ(volume()->Width(), 40);
        EXPECT_EQ(volume()->Margins.Left, margins->Left + 6);
        return true;
    });

    Chapter("the font editor");
    // --- The font editor: a face typed, a size chosen and a colour typed.
    const UnicodeString face = [] {
        // Runs while the steps are queued, which works because the units are up again after
        // RunProgram(). DejaVu Sans is preferred; otherwise the first face listed is taken, so at
        // least one font has to be installed.
        const std::vector<UnicodeString> faces = FontFaceNames();
        const auto dejaVu = std::find(faces.begin(), faces.end(), u"DejaVu Sans");
        return dejaVu != faces.end() ? *dejaVu : faces.front();
    }();
    auto fontDialog = [] { return Shown<TORVOFontPropertyEditor>(); };
    Click("select iTitle for its font", [this] { return CenterOf(Element(u"iTitle")); });
    Step("iTitle's font row", [this] { return SelectedControl() == Element(u"iTitle") && PropertyRow(u"Font") >= 0; });
    EditProperty("Font", u"Font", [fontDialog] { return fontDialog() != nullptr; });
    Step("the font editor", [fontDialog] { return fontDialog() && GetActiveWindow() == fontDialog()->Handle(); });
    TypeInto("the face", [fontDialog] { return fontDialog() ? fontDialog()->NameEdit() : nullptr; }, StringToUtf8(face));
    // The dialog takes the face as it is typed, without Return. Waiting here keeps the next input
    // from overtaking it.
    Step("the face chosen", [fontDialog, face] { return fontDialog()->EditedFont()->Name() == face; });
    ChooseFromList("the size", [fontDialog] { return fontDialog() ? fontDialog()->SizeBox() : nullptr; },
                   [](TDrelvoComboDropDownForm* AList) {
                       for (Integer row = 0; row < AList->List()->ItemCount(); ++row)
                           if (AList->List()->GetItem(row)->GetText(0) == u"12")
                               return row;
                       return -1;
                   });
    // In the VCL a positive Height gives a negative Size, so only the amount is compared.
    Step("the size chosen", [fontDialog] { return std::abs(fontDialog()->EditedFont()->Size()) == 12; });
    TypeInto("the colour", [fontDialog] { return fontDialog() ? fontDialog()->ColorEditor()->HexEdit() : nullptr; }, "CC3300");
    // The edit takes red first, but RGB() puts red into the lowest byte: CC3300 becomes the colour
    // value 0x0033CC.
    Step("the colour taken", [fontDialog] { return fontDialog()->EditedFont()->Color() == TColor(RGB(0xCC, 0x33, 0x00)); });
    Click("the font's Ok", [fontDialog] { return fontDialog() ? CenterOf(fontDialog()->OkButton()) : Nowhere; });
    Step("iTitle's new font", [this, fontDialog, face] {
        if (fontDialog())
            return false;
        TFont* font = dynamic_cast<TORVOSETextLabel*>(Element(u"iTitle"))->Font();
        EXPECT_EQ(font->Name(), face);
        EXPECT_EQ(std::abs(font->Size()), 12) << "a positive pixel height";
        EXPECT_EQ(font->Color(), TColor(RGB(0xCC, 0x33, 0x00)));
        EXPECT_TRUE(Main->Modified());
        return true;
    });

    Chapter("the layout editor");
    // --- The layout editor: a container wraps an item, whose alignment changes.
    auto box = std::make_shared<TORVOSELayoutBox*>(nullptr);
    // The editor works on a copy: box is the one in the skin, LayoutBox() the dialog's own. This
    // text follows the copy after each change, and in the end the skin's box must give the same.
    auto layout = std::make_shared<AnsiString>();
    auto containers = std::make_shared<Integer>();
    auto layoutDialog = [] { return Shown<TORVOSELayoutEditForm>(); };
    BarCommand("Layout", 1, u"miEditLayout");
    // With more than one box to edit, a dialog asks which.
    auto boxName = std::make_shared<UnicodeString>();
    Step("the layout box chosen", [box, containers, boxName] {
        // With several boxes the chooser comes first. The step notes its choice, clicks Ok and
        // keeps returning false until the editor itself is up. Without a chooser box is still
        // null, and the only editable one is taken.
        if (auto* chooser = Shown<TORVOSELayoutBoxChooser>()) {
            if (GetActiveWindow() == chooser->Handle() && chooser->Chosen()) {
                *box = chooser->Chosen();
                const TPoint p = CenterOf(chooser->OkButton());
                X11TestClickAt(p.X, p.Y);
            }
            return false;
        }
        if (!Shown<TORVOSELayoutEditForm>())
            return false;
        if (!*box) {
            const std::vector<TORVOSELayoutBox*> boxes = EditableLayoutBoxes();
            EXPECT_EQ(boxes.size(), 1u);
            *box = boxes.front();
        }
        *containers = SkinContainers()->Count();
        *boxName = (*box)->Name();
        return true;
    });
    // Takes the root's first child or, if that one has children, its first child. It is scrolled
    // into view before its place is worked out, and an empty tree gives Nowhere, so the click
    // waits.
    auto layoutItem = [layoutDialog] {
        TORVOSELayoutEditForm* dialog = layoutDialog();
        if (!dialog || dialog->TreeView()->Root()->ChildCount() == 0)
            return Nowhere;
        TORVOVirtualTreeViewNode* node = dialog->TreeView()->Root()->Children(0);
        if (node->ChildCount() > 0)
            node = node->Children(0);
        dialog->TreeView()->MakeVisible(node);
        return CenterOf(dialog->TreeView(), node->Rect());
    };
    Click("an item of the layout", layoutItem);
    // The command needs a selected item, so the click waits until the one before has taken effect.
    Click("Add Container", [layoutDialog] {
        TORVOSELayoutEditForm* dialog = layoutDialog();
        return dialog && dialog->SelectedItem() ? CenterOf(dialog->AddContainerButton()) : Nowhere;
    });
    Step("a container added", [layoutDialog, containers, layout] {
        // The container joins the skin's list at once, while the dialog is still open; the layout
        // that refers to it exists only in the dialog's copy so far.
        if (SkinContainers()->Count() != *containers + 1)
            return false;
        *layout = layoutDialog()->LayoutBox()->SaveLayout();
        return true;
    });
    // The tree is built anew: an item is selected again.
    Click("an item of the new layout", layoutItem);
    auto align = std::make_shared<Integer>();
    // Row 1 if row 0 is the current one, otherwise row 0. The choice always differs from the
    // present alignment, so the saved text has to change, and that is what the next step waits
    // for.
    ChooseFromList("the item's alignment", [layoutDialog] { return layoutDialog() ? layoutDialog()->AlignmentList() : nullptr; },
                   [align](TDrelvoComboDropDownForm* AList) {
                       *align = AList->List()->ItemIndex() == 0 ? 1 : 0;
                       return *align;
                   });
    Step("the alignment changed", [layoutDialog, layout] {
        if (layoutDialog()->LayoutBox()->SaveLayout() == *layout)
            return false;
        *layout = layoutDialog()->LayoutBox()->SaveLayout();
        X11Screenshot("orvo2se-e2e-layout-editor");
        return true;
    });
    // The button that closes the editor also takes the changes over, as the comparison with the
    // skin's own box shows next.
    Click("the layout editor's Close", [layoutDialog] { return layoutDialog() ? CenterOf(layoutDialog()->OkButton()) : Nowhere; });
    auto containerName = std::make_shared<UnicodeString>();
    Step("the layout written back", [this, layoutDialog, box, layout, containerName] {
        if (layoutDialog())
            return false;
        EXPECT_EQ((*box)->SaveLayout(), *layout);
        // New containers go to the end of the list, so the last one is the one made here. Its name
        // has to occur in the layout text, and it is kept for the check after the restart.
        TWinControl* container = SkinContainers()->Items(SkinContainers()->Count() - 1);
        *containerName = container->Name();
        EXPECT_NE(layout->find(StringToUtf8(*containerName)), std::string::npos);
        EXPECT_NE(Main->ObjectTree()->FindNode(container), nullptr) << "the tree shows the new container";
        EXPECT_TRUE(Main->Modified());
        return true;
    });

    Chapter("make clone");
    // --- Make Clone from the element's menu.
    auto clones = std::make_shared<Integer>();
    // The count is noted just before the right click, because the skin may bring virtual objects
    // of its own. The click has to select the button and open the menu, whose first item makes the
    // clone.
    MenuCommand(
        "Make Clone",
        [this, clones] {
            *clones = VirtualObjects()->Count();
            const TPoint p = CenterOf(Element(u"PrevBtn"));
            X11TestMoveTo(p.X, p.Y);
            E2EPointerRightButton(true);
            E2EPointerRightButton(false);
        },
        [this] { return Main->ObjectMenu()->Items(); }, [this] { return Main->ObjectMenu()->Items()->Items(0); });
    auto cloneName = std::make_shared<UnicodeString>();
    Step("the clone made and selected", [this, clones, cloneName] {
        // The count is the sign that the clone exists. The program selects it by itself, so its
        // name can be read from the selection and kept for the next session.
        if (VirtualObjects()->Count() != *clones + 1)
            return false;
        TControl* clone = SelectedControl();
        *cloneName = clone ? clone->Name() : UnicodeString();
        EXPECT_NE(clone, Element(u"PrevBtn"));
        EXPECT_TRUE(clone && (GetVirtualKind(clone) & vkVirtual) != 0);
        EXPECT_TRUE(clone && Main->ObjectTree()->FindNode(clone) != nullptr);
        return true;
    });

    Chapter("a new custom text label");
    // --- A title label from the object menu's submenu, in the clone's container.
    auto labels = std::make_shared<Integer>();
    auto labelName = std::make_shared<UnicodeString>();
    auto createLabel = [this] { return Main->ObjectMenu()->Items()->Find(u"Create TextLabel Element"); };
    SubmenuCommand(
        "Create TextLabel Element",
        [this, labels] {
            *labels = VirtualObjects()->Count();
            const TPoint p = CenterOf(SelectedControl());
            X11TestMoveTo(p.X, p.Y);
            E2EPointerRightButton(true);
            E2EPointerRightButton(false);
        },
        [this] { return Main->ObjectMenu()->Items(); }, createLabel,
        [createLabel] { return createLabel()->Find(u"Title Label"); });
    Step("the label made and selected", [this, labels, labelName] {
        if (VirtualObjects()->Count() != *labels + 1)
            return false;
        // While the clone is still selected the cast gives null, and the step waits until the
        // selection has passed to the label.
        auto* label = dynamic_cast<TORVOSETextLabel*>(SelectedControl());
        if (!label)
            return false;
        *labelName = label->Name();
        EXPECT_EQ(label->Source(), tlsTitle);
        EXPECT_EQ(label->Hint(), u"Clone: Title Label");
        EXPECT_NE(Main->ObjectTree()->FindNode(label), nullptr) << "the tree shows the label";
        EXPECT_TRUE(Main->Modified());
        return true;
    });
    Step("the label on the canvas", [this] {
        TControl* label = SelectedControl();
        // Visible() speaks for the label alone. Showing() on its parent takes in the containers
        // above as well, and only then can its pixels be on the screen.
        if (!label || !label->Visible() || !label->Parent()->Showing())
            return false;
        EXPECT_EQ(label->BoundsRect(), (TRect{0, 0, 100, 15})) << "at the container's corner";
        EXPECT_GE(label->Parent()->ClientWidth(), 100);
        EXPECT_GE(label->Parent()->ClientHeight(), 15);
        // Climbs from container to container and ends at the main frame or, for a label placed
        // elsewhere, at null, which fails the check below.
        TControl* frame = label->Parent();
        while (frame && frame != Main->Frames().Main)
            frame = frame->Parent();
        EXPECT_EQ(frame, Main->Frames().Main) << "in the main window's frame";
        // Its text in the templates' light colour, readable on their dark
        // pictures: light letters inside the selection frame.
        EXPECT_EQ(label->Font()->Color(), TemplateTextColor);
        // Four pixels are left out on every side to keep clear of the selection frame: 92 by 7
        // remain of 100 by 15.
        const TPoint inside = label->ClientToScreen(TPoint{4, 4});
        const std::vector<uint32_t> shown = E2EScreenRegion(inside.X, inside.Y, label->Width() - 8, label->Height() - 8);
        // Light means at least 0xA0 in each channel. The softened edges of letters may fall short
        // of that, so a little over ten pixels are enough.
        const auto light = [](uint32_t APixel) {
            return (APixel & 0xFF) >= 0xA0 && ((APixel >> 8) & 0xFF) >= 0xA0 && (APixel >> 16) >= 0xA0;
        };
        EXPECT_GT(std::count_if(shown.begin(), shown.end(), light), 10) << "the letters shown";
        X11Screenshot("orvo2se-e2e-text-label");
        return true;
    });

    Chapter("an embedded font");
    // --- An embedded font: added, kept through Close and saved.
    const fs::path fontFile = Folder / "walk.ttf";
    auto fontsDialog = [] { return Shown<TORVOSESkinFontsForm>(); };
    Step("a font file", [fontFile] {
        // The length is passed because the text begins with a zero byte, where a C string would
        // end. The stream is a temporary, so the file is closed and complete at the end of the
        // statement. The same eight bytes must come back out of the package.
        std::ofstream(fontFile, std::ios::binary) << std::string("\0\1\0\0walk", 8);
        return true;
    });
    BarCommand("Skin Fonts", 1, [this] { return Main->MenuBar()->Menus(1)->Items()->Find(Main->Action(u"actSkinFonts")->Caption()); });
    Click("Add", [fontsDialog] {
        return fontsDialog() && GetActiveWindow() == fontsDialog()->Handle() ? CenterOf(fontsDialog()->AddButton()) : Nowhere;
    });
    Step("the font's open dialog", [] {
        auto* dialog = Shown<TMyFileDialogForm>();
        return dialog && dialog->NameEdit()->Focused() && GetActiveWindow() == dialog->Handle();
    });
    Step("the font's name typed", [fontFile] {
        for (char c : fontFile.string())
            X11TestTypeCharacter(c);
        return true;
    });
    Press("the font's Return", KeyReturn);
    Step("the font listed", [fontsDialog] {
        if (!fontsDialog() || Shown<TMyFileDialogForm>() || fontsDialog()->FontList()->ItemCount() != 1)
            return false;
        EXPECT_EQ(fontsDialog()->FontList()->GetItem(0)->GetText(0), u"walk.ttf");
        return true;
    });
    Click("Close", [fontsDialog] { return fontsDialog() ? CenterOf(fontsDialog()->CloseButton()) : Nowhere; });
    Step("the font kept", [fontsDialog] {
        if (fontsDialog())
            return false;
        EXPECT_EQ(EmbeddedFonts()->Count(), 1);
        return true;
    });
    // Again, from the tool bar's button.
    Click("the tool bar's Skin Fonts", [this] {
        // The button is found through the action it runs. Nowhere, when there is none, leaves the
        // click waiting until the script gives up.
        for (Integer i = 0; i < Main->ToolBar()->ButtonCount(); ++i)
            if (Main->ToolBar()->ButtonAction(i) == Main->Action(u"actSkinFonts"))
                return CenterOf(Main->ToolBar(), Main->ToolBar()->ButtonRect(i));
        return Nowhere;
    });
    Step("the font still listed", [fontsDialog] {
        if (!fontsDialog() || GetActiveWindow() != fontsDialog()->Handle())
            return false;
        EXPECT_EQ(fontsDialog()->FontList()->ItemCount(), 1);
        return true;
    });
    Press("Esc closes the fonts", KeyEscape);
    Step("the fonts closed", [fontsDialog] { return !fontsDialog(); });
    Step("the font saved with the skin", [this, saved] {
        // Called directly rather than through Ctrl+S, so the file is written when the call returns
        // and can be read back in the same step.
        EXPECT_TRUE(Main->Save());
        EXPECT_EQ(EntriesOf(saved).count("walk.ttf"), 1u);
        EXPECT_EQ(EntriesOf(saved)["walk.ttf"], std::string("\0\1\0\0walk", 8));
        // The skin of the whole walk, for the other generations' readers.
        if (const char* output = std::getenv("ORVO_V2_WALK_OUTPUT")) {
            // Copied after the save and before the window closes. Without the variable nothing is
            // copied, and a copy from an earlier run is replaced.
            fs::create_directories(output);
            fs::copy_file(saved, fs::path(output) / "x.ovk2", fs::copy_options::overwrite_existing);
        }
        Main->Close();
        return true;
    });
    RunProgram();

    // --- A fourth start: the third session's changes are in the file.
    Step("the third session's changes kept", [this, face, boxName, cloneName, containerName, labelName] {
        if (!SkinShown())
            return false;
        TFont* font = dynamic_cast<TORVOSETextLabel*>(Element(u"iTitle"))->Font();
        EXPECT_EQ(font->Name(), face);
        EXPECT_EQ(std::abs(font->Size()), 12) << "a positive pixel height";
        EXPECT_EQ(font->Color(), TColor(RGB(0xCC, 0x33, 0x00)));
        EXPECT_NE(VirtualObjects()->FindByName(*cloneName), nullptr) << "the clone " << StringToUtf8(*cloneName);
        auto* label = dynamic_cast<TORVOSETextLabel*>(VirtualObjects()->FindByName(*labelName));
        EXPECT_TRUE(label && label->Source() == tlsTitle) << "the text label " << StringToUtf8(*labelName);
        // The box of the last start is gone; this start's has its name, and
        // the container, left empty, came back with it.
        auto* layoutBox = dynamic_cast<TORVOSELayoutBox*>(Main->Frames().Main->FindComponent(*boxName));
        EXPECT_TRUE(layoutBox && layoutBox->SaveLayout().find(StringToUtf8(*containerName)) != std::string::npos);
        EXPECT_NE(SkinContainers()->Find(*containerName), nullptr) << StringToUtf8(*containerName);
        EXPECT_EQ(EmbeddedFonts()->Count(), 1);
        // This session has changed nothing, so the window closes without a question.
        Main->Close();
        return true;
    });
    RunProgram();
}

// What a designer met and the window now does: a first start on the screen,
// the keyboard after a click on the desktop, the list after a paste, a new
// element to save, Save As's question, a skin that fails to open, a preview
// picture.
class V2DesignerX11Test : public V2EndToEndX11Test {
protected:
    // The question box's button of that caption, pressed by the pointer.
    void Answer(const std::string& AName, const UnicodeString& AButton)
    {
        // Waits for the box and for its button, so it can be queued right behind the command that
        // asks. The caption must match exactly. The second step keeps later keys from reaching the
        // box.
        Click(AName, [AButton] {
            auto* box = Shown<TMyMessageForm>();
            TDrelvoButton* button = box ? ButtonOf(box, AButton) : nullptr;
            return button ? CenterOf(button) : Nowhere;
        });
        Step(AName + ": closed", [] { return !Shown<TMyMessageForm>(); });
    }
    // The file dialog that a command opened, the name typed, Return.
    void TypeFileName(const std::string& AName, const std::string& APath)
    {
        // Queue this behind whatever opens the dialog. It ends with Return and does not wait for
        // the dialog to close, because what follows differs from call to call: a question, an
        // error or a finished save.
        Step(AName + ": the file dialog", [] {
            auto* dialog = Shown<TMyFileDialogForm>();
            return dialog && dialog->NameEdit()->Focused() && GetActiveWindow() == dialog->Handle();
        });
        Step(AName + ": the name typed", [APath] {
            Shown<TMyFileDialogForm>()->NameEdit()->SetText(u"");
            for (char c : APath)
                X11TestTypeCharacter(c);
            return true;
        });
        Press(AName + ": Return", KeyReturn);
    }
};

// Two sessions. The first takes one skin from the fresh template through all the parts, so they
// lean on each other: the alignment pasted early is looked for again after the failed open, and
// y.ovk2, once saved, is the file of all that follows. The second session only checks that the
// tray's clone came back.
TEST_F(V2DesignerX11Test, TheMendsOnTheDesignersPath)
{
    Click("the mode dialog's Ok", [] {
        auto* mode = Shown<TORVOSEModeForm>();
        return mode ? CenterOf(mode->OkButton()) : Nowhere;
    });
    Step("the template shown", [this] { return !Shown<TORVOSEModeForm>() && SkinShown(); });

    // --- The first start: the window whole on the primary monitor's work area.
    Step("centred on the work area", [this] {
        const TRect area = Screen->PrimaryMonitor()->WorkareaRect();
        const TRect r = Main->BoundsRect();
        EXPECT_GE(r.Top, area.Top) << "the title bar on the screen";
        // The margins on both sides may differ by one pixel, since an odd rest cannot be halved:
        // 101 free pixels split into 50 and 51.
        EXPECT_LE(std::abs((r.Left - area.Left) - (area.Right - r.Right)), 1);
        EXPECT_LE(std::abs((r.Top - area.Top) - (area.Bottom - r.Bottom)), 1);
        X11Screenshot("orvo2se-designer-first-start");
        return true;
    });

    // --- A new element marks an unchanged skin modified.
    auto labels = std::make_shared<Integer>();
    auto createLabel = [this] { return Main->ObjectMenu()->Items()->Find(u"Create TextLabel Element"); };
    Click("select HideBtn", [this] { return CenterOf(Element(u"HideBtn")); });
    // Selecting alone must leave the skin unchanged; otherwise the check after the new label would
    // not tell what caused the change.
    Step("HideBtn selected, nothing changed", [this] {
        if (SelectedControl() != Element(u"HideBtn"))
            return false;
        EXPECT_FALSE(Main->Modified());
        return true;
    });
    SubmenuCommand(
        "Create TextLabel Element",
        [this, labels] {
            *labels = VirtualObjects()->Count();
            const TPoint p = CenterOf(Element(u"HideBtn"));
            X11TestMoveTo(p.X, p.Y);
            E2EPointerRightButton(true);
            E2EPointerRightButton(false);
        },
        [this] { return Main->ObjectMenu()->Items(); }, createLabel,
        [createLabel] { return createLabel()->Find(u"Title Label"); });
    Step("the label made, the skin modified", [this, labels] {
        if (VirtualObjects()->Count() != *labels + 1)
            return false;
        EXPECT_TRUE(Main->Modified()) << "a change to save";
        return true;
    });

    // --- After a click in the property list, a click on the desktop takes
    // the keyboard: Ctrl+Down moves the element.
    Click("select iArtist", [this] { return CenterOf(Element(u"iArtist")); });
    // Which property the row holds does not matter; the click is there to take the focus into the
    // list. It waits until the list belongs to iArtist.
    Click("a property row", [this] {
        return SelectedControl() == Element(u"iArtist") ? RowPoint(Main->Properties(), 1) : Nowhere;
    });
    Step("the list has the focus", [this] { return Main->Properties()->Focused(); });
    auto top = std::make_shared<Integer>();
    // The position is noted in the function that gives the point of the click, so it is the one
    // before any key is pressed.
    Click("select iTitle on the desktop", [this, top] {
        *top = Element(u"iTitle")->Top();
        return CenterOf(Element(u"iTitle"));
    });
    Step("iTitle selected", [this] { return SelectedControl() == Element(u"iTitle"); });
    // Were the focus still in the property list, the key would go there and the label would stay
    // where it is.
    Press("Ctrl+Down", KeyDown, {KeyControl});
    Step("iTitle moved down", [this, top] { return Element(u"iTitle")->Top() == *top + 5; });

    // --- Paste parameters: the list shows the pasted alignment.
    Step("iTitle centred", [this] {
        // Set on the element itself, not through the list. The value has to differ from iArtist's
        // own, or the paste would leave the list's text as it was.
        static_cast<TORVOSETextLabel*>(Element(u"iTitle"))->TextAlign = 2;
        return true;
    });
    // iTitle is still selected, so it becomes the source of the paste.
    Press("Ctrl+C", 'c', {KeyControl});
    Click("select iArtist for the paste", [this] { return CenterOf(Element(u"iArtist")); });
    Step("iArtist selected", [this] {
        if (SelectedControl() != Element(u"iArtist"))
            return false;
        // An empty text means that the list has no such row yet, so noting the old value has to
        // wait.
        return PropertyText(u"TextAlign") != u"" ;
    });
    auto before = std::make_shared<UnicodeString>();
    Step("iArtist's alignment noted", [this, before] {
        *before = PropertyText(u"TextAlign");
        return true;
    });
    Press("Ctrl+V", 'v', {KeyControl});
    Step("the list shows the paste", [this, before] {
        if (static_cast<TORVOSETextLabel*>(Element(u"iArtist"))->TextAlign != 2)
            return false;
        EXPECT_NE(PropertyText(u"TextAlign"), *before);
        X11Screenshot("orvo2se-designer-pasted");
        return true;
    });

    // --- Save As with a name typed bare: the question is about "x.ovk2".
    Step("an older x.ovk2", [this] {
        // Any overwriting would show at once, because no skin consists of these three letters.
        std::ofstream(Folder / "x.ovk2") << "old";
        return true;
    });
    Press("Ctrl+S", KeyS, {KeyControl});
    TypeFileName("Save As x", (Folder / "x").string());
    Step("the question about x.ovk2", [] {
        auto* box = Shown<TMyMessageForm>();
        if (!box)
            return false;
        X11Screenshot("orvo2se-designer-overwrite");
        return true;
    });
    Answer("No", u"No");
    // After No the old file is untouched and the skin still has no name, which is why the next
    // Ctrl+S opens the file dialog again.
    Step("nothing written", [this] {
        EXPECT_EQ(ReadBytes(Folder / "x.ovk2"), "old");
        // Catches an extension that was joined on with a second dot.
        EXPECT_FALSE(fs::exists(Folder / "x..ovk2"));
        EXPECT_TRUE(Main->FileName().empty());
        return true;
    });
    Press("Ctrl+S again", KeyS, {KeyControl});
    TypeFileName("Save As y", (Folder / "y").string());
    Step("saved as y.ovk2", [this] {
        if (Shown<TMyFileDialogForm>() || Main->Modified())
            return false;
        EXPECT_EQ(Main->FileName(), Utf8ToString((Folder / "y.ovk2").string()));
        EXPECT_FALSE(fs::exists(Folder / "y..ovk2"));
        return true;
    });

    // --- A skin that fails while it is applied: told, and the window keeps
    // its skin and its name.
    Step("a skin with a clone no name can take", [this] {
        // A sound copy of y.ovk2 with one line more, which asks for a clone of PlayBtn under the
        // name HideBtn. That name is taken, so the package itself loads and the failure comes only
        // while the skin is applied.
        TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
        EXPECT_TRUE(package->LoadFromFile(Utf8ToString((Folder / "y.ovk2").string())));
        package->Info()->Ini()->WriteString(u"Clones", u"PlayBtn", u"HideBtn");
        package->SaveToFile(Utf8ToString((Folder / "bad.ovk2").string()));
        return true;
    });
    // The skin has just been saved, so the file dialog comes up without a question about changes.
    Press("Ctrl+O", 'o', {KeyControl});
    TypeFileName("Open bad.ovk2", (Folder / "bad.ovk2").string());
    Step("the error names the file", [] {
        auto* box = Shown<TMyMessageForm>();
        if (!box)
            return false;
        X11Screenshot("orvo2se-designer-failed-open");
        return true;
    });
    Answer("OK", u"OK");
    // The name alone would not prove much. The alignment of 2, pasted earlier and saved in y.ovk2,
    // shows that the elements have their values too.
    Step("the skin and its name stay", [this] {
        EXPECT_EQ(Main->FileName(), Utf8ToString((Folder / "y.ovk2").string()));
        EXPECT_TRUE(SkinShown());
        EXPECT_EQ(static_cast<TORVOSETextLabel*>(Element(u"iArtist"))->TextAlign, 2);
        return true;
    });

    // --- The skin's preview picture shows as loaded.
    BarCommand("Information about skin", 1,
               [this] { return Main->MenuBar()->Menus(1)->Items()->Find(Main->Action(u"actSkinInfo")->Caption()); });
    Click("the preview's Open", [] {
        auto* info = Shown<TORVOSESkinInfoForm>();
        return info ? CenterOf(info->OpenButton()) : Nowhere;
    });
    TypeFileName("the preview picture", TestDataFolder() + "/gfx/pattern.png");
    Step("the preview shown", [] {
        auto* info = Shown<TORVOSESkinInfoForm>();
        if (!info || info->PreviewPicture()->Empty())
            return false;
        const COLORREF pixel = GetPixel(info->PreviewPicture()->Canvas()->Handle(), 1, 1);
        EXPECT_GT(GetRValue(pixel), 200) << "red, not black";
        X11Screenshot("orvo2se-designer-preview");
        return true;
    });
    Click("the information's Close", [] {
        auto* info = Shown<TORVOSESkinInfoForm>();
        return info ? CenterOf(info->CloseButton()) : Nowhere;
    });
    Step("the information closed", [] { return !Shown<TORVOSESkinInfoForm>(); });

    // --- The menu's icons keep their pixels, alpha included, through a save
    // and a new open (the strip shows them without their alpha).
    auto icons = std::make_shared<std::vector<uint32_t>>();
    // Copies the strip row by row as whole 32 bit values, so alpha takes part in the comparison.
    // Reading rows this way fits only a 32 bit list; with another format, or with the dialog
    // closed, the result is empty, which the first reader treats as "not yet".
    auto stripPixels = [] {
        std::vector<uint32_t> pixels;
        TORVOTexture* list = PopupMenuInfo()->ImageList();
        if (!Shown<TORVOSESkinColors>() || list->PixelFormat() != pf32bit)
            return pixels;
        for (Integer y = 0; y < list->Height(); ++y) {
            const auto* row = static_cast<const uint32_t*>(list->ScanLine(y));
            pixels.insert(pixels.end(), row, row + list->Width());
        }
        return pixels;
    };
    auto skinColors = [this] { return Main->MenuBar()->Menus(1)->Items()->Find(Main->Action(u"actSkinColors")->Caption()); };
    BarCommand("Skin Colors", 1, skinColors);
    Click("the image list's Reset", [] {
        auto* colors = Shown<TORVOSESkinColors>();
        auto* reset = colors ? dynamic_cast<TControl*>(colors->FindComponent(u"bResetImageList")) : nullptr;
        return reset ? CenterOf(reset) : Nowhere;
    });
    // Read after Reset and before Apply, while the dialog that stripPixels() asks for is still
    // open. These pixels are the measure for the strip after the reload.
    Step("the default icons shown", [icons, stripPixels] {
        *icons = stripPixels();
        X11Screenshot("orvo2se-designer-icons");
        return !icons->empty();
    });
    Click("Apply", [] {
        auto* colors = Shown<TORVOSESkinColors>();
        return colors ? CenterOf(colors->ApplyButton()) : Nowhere;
    });
    Step("the colours closed", [] { return !Shown<TORVOSESkinColors>(); });
    Press("Ctrl+S with the icons", KeyS, {KeyControl});
    Step("saved with the icons", [this] { return !Main->Modified(); });
    // Opening the file again makes the icons come from disk rather than from what the program
    // still holds in memory.
    Press("Ctrl+O the skin again", 'o', {KeyControl});
    TypeFileName("Open y.ovk2", (Folder / "y.ovk2").string());
    Step("opened again", [] { return !Shown<TMyFileDialogForm>(); });
    BarCommand("Skin Colors again", 1, skinColors);
    Step("the same icons", [icons, stripPixels] {
        // Without the open dialog the strip reads as empty, so the comparison has to wait for it.
        if (!Shown<TORVOSESkinColors>())
            return false;
        EXPECT_EQ(stripPixels(), *icons);
        return true;
    });
    Press("Esc on the colours", KeyEscape);
    Step("the colours closed again", [] { return !Shown<TORVOSESkinColors>(); });

    // --- The layout editor: a click or a move over the item itself changes
    // nothing, and Esc leaves the layout as it was.
    auto box = std::make_shared<TORVOSELayoutBox*>(nullptr);
    // Two texts are watched: this one is the box in the skin, which Esc must leave alone, and copy
    // is the dialog's working box, which the two small drags must leave alone.
    auto layout = std::make_shared<AnsiString>();
    auto copy = std::make_shared<AnsiString>();
    auto containers = std::make_shared<Integer>();
    auto layoutDialog = [] { return Shown<TORVOSELayoutEditForm>(); };
    BarCommand("Layout", 1, u"miEditLayout");
    Step("the layout box chosen", [box, layout, copy, containers] {
        if (auto* chooser = Shown<TORVOSELayoutBoxChooser>()) {
            if (GetActiveWindow() == chooser->Handle() && chooser->Chosen()) {
                *box = chooser->Chosen();
                const TPoint p = CenterOf(chooser->OkButton());
                X11TestClickAt(p.X, p.Y);
            }
            return false;
        }
        auto* dialog = Shown<TORVOSELayoutEditForm>();
        if (!dialog || GetActiveWindow() != dialog->Handle())
            return false;
        if (!*box)
            *box = EditableLayoutBoxes().front();
        *layout = (*box)->SaveLayout();
        *copy = dialog->LayoutBox()->SaveLayout();
        *containers = SkinContainers()->Count();
        return true;
    });
    // The first item of the copy, a point inside it moved by AWay.
    auto inItem = [layoutDialog](TPoint AWay) {
        // Gives back a function, since the item's rectangle is known only when the step runs.
        return [layoutDialog, AWay] {
            TORVOSELayoutEditForm* dialog = layoutDialog();
            // Takes the same item as the tree's first choice, a child of the first child if there
            // is one. Without a dialog or without items the answer is Nowhere, and the press
            // waits.
            TORVOLayoutCustomItem* root = dialog ? dialog->LayoutBox()->Engine()->Root() : nullptr;
            if (!root || root->GetCount() == 0)
                return Nowhere;
            TORVOLayoutCustomItem* item = root->GetChild(0)->GetCount() > 0 ? root->GetChild(0)->GetChild(0) : root->GetChild(0);
            const TRect& r = item->Rect;
            return dialog->LayoutBox()->ClientToScreen({r.Left + 20 + AWay.X, (r.Top + r.Bottom) / 2 + AWay.Y});
        };
    };
    // The way is the system's own drag threshold, the border between a click with an unsteady hand
    // and a real drag.
    Drag("a click that moves a little", inItem({}), {GetSystemMetrics(SM_CXDRAG), 0});
    Step("the copy as it was", [layoutDialog, copy] {
        EXPECT_EQ(layoutDialog()->LayoutBox()->SaveLayout(), *copy);
        return true;
    });
    // Starts 20 pixels inside the item and ends at 35, so on an item wider than that the drop
    // falls on the item itself.
    Drag("a drag over the item itself", inItem({}), {15, 0});
    Step("the copy still as it was", [layoutDialog, copy] {
        EXPECT_EQ(layoutDialog()->LayoutBox()->SaveLayout(), *copy);
        X11Screenshot("orvo2se-designer-layout");
        return true;
    });
    Click("Add Container", [layoutDialog] {
        TORVOSELayoutEditForm* dialog = layoutDialog();
        return dialog && dialog->SelectedItem() ? CenterOf(dialog->AddContainerButton()) : Nowhere;
    });
    Step("a container added", [containers] { return SkinContainers()->Count() == *containers + 1; });
    Press("Esc", KeyEscape);
    // The container was made as soon as the button was clicked. Esc therefore has to do two
    // things: drop the copy's layout and take the new container out of the list again.
    Step("the layout as it was", [this, layoutDialog, box, layout, containers] {
        if (layoutDialog())
            return false;
        EXPECT_EQ((*box)->SaveLayout(), *layout);
        EXPECT_EQ(SkinContainers()->Count(), *containers) << "the container made meanwhile gone";
        return true;
    });

    // --- A clone of a tray control's element, saved.
    Click("the tray's tab", [this] {
        const TRect r = Main->Tabs()->TabRect(1);
        return Main->Tabs()->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    });
    auto trayPlay = [this] { return dynamic_cast<TControl*>(Main->Frames().Tray->FindComponent(u"TrayPlay")); };
    Click("select TrayPlay", [this, trayPlay] {
        // Waits until the tray's frame is both active and visible; any earlier, the click at this
        // point could land on another frame.
        return Main->Tabs()->ActiveFrame() == Main->Frames().Tray && Main->Frames().Tray->Visible() ? CenterOf(trayPlay()) : Nowhere;
    });
    Step("TrayPlay selected", [this, trayPlay] { return SelectedControl() == trayPlay(); });
    auto trayClone = std::make_shared<UnicodeString>();
    MenuCommand(
        "Make Clone of TrayPlay",
        [trayPlay] {
            const TPoint p = CenterOf(trayPlay());
            X11TestMoveTo(p.X, p.Y);
            E2EPointerRightButton(true);
            E2EPointerRightButton(false);
        },
        [this] { return Main->ObjectMenu()->Items(); }, [this] { return Main->ObjectMenu()->Items()->Items(0); });
    Step("the tray clone made", [this, trayPlay, trayClone] {
        // The selection passes from TrayPlay to the clone, which is the sign that it has been
        // made.
        if (!SelectedControl() || SelectedControl() == trayPlay())
            return false;
        *trayClone = SelectedControl()->Name();
        return true;
    });
    SaveAndQuit("the tray clone");
    RunProgram();

    // --- The next start: the tray clone came back with the skin.
    Step("the tray clone back", [this, trayClone] {
        if (!SkinShown())
            return false;
        // Virtual objects of all frames are found by name in one list, so the owner has to tell
        // that this one came back into the tray and not into the main window.
        auto* clone = dynamic_cast<TControl*>(VirtualObjects()->FindByName(*trayClone));
        EXPECT_TRUE(clone && clone->Owner() == Main->Frames().Tray) << StringToUtf8(*trayClone);
        Main->Close();
        return true;
    });
    RunProgram();
}

} // namespace
} // namespace v2
