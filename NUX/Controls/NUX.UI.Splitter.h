#pragma once
// A thin windowless bar beside one aligned control that resizes it by
// dragging, collapses it when dragged to nothing or double-clicked, and
// keeps the control's visibility and sizes in an INI section.
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

class TNUXSplitter;

// The axis of left- and right-aligned controls: sizes are widths.
class TNUXSplitterViewInfo : public TObject {
    DECLARE_CLASS(TNUXSplitterViewInfo, TObject)
public:
    explicit TNUXSplitterViewInfo(TNUXSplitter* ASplitter);

    // Puts the splitter on the control's inner edge while the control shows.
    virtual void AdjustSize();
    // The delta along the axis becomes the one actually applied.
    virtual void CalculateControlPosition(TPoint& ADelta);
    // Applies ADelta to the control's size, hiding and showing it at 0;
    // answers the change applied.
    Integer CalculateControlPosition(Integer ADelta);
    // APercents of the parent's size along the axis.
    Integer CalculateControlSize(Integer APercents);
    void RestoreSize();
    void StoreSize();

    virtual Integer GetControlSize();
    virtual Integer GetParentSize();
    // Kept within the control's constraints that are not 0.
    virtual void SetControlSize(Integer AValue);

    TCursor Cursor() const { return FCursor; }
    TNUXSplitter* Splitter() const { return FSplitter; }
    Integer StoredSize() const { return FStoredSize; }
    void SetStoredSize(Integer AValue) { FStoredSize = AValue; }

protected:
    // The control is right- or bottom-aligned: dragging toward it shrinks it.
    bool IsReversed() const;

    TCursor FCursor = crHSplit;
    TNUXSplitter* FSplitter;
    Integer FStoredSize = 0;
};

// Top-, bottom- and otherwise-aligned controls: sizes are heights.
class TNUXSplitterVerticalViewInfo : public TNUXSplitterViewInfo {
    DECLARE_CLASS(TNUXSplitterVerticalViewInfo, TNUXSplitterViewInfo)
public:
    explicit TNUXSplitterVerticalViewInfo(TNUXSplitter* ASplitter);

    void AdjustSize() override;
    void CalculateControlPosition(TPoint& ADelta) override;
    using TNUXSplitterViewInfo::CalculateControlPosition;
    Integer GetControlSize() override;
    Integer GetParentSize() override;
    void SetControlSize(Integer AValue) override;
};

class TNUXSplitter : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXSplitter, TNUXGraphicControl)
public:
    // Left-aligned, 5 x 5.
    explicit TNUXSplitter(TComponent* AOwner);
    ~TNUXSplitter() override;

    // Collapses a visible control or shows a hidden one, when allowed.
    void Toggle();
    // Takes the control's alignment and the axis's cursor, repositions.
    void Refresh();
    // Keys AItem + "Visible", "StoredSize" and "Value"; sizes at 96 DPI.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);

    // With a control, its alignment wins.
    void SetAlign(TAlign AValue);
    bool CanToggle() const { return FCanToggle; }
    void SetCanToggle(bool AValue);
    TControl* Control() const { return FControl; }
    void SetControl(TControl* AValue);
    bool Moving() const { return FMoving; }
    TNUXSplitterViewInfo* ViewInfo() const { return FViewInfo; }

    const TNotifyEvent& OnPaint() const { return FOnPaint; }
    void SetOnPaint(const TNotifyEvent& e) { FOnPaint = e; }

protected:
    bool GetTransparent() override { return true; }
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;

private:
    void RecreateViewInfo();

    bool FCanToggle = true;
    TControl* FControl = nullptr;
    TPoint FLastPoint;
    bool FMoving = false;
    TNUXSplitterViewInfo* FViewInfo = nullptr;
    TNotifyEvent FOnPaint;
};
