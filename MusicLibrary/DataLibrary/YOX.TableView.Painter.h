#pragma once
// The table view's look: TYOXStyleTableView adds to the tree list's style
// the group-details, thumbnail, filter-button and rating resources and four
// numeric settings; the painter draws filter buttons and rating stars and
// caches the stars until its cache is flushed.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Graphics/KUB.Images.h"
#include "NUX/UI/KUB.UI.RatingStars.h"

class TYOXStyleTableView : public TNUXStyleTreeList {
    DECLARE_CLASS(TYOXStyleTableView, TNUXStyleTreeList)
public:
    using TNUXStyleTreeList::TNUXStyleTreeList;

    TNUXResourceFont* GroupDetailsTitleFont() { return GetFont(10); }
    TNUXResourceMargins* GroupDetailsTitleOffsets() { return GetMargins(10); }
    TNUXResourceColor* GroupDetailsColor() { return GetColor(20); }
    TNUXResourceColor* GroupDetailsColorBorder() { return GetColor(21); }
    TNUXResourceColor* GroupDetailsColorText() { return GetColor(22); }
    TNUXResourceMargins* GroupDetailsContentOffsets() { return GetMargins(11); }
    TNUXResourceMargins* ThumbnailsContentOffsets() { return GetMargins(12); }
    TNUXResourceColor* ThumbnailsContentSeparator() { return GetColor(23); }
    TNUXResourceTexture* ColumnHeaderFilterButton() { return GetTexture(10); }
    TNUXResourceTexture* Marks() { return GetTexture(11); }
    TNUXResourceTexture* GroupDetailsPreviewArea() { return GetTexture(12); }
    TNUXResourceMargins* ThumbnailsContentPadding() { return GetMargins(13); }
    TNUXResourceTexture* ThumbnailsExpandButton() { return GetTexture(13); }

    bool GroupDetailsAllowResize() const { return FGroupDetailsAllowResize; }
    void SetGroupDetailsAllowResize(bool Value);
    Integer GroupDetailsMinWidth() const { return FGroupDetailsMinWidth; }
    // Negative values become 0; the width is applied again.
    void SetGroupDetailsMinWidth(Integer Value);
    Integer GroupDetailsWidth() const { return FGroupDetailsWidth; }
    // Never below GroupDetailsMinWidth.
    void SetGroupDetailsWidth(Integer Value);
    Integer ThumbnailsCellSpacing() const { return FThumbnailsCellSpacing; }
    // Negative values become 0.
    void SetThumbnailsCellSpacing(Integer Value);

protected:
    void DoAssign(TPersistent* Source) override;
    void InitializeResources() override;

private:
    void LayoutChanged();

    bool FGroupDetailsAllowResize = false;
    Integer FGroupDetailsMinWidth = 0;
    Integer FGroupDetailsWidth = 200;
    Integer FThumbnailsCellSpacing = 8;
};

class TYOXTableViewSubClassPainter : public TNUXTreeListSubClassPainter {
    DECLARE_CLASS(TYOXTableViewSubClassPainter, TNUXTreeListSubClassPainter)
public:
    using TNUXTreeListSubClassPainter::TNUXTreeListSubClassPainter;
    ~TYOXTableViewSubClassPainter() override;

    // The stars are made again from the Marks texture.
    void FlushCache() override;

    // Frame 1 when active, else 0.
    void DrawFilterButton(TCanvas* ACanvas, const TRect& R, bool AActive);
    TSize GetFilterButtonSize();
    // AValue 0 .. 5; the selected frames (3 and 4) only when the stars have
    // more than 5 frames.
    void DrawMarkField(TCanvas* ACanvas, const TRect& R, Single AValue, bool ASelected);
    TSize GetMarkFieldSize();
    // Links of the banner: hue 216 degrees, the text colour's saturation but
    // at least 0.6, its lightness within 0.4 .. 0.8.
    TColor GetBannerLinkColor();
    TColor GetBannerTextColor();

    // The group-details column: its background with a border line on the
    // right, the picture in its frame, the line above each block.
    void DrawGroupDetailsArea(TCanvas* ACanvas, const TRect& R);
    void DrawGroupDetailsPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* AImage);
    void DrawGroupDetailsSeparator(TCanvas* ACanvas, const TRect& R);
    void PrepareCanvasForGroupDetails(TCanvas* ACanvas);
    void PrepareCanvasForGroupTitle(TCanvas* ACanvas);
    TRect GetGroupTitleContentPadding();

    // The thumbnails.
    void DrawThumbnailBackground(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AFocused);
    void DrawThumbnailContentSeparator(TCanvas* ACanvas, const TRect& R);
    void DrawThumbnailExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded, bool ASelected);
    // The picture fills R; without one the default picture fits into it.
    void DrawThumbnailPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* AImage);
    // Gradients on the left and right edges that join an open thumbnail to
    // its rows.
    void DrawThumbnailPreviewBayonets(TCanvas* ACanvas, const TRect& R);
    TSize GetThumbnailExpandButtonSize();
    Integer GetThumbnailsCellSpacing();
    TRect GetThumbnailsContentPadding();
    void PrepareCanvasForThumbnail(TCanvas* ACanvas, bool ASelected, bool AFocused);
    // ThumbnailsContentSeparator, or the group header border by default.
    TAlphaColor GetThumbnailsSeparatorColor();
    // The first frame of the preview-area texture, shrunk with a zoom below
    // 100 %; nil when the texture is empty. Kept until the cache is flushed.
    IKUBImage* ThumbnailDefaultPreview();

    TYOXStyleTableView* StyleTableView() const;

private:
    TKUBRatingStars* Marks();
    TNUXResourceTexture* ThumbnailExpandButtonTexture();

    TKUBRatingStars* FMarks = nullptr;
    TComPtr<IKUBImage> FThumbnailDefaultPreview;
    bool FThumbnailDefaultPreviewMade = false;
};
