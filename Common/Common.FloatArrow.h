#pragma once
// The floating arrow of both generations' docking toolbars: a layered window
// that never takes the activation and shows only its layer.
#include <functional>

#include "platform/vcl/Controls.h"

// No background erase, no activation by the mouse, WM_PAINT validated and
// then APaintLayer, which updates the layered window. Whether the message
// is done; a click (WM_LBUTTONUP) is the caller's.
bool HandleFloatArrowMessage(TWinControl* AArrow, TMessage& Message, const std::function<void()>& APaintLayer);
