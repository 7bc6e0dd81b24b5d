/*
 * Checks the object inspector from the outside: the rows it builds for an object, and what happens
 * when a row is edited. Setting the inspected object or reloading fills the tree with a row for
 * each property offered, and a row's value column reads and writes through that row's property
 * editor. The fixture counts populations and logs the changing and changed events, so a test can
 * follow a write from click, key, control or dialog down to the object's field. Input is real
 * messages and clicks to a headless host, which take effect when the queue is pumped.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.ObjectInspector.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// The rows show these names, and their order gives the ordinals, so ikSecond is index 1 in the
// drop-down list.
DECLARE_ENUM(TInspectorTestKind, ikFirst, ikSecond, ikThird)
using TInspectorTestKinds = TSet<TInspectorTestKind>;

// A persistent object that is not a component, so the inspector gives it child rows; a linked
// component gets none.
class TInspectorTestNested : public TPersistent {
    DECLARE_CLASS(TInspectorTestNested, TPersistent)
public:
    Integer FDepth = 3;
};

// One published property of every kind the inspector shows; Rebuild's
// setter replaces the nested object, as a setter that rebuilds its data does.
class TInspectorTestComponent : public TComponent {
    DECLARE_CLASS(TInspectorTestComponent, TComponent)
public:
    // The member initialisers have already created FFont when this body runs.
    explicit TInspectorTestComponent(TComponent* AOwner) : TComponent(AOwner) { FFont->SetName(u"Tahoma"); }
    ~TInspectorTestComponent() override
    {
        // The font and the nested object are not components and have no owner to free them, so the
        // destructor does. FLink is a mere reference and is left alone.
        Free(FFont);
        Free(FNested);
    }

    TFont* Font() const { return FFont; }
    // Copies into the existing font, so the component keeps its own object and the caller keeps
    // the one passed in.
    void SetFont(TFont* AValue) { FFont->Assign(AValue); }
    UnicodeString Fixed() const { return u"fixed"; }
    Integer Rebuild() const { return FRebuild; }
    void SetRebuild(Integer AValue)
    {
        FRebuild = AValue;
        // Made before the old one goes, so that it never takes its address:
        // the inspector tells a replaced object by its address.
        TInspectorTestNested* old = FNested;
        FNested = New<TInspectorTestNested>();
        // The new object carries the written value, so a row that still read the old object would
        // show a different depth.
        FNested->FDepth = AValue;
        Free(old);
    }

    Integer FInt = -42;
    // Too large for 32 bits, so a value cut short on its way to the row would show.
    Int64 FBig = 9000000000;
    Double FRatio = 2.5;
    UnicodeString FText = u"hello";
    TInspectorTestKind FKind = ikSecond;
    TInspectorTestKinds FOptions{ikFirst, ikThird};
    bool FFlag = true;
    TColor FColor = clNone;
    TAlphaColor FAlpha = 0x80FF0000;
    TFont* FFont = New<TFont>();
    TComponent* FLink = nullptr;
    TInspectorTestNested* FNested = New<TInspectorTestNested>();
    Integer FScratch = 7;
    Integer FRebuild = 0;
};

class TInspectorTestOther : public TComponent {
    DECLARE_CLASS(TInspectorTestOther, TComponent)
public:
    using TComponent::TComponent;
    ~TInspectorTestOther() override { Free(FNested); }
    // Shares the property name Nested with the other test component, which lets a test tell rows
    // remembered per class from rows remembered by name alone.
    TInspectorTestNested* FNested = New<TInspectorTestNested>();
};

IMPLEMENT_CLASS(TInspectorTestNested, [](TClassBuilder<TInspectorTestNested>& c) {
    c.Property(u"Depth", &TInspectorTestNested::FDepth);
})
IMPLEMENT_CLASS(TInspectorTestComponent, [](TClassBuilder<TInspectorTestComponent>& c) {
    using T = TInspectorTestComponent;
    // The order of registration does not matter for the grid, which sorts its rows by name.
    c.Property(u"Int", &T::FInt);
    c.Property(u"Big", &T::FBig);
    c.Property(u"Ratio", &T::FRatio);
    c.Property(u"Text", &T::FText);
    c.Property(u"Kind", &T::FKind);
    c.Property(u"Options", &T::FOptions);
    c.Property(u"Flag", &T::FFlag);
    // States the colour type explicitly, since the registry picks the editor by the property's
    // type info. The alpha colour below does the same.
    c.Property(u"Color", &T::FColor).Type(TColorTypeInfo());
    c.Property(u"Alpha", &T::FAlpha).Type(AlphaColorTypeInfo());
    c.Property(u"Font", &T::Font, &T::SetFont);
    c.Property(u"Link", &T::FLink);
    c.Property(u"Nested", &T::FNested);
    // Registered with a getter and no setter, so a write raises EPropReadOnly.
    c.Property(u"Fixed", &T::Fixed);
    c.Property(u"Scratch", &T::FScratch).Stored(false);
    c.Property(u"Rebuild", &T::Rebuild, &T::SetRebuild);
})
IMPLEMENT_CLASS(TInspectorTestOther, [](TClassBuilder<TInspectorTestOther>& c) {
    c.Property(u"Nested", &TInspectorTestOther::FNested);
})

std::string Utf8(std::u16string_view AText)
{
    return std::string(AText.begin(), AText.end());
}

// Root owns the inspected objects and Host owns the inspector, so TearDown frees only Root itself.
class NUXObjectInspectorTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost(500, 600);
        // Property dialogs run their own modal loop; the script acts on them from its idle calls.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Root = New<TComponent>(nullptr);
        Obj = New<TInspectorTestComponent>(Root);
        Obj->SetName(u"Obj");
        Inspector = New<TNUXObjectInspector>(Host);
        Inspector->SetBounds(0, 0, 480, 580);
        Inspector->SetParent(Host);
        // The handlers are attached before an object is set, so the first population in a test
        // counts as 1.
        SubClass()->OnPopulated = TNotifyEvent(this, &NUXObjectInspectorTest::Populated);
        SubClass()->OnPropertyChanging = TNUXObjectInspectorPropertyChangingEvent(this, &NUXObjectInspectorTest::Changing);
        SubClass()->OnPropertyChanged = TNUXObjectInspectorPropertyChangedEvent(this, &NUXObjectInspectorTest::Changed);
        Pump();
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        // The inspector may still be showing an object owned by Root here. It lets go of an
        // inspected object that is freed, as ExpandedRowsAreRememberedPerClass checks.
        Free(Root);
        TNUXUITest::TearDown();
    }
    TNUXObjectInspectorSubClass* SubClass() const { return Inspector->SubClass(); }
    void Populated(TObject*) { ++Populations; }
    // Leaves the flag as it comes, so no write is refused here.
    void Changing(TObject*, TObject*, const TPropInfo*, TNUXPropertyEditor* AProperty, const Variant&, bool&)
    {
        Log.push_back(u"changing " + AProperty->Name());
    }
    void Changed(TObject*, TObject*, const TPropInfo*, TNUXPropertyEditor* AProperty)
    {
        Log.push_back(u"changed " + AProperty->Name());
    }
    // "caption=value" of every child row of a node, in order.
    static std::vector<UnicodeString> Rows(TNUXTreeListNode* ANode)
    {
        // Reads the texts through the nodes, which hold the property name in column 0 and its
        // value in column 1.
        std::vector<UnicodeString> rows;
        for (Integer i = 0; i < ANode->ChildrenCount(); ++i)
            rows.push_back(ANode->Children(i)->Values(0) + u"=" + ANode->Children(i)->Values(1));
        return rows;
    }
    // Finds the row anew at each call, because a reload can replace the nodes and a kept pointer
    // would then be stale.
    TNUXObjectInspectorNode* Item(const UnicodeString& APath)
    {
        TNUXObjectInspectorNode* node = Inspector->FindItem(APath);
        EXPECT_NE(node, nullptr) << Utf8(APath);
        return node;
    }
    // A real click at the right end of a row's value cell.
    void ClickValue(TNUXTreeListNode* ANode)
    {
        // Focuses the row and pumps first, so that its cell exists and has its final bounds when
        // they are read.
        SubClass()->SetFocusedNode(ANode);
        Pump();
        TNUXTreeListSubClassBaseContentCell* cell = SubClass()->ContentViewInfo()->FindCell(ANode);
        ASSERT_NE(cell, nullptr);
        const TRect r = cell->Bounds();
        // The cell's bounds are relative to the tree list, while the click takes screen
        // coordinates.
        ClickAt(Inspector->TreeList()->ClientToScreen(TPoint{r.Right - 30, (r.Top + r.Bottom) / 2}));
        Pump();
    }

    TDialogScript Script;
    TComponent* Root = nullptr;
    TInspectorTestComponent* Obj = nullptr;
    TNUXObjectInspector* Inspector = nullptr;
    Integer Populations = 0;
    std::vector<UnicodeString> Log;
};

TEST_F(NUXObjectInspectorTest, ShowsEveryKindOfPropertyWithItsText)
{
    Inspector->ReloadData();
    EXPECT_EQ(SubClass()->RootNode()->ChildrenCount(), 0);
    EXPECT_EQ(Populations, 1); // also without an object

    Inspector->SetInspectedObject(Obj);
    EXPECT_EQ(Populations, 2);
    // Sorted by name whatever the order of registration. Name and Tag come from TComponent, and
    // Link is empty because it refers to nothing.
    const std::vector<UnicodeString> expected = {
        u"Alpha=80FF0000", u"Big=9000000000",  u"Color=None",           u"Fixed=fixed",
        u"Flag=True",      u"Font=Tahoma, 8pt", u"Int=-42",             u"Kind=ikSecond",
        u"Link=",          u"Name=Obj",        u"Nested=(TInspectorTestNested)", u"Options=[ikFirst,ikThird]",
        u"Ratio=2.5",      u"Rebuild=0",       u"Scratch=7",            u"Tag=0",
        u"Text=hello",
    };
    EXPECT_EQ(Rows(SubClass()->RootNode()), expected);
    // A set has one child row for each element of its enum, present or not.
    EXPECT_EQ(Rows(Item(u"Options")),
              (std::vector<UnicodeString>{u"ikFirst=True", u"ikSecond=False", u"ikThird=True"}));
    EXPECT_EQ(Rows(Item(u"Nested")), (std::vector<UnicodeString>{u"Depth=3"}));
    // Paths ignore case and join the names with dots.
    EXPECT_EQ(Item(u"nested.depth")->Values(1), u"3");
    EXPECT_EQ(Item(u"Nested.Depth")->PropertyEditor()->FullName(), u"Nested.Depth");
    // The path leads to the element's row, but its editor reports the set property, which is what
    // a write changes.
    EXPECT_EQ(Item(u"Options.ikThird")->PropertyEditor()->FullName(), u"Options");
    EXPECT_EQ(Item(u"Link")->ChildrenCount(), 0); // components get no rows of their own
    // An unknown last part gives null even though its parent exists, and an empty path gives null
    // rather than the root.
    EXPECT_EQ(Inspector->FindItem(u"Nested.NoSuch"), nullptr);
    EXPECT_EQ(Inspector->FindItem(u""), nullptr);
    // Column 0 cannot be written.
    Item(u"Int")->SetValues(0, u"Renamed");
    EXPECT_EQ(Item(u"Int")->Values(0), u"Int");
}

TEST_F(NUXObjectInspectorTest, RowsPaintTheNamesAndValuesTheirEditorsGive)
{
    Inspector->SetInspectedObject(Obj);
    Pump();
    // With 32 bits per pixel each pixel fills one Cardinal, which is how the loop below reads the
    // scan lines.
    auto* bitmap = New<TNUXBitmap>(Inspector->Width(), Inspector->Height(), pf32bit, true);
    SubClass()->ViewInfo()->Draw(bitmap->Canvas());
    const TRect row = SubClass()->ContentViewInfo()->FindCell(Item(u"Text"))->Bounds();
    // The width of the name column marks where the value column starts.
    const Integer split = row.Left + SubClass()->Columns()->Items(0)->Width();
    // Text pixels: dark ones on the light rows, left of the split for "Text",
    // right of it for "hello".
    Integer name = 0, value = 0;
    // The mask removes the alpha byte: black 0xFF000000 becomes 0 and counts, white 0xFFFFFFFF
    // becomes 0xFFFFFF and does not.
    for (Integer y = row.Top; y < row.Bottom; ++y)
        for (Integer x = row.Left; x < row.Right; ++x)
            if ((static_cast<const Cardinal*>(bitmap->ScanLine(y))[x] & 0xFFFFFF) < 0x606060)
                ++(x < split ? name : value);
    // A low bar on purpose: it shows that text was painted without depending on the exact shapes
    // of a font.
    EXPECT_GT(name, 10);
    EXPECT_GT(value, 10);
    Free(bitmap);
}

TEST_F(NUXObjectInspectorTest, AddEventAndRegistrySkipProperties)
{
    std::vector<UnicodeString> offered;
    // Wraps the lambda so that it can serve as a method event; it notes each property offered and
    // refuses Nested.
    TEventFunction<TNUXObjectInspectorPropertyAddEvent> add(
        [&](TObject*, TObject*, const TPropInfo* AInfo, bool& AAllow) {
            offered.push_back(UnicodeString(AInfo->Name));
            AAllow = UnicodeString(AInfo->Name) != u"Nested";
        });
    SubClass()->OnPropertyAdd = add.Event();
    const UnicodeString hidden[] = {u"Scratch"};
    TNUXPropertyEditors::Hide(TInspectorTestComponent::StaticClass(), hidden);
    Inspector->SetInspectedObject(Obj);
    // The registry gives no editor for a hidden property, so it is left out before the event is
    // raised.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), u"Scratch"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), u"Depth"), 0); // nothing below a refused row
    EXPECT_EQ(Inspector->FindItem(u"Nested"), nullptr);
    EXPECT_EQ(Inspector->FindItem(u"Scratch"), nullptr);
    EXPECT_NE(Inspector->FindItem(u"Text"), nullptr);
}

TEST_F(NUXObjectInspectorTest, SearchKeepsMatchesWithTheirParentsExpanded)
{
    Inspector->SetInspectedObject(Obj);
    // The word matches only a child row, so its parent stays to hold it and is opened to make it
    // visible.
    SubClass()->SetSearchString(u"Depth");
    ASSERT_EQ(Rows(SubClass()->RootNode()), (std::vector<UnicodeString>{u"Nested=(TInspectorTestNested)"}));
    EXPECT_TRUE(Item(u"Nested")->Expanded());
    EXPECT_EQ(Rows(Item(u"Nested")), (std::vector<UnicodeString>{u"Depth=3"}));

    // Both words in the same column.
    SubClass()->SetSearchString(u"Rat io");
    // Each word has to occur, in no need of being adjacent: Rat and io are both found in Ratio.
    EXPECT_EQ(Rows(SubClass()->RootNode()), (std::vector<UnicodeString>{u"Ratio=2.5"}));
    SubClass()->SetSearchString(u"Rat 2.5");
    // Rat is in the name and 2.5 in the value, and words spread over two columns do not count as a
    // match.
    EXPECT_EQ(SubClass()->RootNode()->ChildrenCount(), 0);
    // A match keeps its whole subtree.
    SubClass()->SetSearchString(u"optio");
    // The search ignores case, and the element rows stay although none of them contains the word.
    EXPECT_EQ(Item(u"Options")->ChildrenCount(), 3);
}

TEST_F(NUXObjectInspectorTest, TheSearchBoxStandsSixPixelsAboveTheRows)
{
    Inspector->SetSearchBox(true);
    Pump();
    const TRect search = Inspector->SearchEdit()->BoundsRect();
    EXPECT_EQ(search.Top, 0);
    EXPECT_EQ(Inspector->TreeList()->Top(), search.Bottom + 6);
    // The tree gives up the height of the box and the gap at its top but still reaches the bottom
    // edge.
    EXPECT_EQ(Inspector->TreeList()->BoundsRect().Bottom, Inspector->ClientHeight());
}

TEST_F(NUXObjectInspectorTest, TheSearchBoxMarginScalesOnceWithTheForm)
{
    Inspector->SetSearchBox(true);
    Host->ScaleForPPI(144);
    Pump();
    // 144 pixels per inch is 1.5 times 96, so the gap of 6 becomes 9; scaled twice it would be
    // above 13.
    EXPECT_EQ(Inspector->TreeList()->Top(), Inspector->SearchEdit()->BoundsRect().Bottom + 9);
}

// The inspector's own events, as its owner sets them.
struct TInspectorEventLog : TObject {
    // Keys and pointer events share one list, so the comparison checks their order too. Both kinds
    // of release begin with up, but a pointer entry has two coordinates.
    std::vector<std::string> Heard;
    // Overwritten by each event, so it ends as the sender of the last one.
    TObject* Sender = nullptr;
    void KeyPress(TObject* S, char16_t& Key) { Sender = S, Heard.push_back("press " + std::string(1, char(Key))); }
    void KeyUp(TObject* S, Word& Key, TShiftState) { Sender = S, Heard.push_back("up " + std::to_string(Key)); }
    void MouseDown(TObject* S, TMouseButton, TShiftState, Integer X, Integer Y)
    {
        Sender = S, Heard.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseMove(TObject* S, TShiftState, Integer X, Integer Y)
    {
        Sender = S, Heard.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseUp(TObject* S, TMouseButton, TShiftState, Integer X, Integer Y)
    {
        Sender = S, Heard.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    }
};

TEST_F(NUXObjectInspectorTest, TheInspectorsKeyAndPointerEventsHearTheRows)
{
    TInspectorEventLog log;
    Inspector->SetOnKeyPress(TKeyPressEvent(&log, &TInspectorEventLog::KeyPress));
    Inspector->SetOnKeyUp(TKeyEvent(&log, &TInspectorEventLog::KeyUp));
    Inspector->SetOnMouseDown(TMouseEvent(&log, &TInspectorEventLog::MouseDown));
    Inspector->SetOnMouseMove(TMouseMoveEvent(&log, &TInspectorEventLog::MouseMove));
    Inspector->SetOnMouseUp(TMouseEvent(&log, &TInspectorEventLog::MouseUp));
    // Moves the rows down, so that top is not zero and coordinates passed on untranslated would
    // fail.
    Inspector->SetSearchBox(true);
    Pump();
    TWinControl* rows = Inspector->TreeList();
    const Integer top = rows->Top();
    // The messages go to the tree list, the window that holds the rows, while the handlers are set
    // on the inspector.
    rows->Perform(WM_CHAR, u'a', 0);
    rows->Perform(WM_KEYUP, VK_F4, 0);
    rows->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    rows->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    rows->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 7));
    // The inspector reports positions in its own client area: with the rows starting at 30, the
    // point 5,7 would be heard as 5,37. The tree's left edge is at 0, so X stays the same.
    const std::string at = "5," + std::to_string(7 + top);
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"press a", "up " + std::to_string(VK_F4), "move " + at, "down " + at,
                                                   "up " + at}));
    // The owner must see the inspector as sender and not the inner tree list.
    EXPECT_EQ(log.Sender, Inspector);
}

TEST_F(NUXObjectInspectorTest, ExpandedRowsAreRememberedPerClass)
{
    // The twin has the class of Obj and the other has not, so between them they show that the
    // memory goes by class and not by object.
    auto* twin = New<TInspectorTestComponent>(Root);
    auto* other = New<TInspectorTestOther>(Root);
    Inspector->SetInspectedObject(Obj);
    Item(u"Nested")->SetExpanded(true);
    Inspector->SetInspectedObject(other);
    // The row has the same name here, but nothing was expanded yet for this class.
    EXPECT_FALSE(Item(u"Nested")->Expanded());
    Inspector->SetInspectedObject(twin);
    EXPECT_TRUE(Item(u"Nested")->Expanded());
    EXPECT_FALSE(Item(u"Options")->Expanded());
    // A freed inspected object leaves an empty grid.
    Free(twin);
    // The inspector hears of the object's destruction and clears its reference and rows by itself.
    EXPECT_EQ(Inspector->InspectedObject(), nullptr);
    EXPECT_EQ(SubClass()->RootNode()->ChildrenCount(), 0);
}

TEST_F(NUXObjectInspectorTest, InPlaceControlsFollowTheEditors)
{
    Inspector->SetInspectedObject(Obj);
    // Opens the value column of a row for editing and returns the control in use. Each call moves
    // on from the row opened before.
    auto editOf = [&](const UnicodeString& APath) -> TComponent* {
        SubClass()->SetFocusedNode(Item(APath));
        SubClass()->StartEditing(Item(APath), SubClass()->Columns()->Items(1));
        return SubClass()->EditingController()->Edit();
    };
    EXPECT_NE(dynamic_cast<TNUXInplaceCheckBox*>(editOf(u"Flag")), nullptr);
    auto* combo = dynamic_cast<TNUXComboBox*>(editOf(u"Kind"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Items()->Count(), 3);
    // The list opens on the current value, ikSecond, at ordinal 1.
    EXPECT_EQ(combo->ItemIndex(), 1);
    auto* edit = dynamic_cast<TNUXEdit*>(editOf(u"Int"));
    ASSERT_NE(edit, nullptr);
    // The property's type selects the mask, which limits the characters the box accepts.
    EXPECT_EQ(edit->InputMask(), eimInteger);
    EXPECT_EQ(dynamic_cast<TNUXEdit*>(editOf(u"Ratio"))->InputMask(), eimFloat);
    EXPECT_EQ(dynamic_cast<TNUXEdit*>(editOf(u"Text"))->InputMask(), eimText);
    // Editors without an edit box get no control.
    for (auto name : {u"Color", u"Alpha", u"Font", u"Options", u"Nested"}) {
        // The returned control is not used; whether an edit is running is what counts.
        editOf(name);
        EXPECT_FALSE(SubClass()->EditingController()->IsEditing()) << Utf8(name);
    }
}

TEST_F(NUXObjectInspectorTest, ChangesThroughTheInspectorsControlsAreAnnounced)
{
    Inspector->SetInspectedObject(Obj);
    // One click both opens the check box and operates it.
    ClickValue(Item(u"Flag"));
    EXPECT_FALSE(Obj->FFlag);
    EXPECT_EQ(Log, (std::vector<UnicodeString>{u"changing Flag", u"changed Flag"}));

    Log.clear();
    SubClass()->SetFocusedNode(Item(u"Int"));
    SubClass()->StartEditing(Item(u"Int"), SubClass()->Columns()->Items(1));
    auto* edit = dynamic_cast<TNUXEdit*>(SubClass()->EditingController()->Edit());
    ASSERT_NE(edit, nullptr);
    edit->SetText(u"17");
    // SetText changes just the box; the write to the object, and both events, come from Apply.
    SubClass()->EditingController()->Apply();
    EXPECT_EQ(Obj->FInt, 17);
    EXPECT_EQ(Log, (std::vector<UnicodeString>{u"changing Int", u"changed Int"}));

    // A failed write leaves the value and says nothing of a change.
    Log.clear();
    // A read-only property still opens its edit box; the refusal comes when the text is applied.
    SubClass()->StartEditing(Item(u"Fixed"), SubClass()->Columns()->Items(1));
    dynamic_cast<TNUXEdit*>(SubClass()->EditingController()->Edit())->SetText(u"other");
    EXPECT_THROW(SubClass()->EditingController()->Apply(), EPropReadOnly);
    EXPECT_EQ(Item(u"Fixed")->Values(1), u"fixed");
    // The question is raised before the write fails, so it stands in the log without a matching
    // change.
    EXPECT_EQ(Log, (std::vector<UnicodeString>{u"changing Fixed"}));
    // Drops the refused text before the focus moves to another row.
    SubClass()->EditingController()->Cancel();

    // Enter on a colour row opens the colour dialog; Cancel announces nothing.
    Log.clear();
    // The step only checks that the right dialog is open. It presses nothing, so the script runs
    // out and the dialog ends without OK.
    Script.Steps = {[] { EXPECT_NE(TDialogScript::Modal<TNUXColorPickerDialog>(), nullptr); }};
    SubClass()->SetFocusedNode(Item(u"Color"));
    // The key goes to the focused window, so the rows need the focus as well as a focused node.
    Inspector->TreeList()->SetFocus();
    Headless().TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(Script.Next, 1u);
    EXPECT_TRUE(Script.RanOut);
    EXPECT_TRUE(Log.empty());

    // OK on the alpha colour's dialog, opened by path.
    Script.Next = 0;
    Script.RanOut = false;
    Script.Steps = {[] {
        auto* dialog = TDialogScript::Modal<TNUXColorPickerDialog>();
        dialog->Picker()->SetColor(0xFF102030);
        dialog->ButtonOK()->Click();
    }};
    // Returns after the dialog has closed, so the field and the log can be checked at once.
    Inspector->ExecutePropertyEditor(u"Alpha");
    EXPECT_EQ(Obj->FAlpha, 0xFF102030u);
    EXPECT_EQ(Log, (std::vector<UnicodeString>{u"changing Alpha", u"changed Alpha"}));
    EXPECT_EQ(Item(u"Alpha")->Values(1), u"FF102030");
}

TEST_F(NUXObjectInspectorTest, ReplacedNestedObjectsAreReloaded)
{
    Inspector->SetInspectedObject(Obj);
    Item(u"Nested")->SetExpanded(true);
    SubClass()->SetFocusedNode(Item(u"Rebuild"));
    // Compares against this count, since inspecting the object has already populated the grid.
    const Integer populations = Populations;
    // Writes through the row, whose setter frees the nested object that the Depth row was reading.
    Item(u"Rebuild")->SetValues(1, u"5");
    // The rows read the new object; the old one is gone.
    EXPECT_EQ(Populations, populations + 1);
    EXPECT_EQ(Item(u"Nested.Depth")->Values(1), u"5");
    // An editor kept from before the write would still point at the freed object.
    EXPECT_EQ(Item(u"Nested.Depth")->PropertyEditor()->Owner(), Obj->FNested);
    EXPECT_TRUE(Item(u"Nested")->Expanded());
    // The reload builds new rows, so the expanded state and the focus have to be carried over to
    // them.
    EXPECT_EQ(SubClass()->FocusedNode(), Item(u"Rebuild"));
    // Paints the rows once more, which makes them read their values from the new object.
    Inspector->TreeList()->Repaint();
    Pump();
    // A write that replaces nothing keeps the rows.
    TNUXObjectInspectorNode* text = Item(u"Text");
    text->SetValues(1, u"bye");
    EXPECT_EQ(Populations, populations + 1);
    // The node fetched before the write is still the one in the tree, so nothing was rebuilt.
    EXPECT_EQ(Item(u"Text"), text);
}

TEST_F(NUXObjectInspectorTest, GroupHeadersNeedTwoGroups)
{
    // Lets one handler put all rows in a single group at first and in two after the reload.
    bool split = false;
    TEventFunction<TNUXObjectInspectorPropertyGetGroupNameEvent> group(
        [&](TObject*, TNUXTreeListNode* ANode, UnicodeString& AName) {
            // Names that sort before M go to the first group: Link does, Name does not.
            AName = !split ? u"All" : ANode->Values(0) < u"M" ? u"First" : u"Second";
        });
    SubClass()->OnPropertyGetGroupName = group.Event();
    Inspector->SetInspectedObject(Obj);
    // A header over a single group would tell the user nothing, so grouping stays off.
    EXPECT_FALSE(SubClass()->OptionsBehavior()->Groups());
    split = true;
    // Group names are asked for while the rows are built, so the changed flag takes effect with a
    // reload.
    Inspector->ReloadData();
    EXPECT_TRUE(SubClass()->OptionsBehavior()->Groups());
    EXPECT_EQ(SubClass()->GroupCount(), 2);
}

} // namespace
