#pragma once
// Steps for the dialogs of NUX/Controls driven by a TDialogScript.
#include <functional>

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/DialogScript.h"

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
