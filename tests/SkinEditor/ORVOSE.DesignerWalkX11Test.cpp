// A designer's first hour with ORVOSE: the commands a new user tries, each
// through the pointer and the keys at a person's pace. ctest runs them as the
// entry SkinEditorDesignerWalkX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEDesignerWalkX11Test.*'
// (one command line). Elsewhere they skip.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ContentCells.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Helpers.PropertyEditors.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "tests/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

namespace {

using namespace orvose_e2e;

// A ctest entry of its own (the walks share one display in turn).
using ORVOSEDesignerWalkX11Test = ORVOSEEndToEndX11Test;

// Walks through the skin editor as a user would, with real pointer and key events, and checks the
// project, the selection and the dialogs after each action. A test first queues its steps by name
// and then calls RunProgram, which works through them while the program runs; a step that returns
// false is tried again later. Lambdas therefore run long after the line that queues them: they may
// refer to locals of the test body, but must copy loop variables and helper parameters. Modal
// dialogs do not stop the queue, so later steps can answer them. The last step of each walk closes
// the main window.
constexpr unsigned KeyF8 = 0xFFC5, KeyO = 0x6F, KeyInsert = 0xFF63;

// The object's properties as a paste would see them.
std::string E2EProperties(TObject* AObject)
{
    // Two results can be compared byte for byte to tell whether an object changed. The length is
    // passed explicitly because the data may hold zero bytes, and the string takes its copy before
    // the stream is freed.
    std::unique_ptr<TMemoryStream> data = TORVOSEClipboardHelper::BuildData(AObject, cmProperties, true);
    return {static_cast<const char*>(data->Memory()), size_t(data->Size())};
}

// The centre of a control of a form, on the screen.
TPoint E2EControlCenter(TControl* AControl)
{
    // {0, 0} is the answer for a control that does not exist yet, so a click can be queued before
    // its dialog is open.
    return AControl ? AControl->ClientToScreen(TPoint{AControl->Width() / 2, AControl->Height() / 2}) : TPoint{0, 0};
}

// The tests take a null result as the sign that the node has no row in the view yet, and wait on
// it before they click.
TNUXTreeListSubClassBaseContentCell* E2ENodeCell(TNUXTreeList* ATree, TNUXTreeListNode* ANode)
{
    return ANode ? ATree->SubClass()->ViewInfo()->Content()->FindCell(ANode) : nullptr;
}

// A node of a tree list on the screen: the middle of its row.
TPoint E2ENodeCenter(TNUXTreeList* ATree, TNUXTreeListNode* ANode)
{
    // The cell is looked up at the moment of the click, because expanding or scrolling the tree
    // moves the rows.
    TNUXTreeListSubClassBaseContentCell* cell = E2ENodeCell(ATree, ANode);
    return cell ? ATree->ClientToScreen(E2ECenter(cell->Bounds())) : TPoint{0, 0};
}

// Looking at a project changes nothing in it: opened, its structure picked
// and expanded, Ctrl+O asks no question and opens in the project's folder,
// and the file stays as it was.
TEST_F(ORVOSEDesignerWalkX11Test, AProjectLookedAtIsNotModifiedAndOpenStartsInItsFolder)
{
    MakeMainWindow();
    Step("a new project shows", [&] { return ProjectShown(); });
    const fs::path v3 = fs::path(TestDataFolder()) / "version3" / "projects" / "walk.ovk3proj";
    // The same walk is done for a current project and for one from version 3, so opening the older
    // format must not count as a change either.
    for (const fs::path& source : {FixturesFolder() / "project.ovk4proj", v3}) {
        const fs::path project = Folder / "work" / source.filename();
        // The walk works on a copy in the work folder, which leaves the fixture alone and gives
        // the dialog a known folder to start in.
        fs::copy_file(source, project);
        // The bytes are read before the program opens the file, as the reference for the last step
        // of this round.
        const std::string bytes = E2EReadFile(project);
        const std::string name = source.filename().string();
        Step(name + ": open", [this, project] {
            Main->ProjectManager()->Load(Utf8ToString(project.string()));
            return true;
        });
        Step(name + ": shown, not modified", [this] {
            // A message box raised by loading would hold the walk here instead of being clicked
            // through.
            if (AnyModalShown() || !ProjectShown())
                return false;
            EXPECT_FALSE(Main->ProjectManager()->Modified()) << "only opened";
            return true;
        });
        Step(name + ": the tree shows its first node", [this] {
            TNUXTreeListNode* node = Main->tvStructure->RootNode()->ChildrenCount() > 0
                                         ? Main->tvStructure->RootNode()->Children(0)
                                         : nullptr;
            return E2ENodeCell(Main->tvStructure, node) != nullptr;
        });
        Click(name + ": pick the first node", [this] {
            return E2ENodeCenter(Main->tvStructure, Main->tvStructure->RootNode()->Children(0));
        });
        // The key goes to the node that the click has just picked, so the order of these two steps
        // matters.
        Press(name + ": expand it", E2EKeyRight);
        Step(name + ": expanded", [this, name] {
            TNUXTreeListNode* node = Main->tvStructure->RootNode()->Children(0);
            if (!node->Expanded())
                return false;
            X11Screenshot(("orvose-walk-looked-at-" + name).c_str());
            EXPECT_FALSE(Main->ProjectManager()->Modified()) << "picked and expanded";
            return true;
        });
        // Holding, pressing and letting go are separate steps. Ctrl is let go even though the
        // dialog may already be open, or later keys would arrive as Ctrl combinations.
        Step(name + ": hold Ctrl", [] {
            E2EKey(E2EKeyControl, true);
            return true;
        });
        Press(name + ": Ctrl+O", KeyO);
        Step(name + ": let Ctrl go", [] {
            E2EKey(E2EKeyControl, false);
            return true;
        });
        Step(name + ": the open dialog, no question", [project] {
            TCustomForm* form = E2EShownModalForm();
            if (!form)
                return false;
            // A question about saving would also be a modal form, so its text is checked before
            // the type of the form.
            EXPECT_EQ(E2EFormText(form).find(u"Save the changes"), UnicodeString::npos);
            auto* dialog = dynamic_cast<TNUXFileDialogForm*>(form);
            EXPECT_NE(dialog, nullptr);
            // A googletest ASSERT cannot be used in a lambda that returns bool, so the null case
            // is guarded by hand after the EXPECT.
            if (dialog) {
                EXPECT_EQ(dialog->Folder(), Utf8ToString(project.parent_path().string()) + u"/") << "the project's folder";
            }
            X11Screenshot("orvose-walk-open-dialog-folder");
            // Cancelling keeps the current project loaded and lets the modal loop end, which the
            // next step waits for.
            form->SetModalResult(mrCancel);
            return true;
        });
        Step(name + ": the file is as it was", [project, bytes] {
            if (AnyModalShown())
                return false;
            EXPECT_EQ(E2EReadFile(project), bytes);
            return true;
        });
    }
    Step("close", [&] {
        Main->Close();
        return true;
    });
    RunProgram();
}

// A button's properties pasted onto its container: Paste is not offered
// there, and Ctrl+V shows no error and changes nothing.
TEST_F(ORVOSEDesignerWalkX11Test, APasteThatCannotApplyIsNotOfferedAndChangesNothing)
{
    MakeMainWindow();
    // These are empty while the steps are being queued; the first step fills them once the project
    // is there.
    TPYXLayoutCustomItem* body = nullptr;
    TComponent* play = nullptr;
    std::string before;
    Step("the template's project shows", [&] {
        if (!ProjectShown())
            return false;
        EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Body", body));
        SkinEngineManager()->Enum([&](TPYXCustomVisualItem* AItem) {
            // The first item of that name wins, and later ones are passed over.
            if (!play && AItem->Name() == u"Play")
                play = AItem;
        });
        EXPECT_NE(play, nullptr);
        // Play and Body may sit deep in the tree, and a row can be clicked only when its parents
        // are expanded.
        Main->tvStructure->RootNode()->ExpandCollapseChildren(true, true);
        return body && play;
    });
    // Takes the address of a pointer, because the object itself is not known yet when the steps
    // are queued. Both inner lambdas copy that address and read through it when they run.
    auto pick = [&](const std::string& AName, TObject** AObject) {
        Step(AName + ": shown in the tree", [this, AObject] {
            return E2ENodeCell(Main->tvStructure, Main->tvStructure->RootNode()->Find(*AObject, true)) != nullptr;
        });
        Click(AName, [this, AObject] {
            return E2ENodeCenter(Main->tvStructure, Main->tvStructure->RootNode()->Find(*AObject, true));
        });
    };
    auto ctrl = [&](const std::string& AName, unsigned AKey) {
        Step(AName + ": hold Ctrl", [] {
            E2EKey(E2EKeyControl, true);
            return true;
        });
        Press(AName, AKey);
        Step(AName + ": let Ctrl go", [] {
            E2EKey(E2EKeyControl, false);
            return true;
        });
    };
    // A TComponent** does not convert to a TObject**, so pick needs variables of exactly this
    // type. They are filled by a step of their own, after the one that finds the two objects.
    TObject* playObject = nullptr;
    TObject* bodyObject = nullptr;
    Step("the two in the tree", [&] {
        playObject = play;
        bodyObject = body;
        return true;
    });
    pick("pick Play in the tree", &playObject);
    ctrl("Ctrl+C", E2EKeyC);
    Step("Play is copied", [&] {
        // The walk must not go on before the copy is done, or picking Body could change what
        // Ctrl+C copies.
        if (Main->SelectedObject() != play)
            return false;
        return IsClipboardFormatAvailable(TORVOSEClipboardHelper::Format()) != 0;
    });
    pick("pick Body in the tree", &bodyObject);
    Step("Paste is not offered on Body", [&] {
        if (Main->SelectedObject() != body)
            return false;
        // Taken with Body already selected and before Ctrl+V, so any difference found later comes
        // from the paste.
        before = E2EProperties(body);
        EXPECT_FALSE(Main->acPaste->Enabled());
        return true;
    });
    // The keys are pressed although the action is disabled, which checks that the shortcut is
    // refused as well as the menu item.
    ctrl("Ctrl+V", E2EKeyV);
    Step("no error, Body as it was", [&] {
        X11Screenshot("orvose-walk-paste-refused");
        EXPECT_FALSE(AnyModalShown()) << "an error box";
        EXPECT_TRUE(E2EProperties(body) == before) << "Body changed";
        return true;
    });
    pick("pick Play again", &playObject);
    Step("Paste is offered on another button", [&] {
        if (Main->SelectedObject() != play)
            return false;
        // The menu state is refreshed here so that the check does not depend on an update having
        // run since the click. With the clipboard unchanged, Paste being enabled now shows that
        // the earlier refusal was due to Body and not to an empty clipboard.
        Main->UpdateMenuState();
        EXPECT_TRUE(Main->acPaste->Enabled());
        return true;
    });
    Step("close", [&] {
        Main->Close();
        return true;
    });
    RunProgram();
}

// New theme resources: Ins on a class tab of the resource manager, and the
// texture dialog's "*", whose texture keeps its link through OK, Save and
// opening the project again.
TEST_F(ORVOSEDesignerWalkX11Test, ResourcesAreMadeAndATextureKeepsItsLinkThroughSaveAndReopening)
{
    const fs::path project = Folder / "work" / "Linked.ovk4proj";
    MakeMainWindow();
    Step("the template's project shows", [&] { return ProjectShown(); });
    Press("F8", KeyF8);
    Step("the colour tab", [&] {
        auto* form = Shown<TORVOSEResourceManagerForm>();
        // The manager must be the topmost modal form, otherwise the key that follows would go to
        // another window.
        if (!form || E2EShownModalForm() != form)
            return false;
        // The tab is found by the resource class it carries, so neither its position nor its
        // caption matters. ActiveClass then confirms that the switch took effect, since Ins
        // creates a resource of that class.
        for (Integer i = 0; i < form->tcFilter->Tabs()->Count(); ++i)
            if (form->tcFilter->Tabs()->Items(i)->Data() == TNUXResourceColor::StaticClass())
                form->tcFilter->SetActiveIndex(i);
        EXPECT_EQ(form->ActiveClass(), TNUXResourceColor::StaticClass());
        return true;
    });
    Press("Ins", KeyInsert);
    // Used for the colour and for the texture. It accepts the suggested ID and description
    // unchanged, which is why the later checks can expect names ending in New.
    auto answerNewResource = [&](const std::string& AName) {
        Step(AName + ": the new resource's ID and description", [AName] {
            auto* dialog = dynamic_cast<TNUXInputQueryDialog*>(E2EShownModalForm());
            if (!dialog)
                return false;
            X11Screenshot(("orvose-walk-new-resource-" + AName).c_str());
            EXPECT_TRUE(E2EPressButton(dialog, u"OK"));
            return true;
        });
    };
    answerNewResource("colour");
    Step("the new colour's editor: closed", [] {
        TCustomForm* form = E2EShownModalForm();
        // The resource manager is a modal form too and lies under the editor; without this test
        // the step could close the manager instead.
        if (!form || dynamic_cast<TORVOSEResourceManagerForm*>(form))
            return false;
        form->SetModalResult(mrOk);
        return true;
    });
    Step("the colour is in the theme and the list", [] {
        auto* form = Shown<TORVOSEResourceManagerForm>();
        if (!form || E2EShownModalForm() != form)
            return false;
        // Two things are checked: the theme holds the new item, and the list has moved its focus
        // to that same item.
        TNUXResourceCollectionItem* item = ActiveSkinTheme()->Items()->GetResource(u"Skin.Color.New");
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(form->FocusedItem(), item);
        X11Screenshot("orvose-walk-new-colour");
        form->btnClose->Click();
        return true;
    });

    TPYXLayoutContainer* body = nullptr;
    Step("open Body's texture", [&] {
        if (AnyModalShown())
            return false;
        TPYXLayoutCustomItem* item = nullptr;
        EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Body", item));
        body = dynamic_cast<TPYXLayoutContainer*>(item);
        if (!body)
            return true;
        // The inspector shows the properties of the selected object, so Body has to be selected
        // before its Texture row is looked up.
        Main->DesignDesktop->SetSelectedObject(body);
        TNUXObjectInspectorNode* node = Main->tvObjectInspector->FindItem(u"Texture");
        auto* editor = node ? dynamic_cast<TORVOSETexturePropertyEditor*>(node->PropertyEditor()) : nullptr;
        EXPECT_NE(editor, nullptr);
        // Edit comes back only when the texture dialog closes. This step is thus still unfinished
        // while the steps for the star button, the new ID and OK are carried out.
        if (editor)
            editor->Edit(); // modal: the next steps run inside it
        return true;
    });
    Click("the resource's \"*\"", [] {
        auto* dialog = dynamic_cast<TORVOSETextureEditorForm*>(E2EShownModalForm());
        if (!dialog)
            return TPoint{0, 0};
        // The button is a part inside the combo box and its bounds are relative to the box, so the
        // box does the conversion to the screen.
        auto* star = static_cast<TNUXEditButton*>(dialog->cbResources->Buttons()->Items(0));
        return dialog->cbResources->ClientToScreen(E2ECenter(star->SubControl()->Bounds()));
    });
    answerNewResource("texture");
    // Filled by the OK step and read by reference in both later link checks, so they compare with
    // the ID the dialog really showed.
    UnicodeString id;
    Step("OK in the texture dialog", [&] {
        auto* dialog = dynamic_cast<TORVOSETextureEditorForm*>(E2EShownModalForm());
        if (!dialog)
            return false;
        X11Screenshot("orvose-walk-texture-linked");
        // The text has to be read before OK closes the dialog.
        id = dialog->cbResources->Text();
        EXPECT_TRUE(id.starts_with(u"Skin.") && id.ends_with(u".New")) << StringToUtf8(id);
        dialog->btnOk->Click();
        return true;
    });
    // Called once after OK and once after reloading, so both moments are held to the same
    // conditions. AWhen is copied since the parameter is gone when the step runs, while id and
    // body belong to the test and stay alive.
    auto linked = [&](const std::string& AWhen) {
        Step("Body's texture is linked " + AWhen, [&, AWhen] {
            if (AnyModalShown())
                return false;
            // Body is looked up again each time, because a pointer from before the project was
            // reopened need not be the loaded one.
            TPYXLayoutCustomItem* item = nullptr;
            EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Body", item));
            body = dynamic_cast<TPYXLayoutContainer*>(item);
            if (!body)
                return true;
            TNUXResourceCollectionItem* resource = ActiveSkinTheme()->Items()->GetResource(id);
            EXPECT_NE(resource, nullptr) << AWhen;
            EXPECT_EQ(body->Texture()->ID(), id) << AWhen;
            // A matching ID alone could be a name that leads nowhere; the texture must also point
            // at the very object held by the theme's resource.
            EXPECT_TRUE(resource && body->Texture()->Master() == resource->Resource()) << AWhen;
            return true;
        });
    };
    linked("after OK");
    Step("save", [&] {
        EXPECT_TRUE(Main->ProjectManager()->Save(Utf8ToString(project.string())));
        return true;
    });
    Step("open it again", [&] {
        // A new project comes in between, so the link found afterwards has to come from the file
        // and not from what was in memory.
        Main->ProjectManager()->New();
        Main->ProjectManager()->Load(Utf8ToString(project.string()));
        return true;
    });
    linked("after opening it again");
    Step("close", [&] {
        Main->Close();
        return true;
    });
    RunProgram();
}

// A control picked in the structure tree, its bottom-right sizing point
// dragged out: Escape while the button is still down puts the size back.
TEST_F(ORVOSEDesignerWalkX11Test, EscapeCancelsAResizeOfAControlPickedInTheTree)
{
    MakeMainWindow();
    TPYXControl* pause = nullptr;
    TRect before;
    Step("the template's project shows", [&] {
        if (!ProjectShown())
            return false;
        SkinEngineManager()->Enum([&](TPYXCustomVisualItem* AItem) {
            if (!pause && AItem->Name() == u"Pause")
                pause = dynamic_cast<TPYXControl*>(AItem);
        });
        Main->tvStructure->RootNode()->ExpandCollapseChildren(true, true);
        return pause != nullptr;
    });
    Step("Pause shown in the tree", [&] {
        return E2ENodeCell(Main->tvStructure, Main->tvStructure->RootNode()->Find(pause, true)) != nullptr;
    });
    Click("pick Pause in the tree", [&] {
        return E2ENodeCenter(Main->tvStructure, Main->tvStructure->RootNode()->Find(pause, true));
    });
    // Works out the point from the live selection frame on every call, since the frame does not
    // exist when the steps are queued.
    auto corner = [&] {
        TORVOSEDesignDesktopSelection* selection = Main->DesignDesktop->Selection();
        return selection->ClientToScreen(E2ECenter(selection->SizingPointBounds(5)));
    };
    Step("Pause is picked and framed", [&] {
        // The selection frame must be visible as well, because the drag starts on one of its
        // points.
        if (Main->SelectedObject() != pause || !Main->DesignDesktop->Selection()->Visible())
            return false;
        // The reference for the cancelled resize, taken before the button goes down.
        before = pause->BoundsRect();
        // This is the point of the walk: Escape has to cancel a drag on the desktop while the
        // keyboard focus is in the tree.
        EXPECT_FALSE(Main->DesignDesktop->Focused()) << "the tree has the keys";
        return true;
    });
    // The button stays down at the end of the drag, 30 pixels right and 20 down; the separate
    // Release step lets it go after Escape.
    PressAndDrag("drag its bottom-right point out", corner, [&] {
        const TPoint from = corner();
        return TPoint{from.X + 30, from.Y + 20};
    });
    Step("it grows with the drag", [&] {
        // Escape must wait until the resize has really begun, otherwise an unchanged size at the
        // end would prove nothing.
        if (pause->BoundsRect() == before)
            return false;
        EXPECT_GT(pause->BoundsRect().Width(), before.Width());
        X11Screenshot("orvose-walk-resize-dragged");
        return true;
    });
    Press("Escape while the button is down", E2EKeyEscape);
    Release("release after Escape");
    Step("the size is back", [&] {
        // GetKeyState is negative while the button is down, and a window may still hold the mouse
        // capture. Checking after both are over also shows that the release does not bring the
        // dragged size back.
        if (GetKeyState(VK_LBUTTON) < 0 || GetCapture())
            return false; // the release is still on its way
        EXPECT_EQ(pause->BoundsRect(), before);
        X11Screenshot("orvose-walk-resize-cancelled");
        return true;
    });
    Step("close", [&] {
        Main->ProjectManager()->New();
        Main->Close();
        return true;
    });
    RunProgram();
}

TEST_F(ORVOSEDesignerWalkX11Test, AutoPopulateRunsOverEveryTemplateAndASavedProject)
{
    const fs::path saved = Folder / "work" / "Populated.ovk4proj";
    MakeMainWindow();
    Step("a new project shows", [&] { return ProjectShown(); });
    // One round opens the manager, fills the theme and closes it again. The name and the flag are
    // copied into the steps, because both are parameters that end with this call.
    auto populate = [&](const std::string& AName, bool AExpectResources) {
        Press(AName + ": F8", KeyF8);
        Click(AName + ": Auto-populate", [] {
            // The form is looked up when the click is due, since F8 may not have opened it yet.
            auto* form = Shown<TORVOSEResourceManagerForm>();
            return E2EControlCenter(form ? form->btnAutoPopulate : nullptr);
        });
        Step(AName + ": the theme holds the skin's values", [AExpectResources, AName] {
            auto* form = Shown<TORVOSEResourceManagerForm>();
            // An error box would lie on top of the manager, so the walk does not pass this line
            // while one is shown.
            if (!form || E2EShownModalForm() != form)
                return false;
            X11Screenshot(("orvose-walk-auto-populate-" + AName).c_str());
            EXPECT_EQ(form->Collection(), ActiveSkinTheme());
            EXPECT_EQ(E2EShownModalForm(), form) << "no error box";
            // With false the list may be empty or not; the round then checks only that populating
            // ends without an error box and works on the active theme.
            if (AExpectResources) {
                EXPECT_GT(form->tlResources->RootNode()->ChildrenCount(), 0) << "the list shows them";
            }
            return true;
        });
        Click(AName + ": Close", [] {
            auto* form = Shown<TORVOSEResourceManagerForm>();
            return E2EControlCenter(form ? form->btnClose : nullptr);
        });
        // The next round starts with a new project and F8, which need the modal manager out of the
        // way.
        Step(AName + ": closed", [] { return !AnyModalShown(); });
    };
    for (Integer index = 0; index < 3; ++index) {
        const std::string name = "template-" + std::to_string(index);
        Step(name + ": new", [this, index] {
            Main->ProjectManager()->New(index);
            return true;
        });
        // The blank template has no colours of its own.
        populate(name, index != 2);
    }
    Step("save the first template's project", [&] {
        // A fresh template replaces the populated one, so the file is written without populated
        // resources, and populating is tried on what was loaded from disk.
        Main->ProjectManager()->New(0);
        EXPECT_TRUE(Main->ProjectManager()->Save(Utf8ToString(saved.string())));
        return true;
    });
    Step("open it again", [&] {
        Main->ProjectManager()->Load(Utf8ToString(saved.string()));
        return !AnyModalShown() && ProjectShown();
    });
    populate("saved", true);
    Step("close", [&] {
        Main->ProjectManager()->Save();
        Main->Close();
        return true;
    });
    RunProgram();
}

// A guideline follows the pointer's offset from the press, however quickly
// the drag starts: X11 may deliver the press once the pointer has moved on.
// Out of the horizontal ruler the line lands where the button is let go; a
// guideline picked beside its line keeps that pixel's distance to it.
TEST_F(ORVOSEDesignerWalkX11Test, AGuidelineDraggedAtAnyPaceLandsAtTheOffsetFromThePress)
{
    struct TCase {
        const char* Name;
        bool FromRuler;
        // Decides whether the first move is sent in the same step as the press or in three later
        // steps.
        bool Fast; // one big move straight after the press
    };
    // Covers both starting places at both paces. The lines of earlier cases stay in the project,
    // so the checks below count relative to the start of each case.
    const TCase cases[] = {
        {"out of the ruler at a person's pace", true, false},
        {"out of the ruler in one quick move", true, true},
        {"picked beside its line at a person's pace", false, false},
        {"picked beside its line in one quick move", false, true},
    };
    MakeMainWindow();
    Step("the template's project shows", [&] { return ProjectShown() && Main->DesignDesktop->CurrentFormGuidelines(); });
    // Asks the desktop for the collection on every use instead of keeping a pointer from the time
    // of queuing.
    auto guidelines = [this] { return Main->DesignDesktop->CurrentFormGuidelines(); };
    for (const TCase& c : cases) {
        const std::string name = c.Name;
        // The steps of one case share these values, which are worked out only when its first step
        // runs. By then the loop body has ended, so they live on the heap and each lambda holds a
        // share.
        auto press = std::make_shared<TPoint>();
        auto release = std::make_shared<TPoint>();
        auto count = std::make_shared<Integer>();
        Step(name + ": pointer there", [this, c, press, release, count, guidelines] {
            TORVOSEDesignDesktop* desktop = Main->DesignDesktop;
            const TPoint origin = desktop->ClientToScreen({0, 0});
            // From the ruler the target is row 120 of the desktop. Beside a line, the press is one
            // row above it and the release 90 rows further down: with the line at 68, the press is
            // at 67, the release at 157 and the line is due at 158.
            if (c.FromRuler) {
                TORVOSERuler* ruler = desktop->RulerHorz();
                *press = ruler->ClientToScreen({ruler->ClientWidth() / 2, ruler->ClientHeight() / 2});
                *release = {press->X, origin.Y + 120};
            } else {
                // Beside the line: the row above it, which the desktop takes.
                TORVOSEDesignDesktopFormGuideline* line = guidelines()->Add(60, sbHorizontal);
                *press = {origin.X + desktop->ClientWidth() / 2, origin.Y + line->LineCoordinate() - 1};
                *release = {press->X, press->Y + 90};
            }
            *count = guidelines()->Count();
            E2EPointerMoveTo(press->X, press->Y);
            return true;
        });
        Step(name + ": press", [c, press, release] {
            E2EPointerButton(true);
            // Nothing is processed between the press and this move, so the program can find the
            // pointer already far away when it handles the press.
            if (c.Fast)
                E2EPointerMoveTo(release->X, release->Y);
            return true;
        });
        if (!c.Fast)
            for (Integer part = 1; part <= 3; ++part)
                Step(name + ": move " + std::to_string(part), [press, release, part] {
                    // Thirds of the way: for a distance of 90 the stops are 30, 60 and 90.
                    // Multiplying before dividing makes the last stop exactly the release point.
                    E2EPointerMoveTo(press->X, press->Y + (release->Y - press->Y) * part / 3);
                    return true;
                });
        // The program has the moves once its own connection finds the
        // pointer there; the idle passes before the next step take them.
        Step(name + ": the moves seen", [release] {
            // Asks where the program itself sees the pointer; letting go earlier could end the
            // drag before the last move has been taken.
            POINT p{};
            GetCursorPos(&p);
            return p.x == release->X && p.y == release->Y;
        });
        Release(name + ": release");
        Step(name + ": the line where the offset puts it", [this, c, press, release, count, guidelines] {
            // The position is final only when the button is up and the capture has been given
            // back.
            if (GetKeyState(VK_LBUTTON) < 0 || GetCapture())
                return false; // the release is still on its way
            // Dragging out of the ruler creates a line. In the other cases the line was added
            // before the count was taken, so the number must stay the same.
            const Integer added = c.FromRuler ? 1 : 0;
            EXPECT_EQ(guidelines()->Count(), *count + added);
            // With no guideline at all the index below would be -1; the count check above has
            // already reported the failure.
            if (guidelines()->Count() == 0)
                return true;
            // The line of the current case is the one added last, behind those left by earlier
            // cases.
            TORVOSEDesignDesktopFormGuideline* line = guidelines()->Items(guidelines()->Count() - 1);
            EXPECT_FALSE(line->DragActive());
            // LineCoordinate is measured on the desktop, so the screen position of the release is
            // converted before the two are compared.
            const Integer releaseY = Main->DesignDesktop->ScreenToClient(*release).Y;
            // From the ruler the line is under the pointer; beside it, a row below.
            EXPECT_EQ(line->LineCoordinate(), releaseY + (c.FromRuler ? 0 : 1))
                << "pressed at " << press->Y << ", released at " << release->Y;
            // Pace and starting place are both part of the file name, so the four pictures do not
            // overwrite each other.
            X11Screenshot(("orvose-walk-guideline-" + std::string(c.Fast ? "quick-" : "slow-") +
                           (c.FromRuler ? "ruler" : "beside")).c_str());
            return true;
        });
    }
    Step("close", [&] {
        Main->ProjectManager()->New();
        Main->Close();
        return true;
    });
    RunProgram();
}

} // namespace
