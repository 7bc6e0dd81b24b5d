#pragma once
// The Windows services of the message core in one include: types, messages,
// windows, queues, timers, and the kernel objects and threads beneath them.
#include "platform/os/Clock.h"
#include "platform/os/Sync.h"
#include "platform/os/ThreadPool.h"
#include "platform/classes/Threads.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/WinTypes.h"
#include "platform/win/Window.h"
