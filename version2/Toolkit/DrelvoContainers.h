#pragma once
// The windowed bases of the Drelvo set: a container with a theme source that
// notices the mouse leaving by polling, shows its parent's picture behind it
// when transparent, paints through a buffer when double buffered and leaves
// a running animation's rectangle to the animation manager
// (TDrelvoContainer); the themed panel, toolbar and status bar with borders
// and an optional gradient (TDrelvoPanel); the group box with its caption
// strip (TDrelvoGroupBox).
#include <memory>

#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

class TDrelvoContainer : public TMyCustomControl,
                         public virtual IDrelvoAnimateControl,
                         public virtual IDrelvoSkinDataListener {
    DECLARE_CLASS(TDrelvoContainer, TMyCustomControl)
public:
    explicit TDrelvoContainer(TComponent* AOwner);
    // Neither the tracker nor an animation keeps the control; the source goes
    // last.
    ~TDrelvoContainer() override;
    void AfterConstruction() override;

    TDrelvoSource* SkinSource() const { return FSkinSource.get(); }
    // Takes the source's theme and repaints.
    virtual void SetSkinSource(TDrelvoSource* ASource);
    virtual TDrelvoCustomTheme* GetTheme() { return FSkinSource->GetTheme(); }
    bool MouseInside() const { return FMouseInside; }

    virtual bool IsTransparent() { return false; }
    // Opaque exactly when not transparent; repaints when the window exists.
    virtual void UpdateOpaque();
    void SkinChanged() override { UpdateOpaque(); }
    void Invalidate() override { TMyCustomControl::Invalidate(); }

protected:
    // Where an animation of the control draws; empty here.
    virtual void GetAnimationRect(TRect& ARect) { ARect = {}; }
    // The parent's picture and its earlier windowed children, when
    // transparent.
    virtual void DrawBackground(TCanvas* ACanvas, const TRect& ARect);
    // The mouse came onto the client area, or left it (seen within 100 ms).
    virtual void TrackedMouseEnter() {}
    virtual void TrackedMouseLeave() {}

    void Notification(TComponent* AComponent, TOperation AOperation) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void PaintWindow(HDC DC) override;
    void WMPaint(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

private:
    void LeaveTimer();

    std::unique_ptr<TDrelvoSource> FSkinSource;
    bool FMouseInside = false;
};

// Two frames and a solid or vertical gradient fill.
class TDrelvoFillInfo : public TPersistent {
    DECLARE_CLASS(TDrelvoFillInfo, TPersistent)
public:
    // Indexes 0 Border, 1 Border2, 2 Color1, 3 Color2.
    TColor GetColor(Integer AIndex) const { return FColors[AIndex]; }
    void SetColor(Integer AIndex, TColor AValue);
    bool Gradient() const { return FGradient; }
    void SetGradient(bool AValue);
    TNotifyEvent OnChange;

    // Solid Color1 when Color2 is the same, no colour or the default colour,
    // else a gradient from Color1 to Color2; then Border, and Border2 a pixel
    // inside, unless no colour.
    void Draw(TCanvas* ACanvas, const TRect& R);
    void Assign(TPersistent* ASource) override;

private:
    void Changed();

    std::array<TColor, 4> FColors{clDrelvoNone, clDrelvoNone, TColor(0xFFFFFF), TColor(0xF0FBFF)};
    bool FGradient = false;
};

DECLARE_ENUM(TDrelvoPanelStyle, spsDefault, spsCustom, spsStatus, spsToolBar)

class TDrelvoPanel : public TDrelvoContainer {
    DECLARE_CLASS(TDrelvoPanel, TDrelvoContainer)
public:
    explicit TDrelvoPanel(TComponent* AOwner);
    ~TDrelvoPanel() override;

    TMyBorders Borders() const { return FBorders; }
    void SetBorders(TMyBorders AValue);
    Integer BorderSize() const { return FBorderSize; }
    void SetBorderSize(Integer AValue);
    TDrelvoFillInfo* Gradient() const { return FGradient.get(); }
    void SetGradient(TDrelvoFillInfo* AValue) { FGradient->Assign(AValue); }
    TDrelvoPanelStyle Style() const { return FStyle; }
    void SetStyle(TDrelvoPanelStyle AValue);
    // Paints the whole panel when assigned.
    TNotifyEvent OnPaint;

    // Not for the custom style; else whether the style's theme element has
    // alpha.
    bool IsTransparent() override;

protected:
    // Less BorderSize on each side in Borders.
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
    // The text, which the status style shows, repaints.
    void CMTextChanged(TMessage& Message) override;

private:
    bool IsTextStored() const { return !Text().empty() && FStyle == spsStatus; }
    void GradientChanged(TObject*) { Invalidate(); }

    TMyBorders FBorders;
    Integer FBorderSize = 2;
    std::unique_ptr<TDrelvoFillInfo> FGradient;
    TDrelvoPanelStyle FStyle = spsDefault;
};

class TDrelvoGroupBox : public TDrelvoContainer {
    DECLARE_CLASS(TDrelvoGroupBox, TDrelvoContainer)
public:
    explicit TDrelvoGroupBox(TComponent* AOwner);

protected:
    // Inset by 2; a caption takes its font height off the top.
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    // The caption in the control's font; 0 x 0 without one.
    TSize CaptionSize();
};

} // namespace v2
