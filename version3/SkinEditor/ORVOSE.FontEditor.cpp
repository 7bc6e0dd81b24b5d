/*
 * Lets a user edit a font or a single colour in one modal dialog and shows both kinds of property
 * as swatches in the inspector. An inspector row reads its property, opens the dialog through one
 * of the Edit functions and, on OK, the result goes into the font or back to the property. Inside
 * the dialog, Load fills the controls, their events lead to SettingsChanged, which refreshes the
 * preview, and ApplyTo writes the same settings to the real font. FUpdating keeps controls set
 * from code from answering as if the user had changed them, and a null FFont means colour mode.
 */
#include "version3/SkinEditor/ORVOSE.FontEditor.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/gfx/FontEngine.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/System.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFontPropertyEditor)
IMPLEMENT_CLASS(TORVOSECustomColorPropertyInfo)
IMPLEMENT_CLASS(TORVOSEColorPropertyInfo)
IMPLEMENT_CLASS(TORVOSEFontPropertyInfo)

namespace {

// Suggestions only: Load puts the font's own size into the box as text, so a size such as 15 shows
// although it is not in this list.
constexpr const char16_t* FontSizes[] = {u"4",  u"5",  u"6",  u"7",  u"8",  u"9",  u"10", u"11", u"12", u"13",
                                         u"14", u"16", u"18", u"20", u"24", u"32", u"36", u"48", u"60", u"72"};
// LOGFONT's face name holds 31 characters.
constexpr size_t MaxFaceName = 31;
constexpr TColor SwatchBorder = TColor(0xD0D0D0);

// ABounds holds edges, not a width and height: {8, 8, 760, 428} makes a control 752 wide and 420
// high. AOwner owns the control, so the plain pointers kept in the dialog need no freeing.
template <class T>
T* Place(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, TRect ABounds)
{
    auto* control = New<T>(AOwner);
    control->SetName(AName);
    control->SetParent(AParent);
    control->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    return control;
}

// The swatch framed by 0xD0D0D0 and, inside, white.
void DrawFramedSwatch(HDC DC, const TRect& R, TGpColor AColor)
{
    DrawColorSwatch(DC, R, AColor);
    // Both frames cover the outer edge of the swatch, so they have to come after it.
    FrameRectWithColor(DC, R, SwatchBorder);
    FrameRectWithColor(DC, RectInflate(R, -1, -1), clWhite);
}

// The set starts empty, so an unticked box takes its style away from the font when the result is
// assigned.
TFontStyles StyleOf(TNUXCheckBox* ABold, TNUXCheckBox* AItalic, TNUXCheckBox* AUnderline, TNUXCheckBox* AStrikeOut)
{
    TFontStyles style;
    if (ABold->Checked())
        style.Include(fsBold);
    if (AItalic->Checked())
        style.Include(fsItalic);
    if (AUnderline->Checked())
        style.Include(fsUnderline);
    if (AStrikeOut->Checked())
        style.Include(fsStrikeOut);
    return style;
}

} // namespace

// --- Texts and lists -----------------------------------------------------------------------------

const std::vector<TGpColor>& FontEditorPaletteColors()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<TGpColor> colors = [] {
        // Platform colours with red in the low byte: 0x0000FF is red and becomes the ARGB value
        // 0xFFFF0000. The closing clNone becomes ARGB 0, which PaletteChanged recognises as no
        // colour.
        constexpr TColor table[] = {
            0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x404000, 0x808000, 0xFFFF00, 0xFFFFC0, 0x004000, 0x008000,
            0x00FF00, 0x80FF80, 0x004040, 0x008080, 0x00FFFF, 0x80FFFF, 0x004080, 0x0080FF, 0x40A0FF, 0x80C0FF,
            0x000080, 0x0000FF, 0x8080FF, 0xC0C0FF, 0x800040, 0xFF0080, 0xFF80C0, 0xFFC0FF, 0x400040, 0x800080,
            0xFF00FF, 0xF080FF, 0x800000, 0xFF0000, 0xFF8080, 0xFFC0C0, clNone};
        std::vector<TGpColor> result;
        for (TColor color : table)
            result.push_back(MakeGpColor(color, 255));
        return result;
    }();
    return colors;
}

// Names come in the order installed, substituted, embedded, and the first spelling met is kept.
// The result is not sorted; FillFontList does that in the list view.
std::vector<UnicodeString> FontEditorFaceNames()
{
    std::vector<UnicodeString> names;
    auto add = [&](const UnicodeString& AName) {
        // Cut before the comparison, so two long names that share their first 31 characters give
        // one entry.
        const UnicodeString name = AName.substr(0, MaxFaceName);
        if (!name.empty() && std::none_of(names.begin(), names.end(),
                                          [&](const UnicodeString& AKnown) { return SameText(AKnown, name); }))
            names.push_back(name);
    };
    TStrings* installed = Screen->Fonts();
    for (Integer i = 0; i < installed->Count(); ++i)
        add(installed->Strings(i));
    for (const std::string& name : detail::SubstitutedFamilies())
        add(Utf8ToString(name));
    // Without a font collection in the skin engine only the first two sources count.
    if (TPYXSkinFonts* embedded = SkinEngineManager()->Fonts())
        for (Integer i = 0; i < embedded->Count(); ++i)
            add(static_cast<TPYXSkinFont*>(embedded->GetItem(i))->Name());
    return names;
}

// Zero stands for no colour, so fully transparent black can't be told apart from it and also shows
// as "-". Opaque blue, 0xFF0000FF, gives "#FF0000FF".
UnicodeString AlphaColorToText(TGpColor AColor)
{
    return AColor == 0 ? UnicodeString(u"-") : u"#" + IntToHex(Integer(AColor), 8);
}

UnicodeString FontToDisplayText(TFont* AFont)
{
    // clNone is tested on the raw value, before ColorToRGB turns the colour into plain red, green
    // and blue.
    const TColor color = AFont->Color();
    UnicodeString text = AFont->Name() + u", #";
    if (color == clNone)
        text += u"None";
    else {
        const COLORREF rgb = ColorToRGB(color);
        // Swaps the red and blue bytes, since a COLORREF keeps red lowest: clRed, 0x0000FF, is
        // written as "FF0000".
        text += IntToHex(Integer((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)), 6);
    }
    UnicodeString styles;
    const TFontStyles style = AFont->Style();
    for (auto [flag, letter] : {std::pair{fsBold, u'B'}, {fsItalic, u'I'}, {fsUnderline, u'U'}, {fsStrikeOut, u'S'}})
        if (style.Contains(flag))
            styles += letter;
    return styles.empty() ? text : text + u", " + styles;
}

// --- Dialog --------------------------------------------------------------------------------------

TORVOFontPropertyEditor::TORVOFontPropertyEditor(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Font Property", 768, 537)
{
    // One handler for the style boxes, the size and the shadow box: SettingsChanged reads all
    // controls afresh, so it need not know which one changed.
    const TNotifyEvent changed(this, &TORVOFontPropertyEditor::SettingsChanged);

    pnlFontBox = Place<TNUXPanel>(this, this, u"pnlFontBox", {8, 8, 760, 428});
    pnlFont = Place<TNUXPanel>(this, pnlFontBox, u"pnlFont", {0, 0, 264, 420});
    lvFontList = Place<TNUXListView>(this, pnlFont, u"lvFontList", {4, 4, 260, 320});
    lvFontList->OptionsColumns()->SetVisible(false);
    lvFontList->OptionsColumns()->SetAutoWidth(true);
    lvFontList->Columns()->Add();
    lvFontList->OptionsView()->SetCells({vlcHorz});
    lvFontList->OptionsBehavior()->SetIncrementalSearch(true);
    lvFontList->OptionsBehavior()->SetCellsHint(true);
    // DrawFontRow paints the rows itself, so that a face name can appear in its own face.
    lvFontList->OnDrawLine = TNUXListViewDrawItemEvent(this, &TORVOFontPropertyEditor::DrawFontRow);
    lvFontList->OnSelectItem = TNUXListViewSelectItemEvent(this, &TORVOFontPropertyEditor::FontRowSelected);

    pnlFontStyles = Place<TNUXGroupBox>(this, pnlFont, u"pnlFontStyles", {4, 324, 260, 384});
    auto styleBox = [&](const char16_t* AName, const char16_t* ACaption, TRect ABounds) {
        auto* box = Place<TNUXCheckBox>(this, pnlFontStyles, AName, ABounds);
        box->SetCaption(ACaption);
        box->SetOnClick(changed);
        return box;
    };
    cbBold = styleBox(u"cbBold", u"Bold", {8, 6, 88, 24});
    cbItalic = styleBox(u"cbItalic", u"Italic", {8, 30, 88, 48});
    cbUnderline = styleBox(u"cbUnderline", u"Underline", {92, 6, 184, 24});
    cbStrikeOut = styleBox(u"cbStrikeOut", u"StrikeOut", {92, 30, 184, 48});
    cbFontSize = Place<TNUXComboBox>(this, pnlFontStyles, u"cbFontSize", {190, 16, 250, 38});
    for (const char16_t* size : FontSizes)
        cbFontSize->Items()->Add(size);
    cbFontSize->SetOnChange(changed);

    pnlFontShadow = Place<TNUXPanel>(this, pnlFont, u"pnlFontShadow", {4, 388, 260, 416});
    cbShadow = Place<TNUXCheckBox>(this, pnlFontShadow, u"cbShadow", {8, 4, 88, 22});
    cbShadow->SetCaption(u"Shadow");
    cbShadow->SetOnClick(changed);
    pbShadowColor = Place<TPaintBox>(this, pnlFontShadow, u"pbShadowColor", {92, 2, 140, 26});
    pbShadowColor->SetCursor(crHandPoint);
    pbShadowColor->SetOnPaint(TNotifyEvent(this, &TORVOFontPropertyEditor::ShadowColorPaint));
    pbShadowColor->SetOnClick(TNotifyEvent(this, &TORVOFontPropertyEditor::ShadowColorClick));

    pnlColor = Place<TNUXPanel>(this, pnlFontBox, u"pnlColor", {264, 0, 752, 420});
    // The grid sizes itself from its colours: they come before the bounds.
    ColorPalette = New<TORVOSEPalette>(this);
    ColorPalette->SetName(u"ColorPalette");
    for (TGpColor color : FontEditorPaletteColors())
        ColorPalette->Colors()->Add(color);
    ColorPalette->SetParent(pnlColor);
    ColorPalette->SetBounds(4, 4, 200, 80);
    ColorPalette->OnChanged = TNotifyEvent(this, &TORVOFontPropertyEditor::PaletteChanged);
    // Unlike the controls around it, the picker's wrapper belongs to the dialog through a
    // unique_ptr; the visible control is reached through Control().
    ceEditor = std::make_unique<TBridgeColorPicker>(this, pnlColor);
    ceEditor->Control()->SetName(u"ceEditor");
    // The picker takes its own size (at most 480 x 325, with alpha).
    ceEditor->Control()->SetBounds(4, 88, 480, 325);
    ceEditor->SetOnColorChanged(TNotifyEvent(this, &TORVOFontPropertyEditor::PickerChanged));

    pnlPreview = Place<TNUXPanel>(this, this, u"pnlPreview", {8, 432, 760, 496});
    lbPreview = Place<TNUXLabel>(this, pnlPreview, u"lbPreview", {4, 4, 748, 60});
    // The label keeps the panel's size however large the previewed font gets.
    lbPreview->SetAutoSize(false);
    lbPreview->SetAlignment(taCenter);
    lbPreview->Style()->SetEffect(sleShadow);
    lbPreview->SetCaption(u"Text Preview");

    bOk = AddButton(u"Ok", mrOk, 508, 504);
    SetDefaultButton(bOk);
    bCancel = AddButton(u"Cancel", mrCancel, 594, 504);
    btnApply = AddButton(u"Apply", mrNone, 680, 504);
    // With mrNone the button does not close the dialog, so its work is done in a click handler.
    btnApply->SetOnClick(TNotifyEvent(this, &TORVOFontPropertyEditor::ApplyClick));
    NameComponents({{bOk, u"bOk"}, {bCancel, u"bCancel"}, {btnApply, u"btnApply"}});
}

// Fills the dialog before it is shown. FUpdating stays above zero while the controls are set,
// otherwise the first tick would copy half-loaded settings into the preview; one SettingsChanged
// at the end brings it up to date. AFont is kept, not copied, and must outlive the dialog's use of
// it.
void TORVOFontPropertyEditor::Load(TFont* AFont, TGpColor AColor, bool AAllowEditAlpha)
{
    ++FUpdating;
    FFont = AFont;
    if (AFont) {
        FillFontList();
        lbPreview->Font()->Assign(AFont);
        // A face that is not in the list selects no row here. ApplyFontSettings changes the name
        // only when a row has the focus.
        if (TNUXListViewItem* row = lvFontList->FindByCaption(AFont->Name())) {
            lvFontList->SetFocusedItem(row, true);
            lvFontList->SetSelected(row, true);
        }
        const TFontStyles style = AFont->Style();
        cbBold->SetChecked(style.Contains(fsBold));
        cbItalic->SetChecked(style.Contains(fsItalic));
        cbUnderline->SetChecked(style.Contains(fsUnderline));
        cbStrikeOut->SetChecked(style.Contains(fsStrikeOut));
        // A font with a positive height reports a negative size, and ApplyFontSettings leaves just
        // such a height behind. At 96 dots per inch a height of 16 reads as size -12 and is shown
        // as 12.
        cbFontSize->SetText(IntToStr(std::abs(AFont->Size())));
        btnApply->SetVisible(true);
        auto* skinFont = dynamic_cast<TPYXFont*>(AFont);
        pnlFontShadow->SetVisible(skinFont != nullptr);
        // A font that is not a TPYXFont gets clNone, which also leaves the hidden shadow box
        // unticked.
        FShadowColor = skinFont ? skinFont->ShadowColor() : clNone;
        cbShadow->SetChecked(FShadowColor != clNone);
    } else
        ShowColorMode();
    ceEditor->SetAllowEditAlpha(AAllowEditAlpha);
    ceEditor->SetColor(AColor);
    // The picker can't hold "no colour", so the flag remembers it. The palette then gets 0 as
    // well, or else the colour the picker really took.
    FNoColor = AColor == 0;
    ColorPalette->SetValue(FNoColor ? 0 : ceEditor->Color());
    --FUpdating;
    SettingsChanged(nullptr);
}

// Hides the font controls and closes the gaps they leave. The moves are relative to the current
// positions, so a second call on the same dialog would shift everything again: load colour mode
// once per dialog.
void TORVOFontPropertyEditor::ShowColorMode()
{
    btnApply->SetVisible(false);
    pnlFont->SetVisible(false);
    pnlPreview->SetVisible(false);
    // Taken before anything moves. As laid out by the constructor, this is 264 and the preview's
    // height is 64, so the colour panel goes from 264 to 0.
    const Integer narrower = pnlFont->Width();
    const Integer lower = pnlPreview->Height();
    pnlColor->SetLeft(pnlColor->Left() - narrower);
    // Ok takes Cancel's place and Cancel that of the hidden Apply button. Ok must go first,
    // because it reads Cancel's position before Cancel moves.
    bOk->SetBounds(bCancel->Left() - narrower, bOk->Top() - lower, bOk->Width(), bOk->Height());
    bCancel->SetBounds(btnApply->Left() - narrower, bCancel->Top() - lower, bCancel->Width(), bCancel->Height());
    pnlFontBox->SetWidth(pnlFontBox->Width() - narrower);
    SetClientWidth(ClientWidth() - narrower);
    SetClientHeight(ClientHeight() - lower);
}

void TORVOFontPropertyEditor::FillFontList()
{
    // Clearing, filling and sorting happen inside one update. The clear keeps a second Load from
    // listing the names twice.
    lvFontList->BeginUpdate();
    lvFontList->Clear();
    for (const UnicodeString& name : FontEditorFaceNames())
        lvFontList->AddItem()->Add(name);
    lvFontList->SortManual(0, 1, vlstString);
    lvFontList->EndUpdate();
}

// Copies the controls into AFont, which is either the preview's font or the edited one. The shadow
// is left to the callers, since a plain TFont has none.
void TORVOFontPropertyEditor::ApplyFontSettings(TFont* AFont)
{
    AFont->SetStyle(StyleOf(cbBold, cbItalic, cbUnderline, cbStrikeOut));
    // Text that is not a number, an empty box included, counts as size 1.
    AFont->SetSize(StrToIntDef(cbFontSize->Text(), 1));
    // A positive pixel height: the size at the screen's resolution.
    AFont->SetHeight(std::abs(lbPreview->Font()->Height()));
    AFont->SetColor(RGBToColorOrNone(Color()));
    // Without a focused row the font keeps the face it has.
    if (TNUXListViewItem* row = lvFontList->FocusedItem())
        AFont->SetName(row->Text(0));
}

// The preview goes first because ApplyFontSettings takes the height from the preview's font. The
// other way round, AFont would get the height of the previous size.
void TORVOFontPropertyEditor::ApplyTo(TFont* AFont)
{
    ApplyFontSettings(lbPreview->Font());
    ApplyFontSettings(AFont);
    if (auto* skinFont = dynamic_cast<TPYXFont*>(AFont))
        skinFont->SetShadowColor(EffectiveShadowColor());
}

// FShadowColor keeps its colour while the box is unticked, so ticking it again brings the same
// shadow back.
TColor TORVOFontPropertyEditor::EffectiveShadowColor() const
{
    return cbShadow->Checked() ? FShadowColor : clNone;
}

// Does not touch the shadow box: while that is unticked the new colour is stored but neither shown
// nor applied. ShadowColorClick therefore sets the box before it calls this.
void TORVOFontPropertyEditor::SetShadowColor(TColor AValue)
{
    FShadowColor = AValue;
    pbShadowColor->Invalidate();
    SettingsChanged(nullptr);
}

// Brings the preview in line with the controls. It does nothing while controls are being set from
// code, nor in colour mode, where there is no font to preview.
void TORVOFontPropertyEditor::SettingsChanged(TObject*)
{
    if (FUpdating > 0 || !FFont)
        return;
    ApplyFontSettings(lbPreview->Font());
    // ApplyFontSettings leaves the shadow out, so the label's style receives it separately.
    lbPreview->Style()->SetColor(3, EffectiveShadowColor());
    pbShadowColor->Invalidate();
    lbPreview->Invalidate();
}

void TORVOFontPropertyEditor::FontRowSelected(TObject*, TNUXListViewItem*) { SettingsChanged(nullptr); }

void TORVOFontPropertyEditor::PickerChanged(TObject*)
{
    if (FUpdating > 0)
        return;
    // A colour picked here ends the no-colour state, so that Color() reads the picker again.
    FNoColor = false;
    // Picker and palette follow each other. The counter makes PaletteChanged return at once
    // instead of writing the colour back to the picker.
    ++FUpdating;
    ColorPalette->SetValue(ceEditor->Color());
    --FUpdating;
    SettingsChanged(nullptr);
}

void TORVOFontPropertyEditor::PaletteChanged(TObject*)
{
    if (FUpdating > 0)
        return;
    ++FUpdating;
    ceEditor->SetColor(ColorPalette->Value());
    --FUpdating;
    // Choosing the no-colour swatch passes 0 to the picker too, but Color() then answers 0 from
    // this flag whatever the picker makes of it. PickerChanged can't clear the flag meanwhile,
    // because the counter holds it off.
    FNoColor = ColorPalette->Value() == 0;
    SettingsChanged(nullptr);
}

void TORVOFontPropertyEditor::ApplyClick(TObject*)
{
    // Writes to the caller's font at once. A later Cancel closes the dialog without undoing it.
    if (FFont)
        ApplyTo(FFont);
}

void TORVOFontPropertyEditor::ShadowColorClick(TObject*)
{
    // Starts from the shadow in effect, so an unticked box opens the colour dialog with no colour
    // rather than the remembered one.
    Cardinal color = MakeGpColor(EffectiveShadowColor(), 255);
    if (!ExecuteColorDialog(color, false, Handle(), {}))
        return;
    const TColor chosen = RGBToColorOrNone(color);
    // The box is ticked or cleared to match the choice under the counter, since FShadowColor still
    // holds the old colour; SetShadowColor then refreshes once with both in place.
    ++FUpdating;
    cbShadow->SetChecked(chosen != clNone);
    --FUpdating;
    SetShadowColor(chosen);
}

void TORVOFontPropertyEditor::ShadowColorPaint(TObject*)
{
    const HDC dc = pbShadowColor->Canvas()->Handle();
    const TRect r = pbShadowColor->ClientRect();
    DrawColorSwatch(dc, r, MakeGpColor(EffectiveShadowColor(), 255));
    TNUXStyleContent style(nullptr);
    style.DrawBorder(dc, r, {mLeft, mTop, mRight, mBottom});
}

void TORVOFontPropertyEditor::DrawFontRow(TCanvas* ACanvas, TRect& R, Integer AIndex, TNUXListViewItem* AItem)
{
    // The background is painted even when there is no item; the text needs one.
    FillRectWithColor(ACanvas->Handle(), R, lvFontList->GetRowColor(AIndex));
    if (AItem) {
        const UnicodeString name = AItem->Text(0);
        ACanvas->Font()->Assign(lvFontList->Font());
        ACanvas->Font()->SetName(name);
        ACanvas->Font()->SetColor(lvFontList->GetTextColor(AIndex));
        // A clear brush keeps the text from filling its own background over the row colour.
        ACanvas->Brush()->SetStyle(bsClear);
        TRect text = R;
        text.Left += 4;
        WideDrawText(ACanvas->Handle(), name, text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    // The row is painted: no default painting.
    R = {};
}

namespace {

// Made, loaded, shown modally and freed, whatever happens in between.
bool RunFontDialog(const std::function<void(TORVOFontPropertyEditor*)>& ALoad,
                   const std::function<void(TORVOFontPropertyEditor*)>& AOnOk)
{
    struct TRun {
        TORVOFontPropertyEditor* Dialog = New<TORVOFontPropertyEditor>(nullptr);
        ~TRun() { Free(Dialog); }
    } run;
    ALoad(run.Dialog);
    // AOnOk runs only after Ok, while the dialog and its controls still exist. On any other result
    // the caller's value is not written here.
    if (run.Dialog->ShowModal() != mrOk)
        return false;
    AOnOk(run.Dialog);
    return true;
}

} // namespace

bool EditFontDialog(TFont* AFont)
{
    return RunFontDialog(
        [AFont](TORVOFontPropertyEditor* ADialog) { ADialog->Load(AFont, MakeGpColor(AFont->Color(), 255), false); },
        [AFont](TORVOFontPropertyEditor* ADialog) { ADialog->ApplyTo(AFont); });
}

bool EditAlphaColorDialog(TGpColor& AColor, bool AAllowEditAlpha)
{
    return RunFontDialog([&](TORVOFontPropertyEditor* ADialog) { ADialog->Load(nullptr, AColor, AAllowEditAlpha); },
                         [&](TORVOFontPropertyEditor* ADialog) { AColor = ADialog->Color(); });
}

bool EditColorDialog(TColor& AColor)
{
    TGpColor color = MakeGpColor(AColor, 255);
    if (!EditAlphaColorDialog(color, false))
        return false;
    // Reached only after Ok; a cancelled dialog leaves AColor as it was.
    AColor = RGBToColorOrNone(color);
    return true;
}

// --- Inspector rows ------------------------------------------------------------------------------

bool TORVOSECustomColorPropertyInfo::DrawValue(TCanvas* ACanvas, const TRect& R)
{
    const HDC dc = ACanvas->Handle();
    const TRect cell{R.Left, R.Top, R.Right, R.Bottom - 1};
    const TRect area = RectInflate(TRect{cell.Left, cell.Top, cell.Left + cell.Height(), cell.Bottom}, -2, -2);
    const TGpColor shadow = SwatchShadowColor();
    if (shadow != 0) {
        // The two swatches overlap, each 3 pixels smaller than the square. In the example the
        // shadow fills (5, 5) to (18, 18) and the main colour (2, 2) to (15, 15); the shadow is
        // drawn first so that the main colour lies on top.
        DrawFramedSwatch(dc, {area.Left + 3, area.Top + 3, area.Right, area.Bottom}, shadow);
        DrawFramedSwatch(dc, {area.Left, area.Top, area.Right - 3, area.Bottom - 3}, SwatchColor());
    } else
        DrawFramedSwatch(dc, area, SwatchColor());
    TRect text{area.Right + 4, cell.Top, cell.Right, cell.Bottom};
    SetBkMode(dc, TRANSPARENT);
    WideDrawText(dc, SwatchText(), text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    return true;
}

TORVOSEColorPropertyInfo::TORVOSEColorPropertyInfo(const TPropInfo* APropInfo, TObject* AInstance,
                                                   const UnicodeString& APrefix)
    : TORVOSECustomColorPropertyInfo(APropInfo, AInstance, APrefix),
      FIsGpColor(SameText(APropInfo->PropType->Name, u"TGpColor"))
{
}

bool TORVOSEColorPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    const TTypeInfo* type = APropInfo->PropType;
    // Both colour types are plain integers to the type information, so only the declared type name
    // sets them apart from other numbers.
    return type->Kind == tkInteger && (SameText(type->Name, u"TColor") || SameText(type->Name, u"TGpColor"));
}

TGpColor TORVOSEColorPropertyInfo::AlphaColor() const
{
    // Narrowed to 32 unsigned bits, so an ARGB value with a high alpha does not turn negative.
    const auto value = Cardinal(GetOrdProp(Instance(), PropInfo()));
    return FIsGpColor ? value : MakeGpColor(TColor(value), 255);
}

bool TORVOSEColorPropertyInfo::Execute()
{
    TGpColor color = AlphaColor();
    if (!EditAlphaColorDialog(color, FIsGpColor))
        return false;
    // Converts back to the form the property stores: ARGB as it is, or a platform colour without
    // alpha. After a cancel the property is not written.
    SetOrdProp(Instance(), PropInfo(), FIsGpColor ? Int64(color) : Int64(RGBToColorOrNone(color)));
    return true;
}

bool TORVOSEFontPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    // Tests the object the property holds now, so a null property is not supported. This check is
    // what lets Font() use a static_cast.
    return APropInfo->PropType->Kind == tkClass && dynamic_cast<TFont*>(GetObjectProp(AInstance, APropInfo));
}

TFont* TORVOSEFontPropertyInfo::Font() const { return static_cast<TFont*>(GetObjectProp(Instance(), PropInfo())); }

TGpColor TORVOSEFontPropertyInfo::SwatchColor() { return MakeGpColor(Font()->Color(), 255); }

TGpColor TORVOSEFontPropertyInfo::SwatchShadowColor()
{
    auto* skinFont = dynamic_cast<TPYXFont*>(Font());
    // A plain font gives 0 and so does a skin font whose shadow is clNone; DrawValue then paints a
    // single swatch.
    return skinFont ? MakeGpColor(skinFont->ShadowColor(), 255) : 0;
}

// The dialog changes the property's own font object, so nothing is assigned back to the property.
bool TORVOSEFontPropertyInfo::Execute() { return EditFontDialog(Font()); }

namespace {

// The two rows never compete for a property: one accepts only class properties, the other only
// integers.
void InitializeFontEditor()
{
    TORVOSEPropertyInfoManager* registry = PropertyInfoRegistry();
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEFontPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEColorPropertyInfo>());
}

} // namespace

const TUnit ORVOSEFontEditorUnit{"ORVOSE.FontEditor", InitializeFontEditor, nullptr};

} // namespace v3
