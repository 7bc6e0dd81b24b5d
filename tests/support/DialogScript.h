#pragma once
// Modal dialogs driven from the application's idle passes (docs/ui.md).
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"

// One step per idle pass of the modal loop; out of steps, it cancels the
// dialog so that a fault cannot leave the loop running.
struct TDialogScript : TObject {
    std::vector<std::function<void()>> Steps;
    size_t Next = 0;
    bool RanOut = false;
    void Idle(TObject*, bool&)
    {
        if (Next < Steps.size()) {
            Steps[Next++]();
            PostMessage(0, WM_NULL, 0, 0);
        } else if (TForm* form = Screen->ActiveForm(); form && form->FormState().Contains(fsModal)) {
            RanOut = true;
            form->SetModalResult(mrCancel);
            PostMessage(0, WM_NULL, 0, 0); // wakes the loop to see it
        }
    }
    // The open modal form, as T.
    template <class T>
    static T* Modal()
    {
        return dynamic_cast<T*>(Screen->ActiveForm());
    }
};
