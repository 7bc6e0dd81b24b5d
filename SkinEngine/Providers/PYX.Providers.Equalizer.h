#pragma once
// "prvEqualizer": the player's 18 band gains and the preamplifier as slider
// pins and as the curve service, read from and written through the core; a
// floating hint shows frequency and gain while a slider is dragged.
#include <array>
#include <functional>

#include "Core/ORVO.Core.Messages.h"
#include "SkinEngine/Providers/PYX.Providers.h"

class TPYXSkinHintWindow;

inline constexpr Integer PYXEqualizerBandCount = 18;
using TGUVEquaBands = std::array<Double, PYXEqualizerBandCount>;
// Longest preset name taken from a sender.
inline constexpr Integer PYXEqualizerPresetNameMaxLength = 1024;

// The provider's two texts: the preset's text while none is named (message
// 15) and the preamplifier's caption ("DSPDialog", "lbPreamp"). An empty
// function reads the language file.
struct TPYXEqualizerTextSource {
    std::function<UnicodeString()> NoPresetText;
    std::function<UnicodeString()> PreampCaption;
};

// Shows and hides the value hint in place of the provider's own skin hint
// window.
class IPYXEqualizerHintPresenter {
public:
    virtual void ShowHint(const UnicodeString& AText, const TRect& AScreenRect) = 0;
    virtual void HideHint() = 0;

protected:
    ~IPYXEqualizerHintPresenter() = default;
};

class TPYXProviderEqualizer : public TPYXCustomProvider,
                              public virtual IPYXBindingServiceActionEqCurve,
                              public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXProviderEqualizer, TPYXCustomProvider)
public:
    explicit TPYXProviderEqualizer(TComponent* AOwner);
    ~TPYXProviderEqualizer() override;

    Single GetBandValue(Integer ABandIndex) override;
    Single GetPreampValue() override { return FPreampValue; }
    void ShowValueHint(Byte AState, Integer ABandIndex, const TRect& AScreenRect, Single AValue) override;
    // Through the core; the cache follows the core's change event.
    void SetBandValue(Integer ABandIndex, Single AValue) override;
    void SetPreampValue(Single AValue) override;
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    Single BandValue(Integer AIndex) const { return GetBandValueConst(AIndex); }
    void SetBandValueProp(Integer AIndex, Single AValue) { SetBandValue(AIndex, AValue); }
    Single PreampValue() const { return FPreampValue; }
    const UnicodeString& PresetName() const { return FPresetName; }
    TPYXSkinHintWindow* HintWindow() const { return FHintWindow; }

    // "+0.00 dB"; with the frequency "1.0 k [+3.00 dB]".
    static UnicodeString GainText(Integer ABandIndex, bool AWithFrequency, Single AGain);
    static Single BandFrequency(Integer ABandIndex);

    void ShowHint(const UnicodeString& AText, const TRect& AScreenRect);
    void HideHint();

    // For every provider, set at start-up by a program with its own
    // language file and hint; the default source and nil restore these.
    static void SetTextSource(TPYXEqualizerTextSource ASource);
    static void SetHintPresenter(IPYXEqualizerHintPresenter* APresenter);
    static UnicodeString NoPresetText();
    static UnicodeString PreampCaption();

private:
    Single GetBandValueConst(Integer AIndex) const;
    void LoadValues();

    TGUVEquaBands FBands{};
    TPYXSkinHintWindow* FHintWindow = nullptr;
    Single FPreampValue = 0;
    UnicodeString FPresetName;
};
