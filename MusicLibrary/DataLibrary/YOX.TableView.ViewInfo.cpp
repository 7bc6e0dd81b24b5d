/*
 * Lays out, draws and hit-tests the parts that the table view adds to a tree list: a banner above
 * the rows, filter buttons in column headers, rating cells and clickable values inside cells.
 * Layout runs first and stores rectangles, which drawing and hit-testing then reuse. The content
 * view info takes the banner's height off the top of the client area before the rows get the rest.
 * Hit tests record what they found as flags and values on the hit-test object, and row drawing
 * asks the controller about that result to underline a hovered link. The view mode decides which
 * content class is created.
 */
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"

#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.AlbumThumbnails.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.GroupDetails.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TYOXTableViewSubClassHitTest)
IMPLEMENT_CLASS(TYOXTableViewBannerText)
IMPLEMENT_CLASS(TYOXTableViewSubClassBannerViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassColumnViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassColumnBarViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassContentNodeCellViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassGroupCellViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassContentViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassViewInfo)

namespace {
// A rating cell's text as a number of stars; 0 when it is none.
Single YOXMarkValue(const UnicodeString& text)
{
    Single value = 0;
    // Parsing uses invariant settings, so "3.5" is read alike whatever decimal separator the user
    // has set. Empty or other non-numeric text fails to parse and counts as 0.
    if (!TryStrToFloat(text, value, InvariantFormatSettings()))
        return 0;
    return value;
}

TYOXTableViewSubClassController* YOXTableController(TNUXCompoundControlSubClass* subClass)
{
    // Gives null for a controller of another class, so callers test the result before using it.
    return dynamic_cast<TYOXTableViewSubClassController*>(subClass->Controller());
}
} // namespace

bool TYOXTableViewSubClassHitTest::HasAction() const
{
    return TNUXTreeListSubClassHitTest::HasAction() || GetHitObjectFlag(HitFlagMark) ||
           GetHitObjectFlag(HitFlagShortLink) || GetHitObjectFlag(HitFlagBannerRun);
}

// --- Banner --------------------------------------------------------------------------

TYOXTableViewBannerText::TYOXTableViewBannerText(TYOXTableViewSubClass* ASubClass, TFont* AFont)
    : TNUXFormatedText(AFont), FSubClass(ASubClass)
{
}

TColor TYOXTableViewBannerText::GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const
{
    auto* painter = static_cast<TYOXTableViewSubClassPainter*>(FSubClass->Painter());
    // A run counts as a link when its Link is not empty. Colours are asked of the painter at each
    // call, so a changed style needs no update here.
    return ARun->Link().empty() ? painter->GetBannerTextColor() : painter->GetBannerLinkColor();
}

TYOXTableViewSubClassBannerViewInfo::~TYOXTableViewSubClassBannerViewInfo()
{
    // The text was constructed with a pointer to FFont, so it is freed before the font.
    Free(FText);
    Free(FFont);
}

TYOXTableViewSubClass* TYOXTableViewSubClassBannerViewInfo::ViewSubClass() const
{
    return static_cast<TYOXTableViewSubClass*>(SubClass());
}

// Creates the text on first use, then takes the current font, banner text and width again at every
// call. It therefore has to run before Calculate, because DoCalculate only positions the layout
// made here.
Integer TYOXTableViewSubClassBannerViewInfo::MeasureHeight(Integer AWidth)
{
    if (!FText) {
        FFont = New<TFont>();
        FText = New<TYOXTableViewBannerText>(ViewSubClass(), FFont);
    }
    FFont->Assign(SubClass()->Font());
    FText->SetText(ViewSubClass()->BannerText());
    FText->Calculate(std::max(AWidth, 0), taLeftJustify, true, false);
    const Integer height = FText->Layout()->ContentHeight();
    // The 16 becomes 8 pixels above and 8 below once DoCalculate centres the text: content 20 high
    // gives a banner of 36. Without content the result is 0, and the banner takes no room.
    return height > 0 ? height + 16 : 0;
}

void TYOXTableViewSubClassBannerViewInfo::DoCalculate(TNUXCompoundControlChanges)
{
    if (!FText)
        MeasureHeight(FBounds.Width());
    const TRect content = FText->Layout()->ContentRect();
    const Integer w = content.Width(), h = content.Height();
    // The block is centred as a whole while its lines stay left-aligned. In bounds from 0 to 400,
    // content 100 wide is placed from 150 to 250.
    const Integer left = FBounds.Left + (FBounds.Width() - w) / 2;
    const Integer top = FBounds.Top + (FBounds.Height() - h) / 2;
    FTextBounds = {left, top, left + w, top + h};
}

void TYOXTableViewSubClassBannerViewInfo::DoDraw(TCanvas* ACanvas)
{
    if (IsEmptyRect(FBounds) || !FText)
        return;
    TNUXTreeListSubClassPainter* painter = ViewSubClass()->Painter();
    FillRectWithColor(ACanvas->Handle(), FBounds, painter->StyleTreeList()->RowColor1()->AsColor());
    painter->DrawNodeSeparatorHorz(ACanvas, FBounds);
    painter->PrepareCanvasForNode(ACanvas);
    // PrepareCanvasForNode has to come first, since the font it leaves on the canvas is the one
    // copied into the text.
    FText->Font()->Assign(ACanvas->Font());
    FText->DrawTo(ACanvas, FTextBounds, taLeftJustify, taAlignTop);
}

bool TYOXTableViewSubClassBannerViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!inherited::CalculateHitTest(AInfo))
        return false;
    const TPoint p = AInfo->HitPoint();
    TNUXFormatedTextLayoutRowSpan* span = nullptr;
    if (FText && PtInRect(FTextBounds, p) &&
        FText->HitTest(TPoint{p.X - FTextBounds.Left, p.Y - FTextBounds.Top}, span) && span && span->Run()) {
        AInfo->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagBannerRun, true);
        AInfo->SetHitObjectData(u"Run", span->Run());
        if (!span->Run()->Link().empty())
            AInfo->SetCursor(crHandPoint);
    }
    // Any point inside the banner counts as a hit, with or without a run under it. The flag and
    // the run are recorded for plain text too; only the hand cursor is kept for links.
    return true;
}

// --- Column headers ------------------------------------------------------------------

TYOXField* TYOXTableViewSubClassColumnViewInfo::Field() const
{
    return static_cast<TYOXTableViewColumn*>(Column())->Field();
}

TYOXFieldFilterByArray* TYOXTableViewSubClassColumnViewInfo::FieldFilter() const
{
    return static_cast<TYOXTableViewColumn*>(Column())->FieldFilter();
}

bool TYOXTableViewSubClassColumnViewInfo::IsMarkField() const
{
    // The dynamic cast also yields null for a column without a field, so no separate check is
    // needed.
    return dynamic_cast<TYOXMarkField*>(Field()) != nullptr;
}

TYOXTableViewSubClassPainter* TYOXTableViewSubClassColumnViewInfo::Painter() const
{
    return static_cast<TYOXTableViewSubClassPainter*>(TNUXTreeListSubClassColumnViewInfo::Painter());
}

void TYOXTableViewSubClassColumnViewInfo::CalculateContent(TRect R)
{
    // Cleared first, so a column that loses its filter does not keep the old button rectangle.
    FFilterButtonRect = {};
    if (IsFilterAvailable()) {
        const TRect offsets = Painter()->GetColumnContentOffsets();
        const TSize size = Painter()->GetFilterButtonSize();
        const Integer right = R.Right - offsets.Right;
        const Integer top = R.Top + (R.Height() - size.cy) / 2;
        FFilterButtonRect = {right - size.cx, top, right, top + size.cy};
        // The right offset is added back because the inherited layout works with the same content
        // offsets. With R ending at 100, an offset of 4 and a button 16 wide, the button spans 80
        // to 96 and R.Right becomes 82; taking off 4 again ends the caption at 78, two pixels
        // before the button.
        R.Right = FFilterButtonRect.Left - 2 + offsets.Right;
    }
    inherited::CalculateContent(R);
}

void TYOXTableViewSubClassColumnViewInfo::DoDraw(TCanvas* ACanvas)
{
    inherited::DoDraw(ACanvas);
    // Drawn after the inherited header so that the header does not cover it. FieldFilter is used
    // without a null check, relying on IsFilterAvailable.
    if (IsFilterAvailable())
        Painter()->DrawFilterButton(ACanvas, FFilterButtonRect, !FieldFilter()->IsEmpty());
}

bool TYOXTableViewSubClassColumnViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!inherited::CalculateHitTest(AInfo))
        return false;
    if (IsFilterAvailable() && PtInRect(FFilterButtonRect, AInfo->HitPoint())) {
        // Set after the inherited test, to override a resize area at the header's right edge where
        // it meets the button.
        AInfo->SetIsResizable(false);
        AInfo->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagFilterButton, true);
        AInfo->SetCursor(crHandPoint);
    }
    return true;
}

Integer TYOXTableViewSubClassColumnViewInfo::CalculateAutoWidth()
{
    if (!IsMarkField())
        return inherited::CalculateAutoWidth();
    // A rating column's width depends on the star image and not on any cell's text: stars 80 wide
    // with offsets of 4 on both sides give 88.
    const TRect offsets = Painter()->GetNodeContentOffsets();
    return Painter()->GetMarkFieldSize().cx + offsets.Left + offsets.Right;
}

TNUXTreeListSubClassColumnViewInfo* TYOXTableViewSubClassColumnBarViewInfo::CreateColumnViewInfo(
    TNUXTreeListColumn* AColumn)
{
    // Row cells cast their header to this class to recognise rating columns and reach the field.
    // With another header class, ratings would be drawn as text and the cell hit test below would
    // end at once.
    return New<TYOXTableViewSubClassColumnViewInfo>(SubClass(), AColumn);
}

// --- Rows ----------------------------------------------------------------------------

TYOXTableViewSubClass* TYOXTableViewSubClassContentNodeCellViewInfo::ViewSubClass() const
{
    return static_cast<TYOXTableViewSubClass*>(SubClass());
}

void TYOXTableViewSubClassContentNodeCellViewInfo::DrawCellContent(
    TCanvas* ACanvas, const TRect& ACellRect, TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo)
{
    auto* header = dynamic_cast<TYOXTableViewSubClassColumnViewInfo*>(AColumnViewInfo);
    if (header && header->IsMarkField() && Node()) {
        TRect margins;
        GetCellTextExtends(AColumnViewInfo, margins);
        const TRect text = RectShrinkByMargins(ACellRect, margins);
        // Values are looked up by the column's own index, not by its place on screen. The early
        // return keeps the number from being drawn over the stars.
        const Single value = YOXMarkValue(Node()->Values(header->Column()->Index()));
        header->Painter()->DrawMarkField(ACanvas, text, value, Node()->Selected());
        return;
    }
    TYOXTableViewSubClassController* controller = YOXTableController(SubClass());
    if (controller && controller->HoveredObjectIsShortLink() && controller->HitTest()->HitObject() == Node())
        ACanvas->Font()->SetStyle(ACanvas->Font()->Style().Include(fsUnderline));
    inherited::DrawCellContent(ACanvas, ACellRect, AColumnViewInfo);
}

// Handles three cases in order, the first match ending the test: a rating cell, then short links
// while the controller has them on, then the hint for a file name. As the short-link block returns
// on every path, file-name hints appear only while short links are off.
void TYOXTableViewSubClassContentNodeCellViewInfo::DoCalculateCellHitTest(
    const TPoint& P, const TPoint& AOrigin, TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo,
    const TRect& ATextRect, const TRect& ACellRect, Integer ANaturalTextWidth, TNUXHitTestInfo* AInfo)
{
    auto* header = dynamic_cast<TYOXTableViewSubClassColumnViewInfo*>(AColumnViewInfo);
    auto* info = dynamic_cast<TYOXTableViewSubClassHitTest*>(AInfo);
    if (!header || !info || !Node())
        return;
    TYOXField* field = header->Field();
    if (header->IsMarkField()) {
        if (!PtInRect(ATextRect, P) || ATextRect.Width() <= 0)
            return;
        // The position is a percentage of the star area's width, not a number of stars. With the
        // area starting at 20 and 80 wide, a pointer at 60 gives 50.
        Integer position = MulDiv(100, P.X - ATextRect.Left, ATextRect.Width());
        if (position > 99)
            position = 100;
        if (position > 0)
            info->SetHitObjectValue(u"mark", position);
        info->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagMark, true);
        info->SetCursor(crHandPoint);
        return;
    }
    TYOXTableViewSubClassController* controller = YOXTableController(SubClass());
    if (controller && controller->ShortLinks()) {
        info->HintData.Reset();
        // Only the text itself reacts, not the blank space after it: text 50 wide in a rectangle
        // of 80 is live for its first 50 pixels, and text wider than the rectangle stops at the
        // rectangle's edge.
        if (!field->Attributes().Contains(dfaCanGroup) || P.X < ATextRect.Left ||
            P.X >= ATextRect.Left + std::min(ANaturalTextWidth, ATextRect.Width()))
            return;
        // Each value of the cell, measured with the row's font.
        const UnicodeString text = Node()->Values(header->Column()->Index());
        const Integer index = WithScreenCanvas([&](TNUXScreenCanvas* canvas) {
            Painter()->PrepareCanvasForNode(canvas);
            Integer x = ATextRect.Left;
            size_t start = 0;
            for (Integer part = 0; start <= text.size(); ++part) {
                const size_t end = std::min(text.find(u';', start), text.size());
                // Each value is measured with its semicolon, the last one without. For
                // "Rock;Jazz", if "Rock;" is 30 wide and "Jazz" 25, a pointer 40 pixels in passes
                // part 0 and lands in part 1. Empty parts are counted as well, so the index
                // matches a plain split at semicolons; -1 means the pointer lies beyond the
                // measured text.
                x += canvas->TextWidth(text.substr(start, end - start + (end < text.size() ? 1 : 0)));
                if (P.X < x)
                    return part;
                start = end + 1;
            }
            return Integer(-1);
        });
        if (index < 0)
            return;
        info->SetHitObjectValue(u"ShortLinkData", index);
        info->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagShortLink, true);
        info->SetCursor(crHandPoint);
        return;
    }
    if (field->GetFieldType() == TYOXFieldType::ftFileName) {
        info->HintData.Text = ViewSubClass()->GetRawValue(Node(), field).AsString();
        // The cell rectangle is first moved by AOrigin into client coordinates and then converted
        // to screen coordinates.
        info->HintData.ScreenBounds = SubClass()->ClientToScreen(RectOffset(ACellRect, AOrigin.X, AOrigin.Y));
    }
}

// --- Content -------------------------------------------------------------------------

TYOXTableViewSubClassContentViewInfo::TYOXTableViewSubClassContentViewInfo(TNUXTreeListSubClass* ASubClass)
    : TNUXTreeListSubClassContentViewInfo(ASubClass), FBannerArea(New<TYOXTableViewSubClassBannerViewInfo>(ASubClass))
{
}

TYOXTableViewSubClassContentViewInfo::~TYOXTableViewSubClassContentViewInfo()
{
    Free(FBannerArea);
}

TNUXTreeListSubClassColumnBarViewInfo* TYOXTableViewSubClassContentViewInfo::CreateColumnBarViewInfo()
{
    return New<TYOXTableViewSubClassColumnBarViewInfo>(SubClass());
}

TNUXTreeListSubClassContentNodeCellViewInfo* TYOXTableViewSubClassContentViewInfo::CreateNodeViewInfo()
{
    return New<TYOXTableViewSubClassContentNodeCellViewInfo>(this);
}

void TYOXTableViewSubClassContentViewInfo::CalculateSubCells(TNUXCompoundControlChanges AChanges)
{
    inherited::CalculateSubCells(AChanges);
    CalculateSideArea(AChanges);
    // The order matters: the banner gets the width left after the inherited and side-area layout,
    // and its height must be measured before it is placed. With the client top at 30 and a height
    // of 36 it spans 30 to 66 and the rows start at 66. The bottom is capped at FBounds.Bottom,
    // and a height of 0 leaves the top unchanged.
    const Integer height = FBannerArea->MeasureHeight(FClientBounds.Width());
    const Integer top = FClientBounds.Top;
    FBannerArea->Calculate(TRect{FClientBounds.Left, top, FClientBounds.Right, std::min(top + height, FBounds.Bottom)},
                           AChanges);
    FClientBounds.Top = FBannerArea->Bounds().Bottom;
    // Comes last because the client area has only now reached its final top.
    CalculateClientPadding();
}

TNUXTreeListSubClassContentGroupCellViewInfo* TYOXTableViewSubClassContentViewInfo::CreateGroupViewInfo()
{
    return New<TYOXTableViewSubClassGroupCellViewInfo>(this);
}

// --- Group rows ----------------------------------------------------------------------

TYOXTableViewSubClass* TYOXTableViewSubClassGroupCellViewInfo::ViewSubClass() const
{
    return static_cast<TYOXTableViewSubClass*>(SubClass());
}

UnicodeString TYOXTableViewSubClassGroupCellViewInfo::GetCaption()
{
    TYOXTableViewSubClass* view = ViewSubClass();
    auto* group = static_cast<TYOXTableViewGroup*>(Group());
    // The group's own caption serves the default mode and a view without a data controller; the
    // other modes let the view compose it.
    if (view->ViewMode() == tvmDefault || !view->DataController())
        return group->Caption();
    return view->GroupCaption(group);
}

void TYOXTableViewSubClassContentViewInfo::DoDraw(TCanvas* ACanvas)
{
    FBannerArea->Draw(ACanvas);
    inherited::DoDraw(ACanvas);
}

bool TYOXTableViewSubClassContentViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    // The banner is asked first, and a hit there ends the test, so the rows are not consulted for
    // the same point.
    if (PtInRect(FBounds, AInfo->HitPoint()) && FBannerArea->CalculateHitTest(AInfo))
        return true;
    return inherited::CalculateHitTest(AInfo);
}

// --- The view's view info ------------------------------------------------------------

TNUXTreeListSubClassContentViewInfo* TYOXTableViewSubClassViewInfo::CreateContentViewInfo()
{
    // The mode is read only when the content is created, so a change of mode needs new content.
    // Modes not listed get the plain table.
    switch (static_cast<TYOXTableViewSubClass*>(SubClass())->ViewMode()) {
    case tvmGroupDetails: return New<TYOXTableViewSubClassTitledGroupDetailsContentViewInfo>(SubClass());
    case tvmAlbumThumbnails: return New<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo>(SubClass());
    default: return New<TYOXTableViewSubClassContentViewInfo>(SubClass());
    }
}

Integer TYOXTableViewSubClassViewInfo::ThumbnailSize()
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    // The check on the content's class covers content that does not match the mode; the result is
    // then 160, as in the plain table.
    if (view->ViewMode() == tvmGroupDetails)
        if (auto* content = dynamic_cast<TYOXTableViewSubClassGroupDetailsContentViewInfo*>(Content()))
            return content->GroupDetailsArea()->MeasureWidth();
    if (view->ViewMode() != tvmAlbumThumbnails)
        return 160;
    // Display scale is applied first and zoom second: 160 at a scale of 150 % is 240, and zoom 50
    // makes it 120.
    return MulDiv(GetScaleFactor()->Apply(160), view->ThumbnailZoomFactor(), 100);
}
