/*
 * Implements the columns of a tree list control: a collection whose items have a fixed collection
 * index and a separate drawing order kept in FDrawingItems. Property setters store a value and
 * report the kind of change through TreeListChanged, which finds the control by way of the owning
 * collection. Draw, sort and group positions are not stored in the column but looked up in lists,
 * the latter two belonging to the control. Notify keeps those lists in step as columns come and
 * go. ConfigSave and ConfigLoad pack the layout into fixed-size records matched to columns by
 * collection index.
 */
#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.Types.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TNUXTreeListColumnList)
IMPLEMENT_CLASS(TNUXTreeListColumn, [](TClassBuilder<TNUXTreeListColumn>& c) {
    using C = TNUXTreeListColumn;
    c.Property(u"AutoBestFit", &C::AutoBestFit, &C::SetAutoBestFit).Default(false);
    c.Property(u"CanResize", &C::CanResize, &C::SetCanResize).Stored(&C::IsCanResizeStored);
    c.Property(u"Caption", &C::Caption, &C::SetCaption);
    c.Property(u"CompareMode", &C::CompareMode, &C::SetCompareMode).Default(tlcmSmart);
    c.Property(u"DrawIndex", &C::DrawIndex, &C::SetDrawIndex).Stored(&C::IsDrawIndexStored);
    c.Property(u"ImageIndex", &C::ImageIndex, &C::SetImageIndex).Default(-1);
    c.Property(u"Index", &C::Index, &C::SetIndex);
    c.Property(u"Tag", &C::Tag, &C::SetTag).Default(0);
    c.Property(u"TextAlign", &C::TextAlign, &C::SetTextAlign).Default(taLeftJustify);
    c.Property(u"TextVisible", &C::TextVisible, &C::SetTextVisible).Default(true);
    c.Property(u"Visible", &C::Visible, &C::SetVisible).Default(true);
    c.Property(u"Width", &C::Width, &C::SetWidth).Stored(&C::IsWidthStored);
    // Registered with getters and no setters; the two positions are computed from the control's
    // lists on request.
    c.Property(u"GroupByIndex", &C::GroupByIndex).Public();
    c.Property(u"SortByIndex", &C::SortByIndex).Public();
    c.Property(u"SortDirection", &C::SortDirection).Public();
})
IMPLEMENT_CLASS(TNUXTreeListColumns)

namespace {
// Byte 0 is the draw index, 1 the sort direction less one, 2 and 3 the sort position, 4 the
// visibility, 5 and 6 the width, low bytes first. ConfigSave and ConfigLoad must agree on this,
// and a change makes saved layouts unreadable.
constexpr Integer ColumnRecordSize = 7;
constexpr Integer MinColumnWidth = 2;

// Takes the column out without touching it: a column leaves its collection
// from its destructor too.
void ExtractColumn(TNUXTreeListColumnList* AList, TCollectionItem* AItem)
{
    // Notify passes the control's lists straight in, so a null list simply means there is nothing
    // to remove.
    if (!AList)
        return;
    for (Integer i = 0; i < AList->Count(); ++i)
        if (static_cast<TCollectionItem*>(AList->Items(i)) == AItem) {
            AList->Extract(AList->Items(i));
            return;
        }
}
} // namespace

// --- TNUXTreeListColumn -----------------------------------------------------------

TNUXTreeListColumn::TNUXTreeListColumn(TCollection* Collection) : TNUXCollectionItem(Collection) {}

// Defaults are written after the constructors have run, so a value that a descendant's constructor
// puts in these fields is overwritten.
void TNUXTreeListColumn::AfterConstruction()
{
    InitializeDefaults();
    inherited::AfterConstruction();
}

// Writes the fields directly, so no change is reported. The values must match the Default(...)
// entries in the class registration, because streaming skips a property that equals its declared
// default.
void TNUXTreeListColumn::InitializeDefaults()
{
    FAutoBestFit = false;
    FCanResize = true;
    FCaption.clear();
    FCompareMode = tlcmSmart;
    FImageIndex = -1;
    FTag = 0;
    FTextAlign = taLeftJustify;
    FTextVisible = true;
    FVisible = true;
    FWidth = 100;
    FSortDirection = sdDefault;
}

// Copies fields rather than calling setters, because SetAutoBestFit, SetCanResize and SetWidth
// alter each other's flags; one structural change is reported for the whole copy. Tag, sort
// direction and draw position keep their own values, and a source of another class is ignored.
void TNUXTreeListColumn::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXTreeListColumn*>(Source);
    if (!source)
        return;
    FAutoBestFit = source->FAutoBestFit;
    FCanResize = source->FCanResize;
    FCaption = source->FCaption;
    FImageIndex = source->FImageIndex;
    FCompareMode = source->FCompareMode;
    FTextAlign = source->FTextAlign;
    FTextVisible = source->FTextVisible;
    FVisible = source->FVisible;
    FWidth = source->FWidth;
    TreeListChanged(tlcStruct);
}

void TNUXTreeListColumn::Localize(const UnicodeString& ASection)
{
    // The key uses the collection index, so the column with Index 2 reads "c[2]" wherever the user
    // has dragged it.
    SetCaption(ReadLocalizedString(ASection, u"c[" + IntToStr(Index()) + u"]", FCaption));
}

// A column whose visibility flips, either way, drops out of the sort order. ConfigLoad therefore
// sets visibility before it fills the sort list.
void TNUXTreeListColumn::VisibleChanged()
{
    INUXTreeList* treeList = TreeList();
    TNUXTreeListColumnList* sortBy = treeList ? treeList->GetSortByList() : nullptr;
    if (sortBy && sortBy->Remove(this) >= 0)
        TreeListChanged(tlcSorting);
    TreeListChanged(tlcStruct);
}

void TNUXTreeListColumn::ApplyBestFit()
{
    // Auto-fit columns have FCanResize off, hence the second test. SetWidthCore is used because
    // SetWidth would clear FAutoBestFit.
    INUXTreeList* treeList = TreeList();
    if (treeList && (FCanResize || FAutoBestFit))
        SetWidthCore(treeList->CalculateBestFit(this));
}

TNUXTreeListColumns* TNUXTreeListColumn::Columns() const
{
    return dynamic_cast<TNUXTreeListColumns*>(Collection());
}

INUXTreeList* TNUXTreeListColumn::TreeList() const
{
    TNUXTreeListColumns* columns = Columns();
    return columns ? columns->TreeList() : nullptr;
}

// Without a collection or a control the change is dropped, so setters also work on a detached
// column.
void TNUXTreeListColumn::TreeListChanged(TNUXTreeListChanges AChanges)
{
    if (INUXTreeList* treeList = TreeList())
        treeList->Changed(AChanges);
}

// Auto fit and manual resizing exclude each other: turning auto fit on takes FCanResize away.
// Turning it off just clears the flag, and FCanResize stays as it is.
void TNUXTreeListColumn::SetAutoBestFit(bool Value)
{
    if (Value == FAutoBestFit)
        return;
    FAutoBestFit = Value;
    if (Value) {
        FCanResize = false;
        TreeListChanged(tlcLayout);
    }
}

void TNUXTreeListColumn::SetCanResize(bool Value)
{
    if (Value == FCanResize)
        return;
    FCanResize = Value;
    FAutoBestFit = false;
    TreeListChanged(tlcLayout);
}

void TNUXTreeListColumn::SetCaption(const UnicodeString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    TreeListChanged(tlcContent);
}

void TNUXTreeListColumn::SetCompareMode(TNUXTreeListCompareMode Value)
{
    if (Value == FCompareMode)
        return;
    FCompareMode = Value;
    TreeListChanged(tlcSorting);
}

Integer TNUXTreeListColumn::DrawIndex() const
{
    TNUXTreeListColumns* columns = Columns();
    return columns ? columns->DrawingItems()->IndexOf(const_cast<TNUXTreeListColumn*>(this)) : -1;
}

// Moves the column within FDrawingItems; the collection index, and with it localization keys and
// saved record order, does not change.
void TNUXTreeListColumn::SetDrawIndex(Integer Value)
{
    TNUXTreeListColumns* columns = Columns();
    Integer current = DrawIndex();
    // A negative index also covers a missing collection, so columns can be used below without its
    // own null check.
    if (current < 0)
        return;
    // With five columns a request for 9 becomes 4. The upper bound cannot fall below 0, since this
    // column is in the list.
    Value = std::clamp(Value, 0, columns->DrawingItems()->Count() - 1);
    if (Value == current)
        return;
    columns->DrawingItems()->Move(current, Value);
    TreeListChanged(tlcStruct);
}

Integer TNUXTreeListColumn::GroupByIndex() const
{
    INUXTreeList* treeList = TreeList();
    TNUXTreeListColumnList* list = treeList ? treeList->GetGroupByList() : nullptr;
    return list ? list->IndexOf(const_cast<TNUXTreeListColumn*>(this)) : -1;
}

Integer TNUXTreeListColumn::SortByIndex() const
{
    INUXTreeList* treeList = TreeList();
    TNUXTreeListColumnList* list = treeList ? treeList->GetSortByList() : nullptr;
    return list ? list->IndexOf(const_cast<TNUXTreeListColumn*>(this)) : -1;
}

void TNUXTreeListColumn::SetImageIndex(Integer Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    TreeListChanged(tlcContent);
}

void TNUXTreeListColumn::SetTextAlign(TAlignment Value)
{
    if (Value == FTextAlign)
        return;
    FTextAlign = Value;
    TreeListChanged(tlcContent);
}

void TNUXTreeListColumn::SetTextVisible(bool Value)
{
    if (Value == FTextVisible)
        return;
    FTextVisible = Value;
    TreeListChanged(tlcContent);
}

void TNUXTreeListColumn::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    // VisibleChanged may report both a sorting and a structural change, so they are sent inside
    // one update.
    detail::TreeListUpdate(TreeList(), [&] {
        FVisible = Value;
        VisibleChanged();
    });
}

void TNUXTreeListColumn::SetWidth(Integer Value)
{
    // An explicit width ends auto fit, even when the number equals the current width.
    FAutoBestFit = false;
    SetWidthCore(Value);
}

void TNUXTreeListColumn::SetWidthCore(Integer Value)
{
    Value = std::max(Value, MinColumnWidth);
    if (Value == FWidth)
        return;
    FWidth = Value;
    TreeListChanged(tlcLayout);
}

TNUXTreeListColumn* TNUXTreeListColumn::NextSibling() const
{
    TNUXTreeListColumns* columns = Columns();
    Integer index = DrawIndex();
    // The index test comes first because columns may be null when it is negative. Hidden columns
    // count as siblings too.
    if (index < 0 || index + 1 >= columns->DrawingItems()->Count())
        return nullptr;
    return columns->DrawingItems()->Items(index + 1);
}

TNUXTreeListColumn* TNUXTreeListColumn::PrevSibling() const
{
    Integer index = DrawIndex();
    return index > 0 ? Columns()->DrawingItems()->Items(index - 1) : nullptr;
}

// --- TNUXTreeListColumns ------------------------------------------------------------

TNUXTreeListColumns::TNUXTreeListColumns(INUXTreeList* AOwner, TClass AItemClass)
    : TCollection(AItemClass), FTreeList(AOwner), FDrawingItems(New<TNUXTreeListColumnList>())
{
}

// Clear has to run here: in the base destructor, Notify calls would no longer reach this class's
// override, and the control's sort and group lists would keep pointers to destroyed columns.
TNUXTreeListColumns::~TNUXTreeListColumns()
{
    // The items leave while the drawing order still exists.
    Clear();
    Free(FDrawingItems);
}

TNUXTreeListColumn* TNUXTreeListColumns::Add(const UnicodeString& AText)
{
    TNUXTreeListColumn* column = nullptr;
    detail::TreeListUpdate(FTreeList, [&] {
        // The cast relies on the item class given to the constructor being a TNUXTreeListColumn or
        // a descendant.
        column = static_cast<TNUXTreeListColumn*>(TCollection::Add());
        column->SetCaption(AText);
    });
    return column;
}

void TNUXTreeListColumns::BeginUpdate()
{
    if (FTreeList)
        FTreeList->BeginUpdate();
}

void TNUXTreeListColumns::EndUpdate()
{
    if (FTreeList)
        FTreeList->EndUpdate();
}

TNUXTreeListColumn* TNUXTreeListColumns::GetDrawingItem(Integer Index) const
{
    return FDrawingItems->Items(Index);
}

bool TNUXTreeListColumns::IsValid(TNUXTreeListColumn* AColumn) const
{
    return FDrawingItems->Contains(AColumn);
}

// Case is ignored, and of several equal captions the one with the lowest collection index wins.
TNUXTreeListColumn* TNUXTreeListColumns::FindByCaption(const UnicodeString& ACaption) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (WideSameText(Items(i)->Caption(), ACaption))
            return Items(i);
    return nullptr;
}

// With AAuto set, just the auto-fit columns are measured; otherwise each column is asked, and its
// own ApplyBestFit still skips one that is neither resizable nor auto-fit.
void TNUXTreeListColumns::ApplyBestFit(bool AAuto)
{
    detail::TreeListUpdate(FTreeList, [&] {
        for (Integer i = 0; i < Count(); ++i)
            if (!AAuto || Items(i)->AutoBestFit())
                Items(i)->ApplyBestFit();
    });
}

void TNUXTreeListColumns::Localize(const UnicodeString& ASection)
{
    detail::TreeListUpdate(FTreeList, [&] {
        for (Integer i = 0; i < Count(); ++i)
            Items(i)->Localize(ASection);
    });
}

Integer TNUXTreeListColumns::VisibleCount() const
{
    Integer count = 0;
    for (Integer i = 0; i < Count(); ++i)
        count += Items(i)->Visible() ? 1 : 0;
    return count;
}

// Records carry no count or column name, so the columns must have the same collection order when
// the data is loaded.
void TNUXTreeListColumns::ConfigSave(TStream* AStream)
{
    for (Integer i = 0; i < Count(); ++i) {
        TNUXTreeListColumn* column = Items(i);
        // An unsorted column has position -1, stored as two 255 bytes and read back as -1 through
        // SmallInt. A width of 300 is stored as 44 and 1, since 44 + 256 = 300.
        Word sortPosition = Word(SmallInt(column->SortByIndex()));
        Word width = Word(column->Width());
        Byte record[ColumnRecordSize] = {Byte(column->DrawIndex()),
                                         Byte(Integer(column->SortDirection()) - 1),
                                         Byte(sortPosition),
                                         Byte(sortPosition >> 8),
                                         Byte(column->Visible() ? 1 : 0),
                                         Byte(width),
                                         Byte(width >> 8)};
        if (AStream->Write(record, ColumnRecordSize) != ColumnRecordSize)
            throw EWriteError(SWriteError);
    }
}

void TNUXTreeListColumns::ConfigLoad(TStream* AStream)
{
    detail::TreeListUpdate(FTreeList, [&] {
        TNUXTreeListColumnList* sortBy = FTreeList ? FTreeList->GetSortByList() : nullptr;
        // Emptied before any record is read, so a short or empty stream leaves fewer sorted
        // columns or none.
        if (sortBy)
            sortBy->Clear();
        Integer count = Count();
        // These map a saved position to a collection index, with -1 for a position nobody claimed.
        // Positions are gathered first because they have to be applied in ascending order, not in
        // record order.
        std::vector<Integer> drawMap(size_t(count), -1), sortMap(size_t(count), -1);
        bool canVisibility = !FTreeList || FTreeList->CanCustomizeColumnVisibility();
        for (Integer i = 0; i < count; ++i) {
            Byte record[ColumnRecordSize];
            // A short read ends the loop; columns already read keep their loaded values and the
            // rest stay as they were.
            if (AStream->Read(record, ColumnRecordSize) != ColumnRecordSize)
                break;
            TNUXTreeListColumn* column = Items(i);
            if (canVisibility)
                column->SetVisible(record[4] != 0);
            // Auto-fit columns normally have resizing off, so they are skipped and SetWidth does
            // not end their auto fit.
            if (column->CanResize())
                column->SetWidth(Word(record[5] | record[6] << 8));
            Integer drawPosition = record[0];
            // Position bytes beyond the current column count are ignored, and if two records claim
            // one position the later one wins.
            if (drawPosition < count)
                drawMap[size_t(drawPosition)] = i;
            Integer sortPosition = SmallInt(Word(record[2] | record[3] << 8));
            if (sortPosition >= 0 && sortPosition < count) {
                sortMap[size_t(sortPosition)] = i;
                // A direction byte of another program version reads as the default.
                Byte direction = Byte(record[1] + 1);
                // The byte addition wraps: ordinal 0 is saved as 255, and 255 + 1 gives 0 again.
                column->SetSortDirection(direction <= sdDescending ? TNUXSortDirection(direction) : sdDefault);
            }
        }
        // Going upwards, each move leaves the positions below j settled. For columns A, B, C and
        // map {2, 0, 1}, C moves to 0, giving C, A, B, and the other two already fit. The loop
        // stops at the first unclaimed position.
        if (!FTreeList || FTreeList->CanCustomizeColumnOrder())
            for (Integer j = 0; j < count && drawMap[size_t(j)] >= 0; ++j)
                Items(drawMap[size_t(j)])->SetDrawIndex(j);
        // The order of adding becomes the order in the sort list. A gap ends it: {1, -1, 0} adds
        // column 1 alone.
        if (sortBy)
            for (Integer j = 0; j < count && sortMap[size_t(j)] >= 0; ++j)
                sortBy->Add(Items(sortMap[size_t(j)]));
        // Sent even when nothing was added, because the list was cleared at the start.
        if (FTreeList)
            FTreeList->Changed(tlcSorting);
    });
}

void TNUXTreeListColumns::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    TMemoryStream* stream = New<TMemoryStream>();
    try {
        ConfigSave(stream);
        // Saving leaves the position at the end, so the stream is rewound before it is handed on.
        stream->SetPosition(0);
        AConfig->WriteStream(ASection, AItem, stream);
    } catch (...) {
        Free(stream);
        throw;
    }
    Free(stream);
}

void TNUXTreeListColumns::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    // Without a saved entry the present layout stays untouched, including the sort list that
    // loading would clear.
    if (!AConfig->ExistsKey(ASection, AItem))
        return;
    TMemoryStream* stream = New<TMemoryStream>();
    try {
        if (AConfig->ReadStream(ASection, AItem, stream))
            ConfigLoad(stream);
    } catch (...) {
        Free(stream);
        throw;
    }
    Free(stream);
}

TPersistent* TNUXTreeListColumns::GetOwner() const
{
    return FTreeList ? FTreeList->GetObject() : nullptr;
}

// A new column goes to the end of the drawing order. On any other action it is taken out of the
// drawing, group and sort lists by pointer comparison, since its derived part may already be
// destroyed.
void TNUXTreeListColumns::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
    if (Action == cnAdded)
        FDrawingItems->Add(static_cast<TNUXTreeListColumn*>(Item));
    else {
        ExtractColumn(FDrawingItems, Item);
        if (FTreeList) {
            ExtractColumn(FTreeList->GetGroupByList(), Item);
            ExtractColumn(FTreeList->GetSortByList(), Item);
        }
    }
    inherited::Notify(Item, Action);
}

void TNUXTreeListColumns::Update(TCollectionItem* Item)
{
    // The collection passes an item when that one alone changed, which needs a new layout; null
    // means the set or order of items changed.
    if (FTreeList)
        FTreeList->Changed(Item ? tlcLayout : tlcStruct);
}
