#include "version3/Bridge/Bridge.ColorPicker.h"

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

namespace {

constexpr Integer ButtonTextsMessage = 18;

// An empty field leaves the dialog's own text.
void SetButtonText(::TNUXButton* AButton, Integer AField)
{
    const UnicodeString text = ReadLocalizedMessagePart(ButtonTextsMessage, AField);
    if (!text.empty())
        AButton->SetCaption(text);
}

} // namespace

TBridgeColorPicker::TBridgeColorPicker(TComponent* AOwner, TWinControl* AParent)
    : FPicker(New<::TNUXColorPicker>(AOwner))
{
    FPicker->SetParent(AParent);
}

TWinControl* TBridgeColorPicker::Control() const { return FPicker; }

Cardinal TBridgeColorPicker::Color() const { return FPicker->Color(); }

void TBridgeColorPicker::SetColor(Cardinal AColor) { FPicker->SetColor(AColor); }

bool TBridgeColorPicker::AllowEditAlpha() const { return FPicker->Options()->AllowEditAlpha(); }

void TBridgeColorPicker::SetAllowEditAlpha(bool AValue) { FPicker->Options()->SetAllowEditAlpha(AValue); }

void TBridgeColorPicker::SetOnColorChanged(const TNotifyEvent& AEvent) { FPicker->SetOnColorChanged(AEvent); }

bool ExecuteColorDialog(Cardinal& AColor, bool AAllowEditAlpha, HWND AOwner, const UnicodeString& ACaption)
{
    auto* dialog = New<::TNUXColorPickerDialog>(AOwner, AAllowEditAlpha);
    bool ok = false;
    try {
        dialog->SetCaption(ACaption.empty() ? UnicodeString(u"Color") : ACaption);
        SetButtonText(dialog->ButtonOK(), 0);
        SetButtonText(dialog->ButtonCancel(), 1);
        dialog->Picker()->SetColor(AColor);
        ok = dialog->ShowModal() == mrOk;
        if (ok)
            AColor = dialog->Picker()->Color();
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
    return ok;
}

} // namespace v3
