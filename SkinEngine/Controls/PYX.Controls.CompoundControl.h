#pragma once
// A skin control that hosts a compound-control sub-class. Skin controls have
// no window of their own, so the control is the sub-class's container: it
// answers focus, capture, coordinates and invalidation from the scene,
// forwards input to the sub-class and paints it into an alpha layer of its
// client size over the skin's texture.
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "SkinEngine/Controls/PYX.Controls.h"

class TPYXCustomCompoundControl : public TPYXControl,
                                  public virtual INUXCursorProvider,
                                  public virtual INUXCompoundControlSubClassContainer,
                                  public virtual IPYXHandlersSpecialActionOnRMC {
    DECLARE_CLASS(TPYXCustomCompoundControl, TPYXControl)
public:
    explicit TPYXCustomCompoundControl(TComponent* AOwner);
    ~TPYXCustomCompoundControl() override;
    // The sub-class is made here, where CreateSubClass reaches descendants.
    void AfterConstruction() override;

    // The sub-class's bracket inside the control's.
    void BeginUpdate() override;
    void EndUpdate() override;

    // INUXCompoundControlSubClassContainer.
    bool CanFocus() override;
    TWinControl* GetControl() override { return GetContainer(); }
    bool GetEnabled() override { return Enabled(); }
    bool GetFocused() override;
    TFont* GetFont() override { return FFont; }
    bool GetMouseCapture() override;
    void SetFocus() override;
    void SetMouseCapture(bool AValue) override;
    // Unchanged before the skin window exists.
    TPoint ClientToScreen(const TPoint& P) override;
    TPoint ScreenToClient(const TPoint& P) override;
    void UpdateCursor() override;
    using TPYXCustomVisualItem::InvalidateRect;
    void InvalidateRect(const TRect& R) override { Invalidate(R, false); }
    void Update() override { Invalidate(true); }
    // INUXCursorProvider: P in client coordinates.
    TCursor GetCursor(const TPoint& P) override;

    // Skin-control contract.
    void BoundsChanged() override;
    using TPYXControl::ResourceChanged;
    void ResourceChanged(TObject* AResource) override;
    void ScaleFactorChanged() override;
    void SchemaNotify(Integer AStage) override;
    void FocusChanged() override;
    void DrawBackground(TCanvas* ACanvas) override;
    void KeyChar(char16_t& AKey) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void KeyUp(Word& AKey, TShiftState AShift) override;
    // Page and arrow keys up and down move in the view, unless Alt or Ctrl
    // asks for something else.
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override;
    TMouseButtons MouseGetSupportedButtons() override { return {mbLeft, mbRight, mbMiddle}; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseWheel(TShiftState AShift, bool AUp) override;
    bool MouseWheelSupported() override { return true; }
    // A right click opens the sub-class's context popup; what it leaves goes
    // to the control's own menu.
    bool HasContextMenu(TMouseButton AButton) override;
    void ShowContextMenu(TMouseButton AButton, const TPoint& P) override;
    void Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled);
    // A touch pans the view with one finger, either way, with inertia; the
    // gestures reach the sub-class in the control's client coordinates.
    void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override;
    void Gesture(const TGestureEventInfo& AEventInfo) override;

    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool AValue);
    TNUXCompoundControlSubClass* SubClass() const { return FSubClass; }

protected:
    // Owned by the control.
    virtual TNUXCompoundControlSubClass* CreateSubClass() = 0;

private:
    // The platform font the sub-class draws with, copied from the control's
    // font resource.
    TFont* FFont;
    bool FParentBackground = false;
    TNUXCompoundControlSubClass* FSubClass = nullptr;
};
