/*
 * Shows audio data in three ways: spectrum bars with falling caps, history pictures that scroll by
 * one pixel column per update, and a service's picture that trades places with the skin texture.
 * The bar and history displays turn each VisualDataChanged into stored heights or pixels and ask
 * for a repaint, and drawing later reads only that stored state. The visual display is driven by
 * its bindings, which set the service and the visual mode; a mode change runs an animation that
 * ends in ApplyFinalState. Column layout, content rectangle and cached colours must be
 * recalculated before the next data uses them.
 */
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"

#include <cmath>
#include <cstring>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

namespace {
constexpr Cardinal VisualDisplayTransitionTime = 300;

// A provider's value as a magnitude: NaN, infinities and negative values
// count as 0.
Double SignalMagnitude(Single AValue) { return std::isfinite(AValue) && AValue > 0 ? Double(AValue) : 0.0; }

TNUXResourceColor* NewSignalColor(TPersistent* AOwner, TAlphaColor ADefault)
{
    auto* color = New<TNUXResourceColor>(AOwner);
    color->InitailizeDefaults(UnicodeString(), ADefault);
    return color;
}

// Both the none and the default value count as unset, which lets DrawLayer skip a layer that has
// no texture either.
bool SignalColorIsSet(TNUXResourceColor* AColor)
{
    const TAlphaColor value = AColor->Value();
    return value != TAlphaColorNone && value != TAlphaColorDefault;
}

// Converts to the premultiplied form that the history buffers hold and alpha blending expects:
// white at alpha 128 is stored with channels of 128 instead of 255.
TRGBQuad PremultipliedQuad(TAlphaColor AColor)
{
    TRGBQuad q = TNUXPixel::ToQuad(AColor);
    TNUXPixel::Premultiply(q);
    return q;
}

// Ties the "DisplayValue" pin to the display: the pin's image service becomes the display's
// service, and whether it is accessible decides the visual mode.
class TPYXVisualDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXVisualDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;
    void RefreshPin(const UnicodeString& APinName) override
    {
        TPYXCustomDisplayBindings::RefreshPin(APinName);
        if (!SameText(APinName, u"DisplayValue"))
            return;
        // A missing service counts as not accessible, so the display goes back to the logo.
        IPYXBindingServiceImage* service = Display()->Service();
        Display()->SetVisualMode(service && service->IsAccessible());
        Display()->Invalidate();
    }
    void FreeCachedServices() override
    {
        Display()->SetService(nullptr);
        Display()->SetVisualMode(false);
    }
    void ServicesInitialize() override
    {
        TComPtr<IPYXBindingServiceImage> image;
        if (GetService(u"DisplayValue", image)) {
            // The service has to be set before the refresh, which reads the mode from it.
            Display()->SetService(image.Get());
            RefreshPin(u"DisplayValue");
        } else
            FreeCachedServices();
    }

private:
    // The cast is unchecked, so these bindings may only be owned by a TPYXVisualDisplay, as
    // CreateBindings arranges.
    TPYXVisualDisplay* Display() const { return static_cast<TPYXVisualDisplay*>(Owner()); }
};
} // namespace

IMPLEMENT_CLASS(TPYXSpectrumDisplay, [](TClassBuilder<TPYXSpectrumDisplay>& c) {
    using D = TPYXSpectrumDisplay;
    c.Property(u"Color", &D::ColumnsColor, &D::SetColumnsColor);
    c.Property(u"ColumnsCount", &D::ColumnsCount, &D::SetColumnsCount).Default(20);
    c.Property(u"ColumnsIndent", &D::ColumnsIndent, &D::SetColumnsIndent).Default(1);
    c.Property(u"DisablePeaks", &D::DisablePeaks, &D::SetDisablePeaks).Default(false);
    c.Property(u"PeakColor", &D::PeakColor, &D::SetPeakColor);
    c.Property(u"PeakColumns", &D::PeakColumns, &D::SetPeakColumns);
    c.Property(u"PeakColumnsSegmentation", &D::PeakColumnsSegmentation, &D::SetPeakColumnsSegmentation).Default(1);
    c.Property(u"PeakLimits", &D::PeakLimits, &D::SetPeakLimits);
    c.Property(u"PeakLimitsSegmentation", &D::PeakLimitsSegmentation, &D::SetPeakLimitsSegmentation).Default(1);
    c.Property(u"Source", &D::Source, &D::SetSource);
    c.Property(u"FlipHorizontally", &D::FlipHorizontally, &D::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &D::FlipVertically, &D::SetFlipVertically).Default(false);
    c.Implements<IPYXBindingClientVisual>();
})
IMPLEMENT_CLASS(TPYXCustomSignalDisplay, [](TClassBuilder<TPYXCustomSignalDisplay>& c) {
    using D = TPYXCustomSignalDisplay;
    c.Property(u"ColorBackground", &D::ColorBackground, &D::SetColorBackground);
    c.Property(u"ColorContent", &D::ColorContent, &D::SetColorContent);
    c.Property(u"ContentOffsets", &D::ContentOffsets, &D::SetContentOffsets);
    c.Property(u"Source", &D::Source, &D::SetSource).Default(ssCommon);
    c.Property(u"FlipHorizontally", &D::FlipHorizontally, &D::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &D::FlipVertically, &D::SetFlipVertically).Default(false);
    c.Implements<IPYXBindingClientVisual>();
})
IMPLEMENT_CLASS(TPYXSpectrogramDisplay)
IMPLEMENT_CLASS(TPYXWaveFormDisplay)
IMPLEMENT_CLASS(TPYXVisualDisplayAnimation)
IMPLEMENT_CLASS(TPYXVisualDisplayFadeAnimation)
IMPLEMENT_CLASS(TPYXVisualDisplaySlideAnimation)
IMPLEMENT_CLASS(TPYXVisualDisplayBindings)
IMPLEMENT_CLASS(TPYXVisualDisplay, [](TClassBuilder<TPYXVisualDisplay>& c) {
    c.Implements<IPYXBindingClientVisual>();
    c.Implements<IPYXBindingClientDisplay>();
    c.Implements<IPYXHandlersMouseDblClick>();
    c.Implements<INUXAnimateControl>();
})

const TUnit PYXControlsDisplaysSignalVisualsUnit{
    "PYX.Controls.Displays.SignalVisuals",
    [] {
        for (TClass cls : {TPYXVisualDisplay::StaticClass(), TPYXSpectrumDisplay::StaticClass(),
                           TPYXSpectrogramDisplay::StaticClass(), TPYXWaveFormDisplay::StaticClass()})
            RegisterClass(cls);
    },
    [] {
        for (TClass cls : {TPYXWaveFormDisplay::StaticClass(), TPYXSpectrogramDisplay::StaticClass(),
                           TPYXSpectrumDisplay::StaticClass(), TPYXVisualDisplay::StaticClass()})
            UnRegisterClass(cls);
    }};

// --- Spectrum -----------------------------------------------------------------------

TPYXSpectrumDisplay::TPYXSpectrumDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner),
      FColumnsColor(NewSignalColor(this, 0xFFFFFFFF)),
      FPeakColor(NewSignalColor(this, 0xFFFFFF00)),
      FPeakColumns(New<TPYXTexture>(this, TNotifyEvent(this, &TPYXSpectrumDisplay::TextureChanged))),
      FPeakLimits(New<TPYXTexture>(this, TNotifyEvent(this, &TPYXSpectrumDisplay::TextureChanged))),
      FRegionData(New<TNUXRegionData>(0))
{
    FStyle.Include(ovkAdjustToSkin);
    FAnimationEnabled = PYXSceneHost().SettingBool(u"UseSpectrumAnimation", true);
    // Column widths and bin offsets must exist before the first data or paint arrives.
    CalculateColumns();
}

TPYXSpectrumDisplay::~TPYXSpectrumDisplay()
{
    Free(FRegionData);
    Free(FPeakLimits);
    Free(FPeakColumns);
    Free(FPeakColor);
    Free(FColumnsColor);
}

void TPYXSpectrumDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    CalculateColumns();
}

void TPYXSpectrumDisplay::ScaleFactorChanged()
{
    CalculateColumns();
    TPYXCustomDisplay::ScaleFactorChanged();
}

// Derives the column geometry and the spectrum bins of each column from width, count, indent and
// scale; it has to run again whenever one of these changes. With a count of 0 the old geometry
// stays, which does no harm because the loops over columns then do nothing.
void TPYXSpectrumDisplay::CalculateColumns()
{
    if (FColumnsCount == 0)
        return;
    // Whole pixels only: 210 pixels with 20 columns give 10 each, and a scaled indent of 1 leaves
    // bars 9 wide. The last 10 pixels stay unused unless the count is adjusted below.
    FColumnsWidthTotal = Width() / FColumnsCount;
    FColumnsWidth = FColumnsWidthTotal - ScaleFactor()->Apply(FColumnsIndent);
    // For skins older than 350 the count itself is changed to fill the width: 210 / 10 gives 21
    // columns instead of 20. A positive bar width also guarantees that the divisor is not 0.
    if (!PYXRunningSkinVersion.IsEqualOrNewer(350, 0) && FColumnsWidth > 0)
        FColumnsCount = std::min(Integer(Round(Double(Width()) / FColumnsWidthTotal)), 255);
    // DrawLayer writes one rectangle per column, so the region data must have exactly as many.
    FRegionData->SetRectsCount(FColumnsCount);
    TGUVVisualizer::CalculateOffsets(FOffsets.data(), FColumnsCount, 256, 20000, false);
    // Closing entry for the last column, whose bins run from its own offset up to, but not
    // including, the next one.
    FOffsets[size_t(FColumnsCount)] = 255;
    if (TPYXDesignHelper::IsDesigning())
        Invalidate();
}

void TPYXSpectrumDisplay::SetColumnsCount(Integer AValue)
{
    AValue = std::clamp(AValue, 0, 255);
    if (AValue == FColumnsCount)
        return;
    FColumnsCount = AValue;
    CalculateColumns();
    Invalidate();
}

void TPYXSpectrumDisplay::SetColumnsIndent(Integer AValue)
{
    AValue = std::clamp(AValue, 0, 10);
    if (AValue == FColumnsIndent)
        return;
    FColumnsIndent = AValue;
    CalculateColumns();
    Invalidate();
}

void TPYXSpectrumDisplay::SetDisablePeaks(bool AValue)
{
    FDisablePeaks = AValue;
    Invalidate();
}

void TPYXSpectrumDisplay::SetPeakColumnsSegmentation(Integer AValue)
{
    FPeakColumnsSegmentation = std::clamp(AValue, 1, 100);
    Invalidate();
}

void TPYXSpectrumDisplay::SetPeakLimitsSegmentation(Integer AValue)
{
    FPeakLimitsSegmentation = std::clamp(AValue, 1, 100);
    Invalidate();
}

// Turns one spectrum into new bar and cap heights in pixels, measured from the bottom. The heights
// of the previous update are the starting point, so the speed of all movement depends on how often
// data arrives.
void TPYXSpectrumDisplay::VisualDataChanged(const TORVOVisualData& AData)
{
    // The setting is read on each update, so a change takes effect while running. The repaint on
    // switching off removes the old bars, because DrawContent then paints nothing.
    const bool enabled = PYXSceneHost().SettingBool(u"UseSpectrumAnimation", true);
    if (FAnimationEnabled != enabled) {
        FAnimationEnabled = enabled;
        Invalidate();
    }
    if (!FAnimationEnabled)
        return;
    // Left and right use spectra 0 and 1; any other source uses 2.
    const Single* spectrum = AData.Spectrum[FSource == ssSignalLeft ? 0 : FSource == ssSignalRight ? 1 : 2];
    const bool signal = AData.Reserved != 0;
    const Integer height = Height();
    const Integer columnStep = ScaleFactor()->Apply(FPeakColumnsSegmentation);
    const Integer capStep = ScaleFactor()->Apply(FPeakLimitsSegmentation);
    bool changed = false;
    for (Integer i = 0; i < FColumnsCount; ++i) {
        Integer h = 0;
        const Integer first = FOffsets[size_t(i)];
        // Without a signal, or with a negative offset, the measured height stays 0 and the bar can
        // only fall.
        if (signal && first >= 0) {
            Double v = 0;
            // A column shows its strongest bin. If two neighbouring offsets are equal the loop
            // does not run and the column measures 0.
            for (Integer k = first; k < std::min(FOffsets[size_t(i) + 1], 256); ++k)
                v = std::max(v, SignalMagnitude(std::fabs(spectrum[k])));
            // The logarithm compresses loud values: v = 6.39 gives log1p of about 2, so half the
            // height. Full height is reached near v = 53.6, and anything above is cut off.
            h = Integer(Round(std::min(std::log1p(v) * 0.25 * height, Double(height))));
        }
        const SmallInt old = FPeaks[size_t(i)];
        // A bar rises at once but drops by at most 5 pixels per update, or 2 without a signal:
        // from 40 towards 10 it first goes to 35.
        SmallInt column = SmallInt(std::max(h, old - (signal ? 5 : 2)));
        // Rounds down to whole segments, so 35 with a step of 4 becomes 32.
        if (columnStep > 1)
            column = SmallInt(column - column % columnStep);
        const SmallInt delta = SmallInt(column - old);
        changed |= column != old;
        FPeaks[size_t(i)] = column;

        const SmallInt oldCap = FPeaksLimit[size_t(i)];
        SmallInt& speed = FPeaksLimitSpeed[size_t(i)];
        // The cap moves by its current speed, which may be positive or negative, and stays within
        // the display.
        SmallInt cap = SmallInt(std::clamp(oldCap + speed, 0, height));
        // A bar that overtakes its cap carries it along and throws it upwards with a third of the
        // jump: a rise from 20 to 50 puts the cap at 50 with speed 10.
        if (cap < column) {
            speed = SmallInt(delta / 3);
            cap = column;
        }
        if (capStep > 1)
            cap = SmallInt(cap - cap % capStep);
        // An upward throw loses 1 per update. Once it is spent the cap falls, by 2 pixels if it
        // was in the lower half and by 1 otherwise.
        if (speed > 0)
            --speed;
        else
            speed = height / 2 > oldCap ? -2 : -1;
        changed |= cap != oldCap;
        FPeaksLimit[size_t(i)] = cap;
    }
    // Unchanged heights cost no repaint, so a display at rest stays idle.
    if (changed)
        Invalidate();
}

// Paints all columns of one layer at once: their rectangles become a clip region, and the texture
// or colour is then drawn over the whole client area. A texture thus works as one picture that the
// columns uncover, not as a tile per column. A texture takes precedence over the colour.
void TPYXSpectrumDisplay::DrawLayer(HDC DC, TPYXTexture* ATexture, TNUXResourceColor* AColor,
                                    const std::function<TRect(Integer)>& ARect)
{
    if (!SignalColorIsSet(AColor) && ATexture->Empty())
        return;
    // Both layers share FRegionData, so every rectangle is written again for each call.
    for (Integer i = 0; i < FColumnsCount; ++i)
        FRegionData->SetRects(i, ARect(i));
    const Integer saved = SaveDC(DC);
    POINT origin;
    GetWindowOrgEx(DC, &origin);
    HRGN region = FRegionData->CreateHandle();
    // Clip regions are in device units, while the rectangles are in the canvas's logical ones. A
    // window origin of -30,-20 therefore moves the region by +30,+20.
    OffsetRgn(region, -origin.x, -origin.y);
    // The region is intersected with the existing clip, so painting stays inside the area being
    // updated; nothing is drawn if no part remains.
    const bool visible = ExtSelectClipRgn(DC, region, RGN_AND) != NULLREGION;
    // Selecting a clip region copies it, so the handle can be deleted right away.
    DeleteObject(region);
    if (visible) {
        if (!ATexture->Empty())
            ATexture->Draw(DC, ClientRect(), 0, 255);
        else
            FillRectGdip(DC, ClientRect(), AColor->Value());
    }
    // Brings back the former clip, without which later drawing would stay cut to the columns.
    RestoreDC(DC, saved);
}

void TPYXSpectrumDisplay::DrawContent(TCanvas* ACanvas)
{
    if (!FAnimationEnabled || FColumnsCount == 0)
        return;
    HDC dc = ACanvas->Handle();
    const Integer height = Height();
    auto left = [&](Integer i) { return i * FColumnsWidthTotal; };
    DrawLayer(dc, FPeakColumns, FColumnsColor, [&](Integer i) {
        // Heights count from the bottom: 40 in a display 100 high gives a bar from 60 to 100.
        return TRect{left(i), height - FPeaks[size_t(i)], left(i) + FColumnsWidth, height};
    });
    if (FDisablePeaks)
        return;
    const Integer capHeight = ScaleFactor()->Apply(FPeakLimitsSegmentation);
    // Caps come second and so lie over the bars. A cap at height 0 starts at the bottom edge and
    // falls outside the filled client area.
    DrawLayer(dc, FPeakLimits, FPeakColor, [&](Integer i) {
        const Integer top = height - FPeaksLimit[size_t(i)];
        return TRect{left(i), top, left(i) + FColumnsWidth, top + capHeight};
    });
}

// --- History displays ---------------------------------------------------------------

TPYXCustomSignalDisplay::TPYXCustomSignalDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner),
      FContentBuffer(New<TNUXAlphaLayer>(0, 0)),
      FContentOffsets(New<TNUXRect>(TNotifyEvent(this, &TPYXCustomSignalDisplay::ContentOffsetsChanged)))
{
    // Made here, so that their first notifications find both.
    FColorBackground = NewSignalColor(this, 0xFF000000);
    FColorContent = NewSignalColor(this, 0xFFFFFFFF);
    UpdateColors();
}

TPYXCustomSignalDisplay::~TPYXCustomSignalDisplay()
{
    Free(FContentOffsets);
    Free(FContentBuffer);
    Free(FColorContent);
    Free(FColorBackground);
}

void TPYXCustomSignalDisplay::UpdateContentRect()
{
    const TRect offsets = ScaleFactor()->Apply(FContentOffsets->Value());
    FContentRect = RectShrinkByMargins(ClientRect(), offsets);
}

void TPYXCustomSignalDisplay::BoundsChanged()
{
    // The content rectangle must be updated before the buffer, which takes its size from it.
    TPYXCustomDisplay::BoundsChanged();
    UpdateContentRect();
    CheckContentBuffer();
}

void TPYXCustomSignalDisplay::ContentOffsetsChanged(TObject*)
{
    UpdateContentRect();
    CheckContentBuffer();
    Invalidate();
}

// Brings the history buffer to the size of the content rectangle, keeping as much of the old
// picture as fits. Without a size change it returns at once, so it can be called before each use.
void TPYXCustomSignalDisplay::CheckContentBuffer()
{
    // Margins larger than the control would give a negative size, which counts as 0.
    const Integer w = std::max(RectWidth(FContentRect), 0), h = std::max(RectHeight(FContentRect), 0);
    if (w == FContentBuffer->Width() && h == FContentBuffer->Height())
        return;
    auto* image = New<TNUXAlphaLayer>(w, h);
    if (!image->Empty()) {
        std::fill(image->Colors(), image->Colors() + image->Pixels(), FColorBackgroundQ);
        // The old history keeps to the right edge.
        const Integer shift = w - FContentBuffer->Width();
        // Growing from 100 to 120 columns copies the old ones to 20..119 and leaves background on
        // the left. Shrinking to 80 skips the 20 oldest columns instead.
        const Integer from = std::max(-shift, 0), to = std::max(shift, 0);
        const Integer columns = std::min(FContentBuffer->Width() - from, w - to);
        for (Integer y = 0; y < std::min(h, FContentBuffer->Height()) && columns > 0; ++y)
            std::memcpy(image->Colors() + y * w + to, FContentBuffer->Colors() + y * FContentBuffer->Width() + from,
                        size_t(columns) * sizeof(TRGBQuad));
    }
    Free(FContentBuffer);
    FContentBuffer = image;
    FEmptyColumnCount = std::min(FEmptyColumnCount, w);
}

void TPYXCustomSignalDisplay::UpdateColors()
{
    // A colour can send its first notification while the other does not exist yet; the constructor
    // calls again once both are there.
    if (!FColorBackground || !FColorContent)
        return;
    const TAlphaColor background = FColorBackground->Value(), content = FColorContent->Value();
    // One translucent colour is enough to need alpha blending in DrawContent; otherwise a plain
    // copy will do.
    FContentBufferHasAlpha = (background >> 24) < 255 || (content >> 24) < 255;
    FColorBackgroundQ = PremultipliedQuad(background);
    FColorContentQ = PremultipliedQuad(content);
}

void TPYXCustomSignalDisplay::ResourceChanged(TObject* AResource)
{
    // Only the cached colours change. Columns already in the buffer keep their old ones until they
    // scroll out.
    UpdateColors();
    TPYXCustomDisplay::ResourceChanged(AResource);
}

void TPYXCustomSignalDisplay::VisualDataChanged(const TORVOVisualData& AData)
{
    CheckContentBuffer();
    if (FContentBuffer->Empty())
        return;
    const Integer w = FContentBuffer->Width();
    // Moves every row one pixel left to free the last column. Once the silent columns fill the
    // width there is only background left, and moving it would change nothing.
    if (FEmptyColumnCount < w)
        for (Integer y = 0; y < FContentBuffer->Height(); ++y)
            std::memmove(&PixelAt(0, y), &PixelAt(1, y), size_t(w - 1) * sizeof(TRGBQuad));
    // Counts the silent columns in a row, up to w + 1. With w = 100 the hundredth one still
    // repaints, clearing the last of the picture; after that the count rests at 101 and repaints
    // stop until a signal sets it to 0.
    if (DrawColumn(AData, w - 1))
        FEmptyColumnCount = 0;
    else
        FEmptyColumnCount = std::min(FEmptyColumnCount + 1, w + 1);
    if (FEmptyColumnCount <= w)
        Invalidate();
}

void TPYXCustomSignalDisplay::DrawContent(TCanvas* ACanvas)
{
    CheckContentBuffer();
    if (FContentBuffer->Empty())
        return;
    const TPoint p{FContentRect.Left, FContentRect.Top};
    if (FContentBufferHasAlpha)
        FContentBuffer->DrawAlphaBlend(ACanvas->Handle(), p, 255);
    else
        FContentBuffer->Draw(ACanvas->Handle(), p);
}

// Colours one pixel column by the strength of the spectrum bins, high bins at the top, and reports
// whether any bin read was above 0.
bool TPYXSpectrogramDisplay::DrawColumn(const TORVOVisualData& AData, Integer AX)
{
    const Single* spectrum = AData.Spectrum[Source() == ssSignalLeft ? 0 : Source() == ssSignalRight ? 1 : 2];
    const Integer h = ContentBuffer()->Height();
    const TRGBQuad content = FColorContentQ;
    bool signal = false;
    for (Integer y = 0; y < h; ++y) {
        // Spreads the 256 bins over the height: with h = 100, row 0 reads bin 255 and row 50 reads
        // 255 - 128 = 127, since MulDiv rounds to the nearest number.
        const Integer bin = 255 - MulDiv(255, y, h);
        const Double v = std::min(std::log1p(SignalMagnitude(spectrum[bin])) * 0.25, 1.0);
        signal |= v > 0;
        const Byte i = Byte(v * 255);
        TRGBQuad& pixel = PixelAt(AX, y);
        pixel = FColorBackgroundQ;
        // The content's own alpha is scaled by the strength. Full strength in an opaque colour
        // replaces the background without any mixing.
        const Byte a = TNUXPixel::Multiply(content.rgbReserved, i);
        if (a == 255 && i == 255) {
            pixel = content;
            continue;
        }
        auto mix = [&](Byte& channel, Byte c) {
            // The content is already premultiplied, so it is scaled by i alone while the
            // background keeps the share 255 - a. Opaque white at i = 127 over opaque black gives
            // a grey of 127, still with alpha 255.
            channel = Byte(TNUXPixel::Multiply(channel, Byte(255 - a)) + TNUXPixel::Multiply(c, i));
        };
        mix(pixel.rgbBlue, content.rgbBlue);
        mix(pixel.rgbGreen, content.rgbGreen);
        mix(pixel.rgbRed, content.rgbRed);
        mix(pixel.rgbReserved, content.rgbReserved);
    }
    return signal;
}

// Draws one bar, centred vertically, from the first sample of each channel; the rest of the
// waveform is not used.
bool TPYXWaveFormDisplay::DrawColumn(const TORVOVisualData& AData, Integer AX)
{
    const Single left = AData.Waveform[0][0], right = AData.Waveform[1][0];
    const Single value = Source() == ssSignalLeft ? left : Source() == ssSignalRight ? right : std::max(left, right);
    const Integer h = ContentBuffer()->Height();
    // A sample that is not finite counts as silence, and louder ones are limited to the full
    // height.
    const Double magnitude = std::isfinite(value) ? std::min(std::fabs(Double(value)), 1.0) : 0.0;
    const Integer d = Integer(Round(h * magnitude));
    // Half of the free space goes above the bar: h = 100 and d = 50 give rows 25 to 74. If the
    // free space is odd, the spare pixel ends up below.
    Integer top = ((h - d) & ~1) / 2;
    const Integer bottom = std::min(top + d, h);
    top = std::max(top, 0);
    for (Integer y = 0; y < h; ++y)
        PixelAt(AX, y) = y >= top && y < bottom ? FColorContentQ : FColorBackgroundQ;
    // A bar of no height reports silence, which lets the caller stop repainting in time.
    return top < bottom;
}

// --- Visual display -----------------------------------------------------------------

TPYXVisualDisplayAnimation::TPYXVisualDisplayAnimation(TPYXVisualDisplay* AOwner)
    : TNUXAnimation(AOwner, VisualDisplayTransitionTime, ateLinear),
      FOwner(AOwner),
      FBuffer(New<TNUXAlphaLayer>(AOwner->ClientRect()))
{
    // The display owns the animation and frees it itself; if it also freed itself at the end,
    // FAnimation would be left dangling.
    SetFreeOnTerminate(false);
    // Keeps the picture as it is when the transition starts.
    FOwner->FillImage(FBuffer);
}

TPYXVisualDisplayAnimation::~TPYXVisualDisplayAnimation() { Free(FBuffer); }

void TPYXVisualDisplayAnimation::Animate()
{
    TNUXAnimation::Animate();
    // The finished animation is not freed here, in the middle of its own call; the display keeps
    // it until its next state change or its destruction.
    if (Finished())
        FOwner->ApplyFinalState();
}

TPYXVisualDisplayFadeAnimation::TPYXVisualDisplayFadeAnimation(TPYXVisualDisplay* AOwner)
    : TPYXVisualDisplayAnimation(AOwner), FBuffer2(New<TNUXAlphaLayer>(AOwner->ClientRect()))
{
}

TPYXVisualDisplayFadeAnimation::~TPYXVisualDisplayFadeAnimation() { Free(FBuffer2); }

// Lays the current picture over the one from the start with growing alpha: progress 0.2 gives 51
// of 255.
void TPYXVisualDisplayFadeAnimation::Draw(HDC DC, const TRect& R)
{
    FBuffer->Draw(DC, TPoint{R.Left, R.Top});
    FOwner->FillImage(FBuffer2);
    FBuffer2->DrawAlphaBlend(DC, TPoint{R.Left, R.Top}, Byte(Round(Progress() * 255)));
}

TPYXVisualDisplaySlideAnimation::TPYXVisualDisplaySlideAnimation(TPYXVisualDisplay* AOwner, Integer AStartPosition,
                                                                 Integer AFinishPosition)
    : TPYXVisualDisplayAnimation(AOwner), FStartPosition(AStartPosition), FFinishPosition(AFinishPosition)
{
}

// Moves the skin texture up out of the display when expanding and back down when collapsing, while
// the picture behind it fades in or out over black.
void TPYXVisualDisplaySlideAnimation::Draw(HDC DC, const TRect& R)
{
    FillRectGdip(DC, R, 0xFF000000);
    const bool expanding = FStartPosition > FFinishPosition;
    // Expanding shows the live picture in each step; collapsing keeps fading the one taken at the
    // start.
    if (expanding)
        FOwner->FillImage(FBuffer);
    const Integer alpha = Integer(Round(Progress() * 255));
    FBuffer->DrawAlphaBlend(DC, TPoint{R.Left, R.Top}, Byte(expanding ? alpha : 255 - alpha));
    const Integer saved = SaveDC(DC);
    // The shifted texture reaches beyond R and must not paint over what lies next to the display.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    // Expanding at height 200, a progress of 0.25 gives an offset of -50.
    const Integer offset = FStartPosition + Integer(Round((FFinishPosition - FStartPosition) * Progress()));
    FOwner->Skin()->Draw(DC, RectOffset(R, 0, offset), 0, 255);
    RestoreDC(DC, saved);
}

TPYXVisualDisplay::~TPYXVisualDisplay()
{
    Free(FAnimation);
    Free(FBuffer);
}

void TPYXVisualDisplay::BeforeDestruction()
{
    // From here on SetVisualMode only stores its flag, so a mode change during destruction cannot
    // start a new animation.
    FDestroying = true;
    FreeAndNil(FAnimation); // leaves the animation manager without ending in a state
    TPYXCustomDisplay::BeforeDestruction();
}

TPYXBindings* TPYXVisualDisplay::CreateBindings() { return New<TPYXVisualDisplayBindings>(this); }

void TPYXVisualDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    // The buffer has the old size; DrawBackground makes a new one when it next needs it.
    FreeAndNil(FBuffer);
    if (FService)
        FService->ImageClientDisplaySizeChanged();
}

void TPYXVisualDisplay::GetDisplaySize(Integer& AWidth, Integer& AHeight)
{
    AWidth = Width();
    AHeight = Height();
}

// Fills the layer with the service's picture, or clears it if there is no service. The result is
// always opaque, so when it is blended only the alpha given for the whole layer counts.
void TPYXVisualDisplay::FillImage(TNUXAlphaLayer* ALayer)
{
    if (ALayer->Empty())
        return;
    if (FService)
        FService->ImageDraw(ALayer->Handle(), ALayer->ClientRect());
    else
        ALayer->Reset();
    ALayer->MakeOpaque();
}

void TPYXVisualDisplay::DrawBackground(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    switch (FState) {
    case dtLogo:
        Skin()->Draw(dc, ClientRect(), 0, 255);
        break;
    case dtVisual:
        if (!FBuffer)
            FBuffer = New<TNUXAlphaLayer>(ClientRect());
        FillImage(FBuffer);
        FBuffer->Draw(dc, TPoint{0, 0});
        break;
    default:
        // The remaining states are transitions, which the running animation paints through the
        // manager.
        GetAnimationManager()->Draw(this, dc, ClientRect());
    }
}

bool TPYXVisualDisplay::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    // With skins older than 400 the whole rectangle takes the mouse in visual mode, whatever the
    // texture's shape.
    if (FVisualMode && !PYXRunningSkinVersion.IsEqualOrNewer(400, 0))
        return true;
    return TPYXCustomDisplay::HitTestPixel(AHitTest);
}

TMouseButtons TPYXVisualDisplay::MouseGetSupportedButtons()
{
    TMouseButtons buttons = TPYXCustomDisplay::MouseGetSupportedButtons();
    buttons.Include(mbMiddle);
    return buttons;
}

void TPYXVisualDisplay::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseUp(AButton, AShift, X, Y);
    TComPtr<IPYXBindingServiceVisual> visual;
    // The service gets the position as a fraction of the size, so x = 150 in a width of 200 is
    // 0.75. The size test prevents a division by 0.
    if (AButton != mbRight && Width() > 0 && Height() > 0 && Supports(FService.Get(), visual))
        visual->ClickAt(AButton, Single(X) / Single(Width()), Single(Y) / Single(Height()));
}

void TPYXVisualDisplay::MouseDblClick(TMouseButton AButton)
{
    TComPtr<IPYXBindingServiceVisual> visual;
    if (AButton == mbLeft && Supports(FService.Get(), visual))
        visual->SwitchFullScreen();
}

void TPYXVisualDisplay::VisualDataChanged(const TORVOVisualData&)
{
    // The logo does not depend on the data, so it needs no repaint.
    if (FState != dtLogo)
        Invalidate();
}

void TPYXVisualDisplay::SetVisualMode(bool AValue)
{
    // Pin refreshes may repeat the same mode; returning here keeps a running transition from
    // starting over.
    if (AValue == FVisualMode)
        return;
    FVisualMode = AValue;
    if (!FDestroying)
        SetState(AValue ? dtExpanding : dtCollapsing);
}

void TPYXVisualDisplay::ApplyFinalState()
{
    // Ends a transition in its lasting state. FState is assigned directly because SetState would
    // free the animation that may be calling this.
    FState = FState == dtExpanding || FState == dtVisualChoosing || FState == dtVisual ? dtVisual : dtLogo;
    Invalidate();
}

void TPYXVisualDisplay::SetState(TPYXVisualDisplayState AValue)
{
    if (AValue == FState)
        return;
    FreeAndNil(FAnimation);
    // Must be set before ApplyFinalState, which works out the lasting state from it.
    FState = AValue;
    // With the setting off no animation is made, and the display jumps straight to the final state
    // below.
    if (PYXSceneHost().SettingBool(u"UseVisualDisplayAnimation", true)) {
        if (AValue == dtExpanding)
            FAnimation = New<TPYXVisualDisplaySlideAnimation>(this, 0, -Height());
        else if (AValue == dtCollapsing)
            FAnimation = New<TPYXVisualDisplaySlideAnimation>(this, -Height(), 0);
        else if (AValue == dtVisualChoosing)
            FAnimation = New<TPYXVisualDisplayFadeAnimation>(this);
    }
    if (FAnimation)
        FAnimation->Run();
    else
        ApplyFinalState();
    Invalidate();
}
