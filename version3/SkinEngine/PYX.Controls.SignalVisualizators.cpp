/*
 * Turns blocks of audio data into pictures: spectrum columns with falling peaks, scrolling
 * spectrogram and waveform histories, and a display whose image a bound service draws.
 * VisualDataChanged takes in each block, updates the stored state and asks for a repaint;
 * DrawContent later paints from that state. The two history displays share one base, which scrolls
 * an off-screen layer and lets the derived class fill just the newest column. The service display
 * is a small state machine: its bindings switch it on or off, StartTransition registers it with
 * the animation manager, Animate advances the slide and fade, and FinishTransition settles it.
 */
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/GdiPlus.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.RTTI.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSpectrumDisplayBindings)
IMPLEMENT_CLASS(TPYXSpectrumDisplay, [](TClassBuilder<TPYXSpectrumDisplay>& c) {
    using S = TPYXSpectrumDisplay;
    c.Implements<IPYXBindingVisualClient>();
    c.Property(u"Color", &S::Color, &S::SetColor).Type(TColorTypeInfo()).Default(TColor(16777215));
    c.Property(u"ColumnsCount", &S::ColumnsCount, &S::SetColumnsCount).Default(20);
    c.Property(u"ColumnsIndent", &S::ColumnsIndent, &S::SetColumnsIndent).Default(1);
    c.Property(u"DisablePeaks", &S::DisablePeaks, &S::SetDisablePeaks).Default(false);
    c.Property(u"Orientation", &S::Orientation, &S::SetOrientation).Default(guvTop);
    c.Property(u"PeakColor", &S::PeakColor, &S::SetPeakColor).Type(TColorTypeInfo()).Default(TColor(65535));
    c.Property(u"PeakColumns", &S::PeakColumns);
    c.Property(u"PeakLimits", &S::PeakLimits);
    c.Property(u"PeakSegmentation", &S::PeakSegmentation, &S::SetPeakSegmentation).Default(0);
    c.Property(u"Source", &S::Source, &S::SetSource);
})
IMPLEMENT_CLASS(TPYXCustomSignalDisplay, [](TClassBuilder<TPYXCustomSignalDisplay>& c) {
    using S = TPYXCustomSignalDisplay;
    c.Implements<IPYXBindingVisualClient>();
    c.Property(u"ColorBackground", &S::ColorBackground, &S::SetColorBackground)
        .Type(TGpColorTypeInfo())
        .Default(TGpColor(0xFF000000));
    c.Property(u"ColorContent", &S::ColorContent, &S::SetColorContent)
        .Type(TGpColorTypeInfo())
        .Default(TGpColor(0xFFFFFFFF));
    c.Property(u"ContentOffsets", &S::ContentOffsets, &S::SetContentOffsets);
    c.Property(u"Source", &S::Source, &S::SetSource).Default(ssCommon);
})
IMPLEMENT_CLASS(TPYXSpectrogramDisplay)
IMPLEMENT_CLASS(TPYXWaveFormDisplay)
IMPLEMENT_CLASS(TPYXVisualDisplayBindings)
IMPLEMENT_CLASS(TPYXVisualDisplay, [](TClassBuilder<TPYXVisualDisplay>& c) {
    c.Implements<IPYXBindingVisualClient>();
    c.Implements<IPYXBindingClientDisplay>();
    c.Implements<IPYXAnimatedObject>();
})

namespace {
// The unit's switches: visualizations drawn, transitions animated.
constexpr bool VisualizationEnabled = true;
// When false, switching on or off takes effect at once and VisualizationChanged does nothing.
constexpr bool TransitionsEnabled = true;
constexpr Integer MaxColumns = 64;
// 255 / 17 is 15 steps, the same as SlideSteps, so a fade and a full slide end on the same tick.
constexpr Integer AlphaStep = 17;
constexpr Integer SlideSteps = 15;

// Plug-ins fill the record: what is not a number, infinite or below -1
// reads as silence.
double SignalLevel(Single AValue)
{
    // The scale is logarithmic: 0 gives 0 and about 53.6 gives 1. Values from -1 up to 0 give
    // negative results, minus infinity at -1 itself; the callers' comparisons with 0 turn these
    // into silence.
    return std::isfinite(AValue) && AValue >= -1 ? std::log(double(AValue) + 1) * 0.25 : 0.0;
}

TRGBQuad Premultiplied(TGpColor AColor)
{
    // Layer pixels hold colour already multiplied by alpha, as alpha blending expects. Adding 127
    // rounds the division: a channel of 200 at alpha 128 becomes 100.
    const Cardinal a = AColor >> 24;
    auto channel = [a](Cardinal AValue) { return Byte((AValue * a + 127) / 255); };
    return {channel(AColor & 0xFF), channel((AColor >> 8) & 0xFF), channel((AColor >> 16) & 0xFF), Byte(a)};
}

// An opaque fill, which GDI's own would leave transparent on a layer.
void FillOpaque(HDC DC, const TRect& R, TColor AColor)
{
    GpGraphics* graphics = nullptr;
    // Without a graphics object nothing is painted.
    if (GdipCreateFromHDC(DC, &graphics) != Ok)
        return;
    GpSolidFill* brush = nullptr;
    const COLORREF rgb = ColorToRGB(AColor);
    // A COLORREF keeps red in its lowest byte while GDI+ wants it in bits 16 to 23, so the
    // channels are put together again, with full alpha.
    GdipCreateSolidFill(0xFF000000 | (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb), &brush);
    GdipFillRectangleI(graphics, brush, R.Left, R.Top, R.Width(), R.Height());
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
}
} // namespace

// The result points into AData and lasts only as long as that block. Any source other than left or
// right reads the common spectrum.
const Single* SignalSpectrum(const TPYXVisualData& AData, TPYXSignalSource ASource)
{
    switch (ASource) {
    case ssSignalLeft:
        return AData.SpectrumLeft;
    case ssSignalRight:
        return AData.SpectrumRight;
    default:
        return AData.SpectrumCommon;
    }
}

// --- spectrum -----------------------------------------------------------------------

TPYXSpectrumDisplayBindings::TPYXSpectrumDisplayBindings(TPYXControl* AControl)
    : TPYXCustomDisplayBindings(AControl)
{
    // Each block repaints only what changed.
    SetInvalidateOnValue(false);
}

TPYXSpectrumDisplay::TPYXSpectrumDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner), FPeakColumns(New<TNUXSkinImage>()), FPeakLimits(New<TNUXSkinImage>())
{
    SetStyle(Style() | TPYXControlStyle{csFixedSize});
    SetMouseCapabilities({});
    // Builds the column arrays and the bin map at once, so a data block or a paint finds them in
    // step with the count.
    SetColumnsCount(20);
}

TPYXSpectrumDisplay::~TPYXSpectrumDisplay()
{
    Free(FPeakLimits);
    Free(FPeakColumns);
}

TPYXBindings* TPYXSpectrumDisplay::CreateBindings() { return New<TPYXSpectrumDisplayBindings>(this); }

void TPYXSpectrumDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    UpdateColumns();
}

void TPYXSpectrumDisplay::UpdateColumns()
{
    Integer count = FColumnsCount;
    // With no columns the data and paint loops, which run over these arrays, have nothing to do.
    if (count <= 0) {
        FColumns.clear();
        FPeaks.clear();
        return;
    }
    // The division rounds down and the count is then recomputed from the step. Width 110 with 20
    // columns and an indent of 1 gives step 5, column width 4 and 22 columns. When the control is
    // too narrow the column width is zero or less, so the count stays and a zero step is never
    // divided by.
    FColumnStep = Width() / count;
    FColumnWidth = FColumnStep - FColumnsIndent;
    // The columns widen to fill the control and the count follows.
    if (FColumnWidth > 0)
        count = Integer(std::min<Int64>(Round(double(Width()) / FColumnStep), MaxColumns));
    FColumnsCount = count;
    FRegionData.SetRectsCount(count);
    // A new layout starts every column and peak from zero.
    FColumns.assign(size_t(count), 0);
    FPeaks.assign(size_t(count), 0);
    BuildBinMap();
}

// Splits the spectrum into ranges that grow exponentially, so low bins get finer columns than high
// ones. Column k reads bins from FBinMap[k] up to but not including FBinMap[k + 1]. With 20
// columns the first five take one bin each and the last takes bins 194 to 254.
void TPYXSpectrumDisplay::BuildBinMap()
{
    const Integer count = FColumnsCount;
    FBinMap.assign(size_t(count) + 1, 0);
    Single bins = 0;
    for (Integer k = 0; k < count; ++k) {
        const double width = std::exp((k + 1) * 5.54 / count) - std::exp(k * 5.54 / count);
        // Without the minimum of one bin, several low columns would share a bin or have none.
        bins += Single(std::max(width, 1.0));
        // The running sum can pass 255, so it is capped to fit the Byte entries and to stay inside
        // the spectrum.
        FBinMap[size_t(k) + 1] = Byte(std::min<Int64>(Round(bins), 255));
    }
}

void TPYXSpectrumDisplay::VisualDataChanged(const TPYXVisualData& AData)
{
    // The display starts to show columns with the first data block; until then just the skin is
    // drawn.
    if (FActive != VisualizationEnabled) {
        FActive = VisualizationEnabled;
        Invalidate();
    }
    if (!FActive)
        return;
    const Single* spectrum = SignalSpectrum(AData, FSource);
    // A negative height would make the clamp's upper bound lower than its lower one.
    const Integer height = std::max(Height(), 0);
    bool changed = false;
    for (size_t k = 0; k < FColumns.size(); ++k) {
        // A column shows its loudest bin, not an average.
        double level = 0;
        for (Integer i = FBinMap[k]; i < FBinMap[k + 1]; ++i)
            level = std::max(level, SignalLevel(spectrum[i]));
        const Integer value = Integer(Round(std::clamp(level * height, 0.0, double(height))));
        // Rises are immediate, falls are gradual: the peak drops 1 pixel per block, the column 5.
        // If both stand at 40 and the new value is 10, the peak goes to 39 and the column to 35.
        // Since value is never negative, neither result is, and both fit the unsigned storage.
        const Word peak = Word(std::max(FPeaks[k] - 1, value));
        Integer column = std::max(FColumns[k] - 5, value);
        // Rounds the column down to whole segments, so 37 with segments of 4 becomes 36. The peak
        // is not rounded.
        if (FPeakSegmentation > 1)
            column -= column % FPeakSegmentation;
        // Once everything has fallen to rest, silent blocks cause no more repaints.
        changed |= peak != FPeaks[k] || column != FColumns[k];
        FPeaks[k] = peak;
        FColumns[k] = Word(column);
    }
    if (changed)
        Invalidate();
}

// Paints the whole client area through a clip region made of the rectangles the caller has just
// filled in. An image therefore keeps its place and shows only where the columns or peaks are.
void TPYXSpectrumDisplay::DrawSet(HDC DC, TNUXSkinImage* AImage, TColor AColor)
{
    const TRect client = GetClientRect();
    HRGN region = FRegionData.CreateHandle(client);
    POINT origin{};
    GetWindowOrgEx(DC, &origin);
    // Clip regions are in device units and ignore the window origin, so the region is moved by
    // hand to match the drawing coordinates.
    OffsetRgn(region, -origin.x, -origin.y);
    const Integer saved = SaveDC(DC);
    // The region is intersected with the clipping already set on the DC, so painting stays inside
    // the area being updated. An empty result skips the painting.
    if (ExtSelectClipRgn(DC, region, RGN_AND) != NULLREGION) {
        if (AImage->GetEmpty())
            FillOpaque(DC, client, AColor);
        else
            AImage->Draw(DC, client, 0, 255);
    }
    // Brings back the caller's clipping. The DC had only a copy of the region, so the handle is
    // still deleted here.
    RestoreDC(DC, saved);
    DeleteObject(region);
}

void TPYXSpectrumDisplay::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    Skin()->Draw(dc, GetClientRect(), 0, 255);
    if (!FActive || FColumns.empty())
        return;
    const Integer height = Height();
    // Both passes use this one buffer: the columns must be drawn before the peak rectangles
    // overwrite them.
    RECT* rects = FRegionData.Rects();
    for (size_t k = 0; k < FColumns.size(); ++k) {
        const Integer left = Integer(k) * FColumnStep;
        const Integer column = FColumns[k];
        // In a control 50 high, a column of 20 covers rows 30 to 49 with guvTop, growing up from
        // the bottom edge, and rows 0 to 19 otherwise.
        rects[k] = FOrientation == guvTop ? RECT{left, height - column, left + FColumnWidth, height}
                                          : RECT{left, 0, left + FColumnWidth, column};
    }
    DrawSet(dc, FPeakColumns, FColor);
    if (FDisablePeaks)
        return;
    for (size_t k = 0; k < FPeaks.size(); ++k) {
        const Integer left = Integer(k) * FColumnStep;
        // The peak is one pixel thick, on the last row a column of that height would cover: for a
        // peak of 20 in a height of 50, row 30 or row 19. A peak of 0 falls on row 50 or -1,
        // outside the control, and so is not seen.
        const Integer top = FOrientation == guvTop ? height - FPeaks[k] : FPeaks[k] - 1;
        rects[k] = {left, top, left + FColumnWidth, top + 1};
    }
    DrawSet(dc, FPeakLimits, FPeakColor);
}

void TPYXSpectrumDisplay::SetColor(TColor AValue)
{
    if (AValue == FColor)
        return;
    FColor = AValue;
    Invalidate();
}

void TPYXSpectrumDisplay::SetColumnsCount(Integer AValue)
{
    // Zero switches the columns off. The count in use can differ from the one given, because
    // UpdateColumns fits it to the width.
    FColumnsCount = std::clamp(AValue, 0, MaxColumns);
    UpdateColumns();
}

void TPYXSpectrumDisplay::SetColumnsIndent(Integer AValue)
{
    // Clamped before the comparison, so repeating an out-of-range value does not reset the
    // columns.
    AValue = std::clamp(AValue, 0, 10);
    if (AValue == FColumnsIndent)
        return;
    FColumnsIndent = AValue;
    UpdateColumns();
}

void TPYXSpectrumDisplay::SetDisablePeaks(bool AValue)
{
    if (AValue == FDisablePeaks)
        return;
    FDisablePeaks = AValue;
    Invalidate();
}

void TPYXSpectrumDisplay::SetOrientation(TPYXSpectrumOrientation AValue)
{
    if (AValue == FOrientation)
        return;
    FOrientation = AValue;
    Invalidate();
}

void TPYXSpectrumDisplay::SetPeakColor(TColor AValue)
{
    if (AValue == FPeakColor)
        return;
    FPeakColor = AValue;
    Invalidate();
}

void TPYXSpectrumDisplay::SetPeakSegmentation(Integer AValue)
{
    // Both 0 and 1 leave the columns unrounded.
    FPeakSegmentation = std::clamp(AValue, 0, 100);
    Invalidate();
}

// --- scrolling history --------------------------------------------------------------

TPYXCustomSignalDisplay::TPYXCustomSignalDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner), FHistory(std::make_unique<TNUXAlphaLayer>(0, 0))
{
    // The history starts as an empty layer, not a null pointer; the premultiplied colours must be
    // ready before the first fill.
    UpdateColors();
}

TPYXCustomSignalDisplay::~TPYXCustomSignalDisplay() = default;

void TPYXCustomSignalDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    UpdateContentRect();
}

void TPYXCustomSignalDisplay::UpdateContentRect()
{
    // Large offsets can make this rectangle's width or height negative; EnsureHistory treats that
    // as an empty layer.
    FContentRect = {FContentOffsets.Left, FContentOffsets.Top, Width() - FContentOffsets.Right,
                    Height() - FContentOffsets.Bottom};
}

void TPYXCustomSignalDisplay::UpdateColors()
{
    FBackgroundPM = Premultiplied(FColorBackground);
    FContentPM = Premultiplied(FColorContent);
    // One translucent colour is enough to need alpha blending; when both are opaque a plain copy
    // does.
    FTranslucent = (FColorBackground >> 24) < 255 || (FColorContent >> 24) < 255;
}

// Brings the layer to the size of the content rectangle. A bounds change updates just the
// rectangle, so both the data and the paint path call this before they touch the pixels.
void TPYXCustomSignalDisplay::EnsureHistory()
{
    const Integer width = std::max(FContentRect.Width(), 0);
    const Integer height = std::max(FContentRect.Height(), 0);
    if (FHistory->Width() == width && FHistory->Height() == height)
        return;
    auto layer = std::make_unique<TNUXAlphaLayer>(width, height);
    std::fill_n(layer->Bits(), layer->PixelCount(), FBackgroundPM);
    // The old picture, stretched to the new height, keeps its place at the
    // right edge: the newest columns survive.
    const Integer oldWidth = FHistory->Width();
    const Integer oldHeight = FHistory->Height();
    if (!FHistory->GetEmpty() && !layer->GetEmpty()) {
        // Growing from 100 to 150 columns gives a shift of 50, and the 50 new columns on the left
        // stay background. Shrinking from 100 to 80 gives -20, so old column 20 lands in column 0.
        const Integer shift = width - oldWidth;
        for (Integer y = 0; y < height; ++y) {
            // The old row is found by whole-number division before it is multiplied by the row
            // length; the other order would point into the middle of a row. From height 50 to 100,
            // row 51 reads old row 25.
            const TRGBQuad* source = FHistory->Bits() + Int64(y) * oldHeight / height * oldWidth;
            TRGBQuad* target = layer->Bits() + y * width;
            for (Integer x = std::max(shift, 0); x < width; ++x)
                target[x] = source[x - shift];
        }
    }
    FIdleColumns = std::min(FIdleColumns, width);
    FHistory = std::move(layer);
}

void TPYXCustomSignalDisplay::VisualDataChanged(const TPYXVisualData& AData)
{
    EnsureHistory();
    if (FHistory->GetEmpty())
        return;
    const Integer width = FHistory->Width();
    const Integer height = FHistory->Height();
    TRGBQuad* bits = FHistory->Bits();
    // FIdleColumns counts the silent columns since the last one with a signal. Once they fill the
    // width, scrolling would change nothing and is skipped. The rows overlap their own new place,
    // hence memmove.
    if (FIdleColumns < width)
        for (Integer y = 0; y < height; ++y)
            std::memmove(bits + y * width, bits + y * width + 1, sizeof(TRGBQuad) * size_t(width - 1));
    // The newest column is the layer's last; stepping by width moves one row down.
    if (DrawColumn(bits + width - 1, width, height, AData))
        FIdleColumns = 0;
    else
        FIdleColumns = std::min(FIdleColumns + 1, width + 1);
    if (FIdleColumns <= width)
        Invalidate();
}

void TPYXCustomSignalDisplay::DrawContent(TCanvas* ACanvas)
{
    EnsureHistory();
    HDC dc = ACanvas->Handle();
    Skin()->Draw(dc, GetClientRect(), 0, 255);
    if (!FHistory->GetEmpty()) {
        const TPoint at{FContentOffsets.Left, FContentOffsets.Top};
        if (FTranslucent)
            FHistory->DrawAlphaBlend(dc, {at.X, at.Y, at.X + FHistory->Width(), at.Y + FHistory->Height()}, 255);
        else
            FHistory->DrawCopy(dc, at);
    }
    // A second skin frame, if there is one, is laid over the picture.
    if (Skin()->FrameCount() > 1)
        Skin()->Draw(dc, GetClientRect(), 1, 255);
}

void TPYXCustomSignalDisplay::SetColorBackground(TGpColor AValue)
{
    // The history holds finished pixels, so columns already drawn keep their old colours and new
    // ones use this value.
    FColorBackground = AValue;
    UpdateColors();
    Invalidate();
}

void TPYXCustomSignalDisplay::SetColorContent(TGpColor AValue)
{
    FColorContent = AValue;
    UpdateColors();
    Invalidate();
}

void TPYXCustomSignalDisplay::SetContentOffsets(const TRect& AValue)
{
    FContentOffsets = AValue;
    UpdateContentRect();
    // The offsets change the content size, so the layer is fitted at once, keeping what it can of
    // the picture.
    EnsureHistory();
    Invalidate();
}

bool TPYXSpectrogramDisplay::DrawColumn(TRGBQuad* AColumn, Integer AStride, Integer AHeight,
                                        const TPYXVisualData& AData)
{
    const Single* spectrum = SignalSpectrum(AData, Source());
    const TRGBQuad background = BackgroundPM();
    const TRGBQuad content = ContentPM();
    bool drawn = false;
    for (Integer y = 0; y < AHeight; ++y) {
        // The top row reads bin 255 and low bins are at the bottom: with a height of 100, row 50
        // reads bin 127 and row 99 bin 3.
        const Integer bin = 255 - MulDiv(255, y, AHeight);
        const double level = std::min(SignalLevel(spectrum[bin]), 1.0);
        drawn |= level > 0;
        // Negative and minus infinite levels are caught before the conversion to Integer, which
        // could not represent them all.
        const Integer n = level > 0 ? Integer(level * 255) : 0;
        // Both divisions by 256: full opaque white on black is 254.
        const Integer keep = 255 - (content.rgbReserved * n) / 256;
        auto blend = [&](Byte ABackground, Byte AContent) { return Byte((ABackground * keep + AContent * n) / 256); };
        AColumn[y * AStride] = {blend(background.rgbBlue, content.rgbBlue), blend(background.rgbGreen, content.rgbGreen),
                                blend(background.rgbRed, content.rgbRed),
                                blend(background.rgbReserved, content.rgbReserved)};
    }
    // Tells the caller whether any bin had a level, which restarts its count of silent columns.
    return drawn;
}

bool TPYXWaveFormDisplay::DrawColumn(TRGBQuad* AColumn, Integer AStride, Integer AHeight,
                                     const TPYXVisualData& AData)
{
    // One column stands for one block and takes just the block's first sample of each channel.
    const Single left = AData.WaveFormLeft[0];
    const Single right = AData.WaveFormRight[0];
    Single sample = Source() == ssSignalLeft ? left : Source() == ssSignalRight ? right : std::max(left, right);
    if (!std::isfinite(sample))
        sample = 0;
    // The bar is centred and its height follows the size of the sample, not its sign: -0.5 in a
    // height of 100 gives a bar of 50 from row 25 to row 74. The limit is applied before the
    // conversion to Integer, so a huge sample cannot overflow.
    const Integer bar = Integer(Round(std::min(double(AHeight) * std::fabs(sample), double(AHeight))));
    const Integer top = std::clamp(Integer(std::floor((AHeight - bar) / 2.0)), 0, AHeight);
    const Integer bottom = std::clamp(top + bar, 0, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        AColumn[y * AStride] = y >= top && y < bottom ? ContentPM() : BackgroundPM();
    // A bar that rounds to zero height counts as silence.
    return top < bottom;
}

// --- visual display -----------------------------------------------------------------

TPYXVisualDisplay* TPYXVisualDisplayBindings::Display() const { return static_cast<TPYXVisualDisplay*>(Control()); }

void TPYXVisualDisplayBindings::CacheServices()
{
    TPYXCustomDisplayBindings::CacheServices();
    if (!GetService(PYXPinDisplayValue, FVisualService))
        FVisualService = nullptr;
    // Called by hand so that the display takes up the service's present state without waiting for
    // a change.
    TargetPinChanged(PYXPinDisplayValue);
}

void TPYXVisualDisplayBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXCustomDisplayBindings::TargetPinChanged(ATargetPin);
    if (!SameTextASCII(ATargetPin, PYXPinDisplayValue))
        return;
    // No service counts the same as no image. SetActive ignores an unchanged value, so repeated
    // notices do not restart the slide.
    Display()->SetActive(FVisualService && FVisualService->ImageIsAvailable());
    Control()->Invalidate();
}

void TPYXVisualDisplayBindings::FreeCachedServices()
{
    // The service is dropped first, so the closing transition started by SetActive renders without
    // it.
    FVisualService = nullptr;
    Display()->SetActive(false);
}

TPYXVisualDisplay::TPYXVisualDisplay(TComponent* AOwner) : TPYXCustomDisplay(AOwner)
{
    SetMouseCapabilities(MouseCapabilities() | TPYXMouseCapabilities{mcMiddle, mcDoubleClick});
}

// The manager must not keep a pointer to a display that is gone.
TPYXVisualDisplay::~TPYXVisualDisplay() { AnimationManagerRemove(this); }

TPYXBindings* TPYXVisualDisplay::CreateBindings() { return New<TPYXVisualDisplayBindings>(this); }

IPYXBindingServiceImage* TPYXVisualDisplay::VisualService() const
{
    // The bindings can be absent; when present they are the type CreateBindings makes, which the
    // cast relies on.
    return Bindings() ? static_cast<TPYXVisualDisplayBindings*>(Bindings())->VisualService() : nullptr;
}

void TPYXVisualDisplay::SetActive(bool AValue)
{
    // During destruction no new transition may start, since it would register the object with the
    // animation manager again.
    if (IsDestroying() || AValue == FActive)
        return;
    FActive = AValue;
    StartTransition(AValue ? vdsAppearing : vdsDisappearing);
}

void TPYXVisualDisplay::StartTransition(TPYXVisualDisplayState AState)
{
    if (!TransitionsEnabled) {
        FinishTransition(AState);
        return;
    }
    // A running slide goes on from where it is.
    if (FState == vdsIdle || FState == vdsShowing || FState == vdsChanging)
        FOffset = AState == vdsDisappearing ? -Single(Height()) : 0;
    // Unlike the offset, the fade starts afresh even when a slide is reversed halfway.
    FAlpha = AState == vdsDisappearing ? 255 : 0;
    // A height of 300 moves 20 pixels per tick.
    FOffsetStep = Single(Height()) / SlideSteps;
    TakeSnapshot();
    FState = AState;
    AnimationManager()->Add(this);
}

void TPYXVisualDisplay::FinishTransition(TPYXVisualDisplayState AState)
{
    // Appearing and changing end with the picture shown; disappearing ends with the plain skin.
    FState = AState == vdsAppearing || AState == vdsChanging ? vdsShowing : vdsIdle;
    FSnapshot.reset();
    AnimationManagerRemove(this);
    Invalidate();
}

void TPYXVisualDisplay::VisualizationChanged()
{
    if (!TransitionsEnabled)
        return;
    // The picture as it is now is frozen, and later renderings fade in over it.
    TakeSnapshot();
    FAlpha = 0;
    FState = vdsChanging;
    AnimationManager()->Add(this);
}

void TPYXVisualDisplay::VisualDataChanged(const TPYXVisualData&)
{
    // The data itself is not used: the service draws the picture, so a block only prompts a
    // repaint. An idle display shows just the skin and needs none.
    if (FState != vdsIdle)
        Invalidate();
}

void TPYXVisualDisplay::TakeSnapshot()
{
    FSnapshot = std::make_unique<TNUXAlphaLayer>(GetClientRect());
    RenderVisualization(*FSnapshot);
}

void TPYXVisualDisplay::RenderVisualization(TNUXAlphaLayer& ALayer)
{
    if (ALayer.GetEmpty())
        return;
    if (IPYXBindingServiceImage* service = VisualService())
        service->ImageDraw(ALayer.Handle(), ALayer.GetClientRect());
    else
        ALayer.Reset();
    // GDI drawing does not maintain a pixel's alpha, so without this a later alpha blend could
    // treat the picture as transparent.
    ALayer.MakeOpaque();
}

// Advances the running transition by one tick and returns true while it goes on. At a height of
// 300, 15 ticks take the offset from 0 to -300 and the alpha from 0 to 255; the 16th finds the end
// reached and finishes. A height of zero finishes on the first tick.
bool TPYXVisualDisplay::Animate()
{
    const Single height = Single(Height());
    bool finished = false;
    switch (FState) {
    case vdsAppearing:
        FAlpha = std::min(FAlpha + AlphaStep, 255);
        if (FOffset <= -height)
            finished = true;
        else
            FOffset = std::max(FOffset - FOffsetStep, -height);
        break;
    case vdsDisappearing:
        FAlpha = std::max(FAlpha - AlphaStep, 0);
        // The way back: the skin slides down until the offset is 0 and covers the picture again.
        if (FOffset < 0)
            FOffset = std::min(FOffset + FOffsetStep, 0.0f);
        else
            finished = true;
        break;
    case vdsChanging:
        // The check comes before the step, so the full alpha of 255 is painted once before the
        // change ends.
        if (FAlpha + AlphaStep > 255)
            finished = true;
        else
            FAlpha += AlphaStep;
        break;
    default:
        finished = true;
        break;
    }
    // FinishTransition asks for a repaint itself, so both branches lead to one.
    if (finished)
        FinishTransition(FState);
    else
        Invalidate();
    return !finished;
}

void TPYXVisualDisplay::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect client = GetClientRect();
    switch (FState) {
    case vdsAppearing:
    case vdsDisappearing:
        FillOpaque(dc, client, TColor(0));
        if (FSnapshot) {
            // An appearing picture is rendered anew for each paint and so keeps moving; a
            // disappearing one stays as it was when the slide began.
            if (FState == vdsAppearing)
                RenderVisualization(*FSnapshot);
            FSnapshot->DrawAlphaBlend(dc, client, Byte(FAlpha));
        }
        // The skin slides up like a curtain and is clipped to the client area: at offset -120 in a
        // height of 300 it still covers rows 0 to 179.
        Skin()->DrawClipped(dc, client, TRect{client.Left, client.Top + Integer(FOffset), client.Right, client.Bottom + Integer(FOffset)}, 0, 255);
        break;
    case vdsShowing:
        // Made on the first paint in this state and reused until the bounds change.
        if (!FShowLayer)
            FShowLayer = std::make_unique<TNUXAlphaLayer>(client);
        RenderVisualization(*FShowLayer);
        FShowLayer->DrawCopy(dc, {0, 0});
        break;
    case vdsChanging: {
        // The new picture needs a layer of its own because it is blended over the frozen old one,
        // which has to be drawn first.
        TNUXAlphaLayer fresh(client);
        RenderVisualization(fresh);
        if (FSnapshot)
            FSnapshot->DrawCopy(dc, {0, 0});
        fresh.DrawAlphaBlend(dc, client, Byte(FAlpha));
        break;
    }
    default:
        Skin()->Draw(dc, client, 0, 255);
        break;
    }
    if (Skin()->FrameCount() > 1)
        Skin()->Draw(dc, client, 1, 255);
}

void TPYXVisualDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    // The layer has the old size; the next paint in the showing state makes a new one.
    FShowLayer.reset();
    if (IPYXBindingServiceImage* service = VisualService())
        service->ImageDisplaySizeChanged();
}

bool TPYXVisualDisplay::HitTestContent(TPYXHitTestInfo& AInfo)
{
    // An active display is hit wherever it is asked, whatever its skin; otherwise the base class
    // decides.
    return FActive || TPYXCustomDisplay::HitTestContent(AInfo);
}

void TPYXVisualDisplay::DblClick()
{
    // The visual interface is optional: a service that supplies only an image ignores the double
    // click.
    if (TComPtr<IPYXBindingVisualService> visual; VisualService() && Supports(VisualService(), visual))
        visual->VisualToggleMode();
}

void TPYXVisualDisplay::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseUp(AButton, AShift, X, Y);
    // An empty control would make the divisions below divide by zero; the right button is not
    // passed to the visualization.
    if (Width() <= 0 || Height() <= 0 || AButton == mbRight)
        return;
    // The position is sent as a fraction of the size: x 50 in a width of 200 is 0.25, so the
    // service needs no knowledge of the control's pixels.
    if (TComPtr<IPYXBindingVisualService> visual; VisualService() && Supports(VisualService(), visual))
        visual->VisualClick(AButton, Single(X) / Width(), Single(Y) / Height());
}

const TUnit PYXSignalVisualizatorsUnit{"PYX.Controls.SignalVisualizators",
                                       [] {
                                           // Makes the four concrete displays available by class
                                           // name. Their common history base is left out, and the
                                           // shutdown part below removes the same four.
                                           RegisterClass(TPYXVisualDisplay::StaticClass());
                                           RegisterClass(TPYXSpectrumDisplay::StaticClass());
                                           RegisterClass(TPYXSpectrogramDisplay::StaticClass());
                                           RegisterClass(TPYXWaveFormDisplay::StaticClass());
                                       },
                                       [] {
                                           UnRegisterClass(TPYXVisualDisplay::StaticClass());
                                           UnRegisterClass(TPYXSpectrumDisplay::StaticClass());
                                           UnRegisterClass(TPYXSpectrogramDisplay::StaticClass());
                                           UnRegisterClass(TPYXWaveFormDisplay::StaticClass());
                                       }};

} // namespace v3
