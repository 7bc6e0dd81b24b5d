/*
 * Checks the property editors and the registry that picks an editor class for a property. The
 * first fixture looks a class up, creates the editor over a property of a test component and
 * compares what it shows and writes with the component's own fields. A recording designer is
 * passed to the editors and logs the question before a write and the announcement after it, so the
 * tests can check their order and values. The second fixture opens the editors' modal dialogs,
 * which block the caller, and drives them from the application's idle event.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "tests/NUX/Controls/PropertyEditorsTestSupport.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.FontDialog.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

using namespace PropertyEditorsTest;

// Editors made by the tests point at Obj and Designer. They are locals of the test body, so they
// are gone before TearDown frees the components.
class NUXPropertyEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Root has no owner, so TearDown must free it. Both components get names because the Link
        // editor shows and finds components by name.
        Root = New<TEditorsTestComponent>(nullptr);
        Root->SetName(u"Root");
        Obj = New<TEditorsTestComponent>(Root);
        Obj->SetName(u"Obj");
    }
    void TearDown() override
    {
        // Frees Obj as well, along with the components a test creates with Root as owner; tests
        // must not free those themselves.
        Free(Root);
        // Logged values can hold pointers to components that have just been freed, as the Link
        // question does.
        Designer.Log.clear();
    }
    // An editor of the registry's class for the property, owned by the test.
    std::unique_ptr<TNUXPropertyEditor, void (*)(TNUXPropertyEditor*)> Editor(std::u16string_view AName,
                                                                              bool AWithDesigner = true)
    {
        // The same property info goes to the lookup and to the new editor, so the class chosen
        // always fits the property edited.
        const TPropInfo* info = GetPropInfo(Obj, AName);
        TNUXPropertyEditorClass cls = TNUXPropertyEditors::GetEditorClass(info, Obj);
        EXPECT_NE(cls, nullptr) << std::string(AName.begin(), AName.end());
        // Editors are released with Free rather than delete. The lambda captures nothing, so it
        // converts to the plain function pointer in the return type. A null designer is a case of
        // its own: such an editor must not write.
        return {cls(info, Obj, AWithDesigner ? &Designer : nullptr), [](TNUXPropertyEditor* e) { Free(e); }};
    }

    TEditorsTestComponent* Root = nullptr;
    TEditorsTestComponent* Obj = nullptr;
    TRecordingDesigner Designer;
};

TEST_F(NUXPropertyEditorsTest, StandardEditorsShowTheirValueTexts)
{
    Obj->FFont->SetName(u"Tahoma");
    Obj->FFont->SetHeight(11); // a positive height reads as a negative size
    // Makes sure the size really is negative, so that the 8pt expected below proves that the
    // font's text leaves out the sign.
    ASSERT_LT(Obj->FFont->Size(), 0);
    // Obj was the first component created with Root as owner, so it has index 0 and the Link case
    // expects its name.
    Obj->FLink = Root->Components(0);
    struct Case {
        const char16_t* Name;
        TClass EditorClass;
        const char16_t* Text;
    };
    // Numbers and strings use the base editor class itself; the others have a class of their own.
    // A set lists its elements without spaces, a nested object shows its class name in
    // parentheses, and an alpha colour is eight hex digits with alpha first.
    const Case cases[] = {
        {u"Int", TNUXPropertyEditor::StaticClass(), u"-42"},
        {u"Big", TNUXPropertyEditor::StaticClass(), u"9000000000"},
        {u"Ratio", TNUXPropertyEditor::StaticClass(), u"2.5"},
        {u"Text", TNUXPropertyEditor::StaticClass(), u"hello"},
        {u"Kind", TNUXEnumPropertyEditor::StaticClass(), u"tkSecond"},
        {u"Options", TNUXSetPropertyEditor::StaticClass(), u"[tkFirst,tkThird]"},
        {u"Flag", TNUXBooleanPropertyEditor::StaticClass(), u"True"},
        {u"Color", TNUXColorPropertyEditor::StaticClass(), u"None"},
        {u"Alpha", TNUXAlphaColorPropertyEditor::StaticClass(), u"80FF0000"},
        {u"Font", TNUXFontPropertyEditor::StaticClass(), u"Tahoma, 8pt"},
        {u"Link", TNUXComponentPropertyEditor::StaticClass(), u"Obj"},
        {u"Nested", TNUXObjectPropertyEditor::StaticClass(), u"(TEditorsTestNested)"},
        {u"NilNested", TNUXObjectPropertyEditor::StaticClass(), u"(TEditorsTestNested)"},
        {u"Fixed", TNUXPropertyEditor::StaticClass(), u"fixed"},
        {u"Scratch", TNUXPropertyEditor::StaticClass(), u"7"},
    };
    for (const Case& c : cases) {
        auto editor = Editor(c.Name);
        SCOPED_TRACE(std::string(c.Name, c.Name + std::char_traits<char16_t>::length(c.Name)));
        // Compares the exact class. A test for descent would be too weak, because the Color editor
        // descends from the alpha colour editor and would pass for it.
        EXPECT_EQ(editor->ClassType(), c.EditorClass);
        EXPECT_EQ(editor->Value(), c.Text);
    }
    Obj->FOptions = {};
    EXPECT_EQ(Editor(u"Options")->Value(), u"[]");
    Obj->FColor = clDefault;
    EXPECT_EQ(Editor(u"Color")->Value(), u"Default");
    Obj->FColor = 0x0000FF; // red in the low byte
    // The text runs alpha, red, green, blue. An opaque FF goes in front and the low byte FF moves
    // to the red place, which gives FFFF0000.
    EXPECT_EQ(Editor(u"Color")->Value(), u"FFFF0000");
}

TEST_F(NUXPropertyEditorsTest, FlagsAndAttributes)
{
    // A write to this property raises EPropReadOnly, as BadTextRaisesAndKeepsTheValue checks.
    EXPECT_TRUE(Editor(u"Fixed")->IsReadOnly());
    EXPECT_FALSE(Editor(u"Font")->IsReadOnly()); // objects are edited through their own properties
    EXPECT_FALSE(Editor(u"Text")->IsReadOnly());
    EXPECT_TRUE(Editor(u"Scratch")->IsNonStorable());
    EXPECT_FALSE(Editor(u"Text")->IsNonStorable());
    // Compares the whole set, so an additional attribute on a plain text property would fail here
    // too.
    EXPECT_EQ(Editor(u"Text")->Attributes(), TNUXPropertyEditorAttributes{peaEditBox});
    // Without peaEditBox the inspector opens no in-place control; these values are changed through
    // a dialog or through child rows.
    for (auto name : {u"Options", u"Color", u"Alpha", u"Font", u"Nested"})
        EXPECT_EQ(Editor(name)->Attributes(), TNUXPropertyEditorAttributes{});
}

// Copies each 16-bit unit into one char, which suits ASCII names and values such as those traced
// here.
std::string Utf8(std::u16string_view AText)
{
    return std::string(AText.begin(), AText.end());
}

TEST_F(NUXPropertyEditorsTest, WritesAskTheDesignerThenWriteThenAnnounce)
{
    // Starts the Link cases from no component, so that the first one has to find Obj by its name.
    Obj->FLink = nullptr;
    struct Case {
        const char16_t* Name;
        const char16_t* Text;
        const char16_t* Result;
        Variant Asked; // what PropertyChanging receives
    };
    // The cases run in order on the same Obj, each starting from the values left by those before.
    // Text editors ask with the text as typed, so Kind is asked with 0 although it then reads
    // tkFirst. The colour editors ask with the parsed number: FF00 becomes FF0000, then FFFF0000,
    // while FF0000FF loses its alpha and, with blue in the high byte, becomes 0xFF0000.
    const Case cases[] = {
        {u"Int", u"17", u"17", u"17"},
        {u"Int", u"-42", u"-42", u"-42"}, // written even when unchanged
        {u"Big", u"-9000000001", u"-9000000001", u"-9000000001"},
        {u"Ratio", u"0.125", u"0.125", u"0.125"},
        {u"Text", u"", u"", u""},
        {u"Kind", u"tkThird", u"tkThird", u"tkThird"},
        {u"Kind", u"0", u"tkFirst", u"0"},
        {u"Flag", u"False", u"False", u"False"},
        {u"Alpha", u"FF00", u"FFFF0000", Cardinal(0xFFFF0000)}, // padded at the end to six digits, opaque
        {u"Alpha", u"1234567", u"01234567", Cardinal(0x01234567)}, // seven digits padded in front
        {u"Color", u"8000FF00", u"FF00FF00", Integer(0x00FF00)}, // alpha dropped
        {u"Color", u"FF0000FF", u"FF0000FF", Integer(0xFF0000)}, // red and blue swapped
        {u"Link", u"Obj", u"Obj", Variant(static_cast<TObject*>(nullptr))},
        {u"Link", u"", u"", Variant(static_cast<TObject*>(nullptr))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Name) + " <- " + Utf8(c.Text));
        auto editor = Editor(c.Name);
        // Leaves the log to this one write, so that the two entries counted below can come from
        // nothing else.
        Designer.Log.clear();
        editor->SetValue(c.Text);
        EXPECT_EQ(editor->Value(), c.Result);
        // Must stop the test on failure, because the lines below index both entries.
        ASSERT_EQ(Designer.Log.size(), 2u);
        EXPECT_FALSE(Designer.Log[0].Changed);
        EXPECT_EQ(Designer.Log[0].Name, c.Name);
        // The Asked column is not used for Link. After the write FLink holds the object that was
        // asked about: Obj in the first case, null for the empty text.
        if (UnicodeString(c.Name) == u"Link")
            EXPECT_EQ(Designer.Log[0].Value.AsObject(), Obj->FLink); // the object itself, not its address cut to 32 bits
        else
            EXPECT_EQ(Designer.Log[0].Value, c.Asked);
        EXPECT_TRUE(Designer.Log[1].Changed);
    }
}

TEST_F(NUXPropertyEditorsTest, RefusedOrDesignerlessWritesChangeNothing)
{
    // A refusal is silent: SetValue returns normally and the value stays, unlike bad text, which
    // raises.
    Designer.Allow = false;
    // The first element fixes the pair type as two character pointers, so strings of different
    // lengths can share the list.
    for (auto [name, text] : {std::pair{u"Int", u"1"}, {u"Alpha", u"FF112233"}, {u"Color", u"FF112233"},
                              {u"Link", u"Obj"}, {u"Kind", u"tkFirst"}}) {
        auto refused = Editor(name);
        UnicodeString before = refused->Value();
        refused->SetValue(text);
        EXPECT_EQ(refused->Value(), before) << Utf8(name);
        // With no designer there is nobody to ask, and the write is dropped just as if it had been
        // refused.
        auto designerless = Editor(name, false);
        designerless->SetValue(text);
        EXPECT_EQ(designerless->Value(), before) << Utf8(name);
    }
    auto alpha = Editor(u"Alpha", false);
    // The typed setters do not pass through SetValue's text, so they need their own proof that a
    // missing designer stops them.
    static_cast<TNUXAlphaColorPropertyEditor*>(alpha.get())->SetValueAsColor(0xFF010203);
    EXPECT_EQ(Obj->FAlpha, 0x80FF0000u);
    auto link = Editor(u"Link", false);
    static_cast<TNUXComponentPropertyEditor*>(link.get())->SetValueAsComponent(Root);
    EXPECT_EQ(Obj->FLink, nullptr);
    // Refused writes may leave their questions in the log, but an announcement would claim a
    // change that did not happen.
    for (const auto& entry : Designer.Log)
        EXPECT_FALSE(entry.Changed);
}

TEST_F(NUXPropertyEditorsTest, BadTextRaisesAndKeepsTheValue)
{
    // The number 99999999999 does not fit in 32 bits, and 3 is one past the last Kind value, since
    // the three are numbered 0 to 2. An empty text is no number either.
    for (auto [name, text] : {std::pair{u"Int", u"abc"}, {u"Int", u"99999999999"}, {u"Kind", u"tkFourth"},
                              {u"Kind", u"3"}, {u"Ratio", u"1,5x"}, {u"Big", u""}, {u"Flag", u"maybe"}}) {
        SCOPED_TRACE(Utf8(name) + " <- " + Utf8(text));
        auto editor = Editor(name);
        UnicodeString before = editor->Value();
        Designer.Log.clear();
        // The designer is asked before the text is converted, so the failure falls between the
        // question and the write. That is why one log entry is expected and not none.
        EXPECT_THROW(editor->SetValue(text), Exception);
        EXPECT_EQ(editor->Value(), before);
        ASSERT_EQ(Designer.Log.size(), 1u); // asked, never announced
        EXPECT_FALSE(Designer.Log[0].Changed);
    }
    auto fixed = Editor(u"Fixed");
    EXPECT_THROW(fixed->SetValue(u"other"), EPropReadOnly);
    EXPECT_EQ(fixed->Value(), u"fixed");
}

TEST_F(NUXPropertyEditorsTest, SetElementsAreBooleanChildren)
{
    auto set = Editor(u"Options");
    // Whoever builds the tree of editors gives out the full names; the callback below uses this
    // one as the prefix for the children.
    set->SetFullName(u"Options");
    // GetProperties hands over new editors, and the receiver must free them. Keeping them here
    // also lets the test write through them later.
    std::vector<std::unique_ptr<TNUXPropertyEditor, void (*)(TNUXPropertyEditor*)>> children;
    // Child editors are an optional interface, so it is asked for with dynamic_cast.
    dynamic_cast<INUXPropertyEditorSubProperties*>(set.get())->GetProperties([&](TNUXPropertyEditor* AEditor) {
        AEditor->SetFullName(set->FullName() + u"." + AEditor->Name());
        children.emplace_back(AEditor, [](TNUXPropertyEditor* e) { Free(e); });
    });
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1]->Name(), u"tkSecond");
    // The element was given Options.tkSecond but still reports Options, because a write through it
    // changes the whole set property.
    EXPECT_EQ(children[1]->FullName(), u"Options");
    EXPECT_EQ(children[0]->Value(), u"True");
    EXPECT_EQ(children[1]->Value(), u"False");

    children[1]->SetValue(u"True");
    // The parent editor reads the property again on each Value call, so it shows the child's write
    // without being refreshed.
    EXPECT_EQ(set->Value(), u"[tkFirst,tkSecond,tkThird]");
    ASSERT_EQ(Designer.Log.size(), 2u);
    // The question carries the complete new set as a bit mask: elements 0, 1 and 2 give 1 + 2 + 4
    // = 7.
    EXPECT_EQ(Designer.Log[0].Value, Variant(Integer(7)));
    children[0]->SetValue(u"true"); // only "True" sets
    // Any text but the exact True clears the element: taking bit 0 out of 7 leaves 6, the second
    // and third elements.
    EXPECT_EQ(set->Value(), u"[tkSecond,tkThird]");
    Designer.Log.clear();
    children[2]->SetValue(u"True"); // unchanged: nothing asked
    EXPECT_TRUE(Designer.Log.empty());

    // Element 40 lies beyond the 32 bits of an Integer mask. It reads False, and writing it
    // neither asks nor touches the lower elements.
    auto* high = New<TNUXSetSubPropertyEditor>(set->Info(), u"tkFar", Obj, 40, &Designer);
    EXPECT_EQ(high->Value(), u"False");
    high->SetValue(u"True");
    EXPECT_EQ(set->Value(), u"[tkSecond,tkThird]");
    EXPECT_TRUE(Designer.Log.empty());
    // Not in the children vector, so it is freed by hand.
    Free(high);
}

TEST_F(NUXPropertyEditorsTest, TheSameColourAgainIsWrittenOnlyForAlphaColours)
{
    auto alpha = Editor(u"Alpha");
    auto color = Editor(u"Color");
    // This is the value FAlpha already has, yet the question and the announcement both come.
    static_cast<TNUXAlphaColorPropertyEditor*>(alpha.get())->SetValueAsColor(0x80FF0000);
    EXPECT_EQ(Designer.Log.size(), 2u);
    Designer.Log.clear();
    auto* c = static_cast<TNUXAlphaColorPropertyEditor*>(color.get());
    // Feeds the editor its own colour. The VCL colour editor compares first and returns before it
    // asks the designer.
    c->SetValueAsColor(c->ValueAsColor());
    EXPECT_TRUE(Designer.Log.empty());
    EXPECT_TRUE(alpha->InheritsFrom(TNUXAlphaColorPropertyEditor::StaticClass()));
    EXPECT_TRUE(static_cast<TNUXAlphaColorPropertyEditor*>(alpha.get())->AllowEditAlpha());
    // A VCL colour property stores no alpha, and the colour dialog takes its AllowEditAlpha option
    // from this answer.
    EXPECT_FALSE(c->AllowEditAlpha());
}

TEST_F(NUXPropertyEditorsTest, ComponentValuesListTheRootsComponents)
{
    // Comes second among Root's components, after Obj, so with no name it is listed by its index
    // as <Components[1]>.
    auto* unnamed = New<TEditorsTestComponent>(Root);
    auto* second = New<TEditorsTestComponent>(Root);
    // Obj10 is created before Obj2 so that creation order cannot pass for the sorted order
    // expected below.
    second->SetName(u"Obj10");
    auto* third = New<TEditorsTestComponent>(Root);
    third->SetName(u"Obj2");
    // A plain TComponent is listed too, so candidates need not share the class of the inspected
    // object.
    New<TComponent>(Root)->SetName(u"NotATestComponent");
    auto link = Editor(u"Link");
    Obj->FLink = Root; // not owned by the root: not a candidate
    auto* values = New<TNUXStringList>();
    dynamic_cast<INUXPropertyEditorValueList*>(link.get())->GetValues(values);
    std::vector<UnicodeString> texts;
    for (Integer i = 0; i < values->Count(); ++i)
        texts.push_back(values->Strings(i));
    // First comes the empty text for no component, then the current value, then the candidates
    // sorted by name. Digits compare as numbers, which puts Obj2 before Obj10.
    EXPECT_EQ(texts, (std::vector<UnicodeString>{u"", u"Root", u"<Components[1]>", u"NotATestComponent", u"Obj",
                                                 u"Obj2", u"Obj10"}));
    EXPECT_EQ(values->Objects(0), nullptr);
    EXPECT_EQ(values->Objects(1), nullptr); // the current value, not a candidate
    EXPECT_EQ(values->Objects(2), unnamed);
    Free(values);

    // A text from the list can be written back, even the index form of a component without a name.
    link->SetValue(u"<Components[1]>");
    EXPECT_EQ(Obj->FLink, unnamed);
    Designer.Log.clear();
    // An unknown name is ignored before the designer is asked. It does not raise, unlike bad text
    // for a number or an enum.
    link->SetValue(u"Nobody");
    EXPECT_EQ(Obj->FLink, unnamed);
    EXPECT_TRUE(Designer.Log.empty());
    link->SetValue(u"");
    EXPECT_EQ(Obj->FLink, nullptr);
}

// Registrations are never removed, so these use types and names no other test looks up.
TEST_F(NUXPropertyEditorsTest, LookupTakesTheMostSpecificRecordAndTheNewestAtEqualSpecificity)
{
    const auto plain = PropertyEditorClassOf<TNUXPropertyEditor>();
    const auto enumEditor = PropertyEditorClassOf<TNUXEnumPropertyEditor>();
    const auto objectEditor = PropertyEditorClassOf<TNUXObjectPropertyEditor>();
    // Register gets the addresses of these descriptions and its records outlast the test, so they
    // need static storage.
    static constexpr TTypeInfo named{.Kind = tkRecord, .Name = u"TNamed"};
    static constexpr TTypeInfo twice{.Kind = tkRecord, .Name = u"TTwice"};
    static constexpr TTypeInfo unknownKind{.Kind = tkVariant, .Name = u"TUnknownKind"};
    static constexpr TTypeInfo parentIntf{.Kind = tkInterface, .Name = u"IParent"};
    static constexpr TTypeInfo childIntf{.Kind = tkInterface, .Name = u"IChild", .IntfParent = &parentIntf};
    static constexpr TTypeInfo byClass{.Kind = tkRecord, .Name = u"TByClass"};

    // A name without a component class is dropped: the record covers every property of the type.
    TNUXPropertyEditors::Register(&named, nullptr, u"Foo", plain);
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&named, nullptr, u"Bar"), plain);

    TNUXPropertyEditors::Register(&twice, nullptr, {}, plain);
    TNUXPropertyEditors::Register(&twice, nullptr, {}, enumEditor);
    // Both records fit equally well, so the one registered later decides; this lets a program
    // replace a standard editor.
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&twice, Obj, u"X"), enumEditor);

    // A type that no record covers gives null, not the base editor.
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&unknownKind, Obj, u"X"), nullptr);
    TNUXPropertyEditors::Register(&parentIntf, nullptr, {}, enumEditor);
    // There is no record for IChild itself; the lookup follows IntfParent to the one for IParent.
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&childIntf, Obj, u"X"), enumEditor);

    // A subclass's record wins over its ancestor's whatever their order.
    TNUXPropertyEditors::Register(&byClass, TEditorsTestDerived::StaticClass(), {}, enumEditor);
    // Registered last on purpose: if age alone decided, this record would also win for the derived
    // component.
    TNUXPropertyEditors::Register(&byClass, TEditorsTestComponent::StaticClass(), {}, plain);
    auto* derived = New<TEditorsTestDerived>(Root);
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&byClass, derived, u"X"), enumEditor);
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&byClass, Obj, u"X"), plain);
    // Both records require a component class, and a lookup without an instance cannot meet that.
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&byClass, nullptr, u"X"), nullptr);
    // A name matches ignoring case and beats the record without one.
    TNUXPropertyEditors::Register(&byClass, TEditorsTestComponent::StaticClass(), u"Special", objectEditor);
    // Newer than the record with the name, so the next check shows that the name counts for more
    // than age.
    TNUXPropertyEditors::Register(&byClass, TEditorsTestComponent::StaticClass(), {}, plain);
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(&byClass, Obj, u"sPECIAL"), objectEditor);

    // An ancestor class type with a component class against the exact type
    // without one: each beats the other by one test, the earlier registered wins.
    const TTypeInfo* nested = TEditorsTestNested::StaticClass()->ClassInfo();
    const TTypeInfo* child = TEditorsTestNestedChild::StaticClass()->ClassInfo();
    TNUXPropertyEditors::Register(nested, TEditorsTestComponent::StaticClass(), {}, enumEditor);
    TNUXPropertyEditors::Register(child, nullptr, {}, plain);
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(child, Obj, u"X"), enumEditor);
    // Without an instance the record bound to a component class drops out, and the one for the
    // exact type remains.
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(child, nullptr, u"X"), plain);
}

TEST_F(NUXPropertyEditorsTest, HiddenPropertiesHaveNoEditorOnSubclassesToo)
{
    const TPropInfo* hidden = GetPropInfo(Obj, u"Hidden");
    // Proves that the property has an editor at first, so that the null further down can only come
    // from Hide.
    ASSERT_NE(TNUXPropertyEditors::GetEditorClass(hidden, Obj), nullptr);
    const UnicodeString names[] = {u"Hidden"};
    TNUXPropertyEditors::Hide(TEditorsTestDerived::StaticClass(), names);
    auto* derived = New<TEditorsTestDerived>(Root);
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(hidden, derived), nullptr);
    // Hiding on a subclass must not reach up to its ancestor.
    EXPECT_NE(TNUXPropertyEditors::GetEditorClass(hidden, Obj), nullptr);
    // A name the class does not have raises, so a misspelt one cannot pass unnoticed.
    EXPECT_THROW(TNUXPropertyEditors::Hide(TEditorsTestDerived::StaticClass(), u"NoSuchProperty"), EPropertyError);
}

TEST_F(NUXPropertyEditorsTest, StandardRecordsCoverDescendantClasses)
{
    const TPropInfo* font = GetPropInfo(Obj, u"Font");
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(font, Obj), PropertyEditorClassOf<TNUXFontPropertyEditor>());
    // Components only as properties of components.
    const TTypeInfo* component = TEditorsTestComponent::StaticClass()->ClassInfo();
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(component, Obj, u"X"),
              PropertyEditorClassOf<TNUXComponentPropertyEditor>());
    // Not a component, so the same property type now gets the general object editor. It has no
    // owner and is freed below.
    auto* nested = New<TEditorsTestNested>();
    EXPECT_EQ(TNUXPropertyEditors::GetEditorClass(component, nested, u"X"),
              PropertyEditorClassOf<TNUXObjectPropertyEditor>());
    Free(nested);
}

// The editors' dialogs, scripted from the modal loops' idle passes.
class NUXPropertyEditorDialogsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and its TearDown last, because the units, the host and the
        // application are used in between.
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost();
        // Edit does not return until its dialog closes, so the test can act on the dialog just
        // from inside the modal loop's idle calls.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Obj = New<TEditorsTestComponent>(nullptr);
    }
    void TearDown() override
    {
        // The handler points into Script, a member of this fixture, so it is detached before
        // anything is torn down.
        Application->SetOnIdle({});
        Free(Obj);
        TNUXUITest::TearDown();
    }
    // Runs the property's dialog with one scripted step.
    void Edit(std::u16string_view AName, std::function<void()> AStep)
    {
        const TPropInfo* info = GetPropInfo(Obj, AName);
        TNUXPropertyEditor* editor = TNUXPropertyEditors::GetEditorClass(info, Obj)(info, Obj, &Designer);
        Designer.Log.clear();
        // Rewinds the script, so that one test can call Edit several times.
        Script.Next = 0;
        Script.Steps = {std::move(AStep)};
        try {
            dynamic_cast<INUXPropertyEditorDialog*>(editor)->Edit();
        } catch (...) {
            // Frees the editor before passing the exception on; the normal path does so below.
            Free(editor);
            throw;
        }
        Free(editor);
    }
    static TNUXColorPickerDialog* ColorDialog() { return TDialogScript::Modal<TNUXColorPickerDialog>(); }

    TDialogScript Script;
    TEditorsTestComponent* Obj = nullptr;
    TRecordingDesigner Designer;
};

TEST_F(NUXPropertyEditorDialogsTest, ColourDialogsWriteOnlyOnOK)
{
    // A cancelled dialog writes nothing and announces nothing.
    Edit(u"Alpha", [] { ColorDialog()->Picker()->SetColor(0xFF00FF00); });
    // The step ran and left the dialog open, so the script ended without an OK. This is how the
    // tests play a cancelled dialog.
    EXPECT_TRUE(Script.RanOut);
    EXPECT_TRUE(Designer.Log.empty());
    EXPECT_EQ(Obj->FAlpha, 0x80FF0000u);

    // OK with the same alpha colour writes it again.
    Edit(u"Alpha", [] { ColorDialog()->ButtonOK()->Click(); });
    ASSERT_EQ(Designer.Log.size(), 2u);
    EXPECT_EQ(Designer.Log[0].Value, Variant(Cardinal(0x80FF0000)));
    EXPECT_TRUE(Designer.Log[1].Changed);

    // A VCL colour: the same colour writes nothing, another one is asked as a VCL colour.
    Obj->FColor = 0x336699;
    // 0x336699 has blue 33, green 66 and red 99, so the picker shows 996633. OK turns that back
    // into the same number, and the editor finds nothing to write.
    Edit(u"Color", [] {
        EXPECT_FALSE(ColorDialog()->Picker()->Options()->AllowEditAlpha());
        ColorDialog()->ButtonOK()->Click();
    });
    EXPECT_TRUE(Designer.Log.empty());
    EXPECT_EQ(Obj->FColor, TColor(0x336699));
    Edit(u"Color", [] {
        ColorDialog()->Picker()->SetColor(0xFF00FF00);
        ColorDialog()->ButtonOK()->Click();
    });
    ASSERT_EQ(Designer.Log.size(), 2u);
    // The alpha FF is dropped, and green sits in the middle byte in both byte orders.
    EXPECT_EQ(Designer.Log[0].Value, Variant(Integer(0x00FF00)));
    EXPECT_EQ(Obj->FColor, TColor(0x00FF00));
}

TEST_F(NUXPropertyEditorDialogsTest, FontDialogIsPresetAndWritesOnlyOnOK)
{
    Obj->FFont->SetName(u"Tahoma");
    Obj->FFont->SetSize(9);
    Obj->FFont->SetStyle({fsItalic});
    Obj->FFont->SetColor(clRed);
    // Looks the dialog up at each call, because it exists only while Edit is running.
    auto font = [] { return TDialogScript::Modal<TNUXFontDialog>(); };
    Edit(u"Font", [&] {
        // A failure here leaves just this step, not the test, but it keeps the lines below from
        // using a null dialog.
        ASSERT_NE(font(), nullptr);
        EXPECT_EQ(font()->FamilyBox()->Text(), u"Tahoma");
        // Index 2 stands for italic in the style box; index 1, chosen further down, stands for
        // bold.
        EXPECT_EQ(font()->StyleBox()->ItemIndex(), 2);
        EXPECT_EQ(font()->SizeEdit()->Value().AsInteger(), 9);
        EXPECT_EQ(font()->ColorButton()->Caption(), u"FF0000");
        font()->SizeEdit()->SetValue(14);
    });
    EXPECT_TRUE(Script.RanOut);
    EXPECT_TRUE(Designer.Log.empty());
    // The size typed into the dialog never reached the property's font, so the dialog works on a
    // font of its own.
    EXPECT_EQ(Obj->FFont->Size(), 9);

    TObject* asked = nullptr;
    Edit(u"Font", [&] {
        font()->SizeEdit()->SetValue(14);
        font()->StyleBox()->SetItemIndexWithNotify(1, false);
        font()->UnderlineBox()->SetStateWithNotify(true);
        font()->ButtonOK()->Click();
    });
    ASSERT_EQ(Designer.Log.size(), 2u);
    // The dialog has closed by now, so this pointer is only compared and never followed.
    asked = Designer.Log[0].Value.AsObject();
    EXPECT_NE(asked, nullptr); // the dialog's font itself
    EXPECT_NE(asked, Obj->FFont);
    EXPECT_TRUE(Designer.Log[1].Changed);
    EXPECT_EQ(Obj->FFont->Size(), 14);
    // The new style replaces the old one: italic is gone, bold comes from the list and underline
    // from its box. Name and colour, left alone in the dialog, keep their values.
    EXPECT_EQ(Obj->FFont->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(Obj->FFont->Name(), u"Tahoma");
    EXPECT_EQ(Obj->FFont->Color(), clRed);
}

} // namespace
