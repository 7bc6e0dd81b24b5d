#pragma once
// What a list view asks of the control it edits a cell with.
#include "platform/rtl/Unknown.h"
#include "platform/rtl/System.h"

namespace v2 {

struct IMyInplaceControl : virtual IUnknown {
    DECLARE_INTERFACE(IMyInplaceControl, IUnknown, "{494D7949-6E70-6C61-6365-436F6E74726F}")
    virtual UnicodeString GetText() = 0;
    virtual void SetText(const UnicodeString& AText) = 0;
    virtual void SetFocus() = 0;
};

} // namespace v2
