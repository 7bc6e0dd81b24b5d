// The list view's data: columns, items, groups, options and sort helpers.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/Locale.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

// Holds the data side of a list view and turns edits into notices the control can act on. Columns
// keep two lists beside their collection order, the draw order and the sort list; a header click
// edits the sort list and asks for a resort, and a sort helper built from that list reorders the
// item pointers in place. Items derive their row, header and footer rectangles from a stored top
// and height. An item belongs to at most one group and has to change groups through SetGroup, so
// that item and group list agree. Option objects report through DoChanged, which picks a full
// refresh or a repaint.
IMPLEMENT_CLASS(TNUXListViewColumn, [](TClassBuilder<TNUXListViewColumn>& c) {
    using C = TNUXListViewColumn;
    c.Property(u"CanResize", &C::CanResize, &C::SetCanResize).Default(true);
    c.Property(u"Caption", &C::Caption, &C::SetCaption);
    // The draw position differs from column to column, so a function instead of one default value
    // decides whether it is stored.
    c.Property(u"DrawIndex", &C::DrawIndex, &C::SetDrawIndex).Stored(&C::IsDrawIndexStored);
    c.Property(u"ImageIndex", &C::ImageIndex, &C::SetImageIndex).Default(-1);
    c.Property(u"ShowText", &C::ShowText, &C::SetShowText).Default(true);
    c.Property(u"SortType", &C::SortType, &C::SetSortType).Default(vlstString);
    c.Property(u"TextAlign", &C::TextAlign, &C::SetTextAlign).Default(taLeftJustify);
    c.Property(u"Visible", &C::Visible, &C::SetVisible).Default(true);
    c.Property(u"Width", &C::Width, &C::SetWidth).Default(100);
})
IMPLEMENT_CLASS(TNUXListViewColumns)
IMPLEMENT_CLASS(TNUXListViewItem)
IMPLEMENT_CLASS(TNUXListViewStringItem)
IMPLEMENT_CLASS(TNUXListViewCustomItems)
IMPLEMENT_CLASS(TNUXListViewItems)
IMPLEMENT_CLASS(TNUXListViewGroupInfo)
IMPLEMENT_CLASS(TNUXListViewGroupInfoList)
IMPLEMENT_CLASS(TNUXListViewPersistent)
IMPLEMENT_CLASS(TNUXListViewSubComponent)
IMPLEMENT_CLASS(TNUXListViewImageOptions, [](TClassBuilder<TNUXListViewImageOptions>& c) {
    c.Property(u"Images", &TNUXListViewImageOptions::Images, &TNUXListViewImageOptions::SetImages);
})
IMPLEMENT_CLASS(TNUXListViewContentOptions, [](TClassBuilder<TNUXListViewContentOptions>& c) {
    using O = TNUXListViewContentOptions;
    c.Property(u"ImageAlignment", &O::ImageAlignment, &O::SetImageAlignment).Default(taLeftJustify);
    c.Property(u"ItemHeight", &O::ItemHeight, &O::SetItemHeight).Default(20);
})
IMPLEMENT_CLASS(TNUXListViewColumnsOptions, [](TClassBuilder<TNUXListViewColumnsOptions>& c) {
    using O = TNUXListViewColumnsOptions;
    c.Property(u"AutoWidth", &O::AutoWidth, &O::SetAutoWidth).Default(false);
    c.Property(u"Customization", &O::Customization, &O::SetCustomization).Default(false);
    c.Property(u"CustomizationPosition", &O::CustomizationPosition, &O::SetCustomizationPosition).Default(false);
    c.Property(u"Height", &O::Height, &O::SetHeight).Default(20);
    c.Property(u"Visible", &O::Visible, &O::SetVisible).Default(true);
})
IMPLEMENT_CLASS(TNUXListViewOptionsView, [](TClassBuilder<TNUXListViewOptionsView>& c) {
    using O = TNUXListViewOptionsView;
    c.Property(u"Cells", &O::Cells, &O::SetCells).Default(TNUXListCellsKind{vlcVert, vlcHorz});
    c.Property(u"CheckBoxes", &O::CheckBoxes, &O::SetCheckBoxes).Default(false);
    c.Property(u"HotTrackSelection", &O::HotTrackSelection, &O::SetHotTrackSelection).Default(false);
})
IMPLEMENT_CLASS(TNUXListViewSelectionOptions, [](TClassBuilder<TNUXListViewSelectionOptions>& c) {
    using O = TNUXListViewSelectionOptions;
    c.Property(u"Focus", &O::Focus, &O::SetFocus).Default(lvsNone);
    c.Property(u"MultiSelect", &O::MultiSelect, &O::SetMultiSelect).Default(false);
    c.Property(u"SelectionRect", &O::SelectionRect, &O::SetSelectionRect).Default(false);
})
IMPLEMENT_CLASS(TNUXlistViewBehaviorOptions, [](TClassBuilder<TNUXlistViewBehaviorOptions>& c) {
    using O = TNUXlistViewBehaviorOptions;
    c.Property(u"CellsHint", &O::CellsHint, &O::SetCellsHint).Default(false);
    c.Property(u"DragAllow", &O::DragAllow, &O::SetDragAllow).Default(false);
    c.Property(u"DragDropReordering", &O::DragDropReordering, &O::SetDragDropReordering).Default(false);
    c.Property(u"IncrementalSearch", &O::IncrementalSearch, &O::SetIncrementalSearch).Default(false);
    c.Property(u"IncrementalSearchColumnIndex", &O::IncrementalSearchColumnIndex, &O::SetIncrementalSearchColumnIndex)
        .Default(0);
    c.Property(u"InplaceEditing", &O::InplaceEditing, &O::SetInplaceEditing).Default(false);
    c.Property(u"SortingMode", &O::SortingMode, &O::SetSortingMode).Default(vlsmNone);
})
IMPLEMENT_CLASS(TNUXListViewCustomSortHelper)
IMPLEMENT_CLASS(TNUXListViewSortHelper)
IMPLEMENT_CLASS(TNUXListViewManualSortHelper)
IMPLEMENT_CLASS(TNUXListViewUserSortHelper)

namespace {

// Bytes of one saved column: draw index, sort direction, sort index low and high, visible flag,
// width low and high. SaveToIni and LoadFromIni both rely on these offsets, so they must change
// together, and layouts saved before such a change would be misread.
constexpr Integer ColumnRecordSize = 7;

// Any fixed value serves for a text that is not a whole number.
Int64 IntegerOfText(const UnicodeString& AText)
{
    // With 0 as the stand-by value, "abc" ties with "0" and both come before "5"; under a stable
    // sort the tied ones keep their order.
    Int64 value = 0;
    return TryStrToInt64(AText, value) ? value : 0;
}

} // namespace

// --- Columns ---------------------------------------------------------------------------------

TNUXListViewColumn::TNUXListViewColumn(TCollection* ACollection) : TCollectionItem(ACollection) {}

// Copies look and sort type, but not sort direction, sort rank or draw position, which are tied to
// the owning collection. The fields are written directly and one Changed(true) follows, so the
// list view is not told field by field.
void TNUXListViewColumn::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXListViewColumn*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCanResize = source->FCanResize;
    FCaption = source->FCaption;
    FImageIndex = source->FImageIndex;
    FShowText = source->FShowText;
    FSortType = source->FSortType;
    FTextAlign = source->FTextAlign;
    FVisible = source->FVisible;
    FWidth = source->FWidth;
    Changed(true);
}

// Null while the column has no collection or the collection has no list view. BestFit tests for
// that; ClickSort and SetSortDirection need an attached column.
TNUXCustomListView* TNUXListViewColumn::ListView() const
{
    auto* columns = static_cast<TNUXListViewColumns*>(Collection());
    return columns ? columns->ListView() : nullptr;
}

// Directions are 0 for unsorted, 1 for ascending and 2 for descending. Clicks on a sortable column
// go from 0 to 1 and then flip between 1 and 2, so clicking alone does not bring it back to
// unsorted.
void TNUXListViewColumn::ClickSort(TShiftState AShift)
{
    TNUXCustomListView* listView = ListView();
    bool handled = false;
    // The event comes first and can take over the click: setting handled skips the sort change
    // below.
    listView->OnColumnClick(listView, Index(), handled);
    if (handled)
        return;
    SetSortDirection(FSortDirection == 1 ? 2 : 1, AShift);
}

// Adds the column to the sort list, changes its direction there or takes it out, so that a nonzero
// FSortDirection goes with a place in the list.
void TNUXListViewColumn::SetSortDirection(Byte ADirection, TShiftState AShift)
{
    TNUXCustomListView* listView = ListView();
    const TNUXListSortMode mode = listView->OptionsBehavior()->SortingMode();
    if (FSortType == vlstNone || mode == vlsmNone)
        ADirection = 0;
    // Tested after the direction may have been forced to 0, so a click on an unsorted column that
    // cannot sort stops here and leaves the other columns' sorting alone.
    if (ADirection == FSortDirection)
        return;
    auto* columns = static_cast<TNUXListViewColumns*>(Collection());
    // Other sort columns survive only in multi mode with Ctrl held. Otherwise ClearSorting also
    // resets this column to 0, which lets the code below add it again: a plain click at direction
    // 1 asks for 2, is cleared to 0, then enters the list as its only key.
    if (!(mode == vlsmMulti && AShift.Contains(ssCtrl)))
        columns->ClearSorting();
    TNUXListViewColumnList& sortList = columns->SortList();
    // With Ctrl, a column already in the list keeps its rank and just changes direction, while a
    // new one goes to the end as the weakest key.
    if (ADirection == 0)
        std::erase(sortList, this);
    else if (FSortDirection == 0)
        sortList.push_back(this);
    FSortDirection = ADirection;
    listView->Changed(lvcResort);
    listView->FullRefresh();
}

// Sets the width to the content width over the whole item range plus the side margins: content of
// 80 with margins of 4 gives 88. CanResize is checked here because SetWidth does not check it.
void TNUXListViewColumn::BestFit()
{
    TNUXCustomListView* listView = ListView();
    if (!FCanResize || !listView)
        return;
    const TRect& margins = listView->ItemsViewInfo()->MarginsOf(Index());
    SetWidth(listView->GetColumnContentWidth(0, listView->GetItemCount() - 1, Index()) + margins.Left + margins.Right);
}

// Rank among the sort columns, 0 being the strongest key, or -1 when the column is not in the sort
// list.
Integer TNUXListViewColumn::GetSortIndex() const
{
    auto* columns = static_cast<TNUXListViewColumns*>(Collection());
    const auto& list = columns->SortList();
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : Integer(it - list.begin());
}

// Place in the draw order, which is separate from Index(): moving a column on screen leaves its
// index, and so the item texts it addresses, unchanged.
Integer TNUXListViewColumn::DrawIndex() const
{
    auto* columns = static_cast<TNUXListViewColumns*>(Collection());
    if (!columns)
        return -1;
    const auto& order = columns->DrawOrder();
    const auto it = std::find(order.begin(), order.end(), this);
    return it == order.end() ? -1 : Integer(it - order.begin());
}

// Needs an owning collection. A position out of range goes to the nearest end: with 4 columns, 9
// becomes 3 and -2 becomes 0.
void TNUXListViewColumn::SetDrawIndex(Integer Value)
{
    auto* columns = static_cast<TNUXListViewColumns*>(Collection());
    columns->MoveInDrawOrder(this, std::clamp(Value, 0, columns->Count() - 1));
    Changed(true);
}

void TNUXListViewColumn::SetCaption(const UnicodeString& Value)
{
    FCaption = Value;
    // False names just this column, which reaches the list view as ColumnsChanged(false). True
    // stands for the whole set and is used where other columns are affected too, as with
    // visibility or draw order.
    Changed(false);
}

void TNUXListViewColumn::SetImageIndex(Integer Value)
{
    FImageIndex = Value;
    Changed(false);
}

void TNUXListViewColumn::SetShowText(bool Value)
{
    FShowText = Value;
    Changed(false);
}

// A new type matters at once only while the column sorts; otherwise storing it is enough.
void TNUXListViewColumn::SetSortType(TNUXListSortType Value)
{
    if (FSortType == Value)
        return;
    FSortType = Value;
    if (FSortDirection == 0)
        return;
    // A column without a sort type may not stay a sort key, the same rule SetSortDirection
    // applies, so its list entry and its direction go together.
    if (Value == vlstNone) {
        std::erase(static_cast<TNUXListViewColumns*>(Collection())->SortList(), this);
        FSortDirection = 0;
        if (TNUXCustomListView* listView = ListView()) {
            listView->Changed(lvcResort);
            listView->FullRefresh();
        }
    } else
        Changed(true);
}

void TNUXListViewColumn::SetTextAlign(TAlignment Value)
{
    FTextAlign = Value;
    Changed(false);
}

void TNUXListViewColumn::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    Changed(true);
}

void TNUXListViewColumn::SetWidth(Integer Value)
{
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed(false);
}

TNUXListViewColumns::TNUXListViewColumns(TNUXCustomListView* AListView)
    : TCollection(TNUXListViewColumn::StaticClass()), FListView(AListView)
{
}

// Created on first use without an owner, so the destructor has to free it.
TNUXPopup* TNUXListViewColumns::Menu()
{
    if (!FMenu)
        FMenu = New<TNUXPopup>(nullptr);
    return FMenu;
}

// The clearing has to happen in this destructor: after it, the vectors that Notify edits are gone
// and virtual calls reach only the base class.
TNUXListViewColumns::~TNUXListViewColumns()
{
    // Items leave through Notify while the collection clears itself.
    Clear();
    Free(FMenu);
}

TNUXListViewColumn* TNUXListViewColumns::Add()
{
    auto* column = static_cast<TNUXListViewColumn*>(TCollection::Add());
    Changed();
    return column;
}

TPersistent* TNUXListViewColumns::GetOwner() const { return FListView; }

// Resets the directions directly, because SetSortDirection would change the list while it is being
// walked. No resort is requested here; that is left to the caller.
void TNUXListViewColumns::ClearSorting()
{
    for (TNUXListViewColumn* column : FSortList)
        column->SetSortDirectionValue(0);
    FSortList.clear();
}

// Locks the list view along with the collection, but only if its window exists. FListViewLocks
// counts the locks really taken, because the window can appear between a begin and its end, and
// the view would then get an EndUpdate without a matching begin.
void TNUXListViewColumns::BeginUpdate()
{
    TCollection::BeginUpdate();
    if (FListView && FListView->HandleAllocated()) {
        FListView->BeginUpdate();
        ++FListViewLocks;
    }
}

void TNUXListViewColumns::EndUpdate()
{
    // Only the locks taken here are given back.
    if (FListViewLocks > 0) {
        --FListViewLocks;
        // For a view being destroyed the counter still goes down and only the call is left out.
        if (!IsDestroying(FListView))
            FListView->EndUpdate();
    }
    TCollection::EndUpdate();
}

// Keeps both lists in step with the collection. An added column goes last in the draw order and
// not into the sort list; any other action removes it from both, so neither keeps a pointer to a
// freed column.
void TNUXListViewColumns::Notify(TCollectionItem* AItem, TCollectionNotification AAction)
{
    if (AAction == cnAdded) {
        FDrawOrder.push_back(static_cast<TNUXListViewColumn*>(AItem));
        return;
    }
    // A deleted column is half destroyed: only its address is compared.
    auto same = [AItem](TNUXListViewColumn* AColumn) { return static_cast<TCollectionItem*>(AColumn) == AItem; };
    std::erase_if(FDrawOrder, same);
    std::erase_if(FSortList, same);
}

void TNUXListViewColumns::Update(TCollectionItem* AItem)
{
    if (FListView)
        FListView->ColumnsChanged(AItem == nullptr);
}

// The column is removed first, so the position is its final one: moving A to 2 in A B C D leaves B
// C D and then gives B C A D.
void TNUXListViewColumns::MoveInDrawOrder(TNUXListViewColumn* AColumn, Integer APosition)
{
    std::erase(FDrawOrder, AColumn);
    FDrawOrder.insert(FDrawOrder.begin() + std::clamp(APosition, 0, Integer(FDrawOrder.size())), AColumn);
}

// Writes one record per column in collection order, with no count and no column identity, so
// loading can match records to columns only by index.
void TNUXListViewColumns::SaveToIni(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AKey)
{
    TMemoryStream data;
    for (Integer i = 0; i < Count(); ++i) {
        TNUXListViewColumn* column = Items(i);
        // An unsorted column's -1 is stored as FF FF and comes back as -1 through the signed
        // 16-bit cast in LoadFromIni.
        const SmallInt sortIndex = SmallInt(column->GetSortIndex());
        // Stored low byte first: a width of 300 is 0x012C and becomes 2C 01.
        const Word width = Word(column->Width());
        const Byte record[ColumnRecordSize] = {Byte(column->DrawIndex()),
                                               column->SortDirection(),
                                               Byte(sortIndex & 0xFF),
                                               Byte((sortIndex >> 8) & 0xFF),
                                               Byte(column->Visible() ? 1 : 0),
                                               Byte(width & 0xFF),
                                               Byte(width >> 8)};
        data.WriteBuffer(record, ColumnRecordSize);
    }
    AIni->WriteStream(ASection, AKey, &data);
}

// Works in two passes: each record's own values go to its column while positions are collected in
// two maps, then the maps are replayed in position order. Moving columns while reading would shift
// those already placed.
void TNUXListViewColumns::LoadFromIni(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AKey)
{
    TMemoryStream data;
    // Without a stored layout the method leaves before BeginUpdate, so the columns stay as they
    // are and no lock is left open.
    if (!AIni->ReadStream(ASection, AKey, &data))
        return;
    data.SetPosition(0);
    BeginUpdate();
    const Integer count = Count();
    // Maps a position to the index of the column that claims it, with -1 for unclaimed. If two
    // records claim one position, the later record wins.
    std::vector<Integer> drawMap(size_t(count), -1);
    std::vector<Integer> sortMap(size_t(count), -1);
    for (Integer j = 0; j < count; ++j) {
        Byte record[ColumnRecordSize];
        // With fewer records than columns, the remaining columns keep their width and visibility,
        // but the last loop takes their sort direction.
        if (data.Read(record, ColumnRecordSize) < ColumnRecordSize)
            break;
        TNUXListViewColumn* column = Items(j);
        column->SetVisible(record[4] != 0);
        // Only the raw direction is set here; the sort list is rebuilt from sortMap once the ranks
        // are known.
        column->SetSortDirectionValue(record[1]);
        if (column->CanResize())
            column->SetWidth(Integer(record[5] | (record[6] << 8)));
        // A layout saved with more columns can name a position that no longer exists, and it is
        // then left out of the map.
        if (record[0] <= count - 1)
            drawMap[record[0]] = j;
        const Integer position = SmallInt(Word(record[2] | (record[3] << 8)));
        if (position >= 0 && position <= count - 1)
            sortMap[size_t(position)] = j;
    }
    // Going upward matters, as each move leaves the earlier places final. From A B C with the
    // saved order C A B, moving C to 0 gives C A B and the other two moves change nothing. The
    // first gap ends the loop, and columns not reached keep their relative order.
    for (Integer position = 0; position < count && drawMap[size_t(position)] >= 0; ++position)
        Items(drawMap[size_t(position)])->SetDrawIndex(position);
    // Only columns with both a rank and a nonzero direction enter, in rank order, so the strongest
    // key stays first. A gap in the ranks ends the loop.
    FSortList.clear();
    for (Integer position = 0; position < count && sortMap[size_t(position)] >= 0; ++position)
        if (Items(sortMap[size_t(position)])->SortDirection() != 0)
            FSortList.push_back(Items(sortMap[size_t(position)]));
    // A column shows an arrow only while it sorts: a direction left without
    // its place in the sort list, or not in the layout at all, goes.
    for (Integer j = 0; j < count; ++j)
        if (std::find(FSortList.begin(), FSortList.end(), Items(j)) == FSortList.end())
            Items(j)->SetSortDirectionValue(0);
    EndUpdate();
    if (FListView) {
        FListView->Changed(lvcResort);
        FListView->FullRefresh();
    }
}

// --- Items -----------------------------------------------------------------------------------

TNUXListViewItem::TNUXListViewItem(TNUXCustomListView* AListView) : FListView(AListView) {}

// Leaves the group's list directly instead of through SetGroup, so no position notice is raised
// for an item on its way out. The group must still exist at this point.
TNUXListViewItem::~TNUXListViewItem()
{
    // A freed item never stays in a group's list.
    if (FGroup)
        FGroup->Items().Extract(this);
}

// FTop is relative to the table's origin: with Origin().Y at -100 and FTop at 140 the row starts
// at 40. FHeight covers the group header and footer as well as the cells.
TRect TNUXListViewItem::GetRowRect()
{
    const TNUXListViewTableViewInfo* table = FListView->Table();
    const TRect& content = table->ContentRect();
    const Integer top = table->Origin().Y + FTop;
    return {content.Left, top, content.Right, top + FHeight};
}

// What remains of the row for the cells: a row of 60 with a header of 24 and a footer of 16 leaves
// 20.
TRect TNUXListViewItem::GetContentRect()
{
    TRect r = GetRowRect();
    r.Top += GetHeaderHeight();
    r.Bottom -= GetFooterHeight();
    return r;
}

TRect TNUXListViewItem::GetHeaderRect()
{
    TRect r = GetRowRect();
    r.Bottom = r.Top + GetHeaderHeight();
    return r;
}

TRect TNUXListViewItem::GetFooterRect()
{
    TRect r = GetRowRect();
    r.Top = r.Bottom - GetFooterHeight();
    return r;
}

Integer TNUXListViewItem::GetHeaderHeight() { return FGroup ? FGroup->GetHeaderHeight(this) : 0; }

Integer TNUXListViewItem::GetFooterHeight() { return FGroup ? FGroup->GetFooterHeight(this) : 0; }

TRect TNUXListViewItem::GetCheckBoxRect() { return FListView->ItemsViewInfo()->GetCheckBoxRect(GetContentRect()); }

TRect TNUXListViewItem::GetImageRect() { return FListView->ItemsViewInfo()->GetImageRect(GetContentRect()); }

// An item without a header gives an empty rectangle, which the size test in HitTest turns down.
TRect TNUXListViewItem::GetGroupCheckBoxRect()
{
    const TRect header = GetHeaderRect();
    if (header.Height() <= 0)
        return {};
    return FListView->ItemsViewInfo()->GetCheckBoxRect(header);
}

// Inner areas are tested before the areas they are computed from: check box and image before the
// content, group check box before the header. The other way round they could not be hit. Index is
// the item's for its own parts and the group's for header, footer and group check box. When
// nothing is hit, AInfo keeps what the caller put there.
void TNUXListViewItem::HitTest(const TPoint& P, TNUXListViewHitInfo& AInfo)
{
    auto in = [&P](const TRect& R) { return R.Width() > 0 && R.Height() > 0 && PtInRect(R, P); };
    const Integer groupIndex = FGroup ? FListView->GroupInfos()->IndexOf(FGroup) : -1;
    if (in(GetCheckBoxRect()))
        AInfo.Kind = lvhtCheckBox, AInfo.Index = Index();
    else if (in(GetImageRect()))
        AInfo.Kind = lvhtImage, AInfo.Index = Index();
    else if (in(GetContentRect()))
        AInfo.Kind = lvhtCell, AInfo.Index = Index();
    else if (in(GetGroupCheckBoxRect()))
        AInfo.Kind = lvhtGroupCheckBox, AInfo.Index = groupIndex;
    else if (in(GetHeaderRect()))
        AInfo.Kind = lvhtGroupHeader, AInfo.Index = groupIndex;
    else if (in(GetFooterRect()))
        AInfo.Kind = lvhtFooter, AInfo.Index = groupIndex;
}

// An index of -1 means the whole item changed. A single column asks for a resort only if it is
// sorting now, since other texts cannot alter the order; regrouping is asked for either way.
void TNUXListViewItem::Changed(Integer AColumnIndex)
{
    TNUXListViewColumns* columns = FListView->Columns();
    if (AColumnIndex == -1 || (columns->IsValidIndex(AColumnIndex) && columns->Items(AColumnIndex)->SortDirection() != 0))
        FListView->Changed(lvcResort | lvcRegroup);
    else
        FListView->Changed(lvcRegroup);
}

// Does not look at Enabled: ToggleChecked and the methods that check many items test it before
// calling. The field is set before DoCheck, so code run from there sees the new state, and setting
// the same value again raises nothing.
void TNUXListViewItem::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    FChecked = Value;
    FListView->DoCheck(this);
    FListView->Changed(lvcCheckStates);
}

void TNUXListViewItem::ToggleChecked()
{
    if (FEnabled)
        SetChecked(!FChecked);
}

void TNUXListViewItem::SetImageIndex(Integer Value)
{
    FImageIndex = Value;
    FListView->Invalidate();
}

// Changes the back pointer and both member lists together. The item leaves the old list before it
// joins the new one, at its end; null takes it out of grouping.
void TNUXListViewItem::SetGroup(TNUXListViewGroupInfo* Value)
{
    if (FGroup == Value)
        return;
    if (FGroup)
        FGroup->Items().Extract(this);
    FGroup = Value;
    if (FGroup)
        FGroup->Items().Add(this);
    FListView->Changed(lvcPositions);
}

// Looked up in the list instead of stored, so it stays right after a sort has moved the pointers.
Integer TNUXListViewItem::Index() const { return FListView->Items()->IndexOf(const_cast<TNUXListViewItem*>(this)); }

bool TNUXListViewItem::IsSelected() const
{
    return FListView->Selection()->IndexOf(const_cast<TNUXListViewItem*>(this)) >= 0;
}

// FCount is the number of texts in use and FCapacity the room in FTexts. Other indexes give an
// empty text, so a buffer reused by the sort carries nothing over from the item before.
void TNUXListViewStringItem::GetText(Integer AIndex, UnicodeString& AText)
{
    if (AIndex >= 0 && AIndex < FCount)
        AText = FTexts[size_t(AIndex)];
    else
        AText.clear();
}

// The request is raised to FCount first, so texts in use are not cut off: with 5 stored, asking
// for 2 passes on 5.
void TNUXListViewStringItem::SetCapacity(Integer AValue)
{
    TNUXListViewItem::SetCapacity(std::max(AValue, FCount));
    FTexts.resize(size_t(FCapacity));
}

void TNUXListViewStringItem::SetText(Integer AIndex, const UnicodeString& AText)
{
    if (AIndex < 0 || AIndex >= FCount)
        return;
    FTexts[size_t(AIndex)] = AText;
    Changed(AIndex);
}

// Returns the index of the new text. Unlike SetText it does not call Changed, so filling an item
// asks for no resort or regrouping by itself.
Integer TNUXListViewStringItem::Add(const UnicodeString& AText)
{
    // Room grows by 16 up to 64 and by a quarter after that: 16, 32, 48, 64, 80, 100, 125.
    if (FCount == FCapacity)
        SetCapacity(FCapacity + (FCapacity > 63 ? FCapacity / 4 : 16));
    FTexts[size_t(FCount)] = AText;
    return FCount++;
}

// The capacity has to go to 0 along with the vector, or the next Add would see free room and write
// past the end.
void TNUXListViewStringItem::Clear()
{
    FTexts.clear();
    FCount = 0;
    FCapacity = 0;
    Changed(-1);
}

// Returns 0 for none checked, 1 for all and 2 for a mix, so 2 of 3 gives 2. None is tested first,
// because in an empty list the checked count also equals Count() and would read as all.
Integer TNUXListViewCustomItems::GetCheckState() const
{
    Integer checked = 0;
    for (Integer i = 0; i < Count(); ++i)
        checked += GetItem(i)->Checked() ? 1 : 0;
    if (checked == 0)
        return 0;
    return checked == Count() ? 1 : 2;
}

void TNUXListViewCustomItems::Notify(void* AItem, TListNotification AAction)
{
    TNUXObjectList::Notify(AItem, AAction);
    if (OnItemNotify)
        OnItemNotify(this, static_cast<TNUXListViewItem*>(AItem), AAction);
}

Integer TNUXListViewItems::IndexOfData(TObject* AObject) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Data() == AObject)
            return i;
    return -1;
}

Integer TNUXListViewItems::IndexOfTag(Integer AValue) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Tag() == AValue)
            return i;
    return -1;
}

// Returns the first match, ignoring case. Items with too few texts are passed over, so a search
// for an empty text does not match a sub-item that is not there.
Integer TNUXListViewItems::IndexOfText(const UnicodeString& AText, Integer ASubItem) const
{
    for (Integer i = 0; i < Count(); ++i) {
        TNUXListViewItem* item = GetItem(i);
        if (item->GetSubItemCount() > ASubItem && AnsiSameText(item->Text(ASubItem), AText))
            return i;
    }
    return -1;
}

// A binary search, so items must stand in order of their tops without overlap, and positions must
// be up to date after a sort. P.Y is compared with Top() without the origin that GetRowRect adds,
// so the caller has to pass it on that scale; P.X plays no part.
bool TNUXListViewItems::FindItemAtPoint(const TPoint& P, TNUXListViewItem*& AItem) const
{
    AItem = nullptr;
    Integer low = 0;
    Integer high = Count() - 1;
    while (low <= high) {
        const Integer middle = low + (high - low) / 2;
        TNUXListViewItem* item = GetItem(middle);
        // A row owns its top edge but not its bottom one: with top 20 and height 20, a Y of 39
        // hits and 40 belongs to the next row.
        if (P.Y < item->Top())
            high = middle - 1;
        else if (P.Y >= item->Top() + item->Height())
            low = middle + 1;
        else {
            AItem = item;
            return true;
        }
    }
    return false;
}

// Disabled items keep their state, so the list can still end up mixed. The lock spans the notices
// SetChecked raises item by item.
void TNUXListViewItems::SetAllChecked(bool AValue)
{
    FListView->BeginUpdate();
    for (Integer i = Count() - 1; i >= 0; --i)
        if (TNUXListViewItem* item = GetItem(i); item->Enabled())
            item->SetChecked(AValue);
    FListView->EndUpdate();
}

// --- Groups ----------------------------------------------------------------------------------

TNUXListViewGroupInfo::TNUXListViewGroupInfo(const UnicodeString& ACaption, TNUXListViewGroupInfoList* AList)
    : FCaption(ACaption), FHash(ElfHash(ACaption.data(), Integer(ACaption.size()), true)), FList(AList)
{
    // The callback holds this object's address, so a group must not be copied or moved while its
    // item list is in use.
    FItems.OnChanged = [this](TNUXList* AList) { ItemsChanged(AList); };
}

// Stores both ends of the list again after a change; an emptied group gets null for both.
void TNUXListViewGroupInfo::ItemsChanged(TNUXList*)
{
    FFirstItem = FItems.Count() > 0 ? FItems.GetItem(0) : nullptr;
    FLastItem = FItems.Count() > 0 ? FItems.GetItem(FItems.Count() - 1) : nullptr;
}

Integer TNUXListViewGroupInfo::Compare(TNUXListViewGroupInfo* AOther) { return AnsiCompareStr(FCaption, AOther->FCaption); }

// Only 1 checks the items; 0 and the mixed value 2 both clear them. Disabled items are left as
// they are.
void TNUXListViewGroupInfo::SetCheckState(Integer AState)
{
    TNUXCustomListView* listView = FList->ListView();
    listView->BeginUpdate();
    for (Integer i = 0; i < FItems.Count(); ++i)
        if (TNUXListViewItem* item = FItems.GetItem(i); item->Enabled())
            item->SetChecked(AState == 1);
    listView->EndUpdate();
}

// Unlike SetCheckState, this passes disabled items on as well.
void TNUXListViewGroupInfo::SetSelected(bool AValue)
{
    TNUXCustomListView* listView = FList->ListView();
    listView->BeginUpdate();
    for (Integer i = 0; i < FItems.Count(); ++i)
        listView->SetSelected(FItems.GetItem(i), AValue);
    listView->EndUpdate();
}

// The list view has to exist already, as it supplies the class that GetOrCreate uses for new
// groups.
TNUXListViewGroupInfoList::TNUXListViewGroupInfoList(TNUXCustomListView* AListView)
    : TNUXObjectList(true), FGroupClass(AListView->GetGroupInfoClass()), FListView(AListView)
{
}

// The hash is a cheap first test, and the text comparison settles different captions with equal
// hashes. The hash must be computed with the same arguments as in the group's constructor, or an
// existing group would be missed and added twice.
TNUXListViewGroupInfo* TNUXListViewGroupInfoList::GetOrCreate(const UnicodeString& ACaption)
{
    const Cardinal hash = ElfHash(ACaption.data(), Integer(ACaption.size()), true);
    for (Integer i = Count() - 1; i >= 0; --i)
        if (TNUXListViewGroupInfo* group = GetGroup(i); group->Hash() == hash && AnsiSameText(group->Caption(), ACaption))
            return group;
    TNUXListViewGroupInfo* group = FGroupClass.Create(ACaption, this);
    Add(group);
    return group;
}

// Reorders the pointer array in place; groups whose captions compare equal keep their order.
void TNUXListViewGroupInfoList::SortByCaption()
{
    StableSort(List(), Count(), [](void* A, void* B, void*) {
        return static_cast<TNUXListViewGroupInfo*>(A)->Compare(static_cast<TNUXListViewGroupInfo*>(B));
    }, nullptr);
}

// --- Options ---------------------------------------------------------------------------------

void TNUXListViewPersistent::DoChanged(TNUXPersistentChanges AChanges)
{
    // Options not attached to a list view just store their values.
    if (!FListView)
        return;
    // The flags are bits and can be combined: one structure or layout bit is enough for a full
    // refresh.
    if (AChanges & (lvpcStructure | lvpcLayout))
        FListView->FullRefresh();
    else
        FListView->Invalidate();
}

// Registers the list view to hear when the image list is freed, so that ImageListFreed can drop
// the pointer. The old registration is withdrawn before FImages changes, while the old list is
// still known.
void TNUXListViewImageOptions::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(ListView());
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(ListView());
    Changed(lvpcLayout);
}

void TNUXListViewImageOptions::ImageListFreed(TComponent* AComponent)
{
    if (AComponent == FImages)
        SetImages(nullptr);
}

// Uses the setter so that the free notification moves along with the pointer.
void TNUXListViewImageOptions::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXListViewImageOptions*>(Source))
        SetImages(source->Images());
}

void TNUXListViewContentOptions::SetImageAlignment(TAlignment Value)
{
    if (FImageAlignment == Value)
        return;
    FImageAlignment = Value;
    Changed(lvpcLayout);
}

// The minimum of 16 is applied before the comparison, so asking for 10 at a height of 16 changes
// nothing. Item positions need their own notice, because DoChanged does not flag them.
void TNUXListViewContentOptions::SetItemHeight(Integer Value)
{
    Value = std::max(Value, 16);
    if (FItemHeight == Value)
        return;
    FItemHeight = Value;
    Changed(lvpcLayout);
    if (ListView())
        ListView()->Changed(lvcPositions);
}

// The base step takes images from any source that has them, even another kind of option object;
// the rest needs a source of this class.
void TNUXListViewContentOptions::DoAssign(TPersistent* Source)
{
    TNUXListViewImageOptions::DoAssign(Source);
    if (auto* source = dynamic_cast<TNUXListViewContentOptions*>(Source)) {
        SetImageAlignment(source->ImageAlignment());
        SetItemHeight(source->ItemHeight());
    }
}

void TNUXListViewColumnsOptions::SetAutoWidth(bool Value)
{
    if (FAutoWidth == Value)
        return;
    FAutoWidth = Value;
    Changed(lvpcLayout);
}

// Values below 5 become 5 before the comparison, so repeated requests for 3 refresh at most once.
void TNUXListViewColumnsOptions::SetHeight(Integer Value)
{
    Value = std::max(Value, 5);
    if (FHeight == Value)
        return;
    FHeight = Value;
    Changed(lvpcLayout);
}

void TNUXListViewColumnsOptions::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    Changed(lvpcStructure);
}

void TNUXListViewColumnsOptions::DoAssign(TPersistent* Source)
{
    TNUXListViewImageOptions::DoAssign(Source);
    if (auto* source = dynamic_cast<TNUXListViewColumnsOptions*>(Source)) {
        SetAutoWidth(source->AutoWidth());
        SetCustomization(source->Customization());
        SetCustomizationPosition(source->CustomizationPosition());
        SetHeight(source->Height());
        SetVisible(source->Visible());
    }
}

void TNUXListViewOptionsView::SetCells(TNUXListCellsKind Value)
{
    if (FCells == Value)
        return;
    FCells = Value;
    Changed(lvpcLayout);
}

void TNUXListViewOptionsView::SetCheckBoxes(bool Value)
{
    if (FCheckBoxes == Value)
        return;
    FCheckBoxes = Value;
    Changed(lvpcLayout);
    // DoChanged only refreshes; the check states need this flag of their own.
    if (ListView())
        ListView()->Changed(lvcCheckStates);
}

void TNUXListViewOptionsView::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXListViewOptionsView*>(Source)) {
        SetCells(source->Cells());
        SetCheckBoxes(source->CheckBoxes());
        SetHotTrackSelection(source->HotTrackSelection());
    }
}

void TNUXListViewSelectionOptions::SetFocus(TNUXListViewSelectionFocus Value)
{
    if (FFocus == Value)
        return;
    FFocus = Value;
    // The focus style does not move anything, so a repaint is enough.
    Changed(lvpcRepaint);
}

void TNUXListViewSelectionOptions::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXListViewSelectionOptions*>(Source)) {
        SetFocus(source->Focus());
        SetMultiSelect(source->MultiSelect());
        SetSelectionRect(source->SelectionRect());
    }
}

// Drops the sort keys along with the old mode, or several keys from multi mode would live on in
// another one. No lvcResort is raised here.
void TNUXlistViewBehaviorOptions::SetSortingMode(TNUXListSortMode Value)
{
    if (FSortingMode == Value)
        return;
    FSortingMode = Value;
    if (TNUXCustomListView* listView = ListView()) {
        listView->Columns()->ClearSorting();
        listView->FullRefresh();
    }
}

void TNUXlistViewBehaviorOptions::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXlistViewBehaviorOptions*>(Source)) {
        SetCellsHint(source->CellsHint());
        SetDragAllow(source->DragAllow());
        SetDragDropReordering(source->DragDropReordering());
        SetIncrementalSearch(source->IncrementalSearch());
        SetIncrementalSearchColumnIndex(source->IncrementalSearchColumnIndex());
        SetInplaceEditing(source->InplaceEditing());
        // Through the setter, a different mode clears this control's sorting, while an equal one
        // leaves it.
        SetSortingMode(source->SortingMode());
    }
}

// --- Sort helpers ----------------------------------------------------------------------------

Integer TNUXListViewCustomSortHelper::CompareItems(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2,
                                                   Integer AColumnIndex, TNUXListSortType ASortType,
                                                   bool ADescending)
{
    // Reused buffers: a sort compares many times, and a copy into room
    // already there allocates nothing.
    thread_local UnicodeString text1, text2;
    AItem1->GetText(AColumnIndex, text1);
    AItem2->GetText(AColumnIndex, text2);
    Integer result;
    // The type decides what counts as larger: "10" is above "9" as an integer but below it as
    // plain text, and the hybrid order puts "file2" before "file10". Types without a case of their
    // own compare as text.
    switch (ASortType) {
    case vlstInteger: {
        const Int64 a = IntegerOfText(text1), b = IntegerOfText(text2);
        // Compared, not subtracted, since the difference of two Int64 values can overflow.
        result = a < b ? -1 : (a > b ? 1 : 0);
        break;
    }
    case vlstHybrid: result = StrCmpLogicalW(text1, text2); break;
    default: result = AnsiCompareStr(text1, text2); break;
    }
    // A tie stays 0 in both directions, so descending order does not reverse equal items.
    return ADescending ? -result : result;
}

// General version for helpers that supply only Compare. The result tells Sort whether positions
// and groups have to be worked out again.
bool TNUXListViewCustomSortHelper::SortList(TNUXListViewItems* AItems)
{
    return StableSort(AItems->List(), AItems->Count(), [this](void* A, void* B, void*) {
        return Compare(static_cast<TNUXListViewItem*>(A), static_cast<TNUXListViewItem*>(B));
    }, nullptr);
}

void TNUXListViewCustomSortHelper::Sort(TNUXCustomListView* AListView)
{
    // Read before the control is disabled, because disabling it can cost it the focus.
    const bool hadFocus = AListView->Focused();
    Screen->SetCursor(crHourGlass);
    AListView->SetEnabled(false);
    TNUXListViewFocusState state;
    // Saved before the sort and restored after it, since sorting changes the indexes of the items.
    AListView->FocusSave(state);
    // Groups keep their items in display order: they follow the sort too,
    // or the grouped order would undo it.
    if (SortList(AListView->Items()))
        AListView->Changed(lvcPositions | lvcRegroup);
    AListView->FocusRestore(state);
    // Has to come before SetFocus below, as a disabled control cannot take the focus.
    AListView->SetEnabled(true);
    Screen->SetCursor(crDefault);
    if (hadFocus) {
        // The current item may have moved to a distant row, so it is brought into view.
        AListView->MakeVisible(AListView->GetItemIndex());
        if (AListView->CanFocus())
            AListView->SetFocus();
    }
}

// Takes a snapshot of the sort list in rank order; later changes to the columns need a new helper.
// Keys hold Index() and not the draw position, because GetText counts by collection index.
TNUXListViewSortHelper::TNUXListViewSortHelper(TNUXListViewColumns* AColumns)
{
    for (TNUXListViewColumn* column : AColumns->SortList())
        FKeys.push_back({column->Index(), column->SortType(), column->SortDirection() == 2});
}

// Works out each item's keys once before sorting: 1000 items and one sort column take 1000
// conversions, where CompareItems would convert two texts in each comparison.
bool TNUXListViewSortHelper::SortList(TNUXListViewItems* AItems)
{
    // Per sort column, each item's number, its text's collation key, or for
    // the natural order its text; compared as CompareItems compares the texts.
    struct TColumnKeys {
        std::vector<Int64> Numbers;
        std::vector<std::string> Collated;
        std::vector<UnicodeString> Texts;
    };
    const Integer count = AItems->Count();
    std::vector<TColumnKeys> columns(FKeys.size());
    UnicodeString text;
    // A column fills only the vector for its sort type, and entry i there belongs to item i. The
    // switch in the comparison must therefore sort the types into the same branches as this one.
    for (size_t k = 0; k < FKeys.size(); ++k)
        for (Integer i = 0; i < count; ++i) {
            AItems->GetItem(i)->GetText(FKeys[k].Index, text);
            switch (FKeys[k].SortType) {
            case vlstInteger: columns[k].Numbers.push_back(IntegerOfText(text)); break;
            case vlstHybrid: columns[k].Texts.push_back(text); break;
            default: columns[k].Collated.push_back(LocaleSortKey(text, false)); break;
            }
        }
    // Compares positions in the unsorted list. The first column with a difference decides, and
    // later ones only break ties.
    auto compare = [&](Integer A, Integer B) {
        for (size_t k = 0; k < FKeys.size(); ++k) {
            const TColumnKeys& c = columns[k];
            const size_t a = size_t(A), b = size_t(B);
            int result;
            switch (FKeys[k].SortType) {
            case vlstInteger: result = (c.Numbers[a] > c.Numbers[b]) - (c.Numbers[a] < c.Numbers[b]); break;
            case vlstHybrid: result = StrCmpLogicalW(c.Texts[a], c.Texts[b]); break;
            default: result = c.Collated[a].compare(c.Collated[b]); break;
            }
            // Descending tests for greater instead of negating less: a negated test would call
            // equal items smaller than each other, which std::stable_sort does not allow.
            if (result != 0)
                return FKeys[k].Descending ? result > 0 : result < 0;
        }
        return false;
    };
    std::vector<Integer> order(static_cast<size_t>(count));
    for (Integer i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Only indexes are sorted, so order[i] ends up as the old position of the item that belongs at
    // i. Without sort columns nothing compares smaller and the order stays.
    std::stable_sort(order.begin(), order.end(), compare);
    void** list = AItems->List();
    // The copy is needed because the list is overwritten in place: with order 2 0 1, the first
    // write replaces entry 0, which the second write still needs.
    const std::vector<void*> before(list, list + count);
    bool moved = false;
    for (Integer i = 0; i < count; ++i) {
        // Writing straight into the array calls no Notify, so the return value is what makes Sort
        // ask for new positions and groups.
        list[i] = before[size_t(order[size_t(i)])];
        moved = moved || order[size_t(i)] != i;
    }
    return moved;
}

// The same rule for a single pair of items, in the form the inherited SortList calls. It has to
// agree with the comparison in SortList above; 0 means that the items tie on all keys.
Integer TNUXListViewSortHelper::Compare(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2)
{
    for (const TKey& key : FKeys)
        if (const Integer result = CompareItems(AItem1, AItem2, key.Index, key.SortType, key.Descending); result != 0)
            return result;
    return 0;
}

} // namespace v3
