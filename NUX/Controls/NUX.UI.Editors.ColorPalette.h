/*
 * A palette keeps one chosen colour and a collection of coloured items; the view info lays those
 * items out as a flat list of cells, which serves painting and finding the cell under a point
 * alike. Layout runs from requested bounds to cells and then to a resulting width and height, so
 * cells and size are meaningful only after Calculate. Items, options and view info each hold a
 * pointer back to the palette and are reached through its accessors. Selection is held as a colour
 * and not as a cell index.
 */
#pragma once
// A palette of colour cells to pick from with the mouse: in the office style
// each colour heads a column of lighter-to-darker tints, in the classic style
// the colours flow in rows. The control takes the size its layout needs.
#include <vector>

#include "NUX/Base/NUX.Classes.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Styles.h"

DECLARE_ENUM(TNUXColorPaletteStyle, cpsOffice, cpsClassic)

class TNUXColorPalette;
class TNUXColorPaletteViewInfo;

class TNUXColorPaletteItem : public TNUXCollectionItem {
    DECLARE_CLASS(TNUXColorPaletteItem, TNUXCollectionItem)
public:
    explicit TNUXColorPaletteItem(TCollection* ACollection) : TNUXCollectionItem(ACollection) {}
    void Assign(TPersistent* Source) override;

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);

private:
    // False for the initial TAlphaColorNone, so an item set to that value on purpose looks the
    // same as one never set.
    bool IsColorStored() const { return FColor != TAlphaColorNone; }

    TAlphaColor FColor = TAlphaColorNone;
};

class TNUXColorPaletteItems : public TNUXCollection {
    DECLARE_CLASS(TNUXColorPaletteItems, TNUXCollection)
public:
    explicit TNUXColorPaletteItems(TNUXColorPalette* AOwner);

    TNUXColorPaletteItem* Add(TAlphaColor AColor);
    // Replaces the items by the colours of the style.
    void Populate(TNUXColorPaletteStyle AStyle);
    // The cast is unchecked: it holds as long as nothing but TNUXColorPaletteItem objects enter
    // this collection.
    TNUXColorPaletteItem* Items(Integer Index) const
    {
        return static_cast<TNUXColorPaletteItem*>(TCollection::Items(Index));
    }
    TPersistent* GetOwner() const override;

protected:
    void DoUpdate(TCollectionItem* Item) override;

private:
    TNUXColorPalette* FOwner;
};

class TNUXColorPaletteOptionsView : public TPersistent {
    DECLARE_CLASS(TNUXColorPaletteOptionsView, TPersistent)
public:
    explicit TNUXColorPaletteOptionsView(TNUXColorPalette* AOwner) : FOwner(AOwner) {}
    void Assign(TPersistent* Source) override;

    // At least 1.
    Integer CellSize() const { return FCellSize; }
    void SetCellSize(Integer AValue);
    // -1 is automatic; any negative value is stored as -1.
    Integer CellSpacing() const { return FCellSpacing; }
    void SetCellSpacing(Integer AValue);
    TNUXColorPaletteStyle Style() const { return FStyle; }
    void SetStyle(TNUXColorPaletteStyle AValue);
    // 1 to 10.
    Integer StyleOfficeTintCount() const { return FStyleOfficeTintCount; }
    void SetStyleOfficeTintCount(Integer AValue);

private:
    void Changed();

    TNUXColorPalette* FOwner;
    Integer FCellSize = 16;
    // Starts as automatic. Zero is a real setting, cells without a gap, which is why the automatic
    // mark has to be negative.
    Integer FCellSpacing = -1;
    TNUXColorPaletteStyle FStyle = cpsOffice;
    Integer FStyleOfficeTintCount = 5;
};

class TNUXStyleColorPalette : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleColorPalette, TNUXStyle)
public:
    explicit TNUXStyleColorPalette(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // The four colours are told apart by index alone, so these numbers must stay in step with what
    // InitializeResources sets up.
    TNUXResourceColor* ColorBorder1() { return GetColor(0); }
    TNUXResourceColor* ColorBorder2() { return GetColor(1); }
    TNUXResourceColor* ColorSelectedBorder1() { return GetColor(2); }
    TNUXResourceColor* ColorSelectedBorder2() { return GetColor(3); }

protected:
    void InitializeResources() override;
};

// Plain data stored by value in the view info's vector. The ViewInfo pointer is the way from a
// cell to the palette and its current colour.
struct TNUXColorPaletteItemViewInfo {
    TNUXBorders Borders;
    TRect Bounds;
    TAlphaColor Color = TAlphaColorNone;
    TNUXColorPaletteViewInfo* ViewInfo = nullptr;

    // The colour is the palette's.
    bool Selected() const;
};

class TNUXColorPaletteViewInfo : public TObject {
    DECLARE_CLASS(TNUXColorPaletteViewInfo, TObject)
public:
    explicit TNUXColorPaletteViewInfo(TNUXColorPalette* AOwner) : FOwner(AOwner) {}

    void Calculate(const TRect& ABounds);
    void Draw(TCanvas* ACanvas);
    // The first cell containing the point, else nil.
    const TNUXColorPaletteItemViewInfo* HitTest(const TPoint& P) const;

    // Hands out the live vector: references and pointers into it end when the cells are rebuilt.
    const std::vector<TNUXColorPaletteItemViewInfo>& Cells() const { return FCells; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    TNUXColorPalette* Owner() const { return FOwner; }
    TNUXColorPaletteItems* Items() const;
    TNUXColorPaletteOptionsView* Options() const;
    TNUXScaleFactor* ScaleFactor() const;

private:
    void AddCell(const TRect& R, TAlphaColor AColor, TNUXBorders ABorders);
    void CalculateClassic(const TRect& ABounds, Integer S, Integer G);
    void CalculateOffice(const TRect& ABounds, Integer S, Integer G);
    Integer Spacing(Integer AWidth, Integer S) const;

    std::vector<TNUXColorPaletteItemViewInfo> FCells;
    TNUXColorPalette* FOwner;
    // Both sizes are zero until the first Calculate.
    Integer FWidth = 0;
    Integer FHeight = 0;
};

class TNUXColorPalette : public TNUXCustomControl {
    DECLARE_CLASS(TNUXColorPalette, TNUXCustomControl)
public:
    // Filled with the colours of the office style.
    explicit TNUXColorPalette(TComponent* AOwner);
    ~TNUXColorPalette() override;

    void AdjustSize() override;
    // Adjusts the size, then repaints.
    void FullRefresh();
    // The width and height become those of the layout for the requested ones.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    TNUXColorPaletteItems* Items() const { return FItems; }
    // The value goes through Assign and FItems itself is not replaced, so the palette keeps its
    // own collection and does not take over the caller's object. The options and style setters
    // work the same way.
    void SetItems(TNUXColorPaletteItems* AValue) { FItems->Assign(AValue); }
    TNUXColorPaletteOptionsView* OptionsView() const { return FOptionsView; }
    void SetOptionsView(TNUXColorPaletteOptionsView* AValue) { FOptionsView->Assign(AValue); }
    TNUXStyleColorPalette* Style() const { return FStyle; }
    void SetStyle(TNUXStyleColorPalette* AValue) { FStyle->Assign(AValue); }
    TNUXColorPaletteViewInfo* ViewInfo() const { return FViewInfo; }
    const TNotifyEvent& OnColorChanged() const { return FOnColorChanged; }
    void SetOnColorChanged(const TNotifyEvent& e) { FOnColorChanged = e; }

protected:
    bool GetTransparent() override { return true; }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;

private:
    // A palette without a chosen colour holds TAlphaColorNone, which is also what picking a cell
    // of that colour would leave here.
    bool IsColorStored() const { return FColor != TAlphaColorNone; }

    // The selection. Cells with equal colours cannot be told apart by it, so duplicates in the
    // items count as selected together.
    TAlphaColor FColor = TAlphaColorNone;
    // Points into the view info's cell vector and owns nothing. Anything that rebuilds the cells
    // must clear it or look it up again, or it is left pointing at a freed or different cell.
    const TNUXColorPaletteItemViewInfo* FHoveredCell = nullptr;
    TNUXColorPaletteItems* FItems = nullptr;
    TNUXColorPaletteOptionsView* FOptionsView = nullptr;
    TNUXStyleColorPalette* FStyle = nullptr;
    TNUXColorPaletteViewInfo* FViewInfo = nullptr;
    TNotifyEvent FOnColorChanged;
};
