#pragma once
// The published text edit and the search edit, which reports its text
// changes only after the user pauses typing.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Controls/NUX.UI.Editors.h"

class TNUXEdit : public TNUXCustomTextEdit {
    DECLARE_CLASS(TNUXEdit, TNUXCustomTextEdit)
public:
    using TNUXCustomTextEdit::TNUXCustomTextEdit;

    Variant Value() { return GetValue(); }
};

// Its cancel button shows another texture.
class TNUXSearchEditStyleButton : public TNUXStyleEditorButton {
    DECLARE_CLASS(TNUXSearchEditStyleButton, TNUXStyleEditorButton)
public:
    explicit TNUXSearchEditStyleButton(TPersistent* AOwner) : TNUXStyleEditorButton(AOwner) {}

protected:
    void InitializeResources() override;
};

class TNUXSearchEdit : public TNUXCustomTextEdit {
    DECLARE_CLASS(TNUXSearchEdit, TNUXCustomTextEdit)
public:
    explicit TNUXSearchEdit(TComponent* AOwner);
    ~TNUXSearchEdit() override;

    // Clears a non-empty text and reports it at once.
    void CancelSearch();

    Integer ChangeDelay() const { return FChangeDelay; }
    // Clamped to 0..5000 ms.
    void SetChangeDelay(Integer AValue);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* AValue);
    // A change waits for the delay.
    bool IsChangePending() const { return FWaitTimer->Enabled(); }

protected:
    // Every text change restarts the delay; OnChange waits for it.
    void Changed() override;
    TNUXStyleButton* CreateStyleButton() override;
    void DoChange() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;

private:
    void CancelClick(TObject* Sender) { CancelSearch(); }
    void WaitTimerTick(TObject* Sender) { DoChange(); }
    bool CanFocusControl() { return FFocusControl && FFocusControl->CanFocus(); }

    Integer FChangeDelay = 750;
    TWinControl* FFocusControl = nullptr;
    TNUXTimer* FWaitTimer;
};
