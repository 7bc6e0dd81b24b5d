// Which inspector editor serves which property of a skin object, and what
// the editors show and write.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.PlaceInfo.h"
#include "SkinEditor/Dialogs/ORVOSE.Helpers.PropertyEditors.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/codeedit/CodeEdit.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

// A skin object with a script, as the main scene's "OnLoaded".
class TPropertyEditorsScriptHolder : public TComponent {
    // Gives the class the run-time type information that GetPropInfo and the editor registry look
    // up.
    DECLARE_CLASS(TPropertyEditorsScriptHolder, TComponent)
public:
    explicit TPropertyEditorsScriptHolder(TComponent* AOwner) : TComponent(AOwner), FScript(New<TPYXScript>(this)) {}
    ~TPropertyEditorsScriptHolder() override { Free(FScript); }
    TPYXScript* Script() const { return FScript; }
    // Takes no action, so the holder keeps the script it owns. An editor can change the source
    // only inside the existing object.
    void SetScript(TPYXScript*) {}

private:
    TPYXScript* FScript;
};
// Publishes Script under its name; without this GetPropInfo would not find the property and
// MakeEditor would fail the test.
IMPLEMENT_CLASS(TPropertyEditorsScriptHolder, [](TClassBuilder<TPropertyEditorsScriptHolder>& c) {
    c.Property(u"Script", &TPropertyEditorsScriptHolder::Script, &TPropertyEditorsScriptHolder::SetScript);
})

// Accepts every write and counts the reports.
class TEditorsFixtureDesigner : public TInterfacedObject, public virtual INUXObjectInspector {
public:
    bool PropertyChanging(TNUXPropertyEditor*, const Variant&) override { return true; }
    // The tests read the counter to see that one edit gives exactly one report.
    void PropertyChanged(TNUXPropertyEditor*) override { ++Changes; }
    Integer Changes = 0;
};

// Sets up what the editors reach through globals: a skin runtime, an active theme with two colours
// and a font, and a named control inside a parent. The tests get editors through MakeEditor, the
// way the registry picks them, and pass Designer along to receive the reports.
class ORVOSEPropertyEditorsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXControlsTextUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit});
        // Comes after the units are started and before the first MakeEditor call, which depends on
        // the registered editors.
        ORVOSERegisterPropertyEditors();
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        // Stores a plain pointer while the fixture keeps ownership, so TearDown has to reset it
        // before Runtime is destroyed.
        SetORVOSESkinRuntime(Runtime.get());
        Theme = New<TPYXSkinTheme>(nullptr);
        SetActiveSkinTheme(Theme);
        Theme->Items()->AddColor(u"Skin.Back", TColor(0x202020));
        Theme->Items()->AddColor(u"Skin.Accent", TColor(0x3060C0));
        // A font among the colours lets a test see that an ID list is filtered by resource class.
        Theme->Items()->Add(u"Skin.Title", TPYXFont::StaticClass());
        Parent = New<TPYXLayoutContainer>(nullptr);
        Parent->SetBoundsRect({0, 0, 200, 100});
        Control = New<TPYXTextDisplay>(nullptr);
        Control->SetName(u"Play");
        Control->PlaceInfo()->Size()->SetValue(TSize{40, 20});
        // The parent is what the place editor requires; a control without one gets no dialog.
        Control->SetParent(Parent);
    }
    void TearDown() override
    {
        // The control goes before the parent it sits in.
        Free(Control);
        Free(Parent);
        // The global is cleared before the theme is freed, so it never points to a dead object.
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        // Drops the custom forms and event handlers that tests added to the shared manager, so
        // they don't reach the next test.
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(nullptr);
        // The editors that hold this pointer are locals of the test body and are gone by now.
        Free(Designer);
        TNUXUITest::TearDown();
    }
    // The editor the registry names for the property, or nil when hidden.
    TNUXPropertyEditor* MakeEditor(TObject* AObject, const UnicodeString& AName)
    {
        const TPropInfo* info = GetPropInfo(AObject->ClassType(), AName);
        // Separates the two causes of a null result: an unpublished property fails the test, while
        // a hidden one just gives null.
        EXPECT_NE(info, nullptr) << "published";
        TNUXPropertyEditorClass editor = info ? TNUXPropertyEditors::GetEditorClass(info, AObject) : nullptr;
        return editor ? editor(info, AObject, Designer) : nullptr;
    }
    UnicodeString EditorName(TObject* AObject, const UnicodeString& AName)
    {
        // The smart pointer frees the editor once its class name has been taken.
        TPYXObjectPtr<TNUXPropertyEditor> editor(MakeEditor(AObject, AName));
        return editor ? editor->ClassName() : UnicodeString(u"hidden");
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TPYXSkinTheme* Theme = nullptr;
    TPYXLayoutContainer* Parent = nullptr;
    TPYXTextDisplay* Control = nullptr;
    // Created with the fixture object, so it is there before SetUp runs.
    TEditorsFixtureDesigner* Designer = New<TEditorsFixtureDesigner>();
};

TEST_F(ORVOSEPropertyEditorsTest, TheRegistryNamesTheEditorOfEachProperty)
{
    TPYXObjectPtr<TPYXPanel> panel(New<TPYXPanel>(nullptr));
    TPYXObjectPtr<TNUXResourceColor> colour(New<TNUXResourceColor>(nullptr));
    TPYXObjectPtr<TNUXResourceTexture> texture(New<TNUXResourceTexture>(nullptr));
    TPYXObjectPtr<TNUXResourceMargins> margins(New<TNUXResourceMargins>(nullptr));
    TPYXObjectPtr<TPYXLayoutDockSite> dockSite(New<TPYXLayoutDockSite>(nullptr));
    // The manager keeps the form, so it gets no smart pointer here and goes with Clear in
    // TearDown.
    TPYXForm* form = SkinEngineManager()->AddCustomForm(u"Custom");
    TPYXObjectPtr<TPYXTextDisplayEx> textEx(New<TPYXTextDisplayEx>(nullptr));
    TPYXObjectPtr<TPropertyEditorsScriptHolder> holder(New<TPropertyEditorsScriptHolder>(nullptr));
    struct Case {
        TObject* Object;
        const char16_t* Property;
        const char16_t* Editor;
    };
    // The choice depends on the object as well as on the property. Template opens the plain text
    // editor on one control and the extended one on textEx, and ID has an editor for a colour but
    // is hidden for margins.
    const Case cases[] = {
        {Control, u"Name", u"TORVOSENamePropertyEditor"},
        {Control, u"PlaceInfo", u"TORVOSEPlaceInfoPropertyEditor"},
        {Control, u"Skin", u"TORVOSETexturePropertyEditor"},
        {Control, u"Color", u"TORVOSEResourceColorPropertyEditor"},
        {Control, u"Font", u"TORVOSEResourceFontPropertyEditor"},
        {Control, u"PopupMenu", u"TORVOSEPopupMenuPropertyEditor"},
        {Control, u"OnClick", u"TORVOSEEventHandlerPropertyEditor"},
        {Control, u"Bindings", u"TORVOSEBindingPropertyEditor"},
        {Control, u"Hint", u"TORVOSETextPropertyEditor"},
        {Control, u"Template", u"TORVOSETextPropertyEditor"},
        {textEx.get(), u"Template", u"TORVOSETextExPropertyEditor"},
        {textEx.get(), u"Hint", u"TORVOSETextPropertyEditor"},
        {holder.get(), u"Script", u"TORVOSEScriptPropertyEditor"},
        {Control, u"Visible", u"hidden"},
        {Control, u"Tag", u"hidden"},
        {panel.get(), u"OnClick", u"hidden"},
        {panel.get(), u"OnMouseDown", u"TORVOSEEventHandlerPropertyEditor"},
        {colour.get(), u"ID", u"TORVOSEResourceIDPropertyEditor"},
        {colour.get(), u"Value", u"hidden"},
        {texture.get(), u"Scalable", u"TORVOSEResourceScalablePropertyEditor"},
        {texture.get(), u"Overriden", u"hidden"},
        {texture.get(), u"ID", u"TORVOSEResourceIDPropertyEditor"},
        {margins.get(), u"ID", u"hidden"},
        {dockSite.get(), u"ControlName", u"hidden"},
        {dockSite.get(), u"Name", u"TORVOSENamePropertyEditor"},
        {form, u"Placement", u"TORVOSEPlacementPropertyEditor"},
    };
    for (const Case& c : cases) {
        // The parentheses are needed: without them two character pointers would be added, which
        // doesn't compile.
        const UnicodeString trace = c.Property + (u" of " + c.Object->ClassName());
        // Narrows the text one character at a time, which is right for these names because they
        // are plain ASCII.
        SCOPED_TRACE(std::string(trace.begin(), trace.end()));
        EXPECT_EQ(EditorName(c.Object, c.Property), c.Editor);
    }
}

TEST_F(ORVOSEPropertyEditorsTest, TheNameIsChangedOnlyThroughItsDialog)
{
    TPYXObjectPtr<TNUXPropertyEditor> editor(MakeEditor(Control, u"Name"));
    EXPECT_FALSE(editor->Attributes().Contains(peaEditBox)) << "no inline edit box";
    TComPtr<INUXPropertyEditorDialog> dialog;
    // The dialog is reached through an interface of the editor, which is how the inspector can
    // open it without knowing the class.
    ASSERT_TRUE(Supports(editor.get(), dialog));
    TDialogScript script;
    // Edit blocks while its dialog is open, so the steps are driven by idle calls and must be in
    // place before it is called.
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // Two steps, so the new text is entered in one idle call and OK is clicked in the next.
    script.Steps = {[] {
                        auto* form = TDialogScript::Modal<TORVOSEEditNameForm>();
                        ASSERT_NE(form, nullptr);
                        EXPECT_EQ(form->edName->Text(), u"Play");
                        form->edName->SetText(u"Stop");
                    },
                    [] { TDialogScript::Modal<TORVOSEEditNameForm>()->bOk->Click(); }};
    dialog->Edit();
    // The handler points to the local script and has to go before the test returns.
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(Control->Name(), u"Stop");
}

TEST_F(ORVOSEPropertyEditorsTest, ResourceEditorsShowLinksAndTheThemesIDsOfTheirClass)
{
    TPYXObjectPtr<TNUXResourceColor> colour(New<TNUXResourceColor>(nullptr));
    // The colour belongs to no control; its ID list comes from the active theme alone.
    TPYXObjectPtr<TNUXPropertyEditor> ids(MakeEditor(colour.get(), u"ID"));
    TComPtr<INUXPropertyEditorValueList> list;
    ASSERT_TRUE(Supports(ids.get(), list));
    TNUXStringList values;
    list->GetValues(&values);
    ASSERT_EQ(values.Count(), 3) << "an empty entry and the colours only";
    EXPECT_EQ(values.Strings(0), UnicodeString());
    // Accent comes before Back although Back was added first, so the list is sorted by name. The
    // font Skin.Title is left out.
    EXPECT_EQ(values.Strings(1), u"Skin.Accent");
    EXPECT_EQ(values.Strings(2), u"Skin.Back");

    Control->Color()->SetValue(0xFF102030);
    TPYXObjectPtr<TNUXPropertyEditor> plain(MakeEditor(Control, u"Color"));
    // The text is taken now because the same colour object is linked to the theme just below.
    const UnicodeString text = plain->Value();
    Control->Color()->SetID(u"Skin.Accent");
    TPYXObjectPtr<TNUXPropertyEditor> linked(MakeEditor(Control, u"Color"));
    // The prefix has 14 characters: 11 for Skin.Accent and 3 for the separator. How the value
    // after it is written is left open.
    EXPECT_EQ(linked->Value().substr(0, 14), u"Skin.Accent - ");
    EXPECT_EQ(text.find(u" - "), UnicodeString::npos) << "an unlinked colour shows its value only";
}

TEST_F(ORVOSEPropertyEditorsTest, ScalableShowsTheActualStateOfADefault)
{
    TPYXObjectPtr<TNUXResourceTexture> texture(New<TNUXResourceTexture>(nullptr));
    TPYXObjectPtr<TNUXPropertyEditor> editor(MakeEditor(texture.get(), u"Scalable"));
    auto* scalable = dynamic_cast<TORVOSEResourceScalablePropertyEditor*>(editor.get());
    ASSERT_NE(scalable, nullptr);
    TNUXStringList values;
    scalable->GetValues(&values);
    ASSERT_EQ(values.Count(), 3);
    EXPECT_EQ(values.Strings(0), u"Default");
    EXPECT_EQ(values.Strings(2), u"True");
    EXPECT_EQ(scalable->Value(), u"Default");
    // Value stays at the bare Default, while the display text adds what the default works out to.
    // The expected text is taken from the texture, so the test holds for either outcome.
    EXPECT_EQ(scalable->DisplayText(),
              texture->ActualScalable() ? UnicodeString(u"Default (True)") : UnicodeString(u"Default (False)"));
    scalable->SetValue(u"True");
    EXPECT_EQ(texture->Scalable(), nuxTrue);
    // An explicit setting has nothing to resolve, so the part in brackets disappears.
    EXPECT_EQ(scalable->DisplayText(), u"True");
    EXPECT_EQ(Designer->Changes, 1);
}

TEST_F(ORVOSEPropertyEditorsTest, ThePlaceEditorNeedsAControlWithAParent)
{
    TPYXObjectPtr<TPYXLayoutContainer> item(New<TPYXLayoutContainer>(nullptr));
    const TPropInfo* info = GetPropInfo(TPYXControl::StaticClass(), u"PlaceInfo");
    // Built directly and not through the registry, to pair a control's property with an object
    // that is a layout container and no control. Edit must throw before it opens a dialog.
    TPYXObjectPtr<TORVOSEPlaceInfoPropertyEditor> wrong(New<TORVOSEPlaceInfoPropertyEditor>(info, item.get(), Designer));
    EXPECT_THROW(wrong->Edit(), EInvalidCast);

    // The script starts without steps, so a dialog opened by the first edit would run it out and
    // be noticed.
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    TPYXObjectPtr<TPYXControl> orphan(New<TPYXControl>(nullptr));
    TPYXObjectPtr<TNUXPropertyEditor> none(MakeEditor(orphan.get(), u"PlaceInfo"));
    TPYXObjectPtr<TNUXPropertyEditor> editor(MakeEditor(Control, u"PlaceInfo"));
    // An ASSERT returns from the function it stands in, here from the lambda and not from the
    // test.
    auto edit = [](TNUXPropertyEditor* AEditor) {
        TComPtr<INUXPropertyEditorDialog> dialog;
        ASSERT_TRUE(Supports(AEditor, dialog));
        dialog->Edit();
    };
    edit(none.get());
    EXPECT_FALSE(script.RanOut) << "no dialog for a control without parent";

    // Steps are supplied only now, for the second edit, which does open a dialog.
    script.Steps = {[] {
                        auto* form = TDialogScript::Modal<TORVOSEPlaceInfoEditorForm>();
                        ASSERT_NE(form, nullptr);
                        // The 33 entered as the top anchor is expected back as the top margin of
                        // the control's place.
                        form->seAnchorTop->SetValue(33);
                    },
                    [] { TDialogScript::Modal<TORVOSEPlaceInfoEditorForm>()->btnOk->Click(); }};
    edit(editor.get());
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(Control->PlaceInfo()->Margins()->Top(), 33);
    // One in total: neither the failed edit nor the one without a parent may have reported a
    // change.
    EXPECT_EQ(Designer->Changes, 1);
}

TEST_F(ORVOSEPropertyEditorsTest, EventHandlersAreTheSkinsCustomProviders)
{
    // The manager keeps the handler, and the later Clear removes it. The name given here is what
    // the editor lists.
    TComponent* handler = SkinEngineManager()->AddCustomProvider(u"OnPlay", TPYXScriptableEventHandler::StaticClass());
    ASSERT_NE(handler, nullptr);
    TPYXObjectPtr<TNUXPropertyEditor> editor(MakeEditor(Control, u"OnClick"));
    TComPtr<INUXPropertyEditorValueList> list;
    ASSERT_TRUE(Supports(editor.get(), list));
    TNUXStringList values;
    list->GetValues(&values);
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(values.Strings(1), u"OnPlay");
    // The editor is given a name and has to resolve it to the handler component itself, which the
    // next line compares by pointer.
    editor->SetValue(u"OnPlay");
    EXPECT_EQ(Control->OnClick(), handler);
}

TEST_F(ORVOSEPropertyEditorsTest, TextsAndScriptsOpenTheirEditors)
{
    TPYXObjectPtr<TPYXTextDisplayEx> textEx(New<TPYXTextDisplayEx>(nullptr));
    // Reads a string property by its published name, so the checks don't go through the editor
    // under test.
    auto text = [](TObject* AObject, const char16_t* AName) { return GetStrProp(AObject, GetPropInfo(AObject, AName)); };
    // Written straight to the property, so Designer gets no report for it.
    SetStrProp(textEx.get(), GetPropInfo(textEx.get(), u"Template"), u"[B]old[/B]");
    bool plain = true, formatted = false;
    UnicodeString caption;
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    auto edit = [](TNUXPropertyEditor* AEditor) {
        TComPtr<INUXPropertyEditorDialog> dialog;
        ASSERT_TRUE(Supports(AEditor, dialog));
        dialog->Edit();
    };
    // One step for each dialog, in the order of the two edit calls below: the hint first, then the
    // template. Both steps fill in the text and close the dialog in the same idle call.
    script.Steps = {[&] {
                        auto* form = TDialogScript::Modal<TORVOSETextFieldEditorDialog>();
                        ASSERT_NE(form, nullptr);
                        plain = !form->IsFormattingSupported();
                        caption = form->Caption();
                        form->SynEdit->SetText(u"Plays the track");
                        form->btnOK->Click();
                    },
                    [&] {
                        auto* form = TDialogScript::Modal<TORVOSETextFieldEditorDialog>();
                        ASSERT_NE(form, nullptr);
                        formatted = form->IsFormattingSupported();
                        EXPECT_EQ(form->SynEdit->Text(), u"[B]old[/B]");
                        // Typed and then cancelled, so the property must still hold the old markup
                        // afterwards.
                        form->SynEdit->SetText(u"dropped");
                        form->btnCancel->Click();
                    }};
    TPYXObjectPtr<TNUXPropertyEditor> hint(MakeEditor(Control, u"Hint"));
    edit(hint.get());
    EXPECT_TRUE(plain);
    // The property's name appears in the caption, which tells the user what is being edited.
    EXPECT_NE(caption.find(u"Hint"), UnicodeString::npos);
    EXPECT_EQ(text(Control, u"Hint"), u"Plays the track");
    TPYXObjectPtr<TNUXPropertyEditor> templ(MakeEditor(textEx.get(), u"Template"));
    edit(templ.get());
    EXPECT_TRUE(formatted);
    EXPECT_EQ(text(textEx.get(), u"Template"), u"[B]old[/B]") << "cancelled";

    TPYXObjectPtr<TPropertyEditorsScriptHolder> holder(New<TPropertyEditorsScriptHolder>(nullptr));
    // Taken before the edit, so the later check also proves that the new source went into this
    // very object.
    TPYXScript* source = holder->Script();
    // Designer is shared with the edits above, so the script's report is measured against this
    // count.
    const Integer changes = Designer->Changes;
    // The first two steps moved the position past the end of the new list, which has a single
    // step. It has to start again at 0.
    script.Next = 0;
    script.Steps = {[&] {
        auto* form = TDialogScript::Modal<TORVOSEScriptEditorForm>();
        ASSERT_NE(form, nullptr);
        form->synMemo->SetText(u"procedure Execute(Sender: TComponent);\r\nbegin\r\n  OutputDebugString('x');\r\nend;");
        // Apply is the one click in the script. The edit has to return after it without asking for
        // another step.
        form->btnApply->Click();
    }};
    TPYXObjectPtr<TNUXPropertyEditor> scriptEditor(MakeEditor(holder.get(), u"Script"));
    edit(scriptEditor.get());
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_NE(source->SourceCode().find(u"OutputDebugString('x')"), UnicodeString::npos);
    EXPECT_EQ(Designer->Changes, changes + 1);
}

} // namespace
