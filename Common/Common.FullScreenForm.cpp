/*
 * Sets a form up for full-screen display and then filters its window messages: true means the
 * message is answered here, false that the form's own handling must still run.
 */
#include "Common/Common.FullScreenForm.h"

#include "platform/classes/Resources.h"
#include "platform/win/Cursors.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

void PrepareFullScreenForm(TForm* AForm, TCursor ANoCursor)
{
    AForm->SetBorderStyle(bsNone);
    AForm->SetPosition(poDesigned);
    TControlStyle style = AForm->ControlStyle();
    style.Include(csDoubleClicks);
    AForm->SetControlStyle(style);
    Screen->SetCursors(ANoCursor, LoadCursor(HInstance, u"NOCURSOR"));
}

bool HandleFullScreenMessage(TForm* AForm, TMessage& Message, const TRect& ABounds,
                             const std::function<void(HDC)>& APaint)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return true;
    case WM_PAINT: {
        // A device context in WParam means the caller chose where to draw, so this is left to the
        // form's ordinary painting.
        if (Message.WParam)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(AForm->WindowHandle(), &ps);
        APaint(dc);
        EndPaint(AForm->WindowHandle(), &ps);
        Message.Result = 0;
        return true;
    }
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        if (auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam)) {
            pos->x = ABounds.Left;
            pos->y = ABounds.Top;
            pos->cx = ABounds.Width();
            pos->cy = ABounds.Height();
            pos->hwndInsertAfter = HWND_TOPMOST;
            // Windows ignores the position, size and order fields while these flags are set, so
            // clearing them makes the pinned values count.
            pos->flags &= ~(SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        }
        return false;
    case WM_MOUSEWHEEL:
        // Forwarding to AForm itself could bring the wheel message straight back here and recurse
        // without end.
        if (TForm* main = Application->MainForm(); main && main != AForm) {
            main->Perform(Message.Msg, Message.WParam, Message.LParam);
            return true;
        }
        return false;
    default: return false;
    }
}
