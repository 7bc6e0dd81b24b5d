// The list view's painters, non-client frame and truncated-text hint.
#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/WindowTree.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

// Paints the list view and shows a hint for text too wide for its column. Paint draws the header,
// lays out and draws the rows from TopIndex down, fills the rest with empty stripes, and finishes
// with the vertical lines and the column drag overlay. The steps share one device context whose
// clip region carries over, so the drawing order decides what covers what. For the hint, CheckHint
// measures the text under the pointer and sets cell and text, after which Show opens the window
// and a timer closes it.
IMPLEMENT_CLASS(TORVOVirtualListViewColumnsPainter)
IMPLEMENT_CLASS(TORVOVirtualPainter)
IMPLEMENT_CLASS(TORVOVirtualListViewHintControl)
IMPLEMENT_CLASS(TORVOVirtualListViewHint)

namespace {
UINT TextFlags(TAlignment AAlignment)
{
    const UINT align = AAlignment == taRightJustify ? DT_RIGHT : AAlignment == taCenter ? DT_CENTER : DT_LEFT;
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX prints an ampersand as it is,
    // and text that is too long ends in an ellipsis.
    return DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align;
}

void VLine(HDC DC, Integer X, Integer Top, Integer Bottom, TColor AColor)
{
    FillRectWithColor(DC, {X, Top, X + 1, Bottom}, AColor);
}

void PrepareListCanvas(TORVOVirtualCustomListView* AView, TCanvas* ACanvas)
{
    // Assign replaces the whole font, so callers make their own colour and style changes after
    // this call. The clear brush lets text be drawn without a filled box behind it.
    ACanvas->Font()->Assign(AView->Font());
    ACanvas->Font()->SetColor(AView->GetTheme()->GetLabelTextColor(AView->Font()->Color(), AView->Enabled()));
    ACanvas->Brush()->SetStyle(bsClear);
}
} // namespace

std::unique_ptr<TBitmap> NewBitmap32(Integer AWidth, Integer AHeight)
{
    auto bitmap = std::make_unique<TBitmap>();
    // PixelAt relies on this format, as it reads one 32-bit value per pixel.
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(AWidth, AHeight);
    return bitmap;
}

std::uint32_t& PixelAt(TBitmap* ABitmap, Integer X, Integer Y)
{
    // No bounds are checked: X and Y must lie inside the bitmap, and the bitmap must be 32-bit.
    return static_cast<std::uint32_t*>(ABitmap->ScanLine(Y))[X];
}

// --- Layout engine painting ----------------------------------------------------

void TORVOVirtualListViewViewInfo::Paint(TCanvas* ACanvas)
{
    if (!FOwner->ColumnOptions()->HideColumn())
        FHeaderPainter->DrawHeader(ACanvas, FColumns.get());
    const TRect area = GetItemsAreaRect();
    Integer top = area.Top;
    // Continues past the last item until the area is filled. With the area ending at 200 and three
    // 20-pixel rows ending at 80, seven stripes follow, the last starting at 200. Row heights must
    // be positive or the loop would not end.
    for (Integer row = FOwner->TopIndex(); top <= area.Bottom; ++row) {
        if (row < FOwner->ItemCount()) {
            TORVOVirtualLVItem* item = FOwner->GetItem(row);
            const Integer height = GetRowHeight(row);
            // Stored before the calls below ask for parts of this item. The row is shifted by the
            // scroll offset and at least as wide as the columns: with the area from 0 to 300, 500
            // pixels of columns and an offset of 50, it runs from -50 to 450.
            item->Rect = {area.Left - HorzOffset, top,
                          area.Left - HorzOffset + std::max(area.Width(), FColumns->TotalWidth), top + height};
            FPainter->DrawGroupHeader(ACanvas, GroupBandRect(item), item->Group());
            const TRect content = ContentRect(item);
            FPainter->DrawRowBackground(ACanvas, content, row);
            FPainter->DrawRow(ACanvas, content, row);
            FPainter->DrawRowLines(ACanvas, content, row);
            top += height;
        } else {
            const TRect stripe{area.Left, top, area.Right, top + GetDefaultRowHeight()};
            FPainter->DrawRowBackground(ACanvas, stripe, row);
            FPainter->DrawRowLines(ACanvas, stripe, row);
            top = stripe.Bottom;
        }
    }
    // The lines come after the rows so that the row backgrounds cannot cover them, and the overlay
    // comes last to lie above both.
    FPainter->DrawVertLines(ACanvas);
    FDragHelper->DrawOverlay(ACanvas);
}

// --- Header painter --------------------------------------------------------------

TColor TORVOVirtualListViewColumnsPainter::GetTextColor() { return FOwner->GetTheme()->GetTextColor(14, mbsNormal); }

bool TORVOVirtualListViewColumnsPainter::GetSortIndicator(TORVOVirtualListViewColumn* AColumn, bool& AAscending,
                                                          TMyButtonState& AState)
{
    // On false the two output parameters keep the caller's values.
    if (!FOwner->SortAvailable || AColumn->Index() != FOwner->SortColumn())
        return false;
    AAscending = FOwner->SortAscending();
    AState = mbsHot;
    return true;
}

void TORVOVirtualListViewColumnsPainter::DrawHeader(TCanvas* ACanvas, TORVOVirtualListViewColumnsViewInfo* AInfo)
{
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    FillRectWithColor(dc, AInfo->HeaderRect, FOwner->ViewStyle()->OddColor);
    for (TORVOVirtualListViewColumn* column : FOwner->Columns()->DisplayOrder()) {
        if (!column->Visible())
            continue;
        DrawHeaderCell(ACanvas, column->HeaderRect, column);
        // Cutting out each finished cell keeps later columns from painting over it and limits the
        // panel below to the part of the header without columns. RestoreDC then undoes the cuts
        // before the rows are drawn.
        ExcludeClipRectR(dc, column->HeaderRect);
    }
    FOwner->GetTheme()->DrawBorderedPanel(ACanvas, AInfo->HeaderRect, TMyBorders{mBottom});
    RestoreDC(dc, saved);
}

void TORVOVirtualListViewColumnsPainter::DrawHeaderCell(TCanvas* ACanvas, const TRect& R,
                                                        TORVOVirtualListViewColumn* AColumn)
{
    PrepareListCanvas(FOwner, ACanvas);
    ACanvas->Font()->SetColor(GetTextColor());
    FOwner->GetTheme()->DrawBorderedPanel(ACanvas, R, TMyBorders{mRight, mBottom});
    TRect content = R;
    content = RectInflate(content, -2, -2);
    DrawHeaderCellContent(ACanvas, content, AColumn->Index(), AColumn->Position(), AColumn);
}

void TORVOVirtualListViewColumnsPainter::DrawHeaderCellContent(TCanvas* ACanvas, const TRect& R, Integer,
                                                               Integer, TORVOVirtualListViewColumn* AColumn)
{
    // The check box, sort glyph and image each take their space from this rectangle, and the
    // caption gets what remains, so the order of these steps sets the layout.
    TRect content = R;
    std::vector<TORVOVirtualListViewColumn*> order = FOwner->Columns()->DisplayOrder();
    if (!order.empty() && order.front() == AColumn && FOwner->ColumnOptions()->ShowCheckBoxAtColumn()) {
        const TRect& box = FOwner->ViewInfo()->Columns()->CheckAllRect;
        FOwner->GetTheme()->DrawCheck(ACanvas, box, 0, FOwner->ViewInfo()->AllChecked,
                                      FOwner->Enabled() ? mbsNormal : mbsDisabled);
        content.Left = box.Right + 2;
    }
    bool ascending = true;
    TMyButtonState state = mbsNormal;
    if (GetSortIndicator(AColumn, ascending, state)) {
        // The glyph is drawn at the reduced right edge: with an edge at 100 and a 9-pixel arrow it
        // starts at 91, where the space for the caption ends.
        content.Right -= FOwner->GetTheme()->GetSortArrowSize().cx;
        FOwner->GetTheme()->DrawSortGlyph(ACanvas, content.Right, state, ascending, content.Top);
    }
    DrawHeaderImage(ACanvas, content, AColumn);
    DrawHeaderText(ACanvas, content, AColumn);
}

void TORVOVirtualListViewColumnsPainter::DrawHeaderImage(TCanvas* ACanvas, TRect& R,
                                                         TORVOVirtualListViewColumn* AColumn)
{
    TCustomImageList* images = FOwner->ColumnOptions()->Images();
    if (AColumn->ImageIndex() < 0 || !images)
        return;
    // Shrinks the caller's rectangle by the image. In the toolbar style the image is centred at
    // the top and the caption goes below it; otherwise it stands at the left with the caption
    // beside it.
    if (FOwner->ColumnOptions()->ToolBarStyle()) {
        images->Draw(ACanvas, R.Left + (R.Width() - images->Width()) / 2, R.Top, AColumn->ImageIndex());
        R.Top += images->Height();
    } else {
        images->Draw(ACanvas, R.Left, R.Top + (R.Height() - images->Height()) / 2, AColumn->ImageIndex());
        R.Left += images->Width();
    }
}

void TORVOVirtualListViewColumnsPainter::DrawHeaderText(TCanvas* ACanvas, const TRect& R,
                                                        TORVOVirtualListViewColumn* AColumn)
{
    // The earlier parts may have used up all the space in a narrow column.
    if (IsEmptyRect(R))
        return;
    const TAlignment alignment = FOwner->ColumnOptions()->ToolBarStyle() ? taCenter : AColumn->TextAlign();
    if (!AColumn->RotateText()) {
        WideDrawText(ACanvas->Handle(), AColumn->Caption(), R, TextFlags(alignment));
        return;
    }
    // Read top to bottom: the text is drawn level into the background turned
    // a quarter counter-clockwise, which is then turned back.
    const Integer w = R.Width(), h = R.Height();
    std::unique_ptr<TBitmap> under = NewBitmap32(w, h);
    std::unique_ptr<TBitmap> turned = NewBitmap32(h, w);
    BitBlt(under->Canvas()->Handle(), 0, 0, w, h, ACanvas->Handle(), R.Left, R.Top, SRCCOPY);
    // Pixel (x, y) goes to (y, w - 1 - x). With a width of 20 the top right pixel (19, 0) lands at
    // (0, 0) and the top left one at (0, 19).
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            PixelAt(turned.get(), y, w - 1 - x) = PixelAt(under.get(), x, y);
    TCanvas* canvas = turned->Canvas();
    // The new bitmap's canvas has its own font and brush, so both are copied. The style is set
    // after the colour because assigning a colour turns a clear brush solid, which would wipe out
    // the background.
    canvas->Font()->Assign(ACanvas->Font());
    canvas->Brush()->SetColor(ACanvas->Brush()->Color());
    canvas->Brush()->SetStyle(ACanvas->Brush()->Style());
    WideDrawText(canvas->Handle(), AColumn->Caption(), {0, 0, h, w}, TextFlags(alignment));
    // Uses the same mapping with source and target exchanged, which turns the picture back.
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            PixelAt(under.get(), x, y) = PixelAt(turned.get(), y, w - 1 - x);
    BitBlt(ACanvas->Handle(), R.Left, R.Top, w, h, under->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// --- Row painter -----------------------------------------------------------------

void TORVOVirtualPainter::DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AChecked)
{
    FOwner->GetTheme()->DrawCheck(ACanvas, R, 0, AChecked, FOwner->Enabled() ? mbsNormal : mbsDisabled);
}

void TORVOVirtualPainter::DrawRowBackground(TCanvas* ACanvas, const TRect& R, Integer ARow)
{
    // Paint calls this for stripes below the last item too, so the row number may lie beyond the
    // item count.
    FillRectWithColor(ACanvas->Handle(), R, FOwner->GetItemColor(ARow));
    if (FOwner->SelectionOptions()->Focus() == lvsfRow && ARow == FOwner->ItemIndex() && ARow >= 0)
        DrawDottedFrame(ACanvas->Handle(), {R.Left, R.Top, R.Right, R.Bottom - 1}, ACanvas->Font()->Color());
}

void TORVOVirtualPainter::DrawRow(TCanvas* ACanvas, const TRect& R, Integer ARow)
{
    TORVOVirtualLVItem* item = FOwner->GetItem(ARow);
    TRect r = R;
    // A handler may draw the line itself and empty the rectangle to skip the normal drawing. If it
    // just changes the top or bottom, the cells follow.
    if (FOwner->OnDrawLine) {
        FOwner->OnDrawLine(ACanvas, r, ARow, item);
        if (IsEmptyRect(r))
            return;
    }
    PrepareListCanvas(FOwner, ACanvas);
    HDC dc = ACanvas->Handle();
    bool first = true;
    for (TORVOVirtualListViewColumn* column : FOwner->Columns()->DisplayOrder()) {
        if (!column->Visible())
            continue;
        // The horizontal extent comes from the header cell, so rows stay aligned with the header
        // through scrolling, resizing and reordering.
        const TRect cell{column->HeaderRect.Left, r.Top, column->HeaderRect.Right, r.Bottom};
        if (FOwner->OnDrawCellBackground)
            FOwner->OnDrawCellBackground(FOwner, cell, ARow, column->Index());
        if (FOwner->SelectionOptions()->Focus() == lvsfCell && ARow == FOwner->ItemIndex() &&
            column->Index() == FOwner->FocusedColumn()) {
            TRect frame = cell;
            frame = RectInflate(frame, -1, -1);
            DrawDottedFrame(dc, frame, ACanvas->Font()->Color());
        }
        // The first visible column also holds the check box and image. The offsets here have to
        // agree with GetCellMargins(true), which keeps the text clear of them.
        if (first) {
            Integer left = cell.Left + 4;
            if (FOwner->CheckBoxes()) {
                const Integer top = R.Top + (R.Height() - ListViewCheckSize) / 2;
                DrawCheckBox(ACanvas, {left, top, left + ListViewCheckSize, top + ListViewCheckSize}, item->Checked());
                left += ListViewCheckSize + 4;
            }
            if (TCustomImageList* images = FOwner->ImageList())
                images->Draw(ACanvas, left, R.Top + (R.Height() - images->Height()) / 2, item->ImageIndex);
        }
        const TRect margins = FOwner->ViewInfo()->GetCellMargins(first);
        DrawCellText(ACanvas, ARow, item, column,
                     {cell.Left + margins.Left, cell.Top, cell.Right - margins.Right, cell.Bottom});
        // Protects a finished fixed cell from the scrolled columns drawn after it. This works as
        // long as fixed columns come first in the display order.
        if (column->FixedBand)
            ExcludeClipRectR(dc, cell);
        first = false;
    }
}

void TORVOVirtualPainter::DrawCellText(TCanvas* ACanvas, Integer ARow, TORVOVirtualLVItem* AItem,
                                       TORVOVirtualListViewColumn* AColumn, const TRect& R)
{
    TAlignment alignment = AColumn->TextAlign();
    TFontStyles style = FOwner->Font()->Style();
    // Starts from the column's alignment and the list's font style, which the view may replace for
    // this cell. The style is set anew for each cell, so bold text in one does not carry over to
    // the next.
    FOwner->GetCellStyle(ARow, AColumn->Index(), alignment, style);
    ACanvas->Font()->SetStyle(style);
    // A handler returning true has drawn the cell, and the normal text is left out.
    if (FOwner->OnDrawCell && FOwner->OnDrawCell(FOwner, R, ARow, AColumn->Index()))
        return;
    WideDrawText(ACanvas->Handle(), AItem->GetText(AColumn->Index()), R, TextFlags(alignment));
}

void TORVOVirtualPainter::DrawRowLines(TCanvas* ACanvas, const TRect& R, Integer)
{
    if (FOwner->ViewStyle()->HorzLines())
        FillRectWithColor(ACanvas->Handle(), {R.Left, R.Bottom - 1, R.Right, R.Bottom}, FOwner->ViewStyle()->CellColor);
}

void TORVOVirtualPainter::DrawVertLines(TCanvas* ACanvas)
{
    std::vector<TORVOVirtualListViewColumn*> order = FOwner->Columns()->DisplayOrder();
    if (!FOwner->ViewStyle()->VertLines() || order.empty())
        return;
    HDC dc = ACanvas->Handle();
    const TRect area = FOwner->ViewInfo()->GetItemsAreaRect();
    const TColor cell = FOwner->ViewStyle()->CellColor;
    if (FOwner->ColumnOptions()->FixedBandMode()) {
        // The rows left their fixed cells outside the clip region, which would hide the lines of
        // those columns.
        SelectClipRgn(dc, 0);
        for (TORVOVirtualListViewColumn* column : order)
            if (column->Visible() && column->FixedBand) {
                VLine(dc, column->HeaderRect.Right - 1, area.Top, area.Bottom, FOwner->GetTheme()->GetColor(2));
                // Blocks the strip of a fixed column, so the lines of columns scrolled beneath it
                // do not show through.
                ExcludeClipRectR(dc, {column->HeaderRect.Left, area.Top, column->HeaderRect.Right, area.Bottom});
            }
    }
    for (TORVOVirtualListViewColumn* column : order)
        if (column->Visible() && !column->FixedBand)
            VLine(dc, column->HeaderRect.Right - 1, area.Top, area.Bottom, cell);
}

void TORVOVirtualPainter::DrawGroupHeader(TCanvas* ACanvas, const TRect& R, TORVOVirtualListViewGroupInfo* AGroup)
{
    if (!AGroup || IsEmptyRect(R))
        return;
    HDC dc = ACanvas->Handle();
    TORVOVirtualListViewGroupOptions* options = FOwner->GroupOptions();
    FillRectWithColor(dc, R, options->HeaderBkColor);
    PrepareListCanvas(FOwner, ACanvas);
    // Has to follow PrepareListCanvas, which resets the font.
    ACanvas->Font()->SetStyle(options->HeaderFontStyle);
    WideDrawText(dc, AGroup->Name, {R.Left + 4, R.Top + 1, R.Right - 4, R.Bottom - 1},
                 TextFlags(options->HeaderTextAlignment));
    FillRectWithColor(dc, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, FOwner->ViewStyle()->CellColor);
    // Keeps what is drawn later with this clip region, such as the rows, off the band.
    ExcludeClipRectR(dc, R);
}

void TORVOVirtualPainter::DrawScrollCorner(HDC DC, const TRect& R)
{
    FillRectWithColor(DC, R, TColor(GetSysColor(COLOR_BTNFACE)));
}

void TORVOVirtualCustomListView::DrawBorder(HDC DC, const TRect& R)
{
    // The value 0x808080 selects the theme's border colour; any other value is used as it is.
    const TColor border = FViewStyle->BorderColor == TColor(0x808080) ? GetTheme()->GetColor(tcBorder)
                                                                      : FViewStyle->BorderColor;
    FrameRectSolid(DC, R, border);
    // The second frame makes the border two pixels thick, which is why the scroll corner in
    // DrawNonClient ends two pixels from the window edge.
    TRect inner = R;
    inner = RectInflate(inner, -1, -1);
    FrameRectSolid(DC, inner, FViewStyle->EvenColor);
}

void TORVOVirtualCustomListView::DrawNonClient()
{
    if (!FViewStyle->ShowBorders || !HandleAllocated())
        return;
    // A window device context starts at the window's corner and includes the frame, unlike a
    // client one. It has to be released at the end.
    HDC dc = GetWindowDC(Handle());
    const TRect r{0, 0, Width(), Height()};
    const SCROLLINFO& h = FScrollInfo[0];
    const SCROLLINFO& v = FScrollInfo[1];
    // The corner exists only when both scroll bars are needed. Positions 0 to 9 with a page of 10
    // fit exactly, as 9 is less than 10, and need no bar. The page tests rule out scroll data that
    // has not been filled in.
    if (h.nMax >= Integer(h.nPage) && v.nMax >= Integer(v.nPage) && h.nPage > 0 && v.nPage > 0) {
        const Integer side = GetSystemMetrics(SM_CXVSCROLL);
        FViewInfo->Painter()->DrawScrollCorner(dc, {r.Right - 2 - side, r.Bottom - 2 - side, r.Right - 2, r.Bottom - 2});
    }
    DrawBorder(dc, r);
    ReleaseDC(Handle(), dc);
}

// --- Hint ------------------------------------------------------------------------

void TORVOVirtualListViewHintControl::Dispatch(TMessage& Message)
{
    // Another application has come to the front, and a topmost hint would stay above it. Only the
    // window handle goes; the object remains until Hide frees it.
    if (Message.Msg == WM_ACTIVATEAPP && !Message.WParam)
        ReleaseHandle();
    TMyHintWindow::Dispatch(Message);
}

TORVOVirtualListViewHint::TORVOVirtualListViewHint(TORVOVirtualCustomListView* AOwner)
    : TORVOVirtualListViewCustomChild(AOwner), FTimer(New<TTimer>(nullptr))
{
    // Show starts the timer. It has no owner, so the destructor frees it after Hide has stopped
    // it.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(300);
    FTimer->SetOnTimer(TNotifyEvent(this, &TORVOVirtualListViewHint::TimerTick));
}

TORVOVirtualListViewHint::~TORVOVirtualListViewHint()
{
    Hide();
    Free(FTimer);
}

void TORVOVirtualListViewHint::SetText(const UnicodeString& AText)
{
    // A changed text makes the next Show place the hint again, even if the cell is the same.
    if (AText != FText)
        FShowPending = true;
    FText = AText;
}

void TORVOVirtualListViewHint::SetHoveredCell(Integer ARow, Integer AColumn)
{
    // Moves within one cell change nothing, so the hint stays still. A new cell records the
    // pointer position and removes the old window.
    if (ARow == FRow && AColumn == FColumn)
        return;
    FRow = ARow;
    FColumn = AColumn;
    FShowPending = true;
    FCursorPos = Mouse.CursorPos();
    if (FWindow)
        Hide();
}

void TORVOVirtualListViewHint::Show()
{
    // Hide destroys the window, also when the timer runs out, so a new one is made here and placed
    // at the current pointer position.
    if (!FWindow) {
        FWindow = New<TORVOVirtualListViewHintControl>(nullptr);
        FCursorPos = Mouse.CursorPos();
        FShowPending = true;
    }
    if (FShowPending) {
        // Placed one cursor height lower, so that the pointer does not cover the text.
        const TPoint at{FCursorPos.X, FCursorPos.Y + GetSystemMetrics(SM_CYCURSOR)};
        FWindow->ShowHintAt(FText, at);
        FShowPending = false;
        // Ten ticks count the tag down to 0 and the eleventh hides the hint, which makes about 3.3
        // seconds at 300 ms.
        FTimer->SetTag(10);
        FTimer->SetEnabled(true);
    }
    // Runs on each call to keep the hint on top, without moving it or taking the focus from the
    // list.
    SetWindowPos(FWindow->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TORVOVirtualListViewHint::Hide()
{
    FTimer->SetEnabled(false);
    FreeAndNil(FWindow);
}

void TORVOVirtualListViewHint::TimerTick(TObject*)
{
    const TPoint p = FOwner->ScreenToClient(Mouse.CursorPos());
    const bool inside = PtInRect(FOwner->ClientRect(), p);
    // Leaving the client area ends the hint at the next tick, even if no mouse message reported
    // it.
    if (FTimer->Tag() > 0 && inside)
        FTimer->SetTag(FTimer->Tag() - 1);
    else
        Hide();
}

bool TORVOVirtualListViewViewInfo::CheckHint(Integer X, Integer Y)
{
    if (!FOwner->HintAvailable)
        return false;
    TORVOVirtualListViewColumn* column = FColumns->ColumnAt(X);
    Integer row = -1;
    UnicodeString text;
    if (column) {
        if (PtInRect(FColumns->HeaderRect, {X, Y})) {
            text = column->Caption();
            // The header uses row 0, the same as the first item. Going from one to the other is
            // not a new cell, but a different text still makes SetText request a new display.
            row = 0;
        } else if (ItemsHitTest(X, Y, row) == lvhtRow) {
            text = FOwner->GetItem(row)->GetText(column->Index());
        } else {
            // The hit test may have stored a group index or the row of a check box, neither of
            // which has a hint.
            row = -1;
        }
    }
    // Recorded even if no hint follows, so that moving to a cell without one removes the old
    // window.
    FHint->SetHoveredCell(row, column ? column->Index() : -1);
    if (!column || row < 0 || text.empty())
        return false;
    TCanvas* canvas = FOwner->Canvas();
    canvas->Font()->Assign(FOwner->Font());
    TSize size;
    MeasureText(canvas->Handle(), text, size);
    // Allows 10 pixels for the space around the text: in a column 100 wide, text of 90 pixels or
    // more gets a hint and 89 does not.
    if (Integer(size.cx) < column->Width() - 10)
        return false;
    FHint->SetText(text);
    return true;
}

} // namespace v2
