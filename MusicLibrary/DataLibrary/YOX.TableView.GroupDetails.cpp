/*
 * Adds a column of group details to the left of a table's rows: a square preview and lines of text
 * or rating stars beside each group, optionally under title rows that run across the table. The
 * content object creates the area and drives it through each layout stage: cells are rebuilt after
 * the rows, the shared view infos are calculated, and PlaceItems then sets the tops of rows and
 * blocks together. One details view info serves all blocks of an area, taking the group at hand
 * from FData, so its lines hold no text of their own. Painting and hit tests start at the content
 * and pass through the area to the block and its lines.
 */
#include "MusicLibrary/DataLibrary/YOX.TableView.GroupDetails.h"

#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsViewItem)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsMarkViewItem)
IMPLEMENT_CLASS(TYOXTableViewSubClassCustomGroupDetailsViewInfo,
                [](TClassBuilder<TYOXTableViewSubClassCustomGroupDetailsViewInfo>& c) {
                    // Registered as draggable because CreateDragObject starts the drag of a group.
                    c.Implements<INUXDraggableObject>();
                })
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassTitledGroupDetailsViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsTitleViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetails)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsAreaViewInfo,
                [](TClassBuilder<TYOXTableViewSubClassGroupDetailsAreaViewInfo>& c) {
                    c.Implements<INUXTreeListSubClassContent, INUXDraggableObject>();
                })
IMPLEMENT_CLASS(TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsContentViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassTitledGroupCellViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassTitledGroupDetailsContentViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsAreaResizeDragObject)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupDetailsDragObject)

namespace {
// A rating line's text as a number of stars; 0 when it is none.
Single YOXDetailsMarkValue(const UnicodeString& text)
{
    Single value = 0;
    // Invariant settings keep the decimal separator apart from the user's locale, so a stored 3.5
    // reads the same everywhere.
    return TryStrToFloat(text, value, InvariantFormatSettings()) ? value : 0;
}
} // namespace

// --- Lines ---------------------------------------------------------------------------

TYOXTableViewSubClassGroupDetailsViewItem::TYOXTableViewSubClassGroupDetailsViewItem(
    TYOXTableViewSubClassCustomGroupDetailsViewInfo* AOwner, TYOXDataStorageTableViewGroupDetailsItem* AItem,
    Integer AIndex)
    : FIndex(AIndex), FItem(AItem), FOwner(AOwner)
{
}

// Looks the text up on each call, because the same line serves every group in turn. FIndex is the
// position of the field among the controller's detail fields; a missing group or controller, or an
// index past the end of the details, gives empty text.
UnicodeString TYOXTableViewSubClassGroupDetailsViewItem::Value() const
{
    TYOXTableViewGroup* group = FOwner->Group();
    TYOXDataController* controller = FOwner->SubClass()->DataController();
    if (!group || !controller)
        return {};
    const std::vector<UnicodeString>& details = group->Details(controller);
    return size_t(FIndex) < details.size() ? details[size_t(FIndex)] : UnicodeString();
}

// Relies on Calculate having measured the font before it creates the lines.
Integer TYOXTableViewSubClassGroupDetailsViewItem::MeasureHeight() { return FOwner->FontHeight(); }

void TYOXTableViewSubClassGroupDetailsViewItem::Draw(TCanvas* ACanvas)
{
    DrawSingleLineText(ACanvas->Handle(), Value(), FBounds, taLeftJustify, taVerticalCenter, true);
}

// P is relative to the block, as FBounds is; AOrigin is the block's place in the control and is
// needed only for the hint's screen position.
bool TYOXTableViewSubClassGroupDetailsViewItem::GetHitTest(const TPoint& P, const TPoint& AOrigin,
                                                          TNUXHitTestInfo* AInfo)
{
    auto* info = dynamic_cast<TYOXTableViewSubClassHitTest*>(AInfo);
    TYOXTableViewGroup* group = FOwner->Group();
    if (!info || !group)
        return false;
    const UnicodeString text = Value();
    TYOXTableViewSubClass* view = FOwner->SubClass();
    auto* controller = dynamic_cast<TYOXTableViewSubClassController*>(view->Controller());
    // Parts of the text act as links only if the controller turns them on, the field can be
    // grouped by, and the group has a link to hand out as the hit object.
    const bool shortLinks = controller && controller->ShortLinks() &&
                            FItem->Field()->Attributes().Contains(dfaCanGroup) && group->Links()->Count() > 0;
    // The text's width and, while short links show, where each value ends.
    std::vector<Integer> ends;
    // The font has to be set first, or the widths would not match the drawn text. Each end is
    // measured as a prefix of the whole text, with the semicolon counted to the value before it:
    // "Rock;Jazz" gives the ends of "Rock;" and of "Rock;Jazz".
    const Integer width = WithScreenCanvas([&](TNUXScreenCanvas* canvas) {
        FOwner->PrepareCanvas(canvas);
        if (shortLinks)
            for (size_t start = 0; start <= text.size();) {
                const size_t end = std::min(text.find(u';', start), text.size());
                ends.push_back(FBounds.Left +
                               canvas->TextWidth(text.substr(0, end + (end < text.size() ? 1 : 0))));
                // Steps past the semicolon. At the end of the text this makes start greater than
                // the size, which ends the loop.
                start = end + 1;
            }
        return canvas->TextWidth(text);
    });
    // Only the visible text counts as a hit, not the empty space to its right.
    const TRect textRect{FBounds.Left, FBounds.Top, FBounds.Left + std::min(width, FBounds.Width()), FBounds.Bottom};
    if (!PtInRect(textRect, P))
        return false;
    // A hint is given only when the line is too narrow for its text.
    if (FBounds.Width() < width) {
        info->HintData.Text = text;
        info->HintData.ScreenBounds = view->ClientToScreen(RectOffset(FBounds, AOrigin.X, AOrigin.Y));
    }
    info->SetColumn(view->Columns()->FindByField(FItem->Field()));
    info->SetHitObject(group);
    info->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetails, true);
    // The first end to the right of the pointer names the value: with ends at 40 and 75, X = 50 is
    // part 1. One is found for every hit, since the last end is the end of the whole text.
    if (shortLinks)
        for (size_t part = 0; part < ends.size(); ++part)
            if (P.X < ends[part]) {
                // A link drops the hint set above, and further down its link object replaces the
                // group as the hit object.
                info->HintData.Reset();
                info->SetHitObjectValue(u"ShortLinkData", Integer(part));
                info->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagShortLink, true);
                info->SetCursor(crHandPoint);
                info->SetHitObject(group->Links()->Items(0));
                break;
            }
    return true;
}

// Stars take their size from the painter, not from the font.
Integer TYOXTableViewSubClassGroupDetailsMarkViewItem::MeasureHeight() { return FOwner->Painter()->GetMarkFieldSize().cy; }

Integer TYOXTableViewSubClassGroupDetailsMarkViewItem::MeasureWidth() { return FOwner->Painter()->GetMarkFieldSize().cx; }

void TYOXTableViewSubClassGroupDetailsMarkViewItem::Draw(TCanvas* ACanvas)
{
    // Only as wide as the stars, so that what is drawn matches the part GetHitTest accepts.
    const TRect r{FBounds.Left, FBounds.Top, FBounds.Left + MeasureWidth(), FBounds.Bottom};
    FOwner->Painter()->DrawMarkField(ACanvas, r, YOXDetailsMarkValue(Value()), FOwner->Selected());
}

bool TYOXTableViewSubClassGroupDetailsMarkViewItem::GetHitTest(const TPoint& P, const TPoint& AOrigin,
                                                              TNUXHitTestInfo* AInfo)
{
    auto* info = dynamic_cast<TYOXTableViewSubClassHitTest*>(AInfo);
    const Integer width = MeasureWidth();
    if (!info || !FOwner->Group() || width <= 0 || P.X < FBounds.Left || P.X >= FBounds.Left + width ||
        P.Y < FBounds.Top || P.Y >= FBounds.Bottom)
        return false;
    // The hint shows the exact rating with two decimals, which the stars cannot.
    info->HintData.Text = FormatFloat(u"0.00", YOXDetailsMarkValue(Value()));
    info->HintData.ScreenBounds = FOwner->SubClass()->ClientToScreen(RectOffset(FBounds, AOrigin.X, AOrigin.Y));
    // The pointer's place as a percentage of the star width: 20 pixels into 80 gives 25. When it
    // rounds to 0 no mark value is set, yet the stars still count as hit.
    const Integer position = std::min(MulDiv(100, P.X - FBounds.Left, width), 100);
    if (position > 0)
        info->SetHitObjectValue(u"mark", position);
    info->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetails, true);
    info->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagMark, true);
    info->SetHitObject(FOwner->Group());
    info->SetCursor(crHandPoint);
    return true;
}

// --- The shared cell -----------------------------------------------------------------

TYOXTableViewSubClassCustomGroupDetailsViewInfo::TYOXTableViewSubClassCustomGroupDetailsViewInfo(
    INUXTreeListSubClassContent* AOwner, TYOXTableViewSubClass* ASubClass)
    : TNUXTreeListSubClassBaseCheckableContentCellViewInfo(AOwner), FSubClass(ASubClass)
{
}

TYOXTableViewSubClassCustomGroupDetailsViewInfo::~TYOXTableViewSubClassCustomGroupDetailsViewInfo() { ClearLines(); }

// Lines are owned here. Calculate clears them before it builds new ones, so repeated layouts do
// not pile them up.
void TYOXTableViewSubClassCustomGroupDetailsViewInfo::ClearLines()
{
    for (TYOXTableViewSubClassGroupDetailsViewItem* line : FLines)
        Free(line);
    FLines.clear();
}

// Null while no group is set, as during layout, or when the data is of another class; callers have
// to check.
TYOXTableViewGroup* TYOXTableViewSubClassCustomGroupDetailsViewInfo::Group() const
{
    return dynamic_cast<TYOXTableViewGroup*>(FData);
}

TYOXTableViewSubClassPainter* TYOXTableViewSubClassCustomGroupDetailsViewInfo::Painter() const
{
    return static_cast<TYOXTableViewSubClassPainter*>(FSubClass->Painter());
}

// Lays out the block for a given width and derives the height from the content. The order matters:
// old lines go first, and the font height must be known before CalculateContent asks the new lines
// for theirs.
void TYOXTableViewSubClassCustomGroupDetailsViewInfo::Calculate(Integer AWidth, Integer AHeight)
{
    ClearLines();
    inherited::Calculate(AWidth, AHeight);
    FFontHeight = WithScreenCanvas([&](TNUXScreenCanvas* canvas) {
        PrepareCanvas(canvas);
        return MeasureTextHeight(canvas->Handle());
    });
    // The area passes a height of 0, so the rectangle is made at least as high as it is wide: 200
    // by 0 becomes 200 by 200 before the margins come off.
    CalculateContent(RectShrinkByMargins(TRect{0, 0, AWidth, std::max(AHeight, AWidth)}, GetContentOffsets()));
    FHeight = ContentHeight();
}

void TYOXTableViewSubClassCustomGroupDetailsViewInfo::CalculateContent(const TRect& R)
{
    // The preview is a square on the full width, and a width below zero gives it no height. With R
    // from 10 to 190 and a top of 10 it ends at 190, and the lines start at 192. Without a
    // controller there are no lines.
    FPreviewRect = {R.Left, R.Top, R.Right, R.Top + std::max(R.Width(), 0)};
    if (TYOXDataController* controller = FSubClass->DataController())
        CalculateLines(TRect{R.Left, FPreviewRect.Bottom + 2, R.Right, R.Bottom},
                       controller->TableFieldsForGroupDetails());
}

TYOXTableViewSubClassGroupDetailsViewItem* TYOXTableViewSubClassCustomGroupDetailsViewInfo::CreateLine(
    TYOXDataStorageTableViewGroupDetailsItem* AItem, Integer AIndex)
{
    if (dynamic_cast<TYOXMarkField*>(AItem->Field()))
        return New<TYOXTableViewSubClassGroupDetailsMarkViewItem>(this, AItem, AIndex);
    return New<TYOXTableViewSubClassGroupDetailsViewItem>(this, AItem, AIndex);
}

// Stacks the lines with a gap of 2: from a top of 192 and heights of 15, the next starts at 209.
// R.Bottom sets no limit, as the block grows with its lines. The loop index becomes the line's
// index into the group's details, so the order of the fields must match.
void TYOXTableViewSubClassCustomGroupDetailsViewInfo::CalculateLines(const TRect& R,
                                                                     TYOXDataStorageTableViewGroupDetails* AFields)
{
    Integer top = R.Top;
    for (Integer i = 0; i < AFields->Count(); ++i) {
        TYOXTableViewSubClassGroupDetailsViewItem* line = CreateLine(AFields->Items(i), i);
        FLines.push_back(line);
        const Integer height = line->MeasureHeight();
        line->SetBounds({R.Left, top, R.Right, top + height});
        top += height + 2;
    }
}

Integer TYOXTableViewSubClassCustomGroupDetailsViewInfo::ContentHeight() const
{
    // Taken from the last line itself, so the gap added after it does not count. Without lines the
    // block ends below the preview.
    const Integer bottom = FLines.empty() ? FPreviewRect.Bottom : FLines.back()->Bounds().Bottom;
    return bottom + const_cast<TYOXTableViewSubClassCustomGroupDetailsViewInfo*>(this)->GetContentOffsets().Bottom;
}

Integer TYOXTableViewSubClassCustomGroupDetailsViewInfo::MeasureHeight() { return ContentHeight(); }

void TYOXTableViewSubClassCustomGroupDetailsViewInfo::DrawLines(TCanvas* ACanvas)
{
    for (TYOXTableViewSubClassGroupDetailsViewItem* line : FLines)
        line->Draw(ACanvas);
}

// A preview is requested only when its block is painted and its state is still undefined, so
// groups that are never shown cost nothing. Until an image is there, DrawPreview receives null.
void TYOXTableViewSubClassCustomGroupDetailsViewInfo::DrawGroupPreview(TCanvas* ACanvas)
{
    if (IsEmptyRect(FPreviewRect))
        return;
    TYOXTableViewGroup* group = Group();
    if (group && group->PreviewState == gpsUndefined)
        FSubClass->RequestGroupPreview(group);
    DrawPreview(ACanvas, FPreviewRect, group ? group->Preview.Get() : nullptr);
}

TNUXCompoundControlSubClassDragObject* TYOXTableViewSubClassCustomGroupDetailsViewInfo::CreateDragObject(
    TNUXHitTestInfo* AHitTest)
{
    // A short link puts a link in place of the group as hit object; when that is no group, there
    // is nothing to drag.
    auto* group = dynamic_cast<TNUXTreeListGroup*>(AHitTest->HitObject());
    return group ? New<TNUXTreeListSubClassGroupDragObject>(group) : nullptr;
}

// --- Details block -------------------------------------------------------------------

TYOXTableViewSubClassGroupDetailsViewInfo::TYOXTableViewSubClassGroupDetailsViewInfo(
    TYOXTableViewSubClassGroupDetailsAreaViewInfo* AOwner)
    : TYOXTableViewSubClassCustomGroupDetailsViewInfo(AOwner, AOwner->ViewSubClass()), FArea(AOwner)
{
}

// A collapsed group needs no room for details, so its block is only as high as its rows in
// PlaceItems.
Integer TYOXTableViewSubClassGroupDetailsViewInfo::MeasureHeight()
{
    TYOXTableViewGroup* group = Group();
    return group && group->Expanded() ? ContentHeight() : 0;
}

TRect TYOXTableViewSubClassGroupDetailsViewInfo::GetContentOffsets()
{
    return FSubClass->ScaleFactor()->Apply(Painter()->StyleTableView()->GroupDetailsContentOffsets()->Value());
}

void TYOXTableViewSubClassGroupDetailsViewInfo::PrepareCanvas(TCanvas* ACanvas)
{
    Painter()->PrepareCanvasForGroupDetails(ACanvas);
}

void TYOXTableViewSubClassGroupDetailsViewInfo::DrawPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* APreview)
{
    Painter()->DrawGroupDetailsPreview(ACanvas, R, APreview);
}

void TYOXTableViewSubClassGroupDetailsViewInfo::DoDraw(TCanvas* ACanvas)
{
    TYOXTableViewGroup* group = Group();
    if (!group || !group->Expanded())
        return;
    DrawGroupPreview(ACanvas);
    // Set after the preview is painted, right before the lines that depend on it.
    PrepareCanvas(ACanvas);
    DrawLines(ACanvas);
    Painter()->DrawGroupDetailsSeparator(ACanvas, SeparatorRect());
}

// The point is relative to the block, and ABounds tells where the block lies. The details flag is
// set for the whole expanded block, also between the lines; the preview or a line then adds its
// own data.
void TYOXTableViewSubClassGroupDetailsViewInfo::DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds,
                                                                   TNUXHitTestInfo* AInfo)
{
    TYOXTableViewGroup* group = Group();
    if (!group || !group->Expanded())
        return;
    AInfo->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetails, true);
    if (PtInRect(FPreviewRect, AHitPoint)) {
        AInfo->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetailsPreview, true);
        // The hand stays while the preview is still pending; only a preview known to be absent
        // gets the plain cursor.
        AInfo->SetCursor(group->PreviewState == gpsAssigned && !group->Preview ? crDefault : crHandPoint);
        return;
    }
    for (TYOXTableViewSubClassGroupDetailsViewItem* line : FLines)
        if (PtInRect(line->Bounds(), AHitPoint)) {
            line->GetHitTest(AHitPoint, TPoint{ABounds.Left, ABounds.Top}, AInfo);
            return;
        }
}

TNUXCompoundControlSubClassDragObject* TYOXTableViewSubClassGroupDetailsViewInfo::CreateDragObject(
    TNUXHitTestInfo* AHitTest)
{
    auto* group = dynamic_cast<TNUXTreeListGroup*>(AHitTest->HitObject());
    return group ? New<TYOXTableViewSubClassGroupDetailsDragObject>(group) : nullptr;
}

void TYOXTableViewSubClassTitledGroupDetailsViewInfo::DoDraw(TCanvas* ACanvas)
{
    TYOXTableViewGroup* group = Group();
    if (!group || !group->Expanded())
        return;
    // The area of the titled variant paints no background of its own, so each block does it first
    // and the details go on top.
    Painter()->DrawGroupDetailsArea(ACanvas, Bounds());
    inherited::DoDraw(ACanvas);
    // Turns the right edge of the content into the block's own coordinates: with the content
    // ending at 910 and the area starting at 10, the one-pixel line runs from 0 to 900. It thus
    // continues below the rows, not just below the details.
    const Integer right = FArea->Content()->ClientBounds().Right - FArea->Bounds().Left;
    Painter()->DrawGroupDetailsSeparator(ACanvas, TRect{0, FHeight - 1, std::max(right, FWidth), FHeight});
}

// --- Title rows ----------------------------------------------------------------------

TYOXTableViewSubClassGroupDetailsTitleViewInfo::TYOXTableViewSubClassGroupDetailsTitleViewInfo(
    INUXTreeListSubClassContent* AOwner, TYOXTableViewSubClass* ASubClass)
    : TNUXTreeListSubClassBaseContentCellViewInfo(AOwner), FSubClass(ASubClass)
{
}

TYOXTableViewGroup* TYOXTableViewSubClassGroupDetailsTitleViewInfo::Group() const
{
    return dynamic_cast<TYOXTableViewGroup*>(FData);
}

TYOXTableViewSubClassPainter* TYOXTableViewSubClassGroupDetailsTitleViewInfo::Painter() const
{
    return static_cast<TYOXTableViewSubClassPainter*>(FSubClass->Painter());
}

// One line of text in the title font plus the padding above and below; DoDraw takes the same
// padding off again.
Integer TYOXTableViewSubClassGroupDetailsTitleViewInfo::MeasureHeight()
{
    const TRect padding = Painter()->GetGroupTitleContentPadding();
    return WithScreenCanvas([&](TNUXScreenCanvas* canvas) {
        Painter()->PrepareCanvasForGroupTitle(canvas);
        return MeasureTextHeight(canvas->Handle());
    }) + padding.Top + padding.Bottom;
}

void TYOXTableViewSubClassGroupDetailsTitleViewInfo::DoDraw(TCanvas* ACanvas)
{
    TYOXTableViewGroup* group = Group();
    if (!group)
        return;
    Painter()->PrepareCanvasForGroupTitle(ACanvas);
    DrawSingleLineText(ACanvas->Handle(), FSubClass->GroupTitle(group),
                       RectShrinkByMargins(Bounds(), Painter()->GetGroupTitleContentPadding()), taLeftJustify,
                       taVerticalCenter, false);
}

// --- Cells ---------------------------------------------------------------------------

TRect TYOXTableViewSubClassGroupDetails::GetBounds() const
{
    // Title rows reach to the right edge of the content, while detail blocks keep the width of the
    // area.
    TRect r = inherited::GetBounds();
    if (IsTitle())
        if (auto* area = dynamic_cast<TYOXTableViewSubClassGroupDetailsAreaViewInfo*>(FViewInfo->Owner()))
            r.Right = std::max(r.Right, area->Content()->ClientBounds().Right);
    return r;
}

// --- Area ----------------------------------------------------------------------------

TYOXTableViewSubClassGroupDetailsAreaViewInfo::TYOXTableViewSubClassGroupDetailsAreaViewInfo(
    TYOXTableViewSubClassGroupDetailsContentViewInfo* AContent)
    : TNUXTreeListSubClassCustomViewInfo(AContent->SubClass()), FContent(AContent)
{
}

// The cells refer to the view info, so they go first.
TYOXTableViewSubClassGroupDetailsAreaViewInfo::~TYOXTableViewSubClassGroupDetailsAreaViewInfo()
{
    Free(FViewItems);
    Free(FGroupDetailsViewInfo);
}

// The view info is made here and not in the constructor, where a virtual call would not reach the
// override in the titled class.
void TYOXTableViewSubClassGroupDetailsAreaViewInfo::AfterConstruction()
{
    inherited::AfterConstruction();
    FGroupDetailsViewInfo = CreateGroupDetailsViewInfo();
    FViewItems = New<TYOXTableViewSubClassGroupDetailsCells>(static_cast<INUXTreeListSubClassContent*>(this));
}

TYOXTableViewSubClassGroupDetailsViewInfo* TYOXTableViewSubClassGroupDetailsAreaViewInfo::CreateGroupDetailsViewInfo()
{
    return New<TYOXTableViewSubClassGroupDetailsViewInfo>(this);
}

TYOXTableViewSubClass* TYOXTableViewSubClassGroupDetailsAreaViewInfo::ViewSubClass() const
{
    return static_cast<TYOXTableViewSubClass*>(SubClass());
}

TYOXTableViewSubClassPainter* TYOXTableViewSubClassGroupDetailsAreaViewInfo::Painter() const
{
    return static_cast<TYOXTableViewSubClassPainter*>(SubClass()->Painter());
}

TYOXStyleTableView* TYOXTableViewSubClassGroupDetailsAreaViewInfo::Style() const
{
    return Painter()->StyleTableView();
}

// Works in unscaled units and scales once at the end. With a style width of 200 and a minimum of
// 100, a user width of 500 becomes 400 and one of 50 becomes 100. If the style forbids resizing,
// the user's width is ignored.
Integer TYOXTableViewSubClassGroupDetailsAreaViewInfo::MeasureWidth()
{
    TYOXStyleTableView* style = Style();
    Integer width = style->GroupDetailsWidth();
    // The user's width 0 stands for the style's.
    if (const Integer user = ViewSubClass()->GroupDetailsUserDefinedWidth(); style->GroupDetailsAllowResize() && user > 0)
        width = std::max(style->GroupDetailsMinWidth(), std::min(user, 2 * width));
    return SubClass()->ScaleFactor()->Apply(width);
}

// The strip level with the column bar, cut off at the bottom of a very low area; DetailsBounds
// takes up what is left below it.
TRect TYOXTableViewSubClassGroupDetailsAreaViewInfo::ColumnBounds() const
{
    const Integer height = FContent->GetActualColumnBarHeight();
    return {FBounds.Left, FBounds.Top, FBounds.Right, std::min(FBounds.Top + height, FBounds.Bottom)};
}

TRect TYOXTableViewSubClassGroupDetailsAreaViewInfo::DetailsBounds() const
{
    return {FBounds.Left, ColumnBounds().Bottom, FBounds.Right, FBounds.Bottom};
}

TRect TYOXTableViewSubClassGroupDetailsAreaViewInfo::GetViewItemsArea()
{
    // Never clipped on the right: title rows run across the rows' area.
    return {FBounds.Left, std::max(DetailsBounds().Top, FContent->ClientBounds().Top), 65535, FBounds.Bottom};
}

TPoint TYOXTableViewSubClassGroupDetailsAreaViewInfo::GetViewItemsOrigin()
{
    // Only the vertical scroll position is shared with the rows, so details move up and down with
    // them but stay in place when the columns scroll sideways.
    return {FBounds.Left, FContent->ViewItemsOrigin().Y};
}

Integer TYOXTableViewSubClassGroupDetailsAreaViewInfo::GetContentHeight()
{
    if (FViewItems->Count() == 0)
        return 0;
    return FViewItems->Last()->Top() + FViewItems->Last()->Height() - FViewItems->First()->Top();
}

// Derives the cells from the rows: each group row opens a block that covers the items up to the
// next group row. Items G1, row, row, G2, row give the inclusive ranges 0 to 2 and 3 to 4. Must
// run again whenever the rows are recreated, as the ranges are indexes into them.
void TYOXTableViewSubClassGroupDetailsAreaViewInfo::RebuildCells()
{
    FViewItems->Clear();
    TNUXTreeListSubClassContentCellList* items = FContent->ViewItems();
    TNUXTreeListSubClassBaseContentCellViewInfo* titleViewInfo = TitleViewInfo();
    TYOXTableViewSubClass* view = ViewSubClass();
    TYOXTableViewSubClassGroupDetails* block = nullptr;
    UnicodeString previousTitle;
    for (Integer i = 0; i < items->Count(); ++i) {
        auto* group = dynamic_cast<TYOXTableViewGroup*>(items->Items(i)->Data());
        if (!group)
            continue;
        // The next group closes the previous block; the last one is closed after the loop.
        if (block)
            block->FCellIndex2 = i - 1;
        if (titleViewInfo) {
            const UnicodeString title = view->GroupTitle(group);
            // Neighbouring groups with the same title share one title row: A, A, B gives titles
            // above the first and third group. The test for a missing block gives the first group
            // a title row even if its title is empty.
            if (!block || title != previousTitle) {
                auto* cell = static_cast<TYOXTableViewSubClassGroupDetails*>(FViewItems->Add(group, titleViewInfo));
                cell->FCellIndex1 = i;
                // An end before the start makes the range empty, so PlaceItems puts no rows under
                // a title.
                cell->FCellIndex2 = -1;
                cell->FTitle = true;
            }
            previousTitle = title;
        }
        block = static_cast<TYOXTableViewSubClassGroupDetails*>(FViewItems->Add(group, FGroupDetailsViewInfo));
        block->FCellIndex1 = i;
    }
    if (block)
        block->FCellIndex2 = items->Count() - 1;
}

void TYOXTableViewSubClassGroupDetailsAreaViewInfo::CalculateViewInfos()
{
    // Laid out without a group, because the positions of preview and lines are the same for all of
    // them.
    FGroupDetailsViewInfo->Initialize(nullptr);
    FGroupDetailsViewInfo->Calculate(FBounds.Width(), 0);
}

// Runs down the cells and sets the tops of rows and blocks in one pass. Three rows of 20 beside
// details of 250 leave 190 extra, so the next block starts 250 lower; with rows of 400 in total
// nothing is added. A title cell has no rows and takes just its own height.
void TYOXTableViewSubClassGroupDetailsAreaViewInfo::PlaceItems()
{
    TNUXTreeListSubClassContentCellList* items = FContent->ViewItems();
    Integer top = 0;
    for (Integer c = 0; c < FViewItems->Count(); ++c) {
        TYOXTableViewSubClassGroupDetails* cell = FViewItems->Cell(c);
        cell->SetTop(top);
        Integer sum = 0;
        for (Integer j = std::max(cell->FCellIndex1, 0); j <= cell->FCellIndex2 && j < items->Count(); ++j) {
            TNUXTreeListSubClassBaseContentCell* item = items->Items(j);
            item->SetTop(top);
            item->SetHeight(item->MeasureHeight());
            top += item->Height();
            sum += item->Height();
        }
        const Integer extra = std::max(0, cell->MeasureHeight() - sum);
        cell->SetHeight(sum + extra);
        top += extra;
    }
    // Done once at the end, after all tops and heights in both lists are final.
    items->UpdateVisibleBounds();
    FViewItems->UpdateVisibleBounds();
}

void TYOXTableViewSubClassGroupDetailsAreaViewInfo::DoCalculate(TNUXCompoundControlChanges)
{
    // Positions were already set by PlaceItems; a new area rectangle only changes which cells are
    // visible.
    FViewItems->UpdateVisibleBounds();
}

bool TYOXTableViewSubClassGroupDetailsAreaViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    const TPoint p = AInfo->HitPoint();
    if (!PtInRect(FBounds, p))
        return false;
    if (PtInRect(ColumnBounds(), p)) {
        AInfo->SetHitObject(this);
        return true;
    }
    // The strip at the right edge is tested before the cells, so it wins over the blocks beneath
    // it. The resizable flag set here is what CreateDragObject checks.
    if (Style()->GroupDetailsAllowResize() && p.X >= FBounds.Right - SubClass()->ScaleFactor()->Apply(6)) {
        AInfo->SetHitObject(this);
        AInfo->SetCursor(crHSplit);
        AInfo->SetIsResizable(true);
        return true;
    }
    return FViewItems->CalculateHitTest(AInfo);
}

TNUXCompoundControlSubClassDragObject* TYOXTableViewSubClassGroupDetailsAreaViewInfo::CreateDragObject(
    TNUXHitTestInfo* AHitTest)
{
    return AHitTest->IsResizable() ? New<TYOXTableViewSubClassGroupDetailsAreaResizeDragObject>(this) : nullptr;
}

void TYOXTableViewSubClassGroupDetailsAreaViewInfo::DoDraw(TCanvas* ACanvas)
{
    // The top border is left out when the control draws one itself, which avoids a double line.
    const bool top = SubClass()->OptionsView()->Borders().Contains(mTop);
    Painter()->DrawColumnBackground(ACanvas, ColumnBounds(),
                                    top ? TNUXBorders{mRight, mBottom} : TNUXBorders{mTop, mRight, mBottom});
    Painter()->DrawGroupDetailsArea(ACanvas, DetailsBounds());
    FViewItems->Draw(ACanvas);
}

TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo::~TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo()
{
    Free(FGroupDetailsTitleViewInfo);
}

void TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo::AfterConstruction()
{
    inherited::AfterConstruction();
    FGroupDetailsTitleViewInfo = New<TYOXTableViewSubClassGroupDetailsTitleViewInfo>(
        static_cast<INUXTreeListSubClassContent*>(this), ViewSubClass());
}

TYOXTableViewSubClassGroupDetailsViewInfo* TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo::CreateGroupDetailsViewInfo()
{
    return New<TYOXTableViewSubClassTitledGroupDetailsViewInfo>(this);
}

void TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo::CalculateViewInfos()
{
    inherited::CalculateViewInfos();
    FGroupDetailsTitleViewInfo->Initialize(nullptr);
    // Titles are as wide as the stretch from the area's left edge to the content's right edge, but
    // never narrower than the area.
    FGroupDetailsTitleViewInfo->Calculate(std::max(FContent->ClientBounds().Right - FBounds.Left, FBounds.Width()),
                                          FGroupDetailsTitleViewInfo->MeasureHeight());
}

void TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo::DoDraw(TCanvas* ACanvas)
{
    // Each block paints the column's background over its own bounds.
    const bool top = SubClass()->OptionsView()->Borders().Contains(mTop);
    Painter()->DrawColumnBackground(ACanvas, ColumnBounds(),
                                    top ? TNUXBorders{mRight, mBottom} : TNUXBorders{mTop, mRight, mBottom});
    FViewItems->Draw(ACanvas);
}

// --- Content -------------------------------------------------------------------------

TYOXTableViewSubClassGroupDetailsContentViewInfo::~TYOXTableViewSubClassGroupDetailsContentViewInfo()
{
    Free(FGroupDetailsArea);
}

void TYOXTableViewSubClassGroupDetailsContentViewInfo::AfterConstruction()
{
    inherited::AfterConstruction();
    // Created here so that the titled class can supply its own area. Until then the pointer is
    // null, which RecreateSubCells and GetColumnBarBounds allow for.
    FGroupDetailsArea = CreateGroupDetailsArea();
}

TYOXTableViewSubClassGroupDetailsAreaViewInfo* TYOXTableViewSubClassGroupDetailsContentViewInfo::CreateGroupDetailsArea()
{
    return New<TYOXTableViewSubClassGroupDetailsAreaViewInfo>(this);
}

void TYOXTableViewSubClassGroupDetailsContentViewInfo::RecreateSubCells()
{
    // The inherited call makes the rows that RebuildCells walks through.
    inherited::RecreateSubCells();
    if (FGroupDetailsArea)
        FGroupDetailsArea->RebuildCells();
}

// Cuts the details area off the left of the client area: with 0 to 800 and a width of 200, the
// rows keep 200 to 800. The area starts at the top of the full bounds to include the strip beside
// the column bar, and it cannot reach past the right edge.
void TYOXTableViewSubClassGroupDetailsContentViewInfo::CalculateSideArea(TNUXCompoundControlChanges AChanges)
{
    const Integer width = FGroupDetailsArea->MeasureWidth();
    const TRect r{FClientBounds.Left, FBounds.Top, std::min(FClientBounds.Left + width, FClientBounds.Right),
                  FClientBounds.Bottom};
    FGroupDetailsArea->Calculate(r, AChanges);
    FClientBounds.Left = r.Right;
}

TRect TYOXTableViewSubClassGroupDetailsContentViewInfo::GetColumnBarBounds()
{
    TRect r = inherited::GetColumnBarBounds();
    // Moves the column bar right by the width the details take, so the headers stay above their
    // columns.
    r.Left += FGroupDetailsArea ? FGroupDetailsArea->MeasureWidth() : 0;
    // Without automatic widths the bar covers all columns even beyond the view: from 200 with a
    // content width of 1000 it runs to 1200.
    if (!OptionsView()->Columns()->AutoWidth())
        r.Right = std::max(FBounds.Right, r.Left + FContentSize.cx);
    return r;
}

void TYOXTableViewSubClassGroupDetailsContentViewInfo::CalculateRowViewInfos()
{
    inherited::CalculateRowViewInfos();
    FGroupDetailsArea->CalculateViewInfos();
}

void TYOXTableViewSubClassGroupDetailsContentViewInfo::PlaceViewItems()
{
    // Without groups there are no blocks and the usual layout applies. Otherwise the area places
    // the rows too, because a tall block pushes the following ones down.
    if (FGroupDetailsArea->ViewItems()->Count() == 0)
        inherited::PlaceViewItems();
    else
        FGroupDetailsArea->PlaceItems();
}

void TYOXTableViewSubClassGroupDetailsContentViewInfo::CalculateContentLayout()
{
    inherited::CalculateContentLayout();
    // Details of the last group may reach below its last row; the larger height keeps them within
    // the content size.
    FContentSize.cy = std::max(FContentSize.cy, FGroupDetailsArea->GetContentHeight());
}

void TYOXTableViewSubClassGroupDetailsContentViewInfo::DoDraw(TCanvas* ACanvas)
{
    inherited::DoDraw(ACanvas);
    // Painted after the rows, so titles and separators that run across them stay on top.
    FGroupDetailsArea->Draw(ACanvas);
}

bool TYOXTableViewSubClassGroupDetailsContentViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (FGroupDetailsArea->CalculateHitTest(AInfo))
        return true;
    return inherited::CalculateHitTest(AInfo);
}

UnicodeString TYOXTableViewSubClassTitledGroupCellViewInfo::GetCaption()
{
    TYOXTableViewSubClass* view = ViewSubClass();
    TYOXDataController* controller = view->DataController();
    if (!controller)
        return {};
    // The caption is the second of the group's details, or empty when there are fewer than two.
    const std::vector<UnicodeString>& details = static_cast<TYOXTableViewGroup*>(Group())->Details(controller);
    return details.size() >= 2 ? details[1] : UnicodeString();
}

TYOXTableViewSubClassGroupDetailsAreaViewInfo* TYOXTableViewSubClassTitledGroupDetailsContentViewInfo::CreateGroupDetailsArea()
{
    return New<TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo>(this);
}

TNUXTreeListSubClassContentGroupCellViewInfo* TYOXTableViewSubClassTitledGroupDetailsContentViewInfo::CreateGroupViewInfo()
{
    return New<TYOXTableViewSubClassTitledGroupCellViewInfo>(this);
}

// --- Dragging ------------------------------------------------------------------------

bool TYOXTableViewSubClassGroupDetailsAreaResizeDragObject::DragStart()
{
    FSubClass = FViewInfo->ViewSubClass();
    // Starts from the width on screen, which is scaled and already within the limits.
    FWidth = FViewInfo->Bounds().Width();
    return true;
}

void TYOXTableViewSubClassGroupDetailsAreaResizeDragObject::DragMove(const TPoint&, Integer& ADeltaX, Integer&)
{
    // The sum is kept in screen pixels and converted afresh on each move, so rounding errors do
    // not add up. At a scale of 150%, 300 pixels are stored as 200. The limits are applied later,
    // by MeasureWidth.
    FWidth += ADeltaX;
    // 0 would stand for the style's width.
    FSubClass->SetGroupDetailsUserDefinedWidth(std::max(1, FSubClass->ScaleFactor()->Revert(FWidth)));
}

// Leaves the dragged group as the only selection. Both steps share one update, which is closed on
// an exception as well so that the view does not stay locked.
void TYOXTableViewSubClassGroupDetailsDragObject::SelectDraggedGroup()
{
    TNUXTreeListSubClass* view = static_cast<TNUXTreeListSubClass*>(SubClass());
    view->BeginUpdate();
    try {
        view->SelectNone();
        FGroup->SetSelected(true);
    } catch (...) {
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}
