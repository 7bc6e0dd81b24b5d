// The small property dialogs driven as a user does, on the template
// project in the live engine: names refused and taken, the placement's
// master list and pin, the rect dialog in both modes, and the popup-menu
// candidates.
#include <gtest/gtest.h>

#include "platform/vcl/Menus.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Scene.h"

using namespace v3;

namespace v3 {

// A component with one of each record and margins property.
class TEditorsTestObject : public TComponent {
    DECLARE_CLASS(TEditorsTestObject, TComponent)
public:
    using TComponent::TComponent;
    // FMargins comes from the field initializer and belongs to this object, so it is released
    // here. FMenu is a plain reference to a menu that someone else owns and is left alone.
    ~TEditorsTestObject() override { Free(FMargins); }
    // The four edges differ, so a value that lands in the wrong edit shows up when the rectangle
    // is compared later, as in 9,2,3,4 after the left edge alone is changed.
    TRect FArea{1, 2, 3, 4};
    TSize FExtent{100, 20};
    TNUXMargins* FMargins = New<TNUXMargins>();
    TPopupMenu* FMenu = nullptr;
};

} // namespace v3

// The rows are looked up by these names, for example FindItem(u"Extent"), so a name changed here
// has to change in the tests too.
IMPLEMENT_CLASS(TEditorsTestObject, [](TClassBuilder<TEditorsTestObject>& c) {
    c.Property(u"Area", &TEditorsTestObject::FArea);
    c.Property(u"Extent", &TEditorsTestObject::FExtent);
    c.Property(u"Margins", &TEditorsTestObject::FMargins);
    c.Property(u"Menu", &TEditorsTestObject::FMenu);
})

namespace v3 {
namespace {

// Gives each test an inspector on a fresh host, a button inside the template's Main item, and a
// counter of the changes the inspector reports.
class ORVOSEPropertyEditorsTest : public TORVOSEEditorTest {
protected:
    void SetUp() override
    {
        // The order matters: the inspector needs the host as owner and parent, and the lookup of
        // Main needs the loaded project.
        TORVOSEEditorTest::SetUp();
        LoadTemplateProject();
        MakeHost(400, 400);
        Inspector = New<TORVOSEObjectInspector>(Host);
        Inspector->SetParent(Host);
        Inspector->SetBounds(0, 0, 300, 400);
        Inspector->OnPropertyChanged = FChanged.Event();
        TPYXLayoutCustomItem* main = nullptr;
        // A failed lookup ends the set-up here, before main is dereferenced, and gtest then skips
        // the test body.
        ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"Main", main));
        // The button gets the same owner as Main, so in the name test "Main" is a name held by a
        // sibling.
        Button = New<TPYXButton>(main->Owner());
        Button->SetName(u"Button1");
        Button->SetContainer(static_cast<TPYXLayoutContainer*>(main));
        Pump();
    }

    TORVOSEObjectInspector* Inspector = nullptr;
    TPYXButton* Button = nullptr;
    // Counts over the whole test and is not reset between dialogs, so the expected values add up:
    // a cancelled dialog leaves the number as it was.
    Integer Changes = 0;
    TEventFunction<TORVOSEObjectInspectorPropertyChangedEvent> FChanged{
        [this](TObject*, TObject*, const TPropInfo*, TORVOSEPropertyInfo*) { ++Changes; }};
};

TEST_F(ORVOSEPropertyEditorsTest, TheNameDialogRefusesBadAndTakenNamesAndRenamesOnOK)
{
    Inspector->SetInspectedObject(Button);
    // Compares the exact class, so a row that fell back to a general property info would fail
    // here, before any dialog is opened.
    ASSERT_EQ(Inspector->FindItem(u"Name")->Info()->ClassType(), TORVOSENamePropertyInfo::StaticClass());
    struct TCase {
        const char16_t* Name;
        const char16_t* Warning; // "" for none
    };
    // The refused names cover a leading digit, a dot, a blank, a letter outside ASCII, the empty
    // string and a sibling's name. BUTTON1 passes because it differs from the button's own name in
    // case alone.
    const TCase cases[] = {
        {u"1Button", u"\"1Button\" is not a valid name"},
        {u"Main.Play", u"\"Main.Play\" is not a valid name"},
        {u"My Button", u"\"My Button\" is not a valid name"},
        {u"Kn\u00f6pfe", u"\"Kn\u00f6pfe\" is not a valid name"},
        {u"", u"\"\" is not a valid name"},
        {u"Main", u"The name \"Main\" is already used"},
        {u"BUTTON1", u""},
        {u"Play", u""},
    };
    // An ASSERT inside a step leaves just that lambda, not the test. This flag is set at the
    // step's end and proves that the whole table was run.
    bool checked = false;
    // The steps are queued before the editor is opened, because ExecuteEditor returns when the
    // dialog has closed. Capturing locals by reference works since the steps run within that call.
    Answer({[&] {
                auto* dialog = TDialogScript::Modal<TORVOSENamePropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->Caption(), u"Name Property");
                EXPECT_EQ(dialog->lbPrompt->Caption(), u"Enter the name:");
                EXPECT_EQ(dialog->edName->Text(), u"Button1");
                EXPECT_FALSE(dialog->lbWarning->Visible());
                for (const TCase& c : cases) {
                    // Setting the text is enough to trigger the check. The warning's caption, its
                    // visibility and the OK button must then agree: an empty expected warning
                    // means hidden and enabled.
                    dialog->edName->SetText(c.Name);
                    EXPECT_EQ(dialog->lbWarning->Caption(), c.Warning) << StringToUtf8(c.Name);
                    EXPECT_EQ(dialog->lbWarning->Visible(), *c.Warning != 0) << StringToUtf8(c.Name);
                    EXPECT_EQ(dialog->bOk->Enabled(), *c.Warning == 0) << StringToUtf8(c.Name);
                }
                // The last table entry was a good name, so a refused one is put back for the Enter
                // steps that follow.
                dialog->edName->SetText(u"1Button");
                checked = true;
            },
            // Neither Enter nor Ctrl+Enter confirms a refused name.
            [] { Headless().TypeKey(VK_RETURN); },
            [] {
                Headless().PressKey(VK_CONTROL);
                Headless().TypeKey(VK_RETURN);
                // Without the release, Ctrl would still be down when Escape is typed to close the
                // dialog.
                Headless().ReleaseKey(VK_CONTROL);
            },
            [] { EXPECT_NE(TDialogScript::Modal<TORVOSENamePropertyEditor>(), nullptr) << "still open"; },
            [] { Headless().TypeKey(VK_ESCAPE); }});
    // The lower-case name is deliberate input: the property is found whatever the case. The second
    // run below uses "Name".
    Inspector->ExecuteEditor(u"name");
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(Button->Name(), u"Button1");
    EXPECT_EQ(Changes, 0);

    // The edit is emptied and the name typed as keystrokes, which reach it only if it has the
    // focus when the dialog opens. The result is read in the next step.
    Answer({[] {
                auto* dialog = TDialogScript::Modal<TORVOSENamePropertyEditor>();
                dialog->edName->SetText(u"");
                Type(u"Play");
            },
            [] {
                auto* dialog = TDialogScript::Modal<TORVOSENamePropertyEditor>();
                EXPECT_EQ(dialog->edName->Text(), u"Play");
                EXPECT_TRUE(dialog->bOk->Enabled());
                Headless().TypeKey(VK_RETURN);
            }});
    Inspector->ExecuteEditor(u"Name");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(Button->Name(), u"Play");
    EXPECT_EQ(Changes, 1);
}

TEST_F(ORVOSEPropertyEditorsTest, ThePlacementDialogListsOnlyPossibleMastersAndAppliesOnOK)
{
    TPYXScene* a = SkinEngineManager()->AddCustomForm(u"FormA");
    TPYXScene* b = SkinEngineManager()->AddCustomForm(u"FormB");
    TPYXScene* c = SkinEngineManager()->AddCustomForm(u"FormC");
    // B hangs on A and C on B. Giving A either of them as master would close a ring, so the dialog
    // must follow the whole chain and not just the direct master.
    b->SetMasterForm(a);
    c->SetMasterForm(b);
    Pump();
    Inspector->SetInspectedObject(a);
    TORVOSEObjectInspectorItem* row = Inspector->FindItem(u"Placement");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(1), u"(TPYXFormPlacement)");

    // A lists neither itself nor B and C, whose master chains reach it.
    Answer({[&] {
                auto* dialog = TDialogScript::Modal<TORVOSEPlacementPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                std::vector<UnicodeString> masters;
                for (Integer i = 0; i < dialog->cbMaster->Items()->Count(); ++i)
                    masters.push_back(dialog->cbMaster->Items()->Strings(i));
                EXPECT_EQ(masters, std::vector<UnicodeString>{u"ORVOMainForm"});
                // A has no master yet, so nothing is selected although the list has an entry.
                EXPECT_EQ(dialog->cbMaster->ItemIndex(), -1);
                EXPECT_FALSE(dialog->gbPinToMaster->CheckBoxState());
                EXPECT_FALSE(dialog->seIndentLeft->Enabled());
                dialog->cbMaster->SelectItem(0);
                // The indent edits follow the group's check box: disabled before this call,
                // enabled after it.
                dialog->gbPinToMaster->SetCheckBoxState(true);
                EXPECT_TRUE(dialog->seIndentLeft->Enabled());
                // Position 3 is read back as psBottom below, and the top indent of 7 becomes the
                // offsets 0,7,0,0, with the untouched edits at zero.
                dialog->cbPosition->SelectItem(3);
                dialog->seIndentTop->SetValue(7);
            },
            [] {
                Headless().PressKey(VK_CONTROL);
                Headless().TypeKey(VK_RETURN);
                Headless().ReleaseKey(VK_CONTROL);
            }});
    Inspector->ExecuteEditor(u"Placement");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(a->MasterForm(), SkinEngineManager()->FindForm(u"ORVOMainForm"));
    TPYXFormPlacementPinnedToMaster* pin = a->GetPlacement()->PinnedToMaster();
    EXPECT_TRUE(pin->Pinned());
    EXPECT_EQ(pin->Side(), psBottom);
    EXPECT_EQ(pin->Offsets(), (TRect{0, 7, 0, 0}));
    EXPECT_EQ(Changes, 1);

    // C may take A or the main form, and Reset, then Cancel, changes nothing.
    Inspector->SetInspectedObject(c);
    Answer({[&] {
                auto* dialog = TDialogScript::Modal<TORVOSEPlacementPropertyEditor>();
                // The three entries are the main form, A and B. No form has C above it, so C
                // itself is the one left out.
                EXPECT_EQ(dialog->cbMaster->Items()->Count(), 3);
                EXPECT_EQ(dialog->cbMaster->SelectedObject(), b);
                dialog->cbMaster->SelectItem(0);
            },
            [] { Headless().TypeKey(VK_ESCAPE); }});
    Inspector->ExecuteEditor(u"Placement");
    EXPECT_EQ(c->MasterForm(), b);
    // Still the 1 from A's dialog: the new pick in C's list was dropped by Escape and reported no
    // change.
    EXPECT_EQ(Changes, 1);
}

TEST_F(ORVOSEPropertyEditorsTest, TheRectDialogEditsRectsMarginsAndSizesAndWritesOnlyOnOK)
{
    auto* object = New<TEditorsTestObject>(Host);
    object->FMargins->SetRect({5, 6, 7, 8});
    Inspector->SetInspectedObject(object);
    EXPECT_EQ(Inspector->FindItem(u"Margins")->Text(1), u"5,6,7,8");
    EXPECT_EQ(Inspector->FindItem(u"Area")->Text(1), u"1,2,3,4");
    EXPECT_EQ(Inspector->FindItem(u"Extent")->Text(1), u"100,20");

    // A size: width in the bottom edit, height in the right one.
    Answer({[] {
                auto* dialog = TDialogScript::Modal<TORVORectPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                EXPECT_FALSE(dialog->seLeft->Visible());
                EXPECT_FALSE(dialog->seTop->Visible());
                EXPECT_EQ(SpinValue(dialog->seBottom), 100);
                EXPECT_EQ(SpinValue(dialog->seRight), 20);
                // Width stays untouched, so 100,20 must become 100,30. A swap of the two edits
                // would give 30,20 or similar.
                dialog->seRight->SetValue(30);
            },
            [] { Click(TDialogScript::Modal<TORVORectPropertyEditor>()->bOk); }});
    Inspector->ExecuteEditor(u"Extent");
    EXPECT_EQ(object->FExtent, (TSize{100, 30}));

    // Margins: Reset, then Cancel, keeps them.
    Answer({[] {
                auto* dialog = TDialogScript::Modal<TORVORectPropertyEditor>();
                EXPECT_TRUE(dialog->seLeft->Visible());
                EXPECT_EQ(SpinValue(dialog->seTop), 6);
                Click(dialog->bReset);
            },
            [] {
                // The bottom margin was 8, so the 0 shows that the reset reached the edits. The
                // margins object still holds 5,6,7,8 after Cancel.
                EXPECT_EQ(SpinValue(TDialogScript::Modal<TORVORectPropertyEditor>()->seBottom), 0);
                Click(TDialogScript::Modal<TORVORectPropertyEditor>()->bCancel);
            }});
    Inspector->ExecuteEditor(u"Margins");
    EXPECT_EQ(object->FMargins->MarginsToRect(), (TRect{5, 6, 7, 8}));

    // A rectangle; Enter released in a spin edit confirms.
    Answer({[] {
                auto* dialog = TDialogScript::Modal<TORVORectPropertyEditor>();
                // Enter goes to the focused control, so the spin edit needs the focus before the
                // key is typed.
                dialog->seLeft->SetFocus();
                dialog->seLeft->SetValue(9);
            },
            [] { Headless().TypeKey(VK_RETURN); }});
    Inspector->ExecuteEditor(u"Area");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(object->FArea, (TRect{9, 2, 3, 4}));
    // Extent and Area were confirmed and count one each; the cancelled Margins dialog adds
    // nothing.
    EXPECT_EQ(Changes, 2);
}

TEST_F(ORVOSEPropertyEditorsTest, PopupMenusAreTheMainFormsOwnSorted)
{
    auto* object = New<TEditorsTestObject>(Host);
    Inspector->SetInspectedObject(object);
    auto* info = dynamic_cast<TORVOSEPopupMenuPropertyInfo*>(Inspector->FindItem(u"Menu")->Info());
    ASSERT_NE(info, nullptr);
    TStringList none;
    info->EnumComponents(&none);
    // Candidates come from the component named ORVOMainForm under Application. Until it exists the
    // list stays empty and the call does not fail.
    EXPECT_EQ(none.Count(), 0) << "no main form";

    auto* mainForm = New<TComponent>(Application);
    mainForm->SetName(u"ORVOMainForm");
    // pmTray is created before pmMain, so the order expected below can come from sorting but not
    // from creation.
    auto* second = New<TPopupMenu>(mainForm);
    second->SetName(u"pmTray");
    auto* first = New<TPopupMenu>(mainForm);
    first->SetName(u"pmMain");
    New<TComponent>(mainForm)->SetName(u"NotAMenu");
    auto* combo = New<TNUXComboBox>(Host);
    info->PopulateItems(combo);
    // One blank entry, which stands for no menu, plus the two menus. NotAMenu is owned by the same
    // form but has the wrong class.
    ASSERT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->Items()->Strings(0), u"");
    EXPECT_EQ(combo->Items()->Strings(1), u"pmMain");
    EXPECT_EQ(combo->Items()->Strings(2), u"pmTray");
    info->SetValue(u"pmTray");
    EXPECT_EQ(object->FMenu, second);
    info->SetValue(u"NotAMenu");
    EXPECT_EQ(object->FMenu, second) << "a name that is no candidate changes nothing";
    info->SetValue(u"");
    EXPECT_EQ(object->FMenu, nullptr);
    // Freeing the form frees the menus it owns. FMenu is already null, so the object keeps no
    // pointer to them, and Application is left without the form.
    Free(mainForm);
}

} // namespace
} // namespace v3
