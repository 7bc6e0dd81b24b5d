// ORVO2SE's census: every command its menus, its tool bar, its context menus
// and its property list hold, found at run time and run as a designer does
// (a click through XTest, an element selected first where the command needs
// one), and every window a command opens held to the dialog checks, with the
// windows of that window's buttons one level further. ctest runs it as the
// entry V2SkinEditorCensusX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 test_v2_SkinEditor --gtest_filter='V2CensusX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/dock/DockBars.h"
#include "platform/os/Modules.h"
#include "platform/win/Timers.h"
#include "tests/support/DialogChecks.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version2/SkinEditor/ProgramX11TestSupport.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSEObjectTree.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoImageList.h"
#include "version2/Toolkit/DrelvoLabel.h"

namespace v2 {
namespace {

namespace fs = std::filesystem;

// The element the commands that need a selection start from.
constexpr char16_t ElementName[] = u"HideBtn";
// Idle passes a command has to open its window, else it opened none.
constexpr Integer WindowWaits = 40;

// What reached the application's handler.
struct TCaughtExceptions : TObject {
    // The list grows over the whole run. A command notes its size before it starts and reports
    // what came after, and the test ends by expecting it empty.
    std::vector<std::string> Messages;
    void Caught(TObject*, Exception& E) { Messages.push_back(StringToUtf8(E.Message())); }
};

// Exit's stand-in: the close it asks for is heard, after the program's own
// question, and refused, so that the census goes on.
struct TCloseStandIn : TObject {
    TCloseQueryEvent Original;
    // Counts only the requests that the program itself would have let through.
    Integer Asked = 0;
    void CloseQuery(TObject* ASender, bool& ACanClose)
    {
        // The program's handler answers first, because its answer decides whether the request
        // counts; after that the close is refused either way.
        if (Original)
            Original(ASender, ACanClose);
        if (ACanClose)
            ++Asked;
        ACanClose = false;
    }
};

// The queue runs from a timer too while a menu is open: a menu's loop
// dispatches timers but has no idle time.
void RunQueueInMenu(HWND, UINT, UINT_PTR, DWORD)
{
    // The idle handler is called by hand here. The test for an open menu keeps the timer from
    // adding passes while the application has idle time of its own.
    bool done = false;
    if (OpenMenuWindow() && Application->OnIdle())
        Application->OnIdle()(nullptr, done);
}

std::string Utf8(const UnicodeString& AText) { return StringToUtf8(AText); }

// Where the commands are found, as the report names them.
std::string PathOf(const std::vector<TMenuItem*>& APath)
{
    // The result is part of the command's name, which stands in the report and is the key under
    // which Command leaves its way to skip. MenuIndex counts from 0, so a third item without a
    // caption reads "item 3 (no caption)".
    std::string path;
    for (TMenuItem* item : APath) {
        // An item without a caption (the history's) by its place.
        const std::string caption = item->Caption().empty()
                                        ? "item " + std::to_string(item->MenuIndex() + 1) + " (no caption)"
                                        : Utf8(StripHotkey(item->Caption()));
        path += (path.empty() ? "" : " > ") + caption;
    }
    return path;
}

// Holds the program, the queue and the tallies of the census. Steps are queued first and run
// later, from idle time or the menu timer, so their lambdas own what they need and look up
// windows, rows and rectangles only when they run. A step answers true when it is done and false
// to be tried again on a later pass.
class V2CensusX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!E2EInputAvailable())
            GTEST_SKIP() << "the display has no XTest";
        // The process id keeps runs at the same time apart, and whatever an earlier run left under
        // this name is cleared first.
        Folder = fs::temp_directory_path() / ("orvo2se-census-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "config");
        // The variables are set before the program's units start, so that the program finds them
        // in place from its first step.
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        // The home page goes to the opener's stand-in, which notes it.
        const fs::path opener = Folder / "opener.sh";
        // The script writes its first argument without a line break to "opened", which the test
        // reads at the end. The temporary stream is closed with the statement, so the script is
        // whole before it can be run.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (Folder / "opened").string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        setenv("ORVO_OPEN_COMMAND", opener.c_str(), 1);
        SettingsFile = StringToUtf8(EditorSettingsFileName(GetModuleFileName(0)));
        // An old settings file would carry an earlier run's choices into this one.
        fs::remove(SettingsFile);
        StartProgramUnits();
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        // With this handler an exception is noted under the command that raised it, and the census
        // can go on to the next.
        Application->SetOnException(TExceptionEvent(&Caught, &TCaughtExceptions::Caught));
        // Reached when the queue has used up its passes. The picture is taken first, while the
        // menu or window that holds things up still shows; the menu is then cancelled because it
        // runs a loop of its own, and only then is the application told to end.
        Queue.OnRanOut = [] {
            X11Screenshot("orvo2se-census-stuck");
            if (HWND menu = OpenMenuWindow())
                SendMessage(menu, WM_CANCELMODE, 0, 0);
            Application->Terminate();
        };
        Queue.Install();
        // Some minutes: the census takes about one.
        Queue.MaxPasses = 120000;
        // Every 5 milliseconds; RunQueueInMenu does nothing unless a menu is open.
        MenuTimer = SetTimer(0, 0, 5, RunQueueInMenu);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skip in SetUp as well, and without the X11 unit there
        // is nothing here to undo.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The timer and the queue go first, so that no step can run against a form being freed.
        // The form then goes before the units that it depends on are stopped.
        KillTimer(0, MenuTimer);
        Queue.Uninstall();
        Application->SetOnException({});
        Free(Main);
        Main = nullptr;
        StopUnits();
        unsetenv("ORVO_OPEN_COMMAND");
        fs::remove(SettingsFile);
        fs::remove_all(Folder);
    }

    // --- What the program holds ------------------------------------------------------

    TControl* Element() const
    {
        // Gives null when the loaded skin has no component of this name or when it is no control.
        return dynamic_cast<TControl*>(Main->Frames().Main->FindComponent(ElementName));
    }
    TControl* SelectedControl() const { return Main->Selected() ? Main->Selected()->GetControl() : nullptr; }
    // A template counts as loaded once the main frame has components and the object tree has rows;
    // looking at one of them alone could catch it half done.
    bool SkinShown() const
    {
        return Main->Frames().Main->ComponentCount() > 0 && Main->ObjectTree()->VisibleRowCount() > 0;
    }
    // The layout of every element of the three player windows: what a
    // command may change only when it marks the skin modified.
    std::string Checksum() const
    {
        // The result is plain text: name, class, bounds and visibility of each control, nested
        // ones included. A change of anything else, such as a colour or a caption, does not show
        // in it.
        std::ostringstream out;
        const TORVOSEDesktopFrames& frames = Main->Frames();
        // The list names the common base type, so the three frames may be of different classes.
        for (TORVOSECustomDesktopFrame* frame :
             std::initializer_list<TORVOSECustomDesktopFrame*>{frames.Main, frames.Tray, frames.QuickFileInfo}) {
            // A std::function, because the walk has to call itself for nested containers.
            std::function<void(TWinControl*)> walk = [&](TWinControl* AParent) {
                for (Integer i = 0; i < AParent->ControlCount(); ++i) {
                    TControl* c = AParent->Controls(i);
                    const TRect r = c->BoundsRect();
                    out << Utf8(c->Name()) << ':' << Utf8(c->ClassName()) << ':' << r.Left << ',' << r.Top << ','
                        << r.Right << ',' << r.Bottom << ':' << c->Visible() << ';';
                    if (auto* container = dynamic_cast<TWinControl*>(c))
                        walk(container);
                }
            };
            walk(frame);
        }
        return out.str();
    }
    TDialogCheckSubject Subject(const std::string& AName, std::function<void()> AOpen)
    {
        // Everything the dialog checks need to know of this program. Subject and QueueButtonsOf
        // call each other through Inspect; QueueButtonsOf ends the chain by clearing it for the
        // windows that it finds. AOpen may be empty when a window is not to be reopened.
        TDialogCheckSubject subject;
        subject.Name = AName;
        subject.Open = std::move(AOpen);
        subject.Checksum = [this] { return Checksum(); };
        subject.Describe = [](TControl* AControl, TDialogPart& APart) { Describe(AControl, APart); };
        subject.Exceptions = {{u"mmDetails", "return", "the skin details are a memo: Return starts a new line"}};
        // The one level further: the windows this window's own buttons open.
        subject.Inspect = [this, AName](TCustomForm* AForm) { QueueButtonsOf(AName, AForm); };
        return subject;
    }
    // What the Drelvo controls are, for the checks.
    static void Describe(TControl* AControl, TDialogPart& APart)
    {
        // The skin on the design desktop is the document, not the editor's texts.
        if (dynamic_cast<TORVOSECustomDesktopFrame*>(AControl)) {
            // Only this frame is marked here; returning at once keeps its class from being matched
            // below.
            APart.Skip = true;
            return;
        }
        // The texts a control shows: the windowless buttons', labels' and
        // check boxes' captions, a group box's, a status panel's; a list, a
        // combo box, a tree, a bevel or a paint box shows none of its own.
        auto shows = [&](const UnicodeString& AText) {
            if (!AText.empty())
                APart.Texts = {AText};
        };
        // Kept in a variable because its style decides too: a panel's caption counts as shown text
        // only in the status style.
        auto* panel = dynamic_cast<TDrelvoPanel*>(AControl);
        if (dynamic_cast<TDrelvoCustomButton*>(AControl) || dynamic_cast<TDrelvoLabel*>(AControl) ||
            dynamic_cast<TDrelvoGroupBox*>(AControl) || (panel && panel->Style() == spsStatus))
            shows(AControl->Caption());
        // Asked before TDrelvoButton, so that this class gets its own rules for picture and kind.
        if (auto* colour = dynamic_cast<TDrelvoButtonEx*>(AControl)) {
            // The colour style shows its colour as its picture; on a tool
            // bar it is a tool button.
            auto* bar = dynamic_cast<TDrelvoPanel*>(AControl->Parent());
            APart.Kind = bar && bar->Style() == spsToolBar ? TDialogPartKind::ToolButton : TDialogPartKind::Button;
            APart.HasPicture = colour->ExStyle() == sbeColor;
        } else if (auto* button = dynamic_cast<TDrelvoButton*>(AControl)) {
            // A picture needs both a list and an index from 0 up; either one alone draws none.
            APart.HasPicture = button->ImageList() && button->ImageIndex() >= 0;
            if (button->Style() == sbsToolBar)
                APart.Kind = TDialogPartKind::ToolButton;
            else
                APart.Kind = button->ModalResult() == mrOk ? TDialogPartKind::DefaultButton : TDialogPartKind::Button;
        } else if (auto* label = dynamic_cast<TDrelvoLabel*>(AControl); label && !label->Name().empty()) {
            APart.Kind = TDialogPartKind::Label;
            // One line of text, as it draws.
            if (!label->WordWrap() && !label->Caption().empty()) {
                // The text is measured on a scratch bitmap in the label's own font, which gives
                // the room it needs and not the room it has. Wrapped text is left out, since its
                // height depends on the width.
                TBitmap measure;
                measure.Canvas()->Font()->Assign(label->Font());
                APart.TextSize = measure.Canvas()->TextExtent(label->Caption());
            }
        } else if (dynamic_cast<TDrelvoSpin*>(AControl))
            APart.Kind = TDialogPartKind::Edit;
    }

    // --- Running a command ------------------------------------------------------------

    // The steps of a command: its input, then the window it opened checked
    // (reopened through AReopen for the key checks), else the document's
    // change held to the modified flag.
    void Command(const std::string& AName, const void* AKey,
                 std::vector<std::pair<std::string, TDialogCheckQueue::TStep>> AInput, std::function<void()> AReopen)
    {
        // What the steps of one command share. They run long after Command has returned, so each
        // holds the shared pointer, as does the entry in Skips.
        struct TRun {
            // The forms already shown before the command; a window is the command's own if it is
            // not among them.
            std::vector<TCustomForm*> Before;
            std::string Checksum;
            bool Modified = false;
            size_t Exceptions = 0;
            Integer Waits = 0;
            // Both flags end the input early, but Skipped ends the whole command, while Opened
            // still lets the window be checked.
            bool Skipped = false;
            bool Opened = false;
        };
        auto run = std::make_shared<TRun>();
        // The snapshot is taken when the command's turn comes and not when it is queued, since the
        // commands before it change the skin, the open forms and the messages.
        Queue.Then(AName + ": before", [this, run] {
            run->Before = DialogShownForms();
            run->Checksum = Checksum();
            run->Modified = Main->Modified();
            run->Exceptions = Caught.Messages.size();
            return true;
        });
        // Each input step is wrapped, so the remaining ones pass at once after a skip or an early
        // window and the queue reaches "after" without further clicks.
        for (auto& [name, step] : AInput)
            Queue.Then(AName + ": " + name, [AName, run, step = std::move(step)] {
                if (run->Skipped || run->Opened)
                    return true;
                // The step goes first and a window is looked for only when it is not done, so a
                // click that did its work is not reported as a window that came too early.
                if (step())
                    return true;
                // A window that opened while the input waits: the input
                // stops there, and the window is checked.
                if (TCustomForm* form = DialogNewForm(run->Before)) {
                    run->Opened = true;
                    std::cout << AName << ": " << Utf8(form->Name().empty() ? form->ClassName() : form->Name())
                              << " opened before the command's click\n";
                    X11Screenshot("orvo2se-census-early-window");
                    // An open menu has its own loop and would stand in the way of the checks, so
                    // it is cancelled before the window is handled.
                    if (HWND menu = OpenMenuWindow())
                        SendMessage(menu, WM_CANCELMODE, 0, 0);
                    return true;
                }
                return false;
            });
        Queue.Then(AName + ": after", [this, AName, AKey, AReopen, run] {
            if (run->Skipped)
                return true;
            // Only a command that was not skipped is entered, so one that was disabled or hidden
            // with the custom skin gets another try with the all-in-one skin.
            Reached.insert(AKey);
            if (TCustomForm* form = DialogNewForm(run->Before)) {
                ++Commands;
                TDialogCheckSubject subject = Subject(AName, AReopen);
                // The window is checked as it stands first; the checks queued here follow this
                // step.
                QueueShownWindowChecks(Queue, subject, Report, form);
                // The key checks open the window anew, so they need AReopen. They are left out for
                // a window that came before the input was finished.
                if (AReopen && !run->Opened)
                    QueueDialogKeyChecks(Queue, subject, Report);
                // Queued behind the checks, so an exception raised while the window is used or
                // closed is still put to this command.
                Queue.Then(AName + ": done", [this, AName, run] {
                    ExpectNoException(AName, run->Exceptions);
                    return true;
                });
                return true;
            }
            // With WindowWaits at 40, passes 1 to 39 answer false and wait on; at the 40th the
            // command is taken to open no window.
            if (++run->Waits < WindowWaits)
                return false;
            ++Commands;
            ExpectNoException(AName, run->Exceptions);
            // Either the layout text is what it was, or the skin must be marked modified.
            EXPECT_TRUE(Checksum() == run->Checksum || Main->Modified())
                << AName << " changed the skin without marking it modified";
            return true;
        });
        // Left under the name at queueing time, because the input steps learn only when they run
        // that an item is hidden or disabled.
        Skips[AName] = [run] { run->Skipped = true; };
    }
    void ExpectNoException(const std::string& AName, size_t ABefore)
    {
        // Messages before ABefore belong to earlier commands: with two there at the start and
        // three now, only the one at index 2 is reported. The failure is not fatal, so the census
        // continues.
        for (size_t i = ABefore; i < Caught.Messages.size(); ++i)
            ADD_FAILURE() << AName << ": an exception reached the application: " << Caught.Messages[i];
    }
    void Skip(const std::string& AName, const std::string& AWhy)
    {
        // The reason is noted for the final report first; the command's flag is then set if one is
        // registered under this name.
        Skipped.push_back(AName + ": " + AWhy);
        if (auto it = Skips.find(AName); it != Skips.end())
            it->second();
    }

    // --- Input -----------------------------------------------------------------------

    static TDialogCheckQueue::TStep ClickAt(std::function<TPoint()> APoint, bool ARight = false)
    {
        // The point is asked for again at each try. A negative coordinate, as Nowhere stands for,
        // means the target is not there yet, and the step answers false without touching the
        // pointer.
        return [APoint, ARight] {
            const TPoint p = APoint();
            if (p.X < 0 || p.Y < 0)
                return false;
            // The pointer is moved before the button goes down, since the press lands wherever the
            // pointer is.
            E2EPointerMoveTo(p.X, p.Y);
            if (ARight) {
                E2EPointerRightButton(true);
                E2EPointerRightButton(false);
            } else {
                E2EPointerButton(true);
                E2EPointerButton(false);
            }
            return true;
        };
    }
    // The selection kept when the item is enabled with it (a clone that
    // Make Clone selected, for Remove Clone); else the census's element,
    // chosen by a click on its row of the tree.
    void SelectInput(std::vector<std::pair<std::string, TDialogCheckQueue::TStep>>& AInput, TMenuItem* AItem)
    {
        // Shared by both steps, so the wait below is for the same control that the click was meant
        // for.
        auto target = std::make_shared<TControl*>();
        auto row = [this, target] {
            TORVOSEObjectTree* tree = Main->ObjectTree();
            // The node is looked up at each try, as the tree may have been rebuilt since the step
            // was queued.
            TORVOVirtualTreeViewNode* node = tree->FindNode(*target);
            if (!node)
                return Nowhere;
            // Comes before Rect is asked, because bringing a row into view can move it. With a top
            // of 100 and a bottom of 120 the click goes to height 110.
            tree->MakeVisible(node);
            const TRect r = node->Rect();
            return tree->ClientToScreen({r.Left + 40, (r.Top + r.Bottom) / 2});
        };
        AInput.push_back({"select", [this, AItem, target, click = ClickAt(row)] {
                              // The target is chosen once, at the first try that finds one, so a
                              // selection that changes between tries cannot move it.
                              if (!*target) {
                                  // InitiateAction comes before Enabled is read, so that the
                                  // item's state is up to date with the present selection.
                                  AItem->InitiateAction();
                                  *target = SelectedControl() && AItem->Enabled() ? SelectedControl() : Element();
                              }
                              // Nothing is clicked when the target is already selected.
                              return SelectedControl() == *target || click();
                          }});
        // The selection follows the click with some delay, so it is waited for in a step of its
        // own.
        AInput.push_back({"selected", [this, target] { return SelectedControl() == *target; }});
    }
    // The menu that AOpen shows, then the item at the end of APath by a
    // click (its submenu's parent rested on first); a hidden or disabled item
    // is named as skipped and the menu closed.
    void MenuInput(const std::string& AName, std::vector<std::pair<std::string, TDialogCheckQueue::TStep>>& AInput,
                   TDialogCheckQueue::TStep AOpen, TMenuItem* ARoot, std::vector<TMenuItem*> APath)
    {
        AInput.push_back({"the menu opened", std::move(AOpen)});
        auto seen = std::make_shared<int>(0);
        // The count rises only while a menu is open, so this is done on the second such pass and
        // gives the menu one more pass to settle.
        AInput.push_back({"the menu shown", [seen] { return OpenMenuWindow() && ++*seen == 2; }});
        AInput.push_back({"the item's state", [this, AName, APath] {
                              // The whole path is looked at from the top, so a hidden or disabled
                              // parent skips the items below it too.
                              for (TMenuItem* item : APath)
                                  if (!item->Visible() || !item->Enabled()) {
                                      Skip(AName, !item->Visible() ? "not shown in this state of the skin"
                                                                   : "disabled with " + SelectionName() + " selected");
                                      // Without this the menu would stay open over the next
                                      // command; the steps that are left pass at once because the
                                      // command is marked skipped.
                                      SendMessage(OpenMenuWindow(), WM_CANCELMODE, 0, 0);
                                      return true;
                                  }
                              return true;
                          }});
        TMenuItem* items = ARoot;
        // All but the last item are parents. For A > B > C the pointer rests on A, then on B, and
        // a step after each waits for a submenu; a path of one item goes straight to its click.
        for (size_t i = 0; i + 1 < APath.size(); ++i) {
            TMenuItem* parent = APath[i];
            AInput.push_back({"the pointer on " + Utf8(parent->Caption()), [items, parent] {
                                  const TPoint p = MenuItemPoint(items, parent);
                                  // The item has no place on the screen yet, so the step is tried
                                  // again.
                                  if (p.X < 0)
                                      return false;
                                  E2EPointerMoveTo(p.X, p.Y);
                                  return true;
                              }});
            AInput.push_back({"its submenu shown", [] { return OpenSubmenuWindow() != 0; }});
            items = parent;
        }
        // Decides in which window the last item is looked for: a submenu's when the path has
        // parents, else the menu itself.
        const bool sub = APath.size() > 1;
        AInput.push_back({"the item", ClickAt([items, item = APath.back(), sub] {
                              return MenuItemPoint(items, item, sub ? OpenSubmenuWindow() : OpenMenuWindow());
                          })});
        // A window that opens while this waits is noticed by the wrapper in Command.
        AInput.push_back({"the menu closed", [] { return !OpenMenuWindow(); }});
    }
    // Used in the reason for a skip, where "nothing" tells that no element was selected.
    std::string SelectionName() const { return SelectedControl() ? Utf8(SelectedControl()->Name()) : "nothing"; }

    // Every item of a menu, those of its submenus in their place.
    static void Leaves(TMenuItem* AItems, std::vector<TMenuItem*> APath, std::vector<std::vector<TMenuItem*>>& ALeaves)
    {
        // Walks depth first and drops the separators. A menu with Open and a parent Recent holding
        // a and b gives {Open}, {Recent, a} and {Recent, b}; the menu's own caption is not in the
        // paths.
        for (Integer i = 0; i < AItems->Count(); ++i) {
            TMenuItem* item = AItems->Items(i);
            if (item->IsLine())
                continue;
            // A copy for each item, so that siblings do not see each other's entries.
            std::vector<TMenuItem*> path = APath;
            path.push_back(item);
            if (item->Count() > 0)
                Leaves(item, path, ALeaves);
            else
                ALeaves.push_back(path);
        }
    }

    // --- The census ------------------------------------------------------------------

    // Each command of the bar, the tool bar, the element's menu, the tree's
    // menu and the property list, not yet run in an earlier pass.
    void QueueCommands(const std::string& APass)
    {
        // The menus are walked as they are at this moment. In the second pass Reached leaves out
        // what has run, so what remains is the commands that are new or were skipped before.
        TDockMenuBar* bar = Main->MenuBar();
        for (Integer m = 0; m < bar->MenuCount(); ++m) {
            std::vector<std::vector<TMenuItem*>> leaves;
            Leaves(bar->Menus(m)->Items(), {}, leaves);
            for (const auto& path : leaves)
                QueueMenuCommand(APass, "the menu bar > " + Utf8(bar->MenuCaption(m)), bar->Menus(m)->Items(), path,
                                 [this, m] {
                                     // The entry's place is worked out when the step runs, so it
                                     // fits the bar as it is laid out by then.
                                     const TPoint p = CenterOf(Main->MenuBar(), Main->MenuBar()->EntryRect(m));
                                     E2EPointerMoveTo(p.X, p.Y);
                                     E2EPointerButton(true);
                                     E2EPointerButton(false);
                                     return true;
                                 },
                                 false);
        }
        TDockToolBar* tools = Main->ToolBar();
        for (Integer b = 0; b < tools->ButtonCount(); ++b) {
            // A button without an action has nothing to run. The key is the action and not a menu
            // item, so a command that is on the menu bar too is run from both places.
            TCustomAction* action = tools->ButtonAction(b);
            if (!action || Reached.count(action))
                continue;
            const std::string name = APass + "the tool bar > " + Utf8(action->Caption());
            std::vector<std::pair<std::string, TDialogCheckQueue::TStep>> input;
            input.push_back({"the button", [this, name, action, b, click = ClickAt([this, b] {
                                                return CenterOf(Main->ToolBar(), Main->ToolBar()->ButtonRect(b));
                                            })] {
                                 // Asked when the step runs, since the commands before it can
                                 // enable or disable the action.
                                 if (!action->Enabled()) {
                                     Skip(name, "disabled");
                                     return true;
                                 }
                                 return click();
                             }});
            // For the key checks the window is reopened through the action itself, without the
            // pointer.
            Command(name, action, std::move(input), [action] { action->Execute(); });
        }
        std::vector<std::vector<TMenuItem*>> objectItems, treeItems;
        Leaves(Main->ObjectMenu()->Items(), {}, objectItems);
        for (const auto& path : objectItems)
            QueueMenuCommand(APass, "the element's menu", Main->ObjectMenu()->Items(), path,
                             ClickAt([this] { return SelectedControl() ? CenterOf(SelectedControl()) : Nowhere; }, true),
                             true);
        Leaves(Main->TreeMenu()->Items(), {}, treeItems);
        for (const auto& path : treeItems)
            QueueMenuCommand(APass, "the tree's menu", Main->TreeMenu()->Items(), path, ClickAt([this] {
                                 // The selection has been settled by SelectInput by the time this
                                 // runs, because the last argument asks for it.
                                 TORVOSEObjectTree* tree = Main->ObjectTree();
                                 TORVOVirtualTreeViewNode* node = tree->FindNode(SelectedControl());
                                 if (!node)
                                     return Nowhere;
                                 const TRect r = node->Rect();
                                 return tree->ClientToScreen({r.Left + 40, (r.Top + r.Bottom) / 2});
                             }, true),
                             true);
        // All rows share the list as their one key, so once one of their commands has run, the
        // next pass leaves the property list out.
        if (!Reached.count(Main->Properties()))
            QueuePropertyDialogs(APass);
    }
    void QueueMenuCommand(const std::string& APass, const std::string& AWhere, TMenuItem* ARoot,
                          const std::vector<TMenuItem*>& APath, TDialogCheckQueue::TStep AOpen, bool ASelect)
    {
        TMenuItem* item = APath.back();
        // Run in an earlier pass already.
        if (Reached.count(item))
            return;
        const std::string name = APass + AWhere + " > " + PathOf(APath);
        std::vector<std::pair<std::string, TDialogCheckQueue::TStep>> input;
        // The selection has to come before the menu opens, since the state of the items depends on
        // it.
        if (ASelect)
            SelectInput(input, item);
        MenuInput(name, input, std::move(AOpen), ARoot, APath);
        // Reopening goes through the item's own Click, so the menu does not have to be walked
        // again.
        Command(name, item, std::move(input), [item] { item->Click(); });
    }
    // The rows of the element whose values have a dialog: the "..." button
    // of the selected row, and a double click on the value.
    void QueuePropertyDialogs(const std::string& APass)
    {
        // A step of its own, because the rows exist only for the element selected when it runs;
        // the commands for them are queued from inside it.
        Queue.Then(APass + "the property list", [this, APass] {
            TORVOSEPropertyListView* list = Main->Properties();
            // The earlier commands may have left something else selected. It is set directly here,
            // as choosing by a click is covered by the menus.
            if (SelectedControl() != Element()) {
                TComPtr<IORVOSESkinObject> object;
                if (Supports(Element(), object))
                    Main->SetSelected(object.Get());
            }
            for (Integer row = 0; row < list->ItemCount(); ++row) {
                // Only rows whose values have a dialog are of interest; the others are edited in
                // place and open no window.
                TORVOSEProperty* property = list->Property(row);
                if (!property->HasDialogEditor())
                    continue;
                // The name is kept instead of the row number, since the commands run later and the
                // list may have other rows by then.
                const UnicodeString rowName = property->Name();
                auto rowOf = [this, rowName] {
                    TORVOSEPropertyListView* l = Main->Properties();
                    for (Integer r = 0; r < l->ItemCount(); ++r)
                        if (l->Property(r)->Name() == rowName)
                            return r;
                    // Typed as Integer so that both returns of the lambda have the same type.
                    return Integer(-1);
                };
                auto reopen = [this, rowOf] {
                    if (TORVOSEProperty* p = Main->Properties()->Property(rowOf()))
                        Main->Properties()->EditProperty(p);
                };
                const std::string name = APass + "the property list > " + Utf8(rowName);
                std::vector<std::pair<std::string, TDialogCheckQueue::TStep>> button;
                // A click in the first column selects the row, which has to happen before its
                // button can be clicked.
                button.push_back({"its row", ClickAt([this, rowOf] {
                                      TORVOSEPropertyListView* l = Main->Properties();
                                      const Integer r = rowOf();
                                      return r < 0 ? Nowhere : CenterOf(l, l->ViewInfo()->GetCellRect(r, l->Columns()->Items(0)));
                                  })});
                button.push_back({"its \"...\"", ClickAt([this, rowOf] {
                                      // The button belongs to the selected row, so the click waits
                                      // until the list has moved to this row and the button has a
                                      // size.
                                      TORVOSEPropertyListView* l = Main->Properties();
                                      const TRect r = l->DialogButtonRect();
                                      return l->ItemIndex() != rowOf() || IsEmptyRect(r) ? Nowhere : CenterOf(l, r);
                                  })});
                Command(name + " \"...\"", list, std::move(button), reopen);
                std::vector<std::pair<std::string, TDialogCheckQueue::TStep>> twice;
                twice.push_back({"a double click on its value", [this, rowOf] {
                                     TORVOSEPropertyListView* l = Main->Properties();
                                     const Integer r = rowOf();
                                     if (r < 0)
                                         return false;
                                     // Column 1 holds the value. The point is 8 pixels in from the
                                     // cell's left edge and halfway down.
                                     const TRect cell = l->ViewInfo()->GetCellRect(r, l->Columns()->Items(1));
                                     const TPoint p = l->ClientToScreen({cell.Left + 8, (cell.Top + cell.Bottom) / 2});
                                     E2EPointerMoveTo(p.X, p.Y);
                                     // Both clicks go out in one step with no move between them,
                                     // so that they count as a double click.
                                     for (int i = 0; i < 2; ++i) {
                                         E2EPointerButton(true);
                                         E2EPointerButton(false);
                                     }
                                     return true;
                                 }});
                // No way to reopen is given, so the key checks are not run a second time for the
                // dialog that the "..." command has been through.
                Command(name + " double click", list, std::move(twice), {});
            }
            return true;
        });
    }
    // The buttons of a window that a command opened, each clicked as a hand
    // would: a window it opens in turn is checked and closed with Escape.
    void QueueButtonsOf(const std::string& AName, TCustomForm* AForm)
    {
        // The buttons are collected before anything is clicked, so the list is that of the window
        // as it first showed.
        std::vector<TDrelvoButton*> buttons;
        std::function<void(TWinControl*)> collect = [&](TWinControl* AParent) {
            for (Integer i = 0; i < AParent->ControlCount(); ++i) {
                TControl* c = AParent->Controls(i);
                // A hidden container is passed over with all that it holds.
                if (!c->Visible())
                    continue;
                // A button with a modal result would close the window under check, so only those
                // with mrNone are clicked.
                if (auto* button = dynamic_cast<TDrelvoButton*>(c); button && button->Enabled() &&
                                                                  button->ModalResult() == mrNone)
                    buttons.push_back(button);
                if (auto* container = dynamic_cast<TWinControl*>(c))
                    collect(container);
            }
        };
        collect(AForm);
        for (TDrelvoButton* button : buttons) {
            const std::string name = AName + " > " + Utf8(button->Name());
            // Shared by the two steps below, which run after this function has returned.
            auto before = std::make_shared<std::vector<TCustomForm*>>();
            auto waits = std::make_shared<Integer>(0);
            // The forms are noted just before the click. The button's own window is among them, so
            // only a window on top of it counts as new.
            Queue.Then(name + ": click", [before, button] {
                *before = DialogShownForms();
                const TPoint p = CenterOf(button);
                E2EPointerMoveTo(p.X, p.Y);
                E2EPointerButton(true);
                E2EPointerButton(false);
                return true;
            });
            // Waits for a window. None after 40 passes is no failure, as a button may simply do
            // its work in place.
            Queue.Then(name + ": its window", [this, name, before, waits] {
                if (TCustomForm* form = DialogNewForm(*before)) {
                    // The empty opener means that this window is not reopened for key checks.
                    TDialogCheckSubject subject = Subject(name, {});
                    subject.Inspect = {}; // one level only
                    QueueShownWindowChecks(Queue, subject, Report, form);
                    return true;
                }
                return ++*waits >= WindowWaits;
            });
        }
    }

    fs::path Folder;
    std::string SettingsFile;
    // Its steps hold this fixture's address, so TearDown uninstalls it before the form goes.
    TDialogCheckQueue Queue;
    UINT_PTR MenuTimer = 0;
    TCaughtExceptions Caught;
    TCloseStandIn CloseStandIn;
    // Shared with the queued checks, which fill it in as they run; its counts are printed at the
    // end.
    std::shared_ptr<TDialogCheckReport> Report = std::make_shared<TDialogCheckReport>();
    // What has run: menu items, tool bar actions and the property list, by address. The addresses
    // are only compared and not followed.
    std::set<const void*> Reached;
    // How to skip a command, by its full name with the pass in front.
    std::map<std::string, std::function<void()>> Skips;
    std::vector<std::string> Skipped;
    // Counts commands that ran to their end, with a window or without; skipped ones are not in it.
    Integer Commands = 0;
    // Set by CreateForm in the test and freed in TearDown; the steps read it when they run.
    TORVOSEMainForm* Main = nullptr;
};

TEST_F(V2CensusX11Test, EveryCommandAndEveryWindowItOpens)
{
    // The steps added here are the frame of the census and run only inside Application->Run; the
    // commands themselves are queued from within them.
    Queue.Add("the mode dialog's Ok", ClickAt([] {
        auto* mode = Shown<TORVOSEModeForm>();
        return mode ? CenterOf(mode->OkButton()) : Nowhere;
    }));
    Queue.Add("the template shown", [this] {
        // The dialog can still be there after the first click, so the click is repeated on each
        // pass until it has gone.
        if (auto* mode = Shown<TORVOSEModeForm>()) {
            const TPoint p = CenterOf(mode->OkButton());
            E2EPointerMoveTo(p.X, p.Y);
            E2EPointerButton(true);
            E2EPointerButton(false);
            return false;
        }
        if (!SkinShown())
            return false;
        CloseStandIn.Original = Main->OnCloseQuery();
        Main->SetOnCloseQuery(TCloseQueryEvent(&CloseStandIn, &TCloseStandIn::CloseQuery));
        CheckMenuTexts(Main->ObjectMenu()->Items(), "the element's menu", Subject("the main window", {}), *Report);
        return true;
    });
    // Queued from a step because the menus, the tree and the property rows are complete only once
    // the skin is shown.
    Queue.Add("the custom skin's commands", [this] {
        QueueCommands("");
        return true;
    });
    // The all-in-one skin shows commands of its own.
    Queue.Add("the all-in-one template", [this] {
        // The argument asks for the all-in-one kind of skin.
        Main->NewSkin(true);
        if (!SkinShown())
            return false;
        // The main window's own texts, its all-in-one warning among them.
        CheckDialogTexts(Main, Subject("the main window", {}), *Report);
        return true;
    });
    // The prefix keeps this pass's names apart from those of the first, in the report and in
    // Skips.
    Queue.Add("the all-in-one skin's commands", [this] {
        QueueCommands("all-in-one: ");
        return true;
    });
    Queue.Add("the end", [this] {
        Main->SetOnCloseQuery(CloseStandIn.Original);
        Application->Terminate();
        return true;
    });
    // CreateForm fills Main before the loop starts. Run returns once "the end", or the handler for
    // a stuck queue, has called Terminate.
    Application->CreateForm(Main);
    Application->Run();

    // The current step's name tells where a stuck run stopped.
    EXPECT_FALSE(Queue.RanOut) << "stuck at \"" << Queue.Current() << "\"";
    EXPECT_TRUE(Caught.Messages.empty());
    EXPECT_GE(CloseStandIn.Asked, 1) << "Exit asks the window to close";
    std::string opened;
    // Reads one word. If the opener was not called there is no file, the string stays empty and
    // the comparison fails.
    std::ifstream(Folder / "opened") >> opened;
    EXPECT_EQ(opened, "https://orvo.example/skins") << "the home page reached the opener";
    std::cout << "ORVO2SE census: " << Commands << " commands run, " << Report->Windows << " windows checked, "
              << Skipped.size() << " skipped\n";
    // Skipped commands do not fail the test; they are listed so that a reader can see what was not
    // covered and why.
    for (const std::string& skip : Skipped)
        std::cout << "  skipped " << skip << "\n";
    for (const std::string& excepted : Report->Excepted)
        std::cout << "  excepted " << excepted << "\n";
}

} // namespace
} // namespace v2
