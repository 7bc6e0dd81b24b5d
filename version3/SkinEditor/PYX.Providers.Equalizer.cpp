/*
 * Binds skin controls to the equalizer values kept in TBridgeEqualizer. The band, preamplifier and
 * preset pins are served by small objects that read the provider on demand and hand slider moves
 * back to SetBand or SetPreamp; the curve pin is served by the provider itself. Changes come back
 * through the callback given to TBridgeEqualizer, which announces the pin by name. There is one
 * hint window per provider and one shared by the Bridge, both built by the same helper. The unit
 * installs its texts and hint functions at start and withdraws them at shutdown.
 */
#include "version3/SkinEditor/PYX.Providers.Equalizer.h"

#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

namespace {

constexpr Integer MessageNoPreset = 15;

UnicodeString NoPresetText() { return ReadLocalizedMessage(MessageNoPreset); }

UnicodeString PreampCaption() { return ReadLocalizedString(u"DSPDialog", u"lbPreamp", {}); }

// Nothing while designing.
void ShowEqualizerHint(TPYXSkinHint*& AWindow, const UnicodeString& AText, const TRect& AScreenRect)
{
    if (TPYXDesignHelper::IsDesigning())
        return;
    // AWindow is the caller's own pointer, taken by reference: the first hint creates the window
    // and later calls reuse it until the caller frees it and clears the pointer.
    if (!AWindow)
        AWindow = New<TPYXSkinHint>(nullptr);
    AWindow->ShowFloatHint(AText, AScreenRect, hwhaCenter, hwvaAbove);
}

// The hint ORVOSE's provider shows through the Bridge.
TPYXSkinHint* GBridgeHint = nullptr;

// A gain of -15..+15 dB as a slider's progress 0..100, on the Bridge's scale.
class TPYXProviderEqualizerServiceSlider : public TPYXBindingProviderCustomService,
                                           public virtual IPYXBindingServiceDataInteger,
                                           public virtual IPYXBindingServiceDataText,
                                           public virtual IPYXBindingServiceHint,
                                           public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TPYXProviderEqualizerServiceSlider, TPYXBindingProviderCustomService)
public:
    // ABand -1: the preamplifier.
    TPYXProviderEqualizerServiceSlider(TPYXProviderEqualizer* AOwner, Integer ABand)
        : TPYXBindingProviderCustomService(AOwner), FBand(ABand)
    {
    }

    TPYXProviderEqualizer* Equalizer() const { return static_cast<TPYXProviderEqualizer*>(Owner()); }
    // FBand is tested before it is used as an index, because -1 is no valid band.
    Single Gain() const { return FBand < 0 ? Equalizer()->GetPreamp() : Equalizer()->GetBand(FBand); }

    // Hundredths of a decibel.
    Integer DataGetAsInteger() override { return Integer(Round(double(Gain()) * 100)); }
    void DataGetAsText(UnicodeString& AText) override { AText = EqGainText(0, false, Gain()); }
    UnicodeString GetHint() override
    {
        if (FBand >= 0)
            return EqGainText(FBand, true, Gain());
        // The preamplifier has no band to name, so its caption is put in front and the gain
        // follows in brackets.
        return PreampCaption() + u" [" + EqGainText(0, false, Gain()) + u"]";
    }
    bool GetImmediatePositionChanging() override { return true; }
    Single GetProgress() override { return EqDecibelsToPercent(Gain()); }
    bool GetProgressDefault(Single& AValue) override
    {
        // The default is 0 dB, converted by the same function as the progress so that both lie on
        // one scale.
        AValue = EqDecibelsToPercent(0);
        return true;
    }
    // A quarter of a decibel.
    Single GetProgressSmallChange() override { return EqDecibelsToPercent(0.25f) - EqDecibelsToPercent(0); }
    void Moving(Integer AState, const TRect& AScreenRect, Single) override
    {
        // State 2 is the release; any other state shows the hint. The text comes from the stored
        // gain, so the progress passed in is not used.
        if (AState == 2)
            Equalizer()->HideHint();
        else
            Equalizer()->ShowHint(GetHint(), AScreenRect);
    }
    void SetProgress(Single AValue) override
    {
        const Single gain = EqPercentToDecibels(AValue);
        if (FBand < 0)
            Equalizer()->SetPreamp(gain);
        else
            Equalizer()->SetBand(FBand, gain);
    }

private:
    Integer FBand;
};

class TPYXProviderEqualizerServicePreset : public TPYXBindingProviderCustomService,
                                           public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXProviderEqualizerServicePreset, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsText(UnicodeString& AText) override
    {
        AText = static_cast<TPYXProviderEqualizer*>(Owner())->PresetText();
    }
};

} // namespace

IMPLEMENT_CLASS(TPYXProviderEqualizer,
                [](TClassBuilder<TPYXProviderEqualizer>& c) { c.Implements<IPYXBindingServiceActionEqCurve>(); })
IMPLEMENT_CLASS(TPYXProviderEqualizerServiceSlider, [](TClassBuilder<TPYXProviderEqualizerServiceSlider>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceActionSlider>();
})
IMPLEMENT_CLASS(TPYXProviderEqualizerServicePreset,
                [](TClassBuilder<TPYXProviderEqualizerServicePreset>& c) { c.Implements<IPYXBindingServiceDataText>(); })

TPYXProviderEqualizer::TPYXProviderEqualizer(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    Provider()->RegisterService(u"Curve", this);
    // Pins count from 1 while the services hold indices from 0, so index 0 answers to "Band1" and
    // index 17 to "Band18".
    for (Integer i = 0; i < EqBandCount; ++i)
        Provider()->RegisterService(u"Band" + IntToStr(i + 1), New<TPYXProviderEqualizerServiceSlider>(this, i));
    Provider()->RegisterService(u"Preamp", New<TPYXProviderEqualizerServiceSlider>(this, -1));
    Provider()->RegisterService(u"Preset", New<TPYXProviderEqualizerServicePreset>(this));
    // Created after the pins are registered, so a name the callback announces is already known.
    // The lambda holds a plain this, so the Bridge object must not outlive the provider.
    FEqualizer = std::make_unique<TBridgeEqualizer>([this](const UnicodeString& APin) {
        Provider()->NotifyPinChanged(APin);
    });
}

TPYXProviderEqualizer::~TPYXProviderEqualizer()
{
    // Ends the callback that captured this before the rest of the provider is taken down.
    FEqualizer.reset();
    HideHint();
}

void TPYXProviderEqualizer::BandChanging(Integer AState, Integer ABand, const TRect& AScreenRect, Single AValue)
{
    // The hint shows the value passed in, not the stored gain, so it does not depend on SetBand
    // having run. A negative band outside a release changes nothing, and an open hint stays.
    if (AState == 2)
        HideHint();
    else if (ABand >= 0)
        ShowHint(EqGainText(ABand, true, AValue), AScreenRect);
}

UnicodeString TPYXProviderEqualizer::PresetText() const
{
    const UnicodeString name = FEqualizer->PresetName();
    return name.empty() ? NoPresetText() : name;
}

void TPYXProviderEqualizer::ShowHint(const UnicodeString& AText, const TRect& AScreenRect)
{
    ShowEqualizerHint(FHintWindow, AText, AScreenRect);
}

// The pointer is cleared too, so a second call finds nothing to free and the next ShowHint builds
// a new window.
void TPYXProviderEqualizer::HideHint() { FreeAndNil(FHintWindow); }

const TUnit PYXProvidersEqualizerUnit{"PYX.Providers.Equalizer",
                                      [] {
                                          SetEqualizerSeams({NoPresetText, PreampCaption,
                                                             [](const UnicodeString& AText, const TRect& ARect) {
                                                                 ShowEqualizerHint(GBridgeHint, AText, ARect);
                                                             },
                                                             [] { FreeAndNil(GBridgeHint); }});
                                      },
                                      [] {
                                          // The seams are emptied before the window is freed; in
                                          // the other order a late call could create it again with
                                          // nothing left to free it.
                                          SetEqualizerSeams({});
                                          FreeAndNil(GBridgeHint);
                                      }};

} // namespace v3
