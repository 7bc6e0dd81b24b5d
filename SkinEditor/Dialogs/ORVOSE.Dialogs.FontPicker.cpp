/*
 * Shows the font dialog and carries the user's edits into an adapter that stands between the
 * controls and the font. Execute gets the adapter, LoadValue fills the controls from it, the edit
 * handlers write single values into it, and Apply collects the group check boxes and the resource
 * ID before saving to the font. FLoading is a counter that mutes the edit handlers while code sets
 * the controls, so loading does not count as an edit. The form owns the adapter once LoadValue has
 * taken it.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.h"

#include <algorithm>

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOFontPickerForm)

namespace {
constexpr const char16_t* FontPickerSizes[] = {u"4",  u"5",  u"6",  u"7",  u"8",  u"9",  u"10", u"11", u"12", u"13",
                                               u"14", u"16", u"18", u"20", u"24", u"32", u"36", u"48", u"60", u"72"};
// The positions must follow the values of TFontQuality: LoadControls uses the quality as an item
// index and QualitySelect casts the index back.
constexpr const char16_t* FontPickerQualities[] = {u"fqDefault",     u"fqDraft ",    u"fqProof",
                                                   u"fqNonAntialiased", u"fqAntialiased", u"fqClearType",
                                                   u"fqClearTypeNatural"};
// The direction buttons row by row.
constexpr TNUXMarginZone FontPickerDirections[] = {mzLeftTop, mzTop,        mzRightTop, mzLeft,       mzClient,
                                                   mzRight,   mzLeftBottom, mzBottom,   mzRightBottom};
constexpr Integer FontPickerFaceNameLimit = 32;

// Forces the alpha byte to 255, so 0x40FF0000 becomes 0xFFFF0000.
TAlphaColor FontPickerOpaque(TAlphaColor AColor) { return AColor | 0xFF000000; }
} // namespace

TORVOFontPickerForm::TORVOFontPickerForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOFontPickerForm", u"Font Property", 520, 420);
    // Must come before PopulateFonts, which adds its rows to the list created here.
    CreateControls();
    PopulateFonts();
}

// Frees the adapter that LoadValue took over, whether the dialog was confirmed or cancelled.
TORVOFontPickerForm::~TORVOFontPickerForm() { Free(FValue); }

void TORVOFontPickerForm::CreateControls()
{
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    // Creates one captioned group and gives it the common check box handler.
    auto group = [&](TNUXGroupBox*& ABox, const char16_t* ACaption, Integer X, Integer Y, Integer W, Integer H) {
        ABox = New<TNUXGroupBox>(this);
        ABox->SetCaption(ACaption);
        ORVOSEPlaceControl(ABox, client, X, Y, W, H);
        ABox->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOFontPickerForm::GroupChanged));
    };
    group(lbFontName, u"Font", 8, 8, 240, 300);
    // Replaces the common handler set by group(), because checking this group also has to bring
    // back the focused row of the list.
    lbFontName->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOFontPickerForm::FontNameGroupChanged));
    lvFontList = New<TNUXTreeList>(this);
    ORVOSEPlaceControl(lvFontList, lbFontName, 8, 24, 224, 268);
    lvFontList->OptionsView()->Columns()->SetVisible(false);
    lvFontList->OptionsView()->Columns()->SetAutoWidth(true);
    lvFontList->Columns()->Add(u"Name");
    lvFontList->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOFontPickerForm::FontFocused));
    lvFontList->SetOnCustomDrawNodeCell(
        TNUXTreeListCustomDrawNodeCellEvent(this, &TORVOFontPickerForm::FontDrawCell));

    group(lbFontStyles, u"Style", 256, 8, 124, 124);
    const std::pair<TNUXCheckBox**, const char16_t*> styles[] = {
        {&cbBold, u"Bold"}, {&cbItalic, u"Italic"}, {&cbUnderline, u"Underline"}, {&cbStrikeOut, u"Strike out"}};
    // The boxes stand 24 apart, at 24, 48, 72 and 96.
    Integer y = 24;
    for (const auto& [box, caption] : styles) {
        *box = New<TNUXCheckBox>(this);
        (*box)->SetCaption(caption);
        ORVOSEPlaceControl(*box, lbFontStyles, 8, y, 108, 20);
        (*box)->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::StyleClick));
        y += 24;
    }
    group(lbFontSize, u"Size", 388, 8, 124, 56);
    cbFontSize = New<TNUXComboBox>(this);
    cbFontSize->SetMode(cbmEdit);
    for (const char16_t* size : FontPickerSizes)
        cbFontSize->Items()->Add(size);
    ORVOSEPlaceControl(cbFontSize, lbFontSize, 8, 24, 108, 22);
    cbFontSize->SetOnChange(TNotifyEvent(this, &TORVOFontPickerForm::SizeChange));
    group(lbQuality, u"Quality", 388, 72, 124, 60);
    cbbQuality = New<TNUXComboBox>(this);
    cbbQuality->SetMode(cbmList);
    for (const char16_t* quality : FontPickerQualities)
        cbbQuality->Items()->Add(quality);
    ORVOSEPlaceControl(cbbQuality, lbQuality, 8, 24, 108, 22);
    cbbQuality->SetOnSelect(TNotifyEvent(this, &TORVOFontPickerForm::QualitySelect));
    group(lbColor, u"Color", 256, 140, 124, 56);
    pbColor = New<TNUXPanel>(this);
    ORVOSEPlaceControl(pbColor, lbColor, 8, 24, 108, 22);
    pbColor->SetOnPaint(TNotifyEvent(this, &TORVOFontPickerForm::ColorPaint));
    pbColor->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::ColorClick));

    group(gbShadow, u"Shadow", 256, 204, 256, 104);
    pbShadowColor = New<TNUXPanel>(this);
    ORVOSEPlaceControl(pbShadowColor, gbShadow, 8, 24, 80, 22);
    pbShadowColor->SetOnPaint(TNotifyEvent(this, &TORVOFontPickerForm::ShadowColorPaint));
    pbShadowColor->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::ShadowColorClick));
    // The shadow spins share ShadowChange with the direction buttons, so a change in any of them
    // stores the whole shadow.
    auto spin = [&](TNUXSpinEdit*& AEdit, Integer Y, Integer AMin, Integer AMax) {
        AEdit = New<TNUXSpinEdit>(this);
        AEdit->OptionsValue()->SetMinValue(AMin);
        AEdit->OptionsValue()->SetMaxValue(AMax);
        ORVOSEPlaceControl(AEdit, gbShadow, 8, Y, 80, 22);
        AEdit->SetOnChange(TNotifyEvent(this, &TORVOFontPickerForm::ShadowChange));
    };
    spin(seShadowSize, 50, 1, 3);
    spin(seBluring, 76, 0, 50);
    auto* directions = New<TNUXPanel>(this);
    ORVOSEPlaceControl(directions, gbShadow, 120, 22, 72, 72);
    directions->SetBorders({});
    // A three by three grid filled row by row: i = 5 gives column 2 and row 1, so the button sits
    // at 48, 24. Its tag holds FontPickerDirections[5], mzRight, and the tag is what LoadControls
    // and ShadowChange go by, not the position.
    for (Integer i = 0; i < 9; ++i) {
        SD[i] = New<TNUXRadioBox>(this);
        SD[i]->SetName(u"SD" + IntToStr(i + 1));
        SD[i]->SetCaption(UnicodeString());
        SD[i]->SetTag(FontPickerDirections[i]);
        ORVOSEPlaceControl(SD[i], directions, (i % 3) * 24, (i / 3) * 24, 20, 20);
        SD[i]->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::ShadowChange));
    }

    group(gbResources, u"Resource", 8, 314, 240, 56);
    cbResources = New<TNUXComboBox>(this);
    cbResources->SetMode(cbmEdit);
    ORVOSEPlaceControl(cbResources, gbResources, 8, 24, 224, 22);
    cbResources->SetOnSelect(TNotifyEvent(this, &TORVOFontPickerForm::ResourcesSelect));
    cbResources->SetOnChange(TNotifyEvent(this, &TORVOFontPickerForm::ResourcesChange));
    cbResources->SetOnCustomDrawItem(TNUXComboBoxCustomDrawItemEvent(this, &TORVOFontPickerForm::ResourcesDrawItem));
    cbResources->Buttons()->Add(u"*")->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::ResourcesCreateClick));
    cbAllowColoration = New<TNUXCheckBox>(this);
    cbAllowColoration->SetCaption(u"Allow coloration");
    // The grayed state is needed for a font that allows coloration in a skin whose manifest does
    // not; see LoadControls.
    cbAllowColoration->SetAllowGrayed(true);
    ORVOSEPlaceControl(cbAllowColoration, client, 256, 318, 256, 20);
    cbAllowColoration->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::AllowColorationClick));

    bOk = ORVOSECreateDialogButton(this, client, u"Ok", 266, ClientHeight() - 33, mrOk);
    bOk->SetDefault(true);
    bCancel = ORVOSECreateDialogButton(this, client, u"Cancel", 350, ClientHeight() - 33, mrCancel);
    // With mrNone the button carries no closing result, unlike OK and Cancel.
    btnApply = ORVOSECreateDialogButton(this, client, u"Apply", 434, ClientHeight() - 33, mrNone);
    btnApply->SetOnClick(TNotifyEvent(this, &TORVOFontPickerForm::ApplyClick));
}

void TORVOFontPickerForm::Localize()
{
    TNUXLocalizableForm::Localize();
    // An empty message keeps the caption given in CreateControls.
    if (const UnicodeString text = ReadLocalizedMessage(38); !text.empty())
        cbAllowColoration->SetCaption(text);
}

void TORVOFontPickerForm::PopulateFonts()
{
    // Installed fonts with names longer than FontPickerFaceNameLimit are left out. The skin's own
    // fonts are added by display name without that limit, and without a running manager the list
    // holds installed fonts only.
    std::vector<UnicodeString> names;
    TStrings* installed = Screen->Fonts();
    for (Integer i = 0; i < installed->Count(); ++i)
        if (installed->Strings(i).size() <= size_t(FontPickerFaceNameLimit))
            names.push_back(installed->Strings(i));
    if (TPYXManager* manager = ORVOSESkinManager())
        for (TPYXSkinFont* font : *manager->SkinFonts())
            names.push_back(font->DisplayName());
    std::sort(names.begin(), names.end(), [](const UnicodeString& A, const UnicodeString& B) {
        return CompareText(A, B) < 0;
    });
    // std::unique drops only equal neighbours, so it depends on the sort before it. The sort
    // ignores case, but this comparison is the string's own equality.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    lvFontList->BeginUpdate();
    for (const UnicodeString& name : names)
        lvFontList->RootNode()->AddChild({name});
    lvFontList->EndUpdate();
}

// --- Loading -------------------------------------------------------------------------------

bool TORVOFontPickerForm::Execute(TNUXResourceFont* AFont)
{
    // Comes first, so an unsupported or null font throws before a window is created.
    TORVOFontPickerValueAdapter* value = TORVOFontPickerValueAdapters::Get(AFont);
    TORVOFontPickerForm* dialog = nullptr;
    try {
        dialog = New<TORVOFontPickerForm>(nullptr);
    } catch (...) {
        // The form does not own the adapter until LoadValue runs, so a failing constructor would
        // leak it without this.
        Free(value);
        throw;
    }
    TPYXObjectPtr<TORVOFontPickerForm> guard(dialog);
    dialog->LoadValue(value);
    if (dialog->ShowModal() != mrOk)
        return false;
    // OK writes the values here, after the modal loop and while the guard still keeps the form and
    // its adapter alive.
    dialog->Apply();
    return true;
}

void TORVOFontPickerForm::LoadValue(TORVOFontPickerValueAdapter* AValue)
{
    // Takes ownership of AValue and frees the adapter held before. Passing the current adapter
    // again only reloads the controls, as freeing it would leave AValue dangling.
    if (FValue != AValue) {
        Free(FValue);
        FValue = AValue;
    }
    // Needs FValue in place, because its resource class decides which resources are listed.
    PopulateResources();
    LoadControls();
    cbResources->SetText(FValue->FResourceID);
    const TPYXFontAssignedValues assigned = FValue->FAssignedValues;
    const std::pair<TNUXGroupBox*, TPYXFontAssignedValue> groups[] = {
        {lbFontName, afavName},   {lbColor, afavColor}, {lbFontSize, afavSize},
        {lbQuality, afavQuality}, {lbFontStyles, afavStyle}, {gbShadow, afavShadow}};
    // Setting the check boxes can fire their change handlers, which must not mark the value as
    // modified.
    ++FLoading;
    for (const auto& [box, flag] : groups) {
        box->SetCheckBoxMode(FValue->IsAssignedValuesSupported() ? msgcbToggleEnableState : msgcbNone);
        box->SetCheckBoxState(assigned.Contains(flag));
    }
    --FLoading;
    // Cleared after the controls are filled, so that a freshly loaded value starts without pending
    // changes.
    FIsModified = false;
    UpdateButtons();
}

void TORVOFontPickerForm::PopulateResources()
{
    // The text is put back after the list is refilled, so a typed or linked ID survives the
    // refresh.
    const UnicodeString text = cbResources->Text();
    TORVOSEResourcesEditor::Populate(cbResources->Items(), FValue->ResourceClass());
    cbResources->SetText(text);
}

void TORVOFontPickerForm::LoadControls()
{
    // Counted rather than set to true, so the mute can be nested and ends with the outermost
    // block.
    ++FLoading;
    SelectFontName();
    // Unchecked means the font itself refuses coloration. When the font allows it, the box is
    // checked if the manifest allows it too or there is no manifest, and grayed if the manifest
    // forbids it.
    if (!FValue->FAllowColoration)
        cbAllowColoration->SetState(cbUnchecked);
    else {
        TPYXSkinManifest* manifest = ORVOSESkinRuntime() ? ORVOSESkinRuntime()->SkinManifest() : nullptr;
        cbAllowColoration->SetState(!manifest || manifest->AllowColoration() ? cbChecked : cbGrayed);
    }
    // The numbers are the adapter's style bits: FStyle = 5 checks Bold and Underline.
    const std::pair<TNUXCheckBox*, Integer> styles[] = {{cbBold, 1}, {cbItalic, 2}, {cbUnderline, 4}, {cbStrikeOut, 8}};
    for (const auto& [box, bit] : styles)
        box->SetChecked((FValue->FStyle & bit) != 0);
    // FSize is normally negative, so -10 is shown as 10.
    cbFontSize->SetText(IntToStr(std::abs(FValue->FSize)));
    cbbQuality->SetItemIndex(FValue->FQuality);
    gbShadow->SetVisible(FValue->IsShadowSupported());
    seShadowSize->SetValue(FValue->FShadow->Size());
    seBluring->SetValue(FValue->FShadow->Blur());
    for (TNUXRadioBox* button : SD)
        if (button->Tag() == FValue->FShadow->Direction())
            button->SetChecked(true);
    cbAllowColoration->SetVisible(FValue->IsResourcesSupported());
    gbResources->SetVisible(FValue->IsResourcesSupported());
    pbColor->Invalidate();
    pbShadowColor->Invalidate();
    --FLoading;
}

void TORVOFontPickerForm::SelectFontName()
{
    TNUXTreeListNode* node = lvFontList->RootNode()->Find(FValue->FName, 0, false);
    // A face missing from the list gives no node and clears the focus. FValue->FName still keeps
    // the name, as FontFocused does nothing without a focused node.
    lvFontList->SetFocusedNode(node);
    if (node)
        lvFontList->MakeTop(node);
}

// --- Apply and resources ---------------------------------------------------------------------

TPYXFontAssignedValues TORVOFontPickerForm::GroupValues() const
{
    // The reverse of the loop in LoadValue, so both tables must pair the same groups and flags.
    // The states count even when the check boxes are not shown, since LoadValue sets them in
    // either mode.
    TPYXFontAssignedValues values;
    const std::pair<TNUXGroupBox*, TPYXFontAssignedValue> groups[] = {
        {lbFontName, afavName},   {lbColor, afavColor}, {lbFontSize, afavSize},
        {lbQuality, afavQuality}, {lbFontStyles, afavStyle}, {gbShadow, afavShadow}};
    for (const auto& [box, flag] : groups)
        if (box->CheckBoxState())
            values.Include(flag);
    return values;
}

void TORVOFontPickerForm::Apply()
{
    // The assigned set and the ID are read from the controls at this point. The other values are
    // already in FValue, put there by the edit handlers.
    FValue->FAssignedValues = GroupValues();
    FValue->FResourceID = cbResources->Text();
    FValue->Apply();
    FIsModified = false;
    UpdateButtons();
}

void TORVOFontPickerForm::LinkResource(TNUXResourceFont* AResource)
{
    // A temporary adapter reads the resource and is freed on return. Assign leaves the font's own
    // source, resource ID and coloration flag as they were.
    std::unique_ptr<TORVOFontPickerValueAdapter, TPYXFreeObject> linked(TORVOFontPickerValueAdapters::Get(AResource));
    FValue->Assign(linked.get());
    LoadControls();
    // Unchecking all six groups makes GroupValues return an empty set. The next Apply then resets
    // the font and writes the ID and the coloration flag but none of the six values, while the
    // controls go on showing those of the resource.
    ++FLoading;
    for (TNUXGroupBox* box : {lbFontName, lbColor, lbFontSize, lbQuality, lbFontStyles, gbShadow})
        box->SetCheckBoxState(false);
    --FLoading;
    // Has to follow the decrement above, because SetModified returns at once while FLoading is not
    // zero.
    SetModified();
}

bool TORVOFontPickerForm::CreateResource()
{
    TNUXResource* created = nullptr;
    if (!TORVOSEResourceManagerForm::ExecuteCreateNewResourceDialogEx(this, FValue->ResourceClass(), created))
        return false;
    // The set is refreshed first, so the new resource receives the values whose groups are checked
    // now. ApplyTo throws if the resource is not of exactly the source font's class.
    FValue->FAssignedValues = GroupValues();
    FValue->ApplyTo(static_cast<TNUXResourceFont*>(created));
    // The list must be refilled before the selection, or the new resource would have no index in
    // it.
    PopulateResources();
    cbResources->SetItemIndexWithNotify(cbResources->IndexOfObject(created), true);
    return true;
}

Integer TORVOFontPickerForm::ParseSize(const UnicodeString& AText)
{
    Integer value = 0;
    // Returns the size in the adapter's negative form: " 12 " gives -12, while empty text or "abc"
    // gives -1.
    return TryStrToInt(Trim(AText), value) ? -value : -1;
}

void TORVOFontPickerForm::SetModified()
{
    // Callers may rely on this check, but a handler that writes to FValue has to test FLoading
    // itself before it does so.
    if (FLoading)
        return;
    FIsModified = true;
    UpdateButtons();
    pbColor->Invalidate();
    pbShadowColor->Invalidate();
}

void TORVOFontPickerForm::UpdateButtons()
{
    btnApply->SetEnabled(FIsModified);
    // The button can be used only while no resource ID is entered.
    cbResources->Buttons()->GetItem(0)->SetEnabled(cbResources->Text().empty());
}

// --- Edits ---------------------------------------------------------------------------------

void TORVOFontPickerForm::FontFocused(TObject*)
{
    // Besides loading, this covers a cleared focus, where there is no caption to take.
    if (FLoading || !lvFontList->FocusedNode())
        return;
    FValue->FName = lvFontList->FocusedNode()->Caption();
    SetModified();
}

void TORVOFontPickerForm::FontNameGroupChanged(TObject*)
{
    // Checking the group focuses the row of the stored name again. The handlers are muted
    // meanwhile, so FontFocused does not store the name a second time. Unchecking leaves the row
    // alone, but both count as a change.
    if (lbFontName->CheckBoxState()) {
        ++FLoading;
        SelectFontName();
        --FLoading;
    }
    SetModified();
}

void TORVOFontPickerForm::StyleClick(TObject*)
{
    if (FLoading)
        return;
    // The mask is rebuilt from all four boxes rather than toggled, so it cannot drift from what
    // they show: Bold and Strike out give 1 | 8 = 9.
    FValue->FStyle = (cbBold->Checked() ? 1 : 0) | (cbItalic->Checked() ? 2 : 0) | (cbUnderline->Checked() ? 4 : 0) |
                     (cbStrikeOut->Checked() ? 8 : 0);
    SetModified();
}

void TORVOFontPickerForm::SizeChange(TObject*)
{
    if (FLoading)
        return;
    // Runs while the user is still typing, so a half-typed or cleared size is held as -1 until the
    // text is a number again.
    FValue->FSize = ParseSize(cbFontSize->Text());
    SetModified();
}

void TORVOFontPickerForm::QualitySelect(TObject*)
{
    // Without a selected item the index is negative and would become a meaningless quality.
    if (FLoading || cbbQuality->ItemIndex() < 0)
        return;
    FValue->FQuality = TFontQuality(cbbQuality->ItemIndex());
    SetModified();
}

void TORVOFontPickerForm::ColorClick(TObject*)
{
    // The picker works on a copy, so cancelling, or confirming the same colour, leaves the adapter
    // and the modified flag alone.
    TAlphaColor color = FValue->FColor;
    if (TNUXColorPickerDialog::Execute(color, FValue->IsAlphaSupported(), Handle()) && color != FValue->FColor) {
        FValue->FColor = color;
        SetModified();
    }
}

void TORVOFontPickerForm::ShadowColorClick(TObject*)
{
    // Uses the full colour with alpha, so a change of transparency alone also counts as a change.
    TAlphaColor color = FValue->FShadow->AlphaColor();
    if (TNUXColorPickerDialog::Execute(color, FValue->IsAlphaSupported(), Handle()) &&
        color != FValue->FShadow->AlphaColor()) {
        FValue->FShadow->SetAlphaColor(color);
        SetModified();
    }
}

void TORVOFontPickerForm::ShadowChange(TObject*)
{
    if (FLoading)
        return;
    // All the parts are written whichever control fired, which is why the handler must not run
    // while LoadControls has set only some of them.
    TNUXFontShadow* shadow = FValue->FShadow;
    shadow->SetSize(seShadowSize->Value().AsInteger());
    shadow->SetBlur(seBluring->Value().AsInteger());
    for (TNUXRadioBox* button : SD)
        if (button->Checked())
            shadow->SetDirection(TNUXMarginZone(button->Tag()));
    SetModified();
}

void TORVOFontPickerForm::AllowColorationClick(TObject*)
{
    if (FLoading)
        return;
    // Grayed counts as allowed, matching LoadControls, where it means that only the manifest
    // forbids coloration.
    FValue->FAllowColoration = cbAllowColoration->State() != cbUnchecked;
    SetModified();
}

void TORVOFontPickerForm::ResourcesSelect(TObject*)
{
    // An entry without a font object behind it, or no selection at all, links nothing.
    if (auto* resource = dynamic_cast<TNUXResourceFont*>(cbResources->SelectedObject()))
        LinkResource(resource);
}

// --- Painting --------------------------------------------------------------------------------

void TORVOFontPickerForm::ResourcesDrawItem(TObject*, TCanvas* ACanvas, const TRect& R, Integer AIndex,
                                            bool& AHandled)
{
    ORVOSEDrawResourceItem(ACanvas, R, cbResources->Items()->Strings(AIndex),
                           dynamic_cast<TNUXResource*>(cbResources->Items()->Objects(AIndex)));
    AHandled = true;
}

void TORVOFontPickerForm::ColorPaint(TObject*)
{
    TCanvas* canvas = pbColor->Canvas();
    // Black stands in until LoadValue has supplied an adapter. The alpha is dropped, so a
    // half-transparent colour is painted as a solid one.
    canvas->Brush()->SetColor(FValue ? AlphaColorToColor(FontPickerOpaque(FValue->FColor)) : clBlack);
    canvas->FillRect(pbColor->ClientRect());
}

void TORVOFontPickerForm::ShadowColorPaint(TObject*)
{
    TCanvas* canvas = pbShadowColor->Canvas();
    canvas->Brush()->SetColor(FValue ? FValue->FShadow->Color() : clBlack);
    canvas->FillRect(pbShadowColor->ClientRect());
}

void TORVOFontPickerForm::FontDrawCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                       TNUXTreeListColumn*, bool& AHandled)
{
    // Each face shows itself.
    const UnicodeString name = ANode->Caption();
    ACanvas->Font()->SetName(name);
    // Leaves a margin of 2 on the left and right and keeps the full height for the vertical
    // centring.
    RECT r = ToRECT(RectInflate(R, -2, 0));
    // Keeps the cell's background visible behind the letters.
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawText(ACanvas->Handle(), name.c_str(), Integer(name.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    AHandled = true;
}
