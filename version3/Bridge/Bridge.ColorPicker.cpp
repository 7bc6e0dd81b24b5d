/*
 * Wraps the NUX colour picker and its modal dialog so that callers handle only plain colours,
 * strings and window handles. The picker object forwards each call to the control it created,
 * while the dialog's texts sit in one shared store that ExecuteColorDialog reads at every call.
 * Texts set while a dialog is open therefore show up only in the next one.
 */
#include "version3/Bridge/Bridge.ColorPicker.h"

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/UI/NUX.UI.Buttons.h"

namespace v3 {

namespace {

TBridgeColorDialogTexts& Texts()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static TBridgeColorDialogTexts texts;
    return texts;
}

void SetButtonText(::TNUXButton* AButton, const UnicodeString& AText)
{
    if (!AText.empty())
        AButton->SetCaption(AText);
}

} // namespace

void SetColorDialogTexts(const TBridgeColorDialogTexts& ATexts) { Texts() = ATexts; }

const TBridgeColorDialogTexts& ColorDialogTexts() { return Texts(); }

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
        const TBridgeColorDialogTexts& texts = Texts();
        const UnicodeString& caption = ACaption.empty() ? texts.Caption : ACaption;
        // ACaption comes first, then the stored caption, then the literal, so the title is never
        // empty.
        dialog->SetCaption(caption.empty() ? UnicodeString(u"Color") : caption);
        SetButtonText(dialog->ButtonOK(), texts.OK);
        SetButtonText(dialog->ButtonCancel(), texts.Cancel);
        dialog->Picker()->SetColor(AColor);
        ok = dialog->ShowModal() == mrOk;
        if (ok)
            AColor = dialog->Picker()->Color();
    } catch (...) {
        // The dialog is a raw pointer, so it has to be freed on this path as well as on the normal
        // one below.
        Free(dialog);
        throw;
    }
    Free(dialog);
    return ok;
}

} // namespace v3
