/*
 * Draws a skin image behind a layout item's children and lets the image set the item's smallest
 * size and hit shape. Pin values arrive through the bindings object, which hands the frame number
 * and visibility to the item that owns it. A new frame is reported as a content change, a changed
 * image as a size change as well.
 */
#include "version3/SkinEngine/PYX.Layout.Texture.h"

#include <algorithm>


namespace v3 {

IMPLEMENT_CLASS(TPYXLayoutTextureBindings)
IMPLEMENT_CLASS(TPYXLayoutTexture, [](TClassBuilder<TPYXLayoutTexture>& c) {
    using S = TPYXLayoutTexture;
    c.Property(u"Texture", &S::Texture);
})

void TPYXLayoutTextureBindings::EnumPins(TNUXStringList* APins)
{
    APins->Add(PYXPinState);
    APins->Add(PYXPinVisibility);
}

void TPYXLayoutTextureBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    auto* texture = static_cast<TPYXLayoutTexture*>(Owner());
    if (SameTextASCII(ATargetPin, PYXPinState)) {
        Integer state;
        // A pin that yields no integer leaves the current frame as it is.
        if (DataGetAsInteger(PYXPinState, state))
            texture->SetTextureState(state);
    } else if (SameTextASCII(ATargetPin, PYXPinVisibility)) {
        bool visible;
        if (DataGetAsBoolean(PYXPinVisibility, visible))
            texture->SetVisible(visible);
    }
}

TPYXLayoutTexture::TPYXLayoutTexture(TComponent* AOwner)
    : TPYXLayoutItem(AOwner),
      FTexture(New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXLayoutTexture::TextureChanged)))
{
}

TPYXLayoutTexture::~TPYXLayoutTexture() { Free(FTexture); }

TPYXBindings* TPYXLayoutTexture::CreateBindings() { return New<TPYXLayoutTextureBindings>(this); }

TSize TPYXLayoutTexture::GetSizeMinimal()
{
    const TSize stored = TPYXLayoutItem::GetSizeMinimal();
    return {std::max(stored.cx, FTexture->GetFrameWidth()), std::max(stored.cy, FTexture->GetFrameHeight())};
}

bool TPYXLayoutTexture::IsSizeMinimalStored()
{
    // With a 32x16 frame, a set size of 10x10 gives 32x16 and is not stored; 40x10 gives 40x16 and
    // can be.
    return TPYXLayoutItem::IsSizeMinimalStored() && GetSizeMinimal() != FTexture->GetFrameSize();
}

void TPYXLayoutTexture::DrawContent(TCanvas* ACanvas, Integer APass)
{
    if (APass == 0)
        FTexture->Draw(ACanvas->Handle(), Bounds(), FTextureState, 255);
    // Runs in both passes, so children paint over the frame in pass 0 and still get pass 1.
    TPYXLayoutItem::DrawContent(ACanvas, APass);
}

bool TPYXLayoutTexture::HasHitContent() { return FTexture->HitTestMaskMode() != htmOpaque; }

bool TPYXLayoutTexture::HitTestContent(const TPoint& APoint)
{
    return TPYXLayoutItem::HitTestContent(APoint) && FTexture->HitTest(Bounds(), APoint.X, APoint.Y);
}

void TPYXLayoutTexture::SetTextureState(Integer AValue)
{
    if (FTextureState == AValue)
        return;
    FTextureState = AValue;
    Changed({lcContent});
}

} // namespace v3
