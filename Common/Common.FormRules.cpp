/*
 * Decides how forms react to dialog keys, which window owns them, when they stay above others and
 * where popups go. The functions keep no state: they work from their arguments and the
 * application's main form and modal level. Since that level affects the topmost band,
 * TModalLoopWatcher passes both the start and the end of a modal loop to one callback.
 */
#include "Common/Common.FormRules.h"

#include <algorithm>

#include "Common/Common.Controls.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Windows.h"

bool TakeFormDialogKey(TCustomForm* AForm, WPARAM AKey, bool ACanCloseByEscape)
{
    // Masking drops mouse buttons and other states, while the exact comparisons below still leave
    // Ctrl+Shift+Enter alone.
    const TShiftState shift = KeyboardStateToShiftState() & TShiftState{ssShift, ssAlt, ssCtrl};
    const bool modal = AForm->FormState().Contains(fsModal);
    if (AKey == VK_RETURN && shift == TShiftState{ssCtrl} && modal) {
        AForm->SetModalResult(mrOk);
        return true;
    }
    if (AKey == VK_ESCAPE && shift.Empty() && (modal || ACanCloseByEscape)) {
        if (modal)
            AForm->SetModalResult(mrCancel);
        else
            AForm->Close();
        return true;
    }
    return false;
}

bool IsWindowTopmost(HWND AHandle)
{
    return AHandle && (GetWindowLongPtr(AHandle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool RefreshTopmostBand(TCustomForm* AForm, bool AStayOnTop)
{
    if (!AForm || !AForm->HandleAllocated() || !IsWindowVisible(AForm->WindowHandle()))
        return false;
    // A form that is stay-on-top by its own style keeps the band during modal loops; AStayOnTop
    // gives way to them.
    const bool wanted = AForm->FormStyle() == fsStayOnTop || (Application->ModalLevel() == 0 && AStayOnTop);
    if (wanted == IsWindowTopmost(AForm->WindowHandle()))
        return false;
    SetWindowPos(AForm->WindowHandle(), wanted ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // An unchanged form has returned already, so true means it has just become topmost, which is
    // when TStayOnTopForms makes its watcher.
    return wanted;
}

HWND FormOwnerWindow(TCustomForm* AForm, HWND AOwnerHandle)
{
    if (AOwnerHandle)
        return AOwnerHandle;
    TForm* main = Application->MainForm();
    return main && main != AForm && main->HandleAllocated() ? main->WindowHandle() : HWND(0);
}

// It has no owner, so its creator must free it.
TModalLoopWatcher::TModalLoopWatcher(void (*ARefresh)()) : TApplicationEvents(nullptr), FRefresh(ARefresh)
{
    SetOnModalBegin(TNotifyEvent(this, &TModalLoopWatcher::ModalChanged));
    SetOnModalEnd(TNotifyEvent(this, &TModalLoopWatcher::ModalChanged));
}

void TModalLoopWatcher::ModalChanged(TObject*)
{
    FRefresh();
}

TControl* PreparePopupForm(TCustomForm* AForm, TClass AControlClass)
{
    AForm->SetVisible(false);
    AForm->SetBorderStyle(bsNone);
    AForm->SetDefaultMonitor(dmDesktop);
    AForm->SetPosition(poDesigned);
    AForm->SetFormStyle(fsStayOnTop);
    if (!AControlClass)
        return nullptr;
    TControl* control = CreateControlOfClass(AControlClass, nullptr);
    control->SetParent(AForm);
    control->SetAlign(alClient);
    return control;
}

void GrowToMinimumSize(TRect& R, const TSizeConstraints* AConstraints)
{
    R.Right = std::max(R.Right, R.Left + AConstraints->MinWidth());
    R.Bottom = std::max(R.Bottom, R.Top + AConstraints->MinHeight());
}

TRect PlacePopupUnderControl(const TRect& R, const TRect& AControlBounds, const TPoint& AControlOrigin,
                             TAlignment AAlignment)
{
    // For a control 100 wide and a popup 60 wide, dx is 40 to the right or 20 centred. A wider
    // popup gives a negative dx and sticks out to the left.
    Integer dx = 0;
    if (AAlignment == taRightJustify)
        dx = AControlBounds.Width() - R.Width();
    else if (AAlignment == taCenter)
        dx = (AControlBounds.Width() - R.Width()) / 2;
    return RectOffset(R, dx + AControlOrigin.X, AControlOrigin.Y + AControlBounds.Height() + 2);
}
