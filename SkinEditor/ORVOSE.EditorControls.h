#pragma once
// Small controls of the editor's own windows: the tab strip above the design
// desktop that switches between the skin's master forms, a picker that shows
// hint notes (circles joined to the points they describe) over a picture and
// reports clicks on them, and the zoom magnifier.
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"

// The tabs carry their form as data.
class TORVOSEDesktopTabs : public TNUXTabControl {
    DECLARE_CLASS(TORVOSEDesktopTabs, TNUXTabControl)
public:
    explicit TORVOSEDesktopTabs(TComponent* AOwner);
    ~TORVOSEDesktopTabs() override;

    // At least 108 pixels: a caption below 100 gets 108, a wider one 8 more.
    static Integer TabWidthForCaption(Integer ACaptionWidth);

    TNUXSkinImage* SkinBackground() const { return FSkinBackground; }
    TNUXSkinImage* SkinTab() const { return FSkinTab; }

protected:
    void CalculateTabArea(TRect& R) override;
    void CalculateTabMargins(TNUXTabViewItem* AItem, TRect& R) override;
    Integer CalculateTabWidth(TNUXTabViewItem* AItem) override;
    void DrawContentArea(TCanvas* ACanvas) override;
    void DrawTab(TCanvas* ACanvas, TNUXTabViewItem* AItem) override;
    void DrawTabText(TCanvas* ACanvas, TNUXTabViewItem* AItem) override;

private:
    TNUXSkinImage* FSkinBackground;
    TNUXSkinImage* FSkinTab;
};

class TORVOSEPicker;

DECLARE_ENUM(TORVOSEPickerCoordinate, pcNoteX, pcNoteY, pcPickX, pcPickY, pcNoteSize)

class TORVOSEPickerItem : public TCollectionItem {
    DECLARE_CLASS(TORVOSEPickerItem, TCollectionItem)
public:
    explicit TORVOSEPickerItem(TCollection* ACollection);
    // The five coordinates and the colour.
    void Assign(TPersistent* Source) override;

    Integer Coordinate(Integer AIndex) const { return FCoordinates[AIndex]; }
    void SetCoordinate(Integer AIndex, Integer AValue);
    Integer NoteX() const { return FCoordinates[pcNoteX]; }
    void SetNoteX(Integer AValue) { SetCoordinate(pcNoteX, AValue); }
    Integer NoteY() const { return FCoordinates[pcNoteY]; }
    void SetNoteY(Integer AValue) { SetCoordinate(pcNoteY, AValue); }
    Integer PickX() const { return FCoordinates[pcPickX]; }
    void SetPickX(Integer AValue) { SetCoordinate(pcPickX, AValue); }
    Integer PickY() const { return FCoordinates[pcPickY]; }
    void SetPickY(Integer AValue) { SetCoordinate(pcPickY, AValue); }
    Integer NoteSize() const { return FCoordinates[pcNoteSize]; }
    void SetNoteSize(Integer AValue) { SetCoordinate(pcNoteSize, AValue); }
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    // NoteSize square centred on the note point; odd halves round down.
    const TRect& NoteRect() const { return FNoteRect; }
    void CalculateNoteRect();

private:
    TColor FColor = clRed;
    Integer FCoordinates[5] = {0, 0, 0, 0, 15};
    TRect FNoteRect{};
};

class TORVOSEPickerItems : public TOwnedCollection {
    DECLARE_CLASS(TORVOSEPickerItems, TOwnedCollection)
public:
    explicit TORVOSEPickerItems(TORVOSEPicker* AOwner);
    TORVOSEPickerItem* Add() { return static_cast<TORVOSEPickerItem*>(TCollection::Add()); }
    TORVOSEPickerItem* Items(Integer AIndex) const
    {
        return static_cast<TORVOSEPickerItem*>(TCollection::Items(AIndex));
    }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TORVOSEPicker* FPicker;
};

using TORVOSEPickerItemEvent = TEvent<void(TObject* Sender, TORVOSEPickerItem* AItem)>;

DECLARE_ENUM(TORVOSEPickerColor, pclLines, pclLinesFocused, pclNoteBackground)

class TORVOSEPicker : public TNUXGraphicControl {
    DECLARE_CLASS(TORVOSEPicker, TNUXGraphicControl)
public:
    explicit TORVOSEPicker(TComponent* AOwner);
    ~TORVOSEPicker() override;

    // The first item whose note circle holds P.
    TORVOSEPickerItem* HitTest(const TPoint& P) const;
    // Every note rectangle again, and a repaint.
    void ItemsChanged();
    // The hand over a note.
    TCursor GetCursor(const TPoint& P) override;

    TColor ColorByIndex(Integer AIndex) const { return FColors[AIndex]; }
    void SetColorByIndex(Integer AIndex, TColor AValue);
    TColor ColorLines() const { return FColors[pclLines]; }
    TColor ColorLinesFocused() const { return FColors[pclLinesFocused]; }
    TColor ColorNoteBackground() const { return FColors[pclNoteBackground]; }
    TORVOSEPickerItem* FocusedItem() const { return FFocusedItem; }
    TORVOSEPickerItems* Items() const { return FItems; }
    void SetItems(TORVOSEPickerItems* AValue) { FItems->Assign(AValue); }

    TORVOSEPickerItemEvent OnItemClick;
    // The owner draws the picture, after the background.
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;

private:
    void SetFocusedItem(TORVOSEPickerItem* AValue);

    TColor FColors[3] = {TColor(0x808080), TColor(0), TColor(0xFFFFFF)};
    TORVOSEPickerItem* FFocusedItem = nullptr;
    TORVOSEPickerItems* FItems;
};

// The main window's zoom: the magnifier glass as it is.
class TORVOSEZoom : public TNUXMagnifierGlass {
    DECLARE_CLASS(TORVOSEZoom, TNUXMagnifierGlass)
public:
    using TNUXMagnifierGlass::TNUXMagnifierGlass;
};
