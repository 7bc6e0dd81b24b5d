#pragma once
// Skinned scroll bars over the "Action" pin's scroll service. The control
// set's scroll-bar view info and controller lay out, track, repeat and drag;
// the skin control gives them its four textures through INUXScrollBar.
#include "version3/Controls/NUX.ScrollBar.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

// INUXScrollBar's InvalidateRect takes control coordinates, the skin
// control's the scene's: the interface reaches its own under another name.
class TPYXScrollBarHost : public virtual INUXScrollBar {
public:
    void InvalidateRect(const TRect& R, bool AUpdate) final { InvalidateScrollBarRect(R, AUpdate); }

protected:
    virtual void InvalidateScrollBarRect(const TRect& R, bool AUpdate) = 0;
};

class TPYXCustomScrollBarBindings : public TPYXControlBindings {
    DECLARE_CLASS(TPYXCustomScrollBarBindings, TPYXControlBindings)
public:
    using TPYXControlBindings::TPYXControlBindings;

protected:
    // A new scroll state: enabled while the range exceeds the page.
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
};

class TPYXCustomScrollBar : public TPYXControl, public TPYXScrollBarHost {
    DECLARE_CLASS(TPYXCustomScrollBar, TPYXControl)
public:
    explicit TPYXCustomScrollBar(TComponent* AOwner);
    void AfterConstruction() override;
    ~TPYXCustomScrollBar() override;

    using TPYXControl::InvalidateRect;
    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas) override;
    // The skin's thickness becomes the place info's.
    void SkinChanged() override;
    // One line; down for a negative delta.
    bool MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // 0 horizontal, 1 vertical.
    virtual Integer GetKind() = 0;
    virtual Integer GetButtonDownSize() = 0;
    virtual Integer GetButtonUpSize() = 0;
    virtual Integer GetThickness() = 0;
    virtual Integer GetThumbMinSize() = 0;

    // A stretchable thumb shows the page; a fixed one keeps its skin size.
    void SetScrollParams(Integer AMin, Integer AMax, Integer APage, Integer APosition);

    // INUXScrollBar.
    TPoint CalcCursorPos() override { return GetMouseClientPos(); }
    Integer GetLineDownButtonSize() override { return GetButtonDownSize(); }
    Integer GetLineUpButtonSize() override { return GetButtonUpSize(); }
    bool GetEnabled() override { return Enabled(); }
    Integer GetScrollBarSize() override { return GetThickness(); }
    Integer GetThumbnailSize() override { return GetThumbMinSize(); }
    TRect GetThumbnailMargins() override { return FSkinThumbOffsets; }
    bool IsMouseCaptured() override { return GetPressed(); }
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXScrollBarPart APart, Byte AState) override;
    void Scroll(TScrollCode AScrollCode, Integer& APosition) override;

    TNUXSkinImage* SkinButtonDown() const { return FSkinButtonDown; }
    TNUXSkinImage* SkinButtonUp() const { return FSkinButtonUp; }
    TNUXSkinImage* SkinThumb() const { return FSkinThumb; }
    const TRect& SkinThumbOffsets() const { return FSkinThumbOffsets; }
    void SetSkinThumbOffsets(const TRect& AValue);
    bool IsSkinThumbOffsetsStored() const { return FSkinThumbOffsets != TRect{}; }
    TNUXScrollBarViewInfo* ViewInfo() const { return FViewInfo; }
    TNUXScrollBarController* Controller() const { return FController; }

protected:
    TPYXBindings* CreateBindings() override;
    void InvalidateScrollBarRect(const TRect& R, bool AUpdate) override;

private:
    void SkinPartChanged(TObject*) { SkinChanged(); }

    TNUXSkinImage* FSkinButtonDown;
    TNUXSkinImage* FSkinButtonUp;
    TNUXSkinImage* FSkinThumb;
    TRect FSkinThumbOffsets{};
    TNUXScrollBarViewInfo* FViewInfo = nullptr;
    TNUXScrollBarController* FController = nullptr;
};

class TPYXScrollBarHorizontal : public TPYXCustomScrollBar {
    DECLARE_CLASS(TPYXScrollBarHorizontal, TPYXCustomScrollBar)
public:
    using TPYXCustomScrollBar::TPYXCustomScrollBar;
    // As high as the skin, any width.
    void GetConstraints(TPYXConstraints& AConstraints) override;
    Integer GetKind() override { return 0; }
    Integer GetButtonDownSize() override { return SkinButtonDown()->GetFrameWidth(); }
    Integer GetButtonUpSize() override { return SkinButtonUp()->GetFrameWidth(); }
    Integer GetThickness() override { return Skin()->GetFrameHeight(); }
    Integer GetThumbMinSize() override;
};

class TPYXScrollBarVertical : public TPYXCustomScrollBar {
    DECLARE_CLASS(TPYXScrollBarVertical, TPYXCustomScrollBar)
public:
    using TPYXCustomScrollBar::TPYXCustomScrollBar;
    // As wide as the skin, any height.
    void GetConstraints(TPYXConstraints& AConstraints) override;
    Integer GetKind() override { return 1; }
    Integer GetButtonDownSize() override { return SkinButtonDown()->GetFrameHeight(); }
    Integer GetButtonUpSize() override { return SkinButtonUp()->GetFrameHeight(); }
    Integer GetThickness() override { return Skin()->GetFrameWidth(); }
    Integer GetThumbMinSize() override;
};

// The vertical bar under a class name of its own.
class TPYXScrollBar : public TPYXScrollBarVertical {
    DECLARE_CLASS(TPYXScrollBar, TPYXScrollBarVertical)
public:
    using TPYXScrollBarVertical::TPYXScrollBarVertical;
};

} // namespace v3
