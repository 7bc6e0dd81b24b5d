#pragma once
// The base of the styled hint windows: a plain popup (no frame of the
// platform's hint window) whose place and size only its own code sets.
#include "platform/vcl/HintWindow.h"

class TPlacedHintWindow : public THintWindow {
    DECLARE_CLASS(TPlacedHintWindow, THintWindow)
public:
    explicit TPlacedHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

    // Without activating, moving or sizing it.
    void Hide();
    // Ignored while the text changes: the platform would fit the window to it.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void NCPaint(HDC) override {}
    void CMTextChanged(TMessage& Message) override;

private:
    bool FTextChanging = false;
};
