// The colour dialog: a picker above a palette that follow each other, with
// OK and Cancel; the colour leaves the dialog only on OK.
#include <algorithm>

#include "NUX/Controls/NUX.UI.Editors.ColorPalette.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"

// The stated defaults repeat what the constructor sets; change both together.
IMPLEMENT_CLASS(TNUXColorPickerDialog, [](TClassBuilder<TNUXColorPickerDialog>& c) {
    c.Property(u"BorderStyle").Default(bsDialog);
    c.Property(u"Position").Default(poMainFormCenter);
})

namespace {

// The gap between the window's edge and what it holds.
constexpr Integer DialogBorderWidth = 8;

} // namespace

TNUXColorPickerDialog::TNUXColorPickerDialog(HWND AOwnerWnd, bool AAllowEditAlpha)
    : TNUXCustomDialog(nullptr, 0), FOwnerWnd(AOwnerWnd)
{
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetDoubleBuffered(true);

    FPanel = New<TNUXPanel>(this);
    FPanel->SetParent(this);
    FPanel->Padding()->SetAll(2);

    FPicker = New<TNUXColorPicker>(this);
    FPicker->SetBorders({});
    FPicker->Options()->SetAllowEditAlpha(AAllowEditAlpha);
    FPicker->SetParent(FPanel);
    FPicker->SetOnColorChanged(TNotifyEvent(this, &TNUXColorPickerDialog::PickerColorChanged));

    FPalette = New<TNUXColorPalette>(this);
    FPalette->SetFocusOnClick(true);
    FPalette->OptionsView()->SetCellSize(24);
    FPalette->OptionsView()->SetStyleOfficeTintCount(4);
    // The extra cell for no colour is offered only when alpha can be edited, as without alpha it
    // could not be expressed.
    if (AAllowEditAlpha)
        FPalette->Items()->Add(TAlphaColorNone);
    FPalette->SetParent(FPanel);
    FPalette->SetOnColorChanged(TNotifyEvent(this, &TNUXColorPickerDialog::PaletteColorChanged));

    FButtonCancel = New<TNUXButton>(this);
    FButtonCancel->SetParent(this);
    FButtonCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
    FButtonCancel->SetModalResult(mrCancel);

    FButtonOK = New<TNUXButton>(this);
    FButtonOK->SetParent(this);
    FButtonOK->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    FButtonOK->SetModalResult(mrOk);
    FButtonOK->SetDefault(true);
    // OK is created after Cancel, so its tab order is set to bring it in front of Cancel.
    FButtonOK->SetTabOrder(1);

    PlaceControls();
}

void TNUXColorPickerDialog::CreateParams(TCreateParams& Params)
{
    TNUXCustomDialog::CreateParams(Params);
    // Applied after the inherited call, which would otherwise overwrite it. With a null handle the
    // inherited parent stays.
    if (FOwnerWnd)
        Params.WndParent = FOwnerWnd;
}

void TNUXColorPickerDialog::PaletteColorChanged(TObject*)
{
    // This may in turn raise PickerColorChanged, which hands the same colour back to the palette.
    // The exchange has to die out there, so setting an equal colour must not raise the event
    // again.
    FPicker->SetColor(FPalette->Color());
}

void TNUXColorPickerDialog::PickerColorChanged(TObject*)
{
    FPalette->SetColor(FPicker->Color());
}

void TNUXColorPickerDialog::Resize()
{
    TNUXCustomDialog::Resize();
    // Resizing can occur while the constructor is still running. OK is the last control created,
    // so once it exists the others do too.
    if (FButtonOK)
        PlaceControls();
}

void TNUXColorPickerDialog::PlaceControls()
{
    const Integer border = ScaleFactor()->Apply(DialogBorderWidth);
    // The order matters: the palette hangs below the picker and takes its width, and the panel is
    // then sized from both.
    FPicker->SetBounds(2, 2, FPicker->Width(), FPicker->Height());
    FPalette->SetBounds(10, FPicker->Top() + FPicker->Height(), FPicker->Width(), FPalette->Height());
    TNUXPadding* pad = FPanel->Padding();
    FPanel->SetBounds(border, border, std::max(FPicker->Width(), FPalette->Width()),
                      pad->Top() + FPalette->Height() + FPicker->Height() + pad->Bottom() + 4);
    const Integer w = ScaleFactor()->Apply(100), h = ScaleFactor()->Apply(25), gap = ScaleFactor()->Apply(8);
    const Integer top = FPanel->Top() + FPanel->Height() + gap;
    const Integer right = FPanel->Left() + FPanel->Width();
    FButtonCancel->SetBounds(right - w, top, w, h);
    // Laid out from the panel's right edge. Unscaled, with that edge at 408, Cancel starts at 308
    // and OK at 200.
    FButtonOK->SetBounds(right - w - gap - w, top, w, h);
    // The window wraps its content within the border.
    const Integer clientWidth = right + border, clientHeight = top + h + border;
    // Setting the client size leads back here through Resize. The comparison ends that recursion
    // once the size fits.
    if (ClientWidth() != clientWidth || ClientHeight() != clientHeight) {
        SetClientWidth(clientWidth);
        SetClientHeight(clientHeight);
    }
}

bool TNUXColorPickerDialog::Execute(TColor& AColor, HWND AOwnerWnd, const UnicodeString& ACaption)
{
    // A TColor has no alpha, so it enters as opaque, and the dialog runs without alpha editing. On
    // Cancel AColor is left untouched.
    TAlphaColor color = AlphaColorFromColor(AColor, 255);
    if (!Execute(color, false, AOwnerWnd, ACaption))
        return false;
    AColor = AlphaColorToColor(color);
    return true;
}

bool TNUXColorPickerDialog::Execute(TAlphaColor& AColor, HWND AOwnerWnd, const UnicodeString& ACaption)
{
    return Execute(AColor, true, AOwnerWnd, ACaption);
}

bool TNUXColorPickerDialog::Execute(TAlphaColor& AColor, bool AAllowEditAlpha, HWND AOwnerWnd,
                                    const UnicodeString& ACaption)
{
    auto* dialog = New<TNUXColorPickerDialog>(AOwnerWnd, AAllowEditAlpha);
    bool ok = false;
    try {
        dialog->SetCaption(ACaption.empty() ? UnicodeString(u"Color") : ACaption);
        // Set before the dialog is shown, so that it opens on the caller's colour; the picker's
        // change event carries it to the palette.
        dialog->FPicker->SetColor(AColor);
        ok = dialog->ShowModal() == mrOk;
        // The colour must be read before the dialog is freed, and only OK lets it out.
        if (ok)
            AColor = dialog->FPicker->Color();
    } catch (...) {
        // The dialog has no owner to free it, so it is released on failure as well.
        Free(dialog);
        throw;
    }
    Free(dialog);
    return ok;
}

TAlphaColor TNUXColorPickerDialog::ExecuteQuery(TAlphaColor AColor, HWND AOwnerWnd, const UnicodeString& ACaption)
{
    return ExecuteQuery(AColor, true, AOwnerWnd, ACaption);
}

TAlphaColor TNUXColorPickerDialog::ExecuteQuery(TAlphaColor AColor, bool AAllowEditAlpha, HWND AOwnerWnd,
                                                const UnicodeString& ACaption)
{
    // The result is dropped on purpose: AColor is a local copy that changes only on OK, so Cancel
    // returns the colour passed in. A caller cannot tell Cancel from OK with an unchanged colour.
    Execute(AColor, AAllowEditAlpha, AOwnerWnd, ACaption);
    return AColor;
}
