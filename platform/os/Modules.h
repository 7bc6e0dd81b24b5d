#pragma once
// Shared libraries loaded into the process, the program files of processes,
// and the process's memory.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// A loaded library; 0 is none.
using HMODULE = std::uintptr_t;

// Loads a library (a path, or a name that the dynamic loader searches for) with
// every symbol resolved at once; 0 on failure. Each load must be freed once.
HMODULE LoadLibrary(const UnicodeString& fileName);
BOOL FreeLibrary(HMODULE module);
// A library that is already loaded, by the name or path it was loaded by, or
// 0; takes no reference.
HMODULE GetModuleHandle(const UnicodeString& moduleName);
// The full file name of a loaded library, of the program for module 0; ""
// when it cannot be told.
UnicodeString GetModuleFileName(HMODULE module);
// nullptr when the library has no such symbol.
void* GetProcAddress(HMODULE module, const char* procName);

// The full file name of a process's program; "" when it cannot be read (no
// such process, no access).
UnicodeString GetProcessImageFileName(DWORD processId);

// Hands the heap memory that the process no longer uses back to the system
// at the next idle (WorkingSetIdle): the calls of a burst (a skin's forms
// destroyed together) trim once, and a load right after them finds its
// pages still there instead of faulting in cleared ones.
void EmptyWorkingSet();
// The trim asked for since the last idle; TApplication::Idle calls it.
void WorkingSetIdle();
