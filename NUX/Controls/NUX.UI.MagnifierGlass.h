#pragma once
// A control that shows the screen around the mouse cursor enlarged, about
// 30 times a second, with an optional pixel grid and a crosshair on the
// pixel under the cursor, whose colour it reports.
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

class TNUXStyleMagnifierGlass : public TNUXStyleContent {
    DECLARE_CLASS(TNUXStyleMagnifierGlass, TNUXStyleContent)
public:
    explicit TNUXStyleMagnifierGlass(TPersistent* AOwner) : TNUXStyleContent(AOwner) {}
    TNUXResourceColor* ColorGridLine() { return GetColor(6); }

protected:
    void InitializeResources() override;
};

class TNUXMagnifierGlass : public TNUXContainer {
    DECLARE_CLASS(TNUXMagnifierGlass, TNUXContainer)
public:
    explicit TNUXMagnifierGlass(TComponent* AOwner);
    ~TNUXMagnifierGlass() override;
    void AfterConstruction() override;

    TNUXAlphaLayer* Buffer() const { return FBuffer; }
    // The pixel under the cursor at the last painting.
    TColor ColorAtPoint() const { return FColorAtPoint; }
    bool ShowGridLines() const { return FShowGridLines; }
    void SetShowGridLines(bool AValue);
    // Kept within 2..50.
    Integer Zoom() const { return FZoom; }
    void SetZoom(Integer AValue);
    // The screen area shown, in screen pixels.
    const TSize& ZoomedSize() const { return FZoomedSize; }
    TNUXStyleMagnifierGlass* Style() const { return static_cast<TNUXStyleMagnifierGlass*>(TNUXContainer::Style()); }
    void SetStyle(TNUXStyleMagnifierGlass* AValue) { TNUXContainer::SetStyle(AValue); }

    const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(const TNotifyEvent& e) { FOnUpdate = e; }

protected:
    TNUXStyleContent* CreateStyle() override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Loaded() override;
    void Paint() override;
    void Resize() override;
    void SetTargetDPI(Integer AValue) override;
    void Dispatch(TMessage& Message) override;

private:
    // Zoom at the control's DPI.
    Integer ScaledZoom() const;
    void RebuildBuffer();
    void FillBuffer(const TPoint& ACursor);
    void DrawGridLines(Integer Z);

    TNUXAlphaLayer* FBuffer = nullptr;
    TColor FColorAtPoint = clBlack;
    bool FShowGridLines = true;
    Integer FZoom = 2;
    TSize FZoomedSize;
    TNotifyEvent FOnUpdate;
};
