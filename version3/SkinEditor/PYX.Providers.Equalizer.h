#pragma once
// "prvEqualizer": the player's 18 band gains and the preamplifier as slider
// pins and as the curve that equalizer displays draw and drag, with the
// preset's name; the values are ORVOSE's provider's, through the Bridge. A
// floating skin hint shows frequency and gain while a band is dragged,
// except while designing.
#include <memory>

#include "platform/classes/Units.h"
#include "version3/Bridge/Bridge.Equalizer.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Providers.h"

namespace v3 {

class TPYXProviderEqualizer : public TPYXCustomProvider, public virtual IPYXBindingServiceActionEqCurve {
    DECLARE_CLASS(TPYXProviderEqualizer, TPYXCustomProvider)
public:
    explicit TPYXProviderEqualizer(TComponent* AOwner);
    ~TPYXProviderEqualizer() override;

    // Gains in decibels.
    Single GetBand(Integer AIndex) override { return FEqualizer->Band(AIndex); }
    Single GetPreamp() override { return FEqualizer->Preamp(); }
    // Press and change show the band's hint, release hides it.
    void BandChanging(Integer AState, Integer ABand, const TRect& AScreenRect, Single AValue) override;
    void SetBand(Integer AIndex, Single AValue) override { FEqualizer->SetBand(AIndex, AValue); }
    void SetPreamp(Single AValue) { FEqualizer->SetPreamp(AValue); }
    // The core's name, or message 15 of the language without one.
    UnicodeString PresetText() const;

    // Nothing while designing.
    void ShowHint(const UnicodeString& AText, const TRect& AScreenRect);
    void HideHint();
    TPYXSkinHint* HintWindow() const { return FHintWindow; }
    TBridgeEqualizer* Equalizer() const { return FEqualizer.get(); }

private:
    std::unique_ptr<TBridgeEqualizer> FEqualizer;
    TPYXSkinHint* FHintWindow = nullptr;
};

// Gives ORVOSE's equalizer provider this program's two texts (message 15
// and "DSPDialog"/"lbPreamp" of its language file) and its skin hint (none
// while designing); its shutdown gives ORVOSE's own back.
extern const TUnit PYXProvidersEqualizerUnit;

} // namespace v3
