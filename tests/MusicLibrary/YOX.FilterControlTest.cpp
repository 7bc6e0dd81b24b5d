// The filter editor control on the headless desktop: rows that load and save
// a nested filter, the operations and value editors a field gets, the
// deferred removal of rows, and the button images by DPI.
#include "MusicLibrary/YOX.FilterControl.h"

#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "tests/MusicLibrary/FilterControlTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// A display text for numbers: "mood <n>".
class TMoodTexts : public TComObject<IYOXFieldDisplayTextProvider> {
public:
    // Used for a text field and a number field alike, since display texts restrict the operations
    // of the first but not of the second.
    UnicodeString GetDisplayText(const Variant& AValue) override { return u"mood " + VarToStr(AValue); }
};

// The entries in their displayed order, so that a comparison also checks the sorting.
std::vector<UnicodeString> BoxItems(TNUXComboBox* ABox)
{
    std::vector<UnicodeString> items;
    for (Integer i = 0; i < ABox->Items()->Count(); ++i)
        items.push_back(ABox->Items()->Strings(i));
    return items;
}

} // namespace

class YOXFilterControlTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        // The base surroundings come first, then the host and the filled library, because the
        // control is constructed with both. Pump() handles the messages this leaves before a test
        // begins.
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit});
        MakeHost(900, 500);
        Library.Fill();
        Control = New<TYOXFilterControl>(Host, Library.Provider);
        Control->SetParent(Host);
        Control->SetAlign(alTop);
        Pump();
    }
    void TearDown() override
    {
        // The control goes before the desktop surroundings do. One test has already freed it and
        // left null here.
        Free(std::exchange(Control, nullptr));
        TNUXUITest::TearDown();
    }
    TYOXFilterControlDataRow* AddCondition(TYOXFilterControlGroupRow* AGroup, TYOXField* AField,
                                           TYOXFieldFilterOperation AOperation)
    {
        // The constructor adds the row to its group, which from then on holds it. The field is
        // chosen before the operation because it decides which operations the row offers.
        auto* row = New<TYOXFilterControlDataRow>(Control, AGroup);
        row->SelectField(AField);
        row->SelectOperation(AOperation);
        return row;
    }

    TFilterTestLibrary Library;
    TYOXFilterControl* Control = nullptr;
};

TEST_F(YOXFilterControlTest, LoadThenSaveGivesTheSameNestedFilter)
{
    TYOXFilter filter(Library.Provider);
    Library.NestedFilter(filter);
    Control->Load(&filter);
    EXPECT_FALSE(Control->IsEmpty());
    // The filter has two conditions and, as its third child, a nested group whose first condition
    // is on the artist.
    ASSERT_EQ(Control->Root()->Count(), 3);
    auto* nested = dynamic_cast<TYOXFilterControlGroupRow*>(Control->Root()->Children(2));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Operation(), fgoNOTAND);
    auto* artist = dynamic_cast<TYOXFilterControlDataRow*>(nested->Children(0));
    ASSERT_NE(artist, nullptr);
    ASSERT_NE(artist->EditorValue1(), nullptr);
    EXPECT_EQ(artist->EditorValue1()->Text(), u"Beta") << "an indexed value shows as its text";

    // The filters are compared as XML, which covers the nesting, the operations and the values in
    // one step.
    TYOXFilter saved(Library.Provider);
    Control->Save(&saved);
    EXPECT_EQ(TFilterTestLibrary::XML(saved), TFilterTestLibrary::XML(filter));

    // Rows are laid out top to bottom, nested ones indented.
    const Integer rowTop = Control->Root()->Children(1)->EditorOperation()->Top();
    EXPECT_GT(rowTop, Control->Root()->Children(0)->EditorOperation()->Top());
    EXPECT_GT(artist->EditorField()->Left(), static_cast<TYOXFilterControlDataRow*>(Control->Root()->Children(0))
                                                 ->EditorField()->Left());
    // The control must be tall enough to include the nested artist row.
    EXPECT_GE(Control->Height(), artist->EditorField()->Top() + artist->EditorField()->Height());
}

TEST_F(YOXFilterControlTest, UnassignedRowsAreNotSaved)
{
    EXPECT_TRUE(Control->IsEmpty());
    // A new row has no field yet. It counts neither as a condition nor as content, so the control
    // still calls itself empty.
    auto* row = New<TYOXFilterControlDataRow>(Control, Control->Root());
    EXPECT_FALSE(row->IsAssigned());
    EXPECT_FALSE(row->EditorOperation()->Enabled()) << "no field chosen yet";
    EXPECT_TRUE(Control->IsEmpty());
    auto* group = New<TYOXFilterControlGroupRow>(Control, Control->Root());
    New<TYOXFilterControlDataRow>(Control, group);
    EXPECT_FALSE(group->IsAssigned()) << "a group needs an assigned child";

    TYOXFilter filter(Library.Provider);
    // The target starts with one condition, so a count of 0 afterwards shows that Save empties it
    // before writing.
    filter.Add(Library.Year, 1, ffoEquals);
    Control->Save(&filter);
    EXPECT_EQ(filter.Count(), 0);

    // Choosing a field is enough to make the row count, even with no value entered. Of the rows
    // present, only this one is saved; the group with its unassigned child is still left out.
    row->SelectField(Library.Year);
    EXPECT_TRUE(row->IsAssigned());
    Control->Save(&filter);
    ASSERT_EQ(filter.Count(), 1);
    EXPECT_EQ(static_cast<TYOXFieldFilter*>(filter.Filters(0))->Field(), Library.Year);
}

TEST_F(YOXFilterControlTest, OperationsAndValueEditorsFollowTheField)
{
    auto* row = New<TYOXFilterControlDataRow>(Control, Control->Root());
    // The same seven operations are expected for Year and, further down, for Mood with display
    // texts.
    const std::vector<UnicodeString> numbers{u"=", u"<>", u"BETWEEN", u"<", u"<=", u">", u">="};
    row->SelectField(Library.Year);
    EXPECT_EQ(BoxItems(row->EditorOperation()), numbers);
    row->SelectField(Library.Title);
    EXPECT_EQ(BoxItems(row->EditorOperation()), (std::vector<UnicodeString>{u"=", u"<>", u"CONTAINS", u"BEGINS", u"ENDS"}));
    // A text shown through display texts takes no free entry.
    Library.Title->SetDisplayTextProvider(MakeCom<TMoodTexts>());
    // The same field is selected again because the list of operations is built at that moment;
    // setting the provider alone is not what is tested here.
    row->SelectField(Library.Title);
    EXPECT_EQ(BoxItems(row->EditorOperation()), (std::vector<UnicodeString>{u"=", u"<>"}));
    Library.Title->SetDisplayTextProvider(nullptr);
    Library.Mood->SetDisplayTextProvider(MakeCom<TMoodTexts>());
    row->SelectField(Library.Mood);
    EXPECT_EQ(BoxItems(row->EditorOperation()), numbers);
    // Fields in logical order of their captions, internal ones left out.
    const std::vector<UnicodeString> fields = BoxItems(row->EditorField());
    // Checked with the logical comparison, in which digits count as numbers, because a plain text
    // order could differ.
    EXPECT_TRUE(std::is_sorted(fields.begin(), fields.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return WideCompareLogical(a, b, true) < 0;
    }));
    EXPECT_EQ(std::count(fields.begin(), fields.end(), u"Id"), 0);

    // A value list without free entry for display texts, its values on demand.
    auto* mood = dynamic_cast<TNUXComboBox*>(row->EditorValue1());
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->Mode(), cbmList);
    // The list stays empty until it is asked for; PopulateValues then fills it.
    EXPECT_EQ(mood->Count(), 0);
    Control->PopulateValues(row, mood);
    // Sorted by value and not as plain text, which would put "mood 10" before "mood 2".
    EXPECT_EQ(BoxItems(mood), (std::vector<UnicodeString>{u"mood 1", u"mood 2", u"mood 10"}));

    // BETWEEN on a number: two editors; back to "=": one.
    row->SelectField(Library.Year);
    row->SelectOperation(ffoBetween);
    ASSERT_NE(row->EditorValue2(), nullptr);
    EXPECT_EQ(row->EditorValue1()->InputMask(), eimInteger);
    // Both editors share one line, and the second begins to the right of where the first ends.
    EXPECT_EQ(row->EditorValue1()->Top() , row->EditorValue2()->Top());
    EXPECT_LT(row->EditorValue1()->Left() + row->EditorValue1()->Width(), row->EditorValue2()->Left());
    row->SelectOperation(ffoEquals);
    EXPECT_EQ(row->EditorValue2(), nullptr);
    row->SelectField(Library.Added);
    EXPECT_EQ(row->EditorValue1()->InputMask(), eimDateAndTime);
    row->SelectField(Library.Artist);
    ASSERT_NE(dynamic_cast<TNUXComboBox*>(row->EditorValue1()), nullptr);
    EXPECT_EQ(static_cast<TNUXComboBox*>(row->EditorValue1())->Mode(), cbmEdit) << "indexed text, free entry";
}

TEST_F(YOXFilterControlTest, RowsAreRemovedFromAPostedMessageByTheirIdentity)
{
    auto* first = AddCondition(Control->Root(), Library.Year, ffoEquals);
    auto* group = New<TYOXFilterControlGroupRow>(Control, Control->Root());
    auto* inner = AddCondition(group, Library.Title, ffoContains);
    Control->Layout();

    // The last condition of a nested group takes the group with it.
    inner->ButtonRemove()->Click();
    EXPECT_EQ(group->Count(), 1) << "freed only once the click is over";
    Pump();
    ASSERT_EQ(Control->Root()->Count(), 1);
    EXPECT_EQ(Control->Root()->Children(0), first);

    // A row whose group went first is not freed again.
    group = New<TYOXFilterControlGroupRow>(Control, Control->Root());
    inner = AddCondition(group, Library.Title, ffoContains);
    // The second condition keeps the group from disappearing just because inner is removed, so two
    // separate removals are pending: the row and the group that contains it. Freeing the group
    // also frees the row, and the row's own entry must then find nothing.
    AddCondition(group, Library.Year, ffoEquals);
    inner->ButtonRemove()->Click();
    group->ButtonRemove()->Click();
    EXPECT_EQ(Control->PendingRemovalCount(), 2);
    Pump();
    EXPECT_EQ(Control->PendingRemovalCount(), 0);
    ASSERT_EQ(Control->Root()->Count(), 1);

    // The root's own button empties it at once.
    Control->Root()->ButtonRemove()->Click();
    EXPECT_EQ(Control->Root()->Count(), 0);

    // A control that goes drops what is pending.
    first = AddCondition(Control->Root(), Library.Year, ffoEquals);
    first->ButtonRemove()->Click();
    Free(std::exchange(Control, nullptr));
    Pump();
}

TEST_F(YOXFilterControlTest, AddButtonsInsertAfterTheirRow)
{
    auto* a = AddCondition(Control->Root(), Library.Year, ffoEquals);
    auto* b = AddCondition(Control->Root(), Library.Title, ffoEquals);
    // The order goes from a, b to a, new, b, so b moves to index 2.
    a->ButtonAdd()->Click();
    ASSERT_EQ(Control->Root()->Count(), 3);
    EXPECT_EQ(Control->Root()->Children(2), b) << "the new condition follows the clicked row";
    // The group also goes right behind a, giving a, group, new, b. The root has no row to insert
    // after, so its button appends at the end, which makes five.
    a->ButtonAddGroup()->Click();
    auto* group = dynamic_cast<TYOXFilterControlGroupRow*>(Control->Root()->Children(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 1) << "a new group holds one condition";
    Control->Root()->ButtonAdd()->Click();
    EXPECT_NE(dynamic_cast<TYOXFilterControlDataRow*>(Control->Root()->Children(Control->Root()->Count() - 1)), nullptr);
    EXPECT_EQ(Control->Root()->Count(), 5);
    EXPECT_EQ(Control->Root()->ButtonAdd()->Hint(), u"Add condition");
}

TEST_F(YOXFilterControlTest, ButtonImagesFollowTheDPI)
{
    // 16 pixels belong to 96 DPI. At 144 the width is 16 * 144 / 96 = 24, and at 192 it is 32.
    EXPECT_EQ(Control->Images()->Width(), 16);
    EXPECT_EQ(Control->Images()->Count(), 3);
    Control->ScaleForPPI(144);
    EXPECT_EQ(Control->Images()->Width(), 24);
    EXPECT_EQ(Control->Images()->SourceDPI(), 144);
    // The second scaling starts from the base size and not from the 24 pixels of the first, which
    // would give 48. The count of 3 shows that the images are replaced and not added to.
    Control->ScaleForPPI(192);
    EXPECT_EQ(Control->Images()->Width(), 32);
    EXPECT_EQ(Control->Images()->Count(), 3);
}
