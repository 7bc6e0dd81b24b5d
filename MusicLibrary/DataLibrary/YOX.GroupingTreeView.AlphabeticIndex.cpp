/*
 * Lays out, draws and hit-tests the strip of first letters above a grouping tree. The view's
 * DoCalculate hands the strip the row count kept in the subclass, lets it measure itself and
 * leaves the tree the space below. The strip makes its cells from the letters the tree collected,
 * wraps them into rows and shows two scroll arrows when there are more rows than wanted. Hit tests
 * do not act themselves but leave flags and values in the hit info. Dragging the bottom edge
 * changes the row count, which is stored in the subclass and starts a new layout.
 */
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.AlphabeticIndex.h"

#include "MusicLibrary/DataLibrary/YOX.DataView.HitTest.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/classes/Resources.h"
#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TYOXGroupingTreeViewStyle)
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexPainter)
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo, [](TClassBuilder<TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo>& c) { c.Implements<INUXHotTrackObject>(); })
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo, [](TClassBuilder<TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo>& c) { c.Implements<INUXDraggableObject>(); })
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo, [](TClassBuilder<TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo>& c) { c.Implements<INUXPressableObject>(); })
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo, [](TClassBuilder<TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo>& c) { c.Implements<INUXDraggableObject>(); })
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject)
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject)
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassViewInfo)

// --- Style ---------------------------------------------------------------------------

void TYOXGroupingTreeViewStyle::InitializeResources()
{
    inherited::InitializeResources();
    AlphabeticIndex()->InitailizeDefaults(u"YOXGroupingTree.Textures.AlphabeticIndex", HInstance,
                                          u"TYOXGROUPPINGTREE_ALPHABETICINDEX", TRect{0, 0, 0, 4},
                                          TRect{2, 2, 2, 4}, 1, ilHorizontal, isStretch);
    AlphabeticIndexCell()->InitailizeDefaults(u"YOXGroupingTree.Textures.AlphabeticIndexCell", HInstance,
                                              u"TYOXGROUPPINGTREE_ALPHABETICINDEX_CELL", TRect{2, 2, 2, 2},
                                              TRect{2, 2, 2, 2}, 4, ilVertical, isStretch);
    AlphabeticIndexScroller()->InitailizeDefaults(u"YOXGroupingTree.Textures.AlphabeticIndexScroller", HInstance,
                                                  u"TYOXGROUPPINGTREE_ALPHABETICINDEX_CELL", TRect{2, 2, 2, 2},
                                                  TRect{2, 2, 2, 2}, 4, ilVertical, isStretch);
    // Eight frames: DrawScroller takes the first four for the up arrow and the next four for the
    // down arrow.
    AlphabeticIndexScrollerGlyph()->InitailizeDefaults(
        u"YOXGroupingTree.Textures.AlphabeticIndexScrollerGlyph", HInstance,
        u"TYOXGROUPPINGTREE_ALPHABETICINDEX_SCROLLERS", TRect{}, TRect{}, 8, ilVertical, isCenter);
    AlphabeticIndexCellFont()->InitailizeDefaults(u"Common.Fonts.Default");
    AlphabeticIndexCellFontHot()->InitailizeDefaults(u"Common.Fonts.Default");
    AlphabeticIndexCellFontSelected()->InitailizeDefaults(u"Common.Fonts.Bold");
}

void TYOXGroupingTreeViewStyle::SetAlphabeticIndexIndentBetweenCells(Integer value)
{
    if (value == FAlphabeticIndexIndentBetweenCells)
        return;
    FAlphabeticIndexIndentBetweenCells = value;
    // The indent enters the cell positions and the strip's height, so a new value calls for more
    // than a repaint.
    Changed({apcStruct});
}

void TYOXGroupingTreeViewStyle::DoAssign(TPersistent* Source)
{
    // Goes through the setter so that a changed indent is reported. A source of another class is
    // left to the inherited method.
    if (auto* source = dynamic_cast<TYOXGroupingTreeViewStyle*>(Source))
        SetAlphabeticIndexIndentBetweenCells(source->AlphabeticIndexIndentBetweenCells());
    inherited::DoAssign(Source);
}

// --- Painter -------------------------------------------------------------------------

TYOXGroupingTreeViewStyle* TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::Style() const
{
    // The cast is unchecked, so the subclass must carry a style of this class.
    return static_cast<TYOXGroupingTreeViewStyle*>(FSubClass->StyleTreeList());
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->AlphabeticIndex()->Draw(ACanvas->Handle(), R, 0, 255);
}

TRect TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::GetContentOffsets()
{
    return Style()->AlphabeticIndex()->ContentOffsets();
}

Integer TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::GetIndent()
{
    // The style keeps the indent unscaled; layout code has to take it from here to fit the current
    // scale.
    return FSubClass->ScaleFactor()->Apply(Style()->AlphabeticIndexIndentBetweenCells());
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::DrawCell(TCanvas* ACanvas, const TRect& R,
                                                                   TNUXButtonState AState)
{
    Style()->AlphabeticIndexCell()->Draw(ACanvas->Handle(), R, Integer(AState), 255);
}

// Pressed stands for the selected letter, as the value cell's DoDraw maps it, and gets the bold
// font. CalculateCellSize measures in bold for the same reason.
TNUXResourceFont* TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::GetActualFont(TNUXButtonState AState)
{
    switch (AState) {
    case msbsHover: return Style()->AlphabeticIndexCellFontHot();
    case msbsPressed: return Style()->AlphabeticIndexCellFontSelected();
    default: return Style()->AlphabeticIndexCellFont();
    }
}

TRect TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::GetContentOffsetsForCell()
{
    return Style()->AlphabeticIndexCell()->ContentOffsets();
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::DrawScroller(TCanvas* ACanvas, const TRect& R,
                                                                       TNUXButtonState AState, bool ADownArrow)
{
    Style()->AlphabeticIndexScroller()->Draw(ACanvas->Handle(), R, Integer(AState), 255);
    // With four states to an arrow, state 2 of the down arrow is frame 6.
    Style()->AlphabeticIndexScrollerGlyph()->Draw(ACanvas->Handle(), R, Integer(AState) + (ADownArrow ? 4 : 0), 255);
}

Integer TYOXGroupingTreeViewSubClassAlphabeticIndexPainter::GetScrollerSize()
{
    const TRect offsets = GetContentOffsetsForCell();
    return Style()->AlphabeticIndexScrollerGlyph()->FrameWidth() + offsets.Left + offsets.Right;
}

// --- Cells ---------------------------------------------------------------------------

TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo::
    TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo(
        TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AOwner)
    : TNUXCompoundControlSubClassCustomViewInfo(AOwner->SubClass()), FOwner(AOwner)
{
}

bool TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo::Hovered() const
{
    return SubClass()->Controller() && SubClass()->Controller()->HoveredObject() == this;
}

TYOXGroupingTreeViewSubClassAlphabeticIndexPainter*
TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo::Painter() const
{
    return FOwner->Painter();
}

bool TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo::Selected() const
{
    // Without a controller nothing is selected. The wide first cell holds 0, so it is the selected
    // one while the controller's index is 0.
    TYOXDataController* controller = FOwner->ViewSubClass()->DataController();
    return controller && controller->AlphabeticIndex() == FValue;
}

bool TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!inherited::CalculateHitTest(AInfo))
        return false;
    // The selected letter still takes the hit, but without flag, value or hand cursor, so it is
    // not offered as something to choose.
    if (!Selected()) {
        auto* info = static_cast<TYOXDataViewHitTest*>(AInfo);
        info->SetHitObjectFlag(TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::HitFlagValue, true);
        info->SetHitObjectValue(u"Value", Integer(FValue));
        info->SetCursor(crHandPoint);
    }
    return true;
}

TNUXCompoundControlSubClassDragObject*
TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo::CreateDragObject(TNUXHitTestInfo*)
{
    return New<TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject>(this);
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    // Selected wins over hovered, so the current letter keeps its look under the mouse.
    const TNUXButtonState state = Selected() ? msbsPressed : Hovered() ? msbsHover : msbsNormal;
    Painter()->DrawCell(ACanvas, FBounds, state);
    Painter()->GetActualFont(state)->AssignTo(ACanvas->Font());
    ACanvas->Brush()->SetStyle(bsClear);
    DrawSingleLineText(ACanvas->Handle(), DisplayValue(), RectShrinkByMargins(FBounds, Painter()->GetContentOffsetsForCell()),
                       taCenter, taVerticalCenter, false);
}

TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::
    ~TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo()
{
    // A timer left from a press would otherwise call a destroyed cell.
    FreeAndNil(FTimer);
}

// Uses the same limits as SetTopIndex. With 5 rows and 2 visible, down works at top rows 0 to 2,
// as 2 + 2 is less than 5, and stops at 3; up stops at 0.
bool TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::Enabled() const
{
    if (FDelta < 0)
        return FOwner->TopIndex() > 0;
    return FOwner->TopIndex() + FOwner->UserDefinedVisibleRowCount() < FOwner->RowCount();
}

bool TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!inherited::CalculateHitTest(AInfo))
        return false;
    if (Enabled()) {
        auto* info = static_cast<TYOXDataViewHitTest*>(AInfo);
        info->SetHitObjectFlag(TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::HitFlagScroller, true);
        info->SetHitObjectValue(u"Delta", FDelta);
        info->SetCursor(crHandPoint);
    }
    return true;
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::MouseDown(TMouseButton Button, TShiftState,
                                                                               TNUXHitTestInfo*)
{
    if (Button != mbLeft || !Enabled())
        return;
    // The press itself moves nothing; the timer does, after a first interval of 400. An older
    // timer is freed so that one runs at a time.
    FPressed = true;
    FreeAndNil(FTimer);
    FTimer = TNUXTimer::CreateEx(
        TNotifyEvent(this, &TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::TimerHandler), 400);
    Invalidate();
}

// Ends the press whichever button is let go, and stops the repeat with it.
void TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::MouseUp(TMouseButton, TShiftState,
                                                                             TNUXHitTestInfo*)
{
    if (!FPressed)
        return;
    FPressed = false;
    FreeAndNil(FTimer);
    Invalidate();
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::TimerHandler(TObject*)
{
    // After the longer first wait the repeat runs at 60, until the timer is freed by MouseUp, a
    // new press or the destructor.
    FTimer->SetInterval(60);
    FOwner->Scroll(FDelta);
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    const TNUXButtonState state = !Enabled() ? msbsDisabled : FPressed ? msbsPressed : Hovered() ? msbsHover : msbsNormal;
    Painter()->DrawScroller(ACanvas, FBounds, state, FDelta > 0);
}

// --- Strip ---------------------------------------------------------------------------

TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo(
    TYOXGroupingTreeViewSubClass* ASubClass)
    : TNUXCompoundControlSubClassContainerViewInfo(ASubClass),
      FPainter(New<TYOXGroupingTreeViewSubClassAlphabeticIndexPainter>(ASubClass))
{
}

TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::~TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo()
{
    Free(FPainter);
}

TYOXGroupingTreeViewSubClass* TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::ViewSubClass() const
{
    return static_cast<TYOXGroupingTreeViewSubClass*>(SubClass());
}

TRect TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::ContentRect() const
{
    return RectShrinkByMargins(FBounds, FPainter->GetContentOffsets());
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::SetTopIndex(Integer Value)
{
    // The inner max keeps the upper limit at 0 when all rows fit: 3 rows with 5 visible would give
    // -2, and std::clamp needs its limits in order.
    Value = std::clamp(Value, 0, std::max(0, FRowCount - FUserDefinedVisibleRowCount));
    if (Value == FTopIndex)
        return;
    FTopIndex = Value;
    Changed();
}

// Stored in the subclass as well, because DoCalculate copies the count back from there and would
// undo a change kept here alone.
void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::SetUserDefinedVisibleRowCount(Integer Value)
{
    Value = std::clamp(Value, 2, 10);
    if (Value == FUserDefinedVisibleRowCount)
        return;
    FUserDefinedVisibleRowCount = Value;
    ViewSubClass()->SetUserDefinedVisibleRowCount(Value);
    Changed();
}

// Meant for use during layout, so it does not call Changed(), which would ask for another layout
// from inside the running one.
void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::SyncUserDefinedVisibleRowCount(Integer Value)
{
    FUserDefinedVisibleRowCount = std::clamp(Value, 2, 10);
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::Changed()
{
    SubClass()->Changed(sccLayout);
}

// Counts one indent for each visible row and one more: cells of 20 with an indent of 2 and 3
// visible rows give 22 * 3 + 2 = 68, plus the offsets. FCellSize and FRowCount must be up to date
// before the call.
Integer TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::MeasureHeight()
{
    const TRect offsets = FPainter->GetContentOffsets();
    const Integer indent = FPainter->GetIndent();
    return (FCellSize + indent) * VisibleRowCount() + (FRowCount > 0 ? indent : 0) + offsets.Top + offsets.Bottom;
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::RecreateSubCells()
{
    // AddCell fills these again below. Without a controller they stay nil and no cells are added.
    FScrollDown = FScrollUp = nullptr;
    TYOXDataController* controller = ViewSubClass()->DataController();
    if (!controller)
        return;
    // CalculateCells relies on this order: the wide cell first, then the letters, and the two
    // scrollers last.
    FChildren.Add(New<TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo>(this, char16_t(0)));
    TYOXGroupingTree* tree = controller->DataForGroupingTree();
    std::vector<char16_t> letters;
    // A reload on another thread may rebuild the letters, so they are copied under the tree's
    // lock. The cells are made from the copy after it is released.
    tree->Enter();
    letters = tree->AlphabeticIndex().Letters();
    tree->Leave();
    for (char16_t letter : letters)
        FChildren.Add(New<TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo>(this, letter));
    AddCell(New<TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo>(this, +1), FScrollDown);
    AddCell(New<TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo>(this, -1), FScrollUp);
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::CalculateCellSize()
{
    auto* font = New<TFont>();
    font->Assign(SubClass()->Font());
    // Bold is the selected letter's style, so measuring in it leaves room for the selection
    // without a change of cell size.
    font->SetStyle({fsBold});
    TSize size;
    MeasureTextWithFont(font, u"W", size);
    Free(font);
    const TRect offsets = FPainter->GetContentOffsetsForCell();
    // Cells are square: a W of 14 by 16 with offsets of 2 and 2 gives 20.
    FCellSize = std::max(size.cx, size.cy) + offsets.Top + offsets.Bottom;
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::CalculateCells(TRect A)
{
    const Integer S = FCellSize;
    const Integer I = FPainter->GetIndent();
    // Scrolling shifts the cells up by whole rows. Rows that end up outside the content are still
    // placed; DoDraw clips them and the hit test passes them over.
    A = RectOffset(A, 0, -FTopIndex * (S + I));
    Integer y = A.Top;
    // As wide as two cells and the gap between them: with S 20 and I 2 it covers 0 to 42, and the
    // first letter starts at 44. There must be at least this one child.
    FChildren[0]->Calculate(TRect{A.Left, y, A.Left + 2 * S + I, y + S}, sccLayout);
    FRowCount = 1;
    Integer x = A.Left + 2 * S + 2 * I;
    for (Integer i = 1; i < ChildCount() - 2; ++i) {
        // At a width of 100, letters fit at 44 and 66; the next would run from 88 to 108, so it
        // starts the second row. An area narrower than a cell still gets one letter a row.
        if (A.Right < x + S) {
            y += I + S;
            ++FRowCount;
            x = A.Left;
        }
        FChildren[i]->Calculate(TRect{x, y, x + S, y + S}, sccLayout);
        x += I + S;
    }
}

// Splits the right edge between the arrows: for a content height of 68 and an indent of 2, up gets
// 0 to 32 and down 34 to 68. A width of 0 leaves both with empty bounds, so they take no space.
void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::PlaceScrollers(Integer AWidth)
{
    const TRect R = ContentRect();
    const Integer h = (R.Bottom - R.Top) / 2;
    const Integer I = FPainter->GetIndent();
    FScrollDown->SetBounds(TRect{R.Right - AWidth, R.Bottom - h, R.Right, R.Bottom});
    FScrollUp->SetBounds(TRect{R.Right - AWidth, R.Top, R.Right, R.Top + h - I});
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::CalculateSubCells(TNUXCompoundControlChanges)
{
    // Without a controller there are no cells, and the code below would use the missing first cell
    // and nil scrollers.
    if (ChildCount() == 0) {
        FRowCount = 0;
        FBounds.Bottom = FBounds.Top + MeasureHeight();
        return;
    }
    CalculateCellSize();
    Integer scrollerWidth = 0;
    // The scrollers take width and so may add rows, hence the layout is repeated until the width
    // assumed agrees with the result. With 2 rows wanted and 3 found, the second pass reserves the
    // width; a narrower area cannot give fewer rows, so it settles there.
    for (Integer pass = 0; pass < 3; ++pass) {
        const bool visible = scrollerWidth > 0;
        TRect area = ContentRect();
        if (visible)
            area.Right -= scrollerWidth;
        CalculateCells(area);
        scrollerWidth = FUserDefinedVisibleRowCount < FRowCount ? FPainter->GetScrollerSize() : 0;
        if (visible == (scrollerWidth > 0))
            break;
    }
    // Re-clamped for the rows there are now.
    const Integer top = std::clamp(FTopIndex, 0, std::max(0, FRowCount - FUserDefinedVisibleRowCount));
    if (top != FTopIndex) {
        // Set directly, as SetTopIndex would call Changed() in the middle of the layout. With 3
        // rows left and 2 visible, a top row of 3 becomes 1, and the cells placed for the old top
        // row have to be placed again.
        FTopIndex = top;
        TRect area = ContentRect();
        area.Right -= scrollerWidth;
        CalculateCells(area);
    }
    // Comes before PlaceScrollers, which takes the arrows' heights from the content rectangle and
    // so from these bounds.
    FBounds.Bottom = FBounds.Top + MeasureHeight();
    PlaceScrollers(scrollerWidth);
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::DoDraw(TCanvas* ACanvas)
{
    // Drawn before the clipping, since the background covers the margins too.
    FPainter->DrawBackground(ACanvas, FBounds);
    HDC dc = ACanvas->Handle();
    const TRect content = ContentRect();
    // Saved so that the clip region set for the cells does not stay in force for what is drawn on
    // the canvas afterwards.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
    DoDrawCells(ACanvas);
    RestoreDC(dc, saved);
}

bool TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    const TPoint p = AInfo->HitPoint();
    if (!PtInRect(FBounds, p))
        return false;
    AInfo->SetHitObject(this);
    // The bottom edge, 6 units high before scaling, resizes the strip. It is tested before the
    // cells and wins over them.
    if (p.Y >= FBounds.Bottom - GetScaleFactor()->Apply(6)) {
        AInfo->SetCursor(crVSplit);
        AInfo->SetIsResizable(true);
        return true;
    }
    // Cells scrolled out of the content keep their bounds, so without this test they could be hit
    // in the margins. If no cell takes the point, the strip stays the hit object.
    if (PtInRect(ContentRect(), p))
        for (Integer i = 0; i < ChildCount(); ++i)
            if (GetChild(i)->CalculateHitTest(AInfo))
                break;
    return true;
}

TNUXCompoundControlSubClassDragObject*
TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::CreateDragObject(TNUXHitTestInfo* AHitTest)
{
    // The hit test sets this on the bottom edge, so a drag that starts elsewhere on the strip gets
    // no drag object.
    if (!AHitTest->IsResizable())
        return nullptr;
    return New<TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject>(this);
}

// --- Drag objects --------------------------------------------------------------------

bool TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject::DragStart()
{
    FVisibleRowCount = FViewInfo->VisibleRowCount();
    FStart = MouseCapturePoint();
    // DragMove divides by the cell size, so a drag is refused while no layout has set one.
    return FViewInfo->CellSize() > 0;
}

void TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject::DragMove(const TPoint& P, Integer&, Integer&)
{
    // Reckoned from the start of the drag, so rounding does not add up over the moves. With cells
    // of 20 and 3 rows at the start, 45 down gives 5 rows and 15 up still gives 3. The setter
    // keeps the result between 2 and 10.
    FViewInfo->SetUserDefinedVisibleRowCount((P.Y - FStart.Y) / FViewInfo->CellSize() + FVisibleRowCount);
}

bool TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject::DragStart()
{
    // Letters can be dragged out as a copy when the behaviour options allow it; otherwise the drag
    // does not start.
    if (!SubClass()->OptionsBehavior()->DropSource())
        return false;
    StartDropSource({dsaCopy}, this, FViewInfo);
    return true;
}

// --- The view's view info ------------------------------------------------------------

TYOXGroupingTreeViewSubClassViewInfo::~TYOXGroupingTreeViewSubClassViewInfo()
{
    Free(FAlphabeticIndex);
}

void TYOXGroupingTreeViewSubClassViewInfo::AfterConstruction()
{
    inherited::AfterConstruction();
    // The layout, drawing and hit-test methods use the strip without a nil check, so it has to
    // exist before any of them runs.
    FAlphabeticIndex = CreateAlphabeticIndexViewInfo();
}

TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* TYOXGroupingTreeViewSubClassViewInfo::CreateAlphabeticIndexViewInfo()
{
    return New<TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo>(static_cast<TYOXGroupingTreeViewSubClass*>(SubClass()));
}

TRect TYOXGroupingTreeViewSubClassViewInfo::GetContentBounds()
{
    TRect r = inherited::GetContentBounds();
    // The tree's area starts below the strip. The min keeps the rectangle from turning over when
    // the strip is taller than the space.
    r.Top = std::min(r.Bottom, FAlphabeticIndex->Bounds().Bottom);
    return r;
}

void TYOXGroupingTreeViewSubClassViewInfo::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    // Takes the inherited bounds, because this class's GetContentBounds depends on the strip's
    // bottom edge, which is about to be calculated. For the same reason the strip comes before the
    // inherited layout.
    TRect strip = inherited::GetContentBounds();
    FAlphabeticIndex->SyncUserDefinedVisibleRowCount(
        static_cast<TYOXGroupingTreeViewSubClass*>(SubClass())->UserDefinedVisibleRowCount());
    FAlphabeticIndex->Calculate(strip, AChanges);
    inherited::DoCalculate(AChanges);
}

void TYOXGroupingTreeViewSubClassViewInfo::DoDraw(TCanvas* ACanvas)
{
    inherited::DoDraw(ACanvas);
    FAlphabeticIndex->Draw(ACanvas);
}

bool TYOXGroupingTreeViewSubClassViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    // Asked before the tree, in keeping with DoDraw, which paints the strip last and so on top.
    if (FAlphabeticIndex->CalculateHitTest(AInfo))
        return true;
    return inherited::CalculateHitTest(AInfo);
}
