#pragma once
// The look of tree lists: TNUXStyleTreeList holds the skinnable resources,
// TNUXTreeListSubClassPainter draws every element and reports the sizes the
// layout needs. The painter keeps no state: each call reads the style's
// indexed resources, so it never searches a resource by name while drawing.
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "NUX/UI/NUX.UI.Styles.h"

class TNUXStyleEditor;
class TNUXTreeListSubClass;

class TNUXStyleTreeList : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleTreeList, TNUXStyle)
public:
    explicit TNUXStyleTreeList(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // GroupHeaderColor, with GroupHeaderColorBorder lines on ABorders.
    void DrawGroupHeader(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders);
    void DrawHeader(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders);
    // Frame 2 * ascending + enabled.
    void DrawHeaderSortingArrow(TCanvas* ACanvas, const TRect& R, bool AAscending, bool AEnabled);
    // Only the lowest bit of the row index counts.
    TColor GetRowColor(bool AOdd);
    // The inactive colours fall back to the active ones when clDefault.
    TColor GetRowColorSelected(bool AFocused);
    TColor GetRowColorSelectedText(bool AFocused);

    TNUXResourceColor* GridColor() { return GetColor(0); }
    TNUXResourceColor* IncSearchColor() { return GetColor(1); }
    TNUXResourceColor* IncSearchColorText() { return GetColor(2); }
    TNUXResourceColor* SelectionRectColor() { return GetColor(3); }
    TNUXResourceTexture* ColumnHeader() { return GetTexture(0); }
    TNUXResourceFont* ColumnHeaderFont() { return GetFont(0); }
    TNUXResourceTexture* ColumnHeaderSortingArrow() { return GetTexture(1); }
    TNUXResourceColor* GroupHeaderColor() { return GetColor(4); }
    TNUXResourceColor* GroupHeaderColorBorder() { return GetColor(5); }
    TNUXResourceMargins* GroupHeaderContentOffsets() { return GetMargins(0); }
    TNUXResourceTexture* GroupHeaderExpandButton() { return GetTexture(2); }
    TNUXResourceFont* GroupHeaderFont() { return GetFont(1); }
    TNUXResourceColor* RowColor1() { return GetColor(6); }
    TNUXResourceColor* RowColor2() { return GetColor(7); }
    TNUXResourceColor* RowColorFocused() { return GetColor(8); }
    TNUXResourceColor* RowColorFocusedText() { return GetColor(9); }
    TNUXResourceColor* RowColorHovered() { return GetColor(10); }
    TNUXResourceColor* RowColorHoveredText() { return GetColor(11); }
    TNUXResourceColor* RowColorSelected() { return GetColor(12); }
    TNUXResourceColor* RowColorSelectedInactive() { return GetColor(13); }
    TNUXResourceColor* RowColorSelectedText() { return GetColor(14); }
    TNUXResourceColor* RowColorSelectedTextInactive() { return GetColor(15); }
    TNUXResourceMargins* RowContentOffsets() { return GetMargins(1); }
    TNUXResourceTexture* RowExpandButton() { return GetTexture(3); }
    TNUXResourceColor* FocusRectColor() { return GetColor(16); }

protected:
    void InitializeResources() override;
};

class TNUXTreeListSubClassPainter : public TNUXCompoundControlSubClassPersistent {
    DECLARE_CLASS(TNUXTreeListSubClassPainter, TNUXCompoundControlSubClassPersistent)
public:
    explicit TNUXTreeListSubClassPainter(TNUXTreeListSubClass* ASubClass);

    virtual void DrawImage(TCanvas* ACanvas, const TRect& R, TCustomImageList* AImages, Integer AImageIndex,
                           bool ASelected);
    // For painters that cache per-node drawings.
    virtual void FlushCache() {}
    virtual void DrawCheckBox(TCanvas* ACanvas, const TRect& R, TCheckBoxState AState, bool AEnabled);
    virtual TSize GetCheckBoxSize();
    virtual void DrawColumnBackground(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders);
    virtual void DrawColumnSortArrow(TCanvas* ACanvas, const TRect& R, bool AForward);
    virtual TRect GetColumnContentOffsets();
    virtual TSize GetColumnSortArrowSize();
    virtual void PrepareCanvasFontForSortingMark(TCanvas* ACanvas);
    virtual void PrepareCanvasForColumn(TCanvas* ACanvas);
    virtual void DrawDropTarget(TCanvas* ACanvas, const TRect& R);
    virtual Integer GetDropTargetBorderThin();
    virtual void DrawGroupBackground(TCanvas* ACanvas, const TRect& R);
    virtual void DrawGroupExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded);
    virtual TRect GetGroupContentOffsets();
    virtual TSize GetGroupExpandButtonSize();
    virtual void PrepareCanvasForGroup(TCanvas* ACanvas);
    virtual void DrawNodeBackground(TCanvas* ACanvas, const TRect& R, Integer AAbsoluteVisibleNodeIndex);
    virtual void DrawNodeExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded, bool ASelected);
    virtual void DrawNodeSeparatorHorz(TCanvas* ACanvas, const TRect& R);
    virtual void DrawNodeSeparatorVert(TCanvas* ACanvas, const TRect& R);
    // The indent of one tree level.
    virtual Integer GetLevelOffset();
    virtual TRect GetNodeContentOffsets();
    virtual TSize GetNodeExpandButtonSize();
    virtual void PrepareCanvasForNode(TCanvas* ACanvas, Integer AAbsoluteVisibleNodeIndex);
    virtual void DrawSelectionRect(TCanvas* ACanvas, const TRect& R);

    void PrepareCanvasForNode(TCanvas* ACanvas) { PrepareCanvasForNode(ACanvas, 0); }
    // One line, end ellipsis, vertically centred; with the highlight the
    // incremental-search text's length is marked from the start.
    void DrawText(TCanvas* ACanvas, const UnicodeString& AText, TAlignment AAlignment, const TRect& R,
                  bool AIncSearchHighlight);

    TNUXStyleEditor* Style() const;
    TNUXStyleCheckBox* StyleCheckBox() const;
    TNUXStyleTreeList* StyleTreeList() const;
    TNUXTreeListSubClass* SubClass() const;
};
