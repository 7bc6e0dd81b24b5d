/*
 * Supplies what the designer's palette can create: for each info class its control class, icon and
 * starting look. CreateComponentFromInfo asks an info for the class, lets the container build the
 * control, hands it to the info's Initialize and then sets its position. The Initialize bodies
 * share a few helpers that load a picture, set a size or bind to a provider.
 * ORVOSEComponentPaletteEntries lists the same infos in display order with their groups. The infos
 * hold no state, so the order of calls matters only within one creation.
 */
#include "version3/SkinEditor/ORVOSE.ComponentInfos.h"

#include "platform/classes/Resources.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.Gauge.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"
#include "version3/SkinEngine/PYX.Controls.ScrollBar.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {
namespace {

// The defaults stand for one frame, horizontal layout and no margins, so a call spells out only
// what differs: {u"COMPONENT_GAUGE", 2, true} is two frames in the vertical layout with no
// margins.
struct TSamplePicture {
    const char16_t* Name;
    Integer FrameCount = 1;
    bool Vertical = false;
    TRect Margins{};
};

// One of the program's bitmaps as the control's picture.
void LoadSample(TNUXSkinImage* AImage, const TSamplePicture& ASample)
{
    // The bracket makes the picture, layout, frame count and margins one update, since the picture
    // makes sense only when all four agree.
    AImage->BeginUpdate();
    AImage->LoadFromResource(HInstance, ASample.Name);
    AImage->SetLayout(ASample.Vertical ? mbslVertical : mbslHorizontal);
    AImage->SetFrameCount(ASample.FrameCount);
    AImage->SetMargins(ASample.Margins);
    AImage->EndUpdate();
}

// The size goes to the same placement object on which CreateComponentFromInfo later sets anchors
// and margins, not to the control directly.
void SetSampleSize(TPYXControl* AControl, Integer AWidth, Integer AHeight)
{
    AControl->PlaceInfo()->SetSize({AWidth, AHeight});
}

// Joins a provider's pin to a pin of the control. The provider is given by name, so no pointer to
// it is needed here: the rating control takes "Mark" of prvPlayingFileInfo as its "DisplayValue".
void Bind(TPYXControl* AControl, const UnicodeString& AProvider, const UnicodeString& ASourcePin,
          const UnicodeString& ATargetPin)
{
    AControl->Bindings()->AddByName(AProvider, ASourcePin, ATargetPin);
}

// The skin's shared display menu, when it has one.
void UseDisplayMenu(TPYXControl* AControl)
{
    // The cast yields null when the component found is not a popup menu, as well as when there is
    // none, so the control is then given a null menu.
    AControl->SetPopupMenu(dynamic_cast<TPopupMenu*>(SkinEngineManager()->FindComponent(u"pmDisplay")));
}

// An unchecked downcast: T must be the class, or a base of the class, that the same info's
// ComponentClass returns. CreateComponentFromInfo keeps to this by creating and initializing
// through one info.
template <class T>
T* As(TPYXControl* AControl)
{
    return static_cast<T*>(AControl);
}

// Works on the common base of both scroll bar classes, so the caller's flag must match the class
// its info creates; nothing here checks it.
void InitializeScrollBar(TPYXControl* AControl, bool AHorizontal)
{
    auto* bar = As<TPYXCustomScrollBar>(AControl);
    if (AHorizontal) {
        LoadSample(bar->Skin(), {u"COMPONENT_SCROLL_H_BK"});
        LoadSample(bar->SkinButtonDown(), {u"COMPONENT_SCROLL_H_DOWN", 4, true});
        LoadSample(bar->SkinButtonUp(), {u"COMPONENT_SCROLL_H_UP", 4, true});
        // The thumb has margins only at its ends along the scrolling axis: 4 at left and right
        // here, 4 at top and bottom for the vertical bar.
        LoadSample(bar->SkinThumb(), {u"COMPONENT_SCROLL_H_THUMB", 1, false, {4, 0, 4, 0}});
        SetSampleSize(AControl, 40, 16);
    } else {
        LoadSample(bar->Skin(), {u"COMPONENT_SCROLL_BK"});
        LoadSample(bar->SkinButtonDown(), {u"COMPONENT_SCROLL_DOWN", 4, true});
        LoadSample(bar->SkinButtonUp(), {u"COMPONENT_SCROLL_UP", 4, true});
        LoadSample(bar->SkinThumb(), {u"COMPONENT_SCROLL_THUMB", 1, false, {0, 4, 0, 4}});
        SetSampleSize(AControl, 16, 40);
    }
}

} // namespace

// Defines the two overrides that the header's macros declare in every info. Initialize is left out
// because it differs by kind; an info without one here runs the Initialize it inherits.
#define ORVOSE_COMPONENT_CLASS(AInfo, AControl, AIcon)                                                                \
    TClass AInfo::ComponentClass() const { return AControl::StaticClass(); }                                          \
    UnicodeString AInfo::GetIcon() const { return AIcon; }

ORVOSE_COMPONENT_CLASS(TORVOSEComponentAnimatorInfo, TPYXAnimator, u"PALETTE_COMPONENT_ANIMATOR")
void TORVOSEComponentAnimatorInfo::Initialize(TPYXControl* AControl) const
{
    // The twelve frames use the default horizontal layout, unlike most of the samples with several
    // frames.
    LoadSample(AControl->Skin(), {u"COMPONENT_ANIMATOR", 12});
    As<TPYXAnimator>(AControl)->SetAnimationInterval(100);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentButtonInfo, TPYXButton, u"PALETTE_COMPONENT_BUTTON")
void TORVOSEComponentButtonInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_BUTTON", 4, true, {4, 4, 4, 4}});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentCoverArtInfo, TPYXCoverArtDisplay, u"PALETTE_COMPONENT_COVERART")
void TORVOSEComponentCoverArtInfo::Initialize(TPYXControl* AControl) const
{
    // No sample picture is loaded for this control, so it needs a size of its own.
    SetSampleSize(AControl, 200, 200);
    Bind(AControl, u"prvPlayingFileInfo", u"CoverArt", u"DisplayValue");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentDigitsDisplayInfo, TPYXDigitsDisplay, u"PALETTE_COMPONENT_DIGITS")
void TORVOSEComponentDigitsDisplayInfo::Initialize(TPYXControl* AControl) const
{
    // The time display's info inherits this method and creates another control class, so the code
    // keeps to members of TPYXControl and does no cast to the digits display.
    LoadSample(AControl->Skin(), {u"COMPONENT_DIGITS", 13, true});
    AControl->Skin()->SetHitTestMaskMode(htmOpaque);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentEQDisplayInfo, TPYXEqualizerDisplay, u"PALETTE_COMPONENT_EQDISPLAY")
void TORVOSEComponentEQDisplayInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_EQDISPLAY"});
    // Colours are in 0x00BBGGRR order: 0x003676 is red 0x76, green 0x36, blue 0, and 0x2360D0 is
    // red 0xD0, green 0x60, blue 0x23.
    As<TPYXEqualizerDisplay>(AControl)->SetColorPreamp(TColor(0x003676));
    As<TPYXEqualizerDisplay>(AControl)->SetColorCurve(TColor(0x2360D0));
    Bind(AControl, u"prvEqualizer", u"Curve", u"Action");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentGaugeInfo, TPYXGauge, u"PALETTE_COMPONENT_GAUGE")
void TORVOSEComponentGaugeInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_GAUGE", 2, true});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentPlaylistBoxInfo, TPYXPlaylistBox, u"PALETTE_COMPONENT_PLAYLISTBOX")
void TORVOSEComponentPlaylistBoxInfo::Initialize(TPYXControl* AControl) const
{
    SetSampleSize(AControl, 100, 21);
    AControl->Font()->SetColor(clWhite);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentPlaylistTabsInfo, TPYXPlaylistTabs, u"PALETTE_COMPONENT_PLAYLISTTABS")
void TORVOSEComponentPlaylistTabsInfo::Initialize(TPYXControl* AControl) const
{
    // The tabs keep their picture and both fonts in a separate options object, so the defaults go
    // there and not to the control's own Skin and Font.
    TPYXPlaylistTabsOptions* options = As<TPYXPlaylistTabs>(AControl)->TabsOptions();
    LoadSample(options->Skin(), {u"COMPONENT_PLAYLISTTABS", 2, true});
    options->Font()->SetColor(TColor(0x808080));
    // In 0x00BBGGRR order this is red 0xC7, green 0x6C, blue 0x36, an orange that sets the active
    // tab apart from the grey ones.
    options->FontActive()->SetColor(TColor(0x366CC7));
    SetSampleSize(AControl, 250, 23);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentRatingInfo, TPYXRating, u"PALETTE_COMPONENT_RATING")
void TORVOSEComponentRatingInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_RATING", 4});
    // Two pins of one provider are used: "Mark" supplies the value and "MarkAvailable" drives the
    // visibility.
    Bind(AControl, u"prvPlayingFileInfo", u"Mark", u"DisplayValue");
    Bind(AControl, u"prvPlayingFileInfo", u"MarkAvailable", u"Visibility");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentRunningLineInfo, TPYXRunningLine, u"PALETTE_COMPONENT_RUNNINGLINE")
void TORVOSEComponentRunningLineInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_RUNNINGLINE", 2, true});
    AControl->Font()->SetColor(clWhite);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentScrollBarInfo, TPYXScrollBarVertical, u"PALETTE_COMPONENT_SCROLL")
void TORVOSEComponentScrollBarInfo::Initialize(TPYXControl* AControl) const
{
    InitializeScrollBar(AControl, false);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentScrollBarHorzInfo, TPYXScrollBarHorizontal, u"PALETTE_COMPONENT_SCROLL_H")
void TORVOSEComponentScrollBarHorzInfo::Initialize(TPYXControl* AControl) const
{
    InitializeScrollBar(AControl, true);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSliderHInfo, TPYXSliderHorizontal, u"PALETTE_COMPONENT_SLIDER_H")
void TORVOSEComponentSliderHInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_SLIDER_H", 2, true, {2, 2, 2, 2}});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSliderMInfo, TPYXSliderMasked, u"PALETTE_COMPONENT_SLIDER_M")
void TORVOSEComponentSliderMInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_SLIDER_M", 9, true});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSliderVInfo, TPYXSliderVertical, u"PALETTE_COMPONENT_SLIDER_V")
void TORVOSEComponentSliderVInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_SLIDER_V", 2, true, {2, 2, 2, 2}});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSpectrumInfo, TPYXSpectrumDisplay, u"PALETTE_COMPONENT_SPECTRUM")
void TORVOSEComponentSpectrumInfo::Initialize(TPYXControl* AControl) const
{
    Bind(AControl, u"prvVisual", u"ContextMenu", u"ContextMenu");
    Bind(AControl, u"prvVisual", u"DisplayValue", u"DisplayValue");
    SetSampleSize(AControl, 100, 50);
    UseDisplayMenu(AControl);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSpectrogramDisplayInfo, TPYXSpectrogramDisplay,
                       u"PALETTE_COMPONENTBAR_SPECTROGRAM")
void TORVOSEComponentSpectrogramDisplayInfo::Initialize(TPYXControl* AControl) const
{
    // Runs for the waveform display too, whose info inherits it. A cast to TPYXSpectrogramDisplay
    // added here would be wrong for that control.
    Bind(AControl, u"prvVisual", u"DisplayValue", u"DisplayValue");
    SetSampleSize(AControl, 100, 50);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSwitchInfo, TPYXSwitch, u"PALETTE_COMPONENT_SWITCH")
void TORVOSEComponentSwitchInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_CHECKBOX", 8, true});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentTextDisplayInfo, TPYXTextDisplay, u"PALETTE_COMPONENT_TEXT")
void TORVOSEComponentTextDisplayInfo::Initialize(TPYXControl* AControl) const
{
    SetSampleSize(AControl, 120, 20);
}

// No Initialize follows, because this info derives from the digits display's: a new time display
// gets the same 13-frame picture and hit test mode.
ORVOSE_COMPONENT_CLASS(TORVOSEComponentTimeDisplayInfo, TPYXTimeDisplay, u"PALETTE_COMPONENT_TIME")

ORVOSE_COMPONENT_CLASS(TORVOSEComponentVisualDisplayInfo, TPYXVisualDisplay, u"PALETTE_COMPONENT_VISUAL")
void TORVOSEComponentVisualDisplayInfo::Initialize(TPYXControl* AControl) const
{
    LoadSample(AControl->Skin(), {u"COMPONENT_VISUAL"});
    UseDisplayMenu(AControl);
    Bind(AControl, u"prvVisual", u"DisplayValue", u"DisplayValue");
}

// Takes its defaults from the spectrogram's info: the "DisplayValue" binding to prvVisual and a
// size of 100 x 50.
ORVOSE_COMPONENT_CLASS(TORVOSEComponentWaveFormDisplayInfo, TPYXWaveFormDisplay, u"PALETTE_COMPONENT_WAVEFORM")

#undef ORVOSE_COMPONENT_CLASS

TPYXControl* CreateComponentFromInfo(TORVOSEComponentInfoClass AInfo, TPYXLayoutContainer* AContainer,
                                     const TPoint& APoint)
{
    // The class and the defaults must come from the same info, since the Initialize methods cast
    // the control without a check.
    TPYXControl* control = AContainer->CreateControl(AInfo->ComponentClass());
    try {
        AInfo->Initialize(control);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        // With left and top anchors the point becomes the left and top margins: a point of 30, 12
        // gives {30, 12, 0, 0}. The size set by Initialize is a separate value and stays.
        control->PlaceInfo()->SetMargins({APoint.X, APoint.Y, 0, 0});
    } catch (...) {
        // If setting the defaults or the place throws, the half-prepared control is freed before
        // the exception goes on, so the caller has nothing to clean up.
        Free(control);
        throw;
    }
    return control;
}

// Order and group work together: TORVOSEComponentBar puts a separator wherever the group differs
// from that of the item before, starting from 0. Entries of one group must therefore stay
// adjacent, or the group would show up in several pieces.
const std::vector<TORVOSEComponentPaletteEntry>& ORVOSEComponentPaletteEntries()
{
    // Built on the first call and then shared, so callers may keep the reference. The entries
    // point to the static instance of each info class and own nothing.
    static const std::vector<TORVOSEComponentPaletteEntry> entries = {
        {TORVOSEComponentAnimatorInfo::Class(), 0},
        {TORVOSEComponentButtonInfo::Class(), 0},
        {TORVOSEComponentSwitchInfo::Class(), 0},
        {TORVOSEComponentTextDisplayInfo::Class(), 0},
        {TORVOSEComponentRunningLineInfo::Class(), 0},
        {TORVOSEComponentDigitsDisplayInfo::Class(), 1},
        {TORVOSEComponentTimeDisplayInfo::Class(), 1},
        {TORVOSEComponentCoverArtInfo::Class(), 1},
        {TORVOSEComponentEQDisplayInfo::Class(), 1},
        {TORVOSEComponentRatingInfo::Class(), 1},
        {TORVOSEComponentSpectrogramDisplayInfo::Class(), 2},
        {TORVOSEComponentWaveFormDisplayInfo::Class(), 2},
        {TORVOSEComponentSpectrumInfo::Class(), 2},
        {TORVOSEComponentVisualDisplayInfo::Class(), 2},
        {TORVOSEComponentGaugeInfo::Class(), 3},
        {TORVOSEComponentScrollBarInfo::Class(), 3},
        {TORVOSEComponentScrollBarHorzInfo::Class(), 3},
        {TORVOSEComponentSliderHInfo::Class(), 3},
        {TORVOSEComponentSliderVInfo::Class(), 3},
        {TORVOSEComponentSliderMInfo::Class(), 3},
        {TORVOSEComponentPlaylistTabsInfo::Class(), 4},
        {TORVOSEComponentPlaylistBoxInfo::Class(), 4},
    };
    return entries;
}

} // namespace v3
