/*
 * Joins this generation to ORVOSE's equalizer provider. TBridgeEqualizerLink makes the provider
 * and puts two adapters around it: a listener that passes pin names to the owner's callback, and a
 * dispatcher hook that turns the registered preset-name message into the event the provider hears.
 * The getters and setters of TBridgeEqualizer go through that link straight to the provider. The
 * caption and decibel functions need no object, and SetEqualizerSeams sets texts and the hint
 * presenter on the provider class, not on one instance.
 */
#include "version3/Bridge/Bridge.Equalizer.h"

#include "SkinEngine/Controls/ORVO.UI.EqualizerDisplay.h"
#include "SkinEngine/Providers/PYX.Binding.Intf.h"
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"
#include "version3/Bridge/Bridge.Core.h"

namespace v3 {

// The leading :: reaches ORVOSE's function of the same name; without it the call would find this
// one and recurse without end. The two decibel functions below rely on the same.
UnicodeString EqBandFrequencyText(Integer ABandIndex) { return ::EqBandFrequencyText(ABandIndex); }

Single EqDecibelsToPercent(Single AValue) { return ::EqDecibelsToPercent(AValue); }

Single EqPercentToDecibels(Single AValue) { return ::EqPercentToDecibels(AValue); }

UnicodeString EqGainText(Integer ABandIndex, bool AWithFrequency, Single AGain)
{
    return ::TPYXProviderEqualizer::GainText(ABandIndex, AWithFrequency, AGain);
}

namespace {

constexpr Cardinal EventEqualizerPresetName = 8214;

// ORVOSE's provider tells its listeners; this passes the pin on.
class TEqualizerClient : public TInterfacedObject, public virtual ::IPYXBindingClient {
    DECLARE_CLASS(TEqualizerClient, TInterfacedObject)
public:
    explicit TEqualizerClient(TBridgeEqualizer::TPinChanged APinChanged) : FPinChanged(std::move(APinChanged)) {}
    void PinChanged(TComponent*, const UnicodeString& APin) override
    {
        if (FPinChanged)
            FPinChanged(APin);
    }

private:
    TBridgeEqualizer::TPinChanged FPinChanged;
};

// The registered preset-name message reaches ORVOSE's provider as the
// event it hears.
class TEqualizerPresetHook : public TInterfacedObject, public virtual v3::IORVOMessageHook {
    DECLARE_CLASS(TEqualizerPresetHook, TInterfacedObject)
public:
    TEqualizerPresetHook(::TPYXProviderEqualizer* AProvider, Cardinal AMessage)
        : FProvider(AProvider), FMessage(AMessage)
    {
    }
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        // A number of 0 never matches, so a hook made without a message number forwards nothing.
        // Other messages leave AResult untouched.
        if (AMessage == FMessage && FMessage != 0)
            FProvider->CoreMessage(EventEqualizerPresetName, AParam1, AParam2, AResult);
    }

private:
    ::TPYXProviderEqualizer* FProvider;
    Cardinal FMessage;
};

// The program's hint functions as ORVOSE's presenter.
class TEqualizerHintPresenter final : public ::IPYXEqualizerHintPresenter {
public:
    void ShowHint(const UnicodeString& AText, const TRect& AScreenRect) override
    {
        if (Show)
            Show(AText, AScreenRect);
    }
    void HideHint() override
    {
        if (Hide)
            Hide();
    }

    std::function<void(const UnicodeString&, const TRect&)> Show;
    std::function<void()> Hide;
};

// Has static lifetime because the provider class is given its address.
TEqualizerHintPresenter GHintPresenter;

} // namespace

void SetEqualizerSeams(TBridgeEqualizerSeams ASeams)
{
    ::TPYXProviderEqualizer::SetTextSource({std::move(ASeams.NoPresetText), std::move(ASeams.PreampCaption)});
    // Read before the moves below, which leave the source functions in an unspecified state. One
    // of the two is enough to install the presenter; the other call then does nothing.
    const bool presenting = ASeams.ShowHint || ASeams.HideHint;
    GHintPresenter.Show = std::move(ASeams.ShowHint);
    GHintPresenter.Hide = std::move(ASeams.HideHint);
    ::TPYXProviderEqualizer::SetHintPresenter(presenting ? &GHintPresenter : nullptr);
}

IMPLEMENT_CLASS(TEqualizerClient, [](TClassBuilder<TEqualizerClient>& c) { c.Implements<::IPYXBindingClient>(); })
IMPLEMENT_CLASS(TEqualizerPresetHook,
                [](TClassBuilder<TEqualizerPresetHook>& c) { c.Implements<v3::IORVOMessageHook>(); })

class TBridgeEqualizerLink {
public:
    explicit TBridgeEqualizerLink(TBridgeEqualizer::TPinChanged APinChanged)
    {
        // The core exists with this generation's dispatcher before ORVOSE's
        // provider hooks itself into it.
        IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
        Provider = New<::TPYXProviderEqualizer>(nullptr);
        Client = New<TEqualizerClient>(std::move(APinChanged));
        Provider->ListenerAdd(Client.Get());
        if (dispatcher) {
            PresetMessage = dispatcher->New(SEqPresetNameMessage);
            // The hook copies the number, so PresetMessage must be set before this line.
            PresetHook = New<TEqualizerPresetHook>(Provider, PresetMessage);
            dispatcher->Hook(PresetHook.Get());
        }
    }
    ~TBridgeEqualizerLink()
    {
        // The hook holds a bare provider pointer, so it leaves the dispatcher before the provider
        // is freed. PresetHook is empty when the constructor found no dispatcher.
        if (PresetHook)
            if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
                dispatcher->Unhook(PresetHook.Get());
        Provider->ListenerRemove(Client.Get());
        Free(Provider);
    }

    ::TPYXProviderEqualizer* Provider = nullptr;
    TComPtr<TEqualizerClient> Client;
    TComPtr<TEqualizerPresetHook> PresetHook;
    Cardinal PresetMessage = 0;
};

TBridgeEqualizer::TBridgeEqualizer(TPinChanged APinChanged)
    : FLink(std::make_unique<TBridgeEqualizerLink>(std::move(APinChanged)))
{
}

// Defined here because unique_ptr can delete TBridgeEqualizerLink only where that class is
// complete.
TBridgeEqualizer::~TBridgeEqualizer() = default;

Single TBridgeEqualizer::Band(Integer AIndex) const { return FLink->Provider->BandValue(AIndex); }

void TBridgeEqualizer::SetBand(Integer AIndex, Single AGain)
{
    // Index 17 is the last band; -1 or 18 is dropped and the caller is not told.
    if (AIndex >= 0 && AIndex < EqBandCount)
        FLink->Provider->SetBandValue(AIndex, AGain);
}

Single TBridgeEqualizer::Preamp() const { return FLink->Provider->PreampValue(); }

void TBridgeEqualizer::SetPreamp(Single AGain) { FLink->Provider->SetPreampValue(AGain); }

UnicodeString TBridgeEqualizer::PresetName() const { return FLink->Provider->PresetName(); }

Cardinal TBridgeEqualizer::PresetNameMessage() const { return FLink->PresetMessage; }

} // namespace v3
