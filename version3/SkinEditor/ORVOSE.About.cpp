/*
 * Builds the about box in code and shows it as a modal dialog. The constructor creates the
 * controls at fixed pixel positions and fills in their texts, taking the version and build date
 * from the core version functions. The static entry point creates the form, runs it and frees it
 * again, so no instance outlives the call. The two overridden hooks let the base class do its work
 * first and then put the fixed background colour back.
 */
#include "version3/SkinEditor/ORVOSE.About.h"

#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Services/Core/ORVO.Core.Version.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEAbout)

namespace {

const char16_t SMaker[] = u"The ORVO3SE developers";
const char16_t SSupport[] = u"support@orvo.example";
const char16_t SWebAddress[] = u"https://orvo.example/";
const char16_t SCredit[] = u"Powered By zlib and the X Window System";
const char16_t SCreditAddress[] = u"https://zlib.net/";
constexpr TColor Background = TColor(0xDFDFDF);

} // namespace

TORVOSEAbout::TORVOSEAbout(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSEAbout");
    SetCaption(u"About");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(516);
    SetClientHeight(371);

    lbVersion = MakeLabel(this, u"lbVersion", {216, 12, 500, 40}, CoreVersionGetFullText());
    lbVersion->SetAlignment(taRightJustify);
    lbVersion->Font()->SetHeight(-24);
    lbVersion->Font()->SetStyle({fsBold});
    lbVersion->Font()->SetColor(clWhite);
    // White text on the light grey background has little contrast, so the contour in a darker grey
    // gives the letters their edge.
    lbVersion->Style()->SetEffect(sleContour);
    lbVersion->Style()->SetColor(3, TColor(0x808080));
    lbBuildDate = MakeLabel(this, u"lbBuildDate", {216, 42, 500, 58}, CoreVersionGetBuildDateText());
    lbBuildDate->SetAlignment(taRightJustify);

    pnContent = New<TNUXPanel>(this);
    pnContent->SetName(u"pnContent");
    pnContent->SetParent(this);
    pnContent->SetBounds(16, 72, 484, 240);
    // The content gradient from white to white.
    pnContent->Style()->SetColor(2, clWhite);
    pnContent->Style()->SetColor(3, clWhite);
    // From here the bounds are relative to the panel: it is 484 wide, so a right edge of 468
    // leaves the same 16 pixels as the left edge.
    L1 = MakeLabel(pnContent, u"L1", {16, 20, 140, 36}, u"Developer:");
    L2 = MakeLabel(pnContent, u"L2", {16, 44, 140, 60}, u"Support:");
    lbMaker = MakeLabel(pnContent, u"lbMaker", {150, 20, 468, 36}, SMaker);
    lbMaker->Font()->SetStyle({fsBold});
    lbSupport = MakeLabel(pnContent, u"lbSupport", {150, 44, 468, 60}, SSupport);
    lbWeb = MakeLabel(pnContent, u"lbWeb", {16, 190, 468, 206}, SWebAddress);
    lbWeb->SetURL(SWebAddress);
    lbCredit = MakeLabel(pnContent, u"lbCredit", {16, 212, 468, 228}, SCredit);
    lbCredit->SetURL(SCreditAddress);

    bOk = New<TNUXButton>(this);
    bOk->SetName(u"bOk");
    bOk->SetParent(this);
    // Placed from the client size, giving left 402 and top 328 with 16 pixels to the right and
    // bottom edges. These numbers repeat the client size set above and must change with it.
    bOk->SetBounds(516 - 16 - 98, 371 - 16 - 27, 98, 27);
    bOk->SetCaption(u"Ok");
    bOk->SetModalResult(mrOk);
    bOk->SetDefault(true);
}

void TORVOSEAbout::Initialize()
{
    TNUXLocalizableForm::Initialize();
    SetColor(Background);
}

void TORVOSEAbout::SkinDataChanged()
{
    TNUXLocalizableForm::SkinDataChanged();
    SetColor(Background);
}

TNUXLabel* TORVOSEAbout::MakeLabel(TWinControl* AParent, const char16_t* AName, const TRect& ABounds,
                                   const UnicodeString& ACaption)
{
    auto* label = New<TNUXLabel>(this);
    label->SetName(AName);
    label->SetParent(AParent);
    // Turned off before the bounds and caption are set, so that the label keeps the given
    // rectangle. A right-aligned text needs that fixed width to align against.
    label->SetAutoSize(false);
    label->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    label->SetCaption(ACaption);
    return label;
}

void TORVOSEAbout::Execute()
{
    // The form has no owner, so nothing else frees it: both the normal and the exception path
    // below have to.
    auto* about = New<TORVOSEAbout>(nullptr);
    try {
        about->ShowModal();
    } catch (...) {
        Free(about);
        throw;
    }
    Free(about);
}

} // namespace v3
