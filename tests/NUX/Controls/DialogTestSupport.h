#pragma once
// Modal dialogs driven from the application's idle passes (docs/ui.md).
#include <functional>
#include <vector>

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "tests/NUX/UI/UITestSupport.h"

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

// The button of the open modal dialog with that caption, searched through
// its panels too.
inline TNUXButton* DialogButton(const UnicodeString& ACaption, TWinControl* AParent = nullptr)
{
    if (!AParent)
        AParent = Screen->ActiveForm();
    for (Integer i = 0; AParent && i < AParent->ControlCount(); ++i) {
        if (auto* b = dynamic_cast<TNUXButton*>(AParent->Controls(i)); b && b->Caption() == ACaption)
            return b;
        if (auto* w = dynamic_cast<TWinControl*>(AParent->Controls(i)))
            if (TNUXButton* b = DialogButton(ACaption, w))
                return b;
    }
    return nullptr;
}

// A step that types the name into the open file dialog and presses Return.
inline std::function<void()> FileDialogNameStep(const UnicodeString& AName)
{
    return [AName] {
        auto* dialog = TDialogScript::Modal<TNUXFileDialogForm>();
        ASSERT_NE(dialog, nullptr);
        dialog->NameEdit()->SetText(AName);
        Headless().TypeKey(VK_RETURN);
    };
}
