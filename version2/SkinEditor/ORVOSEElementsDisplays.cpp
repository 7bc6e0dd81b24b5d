/*
 * Gives the display elements of a skin their design-time side: property lists, saving, copying,
 * hiding and demo content. A property travels from GetProperties to an editor and back through
 * ApplyProperty, where its name selects the field to set. The equalizer gets a fixed demo curve
 * and the spectrum draws random levels on each paint, while rating and cover art are connected to
 * a demo status controller. The spectrum also loads itself from a skin, using the same key names
 * as its Save, so the two have to change together.
 */
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"

#include <cmath>
#include <numbers>

#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

// The registration shared by the displays that derive from TORVOSEElement. Extra interfaces come
// in as complete statements, as with IORVOSEResizable for the cover art.
#define DESIGNABLE(Class, ...)                            \
    [](TClassBuilder<Class>& c) {                         \
        c.Implements<IORVOSESkinObject>();                \
        c.Implements<IORVOSESaveable>();                  \
        c.Implements<IORVOSEHideable>();                  \
        __VA_ARGS__                                       \
    }
IMPLEMENT_CLASS(TORVOSEMultiDisplay, DESIGNABLE(TORVOSEMultiDisplay))
IMPLEMENT_CLASS(TORVOSEEqualizerDisplay, DESIGNABLE(TORVOSEEqualizerDisplay))
IMPLEMENT_CLASS(TORVOSERatingElement, DESIGNABLE(TORVOSERatingElement))
IMPLEMENT_CLASS(TORVOSECoverArtDisplay, DESIGNABLE(TORVOSECoverArtDisplay, c.Implements<IORVOSEResizable>();))
#undef DESIGNABLE
IMPLEMENT_CLASS(TORVOSESpectrum, [](TClassBuilder<TORVOSESpectrum>& c) {
    // The spectrum derives from TORVOSEControl instead of TORVOSEElement, so it registers a list
    // of its own, with the skin adapter and alignment interfaces in it.
    c.Implements<IORVOSEHideable>();
    c.Implements<IORVO2SkinAdapter>();
    c.Implements<IORVOSkinAlignment>();
})

namespace {

// Marks a border colour that has not been set; TORVOSECoverArtDisplay::LoadFromSkin tests for it.
constexpr TColor NoColor = TColor(0x1FFFFFFF);

// A rectangle of APicture at the same place, or of AColor without one.
void FillPart(TCanvas* ACanvas, const TRect& R, TORVOTexture* APicture, TColor AColor)
{
    // Columns of height 0 and columns without width end here, so callers need not check either.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    if (APicture->Empty()) {
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(AColor);
        ACanvas->FillRect(R);
    } else {
        // Source and destination are the same rectangle, so the picture acts as a full-size layer
        // of which a taller column uncovers more.
        APicture->DrawRect(ACanvas, R, R);
    }
}

} // namespace

// --- Visualization display -----------------------------------------------------------------

void TORVOSEMultiDisplay::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSEMultiDisplay*>(ASource);
    if (!source)
        return;
    SetAlignCode(source->GetAlignCode());
    Texture()->Assign(source->Texture());
    Invalidate();
}

void TORVOSEMultiDisplay::GetProperties(IORVOSEPropertySink* ASink)
{
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    // The visualization texture is offered with view parameters and margins; the other textures in
    // this file are offered with no options.
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Texture(), tpoViewParams | tpoMargins, this));
}

void TORVOSEMultiDisplay::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    AHelper->SaveTexture(Name(), Texture(), false);
}

// --- Equalizer display ---------------------------------------------------------------------

TORVOSEEqualizerDisplay::TORVOSEEqualizerDisplay(TComponent* AOwner) : TORVOSEElement(AOwner)
{
    // The sine lies between -1 and 1, so the values stay within 0 to 100 and fit a Byte. Band 1
    // gives (0.342 + 1) * 50 = 67, and band 9, where the sine is back at 0, gives 50.
    for (Integer band = 1; band <= EqualizerBandCount; ++band)
        SetBand(band, Byte(Round((std::sin(band * std::numbers::pi / 9) + 1) * 50)));
    SetPreamp(50);
}

void TORVOSEEqualizerDisplay::GetProperties(IORVOSEPropertySink* ASink)
{
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Texture(), 0, this));
    // The colour holders are members, not locals, because their address is handed over with the
    // property.
    AddColorProperty(ASink, u"CurveLine", &FCurveHolder, CurveColor, this);
    AddColorProperty(ASink, u"MiddleLine", &FMiddleHolder, LineColor, this);
}

void TORVOSEEqualizerDisplay::ApplyProperty(TORVOSEProperty* AProperty)
{
    // No common properties are tried here, in step with GetProperties, which offers neither parent
    // nor alignment for this display.
    if (SameText(AProperty->Name(), u"CurveLine"))
        CurveColor = PropertyColor(AProperty);
    else if (SameText(AProperty->Name(), u"MiddleLine"))
        LineColor = PropertyColor(AProperty);
    Invalidate();
}

void TORVOSEEqualizerDisplay::Save(IORVOSESaveHelper* AHelper)
{
    AHelper->SaveTexture(Name(), Texture(), false);
    WriteCommonPlacement(this, AHelper);
    AHelper->WriteColor(Name(), u"EQVISE", CurveColor);
    AHelper->WriteColor(Name(), u"EQVISL", LineColor);
}

// --- Spectrum ------------------------------------------------------------------------------

TORVOSESpectrum::TORVOSESpectrum(TComponent* AOwner)
    : TORVOSEControl(AOwner), FBackground(New<TORVOTexture>()), FColumns(New<TORVOTexture>()),
      FPeaks(New<TORVOTexture>())
{
}

// A draw at or above the present height lifts a value to it at once; a lower one lets a peak sink
// by 1 and a column by 3, not below 0. With both at 10, a draw of 4 leaves the peak at 9 and the
// column at 7. Both start at 0 and share the draw, so a column never stands above its peak.
void TORVOSESpectrum::MoveSamples()
{
    std::uniform_int_distribution<Integer> draw(0, 19);
    for (size_t i = 0; i < FColumnHeights.size(); ++i) {
        const Integer r = draw(FRandom);
        FPeakHeights[i] = r >= FPeakHeights[i] ? r : std::max(FPeakHeights[i] - 1, 0);
        FColumnHeights[i] = r >= FColumnHeights[i] ? r : std::max(FColumnHeights[i] - 3, 0);
    }
}

void TORVOSESpectrum::SizeToBackground() { SetBounds(Left(), Top(), FBackground->Width(), FBackground->Height()); }

void TORVOSESpectrum::GetProperties(IORVOSEPropertySink* ASink)
{
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", FBackground.get(), 0, this));
    ASink->AddProperty(New<TORVOSETextureProperty>(u"SkinSpectrum", FColumns.get(), 0, this));
    ASink->AddProperty(New<TORVOSETextureProperty>(u"SkinSpectrumPeaks", FPeaks.get(), 0, this));
    AddColorProperty(ASink, u"PeakColor", &FPeakHolder, PeakColor, this);
    ASink->AddProperty(New<TORVOSEProperty>(u"PeakCount", pkInteger, PeakCount, this));
    AddColorProperty(ASink, u"ColumnColor", &FColumnHolder, ColumnColor, this);
    ASink->AddProperty(New<TORVOSEProperty>(u"DisablePeaks", pkBoolean, PeaksDisabled ? 1 : 0, this));
}

void TORVOSESpectrum::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (!ApplyCommonProperty(this, AProperty)) {
        const UnicodeString& name = AProperty->Name();
        if (SameText(name, u"PeakColor"))
            PeakColor = PropertyColor(AProperty);
        else if (SameText(name, u"PeakCount"))
            PeakCount = AProperty->Value();
        else if (SameText(name, u"ColumnColor"))
            ColumnColor = PropertyColor(AProperty);
        else if (SameText(name, u"DisablePeaks"))
            PeaksDisabled = AProperty->Value() != 0;
    }
    // Runs for any property, since a changed "Skin" may bring a background of another size. The
    // control's size follows that picture.
    SizeToBackground();
    Invalidate();
}

void TORVOSESpectrum::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    // The key names differ from the field names: the column picture is saved with the suffix
    // "Peaks" and the peak picture with "PeakLimits". The integer key "Peaks" further down is the
    // column count. LoadFromSkin expects exactly these names.
    AHelper->SaveTexture(Name(), FBackground.get(), false);
    AHelper->SaveTexture(Name() + u"Peaks", FColumns.get(), false);
    AHelper->SaveTexture(Name() + u"PeakLimits", FPeaks.get(), false);
    AHelper->WriteColor(Name(), u"Color", ColumnColor);
    AHelper->WriteColor(Name(), u"PeakColor", PeakColor);
    AHelper->WriteInteger(Name(), u"Peaks", PeakCount);
    AHelper->WriteInteger(Name(), u"DisablePeaks", PeaksDisabled ? 1 : 0);
}

void TORVOSESpectrum::Hide()
{
    FBackground->Clear();
    FColumns->Clear();
    // Moves the control to the origin as well, so its position is lost, unlike in
    // TORVOSERatingElement::Hide.
    SetBounds(0, 0, 0, 0);
}

void TORVOSESpectrum::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVOAlignInfo info;
    ASettings->ReadAlignInfo(Name(), info);
    // Of these bounds just the position lasts. SizeToBackground replaces width and height at the
    // end, and so has to come after the background is loaded: bounds of 100 x 50 at (10, 20) with
    // a background of 80 x 30 end as 80 x 30 at (10, 20).
    SetBoundsRect(info.Bounds);
    SetAlignCode(AlignCodeOf(info.Align, true));
    ColumnColor = ASettings->ReadColor(Name(), u"Color", TColor(0));
    PeakColor = ASettings->ReadColor(Name(), u"PeakColor", TColor(0));
    PeakCount = ASettings->ReadInteger(Name(), u"Peaks", 10);
    PeaksDisabled = ASettings->ReadInteger(Name(), u"DisablePeaks", 0) != 0;
    ASettings->LoadTexture(FColumns.get(), Name() + u"Peaks", true);
    ASettings->LoadTexture(FPeaks.get(), Name() + u"PeakLimits", true);
    ASettings->LoadTexture(FBackground.get(), Name(), true);
    SizeToBackground();
}

void TORVOSESpectrum::AttachParent(TWinControl* AParent)
{
    // A nil parent leaves the present one in place.
    if (AParent)
        SetParent(AParent);
}

void TORVOSESpectrum::Paint()
{
    // The demo moves with each repaint, whatever caused it, and before anything is drawn, so
    // columns and peaks come from the same draw.
    MoveSamples();
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    FBackground->Draw(canvas, client);
    // Also guards the division below against a count of 0.
    if (PeakCount > 0) {
        // One pixel per column is set aside as the gap. A client 110 wide with a count of 10 gives
        // w = (110 - 10) / 10 = 10 and columns at 0, 11, 22 and so on, the tenth ending at 109. A
        // count too large for the width gives w = 0, and FillPart then draws nothing.
        const Integer w = (client.Width() - PeakCount) / PeakCount;
        const Integer bottom = client.Height();
        // Walks the whole array, not PeakCount. In the example above column 10 starts at 110,
        // already outside the client area. A count above SpectrumColumnCount makes the columns
        // narrower but adds none.
        for (size_t i = 0; i < FColumnHeights.size(); ++i) {
            const Integer x = Integer(i) * (w + 1);
            FillPart(canvas, {x, bottom - FColumnHeights[i], x + w, bottom}, FColumns.get(), ColumnColor);
            if (!PeaksDisabled) {
                // A peak is one pixel high and lies on the top row of a column of equal height: at
                // height 5 in a client 30 high it covers row 25. At height 0 it falls just below
                // the client area.
                const Integer y = bottom - FPeakHeights[i];
                FillPart(canvas, {x, y, x + w, y + 1}, FPeaks.get(), PeakColor);
            }
        }
    }
    // Drawn last so that the selection stays on top of the columns.
    TORVOSEDesignHelper::DrawSelection(canvas, client, this);
}

// --- Rating --------------------------------------------------------------------------------

TORVOSERatingElement::TORVOSERatingElement(TComponent* AOwner) : TORVOSEElement(AOwner)
{
    SetController(DemoStatusController());
}

void TORVOSERatingElement::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSERatingElement*>(ASource);
    if (!source)
        return;
    Stars()->SetPicture(source->Stars()->Picture());
    SetAlignCode(source->GetAlignCode());
    SetBounds(Left(), Top(), 0, 0);
    Invalidate();
}

void TORVOSERatingElement::GetProperties(IORVOSEPropertySink* ASink)
{
    AddAlignmentProperty(ASink, this);
    AddParentProperty(ASink, this);
    // The editor works on this copy, not on the stars' own picture. ApplyProperty hands the copy
    // back, so it has to be refreshed whenever the properties are listed; otherwise an older
    // picture could be applied.
    FStarsPicture.Assign(Stars()->Picture());
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", &FStarsPicture, 0, this));
}

void TORVOSERatingElement::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (!ApplyCommonProperty(this, AProperty) && SameText(AProperty->Name(), u"Skin")) {
        Stars()->SetPicture(&FStarsPicture);
        SetBounds(Left(), Top(), 0, 0);
    }
    Invalidate();
}

void TORVOSERatingElement::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    SaveSkinBitmap(AHelper, Name(), Stars()->Picture());
}

void TORVOSERatingElement::Hide()
{
    Image()->Clear();
    Stars()->Picture()->Clear();
    // The qualified call goes straight to TControl and passes over any override of SetBounds, so
    // no element code can replace the zero size. The position is kept.
    TControl::SetBounds(Left(), Top(), 0, 0);
}

// --- Cover art -----------------------------------------------------------------------------

TORVOSECoverArtDisplay::TORVOSECoverArtDisplay(TComponent* AOwner) : TORVOSEElement(AOwner)
{
    SetController(DemoStatusController());
}

void TORVOSECoverArtDisplay::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSECoverArtDisplay*>(ASource);
    if (!source)
        return;
    BorderColor = source->BorderColor;
    Offsets = source->Offsets;
    SetAlignCode(source->GetAlignCode());
    Image()->Assign(source->Image());
    Invalidate();
}

void TORVOSECoverArtDisplay::GetProperties(IORVOSEPropertySink* ASink)
{
    AddAlignmentProperty(ASink, this);
    AddColorProperty(ASink, u"BorderColor", &FBorderHolder, BorderColor, this);
    // The four sides are offered as separate integers; ApplyProperty matches these exact names to
    // put them back into Offsets.
    ASink->AddProperty(New<TORVOSEProperty>(u"Offsets-Left", pkInteger, Offsets.Left, this));
    ASink->AddProperty(New<TORVOSEProperty>(u"Offsets-Top", pkInteger, Offsets.Top, this));
    ASink->AddProperty(New<TORVOSEProperty>(u"Offsets-Right", pkInteger, Offsets.Right, this));
    ASink->AddProperty(New<TORVOSEProperty>(u"Offsets-Bottom", pkInteger, Offsets.Bottom, this));
    AddParentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Image(), 0, this));
}

void TORVOSECoverArtDisplay::ApplyProperty(TORVOSEProperty* AProperty)
{
    const UnicodeString& name = AProperty->Name();
    // The element's own names are tried first, and what matches none of them goes to the common
    // properties.
    if (SameText(name, u"BorderColor"))
        BorderColor = PropertyColor(AProperty);
    else if (SameText(name, u"Offsets-Left"))
        Offsets.Left = AProperty->Value();
    else if (SameText(name, u"Offsets-Top"))
        Offsets.Top = AProperty->Value();
    else if (SameText(name, u"Offsets-Right"))
        Offsets.Right = AProperty->Value();
    else if (SameText(name, u"Offsets-Bottom"))
        Offsets.Bottom = AProperty->Value();
    else
        ApplyCommonProperty(this, AProperty);
    Invalidate();
}

void TORVOSECoverArtDisplay::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    SaveSkinBitmap(AHelper, Name(), Image());
    AHelper->WriteRect(Name(), u"Offsets", Offsets);
    AHelper->WriteColor(Name(), u"Border", BorderColor);
}

void TORVOSECoverArtDisplay::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    // The inherited load has to run first: the test below asks whether it left the border colour
    // unset.
    TORVOSEElement::LoadFromSkin(ASettings);
    if (BorderColor == NoColor && SameText(Name(), u"QFICover"))
        BorderColor = ASettings->ReadColor(u"Fonts", u"QFICover", TColor(8421504));
}

void TORVOSECoverArtDisplay::Paint()
{
    // Calls the runtime class by name, then adds the design marks over its picture: first the
    // frame of the area inside the offsets, then the selection.
    TORVO2SkinCoverArtDisplay::Paint();
    if (TORVOSEDesignHelper::IsSelected(this)) {
        const TRect r = RectShrinkByMargins(ClientRect(), Offsets);
        FrameRectSolid(Canvas()->Handle(), r, TColor(255));
    }
    TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
}

void TORVOSECoverArtDisplay::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (!TORVOSEDesignHelper::IsSelected(this))
        TORVOSEElement::MouseMove(Shift, X, Y);
}

} // namespace v2
