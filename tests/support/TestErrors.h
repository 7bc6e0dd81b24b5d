#pragma once
// The message of the exception of class E that f raises, or "none".
#include "platform/rtl/System.h"

template <class E, class F>
UnicodeString ErrorOf(F f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return u"none";
}
