#pragma once
// Format settings with a decimal comma and a thousands point.
#include "platform/rtl/NumberText.h"

inline TFormatSettings CommaSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    return s;
}
