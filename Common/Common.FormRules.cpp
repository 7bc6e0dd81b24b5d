#include "Common/Common.FormRules.h"

#include "platform/win/Windows.h"

bool TakeFormDialogKey(TCustomForm* AForm, WPARAM AKey, bool ACanCloseByEscape)
{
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
    const bool wanted = AForm->FormStyle() == fsStayOnTop || (Application->ModalLevel() == 0 && AStayOnTop);
    if (wanted == IsWindowTopmost(AForm->WindowHandle()))
        return false;
    SetWindowPos(AForm->WindowHandle(), wanted ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return wanted;
}
