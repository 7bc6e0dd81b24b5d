#pragma once
// The displays of the audio signal, fed about every 33 ms with a visual-data
// record by the visual-data provider: a bar spectrum with falling columns and
// thrown caps, scrolling spectrogram and waveform histories, and the frame
// that switches between the skin's logo and the visualization picture.
#include <array>

#include "Core/ORVO.Plugins.Types.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Providers/GUV.Visualizer.h"

// Registers the visual, spectrum, spectrogram and waveform displays.
extern const TUnit PYXControlsDisplaysSignalVisualsUnit;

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

// Heights in device pixels from the bottom.
using TPYXSpectrumColumnsData = std::array<SmallInt, 256>;

class TPYXSpectrumDisplay : public TPYXCustomDisplay, public virtual IPYXBindingClientVisual {
    DECLARE_CLASS(TPYXSpectrumDisplay, TPYXCustomDisplay)
public:
    explicit TPYXSpectrumDisplay(TComponent* AOwner);
    ~TPYXSpectrumDisplay() override;

    void BoundsChanged() override;
    void ScaleFactorChanged() override;
    void DrawContent(TCanvas* ACanvas) override;
    TMouseButtons MouseGetSupportedButtons() override { return {}; }
    void DisplayValueChanged() override {}
    using TPYXCustomDisplay::ResourceChanged;
    void ResourceChanged(TObject* AResource) override { Invalidate(); }

    void VisualDataChanged(const TORVOVisualData& AData) override;
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer AMode) override {}

    TNUXResourceColor* ColumnsColor() const { return FColumnsColor; }
    void SetColumnsColor(TNUXResourceColor* AValue) { FColumnsColor->Assign(AValue); }
    Integer ColumnsCount() const { return FColumnsCount; }
    // Kept within 0..255.
    void SetColumnsCount(Integer AValue);
    Integer ColumnsIndent() const { return FColumnsIndent; }
    // Kept within 0..10.
    void SetColumnsIndent(Integer AValue);
    bool DisablePeaks() const { return FDisablePeaks; }
    void SetDisablePeaks(bool AValue);
    TNUXResourceColor* PeakColor() const { return FPeakColor; }
    void SetPeakColor(TNUXResourceColor* AValue) { FPeakColor->Assign(AValue); }
    TPYXTexture* PeakColumns() const { return FPeakColumns; }
    void SetPeakColumns(TPYXTexture* AValue) { FPeakColumns->Assign(AValue); }
    Integer PeakColumnsSegmentation() const { return FPeakColumnsSegmentation; }
    // Kept within 1..100, as is the caps'.
    void SetPeakColumnsSegmentation(Integer AValue);
    TPYXTexture* PeakLimits() const { return FPeakLimits; }
    void SetPeakLimits(TPYXTexture* AValue) { FPeakLimits->Assign(AValue); }
    Integer PeakLimitsSegmentation() const { return FPeakLimitsSegmentation; }
    void SetPeakLimitsSegmentation(Integer AValue);
    TPYXSignalSource Source() const { return FSource; }
    void SetSource(TPYXSignalSource AValue) { FSource = AValue; }

    // Column width and pitch in device pixels.
    Integer ColumnsWidth() const { return FColumnsWidth; }
    Integer ColumnsWidthTotal() const { return FColumnsWidthTotal; }
    // The first spectrum entry of each column; the entry after the last column
    // ends it.
    const TGUVVisualizerOffsets& Offsets() const { return FOffsets; }
    const TPYXSpectrumColumnsData& Peaks() const { return FPeaks; }
    const TPYXSpectrumColumnsData& PeaksLimit() const { return FPeaksLimit; }
    const TPYXSpectrumColumnsData& PeaksLimitSpeed() const { return FPeaksLimitSpeed; }

private:
    void CalculateColumns();
    void TextureChanged(TObject*) { Invalidate(); }
    // The rectangles as the clip (within the current one), then the texture
    // over the client rectangle or the colour.
    void DrawLayer(HDC DC, TPYXTexture* ATexture, TNUXResourceColor* AColor,
                   const std::function<TRect(Integer)>& ARect);

    bool FAnimationEnabled = true;
    TNUXResourceColor* FColumnsColor;
    Integer FColumnsCount = 20;
    Integer FColumnsIndent = 1;
    Integer FColumnsWidth = 0;
    Integer FColumnsWidthTotal = 0;
    bool FDisablePeaks = false;
    TGUVVisualizerOffsets FOffsets{};
    TNUXResourceColor* FPeakColor;
    TPYXTexture* FPeakColumns;
    Integer FPeakColumnsSegmentation = 1;
    TPYXTexture* FPeakLimits;
    Integer FPeakLimitsSegmentation = 1;
    TPYXSpectrumColumnsData FPeaks{};
    TPYXSpectrumColumnsData FPeaksLimit{};
    TPYXSpectrumColumnsData FPeaksLimitSpeed{};
    TNUXRegionData* FRegionData;
    TPYXSignalSource FSource = ssCommon;
};

// A history that gains one pixel column per data tick at its right edge.
class TPYXCustomSignalDisplay : public TPYXCustomDisplay, public virtual IPYXBindingClientVisual {
    DECLARE_CLASS(TPYXCustomSignalDisplay, TPYXCustomDisplay)
public:
    explicit TPYXCustomSignalDisplay(TComponent* AOwner);
    ~TPYXCustomSignalDisplay() override;

    void BoundsChanged() override;
    using TPYXCustomDisplay::ResourceChanged;
    void ResourceChanged(TObject* AResource) override;
    void DrawContent(TCanvas* ACanvas) override;

    void VisualDataChanged(const TORVOVisualData& AData) override;
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer AMode) override {}

    TNUXResourceColor* ColorBackground() const { return FColorBackground; }
    void SetColorBackground(TNUXResourceColor* AValue) { FColorBackground->Assign(AValue); }
    TNUXResourceColor* ColorContent() const { return FColorContent; }
    void SetColorContent(TNUXResourceColor* AValue) { FColorContent->Assign(AValue); }
    // Design pixels.
    TNUXRect* ContentOffsets() const { return FContentOffsets; }
    void SetContentOffsets(TNUXRect* AValue) { FContentOffsets->Assign(AValue); }
    TPYXSignalSource Source() const { return FSource; }
    void SetSource(TPYXSignalSource AValue) { FSource = AValue; }

    TNUXAlphaLayer* ContentBuffer() const { return FContentBuffer; }
    const TRect& ContentRect() const { return FContentRect; }
    Integer EmptyColumnCount() const { return FEmptyColumnCount; }

protected:
    // Column AX of the history, full height, from the record; true when it
    // shows any signal.
    virtual bool DrawColumn(const TORVOVisualData& AData, Integer AX) = 0;
    TRGBQuad& PixelAt(Integer AX, Integer AY) { return FContentBuffer->Colors()[AY * FContentBuffer->Width() + AX]; }

    TRGBQuad FColorBackgroundQ{};
    TRGBQuad FColorContentQ{};

private:
    // A new image when the content rectangle's size changed, keeping the
    // history at its right edge.
    void CheckContentBuffer();
    void ContentOffsetsChanged(TObject*);
    void UpdateContentRect();
    void UpdateColors();

    TNUXResourceColor* FColorBackground = nullptr;
    TNUXResourceColor* FColorContent = nullptr;
    TNUXAlphaLayer* FContentBuffer;
    bool FContentBufferHasAlpha = false;
    TNUXRect* FContentOffsets;
    TRect FContentRect{};
    Integer FEmptyColumnCount = 0;
    TPYXSignalSource FSource = ssCommon;
};

// High frequencies at the top, brighter with the magnitude.
class TPYXSpectrogramDisplay : public TPYXCustomSignalDisplay {
    DECLARE_CLASS(TPYXSpectrogramDisplay, TPYXCustomSignalDisplay)
public:
    using TPYXCustomSignalDisplay::TPYXCustomSignalDisplay;

protected:
    bool DrawColumn(const TORVOVisualData& AData, Integer AX) override;
};

// The first waveform sample as a band centred vertically.
class TPYXWaveFormDisplay : public TPYXCustomSignalDisplay {
    DECLARE_CLASS(TPYXWaveFormDisplay, TPYXCustomSignalDisplay)
public:
    using TPYXCustomSignalDisplay::TPYXCustomSignalDisplay;

protected:
    bool DrawColumn(const TORVOVisualData& AData, Integer AX) override;
};

DECLARE_ENUM(TPYXVisualDisplayState, dtLogo, dtExpanding, dtCollapsing, dtVisual, dtVisualChoosing)

class TPYXVisualDisplay;

// A 300 ms linear transition of a visual display, with a snapshot of the
// visualization taken when it is made.
class TPYXVisualDisplayAnimation : public TNUXAnimation {
    DECLARE_CLASS(TPYXVisualDisplayAnimation, TNUXAnimation)
public:
    explicit TPYXVisualDisplayAnimation(TPYXVisualDisplay* AOwner);
    ~TPYXVisualDisplayAnimation() override;
    // A finished transition ends in the display's final state.
    void Animate() override;

protected:
    TPYXVisualDisplay* FOwner;
    TNUXAlphaLayer* FBuffer;
};

class TPYXVisualDisplayFadeAnimation : public TPYXVisualDisplayAnimation {
    DECLARE_CLASS(TPYXVisualDisplayFadeAnimation, TPYXVisualDisplayAnimation)
public:
    explicit TPYXVisualDisplayFadeAnimation(TPYXVisualDisplay* AOwner);
    ~TPYXVisualDisplayFadeAnimation() override;
    void Draw(HDC DC, const TRect& R) override;

private:
    TNUXAlphaLayer* FBuffer2;
};

// The logo slides between the vertical offsets over the fading picture.
class TPYXVisualDisplaySlideAnimation : public TPYXVisualDisplayAnimation {
    DECLARE_CLASS(TPYXVisualDisplaySlideAnimation, TPYXVisualDisplayAnimation)
public:
    TPYXVisualDisplaySlideAnimation(TPYXVisualDisplay* AOwner, Integer AStartPosition, Integer AFinishPosition);
    void Draw(HDC DC, const TRect& R) override;

private:
    Integer FStartPosition;
    Integer FFinishPosition;
};

class TPYXVisualDisplay : public TPYXCustomDisplay,
                          public virtual IPYXBindingClientVisual,
                          public virtual IPYXBindingClientDisplay,
                          public virtual IPYXHandlersMouseDblClick,
                          public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXVisualDisplay, TPYXCustomDisplay)
public:
    using TPYXCustomDisplay::TPYXCustomDisplay;
    ~TPYXVisualDisplay() override;
    void BeforeDestruction() override;

    void BoundsChanged() override;
    void DrawBackground(TCanvas* ACanvas) override;
    bool HitTestPixel(const TPYXHitTestInfo& AHitTest) override;
    TMouseButtons MouseGetSupportedButtons() override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseDblClick(TMouseButton AButton) override;
    void Invalidate() override { TPYXCustomVisualItem::Invalidate(false); }
    void GetDisplaySize(Integer& AWidth, Integer& AHeight) override;

    void VisualDataChanged(const TORVOVisualData& AData) override;
    void VisualizationChanged() override { SetState(dtVisualChoosing); }
    void VisualizationModeChanged(Integer AMode) override { SetVisualMode(AMode != 0); }

    // The visualization picture into ALayer, made opaque.
    void FillImage(TNUXAlphaLayer* ALayer);
    // The final state of the running transition, or of the current state.
    void ApplyFinalState();
    void SetState(TPYXVisualDisplayState AValue);
    void SetVisualMode(bool AValue);
    void SetService(IPYXBindingServiceImage* AValue) { FService = AValue; }

    TPYXVisualDisplayState State() const { return FState; }
    bool VisualMode() const { return FVisualMode; }
    IPYXBindingServiceImage* Service() const { return FService.Get(); }
    TNUXAnimation* Animation() const { return FAnimation; }

protected:
    TPYXBindings* CreateBindings() override;

private:
    TPYXVisualDisplayAnimation* FAnimation = nullptr;
    TNUXAlphaLayer* FBuffer = nullptr;
    bool FDestroying = false;
    TComPtr<IPYXBindingServiceImage> FService;
    TPYXVisualDisplayState FState = dtLogo;
    bool FVisualMode = false;
};
