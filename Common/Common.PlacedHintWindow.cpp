/*
 * Hides the window and sets its style, and uses one flag to tell SetBounds calls made during a
 * text change from all others.
 */
#include "Common/Common.PlacedHintWindow.h"

#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TPlacedHintWindow)

void TPlacedHintWindow::Hide()
{
    if (HandleAllocated())
        SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void TPlacedHintWindow::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (!FTextChanging)
        THintWindow::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TPlacedHintWindow::CreateParams(TCreateParams& Params)
{
    THintWindow::CreateParams(Params);
    Params.Style = WS_POPUP;
}

void TPlacedHintWindow::CMTextChanged(TMessage& Message)
{
    // The flag must drop on an exception too, or every later SetBounds would be ignored.
    FTextChanging = true;
    try {
        THintWindow::CMTextChanged(Message);
    } catch (...) {
        FTextChanging = false;
        throw;
    }
    FTextChanging = false;
}
