// Texture and glyph resources.
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/rtl/Format.h"

namespace {
constexpr TNUXBorders AllBorders{mLeft, mTop, mRight, mBottom};
} // namespace

IMPLEMENT_CLASS(TNUXResourceTexture, [](TClassBuilder<TNUXResourceTexture>& c) {
    c.Property(u"Overriden", &TNUXResourceTexture::Overriden, &TNUXResourceTexture::SetOverriden).Stored(false);
    c.Property(u"Scalable", &TNUXResourceTexture::Scalable, &TNUXResourceTexture::SetScalable).Default(nuxDefault);
    c.Property(u"ActualScalable", &TNUXResourceTexture::ActualScalable).Public();
    c.Property(u"Empty", &TNUXResourceTexture::Empty).Public();
    c.Property(u"FrameCount", &TNUXResourceTexture::FrameCount).Public();
    c.Property(u"FrameWidth", &TNUXResourceTexture::FrameWidth).Public();
    c.Property(u"FrameHeight", &TNUXResourceTexture::FrameHeight).Public();
    c.Implements<INUXColorSchema>();
})

TNUXResourceTexture::TNUXResourceTexture(TPersistent* AOwner) : TNUXResource(AOwner) {}

TNUXResourceTexture::~TNUXResourceTexture()
{
    if (FImage)
        FImage->ReferenceRemove();
    FreeImageSet();
    Free(FImageScaleFactor);
}

// The base drops the master through SetMaster, not UpdateMaster, so no new own set appears here.
// Cutting the handler afterwards keeps the remaining teardown from reaching ImageSetChanged.
void TNUXResourceTexture::BeforeDestruction()
{
    inherited::BeforeDestruction();
    if (FImageSet)
        FImageSet->OnChange = nullptr;
}

// The handler is cut first so that freeing the set can't call back into ImageSetChanged. FImage is
// left alone: SetImage still releases it later, relying on the counted reference it took.
void TNUXResourceTexture::FreeImageSet()
{
    if (!FImageSet)
        return;
    FImageSet->OnChange = nullptr;
    FreeAndNil(FImageSet);
}

void TNUXResourceTexture::Draw(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha)
{
    if (FImage)
        FImage->Draw(DC, R, AFrameIndex, AAlpha);
}

// Leaves out the borders missing from ABorders by enlarging the target on those sides and clipping
// to R. With R = (0,0,100,20), a left margin of 4 and mLeft missing, the picture is drawn from x =
// -4 and its left 4 pixels are cut off.
void TNUXResourceTexture::Draw(HDC DC, const TRect& R, Integer AFrameIndex, TNUXBorders ABorders)
{
    const TRect margins = Margins();
    if (ABorders == AllBorders || margins == TRect{}) {
        Draw(DC, R, AFrameIndex, Byte(255));
        return;
    }
    // The narrowed clip region belongs to the caller's DC, so it is undone on both the normal and
    // the failing path.
    const int saved = SaveDC(DC);
    try {
        IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
        Draw(DC, RectGrowByMarginsOn(R, margins, AllBorders - ABorders), AFrameIndex, Byte(255));
    } catch (...) {
        RestoreDC(DC, saved);
        throw;
    }
    RestoreDC(DC, saved);
}

void TNUXResourceTexture::DrawClipped(HDC DC, const TRect& AClipRect, const TRect& R, Integer AFrameIndex,
                                      Byte AAlpha)
{
    if (FImage)
        FImage->DrawClipped(DC, AClipRect, R, AFrameIndex, AAlpha);
}

bool TNUXResourceTexture::HitTest(const TRect& ABounds, Integer X, Integer Y)
{
    return FImage && FImage->HitTest(ABounds, X, Y);
}

// Overriding comes first because it empties the ID and drops the master, which makes UpdateMaster
// create FImageSet; a linked texture has none.
void TNUXResourceTexture::Clear()
{
    detail::InUpdate(this, [this] {
        SetOverriden(true);
        FImageSet->Clear();
    });
}

void TNUXResourceTexture::MakeUnique()
{
    detail::InUpdate(this, [this] {
        // An ID that found no master also counts: the texture then shows its own set already, and
        // overriding empties the ID without a copy.
        if (FMaster || !FID.empty()) {
            // The master outlives the unlinking, so its set can be copied after.
            TNUXSkinImageSet* shown = ImageSet();
            SetOverriden(true);
            if (shown && shown != FImageSet)
                FImageSet->Assign(shown);
        }
        FImageSet->MakeUnique();
    });
}

void TNUXResourceTexture::InitailizeDefaults(const UnicodeString& DefaultID, HINSTANCE AInstance,
                                             const UnicodeString& AName, const TRect& AMargins,
                                             const TRect& AContentOffsets, Integer AFrameCount,
                                             TNUXSkinImageLayout ALayout, TNUXStretchMode AStretchMode)
{
    // Sets the default ID first and then empties the current one, so the texture starts with its
    // own picture while Reset can still go back to DefaultID.
    InitailizeDefaults(DefaultID);
    SetOverriden(true);
    FImageSet->BeginUpdate();
    try {
        // Clear keeps one emptied 96 DPI image, which takes the picture.
        FImageSet->Clear();
        TNUXSkinImageSetImage* image = FImageSet->Items(0);
        image->LoadFromImageResource(AInstance, AName, RT_BITMAP);
        image->SetLayout(ALayout);
        image->SetFrameCount(AFrameCount);
        image->SetMargins(AMargins);
        image->SetContentOffsets(AContentOffsets);
        image->SetStretchMode(AStretchMode);
    } catch (...) {
        FImageSet->EndUpdate();
        throw;
    }
    FImageSet->EndUpdate();
}

void TNUXResourceTexture::ImportFromImage(TBitmap* AImage, Integer DPI)
{
    detail::InUpdate(this, [&] {
        SetOverriden(true);
        FImageSet->ImportFromImage(AImage, DPI);
    });
}

void TNUXResourceTexture::ImportFromImageFile(const UnicodeString& AFileName, Integer DPI)
{
    detail::InUpdate(this, [&] {
        SetOverriden(true);
        FImageSet->ImportFromImageFile(AFileName, DPI);
    });
}

void TNUXResourceTexture::ImportFromImageStream(TStream* AStream, Integer DPI)
{
    detail::InUpdate(this, [&] {
        SetOverriden(true);
        FImageSet->ImportFromImageStream(AStream, DPI);
    });
}

// Another texture goes the resource way, where an ID may be copied instead of a picture. Any other
// source is handed to the own set, and null empties it; both break the link first.
void TNUXResourceTexture::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (dynamic_cast<TNUXResourceTexture*>(Source)) {
        inherited::Assign(Source);
        return;
    }
    detail::InUpdate(this, [&] {
        SetOverriden(true);
        if (Source)
            FImageSet->Assign(Source);
        else
            FImageSet->Clear();
    });
}

void TNUXResourceTexture::ApplyColorSchema(const TNUXColorSchema& AValue)
{
    if (IsValueStored() && AValue.IsAssigned() && FImageSet)
        FImageSet->ApplyColorSchema(AValue);
}

bool TNUXResourceTexture::IsDefault()
{
    return FID == FIDDefault;
}

bool TNUXResourceTexture::IsValueStored()
{
    return !FMaster;
}

void TNUXResourceTexture::DefineProperties(TFiler* Filer)
{
    inherited::DefineProperties(Filer);
    // Reading Data overrides the texture, so a linked one must not write it or the link would be
    // lost on loading. The last argument also guarantees that the writer finds a set.
    Filer->DefineBinaryProperty(
        u"Data",
        [this](TStream* stream) {
            detail::InUpdate(this, [&] {
                SetOverriden(true);
                FImageSet->LoadFromStream(stream);
            });
        },
        [this](TStream* stream) { FImageSet->SaveToStream(stream); }, IsValueStored() && FImageSet);
}

// Image pixels are turned into target pixels by the factor kept in UpdateImageScaleFactor; the
// size getters below do the same. Without an image the result is zeros.
TRect TNUXResourceTexture::ContentOffsets() const
{
    return FImage ? FImageScaleFactor->Apply(FImage->ContentOffsets()) : TRect{};
}

TRect TNUXResourceTexture::Margins() const
{
    return FImage ? FImageScaleFactor->Apply(FImage->Margins()) : TRect{};
}

TSize TNUXResourceTexture::FrameSize() const
{
    return FImage ? FImageScaleFactor->Apply(FImage->FrameSize()) : TSize{};
}

Integer TNUXResourceTexture::FrameWidth() const
{
    return FImage ? FImageScaleFactor->Apply(FImage->FrameWidth()) : 0;
}

Integer TNUXResourceTexture::FrameHeight() const
{
    return FImage ? FImageScaleFactor->Apply(FImage->FrameHeight()) : 0;
}

bool TNUXResourceTexture::ActualScalable() const
{
    // An explicit setting wins; nuxDefault asks the master, and at the end of the chain it counts
    // as true. So a default texture linked to one set to nuxFalse gives false.
    if (FScalable != nuxDefault || !FMaster)
        return FScalable != nuxFalse;
    return MasterTexture()->ActualScalable();
}

// Follows the links to the texture that owns a set, so the result may be shared with other
// textures and is not this one's to change.
TNUXSkinImageSet* TNUXResourceTexture::ImageSet() const
{
    return FMaster ? MasterTexture()->ImageSet() : FImageSet;
}

// Overriding is expressed by an empty ID. Passing false leaves the ID empty if the default ID is
// empty too.
void TNUXResourceTexture::SetOverriden(bool Value)
{
    SetID(Value ? UnicodeString() : FIDDefault);
}

void TNUXResourceTexture::SetScalable(TNUXBoolean Value)
{
    if (FScalable == Value)
        return;
    detail::InUpdate(this, [&] {
        FScalable = Value;
        UpdateImageScaleFactor();
        Changed({apcStruct});
    });
}

void TNUXResourceTexture::DoAssignValue(TNUXResource* Source)
{
    TNUXSkinImageSet* source = static_cast<TNUXResourceTexture*>(Source)->ImageSet();
    if (!FImageSet || source == FImageSet)
        return;
    if (source)
        FImageSet->Assign(source);
    else
        FImageSet->Clear();
}

bool TNUXResourceTexture::DoEqualsValues(TNUXResource* Other)
{
    TNUXSkinImageSet* a = ImageSet();
    TNUXSkinImageSet* b = static_cast<TNUXResourceTexture*>(Other)->ImageSet();
    if (!a || !b)
        return a == b;
    return a->Equals(b);
}

void TNUXResourceTexture::DoInitialize()
{
    FScalable = nuxDefault;
    // The getters use the factor unchecked once FImage is set, so it has to exist before
    // UpdateMaster picks the first image.
    if (!FImageScaleFactor)
        FImageScaleFactor = New<TNUXScaleFactor>(TNotifyEvent(this, &TNUXResourceTexture::ScaleFactorChanged));
    TNUXResource::DoInitialize();
}

UnicodeString TNUXResourceTexture::GetValueAsString() const
{
    if (Empty())
        return u"No Image";
    const TSize size = FrameSize();
    return Format(u"Image: %dx%d", {size.cx, size.cy});
}

// Keeps the rule that a linked texture has no own set and an unlinked one has. The image is picked
// again even if the master stays the same, which is how SetTargetDPI gets a picture for the new
// DPI.
void TNUXResourceTexture::UpdateMaster()
{
    detail::InUpdate(this, [this] {
        TNUXResource::UpdateMaster();
        if (FMaster) {
            FreeImageSet();
        } else if (!FImageSet) {
            FImageSet = CreateImageSet();
            FImageSet->OnChange = TNotifyEvent(this, &TNUXResourceTexture::ImageSetChanged);
        }
        TNUXSkinImageSet* set = ImageSet();
        SetImage(set ? set->Get(FTargetDPI) : nullptr);
    });
}

TNUXSkinImageSet* TNUXResourceTexture::CreateImageSet()
{
    return New<TNUXSkinImageSet>();
}

void TNUXResourceTexture::SetImage(TNUXSkinImageSetImage* AImage)
{
    detail::InUpdate(this, [&] {
        if (AImage != FImage) {
            if (AImage)
                AImage->ReferenceAdd();
            if (FImage)
                FImage->ReferenceRemove();
            FImage = AImage;
            Changed({apcStruct});
        }
        // Needed for an unchanged image too: the target DPI may have moved from 96 to 144 while
        // the set still offers the same picture.
        UpdateImageScaleFactor();
    });
}

void TNUXResourceTexture::ImageSetChanged(TObject* Sender)
{
    // Only the image is chosen again: relinking here could free the set
    // while it is still reporting.
    detail::InUpdate(this, [this] {
        SetImage(FImageSet ? FImageSet->Get(FTargetDPI) : nullptr);
        // Reported even if the same image is chosen, since its content may have changed in place.
        Changed({apcStruct});
    });
}

void TNUXResourceTexture::UpdateImageScaleFactor()
{
    if (!FImageScaleFactor)
        return;
    // A 96 DPI image for a 144 DPI target gives 144/96, so a 16 pixel frame measures 24. A missing
    // or non-scalable image, or one without a positive DPI, puts the target DPI on both sides, a
    // factor of 1.
    const Integer imageDPI = FImage && ActualScalable() && FImage->DPI() > 0 ? FImage->DPI() : FTargetDPI;
    FImageScaleFactor->Assign(FTargetDPI, imageDPI);
}

// --- Glyph -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXGlyph, [](TClassBuilder<TNUXGlyph>& c) {
    c.Property(u"FrameIndex", &TNUXGlyph::FrameIndex, &TNUXGlyph::SetFrameIndex).Default(0);
})

void TNUXGlyph::Draw(HDC DC, const TRect& R, bool AEnabled, Byte AAlpha)
{
    if (Empty())
        return;
    // The frame is drawn at its own size and full opacity on a layer, which is then blended into
    // R, so AAlpha takes effect once.
    TNUXAlphaLayer* layer = New<TNUXAlphaLayer>(FrameSize());
    try {
        if (!layer->Empty()) {
            Image()->Draw(layer->Handle(), layer->ClientRect(), FFrameIndex, AEnabled, Byte(255));
            layer->DrawAlphaBlend(DC, R, AAlpha, false);
        }
    } catch (...) {
        Free(layer);
        throw;
    }
    Free(layer);
}

void TNUXGlyph::SetFrameIndex(Integer Value)
{
    if (Value < 0)
        Value = 0;
    // With four frames, 9 becomes 3. Without an image the upper limit is unknown, so the index is
    // kept and DoChanged clamps it once a picture arrives.
    if (!Empty() && Value > FrameCount() - 1)
        Value = FrameCount() - 1;
    if (Value == FFrameIndex)
        return;
    FFrameIndex = Value;
    Changed({apcContent});
}

// Clamping can call Changed and so come back here; the second pass finds the index in range and
// stops.
void TNUXGlyph::DoChanged(TNUXPersistentChanges changes)
{
    inherited::DoChanged(changes);
    // The image may have fewer frames now.
    SetFrameIndex(FFrameIndex);
}
