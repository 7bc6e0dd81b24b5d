/*
 * Paints windows into a given DC by sending them the erase and paint messages with that DC,
 * shifting the window origin so that each draws from its own corner. DrawParentBackground clips
 * and shifts first, then has PaintCopy paint the parent and, if asked, the siblings one by one.
 * PaintCopy calls itself for nested children. Each shift is undone before the next sibling is
 * painted.
 */
#include "Common/Common.ParentBackground.h"

#include "platform/gfx/DC.h"
#include "platform/win/WindowTree.h"

void PaintCopy(TWinControl* AControl, HDC DC, bool AWithChildren)
{
    if (!AControl->HandleAllocated() || !IsWindowVisible(AControl->Handle()))
        return;
    TControlState state = AControl->ControlState();
    state.Include(csPaintCopy);
    AControl->SetControlState(state);
    // The copy goes into a buffer: a double-buffered parent erases only
    // when told so (lParam is the DC), and left unerased it shows black.
    AControl->Perform(WM_ERASEBKGND, WPARAM(DC), LPARAM(DC));
    AControl->Perform(WM_PAINT, WPARAM(DC), 0);
    // Read afresh, so that other flags changed by the two messages are kept.
    state = AControl->ControlState();
    state.Exclude(csPaintCopy);
    AControl->SetControlState(state);
    for (Integer i = 0; AWithChildren && i < AControl->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(AControl->Controls(i)); child && child->Visible()) {
            POINT old;
            OffsetWindowOrgEx(DC, -child->Left(), -child->Top(), &old);
            PaintCopy(child, DC, true);
            SetWindowOrgEx(DC, old.x, old.y, nullptr);
        }
}

void DrawParentBackground(TControl* AControl, HDC DC, const TRect& AClip, bool ADrawSiblings, TPoint AOrigin)
{
    TWinControl* parent = AControl->Parent();
    if (!parent) {
        auto* windowed = dynamic_cast<TWinControl*>(AControl);
        parent = windowed && windowed->ParentWindow() ? FindControl(windowed->ParentWindow()) : nullptr;
        ADrawSiblings = false;
    }
    if (!parent)
        return;
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, AClip.Left, AClip.Top, AClip.Right, AClip.Bottom);
    // Parent coordinates: the control's corner lands on AOrigin.
    const Integer dx = AControl->Left() - AOrigin.X, dy = AControl->Top() - AOrigin.Y;
    // With the control at Left 30 and AOrigin.X 0, a clip from 0 to 50 is 30 to 80 in the parent;
    // when none of it is visible, nothing is painted.
    const RECT inParent{AClip.Left + dx, AClip.Top + dy, AClip.Right + dx, AClip.Bottom + dy};
    POINT origin;
    OffsetWindowOrgEx(DC, dx, dy, &origin);
    if (RectVisible(DC, &inParent)) {
        PaintCopy(parent, DC, false);
        for (Integer i = 0; ADrawSiblings && i < parent->ControlCount(); ++i) {
            TControl* sibling = parent->Controls(i);
            // A visible control ends the loop, leaving out the siblings after it; a hidden one
            // does not, so those are painted too.
            if (sibling == AControl && sibling->Visible())
                break;
            auto* windowed = dynamic_cast<TWinControl*>(sibling);
            if (!windowed || !windowed->Visible())
                continue;
            POINT at;
            OffsetWindowOrgEx(DC, -windowed->Left(), -windowed->Top(), &at);
            PaintCopy(windowed, DC, true);
            SetWindowOrgEx(DC, at.x, at.y, nullptr);
        }
    }
    SetWindowOrgEx(DC, origin.x, origin.y, nullptr);
    RestoreDC(DC, saved);
}
