/*
 * Gives each palette entry its behaviour: the control class it makes, the bitmap it shows and the
 * defaults a new control starts with. CreateControl is the common path: it constructs the control,
 * parents it, lets the entry's InitializeControl pre-set it and then places it. Those
 * InitializeControl bodies are put together from a few helpers that load a sample picture, set a
 * size or link a provider, and some entries borrow another entry's body by a qualified call.
 * ORVOSEComponentEntries fixes the order and the groups. No info holds state, so a call changes
 * only the glyph or control handed to it.
 */
#include "SkinEditor/ORVOSE.ComponentInfos.h"

#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Edit.h"
#include "SkinEngine/Controls/PYX.Controls.Equalizer.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "platform/classes/Resources.h"
#include "platform/vcl/Menus.h"

namespace {

// Glyphs and sample pictures alike are bitmap resources of this module, found by name through
// HInstance.
void LoadPaletteGlyph(TNUXSkinImage* AGlyph, const UnicodeString& AName)
{
    AGlyph->LoadFromImageResource(HInstance, AName, RT_BITMAP);
}

// How a sample picture is cut up. The defaults mean one frame and no margins, so
// {u"COMPONENT_VISUAL"} is complete, while {u"COMPONENT_BUTTON", 4, true, {4, 4, 4, 4}} means four
// frames laid out vertically with a margin of 4 on each side. Name is only borrowed: the string
// must live until LoadSampleTexture returns.
struct TSampleTexture {
    const char16_t* Name;
    Integer FrameCount = 1;
    bool Vertical = false;
    TRect Margins{};
};

// The control's own copy of a built-in sample picture, so that a texture it
// shared with others stays as it was.
void LoadSampleTexture(TNUXResourceTexture* ATexture, const TSampleTexture& ASample)
{
    // This has to come before the image set is fetched; a set taken earlier could still be the
    // shared one, and Clear would then empty it for its other users.
    ATexture->MakeUnique();
    TNUXSkinImageSet* set = ATexture->ImageSet();
    set->BeginUpdate();
    try {
        // Clearing leaves one empty image at the default DPI.
        set->Clear();
        TNUXSkinImageSetImage* image = set->Items(0);
        image->LoadFromImageResource(HInstance, ASample.Name, RT_BITMAP);
        // Without Vertical the layout is not touched, so the image keeps the one it has after
        // loading.
        if (ASample.Vertical)
            image->SetLayout(ilVertical);
        // Frame count and margins follow the load because they describe the picture just loaded.
        image->SetFrameCount(ASample.FrameCount);
        image->SetMargins(ASample.Margins);
    } catch (...) {
        // BeginUpdate must be matched on the failing path too, or the texture would stay locked in
        // its update.
        set->EndUpdate();
        throw;
    }
    set->EndUpdate();
}

// Width and height go through the place info, the same object in which CreateControl later sets
// anchors and margins; the two do not overwrite each other.
void SetSampleSize(TPYXControl* AControl, Integer AWidth, Integer AHeight)
{
    AControl->PlaceInfo()->Size()->SetValue({AWidth, AHeight});
}

// P.S to T: the provider (or the skin object owning one) named P feeds its pin
// S into the control's pin T.
void LinkToProvider(TPYXControl* AControl, const UnicodeString& AProvider, const UnicodeString& ASourcePin,
                    const UnicodeString& ATargetPin)
{
    // Only names are passed on; nothing here checks that the provider or the pins exist.
    AControl->Bindings()->LinkAdd(AProvider, ASourcePin, ATargetPin);
}

// An unchecked cast. It holds only because each InitializeControl is given a control of the class
// its own GetControlClass names, or of one derived from it; any other control is undefined
// behaviour.
template <class T>
T* As(TPYXControl* AControl)
{
    return static_cast<T*>(AControl);
}

} // namespace

// The fallback glyph. The infos listed in ORVOSEComponentEntries each override it through the
// macro below.
void TORVOSEComponentInfo::AssignGlyph(TNUXSkinImage* AGlyph) const
{
    LoadPaletteGlyph(AGlyph, u"PALETTEBAR_GLYPH_DEFAULT");
}

// APosition is relative to the parent: {30, 12} becomes a left margin of 30 and a top margin of
// 12. An exception from any step after construction leaves no control behind and reaches the
// caller.
TPYXControl* TORVOSEComponentInfo::CreateControl(TPYXCustomVisualItem* AParent, const TPoint& APosition) const
{
    IORVOSESkinRuntime* runtime = ORVOSESkinRuntime();
    // Without a runtime the control is constructed with no owner, so only its parent or the caller
    // can look after it.
    TComponent* owner = runtime ? runtime->Owner() : nullptr;
    auto* control = static_cast<TPYXControl*>(GetControlClass()->Construct(owner));
    try {
        control->SetParent(AParent);
        // The defaults run before the placement, so the drop position wins over any anchors or
        // margins they might set.
        InitializeControl(control);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Margins()->SetValue({APosition.X, APosition.Y, 0, 0});
    } catch (...) {
        // The caller has not seen the pointer yet, so the half-made control must be freed here.
        Free(control);
        throw;
    }
    return control;
}

UnicodeString TORVOSEComponentInfo::GetHint() const
{
    return GetControlClass()->ClassName();
}

// Defines two of the three overrides the header declares for each info; InitializeControl is
// written by hand after each use. The parameter is called AGlyph_ because AGlyph is the macro's
// own argument and would be replaced by the resource name.
#define ORVOSE_COMPONENT_CLASS(AInfo, AControl, AGlyph)                                                               \
    TClass AInfo::GetControlClass() const { return AControl::StaticClass(); }                                         \
    void AInfo::AssignGlyph(TNUXSkinImage* AGlyph_) const { LoadPaletteGlyph(AGlyph_, AGlyph); }

ORVOSE_COMPONENT_CLASS(TORVOSEComponentButtonInfo, TPYXButton, u"COMPONENT_BUTTON_GLYPH")
void TORVOSEComponentButtonInfo::InitializeControl(TPYXControl* AControl) const
{
    // Four frames, with a margin of 4 on each side.
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_BUTTON", 4, true, {4, 4, 4, 4}});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentPanelInfo, TPYXPanel, u"COMPONENT_PANEL_GLYPH")
void TORVOSEComponentPanelInfo::InitializeControl(TPYXControl* AControl) const
{
    // A panel gets no sample picture; the colour and the size give it something to show.
    AControl->Color()->SetAsColor(clBtnFace);
    SetSampleSize(AControl, 100, 100);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentRunningLineInfo, TPYXRunningLine, u"COMPONENT_RUNNINGLINE_GLYPH")
void TORVOSEComponentRunningLineInfo::InitializeControl(TPYXControl* AControl) const
{
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_RUNNINGLINE", 2, true});
    AControl->Font()->SetColor(0xFFFFFFFF);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSwitchInfo, TPYXSwitch, u"COMPONENT_SWITCH_GLYPH")
void TORVOSEComponentSwitchInfo::InitializeControl(TPYXControl* AControl) const
{
    // The switch uses the check box picture, with eight frames; only its palette glyph is named
    // after the switch.
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_CHECKBOX", 8, true});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentTextDisplayInfo, TPYXTextDisplay, u"COMPONENT_TEXT_GLYPH")
void TORVOSEComponentTextDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    SetSampleSize(AControl, 120, 20);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentTextDisplayExInfo, TPYXTextDisplayEx, u"COMPONENT_TEXTEX_GLYPH")
void TORVOSEComponentTextDisplayExInfo::InitializeControl(TPYXControl* AControl) const
{
    // The qualified call bypasses virtual dispatch and runs the plain text display's defaults, so
    // a change to the 120 by 20 size there changes both.
    TORVOSEComponentTextDisplayInfo::InitializeControl(AControl);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentAnimatorInfo, TPYXAnimator, u"COMPONENT_ANIMATOR_GLYPH")
void TORVOSEComponentAnimatorInfo::InitializeControl(TPYXControl* AControl) const
{
    // Vertical is left at false here, so the twelve frames are not given the vertical layout that
    // many other samples use.
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_ANIMATOR", 12});
    As<TPYXAnimator>(AControl)->SetAnimationInterval(100);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentBlurredGlassInfo, TPYXBlurredGlass, u"COMPONENT_BLURREDGLASS_GLYPH")
void TORVOSEComponentBlurredGlassInfo::InitializeControl(TPYXControl* AControl) const
{
    // No picture is loaded, so the size has to be given explicitly.
    SetSampleSize(AControl, 100, 100);
    As<TPYXBlurredGlass>(AControl)->SetBlurLevel(20);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentCoverArtInfo, TPYXCoverArtDisplay, u"COMPONENT_COVERART_GLYPH")
void TORVOSEComponentCoverArtInfo::InitializeControl(TPYXControl* AControl) const
{
    SetSampleSize(AControl, 200, 200);
    LinkToProvider(AControl, u"prvPlayingFileInfo", u"CoverArt", u"DisplayValue");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentDigitsDisplayInfo, TPYXDigitsDisplay, u"COMPONENT_DIGITS_GLYPH")
void TORVOSEComponentDigitsDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_DIGITS", 13, true});
    // Set after the load: LoadSampleTexture clears the image set, so a mask mode set earlier could
    // be lost with the old image.
    AControl->Skin()->Image()->SetHitTestMask(ihtmOpaque);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentEQDisplayInfo, TPYXEqualizerDisplay, u"COMPONENT_EQDISPLAY_GLYPH")
void TORVOSEComponentEQDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    // The defaults of TSampleTexture apply: a single frame without margins.
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_EQDISPLAY"});
    auto* display = As<TPYXEqualizerDisplay>(AControl);
    display->ColorPreamp()->SetValue(0xFF763600);
    display->ColorCurve()->SetValue(0xFFD06023);
    LinkToProvider(AControl, u"prvEqualizer", u"Curve", u"Action");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentRatingInfo, TPYXRating, u"COMPONENT_RATING_GLYPH")
void TORVOSEComponentRatingInfo::InitializeControl(TPYXControl* AControl) const
{
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_RATING", 4});
    // Two pins of one provider are used: Mark feeds the value shown, and MarkAvailable drives the
    // visibility, so the control can hide when there is no mark to show.
    LinkToProvider(AControl, u"prvPlayingFileInfo", u"Mark", u"DisplayValue");
    LinkToProvider(AControl, u"prvPlayingFileInfo", u"MarkAvailable", u"Visibility");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentTimeDisplayInfo, TPYXTimeDisplay, u"COMPONENT_TIME_GLYPH")
void TORVOSEComponentTimeDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    // Takes over the digits display's whole set-up, the 13-frame picture and the hit test mask
    // included.
    TORVOSEComponentDigitsDisplayInfo::InitializeControl(AControl);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSpectrogramDisplayInfo, TPYXSpectrogramDisplay, u"COMPONENT_SPECTROGRAMM_GLYPH")
void TORVOSEComponentSpectrogramDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    LinkToProvider(AControl, u"prvVisual", u"DisplayValue", u"DisplayValue");
    SetSampleSize(AControl, 100, 50);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSpectrumInfo, TPYXSpectrumDisplay, u"COMPONENT_SPECTRUM_GLYPH")
void TORVOSEComponentSpectrumInfo::InitializeControl(TPYXControl* AControl) const
{
    // The same link and size as the spectrogram, but written out again: this info derives directly
    // from the base, so a change there does not reach it.
    LinkToProvider(AControl, u"prvVisual", u"DisplayValue", u"DisplayValue");
    SetSampleSize(AControl, 100, 50);
}

// The menu is looked up by the name pmDisplay. The cast yields null both when nothing is found and
// when the component is no popup menu, and the control then keeps the menu it has.
ORVOSE_COMPONENT_CLASS(TORVOSEComponentVisualDisplayInfo, TPYXVisualDisplay, u"COMPONENT_VISUAL_GLYPH")
void TORVOSEComponentVisualDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_VISUAL"});
    // The skin's own display menu, when it has one.
    if (auto* menu = dynamic_cast<TPopupMenu*>(ORVOSEFindComponent(u"pmDisplay")))
        AControl->SetPopupMenu(menu);
    LinkToProvider(AControl, u"prvVisual", u"DisplayValue", u"DisplayValue");
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentWaveFormDisplayInfo, TPYXWaveFormDisplay, u"COMPONENT_WAVEFORM_GLYPH")
void TORVOSEComponentWaveFormDisplayInfo::InitializeControl(TPYXControl* AControl) const
{
    // Shares the spectrogram's link to prvVisual and its 100 by 50 size.
    TORVOSEComponentSpectrogramDisplayInfo::InitializeControl(AControl);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentGaugeInfo, TPYXGauge, u"COMPONENT_GAUGE_GLYPH")
void TORVOSEComponentGaugeInfo::InitializeControl(TPYXControl* AControl) const
{
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_GAUGE", 2, true});
}

namespace {

// Both scroll bars: the track, the two buttons and the thumb of one direction.
void InitializeSampleScrollBar(TPYXControl* AControl, bool AHorizontal)
{
    // Both bar classes must derive from TPYXCustomScrollBar for this cast to hold.
    auto* bar = As<TPYXCustomScrollBar>(AControl);
    // The resource names differ only in this prefix: the horizontal track is
    // COMPONENT_SCROLL_H_BK, the vertical one COMPONENT_SCROLL_V_BK.
    const UnicodeString prefix = AHorizontal ? u"COMPONENT_SCROLL_H_" : u"COMPONENT_SCROLL_V_";
    const auto name = [&](const char16_t* APart) { return prefix + APart; };
    // Kept as named locals because TSampleTexture stores bare pointers from c_str(); the strings
    // must outlive the loads below.
    const UnicodeString back = name(u"BK"), down = name(u"DOWN"), up = name(u"UP"), thumb = name(u"THUMB");
    LoadSampleTexture(bar->Skin(), {back.c_str()});
    LoadSampleTexture(bar->SkinButtonDown(), {down.c_str(), 4, true});
    LoadSampleTexture(bar->SkinButtonUp(), {up.c_str(), 4, true});
    // The thumb is one frame with margins only at its two ends along the direction of travel: left
    // and right when horizontal, top and bottom when vertical.
    LoadSampleTexture(bar->SkinThumb(),
                      {thumb.c_str(), 1, false, AHorizontal ? TRect{4, 0, 4, 0} : TRect{0, 4, 0, 4}});
    // The two sizes mirror each other, 40 by 16 lying and 16 by 40 standing.
    AHorizontal ? SetSampleSize(AControl, 40, 16) : SetSampleSize(AControl, 16, 40);
}

} // namespace

ORVOSE_COMPONENT_CLASS(TORVOSEComponentScrollBarInfo, TPYXScrollBarVertical, u"COMPONENT_SCROLL_V_GLYPH")
void TORVOSEComponentScrollBarInfo::InitializeControl(TPYXControl* AControl) const
{
    InitializeSampleScrollBar(AControl, false);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentScrollBarHorzInfo, TPYXScrollBarHorizontal, u"COMPONENT_SCROLL_H_GLYPH")
void TORVOSEComponentScrollBarHorzInfo::InitializeControl(TPYXControl* AControl) const
{
    InitializeSampleScrollBar(AControl, true);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSliderHInfo, TPYXSliderHorizontal, u"COMPONENT_SLIDER_H_GLYPH")
void TORVOSEComponentSliderHInfo::InitializeControl(TPYXControl* AControl) const
{
    // The vertical slider below uses the same two frames and margins of 2 with its own picture.
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_SLIDER_H", 2, true, {2, 2, 2, 2}});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSliderMInfo, TPYXSliderMasked, u"COMPONENT_SLIDER_M_GLYPH")
void TORVOSEComponentSliderMInfo::InitializeControl(TPYXControl* AControl) const
{
    // The masked slider takes nine frames and no margins, unlike the other two sliders.
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_SLIDER_M", 9, true});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSliderVInfo, TPYXSliderVertical, u"COMPONENT_SLIDER_V_GLYPH")
void TORVOSEComponentSliderVInfo::InitializeControl(TPYXControl* AControl) const
{
    LoadSampleTexture(AControl->Skin(), {u"COMPONENT_SLIDER_V", 2, true, {2, 2, 2, 2}});
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentTabControlInfo, TPYXTabControl, u"COMPONENT_TABS_GLYPH")
void TORVOSEComponentTabControlInfo::InitializeControl(TPYXControl* AControl) const
{
    // The tabs keep their texture and fonts in this options object, so the sample goes there and
    // not into the control's own Skin.
    TPYXTabControlOptions* tabs = As<TPYXTabControl>(AControl)->TabsOptions();
    LoadSampleTexture(tabs->Skin(), {u"COMPONENT_TABS", 2, true});
    // Only fonts 0 and 2 are coloured; font 1 keeps its default.
    tabs->FontAt(0)->SetColor(0xFF808080);
    tabs->FontAt(2)->SetColor(0xFF366CC7);
    SetSampleSize(AControl, 250, 23);
}

ORVOSE_COMPONENT_CLASS(TORVOSEComponentSearchEditInfo, TPYXSearchEdit, u"COMPONENT_SEARCHEDIT_GLYPH")
void TORVOSEComponentSearchEditInfo::InitializeControl(TPYXControl* AControl) const
{
    SetSampleSize(AControl, 75, 21);
    // Linked by the name Playlist, so the search depends on the skin having an object of that
    // name.
    LinkToProvider(AControl, u"Playlist", u"QuickSearch", u"Action");
}

#undef ORVOSE_COMPONENT_CLASS

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. Entries of one group must stay next to each other, with the indexes rising from 0 to 5,
// because the palette places its dividers between groups. A new info has to be added here to
// appear at all.
const std::vector<TORVOSEComponentEntry>& ORVOSEComponentEntries()
{
    static const std::vector<TORVOSEComponentEntry> entries{
        {TORVOSEComponentButtonInfo::Class(), 0},
        {TORVOSEComponentPanelInfo::Class(), 0},
        {TORVOSEComponentRunningLineInfo::Class(), 0},
        {TORVOSEComponentSwitchInfo::Class(), 0},
        {TORVOSEComponentTextDisplayInfo::Class(), 0},
        {TORVOSEComponentTextDisplayExInfo::Class(), 0},
        {TORVOSEComponentAnimatorInfo::Class(), 1},
        {TORVOSEComponentBlurredGlassInfo::Class(), 1},
        {TORVOSEComponentCoverArtInfo::Class(), 2},
        {TORVOSEComponentDigitsDisplayInfo::Class(), 2},
        {TORVOSEComponentEQDisplayInfo::Class(), 2},
        {TORVOSEComponentRatingInfo::Class(), 2},
        {TORVOSEComponentTimeDisplayInfo::Class(), 2},
        {TORVOSEComponentSpectrogramDisplayInfo::Class(), 3},
        {TORVOSEComponentSpectrumInfo::Class(), 3},
        {TORVOSEComponentVisualDisplayInfo::Class(), 3},
        {TORVOSEComponentWaveFormDisplayInfo::Class(), 3},
        {TORVOSEComponentGaugeInfo::Class(), 4},
        {TORVOSEComponentScrollBarHorzInfo::Class(), 4},
        {TORVOSEComponentScrollBarInfo::Class(), 4},
        {TORVOSEComponentSliderHInfo::Class(), 4},
        {TORVOSEComponentSliderMInfo::Class(), 4},
        {TORVOSEComponentSliderVInfo::Class(), 4},
        {TORVOSEComponentTabControlInfo::Class(), 5},
        {TORVOSEComponentSearchEditInfo::Class(), 5},
    };
    return entries;
}
