// The object inspector over the property registry: which info class a row
// gets, the rows of nested objects, groups and order, the in-place editors
// and the dialog button.
#include <gtest/gtest.h>

#include "platform/vcl/Graphics.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"

using namespace v3;

// Tests rely on this order: itmOn has ordinal 1, the combo index expected for the starting value,
// and itmAuto has ordinal 2, the entry picked later.
DECLARE_ENUM(TInspectorTestMode, itmOff, itmOn, itmAuto)
// More elements than a 32-bit set holds.
DECLARE_ENUM(TInspectorTestFlag, f00, f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16,
             f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33)
using TInspectorTestFlags = TSet<TInspectorTestFlag>;

namespace v3 {

// Reached only through the Inner object, so its Level row shows what happens two levels down: the
// group is "Deep" and the prefix "Deep.", without "Inner" in front.
class TInspectorTestDeep : public TPersistent {
    DECLARE_CLASS(TInspectorTestDeep, TPersistent)
public:
    Integer FLevel = 3;
};

class TInspectorTestInner : public TPersistent {
    DECLARE_CLASS(TInspectorTestInner, TPersistent)
public:
    // FDeep is created by its field initializer without an owner, so it has to be freed here.
    ~TInspectorTestInner() override { Free(FDeep); }
    Integer FDepth = 2;
    UnicodeString FLabel = u"inner";
    TInspectorTestDeep* FDeep = New<TInspectorTestDeep>();
};

// The object most tests inspect. Its properties cover the cases the inspector tells apart: string,
// integer, colour, enumeration, set, nested object, nil object, component reference and an object
// with a dialog. Name and Tag come from TComponent and add two more rows.
class TInspectorTestObject : public TComponent {
    DECLARE_CLASS(TInspectorTestObject, TComponent)
public:
    using TComponent::TComponent;
    ~TInspectorTestObject() override
    {
        Free(FInner);
        Free(FFont);
    }
    UnicodeString FCaption = u"Play";
    Integer FCount = 7;
    TColor FColor = clRed;
    TInspectorTestMode FMode = itmOn;
    // One element below 32 and one above. The row's text shows both as "f02,f33", while the check
    // combo ticks only the first.
    TInspectorTestFlags FFlags{f02, f33};
    TInspectorTestInner* FInner = New<TInspectorTestInner>();
    TInspectorTestInner* FMissing = nullptr;
    // Stays null in these tests; the registry finds no class for the property, so it gets no row.
    TComponent* FPartner = nullptr;
    TFont* FFont = New<TFont>();
};

// Only top-level rows.
class TInspectorTestFlat : public TComponent {
    DECLARE_CLASS(TInspectorTestFlat, TComponent)
public:
    using TComponent::TComponent;
    // With the inherited Name and Tag this makes three rows, all in the unnamed group, which is
    // the case where grouping is switched off.
    UnicodeString FCaption;
};

} // namespace v3

IMPLEMENT_CLASS(TInspectorTestDeep,
                [](TClassBuilder<TInspectorTestDeep>& c) { c.Property(u"Level", &TInspectorTestDeep::FLevel); })
IMPLEMENT_CLASS(TInspectorTestInner, [](TClassBuilder<TInspectorTestInner>& c) {
    c.Property(u"Depth", &TInspectorTestInner::FDepth);
    c.Property(u"Label", &TInspectorTestInner::FLabel);
    c.Property(u"Deep", &TInspectorTestInner::FDeep);
})
IMPLEMENT_CLASS(TInspectorTestObject, [](TClassBuilder<TInspectorTestObject>& c) {
    // Lower case on purpose of the sort test: by character code "caption" would follow "Tag", but
    // the inspector ignores case and puts it before "Color".
    c.Property(u"caption", &TInspectorTestObject::FCaption);
    c.Property(u"Count", &TInspectorTestObject::FCount);
    // The type info is given explicitly because TInspectorTestColorInfo recognises the property by
    // the type name "TColor".
    c.Property(u"Color", &TInspectorTestObject::FColor).Type(TColorTypeInfo());
    c.Property(u"Mode", &TInspectorTestObject::FMode);
    c.Property(u"Flags", &TInspectorTestObject::FFlags);
    c.Property(u"Inner", &TInspectorTestObject::FInner);
    c.Property(u"Missing", &TInspectorTestObject::FMissing);
    c.Property(u"Partner", &TInspectorTestObject::FPartner);
    c.Property(u"Font", &TInspectorTestObject::FFont);
})
IMPLEMENT_CLASS(TInspectorTestFlat,
                [](TClassBuilder<TInspectorTestFlat>& c) { c.Property(u"Caption", &TInspectorTestFlat::FCaption); })

namespace v3 {
namespace {

// Registered after the built-ins: a TColor integer and a TFont take it.
class TInspectorTestColorInfo : public TORVOSEPropertyInfo {
    DECLARE_CLASS(TInspectorTestColorInfo, TORVOSEPropertyInfo)
public:
    using TORVOSEPropertyInfo::TORVOSEPropertyInfo;
    // Looks at the declared type alone and ignores the instance, so Count, a plain integer, stays
    // with the built-in integer class.
    static bool IsSupported(const TPropInfo* APropInfo, TObject*) { return APropInfo->PropType->Name == u"TColor"; }
};
IMPLEMENT_CLASS(TInspectorTestColorInfo)

class TInspectorTestFontInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TInspectorTestFontInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    // The kind is tested first, so GetObjectProp runs only for class properties. The decision then
    // rests on the live object: a property holding null or something other than a TFont is
    // refused.
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
    {
        return APropInfo->PropType->Kind == tkClass && dynamic_cast<TFont*>(GetObjectProp(AInstance, APropInfo));
    }
    UnicodeString GetValue() override { return u"(TFont)"; }
    // Stands in for a modal dialog: it counts the call and returns the preset answer. The
    // inspector reports a change for true and none for false.
    bool Execute() override
    {
        ++Runs;
        return Answer;
    }
    // Static because the test registers a class, not an instance, and so has no object of its own
    // to configure. The values outlive a test, which is why SetUp resets them.
    static inline Integer Runs = 0;
    static inline bool Answer = true;
};
IMPLEMENT_CLASS(TInspectorTestFontInfo)

class ORVOSEObjectInspectorTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&ORVOSEObjectInspectorUnit});
        // Registration has to follow the start of the unit. The last registered class that
        // supports a property wins, so these two take Color and Font from any class registered
        // earlier.
        PropertyInfoRegistry()->Register(TORVOSEPropertyInfoClass::Of<TInspectorTestColorInfo>());
        PropertyInfoRegistry()->Register(TORVOSEPropertyInfoClass::Of<TInspectorTestFontInfo>());
        TInspectorTestFontInfo::Runs = 0;
        TInspectorTestFontInfo::Answer = true;
        MakeHost(500, 500);
        Inspector = New<TORVOSEObjectInspector>(Host);
        Inspector->SetParent(Host);
        Inspector->SetBounds(10, 10, 300, 460);
        Inspector->OnPropertyChanged = FChanged.Event();
        Object = New<TInspectorTestObject>(Host);
        Object->SetName(u"Button1");
        Pump();
    }

    // A plain copy of what a row shows. Equality and PrintTo let gtest compare whole vectors and
    // print a mismatch as, for example, "Deep|Level=3".
    struct TRow {
        UnicodeString Group;
        UnicodeString Caption;
        UnicodeString Value;
        bool operator==(const TRow&) const = default;
        friend void PrintTo(const TRow& ARow, std::ostream* AOut)
        {
            *AOut << StringToUtf8(ARow.Group) << "|" << StringToUtf8(ARow.Caption) << "=" << StringToUtf8(ARow.Value);
        }
    };
    // Reads the rows in index order, so one comparison with an expected list checks order,
    // grouping and values together.
    std::vector<TRow> Rows() const
    {
        std::vector<TRow> rows;
        for (Integer i = 0; i < Inspector->GetItemCount(); ++i) {
            TORVOSEObjectInspectorItem* row = Inspector->Row(i);
            rows.push_back({row->GroupName(), row->Text(0), row->Text(1)});
        }
        return rows;
    }
    // Centre of a cell in screen coordinates, which the simulated mouse expects. Column 0 holds
    // the name and column 1 the value.
    POINT CellAt(Integer ARow, Integer AColumn) const
    {
        TRect r;
        Inspector->Table()->GetCellRect(ARow, AColumn, r);
        const TPoint p = Inspector->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return {p.X, p.Y};
    }
    // Gives -1 for a caption without a row. Focus passes the result straight on to CellAt, so it
    // needs a caption that is present.
    Integer IndexOf(const UnicodeString& ACaption) const
    {
        TORVOSEObjectInspectorItem* row = Inspector->FindItem(ACaption);
        return row ? row->Index() : -1;
    }
    // A click on the row's value cell, as a user focuses it.
    void Focus(const UnicodeString& ACaption)
    {
        // One click both focuses the cell and opens the in-place editor if the row has one:
        // caption, Count and Mode start editing, Font does not.
        Headless().Click(CellAt(IndexOf(ACaption), 1));
        Pump();
    }

    TORVOSEObjectInspector* Inspector = nullptr;
    TInspectorTestObject* Object = nullptr;
    Integer Changes = 0;
    UnicodeString LastChanged;
    // Checks on every report that the object and property passed along agree with the property
    // info itself, then records the event for the tests to count.
    TEventFunction<TORVOSEObjectInspectorPropertyChangedEvent> FChanged{
        [this](TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, TORVOSEPropertyInfo* AProperty) {
            EXPECT_EQ(Sender, Inspector);
            EXPECT_EQ(AObject, AProperty->Instance());
            EXPECT_EQ(APropInfo, AProperty->PropInfo());
            ++Changes;
            LastChanged = AProperty->GetFullName();
        }};
};

TEST_F(ORVOSEObjectInspectorTest, TheLastRegisteredClassThatSupportsAPropertyDescribesIt)
{
    Inspector->SetInspectedObject(Object);
    struct TCase {
        const char16_t* Caption;
        TClass Class;
    };
    for (const TCase& c : {TCase{u"caption", TORVOSEStringPropertyInfo::StaticClass()},
                           TCase{u"Count", TORVOSEIntegerPropertyInfo::StaticClass()},
                           TCase{u"Color", TInspectorTestColorInfo::StaticClass()},
                           TCase{u"Mode", TORVOSEEnumPropertyInfo::StaticClass()},
                           TCase{u"Flags", TORVOSESetPropertyInfo::StaticClass()},
                           TCase{u"Font", TInspectorTestFontInfo::StaticClass()}}) {
        TORVOSEObjectInspectorItem* row = Inspector->FindItem(c.Caption);
        ASSERT_NE(row, nullptr) << StringToUtf8(c.Caption);
        EXPECT_EQ(row->Info()->ClassType(), c.Class) << StringToUtf8(c.Caption);
    }
    // Partner is null, so the font class refuses it, and no built-in class takes it either.
    EXPECT_FALSE(PropertyInfoRegistry()->FindClass(GetPropInfo(Object, u"Partner"), Object));
}

TEST_F(ORVOSEObjectInspectorTest, NestedObjectsAreGroupedUnderTheirOwnPropertyNameAndSorted)
{
    Inspector->SetInspectedObject(Object);
    // "Missing" is nil and "Partner" a component: no rows. "Deep" sits two
    // levels down and is shown under its own name.
    // Case decides only between otherwise equal names.
    const std::vector<TRow> expected{
        {u"", u"caption", u"Play"},  {u"", u"Color", u"-16777216"}, {u"", u"Count", u"7"},
        {u"", u"Flags", u"f02,f33"}, {u"", u"Font", u"(TFont)"},     {u"", u"Mode", u"itmOn"},
        {u"", u"Name", u"Button1"},  {u"", u"Tag", u"0"},            {u"Deep", u"Level", u"3"},
        {u"Inner", u"Depth", u"2"},  {u"Inner", u"Label", u"inner"},
    };
    // The high bit is set, so the value reads as a signed 32-bit number: 4278190080 - 4294967296 =
    // -16777216. The field is written behind the inspector's back, hence the Rebuild before the
    // rows are compared.
    Object->FColor = TColor(0xFF000000);
    Inspector->Rebuild();
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(Inspector->GroupsVisible());
    EXPECT_EQ(Inspector->FindItem(u"Level")->Info()->Prefix(), u"Deep.");
    // The row is bound to the nested object that holds the field, not to the inspected root.
    EXPECT_EQ(Inspector->FindItem(u"Level")->Info()->Instance(), Object->FInner->FDeep);
    EXPECT_EQ(Inspector->FindItem(u"CAPTION"), Inspector->FindItem(u"caption"));
    EXPECT_EQ(Inspector->FindItem(u"Missing"), nullptr);
}

TEST_F(ORVOSEObjectInspectorTest, GroupingIsOffOnlyForOneEmptyGroup)
{
    TEventCounter populated;
    Inspector->OnPopulated = populated.Event();
    // Nothing was inspected before, so this changes nothing and raises no OnPopulated. The count
    // of 2 further down comes from the flat object and the first assignment of Object.
    Inspector->SetInspectedObject(nullptr);
    EXPECT_EQ(Inspector->GetItemCount(), 0);
    EXPECT_TRUE(Inspector->GroupsVisible());
    auto* flat = New<TInspectorTestFlat>(Host);
    Inspector->SetInspectedObject(flat);
    EXPECT_EQ(Inspector->GetItemCount(), 3);
    EXPECT_FALSE(Inspector->GroupsVisible());
    Inspector->SetInspectedObject(Object);
    EXPECT_TRUE(Inspector->GroupsVisible());
    Inspector->SetInspectedObject(Object);
    EXPECT_EQ(populated.Count, 2) << "the same object again does not rebuild";
    // Freed elsewhere, the object leaves an empty grid.
    Free(Object);
    EXPECT_EQ(Inspector->InspectedObject(), nullptr);
    EXPECT_EQ(Inspector->GetItemCount(), 0);
    // Emptying the grid after the object is freed counts as the third population.
    EXPECT_EQ(populated.Count, 3);
}

TEST_F(ORVOSEObjectInspectorTest, ARefusedPropertyIsSkipped)
{
    TEventFunction<TORVOSEObjectInspectorPropertyAddEvent> add{
        [](TObject*, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow) {
            // The flag arrives as true, so a handler only has to act when it wants to refuse.
            EXPECT_TRUE(AAllow);
            // The handler also sees properties of nested objects, with the nested object as
            // AObject; the cast limits the refusal to the Depth of an Inner object.
            AAllow = !(APropInfo->Name == u"Depth" && dynamic_cast<TInspectorTestInner*>(AObject));
        }};
    Inspector->OnPropertyAdd = add.Event();
    Inspector->SetInspectedObject(Object);
    EXPECT_EQ(Inspector->FindItem(u"Depth"), nullptr);
    EXPECT_NE(Inspector->FindItem(u"Label"), nullptr);
}

TEST_F(ORVOSEObjectInspectorTest, ASetShowsElementsAbove31Unchecked)
{
    Inspector->SetInspectedObject(Object);
    auto* info = static_cast<TORVOSESetPropertyInfo*>(Inspector->FindItem(u"Flags")->Info());
    auto* combo = New<TNUXCheckComboBox>(Host);
    info->PopulateItems(combo);
    // Every name from f00 to f33 is listed, whether or not its element can be shown as checked.
    ASSERT_EQ(combo->Items()->Count(), 34);
    std::vector<Integer> checked;
    for (Integer i = 0; i < combo->Items()->Count(); ++i)
        if (combo->Items()->GetItem(i)->Checked())
            checked.push_back(i);
    // The set holds f02 and f33, yet only index 2 is ticked. An unticked item above 31 therefore
    // does not mean that the element is absent.
    EXPECT_EQ(checked, std::vector<Integer>{2});
    EXPECT_EQ(combo->Items()->GetItem(33)->Text(), u"f33");
}

TEST_F(ORVOSEObjectInspectorTest, EditingTheValueInPlaceWritesTheObjectAndReportsIt)
{
    Inspector->SetInspectedObject(Object);
    Focus(u"caption");
    ASSERT_TRUE(Inspector->IsEditing()) << "a click on the focused value cell";
    // The characters replace the old text instead of extending it: the result is "Stop", not
    // "PlayStop". The key code is the same for each one; the second argument carries the
    // character.
    for (char16_t c : UnicodeString(u"Stop"))
        Headless().TypeKey(UINT('A'), UnicodeString(1, c));
    Headless().TypeKey(VK_RETURN);
    Pump();
    EXPECT_FALSE(Inspector->IsEditing());
    EXPECT_EQ(Object->FCaption, u"Stop");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(LastChanged, u"caption");

    // Escape leaves the value.
    Focus(u"Count");
    ASSERT_TRUE(Inspector->IsEditing());
    Headless().TypeKey(UINT('9'), u"9");
    Headless().TypeKey(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(Inspector->IsEditing());
    EXPECT_EQ(Object->FCount, 7);
    EXPECT_EQ(Changes, 1);

    // The name column is not edited in place.
    Headless().Click(CellAt(IndexOf(u"Count"), 0));
    Pump();
    EXPECT_FALSE(Inspector->IsEditing());

    // A text left for another object is written into the one it was typed for.
    Focus(u"caption");
    ASSERT_TRUE(Inspector->IsEditing());
    // End moves the caret behind the existing text, so the X is appended and gives "StopX" instead
    // of replacing "Stop".
    Headless().TypeKey(VK_END);
    Headless().TypeKey(UINT('X'), u"X");
    Pump();
    auto* typed = dynamic_cast<TNUXEdit*>(Inspector->EditingController()->Editor());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Text(), u"StopX");
    Headless().Click(CellAt(IndexOf(u"Count"), 0));
    // Done before the messages are pumped, so the pending text must still reach the old object
    // although the inspector no longer shows it.
    Inspector->SetInspectedObject(nullptr);
    Pump();
    EXPECT_FALSE(Inspector->IsEditing());
    EXPECT_EQ(Object->FCaption, u"StopX");
    // The two reports are "Stop" and "StopX"; the cancelled edit of Count added none.
    EXPECT_EQ(Changes, 2);
}

TEST_F(ORVOSEObjectInspectorTest, AnEnumerationComboListsEveryNameAndAppliesTheChosenOne)
{
    Inspector->SetInspectedObject(Object);
    Focus(u"Mode");
    ASSERT_TRUE(Inspector->IsEditing());
    auto* combo = dynamic_cast<TNUXComboBox*>(Inspector->EditingController()->Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->Items()->Strings(2), u"itmAuto");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Mode(), cbmList);
    // Choosing an item is enough to write the value and close the editor; no Return is needed.
    combo->SelectItem(2);
    Pump();
    EXPECT_FALSE(Inspector->IsEditing());
    EXPECT_EQ(Object->FMode, itmAuto);
    EXPECT_EQ(Changes, 1);
}

TEST_F(ORVOSEObjectInspectorTest, TheDialogButtonSitsInTheFocusedDialogRowAndRunsItsEditor)
{
    Inspector->SetInspectedObject(Object);
    Focus(u"Count");
    EXPECT_TRUE(IsEmptyRect(Inspector->ViewInfo()->Button()->Bounds())) << "no dialog behind an integer";
    // Closes the editor that the click on Count opened before the focus moves to Font.
    Headless().TypeKey(VK_ESCAPE);
    Pump();
    Focus(u"Font");
    EXPECT_FALSE(Inspector->IsEditing());
    TRect cell;
    Inspector->Table()->GetCellRect(IndexOf(u"Font"), 1, cell);
    const TRect& button = Inspector->ViewInfo()->Button()->Bounds();
    // The button is a square set two pixels inside the right end of the value cell. In a cell 20
    // pixels high it would measure 16 by 16.
    EXPECT_EQ(button.Right, cell.Right - 2);
    EXPECT_EQ(button.Top, cell.Top + 2);
    EXPECT_EQ(button.Bottom, cell.Bottom - 2);
    EXPECT_EQ(button.Width(), button.Height());
    EXPECT_EQ(Inspector->ViewInfo()->Button()->Caption(), u"\u2026");
    TNUXListViewHitInfo hit;
    hit.Reset({button.Left + 1, button.Top + 1});
    Inspector->ViewInfo()->HitTest(hit);
    EXPECT_EQ(hit.Kind, TORVOSEObjectInspectorViewInfo::ButtonHitCode);
    EXPECT_EQ(Inspector->GetCursor({button.Left + 1, button.Top + 1}), crHandPoint);

    const TPoint centre = Inspector->ClientToScreen({(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
    Headless().Click({centre.X, centre.Y});
    Pump();
    EXPECT_EQ(TInspectorTestFontInfo::Runs, 1);
    EXPECT_EQ(Changes, 1);
    // A dialog that answers false reports nothing; a double click without
    // an in-place editor runs the dialog too.
    TInspectorTestFontInfo::Answer = false;
    // Two clicks on the same spot form a double click. They land in the name column, away from the
    // button, and run the dialog once, taking Runs from 1 to 2.
    Headless().Click(CellAt(IndexOf(u"Font"), 0));
    Headless().Click(CellAt(IndexOf(u"Font"), 0));
    Pump();
    EXPECT_EQ(TInspectorTestFontInfo::Runs, 2);
    EXPECT_EQ(Changes, 1);
    // The name is matched without regard to case, so "font" finds the Font row. An unknown name,
    // as below, runs nothing.
    Inspector->ExecuteEditor(u"font");
    EXPECT_EQ(TInspectorTestFontInfo::Runs, 3);
    Inspector->ExecuteEditor(u"Nothing");
    EXPECT_EQ(TInspectorTestFontInfo::Runs, 3);
}

} // namespace
} // namespace v3
