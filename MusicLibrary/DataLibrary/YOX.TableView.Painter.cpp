/*
 * Supplies the table view's colours, fonts, margins and textures, and paints with them. The style
 * registers resource defaults and holds layout settings whose setters normalise a value, compare
 * it with the current one and announce a layout change only when it differs. The painter asks the
 * style at the time of each call, and keeps just two things built on first use: the rating stars
 * and the default thumbnail picture. FlushCache drops both, so it has to run before a new texture
 * or zoom can show in them. The Prepare methods set a canvas's font and brush ahead of text
 * drawing.
 */
#include "MusicLibrary/DataLibrary/YOX.TableView.Painter.h"

#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/classes/Resources.h"

IMPLEMENT_CLASS(TYOXStyleTableView)
IMPLEMENT_CLASS(TYOXTableViewSubClassPainter)

// --- Style ---------------------------------------------------------------------------

void TYOXStyleTableView::InitializeResources()
{
    inherited::InitializeResources();
    RowColorHovered()->InitailizeDefaults(u"YOXTable.Colors.RowHovered", TColor(clNone));
    RowColorHoveredText()->InitailizeDefaults(u"YOXTable.Colors.RowHoveredText", TColor(0xFF0000));
    GroupDetailsTitleFont()->InitailizeDefaults(u"TreeList.Fonts.GroupHeader");
    GroupDetailsTitleOffsets()->InitailizeDefaults(u"YOXTable.Margins.GroupDetailsTitleOffsets", TRect{4, 12, 4, 4});
    GroupDetailsColor()->InitailizeDefaults(u"YOXTable.Colors.GroupDetails", TColor(0xF0F0F0));
    GroupDetailsColorBorder()->InitailizeDefaults(u"YOXTable.Colors.GroupDetailsBorder", TColor(0xC0C0C0));
    GroupDetailsColorText()->InitailizeDefaults(u"YOXTable.Colors.GroupDetailsText", TColor(0xFF0000));
    GroupDetailsContentOffsets()->InitailizeDefaults(u"YOXTable.Margins.GroupDetailsContentOffsets",
                                                     TRect{4, 4, 4, 4});
    ThumbnailsContentOffsets()->InitailizeDefaults(u"YOXTable.Margins.ThumbnailsContentOffsets", TRect{8, 8, 8, 8});
    ThumbnailsContentSeparator()->InitailizeDefaults(u"YOXTable.Colors.ThumbnailsContentSeparator",
                                                     TColor(clDefault));
    // The 2 is the frame count, and DrawFilterButton relies on it: it picks frame 0 or 1.
    ColumnHeaderFilterButton()->InitailizeDefaults(u"YOXTable.Textures.FilterButton", HInstance,
                                                   u"TYOXTABLEVIEW_FILTERBUTTON", TRect{}, TRect{}, 2, ilVertical,
                                                   isCenter);
    // Six frames are enough for DrawMarkField to use the separate pair for selected rows, which
    // needs more than five.
    Marks()->InitailizeDefaults(u"YOXTable.Textures.Marks", HInstance, u"TYOXTABLEVIEW_MARKS", TRect{}, TRect{}, 6,
                                ilVertical, isStretch);
    // No bitmap is named here. While the texture stays empty, ThumbnailDefaultPreview returns null
    // and a thumbnail without a picture shows only its background.
    GroupDetailsPreviewArea()->InitailizeDefaults(u"YOXTable.Textures.GroupDetailsPreviewArea");
    ThumbnailsContentPadding()->InitailizeDefaults(u"YOXTable.Margins.ThumbnailsContentPadding", TRect{});
    // This too has no bitmap of its own; ThumbnailExpandButtonTexture uses the group header's
    // button while it is empty.
    ThumbnailsExpandButton()->InitailizeDefaults(u"YOXTable.Textures.ThumbnailsExpandButton");
}

void TYOXStyleTableView::LayoutChanged()
{
    Changed({apcLayout});
}

void TYOXStyleTableView::SetGroupDetailsAllowResize(bool Value)
{
    if (Value == FGroupDetailsAllowResize)
        return;
    FGroupDetailsAllowResize = Value;
    LayoutChanged();
}

void TYOXStyleTableView::SetGroupDetailsMinWidth(Integer Value)
{
    Value = std::max(Value, 0);
    if (Value == FGroupDetailsMinWidth)
        return;
    FGroupDetailsMinWidth = Value;
    // Raising the minimum pulls the width up with it: width 200 and a new minimum of 250 give
    // width 250. Lowering the minimum later does not bring the old width back.
    FGroupDetailsWidth = std::max(FGroupDetailsWidth, FGroupDetailsMinWidth);
    LayoutChanged();
}

void TYOXStyleTableView::SetGroupDetailsWidth(Integer Value)
{
    // Clamping comes before the comparison, so a request for 50 with minimum and width both at 100
    // becomes 100 and causes no layout change.
    Value = std::max(Value, FGroupDetailsMinWidth);
    if (Value == FGroupDetailsWidth)
        return;
    FGroupDetailsWidth = Value;
    LayoutChanged();
}

void TYOXStyleTableView::SetThumbnailsCellSpacing(Integer Value)
{
    Value = std::max(Value, 0);
    if (Value == FThumbnailsCellSpacing)
        return;
    FThumbnailsCellSpacing = Value;
    LayoutChanged();
}

void TYOXStyleTableView::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TYOXStyleTableView*>(Source)) {
        // The fields are copied directly instead of through the setters. That gives one layout
        // change for the four values, and the target's old minimum cannot distort the copied
        // width: with an old minimum of 150, setting width 100 first would have stored 150.
        FGroupDetailsAllowResize = source->FGroupDetailsAllowResize;
        FGroupDetailsMinWidth = source->FGroupDetailsMinWidth;
        FGroupDetailsWidth = source->FGroupDetailsWidth;
        FThumbnailsCellSpacing = source->FThumbnailsCellSpacing;
        LayoutChanged();
    }
    inherited::DoAssign(Source);
}

// --- Painter -------------------------------------------------------------------------

TYOXTableViewSubClassPainter::~TYOXTableViewSubClassPainter()
{
    // The stars are a plain owned pointer and must be freed here; the default picture is held by a
    // TComPtr, which releases it by itself.
    Free(FMarks);
}

TYOXStyleTableView* TYOXTableViewSubClassPainter::StyleTableView() const
{
    // The cast is unchecked, so this painter may only be used with a TYOXStyleTableView as its
    // style.
    return static_cast<TYOXStyleTableView*>(StyleTreeList());
}

void TYOXTableViewSubClassPainter::FlushCache()
{
    inherited::FlushCache();
    FreeAndNil(FMarks);
    FThumbnailDefaultPreview = nullptr;
    // The flag has to be reset together with the pointer. Left true, it would make
    // ThumbnailDefaultPreview return null for good instead of building the picture again.
    FThumbnailDefaultPreviewMade = false;
}

TKUBRatingStars* TYOXTableViewSubClassPainter::Marks()
{
    if (!FMarks) {
        FMarks = New<TKUBRatingStars>();
        FMarks->Intialize(StyleTableView()->Marks());
    }
    return FMarks;
}

void TYOXTableViewSubClassPainter::DrawFilterButton(TCanvas* ACanvas, const TRect& R, bool AActive)
{
    StyleTableView()->ColumnHeaderFilterButton()->Draw(ACanvas->Handle(), R, AActive ? 1 : 0, 255);
}

TSize TYOXTableViewSubClassPainter::GetFilterButtonSize()
{
    return StyleTableView()->ColumnHeaderFilterButton()->FrameSize();
}

void TYOXTableViewSubClassPainter::DrawMarkField(TCanvas* ACanvas, const TRect& R, Single AValue, bool ASelected)
{
    TKUBRatingStars* stars = Marks();
    // The last two numbers are the frames for the stars, 4 and 3 on a selected row and 1 and 0
    // elsewhere. With five frames or fewer, a selected row uses the ordinary pair.
    if (ASelected && stars->Count() > 5)
        stars->Draw(ACanvas, R, AValue, 4, 3);
    else
        stars->Draw(ACanvas, R, AValue, 1, 0);
}

TSize TYOXTableViewSubClassPainter::GetMarkFieldSize()
{
    return Marks()->Size();
}

TColor TYOXTableViewSubClassPainter::GetBannerTextColor()
{
    return Style()->GetTextColor(true);
}

TColor TYOXTableViewSubClassPainter::GetBannerLinkColor()
{
    Single h, s, l;
    TNUXColorSpaceConverter::RGBtoHSL(ColorToRGB(GetBannerTextColor()), h, s, l);
    // The hue is fixed while saturation and lightness follow the text within limits, so links stay
    // coloured beside grey or extreme text. Black text, with saturation 0 and lightness 0, gives
    // 0.6 and 0.4; white text gives 0.6 and 0.8.
    return TNUXColorSpaceConverter::HSLtoRGB(0.6f, std::max(s, 0.6f), std::clamp(l, 0.4f, 0.8f));
}

// --- Group details -------------------------------------------------------------------

void TYOXTableViewSubClassPainter::DrawGroupDetailsArea(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, StyleTableView()->GroupDetailsColor()->AsColor());
    // The border is the last pixel column inside R and is painted after the background, which
    // would otherwise cover it. For R from 0 to 200 it runs from 199 to 200.
    FillRectWithColor(ACanvas->Handle(), TRect{R.Right - 1, R.Top, R.Right, R.Bottom},
                      StyleTableView()->GroupDetailsColorBorder()->AsColor());
}

void TYOXTableViewSubClassPainter::DrawGroupDetailsPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* AImage)
{
    TNUXResourceTexture* frame = StyleTableView()->GroupDetailsPreviewArea();
    HDC dc = ACanvas->Handle();
    frame->Draw(dc, R, 0);
    if (AImage)
        AImage->Draw(dc, RectShrinkByMargins(R, frame->ContentOffsets()), afmFill, isStretch, imHighQuality);
    // A second frame is laid over the picture, for instance to cover its edges, so it must be
    // drawn last. A texture with a single frame is used only as the backing.
    if (frame->FrameCount() > 1)
        frame->Draw(dc, R, 1);
}

void TYOXTableViewSubClassPainter::DrawGroupDetailsSeparator(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, StyleTableView()->GroupDetailsColorBorder()->AsColor());
}

void TYOXTableViewSubClassPainter::PrepareCanvasForGroupDetails(TCanvas* ACanvas)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Font()->Assign(SubClass()->Font());
    // The colour is set after Assign, which copies the control's font along with its own colour.
    ACanvas->Font()->SetColor(StyleTableView()->GroupDetailsColorText()->AsColor());
    ACanvas->Brush()->SetStyle(bsClear);
}

void TYOXTableViewSubClassPainter::PrepareCanvasForGroupTitle(TCanvas* ACanvas)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    StyleTableView()->GroupDetailsTitleFont()->AssignTo(ACanvas->Font());
    ACanvas->Brush()->SetStyle(bsClear);
}

TRect TYOXTableViewSubClassPainter::GetGroupTitleContentPadding()
{
    // The stored margins are unscaled. At a scale of 150 %, the default 4, 12, 4, 4 becomes 6, 18,
    // 6, 6.
    return SubClass()->ScaleFactor()->Apply(StyleTableView()->GroupDetailsTitleOffsets()->Value());
}

// --- Thumbnails ----------------------------------------------------------------------

void TYOXTableViewSubClassPainter::DrawThumbnailBackground(TCanvas* ACanvas, const TRect& R, bool ASelected,
                                                           bool AFocused)
{
    TNUXStyleTreeList* style = StyleTreeList();
    TColor color;
    // Selection is tested before focus, so a focused but unselected thumbnail keeps the plain row
    // colour. PrepareCanvasForThumbnail tests in the same order; keep the two alike, or text and
    // background colours will not belong together.
    if (!ASelected)
        color = style->RowColor1()->AsColor();
    else if (AFocused)
        color = style->RowColorFocused()->AsColor();
    else
        color = style->GetRowColorSelected(SubClass()->Focused());
    FillRectWithColor(ACanvas->Handle(), R, color);
}

void TYOXTableViewSubClassPainter::DrawThumbnailContentSeparator(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, StyleTreeList()->GroupHeaderColorBorder()->AsColor());
}

TNUXResourceTexture* TYOXTableViewSubClassPainter::ThumbnailExpandButtonTexture()
{
    TNUXResourceTexture* texture = StyleTableView()->ThumbnailsExpandButton();
    // Both drawing and measuring go through this choice, so the size reported is that of the
    // texture drawn.
    return texture->Empty() ? StyleTreeList()->GroupHeaderExpandButton() : texture;
}

void TYOXTableViewSubClassPainter::DrawThumbnailExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                             bool ASelected)
{
    TNUXResourceTexture* texture = ThumbnailExpandButtonTexture();
    // With four or more frames, 0 and 1 are collapsed and expanded, and 2 and 3 the same for a
    // selected thumbnail: expanded and selected gives 1 + 2 = 3. With fewer, selection is ignored
    // and the result is 0 or 1.
    const Integer frame = texture->FrameCount() < 4 ? Integer(AExpanded) : Integer(AExpanded) + 2 * Integer(ASelected);
    texture->Draw(ACanvas->Handle(), R, frame);
}

TSize TYOXTableViewSubClassPainter::GetThumbnailExpandButtonSize()
{
    return ThumbnailExpandButtonTexture()->FrameSize();
}

void TYOXTableViewSubClassPainter::DrawThumbnailPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* AImage)
{
    if (AImage)
        AImage->Draw(ACanvas->Handle(), R, afmFill, isStretch, imHighQuality);
    else if (IKUBImage* image = ThumbnailDefaultPreview())
        image->Draw(ACanvas->Handle(), R, afmFit, isStretch, imHighQuality);
}

TAlphaColor TYOXTableViewSubClassPainter::GetThumbnailsSeparatorColor()
{
    const TAlphaColor color = StyleTableView()->ThumbnailsContentSeparator()->Value();
    if (color == TAlphaColorDefault)
        return StyleTreeList()->GroupHeaderColorBorder()->Value();
    return color;
}

void TYOXTableViewSubClassPainter::DrawThumbnailPreviewBayonets(TCanvas* ACanvas, const TRect& R)
{
    if (IsEmptyRect(R))
        return;
    const TAlphaColor color = GetThumbnailsSeparatorColor();
    TNUXGdiplusPaintCanvas* canvas = SharedGdiplusPaintCanvas();
    canvas->BeginPaint(ACanvas->Handle());
    try {
        // Each strip is one pixel wide and lies inside R: for R from 10 to 110 they cover 10 to 11
        // and 109 to 110.
        canvas->FillRectangleByGradient(TAlphaColorNone, color, TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, gmVertical);
        canvas->FillRectangleByGradient(TAlphaColorNone, color, TRect{R.Right - 1, R.Top, R.Right, R.Bottom},
                                        gmVertical);
    } catch (...) {
        // The GDI+ canvas is shared, so BeginPaint has to be matched by EndPaint on the failing
        // path as well.
        canvas->EndPaint();
        throw;
    }
    canvas->EndPaint();
}

Integer TYOXTableViewSubClassPainter::GetThumbnailsCellSpacing()
{
    return SubClass()->ScaleFactor()->Apply(StyleTableView()->ThumbnailsCellSpacing());
}

TRect TYOXTableViewSubClassPainter::GetThumbnailsContentPadding()
{
    return SubClass()->ScaleFactor()->Apply(StyleTableView()->ThumbnailsContentPadding()->Value());
}

void TYOXTableViewSubClassPainter::PrepareCanvasForThumbnail(TCanvas* ACanvas, bool ASelected, bool AFocused)
{
    TNUXStyleTreeList* style = StyleTreeList();
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Font()->Assign(SubClass()->Font());
    TColor color;
    if (!ASelected)
        color = Style()->GetTextColor(SubClass()->EnabledContent());
    else if (AFocused)
        color = style->RowColorFocusedText()->AsColor();
    else
        color = style->GetRowColorSelectedText(SubClass()->Focused());
    ACanvas->Font()->SetColor(color);
    ACanvas->Brush()->SetStyle(bsClear);
}

IKUBImage* TYOXTableViewSubClassPainter::ThumbnailDefaultPreview()
{
    if (FThumbnailDefaultPreviewMade)
        return FThumbnailDefaultPreview.Get();
    // Set before the texture is examined, so that a null result is remembered too and the checks
    // below are not repeated at each paint.
    FThumbnailDefaultPreviewMade = true;
    TNUXResourceTexture* texture = StyleTableView()->GroupDetailsPreviewArea();
    if (texture->Empty())
        return nullptr;
    const TSize size = texture->FrameSize();
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    auto* bitmap = New<TNUXBitmap>(size.cx, size.cy, pf32bit, true);
    try {
        texture->Draw(bitmap->Canvas()->Handle(), TRect{0, 0, size.cx, size.cy}, 0);
        FThumbnailDefaultPreview = TComPtr<IKUBImage>(New<TKUBImage>(bitmap));
    } catch (...) {
        Free(bitmap);
        throw;
    }
    // The bitmap was only a surface to draw the frame on. It is owned here and freed on both
    // paths, here and in the handler above.
    Free(bitmap);
    // Shrinks with the zoom, never grows past its own size.
    const Integer zoom = std::min(static_cast<TYOXTableViewSubClass*>(SubClass())->ThumbnailZoomFactor(), 100);
    // A 300 by 200 frame at zoom 50 becomes 150 by 100; at zoom 150 it stays 300 by 200. The lower
    // limit of 1 keeps a very thin frame from rounding to nothing. The zoom is read only while
    // building, so a later zoom needs FlushCache first.
    FThumbnailDefaultPreview->SetSize(TSize{std::max(1, MulDiv(size.cx, zoom, 100)), std::max(1, MulDiv(size.cy, zoom, 100))});
    return FThumbnailDefaultPreview.Get();
}
