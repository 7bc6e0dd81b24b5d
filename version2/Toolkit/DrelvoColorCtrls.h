#pragma once
// The colour picker: a hue and saturation field, a lightness slider, a
// palette of swatches, red, green and blue edits, a hexadecimal edit and a
// preview square, all kept in step. Hue, saturation and lightness are
// fractions from 0 to 1.
#include "platform/classes/Persistent.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrls.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/DrelvoThumbSlider.h"

namespace v2 {

// The 80 x 80 hue and saturation plane at lightness 0.5, shared by every
// gripper: the first one makes it, the last one frees it.
class TDrelvoColorGripperResources {
public:
    static TMyCustomBitmap* Acquire();
    static void Release();
    static Integer References();
};

class TDrelvoColorGripper : public TDrelvoCustom {
    DECLARE_CLASS(TDrelvoColorGripper, TDrelvoCustom)
public:
    // Always 240 x 240 inside 2-pixel margins on the bordered sides.
    explicit TDrelvoColorGripper(TComponent* AOwner);
    ~TDrelvoColorGripper() override;

    TMyBorders Borders() const { return FBorders; }
    void SetBorders(TMyBorders AValue);
    TColor Color() const { return FColor; }
    // A new colour moves the cross-hair, repaints and fires OnChanged.
    void SetColor(TColor AValue);
    TPoint CrossHair() const { return FCrossHair; }
    TRect InnerRect() const;
    // The colour at a client point, lightness 0.5.
    TColor ColorAt(const TPoint& APoint) const;
    // Clamped into the inner area; a new point takes the colour there.
    void SetPosition(TPoint APoint);
    TNotifyEvent OnChanged;

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    Integer Margin(TMyBorder ASide) const { return FBorders.Contains(ASide) ? 2 : 0; }
    void MoveCrossHair();

    TMyBorders FBorders{mLeft, mTop, mRight, mBottom};
    TColor FColor = TColor(255);
    TPoint FCrossHair;
    bool FTracking = false;
    TMyCustomBitmap* FPicture;
};

class TDrelvoColorPaletteCollection;

class TDrelvoColorPaletteItem : public TCollectionItem {
    DECLARE_CLASS(TDrelvoColorPaletteItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    TColor Color() const { return FColor; }
    // A change tells the collection.
    void SetColor(TColor AValue);
    void Assign(TPersistent* ASource) override;
    TRect CellRect;

private:
    TColor FColor = clNone;
};

class TDrelvoColorPalette;

class TDrelvoColorPaletteCollection : public TOwnedCollection {
    DECLARE_CLASS(TDrelvoColorPaletteCollection, TOwnedCollection)
public:
    explicit TDrelvoColorPaletteCollection(TDrelvoColorPalette* APalette);

    TDrelvoColorPaletteItem* Add() { return static_cast<TDrelvoColorPaletteItem*>(TCollection::Add()); }
    TDrelvoColorPaletteItem* GetItem(Integer AIndex) const
    {
        return static_cast<TDrelvoColorPaletteItem*>(Items(AIndex));
    }
    TDrelvoColorPalette* Palette() const { return FPalette; }
    TDrelvoColorPaletteItem* Selected() const { return FSelected; }
    // A change tells the palette.
    void SetSelected(TDrelvoColorPaletteItem* AItem);

protected:
    void Notify(TCollectionItem* AItem, TCollectionNotification AAction) override;
    void Update(TCollectionItem* AItem) override;

private:
    TDrelvoColorPalette* FPalette;
    TDrelvoColorPaletteItem* FSelected = nullptr;
};

class TDrelvoColorPalette : public TDrelvoCustom {
    DECLARE_CLASS(TDrelvoColorPalette, TDrelvoCustom)
public:
    explicit TDrelvoColorPalette(TComponent* AOwner);
    ~TDrelvoColorPalette() override;

    TDrelvoColorPaletteCollection* Colors() const { return FColors; }
    // Copies.
    void SetColors(TDrelvoColorPaletteCollection* AValue) { FColors->Assign(AValue); }
    TColor Value() const { return FValue; }
    // A new value selects the first swatch of that colour (or none), fires
    // OnChanged and repaints.
    void SetValue(TColor AValue);
    // The swatch at a client point, else nil.
    TDrelvoColorPaletteItem* ItemAt(const TPoint& APoint) const;
    TNotifyEvent OnChanged;

    // With colours: as many 20-pixel columns as fit (at least 3, at most the
    // count) and the rows they need.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void ColorsChanged();

protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void PlaceCells();

    TDrelvoColorPaletteCollection* FColors;
    TColor FValue = clNone;
};

class TDrelvoColorEditor : public TDrelvoContainer {
    DECLARE_CLASS(TDrelvoColorEditor, TDrelvoContainer)
public:
    // 300 pixels high, as wide as the palette's right edge (or the slider's).
    explicit TDrelvoColorEditor(TComponent* AOwner);
    void AfterConstruction() override;
    // Frees the slider and the gripper first.
    void BeforeDestruction() override;

    TColor ColorValue() const { return FColorValue; }
    // Nothing when unchanged; moves the gripper and the slider.
    void SetColorValue(TColor AValue);
    bool ShowPalette() const { return FShowPalette; }
    void SetShowPalette(bool AValue);
    TNotifyEvent OnChanged;

    TDrelvoColorGripper* Gripper() const { return FGripper; }
    TDrelvoThumbSlider* Slider() const { return FSlider; }
    TDrelvoColorPalette* Palette() const { return FPalette; }
    TDrelvoEdit* ComponentEdit(Integer AIndex) const { return FComponentEdits[AIndex]; }
    TDrelvoEdit* HexEdit() const { return FHexEdit; }
    TRect PreviewRect() const;

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    // The 36 standard colours.
    virtual void FillPalette();
    void Paint() override;

private:
    void ApplyColor(TColor AColor);
    void WriteTexts(bool AWithHex);
    void GripperOrSliderChanged(TObject*);
    void ComponentEditChanged(TObject*);
    void HexEditChanged(TObject*);
    void HexEditExit(TObject*);
    void PaletteChanged(TObject*);
    void GripperMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer);
    void DrawSliderBackground(TObject*, TCanvas* ACanvas, const TRect& R);

    TDrelvoColorPalette* FPalette;
    TDrelvoColorGripper* FGripper;
    TDrelvoThumbSlider* FSlider;
    TDrelvoEdit* FComponentEdits[3];
    TDrelvoEdit* FHexEdit;
    TColor FColorValue = clBlack;
    bool FShowPalette = true;
    bool FUpdating = false;
};

// The hexadecimal edit's text as a colour: a colour name of the class
// library, else the hex digits in it (one "0" before an odd count, "0"s up
// to 6) as red, green and blue.
TColor HexTextToColor(const UnicodeString& AText);

} // namespace v2
