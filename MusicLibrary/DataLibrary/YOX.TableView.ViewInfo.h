#pragma once
// The table view's layout: a banner of formatted text between the column
// headers and the rows, filter buttons at the right end of filterable
// headers, rating cells drawn as stars, short links under the pointer while
// Ctrl is held, and hints with the full file name.
#include "MusicLibrary/DataLibrary/YOX.DataView.HitTest.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.Painter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"

class TYOXField;
class TYOXFieldFilterByArray;
class TYOXTableViewSubClass;

// The flags of the table view's hit test and the data they carry.
class TYOXTableViewSubClassHitTest : public TYOXDataViewHitTest {
    DECLARE_CLASS(TYOXTableViewSubClassHitTest, TYOXDataViewHitTest)
public:
    static constexpr Integer HitFlagGroupDetailsPreview = 6;
    static constexpr Integer HitFlagFilterButton = 100;
    // Data "mark": 1 .. 100, none for 0.
    static constexpr Integer HitFlagMark = 101;
    // Data "ShortLinkData": the index of the value within the cell's text.
    static constexpr Integer HitFlagShortLink = 102;
    // Data "Run": the formatted-text run.
    static constexpr Integer HitFlagBannerRun = 103;
    static constexpr Integer HitFlagGroupDetails = 104;

    // The tree list's actions, ratings, short links and banner runs.
    bool HasAction() const;
};

class TYOXTableViewBannerText : public TNUXFormatedText {
    DECLARE_CLASS(TYOXTableViewBannerText, TNUXFormatedText)
public:
    TYOXTableViewBannerText(TYOXTableViewSubClass* ASubClass, TFont* AFont);
    TColor GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const override;

private:
    TYOXTableViewSubClass* FSubClass;
};

class TYOXTableViewSubClassBannerViewInfo : public TNUXCompoundControlSubClassCustomViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassBannerViewInfo, TNUXCompoundControlSubClassCustomViewInfo)
public:
    using TNUXCompoundControlSubClassCustomViewInfo::TNUXCompoundControlSubClassCustomViewInfo;
    ~TYOXTableViewSubClassBannerViewInfo() override;

    // The text formatted for the width: its height plus 16, 0 without text.
    Integer MeasureHeight(Integer AWidth);
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;

    TYOXTableViewSubClass* ViewSubClass() const;
    const TRect& TextBounds() const { return FTextBounds; }
    TYOXTableViewBannerText* Text() const { return FText; }

protected:
    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;

private:
    // The text's own, set from the view's font and the row's colours.
    TFont* FFont = nullptr;
    TYOXTableViewBannerText* FText = nullptr;
    TRect FTextBounds;
};

class TYOXTableViewSubClassColumnViewInfo : public TNUXTreeListSubClassColumnViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassColumnViewInfo, TNUXTreeListSubClassColumnViewInfo)
public:
    using TNUXTreeListSubClassColumnViewInfo::TNUXTreeListSubClassColumnViewInfo;

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // A rating column: the stars and the row's content offsets.
    Integer CalculateAutoWidth() override;

    TYOXField* Field() const;
    TYOXFieldFilterByArray* FieldFilter() const;
    const TRect& FilterButtonRect() const { return FFilterButtonRect; }
    bool IsFilterAvailable() const { return FieldFilter() != nullptr; }
    bool IsMarkField() const;
    TYOXTableViewSubClassPainter* Painter() const;

protected:
    void CalculateContent(TRect R) override;
    void DoDraw(TCanvas* ACanvas) override;

private:
    TRect FFilterButtonRect;
};

class TYOXTableViewSubClassColumnBarViewInfo : public TNUXTreeListSubClassColumnBarViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassColumnBarViewInfo, TNUXTreeListSubClassColumnBarViewInfo)
public:
    using TNUXTreeListSubClassColumnBarViewInfo::TNUXTreeListSubClassColumnBarViewInfo;

protected:
    TNUXTreeListSubClassColumnViewInfo* CreateColumnViewInfo(TNUXTreeListColumn* AColumn) override;
};

class TYOXTableViewSubClassContentNodeCellViewInfo : public TNUXTreeListSubClassContentNodeCellViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassContentNodeCellViewInfo, TNUXTreeListSubClassContentNodeCellViewInfo)
public:
    using TNUXTreeListSubClassContentNodeCellViewInfo::TNUXTreeListSubClassContentNodeCellViewInfo;

    TYOXTableViewSubClass* ViewSubClass() const;

protected:
    void DoCalculateCellHitTest(const TPoint& P, const TPoint& AOrigin,
                                TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, const TRect& ATextRect,
                                const TRect& ACellRect, Integer ANaturalTextWidth, TNUXHitTestInfo* AInfo) override;
    void DrawCellContent(TCanvas* ACanvas, const TRect& ACellRect,
                         TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo) override;
};

// A group row: background, expand button and the group's caption in the
// group modes (its details, the first two joined by " / ").
class TYOXTableViewSubClassGroupCellViewInfo : public TNUXTreeListSubClassContentGroupCellViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassGroupCellViewInfo, TNUXTreeListSubClassContentGroupCellViewInfo)
public:
    using TNUXTreeListSubClassContentGroupCellViewInfo::TNUXTreeListSubClassContentGroupCellViewInfo;

    TYOXTableViewSubClass* ViewSubClass() const;

protected:
    UnicodeString GetCaption() override;
};

class TYOXTableViewSubClassContentViewInfo : public TNUXTreeListSubClassContentViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassContentViewInfo, TNUXTreeListSubClassContentViewInfo)
public:
    explicit TYOXTableViewSubClassContentViewInfo(TNUXTreeListSubClass* ASubClass);
    ~TYOXTableViewSubClassContentViewInfo() override;

    // The banner, then the rows.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    TYOXTableViewSubClassBannerViewInfo* BannerArea() const { return FBannerArea; }

protected:
    TNUXTreeListSubClassColumnBarViewInfo* CreateColumnBarViewInfo() override;
    TNUXTreeListSubClassContentGroupCellViewInfo* CreateGroupViewInfo() override;
    TNUXTreeListSubClassContentNodeCellViewInfo* CreateNodeViewInfo() override;
    // The column bar, a side column (none here), the banner, then the
    // client area's own padding (none here).
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override;
    virtual void CalculateSideArea(TNUXCompoundControlChanges AChanges) {}
    virtual void CalculateClientPadding() {}
    void DoDraw(TCanvas* ACanvas) override;

private:
    TYOXTableViewSubClassBannerViewInfo* FBannerArea;
};

class TYOXTableViewSubClassViewInfo : public TNUXTreeListSubClassViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassViewInfo, TNUXTreeListSubClassViewInfo)
public:
    using TNUXTreeListSubClassViewInfo::TNUXTreeListSubClassViewInfo;

    // With group details the details column's width; among the thumbnails
    // 160 scaled, then zoomed; else 160.
    Integer ThumbnailSize();

protected:
    // By the view mode.
    TNUXTreeListSubClassContentViewInfo* CreateContentViewInfo() override;
};
