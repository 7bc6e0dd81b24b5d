/*
 * Works out what skin fonts and textures show, falling back from own values to a master's and then
 * to defaults, and passes changes on to their holders. A font's shadow is made late: code that
 * only reads uses ShadowValues, while Shadow creates it and ties its change event to the font.
 * AssignToTextFont carries the result, scaled to the target DPI, into the font used for drawing. A
 * font list hooks the OnChange of its fonts, so that a change drops its cached largest font before
 * its own handler hears of it. Textures read their frames and mask mode through the image set they
 * show.
 */
#include "SkinEngine/Runtime/PYX.Graphics.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TPYXFontShadow)
IMPLEMENT_CLASS(TPYXFont, [](TClassBuilder<TPYXFont>& c) {
    // Not stored, because the set is worked out from the font's own flags and the state of its
    // shadow.
    c.Property(u"AssignedValues", &TPYXFont::AssignedValuesEx, &TPYXFont::SetAssignedValuesEx).Stored(false);
    c.Property(u"Shadow", &TPYXFont::Shadow, &TPYXFont::SetShadow);
})
IMPLEMENT_CLASS(TPYXOptionsPersistent, [](TClassBuilder<TPYXOptionsPersistent>& c) {
    c.Implements<INUXResourceChangeListener>();
})
IMPLEMENT_CLASS(TPYXFonts)
IMPLEMENT_CLASS(TPYXTextureImageSet, [](TClassBuilder<TPYXTextureImageSet>& c) {
    using S = TPYXTextureImageSet;
    // The defaults declared here must stay equal to the field initialisers in the class.
    c.Property(u"CoverFrameIndex", &S::CoverFrameIndex, &S::SetCoverFrameIndex).Default(-1);
    c.Property(u"MaskFrameIndex", &S::MaskFrameIndex, &S::SetMaskFrameIndex).Default(-1);
    c.Property(u"MaskMode", &S::MaskMode, &S::SetMaskMode).Default(tmmApplyToAll);
})
IMPLEMENT_CLASS(TPYXTexture)
IMPLEMENT_CLASS(TPYXCacheLayer)
IMPLEMENT_CLASS(TPYXPaperSlideAnimationOptions, [](TClassBuilder<TPYXPaperSlideAnimationOptions>& c) {
    using O = TPYXPaperSlideAnimationOptions;
    c.Property(u"Direction", &O::Direction, &O::SetDirection).Default(samLeftToRight);
    c.Property(u"BackgroundOffsetInPercents", &O::BackgroundOffsetInPercents, &O::SetBackgroundOffsetInPercents)
        .Default(0);
    c.Property(u"BackgroundOpacity", &O::BackgroundOpacity, &O::SetBackgroundOpacity).Default(255);
    c.Property(u"ForegroundOpacity", &O::ForegroundOpacity, &O::SetForegroundOpacity).Default(255);
})

// --- TPYXFontShadow ----------------------------------------------------------------

TPYXFontShadow::TPYXFontShadow(TPYXFont* AOwner) : FOwner(AOwner) {}

void TPYXFontShadow::SetOwnValues(bool AValue)
{
    if (AValue == Overriden())
        return;
    if (!AValue) {
        Reset();
        return;
    }
    // Written back through the setters, which mark the values as own.
    FReadingOwn = true;
    // While FReadingOwn is set, GetMasterShadow offers no master, so these reads give the values
    // held in this shadow, not the master's.
    const Integer blur = Blur();
    const TColor color = Color();
    const Byte alpha = ColorAlpha();
    const TNUXMarginZone direction = Direction();
    const Integer size = Size();
    // Cleared before the setters run, since they can raise change events whose handlers need the
    // normal lookup.
    FReadingOwn = false;
    SetBlur(blur);
    SetColor(color);
    SetColorAlpha(alpha);
    SetDirection(direction);
    SetSize(size);
}

bool TPYXFontShadow::GetMasterShadow(TNUXFontShadow*& AShadow)
{
    // No master is offered during SetOwnValues' reads, once the shadow has values of its own, or
    // for a shadow without a font.
    if (FReadingOwn || Overriden() || !FOwner)
        return false;
    auto* master = dynamic_cast<TPYXFont*>(FOwner->Master());
    if (!master)
        return false;
    // Creates the master's shadow if needed. That one may follow its own master in the same way,
    // so a lookup can climb several fonts.
    AShadow = master->Shadow();
    return true;
}

// --- TPYXFont ------------------------------------------------------------------------

TPYXFont::~TPYXFont()
{
    Free(FShadow);
}

TPYXFontShadow* TPYXFont::Shadow() const
{
    // A new shadow holds the defaults and follows the master's, as one made
    // with the font does after its reset.
    if (!FShadow) {
        auto* self = const_cast<TPYXFont*>(this);
        FShadow = New<TPYXFontShadow>(self);
        // Attached after construction, so making the shadow on a mere read does not report a
        // change of the font.
        FShadow->OnChange = TNotifyEvent(self, &TPYXFont::ShadowChanged);
    }
    return FShadow;
}

bool TPYXFont::ShadowOverriden() const
{
    return FShadow && FShadow->Overriden();
}

TNUXFontShadow* TPYXFont::ShadowValues() const
{
    // A shadow that exists answers for itself and finds its master through GetMasterShadow.
    if (FShadow)
        return FShadow;
    // Climbs until a font with a shadow is found: if neither this font nor its master has one but
    // the master's master does, that last shadow is returned and none is created.
    if (auto* master = dynamic_cast<TPYXFont*>(FMaster))
        return master->ShadowValues();
    // One object shared by all fonts that reach this point, so callers must only read the result.
    static TNUXFontShadow defaults;
    return &defaults;
}

void TPYXFont::AssignTo(TPersistent* Dest)
{
    if (auto* font = dynamic_cast<TNUXFont*>(Dest))
        AssignToTextFont(font);
    else
        inherited::AssignTo(Dest);
}

void TPYXFont::AssignToTextFont(TNUXFont* AFont)
{
    AssignToFont(AFont);
    // Set after AssignToFont so that the colour with its alpha is the one that stays.
    AFont->SetAlphaColor(Color());
    TNUXFontShadow* shadow = AFont->Shadow();
    TNUXFontShadow* own = ShadowValues();
    shadow->AssignValues(own);
    // Blur and size are lengths at 96 DPI: size 2 at 144 DPI becomes 3. They are scaled from the
    // source shadow, not from the copy; colour and direction need no scaling.
    if (FTargetDPI != 96) {
        shadow->SetBlur(MulDiv(own->Blur(), FTargetDPI, 96));
        shadow->SetSize(MulDiv(own->Size(), FTargetDPI, 96));
    }
}

void TPYXFont::DoApplyColorSchema(const TNUXColorSchema& Schema)
{
    inherited::DoApplyColorSchema(Schema);
    // A font that only follows a master leaves the shadow to it. Writing a colour here would give
    // this shadow values of its own and cut it off from the master.
    if (!FMaster || ShadowOverriden()) {
        // Shadow() makes the object if needed, which is why FShadow can be used directly two lines
        // below.
        TAlphaColor color = Shadow()->AlphaColor();
        TNUXPixel::ApplyColorSchema(color, Schema);
        FShadow->SetAlphaColor(color);
    }
}

void TPYXFont::DrawPreview(TCanvas* ACanvas, const TRect& R)
{
    const Integer side = RectHeight(R);
    // The swatches share a square as wide as the row is high. With height 21 the first takes 10
    // pixels and the second 11, and the rest of the preview starts at 21.
    const Integer half = side / 2;
    DrawColorSwatch(ACanvas, TRect{R.Left, R.Top, R.Left + half, R.Bottom}, Color());
    DrawColorSwatch(ACanvas, TRect{R.Left + half, R.Top, R.Left + side, R.Bottom}, ShadowValues()->AlphaColor());
    TNUXResource::DrawPreview(ACanvas, TRect{R.Left + side, R.Top, R.Right, R.Bottom});
}

bool TPYXFont::IsDefault()
{
    return inherited::IsDefault() && !ShadowOverriden();
}

bool TPYXFont::IsValueStored()
{
    return inherited::IsValueStored() || ShadowOverriden();
}

TRect TPYXFont::GetTextExtends()
{
    // Read through ShadowValues, so measuring does not create a shadow. Each margin is scaled on
    // its own: 2 at 192 DPI becomes 4.
    const TRect e = ShadowValues()->GetTextExtends();
    return {MulDiv(e.Left, FTargetDPI, 96), MulDiv(e.Top, FTargetDPI, 96), MulDiv(e.Right, FTargetDPI, 96),
            MulDiv(e.Bottom, FTargetDPI, 96)};
}

TSize TPYXFont::MeasureTextExtent(std::u16string_view AText)
{
    // A temporary font keeps measuring away from the shared drawing font.
    TPYXObjectPtr<TFont> font(New<TFont>());
    AssignTo(font.get());
    TSize size;
    MeasureTextWithFont(font.get(), AText, size);
    return size;
}

TSize TPYXFont::MeasureSize(std::u16string_view AText)
{
    TSize size = MeasureTextExtent(AText);
    const TRect e = GetTextExtends();
    // The margins widen the box on both sides: text 100 wide with margins 1 and 3 measures 104.
    size.cx += e.Left + e.Right;
    size.cy += e.Top + e.Bottom;
    return size;
}

bool TPYXFont::IsTextTruncated(const UnicodeString& AText, const TRect& R)
{
    TPYXObjectPtr<TFont> font(New<TFont>());
    AssignTo(font.get());
    TCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(font.get());
    // A local copy goes into the calculation, so the caller's text stays as it was.
    UnicodeString text = AText;
    TSize size;
    TPoint origin;
    CalculateTextPosition(canvas->Handle(), R, false, taLeftJustify, taAlignTop, text, size, origin,
                          GetTextExtends());
    // Only the width counts. Text exactly as wide as R is not truncated: 100 in 100 gives false,
    // 101 gives true.
    return size.cx > RectWidth(R);
}

TPYXFontAssignedValues TPYXFont::Convert(TNUXResourceFontAssignedValues AValue)
{
    // 0x1F keeps bits 0 to 4, the flags both sets share. afavShadow is bit 5, so a set of afavName
    // and afavShadow (0x21) converts to 0x01 in the other direction; reordering either enum breaks
    // both conversions.
    return TPYXFontAssignedValues::FromBits(AValue.Bits() & 0x1F);
}

TNUXResourceFontAssignedValues TPYXFont::Convert(TPYXFontAssignedValues AValue)
{
    return TNUXResourceFontAssignedValues::FromBits(AValue.Bits() & 0x1F);
}

TPYXFontAssignedValues TPYXFont::AssignedValuesEx() const
{
    TPYXFontAssignedValues result = Convert(AssignedValues());
    if (ShadowOverriden())
        result.Include(afavShadow);
    return result;
}

void TPYXFont::SetAssignedValuesEx(TPYXFontAssignedValues AValue)
{
    detail::InUpdate(this, [&] {
        // The shadow flag is handled apart because Convert drops it. Without afavShadow in the
        // set, the shadow gives up its own values.
        Shadow()->SetOwnValues(AValue.Contains(afavShadow));
        SetAssignedValues(Convert(AValue));
    });
}

void TPYXFont::DoAssignValue(TNUXResource* Source)
{
    detail::InUpdate(this, [&] {
        inherited::DoAssignValue(Source);
        if (auto* source = dynamic_cast<TPYXFont*>(Source)) {
            // The values are copied first and their ownership is settled after. If the source
            // merely follows its master, SetOwnValues(false) resets what the copy made own, so
            // this font follows its master too.
            Shadow()->Assign(source->Shadow());
            FShadow->SetOwnValues(source->ShadowOverriden());
        }
    });
}

void TPYXFont::DoChanged(TNUXPersistentChanges changes)
{
    inherited::DoChanged(changes);
    if (OnChange)
        OnChange(this);
}

bool TPYXFont::DoEqualsValues(TNUXResource* Other)
{
    // Unchecked cast: Other must be a TPYXFont. Shadows are compared by what they read as, so an
    // own value and an inherited one of the same size count as equal here.
    auto* other = static_cast<TPYXFont*>(Other);
    TNUXFontShadow* a = ShadowValues();
    TNUXFontShadow* b = other->ShadowValues();
    return inherited::DoEqualsValues(Other) && a->AlphaColor() == b->AlphaColor() && a->Blur() == b->Blur() &&
           a->Direction() == b->Direction() && a->Size() == b->Size();
}

void TPYXFont::DoReset()
{
    detail::InUpdate(this, [&] {
        inherited::DoReset();
        // A shadow not yet made already reads as reset, so none is created for this.
        if (FShadow)
            FShadow->Reset();
    });
}

// --- TPYXOptionsPersistent and TPYXFonts ---------------------------------------------

void TPYXOptionsPersistent::Changed()
{
    if (FChangeHandler)
        FChangeHandler(this);
}

TPYXFonts::~TPYXFonts()
{
    // Calls Clear and not Reset, so the handler is not told of a change during destruction.
    Clear();
}

void TPYXFonts::Clear()
{
    std::map<Integer, TPYXFont*> fonts;
    // The list is emptied and the cached font dropped before any font is freed, so a call back
    // into the list cannot meet a font that is being destroyed.
    fonts.swap(FFonts);
    FMaxFontValid = false;
    FMaxFont = nullptr;
    for (auto& [index, font] : fonts) {
        // Unhooked first, so that freeing the font cannot reach FontChanged.
        font->OnChange = nullptr;
        Free(font);
    }
}

void TPYXFonts::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TPYXFonts*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    // Clearing first would destroy the very fonts to be copied.
    if (source == this)
        return;
    Clear();
    // SetFont copies the values into a font this list creates, so the two lists never share a font
    // object.
    for (auto& [index, font] : source->FFonts)
        SetFont(index, font);
}

void TPYXFonts::Changed()
{
    // Dropped before the handler runs, so a handler that asks for MaxFont gets a fresh
    // measurement.
    FMaxFontValid = false;
    FMaxFont = nullptr;
    inherited::Changed();
}

void TPYXFonts::Reset()
{
    Clear();
    Changed();
}

TPYXFont* TPYXFonts::GetFont(Integer AIndex)
{
    auto it = FFonts.find(AIndex);
    if (it != FFonts.end())
        return it->second;
    TPYXFont* font = CreateFont(AIndex);
    // Hooked after creation, so asking for a new number does not itself report a change. The list
    // owns the font; callers must not free it or keep it past Clear.
    font->OnChange = TNotifyEvent(this, &TPYXFonts::FontChanged);
    FFonts.emplace(AIndex, font);
    return font;
}

TPYXFont* TPYXFonts::CreateFont(Integer)
{
    // The font's owner is the list's owner, not the list, though the list is what frees it.
    return New<TPYXFont>(FOwner);
}

TPYXFont* TPYXFonts::MaxFont()
{
    // Whenever the flag is false FMaxFont is null, so the search below starts clean. The separate
    // flag also lets the null of an empty list count as a known result.
    if (FMaxFontValid)
        return FMaxFont;
    TSize best{};
    for (auto& [index, font] : FFonts) {
        const TSize size = font->MeasureSize(u"Long text for measuring");
        // Being larger in one direction is enough, and best then takes both measures of the
        // winner: 100x20 followed by 90x25 picks the second. Equal sizes keep the font with the
        // lower number.
        if (size.cx > best.cx || size.cy > best.cy) {
            best = size;
            FMaxFont = font;
        }
    }
    FMaxFontValid = true;
    return FMaxFont;
}

// --- TPYXTextureImageSet ---------------------------------------------------------------

bool TPYXTextureImageSet::Equals(TObject* obj)
{
    auto* other = dynamic_cast<TPYXTextureImageSet*>(obj);
    // Against a plain image set the three extra settings are left out and the base alone decides.
    return inherited::Equals(obj) &&
           (!other || (FCoverFrameIndex == other->FCoverFrameIndex && FMaskFrameIndex == other->FMaskFrameIndex &&
                       FMaskMode == other->FMaskMode));
}

void TPYXTextureImageSet::SetCoverFrameIndex(Integer AValue)
{
    // Setting the same value again reports nothing, which spares the holders a needless update.
    if (FCoverFrameIndex != AValue) {
        FCoverFrameIndex = AValue;
        Changed({apcStruct});
    }
}

void TPYXTextureImageSet::SetMaskFrameIndex(Integer AValue)
{
    if (FMaskFrameIndex != AValue) {
        FMaskFrameIndex = AValue;
        Changed({apcStruct});
    }
}

void TPYXTextureImageSet::SetMaskMode(TPYXTextureImageSetMaskMode AValue)
{
    if (FMaskMode != AValue) {
        FMaskMode = AValue;
        Changed({apcStruct});
    }
}

void TPYXTextureImageSet::DoAssign(TPersistent* source)
{
    if (auto* set = dynamic_cast<TPYXTextureImageSet*>(source)) {
        // Written directly, not through the setters, so the copy does not report each field. The
        // base runs last and finds the new values in place; a plain source leaves the three as
        // they are.
        FCoverFrameIndex = set->FCoverFrameIndex;
        FMaskFrameIndex = set->FMaskFrameIndex;
        FMaskMode = set->FMaskMode;
    }
    inherited::DoAssign(source);
}

// --- TPYXTexture ---------------------------------------------------------------------

TPYXTexture::TPYXTexture(TPersistent* AOwner, TNotifyEvent AChangeEvent)
    : TNUXResourceTexture(AOwner), OnChange(AChangeEvent)
{
    // Compares the exact class, so an owner of a class derived from the collection item gets no
    // capabilities here and has to call SetCapabilities.
    if (AOwner && AOwner->ClassType() == TNUXResourceCollectionItem::StaticClass())
        FCapabilities = {ataMask, ataCover, ataHitTest, ataContentOffsets};
}

Integer TPYXTexture::CoverFrameIndex() const
{
    TPYXTextureImageSet* set = ImageSetEx();
    return set ? set->CoverFrameIndex() : -1;
}

Integer TPYXTexture::MaskFrameIndex() const
{
    TPYXTextureImageSet* set = ImageSetEx();
    return set ? set->MaskFrameIndex() : -1;
}

TPYXTextureImageSetMaskMode TPYXTexture::MaskMode() const
{
    TPYXTextureImageSet* set = ImageSetEx();
    return set ? set->MaskMode() : tmmApplyToAll;
}

void TPYXTexture::DoChanged(TNUXPersistentChanges changes)
{
    inherited::DoChanged(changes);
    if (OnChange)
        OnChange(this);
}

bool TPYXTexture::DoEqualsValues(TNUXResource* Other)
{
    auto* other = static_cast<TPYXTexture*>(Other);
    // Goes through the getters, so a texture without an image set equals, in these three settings,
    // one whose set holds the defaults.
    return inherited::DoEqualsValues(Other) && CoverFrameIndex() == other->CoverFrameIndex() &&
           MaskFrameIndex() == other->MaskFrameIndex() && MaskMode() == other->MaskMode();
}

// --- TPYXPaperSlideAnimationOptions ---------------------------------------------------

void TPYXPaperSlideAnimationOptions::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TPYXPaperSlideAnimationOptions*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    // The fields are copied directly; the offset needs no clamping because the source's setter has
    // already limited it.
    FDirection = source->FDirection;
    FBackgroundOffsetInPercents = source->FBackgroundOffsetInPercents;
    FBackgroundOpacity = source->FBackgroundOpacity;
    FForegroundOpacity = source->FForegroundOpacity;
}

void TPYXPaperSlideAnimationOptions::SetBackgroundOffsetInPercents(Integer AValue)
{
    // Values beyond the range are pulled to its edge without an error: 250 becomes 200, -300
    // becomes -200.
    FBackgroundOffsetInPercents = std::clamp(AValue, -200, 200);
}

TNUXBitmapPaperSlideAnimation* TPYXPaperSlideAnimationOptions::CreateAnimation(
    INUXAnimateControl* AControl, Cardinal ADuration, bool ABackward, TNUXAnimationTransitionMode ATransitionMode)
{
    // Opacities turn into 0..1 (51 gives 0.2) and the offset into -2..2 (-50 gives -0.5). The
    // float divisors matter: in integer division each opacity below 255 would become 0.
    return New<TNUXBitmapPaperSlideAnimation>(FDirection, AControl, ADuration, ABackward, FBackgroundOpacity / 255.0f,
                                              FForegroundOpacity / 255.0f, FBackgroundOffsetInPercents / 100.0f,
                                              ATransitionMode);
}
