// The list view's model, columns, options, layout, sorting and column state.
#include "version2/Toolkit/ORVOVirtualListView.h"

#include <algorithm>
#include <cmath>

#include "platform/classes/Lists.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/Cursors.h"
#include "platform/win/SystemSettings.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

// Holds the data and geometry of a list view: items with their texts, columns, option objects, the
// layout engine, the sort helper and the control that joins them. A change to a column or an
// option ends in the control's CalculateLayout, which places columns, then assigns groups (and
// sorts again if that is pending), then places the rows from the top index down. Each step reads
// what the one before it left, so their order matters. UpdateScrollBars wraps a layout with fresh
// scroll ranges, and LayoutChanged drops the cached visible range and closes the cell editor.
// BeginUpdate and EndUpdate nest; inside them scroll bar updates are skipped, and the outermost
// EndUpdate catches up.
IMPLEMENT_CLASS(TORVOVirtualListViewGroupInfo)
IMPLEMENT_CLASS(TORVOVirtualLVCustomItem)
IMPLEMENT_CLASS(TORVOVirtualLVItem)
IMPLEMENT_CLASS(TORVOVirtualListViewColumn, [](TClassBuilder<TORVOVirtualListViewColumn>& c) {
    // The properties go through the setters, so a value assigned by name notifies the collection
    // just as one set from code does. As in the VCL, a Default has to equal the value a new column
    // starts with, because a property at its default need not be stored.
    c.Property(u"CanResize", &TORVOVirtualListViewColumn::CanResize, &TORVOVirtualListViewColumn::SetCanResize)
        .Default(true);
    c.Property(u"Caption", &TORVOVirtualListViewColumn::Caption, &TORVOVirtualListViewColumn::SetCaption);
    c.Property(u"ImageIndex", &TORVOVirtualListViewColumn::ImageIndex, &TORVOVirtualListViewColumn::SetImageIndex)
        .Default(-1);
    c.Property(u"RotateText", &TORVOVirtualListViewColumn::RotateText, &TORVOVirtualListViewColumn::SetRotateText)
        .Default(false);
    c.Property(u"TextAlign", &TORVOVirtualListViewColumn::TextAlign, &TORVOVirtualListViewColumn::SetTextAlign)
        .Default(taLeftJustify);
    c.Property(u"Visible", &TORVOVirtualListViewColumn::Visible, &TORVOVirtualListViewColumn::SetVisible)
        .Default(true);
    c.Property(u"Width", &TORVOVirtualListViewColumn::Width, &TORVOVirtualListViewColumn::SetWidth).Default(100);
})
IMPLEMENT_CLASS(TORVOVirtualListViewColumns)
IMPLEMENT_CLASS(TORVOVirtualListViewCustomChild)
IMPLEMENT_CLASS(TORVOVirtualListViewColumnsOptions)
IMPLEMENT_CLASS(TORVOVirtualListViewSelectionOptions)
IMPLEMENT_CLASS(TORVOVirtualListViewGroupOptions)
IMPLEMENT_CLASS(TORVOVirtualListViewColorMap)
IMPLEMENT_CLASS(TORVOVirtualListViewViewStyle)
IMPLEMENT_CLASS(TORVOVirtualListViewColumnsViewInfo)
IMPLEMENT_CLASS(TORVOVirtualListViewViewInfo)
IMPLEMENT_CLASS(TORVOVirtualListViewSortHelper)
IMPLEMENT_CLASS(TORVOVirtualCustomListView)
IMPLEMENT_CLASS(TORVOVirtualListView)

UINT WM_LISTVIEW_CLOSEEDITOR()
{
    // Registered once, on the first call. RegisterWindowMessage returns the same number for the
    // same string throughout the session, so the string must stay as it is for sender and receiver
    // to agree.
    static const UINT message = RegisterWindowMessage(u"WM_LISTVIEW_CLOSEEDITOR");
    return message;
}

namespace {
// The item factory in use until OnGetClass supplies another one.
TORVOVirtualLVItem* NewListItem(TORVOVirtualCustomListView* AOwner) { return New<TORVOVirtualLVItem>(AOwner); }
} // namespace

// --- Items -------------------------------------------------------------------

const UnicodeString& TORVOVirtualLVCustomItem::GetText(Integer AIndex) const
{
    // The result is a reference, so an index out of range needs a string that outlives the call. A
    // reference to a real text may stop being valid once AddText grows the storage or ClearTexts
    // empties it.
    static const UnicodeString empty;
    return AIndex >= 0 && AIndex < FCount ? FTexts[size_t(AIndex)] : empty;
}

// Replaces an existing text only. An index at or beyond the count is ignored, not appended; new
// texts come in through AddText.
void TORVOVirtualLVCustomItem::SetText(Integer AIndex, const UnicodeString& AText)
{
    if (AIndex >= 0 && AIndex < FCount)
        FTexts[size_t(AIndex)] = AText;
}

// FTexts may hold more slots than are in use; FCount is the number that count. The result is the
// index of the new text.
Integer TORVOVirtualLVCustomItem::AddText(const UnicodeString& AText)
{
    // Full storage grows by a quarter but by at least 16 slots: 0 becomes 16, 64 becomes 80 and
    // 100 becomes 125. Appending many texts therefore reallocates seldom.
    if (FCount == Integer(FTexts.size()))
        FTexts.resize(FTexts.size() + std::max<size_t>(16, FTexts.size() / 4));
    FTexts[size_t(FCount)] = AText;
    return FCount++;
}

void TORVOVirtualLVCustomItem::ClearTexts()
{
    FTexts.clear();
    FTexts.shrink_to_fit();
    FCount = 0;
}

// A group's ItemCount must match the items that point to it, since CalculateGroups deletes groups
// whose count has dropped to 0. A group therefore has to outlive its items.
TORVOVirtualLVItem::~TORVOVirtualLVItem()
{
    if (FGroup)
        --FGroup->ItemCount;
}

void TORVOVirtualLVItem::SetChecked(bool AValue)
{
    // Setting the same state again ends here, so OnCheck is not raised and the list does not
    // repaint.
    if (AValue == Checked())
        return;
    SetFlag(lvisChecked, AValue);
    if (FOwner)
        FOwner->CheckChanged(this);
}

// Moves the item between groups and keeps both ItemCounts right; null means no group.
// CalculateGroups calls this for its items at each layout, so the early return for an unchanged
// group keeps a layout from reporting changes that did not happen.
void TORVOVirtualLVItem::SetGroup(TORVOVirtualListViewGroupInfo* AValue)
{
    if (AValue == FGroup)
        return;
    if (FGroup)
        --FGroup->ItemCount;
    FGroup = AValue;
    if (FGroup)
        ++FGroup->ItemCount;
    if (FOwner)
        FOwner->ItemsChanged();
}

// --- Columns -----------------------------------------------------------------

TORVOVirtualListViewColumn::TORVOVirtualListViewColumn(TCollection* ACollection) : TCollectionItem(ACollection)
{
    // The base constructor has already put the column into the collection, so the last position is
    // Count() - 1: the third column gets 2. Without a collection the position is 0.
    FPosition = ACollection ? ACollection->Count() - 1 : 0;
}

TORVOVirtualListViewColumns* TORVOVirtualListViewColumn::Columns() const
{
    return static_cast<TORVOVirtualListViewColumns*>(Collection());
}

void TORVOVirtualListViewColumn::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOVirtualListViewColumn*>(ASource);
    if (!source) {
        TCollectionItem::Assign(ASource);
        return;
    }
    FCanResize = source->FCanResize;
    FCaption = source->FCaption;
    FVisible = source->FVisible;
    FWidth = source->FWidth;
    Changed(false);
}

// The common body of the setters: it stores and notifies only on a real difference. AStructural is
// handed on to Changed, but the collection's Update ignores which item changed, so either value
// leads to a full layout.
template <class T>
void TORVOVirtualListViewColumn::Change(T& AField, const T& AValue, bool AStructural)
{
    if (AValue != AField) {
        AField = AValue;
        Changed(AStructural);
    }
}

void TORVOVirtualListViewColumn::SetCaption(const UnicodeString& AValue) { Change(FCaption, AValue, false); }
void TORVOVirtualListViewColumn::SetImageIndex(Integer AValue) { Change(FImageIndex, AValue, false); }
void TORVOVirtualListViewColumn::SetTextAlign(TAlignment AValue) { Change(FTextAlign, AValue, false); }
void TORVOVirtualListViewColumn::SetVisible(bool AValue) { Change(FVisible, AValue, false); }
void TORVOVirtualListViewColumn::SetRotateText(bool AValue) { Change(FRotateText, AValue, true); }
void TORVOVirtualListViewColumn::SetWidth(Integer AValue) { Change(FWidth, AValue, true); }

// Moves the column to another display position and shifts the ones between, so that positions 0 to
// n-1 stay each used once. A value out of range is clamped.
void TORVOVirtualListViewColumn::SetPosition(Integer AValue)
{
    TORVOVirtualListViewColumns* columns = Columns();
    AValue = std::clamp(AValue, 0, std::max(0, columns->Count() - 1));
    if (AValue == FPosition)
        return;
    const Integer old = FPosition;
    // The neighbours' positions are briefly duplicated while the loop runs, so layout and painting
    // wait for EndUpdate.
    columns->BeginUpdate();
    for (Integer i = 0; i < columns->Count(); ++i) {
        TORVOVirtualListViewColumn* column = columns->Items(i);
        if (column == this)
            continue;
        // Moving right pulls the columns in between one place left, moving left pushes them right.
        // With positions 0 to 3, moving 1 to 3 turns 2 into 1 and 3 into 2, then this column takes
        // 3. The fields are written directly, since SetPosition would start shifts of its own.
        if (old < AValue && column->FPosition > old && column->FPosition <= AValue)
            --column->FPosition;
        else if (old > AValue && column->FPosition >= AValue && column->FPosition < old)
            ++column->FPosition;
    }
    FPosition = AValue;
    Changed(true);
    columns->EndUpdate();
}

// Fits the width to the widest cell text plus the cell margins. The caption is not measured, and
// in an empty list only the margins remain.
void TORVOVirtualListViewColumn::AutoSize()
{
    if (!FCanResize)
        return;
    TORVOVirtualCustomListView* view = Columns()->ListView();
    TORVOVirtualListViewViewInfo* info = view->ViewInfo();
    std::vector<TORVOVirtualListViewColumn*> order = Columns()->DisplayOrder();
    // The first column in display order also carries the check box and the item image, so its
    // margins are wider.
    const bool first = !order.empty() && order.front() == this;
    const TRect margins = info->GetCellMargins(first);
    SetWidth(margins.Left + margins.Right + info->GetColumnContentWidth(this));
}

TORVOVirtualListViewColumns::TORVOVirtualListViewColumns(TORVOVirtualCustomListView* AOwner)
    : TCollection(TORVOVirtualListViewColumn::StaticClass()), FOwner(AOwner)
{
}

TPersistent* TORVOVirtualListViewColumns::GetOwner() const { return FOwner; }

// The columns from left to right, hidden ones included, so callers test Visible() themselves.
// Without ColumnPositionCustomize the collection order counts and the positions are ignored.
std::vector<TORVOVirtualListViewColumn*> TORVOVirtualListViewColumns::DisplayOrder() const
{
    std::vector<TORVOVirtualListViewColumn*> order;
    const bool custom = FOwner->ColumnOptions()->ColumnPositionCustomize;
    // A position that no column holds adds nothing, and of two columns with the same position only
    // the first is found. That is why the positions must stay a permutation of 0 to n-1.
    for (Integer n = 0; n < Count(); ++n)
        if (TORVOVirtualListViewColumn* column = custom ? AtPosition(n) : Items(n))
            order.push_back(column);
    return order;
}

TORVOVirtualListViewColumn* TORVOVirtualListViewColumns::AtPosition(Integer APosition) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Position() == APosition)
            return Items(i);
    return nullptr;
}

// Locks the collection and, once it has a window, the list view too, so that a series of column
// changes causes one repaint.
void TORVOVirtualListViewColumns::BeginUpdate()
{
    TCollection::BeginUpdate();
    if (FOwner->HandleAllocated())
        FOwner->BeginUpdate();
}

void TORVOVirtualListViewColumns::EndUpdate()
{
    TCollection::EndUpdate();
    // The window may have been created after the matching BeginUpdate, in which case the view was
    // not locked then; Locked() keeps this from releasing a lock that was never taken.
    if (FOwner->HandleAllocated() && !FOwner->Destroying() && FOwner->Locked())
        FOwner->EndUpdate();
}

// The collection's change notice. The item is not used, because one column's width or visibility
// moves its neighbours as well.
void TORVOVirtualListViewColumns::Update(TCollectionItem*)
{
    if (FOwner->Destroying())
        return;
    FOwner->CalculateLayout();
    FOwner->UpdateScrollBars();
    FOwner->Invalidate();
}

// Writes four bytes per column in collection order: position, visibility, then the width with its
// low byte first. Position 2, visible and 300 wide (0x012C) becomes 02 01 2C 01. LoadFromIni reads
// the same layout, so the two must change together.
void TORVOVirtualListViewColumns::SaveToIni(TORVOIniFileW* AIni, std::u16string_view ASection,
                                            std::u16string_view AKey)
{
    TMemoryStream stream;
    for (Integer i = 0; i < Count(); ++i) {
        TORVOVirtualListViewColumn* column = Items(i);
        // The width has 16 bits in the record, so it is limited to 0..65535 before it is split.
        const Integer width = std::clamp(column->Width(), 0, 0xFFFF);
        const Byte record[4] = {Byte(column->Position()), Byte(column->Visible() ? 1 : 0), Byte(width & 0xFF),
                                Byte(width >> 8)};
        stream.WriteBuffer(record, 4);
    }
    stream.SetPosition(0);
    AIni->WriteStream(ASection, AKey, &stream);
}

// Restores what SaveToIni wrote. Records belong to columns by index, so a state saved with fewer
// columns sets only the first ones and surplus records are ignored.
void TORVOVirtualListViewColumns::LoadFromIni(TORVOIniFileW* AIni, std::u16string_view ASection,
                                              std::u16string_view AKey)
{
    TMemoryStream stream;
    AIni->ReadStream(ASection, AKey, false, &stream);
    const auto* bytes = static_cast<const Byte*>(stream.Memory());
    // A cut-off last record is dropped by the division. With no stored data this is 0, and the
    // memory pointer is never read.
    const Integer records = std::min(Integer(stream.Size() / 4), Count());
    // The stored positions, each column's own where the record keeps it; they
    // apply only when every slot 0..n-1 is asked for exactly once.
    std::vector<Integer> positions(static_cast<size_t>(Count()));
    // A position byte of 0xFF means that the record has no position, and the column's current one
    // is used, as it is for columns beyond the stored records.
    for (Integer i = 0; i < Count(); ++i)
        positions[size_t(i)] = i < records && bytes[i * 4] != 0xFF ? bytes[i * 4] : Items(i)->Position();
    std::vector<bool> taken(static_cast<size_t>(Count()), false);
    // With three columns, stored positions 1 and 0 plus the third's own 2 fill each slot once and
    // apply. Stored 2 and 0 would clash with that 2, so all positions stay as they are; widths and
    // visibility are still restored.
    bool whole = true;
    for (Integer p : positions) {
        if (p < 0 || p >= Count() || taken[size_t(p)]) {
            whole = false;
            break;
        }
        taken[size_t(p)] = true;
    }
    BeginUpdate();
    for (Integer i = 0; i < records; ++i) {
        TORVOVirtualListViewColumn* column = Items(i);
        const Byte* record = bytes + i * 4;
        column->SetVisible(record[1] != 0);
        // A column that cannot be resized keeps its own width whatever was stored.
        if (column->CanResize())
            column->SetWidth(record[2] | (record[3] << 8));
        if (whole)
            column->SetPositionDirect(positions[size_t(i)]);
    }
    EndUpdate();
    Update(nullptr);
}

// Finds the column under X; the right edge already belongs to the next column. The search runs in
// display order, so the fixed first column wins over a scrolled one that lies beneath it.
TORVOVirtualListViewColumn* TORVOVirtualListViewColumnsViewInfo::ColumnAt(Integer X) const
{
    for (TORVOVirtualListViewColumn* column : FOwner->Columns()->DisplayOrder())
        if (column->Visible() && X >= column->HeaderRect.Left && X < column->HeaderRect.Right)
            return column;
    return nullptr;
}

// --- Options -----------------------------------------------------------------

void TORVOVirtualListViewColumnsOptions::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOVirtualListViewColumnsOptions*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    FAutoWidth = source->FAutoWidth;
    ColumnCustomize = source->ColumnCustomize;
    FColumnHeight = source->FColumnHeight;
    ColumnPositionCustomize = source->ColumnPositionCustomize;
    FFixedBandMode = source->FFixedBandMode;
    FHideColumn = source->FHideColumn;
    FImages = source->FImages;
    FShowCheckBoxAtColumn = source->FShowCheckBoxAtColumn;
    FToolBarStyle = source->FToolBarStyle;
    // The flag is set to itself just to run the layout and repaint that SetLayoutFlag does, once
    // after the fields are copied.
    SetLayoutFlag(FAutoWidth, FAutoWidth);
}

// Stores the flag and brings the layout up to date, even when the value is the same; several
// setters rely on that to refresh after changing another field. During destruction only the flag
// is stored.
void TORVOVirtualListViewColumnsOptions::SetLayoutFlag(bool& AFlag, bool AValue)
{
    AFlag = AValue;
    if (FOwner->Destroying())
        return;
    FOwner->CalculateLayout();
    FOwner->UpdateScrollBars();
    FOwner->Invalidate();
}

void TORVOVirtualListViewColumnsOptions::SetColumnHeight(Integer AValue)
{
    FColumnHeight = std::clamp(AValue, 5, 100);
    SetLayoutFlag(FAutoWidth, FAutoWidth);
}

void TORVOVirtualListViewColumnsOptions::SetImages(TCustomImageList* AValue)
{
    FImages = AValue;
    UpdateHeaderHeight();
}

void TORVOVirtualListViewColumnsOptions::SetToolBarStyle(bool AValue)
{
    FToolBarStyle = AValue;
    UpdateHeaderHeight();
}

// With images the header height follows from them and replaces one set by hand; without images the
// height stays. Images 16 high give 20, and with the toolbar style and a font height of -13
// another 13 + 4, so 37.
void TORVOVirtualListViewColumnsOptions::UpdateHeaderHeight()
{
    if (FImages) {
        Integer height = FImages->Height() + 4;
        // Font heights are negative when they give the character height, hence the absolute value.
        if (FToolBarStyle)
            height += std::abs(FOwner->Font()->Height()) + 4;
        FColumnHeight = std::clamp(height, 5, 100);
    }
    SetLayoutFlag(FAutoWidth, FAutoWidth);
}

void TORVOVirtualListViewSelectionOptions::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOVirtualListViewSelectionOptions*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    MultiSelect = source->MultiSelect;
    SetFocus(source->FFocus);
}

void TORVOVirtualListViewSelectionOptions::SetFocus(TORVOVirtualListViewSelectionFocus AValue)
{
    if (AValue != FFocus) {
        FFocus = AValue;
        FOwner->Invalidate();
    }
}

void TORVOVirtualListViewGroupOptions::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOVirtualListViewGroupOptions*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    HeaderBkColor = source->HeaderBkColor;
    HeaderFontStyle = source->HeaderFontStyle;
    HeaderTextAlignment = source->HeaderTextAlignment;
    FOwner->Invalidate();
}

void TORVOVirtualListViewColorMap::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOVirtualListViewColorMap*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    BorderColor = source->BorderColor;
    CellColor = source->CellColor;
    EvenColor = source->EvenColor;
    FixedBandColor = source->FixedBandColor;
    HotTrackSelectionColor = source->HotTrackSelectionColor;
    OddColor = source->OddColor;
    SelColor = source->SelColor;
}

// The base class copies the colours, and the flags follow only if the source is a view style too.
// A plain colour map as source thus changes the colours and leaves the flags.
void TORVOVirtualListViewViewStyle::Assign(TPersistent* ASource)
{
    TORVOVirtualListViewColorMap::Assign(ASource);
    if (auto* source = dynamic_cast<TORVOVirtualListViewViewStyle*>(ASource)) {
        Cells = source->Cells;
        DragAllow = source->DragAllow;
        DragDropSorting = source->DragDropSorting;
        HotTrackSelection = source->HotTrackSelection;
        ShowBorders = source->ShowBorders;
    }
}

// --- Layout engine -----------------------------------------------------------

TORVOVirtualListViewViewInfo::TORVOVirtualListViewViewInfo(TORVOVirtualCustomListView* AOwner)
    : TORVOVirtualListViewCustomChild(AOwner), FColumns(std::make_unique<TORVOVirtualListViewColumnsViewInfo>(AOwner)),
      FHeaderPainter(std::make_unique<TORVOVirtualListViewColumnsPainter>(AOwner)),
      FPainter(std::make_unique<TORVOVirtualPainter>(AOwner)),
      FDragHelper(std::make_unique<TORVOVirtualListViewColumnsDragHelper>(AOwner)),
      FHint(std::make_unique<TORVOVirtualListViewHint>(AOwner))
{
}

TORVOVirtualListViewViewInfo::~TORVOVirtualListViewViewInfo() = default;

// Measures the column's text in each row with the font that row is drawn in, so the cost grows
// with the item count. An empty list gives 0.
Integer TORVOVirtualListViewViewInfo::GetColumnContentWidth(TORVOVirtualListViewColumn* AColumn)
{
    TCanvas* canvas = FOwner->Canvas();
    Integer widest = 0;
    for (Integer row = 0; row < FOwner->ItemCount(); ++row) {
        TAlignment alignment = AColumn->TextAlign();
        TFontStyles style;
        FOwner->GetCellStyle(row, AColumn->Index(), alignment, style);
        // The canvas font starts from the control's font for each row, so that a style from one
        // row's OnGetStyle does not carry over to the next.
        canvas->Font()->Assign(FOwner->Font());
        canvas->Font()->SetStyle(style);
        TSize size;
        MeasureText(canvas->Handle(), FOwner->GetItem(row)->GetText(AColumn->Index()), size);
        widest = std::max(widest, Integer(size.cx));
    }
    return widest;
}

// The client area below the header. A hidden header has an empty rectangle with bottom 0, so the
// rows then start at the top.
TRect TORVOVirtualListViewViewInfo::GetItemsAreaRect()
{
    TRect r = FOwner->ClientRect();
    r.Top = FColumns->HeaderRect.Bottom;
    return r;
}

// Left and right hold the space beside the text. The first column starts with 4, adds the check
// box and another 4, then the image width and 4: images 16 wide add 20. CheckBoxRect puts the box
// 4 from the left edge to match.
TRect TORVOVirtualListViewViewInfo::GetCellMargins(bool AFirstColumn)
{
    TRect margins{4, 0, 4, 0};
    if (AFirstColumn) {
        if (FOwner->CheckBoxes())
            margins.Left = 4 + ListViewCheckSize + 4;
        if (FOwner->ImageList())
            margins.Left += FOwner->ImageList()->Width() + 4;
    }
    return margins;
}

// Places the header cells in display order and adds up the visible widths. It must run before the
// rows are placed, because they take their top from the header and their width from TotalWidth.
void TORVOVirtualListViewViewInfo::CalculateColumns()
{
    TORVOVirtualListViewColumnsOptions* options = FOwner->ColumnOptions();
    const TRect client = FOwner->ClientRect();
    FColumns->HeaderRect =
        options->HideColumn() ? TRect{} : TRect{client.Left, client.Top, client.Right, client.Top + options->ColumnHeight()};
    std::vector<TORVOVirtualListViewColumn*> order = FOwner->Columns()->DisplayOrder();
    if (options->AutoWidth() && !order.empty()) {
        // A vertical bar shows when its range reaches the page size. The values are those of the
        // last UpdateScrollBars, as the new ones can only be computed after this layout.
        Integer width = client.Width();
        if (FOwner->ScrollInfo(sbVertical).nMax >= Integer(FOwner->ScrollInfo(sbVertical).nPage) &&
            FOwner->ScrollInfo(sbVertical).nPage > 0)
            width -= GetSystemMetrics(SM_CXVSCROLL);
        // An equal share for each column, rounded to the nearest whole number: a client 517 wide
        // with a bar of 17 and 5 columns gives 100 each.
        const Integer each = Integer(std::nearbyint(double(width) / double(FOwner->Columns()->Count())));
        // Set without SetWidth, whose change notice would lead back to Update and ask for another
        // layout from within this one.
        for (Integer i = 0; i < FOwner->Columns()->Count(); ++i)
            FOwner->Columns()->Items(i)->SetWidthQuiet(each);
    }
    const Integer height = FColumns->HeaderRect.Height();
    Integer x = -HorzOffset;
    Integer total = 0;
    bool first = true;
    for (TORVOVirtualListViewColumn* column : order) {
        column->FixedBand = false;
        if (!column->Visible()) {
            column->HeaderRect = {};
            continue;
        }
        // The first visible column stays at the left edge whatever the scroll offset is; only the
        // columns after it move. At a width of 100 and an offset of 30 the second one starts at
        // 70, partly under the first.
        if (first && options->FixedBandMode()) {
            column->FixedBand = true;
            column->HeaderRect = {0, 0, column->Width(), height};
            x = column->Width() - HorzOffset;
        } else {
            column->HeaderRect = {x, 0, x + column->Width(), height};
            x += column->Width();
        }
        first = false;
        total += column->Width();
    }
    FColumns->TotalWidth = total;
    FColumns->CheckAllRect = {};
    if (FOwner->CheckBoxes() && !order.empty()) {
        const TRect& cell = order.front()->HeaderRect;
        const Integer top = FColumns->HeaderRect.Top + (FColumns->HeaderRect.Height() - ListViewCheckSize) / 2;
        FColumns->CheckAllRect = {cell.Left + 4, top, cell.Left + 4 + ListViewCheckSize, top + ListViewCheckSize};
    }
}

// Asks for each item's group again, drops groups that have become empty, then sorts if a change
// made that necessary. Sorting comes last because it compares the groups assigned here.
void TORVOVirtualListViewViewInfo::CalculateGroups()
{
    // An item's group is one of Groups(): with no handler to name groups and
    // none left, every item is in none already.
    if (FOwner->OnGetItemGroupName || FOwner->Groups().Count() > 0)
        for (Integer i = 0; i < FOwner->ItemCount(); ++i) {
            TORVOVirtualLVItem* item = FOwner->GetItem(i);
            item->SetGroup(FOwner->GetItemGroup(item));
        }
    TORVOObjectList& groups = FOwner->Groups();
    // Runs backwards so that a deletion does not move the entries still to be checked.
    for (Integer i = groups.Count() - 1; i >= 0; --i)
        if (static_cast<TORVOVirtualListViewGroupInfo*>(groups.Get(i))->ItemCount <= 0)
            groups.Delete(i);
    FOwner->ResortIfNeeded();
}

// Marks where groups start, then gives rectangles to the rows from the top index until the area is
// full. The marks come first because GetRowHeight adds the group header to marked rows.
void TORVOVirtualListViewViewInfo::CalculateItems()
{
    const Integer count = FOwner->ItemCount();
    // Group starts are marked where there are groups; without any, only the
    // marks an earlier layout left need clearing.
    const bool grouped = FOwner->Groups().Count() > 0;
    if (grouped || FGroupStartsMarked) {
        TORVOVirtualListViewGroupInfo* previous = nullptr;
        for (Integer i = 0; i < count; ++i) {
            TORVOVirtualLVItem* item = FOwner->GetItem(i);
            // An item starts a group when its group differs from that of the item before it, which
            // works only if the items are already sorted by group. Leading items without a group
            // get no mark, as the comparison starts from null.
            item->SetFlag(lvisGroupStart, item->Group() != previous);
            previous = item->Group();
        }
        FGroupStartsMarked = grouped;
    }
    // Items placed by an earlier layout are not laid out in this one.
    static uint64_t layouts = 0;
    // The counter is shared by all list views and never reused, so a rectangle left by an earlier
    // layout, or by a layout engine that has been replaced, cannot pass for a current one.
    FLayout = ++layouts;
    const TRect area = GetItemsAreaRect();
    Integer top = area.Top;
    for (Integer i = FOwner->TopIndex(); i < count && top <= area.Bottom; ++i) {
        TORVOVirtualLVItem* item = FOwner->GetItem(i);
        const Integer height = GetRowHeight(i);
        // The row moves with the horizontal offset and is at least as wide as the area, so that it
        // fills the view when the columns are narrower.
        item->Rect = {area.Left - HorzOffset, top, area.Left - HorzOffset + std::max(area.Width(), FColumns->TotalWidth),
                      top + height};
        item->LaidOutIn = FLayout;
        top += height;
        if (top > area.Bottom)
            break;
    }
}

Integer TORVOVirtualListViewViewInfo::GetDefaultRowHeight() { return FOwner->ItemHeight(); }

// The default height plus the group header where one starts. OnMeasure then gets that sum and may
// change it, so a handler that sets a height of its own has to include the header. An index out of
// range gives the default height.
Integer TORVOVirtualListViewViewInfo::GetRowHeight(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= FOwner->ItemCount())
        return GetDefaultRowHeight();
    TORVOVirtualLVItem* item = FOwner->GetItem(AIndex);
    Integer height = GetDefaultRowHeight();
    if ((item->State & lvisGroupStart) && item->Group())
        height += item->Group()->HeaderHeight;
    FOwner->DoMeasureItem(AIndex, height);
    return height;
}

// Empty for an index out of range and for a row the latest layout did not reach, such as one
// scrolled out of view.
TRect TORVOVirtualListViewViewInfo::GetItemRect(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= FOwner->ItemCount() || !LaidOut(FOwner->GetItem(AIndex)))
        return {};
    return FOwner->GetItem(AIndex)->Rect;
}

TRect TORVOVirtualListViewViewInfo::GroupBandRect(TORVOVirtualLVItem* AItem)
{
    if (!(AItem->State & lvisGroupStart) || !AItem->Group())
        return {};
    TRect r = AItem->Rect;
    r.Bottom = r.Top + AItem->Group()->HeaderHeight;
    return r;
}

// The part of the row below its group header, where the cells are. A row from 100 to 144 with a
// header of 24 has its content from 124 to 144.
TRect TORVOVirtualListViewViewInfo::ContentRect(TORVOVirtualLVItem* AItem)
{
    TRect r = AItem->Rect;
    r.Top += GroupBandRect(AItem).Height();
    return r;
}

TRect TORVOVirtualListViewViewInfo::CheckBoxRect(TORVOVirtualLVItem* AItem)
{
    std::vector<TORVOVirtualListViewColumn*> order = FOwner->Columns()->DisplayOrder();
    if (!FOwner->CheckBoxes() || order.empty())
        return {};
    const TRect content = ContentRect(AItem);
    const Integer left = order.front()->HeaderRect.Left + 4;
    const Integer top = content.Top + (content.Height() - ListViewCheckSize) / 2;
    return {left, top, left + ListViewCheckSize, top + ListViewCheckSize};
}

// Left and right come from the column's header cell and top and bottom from the row's content, so
// both must stem from the same layout. Empty for a null column or a row that is not laid out.
TRect TORVOVirtualListViewViewInfo::GetCellRect(Integer ARow, TORVOVirtualListViewColumn* AColumn)
{
    const TRect row = GetItemRect(ARow);
    if (IsEmptyRect(row) || !AColumn)
        return {};
    const TRect content = ContentRect(FOwner->GetItem(ARow));
    return {AColumn->HeaderRect.Left, content.Top, AColumn->HeaderRect.Right, content.Bottom};
}

// Works out which rows show and how far the list can scroll. The result is kept until
// LayoutChanged invalidates it, so whatever changes heights, the count or the top index has to
// call that first.
const TORVOVirtualListViewVisibleRange& TORVOVirtualListViewViewInfo::CalculateVisibleRange()
{
    if (FRangeValid)
        return FRange;
    const Integer count = FOwner->ItemCount();
    const Integer areaHeight = GetItemsAreaRect().Height();
    Integer visible = 0;
    Integer h = areaHeight;
    // Counts a row that is cut off at the bottom as visible: an area of 105 with rows of 10 gives
    // 11.
    for (Integer i = FOwner->TopIndex(); i < count && h > 0; ++i) {
        h -= GetRowHeight(i);
        ++visible;
    }
    // Walks back from the last row as long as rows fit completely, which gives the highest top
    // index that still shows the end of the list. With 100 rows of 10 in an area of 105 ten rows
    // fit, so it is 90.
    Integer largestTop = count;
    h = areaHeight;
    while (largestTop > 0 && h - GetRowHeight(largestTop - 1) >= 0) {
        h -= GetRowHeight(largestTop - 1);
        --largestTop;
    }
    FRange.VisibleCount = visible;
    FRange.LargestTop = largestTop;
    FRange.TopIndex = FOwner->TopIndex();
    FRange.LastVisible = std::min(FOwner->TopIndex() + visible - 1, count - 1);
    FRange.LastOfLargestTop = largestTop + visible - 1;
    FRangeValid = true;
    return FRange;
}

namespace {
// The number of rows per scroll bar step. Thumb messages carry the position in 16 bits, so long
// lists are scaled down: 100000 rows give 3 + 1 = 4, and the range ends near 25000. Short lists
// give 1.
Integer ScrollScale(Integer ACount) { return Integer(std::nearbyint(double(ACount) / 32767.0)) + 1; }
} // namespace

// Positions count in steps of ListViewHorzUnit, and HorzScroll multiplies by the same unit. With
// automatic widths the columns share the client width, so the range is 0.
SCROLLINFO TORVOVirtualListViewViewInfo::GetHorzScrollInfo()
{
    SCROLLINFO info;
    info.nMax = FOwner->ColumnOptions()->AutoWidth() ? 0 : FColumns->TotalWidth / ListViewHorzUnit;
    info.nPage = UINT(std::max(0, FOwner->ClientWidth() / ListViewHorzUnit));
    info.nPos = HorzOffset / ListViewHorzUnit;
    return info;
}

SCROLLINFO TORVOVirtualListViewViewInfo::GetVertScrollInfo()
{
    const TORVOVirtualListViewVisibleRange& range = CalculateVisibleRange();
    const Integer k = ScrollScale(FOwner->ItemCount());
    SCROLLINFO info;
    // With LargestTop 90 and 11 visible rows the maximum is 100 and the page 11. Windows lets the
    // thumb go to 100 - 11 + 1 = 90, which is LargestTop again.
    info.nMax = (range.LargestTop + range.VisibleCount - 1) / k;
    info.nPage = UINT(std::max(0, range.VisibleCount / k));
    info.nPos = FOwner->TopIndex() / k;
    return info;
}

void TORVOVirtualListViewViewInfo::HorzScroll(TMessage& Message)
{
    const Integer most = std::max(0, FColumns->TotalWidth - FOwner->ClientWidth());
    // A line and a page both move by one unit. Other codes, such as the end of scrolling, return
    // before anything is repainted.
    switch (LOWORD(Message.WParam)) {
    case SB_LINERIGHT:
    case SB_PAGERIGHT: HorzOffset = std::min(HorzOffset + ListViewHorzUnit, most); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: HorzOffset = Integer(HIWORD(Message.WParam)) * ListViewHorzUnit; break;
    case SB_LINELEFT:
    case SB_PAGELEFT: HorzOffset = std::max(HorzOffset - ListViewHorzUnit, 0); break;
    default: return;
    }
    // The columns have moved under a mouse that stayed still, so the hot cell is looked up again.
    UpdateHotTrackAtCursor();
    FOwner->UpdateScrollBars();
    FOwner->Invalidate();
}

// Recounts the checked items for the header's check box. An empty list counts as all checked,
// since 0 equals 0.
void TORVOVirtualListViewViewInfo::UpdateAllChecked()
{
    Integer checked = 0;
    for (Integer i = 0; i < FOwner->ItemCount(); ++i)
        checked += FOwner->GetItem(i)->Checked();
    AllChecked = checked == FOwner->ItemCount();
}

// --- Sorting -----------------------------------------------------------------

TORVOVirtualListViewSortHelper::TORVOVirtualListViewSortHelper(TORVOVirtualCustomListView* AListView,
                                                               Integer AColumn, bool AAscending)
    : FListView(AListView), FColumn(AColumn), FAscending(AAscending)
{
    FHasColumn = AColumn >= 0 && AColumn < AListView->Columns()->Count();
    if (FHasColumn)
        FType = AListView->Columns()->Items(AColumn)->SortType();
}

// Orders by group before anything else: items without a group first, then by the code units of the
// group names. The sort direction has no influence here, so groups keep their order when a column
// is sorted descending.
Integer TORVOVirtualListViewSortHelper::CompareGroups(TORVOVirtualLVItem* A, TORVOVirtualLVItem* B)
{
    TORVOVirtualListViewGroupInfo* ga = A->Group();
    TORVOVirtualListViewGroupInfo* gb = B->Group();
    if (ga == gb)
        return 0;
    if (!ga)
        return -1;
    if (!gb)
        return 1;
    const int c = ga->Name.compare(gb->Name);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Reads a leading number and stops at the first other character: " -12 px" gives -12, and a text
// without digits gives 0. Unlike WideStrToIntDef it does not reject what follows the digits.
Integer TORVOVirtualListViewSortHelper::TextToInteger(const UnicodeString& AText)
{
    size_t i = 0;
    while (i < AText.size() && (AText[i] == u' ' || AText[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < AText.size() && (AText[i] == u'-' || AText[i] == u'+'))
        negative = AText[i++] == u'-';
    Int64 value = 0;
    // The value is held at 2^31 after each digit, so a long run of digits cannot overflow the 64
    // bits. The clamp below turns that into the largest Integer, or with a minus sign exactly the
    // smallest.
    for (; i < AText.size() && AText[i] >= u'0' && AText[i] <= u'9'; ++i)
        value = std::min<Int64>(value * 10 + (AText[i] - u'0'), Int64(1) << 31);
    value = negative ? -value : value;
    return Integer(std::clamp<Int64>(value, INT32_MIN, INT32_MAX));
}

Integer TORVOVirtualListViewSortHelper::CompareAt(TORVOVirtualLVItem** AItems, Integer I, Integer J) const
{
    const Integer groups = CompareGroups(AItems[I], AItems[J]);
    if (groups != 0 || !FHasColumn)
        return groups;
    // Compared rather than subtracted, as the difference of two extreme values would not fit an
    // Integer.
    const int c = FType == vlstInteger ? (FNumbers[size_t(I)] > FNumbers[size_t(J)]) - (FNumbers[size_t(I)] < FNumbers[size_t(J)])
                                       : FTexts[size_t(I)].compare(FTexts[size_t(J)]);
    const Integer result = c < 0 ? -1 : c > 0 ? 1 : 0;
    return FAscending ? result : -result;
}

// Sorts the item list in place. Without a valid column it still runs when there are groups,
// ordering by group alone. Row numbers change, so a caller that needs a certain item afterwards
// has to keep its pointer.
void TORVOVirtualListViewSortHelper::Sort()
{
    if (FListView->ItemCount() == 0 || !(FHasColumn || FListView->Groups().Count() > 0))
        return;
    // Disabling the window can take the keyboard focus from it, so the focus is remembered and
    // given back at the end.
    HWND focus = GetFocus();
    const bool wasEnabled = FListView->Enabled();
    FListView->SetEnabled(false);
    FListView->BeginUpdate();
    const TCursor oldCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    // Undoes the preparations in both the normal and the failing case; without it an exception
    // would leave the control disabled and locked. EndUpdate comes before the final layout because
    // the scroll bars are not updated while the view is locked.
    auto restore = [&] {
        Screen->SetCursor(oldCursor);
        FListView->SetEnabled(wasEnabled);
        FListView->EndUpdate();
        FListView->CalculateLayout();
        FListView->LayoutChanged();
        FListView->Invalidate();
        if (focus && IsWindow(focus))
            ::SetFocus(focus);
    };
    try {
        auto** list = reinterpret_cast<TORVOVirtualLVItem**>(FListView->Items().List());
        const Integer count = FListView->ItemCount();
        // The keys are computed once per item, since a sort compares each item many times and
        // converting the text each time would be slow.
        if (FHasColumn && FType == vlstInteger) {
            FNumbers.resize(size_t(count));
            for (Integer i = 0; i < count; ++i)
                FNumbers[size_t(i)] = TextToInteger(list[i]->GetText(FColumn));
        } else if (FHasColumn) {
            FTexts.resize(size_t(count));
            for (Integer i = 0; i < count; ++i)
                FTexts[size_t(i)] = LocaleSortKey(list[i]->GetText(FColumn), false);
        }
        auto compareAt = [&](Integer i, Integer j) { return CompareAt(list, i, j); };
        // Swaps the keys along with the items. The key array not in use is empty and must not be
        // indexed.
        auto exchange = [&](Integer i, Integer j) {
            std::swap(list[i], list[j]);
            if (!FNumbers.empty())
                std::swap(FNumbers[size_t(i)], FNumbers[size_t(j)]);
            if (!FTexts.empty())
                std::swap(FTexts[size_t(i)], FTexts[size_t(j)]);
        };
        detail::QuickSort(0, FListView->ItemCount() - 1, compareAt, exchange);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// --- The control -------------------------------------------------------------

TORVOVirtualCustomListView::TORVOVirtualCustomListView(TComponent* AOwner)
    : TDrelvoContainer(AOwner),
      FColumnOptions(std::make_unique<TORVOVirtualListViewColumnsOptions>(this)),
      FColumns(std::make_unique<TORVOVirtualListViewColumns>(this)),
      FEditOptions(std::make_unique<TORVOVirtualListViewEditOptions>(this)),
      FGroupOptions(std::make_unique<TORVOVirtualListViewGroupOptions>(this)),
      FSelectionOptions(std::make_unique<TORVOVirtualListViewSelectionOptions>(this)),
      FViewStyle(std::make_unique<TORVOVirtualListViewViewStyle>()),
      FNavigate(std::make_unique<TORVOVirtualListViewNavigateBehavior>(this)), FItemClass(&NewListItem)
{
    FInLayout = true; // nothing lays out before the layout engine exists
    FViewInfo = std::make_unique<TORVOVirtualListViewViewInfo>(this);
    FInLayout = false;
    SetTabStop(true);
    SetDoubleBuffered(true);
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse, csDoubleClicks, csClickEvents});
    SetBounds(0, 0, 200, 150);
}

TORVOVirtualCustomListView::~TORVOVirtualCustomListView() = default;

void TORVOVirtualCustomListView::BeforeDestruction()
{
    // Set before anything else: Clear and EndUpdate below would otherwise update scroll bars and
    // raise selection events on a control that is going away.
    FDestroying = true;
    // The editor closes before Clear frees the items it may be working on. OnDelete is still
    // raised for each item, and OnClear after them.
    FEditOptions->CloseEditor();
    Clear();
    if (FColumnChooser)
        FreeAndNil(FColumnChooser);
    TDrelvoContainer::BeforeDestruction();
}

void TORVOVirtualCustomListView::Loaded()
{
    TDrelvoContainer::Loaded();
    // OnCreated runs first, so it can still assign OnGetClass. Items it inserts itself are made by
    // the factory set at that time.
    if (OnCreated)
        OnCreated(this);
    if (OnGetClass)
        OnGetClass(this, FItemClass);
}

void TORVOVirtualCustomListView::CreateParams(TCreateParams& Params)
{
    TDrelvoContainer::CreateParams(Params);
    Params.Style |= WS_HSCROLL | WS_VSCROLL;
}

// Drops a pointer to an image list that is being destroyed, so that no later layout or paint uses
// it.
void TORVOVirtualCustomListView::Notification(TComponent* AComponent, TOperation Operation)
{
    TDrelvoContainer::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FImageList)
            FImageList = nullptr;
        if (AComponent == FColumnOptions->Images())
            FColumnOptions->SetImages(nullptr);
    }
}

void TORVOVirtualCustomListView::SetCheckBoxes(bool AValue)
{
    FCheckBoxes = AValue;
    CalculateLayout();
    Invalidate();
}

void TORVOVirtualCustomListView::SetImageList(TCustomImageList* AValue)
{
    // Cancels the old list's notice before taking the new one. Assigning the same list again ends
    // with the notice in place.
    if (FImageList)
        FImageList->RemoveFreeNotification(this);
    FImageList = AValue;
    if (FImageList)
        FImageList->FreeNotification(this);
    CalculateLayout();
    Invalidate();
}

void TORVOVirtualCustomListView::SetItemHeight(Integer AValue)
{
    // At least 16. MakeVisible divides by this height, so it must not become 0.
    FItemHeight = std::max(16, AValue);
    CalculateLayout();
    UpdateScrollBars();
    Invalidate();
}

// Calls nest, and only the first one turns redrawing off. Each needs its EndUpdate, on failure
// paths too.
void TORVOVirtualCustomListView::BeginUpdate()
{
    if (FLockCount++ == 0 && HandleAllocated())
        SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

// Only the outermost call does the work, and a call without a BeginUpdate is ignored.
void TORVOVirtualCustomListView::EndUpdate()
{
    if (FLockCount == 0 || --FLockCount > 0)
        return;
    if (HandleAllocated()) {
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
        Invalidate();
    }
    if (FDestroying)
        return;
    FViewInfo->UpdateAllChecked();
    UpdateScrollBars();
    // Rows may have gone while the view was locked, so the top index is clamped again.
    // UpdateScrollBars has to run first, because it replaces the visible range that the limit
    // comes from.
    SetTopIndex(FTopIndex);
}

// Makes an item with the current factory and inserts it; an index out of range means the nearer
// end. Between BeginUpdate and EndUpdate the layout work is left out, which matters when many
// items are added.
TORVOVirtualLVItem* TORVOVirtualCustomListView::InsertItem(Integer AIndex)
{
    TORVOVirtualLVItem* item = FItemClass(this);
    FItems.Insert(std::clamp(AIndex, 0, ItemCount()), item);
    if (!Locked()) {
        FViewInfo->UpdateAllChecked();
        CalculateLayout();
        UpdateScrollBars();
        Invalidate();
    }
    return item;
}

TORVOVirtualLVItem* TORVOVirtualCustomListView::FindItem(const UnicodeString& AText) const
{
    const Integer index = IndexOfText(AText);
    return index >= 0 ? GetItem(index) : nullptr;
}

// Compares the first text without regard to case. The search runs from the end, so of several
// equal items the last one is found; -1 means none.
Integer TORVOVirtualCustomListView::IndexOfText(const UnicodeString& AText) const
{
    for (Integer i = ItemCount() - 1; i >= 0; --i) {
        TORVOVirtualLVItem* item = GetItem(i);
        if (item->TextCount() > 0 && AnsiCompareText(item->GetText(0), AText) == 0)
            return i;
    }
    return -1;
}

void TORVOVirtualCustomListView::DoDelete(TORVOVirtualLVItem* AItem)
{
    if (OnDelete)
        OnDelete(this, AItem);
}

// OnDelete runs while the item is still whole and in the list. The item leaves the list before it
// is freed, so the list never holds a dead pointer. Focus and layout are left to the caller.
void TORVOVirtualCustomListView::FreeItem(Integer AIndex)
{
    TORVOVirtualLVItem* item = GetItem(AIndex);
    DoDelete(item);
    FItems.Delete(AIndex);
    Free(item);
}

void TORVOVirtualCustomListView::DeleteItem(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= ItemCount())
        return;
    // Deleting the focused row clears the whole selection and leaves no row focused.
    if (AIndex == FFocusedIndex) {
        for (Integer i = 0; i < ItemCount(); ++i)
            GetItem(i)->SetSelected(false);
        FFocusedIndex = -1;
    }
    FreeItem(AIndex);
    FViewInfo->ItemDeleted();
    CalculateLayout();
    UpdateScrollBars();
    Invalidate();
}

void TORVOVirtualCustomListView::DeleteSelected()
{
    const Integer focused = FFocusedIndex;
    BeginUpdate();
    // Backwards, because each deletion moves the rows behind it.
    for (Integer i = ItemCount() - 1; i >= 0; --i)
        if (GetItem(i)->Selected())
            FreeItem(i);
    FFocusedIndex = -1;
    EndUpdate();
    // The focus stays at the same row number, or goes to the last row if there are fewer now: with
    // row 5 focused and 4 rows left it becomes 3. An empty list gives -1, no focus.
    SetItemIndex(std::min(focused, ItemCount() - 1));
    CalculateLayout();
    Invalidate();
}

// Deletes each item with its OnDelete, then raises OnClear and scrolls back to the origin. The
// offsets are reset before EndUpdate so that it computes the scroll bars for the empty list.
void TORVOVirtualCustomListView::Clear()
{
    const bool outerLock = Locked();
    BeginUpdate();
    FFocusedIndex = -1;
    for (Integer i = ItemCount() - 1; i >= 0; --i)
        FreeItem(i);
    if (OnClear)
        OnClear(this);
    FItems.Clear();
    FTopIndex = 0;
    FViewInfo->HorzOffset = 0;
    EndUpdate();
    if (FDestroying)
        return;
    // Selection events are raised only if the caller had not locked the view; one that is
    // refilling the list gets none for the moment in which it is empty.
    if (!outerLock)
        SelectionChanged();
    UpdateScrollBars();
    Invalidate();
}

void TORVOVirtualCustomListView::SelectAll()
{
    if (!HasFocusedItem() && ItemCount() > 0)
        FFocusedIndex = 0;
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->SetSelected(true);
    if (OnSelectItem)
        OnSelectItem(this, FocusedItem());
    Invalidate();
}

Integer TORVOVirtualCustomListView::SelectedCount() const
{
    Integer count = 0;
    for (Integer i = 0; i < ItemCount(); ++i)
        count += GetItem(i)->Selected();
    return count;
}

// Makes AValue the only selected row, while SetFocusedIndex leaves other selected rows alone. -1
// clears both selection and focus.
void TORVOVirtualCustomListView::SetItemIndex(Integer AValue)
{
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->SetSelected(false);
    FFocusedIndex = -2; // forgotten, so that setting the same row again selects it
    SetFocusedIndex(AValue);
}

void TORVOVirtualCustomListView::SetFocusedIndex(Integer AValue)
{
    if (AValue == FFocusedIndex)
        return;
    // Clamped to the rows there are, with -1 for none. In an empty list both limits are -1.
    FFocusedIndex = std::clamp(AValue, -1, ItemCount() - 1);
    MakeVisible(FFocusedIndex);
    if (TORVOVirtualLVItem* item = FocusedItem())
        item->SetSelected(true);
    SelectionChanged();
    Invalidate();
}

void TORVOVirtualCustomListView::SetFocusedColumn(Integer AValue)
{
    if (AValue == FFocusedColumn)
        return;
    FFocusedColumn = AValue;
    if (OnColumnIndexChanged)
        OnColumnIndexChanged(this);
    LayoutChanged();
    Invalidate();
}

void TORVOVirtualCustomListView::ExchangeItems(Integer A, Integer B)
{
    FItems.Exchange(A, B);
    CalculateLayout();
    Invalidate();
}

void TORVOVirtualCustomListView::Sort(Integer AColumnIndex, bool AAscending)
{
    FSortColumn = AColumnIndex;
    FSortAscending = AAscending;
    // Rows get new numbers, so the focused item is kept by pointer and looked up afterwards.
    // SetItemIndex then leaves it as the only selected one.
    TORVOVirtualLVItem* focused = FocusedItem();
    TORVOVirtualListViewSortHelper sorter(this, AColumnIndex, AAscending);
    sorter.Sort();
    SetItemIndex(focused ? FItems.IndexOf(focused) : -1);
}

void TORVOVirtualCustomListView::ColumnClick(Integer AIndex)
{
    bool handled = false;
    if (OnColumnClick)
        OnColumnClick(this, AIndex, handled);
    if (handled || !SortAvailable)
        return;
    // A click on the column that is already sorted ascending turns it descending; any other click
    // sorts ascending. Repeated clicks therefore alternate.
    Sort(AIndex, !(AIndex == FSortColumn && FSortAscending));
}

void TORVOVirtualCustomListView::ResortIfNeeded()
{
    if (!FResortPending)
        return;
    // Cleared before sorting, since Sort asks for layouts itself and would otherwise come back
    // here with the request still pending.
    FResortPending = false;
    if (FSortColumn >= 0 || FGroups.Count() > 0) {
        TORVOVirtualListViewSortHelper sorter(this, FSortColumn, FSortAscending);
        sorter.Sort();
    }
}

// Finds or creates the group that OnGetItemGroupName names, ignoring case, so names that differ
// only in case share the group first created. Null when there is no handler or it returns false.
TORVOVirtualListViewGroupInfo* TORVOVirtualCustomListView::GetItemGroup(TORVOVirtualLVItem* AItem)
{
    UnicodeString name;
    if (!OnGetItemGroupName || !OnGetItemGroupName(this, AItem, name))
        return nullptr;
    for (Integer i = FGroups.Count() - 1; i >= 0; --i) {
        auto* group = static_cast<TORVOVirtualListViewGroupInfo*>(FGroups.Get(i));
        if (AnsiCompareText(group->Name, name) == 0)
            return group;
    }
    auto* group = New<TORVOVirtualListViewGroupInfo>();
    group->Name = name;
    FGroups.Add(group);
    return group;
}

void TORVOVirtualCustomListView::CheckChanged(TORVOVirtualLVItem*)
{
    // The handler runs before AllChecked is brought up to date. While the view is locked the
    // recount is left to EndUpdate, which spares a pass over the list for each item.
    if (OnCheck)
        OnCheck(this);
    if (!Locked())
        FViewInfo->UpdateAllChecked();
    Invalidate();
}

// Later choices win: the odd or even colour, then selection, then hot tracking, and
// OnGetItemBackground has the last word. An index without an item gets only the odd or even
// colour.
TColor TORVOVirtualCustomListView::GetItemColor(Integer AIndex)
{
    TColor color = AIndex % 2 ? FViewStyle->OddColor : FViewStyle->EvenColor;
    if (AIndex >= 0 && AIndex < ItemCount()) {
        if (GetItem(AIndex)->Selected())
            color = FViewStyle->SelColor;
        if (FViewStyle->HotTrackSelection && AIndex == FViewInfo->HotRow)
            color = FViewStyle->HotTrackSelectionColor;
        if (OnGetItemBackground)
            OnGetItemBackground(this, AIndex, color);
    }
    return color;
}

// An unknown column leaves AAlignment as the caller passed it, and OnGetStyle can change only the
// font style.
void TORVOVirtualCustomListView::GetCellStyle(Integer ARow, Integer AColumn, TAlignment& AAlignment,
                                              TFontStyles& AStyle)
{
    if (AColumn >= 0 && AColumn < FColumns->Count())
        AAlignment = FColumns->Items(AColumn)->TextAlign();
    if (OnGetStyle && ARow >= 0 && ARow < ItemCount())
        OnGetStyle(this, GetItem(ARow), AColumn, AStyle);
}

void TORVOVirtualCustomListView::DoMeasureItem(Integer AIndex, Integer& AHeight)
{
    if (OnMeasure)
        OnMeasure(this, AIndex, AHeight);
}

void TORVOVirtualCustomListView::DoGetCursor(Integer X, Integer Y, TCursor& ACursor, Integer AHitIndex)
{
    if (OnGetCursor)
        OnGetCursor(this, X, Y, AHitIndex, ACursor);
}

// Does not nest. The steps change groups and may sort, and both can ask for a layout again; such
// calls return at once and the running layout goes on.
void TORVOVirtualCustomListView::CalculateLayout()
{
    if (FInLayout)
        return;
    FInLayout = true;
    try {
        FViewInfo->CalculateColumns();
        FViewInfo->CalculateGroups();
        FViewInfo->CalculateItems();
    } catch (...) {
        // The flag has to be cleared on failure too, or no later layout would run.
        FInLayout = false;
        throw;
    }
    FInLayout = false;
}

void TORVOVirtualCustomListView::UpdateScrollBars()
{
    if (FDestroying || Locked() || ComponentState().Contains(csLoading))
        return;
    // Drops the old visible range before the layout and the scroll values are computed. The second
    // call after them tells OnLayoutChanged about the finished state.
    LayoutChanged();
    CalculateLayout();
    FScrollInfo[0] = FViewInfo->GetHorzScrollInfo();
    FScrollInfo[1] = FViewInfo->GetVertScrollInfo();
    LayoutChanged();
}

void TORVOVirtualCustomListView::RecreateViewInfo()
{
    FViewInfo = std::make_unique<TORVOVirtualListViewViewInfo>(this);
    FViewInfo->UpdateAllChecked();
    UpdateScrollBars();
    Invalidate();
}

void TORVOVirtualCustomListView::LayoutChanged()
{
    // An open editor sits at a cell position that may no longer be right, so it closes at each
    // layout change.
    FEditOptions->CloseEditor();
    FViewInfo->InvalidateVisibleRange();
    if (!FDestroying && OnLayoutChanged)
        OnLayoutChanged(this);
}

void TORVOVirtualCustomListView::SelectionChanged()
{
    LayoutChanged();
    if (OnSelectItem)
        OnSelectItem(this, FocusedItem());
}

void TORVOVirtualCustomListView::TopIndexChanged()
{
    LayoutChanged();
    if (OnTopIndex)
        OnTopIndex(this, FTopIndex);
}

void TORVOVirtualCustomListView::SetTopIndex(Integer AValue)
{
    // The highest top index is LargestTop, so callers may pass values out of range, as VertScroll
    // does with the item count for SB_BOTTOM.
    AValue = std::clamp(AValue, 0, std::max(0, FViewInfo->CalculateVisibleRange().LargestTop));
    if (AValue == FTopIndex)
        return;
    FTopIndex = AValue;
    // TopIndexChanged invalidates the visible range, which depends on the top index, before
    // UpdateScrollBars computes it anew.
    TopIndexChanged();
    UpdateScrollBars();
    Invalidate();
}

// Does nothing if the row is in view already, otherwise scrolls it to about the middle: with a
// client height of 200 and rows of 20, row 50 gets top index 50 - 5 = 45. It counts with the
// default row height, not with measured heights.
void TORVOVirtualCustomListView::MakeVisible(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= ItemCount())
        return;
    const Integer rows = ClientHeight() / FItemHeight;
    if (AIndex < FTopIndex || AIndex >= FTopIndex + rows)
        SetTopIndex(AIndex - ClientHeight() / (2 * FItemHeight));
}

void TORVOVirtualCustomListView::SetFocus()
{
    if (HandleAllocated() && Visible() && !FDestroying)
        TDrelvoContainer::SetFocus();
}

TRect TORVOVirtualCustomListView::GetBorderWidths()
{
    return FViewStyle->ShowBorders ? TRect{2, 2, 2, 2} : TRect{};
}

// Turns scroll bar commands into a new top index, with SetTopIndex applying the limits. A page is
// the number of visible rows.
void TORVOVirtualCustomListView::VertScroll(TMessage& Message)
{
    const Integer k = ScrollScale(ItemCount());
    const Integer page = FViewInfo->CalculateVisibleRange().VisibleCount;
    Integer top = FTopIndex;
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = ItemCount(); break;
    case SB_THUMBPOSITION:
    // Reverses the division in GetVertScrollInfo, so both must use the same scale: with 100000
    // rows it is 4, and thumb position 6250 means row 25000.
    case SB_THUMBTRACK: top = k * Integer(HIWORD(Message.WParam)); break;
    default: return;
    }
    SetTopIndex(top);
    FViewInfo->UpdateHotTrackAtCursor();
}

void TORVOVirtualCustomListView::Paint() { FViewInfo->Paint(Canvas()); }

} // namespace v2
