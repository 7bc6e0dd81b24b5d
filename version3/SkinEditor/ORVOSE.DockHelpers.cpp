/*
 * Adapts the dock layer to the editor in two separate ways. A localization listener, registered
 * while the unit is started and removed when it is finished, reads the colour dialog's texts again
 * on a language change and hands them over. The caption painter first asks whether the panel's
 * image fits the caption, then draws the text in bold in the space that remains.
 */
#include "version3/SkinEditor/ORVOSE.DockHelpers.h"

#include "platform/dock/DockSite.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "version3/Bridge/Bridge.ColorPicker.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEDockControlPainter)

namespace {

constexpr Integer ButtonTextsMessage = 18;

class TORVOSELocalizationListener : public TInterfacedObject, public virtual INUXLocalizationListener {
public:
    void LangInitialize() override {}
    void LangChanged() override
    {
        TBridgeColorDialogTexts texts;
        texts.OK = ReadLocalizedMessagePart(ButtonTextsMessage, 0);
        texts.Cancel = ReadLocalizedMessagePart(ButtonTextsMessage, 1);
        texts.Caption = ReadLocalizedString(u"ORVOSEOptionsEditingFrame", u"C1", u"");
        SetColorDialogTexts(texts);
    }
};

// Held here as well as by the localization, which may be replaced.
TComPtr<INUXLocalizationListener> Listener;

void InitializeDockHelpers()
{
    Listener = TComPtr<INUXLocalizationListener>(New<TORVOSELocalizationListener>());
    TNUXLocalization::ListenerAdd(Listener.Get());
}

void FinalizeDockHelpers()
{
    // Removal comes first because it needs the pointer that the next line lets go.
    TNUXLocalization::ListenerRemove(Listener.Get());
    Listener = nullptr;
    SetColorDialogTexts({});
}

} // namespace

const TUnit ORVOSEDockHelpersUnit{"ORVOSE.DockHelpers", InitializeDockHelpers, FinalizeDockHelpers};

bool TORVOSEDockControlPainter::CaptionImageRect(TDockPanel* Panel, const TRect& Rect, TRect& AImage) const
{
    // A panel without a site has no image list, and an index outside the list counts as no image.
    TCustomImageList* images = Panel->Site() ? Panel->Site()->Images() : nullptr;
    if (!images || Panel->ImageIndex() < 0 || Panel->ImageIndex() >= images->Count())
        return false;
    // Centres the image: 16 pixels in a caption of 20 start 2 below its top. An image of 24 would
    // start 2 above it and is refused by the test below.
    const Integer top = Rect.Top + (Rect.Height() - images->Height()) / 2;
    AImage = {Rect.Left, top, Rect.Left + images->Width(), top + images->Height()};
    // Both corners inside, the far one on the edge included.
    return AImage.Top >= Rect.Top && AImage.Right <= Rect.Right && AImage.Bottom <= Rect.Bottom;
}

void TORVOSEDockControlPainter::PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active)
{
    TRect text = Rect;
    TRect image;
    if (CaptionImageRect(Panel, Rect, image)) {
        Panel->Site()->Images()->Draw(Canvas, image.Left, image.Top, Panel->ImageIndex());
        // Without an image the text keeps the full rectangle.
        text.Left = image.Right + 2 * ButtonSpacing();
    }
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->Assign(CaptionFont());
    Canvas->Font()->SetColor(CaptionTextColor(Active));
    Canvas->Font()->SetStyle({fsBold});
    RECT r = ToRECT(text);
    const UnicodeString caption = Panel->Caption();
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    // DT_NOPREFIX draws an ampersand in a caption as it is, and a caption too long for the
    // rectangle ends in an ellipsis.
    DrawText(Canvas->Handle(), caption.c_str(), Integer(caption.size()), &r,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

} // namespace v3
