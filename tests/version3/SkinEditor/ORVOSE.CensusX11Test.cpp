// ORVO3SE's census: with a template project open, every command of the
// main menu, the tool bar and the context menus of the design desktop, the
// structure tree and the inspector, found in the program's own lists as it
// runs, is clicked as a designer clicks it; after each the program still
// runs, no exception reached the application and the document changed only
// through an editing command. Every window a command opens, the windows its
// buttons open and the inspector rows' "…" dialogs are held to the dialog
// checks and closed with Escape. ctest runs it as the entry
// V3SkinEditorCensusX11; by hand (one command line):
//   ORVO_BACKEND=x11 DISPLAY=:99 test_v3_SkinEditor --gtest_filter='ORVOSECensusX11Test.*'
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <map>
#include <set>

#include "platform/dock/DockBars.h"
#include "tests/support/DialogChecks.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Editors.Memo.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Controls/NUX.TabControl.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"

namespace v3 {
namespace {

// The help viewer is another program: the census sees the file asked for.
class TCensusMainForm : public TORVOSEMainForm {
public:
    using TORVOSEMainForm::TORVOSEMainForm;
    UnicodeString HelpAsked;

protected:
    // Only the name is kept, so a help command starts no other program and the pointer and
    // keyboard stay with the main window's steps.
    void OpenHelpFile(const UnicodeString& AFileName) override { HelpAsked = AFileName; }
};

// Exceptions that reached the application's handler.
struct TExceptionCount : TObject {
    // Grows for the whole run and is never cleared. A command remembers the size before its click
    // and reports what was added after, so the handler must only append.
    std::vector<std::string> Messages;
    void Handle(TObject*, Exception& E) { Messages.push_back(StringToUtf8(E.Message())); }
};

// R is in client coordinates of AControl, and the middle is taken with integer division: Left 10
// and Right 31 give x = 20 before the change to screen coordinates. A rectangle read before the
// control scrolled gives a point on something else, so callers read it last.
TPoint ScreenCentre(TControl* AControl, const TRect& R)
{
    return AControl->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

// Where a command is: a menu bar entry, a tool bar button or a context menu
// of one of the main window's controls, then the items down to it.
struct TCommand {
    // Built up along the way down, as in "menu A > B > C". It labels the command's queue steps and
    // its failures, so it should tell two commands apart.
    std::string Name;
    enum { MenuBar, ToolBar, Context } Where = MenuBar;
    // Used with Menus and EntryRect for a menu bar entry and with ButtonRect for a tool button. A
    // context menu leaves it at 0 and goes by Owner.
    Integer Index = 0;              // the entry's or the button's
    // MenuOf dereferences this for anything that is not a menu bar entry, so a context command
    // must have it set. It stays null for the other two kinds.
    TControl* Owner = nullptr;      // the context menu's control
    // Path[d] is the item looked for in the popup at depth d, and the last one is the leaf that is
    // clicked. Empty for a tool button. The items belong to their menus, not to the command.
    std::vector<TMenuItem*> Path;   // from the menu's top level down
    // Null for a menu item without an action. Such a command is still clicked, but its window gets
    // no key or button checks, since those open the window again through the action.
    TBasicAction* Action = nullptr; // the leaf's or the button's
};

std::string ItemName(TMenuItem* AItem)
{
    // The component name comes first because it does not change with the language; the caption,
    // without its hotkey mark, serves items created without a name.
    return StringToUtf8(AItem->Name().empty() ? StripHotkey(AItem->Caption()) : AItem->Name());
}

// A modal window on the screen (one whose loop is ending is hidden).
bool ModalOnScreen()
{
    for (TCustomForm* form : DialogShownForms())
        if (form->FormState().Contains(fsModal))
            return true;
    return false;
}

// A window shown now that was not before, the skin's own scenes aside
// (they are the document), and so the pages a window holds, which are
// forms too (the options' pages).
TCustomForm* NewWindow(const std::vector<TCustomForm*>& ABefore)
{
    // The first match is returned and null means none yet, so the callers ask again over several
    // passes. ABefore has to be taken before the click that may open the window, or the new window
    // counts as an old one.
    for (TCustomForm* form : DialogShownForms())
        if (!dynamic_cast<TPYXForm*>(form) && !form->Parent() && !form->ParentWindow() &&
            std::find(ABefore.begin(), ABefore.end(), form) == ABefore.end())
            return form;
    return nullptr;
}

// The fixture works through a queue of small steps while the program runs its own message loop. A
// step that returns false is run again later and one that returns true gives way to the next, so
// nothing here may block to wait for a window. Steps find windows and rows when they run, not when
// they are queued, because the program creates and frees them in between.
class ORVOSECensusX11Test : public ORVOSEEndToEndX11Test {
protected:
    // The derived form is created in place of the program's own, so the commands run against the
    // real main window with just the help call diverted.
    void CreateMainForm() override
    {
        TCensusMainForm* main = nullptr;
        Application->CreateForm(main);
        Main = main;
    }

    // The document as the project would save it.
    std::string Checksum() const
    {
        // The sum is taken over a snapshot, which is freed on return, and not over the open skin.
        // Equal strings therefore mean equal content to save, whatever is selected or scrolled at
        // the time.
        std::unique_ptr<TPYXSkin> snapshot(Project()->CreateSkinSnapshot(1));
        return std::to_string(TORVOSEProjectManager::CalculateCheckSum(snapshot.get()));
    }

    // The program's own controls as the checks see them.
    static void Describe(TControl* AControl, TDialogPart& APart)
    {
        // The first matching branch wins. The memo branch stands before the general edit branch so
        // that a memo which is also an edit still gets its text width measured.
        if (auto* button = dynamic_cast<TNUXButton*>(AControl)) {
            APart.Kind = button->Default() ? TDialogPartKind::DefaultButton : TDialogPartKind::Button;
            // An image index alone draws nothing: the button counts as having a picture only with
            // an image list and an index of 0 or more.
            APart.HasPicture = button->GetImages() && button->ImageIndex() >= 0;
            // A button that hides its caption hands over no text, so its caption is not checked as
            // something the user can see.
            if (button->ShowCaption())
                APart.Texts = {button->Caption()};
        } else if (dynamic_cast<TNUXCustomCheckBox*>(AControl)) {
            APart.Kind = TDialogPartKind::Button;
            APart.Texts = {AControl->Caption()};
        } else if (dynamic_cast<TNUXLabel*>(AControl)) {
            APart.Kind = TDialogPartKind::Label;
            APart.Texts = {AControl->Caption()};
        } else if (auto* group = dynamic_cast<TNUXCustomGroupBox*>(AControl)) {
            APart.Texts = {group->Caption()}; // in its frame, when it has one
        } else if (auto* memo = dynamic_cast<TNUXMemo*>(AControl)) {
            APart.Kind = TDialogPartKind::Edit;
            // A read-only report wraps: no line wider than the text.
            if (memo->ReadOnly()) {
                TCustomMemo* inner = memo->InnerMemo();
                // A canvas of its own with the memo's font measures the lines without touching the
                // memo on the screen.
                TBitmap measure;
                measure.Canvas()->Font()->Assign(inner->Font());
                Integer widest = 0;
                for (Integer i = 0; i < inner->Lines()->Count(); ++i)
                    widest = std::max(widest, measure.Canvas()->TextWidth(inner->Lines()->Strings(i)));
                // The widest line plus what the memo loses to its frame and margins, to be
                // compared with the whole control. With a widest line of 300, a client width of
                // 420 and a text area of 400 the result is 320. A memo without lines gives just
                // the 20.
                APart.TextSize = {widest + memo->ClientWidth() - inner->TextArea().Width(), 0};
            }
        } else if (dynamic_cast<TNUXCustomEdit*>(AControl)) {
            APart.Kind = TDialogPartKind::Edit;
        } else if (auto* tabs = dynamic_cast<TNUXTabControl*>(AControl)) {
            APart.Kind = TDialogPartKind::Tab;
            // Each tab's caption is a text of this one part, so a tab that is not selected is
            // checked as well.
            for (Integer i = 0; i < tabs->Tabs()->Count(); ++i)
                APart.Texts.push_back(tabs->Tabs()->Items(i)->Caption());
        } else if (dynamic_cast<TDockToolBar*>(AControl) || dynamic_cast<TDockMenuBar*>(AControl) ||
                   dynamic_cast<TPYXForm*>(AControl)) {
            APart.Skip = true; // the commands are checked as commands; the skin is the document
        }
    }

    // The common ground of the checks. Callers add Open, Inspect and AfterAccept to their copy, or
    // clear Checksum where the document is meant to differ.
    TDialogCheckSubject Subject(const std::string& AName)
    {
        TDialogCheckSubject subject;
        subject.Name = AName;
        // The checks call this later, from the queue. It captures the fixture, which owns the
        // queue and so is still there.
        subject.Checksum = [this] { return Checksum(); };
        subject.Describe = &Describe;
        // Readouts, not texts: empty until there is something to read.
        for (const char16_t* readout : {u"lbCursor", u"lbColor", u"lbPlace", u"lbSize", u"lbZOrder"})
            subject.Exceptions.push_back({readout, "text", "a readout of the pointer or the selection, empty without one"});
        return subject;
    }

    // --- Finding the commands --------------------------------------------------------

    void AddItems(TCommand ACommand, TMenuItem* AItems)
    {
        // ACommand is the prefix shared by the items of this level. Each item extends a copy, so
        // siblings do not end up in each other's Path: submenu B with leaf C under "menu A" gives
        // "menu A > B > C" and the path B, C.
        for (Integer i = 0; i < AItems->Count(); ++i) {
            TMenuItem* item = AItems->Items(i);
            // Only visibility decides here. A disabled item is still collected, and its own step
            // decides whether it can be clicked, once the target is selected.
            if (!item->Visible() || item->IsLine())
                continue;
            TCommand command = ACommand;
            command.Path.push_back(item);
            command.Name += " > " + ItemName(item);
            if (item->Count() > 0) {
                // An item with children is a way to its leaves and is not a command itself, so it
                // is not added to Commands.
                AddItems(command, item);
            } else if (item->Count() == 0 && item->Name() == u"bsiRecents") {
                Skips.push_back(command.Name + ": no recent projects in a new profile");
            } else {
                command.Action = item->Action();
                Commands.push_back(command);
            }
        }
    }

    // The menus filled as their opening fills them.
    void FindCommands()
    {
        TDockMenuBar* bar = Main->MenuBar();
        for (Integer e = 0; e < bar->MenuCount(); ++e) {
            TPopupMenu* menu = bar->Menus(e);
            // The handler is called without showing the menu, so the items it adds or hides are
            // settled before they are walked. The items collected here are later matched by
            // address in the open popup, so they must outlive later openings.
            if (menu->OnPopup())
                menu->OnPopup()(menu);
            TCommand command;
            command.Name = "menu " + StringToUtf8(StripHotkey(bar->MenuCaption(e)));
            command.Index = e;
            AddItems(command, menu->Items());
        }
        TDockToolBar* tools = Main->ToolBar();
        // A button without an action, for which ButtonAction gives null, has nothing to run and is
        // passed over.
        for (Integer b = 0; b < tools->ButtonCount(); ++b)
            if (TCustomAction* action = tools->ButtonAction(b)) {
                TCommand command;
                command.Name = "tool button " + StringToUtf8(action->Name());
                command.Where = TCommand::ToolBar;
                command.Index = b;
                command.Action = action;
                Commands.push_back(command);
            }
        for (TControl* owner : std::initializer_list<TControl*>{Main->DesignDesktop, Main->tvStructure, Main->tvObjectInspector}) {
            TPopupMenu* menu = owner->PopupMenu();
            // Not a failure: a control without a context menu is listed with the skips in the
            // printed summary.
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

    // --- The selection ----------------------------------------------------------------

    // The first layout container below the form: the editing commands'
    // control, chosen as the designer chooses it, in the structure tree.
    TNUXTreeViewNode* TargetNode() const
    {
        // Depth first, in tree order. ADepth is 0 for the children of the root, where a container
        // is not accepted but still searched below. For root > form > container the form is
        // visited at depth 0 and the container at depth 1, which is returned. Null when there is
        // none.
        std::function<TNUXTreeViewNode*(TNUXTreeViewNode*, Integer)> find = [&](TNUXTreeViewNode* ANode, Integer ADepth) {
            for (Integer i = 0; i < ANode->ChildCount(); ++i) {
                TNUXTreeViewNode* child = ANode->Children(i);
                if (ADepth > 0 && dynamic_cast<TPYXLayoutContainer*>(child->Data()))
                    return child;
                if (TNUXTreeViewNode* deeper = find(child, ADepth + 1))
                    return deeper;
            }
            return static_cast<TNUXTreeViewNode*>(nullptr);
        };
        return find(Main->tvStructure->Root(), 0);
    }
    TPoint NodePoint(TNUXTreeViewNode* ANode) const
    {
        // Callers see this as a negative X and try again or give up; they must test for it before
        // moving the pointer.
        if (!ANode)
            return NoPoint;
        // The order matters: a node under a collapsed parent has no row to scroll to, and its
        // rectangle is right only after MakeVisible has scrolled the tree.
        for (TNUXTreeViewNode* parent = ANode->Parent(); parent; parent = parent->Parent())
            parent->SetExpanded(true);
        Main->tvStructure->MakeVisible(ANode);
        return ScreenCentre(Main->tvStructure, Main->tvStructure->NodeClientRect(ANode));
    }
    TPoint SelectionOnDesktop() const
    {
        // The cast turns an empty selection or another kind of component into null, and the form
        // is then null too. That leads to NoPoint below, as does a form without a window or one
        // that is hidden.
        auto* container = dynamic_cast<TPYXLayoutContainer*>(Main->DesignDesktop->Selection());
        auto* form = container ? dynamic_cast<TPYXForm*>(container->GetScene()) : nullptr;
        if (!form || !form->HandleAllocated() || !form->Visible())
            return NoPoint;
        return ScreenCentre(form, container->Bounds());
    }

    // --- Running a command ------------------------------------------------------------

    static TNUXMenuCustomPopupWindow* Level(TPopupMenu* AMenu, size_t ADepth)
    {
        // Depth 0 is the popup's own window, depth 1 the submenu open from it, and so on. Null
        // until that window exists and is visible, which lets a step wait for a submenu that is
        // still to open.
        auto* popup = dynamic_cast<TNUXPopup*>(AMenu);
        TNUXMenuCustomPopupWindow* window = popup ? popup->PopupWindow() : nullptr;
        for (size_t d = 0; window && d < ADepth; ++d)
            window = window->ChildMenu();
        return window && window->HandleAllocated() && IsWindowVisible(window->Handle()) ? window : nullptr;
    }
    static TNUXMenuItemControl* ItemControl(TNUXMenuCustomPopupWindow* AWindow, TMenuItem* AItem)
    {
        // A null window is allowed and finds nothing. Items are compared by address and not by
        // caption, since two items may share a caption.
        for (Integer i = 0; AWindow && i < AWindow->ControlCount(); ++i)
            if (auto* control = dynamic_cast<TNUXMenuItemControl*>(AWindow->Controls(i)))
                if (control->MenuItem() == AItem && control->Visible())
                    return control;
        return nullptr;
    }
    TPopupMenu* MenuOf(const TCommand& ACommand) const
    {
        // Not for tool buttons, which have neither a menu nor an Owner.
        return ACommand.Where == TCommand::MenuBar ? Main->MenuBar()->Menus(ACommand.Index) : ACommand.Owner->PopupMenu();
    }

    // A window closed may leave no window active: the designer clicks on
    // the main window's empty menu bar to go on.
    bool MainActive(Integer& AWaits)
    {
        // AWaits belongs to the calling step and counts its failed passes. The click comes on the
        // 50th, 100th and so on, which leaves time for an activation already under way, and is
        // held back while a modal window or a menu is up. It still returns false then; a later
        // pass sees the result.
        if (GetActiveWindow() == Main->Handle())
            return true;
        if (++AWaits % 50 == 0 && !ModalOnScreen() && !IsPopupMenuActive()) {
            TDockMenuBar* bar = Main->MenuBar();
            const TPoint p = bar->ClientToScreen({bar->Width() - 20, bar->Height() / 2});
            E2EPointerMoveTo(p.X, p.Y);
            E2EPointerButton(true);
            E2EPointerButton(false);
        }
        return false;
    }

    // The state each command starts from: the template as it opened, the
    // target selected by a click on its tree node.
    void QueueReady(const std::string& AName)
    {
        // The counter is shared through a pointer because the step is called many times and has to
        // remember how often it has waited.
        Queue.Then(AName + ": ready", [this, AName, waits = std::make_shared<Integer>()] {
            const bool covered = ModalOnScreen() || IsPopupMenuActive();
            if (covered || !MainActive(*waits)) {
                // Compared with == so that the failure is reported and the windows are closed
                // once. The passes after the 300th just wait for them to go.
                if (covered && ++*waits == 300) {
                    ADD_FAILURE() << AName << ": a window or menu left open before it";
                    CloseMenus();
                    for (TCustomForm* form : DialogShownForms())
                        if (form != Main && !dynamic_cast<TPYXForm*>(form))
                            form->FormState().Contains(fsModal) ? form->SetModalResult(mrCancel) : form->Close();
                }
                return false;
            }
            // Both are tested because either may differ alone: the project can be marked as
            // modified with its content unchanged. After the reload the step returns false, so the
            // state is tested again before the command goes on.
            if (Checksum() != Template || Project()->GetModified()) {
                Reload();
                return false;
            }
            return true;
        });
        Queue.Then(AName + ": select", [this, AName, tries = std::make_shared<Integer>()] {
            // Without the first test an empty selection and a missing target, both null, would
            // compare as equal and pass.
            if (Main->DesignDesktop->Selection() && Main->DesignDesktop->Selection() == Target())
                return true;
            // The failure is recorded but the target is then selected by code, so the command
            // itself still gets its turn.
            if (++*tries > 80) {
                ADD_FAILURE() << AName << ": a click on the tree node does not select it";
                Main->DesignDesktop->Select(dynamic_cast<TComponent*>(Target()));
                return true;
            }
            const TPoint p = NodePoint(TargetNode());
            // One click, then time for it: two would be a double click,
            // which opens the node's editor.
            if (p.X < 0 || *tries % 25 != 1)
                return false;
            E2EPointerMoveTo(p.X, p.Y);
            E2EPointerButton(true);
            E2EPointerButton(false);
            // Read by the step that opens a menu, which keeps its own click at least 800 ms away
            // from this one.
            LastSelectClick = GetTickCount();
            return false; // until the selection follows
        });
    }
    // The template as a designer opens it again; what it reads back is the
    // state the next command starts from.
    void Reload()
    {
        Project()->Load(Utf8ToString(TemplateFile.string()));
        // Taken from what was read back and not kept from before. If loading changed the sum in
        // any way, the ready step would otherwise find a difference each time and reload for ever.
        Template = Checksum();
        // A command compares this count before and after, to know that the document was replaced
        // on the way.
        ++Reloads;
    }
    TObject* Target() const
    {
        TNUXTreeViewNode* node = TargetNode();
        return node ? node->Data() : nullptr;
    }

    // Queues one command: ready and select, note the state, open and click, look for a window and
    // check it, then compare the state once all is closed. A window's checks are queued from
    // within the step that finds it, as it is not known earlier.
    void QueueCommand(const TCommand& ACommand)
    {
        // These outlive this function: the steps run long after it has returned and pass their
        // findings on through them.
        auto before = std::make_shared<std::vector<TCustomForm*>>();
        auto checksum = std::make_shared<std::string>();
        auto errors = std::make_shared<size_t>();
        auto reloads = std::make_shared<Integer>();
        auto skipped = std::make_shared<bool>(false);
        const std::string name = ACommand.Name;
        Queue.Add(name, [this, ACommand, before, checksum, errors, reloads, skipped, name] {
            QueueReady(name);
            // Noted after the ready steps, so a reload made to restore the template is not taken
            // for one caused by this command, and an earlier exception is not blamed on it.
            Queue.Then(name + ": before", [this, before, checksum, errors, reloads] {
                *before = DialogShownForms();
                *reloads = Reloads;
                *checksum = Checksum();
                *errors = Exceptions.Messages.size();
                return true;
            });
            QueueOpenAndClick(ACommand, skipped);
            Queue.Then(name + ": after", [this, ACommand, before, skipped, name, waits = std::make_shared<Integer>()] {
                if (*skipped)
                    return true;
                TCustomForm* opened = NewWindow(*before);
                // A window may come a few passes after the click. With none by the 40th pass the
                // command is taken as one that opens nothing, which is no failure.
                if (!opened && ++*waits < 40)
                    return false;
                ++Reached;
                if (opened) {
                    TDialogCheckSubject subject = Subject(name);
                    auto buttons = std::make_shared<std::vector<UnicodeString>>();
                    // Kept as text because the window may be freed before its buttons are tried.
                    // It also recognizes a modeless window that was already showing.
                    const UnicodeString windowClass = opened->ClassName();
                    // Runs while the window shows. The names collected here are used after it has
                    // been closed, so no pointers to its buttons are kept.
                    subject.Inspect = [buttons](TCustomForm* AForm) { *buttons = PlainButtons(AForm); };
                    QueueShownWindowChecks(Queue, subject, Report, opened);
                    // Return in a file dialog opens or writes the name it shows,
                    // wherever that lies.
                    subject.CheckReturn = !dynamic_cast<::TNUXFileDialogForm*>(opened);
                    if (ACommand.Action) {
                        // The names have been asked for by the first check; the key checks open
                        // the window again and need not collect them twice.
                        subject.Inspect = nullptr;
                        // Opening again goes through the action and not through the menu, so it
                        // works the same for a menu item and a tool button.
                        subject.Open = [action = ACommand.Action] { action->Execute(); };
                        subject.AfterAccept = [this] { Reload(); };
                        QueueDialogKeyChecks(Queue, subject, Report);
                        // A step of its own because the list is still empty when this is queued:
                        // the check of the shown window fills it first.
                        Queue.Then(name + ": its buttons", [this, buttons, subject, windowClass] {
                            for (const UnicodeString& button : *buttons)
                                QueueButton(subject, windowClass, button);
                            return true;
                        });
                    }
                }
                return true;
            });
            Queue.Then(name + ": settled", [this, ACommand, checksum, errors, reloads, skipped, name] {
                if (*skipped)
                    return true;
                // Nothing is compared while a window is open, since its changes may still be taken
                // back when it is cancelled.
                if (AnyModalShown() || IsPopupMenuActive())
                    return false;
                EXPECT_TRUE(Main->Visible()) << name;
                // Starts at the size noted before the command. With 2 messages then and 3 now,
                // just the one at index 2 is reported here.
                for (size_t i = *errors; i < Exceptions.Messages.size(); ++i)
                    ADD_FAILURE() << name << ": the exception \"" << Exceptions.Messages[i] << "\" reached the application";
                // A new, opened or imported project replaces the document.
                // A window accepted with Return was put back by a reload.
                const bool replaces = ACommand.Action == Main->acNew || ACommand.Action == Main->acOpen ||
                                      ACommand.Action == Main->acImport || Reloads != *reloads;
                // A sum equal to the one before passes for an editing command too, so one that
                // finds nothing to do is no failure. When the sum differs, an editing command must
                // have marked the project as modified, or the change could be lost without a save
                // question.
                if (!replaces && Checksum() != *checksum) {
                    if (Edits(ACommand))
                        EXPECT_TRUE(Project()->GetModified()) << name << " changed the document unmarked";
                    else
                        ADD_FAILURE() << name << " changed the document";
                }
                return true;
            });
            return true;
        });
    }

    // The commands that change the document: those of the structure's menu
    // that act on the selection.
    bool Edits(const TCommand& ACommand) const
    {
        // Anything in the three context menus may edit. The listed actions count wherever they are
        // reached, so the same action in the menu bar or on the tool bar is judged alike.
        return ACommand.Where == TCommand::Context || ACommand.Action == Main->acPaste ||
               ACommand.Action == Main->acClone || ACommand.Action == Main->acDelete ||
               ACommand.Action == Main->acChangeParent ||
               ACommand.Action == Main->acMakeVisible;
    }

    // Queues the pointer's part of a command. A tool button takes one step; a menu takes one to
    // open it and one for each level of Path. ASkipped tells the later steps that the command was
    // not run and has nothing to check.
    void QueueOpenAndClick(const TCommand& ACommand, const std::shared_ptr<bool>& ASkipped)
    {
        const std::string name = ACommand.Name;
        if (ACommand.Where == TCommand::ToolBar) {
            Queue.Then(name + ": click", [this, ACommand, ASkipped, name] {
                TDockToolBar* tools = Main->ToolBar();
                // Brings Enabled up to date with the selection just made before it is read;
                // otherwise it could still show the state of an earlier selection.
                ACommand.Action->Update();
                auto* action = dynamic_cast<TCustomAction*>(ACommand.Action);
                if (action && !action->Enabled()) {
                    Skips.push_back(name + ": disabled with the template open");
                    *ASkipped = true;
                    return true;
                }
                const TPoint p = ScreenCentre(tools, tools->ButtonRect(ACommand.Index));
                E2EPointerMoveTo(p.X, p.Y);
                E2EPointerButton(true);
                E2EPointerButton(false);
                return true;
            });
            return;
        }
        Queue.Then(name + ": open the menu", [this, ACommand] {
            // Not within a double click's time of the selecting click.
            if (GetTickCount() - LastSelectClick < 800)
                return false;
            TPoint p;
            if (ACommand.Where == TCommand::MenuBar) {
                p = ScreenCentre(Main->MenuBar(), Main->MenuBar()->EntryRect(ACommand.Index));
            } else {
                // A right click may move the selection, so on the desktop and in the tree it lands
                // on the selected target itself. The inspector is clicked in its middle.
                p = ACommand.Owner == Main->DesignDesktop ? SelectionOnDesktop()
                    : ACommand.Owner == Main->tvStructure  ? NodePoint(TargetNode())
                                                           : ScreenCentre(ACommand.Owner, ACommand.Owner->ClientRect());
            }
            // The target has no place on the screen yet, so the next pass looks again.
            if (p.X < 0)
                return false;
            E2EPointerMoveTo(p.X, p.Y);
            if (ACommand.Where == TCommand::MenuBar) {
                E2EPointerButton(true);
                E2EPointerButton(false);
            } else {
                E2EPointerRightButton(true);
                E2EPointerRightButton(false);
            }
            return true;
        });
        for (size_t d = 0; d < ACommand.Path.size(); ++d) {
            const bool leaf = d + 1 == ACommand.Path.size();
            // One step for each level, because a submenu's window opens some time after the
            // pointer reaches its item. The item is looked up anew on each pass for the same
            // reason.
            Queue.Then(name + ": the item", [this, ACommand, ASkipped, d, leaf, name, waits = std::make_shared<Integer>()] {
                TNUXMenuItemControl* control = ItemControl(Level(MenuOf(ACommand), d), ACommand.Path[d]);
                // The popup is open but its handler has hidden the item for this selection. That
                // is a skip and not a fault, and is told at once instead of waiting for the item.
                if (!control && Level(MenuOf(ACommand), d) && !ACommand.Path[d]->Visible()) {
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
                if (*ASkipped)
                    return true;
                if (!ACommand.Path[d]->Visible()) {
                    Skips.push_back(name + ": hidden by its menu for this selection");
                    *ASkipped = true;
                    CloseMenus();
                    return true;
                }
                // The menu is closed again here, since an open popup would hold up the ready step
                // of the next command.
                if (!ACommand.Path[d]->Enabled()) {
                    Skips.push_back(name + ": disabled with the template open");
                    *ASkipped = true;
                    CloseMenus();
                    return true;
                }
                // BoundsRect is relative to the parent, so the parent has to translate it to the
                // screen.
                const TPoint p = ScreenCentre(control->Parent(), control->BoundsRect());
                E2EPointerMoveTo(p.X, p.Y);
                // The upper levels are only pointed at, which opens their submenus; the click is
                // kept for the leaf.
                if (leaf) {
                    E2EPointerButton(true);
                    E2EPointerButton(false);
                }
                return true;
            });
        }
    }
    void CloseMenus()
    {
        for (TNUXPopup* menu : {Main->pmFile, Main->pmProject, Main->pmDesktop, Main->pmWindows, Main->pmHelp, Main->pmMain})
            if (menu->IsShown())
                menu->CloseMenu();
    }

    // The names of the window's enabled buttons that neither accept nor
    // cancel it.
    static std::vector<UnicodeString> PlainButtons(TCustomForm* AForm)
    {
        std::vector<UnicodeString> names;
        std::function<void(TWinControl*)> collect = [&](TWinControl* AParent) {
            for (Integer i = 0; i < AParent->ControlCount(); ++i) {
                TControl* control = AParent->Controls(i);
                // A hidden container is left out with all it holds, so buttons on a page that is
                // not showing are not collected.
                if (!control->Visible())
                    continue;
                // A button without a name is left out because FindButton could not find it again
                // in the reopened window. A disabled one would not answer a click.
                if (auto* button = dynamic_cast<TNUXButton*>(control); button && button->Enabled() &&
                                                                        button->ModalResult() == mrNone &&
                                                                        !button->Default() && !button->Name().empty())
                    names.push_back(button->Name());
                if (auto* container = dynamic_cast<TWinControl*>(control))
                    collect(container);
            }
        };
        collect(AForm);
        return names;
    }

    // The window opened again and one of its buttons pressed: the window or
    // the menu it opens is checked and closed with Escape, then the window
    // is cancelled (a button may have closed it already).
    void QueueButton(const TDialogCheckSubject& AWindow, const UnicodeString& AClass, const UnicodeString& AButton)
    {
        // AWindow must have its Open set, as each button gets a freshly opened window. Its effects
        // are therefore not mixed with those of the button pressed before it.
        const std::string name = AWindow.Name + " > " + StringToUtf8(AButton);
        auto run = std::make_shared<TButtonRun>();
        run->Class = AClass;
        // A check accepted the window and reloaded the template: the
        // selection the window was opened for is made again.
        QueueReady(name);
        Queue.Then(name + ": open", [this, AWindow, run] {
            if (AnyModalShown() || IsPopupMenuActive())
                return false;
            // Noted before the call, because opening a modal window does not return until that
            // window is closed.
            run->Below = DialogShownForms();
            AWindow.Open();
            return true;
        });
        Queue.Then(name + ": press", [this, AButton, run, waits = std::make_shared<Integer>()] {
            // Looked for on each pass, because the window may take a while to show. One that was
            // showing already is no new window and is found by its class below.
            run->Window = NewWindow(run->Below);
            for (TCustomForm* form : DialogShownForms())
                if (!run->Window && form->ClassName() == run->Class)
                    run->Window = form; // a modeless window shown again
            auto* button = run->Window ? FindButton(run->Window, AButton) : nullptr;
            // The counter rises twice in a pass that finds the button but is not ready. With the
            // button there from the start it reads 1 and 2, then 3 and 4, and at 5 the third pass
            // presses it.
            const bool ready = button && button->HandleAllocated() && ++*waits >= 4;
            if (!ready) {
                if (++*waits < 200)
                    return false;
                ADD_FAILURE() << "the window did not open again with its button " << StringToUtf8(AButton) << ": "
                              << (run->Window ? StringToUtf8(run->Window->ClassName()) + " shows" : "none shows");
                // Pressed stays false, so the next step has nothing to look for and the closing
                // step finds no window to cancel, or cancels the one that lacks the button.
                return true;
            }
            // A second list, now with the reopened window in it, so that only what the button
            // opens counts as new.
            run->Before = DialogShownForms();
            // Taken from the window really found, since StillShown compares the class as well as
            // the address.
            run->Class = run->Window->ClassName();
            const TPoint p = ScreenCentre(button, button->ClientRect());
            E2EPointerMoveTo(p.X, p.Y);
            E2EPointerButton(true);
            E2EPointerButton(false);
            run->Pressed = true;
            return true;
        });
        Queue.Then(name + ": what it opened", [this, AButton, run, name, waits = std::make_shared<Integer>()] {
            if (!run->Pressed)
                return true;
            // Asked before looking for a window: a drop-down menu is no form, and NewWindow would
            // wait in vain for it.
            if (IsPopupMenuActive()) {
                ++Reached;
                TCustomForm* open = run->StillShown();
                // Searched for again because the press may have closed the window or rebuilt its
                // buttons.
                auto* button = open ? FindButton(open, AButton) : nullptr;
                if (button && button->DropDownMenu())
                    CheckMenuTexts(button->DropDownMenu()->Items(), name, Subject(name), *Report);
                // The open popup takes the key, so Escape closes the menu and leaves its window
                // open for the closing step.
                E2EKey(E2EKeyEscape, true);
                E2EKey(E2EKeyEscape, false);
                return true;
            }
            TCustomForm* opened = NewWindow(run->Before);
            // After 20 passes without a new window the button is taken as one that opens none.
            if (!opened && ++*waits < 20)
                return false;
            TCustomForm* changed = run->StillShown();
            // A result other than mrNone means the press ended the window. It may be freed at any
            // moment, so it is not checked again.
            if (changed && changed->ModalResult() != mrNone)
                changed = nullptr; // answered: it closes
            // A button that opens nothing shows another part of its window
            // (a page): the window is checked again as it shows now.
            if (opened || changed) {
                ++Reached;
                TDialogCheckSubject subject = Subject(opened ? name : name + " (the window as it left it)");
                subject.Checksum = nullptr; // the window below holds the change until it closes
                // The new window comes first when there is one. The window below it is checked
                // only when nothing opened.
                QueueShownWindowChecks(Queue, subject, Report, opened ? opened : changed);
            }
            return true;
        });
        Queue.Then(name + ": closed", [run] {
            if (IsPopupMenuActive())
                return false;
            // Null when the button or a check has closed the window already, and then there is
            // nothing left to do.
            if (TCustomForm* form = run->StillShown())
                form->FormState().Contains(fsModal) ? form->SetModalResult(mrCancel) : form->Close();
            return true;
        });
    }
    // Depth first, returning the first button of that name or null. Visibility is not tested here;
    // PlainButtons picked the name from what was visible.
    static TNUXButton* FindButton(TWinControl* AParent, const UnicodeString& AName)
    {
        for (Integer i = 0; i < AParent->ControlCount(); ++i) {
            TControl* control = AParent->Controls(i);
            if (auto* button = dynamic_cast<TNUXButton*>(control); button && button->Name() == AName)
                return button;
            if (auto* container = dynamic_cast<TWinControl*>(control))
                if (TNUXButton* found = FindButton(container, AName))
                    return found;
        }
        return nullptr;
    }
    // What the steps for one button hand on to each other. They hold it together, and it goes with
    // the last of them.
    struct TButtonRun {
        // Below holds the windows shown before the tested one was opened, Before those shown just
        // before its button was pressed.
        std::vector<TCustomForm*> Below, Before;
        TCustomForm* Window = nullptr;
        UnicodeString Class;
        bool Pressed = false;
        // The window, while it shows: a button may have closed and freed it,
        // and another window may have come at its address since.
        TCustomForm* StillShown() const
        {
            // Window is only compared, and the class is read from the form in the list, so a freed
            // window is never dereferenced.
            for (TCustomForm* form : DialogShownForms())
                if (form == Window && form->ClassName() == Class)
                    return form;
            return nullptr;
        }
    };

    // --- Windows no command opens ---------------------------------------------------

    // The load error with a path longer than the dialog is wide, the first
    // start's language dialog, and the save question in Russian.
    void QueueOtherWindows()
    {
        TDialogCheckSubject error = Subject("the load error");
        error.Open = [this] {
            // The 60-letter folder makes the path one long word without a space to wrap at. The
            // text only quotes it; nothing is loaded from there.
            const UnicodeString path = Utf8ToString((Work / std::string(60, 'd') / "a skin with a long name.ovk3proj").string());
            ShowErrorDialog(u"Cannot load the skin \"" + path + u"\".\r\nStream Read Error", Main);
        };
        error.Inspect = [](TCustomForm*) { X11Screenshot("orvo3se-census-load-error"); };
        QueueDialogChecks(Queue, error, Report);

        TDialogCheckSubject language = Subject("the language dialog");
        language.Open = [this] { SelectLanguage(Main->Handle()); };
        // Accepting the dialog may switch the language. English is loaded again so that later
        // names and texts do not depend on the choice.
        language.AfterAccept = [this] { CurrentLocalization()->LoadFromFile(u"English.lng"); };
        language.Inspect = [](TCustomForm*) { X11Screenshot("orvo3se-census-language"); };
        QueueDialogChecks(Queue, language, Report);

        TDialogCheckSubject question = Subject("the save question in Russian");
        question.Checksum = nullptr; // the change it asks about
        question.Open = [this] {
            // The language is set before the question is built, so that its buttons take their
            // captions from it.
            CurrentLocalization()->LoadFromFile(u"Russian.lng");
            const UnicodeString form = SkinEngineManager()->Forms()->GetItem(0)->Name();
            // A guideline on the first form changes the document and so gives the save question
            // something to ask about. It needs at least one form in the skin.
            Main->DesignDesktop->Guidelines()->Add(form, {true, 10});
            Project()->SaveQuery();
        };
        question.Inspect = [](TCustomForm* AForm) {
            X11Screenshot("orvo3se-census-save-question");
            // The captions are compared as Russian text, so a button left untranslated fails here
            // even if the question works.
            for (const char16_t* caption : {u"Да", u"Нет", u"Отмена"})
                EXPECT_TRUE(BoxButton(AForm, caption)) << "the save question has no button \"" << StringToUtf8(caption) << "\"";
        };
        question.AfterAccept = [this] { Reload(); };
        QueueDialogChecks(Queue, question, Report);
        // An entry of its own, run after the question's checks however they ended. A cancelled
        // question leaves the guideline in the document, and the reload drops it.
        Queue.Add("English again", [this] {
            if (AnyModalShown())
                return false;
            CurrentLocalization()->LoadFromFile(u"English.lng");
            Reload();
            return true;
        });
    }

    // --- The inspector's dialogs ------------------------------------------------------

    void QueueInspectorRows()
    {
        Queue.Add("the inspector's rows", [this] {
            // The inspector's rows depend on what is selected, so the target is selected first and
            // the rows are read in a later step.
            QueueReady("the inspector");
            Queue.Then("the inspector's dialog rows", [this] {
                TORVOSEObjectInspector* inspector = Main->tvObjectInspector;
                for (Integer i = 0; i < inspector->Items()->Count(); ++i) {
                    auto* row = dynamic_cast<TORVOSEObjectInspectorItem*>(inspector->Items()->GetItem(i));
                    void* editor = nullptr;
                    // A row has a dialog when its property offers the external editor interface.
                    // Only the caption is handed on, because the row object may be replaced before
                    // its turn comes.
                    if (row && row->Info() && Supports(row->Info(), IORVOSEPropertyExternalEditor::IID, &editor))
                        QueueRow(StringToUtf8(row->Caption()));
                }
                return true;
            });
            return true;
        });
    }
    void QueueRow(const std::string& ACaption)
    {
        const std::string name = "the inspector's row " + ACaption;
        // Looked up by caption at each use, so a rebuilt list does no harm. Null when the row is
        // gone.
        auto row = [this, ACaption] {
            return dynamic_cast<TORVOSEObjectInspectorItem*>(Main->tvObjectInspector->FindItem(Utf8ToString(ACaption)));
        };
        // The value's cell, in column 1, for the row's present place. It moves when the list
        // scrolls, so it is asked for right before pointing. All zero when the row is gone.
        auto cell = [this, row] {
            TRect r{};
            if (TORVOSEObjectInspectorItem* item = row())
                Main->tvObjectInspector->Table()->GetCellRect(item->Index(), 1, r);
            return r;
        };
        // The same dialog is reached in two ways, and each is run through from the focus to the
        // checks.
        for (const bool doubleClick : {false, true}) {
            const std::string how = name + (doubleClick ? ": a double click on the value" : ": its \u2026 button");
            auto before = std::make_shared<std::vector<TCustomForm*>>();
            Queue.Then(how + ": focused", [this, row, cell, how, waits = std::make_shared<Integer>()] {
                if (AnyModalShown() || !MainActive(*waits))
                    return false;
                TORVOSEObjectInspector* inspector = Main->tvObjectInspector;
                if (!row())
                    return true; // the click step reports it
                // The … button belongs to the focused row, so the focus has to be there before the
                // button's place is read.
                if (inspector->FocusedItem() == static_cast<TNUXListViewItem*>(row()))
                    return true;
                if (++*waits > 400) {
                    ADD_FAILURE() << how << ": a click on the row does not focus it";
                    return true;
                }
                // Scrolled to, as the designer scrolls the list to the row.
                inspector->MakeVisible(row()->Index());
                // With the count starting at 0 the clicks fall on passes 1, 21 and 41, which
                // leaves time for the focus to follow and keeps them from pairing up as a double
                // click.
                if (*waits % 20 != 1)
                    return false;
                const TPoint p = ScreenCentre(inspector, cell());
                E2EPointerMoveTo(p.X, p.Y);
                E2EPointerButton(true);
                E2EPointerButton(false);
                return false;
            });
            // The pointer there first, then each click in a step of its
            // own, as a hand clicks.
            auto pointed = std::make_shared<bool>(false);
            Queue.Then(how + ": point", [this, cell, before, doubleClick, how, pointed] {
                TORVOSEObjectInspector* inspector = Main->tvObjectInspector;
                *before = DialogShownForms();
                const TRect button = inspector->ViewInfo()->Button()->Bounds();
                if (IsEmptyRect(button)) {
                    ADD_FAILURE() << how << ": the selected row shows no \u2026 button";
                    return true;
                }
                const TRect value = cell();
                // The double click has to miss the button, so the middle is taken of the part to
                // its left. For a value from 100 to 200 and a button starting at 180 that is x =
                // 140.
                const TPoint p = doubleClick ? ScreenCentre(inspector, {value.Left, value.Top, button.Left, value.Bottom})
                                             : ScreenCentre(inspector, button);
                E2EPointerMoveTo(p.X, p.Y);
                *pointed = true;
                return true;
            });
            // One step for the button, two for the double click, which must follow each other
            // closely enough to count as one.
            for (int click = 0; click < (doubleClick ? 2 : 1); ++click)
                Queue.Then(how + ": click", [pointed] {
                    if (*pointed) {
                        E2EPointerButton(true);
                        E2EPointerButton(false);
                    }
                    return true;
                });
            Queue.Then(how + ": the dialog", [this, before, how, waits = std::make_shared<Integer>()] {
                TCustomForm* opened = NewWindow(*before);
                if (!opened) {
                    // The dialog has 59 passes to come; at the 60th the row is reported and the
                    // queue goes on to the next way or row.
                    if (++*waits < 60)
                        return false;
                    ADD_FAILURE() << how << " opens no dialog";
                    return true;
                }
                ++Reached;
                QueueShownWindowChecks(Queue, Subject(how), Report, opened);
                return true;
            });
        }
    }

    TDialogCheckQueue Queue;
    // Shared with the queued checks, which write to it, and read by the test after the program has
    // ended.
    std::shared_ptr<TDialogCheckReport> Report = std::make_shared<TDialogCheckReport>();
    // Filled once, before anything is queued. The test keeps a pointer to the Exit entry while it
    // queues, so the list must not grow during that time.
    std::vector<TCommand> Commands;
    std::vector<std::string> Skips;
    // The application's handler holds the address of this member, so it must stay in place for as
    // long as the program runs.
    TExceptionCount Exceptions;
    fs::path TemplateFile;
    // The checksum of the document as last loaded. The ready step reloads when the document
    // differs from it.
    std::string Template;
    // Reached also counts buttons that opened or changed something and inspector dialogs, so it
    // can exceed the number of commands found.
    Integer Reached = 0, Reloads = 0;
    DWORD LastSelectClick = 0;
};

TEST_F(ORVOSECensusX11Test, EveryCommandRunsAndEveryWindowItOpensPassesTheDialogChecks)
{
    TemplateFile = Work / "Census.ovk3proj";
    // The program opens a copy in the work folder, so a command that saves does not write over the
    // template in the source tree.
    fs::copy_file(SourceFolder() + "/programs/ORVO3SE/data/DEFAULT.ovk3proj", TemplateFile);
    Step("the template open", [this] {
        // The step is tried again until the skin shows and the desktop has a form. Before that
        // there is no tree to choose a target from and no sum to compare with.
        if (AnyModalShown() || !SkinShown() || !Main->DesignDesktop->CurrentForm())
            return false;
        Template = Checksum();
        // Set before the first command is queued, so an exception raised by any of them lands in
        // the list.
        Application->SetOnException(TExceptionEvent(&Exceptions, &TExceptionCount::Handle));
        TDialogCheckSubject main = Subject("the main window");
        // The main window is checked at once and directly. It is not opened by a command and must
        // not be closed with Escape.
        CheckDialogTexts(Main, main, *Report);
        CheckDialogLayout(Main, main, *Report);
        FindCommands();
        // Exit ends the census: it goes last.
        const TCommand* exit = nullptr;
        // Run before the commands. Its last step restores the language and the template, so the
        // commands start from both.
        QueueOtherWindows();
        for (const TCommand& command : Commands)
            if (command.Action == Main->acExit)
                exit = &command;
            else
                QueueCommand(command);
        QueueInspectorRows();
        // Without an Exit command the census would not be complete, and its absence is a failure
        // of its own.
        if (exit)
            QueueCommand(*exit);
        else
            ADD_FAILURE() << "no Exit command in the menus";
        // A queue stuck on one step would leave the program running and RunProgram would not
        // return. Ending the application lets the test name that step below.
        Queue.OnRanOut = [] { Application->Terminate(); };
        Queue.Install();
        return true;
    });
    KeepLastProject = false;
    // The handler goes with the application, which the units' end frees.
    RunProgram(TemplateFile);

    std::cout << "ORVO3SE census: " << Commands.size() << " commands found, " << Reached << " run, "
              << Report->Windows << " windows checked, " << Report->Faults.size() << " faults\n";
    for (const std::string& skip : Skips)
        std::cout << "  skipped " << skip << "\n";
    for (const std::string& taken : Report->Excepted)
        std::cout << "  excepted " << taken << "\n";
    EXPECT_FALSE(Queue.RanOut) << "stuck at " << Queue.Current();
    // Guards against an empty success: a run in which nothing was reached would have no failures
    // to show either.
    EXPECT_GT(Reached, 0);
}

} // namespace
} // namespace v3
