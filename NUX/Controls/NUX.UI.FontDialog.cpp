/*
 * Builds a dialog entirely in code around one TFont, FFont, which serves as both the input and the
 * result. Execute first copies that font into the controls, then runs the modal loop. While it
 * runs, a change in any control but the colour button rebuilds the font's name, style and size
 * from the controls, and the colour button writes the colour separately. Both paths then copy
 * FFont to the preview label. FShowing blocks the first path while the controls are being filled.
 */
#include "NUX/Controls/NUX.UI.FontDialog.h"

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "platform/vcl/Forms.h"

// These declared defaults match what the constructor sets, so change both together.
IMPLEMENT_CLASS(TNUXFontDialog, [](TClassBuilder<TNUXFontDialog>& c) {
    c.Property(u"BorderStyle").Default(bsDialog);
    c.Property(u"Position").Default(poMainFormCenter);
})

namespace {

// Style box entries, by bold + 2 x italic.
constexpr const char16_t* StyleNames[] = {u"Regular", u"Bold", u"Italic", u"Bold Italic"};

} // namespace

// The dialog has no component owner, so its creator must free it.
TNUXFontDialog::TNUXFontDialog(HWND AOwnerWnd) : TNUXCustomDialog(nullptr, 0), FOwnerWnd(AOwnerWnd)
{
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetDoubleBuffered(true);
    SetCaption(u"Font");
    FFont = New<TFont>();
    TNUXScaleFactor* sf = ScaleFactor();
    const Integer pad = sf->Apply(8), row = sf->Apply(24), gap = sf->Apply(6);
    const Integer labelWidth = sf->Apply(70), editWidth = sf->Apply(220);
    Integer y = pad;

    // Captures y by reference, so it must be called before y moves on to the next row.
    auto label = [&](const UnicodeString& ACaption) {
        auto* l = New<TNUXLabel>(this);
        l->SetParent(this);
        l->SetCaption(ACaption);
        l->SetBounds(pad, y + sf->Apply(4), labelWidth, row);
    };
    // One handler serves five controls because it rereads them all, whichever one changed.
    const TNotifyEvent changed(this, &TNUXFontDialog::ControlsChanged);

    label(u"Font:");
    FFamily = New<TNUXComboBox>(this);
    FFamily->SetParent(this);
    FFamily->SetMode(cbmList);
    TStrings* fonts = Screen->Fonts();
    for (Integer i = 0; i < fonts->Count(); ++i)
        FFamily->Items()->Add(fonts->Strings(i));
    FFamily->SetBounds(pad + labelWidth, y, editWidth, row);
    FFamily->SetOnSelect(changed);
    y += row + gap;

    label(u"Style:");
    FStyle = New<TNUXComboBox>(this);
    FStyle->SetParent(this);
    FStyle->SetMode(cbmList);
    for (const char16_t* name : StyleNames)
        FStyle->Items()->Add(name);
    FStyle->SetBounds(pad + labelWidth, y, editWidth, row);
    FStyle->SetOnSelect(changed);
    y += row + gap;

    label(u"Size:");
    FSize = New<TNUXSpinEdit>(this);
    FSize->SetParent(this);
    FSize->OptionsValue()->SetMinValue(1);
    FSize->OptionsValue()->SetMaxValue(1638);
    FSize->SetBounds(pad + labelWidth, y, sf->Apply(80), row);
    FSize->SetOnChange(changed);
    y += row + gap;

    FUnderline = New<TNUXCheckBox>(this);
    FUnderline->SetParent(this);
    FUnderline->SetCaption(u"Underline");
    FUnderline->SetBounds(pad + labelWidth, y, sf->Apply(100), row);
    FUnderline->SetOnClick(changed);
    FStrikeOut = New<TNUXCheckBox>(this);
    FStrikeOut->SetParent(this);
    FStrikeOut->SetCaption(u"Strikeout");
    FStrikeOut->SetBounds(pad + labelWidth + sf->Apply(110), y, sf->Apply(100), row);
    FStrikeOut->SetOnClick(changed);
    y += row + gap;

    label(u"Color:");
    FColorButton = New<TNUXButton>(this);
    FColorButton->SetParent(this);
    FColorButton->SetBounds(pad + labelWidth, y, sf->Apply(120), row);
    FColorButton->SetOnClick(TNotifyEvent(this, &TNUXFontDialog::ColorClick));
    y += row + gap;

    FPreview = New<TNUXLabel>(this);
    FPreview->SetParent(this);
    // With a fixed size, a large font is cut off instead of growing over the buttons.
    FPreview->SetAutoSize(false);
    FPreview->SetCaption(u"AaBbYyZz 0123");
    FPreview->SetBounds(pad, y, labelWidth + editWidth, sf->Apply(48));
    y += sf->Apply(48) + gap;

    // Buttons are placed from the right edge. Unscaled, right is 8 + 70 + 220 = 298, so Cancel
    // starts at 198 and OK at 298 - 100 - 6 - 100 = 92.
    const Integer w = sf->Apply(100), h = sf->Apply(25), right = pad + labelWidth + editWidth;
    FButtonCancel = New<TNUXButton>(this);
    FButtonCancel->SetParent(this);
    FButtonCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
    FButtonCancel->SetModalResult(mrCancel);
    FButtonCancel->SetBounds(right - w, y, w, h);
    FButtonOK = New<TNUXButton>(this);
    FButtonOK->SetParent(this);
    FButtonOK->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    FButtonOK->SetModalResult(mrOk);
    FButtonOK->SetDefault(true);
    FButtonOK->SetBounds(right - w - gap - w, y, w, h);
    SetClientWidth(right + pad);
    SetClientHeight(y + h + pad);
}

TNUXFontDialog::~TNUXFontDialog()
{
    // FFont has no owner, unlike the controls, which are created with the dialog as theirs.
    Free(FFont);
}

void TNUXFontDialog::CreateParams(TCreateParams& Params)
{
    TNUXCustomDialog::CreateParams(Params);
    if (FOwnerWnd)
        Params.WndParent = FOwnerWnd;
}

bool TNUXFontDialog::Execute()
{
    ShowFont();
    // Only OK yields true; Cancel and the system menu both give false.
    return ShowModal() == mrOk;
}

void TNUXFontDialog::ShowFont()
{
    // Without this flag, a change event raised halfway through would write controls not yet filled
    // back into FFont.
    FShowing = true;
    try {
        Integer family = FFamily->IndexOf(FFont->Name());
        // A family the system lacks is still offered, so that OK keeps it.
        if (family < 0 && !FFont->Name().empty()) {
            FFamily->Items()->Add(FFont->Name());
            family = FFamily->IndexOf(FFont->Name());
        }
        // With an empty font name this is -1, and ControlsChanged then leaves the name alone.
        FFamily->SetItemIndex(family);
        const TFontStyles style = FFont->Style();
        // Bold gives 1 and italic 2, so bold italic selects entry 3 of StyleNames.
        FStyle->SetItemIndex((style.Contains(fsBold) ? 1 : 0) + (style.Contains(fsItalic) ? 2 : 0));
        // A TFont size can be negative, while the spin box starts at 1.
        FSize->SetValue(std::abs(FFont->Size()));
        FUnderline->SetChecked(style.Contains(fsUnderline));
        FStrikeOut->SetChecked(style.Contains(fsStrikeOut));
        FPreview->Font()->Assign(FFont);
        UpdateColorCaption();
    } catch (...) {
        // Left set, the flag would mute ControlsChanged for good.
        FShowing = false;
        throw;
    }
    FShowing = false;
}

void TNUXFontDialog::ControlsChanged(TObject*)
{
    if (FShowing)
        return;
    if (FFamily->ItemIndex() >= 0)
        FFont->SetName(FFamily->Items()->Strings(FFamily->ItemIndex()));
    TFontStyles style;
    // No selection is -1, whose bits are all set and would read as bold italic; clamping to 0
    // makes it regular.
    const Integer kind = std::max(FStyle->ItemIndex(), 0);
    if (kind & 1)
        style.Include(fsBold);
    if (kind & 2)
        style.Include(fsItalic);
    if (FUnderline->Checked())
        style.Include(fsUnderline);
    if (FStrikeOut->Checked())
        style.Include(fsStrikeOut);
    FFont->SetStyle(style);
    FFont->SetSize(FSize->Value().AsInteger());
    FPreview->Font()->Assign(FFont);
}

void TNUXFontDialog::ColorClick(TObject*)
{
    TColor color = FFont->Color();
    // Handle() would create a missing window, so 0 is passed instead. FFont changes only when the
    // picker returns true.
    if (TNUXColorPickerDialog::Execute(color, HandleAllocated() ? Handle() : 0)) {
        FFont->SetColor(color);
        FPreview->Font()->Assign(FFont);
        UpdateColorCaption();
    }
}

void TNUXFontDialog::UpdateColorCaption()
{
    UnicodeString text = AlphaColorToString(AlphaColorFromColor(FFont->Color(), 255));
    // Drops the two leading alpha digits, so FFFF8000 is shown as FF8000.
    if (text.size() == 8)
        text.erase(0, 2);
    FColorButton->SetCaption(text);
}
