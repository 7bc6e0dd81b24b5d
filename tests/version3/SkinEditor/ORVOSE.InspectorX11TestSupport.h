#pragma once
// What the on-screen tests of the object inspector's dialogs share: a row's
// "…" button clicked as a person does, with a script answering the dialog
// that opens, and the dialog of a class once it has the focus.
#include <gtest/gtest.h>

#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"

namespace v3 {

// The dialog of that class once it is shown, active and on top.
template <class T>
T* ShownActive()
{
    auto* dialog = Shown<T>();
    return dialog && IsWindowVisible(dialog->Handle()) && Screen->ActiveForm() == dialog ? dialog : nullptr;
}

// The row focused by a click on its value, then its "…" button clicked; the
// script answers the dialog that opens. True once every step ran and the
// dialog closed; a dialog runs inside one pump, so the wait lasts until the
// script finishes or gives up, a minute at most.
inline bool RunInspectorRowDialog(TORVOSEObjectInspector* AInspector, TORVOSEObjectInspectorItem* ARow,
                                  TX11TestScript& AScript)
{
    if (!ARow)
        return false;
    TRect cell;
    AInspector->Table()->GetCellRect(ARow->Index(), 1, cell);
    const TPoint at = AInspector->ClientToScreen({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    X11TestClickAt(at.X, at.Y);
    const TNUXButtonSubControl* button = AInspector->ViewInfo()->Button();
    if (!PumpUntil([&] {
            return AInspector->FocusedItem() == static_cast<TNUXListViewItem*>(ARow) && !IsEmptyRect(button->Bounds());
        }))
        return false;
    Settle(5);
    AScript.Install();
    const TRect& b = button->Bounds();
    const TPoint p = AInspector->ClientToScreen({(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    X11TestClickAt(p.X, p.Y);
    const auto finished = [&] { return AScript.Next >= AScript.Steps.size() && !AnyModalShown(); };
    for (int i = 0; i < 20 && !finished() && !AScript.RanOut; ++i)
        PumpUntil([&] { return finished() || AScript.RanOut; });
    Application->SetOnIdle({});
    return finished() && !AScript.RanOut;
}

} // namespace v3
