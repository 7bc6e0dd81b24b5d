/*
 * Brings bitmaps, skin images and pictures into the class library's image list in 32-bit form, and
 * paints the list's images through an alpha layer. Each loader builds a temporary bitmap and ends
 * in LoadFromBitmap, which clears the list and passes the bitmap on to AddBitmap, where
 * WithListBitmap converts it if needed. The free functions serve controls that hold any kind of
 * list: they draw an image into a rectangle, work out its size for a DPI and assign the reference.
 * FSourceDPI ties the two halves together, since ImageListSize scales by it.
 */
#include "NUX/UI/NUX.UI.ImageList.h"

#include <algorithm>

#include "Common/Common.Controls.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXImageList, [](TClassBuilder<TNUXImageList>& c) {
    c.Property(u"ColorDepth").Default(cd32Bit);
    c.Property(u"Masked").Default(false);
    // Scalable is derived from SourceDPI, so it is not stored; SourceDPI alone carries the setting
    // through a stream.
    c.Property(u"Scalable", &TNUXImageList::Scalable, &TNUXImageList::SetScalable).Stored(false);
    c.Property(u"SourceDPI", &TNUXImageList::SourceDPI, &TNUXImageList::SetSourceDPI).Default(96);
})

namespace {

constexpr const char16_t* IconResourceType = u"ICON";
constexpr TColor TransparentKey = clFuchsia;

// Calls fn with the bitmap as the list takes it: 32-bit ones as they are,
// others copied to 32 bits with magenta transparent and the rest opaque.
template <class F>
void WithListBitmap(TBitmap* ABitmap, F&& fn)
{
    if (ABitmap->PixelFormat() == pf32bit) {
        fn(ABitmap);
        return;
    }
    // The copy lives only until fn returns, so fn must not keep the pointer.
    TNUXBitmap copy(ABitmap->Width(), ABitmap->Height(), pf32bit);
    BitBlt(copy.Canvas()->Handle(), 0, 0, copy.Width(), copy.Height(), ABitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    copy.MakeTransparent(TransparentKey);
    fn(&copy);
}

void InitializeImageList()
{
    RegisterClass(TNUXImageList::StaticClass());
}

void FinalizeImageList()
{
    UnRegisterClass(TNUXImageList::StaticClass());
}

} // namespace

const TUnit NUXUIImageListUnit = {"NUX.UI.ImageList", InitializeImageList, FinalizeImageList};

void TNUXImageList::AfterConstruction()
{
    inherited::AfterConstruction();
    // The field is set directly, so no Change is sent for a list that is just being built.
    FSourceDPI = 96;
    SetColorDepth(cd32Bit);
    SetMasked(false);
}

void TNUXImageList::AddBitmap(TBitmap* ABitmap)
{
    if (ABitmap && !ABitmap->Empty())
        WithListBitmap(ABitmap, [this](TBitmap* b) { Add(b); });
}

void TNUXImageList::AddImage(TNUXSkinImage* AImage)
{
    TBitmap bitmap;
    AImage->SaveToBitmap(&bitmap);
    AddBitmap(&bitmap);
}

Integer TNUXImageList::AddIconFromResource(HINSTANCE AInstance, const UnicodeString& AName)
{
    TIcon icon;
    try {
        TResourceStream stream(AInstance, AName, IconResourceType);
        icon.LoadFromStream(&stream);
    } catch (const Exception&) {
        return -1;
    }
    // Adding happens outside the try block: only a failure to find or read the icon turns into -1.
    return AddIcon(&icon);
}

void TNUXImageList::LoadFromBitmap(TBitmap* ABitmap)
{
    // Clearing comes first and without condition, so a null or empty bitmap leaves an empty list.
    Clear();
    if (ABitmap && !ABitmap->Empty())
        AddBitmap(ABitmap);
}

void TNUXImageList::LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName)
{
    TBitmap bitmap;
    // The resource is read before the list is touched; if this raises, the old images are still
    // there.
    bitmap.LoadFromResourceName(AInstance, AName);
    LoadFromBitmap(&bitmap);
}

void TNUXImageList::LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName, const UnicodeString& AType)
{
    TNUXGdiplusImage image(AInstance, AName, AType);
    TNUXBitmap bitmap(image.Width(), image.Height(), pf32bit, true);
    // The format is set before drawing, so that the pixels GDI+ writes are taken as premultiplied
    // alpha. Being 32-bit, the bitmap later passes WithListBitmap unconverted and keeps that
    // alpha.
    bitmap.SetAlphaFormat(afPremultiplied);
    if (!bitmap.Empty())
        image.Draw(bitmap.Canvas()->Handle(), bitmap.ClientRect());
    LoadFromBitmap(&bitmap);
}

void TNUXImageList::LoadFromStream(TStream* AStream)
{
    TBitmap bitmap;
    bitmap.LoadFromStream(AStream);
    LoadFromBitmap(&bitmap);
}

void TNUXImageList::ReplaceBitmap(Integer AIndex, TBitmap* ABitmap)
{
    if (!ABitmap || ABitmap->Empty()) {
        Replace(AIndex, ABitmap); // raises the list's own error
        return;
    }
    WithListBitmap(ABitmap, [this, AIndex](TBitmap* b) { Replace(AIndex, b); });
}

void TNUXImageList::SetSourceDPI(Integer AValue)
{
    // 0 has to escape the clamp because it means "not scalable"; every other value is limited, so
    // 20 becomes 30 and 600 becomes 480.
    if (AValue != 0)
        AValue = std::clamp(AValue, 30, 480);
    if (AValue == FSourceDPI)
        return;
    FSourceDPI = AValue;
    Change();
}

void TNUXImageList::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled)
{
    if (Width() <= 0 || Height() <= 0)
        return;
    TNUXAlphaLayer layer(Width(), Height());
    const bool fullAlpha = ColorDepth() == cd32Bit;
    if (!fullAlpha)
        FillRectWithColor(layer.Handle(), layer.ClientRect(), TransparentKey);
    // The image is always drawn as enabled; the disabled look is applied to the finished layer
    // below. Without 32-bit depth the layer was filled with the key colour first, and that colour
    // is removed before MakeDisabled, while the untouched pixels still match it exactly.
    inherited::DoDraw(Index, layer.Canvas(), 0, 0, Style, true);
    if (!fullAlpha)
        layer.MakeTransparent(TransparentKey);
    if (!Enabled)
        layer.MakeDisabled();
    layer.DrawAlphaBlend(Canvas->Handle(), TPoint{X, Y}, 255);
}

void ImageListDraw(TCanvas* ACanvas, const TRect& R, TCustomImageList* AImages, bool AEnabled, Integer AIndex)
{
    if (!AImages || AIndex < 0)
        return;
    const RECT r = ToRECT(R);
    if (!RectVisible(ACanvas->Handle(), &r))
        return;
    // An exact fit is drawn straight to the canvas. Otherwise, say a 16x16 image for a 24x24 R, it
    // is drawn at its own size into a layer, and the layer is stretched.
    if (RectWidth(R) == AImages->Width() && RectHeight(R) == AImages->Height()) {
        AImages->Draw(ACanvas, R.Left, R.Top, AIndex, AEnabled);
        return;
    }
    TNUXAlphaLayer layer(AImages->Width(), AImages->Height());
    AImages->Draw(layer.Canvas(), 0, 0, AIndex, AEnabled);
    layer.DrawAlphaBlend(ACanvas->Handle(), R, 255, true);
}

TSize ImageListSize(TCustomImageList* AImages, Integer ATargetDPI)
{
    if (!AImages)
        return {0, 0};
    auto* scalable = dynamic_cast<TNUXImageList*>(AImages);
    // Scalable guarantees a divisor above 0. A 16-pixel image made for 96 DPI gives 24 at 144 DPI;
    // lists of other classes keep their size whatever the target.
    if (scalable && scalable->Scalable())
        return {MulDiv(AImages->Width(), ATargetDPI, scalable->SourceDPI()),
                MulDiv(AImages->Height(), ATargetDPI, scalable->SourceDPI())};
    return {AImages->Width(), AImages->Height()};
}

void SetImageList(TCustomImageList* AValue, TCustomImageList*& AField, TChangeLink* AChangeLink,
                  TComponent* ANotifyComponent)
{
    SetImageListReference(AValue, AField, AChangeLink, ANotifyComponent);
}
