#pragma once
// The preview a skin window shows while it is moved or resized: a filled,
// translucent rectangle where a moved form will go, or a 4-pixel frame
// around the bounds a resized form will take.
#include "platform/vcl/Forms.h"

namespace v3 {

class TPYXDragImage : public TForm {
    DECLARE_CLASS(TPYXDragImage, TForm)
public:
    // Frame width, and the inset of the inner colour.
    static constexpr Integer BorderWidth = 4;
    static constexpr Byte FilledAlpha = 150;

    // AParentWindow owns the window when given.
    TPYXDragImage(bool AFilled, HWND AParentWindow);

    // Shown topmost at R without activation; hidden likewise.
    void ShowAt(const TRect& R);
    void HideImage();
    bool ImageShown() const;

    bool Filled() const { return FFilled; }
    HWND ParentWindow() const { return FParentWindow; }
    // The window whose caption stays active while the image is.
    HWND PreviousActiveWindow() const { return FPreviousActiveWindow; }

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;

private:
    void UpdateRegion();
    void DeactivatePreviousCaption();

    bool FFilled;
    HWND FParentWindow;
    HWND FPreviousActiveWindow = 0;
};

} // namespace v3
