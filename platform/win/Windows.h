#pragma once
// The Windows services in one include: types, messages, windows and their
// tree, painting, input, layered windows, monitors, cursors and the caret,
// system settings, queues, timers, and the kernel objects and threads
// beneath them.
#include "platform/os/Clock.h"
#include "platform/os/Sync.h"
#include "platform/os/ThreadPool.h"
#include "platform/classes/Threads.h"
#include "platform/win/Cursors.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Gestures.h"
#include "platform/win/Hooks.h"
#include "platform/win/Hotkeys.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "platform/rtl/WinTypes.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAnimation.h"
#include "platform/win/WindowTree.h"
