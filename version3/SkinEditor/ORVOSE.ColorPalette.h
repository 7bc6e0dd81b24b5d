#pragma once
// Small graphic controls of the editor's dialogs: a grid of ARGB swatches
// to pick a colour from, a surface of note items (coloured circles joined by
// a line to a point of a preview), and the swatch drawing itself.
#include "platform/classes/Persistent.h"
#include "platform/vcl/Graphics.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

// A checkerboard of 2-pixel cells (0xBFBFBF and white) from R's top-left,
// then the colour over it with its alpha.
void DrawColorSwatch(HDC DC, const TRect& R, TGpColor AColor);

class TORVOSEPaletteItem : public TCollectionItem {
    DECLARE_CLASS(TORVOSEPaletteItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    TGpColor Color() const { return FColor; }
    void SetColor(TGpColor AValue);
    // Where the palette drew the cell.
    TRect Rect;

private:
    TGpColor FColor = 0;
};

class TORVOSEPalette;

class TORVOSEPaletteCollection : public TCollection {
    DECLARE_CLASS(TORVOSEPaletteCollection, TCollection)
public:
    explicit TORVOSEPaletteCollection(TORVOSEPalette* AOwner);
    TORVOSEPaletteItem* Add(TGpColor AColor);
    TORVOSEPaletteItem* GetItem(Integer AIndex) const { return static_cast<TORVOSEPaletteItem*>(Items(AIndex)); }

protected:
    TPersistent* GetOwner() const override;
    void Update(TCollectionItem* AItem) override;

private:
    TORVOSEPalette* FOwner;
};

// Cells of 20 x 20 pixels, 19 apart so that neighbours share a border.
class TORVOSEPalette : public TNUXGraphicControl {
    DECLARE_CLASS(TORVOSEPalette, TNUXGraphicControl)
public:
    static constexpr Integer CellSize = 20;
    static constexpr Integer CellStep = 19;

    explicit TORVOSEPalette(TComponent* AOwner);
    ~TORVOSEPalette() override;

    // With colours: columns x 20 wide, columns = width div 20 within 3 and
    // the number of colours, and as many rows of 20 as the colours need.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    // The colours changed: the size follows and the grid repaints.
    void ColorsChanged();

    TORVOSEPaletteCollection* Colors() const { return FColors; }
    TGpColor Value() const { return FValue; }
    // Selects the first cell of that colour (none when absent).
    void SetValue(TGpColor AValue);
    // The selected cell, or -1.
    Integer SelectedIndex() const { return FSelectedIndex; }
    TNotifyEvent OnChanged;

protected:
    void Paint() override;
    // The colour of the cell released over, else 0.
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void CalculateCells();

    TORVOSEPaletteCollection* FColors;
    TGpColor FValue = 0;
    Integer FSelectedIndex = -1;
};

class TORVOSEPickerItem : public TCollectionItem {
    DECLARE_CLASS(TORVOSEPickerItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    Integer NoteX() const { return FNoteX; }
    void SetNoteX(Integer AValue);
    Integer NoteY() const { return FNoteY; }
    void SetNoteY(Integer AValue);
    Integer PickX() const { return FPickX; }
    void SetPickX(Integer AValue);
    Integer PickY() const { return FPickY; }
    void SetPickY(Integer AValue);
    Integer NoteSize() const { return FNoteSize; }
    void SetNoteSize(Integer AValue);
    // NoteSize x NoteSize, centred on the note point.
    TRect NoteRect() const;

private:
    void Set(Integer& AField, Integer AValue);

    TColor FColor = TColor(0x0000FF);
    Integer FNoteX = 0;
    Integer FNoteY = 0;
    Integer FPickX = 0;
    Integer FPickY = 0;
    Integer FNoteSize = 15;
};

class TORVOSEPicker;

class TORVOSEPickerItems : public TCollection {
    DECLARE_CLASS(TORVOSEPickerItems, TCollection)
public:
    explicit TORVOSEPickerItems(TORVOSEPicker* AOwner);
    TORVOSEPickerItem* Add() { return static_cast<TORVOSEPickerItem*>(TCollection::Add()); }
    TORVOSEPickerItem* GetItem(Integer AIndex) const { return static_cast<TORVOSEPickerItem*>(Items(AIndex)); }

protected:
    TPersistent* GetOwner() const override;
    void Update(TCollectionItem* AItem) override;

private:
    TORVOSEPicker* FOwner;
};

using TORVOSEPickerItemClickEvent = TEvent<void(TObject* Sender, TORVOSEPickerItem* AItem)>;

// Colours in the platform's 0x00BBGGRR order.
class TORVOSEPicker : public TNUXGraphicControl {
    DECLARE_CLASS(TORVOSEPicker, TNUXGraphicControl)
public:
    explicit TORVOSEPicker(TComponent* AOwner);
    ~TORVOSEPicker() override;

    // The first item whose note circle holds P, or nil.
    TORVOSEPickerItem* ItemAt(const TPoint& P) const;
    TCursor GetCursor(const TPoint& P) override;
    void MouseLeave() override;

    TColor ColorLines() const { return FColorLines; }
    void SetColorLines(TColor AValue);
    TColor ColorLinesFocused() const { return FColorLinesFocused; }
    void SetColorLinesFocused(TColor AValue);
    TColor ColorNoteBackground() const { return FColorNoteBackground; }
    void SetColorNoteBackground(TColor AValue);
    TORVOSEPickerItems* Items() const { return FItems; }
    TORVOSEPickerItem* HotItem() const { return FHotItem; }
    TORVOSEPickerItemClickEvent OnItemClick;
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    friend class TORVOSEPickerItems;
    void SetHotItem(TORVOSEPickerItem* AItem);

    TColor FColorLines = TColor(0x808080);
    TColor FColorLinesFocused = TColor(0);
    TColor FColorNoteBackground = TColor(0xFFFFFF);
    TORVOSEPickerItems* FItems;
    TORVOSEPickerItem* FHotItem = nullptr;
};

} // namespace v3
