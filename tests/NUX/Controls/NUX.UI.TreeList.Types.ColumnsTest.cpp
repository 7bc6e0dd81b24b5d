/*
 * Checks the column and group collections of a tree list model without a window: saving and
 * loading column layouts, the changes signalled by setters, width limits, and the links between
 * groups and nodes. The fixtures build the collections themselves on a test tree, which records
 * change flags and removed objects and holds the sort and group lists. TakeChanges returns the
 * collected flags and clears them, so setup code calls it to keep its own changes out of the
 * checks. Layouts pass through a stream or an INI value.
 */
#include <string>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "tests/NUX/Controls/TreeListModelTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {
// Takes at most Room bytes.
class TShortStream : public TMemoryStream {
public:
    // Returns the number of bytes taken, which is less than count once Room runs out. The short
    // count, not an exception, is what tells the caller about the failure.
    Int64 Write(const void* buffer, Int64 count) override
    {
        Int64 taken = std::min(count, Room);
        Room -= taken;
        return TMemoryStream::Write(buffer, taken);
    }
    Int64 Room = 10;
};

// Builds the string from pointer and size, so zero bytes inside the records are kept.
std::string Bytes(TMemoryStream* AStream)
{
    return std::string(static_cast<const char*>(AStream->Memory()), size_t(AStream->Size()));
}
} // namespace

class TNUXTreeListColumnsTest : public TTreeListModelTest {
protected:
    void SetUp() override
    {
        TTreeListModelTest::SetUp();
        Columns = New<TNUXTreeListColumns>(Tree);
        for (const char16_t* caption : {u"Name", u"Size", u"Date", u"Type"})
            Columns->Add(caption);
        Tree->TakeChanges();
    }
    void TearDown() override
    {
        // The columns were created on Tree, so they are freed before the base class tears down.
        Free(Columns);
        TTreeListModelTest::TearDown();
    }

    TMemoryStream* Saved()
    {
        auto* stream = New<TMemoryStream>();
        Columns->ConfigSave(stream);
        // Saving leaves the position at the end; it is set back so that a load starts with the
        // first record. The caller frees the stream.
        stream->SetPosition(0);
        return stream;
    }
    // The captions begin with different letters, so the initials show the order in which the
    // columns are drawn.
    UnicodeString DrawingOrder()
    {
        UnicodeString s;
        for (TNUXTreeListColumn* column : *Columns->DrawingItems())
            s += column->Caption().substr(0, 1);
        return s;
    }

    TNUXTreeListColumns* Columns = nullptr;
};

TEST_F(TNUXTreeListColumnsTest, SavesSevenBytesPerColumn)
{
    Columns->Delete(3);
    Tree->SortBy->Add(Columns->Items(1));
    Columns->Items(1)->SetSortDirection(sdDescending);
    Columns->Items(2)->SetVisible(false);
    Columns->Items(2)->SetWidth(40000);
    TMemoryStream* stream = Saved();
    // Three columns of seven bytes make 21. The length is passed explicitly because the text would
    // otherwise end at its first zero byte. The width of 40000 is 0x9C40, stored with the low byte
    // first as 40 9C.
    EXPECT_EQ(std::string("\x00\xFF\xFF\xFF\x01\x64\x00"
                          "\x01\x01\x00\x00\x01\x64\x00"
                          "\x02\xFF\xFF\xFF\x00\x40\x9C",
                          21),
              Bytes(stream));
    Free(stream);

    auto* shortStream = New<TShortStream>();
    // The 21 bytes do not fit into the room for 10, and the short write is turned into an
    // exception.
    EXPECT_EQ(u"Stream Write Error", ErrorOf<EWriteError>([&] { Columns->ConfigSave(shortStream); }));
    Free(shortStream);
}

TEST_F(TNUXTreeListColumnsTest, LoadingRestoresOrderSortingVisibilityAndWidths)
{
    Columns->Items(3)->SetDrawIndex(0);
    Columns->Items(1)->SetWidth(1);
    Columns->Items(2)->SetWidth(40000);
    Columns->Items(2)->SetVisible(false);
    Tree->SortBy->Add(Columns->Items(2));
    Columns->Items(2)->SetSortDirection(sdDescending);
    Tree->SortBy->Add(Columns->Items(0));
    Columns->Items(0)->SetSortDirection(sdAscending);
    TMemoryStream* stream = Saved();
    // A width of 1 is raised to the minimum of 2 when it is set, so the stream never sees the 1.
    EXPECT_EQ(2, Columns->Items(1)->Width());

    // Back to the defaults, then loaded.
    Tree->SortBy->Clear();
    for (Integer i = 0; i < 4; ++i) {
        // Going upwards settles the positions from the left. Starting from T,N,S,D, the steps give
        // N,T,S,D, then N,S,T,D, then N,S,D,T.
        Columns->Items(i)->SetDrawIndex(i);
        Columns->Items(i)->SetVisible(true);
        Columns->Items(i)->SetWidth(100);
    }
    // Column 3 was not sorted when saved, so this direction should survive the load.
    Columns->Items(3)->SetSortDirection(sdDescending);
    Tree->TakeChanges();
    Columns->ConfigLoad(stream);
    EXPECT_EQ(u"TNSD", DrawingOrder());
    // 40000 is above 32767, so the stored 16-bit width has to be read as unsigned.
    EXPECT_EQ(40000, Columns->Items(2)->Width());
    EXPECT_FALSE(Columns->Items(2)->Visible());
    ASSERT_EQ(2, Tree->SortBy->Count());
    // The order of the sort columns comes back as well: column 2 was added before column 0.
    EXPECT_EQ(Columns->Items(2), Tree->SortBy->Items(0));
    EXPECT_EQ(sdDescending, Columns->Items(2)->SortDirection());
    EXPECT_EQ(sdAscending, Columns->Items(0)->SortDirection());
    // An unsorted column keeps its direction.
    EXPECT_EQ(sdDescending, Columns->Items(3)->SortDirection());
    // The load reports all its changes in one notification with combined flags, not one per
    // column.
    EXPECT_EQ(std::vector<TNUXTreeListChanges>{tlcSorting | tlcStruct | tlcLayout}, Tree->Processed);
    Free(stream);
}

TEST_F(TNUXTreeListColumnsTest, ShortAndRestrictedLoads)
{
    // Two records with draw positions 1 and 0: the gap at 2 stops the reordering.
    auto* stream = New<TMemoryStream>();
    const char records[] = "\x01\x00\xFF\xFF\x00\x20\x00"
                           "\x00\x00\xFF\xFF\x01\x30\x00"
                           "\x00\x00";
    // Sixteen bytes are two records and two left over, too few for a third. The explicit count
    // leaves out the literal's closing zero.
    stream->Write(records, 16);
    stream->SetPosition(0);
    Columns->Items(3)->SetDrawIndex(2);
    Columns->ConfigLoad(stream);
    // Before the load the order is N,S,T,D. The records put S at 0 and N at 1, and T and D keep
    // their places behind them.
    EXPECT_EQ(u"SNTD", DrawingOrder());
    EXPECT_FALSE(Columns->Items(0)->Visible());
    EXPECT_EQ(0x20, Columns->Items(0)->Width());
    // Columns without a complete record keep their values.
    EXPECT_EQ(100, Columns->Items(2)->Width());

    // Without customizing rights order and visibility stay; fixed widths too.
    Tree->ColumnOrder = false;
    Tree->ColumnVisibility = false;
    Columns->Items(1)->SetWidth(100);
    Columns->Items(1)->SetCanResize(false);
    // The first load moved the position, so the same records need a rewind.
    stream->SetPosition(0);
    Columns->Items(0)->SetVisible(true);
    Columns->Items(0)->SetDrawIndex(0);
    Columns->ConfigLoad(stream);
    EXPECT_EQ(u"NSTD", DrawingOrder());
    EXPECT_TRUE(Columns->Items(0)->Visible());
    // The record holds 0x30, but a column that cannot be resized ignores it.
    EXPECT_EQ(100, Columns->Items(1)->Width());
    Free(stream);
}

TEST_F(TNUXTreeListColumnsTest, IniKeyHoldsUpperCaseHex)
{
    auto* ini = New<TNUXIniFile>();
    Columns->Items(0)->SetWidth(0xAB);
    Columns->ConfigSave(ini, u"View", u"List.ColumnsData");
    // Each byte becomes two hex digits, so a column takes 14 characters. The width 0xAB appears as
    // AB00, low byte first.
    EXPECT_EQ(u"00FFFFFF01AB00" u"01FFFFFF016400" u"02FFFFFF016400" u"03FFFFFF016400",
              ini->ReadString(u"View", u"List.ColumnsData", u""));

    Columns->Items(0)->SetWidth(50);
    Columns->ConfigLoad(ini, u"View", u"Other.ColumnsData");
    // A missing key leaves the columns untouched instead of resetting them.
    EXPECT_EQ(50, Columns->Items(0)->Width());
    Columns->ConfigLoad(ini, u"View", u"List.ColumnsData");
    EXPECT_EQ(0xAB, Columns->Items(0)->Width());
    Free(ini);
}

TEST_F(TNUXTreeListColumnsTest, ColumnSettersSignalTheirChanges)
{
    TNUXTreeListColumn* column = Columns->Items(0);
    struct TCase {
        std::function<void()> Change;
        TNUXTreeListChanges Expected;
    };
    // The steps run in order on one column, each from the state left by the one before. Setting
    // the same caption again signals nothing. Index -5 is limited to 0, where the column already
    // is, while 99 is limited to 3 and moves it. Assigning an object that is not a column is
    // ignored.
    const TCase cases[] = {
        {[&] { column->SetCaption(u"Title"); }, tlcContent},
        {[&] { column->SetCaption(u"Title"); }, 0},
        {[&] { column->SetCompareMode(tlcmInteger); }, tlcSorting},
        {[&] { column->SetAutoBestFit(true); }, tlcLayout},
        {[&] { column->SetAutoBestFit(false); }, 0},
        {[&] { column->SetWidth(1); }, tlcLayout},
        {[&] { column->SetDrawIndex(-5); }, 0},
        {[&] { column->SetDrawIndex(99); }, tlcStruct},
        {[&] { column->Assign(Columns->Items(1)); }, tlcStruct},
        {[&] { column->Assign(Columns); }, 0},
    };
    for (const TCase& c : cases) {
        c.Change();
        EXPECT_EQ(c.Expected, Tree->TakeChanges());
    }
    // Assign copied the caption from column 1 but not its position.
    EXPECT_EQ(3, column->DrawIndex());
    EXPECT_EQ(u"Size", column->Caption());
}

TEST_F(TNUXTreeListColumnsTest, WidthAndBestFit)
{
    TNUXTreeListColumn* column = Columns->Items(0);
    column->SetAutoBestFit(true);
    // Turning on automatic best fit also takes away the right to resize.
    EXPECT_FALSE(column->CanResize());
    Columns->ApplyBestFit(true);
    EXPECT_EQ(77, column->Width());
    EXPECT_TRUE(column->AutoBestFit());
    // The call with true skips columns without automatic best fit.
    EXPECT_EQ(100, Columns->Items(1)->Width());

    column->SetWidth(120);
    // A width set by hand ends automatic best fit, but CanResize stays false, which is why the
    // next ApplyBestFit changes nothing.
    EXPECT_FALSE(column->AutoBestFit());
    column->ApplyBestFit();
    EXPECT_EQ(120, column->Width());
    column->SetCanResize(true);
    column->ApplyBestFit();
    EXPECT_EQ(77, column->Width());
}

TEST_F(TNUXTreeListColumnsTest, HidingOrDeletingASortColumnTakesItOutOfTheSorting)
{
    Tree->SortBy->Add(Columns->Items(1));
    Columns->Items(1)->SetSortDirection(sdDescending);
    Tree->GroupBy->Add(Columns->Items(2));
    Tree->TakeChanges();
    Columns->Items(1)->SetVisible(false);
    EXPECT_EQ(tlcSorting | tlcStruct, Tree->TakeChanges());
    EXPECT_EQ(0, Tree->SortBy->Count());
    // Leaving the sorting also resets the direction to ascending.
    EXPECT_EQ(sdAscending, Columns->Items(1)->SortDirection());
    EXPECT_EQ(3, Columns->VisibleCount());

    Columns->Delete(2);
    EXPECT_EQ(0, Tree->GroupBy->Count());
    // The hidden S is still listed, since the drawing order covers hidden columns too.
    EXPECT_EQ(u"NST", DrawingOrder());
    // Columns are found regardless of case, unlike groups, where "Music" and "MUSIC" are two
    // entries.
    EXPECT_EQ(Columns->FindByCaption(u"NAME"), Columns->Items(0));
    EXPECT_EQ(nullptr, Columns->FindByCaption(u"Date"));
    // Three columns remain, so 2 is the last valid index.
    EXPECT_EQ(u"Argument out of range", ErrorOf<EArgumentOutOfRangeException>([&] { Columns->GetDrawingItem(3); }));
}

// --- Groups -------------------------------------------------------------------------------

class TNUXTreeListGroupsTest : public TTreeListModelTest {
protected:
    void SetUp() override
    {
        TTreeListModelTest::SetUp();
        Groups = New<TNUXTreeListGroups>(Tree);
    }
    void TearDown() override
    {
        Free(Groups);
        TTreeListModelTest::TearDown();
    }
    TNUXTreeListGroups* Groups = nullptr;
};

TEST_F(TNUXTreeListGroupsTest, CaptionsFindTheirGroup)
{
    TNUXTreeListGroup* music = Groups->Add(u"Music");
    // Adding a caption that exists returns its group instead of creating a duplicate.
    EXPECT_EQ(music, Groups->Add(u"Music"));
    EXPECT_EQ(music, Groups->Find(u"Music"));
    EXPECT_NE(music, Groups->Add(u"MUSIC"));
    EXPECT_EQ(2, Groups->Count());
    EXPECT_EQ(nullptr, Groups->Find(u"Video"));
}

TEST_F(TNUXTreeListGroupsTest, EmptyGroupsAreSelectedUncheckedAndFreedByValidate)
{
    auto nodes = AddNodes({u"a", u"b"});
    TNUXTreeListGroup* empty = Groups->Add(u"empty");
    TNUXTreeListGroup* full = Groups->Add(u"full");
    nodes[0]->SetGroup(full);
    nodes[1]->SetGroup(full);
    // A group counts as selected when none of its nodes is unselected, which holds for one without
    // nodes. The check state does not follow that rule and is unchecked.
    EXPECT_TRUE(empty->Selected());
    EXPECT_EQ(cbUnchecked, empty->CheckBoxState());

    TNUXTreeListNode* child = nodes[1]->AddChild();
    nodes[1]->SetExpanded(true);
    full->SetSelected(true);
    // Selecting the group reaches below its direct links to the child of b.
    EXPECT_TRUE(child->Selected());
    child->SetSelected(false);
    // One unselected descendant is enough to make the group unselected.
    EXPECT_FALSE(full->Selected());
    full->SetCheckBoxState(cbChecked);
    EXPECT_EQ(cbChecked, full->CheckBoxState());

    Groups->Validate();
    EXPECT_EQ(1, Groups->Count());
    // Validate has freed the empty group, so the pointer is compared as an address and must not be
    // dereferenced.
    EXPECT_EQ(std::vector<TObject*>{empty}, Tree->Removed);
    // For a grouped top-level node the group acts as its parent, and the group's child is its
    // first linked node.
    EXPECT_EQ(full, nodes[0]->GetParent());
    EXPECT_EQ(nodes[0], full->GetChild());
}

TEST_F(TNUXTreeListGroupsTest, GroupsOrderByTheirFirstNodeAndNeverOutliveTheirLinks)
{
    auto nodes = AddNodes({u"a", u"b", u"c"});
    TNUXTreeListGroup* empty = Groups->Add(u"empty");
    TNUXTreeListGroup* late = Groups->Add(u"late");
    TNUXTreeListGroup* early = Groups->Add(u"early");
    nodes[2]->SetGroup(late);
    nodes[0]->SetGroup(early);
    // The comparison uses the first linked node: index 0 for early and 2 for late. A group without
    // nodes sorts last.
    Groups->Sort(&TNUXTreeListGroupComparerByNodeIndex::Compare);
    EXPECT_EQ(early, Groups->Items(0));
    EXPECT_EQ(late, Groups->Items(1));
    EXPECT_EQ(empty, Groups->Items(2));

    Groups->Delete(0);
    // Deleting a group clears the reference in its nodes, so none is left pointing at a freed
    // group.
    EXPECT_EQ(nullptr, nodes[0]->Group());
    Groups->ClearLinks();
    EXPECT_EQ(nullptr, nodes[2]->Group());
    // ClearLinks detaches the nodes on both sides but keeps the groups, so late can still be read.
    EXPECT_EQ(0, late->Links()->Count());
}
