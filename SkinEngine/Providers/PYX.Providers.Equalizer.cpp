/*
 * Mirrors the core's equalizer for skins: the band gains, the preamplifier gain and the preset
 * name. A slider writes to the core only; the core's change message then leads to LoadValues,
 * which compares the core's values with the cached ones and notifies the pins that differ. The
 * slider services hold no gain of their own but ask the provider on each read and convert between
 * decibels and progress. Hints go to a program-wide presenter if one is set, otherwise to a window
 * the provider creates and frees.
 */
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"

#include <cmath>

#include "Core/ORVO.Core.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

namespace {
constexpr Cardinal EqualizerPropPreamp = 4109;
constexpr Cardinal EqualizerEventPresetChanged = 8209;
constexpr Cardinal EqualizerEventPresetName = 8214;
// Half of the slider's span: progress 0..100 covers 2 * 15 = 30 dB, and both conversions below
// rely on it.
constexpr Single EqualizerGainRange = 15;
constexpr Integer MessageNoPreset = 15;

TPYXEqualizerTextSource GTextSource;
// Shared by all providers and not owned here: whoever sets a presenter must keep it alive until it
// is replaced or set back to null.
IPYXEqualizerHintPresenter* GHintPresenter = nullptr;

// Indexed like FBands, so entry 0 belongs to the pin "Band1" and entry 17 to "Band18".
constexpr Single EqualizerFrequencies[PYXEqualizerBandCount] = {31.5f, 63,   87,   125,  175,  250,
                                                                350,   500,  700,  1000, 1400, 2000,
                                                                2800,  4000, 5600, 8000, 11200, 16000};

// Gains of -15..+15 dB as progress 0..100.
class TPYXProviderEqualizerServiceCustomSlider : public TPYXBindingProviderCustomService,
                                                 public virtual IPYXBindingServiceDataInteger,
                                                 public virtual IPYXBindingServiceDataText,
                                                 public virtual IPYXBindingServiceHint,
                                                 public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TPYXProviderEqualizerServiceCustomSlider, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    // The cast is unchecked. It holds because the provider's constructor passes itself as the
    // owner of each service.
    TPYXProviderEqualizer* Owner() const { return static_cast<TPYXProviderEqualizer*>(FOwner); }
    virtual Single GetValue() = 0;
    virtual void SetValue(Single AGain) = 0;
    virtual UnicodeString HintText() = 0;

    // A gain of +3 dB gives (3 + 15) * 100 / 30 = 60; -15 gives 0 and +15 gives 100.
    static Single ToProgress(Single AGain) { return (AGain + EqualizerGainRange) * 100 / (2 * EqualizerGainRange); }

    // The integer is in hundredths of a decibel, so +3.25 dB reads as 325, unlike the slider's
    // 0..100 scale.
    Integer DataGetAsInteger() override { return Integer(Round(double(GetValue()) * 100)); }
    void DataGetAsText(UnicodeString& AText) override
    {
        // The band index is not used while the frequency is left out, so 0 serves for the
        // preamplifier and for every band.
        AText = TPYXProviderEqualizer::GainText(0, false, GetValue());
    }
    void GetHint(UnicodeString& AHint) override { AHint = HintText(); }
    UnicodeString GetHint(Single) override { return {}; }
    bool GetImmediatePositionChanging() override { return true; }
    Single GetProgress() override { return ToProgress(GetValue()); }
    bool GetProgressDefault(Single& AValue) override
    {
        // The default is 0 dB, which is the middle of the slider: (0 + 15) * 100 / 30 = 50.
        AValue = ToProgress(0);
        return true;
    }
    // Subtracting the progress of 0 dB removes the offset and leaves the width of a 0.25 dB step:
    // 50.83 - 50, or about 0.83 of the slider's 100.
    Single GetProgressSmallChange() override { return ToProgress(0.25f) - ToProgress(0); }
    void Moving(TPYXSliderMovingState AState, Single, const TRect& AInvokerScreenRect) override
    {
        // Any state other than smsStop shows the hint, with the gain the provider has cached and
        // not the position passed in.
        if (AState == smsStop)
            Owner()->HideHint();
        else
            Owner()->ShowHint(HintText(), AInvokerScreenRect);
    }
    // The inverse of ToProgress: 60 gives 60 * 30 / 100 - 15 = +3 dB.
    void SetProgress(Single AValue) override { SetValue(AValue * 2 * EqualizerGainRange / 100 - EqualizerGainRange); }
};

class TPYXProviderEqualizerServiceBandSlider : public TPYXProviderEqualizerServiceCustomSlider {
    DECLARE_CLASS(TPYXProviderEqualizerServiceBandSlider, TPYXProviderEqualizerServiceCustomSlider)
public:
    TPYXProviderEqualizerServiceBandSlider(TObject* AOwner, Integer AIndex)
        : TPYXProviderEqualizerServiceCustomSlider(AOwner), FSliderIndex(AIndex)
    {
    }
    Single GetValue() override { return Owner()->GetBandValue(FSliderIndex); }
    void SetValue(Single AGain) override { Owner()->SetBandValue(FSliderIndex, AGain); }
    UnicodeString HintText() override { return TPYXProviderEqualizer::GainText(FSliderIndex, true, GetValue()); }

private:
    Integer FSliderIndex;
};

class TPYXProviderEqualizerServicePreampSlider : public TPYXProviderEqualizerServiceCustomSlider {
    DECLARE_CLASS(TPYXProviderEqualizerServicePreampSlider, TPYXProviderEqualizerServiceCustomSlider)
public:
    using TPYXProviderEqualizerServiceCustomSlider::TPYXProviderEqualizerServiceCustomSlider;
    Single GetValue() override { return Owner()->GetPreampValue(); }
    void SetValue(Single AGain) override { Owner()->SetPreampValue(AGain); }
    UnicodeString HintText() override
    {
        return TPYXProviderEqualizer::PreampCaption() + u" [" +
               TPYXProviderEqualizer::GainText(0, false, GetValue()) + u"]";
    }
};

class TPYXProviderEqualizerServicePreset : public TPYXBindingProviderCustomService,
                                           public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXProviderEqualizerServicePreset, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsText(UnicodeString& AText) override
    {
        // The fallback text is fetched on each read, so a text source set later takes effect at
        // the next one.
        AText = static_cast<TPYXProviderEqualizer*>(FOwner)->PresetName();
        if (AText.empty())
            AText = TPYXProviderEqualizer::NoPresetText();
    }
};
} // namespace

IMPLEMENT_CLASS(TPYXProviderEqualizer, [](TClassBuilder<TPYXProviderEqualizer>& c) {
    using E = TPYXProviderEqualizer;
    static constexpr const char16_t* names[PYXEqualizerBandCount] = {
        u"BandValue1",  u"BandValue2",  u"BandValue3",  u"BandValue4",  u"BandValue5",  u"BandValue6",
        u"BandValue7",  u"BandValue8",  u"BandValue9",  u"BandValue10", u"BandValue11", u"BandValue12",
        u"BandValue13", u"BandValue14", u"BandValue15", u"BandValue16", u"BandValue17", u"BandValue18"};
    // One getter and one setter serve all bands; Index(i) tells them which, so "BandValue1" works
    // on band 0.
    for (Integer i = 0; i < PYXEqualizerBandCount; ++i)
        c.Property(names[i], &E::BandValue, &E::SetBandValueProp).Index(i).Stored(false);
    c.Property(u"PreampValue", &E::PreampValue, &E::SetPreampValue).Stored(false);
    c.Implements<IPYXBindingServiceActionEqCurve>();
    c.Implements<IORVOMessageHook>();
})
IMPLEMENT_CLASS(TPYXProviderEqualizerServiceCustomSlider,
                [](TClassBuilder<TPYXProviderEqualizerServiceCustomSlider>& c) {
                    c.Implements<IPYXBindingServiceDataInteger>();
                    c.Implements<IPYXBindingServiceDataText>();
                    c.Implements<IPYXBindingServiceHint>();
                    c.Implements<IPYXBindingServiceActionSlider>();
                })
IMPLEMENT_CLASS(TPYXProviderEqualizerServiceBandSlider)
IMPLEMENT_CLASS(TPYXProviderEqualizerServicePreampSlider)
IMPLEMENT_CLASS(TPYXProviderEqualizerServicePreset, [](TClassBuilder<TPYXProviderEqualizerServicePreset>& c) {
    c.Implements<IPYXBindingServiceDataText>();
})

TPYXProviderEqualizer::TPYXProviderEqualizer(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    PYXCoreHook(this);
    Helper()->RegisterService(u"Curve", this);
    for (Integer i = 0; i < PYXEqualizerBandCount; ++i)
        Helper()->RegisterService(u"Band" + IntToStr(i + 1), New<TPYXProviderEqualizerServiceBandSlider>(this, i));
    Helper()->RegisterService(u"Preamp", New<TPYXProviderEqualizerServicePreampSlider>(this));
    Helper()->RegisterService(u"Preset", New<TPYXProviderEqualizerServicePreset>(this));
    // Comes after the registrations because it notifies pins by name. The cache starts at zero, so
    // a band the core holds at 0 dB gets no notice of its own here, while "Curve" is notified in
    // any case.
    LoadValues();
}

TPYXProviderEqualizer::~TPYXProviderEqualizer()
{
    // Unhooked first, so that no core message reaches a provider that is being taken apart.
    // HideHint then frees the hint window, which has no owner to do it.
    PYXCoreUnhook(this);
    HideHint();
}

Single TPYXProviderEqualizer::GetBandValueConst(Integer AIndex) const
{
    // An index outside 0..17 reads as 0 dB. The cache holds Double values, which are narrowed to
    // Single only here.
    return AIndex >= 0 && AIndex < PYXEqualizerBandCount ? Single(FBands[size_t(AIndex)]) : 0.0f;
}

Single TPYXProviderEqualizer::GetBandValue(Integer ABandIndex) { return GetBandValueConst(ABandIndex); }

void TPYXProviderEqualizer::ShowValueHint(Byte AState, Integer ABandIndex, const TRect& AScreenRect, Single AValue)
{
    // This relies on the order of the states: whatever comes after smsMoving ends the hint.
    if (AState > smsMoving)
        HideHint();
    else
        ShowHint(GainText(ABandIndex, true, AValue), AScreenRect);
}

void TPYXProviderEqualizer::SetBandValue(Integer ABandIndex, Single AValue) { CoreEqualizerBandSet(ABandIndex, AValue); }

void TPYXProviderEqualizer::SetPreampValue(Single AValue) { CorePropertySetFloat(EqualizerPropPreamp, AValue); }

void TPYXProviderEqualizer::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&)
{
    // A change to any band reloads all the values; the comparison in LoadValues limits the band
    // and preamplifier notices to those that really moved.
    if (AMessage == ORVO_EVENT_PROPERTY_CHANGED &&
        (Cardinal(AParam1) == EqualizerPropPreamp || Cardinal(AParam1) == ORVO_PROP_EQUALIZER_BAND))
        LoadValues();
    else if (AMessage == EqualizerEventPresetChanged)
        Helper()->NotifyPinChanged(u"Preset");
    else if (AMessage == EqualizerEventPresetName) {
        UnicodeString name;
        HRESULT read;
        // A message without text, or with text that can't be read within the length limit, leaves
        // the name empty. The "Preset" pin then shows the no-preset text.
        if (AParam2 && !MessageParamTryReadText(AParam2, PYXEqualizerPresetNameMaxLength, name, read))
            name.clear();
        FPresetName = name;
        Helper()->NotifyPinChanged(u"Preset");
    }
}

void TPYXProviderEqualizer::LoadValues()
{
    const Single preamp = CorePropertyGetFloat(EqualizerPropPreamp, 0);
    if (!SameValue(preamp, FPreampValue)) {
        // The cache is updated before the notice, because a bound control may read the value back
        // while it is being notified.
        FPreampValue = preamp;
        Helper()->NotifyPinChanged(u"Preamp");
    }
    for (Integer i = 0; i < PYXEqualizerBandCount; ++i) {
        const Double gain = CoreEqualizerBandGet(i);
        if (!SameValue(gain, FBands[size_t(i)])) {
            FBands[size_t(i)] = gain;
            Helper()->NotifyPinChanged(u"Band" + IntToStr(i + 1));
        }
    }
    // Sent on every load, even if no band has changed, since no record is kept of whether one did.
    Helper()->NotifyPinChanged(u"Curve");
}

Single TPYXProviderEqualizer::BandFrequency(Integer ABandIndex)
{
    // An index out of range takes the nearest band: -1 gives 31.5 Hz and 40 gives 16000 Hz.
    return EqualizerFrequencies[std::clamp(ABandIndex, 0, PYXEqualizerBandCount - 1)];
}

UnicodeString TPYXProviderEqualizer::GainText(Integer ABandIndex, bool AWithFrequency, Single AGain)
{
    // Always "." whatever the locale.
    const TFormatSettings& settings = InvariantFormatSettings();
    // A negative number brings its own minus sign, so only the plus has to be added; zero counts
    // as positive.
    UnicodeString gain = (AGain >= 0 ? u"+" : u"") + FormatFloat(u"0.00", AGain, settings) + u" dB";
    if (!AWithFrequency)
        return gain;
    const Single f = BandFrequency(ABandIndex);
    // From 1000 Hz up the value is shown in thousands with one decimal, so 11200 becomes "11.2 k".
    // Below that the fraction is cut off, so 31.5 becomes "31".
    const UnicodeString frequency =
        f >= 1000 ? FormatFloat(u"0.0", f / 1000, settings) + u" k" : IntToStr(Int64(std::trunc(f)));
    return frequency + u" [" + gain + u"]";
}

void TPYXProviderEqualizer::SetTextSource(TPYXEqualizerTextSource ASource) { GTextSource = std::move(ASource); }

void TPYXProviderEqualizer::SetHintPresenter(IPYXEqualizerHintPresenter* APresenter) { GHintPresenter = APresenter; }

UnicodeString TPYXProviderEqualizer::NoPresetText()
{
    // Calling an empty std::function throws, hence the test before the call.
    return GTextSource.NoPresetText ? GTextSource.NoPresetText() : ReadLocalizedMessage(MessageNoPreset);
}

UnicodeString TPYXProviderEqualizer::PreampCaption()
{
    return GTextSource.PreampCaption ? GTextSource.PreampCaption() : ReadLocalizedString(u"DSPDialog", u"lbPreamp", {});
}

void TPYXProviderEqualizer::ShowHint(const UnicodeString& AText, const TRect& AScreenRect)
{
    // A presenter takes precedence over everything below, including the design-time check, and the
    // provider's own window is then not created.
    if (GHintPresenter) {
        GHintPresenter->ShowHint(AText, AScreenRect);
        return;
    }
    if (TPYXDesignHelper::IsDesigning())
        return;
    // Created without an owner, so HideHint is what frees it; the next hint starts with a new
    // window.
    if (!FHintWindow)
        FHintWindow = New<TPYXSkinHintWindow>(nullptr);
    // While the text stays the same the visible hint is left alone, so small movements that round
    // to the same gain don't show it again.
    if (AText != FHintWindow->Caption())
        FHintWindow->ShowFloatHint(AText, AScreenRect, hwvaAbove, hwhaCenter);
}

void TPYXProviderEqualizer::HideHint()
{
    if (GHintPresenter)
        GHintPresenter->HideHint();
    // Also done when a presenter is set, so that a window opened before the presenter was
    // installed doesn't stay behind.
    FreeAndNil(FHintWindow);
}
