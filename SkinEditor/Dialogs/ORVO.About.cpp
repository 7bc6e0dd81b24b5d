// The about box and its credits banner.
#include "SkinEditor/Dialogs/ORVO.About.h"

#include <algorithm>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Version.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "platform/win/Input.h"
#include "platform/win/SystemSettings.h"

IMPLEMENT_CLASS(TORVOAboutBanner)
IMPLEMENT_CLASS(TORVOAboutForm)

namespace {

constexpr TAlphaColor AboutBannerWhite = AlphaColorFromARGB(255, 255, 255, 255);
// White with alpha 0, not a black zero, so the fades in Paint change in opacity alone and do not
// turn grey halfway.
constexpr TAlphaColor AboutBannerClear = AlphaColorFromARGB(0, 255, 255, 255);
constexpr TAlphaColor AboutBannerBullet = AlphaColorFromARGB(255, 0xC0, 0xC0, 0xC0);

// The fixed part of the credits.
constexpr const char16_t* AboutCredits = u"ORVO Skin Editor\r\n"
                                         u"\r\n"
                                         u"Development\r\n"
                                         u"+The ORVO team\r\n"
                                         u"\r\n"
                                         u"Design\r\n"
                                         u"+The ORVO team\r\n"
                                         u"\r\n"
                                         u"Testers\r\n"
                                         u"+The skin designers of the ORVO community\r\n"
                                         u"\r\n";

} // namespace

// --- Banner ---------------------------------------------------------------------------

TORVOAboutBanner::TORVOAboutBanner(TComponent* AOwner)
    : TNUXCustomControl(AOwner), FTimer(New<TNUXTimer>(this)), FBoldFont(New<TFont>())
{
    SetTabStop(true);
    // The timer stays off until Start has supplied the lines.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(TickInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TORVOAboutBanner::TimerTick));
    FBoldFont->Assign(Font());
    FBoldFont->SetStyle({fsBold});
}

// The bold font has no owner and must be freed here; the timer was created with this control as
// its owner.
TORVOAboutBanner::~TORVOAboutBanner() { Free(FBoldFont); }

Integer TORVOAboutBanner::ScaledLineHeight() const { return ScaleFactor()->Apply(LineHeight); }

void TORVOAboutBanner::Start(const UnicodeString& AText)
{
    FText.clear();
    size_t start = 0;
    // The bound includes the end of the text, so an empty text still gives one empty line, and a
    // text ending in a break gives an extra empty one that is removed below.
    while (start <= AText.size()) {
        size_t end = AText.find_first_of(u"\r\n", start);
        if (end == UnicodeString::npos)
            end = AText.size();
        FText.push_back(AText.substr(start, end - start));
        // CR followed by LF is one break, while either alone also ends a line. For "a\r\nb" the
        // break is found at 1, end moves to 2 and the next line starts at 3.
        if (end < AText.size() && AText[end] == u'\r' && end + 1 < AText.size() && AText[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    // Drops the one empty line made by the final break. "a\r\n\r\n" therefore keeps "a" and one
    // gap, which separates the end of the credits from what follows.
    if (!FText.empty() && FText.back().empty() && (AText.ends_with(u"\n") || AText.ends_with(u"\r")))
        FText.pop_back();
    FPosition = Height();
    FTimer->SetEnabled(true);
    Invalidate();
}

bool TORVOAboutBanner::Running() const { return FTimer->Enabled(); }

// The value is not limited to the scrolling range; Tick wraps a position outside it when it next
// moves the text.
void TORVOAboutBanner::SetPosition(Integer AValue)
{
    FPosition = AValue;
    Invalidate();
}

void TORVOAboutBanner::TimerTick(TObject*) { Tick(); }

void TORVOAboutBanner::Tick()
{
    // The drag owns the position; a step taken now would be overwritten by the next MouseMove.
    if (FScrollingByMouse)
        return;
    // GetKeyState returns a negative value while the key is down.
    if (GetKeyState(VK_LSHIFT) < 0 || GetKeyState(VK_RSHIFT) < 0 || GetKeyState(VK_SHIFT) < 0) {
        if (FPosition > Height())
            FPosition = -TextHeight();
        ++FPosition;
    } else {
        // Wraps once the last line has left the top. With a height of 300 and 20 lines of 16, the
        // text is 320 high: the position runs down to -321, and the next tick sets 300 and steps
        // to 299. The Shift branch mirrors this, from above 300 back to -320.
        if (FPosition < -TextHeight())
            FPosition = Height();
        --FPosition;
    }
    Invalidate();
    // Without a window handle there is nothing to paint, but the position has still moved.
    if (HandleAllocated())
        Update();
}

void TORVOAboutBanner::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_SPACE) {
        FTimer->SetEnabled(!FTimer->Enabled());
        // A zero key marks the press as handled. Pausing stops the timer alone, so the text can
        // still be dragged.
        Key = 0;
        return;
    }
    TNUXCustomControl::KeyDown(Key, Shift);
}

void TORVOAboutBanner::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    // Focus is what brings the Space key to KeyDown after a click.
    if (CanFocus())
        SetFocus();
    if (Button != mbLeft || Shift.Contains(ssDouble))
        return;
    // The press merely arms a drag; the timer keeps scrolling until MouseMove passes the
    // threshold. Capture keeps the moves coming when the pointer leaves the banner.
    SetMouseCapture(true);
    FMousePressed = true;
    FMouseCapturePoint = {X, Y};
}

void TORVOAboutBanner::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    if (!FMousePressed)
        return;
    if (!FScrollingByMouse) {
        // At once when the system drags without a threshold.
        if (std::abs(Y - FMouseCapturePoint.Y) < GetSystemMetrics(SM_CYDRAG))
            return;
        FScrollingByMouse = true;
        // Taken when the drag begins, not at the press, because the timer may have moved the text
        // in between.
        FMouseCapturePosition = FPosition;
    }
    // Reckoned from the fixed start values, so rounding or missed moves cannot add up. Pressed at
    // Y 100 with the text at 50 when the drag begins, a pointer at 130 puts it at 80.
    SetPosition(FMouseCapturePosition + Y - FMouseCapturePoint.Y);
}

void TORVOAboutBanner::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !FMousePressed)
        return;
    // Clearing both flags lets the next Tick go on from where the drag left the text.
    FMousePressed = false;
    FScrollingByMouse = false;
    SetMouseCapture(false);
}

void TORVOAboutBanner::CMFontChanged(TMessage& Message)
{
    TNUXCustomControl::CMFontChanged(Message);
    // Assign copies the style too, so bold has to be set again after it.
    FBoldFont->Assign(Font());
    FBoldFont->SetStyle({fsBold});
}

void TORVOAboutBanner::Paint()
{
    const TRect client = ClientRect();
    TNUXGdiplusCanvas canvas(Canvas()->Handle());
    canvas.FillRectangle(AboutBannerWhite, client, cmSourceCopy);
    const Integer lineHeight = ScaledLineHeight();
    const Integer bullet = ScaleFactor()->Apply(4);
    Integer top = FPosition;
    for (const UnicodeString& line : FText) {
        // The lines run downwards, so once one starts below the bottom edge the rest do too.
        if (top >= client.Bottom)
            break;
        // Lines above the top edge and gaps draw nothing, but they must still advance top below.
        if (top + lineHeight > 0 && !line.empty()) {
            if (line[0] == u'+') {
                const TRect cell{0, top, lineHeight, top + lineHeight};
                const TPoint centre{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
                // With a line height of 16, a bullet of 4 and top at 100, the centre is (8, 108)
                // and the square spans 6 to 10 and 106 to 110. Adding the whole bullet to the left
                // edge keeps an odd size intact: 5 gives 6 to 11.
                canvas.FillRectangle(AboutBannerBullet, {centre.X - bullet / 2, centre.Y - bullet / 2,
                                                         centre.X - bullet / 2 + bullet, centre.Y - bullet / 2 + bullet});
                canvas.TextOut(line.substr(1), {lineHeight, top, client.Right, top + lineHeight}, Font(), taLeftJustify,
                               taAlignTop, false, trhClearTypeGridFit);
            } else {
                canvas.TextOut(line, {0, top, client.Right, top + lineHeight}, FBoldFont, taLeftJustify, taAlignTop,
                               false, trhClearTypeGridFit);
            }
        }
        top += lineHeight;
    }
    const Integer fade = ScaleFactor()->Apply(FadeHeight);
    // The fades go over the finished text, so lines seem to emerge at the bottom and dissolve at
    // the top.
    canvas.FillRectangleByGradient(AboutBannerWhite, AboutBannerClear, {client.Left, 0, client.Right, fade},
                                   gmVertical);
    canvas.FillRectangleByGradient(AboutBannerClear, AboutBannerWhite,
                                   {client.Left, client.Bottom - fade, client.Right, client.Bottom}, gmVertical);
}

// --- Form ---------------------------------------------------------------------------

std::vector<UnicodeString> ORVOAboutTranslations(const UnicodeString& ALangFolder)
{
    std::vector<UnicodeString> entries;
    WideEnumFiles(ALangFolder, u"*.lng;", false, {ffoFile}, [&](TNUXFindFileInfo* AInfo) {
        TNUXLocalizationInfo info;
        // A language file whose header cannot be read is left out of the credits.
        if (ReadLanguageFileHeaderFromFile(AInfo->FullFileName(), info))
            entries.push_back(u"+" + info.Name + u" - " + info.Author);
    });
    std::sort(entries.begin(), entries.end(),
              [](const UnicodeString& a, const UnicodeString& b) { return WideCompareLogical(a, b, true) < 0; });
    return entries;
}

UnicodeString ORVOAboutLocalizedFileName(const UnicodeString& AFileName, Integer ALangID)
{
    // The suffix travels as part of the new extension: ".rtf" is replaced by "-en.rtf", which
    // leaves the folder and the base name untouched.
    return ChangeFileExt(AFileName, (ALangID == 1049 ? u"-ru" : u"-en") + WideExtractFileExt(AFileName));
}

TORVOAboutForm::TORVOAboutForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOAboutForm");
    SetCaption(u"About");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(620);
    SetClientHeight(500);

    auto* background = New<TNUXPanel>(this);
    background->SetParent(this);
    background->SetAlign(alTop);
    background->SetHeight(80);
    lbVersionInfo = New<TNUXLabel>(this);
    lbVersionInfo->SetName(u"lbVersionInfo");
    lbVersionInfo->SetParent(background);
    lbVersionInfo->SetAlign(alTop);
    lbVersionInfo->SetAlignment(taRightJustify);
    lbBuildDate = New<TNUXLabel>(this);
    lbBuildDate->SetName(u"lbBuildDate");
    lbBuildDate->SetParent(background);
    lbBuildDate->SetAlign(alTop);
    lbBuildDate->SetAlignment(taRightJustify);

    auto* bottom = New<TNUXPanel>(this);
    bottom->SetParent(this);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(40);
    btnOk = New<TNUXButton>(this);
    btnOk->SetName(u"btnOk");
    btnOk->SetParent(bottom);
    // Repeats the client width set above: 620 - 8 - 88 = 524 leaves a margin of 8 at the right, so
    // both numbers must change together.
    btnOk->SetBounds(620 - 8 - 88, 8, 88, 25);
    btnOk->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);

    Main = New<TNUXPanel>(this);
    Main->SetName(u"Main");
    Main->SetParent(this);
    Main->SetAlign(alClient);
    // White like the banner's own background, so the margins around the banner do not show as a
    // frame.
    Main->Style()->ColorContent1()->SetAsColor(clWhite);
    Main->Style()->ColorContent2()->SetAsColor(clWhite);

    auto* links = New<TNUXPanel>(Main);
    links->SetParent(Main);
    links->SetAlign(alBottom);
    links->SetHeight(24);
    lbHistory = New<TNUXLabel>(this);
    lbHistory->SetName(u"lbHistory");
    lbHistory->SetParent(links);
    lbHistory->SetAlign(alRight);
    lbHistory->SetWidth(110);
    lbHistory->SetCaption(u"Version history");
    lbHistory->SetOnClick(TNotifyEvent(this, &TORVOAboutForm::HistoryClick));
    lbLicense = New<TNUXLabel>(this);
    lbLicense->SetName(u"lbLicense");
    lbLicense->SetParent(links);
    lbLicense->SetAlign(alRight);
    lbLicense->SetWidth(110);
    lbLicense->SetCaption(u"License");
    lbLicense->SetOnClick(TNotifyEvent(this, &TORVOAboutForm::LicenseClick));

    FBanner = New<TORVOAboutBanner>(this);
    FBanner->SetName(u"Banner");
    FBanner->SetParent(Main);
    FBanner->SetAlign(alClient);
    FBanner->SetAlignWithMargins(true);
    FBanner->Margins()->SetMargins({12, 12, 12, 4});

    // The credits start once the form is on screen.
    FTimer = New<TNUXTimer>(this);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer(TNotifyEvent(this, &TORVOAboutForm::TimerTick));
}

void TORVOAboutForm::TimerTick(TObject*)
{
    // Switched off first, so the credits are built and started once. Running from the timer rather
    // than the constructor also means that a derived form's CreditsText is the one called.
    FTimer->SetEnabled(false);
    FBanner->Start(CreditsText());
}

UnicodeString TORVOAboutForm::CreditsText()
{
    UnicodeString text = AboutCredits;
    text += u"Translations\r\n";
    for (const UnicodeString& entry : ORVOAboutTranslations(CoreConfigGetPath(ORVO_PATH_LANGS)))
        text += entry + u"\r\n";
    return text + u"\r\n";
}

UnicodeString TORVOAboutForm::HistoryFileName() { return CoreProgramFolder() + u"History.txt"; }
UnicodeString TORVOAboutForm::LicenseFileName() { return CoreProgramFolder() + u"License.rtf"; }

void TORVOAboutForm::Localize()
{
    TNUXLocalizableForm::Localize();
    // Installations outside multi-user mode show the build date with "Portable " in front.
    UnicodeString date = CoreMultiUserMode() ? UnicodeString() : UnicodeString(u"Portable ");
    lbBuildDate->SetCaption(date + CoreBuildDateText());
    lbVersionInfo->SetCaption(CoreVersionInfoText());
}

void TORVOAboutForm::OpenFile(const UnicodeString& AFileName) { ShellOpen(AFileName); }
// The name is asked for at the click through a virtual method, so a derived form can choose
// another file.
void TORVOAboutForm::HistoryClick(TObject*) { OpenFile(HistoryFileName()); }
void TORVOAboutForm::LicenseClick(TObject*) { OpenFile(LicenseFileName()); }
