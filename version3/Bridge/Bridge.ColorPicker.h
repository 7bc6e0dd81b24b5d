#pragma once
// ORVOSE's colour picker and colour dialog for this generation's forms. The
// colours are ARGB: alpha in the top byte, then red, green, blue.
#include "platform/vcl/Controls.h"

class TNUXColorPicker;

namespace v3 {

// The picker control on a form of this generation, a window control like
// any other; the form (AOwner) owns and frees it, this object only reaches it.
class TBridgeColorPicker {
public:
    TBridgeColorPicker(TComponent* AOwner, TWinControl* AParent);

    TWinControl* Control() const;
    // Without alpha editing the alpha reads 255.
    Cardinal Color() const;
    void SetColor(Cardinal AColor);
    bool AllowEditAlpha() const;
    void SetAllowEditAlpha(bool AValue);
    // On every change, by the user or by SetColor.
    void SetOnColorChanged(const TNotifyEvent& AEvent);

private:
    ::TNUXColorPicker* FPicker;
};

// The colour dialog's texts in this generation's language, set on every
// language change. An empty text leaves the dialog's own.
struct TBridgeColorDialogTexts {
    UnicodeString OK;
    UnicodeString Cancel;
    UnicodeString Caption;
};
void SetColorDialogTexts(const TBridgeColorDialogTexts& ATexts);
const TBridgeColorDialogTexts& ColorDialogTexts();

// The modal colour dialog over AOwner, captioned ACaption (when empty, the
// texts' caption). True on OK, with AColor the chosen colour; AColor is kept
// on Cancel.
bool ExecuteColorDialog(Cardinal& AColor, bool AAllowEditAlpha, HWND AOwner, const UnicodeString& ACaption);

} // namespace v3
