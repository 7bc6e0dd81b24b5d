#include "MusicLibrary/DataLibrary/YOX.TableView.Painter.h"

#include "NUX/Controls/NUX.UI.Editors.h"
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
    ColumnHeaderFilterButton()->InitailizeDefaults(u"YOXTable.Textures.FilterButton", HInstance,
                                                   u"TYOXTABLEVIEW_FILTERBUTTON", TRect{}, TRect{}, 2, ilVertical,
                                                   isCenter);
    Marks()->InitailizeDefaults(u"YOXTable.Textures.Marks", HInstance, u"TYOXTABLEVIEW_MARKS", TRect{}, TRect{}, 6,
                                ilVertical, isStretch);
    GroupDetailsPreviewArea()->InitailizeDefaults(u"YOXTable.Textures.GroupDetailsPreviewArea");
    ThumbnailsContentPadding()->InitailizeDefaults(u"YOXTable.Margins.ThumbnailsContentPadding", TRect{});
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
    FGroupDetailsWidth = std::max(FGroupDetailsWidth, FGroupDetailsMinWidth);
    LayoutChanged();
}

void TYOXStyleTableView::SetGroupDetailsWidth(Integer Value)
{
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
    Free(FMarks);
}

TYOXStyleTableView* TYOXTableViewSubClassPainter::StyleTableView() const
{
    return static_cast<TYOXStyleTableView*>(StyleTreeList());
}

void TYOXTableViewSubClassPainter::FlushCache()
{
    inherited::FlushCache();
    FreeAndNil(FMarks);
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
    return TNUXColorSpaceConverter::HSLtoRGB(0.6f, std::max(s, 0.6f), std::clamp(l, 0.4f, 0.8f));
}
