#pragma once
// Dialogs driven on a real display: a step per idle pass once what it waits
// for is there, and screenshots into ORVO_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"

struct TX11DialogScript : TObject {
    std::vector<std::function<bool()>> Steps; // false: not ready yet
    size_t Next = 0;
    Integer Passes = 0;
    bool RanOut = false;
    void Idle(TObject*, bool& ADone)
    {
        ADone = false;
        if (++Passes > 4000) {
            RanOut = true;
            if (TForm* form = Screen->ActiveForm(); form && form->FormState().Contains(fsModal))
                form->SetModalResult(mrCancel);
            return;
        }
        Sleep(5);
        if (Next < Steps.size() && Passes % 20 == 0 && Steps[Next]())
            ++Next;
    }
};

inline void X11DialogShot(const char* AName)
{
    const char* dir = std::getenv("ORVO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    const std::string command = std::string("import -window root '") + dir + "/" + AName + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
