#pragma once
// A layout item that draws a framed skin image behind its area: the frame
// shown comes from its "State" pin, and an image with a mask or a
// transparent hit-test mode stops the hit test where it is hit.
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace v3 {

// "State" and "Visibility", both of kind 0.
class TPYXLayoutTextureBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXLayoutTextureBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;

protected:
    void EnumPins(TNUXStringList* APins) override;
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
};

class TPYXLayoutTexture : public TPYXLayoutItem {
    DECLARE_CLASS(TPYXLayoutTexture, TPYXLayoutItem)
public:
    explicit TPYXLayoutTexture(TComponent* AOwner = nullptr);
    ~TPYXLayoutTexture() override;

    // Raised per axis to the texture's frame size.
    TSize GetSizeMinimal() override;
    // Not when it is only the texture's frame size.
    bool IsSizeMinimalStored() override;
    // Pass 0: frame State over Bounds, then the children.
    void DrawContent(TCanvas* ACanvas, Integer APass) override;
    bool HasHitContent() override;
    bool HitTestContent(const TPoint& APoint) override;

    TNUXSkinImage* Texture() const { return FTexture; }
    // The frame drawn, set through the "State" pin (State is the item's
    // calculation state).
    Integer TextureState() const { return FTextureState; }
    void SetTextureState(Integer AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    void TextureChanged(TObject*) { Changed({lcContent, lcSize}); }

    TNUXSkinImage* FTexture;
    Integer FTextureState = 0;
};

} // namespace v3
