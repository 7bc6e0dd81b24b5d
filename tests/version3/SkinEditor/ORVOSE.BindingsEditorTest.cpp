// The bindings editor on a button of the template project in the live
// engine: service kinds and their hints, the button's pins, loading a
// collection with shared, corrupted and doubled links, applying on OK only,
// arrows, hints, the link editor's variables and template, the actions and
// the popup's default, the inspector's row, and the Add Provider dialog's
// search on the fake clock, groups, order and keys.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "tests/version3/SkinEditor/ORVOSE.BindingsTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.DialogsTestSupport.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/Controls/NUX.Editors.Memo.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.AddProvider.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"

namespace v3 {

// Two interfaces on one service, which is why the text service of the stub shows two kinds, Text
// and Text with formatting.
IMPLEMENT_CLASS(TStubTextService, [](TClassBuilder<TStubTextService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataTextEx>();
})
IMPLEMENT_CLASS(TStubSliderService,
                [](TClassBuilder<TStubSliderService>& c) { c.Implements<IPYXBindingServiceActionSlider>(); })
IMPLEMENT_CLASS(TStubActionService,
                [](TClassBuilder<TStubActionService>& c) { c.Implements<IPYXBindingServiceAction>(); })
IMPLEMENT_CLASS(TStubProvider, [](TClassBuilder<TStubProvider>& c) { c.Implements<IPYXBindingProvider>(); })

namespace {

using Helper = TORVOSEBindingPropertyEditorHelper;

// Builds one button and three sources for its links: a counter and a commutator that belong to the
// skin, and a stub whose services cover the kinds those two lack. Tests add links to the button,
// open the editor over them, and compare the collection before and after.
class ORVOSEBindingsEditorTest : public TORVOSEDialogsTest {
protected:
    void SetUp() override
    {
        TORVOSEDialogsTest::SetUp();
        // Started before the project is loaded and before the two operator providers below are
        // added.
        StartUnits({&ORVOSECustomOperatorProvidersUnit});
        LoadTemplateProject();
        MakeHost(400, 300);
        TPYXLayoutCustomItem* main = nullptr;
        // The button needs a place in the live layout: it takes its owner and its container from
        // the item "Main".
        ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"Main", main));
        Button = New<TPYXButton>(main->Owner());
        Button->SetName(u"btnPlay");
        Button->SetContainer(static_cast<TPYXLayoutContainer*>(main));
        // The two operators are made by the engine's manager. The stub is made here without an
        // owner, so TearDown has to free it.
        Counter = static_cast<TPYXLogicalOperatorCounter*>(
            SkinEngineManager()->AddCustomProvider(u"prvCounter", TPYXLogicalOperatorCounter::StaticClass()));
        Commutator = static_cast<TPYXLogicalOperatorCommutator*>(
            SkinEngineManager()->AddCustomProvider(u"prvSum", TPYXLogicalOperatorCommutator::StaticClass()));
        Stub = New<TStubProvider>(nullptr);
        Stub->SetName(u"prvStub");
        Pump();
    }
    void TearDown() override
    {
        // The editor shows the stub and the button's links, so it goes before the stub, and both
        // go before the base takes down the project.
        FreeAndNil(Editor);
        FreeAndNil(Stub);
        TORVOSEDialogsTest::TearDown();
    }

    // Adds straight to the button's collection, so the links exist before the editor loads them.
    // An empty AExpression leaves the link without one.
    TPYXBindingLink* Link(TComponent* ASource, const UnicodeString& ASourcePin, const UnicodeString& ATargetPin,
                          const UnicodeString& AExpression = {})
    {
        TPYXBindingLink* link = Button->Bindings()->LinkAdd(ASource, ASourcePin, ATargetPin);
        link->SetExpression(AExpression);
        return link;
    }
    // The editor loaded with the button's bindings, shown modelessly.
    TORVOSEBindingPropertyEditor* Open()
    {
        Editor = New<TORVOSEBindingPropertyEditor>(nullptr);
        Editor->Load(Button->Bindings());
        Editor->Show();
        Pump();
        return Editor;
    }
    std::vector<UnicodeString> Rows(TORVOSEVisualBindingObject* ABox) const
    {
        std::vector<UnicodeString> rows;
        for (Integer i = 0; i < ABox->Properties()->Count(); ++i)
            rows.push_back(ABox->Properties()->Strings(i));
        return rows;
    }
    // (source, source pin, target pin, expression) of every link.
    static std::vector<std::vector<UnicodeString>> LinksOf(TPYXBindings* ABindings)
    {
        // A link without a source gets an empty name, so damaged links can be listed too.
        std::vector<std::vector<UnicodeString>> links;
        for (Integer i = 0; i < ABindings->GetLinkCount(); ++i) {
            TPYXBindingLink* link = ABindings->GetLink(i);
            links.push_back({link->Source() ? link->Source()->Name() : u"", link->SourcePin(), link->TargetPin(),
                             link->Expression()});
        }
        return links;
    }
    TORVOSEVisualBindingLink* ShownLink(Integer AIndex) const { return Editor->vbDisplay->Links()->Items(AIndex); }

    TPYXButton* Button = nullptr;
    TPYXLogicalOperatorCounter* Counter = nullptr;
    TPYXLogicalOperatorCommutator* Commutator = nullptr;
    TStubProvider* Stub = nullptr;
    TORVOSEBindingPropertyEditor* Editor = nullptr;
};

TEST_F(ORVOSEBindingsEditorTest, ServiceKindsComeFromTheProvidersInterfaces)
{
    struct TCase {
        TComponent* Component;
        const char16_t* Service;
        TORVOSEBindingServices Kinds;
    };
    TComponent plain(nullptr);
    // The kinds depend on the provider and the service name together: the stub gives a different
    // set for each of its three services. An unknown service, a component that is no provider and
    // a null component all give an empty set.
    const TCase cases[] = {
        {Counter, u"Position", {bsActionSlider, bsActionScroll, bsDataInteger}},
        {Commutator, u"Result", {bsDataInteger}},
        {Stub, u"Text", {bsDataText, bsDataTextEx}},
        {Stub, u"Slider", {bsActionSlider}},
        {Stub, u"Press", {bsAction}},
        {Stub, u"Missing", {}},
        {&plain, u"Position", {}},
        {nullptr, u"Position", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Service));
        EXPECT_EQ(Helper::EnumServices(c.Component, c.Service), c.Kinds);
    }
    EXPECT_EQ(Helper::EnumServicesForHint(Counter, u"Position"),
              u"Services: \r\n+ Action: Slider\r\n+ Action: Scroll\r\n+ Data: Integer");
    EXPECT_EQ(Helper::EnumServicesForHint(Stub, u"Text"),
              u"Services: \r\n+ Data: Text\r\n+ Data: Text (Formatting supports)");
    // The heading stays even when there is no service to list.
    EXPECT_EQ(Helper::EnumServicesForHint(&plain, u"Text"), u"Services: ");
    const std::vector<UnicodeString> texts = {u"+ Action",       u"+ Action: Slider",
                                              u"+ Action: Scroll", u"+ Accessibility",
                                              u"+ Data: Integer", u"+ Data: Boolean",
                                              u"+ Data: Text",   u"+ Data: Text (Formatting supports)",
                                              u"+ Data: Image",  u"+ Hint",
                                              u"+ ContextMenu"};
    // The texts stand in the order of the enumeration and are indexed by it. A kind added in the
    // middle needs its text at the same place here.
    for (Integer i = bsAction; i <= bsContextMenu; ++i)
        EXPECT_EQ(Helper::ServiceHintText(TORVOSEBindingService(i)), texts[size_t(i)]);
}

TEST_F(ORVOSEBindingsEditorTest, TargetPinsAreTheControlsOwnSortedWithTheirKinds)
{
    TNUXStringList pins;
    Helper::GetTargetPins(Button, &pins);
    ASSERT_GT(pins.Count(), 2);
    // Strictly less, so the pins are sorted and no name occurs twice.
    for (Integer i = 1; i < pins.Count(); ++i)
        EXPECT_LT(pins.GetString(i - 1), pins.GetString(i));
    const Integer action = pins.IndexOf(u"Action");
    ASSERT_GE(action, 0);
    // The kind of a pin is stored as a number in the list's object slot. It is no pointer and must
    // not be used or freed as one; an ordinary pin such as Visibility has 0.
    EXPECT_EQ(reinterpret_cast<NativeInt>(pins.GetObject(action)), ORVOSEActionPinType);
    EXPECT_EQ(reinterpret_cast<NativeInt>(pins.GetObject(pins.IndexOf(u"Visibility"))), 0);
    Helper::GetTargetPins(Stub, &pins);
    // The list still held the button's pins, so the call empties it even when there is nothing to
    // add.
    EXPECT_EQ(pins.Count(), 0) << "no Bindings property";
    Helper::GetTargetPins(Commutator, &pins);
    // The commutator is a source in other tests, but it has pins of its own and can be a target as
    // well.
    EXPECT_EQ(pins.GetText(), u"Value1\r\nValue2\r\n");
}

TEST_F(ORVOSEBindingsEditorTest, LoadingShowsPinsSharedProvidersAndEveryLinkThatIsWholeAndOkKeepsTheRest)
{
    // This component has no owner, so the deleter frees it at the end of the test through the
    // library's own Free.
    std::unique_ptr<TComponent, void (*)(TObject*)> plain(New<TComponent>(nullptr), [](TObject* A) { Free(A); });
    plain->SetName(u"cmpPlain");
    Link(Counter, u"Position", u"Action", u"Value + 1");
    Link(Counter, u"Position", u"Visibility");
    Link(Counter, u"", u"Hint");           // corrupted
    Link(Stub, u"Text", u"Hint");
    Link(Stub, u"Text", u"Hint");          // a second link to a linked pin stays
    Link(Commutator, u"Result", u"Gone");  // a pin the button has not
    Link(nullptr, u"Result", u"Hint");     // corrupted
    Link(plain.get(), u"Value", u"Hint", u"Value * 2"); // no binding provider
    UnicodeString report, title;
    // The report is shown modally while the editor loads, so its answer is prepared before Open is
    // called.
    Answer({[&] {
        auto* dialog = TDialogScript::Modal<TORVOErrorDialog>();
        ASSERT_NE(dialog, nullptr);
        report = dialog->Report();
        title = dialog->Caption();
        dialog->OkButton()->Click();
    }});
    Open();
    EXPECT_FALSE(Script.RanOut);
    // One note for the link without a source pin and one for the link without a source. The other
    // links that cannot be drawn are not reported.
    EXPECT_EQ(report, u"Note: one of links is corrupted and will be removed\r\n"
                      u"Note: one of links is corrupted and will be removed\r\n");
    EXPECT_EQ(title, u"Bindings Editor");
    EXPECT_EQ(Editor->Notes().Count(), 2);

    TORVOSEVisualBindingSurface* surface = Editor->vbDisplay;
    EXPECT_EQ(surface->Target()->Caption(), u"btnPlay");
    EXPECT_EQ(surface->Target()->Component(), Button);
    TNUXStringList pins;
    Helper::GetTargetPins(Button, &pins);
    EXPECT_EQ(surface->Target()->Properties()->Count(), pins.Count());
    // Counter, stub and commutator. The commutator gets a box although its link names a missing
    // pin, while the plain component is no provider and gets none.
    ASSERT_EQ(surface->Sources()->Count(), 3) << "one box per provider";
    EXPECT_EQ(surface->Sources()->GetItem(0)->Caption(), u"prvCounter");
    EXPECT_EQ(Rows(surface->Sources()->GetItem(0)), std::vector<UnicodeString>{u"Position"});
    EXPECT_EQ(surface->Sources()->GetItem(1)->Caption(), u"prvStub");
    // The box lists the provider's services in sorted order, not just the linked one.
    EXPECT_EQ(Rows(surface->Sources()->GetItem(1)), (std::vector<UnicodeString>{u"Press", u"Slider", u"Text"}));
    EXPECT_EQ(surface->Sources()->GetItem(2)->Caption(), u"prvSum");
    // Of eight links, two are corrupted, one has an unknown target pin and one a source that is no
    // provider. The two equal links from the stub both count.
    ASSERT_EQ(surface->Links()->Count(), 4);
    EXPECT_EQ(ShownLink(0)->Expression(), u"Value + 1");
    // A link to an action pin works both ways; the one to Visibility goes to the target alone.
    EXPECT_EQ(ShownLink(0)->Direction(), (TORVOSEVisualBindingLinkDirections{bldToSource, bldToTarget}))
        << "an action pin";
    EXPECT_EQ(ShownLink(1)->Direction(), TORVOSEVisualBindingLinkDirections{bldToTarget});
    EXPECT_EQ(Button->Bindings()->GetLinkCount(), 8) << "nothing changes before OK";

    // The links not drawn stay as they were; the corrupted ones go.
    Editor->Apply();
    // Eight links less the two corrupted ones leave six. The two that could not be drawn come
    // first with their expressions intact, followed by the four drawn ones in the order of the
    // surface.
    EXPECT_EQ(LinksOf(Button->Bindings()), (std::vector<std::vector<UnicodeString>>{
                                               {u"prvSum", u"Result", u"Gone", u""},
                                               {u"cmpPlain", u"Value", u"Hint", u"Value * 2"},
                                               {u"prvCounter", u"Position", u"Action", u"Value + 1"},
                                               {u"prvCounter", u"Position", u"Visibility", u""},
                                               {u"prvStub", u"Text", u"Hint", u""},
                                               {u"prvStub", u"Text", u"Hint", u""}}));
}

TEST_F(ORVOSEBindingsEditorTest, ACollectionWhoseOwnerHasNoPinsShowsNoLinkAndKeepsThem)
{
    // The stub has no pins of its own: a collection it owns shows an empty
    // target and no link, and OK keeps the links it could not show.
    TPYXBindings bindings(Stub);
    // The counter is a proper provider and its pin exists, so it is the target side alone that
    // keeps this link from being shown.
    bindings.LinkAdd(Counter, u"Position", u"Value1");
    Editor = New<TORVOSEBindingPropertyEditor>(nullptr);
    Editor->Load(&bindings);
    EXPECT_EQ(Editor->vbDisplay->Target()->Properties()->Count(), 0);
    EXPECT_EQ(Editor->vbDisplay->Links()->Count(), 0);
    Editor->Apply();
    EXPECT_EQ(LinksOf(&bindings), (std::vector<std::vector<UnicodeString>>{{u"prvCounter", u"Position", u"Value1", u""}}));
}

TEST_F(ORVOSEBindingsEditorTest, ExecuteAppliesOnOkOnlyAndAlwaysEndsTheUpdate)
{
    Link(Counter, u"Position", u"Action");
    const auto before = LinksOf(Button->Bindings());
    struct TCase {
        const char* Name;
        bool Confirm;
    };
    // Cancel comes first because it has to leave the collection as it was; the OK run then starts
    // from the same single link.
    for (const TCase& c : {TCase{"cancel", false}, TCase{"ok", true}}) {
        SCOPED_TRACE(c.Name);
        // A value the counter cannot have, so a script step that did not run would show in the
        // check below.
        Integer updating = -1;
        Answer({[&] {
            auto* dialog = TDialogScript::Modal<TORVOSEBindingPropertyEditor>();
            ASSERT_NE(dialog, nullptr);
            updating = Button->Bindings()->UpdateCount();
            // A change: the link goes, the slider drives the visibility.
            dialog->vbDisplay->SetSelectedObject(dialog->vbDisplay->Links()->Items(0));
            // The action works on the selection, which is why the link is selected first. The
            // counter's box stays, so the stub added next becomes source 1.
            dialog->acDelete->Execute();
            dialog->AddSource(Stub);
            TORVOSEVisualBindingSurface* surface = dialog->vbDisplay;
            surface->Links()->Add(surface->Sources()->GetItem(1), surface->Target(), u"Slider", u"Visibility");
            (c.Confirm ? dialog->btnOk : dialog->btnCancel)->Click();
        }});
        // The result tells which button closed the dialog. In both cases the update count has to
        // be back at 0 afterwards, or the collection would stay locked.
        EXPECT_EQ(TORVOSEBindingPropertyEditor::Execute(Button->Bindings()), c.Confirm);
        EXPECT_FALSE(Script.RanOut);
        EXPECT_EQ(updating, 1) << "held while the dialog runs";
        EXPECT_EQ(Button->Bindings()->UpdateCount(), 0);
        if (c.Confirm)
            EXPECT_EQ(LinksOf(Button->Bindings()),
                      (std::vector<std::vector<UnicodeString>>{{u"prvStub", u"Slider", u"Visibility", u""}}));
        else
            EXPECT_EQ(LinksOf(Button->Bindings()), before);
    }
}

TEST_F(ORVOSEBindingsEditorTest, HintsTellTheExpressionTheFormatAndTheServices)
{
    Link(Counter, u"Position", u"Action", u"Value * 2");
    Link(Stub, u"Text", u"Hint")->SetTextFormat(u"%v");
    Link(Stub, u"Slider", u"Visibility");
    Open();
    // The hit test is filled in by hand, so the hints can be checked without moving a pointer.
    TORVOSEVisualBindingHitTest hit(Editor->vbDisplay);
    struct TCase {
        TObject* Object;
        Integer Data;
        const char16_t* Hint;
    };
    // A link without an expression shows "-", and the format line appears for the text service
    // alone. On a source box the data is the row: the stub's rows are Press, Slider and Text, so 1
    // means Slider. A value that is no row, such as -3, and the target leave the hint alone.
    const TCase cases[] = {
        {ShownLink(0), 0, u"Expression: Value * 2"},
        {ShownLink(1), 0, u"Expression: -\r\nText Format: %v"},
        {ShownLink(2), 0, u"Expression: -"},
        {Editor->vbDisplay->Sources()->GetItem(0), 0,
         u"Services: \r\n+ Action: Slider\r\n+ Action: Scroll\r\n+ Data: Integer"},
        {Editor->vbDisplay->Sources()->GetItem(1), 1, u"Services: \r\n+ Action: Slider"},
        {Editor->vbDisplay->Sources()->GetItem(1), -3, u"as it was"},
        {Editor->vbDisplay->Target(), 0, u"as it was"},
    };
    for (const TCase& c : cases) {
        hit.HitObject = c.Object;
        hit.HitObjectData = c.Data;
        // A preset text tells a hint left untouched from one that was set to empty.
        UnicodeString hint = u"as it was";
        Editor->GetHint(&hit, hint);
        EXPECT_EQ(hint, c.Hint);
    }
}

TEST_F(ORVOSEBindingsEditorTest, TheLinkEditorOffersScrollDeltaAndTheTemplateWhereTheServiceHasThem)
{
    Link(Counter, u"Position", u"Action");
    Link(Stub, u"Text", u"Hint")->SetTextFormat(u"%v");
    Link(Stub, u"Slider", u"Visibility");
    Open();
    struct TCase {
        Integer Link;
        bool Template;
        const char16_t* Tested; // the test of "Value + 3" with Value 0
        bool Confirm;
    };
    // The extra constant comes with the scrolling services, 1 for the counter and 0.25 for the
    // stub's slider; the text link has the template instead. Value is 0, so "Value + 3" gives 3 in
    // all three cases.
    const TCase cases[] = {
        {0, false, u"ScrollDelta = 1\r\nResult = 3", true},
        {1, true, u"Result = 3", true},
        {2, false, u"ScrollDelta = 0.25\r\nResult = 3", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        TORVOSEVisualBindingLink* link = ShownLink(c.Link);
        // Kept from before the dialog, to show that a link without a template, or one that was
        // cancelled, keeps its format.
        const UnicodeString format = link->TextFormat();
        bool shownTemplate = false;
        UnicodeString tested;
        // Two steps: the first types and runs the test, the second reads the result and closes the
        // dialog.
        Answer({[&] {
                    auto* dialog = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
                    ASSERT_NE(dialog, nullptr);
                    shownTemplate = dialog->TemplateGroup()->Visible();
                    // The links begin without an expression, and an unchecked group would return
                    // an empty one on OK.
                    dialog->ExpressionGroup()->SetCheckBoxState(true);
                    dialog->ExpressionEdit()->SetText(u"Value + 3");
                    if (c.Template)
                        dialog->FormatLineEdit()->SetText(u"%v items");
                    dialog->TestButton()->Click();
                },
                [&] {
                    auto* dialog = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
                    ASSERT_NE(dialog, nullptr);
                    tested = dialog->ResultLabel()->Caption();
                    (c.Confirm ? dialog->OkButton() : dialog->CancelButton())->Click();
                }});
        EXPECT_EQ(Editor->EditLink(link), c.Confirm);
        EXPECT_FALSE(Script.RanOut);
        EXPECT_EQ(shownTemplate, c.Template);
        EXPECT_EQ(tested, c.Tested);
        // The third case cancels, so its typed expression is dropped and the link still has none.
        EXPECT_EQ(link->Expression(), c.Confirm ? u"Value + 3" : u"");
        EXPECT_EQ(link->TextFormat(), c.Template ? u"%v items" : format);
    }
}

TEST_F(ORVOSEBindingsEditorTest, ActionsFollowTheSelectionAndTheDefaultItemFollowsEdit)
{
    Link(Counter, u"Position", u"Action");
    Open();
    TORVOSEVisualBindingSurface* surface = Editor->vbDisplay;
    struct TCase {
        const char* Name;
        TObject* Selected;
        bool Edit, Delete;
    };
    // Edit is for links alone. Delete also takes a source box, but not the target, which the
    // editor cannot do without.
    const TCase cases[] = {
        {"nothing", nullptr, false, false},
        {"a link", ShownLink(0), true, true},
        {"a source box", surface->Sources()->GetItem(0), false, true},
        {"the target", surface->Target(), false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        surface->SetSelectedObject(c.Selected);
        EXPECT_EQ(Editor->acEdit->Enabled(), c.Edit);
        EXPECT_EQ(Editor->acDelete->Enabled(), c.Delete);
        EXPECT_EQ(Editor->miEdit->Visible(), c.Edit);
        // The popup's bold default has to be an item that can be used: Edit when a link is
        // selected, otherwise Add.
        EXPECT_EQ(Editor->DefaultItem(), c.Edit ? Editor->miEdit : Editor->miAdd);
    }
    EXPECT_EQ(Editor->btnClear->Caption(), u"Edit");

    // The Delete key takes the selected source box and, with it, its link.
    surface->SetSelectedObject(surface->Sources()->GetItem(0));
    // Shortcuts are the application's loop's.
    Headless().TypeKey(VK_DELETE);
    Application->ProcessMessages();
    EXPECT_EQ(surface->Sources()->Count(), 0);
    // A link cannot stay without its source box, so both are gone. With nothing left selected,
    // Delete is disabled again.
    EXPECT_EQ(surface->Links()->Count(), 0);
    EXPECT_FALSE(Editor->acDelete->Enabled());
}

TEST_F(ORVOSEBindingsEditorTest, TheInspectorsBindingsRowOpensTheEditor)
{
    auto* inspector = New<TORVOSEObjectInspector>(Host);
    inspector->SetParent(Host);
    inspector->SetBounds(0, 0, 300, 300);
    inspector->SetInspectedObject(Button);
    TORVOSEObjectInspectorItem* row = inspector->FindItem(u"Bindings");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(1), u"(TPYXBindings)");
    EXPECT_NE(dynamic_cast<TORVOSEBindingPropertyInfo*>(row->Info()), nullptr);
    // Text cannot replace the collection: the first round below still finds it there, empty and
    // painted grey.
    row->Info()->SetValue(u"anything");
    // The default painting, grey while the collection is empty.
    TBitmap canvas;
    canvas.SetSize(40, 20);
    // The empty round has to come first, because the second one adds the link.
    for (const bool linked : {false, true}) {
        if (linked)
            Link(Counter, u"Position", u"Action");
        // DrawValue changes the font's colour and leaves it so, hence the reset to black in each
        // round.
        canvas.Canvas()->Font()->SetColor(clBlack);
        // False leaves the drawing of the text to the caller, which then uses the colour set here.
        EXPECT_FALSE(row->Info()->DrawValue(canvas.Canvas(), {0, 0, 40, 20}));
        EXPECT_EQ(canvas.Canvas()->Font()->Color(), linked ? clBlack : TColor(0x808080)) << linked;
    }
    UnicodeString caption;
    Answer({[&] {
        auto* dialog = TDialogScript::Modal<TORVOSEBindingPropertyEditor>();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->vbDisplay->Target()->Caption();
        dialog->btnCancel->Click();
    }});
    // The caption read by the script shows that the editor was opened for the inspected button.
    inspector->ExecuteEditor(u"Bindings");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(caption, u"btnPlay");
}

// --- Add Provider ------------------------------------------------------------------------------

class ORVOSEBindingsEditorAddTest : public ORVOSEBindingsEditorTest {
protected:
    TORVOSEBindingPropertyEditorAdd* OpenAdd()
    {
        Add = New<TORVOSEBindingPropertyEditorAdd>(Host);
        // Filled before it is shown, so the rows and the focus are there when a test first looks.
        Add->Refill();
        Add->Show();
        Pump();
        return Add;
    }
    void TearDown() override
    {
        // Freed before the base TearDown, which takes down the host window that owns it.
        FreeAndNil(Add);
        ORVOSEBindingsEditorTest::TearDown();
    }
    std::vector<UnicodeString> Names() const
    {
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < Add->lvProviders->GetItemCount(); ++i)
            names.push_back(Add->lvProviders->Items()->GetItem(i)->Text(0));
        return names;
    }
    UnicodeString Focused() const
    {
        TNUXListViewItem* row = Add->lvProviders->FocusedItem();
        // The marker tells a list without a focused row from a row with an empty name.
        return row ? row->Text(0) : u"(none)";
    }

    TORVOSEBindingPropertyEditorAdd* Add = nullptr;
};

TEST_F(ORVOSEBindingsEditorAddTest, ProvidersAreGroupedAndSortedByGroupThenName)
{
    // Neither of these has an owner or a place in the project, yet the named one is expected in
    // the list.
    auto* unnamed = New<TStubProvider>(nullptr);
    auto* other = New<TStubProvider>(nullptr);
    other->SetName(u"aaOther");
    OpenAdd();
    const std::vector<UnicodeString> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), u""), 0) << "unnamed providers are skipped";
    const auto at = [&names](const UnicodeString& AName) {
        // For a missing name this is the size of the list, so the ASSERT below makes sure that
        // prvStub is really there before places are compared.
        return std::find(names.begin(), names.end(), AName) - names.begin();
    };
    ASSERT_LT(at(u"prvStub"), Integer(names.size()));
    EXPECT_LT(at(u"aaOther"), at(u"prvStub"));
    // By name alone Main would come before prvStub, so this order shows that the group counts
    // first.
    EXPECT_LT(at(u"prvStub"), at(u"Main")) << "others, then layout items";
    EXPECT_LT(at(u"Main"), at(u"prvCounter")) << "layout items, then the skin's providers";
    EXPECT_LT(at(u"prvCounter"), at(u"prvSum"));
    struct TCase {
        const char16_t* Name;
        Integer Group;
        const char16_t* Caption;
    };
    // A row keeps its component in Data. The group number worked out from it and the caption shown
    // have to agree.
    for (const TCase& c : {TCase{u"aaOther", 0, u"Other"}, TCase{u"Main", 1, u"Layout Items"},
                           TCase{u"prvSum", 2, u"Skin Providers"}}) {
        TNUXListViewItem* row = Add->lvProviders->Items()->FindItem(c.Name, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(TORVOSEBindingPropertyEditorAdd::GroupOf(static_cast<TComponent*>(row->Data())), c.Group);
        ASSERT_NE(row->Group(), nullptr);
        EXPECT_EQ(row->Group()->Caption(), c.Caption);
    }
    EXPECT_EQ(Focused(), names.front()) << "the first row without a search";
    EXPECT_TRUE(Add->btnOk->Enabled());
    // Without an owner nobody else frees these two.
    Free(other);
    Free(unnamed);
}

TEST_F(ORVOSEBindingsEditorAddTest, TheSearchWaitsForTheTypingAndIgnoresCase)
{
    auto* player = New<TStubProvider>(nullptr);
    player->SetName(u"prvPlayer");
    auto* shouting = New<TStubProvider>(nullptr);
    shouting->SetName(u"DISPLAY");
    OpenAdd();
    // The length of the unfiltered list. As long as the search has not run, the list has to stay
    // this long.
    const size_t all = Names().size();
    // The search edit's inner edit takes the keys.
    EXPECT_EQ(Add->ActiveControl()->Parent(), Add->edSearch) << "focused first";
    // Sent as keys and not set as text, so this also shows that the keyboard focus is in the
    // search edit.
    Type(u"play");
    Pump();
    // The clock stops 10 ms short of the delay, and the next Advance reaches it exactly. The
    // search matches inside a name and ignores case, so "play" finds both DISPLAY and prvPlayer.
    Advance(TORVOSEBindingPropertyEditorAdd::SearchDelay - 10);
    EXPECT_EQ(Names().size(), all) << "still typing";
    Advance(10);
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"DISPLAY", u"prvPlayer"}));
    // No name equals "play", so the focus goes to the first row found.
    EXPECT_EQ(Focused(), u"DISPLAY");

    // An exact name is focused; nothing found leaves OK disabled.
    Add->edSearch->SetText(u"PRVPLAYER");
    Advance(TORVOSEBindingPropertyEditorAdd::SearchDelay);
    EXPECT_EQ(Focused(), u"prvPlayer");
    Add->edSearch->SetText(u"nothing like it");
    Advance(TORVOSEBindingPropertyEditorAdd::SearchDelay);
    EXPECT_TRUE(Names().empty());
    // Without a row there is nothing to choose, so OK must not close the dialog.
    EXPECT_FALSE(Add->btnOk->Enabled());
    Free(shouting);
    Free(player);
}

TEST_F(ORVOSEBindingsEditorAddTest, UpAndDownMoveTheFocusClampedAndEnterChooses)
{
    auto* player = New<TStubProvider>(nullptr);
    player->SetName(u"prvPlayer");
    TComponent* chosen = nullptr;
    std::vector<UnicodeString> rows, focus;
    Answer({[&] {
                // Borrowed from Execute, so that Names and Focused can read the modal dialog.
                Add = TDialogScript::Modal<TORVOSEBindingPropertyEditorAdd>();
                ASSERT_NE(Add, nullptr);
                Type(u"prv");
                Pump();
                // Brings the search to its end within this step; the next one sees the filtered
                // list.
                Advance(TORVOSEBindingPropertyEditorAdd::SearchDelay);
            },
            [&] {
                rows = Names();
                focus.push_back(Focused());
                // Focus starts on the first of four rows, so Up stays there. Three Downs reach
                // prvSum, two more change nothing, and the last Up goes back to prvCounter.
                for (UINT key : {VK_UP, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}) {
                    Headless().TypeKey(key);
                    Pump();
                    focus.push_back(Focused());
                }
                // Enter closes the dialog that Execute made. The pointer is cleared first, so that
                // TearDown does not free a dialog that is not the fixture's.
                Add = nullptr;
                Headless().TypeKey(VK_RETURN);
            }});
    EXPECT_TRUE(TORVOSEBindingPropertyEditorAdd::Execute(Host, chosen));
    EXPECT_FALSE(Script.RanOut);
    // Main does not contain "prv" and is gone. The stubs still stand before the skin's providers,
    // so filtering keeps the group order.
    EXPECT_EQ(rows, (std::vector<UnicodeString>{u"prvPlayer", u"prvStub", u"prvCounter", u"prvSum"}));
    EXPECT_EQ(focus, (std::vector<UnicodeString>{u"prvPlayer", u"prvPlayer", u"prvStub", u"prvCounter", u"prvSum",
                                                 u"prvSum", u"prvSum", u"prvCounter"}));
    // Enter took the row focused last, not the first match, and returned its component through the
    // reference.
    EXPECT_EQ(chosen, Counter);
    Free(player);
}

} // namespace
} // namespace v3
