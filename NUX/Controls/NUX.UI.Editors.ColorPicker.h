#pragma once
// The colour picker: a hue and saturation field, a lightness and an alpha
// slider, a preview swatch, spin edits for every component and a hex code
// edit, all showing one shared colour and changing it; and the dialog that
// puts a picker above a colour palette.
#include <array>
#include <functional>

#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.CompoundControl.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Event.h"

class TNUXAlphaLayer;
class TNUXColorPalette;
class TNUXEdit;
class TNUXPanel;
class TNUXSpinButtonStyle;
class TNUXSpinEdit;

class TNUXColorPickerColorInfo : public TPersistent {
    DECLARE_CLASS(TNUXColorPickerColorInfo, TPersistent)
public:
    Byte Alpha() const { return FAlpha; }
    void SetAlpha(Byte AValue);
    // Each 0..1; hue as a fraction of the colour circle.
    Single H() const { return FH; }
    Single S() const { return FS; }
    Single L() const { return FL; }
    void SetH(Single AValue) { SetComponent(FH, AValue); }
    void SetS(Single AValue) { SetComponent(FS, AValue); }
    void SetL(Single AValue) { SetComponent(FL, AValue); }

    TColor Color() const;
    void SetColor(TColor AValue);
    Byte R() const { return GetRValue(Color()); }
    Byte G() const { return GetGValue(Color()); }
    Byte B() const { return GetBValue(Color()); }
    void SetR(Byte AValue) { SetAlphaColor(AlphaColorFromARGB(FAlpha, AValue, G(), B())); }
    void SetG(Byte AValue) { SetAlphaColor(AlphaColorFromARGB(FAlpha, R(), AValue, B())); }
    void SetB(Byte AValue) { SetAlphaColor(AlphaColorFromARGB(FAlpha, R(), G(), AValue)); }
    TAlphaColor AlphaColor() const;
    // None and Default give black: H = S = L = 0.
    void SetAlphaColor(TAlphaColor AValue);
    Single GrayScale() const { return 0.3f * R() + 0.59f * G() + 0.11f * B(); }

    TNotifyEvent OnChanged;

private:
    void SetComponent(Single& AField, Single AValue);
    void Changed();

    Byte FAlpha = 0;
    Single FH = 0, FS = 0, FL = 0;
};

DECLARE_ENUM(TNUXColorPickerColorComponent, cpccA, cpccR, cpccG, cpccB, cpccH, cpccS, cpccL)

class TNUXColorPickerOptions : public TPersistent {
    DECLARE_CLASS(TNUXColorPickerOptions, TPersistent)
public:
    void Assign(TPersistent* Source) override;

    bool AllowEditAlpha() const { return FAllowEditAlpha; }
    void SetAllowEditAlpha(bool AValue);

    TNotifyEvent OnChanged;

private:
    bool FAllowEditAlpha = true;
};

// The colour changed: cells that the user is not working in follow it.
inline constexpr TNUXCompoundControlChanges cpcColorChanged = 16;

class TNUXColorPickerSubClass;

class TNUXColorPickerSubClassPainter : public TNUXCompoundControlSubClassPersistent {
    DECLARE_CLASS(TNUXColorPickerSubClassPainter, TNUXCompoundControlSubClassPersistent)
public:
    static constexpr Integer BorderSize = 2;
    using TNUXCompoundControlSubClassPersistent::TNUXCompoundControlSubClassPersistent;
    void DrawBorder(TCanvas* ACanvas, const TRect& R);
};

// --- Cells --------------------------------------------------------------------------------

// A part that shows and changes the colour; dragging it feeds DragMove.
class TNUXColorPickerSubClassColorModifierCell : public TNUXCompoundControlSubClassCustomViewInfo,
                                                 public virtual INUXDraggableObject {
    DECLARE_CLASS(TNUXColorPickerSubClassColorModifierCell, TNUXCompoundControlSubClassCustomViewInfo)
public:
    explicit TNUXColorPickerSubClassColorModifierCell(TNUXColorPickerSubClass* ASubClass);

    virtual TSize MeasureSize() = 0;
    // The mouse button that went down on it is held.
    virtual bool IsActive();
    virtual void RefreshFromColor() { Invalidate(); }
    // X and Y in the container's client coordinates.
    virtual void DragMove(Integer X, Integer Y) {}

    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    TNUXColorPickerSubClass* PickerSubClass() const;
    TNUXColorPickerColorInfo* ColorInfo() const;

protected:
    // Set while the cell refreshes itself, so its edits do not write back.
    bool FUpdateLocked = false;
};

// A drawn part: the content is kept in a bitmap of the content size.
class TNUXColorPickerSubClassVisualColorModifierCell : public TNUXColorPickerSubClassColorModifierCell {
    DECLARE_CLASS(TNUXColorPickerSubClassVisualColorModifierCell, TNUXColorPickerSubClassColorModifierCell)
public:
    using TNUXColorPickerSubClassColorModifierCell::TNUXColorPickerSubClassColorModifierCell;
    ~TNUXColorPickerSubClassVisualColorModifierCell() override;

    // The cursor from the colour, the bitmap dropped, a repaint.
    void RefreshFromColor() override;

    virtual TRect ContentBounds() const;
    TRect ContentFrameRect() const;
    // Relative to the content's top-left corner.
    const TPoint& CursorPosition() const { return FCursorPosition; }
    void SetCursorPosition(const TPoint& AValue);

protected:
    virtual TPoint CalculateCursorPosition() = 0;
    // Into a bitmap of the content size.
    virtual void DrawContent(TNUXAlphaLayer* ALayer) = 0;
    virtual void DrawCursor(TCanvas* ACanvas) = 0;

    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;
    void DropContent();

private:
    TNUXAlphaLayer* FContent = nullptr;
    TPoint FCursorPosition;
};

// Hue across, saturation from 1 at the top to 0 at the bottom.
class TNUXColorPickerSubClassGamutCell : public TNUXColorPickerSubClassVisualColorModifierCell {
    DECLARE_CLASS(TNUXColorPickerSubClassGamutCell, TNUXColorPickerSubClassVisualColorModifierCell)
public:
    using TNUXColorPickerSubClassVisualColorModifierCell::TNUXColorPickerSubClassVisualColorModifierCell;
    TSize MeasureSize() override;
    void DragMove(Integer X, Integer Y) override;

protected:
    TPoint CalculateCursorPosition() override;
    void DrawContent(TNUXAlphaLayer* ALayer) override;
    void DrawCursor(TCanvas* ACanvas) override;
};

// A vertical slider with an arrow at its right edge.
class TNUXColorPickerSubClassSliderCell : public TNUXColorPickerSubClassVisualColorModifierCell {
    DECLARE_CLASS(TNUXColorPickerSubClassSliderCell, TNUXColorPickerSubClassVisualColorModifierCell)
public:
    using TNUXColorPickerSubClassVisualColorModifierCell::TNUXColorPickerSubClassVisualColorModifierCell;
    TSize MeasureSize() override;
    void DragMove(Integer X, Integer Y) override;
    TRect ContentBounds() const override;
    TRect ArrowBounds() const;

protected:
    // Y relative to the content top, clamped to 0..h; the content is not empty.
    virtual void DragTo(Integer Y, Integer H) = 0;
    void DrawCursor(TCanvas* ACanvas) override;
};

class TNUXColorPickerSubClassLightnessSliderCell : public TNUXColorPickerSubClassSliderCell {
    DECLARE_CLASS(TNUXColorPickerSubClassLightnessSliderCell, TNUXColorPickerSubClassSliderCell)
public:
    using TNUXColorPickerSubClassSliderCell::TNUXColorPickerSubClassSliderCell;

protected:
    TPoint CalculateCursorPosition() override;
    void DragTo(Integer Y, Integer H) override;
    void DrawContent(TNUXAlphaLayer* ALayer) override;
};

class TNUXColorPickerSubClassAlphaSliderCell : public TNUXColorPickerSubClassSliderCell {
    DECLARE_CLASS(TNUXColorPickerSubClassAlphaSliderCell, TNUXColorPickerSubClassSliderCell)
public:
    using TNUXColorPickerSubClassSliderCell::TNUXColorPickerSubClassSliderCell;

protected:
    TPoint CalculateCursorPosition() override;
    void DragTo(Integer Y, Integer H) override;
    void DrawContent(TNUXAlphaLayer* ALayer) override;
};

class TNUXColorPickerSubClassPreviewCell : public TNUXColorPickerSubClassColorModifierCell {
    DECLARE_CLASS(TNUXColorPickerSubClassPreviewCell, TNUXColorPickerSubClassColorModifierCell)
public:
    using TNUXColorPickerSubClassColorModifierCell::TNUXColorPickerSubClassColorModifierCell;
    TSize MeasureSize() override;

protected:
    void DoDraw(TCanvas* ACanvas) override;
};

// A label at the left and an edit control, a child of the picker, at the
// right end.
class TNUXColorPickerSubClassCustomEditCell : public TNUXColorPickerSubClassColorModifierCell {
    DECLARE_CLASS(TNUXColorPickerSubClassCustomEditCell, TNUXColorPickerSubClassColorModifierCell)
public:
    TNUXColorPickerSubClassCustomEditCell(TNUXColorPickerSubClass* ASubClass, const UnicodeString& ALabel);
    ~TNUXColorPickerSubClassCustomEditCell() override;
    // The edit, made here; the constructor of a descendant cannot make it.
    void AfterConstruction() override;

    bool IsActive() override;
    TSize MeasureSize() override;
    void RefreshFromColor() override;

    TNUXCustomEdit* Edit() const { return FEdit; }
    const UnicodeString& Label() const { return FLabel; }

protected:
    virtual TNUXCustomEdit* CreateEdit() = 0;
    virtual Integer EditWidth() = 0;
    // Shows the colour; FUpdateLocked is set around it.
    virtual void UpdateEdit() = 0;
    // The edit's value into the colour; meanwhile this cell is active, so
    // that what is being typed stays as it is.
    void ApplyEdit(const std::function<void()>& AApply);
    // The widest hex digit in the sub-class font.
    Integer DigitWidth() const;

    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;

private:
    bool FApplying = false;
    TNUXCustomEdit* FEdit = nullptr;
    TWinControl* FEditParent = nullptr;
    UnicodeString FLabel;
};

// A spin edit from 0 to 255.
class TNUXColorPickerSubClassCustomSpinEditCell : public TNUXColorPickerSubClassCustomEditCell {
    DECLARE_CLASS(TNUXColorPickerSubClassCustomSpinEditCell, TNUXColorPickerSubClassCustomEditCell)
public:
    using TNUXColorPickerSubClassCustomEditCell::TNUXColorPickerSubClassCustomEditCell;
    TNUXSpinEdit* SpinEdit() const;

protected:
    TNUXCustomEdit* CreateEdit() override;
    Integer EditWidth() override;
    void UpdateEdit() override;
    virtual Integer GetValue() = 0;
    virtual void SetValue(Integer AValue) = 0;

private:
    void EditChanged(TObject* Sender);
};

class TNUXColorPickerSubClassSpinEditCell : public TNUXColorPickerSubClassCustomSpinEditCell {
    DECLARE_CLASS(TNUXColorPickerSubClassSpinEditCell, TNUXColorPickerSubClassCustomSpinEditCell)
public:
    TNUXColorPickerSubClassSpinEditCell(TNUXColorPickerSubClass* ASubClass, TNUXColorPickerColorComponent AComponent);
    TNUXColorPickerColorComponent Component() const { return FComponent; }

protected:
    Integer GetValue() override;
    void SetValue(Integer AValue) override;

private:
    TNUXColorPickerColorComponent FComponent;
};

class TNUXColorPickerSubClassHexCodeEditCell : public TNUXColorPickerSubClassCustomEditCell {
    DECLARE_CLASS(TNUXColorPickerSubClassHexCodeEditCell, TNUXColorPickerSubClassCustomEditCell)
public:
    explicit TNUXColorPickerSubClassHexCodeEditCell(TNUXColorPickerSubClass* ASubClass);
    TNUXEdit* HexEdit() const;

protected:
    TNUXCustomEdit* CreateEdit() override;
    Integer EditWidth() override;
    void UpdateEdit() override;

private:
    void EditChanged(TObject* Sender);
    void EditKeyPress(TObject* Sender, char16_t& Key);
};

class TNUXColorPickerSubClassViewInfo : public TNUXCompoundControlSubClassContainerViewInfo {
    DECLARE_CLASS(TNUXColorPickerSubClassViewInfo, TNUXCompoundControlSubClassContainerViewInfo)
public:
    using TNUXCompoundControlSubClassContainerViewInfo::TNUXCompoundControlSubClassContainerViewInfo;

    // The whole content with its indents.
    TSize MeasureSize();
    // Every cell that is not active.
    void RefreshCells();

    // Indexed by component; absent ones are nil.
    std::array<TNUXColorPickerSubClassSpinEditCell*, 7> Edits{};
    TNUXColorPickerSubClassGamutCell* Gamut = nullptr;
    TNUXColorPickerSubClassHexCodeEditCell* HexCode = nullptr;
    TNUXColorPickerSubClassPreviewCell* Preview = nullptr;
    TNUXColorPickerSubClassLightnessSliderCell* Slider1 = nullptr;
    TNUXColorPickerSubClassAlphaSliderCell* Slider2 = nullptr;
    Integer IndentBetweenElements = 0;

protected:
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override;
    void RecreateSubCells() override;

private:
    // The column of preview, spin edits and hex code.
    TSize MeasureColumn();
};

class TNUXColorPickerSubClass : public TNUXCompoundControlSubClass {
    DECLARE_CLASS(TNUXColorPickerSubClass, TNUXCompoundControlSubClass)
public:
    explicit TNUXColorPickerSubClass(TComponent* AOwner);
    ~TNUXColorPickerSubClass() override;
    void AfterConstruction() override;

    bool CalculateAutoSize(Integer& AWidth, Integer& AHeight) override;
    void SetTargetDPI(Integer AValue) override;

    TNUXColorPickerColorInfo* Color() const { return FColor; }
    TNUXColorPickerOptions* Options() const { return FOptions; }
    TNUXColorPickerSubClassPainter* Painter() const { return FPainter; }
    TNUXStyleContent* Style() const { return FStyle; }
    TNUXStyleEditor* StyleEdit() const { return FStyleEdit; }
    TNUXSpinButtonStyle* StyleEditButton() const { return FStyleEditButton; }
    Integer TargetDPI() const { return FTargetDPI; }
    TNUXColorPickerSubClassViewInfo* View() const
    {
        return static_cast<TNUXColorPickerSubClassViewInfo*>(ViewInfo());
    }

    TNotifyEvent OnColorChanged;

protected:
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;

private:
    void ColorChanged(TObject* Sender);
    void OptionsChanged(TObject* Sender);

    TNUXColorPickerColorInfo* FColor;
    TNUXColorPickerOptions* FOptions;
    TNUXColorPickerSubClassPainter* FPainter = nullptr;
    TNUXStyleContent* FStyle;
    TNUXStyleEditor* FStyleEdit;
    TNUXSpinButtonStyle* FStyleEditButton;
    Integer FTargetDPI = 96;
};

class TNUXCustomColorPicker : public TNUXCompoundControl {
    DECLARE_CLASS(TNUXCustomColorPicker, TNUXCompoundControl)
public:
    // All borders, auto size, focused by a click.
    explicit TNUXCustomColorPicker(TComponent* AOwner);
    // The sub-class, then the size its parts need.
    void AfterConstruction() override;

    // Without alpha editing the alpha reads 255.
    TAlphaColor Color() const;
    void SetColor(TAlphaColor AValue);
    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue);
    TNUXColorPickerOptions* Options() const { return SubClass()->Options(); }
    void SetOptions(TNUXColorPickerOptions* AValue) { Options()->Assign(AValue); }
    TNUXStyleContent* Style() const { return SubClass()->Style(); }
    void SetStyle(TNUXStyleContent* AValue);
    TNUXStyleEditor* StyleEdit() const { return SubClass()->StyleEdit(); }
    void SetStyleEdit(TNUXStyleEditor* AValue);
    TNUXSpinButtonStyle* StyleEditButton() const { return SubClass()->StyleEditButton(); }
    void SetStyleEditButton(TNUXSpinButtonStyle* AValue);
    const TNotifyEvent& OnColorChanged() const { return SubClass()->OnColorChanged; }
    void SetOnColorChanged(const TNotifyEvent& e) { SubClass()->OnColorChanged = e; }

    // Without AutoSize the size is raised to what the content needs.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    TNUXColorPickerSubClass* SubClass() const
    {
        return static_cast<TNUXColorPickerSubClass*>(TNUXCompoundControl::SubClass());
    }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    // 2 pixels (scaled) on each side with a border.
    void GetContentOffsets(TRect& R) override;
    void Paint() override;

private:
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
};

class TNUXColorPicker : public TNUXCustomColorPicker {
    DECLARE_CLASS(TNUXColorPicker, TNUXCustomColorPicker)
public:
    using TNUXCustomColorPicker::TNUXCustomColorPicker;
};

// --- Dialog -------------------------------------------------------------------------------

class TNUXColorPickerDialog : public TNUXCustomDialog {
    DECLARE_CLASS(TNUXColorPickerDialog, TNUXCustomDialog)
public:
    // Picker, palette and buttons, for the alpha flag; owned by AOwnerWnd's
    // window when one is given.
    TNUXColorPickerDialog(HWND AOwnerWnd, bool AAllowEditAlpha);

    // True on OK. A VCL colour opens opaque without alpha editing and comes
    // back as a VCL colour; AColor changes only on OK.
    static bool Execute(TColor& AColor, HWND AOwnerWnd = 0, const UnicodeString& ACaption = {});
    static bool Execute(TAlphaColor& AColor, HWND AOwnerWnd = 0, const UnicodeString& ACaption = {});
    static bool Execute(TAlphaColor& AColor, bool AAllowEditAlpha, HWND AOwnerWnd = 0,
                        const UnicodeString& ACaption = {});
    // The chosen colour on OK, AColor itself on Cancel.
    static TAlphaColor ExecuteQuery(TAlphaColor AColor, HWND AOwnerWnd = 0, const UnicodeString& ACaption = {});
    static TAlphaColor ExecuteQuery(TAlphaColor AColor, bool AAllowEditAlpha, HWND AOwnerWnd = 0,
                                    const UnicodeString& ACaption = {});

    TNUXButton* ButtonCancel() const { return FButtonCancel; }
    TNUXButton* ButtonOK() const { return FButtonOK; }
    TNUXColorPalette* Palette() const { return FPalette; }
    TNUXPanel* Panel() const { return FPanel; }
    TNUXColorPicker* Picker() const { return FPicker; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Resize() override;

private:
    void PaletteColorChanged(TObject* Sender);
    void PickerColorChanged(TObject* Sender);
    void PlaceControls();

    HWND FOwnerWnd;
    TNUXButton* FButtonCancel;
    TNUXButton* FButtonOK;
    TNUXColorPalette* FPalette;
    TNUXPanel* FPanel;
    TNUXColorPicker* FPicker;
};
