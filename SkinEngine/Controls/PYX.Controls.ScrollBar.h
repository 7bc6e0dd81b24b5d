#pragma once
// The skin scroll bar: the toolkit's scroll bar engine drawn with the
// control's textures, driving the scroll service of its "Action" pin.
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "SkinEngine/Controls/PYX.Controls.h"

// Registers the horizontal and vertical scroll bars.
extern const TUnit PYXControlsScrollBarUnit;

class TPYXScrollBarEngineOwner;

// The engine's owner is a small object of the bar's: the engine's
// InvalidateRect takes client coordinates, the item's layout ones.
class TPYXCustomScrollBar : public TPYXControl {
    DECLARE_CLASS(TPYXCustomScrollBar, TPYXControl)
public:
    explicit TPYXCustomScrollBar(TComponent* AOwner);
    ~TPYXCustomScrollBar() override;
    void AfterConstruction() override;

    void BoundsChanged() override;
    void Changed(TPYXControlChanges AChanges) override;
    void DrawBackground(TCanvas* ACanvas) override;
    void SkinChanged() override;
    TMouseButtons MouseGetSupportedButtons() override { return {mbLeft, mbRight, mbMiddle}; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    using TPYXControl::MouseWheel;
    void MouseWheel(TShiftState AShift, bool AUp) override;
    bool MouseWheelSupported() override { return true; }

    // The "Action" pin's scroll range, unless the bar holds the mouse.
    void RefreshFromService();

    // What the engine asks of its owner.
    TPoint CursorPosition();
    bool IsThumbResizable();
    bool IsCaptured() const { return FMouseCaptured; }
    void DrawTrack(TCanvas* ACanvas, const TRect& R);
    void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, TNUXScrollBarPart APart);
    // Hands the position to the "Action" pin's scroll service.
    void Scroll(Integer& APosition);
    virtual TScrollBarKind Kind() const = 0;
    virtual Integer ButtonDownSize() = 0;
    virtual Integer ButtonUpSize() = 0;
    virtual Integer Thickness() = 0;
    virtual Integer ThumbMinSize() = 0;

    TNUXScrollBarViewInfo* ViewInfo() const { return FViewInfo; }
    TNUXScrollBarController* Controller() const { return FController; }
    TPYXTexture* SkinButtonDown() const { return FTextures[0]; }
    void SetSkinButtonDown(TPYXTexture* AValue) { FTextures[0]->Assign(AValue); }
    TPYXTexture* SkinButtonUp() const { return FTextures[1]; }
    void SetSkinButtonUp(TPYXTexture* AValue) { FTextures[1]->Assign(AValue); }
    TPYXTexture* SkinThumb() const { return FTextures[2]; }
    void SetSkinThumb(TPYXTexture* AValue) { FTextures[2]->Assign(AValue); }

protected:
    TPYXBindings* CreateBindings() override;

private:
    void TextureChanged(TObject*) { SkinChanged(); }

    TPYXTexture* FTextures[3];
    TPYXScrollBarEngineOwner* FEngineOwner = nullptr;
    TNUXScrollBarViewInfo* FViewInfo = nullptr;
    TNUXScrollBarController* FController = nullptr;
    // Without a scene controller the bar holds the mouse from a press to its
    // release.
    bool FMouseCaptured = false;
};

class TPYXScrollBarHorizontal : public TPYXCustomScrollBar {
    DECLARE_CLASS(TPYXScrollBarHorizontal, TPYXCustomScrollBar)
public:
    using TPYXCustomScrollBar::TPYXCustomScrollBar;
    TPYXConstraints GetConstraints() override;
    TScrollBarKind Kind() const override { return sbHorizontal; }
    Integer ButtonDownSize() override { return SkinButtonDown()->FrameWidth(); }
    Integer ButtonUpSize() override { return SkinButtonUp()->FrameWidth(); }
    Integer Thickness() override { return Skin()->FrameHeight(); }
    Integer ThumbMinSize() override;
};

class TPYXScrollBarVertical : public TPYXCustomScrollBar {
    DECLARE_CLASS(TPYXScrollBarVertical, TPYXCustomScrollBar)
public:
    using TPYXCustomScrollBar::TPYXCustomScrollBar;
    TPYXConstraints GetConstraints() override;
    TScrollBarKind Kind() const override { return sbVertical; }
    Integer ButtonDownSize() override { return SkinButtonDown()->FrameHeight(); }
    Integer ButtonUpSize() override { return SkinButtonUp()->FrameHeight(); }
    Integer Thickness() override { return Skin()->FrameWidth(); }
    Integer ThumbMinSize() override;
};

class TPYXCustomScrollBarBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXCustomScrollBarBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    void RefreshPin(const UnicodeString& APinName) override;
};
