/*
 * Answers the platform's file, colour and message dialog requests with modal windows built from
 * Drelvo controls. Each presenter makes its form and passes it to RunModal, which places, shows
 * and frees it; on OK a callback copies the choice out before the form goes. In the file window
 * SetFolder is the hub: it stores the folder in the model, then rebuilds tree and list. FFilling
 * is up during those rebuilds, so the selection events they cause don't start another one. Whether
 * a typed name opens a folder, closes the window or does neither is decided by the model, through
 * Accept.
 */
#include "version2/Toolkit/DrelvoDialogs.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Input.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

IMPLEMENT_CLASS(TMyFileDialogForm)
IMPLEMENT_CLASS(TMyColorDialogForm)
IMPLEMENT_CLASS(TMyMessageForm)

namespace {

// The file window also places its parts by literal numbers worked out from these: the list starts
// at 196 = 8 + 180 + 8 and the buttons end at 536 + 96 = 632, a gap short of 640. Changing a
// constant means recomputing those.
constexpr Integer Gap = 8;
constexpr Integer ButtonWidth = 96;
constexpr Integer ButtonHeight = 25;
constexpr Integer FieldHeight = 22;

// A folder row of the list; files have no data.
void* const FolderMark = reinterpret_cast<void*>(1);

// Kilobytes are rounded up, so a file of 1025 bytes shows as 2 KB and one of 1024 as 1 KB.
UnicodeString SizeText(Int64 ASize)
{
    if (ASize < 1024)
        return IntToStr(ASize) + u" B";
    return IntToStr((ASize + 1023) / 1024) + u" KB";
}

// R holds edges, not a size. With mrNone as AResult the click itself does not close the form,
// which leaves the decision to an OnClick handler, as the file window's OK button needs.
TDrelvoButton* MakeButton(TWinControl* AParent, const UnicodeString& ACaption, TModalResult AResult, const TRect& R)
{
    auto* button = New<TDrelvoButton>(AParent);
    button->SetParent(AParent);
    button->SetCaption(ACaption);
    button->SetModalResult(AResult);
    button->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    return button;
}

TDrelvoLabel* MakeLabel(TWinControl* AParent, const UnicodeString& ACaption, Integer X, Integer Y, Integer AWidth)
{
    auto* label = New<TDrelvoLabel>(AParent);
    label->SetParent(AParent);
    label->SetCaption(ACaption);
    label->SetTransparent(true);
    label->SetBounds(X, Y, AWidth, 18);
    return label;
}

// Shows the form modally and frees it, also when the loop raises.
template <class F>
TModalResult RunModal(TCustomForm* AForm, F&& AOnOK)
{
    TModalResult result = mrNone;
    try {
        PlaceDialogOnActiveMonitor(AForm);
        result = AForm->ShowModal();
        // The callback reads the form's controls, so it has to run before the form is freed. After
        // a cancel it is skipped and the caller's values stay as they were.
        if (result == mrOk)
            AOnOK();
    } catch (...) {
        Free(AForm);
        throw;
    }
    Free(AForm);
    return result;
}

// APaths and AFilterIndex are written after an OK alone. False covers both a cancel and the case
// where no Application exists to own the form.
bool PresentFileDialog(const TFileNameRequest& ARequest, std::vector<UnicodeString>& APaths, Integer& AFilterIndex)
{
    if (!Application)
        return false;
    auto* form = New<TMyFileDialogForm>(Application, ARequest);
    return RunModal(form, [&] {
               APaths = form->Result();
               AFilterIndex = form->FilterIndex();
           }) == mrOk;
}

// lpCustColors must point to 16 entries: the form reads them when it is built and they are written
// back here after OK.
bool PresentColorDialog(CHOOSECOLORW& AChoice)
{
    if (!Application)
        return false;
    auto* form = New<TMyColorDialogForm>(Application, AChoice);
    return RunModal(form, [&] {
               AChoice.rgbResult = COLORREF(form->Editor()->ColorValue());
               for (Integer i = 0; i < 16; ++i)
                   AChoice.lpCustColors[i] = COLORREF(form->CustomColors()->Colors()->GetItem(i)->Color());
           }) == mrOk;
}

// True means the box was shown, whichever button closed it; the choice travels in the dialog's
// ModalResult. A dialog without buttons is turned down, since the form would have no button to
// close it with.
bool PresentTaskDialog(TCustomTaskDialog* ADialog, HWND)
{
    if (!Application || ADialog->Buttons()->Count() == 0)
        return false;
    ADialog->SetModalResult(RunModal(New<TMyMessageForm>(Application, ADialog), [] {}));
    return true;
}

void InstallPresenters()
{
    SetFileNamePresenter(PresentFileDialog);
    SetColorDialogPresenter(PresentColorDialog);
    TCustomTaskDialog::SetPresenter(PresentTaskDialog);
}

void RemovePresenters()
{
    SetFileNamePresenter({});
    SetColorDialogPresenter({});
    TCustomTaskDialog::SetPresenter({});
}

} // namespace

const TUnit DrelvoDialogsUnit = {"DrelvoDialogs", InstallPresenters, RemovePresenters};

void PlaceDialogOnActiveMonitor(TCustomForm* AForm)
{
    TCustomForm* active = Screen->ActiveForm();
    if (!active && Application)
        active = Application->MainForm();
    // A form whose window does not exist yet cannot be traced to a monitor, so it counts as no
    // active form here. With no monitor at all the form keeps its position.
    TMonitor* monitor = active && active->HandleAllocated() ? Screen->MonitorFromWindow(active->Handle())
                        : Screen->MonitorCount() > 0    ? Screen->Monitors(0)
                                                         : nullptr;
    if (!monitor)
        return;
    const TRect m = monitor->BoundsRect();
    // Under poDesigned the form keeps the Left and Top set next. On a 1920 x 1080 monitor at the
    // origin, a form of 640 x 420 lands at 640, 220.
    AForm->SetPosition(poDesigned);
    AForm->SetLeft(m.Left + (m.Width() - AForm->Width()) / 2);
    AForm->SetTop(m.Top + (m.Height() - AForm->Height()) / 3);
}

// --- File dialog window ----------------------------------------------------------------------

TMyFileDialogForm::TMyFileDialogForm(TComponent* AOwner, const TFileNameRequest& ARequest)
    : TMyForm(AOwner, 0), FShowHidden((ARequest.Flags & OFN_FORCESHOWHIDDEN) != 0)
{
    SetCaption(!ARequest.Title.empty() ? ARequest.Title : UnicodeString(ARequest.Save ? u"Save As" : u"Open"));
    SetClientWidth(640);
    SetClientHeight(420);
    // Lets the form's KeyDown see Enter before the focused control does.
    SetKeyPreview(true);
    FModel.Filter = ARequest.Filter;
    FModel.SaveDialog = ARequest.Save;
    FModel.MultiSelect = (ARequest.Flags & OFN_ALLOWMULTISELECT) != 0;
    FModel.PathMustExist = (ARequest.Flags & OFN_PATHMUSTEXIST) != 0;
    FModel.FileMustExist = (ARequest.Flags & OFN_FILEMUSTEXIST) != 0;
    FModel.OverwritePrompt = (ARequest.Flags & OFN_OVERWRITEPROMPT) != 0;
    FModel.Caption = Caption();

    FFolderTree = New<TORVOVirtualTreeView>(this);
    FFolderTree->SetParent(this);
    FFolderTree->SetBounds(Gap, Gap, 180, 320);
    FFolderTree->OnSelect = TORVOVirtualTreeViewItemState(this, &TMyFileDialogForm::TreeSelected);

    FFileList = New<TORVOVirtualListView>(this);
    FFileList->SetParent(this);
    FFileList->SetBounds(196, Gap, 436, 320);
    // The column order is a contract with FillList, which adds the texts of a row in this same
    // order.
    for (const auto& [caption, width] : {std::pair{u"Name", 240}, {u"Size", 70}, {u"Modified", 120}}) {
        TORVOVirtualListViewColumn* column = FFileList->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(width);
    }
    // Saving takes a single name, so the list allows several rows at once for opening alone, even
    // if the request's flags ask for more.
    FFileList->SelectionOptions()->MultiSelect = FModel.MultiSelect && !FModel.SaveDialog;
    FFileList->OnSelectItem = TORVOOnSelectItem(this, &TMyFileDialogForm::ListSelected);
    FFileList->SetOnDblClick(TNotifyEvent(this, &TMyFileDialogForm::ListDblClick));

    MakeLabel(this, u"File name:", Gap, 340, 88);
    FNameEdit = New<TDrelvoEdit>(this);
    FNameEdit->SetParent(this);
    FNameEdit->SetBounds(100, 337, 420, FieldHeight);
    // The modal result is mrNone because a press may merely open a folder; Accept sets mrOk once
    // the model has taken the names.
    FOKButton = MakeButton(this, ARequest.Save ? u"Save" : u"Open", mrNone, {536, 336, 536 + ButtonWidth, 336 + ButtonHeight});
    FOKButton->SetOnClick(TNotifyEvent(this, &TMyFileDialogForm::OKClick));

    MakeLabel(this, u"Files of type:", Gap, 372, 88);
    FFilterBox = New<TDrelvoComboBox>(this);
    FFilterBox->SetParent(this);
    FFilterBox->SetBounds(100, 369, 420, FieldHeight);
    FFilterBox->SetStyle(mscbsDropDownList);
    MakeButton(this, u"Cancel", mrCancel, {536, 368, 536 + ButtonWidth, 368 + ButtonHeight});

    // An empty filter lists every file without a type list.
    for (const TFileDialogFilterRow& row : FileDialogFilterRows(ARequest.Filter)) {
        // The box's rows and FMasks run in parallel: FillList uses the chosen row's index to find
        // its masks, so both must grow together.
        FFilterBox->Items()->Add(row.Name);
        FMasks.push_back(row.Masks);
    }
    // The request counts filter rows from 1, the box from 0. With three rows, a FilterIndex of 0
    // picks row 0 and one of 5 picks row 2.
    if (!FMasks.empty())
        FFilterBox->SetItemIndex(std::clamp(ARequest.FilterIndex, 1, Integer(FMasks.size())) - 1);
    FFilterBox->SetEnabled(FMasks.size() > 1);
    // Attached after the first row is chosen, so that this choice cannot list files before
    // SetFolder has set a folder.
    FFilterBox->OnSelect = TNotifyEvent(this, &TMyFileDialogForm::FilterSelected);

    UnicodeString folder = ARequest.InitialDir;
    // The name's own path counts when no initial folder was requested; an initial folder wins over
    // it.
    if (!ARequest.FileName.empty()) {
        FNameEdit->SetText(ExtractFileName(ARequest.FileName));
        if (folder.empty())
            folder = ExtractFilePath(ARequest.FileName);
    }
    if (folder.empty() || !DirectoryExists(folder))
        folder = GetCurrentDir();
    // Comes after the controls are made, because it fills the tree and the list and reads the
    // filter box.
    SetFolder(folder);
    SetActiveControl(FNameEdit);
}

void TMyFileDialogForm::SetFolder(const UnicodeString& AFolder)
{
    // The trailing delimiter is relied on elsewhere: a folder row's path is made by appending its
    // name directly to FModel.Folder.
    FModel.Folder = IncludeTrailingPathDelimiter(AFolder);
    FillTree();
    FillList();
}

// Climbs from the node and puts each name in front, stopping at the top "/" node, which the final
// line supplies instead. For docs below home the path grows from "docs/" to "home/docs/" and comes
// out as "/home/docs/"; the top node itself gives "/".
UnicodeString TMyFileDialogForm::NodePath(TORVOVirtualTreeViewNode* ANode) const
{
    UnicodeString path;
    for (; ANode && ANode->Parent() && ANode->Parent() != FFolderTree->Root(); ANode = ANode->Parent())
        path = ANode->Text() + u"/" + path;
    return u"/" + path;
}

void TMyFileDialogForm::FillTree()
{
    // The folder's ancestors from the root down, then its own folders.
    FFilling = true;
    FFolderTree->BeginUpdate();
    FFolderTree->Clear();
    TORVOVirtualTreeViewNode* node = FFolderTree->AddNode(u"/", nullptr);
    // The delimiters at both ends of the folder yield empty parts, which must not become nodes.
    for (const UnicodeString& part : SplitString(FModel.Folder, u"/"))
        if (!part.empty()) {
            node->SetExpanded(true);
            node = FFolderTree->AddNode(part, node);
        }
    TORVOVirtualTreeViewNode* current = node;
    // The mask is left empty since files are dropped here anyway; the list is filled separately.
    for (const TFileDialogEntry& entry : ListFileDialogFolder(FModel.Folder, u"", FShowHidden))
        if (entry.Folder)
            FFolderTree->AddNode(entry.Name, current);
    current->SetExpanded(true);
    FFolderTree->EndUpdate();
    // Selecting raises TreeSelected, which would call SetFolder and so this method again. FFilling
    // therefore stays set until the selection is made.
    FFolderTree->Select(current);
    FFolderTree->MakeVisible(current);
    FFilling = false;
}

void TMyFileDialogForm::FillList()
{
    const Integer row = FFilterBox->ItemIndex();
    // With no filter rows the box's index is -1, and "*" takes the place of the masks.
    const UnicodeString masks = row >= 0 && size_t(row) < FMasks.size() ? FMasks[size_t(row)] : UnicodeString(u"*");
    // Keeps ListSelected from replacing the typed name while rows are being rebuilt.
    FFilling = true;
    FFileList->BeginUpdate();
    FFileList->Clear();
    for (const TFileDialogEntry& e : ListFileDialogFolder(FModel.Folder, masks, FShowHidden)) {
        TORVOVirtualLVItem* item = FFileList->AddItem();
        item->AddText(e.Name);
        item->AddText(e.Folder ? UnicodeString() : SizeText(e.Size));
        item->AddText(FormatDateTime(u"yyyy-mm-dd hh:nn", e.Date));
        // IsFolderItem goes by this mark, not by the texts, to tell folders from files.
        item->Data = e.Folder ? FolderMark : nullptr;
    }
    FFileList->EndUpdate();
    FFilling = false;
}

void TMyFileDialogForm::TreeSelected(TObject*, TORVOVirtualTreeViewNode* ANode)
{
    // The path is complete before SetFolder clears the tree, which takes ANode with it; the node
    // must not be used after this call.
    if (!FFilling && ANode)
        SetFolder(NodePath(ANode));
}

// The tree shows folders whatever the masks, so it needs no refill.
void TMyFileDialogForm::FilterSelected(TObject*) { FillList(); }

// Copies the selected file names into the name field. If no file is selected, the focused row
// stands in; if that is a folder too, the field keeps what it holds.
void TMyFileDialogForm::ListSelected(TObject*, TORVOVirtualLVItem*)
{
    if (FFilling)
        return;
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < FFileList->ItemCount(); ++i)
        if (TORVOVirtualLVItem* item = FFileList->GetItem(i); item->Selected() && !IsFolderItem(item))
            names.push_back(item->GetText(0));
    if (names.empty())
        if (TORVOVirtualLVItem* item = FFileList->FocusedItem(); item && !IsFolderItem(item))
            names.push_back(item->GetText(0));
    if (!names.empty())
        FNameEdit->SetText(FileDialogNamesText(names));
}

void TMyFileDialogForm::ListDblClick(TObject*)
{
    TORVOVirtualLVItem* item = FFileList->FocusedItem();
    if (!item)
        return;
    if (IsFolderItem(item))
        SetFolder(FModel.Folder + item->GetText(0));
    else {
        // Replaces the names of a multiple selection, so a double click accepts the clicked file
        // alone.
        FNameEdit->SetText(item->GetText(0));
        Accept();
    }
}

// The name field is the single source here: list and double click reach the model through its
// text.
void TMyFileDialogForm::Accept()
{
    std::vector<UnicodeString> paths;
    FModel.Owner = Handle();
    switch (FModel.Accept(FNameEdit->Text(), FilterIndex(), paths)) {
    case TFileDialogModel::faOpenFolder:
        SetFolder(paths[0]);
        // The name led to the folder and has been used up; left in place, the next Enter would
        // look it up inside that folder.
        FNameEdit->SetText(u"");
        break;
    case TFileDialogModel::faAccepted:
        FResult = std::move(paths);
        SetModalResult(mrOk);
        break;
    // With other outcomes the window stays open and the name remains for correction.
    default:
        break;
    }
}

void TMyFileDialogForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && Shift.Empty()) {
        // A zero key marks the press as handled, so Enter goes no further to the focused control.
        Key = 0;
        // Enter in the list opens a folder.
        if (TORVOVirtualLVItem* item = FFileList->FocusedItem(); FFileList->Focused() && IsFolderItem(item))
            SetFolder(FModel.Folder + item->GetText(0));
        else
            Accept();
        return;
    }
    TMyForm::KeyDown(Key, Shift);
}

// --- Colour dialog ----------------------------------------------------------------------------

TMyColorDialogForm::TMyColorDialogForm(TComponent* AOwner, const CHOOSECOLORW& AChoice) : TMyForm(AOwner, 0)
{
    SetCaption(u"Color");
    FEditor = New<TDrelvoColorEditor>(this);
    FEditor->SetParent(this);
    FEditor->SetBounds(Gap, Gap, 0, 0);
    // The mask drops the top byte, which in a TColor would mark something other than a plain RGB
    // value: 0x01FF8000 becomes 0xFF8000.
    FEditor->SetColorValue(TColor(AChoice.rgbResult & 0xFFFFFF));

    MakeLabel(this, u"Custom colors:", Gap, 316, 120);
    FCustomColors = New<TDrelvoColorPalette>(this);
    FCustomColors->SetParent(this);
    for (Integer i = 0; i < 16; ++i)
        FCustomColors->Colors()->Add()->SetColor(TColor(AChoice.lpCustColors[i] & 0xFFFFFF));
    FCustomColors->SetBounds(Gap, 336, 16 * 20, 20);
    // Connected after the 16 colours are added, so filling the palette cannot change the editor's
    // colour.
    FCustomColors->OnChanged = TNotifyEvent(this, &TMyColorDialogForm::CustomColorPicked);

    // The editor was given a size of 0, and its own resulting width sets the layout. The buttons
    // run leftwards from this edge: Cancel takes the last 96 pixels, OK spans right - 200 to right
    // - 104.
    const Integer right = Gap + FEditor->Width();
    SetClientWidth(right + Gap);
    SetClientHeight(400);
    MakeButton(this, u"Cancel", mrCancel, {right - ButtonWidth, 366, right, 366 + ButtonHeight});
    FOKButton = MakeButton(this, u"OK", mrOk,
                           {right - 2 * ButtonWidth - Gap, 366, right - ButtonWidth - Gap, 366 + ButtonHeight});
    SetKeyPreview(true);
}

void TMyColorDialogForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && Shift.Empty()) {
        Key = 0;
        FOKButton->Click();
        return;
    }
    TMyForm::KeyDown(Key, Shift);
}

void TMyColorDialogForm::CustomColorPicked(TObject*)
{
    // clNone stands for no picked colour and leaves the editor as it is.
    if (FCustomColors->Value() != clNone)
        FEditor->SetColorValue(FCustomColors->Value());
}

// --- Message box ------------------------------------------------------------------------------

namespace {

constexpr Integer IconSize = 32;
constexpr Integer TextLeft = 2 * Gap + IconSize + Gap;
constexpr Integer TextWidth = 340;

// A round sign in the kind's colour.
class TMessageIcon : public TDrelvoCustom {
public:
    TMessageIcon(TComponent* AOwner, TTaskDialogIcon AKind) : TDrelvoCustom(AOwner), FKind(AKind) {}

protected:
    void Paint() override
    {
        // Both tables are indexed by the icon kind, so their order follows TTaskDialogIcon and a
        // new kind needs an entry in each. TColor keeps red in the low byte: 0x2020D0 is a red.
        static constexpr TColor colors[] = {clNone, TColor(0x00A0F0), TColor(0x2020D0), TColor(0xD07020),
                                            TColor(0x20A020)};
        static constexpr const char16_t* marks[] = {u"", u"!", u"x", u"i", u"+"};
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetColor(colors[FKind]);
        canvas->Pen()->SetColor(colors[FKind]);
        // Corner ellipses as large as the box itself turn the rounded rectangle into a circle.
        canvas->RoundRect(0, 0, IconSize, IconSize, IconSize, IconSize);
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(clWhite);
        canvas->Font()->SetStyle({fsBold});
        canvas->Brush()->SetStyle(bsClear);
        WideDrawText(canvas->Handle(), marks[FKind], {0, 0, IconSize, IconSize},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

private:
    TTaskDialogIcon FKind;
};

// DT_CALCRECT draws nothing and extends the rectangle's bottom to fit the wrapped text. The bitmap
// lends a device context, so the form needs no window yet.
Integer WrappedTextHeight(TFont* AFont, const UnicodeString& AText, Integer AWidth)
{
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    bitmap.Canvas()->Font()->Assign(AFont);
    RECT r{0, 0, AWidth, 0};
    DrawTextW(bitmap.Canvas()->Handle(), AText.c_str(), Integer(AText.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return Integer(r.bottom - r.top);
}

} // namespace

TMyMessageForm::TMyMessageForm(TComponent* AOwner, TCustomTaskDialog* ADialog) : TMyForm(AOwner, 0)
{
    SetCaption(ADialog->Caption());
    SetKeyPreview(true);
    SetBorderStyle(bsDialog);
    const bool withIcon = ADialog->MainIcon() != tdiNone;
    if (withIcon) {
        auto* icon = New<TMessageIcon>(this, ADialog->MainIcon());
        icon->SetParent(this);
        icon->SetBounds(2 * Gap, 2 * Gap, IconSize, IconSize);
    }
    const Integer textLeft = withIcon ? TextLeft : 2 * Gap;
    // Short text still gets the icon's height, so the buttons stay clear of the icon.
    const Integer textHeight = std::max(WrappedTextHeight(Font(), ADialog->Text(), TextWidth), IconSize);
    FText = New<TDrelvoLabel>(this);
    FText->SetParent(this);
    FText->SetWordWrap(true);
    FText->SetTransparent(true);
    FText->SetCaption(ADialog->Text());
    FText->SetBounds(textLeft, 2 * Gap, TextWidth, textHeight);

    const Integer count = ADialog->Buttons()->Count();
    // The wider of text and button row counts. With an icon the text needs 56 + 340 + 16 = 412;
    // three buttons need 320 and fit, four need 424 and widen the box.
    const Integer width = std::max(textLeft + TextWidth + 2 * Gap, count * (ButtonWidth + Gap) + Gap);
    const Integer top = 2 * Gap + textHeight + 2 * Gap;
    SetClientWidth(width);
    SetClientHeight(top + ButtonHeight + 2 * Gap);
    // Sets the row against the right edge: two buttons in 412 pixels start at 204 and 308, and the
    // second ends at 404, one gap from the edge.
    Integer left = width - count * (ButtonWidth + Gap);
    for (Integer i = 0; i < count; ++i, left += ButtonWidth + Gap) {
        TTaskDialogButtonItem* item = ADialog->Buttons()->GetItem(i);
        UnicodeString caption = item->Caption();
        // The captions carry "&" as a shortcut mark; "&Yes" is shown as "Yes".
        std::erase(caption, u'&');
        TDrelvoButton* button =
            MakeButton(this, caption, item->ModalResult(), {left, top, left + ButtonWidth, top + ButtonHeight});
        FButtons.push_back(button);
        // If several items are marked as default, the last one wins. Without one FDefault stays
        // null and Enter is passed on to TMyForm.
        if (item->Default())
            FDefault = button;
    }
}

void TMyMessageForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && Shift.Empty() && FDefault) {
        Key = 0;
        FDefault->Click();
        return;
    }
    TMyForm::KeyDown(Key, Shift);
}

} // namespace v2
