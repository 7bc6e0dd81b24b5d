/*
 * Builds the modal font and colour dialog and hooks it to the property editor registry. The label
 * showing the preview text owns the working font: LoadFont copies the caller's font into it, the
 * control handlers change that copy, and EditFont copies it back only after Ok, so Cancel leaves
 * the caller's font as it was. FLoading is raised while LoadFont fills the controls, so that
 * handlers checking it don't write half-loaded state into the copy. EditFontProperty and
 * EditColorProperty wrap this for one property each and call Apply only when the edit was
 * confirmed.
 */
#include "version2/SkinEditor/ORVOSEFontEditor.h"

#include <algorithm>
#include <set>

#include "platform/gfx/FontEngine.h"
#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoColorCtrls.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/ORVOUtils.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOFontPropertyEditor)

namespace {

// The combo box is filled in this order, so a position in this array is also the item index: u"10"
// is index 2 and u"16" is index 7. LoadFont relies on that when it turns a found pointer into an
// index.
constexpr const char16_t* FontSizes[] = {u"8",  u"9",  u"10", u"11", u"12", u"13", u"14",
                                         u"16", u"18", u"20", u"24", u"32", u"36"};
constexpr size_t MaxFaceName = 32;

} // namespace

// The set both sorts and removes duplicates. Names are cut before they go in, so two families that
// share their first 32 characters become one entry. Comparison is by character code, so names
// differing only in case stay separate.
std::vector<UnicodeString> FontFaceNames()
{
    std::set<UnicodeString> names;
    auto add = [&](const UnicodeString& AName) { names.insert(AName.substr(0, MaxFaceName)); };
    TStrings* installed = Screen->Fonts();
    for (Integer i = 0; i < installed->Count(); ++i)
        add(installed->Strings(i));
    for (const std::string& name : detail::SubstitutedFamilies())
        add(Utf8ToWide(name));
    return {names.begin(), names.end()};
}

TORVOFontPropertyEditor::TORVOFontPropertyEditor(TComponent* AOwner) : TORVOSEDialogForm(AOwner, 0)
{
    SetName(u"ORVOFontPropertyEditor");
    SetCaption(u"Font Property");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(740);
    SetClientHeight(358);
    SetColor(EditorTheme()->GetColor(0));

    // Bounds are given as left, top, right and bottom, then turned into a width and height: {5, 5,
    // 302, 26} makes a control 297 wide and 21 high. The parent is set before the bounds, which
    // are relative to it.
    auto place = [](TControl* AControl, TWinControl* AParent, const char16_t* AName, TRect ABounds) {
        AControl->SetName(AName);
        AControl->SetParent(AParent);
        AControl->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    };
    FFontBox = New<TDrelvoGroupBox>(this);
    place(FFontBox, this, u"FontBox", {8, 8, 733, 322});
    FFontBox->SetCaption(u"");
    FFontPanel = New<TDrelvoPanel>(this);
    place(FFontPanel, FFontBox, u"FontPanel", {2, 2, 373, 312});

    FNameEdit = New<TDrelvoEdit>(this);
    place(FNameEdit, FFontPanel, u"edFontName", {5, 5, 302, 26});
    FNameEdit->SetText(u"");
    FNameEdit->SetColor(clWhite);
    FNameEdit->SetOnChange(TNotifyEvent(this, &TORVOFontPropertyEditor::NameChanged));

    FSizeBox = New<TDrelvoComboBox>(this);
    place(FSizeBox, FFontPanel, u"cbFontSize", {306, 5, 366, 26});
    FSizeBox->SetStyle(mscbsDropDownList);
    for (const char16_t* size : FontSizes)
        FSizeBox->Items()->Add(size);
    FSizeBox->OnSelect = TNotifyEvent(this, &TORVOFontPropertyEditor::SizeSelected);

    FFaceList = New<TORVOVirtualListView>(this);
    place(FFaceList, FFontPanel, u"lvFontList", {5, 29, 366, 211});
    FFaceList->ColumnOptions()->SetHideColumn(true);
    FFaceList->ViewStyle()->Cells = vlcHoriz;
    FFaceList->Columns()->Add()->SetWidth(150);
    FFaceList->SetShowHint(true);
    FFaceList->SetDoubleBuffered(true);
    FFaceList->OnSelectItem = TORVOOnSelectItem(this, &TORVOFontPropertyEditor::FaceSelected);
    FFaceList->OnDrawLine = TORVOOnDrawItem(this, &TORVOFontPropertyEditor::DrawFace);

    FPreview = New<TDrelvoLabel>(this);
    place(FPreview, FFontPanel, u"lbPreview", {5, 214, 250, 306});
    FPreview->SetAlignment(taCenter);
    FPreview->SetBevel(mbs3D);
    FPreview->SetCaption(u"Text Preview");

    auto* styles = New<TDrelvoGroupBox>(this);
    place(styles, FFontPanel, u"gbFontSettings", {255, 214, 366, 306});
    styles->SetCaption(u"");
    // Each box shows its caption in the style it switches, and all four share StyleClicked, which
    // reads every box again instead of asking which one was clicked.
    auto styleBox = [&](const char16_t* AName, const char16_t* ACaption, Integer ATop, TFontStyle AStyle) {
        auto* box = New<TDrelvoCheckBox>(this);
        place(box, styles, AName, {8, ATop, 108, ATop + 17});
        box->SetCaption(ACaption);
        box->Font()->SetStyle({AStyle});
        box->SetOnClick(TNotifyEvent(this, &TORVOFontPropertyEditor::StyleClicked));
        return box;
    };
    FBold = styleBox(u"cbBold", u"Bold", 8, fsBold);
    FItalic = styleBox(u"cbItalic", u"Italic", 28, fsItalic);
    FUnderline = styleBox(u"cbUnderline", u"Underline", 48, fsUnderline);
    FStrikeOut = styleBox(u"cbStrikeOut", u"StrikeOut", 68, fsStrikeOut);

    FColorEditor = New<TDrelvoColorEditor>(this);
    place(FColorEditor, FFontBox, u"ceEditor", {372, 7, 718, 307});
    FColorEditor->OnChanged = TNotifyEvent(this, &TORVOFontPropertyEditor::ColorChanged);

    // The modal result closes the dialog without a click handler; EditFont compares it with mrOk.
    auto button = [&](const char16_t* AName, const char16_t* ACaption, Integer ALeft, TModalResult AResult) {
        auto* b = New<TDrelvoButton>(this);
        place(b, this, AName, {ALeft, 328, ALeft + 121, 353});
        b->SetCaption(ACaption);
        b->SetCursor(crHandPoint);
        b->SetModalResult(AResult);
        return b;
    };
    FOkButton = button(u"bOk", u"Ok", 254, mrOk);
    FCancelButton = button(u"bCancel", u"Cancel", 382, mrCancel);

    FillFontList();
}

// Sorting comes after all names are added and moves items, so an item index means something only
// from here on. LoadFont must therefore run after the constructor.
void TORVOFontPropertyEditor::FillFontList()
{
    FFaceList->BeginUpdate();
    for (const UnicodeString& name : FontFaceNames())
        FFaceList->AddItem()->AddText(name);
    FFaceList->EndUpdate();
    FFaceList->Sort(0, true);
}

// The preview label's own font is the working copy, so each change to it is also what the preview
// is drawn with.
TFont* TORVOFontPropertyEditor::EditedFont() const
{
    return FPreview->Font();
}

// Strike-out is the default branch, so any value other than the first three also ends up at that
// box.
TDrelvoCheckBox* TORVOFontPropertyEditor::StyleBox(TFontStyle AStyle) const
{
    switch (AStyle) {
    case fsBold: return FBold;
    case fsItalic: return FItalic;
    case fsUnderline: return FUnderline;
    default: return FStrikeOut;
    }
}

Integer TORVOFontPropertyEditor::FindFontItem(const UnicodeString& AText) const
{
    for (Integer i = 0; i < FFaceList->ItemCount(); ++i)
        if (WideStartsText(FFaceList->GetItem(i)->GetText(0), AText))
            return i;
    return -1;
}

// Expects a non-null font and only reads it. A face missing from the list clears the selection but
// keeps its name in the edit, so the name is still shown.
void TORVOFontPropertyEditor::LoadFont(TFont* AFont)
{
    FLoading = true;
    FColorEditor->SetColorValue(AFont->Color());
    EditedFont()->Assign(AFont);
    const Integer face = FindFontItem(AFont->Name());
    FFaceList->SetItemIndex(face);
    FNameEdit->SetText(face >= 0 ? FFaceList->GetItem(face)->GetText(0) : AFont->Name());
    for (TFontStyle style : {fsBold, fsItalic, fsStrikeOut, fsUnderline})
        StyleBox(style)->SetChecked(AFont->Style().Contains(style));
    // SizeSelected stores a positive height, and a font's size has the opposite sign to its
    // height, so such a font reports a negative size. The absolute value lets -12 match u"12". A
    // size outside the list, such as 15, leaves the box without a selection while the working font
    // keeps it.
    const UnicodeString size = IntToStr(std::abs(AFont->Size()));
    const auto* known = std::find(std::begin(FontSizes), std::end(FontSizes), size);
    FSizeBox->SetItemIndex(known == std::end(FontSizes) ? -1 : Integer(known - std::begin(FontSizes)));
    FLoading = false;
}

// With the panel 371 wide, d is 366: the colour editor moves from 372 to 6 and the client width
// goes from 740 to 374. The buttons move by half, 183, to stay centred. The shifts are relative to
// the current positions, so call this once per dialog.
void TORVOFontPropertyEditor::SetColorOnly()
{
    FFontPanel->SetVisible(false);
    const Integer d = FFontPanel->Width() - 5;
    for (TControl* button : {static_cast<TControl*>(FOkButton), static_cast<TControl*>(FCancelButton)})
        button->SetLeft(button->Left() - d / 2);
    FColorEditor->SetLeft(FColorEditor->Left() - d);
    FFontBox->SetWidth(FFontBox->Width() - d);
    SetClientWidth(ClientWidth() - d);
}

void TORVOFontPropertyEditor::FaceSelected(TObject*, TORVOVirtualLVItem* AItem)
{
    if (FLoading || !AItem)
        return;
    EditedFont()->SetName(AItem->GetText(0));
    // While the user types, the edit has the focus and keeps the typed text; otherwise a match
    // found by NameChanged would replace it in mid-word.
    if (!FNameEdit->Focused())
        FNameEdit->SetText(AItem->GetText(0));
}

void TORVOFontPropertyEditor::NameChanged(TObject*)
{
    // Text that matches no face leaves the selection and the working font alone.
    if (const Integer found = FindFontItem(FNameEdit->Text()); found >= 0)
        FFaceList->SetItemIndex(found);
}

void TORVOFontPropertyEditor::SizeSelected(TObject*)
{
    if (!FSizeBox->HasSelection())
        return;
    // Setting a size gives a negative height, which means character height without internal
    // leading; at 96 dots per inch size 12 becomes -16, then 16 after the next step. The size must
    // be set first, since it overwrites the height.
    EditedFont()->SetSize(StrToInt(FSizeBox->Items()->Strings(FSizeBox->ItemIndex())));
    // Stored as a positive pixel height.
    EditedFont()->SetHeight(std::abs(EditedFont()->Height()));
}

void TORVOFontPropertyEditor::StyleClicked(TObject*)
{
    if (FLoading)
        return;
    TFontStyles style;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (StyleBox(s)->Checked())
            style.Include(s);
    EditedFont()->SetStyle(style);
}

void TORVOFontPropertyEditor::ColorChanged(TObject*)
{
    if (!FLoading)
        EditedFont()->SetColor(FColorEditor->ColorValue());
}

// A null item gets only the row background. The canvas font starts from the list's font, so just
// the face differs between rows, and the clear brush keeps the text from painting over the row
// colour.
void TORVOFontPropertyEditor::DrawFace(TCanvas* ACanvas, TRect& R, Integer ARow, TORVOVirtualLVItem* AItem)
{
    FillRectWithColor(ACanvas->Handle(), R, FFaceList->GetItemColor(ARow));
    if (AItem) {
        ACanvas->Font()->Assign(FFaceList->Font());
        ACanvas->Font()->SetName(AItem->GetText(0));
        ACanvas->Brush()->SetStyle(bsClear);
        TRect text = R;
        text.Left += 4;
        WideDrawText(ACanvas->Handle(), AItem->GetText(0), text,
                     DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    // R is a reference, so the caller gets it back empty; the drawing above has to be finished
    // before this.
    R = {};
}

// The dialog has no owner, so it is freed here on both paths, including when loading or showing it
// throws.
bool EditFont(TFont* AFont, bool AColorOnly)
{
    auto* editor = New<TORVOFontPropertyEditor>(nullptr);
    bool confirmed = false;
    try {
        editor->LoadFont(AFont);
        if (AColorOnly)
            editor->SetColorOnly();
        confirmed = editor->ShowModal() == mrOk;
        if (confirmed)
            AFont->Assign(editor->EditedFont());
    } catch (...) {
        Free(editor);
        throw;
    }
    Free(editor);
    return confirmed;
}

bool EditFontProperty(TORVOSEProperty* AProperty)
{
    auto* font = dynamic_cast<TFont*>(AProperty->Object());
    // A property whose object is null or not a font returns false before a dialog is made, and
    // Apply is not reached.
    if (!font || !EditFont(font, false))
        return false;
    AProperty->Apply();
    return true;
}

bool EditColorProperty(TORVOSEProperty* AProperty)
{
    auto* holder = dynamic_cast<TORVOSEColorHolder*>(AProperty->Object());
    if (!holder)
        return false;
    // A temporary font carries the colour through the dialog. Only its colour is read back, so the
    // font settings hidden in colour-only mode have no effect on the holder.
    TFont font;
    font.SetColor(holder->Color);
    if (!EditFont(&font, true))
        return false;
    holder->Color = font.Color();
    AProperty->Apply();
    return true;
}

void RegisterFontPropertyEditors()
{
    PropertyEditors()->Register(pkFont, EditFontProperty);
    PropertyEditors()->Register(pkColor, EditColorProperty);
}

} // namespace v2
