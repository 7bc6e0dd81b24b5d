#pragma once
// What the tests on a real X display share: the check that the X11 back end
// runs, a script of steps run from the application's idle passes, keys posted
// to a window and screenshots for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"

inline bool X11BackendRequested()
{
    const char* backend = std::getenv("ORVO_BACKEND");
    return backend && std::string(backend) == "x11" && std::getenv("DISPLAY");
}

#define ORVO_SKIP_WITHOUT_X11()                                                                                   \
    if (!X11BackendRequested())                                                                                    \
    GTEST_SKIP() << "needs ORVO_BACKEND=x11 and an X display"

// The whole screen into ORVO_SCREENSHOT_DIR/<name>.png when that is set;
// the folder is made when it does not exist yet.
inline void X11Screenshot(const char* AName)
{
    const char* dir = std::getenv("ORVO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    const std::string command = std::string("import -window root '") + dir + "/" + AName + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The most recently active form with that class shown on the display.
template <class T>
T* Shown()
{
    for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form && form->Visible() && form->HandleAllocated())
            return form;
    return nullptr;
}

inline bool AnyModalShown()
{
    for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->FormState().Contains(fsModal))
            return true;
    return false;
}

// To the window, or the focused one; without a window manager nothing may
// have the focus.
inline void PostKey(Word AKey, HWND AWindow = 0)
{
    const HWND target = AWindow ? AWindow : GetFocus();
    PostMessage(target, WM_KEYDOWN, AKey, 1);
    PostMessage(target, WM_KEYUP, AKey, LPARAM(0xC0000001));
}

// One step every 20 idle passes, each once the window it waits for is shown
// (a step returns false when it is not ready and is tried again). After
// MaxPasses the script gives up: RanOut is set and every modal form
// cancelled, so a test that waits in a modal loop ends.
struct TX11TestScript : TObject {
    std::vector<std::function<bool()>> Steps;
    std::function<void()> OnRanOut; // more to close when giving up (a menu)
    size_t Next = 0;
    Integer Passes = 0, MaxPasses = 4000;
    bool RanOut = false;

    void Idle(TObject*, bool& ADone)
    {
        ADone = false;
        if (++Passes > MaxPasses) {
            RanOut = true;
            if (OnRanOut)
                OnRanOut();
            for (Integer i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->FormState().Contains(fsModal))
                    Screen->Forms(i)->SetModalResult(mrCancel);
            return;
        }
        Sleep(5);
        if (Next >= Steps.size() || Passes % 20 != 0)
            return;
        // Counted as done before it runs: a step that opens a modal dialog
        // returns only when it closes, and the dialog's own idle passes run
        // the steps after it meanwhile.
        const size_t step = Next++;
        if (!Steps[step]())
            Next = step; // not ready: it did nothing, so nothing ran meanwhile
    }
    void Install() { Application->SetOnIdle(TIdleEvent(this, &TX11TestScript::Idle)); }
};
