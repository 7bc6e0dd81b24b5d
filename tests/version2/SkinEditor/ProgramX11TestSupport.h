#pragma once
// ORVO2SE on a real display for the walk and the census: its units as the
// program starts them, and where its menus and controls lie on the screen.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVODockEngine.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVODropTarget.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {

// The units as the program starts them; each start is a new process.
inline void StartProgramUnits()
{
    StartUnits({&X11Unit, &MenusUnit, &FormsUnit, &DrelvoEngineUnit, &DrelvoMenusUnit, &DrelvoDialogsUnit,
                &ORVOLangFileUnit, &ORVODropTargetUnit, &ORVODockEngineUnit, &ORVOSkinRuntimeUnit,
                &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit, &ORVOSEElementsUnit});
}

// The modal form shown on top, as T.
template <class T>
T* Shown()
{
    TForm* form = Screen->ActiveForm();
    return form && form->FormState().Contains(fsModal) && form->Visible() ? dynamic_cast<T*>(form) : nullptr;
}

inline TPoint CenterOf(TControl* AControl) { return AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2}); }

inline TPoint CenterOf(TControl* AControl, const TRect& ARect)
{
    return AControl->ClientToScreen({(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2});
}

constexpr TPoint Nowhere{-1, -1};

// The platform's popup menu while one is open.
inline HWND OpenMenuWindow()
{
    HWND wnd = FindWindow(PopupMenuWindowClass, nullptr);
    return wnd && IsWindowVisible(wnd) ? wnd : 0;
}

// The submenu that the open menu opened beside an item.
inline HWND OpenSubmenuWindow()
{
    HWND menu = OpenMenuWindow();
    HWND wnd = menu ? FindWindowEx(0, menu, PopupMenuWindowClass, nullptr) : 0;
    return wnd && IsWindowVisible(wnd) ? wnd : 0;
}

// Where a visible item of an open menu lies: the menu painter makes items 20
// pixels tall and separators 5, inside the window's 1-pixel frame.
inline TPoint MenuItemPoint(TMenuItem* AItems, TMenuItem* AItem, HWND wnd = OpenMenuWindow())
{
    RECT r;
    if (!wnd || !GetWindowRect(wnd, &r))
        return Nowhere;
    Integer y = r.top + 1, at = -1;
    for (Integer i = 0; i < AItems->Count(); ++i) {
        TMenuItem* item = AItems->Items(i);
        if (!item->Visible())
            continue;
        const Integer height = item->Caption() == u"-" ? 5 : 20;
        if (item == AItem)
            at = y + height / 2;
        y += height;
    }
    EXPECT_EQ(y + 1, r.bottom) << "the menu's items are measured otherwise";
    return at < 0 ? Nowhere : TPoint{(r.left + r.right) / 2, at};
}

} // namespace v2
