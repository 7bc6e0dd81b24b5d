/*
 * Answers the messages a layered arrow window must handle itself and returns false for others.
 */
#include "Common/Common.FloatArrow.h"

#include "platform/win/Painting.h"

bool HandleFloatArrowMessage(TWinControl* AArrow, TMessage& Message, const std::function<void()>& APaintLayer)
{
    switch (Message.Msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn here; without the pair the window stays invalid and WM_PAINT keeps
        // coming.
        BeginPaint(AArrow->WindowHandle(), &ps);
        EndPaint(AArrow->WindowHandle(), &ps);
        APaintLayer();
        Message.Result = 0;
        return true;
    }
    case WM_ERASEBKGND: Message.Result = 1; return true;
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return true;
    default: return false;
    }
}
