/*
 * Runs the open and save file dialogs and a one-line text prompt. Each run of the file dialog
 * builds a short-lived wrapper, which copies the component's settings into a request and writes
 * the chosen files and filter back; the component then derives FileName from them. The prompt
 * functions share one helper that creates the input dialog, fills it, shows it and frees it. The
 * button captions are global strings read while an input dialog initializes, so a change reaches
 * only dialogs created later.
 */
#include "version3/Controls/NUX.Dialogs.h"

#include <vector>

#include "Common/Common.FileDialog.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/Bridge/Bridge.FileDialog.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXFileDialogCustomWrapper)
IMPLEMENT_CLASS(TNUXFileDialogVistaStyleWrapper)
IMPLEMENT_CLASS(TNUXFileDialog, [](TClassBuilder<TNUXFileDialog>& c) {
    using M = TNUXFileDialog;
    c.Property(u"Filter", &M::Filter, &M::SetFilter);
    // The defaults given here match the field initializers in the class and have to change
    // together with them.
    c.Property(u"FilterIndex", &M::FilterIndex, &M::SetFilterIndex).Default(0);
    c.Property(u"Options", &M::Options, &M::SetOptions)
        .Default(TNUXFileDialogOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
    c.Property(u"SaveDialogAutoExt", &M::SaveDialogAutoExt, &M::SetSaveDialogAutoExt).Default(false);
    c.Property(u"Title", &M::Title, &M::SetTitle);
})
IMPLEMENT_CLASS(TNUXDialogFrame)
IMPLEMENT_CLASS(TNUXInputQueryDialog)

UnicodeString NUXDialogCancelCaption = u"Cancel";
UnicodeString NUXDialogOKCaption = u"OK";
UnicodeString NUXBrowseFolderCaption = u"Browse Folder";
UnicodeString NUXBrowseFolderSubFoldersCaption = u"With SubFolders";

namespace {
void SetCaptions(const char16_t* ACancel, const char16_t* AOK, const char16_t* ABrowse, const char16_t* ASubFolders)
{
    NUXDialogCancelCaption = ACancel;
    NUXDialogOKCaption = AOK;
    NUXBrowseFolderCaption = ABrowse;
    NUXBrowseFolderSubFoldersCaption = ASubFolders;
}
} // namespace

// Start-up sets the English captions again, for a restart after a shutdown.
const TUnit NUXDialogsUnit{"v3.NUX.Dialogs", [] { SetCaptions(u"Cancel", u"OK", u"Browse Folder", u"With SubFolders"); },
                           [] { SetCaptions(u"", u"", u"", u""); }};

// With the filter "PNG|*.png|JPEG|*.jpg;*.jpeg" and index 2, the extension is ".jpg". "a.png"
// becomes "a.jpg" because "*.png" is listed, "a.jpeg" becomes "a.jpg" too, and "a.v2" becomes
// "a.v2.jpg" because ".v2" is not listed.
UnicodeString FileDialogAutoExt(const UnicodeString& AFilter, Integer AFilterIndex, const UnicodeString& AFileName)
{
    const std::vector<TFileDialogFilterRow> rows = FileDialogFilterRows(AFilter);
    // Index 0, the component's initial value, also ends here and leaves the name alone.
    if (AFilterIndex < 1 || AFilterIndex > Integer(rows.size()))
        return AFileName;
    const UnicodeString& masks = rows[size_t(AFilterIndex - 1)].Masks;
    // Without a semicolon find returns npos, and substr then takes the whole text.
    const UnicodeString mask = masks.substr(0, masks.find(u';'));
    const UnicodeString ext = mask.size() > 1 ? mask.substr(1) : UnicodeString();
    // Rejects what is left of "*" or "*." (nothing, or a lone dot), wildcards such as ".*", and
    // masks that do not have the dot as their second character.
    if (ext.size() < 2 || ext[0] != u'.' || ext.find_first_of(u"*?") != UnicodeString::npos)
        return AFileName;
    const UnicodeString present = WideExtractFileExt(AFileName);
    // The masks of all rows are searched, not just those of the chosen one. Otherwise switching
    // from PNG to JPEG would give "a.png.jpg".
    bool listed = false;
    if (!present.empty())
        for (const TFileDialogFilterRow& row : rows)
            for (const UnicodeString& m : SplitString(row.Masks, u";"))
                listed = listed || SameText(m, u"*" + present);
    if (listed)
        return AFileName.substr(0, AFileName.size() - present.size()) + ext;
    return AFileName + ext;
}

// --- Wrappers ------------------------------------------------------------------------------------

TNUXFileDialogCustomWrapper::TNUXFileDialogCustomWrapper(TNUXFileDialog* ADialog, HWND AOwner, bool ASaveDialog)
    : FDialog(ADialog), FOwner(AOwner ? AOwner : TNUXAppUtils::GetHandle()), FSaveDialog(ASaveDialog)
{
    // For an open dialog DefaultExt stays empty.
    if (!ASaveDialog)
        return;
    for (const TFileDialogFilterRow& row : FileDialogFilterRows(ADialog->Filter()))
        for (UnicodeString mask : SplitString(row.Masks, u";")) {
            // Only a leading "*." is cut off; a mask of another shape is added as it is.
            // "*.bmp;*.png" becomes "bmp;png", and masks that end up empty add no separator.
            if (mask.starts_with(u"*."))
                mask.erase(0, 2);
            if (mask.empty())
                continue;
            if (!FDefaultExt.empty())
                FDefaultExt += u';';
            FDefaultExt += mask;
        }
}

bool TNUXFileDialogVistaStyleWrapper::Execute()
{
    TFileDialogRequest request;
    request.Title = FDialog->Title();
    request.InitialDir = FDialog->InitialDir();
    request.FileName = FDialog->FileName();
    request.Filter = FDialog->Filter();
    request.FilterIndex = FDialog->FilterIndex();
    // An option's position in the enum is its bit: ofAllowMultiSelect, the fifth, gives 1 << 4 =
    // 16. Reordering the enum changes the bits sent, and an option added after ofForceShowHidden
    // is not sent until the loop's bound is moved.
    for (Integer i = 0; i <= Integer(ofForceShowHidden); ++i)
        if (FDialog->Options().Contains(TNUXFileDialogOption(i)))
            request.Options |= 1u << i;
    request.SaveDialog = FSaveDialog;
    request.DefaultExt = DefaultExt();
    request.Owner = FOwner;
    std::vector<UnicodeString> files;
    Integer filterIndex = FDialog->FilterIndex();
    // Works on a local copy of the index, so a cancelled dialog leaves the component's FilterIndex
    // unchanged.
    if (!ExecuteFileDialog(request, files, filterIndex))
        return false;
    // Only appends; TNUXFileDialog::Execute has emptied the list beforehand.
    for (const UnicodeString& file : files)
        FDialog->Files()->Add(file);
    FDialog->SetFilterIndex(filterIndex);
    return true;
}

// --- File dialog ---------------------------------------------------------------------------------

TNUXFileDialog::TNUXFileDialog(TComponent* AOwner) : TComponent(AOwner), FFiles(New<TNUXStringList>()) {}

TNUXFileDialog::~TNUXFileDialog() { Free(FFiles); }

void TNUXFileDialog::SetFileName(const UnicodeString& AValue)
{
    // To use both, set the file name first and InitialDir after it, since this call drops an
    // earlier folder.
    FFileName = AValue;
    FInitialDir.clear();
}

// The caller owns the wrapper and frees it.
TNUXFileDialogCustomWrapper* TNUXFileDialog::CreateWrapper(HWND AOwner, bool ASaveDialog)
{
    // Every system this generation runs on has the item-based dialog.
    return New<TNUXFileDialogVistaStyleWrapper>(this, AOwner, ASaveDialog);
}

bool TNUXFileDialog::Execute(bool ASaveDialog, HWND AOwner)
{
    // A file dialog can change the process's current directory, so it is saved here and put back
    // on both ways out, with ModalFinished matching ModalStarted.
    const UnicodeString currentDir = WideGetCurrentDir();
    Application->ModalStarted();
    TNUXFileDialogCustomWrapper* wrapper = nullptr;
    bool result = false;
    try {
        wrapper = CreateWrapper(AOwner, ASaveDialog);
        // Happens before the user has chosen, so after a cancel Files is empty although FileName
        // keeps its old value.
        FFiles->Clear();
        result = wrapper->Execute();
    } catch (...) {
        Free(wrapper);
        Application->ModalFinished();
        WideSetCurrentDir(currentDir);
        throw;
    }
    Free(wrapper);
    Application->ModalFinished();
    WideSetCurrentDir(currentDir);
    if (!result)
        return false;
    FFileName = FFiles->Count() > 0 ? FFiles->GetString(0) : UnicodeString();
    // FFilterIndex is already the one the dialog ended on, so the extension follows the user's
    // last filter choice. Only FileName is changed; Files keeps the path as the dialog returned
    // it.
    if (ASaveDialog && FSaveDialogAutoExt)
        FFileName = FileDialogAutoExt(FFilter, FFilterIndex, FFileName);
    return true;
}

// --- Dialog frame --------------------------------------------------------------------------------

void TNUXDialogFrame::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // When the owner is no control, or has no parent form, the inherited parent stays. The test
    // against this keeps the window from becoming its own parent.
    if (auto* control = dynamic_cast<TWinControl*>(Owner()))
        if (TCustomForm* form = GetParentForm(control); form && form != this)
            Params.WndParent = form->Handle();
}

void TNUXDialogFrame::CMDialogKey(TMessage& Message)
{
    // Everything but these three keys is masked off, so shift.Empty() below tests only them.
    const TShiftState shift = KeyboardStateToShiftState() & TShiftState{ssShift, ssAlt, ssCtrl};
    // Ctrl is deliberately left out of the test, which lets Ctrl+Enter through. Shift+Enter,
    // Alt+Enter and Esc with a modifier go to the inherited handling. A result of 1 marks the key
    // as handled.
    if (Message.WParam == VK_RETURN && !shift.Contains(ssShift) && !shift.Contains(ssAlt)) {
        SetModalResult(mrOk);
        Message.Result = 1;
    } else if (Message.WParam == VK_ESCAPE && shift.Empty()) {
        SetModalResult(mrCancel);
        Message.Result = 1;
    } else {
        TNUXForm::CMDialogKey(Message);
    }
}

// --- Input dialog --------------------------------------------------------------------------------

TNUXInputQueryDialog::TNUXInputQueryDialog(TComponent* AOwner) : TNUXDialogFrame(AOwner, 0) {}

void TNUXInputQueryDialog::Initialize()
{
    TNUXDialogFrame::Initialize();
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
    SetDoubleBuffered(true);
    SetClientWidth(335);
    SetClientHeight(90);
    // The rectangles hold left, top, right and bottom, not sizes: {74, 55, 170, 80} is a button 96
    // wide and 25 high.
    auto place = [this](TControl* AControl, const TRect& R) {
        AControl->SetParent(this);
        AControl->SetBoundsRect(R);
        AControl->SetAnchors({akLeft, akTop});
    };
    FEdit = New<TNUXEdit>(this);
    place(FEdit, {10, 25, 328, 45});
    FButtonOK = New<TNUXButton>(this);
    place(FButtonOK, {74, 55, 170, 80});
    FButtonOK->SetCaption(NUXDialogOKCaption);
    FButtonOK->SetModalResult(mrOk);
    FButtonCancel = New<TNUXButton>(this);
    place(FButtonCancel, {184, 55, 280, 80});
    FButtonCancel->SetCaption(NUXDialogCancelCaption);
    FButtonCancel->SetModalResult(mrCancel);
    FButtonCancel->SetCursor(crHandPoint);
    FPrompt = New<TNUXLabel>(this);
    place(FPrompt, {10, 10, 330, 23});
    SetActiveControl(FEdit);
}

namespace {

// AValue is written only on OK, and the text is read before the dialog is freed. An exception
// frees the dialog as well and is passed on.
bool RunInputQuery(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AValue,
                   Integer ASelStart, Integer ASelLength, bool ANumbersOnly, TComponent* AOwner)
{
    auto* dialog = New<TNUXInputQueryDialog>(AOwner);
    try {
        dialog->SetCaption(ACaption);
        dialog->Prompt()->SetCaption(APrompt);
        dialog->Edit()->SetNumbersOnly(ANumbersOnly);
        dialog->Edit()->SetText(AValue);
        // Comes after SetText because the selection refers to the text already in the edit.
        dialog->Edit()->SetSelection(ASelStart, ASelLength);
        const bool confirmed = dialog->ShowModal() == mrOk;
        if (confirmed)
            AValue = dialog->Edit()->Text();
        Free(dialog);
        return confirmed;
    } catch (...) {
        Free(dialog);
        throw;
    }
}

} // namespace

bool InputQuery(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AValue,
                TComponent* AOwner)
{
    return InputQuery(ACaption, APrompt, AValue, 0, Integer(AValue.size()), AOwner);
}

bool InputQuery(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AValue, Integer ASelStart,
                Integer ASelLength, TComponent* AOwner)
{
    return RunInputQuery(ACaption, APrompt, AValue, ASelStart, ASelLength, false, AOwner);
}

bool InputQueryInteger(const UnicodeString& ACaption, const UnicodeString& APrompt, Integer& AValue,
                       TComponent* AOwner)
{
    UnicodeString text = IntToStr(AValue);
    // A cancel returns before the conversion, so AValue keeps its number. Confirming an emptied
    // edit gives 0 and True.
    if (!RunInputQuery(ACaption, APrompt, text, 0, Integer(text.size()), true, AOwner))
        return false;
    AValue = StrToIntDef(text, 0);
    return true;
}

} // namespace v3
