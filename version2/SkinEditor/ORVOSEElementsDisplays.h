#pragma once
// The designable displays: the visualization and equalizer displays, the
// spectrum analyser with its moving demo columns, the rating stars and the
// cover art.
#include <array>
#include <memory>
#include <random>

#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVO2SkinStatusController.h"
#include "version2/SkinEditor/ORVOSEControls.h"

namespace v2 {

class TORVOSEMultiDisplay : public TORVOSEElement<TORVOVisualDisplay> {
    DECLARE_CLASS(TORVOSEMultiDisplay, TORVOVisualDisplay)
public:
    using TORVOSEElement::TORVOSEElement;

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override { ApplyCommonProperty(this, AProperty); }
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Texture()); }
};

// Shows a demo curve: band i is round((sin(i * pi / 9) + 1) * 50), level 50.
class TORVOSEEqualizerDisplay : public TORVOSEElement<TORVOEqualizerDisplay> {
    DECLARE_CLASS(TORVOSEEqualizerDisplay, TORVOEqualizerDisplay)
public:
    explicit TORVOSEEqualizerDisplay(TComponent* AOwner);

    void AssignParameters(TControl*) override {}
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Texture()); }

private:
    TORVOSEColorHolder FCurveHolder, FMiddleHolder;
};

inline constexpr Integer SpectrumColumnCount = 65;

// The spectrum analyser; each paint moves its columns and peaks by a random
// draw, from a generator tests seed.
class TORVOSESpectrum : public TORVOSEControl,
                        public virtual IORVOSEHideable,
                        public virtual IORVO2SkinAdapter,
                        public TORVOSkinAlignedElement {
    DECLARE_CLASS(TORVOSESpectrum, TORVOSEControl)
public:
    explicit TORVOSESpectrum(TComponent* AOwner);

    TORVOTexture* Background() const { return FBackground.get(); }
    TORVOTexture* ColumnPicture() const { return FColumns.get(); }
    TORVOTexture* PeakPicture() const { return FPeaks.get(); }
    TColor ColumnColor = TColor(0);
    TColor PeakColor = TColor(0);
    Integer PeakCount = 10;
    bool PeaksDisabled = false;
    const std::array<Integer, SpectrumColumnCount>& ColumnHeights() const { return FColumnHeights; }
    const std::array<Integer, SpectrumColumnCount>& PeakHeights() const { return FPeakHeights; }
    void Seed(unsigned ASeed) { FRandom.seed(ASeed); }
    // The next draw of the demo values.
    void MoveSamples();
    // Width and height of the background; the position stays.
    void SizeToBackground();

    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    bool IsHidden() override { return IsElementHidden(this); }
    void Hide() override;

    // Reads its own keys in pass 2.
    Integer GetLoadPass() override { return 2; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl* AParent) override;
    // No remainder is kept.
    TORVOAlignRemainder GetRemainder() override { return {}; }
    void SetRemainder(const TORVOAlignRemainder&) override {}

protected:
    void Paint() override;

private:
    std::unique_ptr<TORVOTexture> FBackground, FColumns, FPeaks;
    std::array<Integer, SpectrumColumnCount> FColumnHeights{}, FPeakHeights{};
    std::minstd_rand FRandom;
    TORVOSEColorHolder FColumnHolder, FPeakHolder;
};

class TORVOSERatingElement : public TORVOSEElement<TORVO2SkinRatingElement> {
    DECLARE_CLASS(TORVOSERatingElement, TORVO2SkinRatingElement)
public:
    explicit TORVOSERatingElement(TComponent* AOwner);

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    // An emptied "Skin" brings the built-in stars back.
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override;

private:
    // The stars' picture as the texture editor changes it.
    TORVOSkinBmp32 FStarsPicture;
};

class TORVOSECoverArtDisplay : public TORVOSEElement<TORVO2SkinCoverArtDisplay>, public virtual IORVOSEResizable {
    DECLARE_CLASS(TORVOSECoverArtDisplay, TORVO2SkinCoverArtDisplay)
public:
    explicit TORVOSECoverArtDisplay(TComponent* AOwner);

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Image(), true); }
    bool IsResizable() override { return Image()->Empty(); }
    // An unset border of "QFICover" comes from [Fonts].
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;

protected:
    // The offsets as a red frame while selected, under the selection frame.
    void Paint() override;
    // A selected cover keeps the moves from its runtime part.
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

private:
    TORVOSEColorHolder FBorderHolder;
};

} // namespace v2
