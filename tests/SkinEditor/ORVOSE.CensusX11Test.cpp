// ORVOSE's census: with a template project open, every command of the main
// menu, the tool bar and the context menus of the design desktop and the
// structure tree, found in the program's own lists as it runs, is clicked as
// a designer clicks it (the menu entry, then the item; the tool button; a
// control picked in the tree first for the context menus). After each the
// program still runs, no exception reached the application and the document
// changed only through an editing command. Every window a command opens, the
// windows its own buttons open and the inspector rows' "..." dialogs are held
// to the dialog checks (tests/support/DialogChecks.h) and closed with Escape.
// Each part is a test of its own, run by ctest as SkinEditorCensusMenuBarX11,
// SkinEditorCensusToolBarX11, SkinEditorCensusContextMenusX11 and
// SkinEditorCensusInspectorX11. By hand (one command line):
//   ORVO_BACKEND=x11 DISPLAY=:99 test_SkinEditor --gtest_filter='ORVOSECensusX11Test.*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Dialogs.Data.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/dock/DockBars.h"
#include "platform/os/Clock.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/DialogChecks.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/TestData.h"
#include "tests/support/X11TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr TPoint NoPoint{-1, -1};
// Idle passes a command has to open its window, else it opened none.
constexpr Integer WindowWaits = 60;

TPoint ScreenCentre(TControl* AControl, const TRect& R)
{
    return AControl->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

void Click(const TPoint& P, bool ARight = false)
{
    E2EPointerMoveTo(P.X, P.Y);
    if (ARight) {
        E2EPointerRightButton(true);
        E2EPointerRightButton(false);
    } else {
        E2EPointerButton(true);
        E2EPointerButton(false);
    }
}

std::string ShotName(const std::string& AName)
{
    std::string shot = "orvose-census-" + AName;
    for (char& c : shot)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    return shot;
}

// What ORVOSE's own classes are to the checks.
void CensusDescribe(TControl* AControl, TDialogPart& APart)
{
    // The skin's forms are the document, and the desktop's tabs name them;
    // the bars' commands are checked as commands.
    if (dynamic_cast<TORVOSEDesignDesktop*>(AControl) || dynamic_cast<TORVOSEDesktopTabs*>(AControl) ||
        dynamic_cast<TDockToolBar*>(AControl) || dynamic_cast<TDockMenuBar*>(AControl)) {
        APart.Skip = true;
        return;
    }
    if (auto* label = dynamic_cast<TNUXLabel*>(AControl)) {
        APart.Kind = TDialogPartKind::Label;
        APart.Texts = {label->Caption()};
        if (!label->Caption().empty())
            APart.TextSize = {label->TextRect().Width(), label->TextRect().Height()};
    } else if (auto* button = dynamic_cast<TNUXButton*>(AControl)) {
        APart.Kind = button->Default() ? TDialogPartKind::DefaultButton : TDialogPartKind::Button;
        APart.HasPicture = !button->Glyph()->Empty() || (button->Images() && button->ImageIndex() >= 0);
        APart.Texts.clear();
        if (!button->Caption().empty())
            APart.Texts = {button->Caption()};
    } else if (dynamic_cast<TNUXCustomButton*>(AControl)) {
        APart.Kind = TDialogPartKind::Button; // a check or radio box
        APart.Texts = {AControl->Caption()};
    } else if (auto* tabs = dynamic_cast<TNUXTabControl*>(AControl)) {
        APart.Kind = TDialogPartKind::Tab;
        APart.Texts.clear();
        for (Integer i = 0; i < tabs->Tabs()->Count(); ++i)
            if (tabs->Tabs()->Items(i)->Visible())
                APart.Texts.push_back(tabs->Tabs()->Items(i)->Caption());
    } else if (auto* page = dynamic_cast<TNUXPageControlPage*>(AControl)) {
        APart.Kind = TDialogPartKind::Tab;
        APart.Texts = {page->Caption()};
    } else if (dynamic_cast<TNUXCustomEdit*>(AControl)) {
        APart.Kind = TDialogPartKind::Edit;
        APart.Texts.clear();
    } else if (dynamic_cast<TNUXCustomTreeList*>(AControl)) {
        APart.Texts.clear(); // rows, not captions
        APart.ChildrenScroll = true;
    }
}

// The document: the bytes of every file the project would save now.
std::string CensusChecksum(TORVOSEMainForm* AMain)
{
    if (!AMain || !AMain->ProjectManager()->Loaded())
        return {};
    TPYXObjectPtr<TPYXSkin> skin(AMain->ProjectManager()->CreateSkinSnapshot(false));
    std::string sum;
    for (Integer i = 0; i < skin->Files()->Count(); ++i) {
        TPYXSkinFile* file = skin->Files()->GetItem(i);
        const std::string_view bytes(static_cast<const char*>(file->Data()->Memory()), size_t(file->Size()));
        sum += StringToUtf8(file->Name()) + ":" + std::to_string(std::hash<std::string_view>{}(bytes)) + ";";
    }
    return sum;
}

// A modal window on the screen (one whose loop is ending is hidden).
bool ModalOnScreen()
{
    for (TCustomForm* form : DialogShownForms())
        if (form->FormState().Contains(fsModal))
            return true;
    return false;
}

// A window shown now that was not before, the skin's own scenes aside:
// they are the document. A form placed in another (an options page) is a
// part of that window.
TCustomForm* NewWindow(const std::vector<TCustomForm*>& ABefore)
{
    for (TCustomForm* form : DialogShownForms())
        if (!dynamic_cast<TPYXForm*>(form) && !form->Parent() &&
            std::find(ABefore.begin(), ABefore.end(), form) == ABefore.end())
            return form;
    return nullptr;
}

// Where a command is: a menu bar entry, a tool bar button or the context
// menu of one of the main window's controls, then the items down to it.
struct TCommand {
    std::string Name;
    enum { MenuBar, ToolBar, Context } Where = MenuBar;
    Integer Index = 0;              // the entry's or the button's
    TControl* Owner = nullptr;      // the context menu's control
    // From the menu's top level down. A menu's opening may make its items
    // anew, so a step finds its item again by caption (ItemAt).
    std::vector<TMenuItem*> Path;
    std::vector<UnicodeString> Captions;
    TBasicAction* Action = nullptr; // the leaf's or the button's
};

class ORVOSECensusX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!E2EInputAvailable())
            GTEST_SKIP() << "the display has no XTest";
        Folder = fs::temp_directory_path() / ("orvose-census-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "program" / "Langs");
        fs::copy_file(fs::path(SourceFolder()) / "programs/Langs/English.lng", Folder / "program/Langs/English.lng");
        fs::create_directories(Folder / "tmp");
        fs::create_directories(Folder / "builds");
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        setenv("TMPDIR", (Folder / "tmp").c_str(), 1);
        // Folders and help files go to the opener's stand-in, which notes them.
        const fs::path opener = Folder / "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (Folder / "opened").string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        setenv("ORVO_OPEN_COMMAND", opener.c_str(), 1);
        SetCoreProgramFolder(Utf8ToString((Folder / "program").string()));
        SavedFormats = DefaultFormatSettings();
        StartUnits({&X11Unit});
        StartORVOSEProgramUnits();
        Runtime = std::make_unique<TORVOSEProgramRuntime>();
        TORVOSEHelper::ConfigureSkinEngine();
        Application->Initialize();
        dmDialogsData = New<TdmDialogsData>(Application);
        Application->SetOnException(TExceptionEvent(this, &ORVOSECensusX11Test::Raised));
        Queue.OnRanOut = [] {
            X11Screenshot("orvose-census-stuck");
            Application->Terminate();
        };
        Queue.Install();
        FilesHere = Listing();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        E2EReleaseHeld();
        Queue.Uninstall();
        Application->SetOnException({});
        FreeAndNil(Main);
        SetORVOSEStartupFile({});
        Runtime.reset();
        StopUnits();
        CoreConfigFinalize();
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
        DefaultFormatSettings() = SavedFormats;
        unsetenv("TMPDIR");
        unsetenv("ORVO_OPEN_COMMAND");
        fs::remove_all(Folder);
    }
    void Raised(TObject*, Exception& E) { Exceptions.push_back(StringToUtf8(E.Message())); }

    static std::set<fs::path> Listing()
    {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            names.insert(entry.path());
        return names;
    }
    std::string Opened() const
    {
        std::ifstream in(Folder / "opened");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The program with the first template open and saved in the test's
    // folder, then AQueue's steps, then the report.
    void RunCensus(const std::string& APart, std::function<void()> AQueue)
    {
        const fs::path player = Folder / "player.sh";
        std::ofstream(player) << "#!/bin/sh\nexit 0\n";
        fs::permissions(player, fs::perms::owner_all);
        CoreConfigFile()->WriteString(u"SkinEditor", u"PlayerFileName", Utf8ToString(player.string()));
        CoreConfigFile()->WriteString(u"SkinEditor", u"BuildOutputPath", Utf8ToString((Folder / "builds").string()));
        CoreConfigFile()->WriteString(u"SkinEditor", u"Language", u"English.lng");
        Project = Folder / "Census.ovk4proj";
        Queue.Add("the window", [this] {
            if (auto* dialog = dynamic_cast<TNUXLanguageDialog*>(Screen->ActiveForm()); dialog && dialog->Visible()) {
                dialog->SetModalResult(mrOk);
                return false;
            }
            return Main && Main->Visible() && Main->ProjectManager()->Loaded() && Main->DesignDesktop->CurrentForm();
        });
        Queue.Add("a template project", [this] {
            EXPECT_GT(Main->miTemplates->Count(), 0);
            Main->miTemplates->Items(0)->Click();
            Main->ProjectManager()->Save(Utf8ToString(Project.string()));
            Template = CensusChecksum(Main);
            // A control of the edited form that the designer sees on the
            // desktop, to pick there too, as the structure tree lists it.
            Main->tvStructure->RootNode()->ExpandCollapseChildren(true, true);
            Main->tvStructure->RootNode()->ForEach(
                [this](TNUXTreeListNode* ANode) {
                    auto* control = dynamic_cast<TPYXControl*>(static_cast<TObject*>(ANode->Data()));
                    if (TargetName.empty() && control && control->GetRealVisible() && control->Width() > 10 &&
                        control->Height() > 10)
                        TargetName = control->Name();
                },
                true);
            EXPECT_FALSE(TargetName.empty()) << "the template's form shows no control";
            return true;
        });
        Queue.Add(APart, [AQueue] {
            AQueue();
            return true;
        });
        Application->CreateForm(Main);
        Application->Run();
        Application->SetOnException({});
        std::printf("[ census    ] ORVOSE %s: %d commands, %d inspector rows, %d reached, %d windows checked\n",
                    APart.c_str(), int(Queued), int(Rows), int(Reached), int(Report->Windows));
        for (const std::string& s : Skips)
            std::printf("[ skipped   ] %s\n", s.c_str());
        for (const std::string& e : Report->Excepted)
            std::printf("[ excepted  ] %s\n", e.c_str());
        EXPECT_FALSE(Queue.RanOut) << "stuck at \"" << Queue.Current() << "\"";
        EXPECT_TRUE(Queue.Empty()) << "the loop ended at \"" << Queue.Current() << "\"";
        EXPECT_EQ(Listing(), FilesHere) << "a command wrote where the test runs";
        for (const std::string& e : Exceptions)
            ADD_FAILURE() << "an exception reached the application: " << e;
    }
    // The end of a part: the designer leaves through File > Exit.
    void QueueExit()
    {
        if (Commands.empty())
            FindCommands();
        for (const TCommand& command : Commands)
            if (command.Action == Main->acExit) {
                // Its click closes the window and ends the loop: nothing after it.
                Queue.Add(command.Name, [this, command] {
                    QueueReady(command.Name);
                    QueueOpenAndClick(command, std::make_shared<bool>(false));
                    return true;
                });
                return;
            }
        ADD_FAILURE() << "no Exit command in the menus";
        Queue.Add("the end", [] {
            Application->Terminate();
            return true;
        });
    }

    TDialogCheckSubject Subject(const std::string& AName)
    {
        TDialogCheckSubject subject;
        subject.Name = AName;
        subject.Checksum = [this] { return CensusChecksum(Main); };
        subject.Describe = CensusDescribe;
        return subject;
    }

    // --- Finding the commands --------------------------------------------------------

    TDockToolBar* ToolBar() const
    {
        for (Integer i = 0; i < Main->ComponentCount(); ++i)
            if (auto* bar = dynamic_cast<TDockToolBar*>(Main->Components(i)))
                return bar;
        return nullptr;
    }
    void AddItems(TCommand ACommand, TMenuItem* AItems)
    {
        for (Integer i = 0; i < AItems->Count(); ++i) {
            TMenuItem* item = AItems->Items(i);
            if (!item->Visible() || item->IsLine())
                continue;
            TCommand command = ACommand;
            command.Path.push_back(item);
            command.Captions.push_back(item->Caption());
            command.Name += " > " + StringToUtf8(StripHotkey(item->Caption()));
            if (item->Count() > 0) {
                AddItems(command, item);
            } else {
                command.Action = item->Action();
                Commands.push_back(command);
            }
        }
    }
    // The menus filled as their opening fills them.
    void FindCommands()
    {
        Commands.clear();
        TDockMenuBar* bar = Main->MenuBar();
        for (Integer e = 0; e < bar->MenuCount(); ++e) {
            TPopupMenu* menu = bar->Menus(e);
            if (menu->OnPopup())
                menu->OnPopup()(menu);
            TCommand command;
            command.Name = "menu " + StringToUtf8(StripHotkey(bar->MenuCaption(e)));
            command.Index = e;
            AddItems(command, menu->Items());
        }
        TDockToolBar* tools = ToolBar();
        for (Integer b = 0; tools && b < tools->ButtonCount(); ++b)
            if (TCustomAction* action = tools->ButtonAction(b)) {
                TCommand command;
                command.Name = "tool button " + StringToUtf8(StripHotkey(action->Caption()));
                command.Where = TCommand::ToolBar;
                command.Index = b;
                command.Action = action;
                Commands.push_back(command);
            }
        for (TControl* owner : std::initializer_list<TControl*>{Main->DesignDesktop, Main->tvStructure, Main->tvObjectInspector}) {
            TPopupMenu* menu = owner->PopupMenu();
            // The items its opening shows for the control the commands act on.
            if (TComponent* target = Target())
                Main->SetSelectedObject(target);
            if (!menu) {
                Skips.push_back(StringToUtf8(owner->Name()) + ": has no context menu");
                continue;
            }
            if (menu->OnPopup())
                menu->OnPopup()(menu);
            TCommand command;
            command.Name = "context menu of " + StringToUtf8(owner->Name());
            command.Where = TCommand::Context;
            command.Owner = owner;
            AddItems(command, menu->Items());
        }
    }
    void QueueCommands(std::function<bool(const TCommand&)> AWhich)
    {
        FindCommands();
        // ORVO_CENSUS_ONLY set: the commands whose name holds that text, to look into one.
        const char* only = std::getenv("ORVO_CENSUS_ONLY");
        for (const TCommand& command : Commands) {
            if (!AWhich(command) || command.Action == Main->acExit)
                continue;
            if (only && command.Name.find(only) == std::string::npos)
                continue;
            ++Queued;
            QueueCommand(command);
        }
    }

    // --- The selection ----------------------------------------------------------------

    TNUXTreeListNode* TargetNode() const
    {
        TNUXTreeListNode* node = nullptr;
        Main->tvStructure->RootNode()->ForEach(
            [&](TNUXTreeListNode* ANode) {
                auto* control = dynamic_cast<TPYXControl*>(static_cast<TObject*>(ANode->Data()));
                if (!node && control && control->Name() == TargetName)
                    node = ANode;
            },
            true);
        if (node) {
            for (TNUXTreeListNode* parent = node->Parent(); parent; parent = parent->Parent())
                parent->SetExpanded(true);
            Main->tvStructure->MakeVisible(node);
        }
        return node;
    }
    TComponent* Target() const
    {
        TNUXTreeListNode* node = TargetNode();
        return node ? dynamic_cast<TComponent*>(static_cast<TObject*>(node->Data())) : nullptr;
    }
    TPoint NodePoint(TNUXTreeListNode* ANode) const
    {
        TNUXTreeListSubClassBaseContentCell* cell =
            ANode ? Main->tvStructure->SubClass()->ViewInfo()->Content()->FindCell(ANode) : nullptr;
        return cell ? ScreenCentre(Main->tvStructure, cell->Bounds()) : NoPoint;
    }
    // The selected control on the desktop: the middle of its frame.
    TPoint SelectionOnDesktop() const
    {
        TORVOSEDesignDesktopSelection* selection = Main->DesignDesktop->Selection();
        if (!selection || !selection->Visible() || Main->SelectedObject() != Target())
            return NoPoint;
        return ScreenCentre(selection, selection->ClientRect());
    }

    // A window closed may leave no window active: the designer clicks on
    // the main window's empty menu bar to go on.
    bool MainActive(Integer& AWaits)
    {
        if (GetActiveWindow() == Main->Handle())
            return true;
        if (++AWaits % 50 == 0 && !ModalOnScreen() && !TNUXMenuController::ActiveMenu()) {
            TDockMenuBar* bar = Main->MenuBar();
            Click(bar->ClientToScreen({bar->Width() - 20, bar->Height() / 2}));
        }
        return false;
    }

    // The state each command starts from: the template as it was saved, the
    // target picked by a click on its tree node.
    void QueueReady(const std::string& AName)
    {
        Queue.Then(AName + ": ready", [this, AName, waits = std::make_shared<Integer>()] {
            const bool covered = ModalOnScreen() || TNUXMenuController::ActiveMenu();
            if (covered || !MainActive(*waits)) {
                if (covered && ++*waits == 300) {
                    ADD_FAILURE() << AName << ": a window or menu left open before it";
                    CloseMenus();
                    for (TCustomForm* form : DialogShownForms())
                        if (form != Main && !dynamic_cast<TPYXForm*>(form))
                            form->FormState().Contains(fsModal) ? form->SetModalResult(mrCancel) : form->Close();
                }
                return false;
            }
            if (CensusChecksum(Main) != Template || Main->ProjectManager()->Modified() ||
                Main->ProjectManager()->FileName() != Utf8ToString(Project.string())) {
                Reload();
                return false;
            }
            return true;
        });
        Queue.Then(AName + ": select", [this, AName, tries = std::make_shared<Integer>()] {
            if (Target() && Main->SelectedObject() == Target())
                return true;
            if (++*tries > 80) {
                ADD_FAILURE() << AName << ": a click on the tree node does not select it";
                Main->SetSelectedObject(Target());
                return true;
            }
            const TPoint p = NodePoint(TargetNode());
            // One click, then time for it: two would be a double click,
            // which opens the node's editor.
            if (p.X < 0 || *tries % 25 != 1)
                return false;
            Click(p);
            LastSelectClick = GetTickCount();
            return false; // until the selection follows
        });
    }
    // The saved template as a designer opens it again.
    void Reload()
    {
        Main->ProjectManager()->Load(Utf8ToString(Project.string()));
        ++Reloads;
    }

    // --- Running a command ------------------------------------------------------------

    static TNUXMenuCustomBar* Level(TPopupMenu* AMenu, size_t ADepth)
    {
        auto* popup = dynamic_cast<TNUXPopupMenu*>(AMenu);
        TNUXMenuCustomBar* window = popup ? popup->PopupWindow() : nullptr;
        for (size_t d = 0; window && d < ADepth; ++d)
            window = window->ChildMenu();
        return window && window->HandleAllocated() && IsWindowVisible(window->Handle()) ? window : nullptr;
    }
    static TNUXMenuItemControl* ItemControl(TNUXMenuCustomBar* AWindow, TMenuItem* AItem)
    {
        for (Integer i = 0; AWindow && i < AWindow->ControlCount(); ++i)
            if (auto* control = dynamic_cast<TNUXMenuItemControl*>(AWindow->Controls(i)))
                if (control->MenuItem() == AItem && control->Visible())
                    return control;
        return nullptr;
    }
    TPopupMenu* MenuOf(const TCommand& ACommand) const
    {
        return ACommand.Where == TCommand::MenuBar ? Main->MenuBar()->Menus(ACommand.Index) : ACommand.Owner->PopupMenu();
    }
    // The command's item at ADepth as its menu holds it now; nil when gone.
    TMenuItem* ItemAt(const TCommand& ACommand, size_t ADepth) const
    {
        TMenuItem* item = MenuOf(ACommand)->Items();
        for (size_t d = 0; d <= ADepth && item; ++d) {
            TMenuItem* parent = item;
            item = nullptr;
            for (Integer i = 0; i < parent->Count() && !item; ++i)
                if (!parent->Items(i)->IsLine() && parent->Items(i)->Caption() == ACommand.Captions[d])
                    item = parent->Items(i);
        }
        return item;
    }
    void CloseMenus()
    {
        if (TNUXMenuCustomBar* menu = TNUXMenuController::ActiveMenu())
            menu->CloseMenu();
    }

    // What a command changes: the context menu's commands act on the
    // selection; a new, opened, imported or template project replaces the
    // document.
    bool Edits(const TCommand& ACommand) const { return ACommand.Where == TCommand::Context; }
    bool Replaces(const TCommand& ACommand) const
    {
        return ACommand.Action == Main->acNew || ACommand.Action == Main->acOpen || ACommand.Action == Main->acImport ||
               (!ACommand.Path.empty() &&
                (ACommand.Path.front() == Main->miTemplates || ACommand.Path.front() == Main->miRecents));
    }

    void QueueCommand(const TCommand& ACommand)
    {
        struct TRun {
            std::vector<TCustomForm*> Before;
            std::string Checksum;
            size_t Errors = 0;
            Integer Reloads = 0;
            std::shared_ptr<bool> Skipped = std::make_shared<bool>(false);
        };
        auto run = std::make_shared<TRun>();
        const std::string name = ACommand.Name;
        Queue.Add(name, [this, ACommand, run, name] {
            QueueReady(name);
            Queue.Then(name + ": before", [this, run] {
                run->Before = DialogShownForms();
                run->Reloads = Reloads;
                run->Checksum = CensusChecksum(Main);
                run->Errors = Exceptions.size();
                return true;
            });
            QueueOpenAndClick(ACommand, run->Skipped);
            Queue.Then(name + ": after", [this, ACommand, run, name, waits = std::make_shared<Integer>()] {
                if (*run->Skipped)
                    return true;
                TCustomForm* opened = NewWindow(run->Before);
                if (!opened && ++*waits < WindowWaits)
                    return false;
                ++Reached;
                if (opened)
                    QueueWindow(name, opened, ACommand);
                return true;
            });
            Queue.Then(name + ": settled", [this, ACommand, run, name] {
                if (*run->Skipped)
                    return true;
                if (ModalOnScreen() || TNUXMenuController::ActiveMenu())
                    return false;
                EXPECT_TRUE(Main->Visible()) << name;
                for (size_t i = run->Errors; i < Exceptions.size(); ++i)
                    ADD_FAILURE() << name << ": the exception \"" << Exceptions[i] << "\" reached the application";
                EXPECT_EQ(Listing(), FilesHere) << name << " wrote where the test runs";
                // A window accepted with Return was put back by a reload.
                if (!Replaces(ACommand) && Reloads == run->Reloads && CensusChecksum(Main) != run->Checksum) {
                    if (Edits(ACommand))
                        EXPECT_TRUE(Main->ProjectManager()->Modified()) << name << " changed the document unmarked";
                    else
                        ADD_FAILURE() << name << " changed the document";
                }
                return true;
            });
            return true;
        });
    }

    // The window a command opened: its checks; then, for a command that
    // opens it again, the key checks and the windows of its own buttons one
    // level further, each on an opening of its own.
    void QueueWindow(const std::string& AName, TCustomForm* AWindow, const TCommand& ACommand)
    {
        X11Screenshot(ShotName(AName).c_str());
        TDialogCheckSubject subject = Subject(AName);
        // Return in a file dialog opens or writes the name it shows, wherever that lies.
        if (dynamic_cast<TNUXFileDialogForm*>(AWindow)) {
            subject.CheckReturn = false;
            Skips.push_back(AName + ": Return in the file dialog, which would write outside the test's folder");
        }
        auto buttons = std::make_shared<std::vector<UnicodeString>>();
        subject.Inspect = [buttons](TCustomForm* AForm) { *buttons = PlainButtons(AForm); };
        QueueShownWindowChecks(Queue, subject, Report, AWindow);
        // The tool bar's buttons run the menus' actions: their windows' keys
        // and buttons are the menu bar's part.
        if (ACommand.Where == TCommand::ToolBar)
            return;
        subject.Inspect = nullptr;
        // A context menu's command acts on the target, which a reload unpicks.
        const bool onTarget = ACommand.Where == TCommand::Context;
        subject.Open = [this, onTarget, ACommand] {
            if (onTarget)
                Main->SetSelectedObject(Target());
            if (ACommand.Action)
                ACommand.Action->Execute();
            else if (TMenuItem* item = ACommand.Path.empty() ? nullptr : ItemAt(ACommand, ACommand.Path.size() - 1))
                item->Click();
        };
        subject.AfterAccept = [this] { Reload(); };
        const UnicodeString windowClass = AWindow->ClassName();
        Queue.Then(AName + ": keys and buttons", [this, subject, buttons, windowClass] {
            QueueDialogKeyChecks(Queue, subject, Report);
            for (const UnicodeString& button : *buttons)
                QueueButton(subject, windowClass, button);
            return true;
        });
    }

    // The names of the window's enabled buttons that neither accept nor
    // cancel it. Those of the page it shows (a form placed in it) come
    // first: a button of the window may show another page, and the window
    // opens again on the page shown last.
    static std::vector<UnicodeString> PlainButtons(TCustomForm* AForm)
    {
        std::vector<UnicodeString> own, paged;
        std::function<void(TWinControl*, bool)> collect = [&](TWinControl* AParent, bool AInPage) {
            for (Integer i = 0; i < AParent->ControlCount(); ++i) {
                TControl* control = AParent->Controls(i);
                if (!control->Visible())
                    continue;
                if (auto* button = dynamic_cast<TNUXButton*>(control);
                    button && button->Enabled() && button->ModalResult() == mrNone && !button->Default())
                    (AInPage ? paged : own).push_back(button->Name().empty() ? button->Caption() : button->Name());
                if (auto* container = dynamic_cast<TWinControl*>(control))
                    collect(container, AInPage || dynamic_cast<TCustomForm*>(control));
            }
        };
        collect(AForm, false);
        paged.insert(paged.end(), own.begin(), own.end());
        return paged;
    }
    static TNUXButton* FindButton(TWinControl* AParent, const UnicodeString& AName)
    {
        for (Integer i = 0; i < AParent->ControlCount(); ++i) {
            TControl* control = AParent->Controls(i);
            if (auto* button = dynamic_cast<TNUXButton*>(control);
                button && control->Visible() && (button->Name().empty() ? button->Caption() : button->Name()) == AName)
                return button;
            if (auto* container = dynamic_cast<TWinControl*>(control))
                if (TNUXButton* found = FindButton(container, AName))
                    return found;
        }
        return nullptr;
    }

    // The window opened again and one of its buttons clicked: the window or
    // the menu it opens is checked and closed with Escape, then the window
    // is cancelled (the button may have closed it already) and the document
    // put back: a button may edit it as the window shows it.
    void QueueButton(const TDialogCheckSubject& AWindow, const UnicodeString& AClass, const UnicodeString& AButton)
    {
        const std::string name = AWindow.Name + " > " + StringToUtf8(StripHotkey(AButton));
        struct TButtonRun {
            std::vector<TCustomForm*> Below, Before;
            TCustomForm* Window = nullptr;
            bool Pressed = false;
        };
        auto run = std::make_shared<TButtonRun>();
        Queue.Then(name + ": open", [this, AWindow, run] {
            if (ModalOnScreen() || TNUXMenuController::ActiveMenu())
                return false;
            run->Below = DialogShownForms();
            AWindow.Open();
            return true;
        });
        Queue.Then(name + ": click", [this, AButton, AClass, run, name, waits = std::make_shared<Integer>()] {
            run->Window = NewWindow(run->Below);
            for (TCustomForm* form : DialogShownForms())
                if (!run->Window && form->ClassName() == AClass)
                    run->Window = form; // a modeless window shown again
            TNUXButton* button = run->Window ? FindButton(run->Window, AButton) : nullptr;
            if (!button || !button->HandleAllocated() || ++*waits < 4) {
                if (*waits < 200 && ++*waits)
                    return false;
                ADD_FAILURE() << name << ": the window did not open again with the button";
                return true;
            }
            run->Before = DialogShownForms();
            Click(ScreenCentre(button, button->ClientRect()));
            run->Pressed = true;
            return true;
        });
        Queue.Then(name + ": what it opened", [this, run, name, waits = std::make_shared<Integer>()] {
            if (!run->Pressed)
                return true;
            if (TNUXMenuController::ActiveMenu()) {
                ++Reached;
                X11Screenshot(ShotName(name).c_str());
                E2EKey(E2EKeyEscape, true);
                E2EKey(E2EKeyEscape, false);
                return true;
            }
            TCustomForm* opened = NewWindow(run->Before);
            if (!opened && ++*waits < WindowWaits / 2)
                return false;
            if (opened) {
                ++Reached;
                X11Screenshot(ShotName(name).c_str());
                TDialogCheckSubject subject = Subject(name);
                subject.Checksum = nullptr; // the window below holds the change until it closes
                if (dynamic_cast<TNUXFileDialogForm*>(opened))
                    subject.CheckReturn = false;
                // The new-folder query asks with its caption alone.
                if (auto* query = dynamic_cast<TNUXInputQueryDialog*>(opened);
                    query && query->Caption() == TNUXDialogsStrs::NewFolderCaption)
                    subject.Exceptions.push_back({u"", "text", "the new-folder query's prompt is empty: its caption asks"});
                QueueShownWindowChecks(Queue, subject, Report, opened);
            }
            return true;
        });
        // The windows left are cancelled, a modal one first. A modeless one
        // is closed from the main loop, as its title bar's close button
        // closes it: the question about its changes runs a loop of its own,
        // which a step waiting for the close could not answer. That question
        // is answered No: its Cancel keeps the window open.
        Queue.Then(name + ": closed", [this, run, closing = std::make_shared<Integer>()] {
            if (TNUXMenuController::ActiveMenu())
                return false;
            TCustomForm* modeless = nullptr;
            for (TCustomForm* form : DialogShownForms()) {
                if (dynamic_cast<TPYXForm*>(form) || form->Parent() ||
                std::find(run->Below.begin(), run->Below.end(), form) != run->Below.end())
                    continue;
                if (form->FormState().Contains(fsModal)) {
                    form->SetModalResult(*closing ? mrNo : mrCancel);
                    return false;
                }
                modeless = form;
            }
            if (!modeless) {
                Reload();
                return true;
            }
            // Again only once the last close had time to ask.
            if ((*closing)++ % 20 == 0)
                PostMessage(modeless->Handle(), WM_CLOSE, 0, 0);
            return false;
        });
    }

    void QueueOpenAndClick(const TCommand& ACommand, const std::shared_ptr<bool>& ASkipped)
    {
        const std::string name = ACommand.Name;
        if (ACommand.Where == TCommand::ToolBar) {
            Queue.Then(name + ": click", [this, ACommand, ASkipped, name] {
                TDockToolBar* tools = ToolBar();
                ACommand.Action->Update();
                auto* action = dynamic_cast<TCustomAction*>(ACommand.Action);
                if (action && !action->Enabled()) {
                    Skips.push_back(name + ": disabled with the template open");
                    *ASkipped = true;
                    return true;
                }
                Click(ScreenCentre(tools, tools->ButtonRect(ACommand.Index)));
                return true;
            });
            return;
        }
        Queue.Then(name + ": open the menu", [this, ACommand, ASkipped, name, waits = std::make_shared<Integer>()] {
            // Not within a double click's time of the selecting click.
            if (GetTickCount() - LastSelectClick < 800)
                return false;
            if (++*waits > 300) {
                ADD_FAILURE() << name << ": nowhere to open the menu";
                *ASkipped = true;
                return true;
            }
            TPoint p;
            if (ACommand.Where == TCommand::MenuBar)
                p = ScreenCentre(Main->MenuBar(), Main->MenuBar()->EntryRect(ACommand.Index));
            else
                p = ACommand.Owner == Main->DesignDesktop ? SelectionOnDesktop() : NodePoint(TargetNode());
            if (p.X < 0)
                return false;
            Click(p, ACommand.Where == TCommand::Context);
            return true;
        });
        for (size_t d = 0; d < ACommand.Path.size(); ++d) {
            const bool leaf = d + 1 == ACommand.Path.size();
            Queue.Then(name + ": the item", [this, ACommand, ASkipped, d, leaf, name, waits = std::make_shared<Integer>()] {
                if (*ASkipped)
                    return true;
                TMenuItem* item = ItemAt(ACommand, d);
                TNUXMenuCustomBar* level = Level(MenuOf(ACommand), d);
                TNUXMenuItemControl* control = item ? ItemControl(level, item) : nullptr;
                if (level && item && !item->Visible()) {
                    Skips.push_back(name + ": hidden by its menu for this selection");
                    *ASkipped = true;
                    CloseMenus();
                    return true;
                }
                if (!control) {
                    if (++*waits < 100)
                        return false;
                    ADD_FAILURE() << name << ": the menu item did not show";
                    *ASkipped = true;
                    CloseMenus();
                    return true;
                }
                if (!item->Enabled()) {
                    Skips.push_back(name + ": disabled with the template open");
                    *ASkipped = true;
                    CloseMenus();
                    return true;
                }
                const TPoint p = ScreenCentre(control->Parent(), control->BoundsRect());
                E2EPointerMoveTo(p.X, p.Y);
                if (leaf) {
                    E2EPointerButton(true);
                    E2EPointerButton(false);
                }
                return true;
            });
        }
    }

    // --- The inspector's dialogs ------------------------------------------------------

    // The rows of the target whose values have a dialog: each shows its
    // "..." when selected, and opens the dialog on a click on it and on a
    // double click on the value.
    void QueueInspectorRows()
    {
        Queue.Add("the inspector's rows", [this] {
            QueueReady("the inspector");
            Queue.Then("the inspector's dialog rows", [this] {
                // ORVO_CENSUS_ONLY set: the rows whose path holds that text.
                const char* only = std::getenv("ORVO_CENSUS_ONLY");
                std::function<void(TNUXTreeListNode*)> walk = [&](TNUXTreeListNode* ANode) {
                    for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
                        auto* row = dynamic_cast<TNUXObjectInspectorNode*>(ANode->Children(i));
                        TComPtr<INUXPropertyEditorDialog> dialog;
                        if (row && row->PropertyEditor() &&
                            Supports(static_cast<TObject*>(row->PropertyEditor()), dialog)) {
                            const std::string path = StringToUtf8(row->PropertyEditor()->FullName());
                            if (!only || path.find(only) != std::string::npos)
                                QueueRow(path);
                        } else if (ANode->Children(i)->Expanded())
                            walk(ANode->Children(i));
                    }
                };
                walk(Main->tvObjectInspector->TreeList()->RootNode());
                EXPECT_GT(Rows, 0) << "the inspector shows no row with a dialog";
                return true;
            });
            return true;
        });
    }
    // Where a row's parts lie on the inspector's tree list: the cells share
    // one view info, set up for the row here as its drawing sets it up.
    struct TRowPlace {
        TNUXObjectInspectorNode* Row = nullptr;
        TRect Name, Value, Button; // empty Button: none shown
    };
    TRowPlace RowPlace(const std::string& APath) const
    {
        TRowPlace place;
        TNUXObjectInspector* inspector = Main->tvObjectInspector;
        place.Row = inspector->FindItem(Utf8ToString(APath));
        if (!place.Row)
            return place;
        inspector->TreeList()->MakeVisible(place.Row);
        TNUXTreeListSubClassBaseContentCell* cell = inspector->SubClass()->ViewInfo()->Content()->FindCell(place.Row);
        auto* info = cell ? dynamic_cast<TNUXObjectInspectorSubClassContentNodeCellViewInfo*>(cell->ViewInfo()) : nullptr;
        if (!info)
            return place;
        const TRect bounds = cell->Bounds();
        info->Initialize(place.Row, bounds.Height());
        info->Calculate();
        const auto moved = [&](const TRect& R) {
            return IsEmptyRect(R) ? TRect{}
                                  : TRect{bounds.Left + R.Left, bounds.Top + R.Top, bounds.Left + R.Right, bounds.Top + R.Bottom};
        };
        place.Name = moved(info->GetCellRect(0));
        place.Value = moved(info->GetCellRect(info->GetCellCount() - 1));
        place.Button = moved(info->ButtonRect());
        return place;
    }
    void QueueRow(const std::string& APath)
    {
        ++Rows;
        // A double click opens the dialog of a row without children whose
        // value has no in-place edit (a click starts that edit).
        TNUXObjectInspectorNode* row = Main->tvObjectInspector->FindItem(Utf8ToString(APath));
        const bool twice = row && !row->HasChildren() && !row->PropertyEditor()->Attributes().Contains(peaEditBox);
        if (!twice)
            Skips.push_back("the inspector's row " + APath + ": a double click edits it in place or expands it");
        for (const bool doubleClick : {false, true}) {
            if (doubleClick && !twice)
                continue;
            const std::string how =
                "the inspector's row " + APath + (doubleClick ? ": a double click on the value" : ": its \"...\"");
            auto before = std::make_shared<std::vector<TCustomForm*>>();
            Queue.Then(how + ": selected", [this, APath, how, waits = std::make_shared<Integer>()] {
                if (ModalOnScreen() || !MainActive(*waits))
                    return false;
                const TRowPlace place = RowPlace(APath);
                if (!place.Row) {
                    ADD_FAILURE() << how << ": the row is gone";
                    return true;
                }
                if (place.Row->Selected() && !IsEmptyRect(place.Button))
                    return true;
                if (++*waits > 200) {
                    X11Screenshot(ShotName(how + "-no-button").c_str());
                    ADD_FAILURE() << how << ": the selected row shows no \"...\" button";
                    return true;
                }
                // A click on the row's name selects it.
                if (!IsEmptyRect(place.Name) && *waits % 20 == 1)
                    Click(ScreenCentre(Main->tvObjectInspector->TreeList(), place.Name));
                return false;
            });
            Queue.Then(how + ": click", [this, APath, before, doubleClick] {
                *before = DialogShownForms();
                const TRowPlace place = RowPlace(APath);
                if (IsEmptyRect(place.Button))
                    return true;
                const TRect value{place.Value.Left, place.Value.Top, place.Button.Left, place.Value.Bottom};
                const TPoint p = ScreenCentre(Main->tvObjectInspector->TreeList(), doubleClick ? value : place.Button);
                E2EPointerMoveTo(p.X, p.Y);
                for (int i = 0; i < (doubleClick ? 2 : 1); ++i) {
                    E2EPointerButton(true);
                    E2EPointerButton(false);
                }
                return true;
            });
            Queue.Then(how + ": the dialog", [this, before, how, waits = std::make_shared<Integer>()] {
                TCustomForm* opened = NewWindow(*before);
                if (!opened) {
                    if (++*waits < WindowWaits)
                        return false;
                    ADD_FAILURE() << how << " opens no dialog";
                    return true;
                }
                ++Reached;
                X11Screenshot(ShotName(how).c_str());
                TDialogCheckSubject subject = Subject(how);
                if (dynamic_cast<TORVOFontPickerForm*>(opened))
                    for (Integer i = 1; i <= 9; ++i)
                        subject.Exceptions.push_back({u"SD" + IntToStr(i), "text",
                                                      "the shadow's directions, a grid of nine places, have no captions"});
                if (auto* text = dynamic_cast<TORVOSETextFieldEditorDialog*>(opened); text && text->SynEdit->Text().empty())
                    subject.Exceptions.push_back(
                        {u"lbPlainPreview", "text", "the preview shows the edited text, empty as the value is"});
                QueueShownWindowChecks(Queue, subject, Report, opened);
                return true;
            });
        }
    }

    fs::path Folder, Project;
    std::set<fs::path> FilesHere;
    TDialogCheckQueue Queue;
    std::unique_ptr<TORVOSEProgramRuntime> Runtime;
    TORVOSEMainForm* Main = nullptr;
    UnicodeString TargetName; // a reload makes the skin's objects anew
    std::string Template;
    TFormatSettings SavedFormats;
    std::vector<std::string> Exceptions;
    std::shared_ptr<TDialogCheckReport> Report = std::make_shared<TDialogCheckReport>();
    std::vector<TCommand> Commands;
    std::vector<std::string> Skips;
    Integer Queued = 0, Reached = 0, Reloads = 0, Rows = 0;
    DWORD LastSelectClick = 0;
};

} // namespace

// The main menu's commands, each clicked in its menu; File > Exit last.
TEST_F(ORVOSECensusX11Test, MenuBar)
{
    RunCensus("the main menu", [this] {
        TDialogCheckSubject main = Subject("the main window");
        CheckDialogTexts(Main, main, *Report);
        CheckDialogLayout(Main, main, *Report);
        QueueCommands([](const TCommand& C) { return C.Where == TCommand::MenuBar; });
        QueueExit();
    });
    if (!std::getenv("ORVO_CENSUS_ONLY")) {
        EXPECT_GT(Reached, 25);
        EXPECT_NE(Opened().find(Folder.string()), std::string::npos)
            << "Export shows the folder it wrote; opened: " << Opened();
    }
}

// The tool bar's buttons, each clicked.
TEST_F(ORVOSECensusX11Test, ToolBar)
{
    RunCensus("the tool bar", [this] {
        QueueCommands([](const TCommand& C) { return C.Where == TCommand::ToolBar; });
        QueueExit();
    });
    EXPECT_GT(Reached, 5);
}

// The context menus, opened with a right click on the picked control on the
// design desktop and on its node in the structure tree.
TEST_F(ORVOSECensusX11Test, ContextMenus)
{
    RunCensus("the context menus", [this] {
        QueueCommands([](const TCommand& C) { return C.Where == TCommand::Context; });
        QueueExit();
    });
    EXPECT_GT(Reached, 15);
}

// The inspector's rows whose values have a dialog.
TEST_F(ORVOSECensusX11Test, InspectorDialogs)
{
    RunCensus("the inspector", [this] {
        QueueInspectorRows();
        QueueExit();
    });
    EXPECT_GT(Reached, 2);
}
