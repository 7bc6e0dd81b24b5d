/*
 * Builds the fixed-size startup dialog, runs it modally and hands back one choice with a file
 * name. Execute is the way in: it creates the form, fills the recent projects into the drop-down
 * menu, shows it and copies the result out before the form is freed. The three click handlers all
 * end in Choose, which stores the choice and the name and sets the modal result that ends
 * ShowModal. Closing the form any other way leaves the choice at scNone and the name empty.
 */
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"

#include "platform/classes/Resources.h"
#include "platform/vcl/Menus.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSENewProjectDialog)

namespace {

constexpr Integer SkinButtonWidth = 154;
constexpr Integer SkinButtonHeight = 126;
constexpr Integer SkinButtonTop = 12;
// The image buttons' tags: template 0, any other the all-in-one template.
constexpr Byte TagToChoice[2] = {scNewFromCustom, scNewAllInOne};

} // namespace

TORVOSENewProjectDialog::TORVOSENewProjectDialog(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSENewProjectDialog");
    SetCaption(u"Startup");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(360);
    SetClientHeight(220);

    // Loaded before the skin buttons are made, because MakeSkinButton hands this list to each of
    // them.
    ImageList = New<TNUXImageList>(this);
    ImageList->SetName(u"ImageList");
    ImageList->SetSize(140, 113);
    ImageList->LoadFromResource(HInstance, u"DEFAULT_SKINMODE_IMGLIST");

    // The two buttons sit evenly in the 360 client width: 18 + 154 = 172, a gap of 16, then 188 +
    // 154 = 342, which leaves 18 on the right.
    bSkinCustom = MakeSkinButton(u"bSkinCustom", 0, 18);
    bSkinAIO = MakeSkinButton(u"bSkinAIO", 1, 188);
    L1 = MakeLabel(u"L1", bSkinCustom);
    L1->SetCaption(u"Custom Skin");
    L2 = MakeLabel(u"L2", bSkinAIO);
    L2->SetCaption(u"All-In-One Skin");

    PopupMenu = New<TNUXPopup>(this);
    PopupMenu->SetName(u"PopupMenu");

    bLoadFromFile = New<TNUXButton>(this);
    bLoadFromFile->SetName(u"bLoadFromFile");
    bLoadFromFile->SetParent(this);
    bLoadFromFile->SetBounds(18, 180, 324, 28);
    bLoadFromFile->SetKind(sbkDropDownButton);
    bLoadFromFile->SetDropDownMenu(PopupMenu);
    bLoadFromFile->SetCaption(u"Load From File");
    bLoadFromFile->SetOnClick(TNotifyEvent(this, &TORVOSENewProjectDialog::bLoadFromFileClick));
    // Stays off until PopulateRecents is given a list; an empty list is enough to turn it on.
    bLoadFromFile->SetEnabled(false);
}

TNUXButton* TORVOSENewProjectDialog::MakeSkinButton(const char16_t* AName, Integer ATag, Integer ALeft)
{
    auto* button = New<TNUXButton>(this);
    button->SetName(AName);
    button->SetParent(this);
    button->SetBounds(ALeft, SkinButtonTop, SkinButtonWidth, SkinButtonHeight);
    // The tag serves twice: as the picture's index in ImageList and, in bSkinClick, as the
    // template picked.
    button->SetTag(ATag);
    button->SetShowCaption(false);
    button->SetImages(ImageList);
    button->SetImageIndex(ATag);
    button->SetOnClick(TNotifyEvent(this, &TORVOSENewProjectDialog::bSkinClick));
    return button;
}

TNUXLabel* TORVOSENewProjectDialog::MakeLabel(const char16_t* AName, const TNUXButton* AUnder)
{
    auto* label = New<TNUXLabel>(this);
    label->SetName(AName);
    label->SetParent(this);
    label->SetAutoSize(false);
    label->SetAlignment(taCenter);
    // Placed from the button's bounds, so the button must have its own first: 12 + 126 + 8 puts
    // the label at 146, and its 16 pixels end at 162, above the file button at 180.
    label->SetBounds(AUnder->Left(), AUnder->Top() + AUnder->Height() + 8, AUnder->Width(), 16);
    return label;
}

Byte TORVOSENewProjectDialog::Execute(const TORVOSEProjectRecents* ARecents, UnicodeString& AFileName)
{
    // Without an owner nothing else frees the form, so both the normal path and the exception path
    // do it here.
    auto* dialog = New<TORVOSENewProjectDialog>(nullptr);
    try {
        dialog->PopulateRecents(ARecents);
        dialog->ShowModal();
    } catch (...) {
        Free(dialog);
        throw;
    }
    const Byte choice = dialog->FChoice;
    // Overwrites the caller's string in every case where the dialog returns; without a chosen file
    // it becomes empty.
    AFileName = dialog->FFileName;
    Free(dialog);
    return choice;
}

void TORVOSENewProjectDialog::PopulateRecents(const TORVOSEProjectRecents* ARecents)
{
    // A null list switches off the whole button, the file dialog included, and not just its menu.
    bLoadFromFile->SetEnabled(ARecents != nullptr);
    if (!ARecents)
        return;
    for (Integer i = 0; i < ARecents->Count(); ++i) {
        auto* item = New<TMenuItem>(PopupMenu);
        // The path is the hint; two projects of one name differ only there.
        item->SetHint(ARecents->GetString(i));
        // Just the file name is shown; RecentClick takes the full path back from the hint, so the
        // two must be set together.
        item->SetCaption(WideExtractFileName(ARecents->GetString(i)));
        item->SetOnClick(TNotifyEvent(this, &TORVOSENewProjectDialog::RecentClick));
        PopupMenu->Items()->Add(item);
    }
}

void TORVOSENewProjectDialog::Choose(Byte AChoice, const UnicodeString& AFileName)
{
    FChoice = AChoice;
    FFileName = AFileName;
    SetModalResult(mrOk);
}

void TORVOSENewProjectDialog::bSkinClick(TObject* Sender)
{
    Choose(TagToChoice[static_cast<TComponent*>(Sender)->Tag() == 0 ? 0 : 1], {});
}

void TORVOSENewProjectDialog::bLoadFromFileClick(TObject*)
{
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(SProjectFilter);
    TNUXFileDialogOptions options = dialog.Options();
    options.Include(ofFileMustExist);
    dialog.SetOptions(options);
    // Cancelling the file dialog chooses nothing, and the startup dialog stays open for another
    // try.
    if (dialog.Execute(false, Handle()))
        Choose(scOpenFile, dialog.FileName());
}

void TORVOSENewProjectDialog::RecentClick(TObject* Sender)
{
    Choose(scOpenFile, static_cast<TMenuItem*>(Sender)->Hint());
}

} // namespace v3
