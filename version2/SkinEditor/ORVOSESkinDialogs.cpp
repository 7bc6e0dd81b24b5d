/*
 * Runs four modal dialogs, for choosing the skin mode, the skin's information, the all-in-one
 * settings and the about box, and builds the version texts. Each is opened by a free function that
 * creates the form, fills it where needed and passes it to RunModal, which shows it, lets a
 * callback fetch results and frees it. The information and settings dialogs edit copies that are
 * written back on mrOk. The mode dialog instead calls the actions it was given from its own
 * handlers, before it closes.
 */
#include "version2/SkinEditor/ORVOSESkinDialogs.h"

#include <cstdio>

#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "platform/os/Shell.h"
#include "platform/vcl/Menus.h"
#include "version2/SkinEditor/ORVOSEDialogControls.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoGDIPlus.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/MyDialogs.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEModeForm)
IMPLEMENT_CLASS(TORVOSESkinInfoForm)
IMPLEMENT_CLASS(TORVOSEAllInOneSettingsForm)
IMPLEMENT_CLASS(TORVOSEAbout)

namespace {

// Thousands are the major version and the next two digits the minor one, while the last digit is
// not shown. 2602 gives 2602 / 1000 = 2 and 602 / 10 = 60, so VersionText returns "v2.60 RC 3".
constexpr Integer VersionNumber = 2602;
constexpr const char* VersionSuffix = " RC 3";
constexpr Integer BuildNumber = 112;
// The day this build was made: fixed, so that every run shows the same.
constexpr Integer BuildDay = 18, BuildMonth = 12, BuildYear = 2026;
constexpr const char16_t* SkinFilter = u"ORVO Skins  (*.ovk2;*.ovkp;)|*.ovk2;*.ovkp;";
constexpr const char16_t* PreviewFilter = u"Bitmap Image (*.bmp)|*.bmp;";
// The note in the information dialog spells these numbers out as text, so it has to be changed
// along with them.
constexpr Integer PreviewWidth = 120, PreviewHeight = 90;
// Our own placeholders for the about box.
constexpr const char16_t* AuthorText = u"The ORVO2 skin editor team";
constexpr const char16_t* AddressText = u"https://orvo.example/skins";

// Takes over AForm and frees it on both ways out. AAfter runs while the form still exists, and for
// any result, so a callback has to test for mrOk itself. Callers name TForm explicitly, because a
// lambda cannot be matched to the std::function parameter by deduction.
template <class TForm>
TModalResult RunModal(TForm* AForm, const std::function<void(TForm*, TModalResult)>& AAfter)
{
    TModalResult result = mrNone;
    try {
        result = AForm->ShowModal();
        AAfter(AForm, result);
    } catch (...) {
        Free(AForm);
        throw;
    }
    Free(AForm);
    return result;
}

// The chosen name, "" after a cancel.
UnicodeString ChooseFile(TComponent* AOwner, const char16_t* AFilter, bool ASave)
{
    auto* dialog = New<TMyFileDialog>(AOwner);
    dialog->SaveDialog = ASave;
    dialog->SetFilter(AFilter);
    if (!ASave)
        dialog->SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
    // The name is copied before the dialog is freed, and a cancel gives an empty string, which the
    // callers test for.
    const UnicodeString name = dialog->Execute() ? dialog->FileName() : UnicodeString();
    Free(dialog);
    return name;
}

} // namespace

UnicodeString VersionText()
{
    // The text takes 10 characters at present, and snprintf cuts off a longer one at 31.
    char text[32];
    std::snprintf(text, sizeof text, "v%d.%2d%s", VersionNumber / 1000, (VersionNumber % 1000) / 10, VersionSuffix);
    return AnsiToWide(text);
}

UnicodeString BuildText()
{
    char date[16];
    std::snprintf(date, sizeof date, "(%02d.%02d.%04d)", BuildDay, BuildMonth, BuildYear);
    // Puts the build number and the bracketed day, month and year after the version, as in "v2.60
    // RC 3, Build 112" followed by the date.
    return VersionText() + u", Build " + IntToStr(BuildNumber) + u" " + AnsiToWide(date);
}

// --- Skin mode -------------------------------------------------------------------

bool ShowSkinMode(TORVOSEModeActions AActions)
{
    // The callback is empty because the form's handlers have already run the chosen action. True
    // means that either a new skin or an existing file was chosen.
    return RunModal<TORVOSEModeForm>(New<TORVOSEModeForm>(Application, std::move(AActions)),
                                     [](TORVOSEModeForm*, TModalResult) {}) == mrOk;
}

TORVOSEModeForm::TORVOSEModeForm(TComponent* AOwner, TORVOSEModeActions AActions)
    : TORVOSEDialogForm(AOwner, 0), FActions(std::move(AActions))
{
    SetName(u"ORVOSEModeForm");
    SetCaption(u"ORVO2: Skin Mode");
    SetColor(EditorTheme()->GetColor(0));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(360);
    SetClientHeight(214);
    // One picture holds both previews side by side; PaintPreview cuts out the half that belongs to
    // each panel.
    FPictures.LoadFromResourceName(HInstance, u"DEFAULT_SKIN_MODE_PREVIEW");

    const char16_t* previewNames[] = {u"imCustomSkin", u"imAllInOneMode"};
    for (Integer i = 0; i < 2; ++i) {
        FPreviews[i] = Place<TDrelvoPanel>(this, this, previewNames[i], 26 + i * 166, 10, 142, 114);
        // The tag links a panel to its half of the picture and to its radio box: 0 is custom, 1 is
        // all-in-one.
        FPreviews[i]->SetTag(i);
        FPreviews[i]->SetCursor(crHandPoint);
        // A panel raises no click without csClickEvents. The style is read into a local set, so it
        // must be written back to take effect.
        TControlStyle style = FPreviews[i]->ControlStyle();
        style.Include(csClickEvents);
        FPreviews[i]->SetControlStyle(style);
        FPreviews[i]->OnPaint = TNotifyEvent(this, &TORVOSEModeForm::PaintPreview);
        FPreviews[i]->SetOnClick(TNotifyEvent(this, &TORVOSEModeForm::PreviewClick));
    }
    FCustomMode = Place<TDrelvoRadioBox>(this, this, u"rbCustomSkin", 26, 132, 142, 17);
    FCustomMode->SetCaption(u"Custom Skin Mode");
    // Custom mode is the starting choice, so Ok without another click passes false to NewSkin.
    FCustomMode->SetChecked(true);
    FAllInOneMode = Place<TDrelvoRadioBox>(this, this, u"rbAllInOneMode", 192, 132, 142, 17);
    FAllInOneMode->SetCaption(u"All In One Mode");

    FHistoryMenu = New<TPopupMenu>(this);
    for (const UnicodeString& name : FActions.History) {
        // Owned by the menu: the form's translation would clear the hint.
        auto* item = New<TMenuItem>(FHistoryMenu);
        // The menu shows the bare file name while the hint carries the full path that HistoryClick
        // opens. Files of the same name from different folders look alike here but still open
        // correctly.
        item->SetCaption(ExtractFileName(name));
        item->SetHint(name);
        item->SetOnClick(TNotifyEvent(this, &TORVOSEModeForm::HistoryClick));
        FHistoryMenu->Items()->Add(item);
    }
    FLoadButton = PlaceButton(this, this, u"bLoadFromFile", u"Load From File", 26, 172, 142);
    // The button has two ways in: its click asks for a file, and its drop-down menu offers the
    // history.
    FLoadButton->SetStyle(sbsDropDown);
    FLoadButton->SetDropDownMenu(FHistoryMenu);
    FLoadButton->SetOnClick(TNotifyEvent(this, &TORVOSEModeForm::LoadClick));
    FOkButton = PlaceButton(this, this, u"bOk", u"Ok", 192, 172, 142);
    FOkButton->SetOnClick(TNotifyEvent(this, &TORVOSEModeForm::OkClick));
    // The dialog's default button, which Return presses.
    FOkButton->SetModalResult(mrOk);
}

// Serves both panels. The source is half the picture's width, offset by the tag: at a width of
// 280, w is 140 and the panel with tag 1 shows columns 140 to 279. The target is inset by one
// pixel on each side for the frame.
void TORVOSEModeForm::PaintPreview(TObject* Sender)
{
    auto* panel = static_cast<TDrelvoPanel*>(Sender);
    TCanvas* canvas = panel->Canvas();
    const TRect client = panel->ClientRect();
    FillRectWithColor(canvas->Handle(), client, clWhite);
    if (!FPictures.Empty()) {
        const Integer w = FPictures.Width() / 2;
        const Integer left = Integer(panel->Tag()) * w;
        FPictures.DrawRect(canvas, RectInflate(client, -1, -1), {left, 0, left + w, FPictures.Height()});
    }
    FrameRectSolid(canvas->Handle(), client, clGray);
}

// Clicking a picture does the same as choosing the radio box under it, and the dialog stays open
// until Ok.
void TORVOSEModeForm::PreviewClick(TObject* Sender)
{
    (static_cast<TControl*>(Sender)->Tag() == 0 ? FCustomMode : FAllInOneMode)->SetChecked(true);
}

void TORVOSEModeForm::OkClick(TObject*)
{
    // The action may be unset, and calling an empty one would throw. Its argument is true for
    // all-in-one mode.
    if (FActions.NewSkin)
        FActions.NewSkin(FAllInOneMode->Checked());
    SetModalResult(mrOk);
}

void TORVOSEModeForm::LoadClick(TObject*)
{
    // After a cancel the mode dialog stays open, so another choice can be made.
    if (const UnicodeString name = ChooseFile(this, SkinFilter, false); !name.empty())
        Open(name);
}

void TORVOSEModeForm::HistoryClick(TObject* Sender)
{
    Open(static_cast<TMenuItem*>(Sender)->Hint());
}

// The common end of the file dialog and the history menu. It closes with mrOk, so ShowSkinMode
// reports an opened skin just like a new one. If OpenSkin throws, the result is not set here and
// the dialog is not closed by it.
void TORVOSEModeForm::Open(const UnicodeString& AFileName)
{
    if (FActions.OpenSkin)
        FActions.OpenSkin(AFileName);
    SetModalResult(mrOk);
}

// --- Skin information ------------------------------------------------------------

bool EditSkinInfo(TORVOSkinComments* AComments)
{
    // The form works on copies of the comments. They are stored back for mrOk, and another result
    // leaves AComments untouched.
    auto* form = New<TORVOSESkinInfoForm>(Application);
    form->LoadComments(AComments);
    return RunModal<TORVOSESkinInfoForm>(form, [AComments](TORVOSESkinInfoForm* AForm, TModalResult AResult) {
               if (AResult == mrOk)
                   AForm->StoreComments(AComments);
           }) == mrOk;
}

TORVOSESkinInfoForm::TORVOSESkinInfoForm(TComponent* AOwner) : TORVOSEDialogForm(AOwner, 0)
{
    SetName(u"ORVOSESkinInfoForm");
    SetCaption(u"ORVO2: Information about skin");
    SetColor(EditorTheme()->GetColor(0));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(420);
    SetClientHeight(300);

    PlaceLabel(this, this, u"lbSkinName", u"Skin Name", 8, 8, 260);
    FNameEdit = Place<TDrelvoEdit>(this, this, u"edSkinName", 8, 26, 260, 21);
    PlaceLabel(this, this, u"lbAuthor", u"Author", 8, 54, 260);
    FAuthorEdit = Place<TDrelvoEdit>(this, this, u"edAuthor", 8, 72, 260, 21);
    PlaceLabel(this, this, u"lbDetails", u"Details", 8, 100, 260);
    FDetailsMemo = Place<TDrelvoMemo>(this, this, u"mmDetails", 8, 118, 260, 140);

    // The box is 10 larger than the picture each way, 130 by 100, which gives the margin of 5 that
    // PaintPreview draws at.
    FPreviewBox = Place<TDrelvoPanel>(this, this, u"plPreview", 282, 8, PreviewWidth + 10, PreviewHeight + 10);
    FPreviewBox->OnPaint = TNotifyEvent(this, &TORVOSESkinInfoForm::PaintPreview);
    auto* note = PlaceLabel(this, this, u"lbPreviewNote", u"Preview Image must be 120 x 90", 276, 112, 142, 34);
    note->SetAlignment(taCenter);
    note->SetWordWrap(true);

    FOpenButton = PlaceButton(this, this, u"bOpenPreview", u"Open", 8, 268, 80);
    FOpenButton->SetOnClick(TNotifyEvent(this, &TORVOSESkinInfoForm::OpenClick));
    FSaveButton = PlaceButton(this, this, u"bSavePreview", u"Save", 94, 268, 80);
    FSaveButton->SetOnClick(TNotifyEvent(this, &TORVOSESkinInfoForm::SaveClick));
    FCloseButton = PlaceButton(this, this, u"bClose", u"Close", 312, 268, 100);
    // Close counts as accepting: its mrOk is what makes EditSkinInfo store the texts and the
    // preview.
    FCloseButton->SetModalResult(mrOk);
    PreviewChanged();
}

void TORVOSESkinInfoForm::LoadComments(TORVOSkinComments* AComments)
{
    FNameEdit->SetText(AComments->SkinName);
    FAuthorEdit->SetText(AComments->Author);
    FDetailsMemo->SetText(AnsiToWide(AComments->Details));
    // The preview is copied, so opening another picture does not change the skin's own until
    // StoreComments.
    FPreview.Assign(AComments->Preview());
    PreviewChanged();
}

void TORVOSESkinInfoForm::StoreComments(TORVOSkinComments* AComments)
{
    // The memo's lines end with a line break the details never had.
    UnicodeString details = FDetailsMemo->Text();
    // One break is removed and no more: "abc" plus a break has five characters and is cut to
    // three, while an extra blank line typed by the user keeps its break. The test also makes sure
    // that there are two characters to take away.
    if (details.ends_with(u"\r\n"))
        details.resize(details.size() - 2);
    AComments->Details = WideToAnsi(details);
    AComments->SkinName = FNameEdit->Text();
    AComments->Author = FAuthorEdit->Text();
    AComments->Preview()->Assign(&FPreview);
}

// The picture is checked before FPreview is touched, so an unreadable file returns false and
// leaves the current preview in place. A readable one is drawn into the full 120 by 90 area
// whatever its own size, so the stored preview has the required size.
bool TORVOSESkinInfoForm::LoadPreview(const UnicodeString& AFileName)
{
    TDrelvoGDIPlusImage image(AFileName);
    if (image.IsEmpty())
        return false;
    FPreview.SetPixelFormat(pf24bit);
    FPreview.SetSize(PreviewWidth, PreviewHeight);
    image.Draw(FPreview.Canvas()->Handle(), {0, 0, PreviewWidth, PreviewHeight});
    PreviewChanged();
    return true;
}

// Returns false when there is no preview or the writing fails. The extension is changed to ".bmp"
// to match the format written.
bool TORVOSESkinInfoForm::SavePreview(const UnicodeString& AFileName)
{
    if (FPreview.Empty())
        return false;
    TDrelvoGDIPlusImage image(&FPreview, true);
    return image.SaveToFile(ChangeFileExt(AFileName, u".bmp"), gfBMP);
}

void TORVOSESkinInfoForm::OpenClick(TObject*)
{
    const UnicodeString name = ChooseFile(this, PreviewFilter, false);
    // A cancel passes silently, while a file that cannot be read is reported by an exception.
    if (!name.empty() && !LoadPreview(name))
        throw Exception(u"\"" + name + u"\" holds no picture that can be read.");
}

void TORVOSESkinInfoForm::SaveClick(TObject*)
{
    const UnicodeString name = ChooseFile(this, PreviewFilter, true);
    // The message changes the extension in the same way as SavePreview, so it names the file that
    // was really tried.
    if (!name.empty() && !SavePreview(name))
        throw Exception(u"The preview could not be written to \"" + ChangeFileExt(name, u".bmp") + u"\".");
}

void TORVOSESkinInfoForm::PaintPreview(TObject*)
{
    TCanvas* canvas = FPreviewBox->Canvas();
    const TRect client = FPreviewBox->ClientRect();
    FillRectWithColor(canvas->Handle(), client, clWhite);
    FrameRectSolid(canvas->Handle(), client, clGray);
    if (!FPreview.Empty())
        FPreview.DrawAt(canvas, 5, 5);
}

// Belongs after each change to FPreview: Save is offered just while there is something to write,
// and the box is redrawn.
void TORVOSESkinInfoForm::PreviewChanged()
{
    FSaveButton->SetEnabled(!FPreview.Empty());
    FPreviewBox->Invalidate();
}

// --- All-in-one settings ---------------------------------------------------------

bool EditAllInOneSettings(TORVOSEAllInOneSettings& ASettings)
{
    // ASettings is assigned inside the callback, while the form still exists, and just for mrOk.
    // Holding it by reference works because RunModal does not return before the callback is done.
    auto* form = New<TORVOSEAllInOneSettingsForm>(Application);
    form->LoadSettings(ASettings);
    return RunModal<TORVOSEAllInOneSettingsForm>(form, [&ASettings](TORVOSEAllInOneSettingsForm* AForm,
                                                                    TModalResult AResult) {
               if (AResult == mrOk)
                   ASettings = AForm->Settings();
           }) == mrOk;
}

TORVOSEAllInOneSettingsForm::TORVOSEAllInOneSettingsForm(TComponent* AOwner) : TORVOSEDialogForm(AOwner, 0)
{
    SetName(u"ORVOSEAllInOneSettingsForm");
    SetCaption(u"ORVO2: All-In-One Settings");
    SetColor(EditorTheme()->GetColor(0));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(285);
    SetClientHeight(135);

    FDisableSizing = Place<TDrelvoCheckBox>(this, this, u"cbDisableSizing", 12, 12, 260, 17);
    FDisableSizing->SetCaption(u"Disable Main Window Sizing");
    FMinSize = Place<TDrelvoCheckBox>(this, this, u"cbMinSize", 12, 40, 260, 17);
    FMinSize->SetCaption(u"Minimal Window Size");
    FMinSize->SetOnClick(TNotifyEvent(this, &TORVOSEAllInOneSettingsForm::MinSizeClick));
    // Width and height share the limits of 1 to 2000 and the same top, and differ in name and left
    // edge.
    auto spin = [this](const char16_t* AName, Integer ALeft) {
        auto* s = Place<TDrelvoSpin>(this, this, AName, ALeft, 64, 100, 21);
        s->SetMinValue(1);
        s->SetMaxValue(2000);
        return s;
    };
    FMinWidth = spin(u"seMinWidth", 30);
    FTimes = PlaceLabel(this, this, u"lbTimes", u"\u0425", 136, 66, 14);
    FTimes->SetAlignment(taCenter);
    FMinHeight = spin(u"seMinHeight", 154);
    FOkButton = PlaceButton(this, this, u"btnOk", u"Ok", 92, 100, 100);
    FOkButton->SetModalResult(mrOk);
    // Brings the size fields in line with the box at the start. The sender is not used, so nullptr
    // will do.
    MinSizeClick(nullptr);
}

void TORVOSEAllInOneSettingsForm::LoadSettings(const TORVOSEAllInOneSettings& ASettings)
{
    FMinWidth->SetValue(ASettings.MinWidth);
    FMinHeight->SetValue(ASettings.MinHeight);
    FMinSize->SetChecked(ASettings.UseMinSize);
    FDisableSizing->SetChecked(ASettings.DisableSizing);
    // Called directly, so the fields are right even if setting the box from code raises no click.
    MinSizeClick(nullptr);
}

TORVOSEAllInOneSettings TORVOSEAllInOneSettingsForm::Settings()
{
    // The values are matched by position to the fields of the settings, so the order here must
    // follow the order there; swapping the two numbers or the two flags would still compile. The
    // sizes are returned even when the minimum is switched off, so they are not lost.
    return {FMinWidth->Value(), FMinHeight->Value(), FMinSize->Checked(), FDisableSizing->Checked()};
}

// The size fields are greyed out while no minimal size is wanted, but they keep their numbers.
void TORVOSEAllInOneSettingsForm::MinSizeClick(TObject*)
{
    const bool on = FMinSize->Checked();
    FMinWidth->SetEnabled(on);
    FMinHeight->SetEnabled(on);
    FTimes->SetEnabled(on);
}

// --- About -----------------------------------------------------------------------

void ShowAbout()
{
    // The about box gives nothing back, so the callback is empty and the result is ignored.
    RunModal<TORVOSEAbout>(New<TORVOSEAbout>(Application), [](TORVOSEAbout*, TModalResult) {});
}

TORVOSEAbout::TORVOSEAbout(TComponent* AOwner) : TORVOSEDialogForm(AOwner, 0)
{
    SetName(u"ORVOSEAbout");
    SetCaption(u"About");
    SetColor(EditorTheme()->GetColor(0));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(340);
    SetClientHeight(150);

    auto* product = PlaceLabel(this, this, u"lbProduct", u"ORVO2: SkinEditor", 12, 12, 316, 24);
    product->Font()->SetStyle({fsBold});
    // Unnamed: no language changes these three.
    FVersion = PlaceLabel(this, this, u"", BuildText(), 12, 42, 316);
    PlaceLabel(this, this, u"", AuthorText, 12, 66, 316);
    FAddress = PlaceLabel(this, this, u"", AddressText, 12, 90, 316);
    // Blue, underlined and with a hand cursor, the label looks and acts like a link.
    FAddress->Font()->SetColor(clBlue);
    FAddress->Font()->SetStyle({fsUnderline});
    FAddress->SetCursor(crHandPoint);
    FAddress->SetOnClick(TNotifyEvent(this, &TORVOSEAbout::AddressClick));
    // No handler is needed, since the modal result alone closes the box.
    PlaceButton(this, this, u"bOk", u"Ok", 120, 118, 100)->SetModalResult(mrOk);
}

void TORVOSEAbout::AddressClick(TObject*)
{
    // Opens the same constant that the label shows, in the program the system has registered for
    // web addresses.
    ShellExecute(Handle(), u"open", AddressText, nullptr, nullptr);
}

} // namespace v2
