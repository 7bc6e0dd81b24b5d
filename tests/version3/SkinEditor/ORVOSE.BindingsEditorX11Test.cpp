// The bindings editor and the custom providers dialog on a real display,
// over a new project from the first template: the inspector's Bindings row
// of a button opens the diagram with its pins and its action's provider, a
// provider row dragged onto a free pin adds a link that Ctrl+Enter applies,
// Cancel after a deletion changes nothing, and a commutator made in the
// custom providers dialog keeps its expression through saving and opening
// the project. ctest runs it as the entry v3SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_SkinEditor --gtest_filter='ORVOSEBindingsEditorX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/SkinEditor/ORVOSE.InspectorX11TestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.AddProvider.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"
#include "version3/SkinEditor/ORVOSE.CustomProvidersEditor.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {
namespace {

// X key symbols of the keys the test presses.
constexpr unsigned KeyReturn = 0xFF0D, KeyEscape = 0xFF1B, KeyDelete = 0xFFFF, KeyControl = 0xFFE3, KeyF4 = 0xFFC1;

// The middle of a box's row on the screen.
TPoint RowPoint(TORVOSEVisualBindingSurface* ASurface, TORVOSEVisualBindingObject* ABox, Integer ARow)
{
    // RowRect is in the surface's client coordinates while the pointer helpers take screen ones,
    // so the middle is converted. A row spanning 10 to 110 across and 40 to 60 down gives client
    // point 60, 50.
    const TRect r = ABox->RowRect(ARow);
    return ASurface->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

using TLinks = std::vector<std::vector<UnicodeString>>;

// Each link becomes a triple of source name, source pin and target pin, with an empty name where
// the link has no source. Vectors compare in order, so two equal lists also have their links in
// the same order. Expressions are not part of the triple.
TLinks LinksOf(TPYXBindings* ABindings)
{
    TLinks links;
    for (Integer i = 0; i < ABindings->GetLinkCount(); ++i) {
        TPYXBindingLink* link = ABindings->GetLink(i);
        links.push_back({link->Source() ? link->Source()->Name() : u"", link->SourcePin(), link->TargetPin()});
    }
    return links;
}

// The diagram's links in the same triples as the bindings' overload gives, so that the drawn and
// the stored links can be compared directly.
TLinks LinksOf(TORVOSEVisualBindingSurface* ASurface)
{
    TLinks links;
    for (Integer i = 0; i < ASurface->Links()->Count(); ++i) {
        TORVOSEVisualBindingLink* link = ASurface->Links()->Items(i);
        links.push_back({link->Source()->Component()->Name(), link->SourceProperty(), link->TargetProperty()});
    }
    return links;
}

// Joins the display fixture and the project fixture. The steps of a test's script and its body
// share the button, the host and the inspector held here.
class ORVOSEBindingsEditorX11Test : public TV3ControlsX11Test, public TTestProject {
protected:
    // The display comes first, then the units, the project and the button, each resting on the one
    // before.
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // A skip inside the base SetUp returns from that method alone, so it has to be asked for
        // here before any unit starts.
        if (IsSkipped())
            return;
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXDisplaysUnit, &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXSkinsUnit, &PYXSkinsV350Unit,
                    &PYXSkinsV300Unit, &ORVOSEObjectInspectorUnit, &ORVOSEPropertyEditorsUnit,
                    &ORVOSEBindingsEditorUnit, &ORVOSECustomOperatorProvidersUnit});
        StartProject("orvo3se-bindings-x11-");
        Manager->New(0);
        // A fatal failure in SetUp makes gtest leave out the test body, but TearDown still runs.
        ASSERT_TRUE(Manager->Errors.empty());
        // The skin's own windows would stand over the dialogs.
        for (Integer i = 0; i < SkinEngineManager()->Forms()->Count(); ++i)
            static_cast<TPYXForm*>(SkinEngineManager()->Forms()->Items(i))->Hide();
        // The template gives this button one link, from PlaylistWindow's Visible to the pin
        // Action. The link counts and lists expected below start from it.
        Button = FindSkinControl<TPYXButton>(u"MainBody", u"PlaylistButton");
        ASSERT_NE(Button, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when no unit was started and there is no project to
        // stop. The manager unit tells the two cases apart.
        if (IsUnitStarted(&PYXManagerUnit)) {
            // The script's steps hold references to locals of the test body, which are gone by
            // now, so the idle handler goes before anything else.
            Application->SetOnIdle({});
            // The inspector still points at a button of the project, so its host is freed before
            // the project stops. Host stays null in a test that makes no inspector.
            FreeAndNil(Host);
            StopProject();
        }
        TV3ControlsX11Test::TearDown();
    }

    // A host with the inspector on the button.
    void MakeInspector()
    {
        // The form has no owner, so TearDown has to free it.
        Host = New<TForm>(nullptr, 0);
        // With the designed position the form keeps the bounds set on the next line instead of
        // being placed by the window manager's or the screen's defaults.
        Host->SetPosition(poDesigned);
        Host->SetBounds(40, 40, 360, 500);
        Host->SetCaption(u"Object Inspector");
        Inspector = New<TORVOSEObjectInspector>(Host);
        Inspector->SetParent(Host);
        Inspector->SetAlign(alClient);
        Inspector->SetInspectedObject(Button);
        Host->Show();
        // The script works with real pointer and key events, so the window has to be on the screen
        // before a row of it is used.
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Host->Handle()); }));
        Settle(30);
    }

    // Opens the editor from the inspector's row and plays the script against it. Callers assert
    // the result before they read what the steps recorded, since an unfinished script leaves those
    // values unset.
    bool RunBindingsRow(TX11TestScript& AScript)
    {
        return RunInspectorRowDialog(Inspector, Inspector->FindItem(u"Bindings"), AScript);
    }

    // Belongs to the project's skin and is not freed here.
    TPYXButton* Button = nullptr;
    TForm* Host = nullptr;
    // Owned by Host and freed with it.
    TORVOSEObjectInspector* Inspector = nullptr;
};

// The steps act on the real windows and record what they see, and the body checks it after the
// editor has closed. A step returns false while the window or state it waits for is not there, and
// true once it has acted.
TEST_F(ORVOSEBindingsEditorX11Test, ADraggedProviderRowBecomesALinkThatCtrlEnterApplies)
{
    MakeInspector();
    // Set by the first step and read by the later pointer steps, so they live outside the lambdas.
    TPoint from{}, to{};
    TLinks shown;
    UnicodeString targetCaption, sourceCaption, tested;
    TX11TestScript script;
    script.Steps = {
        [&] {
            auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
            if (!editor)
                return false;
            Settle();
            TORVOSEVisualBindingSurface* surface = editor->vbDisplay;
            targetCaption = surface->Target()->Caption();
            if (surface->Sources()->Count() > 0)
                sourceCaption = surface->Sources()->GetItem(0)->Caption();
            X11Screenshot("v3-bindings-editor");
            // From the action's provider's row "Visible" to the free pin
            // "Visibility".
            TORVOSEVisualBindingObject* source = surface->Sources()->GetItem(0);
            // Both points are taken before the button goes down, so the whole drag uses one fixed
            // pair of positions.
            from = RowPoint(surface, source, source->FindRow(u"Visible"));
            to = RowPoint(surface, surface->Target(), surface->Target()->FindRow(u"Visibility"));
            X11TestMoveTo(from.X, from.Y);
            return true;
        },
        [&] {
            // Press, moves and release are separate steps, which lets the application handle each
            // event before the next one comes.
            X11TestLeftButton(true);
            return true;
        },
        [&] {
            // A short move away from the press comes before the long one. With from at 600, 200
            // and to at 300, 400 the pointer passes 580, 204, then 450, 300, and ends on 300, 400.
            X11TestMoveTo(from.X - 20, from.Y + 4);
            return true;
        },
        [&] {
            X11TestMoveTo((from.X + to.X) / 2, (from.Y + to.Y) / 2);
            return true;
        },
        [&] {
            X11TestMoveTo(to.X, to.Y);
            return true;
        },
        [&] {
            X11TestLeftButton(false);
            return true;
        },
        [&] {
            auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
            // The diagram opens with one link, so a second one shows that the drop was taken.
            if (!editor || editor->vbDisplay->Links()->Count() < 2)
                return false;
            // Takes the pointer away from the diagram before the screenshot.
            X11TestMoveTo(1900, 1060);
            Settle();
            X11Screenshot("v3-bindings-editor-dragged");
            // The new link selected, its expression in the link editor.
            editor->vbDisplay->SetSelectedObject(editor->vbDisplay->Links()->Items(1));
            X11TestPressKey(KeyF4);
            return true;
        },
        [&] {
            auto* linkEditor = ShownActive<TORVOSEBindingLinkEditorForm>();
            if (!linkEditor)
                return false;
            // The expression part is switched on first, then the click puts the keyboard focus
            // where the next step types.
            linkEditor->ExpressionGroup()->SetCheckBoxState(true);
            ClickCentre(linkEditor->ExpressionEdit());
            return true;
        },
        [] {
            X11TestTypeText("Value + 1");
            return true;
        },
        [&] {
            auto* linkEditor = ShownActive<TORVOSEBindingLinkEditorForm>();
            // The typed keys arrive one by one, so the test button waits until the whole text is
            // in the edit.
            if (!linkEditor || linkEditor->ExpressionEdit()->Text() != u"Value + 1")
                return false;
            ClickCentre(linkEditor->TestButton());
            return true;
        },
        [&] {
            auto* linkEditor = ShownActive<TORVOSEBindingLinkEditorForm>();
            // The label's text is awaited, because the click on the test button is handled after
            // the step that sent it.
            if (!linkEditor || linkEditor->ResultLabel()->Caption().find(u"Result = ") == UnicodeString::npos)
                return false;
            tested = linkEditor->ResultLabel()->Caption();
            Settle();
            X11Screenshot("v3-bindings-link-editor");
            // Leaves the link editor by Escape, so the bindings editor becomes the active window
            // again, which the last step waits for.
            X11TestPressKey(KeyEscape);
            return true;
        },
        [&] {
            auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
            if (!editor)
                return false;
            // The links are read before Ctrl+Enter, while the editor and its diagram still exist.
            shown = LinksOf(editor->vbDisplay);
            // Control is held around Return and then released, since a key left down on the
            // display would alter later key presses.
            X11TestKey(KeyControl, true);
            X11TestPressKey(KeyReturn);
            X11TestKey(KeyControl, false);
            return true;
        }};
    ASSERT_TRUE(RunBindingsRow(script));
    EXPECT_EQ(targetCaption, u"PlaylistButton");
    EXPECT_EQ(sourceCaption, u"PlaylistWindow") << "the action's provider";
    EXPECT_EQ(tested, u"Result = 1") << "Value 0 in the test";
    // The order counts: the template's link first, the dragged one after it.
    EXPECT_EQ(shown, (TLinks{{u"PlaylistWindow", u"Visible", u"Action"},
                             {u"PlaylistWindow", u"Visible", u"Visibility"}}));
    EXPECT_EQ(LinksOf(Button->Bindings()), shown) << "the diagram's links exactly";
    // Zero means that every begun update of the bindings was also ended.
    EXPECT_EQ(Button->Bindings()->UpdateCount(), 0);
}

TEST_F(ORVOSEBindingsEditorX11Test, CancelAfterADeletionLeavesTheBindingsAsTheyWere)
{
    MakeInspector();
    const TLinks before = LinksOf(Button->Bindings());
    // Makes sure there is a link to delete, without which the comparison at the end would prove
    // nothing.
    ASSERT_EQ(before.size(), 1u);
    // Starts at -1, so that the 0 expected below can come from the last step alone.
    Integer left = -1;
    TX11TestScript script;
    script.Steps = {[&] {
                        auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
                        if (!editor)
                            return false;
                        Settle();
                        // A click on the link's first line selects it.
                        TORVOSEVisualBindingLink* link = editor->vbDisplay->Links()->Items(0);
                        // The middle of the line's rectangle lies on the line. A line from 100, 50
                        // to 200, 50 is clicked at 150, 50.
                        const TRect line = link->GetLines(0);
                        const TPoint at = editor->vbDisplay->ClientToScreen(
                            TPoint{(line.Left + line.Right) / 2, (line.Top + line.Bottom) / 2});
                        X11TestClickAt(at.X, at.Y);
                        return true;
                    },
                    [&] {
                        auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
                        // The delete action becomes enabled once the click has selected the link;
                        // a Delete pressed earlier would have nothing to act on.
                        if (!editor || !editor->acDelete->Enabled())
                            return false;
                        X11TestPressKey(KeyDelete);
                        return true;
                    },
                    [&] {
                        auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
                        // Cancel waits until the diagram is really empty, so that there is a
                        // change for it to drop.
                        if (!editor || editor->vbDisplay->Links()->Count() != 0)
                            return false;
                        left = editor->vbDisplay->Links()->Count();
                        ClickCentre(editor->btnCancel);
                        return true;
                    }};
    ASSERT_TRUE(RunBindingsRow(script));
    EXPECT_EQ(left, 0) << "the diagram lost its link";
    EXPECT_EQ(LinksOf(Button->Bindings()), before);
    EXPECT_EQ(Button->Bindings()->UpdateCount(), 0);
}

TEST_F(ORVOSEBindingsEditorX11Test, OkKeepsTheLinksTheDiagramCouldNotShow)
{
    // A plug-in's service the preview does not offer, and a source that is
    // no binding provider: neither is drawn, both outlive OK.
    TPYXBindingLink* missing = Button->Bindings()->LinkAdd(Button->Bindings()->GetLink(0)->Source(), u"NoSuchService", u"Hint");
    missing->SetExpression(u"Value + 1");
    // The component has no owner, so the pointer frees it through Free when the test body ends,
    // after the last check.
    std::unique_ptr<TComponent, void (*)(TObject*)> plain(New<TComponent>(nullptr), [](TObject* A) { Free(A); });
    plain->SetName(u"cmpPlain");
    Button->Bindings()->LinkAdd(plain.get(), u"Value", u"Visibility");
    MakeInspector();
    // Taken after both additions: the template's link plus two makes three.
    const TLinks before = LinksOf(Button->Bindings());
    ASSERT_EQ(before.size(), 3u);
    Integer shown = -1;
    TX11TestScript script;
    script.Steps = {[&] {
        auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
        if (!editor)
            return false;
        Settle();
        shown = editor->vbDisplay->Links()->Count();
        X11Screenshot("orvo3se-bindings-hidden-links");
        ClickCentre(editor->btnOk);
        return true;
    }};
    ASSERT_TRUE(RunBindingsRow(script));
    EXPECT_EQ(shown, 1) << "only the whole link is drawn";
    TLinks after = LinksOf(Button->Bindings());
    // OK may store the links in another order, so both lists are sorted and compared as sets that
    // keep duplicates.
    std::sort(after.begin(), after.end());
    TLinks expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    for (Integer i = 0; i < Button->Bindings()->GetLinkCount(); ++i) {
        // The triples leave the expression out, so it is checked apart. The link is found by its
        // pin because its index may have changed.
        if (Button->Bindings()->GetLink(i)->SourcePin() == u"NoSuchService") {
            EXPECT_EQ(Button->Bindings()->GetLink(i)->Expression(), u"Value + 1");
        }
    }
}

TEST_F(ORVOSEBindingsEditorX11Test, InsertOpensAddProviderWhoseSearchNarrowsAsTyped)
{
    MakeInspector();
    std::vector<UnicodeString> rows, sources;
    TX11TestScript script;
    script.Steps = {[] {
                        if (!ShownActive<TORVOSEBindingPropertyEditor>())
                            return false;
                        X11TestPressKey(0xFF63); // Insert
                        return true;
                    },
                    [] {
                        if (!ShownActive<TORVOSEBindingPropertyEditorAdd>())
                            return false;
                        // Typed in capitals although the name sought is Equalizer, so the search
                        // must also ignore case.
                        X11TestTypeText("EQUAL");
                        return true;
                    },
                    [&] {
                        auto* add = ShownActive<TORVOSEBindingPropertyEditorAdd>();
                        // Between one and three rows is taken as the sign that the typed text has
                        // narrowed the list.
                        if (!add || add->lvProviders->GetItemCount() == 0 ||
                            add->lvProviders->GetItemCount() > 3)
                            return false;
                        for (Integer i = 0; i < add->lvProviders->GetItemCount(); ++i)
                            rows.push_back(add->lvProviders->Items()->GetItem(i)->Text(0));
                        Settle();
                        X11Screenshot("v3-add-provider");
                        // Return accepts the dialog with its current row, and the next step sees
                        // the result as a second source box.
                        X11TestPressKey(KeyReturn);
                        return true;
                    },
                    [&] {
                        auto* editor = ShownActive<TORVOSEBindingPropertyEditor>();
                        if (!editor || editor->vbDisplay->Sources()->Count() < 2)
                            return false;
                        for (Integer i = 0; i < editor->vbDisplay->Sources()->Count(); ++i)
                            sources.push_back(editor->vbDisplay->Sources()->GetItem(i)->Caption());
                        Settle();
                        X11Screenshot("v3-bindings-editor-added");
                        // Escape drops the added provider, so the button's own links stay as the
                        // template made them.
                        X11TestPressKey(KeyEscape);
                        return true;
                    }};
    ASSERT_TRUE(RunBindingsRow(script));
    // Fatal, because front on an empty vector is undefined.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), u"Equalizer") << "the exact name first of its group";
    EXPECT_EQ(sources, (std::vector<UnicodeString>{u"PlaylistWindow", u"Equalizer"}));
    EXPECT_EQ(LinksOf(Button->Bindings()), (TLinks{{u"PlaylistWindow", u"Visible", u"Action"}})) << "cancelled";
}

TEST_F(ORVOSEBindingsEditorX11Test, ACommutatorMadeInTheDialogSurvivesSavingAndOpening)
{
    // This dialog is opened directly, without the inspector, so the test installs and removes the
    // script itself.
    TX11TestScript script;
    script.Steps = {
        [] {
            auto* dialog = ShownActive<TORVOSECustomProvidersEditorDialog>();
            if (!dialog)
                return false;
            ClickCentre(dialog->btnCreate);
            return true;
        },
        [] {
            // The menu's first kind, the commutator, by the keyboard.
            X11TestPressKey(0xFF54); // Down
            X11TestPressKey(KeyReturn);
            return true;
        },
        [] {
            auto* names = ShownActive<TORVOSENamePropertyEditor>();
            if (!names)
                return false;
            // The suggested name is accepted unchanged, and both lookups below rely on it.
            EXPECT_EQ(names->edName->Text(), u"NewProvider");
            X11TestPressKey(KeyReturn);
            return true;
        },
        [] {
            auto* dialog = ShownActive<TORVOSECustomProvidersEditorDialog>();
            // A focused provider shows that the new one is in the list and that F4 has something
            // to edit.
            if (!dialog || !dialog->FocusedProvider())
                return false;
            Settle();
            X11Screenshot("v3-custom-providers");
            X11TestPressKey(KeyF4);
            return true;
        },
        [] {
            auto* linkEditor = ShownActive<TORVOSEBindingLinkEditorForm>();
            if (!linkEditor)
                return false;
            linkEditor->ExpressionGroup()->SetCheckBoxState(true);
            ClickCentre(linkEditor->ExpressionEdit());
            return true;
        },
        [] {
            X11TestTypeText("Value1 + Value2");
            return true;
        },
        [] {
            auto* linkEditor = ShownActive<TORVOSEBindingLinkEditorForm>();
            if (!linkEditor || linkEditor->ExpressionEdit()->Text() != u"Value1 + Value2")
                return false;
            Settle();
            X11Screenshot("v3-custom-providers-expression");
            // OK is used here because the expression has to reach the provider.
            ClickCentre(linkEditor->OkButton());
            return true;
        },
        [] {
            auto* dialog = ShownActive<TORVOSECustomProvidersEditorDialog>();
            if (!dialog)
                return false;
            ClickCentre(dialog->btnClose);
            return true;
        }};
    // Installed before Execute, which returns after the dialog has been closed, and closing it is
    // the script's last step.
    script.Install();
    TORVOSECustomProvidersEditorDialog::Execute(nullptr);
    // Removed while the script is still alive, so no idle call can reach its steps afterwards.
    Application->SetOnIdle({});
    ASSERT_FALSE(script.RanOut);
    // The cast gives null both when the name is missing and when the provider is of another kind,
    // so one check covers both.
    auto* made = dynamic_cast<TPYXLogicalOperatorCommutator*>(SkinEngineManager()->CustomProviders()->Find(u"NewProvider"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Expression(), u"Value1 + Value2");

    const UnicodeString file = Utf8ToString((Dir / "commutator.ovk3proj").string());
    ASSERT_TRUE(Manager->SaveTo(file));
    Manager->Load(file);
    EXPECT_TRUE(Manager->Errors.empty());
    // Looked up anew after loading, since the earlier pointer belongs to the state before it and
    // must not be used any more.
    auto* loaded =
        dynamic_cast<TPYXLogicalOperatorCommutator*>(SkinEngineManager()->CustomProviders()->Find(u"NewProvider"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Expression(), u"Value1 + Value2");
}

} // namespace
} // namespace v3
