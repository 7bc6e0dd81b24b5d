#pragma once
// The displays of the playing signal, fed block by block as visual clients:
// the spectrum's falling columns and peaks, the scrolling spectrogram and
// waveform histories, and the visual display that slides the skin away
// from a visualization's picture.
#include <memory>
#include <string_view>
#include <vector>

#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

// Registers the signal displays for creation by class name.
extern const TUnit PYXSignalVisualizatorsUnit;

// Stored as "ssCommon", "ssLeft" and "ssRight"; the names of the other two
// are taken by the shift state's mouse buttons.
enum TPYXSignalSource : Byte { ssCommon, ssSignalLeft, ssSignalRight };
inline const TTypeInfo* TypeInfoHook(TPYXSignalSource*)
{
    static constexpr std::u16string_view names[] = {u"ssCommon", u"ssLeft", u"ssRight"};
    static constexpr TTypeInfo info{
        .Kind = tkEnumeration, .Name = u"TPYXSignalSource", .MaxValue = 2, .EnumNames = names};
    return &info;
}
DECLARE_ENUM(TPYXSpectrumOrientation, guvTop, guvBottom)

// The spectrum of the source; ssCommon is both channels.
const Single* SignalSpectrum(const TPYXVisualData& AData, TPYXSignalSource ASource);

class TPYXSpectrumDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXSpectrumDisplayBindings, TPYXCustomDisplayBindings)
public:
    explicit TPYXSpectrumDisplayBindings(TPYXControl* AControl);
};

// Columns over exponentially wider bands of the spectrum; they jump up at
// once and fall 5 pixels a block, their peaks 1.
class TPYXSpectrumDisplay : public TPYXCustomDisplay, public virtual IPYXBindingVisualClient {
    DECLARE_CLASS(TPYXSpectrumDisplay, TPYXCustomDisplay)
public:
    explicit TPYXSpectrumDisplay(TComponent* AOwner);
    ~TPYXSpectrumDisplay() override;
    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas) override;

    void VisualDataChanged(const TPYXVisualData& AData) override;
    void VisualizationChanged() override {}
    void VisualActiveChanged(bool) override {}

    bool Active() const { return FActive; }
    Integer ColumnStep() const { return FColumnStep; }
    Integer ColumnWidth() const { return FColumnWidth; }
    // Entry k is the bin where column k begins, entry k + 1 where it ends.
    const std::vector<Byte>& BinMap() const { return FBinMap; }
    // Heights in pixels; a display may be taller than a byte holds.
    const std::vector<Word>& Columns() const { return FColumns; }
    const std::vector<Word>& Peaks() const { return FPeaks; }

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    Integer ColumnsCount() const { return FColumnsCount; }
    // 0..64; the layout may widen the columns and store another count.
    void SetColumnsCount(Integer AValue);
    Integer ColumnsIndent() const { return FColumnsIndent; }
    // 0..10.
    void SetColumnsIndent(Integer AValue);
    bool DisablePeaks() const { return FDisablePeaks; }
    void SetDisablePeaks(bool AValue);
    TPYXSpectrumOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPYXSpectrumOrientation AValue);
    TColor PeakColor() const { return FPeakColor; }
    void SetPeakColor(TColor AValue);
    TNUXSkinImage* PeakColumns() const { return FPeakColumns; }
    TNUXSkinImage* PeakLimits() const { return FPeakLimits; }
    Integer PeakSegmentation() const { return FPeakSegmentation; }
    // 0..100; above 1 the columns grow in steps of it.
    void SetPeakSegmentation(Integer AValue);
    TPYXSignalSource Source() const { return FSource; }
    void SetSource(TPYXSignalSource AValue) { FSource = AValue; }

protected:
    TPYXBindings* CreateBindings() override;

private:
    void UpdateColumns();
    void BuildBinMap();
    // One clip region of the set's rectangles; the image (or the colour)
    // shows through it.
    void DrawSet(HDC DC, TNUXSkinImage* AImage, TColor AColor);

    bool FActive = false;
    Integer FColumnStep = 0;
    Integer FColumnWidth = 0;
    std::vector<Byte> FBinMap;
    std::vector<Word> FColumns;
    std::vector<Word> FPeaks;
    TNUXRegionData FRegionData{0};

    TColor FColor = TColor(16777215);
    Integer FColumnsCount = 0;
    Integer FColumnsIndent = 1;
    bool FDisablePeaks = false;
    TPYXSpectrumOrientation FOrientation = guvTop;
    TColor FPeakColor = TColor(65535);
    TNUXSkinImage* FPeakColumns;
    TNUXSkinImage* FPeakLimits;
    Integer FPeakSegmentation = 0;
    TPYXSignalSource FSource = ssCommon;
};

// A history one pixel column per block, newest on the right; after a full
// width of silence it stops moving and repainting.
class TPYXCustomSignalDisplay : public TPYXCustomDisplay, public virtual IPYXBindingVisualClient {
    DECLARE_CLASS(TPYXCustomSignalDisplay, TPYXCustomDisplay)
public:
    explicit TPYXCustomSignalDisplay(TComponent* AOwner);
    ~TPYXCustomSignalDisplay() override;
    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas) override;

    void VisualDataChanged(const TPYXVisualData& AData) override;
    void VisualizationChanged() override {}
    void VisualActiveChanged(bool) override {}

    // The client rectangle less ContentOffsets.
    const TRect& ContentRect() const { return FContentRect; }
    Integer IdleColumns() const { return FIdleColumns; }
    TNUXAlphaLayer* History() const { return FHistory.get(); }

    TGpColor ColorBackground() const { return FColorBackground; }
    void SetColorBackground(TGpColor AValue);
    TGpColor ColorContent() const { return FColorContent; }
    void SetColorContent(TGpColor AValue);
    const TRect& ContentOffsets() const { return FContentOffsets; }
    void SetContentOffsets(const TRect& AValue);
    TPYXSignalSource Source() const { return FSource; }
    void SetSource(TPYXSignalSource AValue) { FSource = AValue; }

protected:
    // Fills the pixel column (one pixel per row, top down) from the block;
    // true when anything but background was drawn.
    virtual bool DrawColumn(TRGBQuad* AColumn, Integer AStride, Integer AHeight, const TPYXVisualData& AData) = 0;

    TRGBQuad BackgroundPM() const { return FBackgroundPM; }
    TRGBQuad ContentPM() const { return FContentPM; }

private:
    void UpdateColors();
    void UpdateContentRect();
    // A layer of the content's size; a resize keeps the newest columns.
    void EnsureHistory();

    std::unique_ptr<TNUXAlphaLayer> FHistory;
    TRect FContentRect{};
    TRGBQuad FBackgroundPM{};
    TRGBQuad FContentPM{};
    bool FTranslucent = false;
    Integer FIdleColumns = 0;

    TGpColor FColorBackground = 0xFF000000;
    TGpColor FColorContent = 0xFFFFFFFF;
    TRect FContentOffsets{};
    TPYXSignalSource FSource = ssCommon;
};

// High frequencies at the top, brighter for louder.
class TPYXSpectrogramDisplay : public TPYXCustomSignalDisplay {
    DECLARE_CLASS(TPYXSpectrogramDisplay, TPYXCustomSignalDisplay)
public:
    using TPYXCustomSignalDisplay::TPYXCustomSignalDisplay;

protected:
    bool DrawColumn(TRGBQuad* AColumn, Integer AStride, Integer AHeight, const TPYXVisualData& AData) override;
};

// A centred bar as high as the first sample's level.
class TPYXWaveFormDisplay : public TPYXCustomSignalDisplay {
    DECLARE_CLASS(TPYXWaveFormDisplay, TPYXCustomSignalDisplay)
public:
    using TPYXCustomSignalDisplay::TPYXCustomSignalDisplay;

protected:
    bool DrawColumn(TRGBQuad* AColumn, Integer AStride, Integer AHeight, const TPYXVisualData& AData) override;
};

DECLARE_ENUM(TPYXVisualDisplayState, vdsIdle, vdsAppearing, vdsDisappearing, vdsShowing, vdsChanging)

class TPYXVisualDisplay;

class TPYXVisualDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXVisualDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;
    IPYXBindingServiceImage* VisualService() const { return FVisualService.Get(); }

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void CacheServices() override;
    void FreeCachedServices() override;

private:
    TPYXVisualDisplay* Display() const;

    TComPtr<IPYXBindingServiceImage> FVisualService;
};

// A visualization's picture: the skin slides up to reveal it and back down
// to hide it; another visualization fades in over the last one.
class TPYXVisualDisplay : public TPYXCustomDisplay,
                          public virtual IPYXBindingVisualClient,
                          public virtual IPYXBindingClientDisplay,
                          public virtual IPYXAnimatedObject {
    DECLARE_CLASS(TPYXVisualDisplay, TPYXCustomDisplay)
public:
    explicit TPYXVisualDisplay(TComponent* AOwner);
    ~TPYXVisualDisplay() override;
    void BoundsChanged() override;
    void DblClick() override;
    void DrawContent(TCanvas* ACanvas) override;
    bool HitTestContent(TPYXHitTestInfo& AInfo) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    void VisualDataChanged(const TPYXVisualData& AData) override;
    void VisualizationChanged() override;
    void VisualActiveChanged(bool AActive) override { SetActive(AActive); }
    TSize GetDisplaySize() override { return {Width(), Height()}; }
    bool Animate() override;

    void SetActive(bool AValue);
    bool Active() const { return FActive; }
    TPYXVisualDisplayState State() const { return FState; }
    Integer Alpha() const { return FAlpha; }
    Single Offset() const { return FOffset; }

protected:
    TPYXBindings* CreateBindings() override;

private:
    IPYXBindingServiceImage* VisualService() const;
    void StartTransition(TPYXVisualDisplayState AState);
    void FinishTransition(TPYXVisualDisplayState AState);
    void TakeSnapshot();
    void RenderVisualization(TNUXAlphaLayer& ALayer);

    TPYXVisualDisplayState FState = vdsIdle;
    Integer FAlpha = 0;
    Single FOffset = 0;
    Single FOffsetStep = 0;
    std::unique_ptr<TNUXAlphaLayer> FSnapshot;
    std::unique_ptr<TNUXAlphaLayer> FShowLayer;
    bool FActive = false;
};

} // namespace v3
