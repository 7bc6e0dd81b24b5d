/*
 * Extends the shared about box with a strip of library names and language-dependent file names.
 * The constructor adds the strip to the panel the base has already built, and the overrides reach
 * the screen through the base's click handlers. ORVOSEShowAbout creates the form, runs it and
 * frees it.
 */
#include "SkinEditor/Dialogs/ORVOSE.About.h"

#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"

IMPLEMENT_CLASS(TORVOSEAboutForm)

namespace {
// What this build of the editor stands on.
constexpr const char16_t* AboutPoweredBy[] = {u"Cairo", u"FreeType", u"HarfBuzz", u"Xlib"};
} // namespace

TORVOSEAboutForm::TORVOSEAboutForm(TComponent* AOwner) : TORVOAboutForm(AOwner)
{
    auto* strip = New<TNUXPanel>(this);
    strip->SetParent(Main);
    strip->SetAlign(alBottom);
    strip->SetHeight(20);
    lbPoweredBy = New<TNUXLabel>(this);
    lbPoweredBy->SetName(u"lbPoweredBy");
    lbPoweredBy->SetParent(strip);
    lbPoweredBy->SetAlign(alLeft);
    lbPoweredBy->SetWidth(80);
    lbPoweredBy->SetCaption(u"Powered By");
    for (const char16_t* name : AboutPoweredBy) {
        // No pointer is kept, since the form is the owner of these labels.
        auto* label = New<TNUXLabel>(this);
        label->SetParent(strip);
        label->SetAlign(alLeft);
        label->SetLeft(10000); // after the ones before
        label->SetWidth(70);
        label->SetCaption(name);
    }
}

UnicodeString TORVOSEAboutForm::HistoryFileName()
{
    // The qualified call fetches the base path; an unqualified one would call this override again
    // without end.
    return ORVOAboutLocalizedFileName(TORVOAboutForm::HistoryFileName(), CurrentLocalization()->LangID());
}

UnicodeString TORVOSEAboutForm::LicenseFileName()
{
    return ORVOAboutLocalizedFileName(TORVOAboutForm::LicenseFileName(), CurrentLocalization()->LangID());
}

void ORVOSEShowAbout()
{
    auto* form = New<TORVOSEAboutForm>(nullptr);
    try {
        form->ShowModal();
    } catch (...) {
        // The form has no owner, so it must be freed here before the exception goes on.
        Free(form);
        throw;
    }
    Free(form);
}
