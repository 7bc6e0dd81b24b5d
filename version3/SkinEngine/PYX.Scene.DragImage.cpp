/*
 * Shows the move or resize preview in a popup window of its own, apart from the form that is being
 * changed. The constructor settles the look once: a filled preview is made translucent through the
 * form's alpha blending, while a frame preview stays opaque and has its middle cut out by a window
 * region. That region follows the window's size, so it is rebuilt on creation and after each
 * WM_SIZE. Activation messages are watched so that the window used before keeps an active-looking
 * caption, and the preview hides when it or the application is deactivated.
 */
#include "version3/SkinEngine/PYX.Scene.DragImage.h"

#include <algorithm>

#include "Common/Common.Drawing.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXDragImage)

namespace {
constexpr TColor InnerColor = 0x8F2929; // RGB(41, 41, 143)
} // namespace

TPYXDragImage::TPYXDragImage(bool AFilled, HWND AParentWindow)
    : TForm(nullptr, 0), FFilled(AFilled), FParentWindow(AParentWindow)
{
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    TControlState state = ControlState();
    state.Include(csCustomPaint); // painted by PaintWindow
    SetControlState(state);
    if (AFilled) {
        SetAlphaBlend(true);
        SetAlphaBlendValue(FilledAlpha);
    }
}

void TPYXDragImage::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    Params.Style = WS_POPUP;
    // Showing the preview must not take the focus from the form being moved.
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = FParentWindow;
}

void TPYXDragImage::CreateWnd()
{
    TForm::CreateWnd();
    UpdateRegion();
}

void TPYXDragImage::UpdateRegion()
{
    // A filled preview needs no region, and without a window there is nothing to set it on;
    // CreateWnd calls this again once the handle exists.
    if (FFilled || !HandleAllocated())
        return;
    const Integer w = Width(), h = Height();
    HRGN outer = CreateRectRgn(0, 0, w, h);
    // At 100 by 50 the hole runs from 4,4 to 96,46. At a width of 6, max(4, 2) gives 4, so the
    // hole is empty and the preview stays solid instead of getting an inverted rectangle.
    HRGN inner = CreateRectRgn(BorderWidth, BorderWidth, std::max(BorderWidth, w - BorderWidth),
                               std::max(BorderWidth, h - BorderWidth));
    CombineRgn(outer, outer, inner, RGN_DIFF);
    DeleteObject(inner);
    SetWindowRgn(WindowHandle(), outer, 1); // the window takes the region
}

void TPYXDragImage::ShowAt(const TRect& R)
{
    SetBoundsRect(R);
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TPYXDragImage::HideImage()
{
    if (HandleAllocated())
        SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

bool TPYXDragImage::ImageShown() const { return HandleAllocated() && IsWindowVisible(WindowHandle()); }

void TPYXDragImage::PaintWindow(HDC DC)
{
    const TRect R = ClientRect();
    FillRectWithColor(DC, R, clBlack);
    FillRectWithColor(DC, RectInflate(R, -BorderWidth, -BorderWidth), InnerColor);
}

void TPYXDragImage::DeactivatePreviousCaption()
{
    if (FPreviousActiveWindow && IsWindow(FPreviousActiveWindow))
        SendMessage(FPreviousActiveWindow, WM_NCACTIVATE, 0, 0);
}

void TPYXDragImage::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_ACTIVATE:
        if (LOWORD(Message.WParam) == WA_INACTIVE) {
            HideImage();
        } else {
            // The window the user works in keeps its active caption.
            FPreviousActiveWindow = HWND(Message.LParam);
            if (FPreviousActiveWindow)
                SendMessage(FPreviousActiveWindow, WM_NCACTIVATE, 1, 0);
        }
        break;
    case WM_ACTIVATEAPP:
        if (!Message.WParam) {
            DeactivatePreviousCaption();
            HideImage();
        }
        break;
    default: break;
    }
    TForm::WndProc(Message);
    // Done after the base has handled the message, because UpdateRegion reads Width and Height.
    if (Message.Msg == WM_SIZE)
        UpdateRegion();
}

} // namespace v3
