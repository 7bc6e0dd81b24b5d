/*
 * Keeps square icons in one horizontal strip bitmap and draws them singly, and paints a control
 * showing a bitmap or an icon inside optional borders. The strip's height is the icon size, and
 * drawing cuts icons from the strip, not from the inherited list that is filled alongside it. The
 * control's setters store a value and request a repaint; painting prefers its own bitmap and falls
 * back to the image list.
 */
#include "version2/Toolkit/DrelvoImageList.h"

#include "platform/gfx/Gdi.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoImageList, [](TClassBuilder<TDrelvoImageList>& c) {
    c.Property(u"IconList", &TDrelvoImageList::IconList, &TDrelvoImageList::SetIconList);
})
IMPLEMENT_CLASS(TDrelvoImage, [](TClassBuilder<TDrelvoImage>& c) {
    using S = TDrelvoImage;
    c.Property(u"Bitmap", &S::Bitmap, &S::SetBitmap);
    c.Property(u"BordersColor", &S::BordersColor, &S::SetBordersColor).Default(0x808080);
    c.Property(u"BordersSize", &S::BordersSize, &S::SetBordersSize).Default(2);
    c.Property(u"ImageIndex", &S::ImageIndex, &S::SetImageIndex).Default(-1);
    c.Property(u"ImageList", &S::ImageList, &S::SetImageList);
    c.Property(u"OnPaint", &S::OnPaint);
})

namespace {

// Must stay the colour that IsKeyColorPixel tests (255, 0, 255), so that the inherited list and
// CopyIcon treat the same pixels as transparent.
constexpr TColor clMagenta = TColor(0xFF00FF);

} // namespace

// --- Image list -------------------------------------------------------------------

TDrelvoImageList::TDrelvoImageList(TComponent* AOwner) : TImageList(AOwner), FIconList(std::make_unique<TBitmap>())
{
}

void TDrelvoImageList::SetIconList(TBitmap* AValue)
{
    // Null or empty input empties both the strip and the inherited list; with height 0, IconCount
    // then gives 0.
    if (!AValue || AValue->Empty()) {
        FIconList->SetSize(0, 0);
        Clear();
        return;
    }
    const bool alpha = AValue->PixelFormat() == pf32bit;
    BeginUpdate();
    SetSize(AValue->Height(), AValue->Height());
    Clear();
    SetColorDepth(alpha ? cd32Bit : cd24Bit);
    FIconList->Assign(AValue);
    // Narrower than high, the strip holds no icon.
    if (AValue->Width() >= AValue->Height()) {
        if (alpha)
            Add(FIconList.get());
        else
            AddMasked(FIconList.get(), clMagenta);
    }
    EndUpdate();
}

// Leftover columns at the right end don't count: a strip 70 wide and 16 high holds 70 / 16 = 4
// icons.
Integer TDrelvoImageList::IconCount() const
{
    const Integer size = FIconList->Height();
    return size > 0 ? FIconList->Width() / size : 0;
}

// Index must be below IconCount and not negative; DoDraw checks this first. With a 64 x 16 strip
// and Index 2, icon pixel x = 3, y = 1 comes from strip element 1 * 64 + 2 * 16 + 3 = 99 and goes
// to icon element 19.
void TDrelvoImageList::CopyIcon(Integer Index, TBitmap* AIcon) const
{
    const Integer size = FIconList->Height(), stripWidth = FIconList->Width();
    TMyPixels strip;
    GetGraphicPixels(FIconList.get(), true, strip);
    TMyPixels icon(size_t(size) * size_t(size));
    for (Integer y = 0; y < size; ++y)
        for (Integer x = 0; x < size; ++x)
            icon[size_t(y * size + x)] = strip[size_t(y) * size_t(stripWidth) + size_t(Index * size + x)];
    // Without alpha in the strip, the key colour decides: such pixels become all zero, the others
    // get alpha 255. DoDraw relies on this as its mask.
    if (FIconList->PixelFormat() != pf32bit)
        for (TMyPixel& p : icon)
            p = IsKeyColorPixel(p) ? TMyPixel{} : TMyPixel{p.rgbBlue, p.rgbGreen, p.rgbRed, 255};
    AIcon->SetPixelFormat(pf32bit);
    AIcon->SetSize(size, size);
    TMyBitmapBits(AIcon->Handle()).SetPixels(icon);
}

void TDrelvoImageList::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled)
{
    if (Index < 0 || Index >= IconCount())
        return;
    TBitmap icon;
    CopyIcon(Index, &icon);
    if (FIconList->PixelFormat() == pf32bit || !Enabled) {
        DrawBitmapOnDC(Canvas->Handle(), X, Y, &icon, Enabled);
        return;
    }
    // The masked copy: every pixel but the transparent ones, with alpha 0 as
    // any copy of a picture without alpha gives.
    const Integer size = icon.Height();
    TMyPixels pixels;
    GetGraphicPixels(&icon, true, pixels);
    TMyAreaBuffer area(Canvas->Handle(), {X, Y, X + size, Y + size});
    if (!area.Valid())
        return;
    // Both sides count row by row from the top, so one index serves the icon and the area. Masked
    // pixels leave the destination as it was.
    area.ForEachPixel([&](TMyPixel& p, size_t i) {
        if (i < pixels.size() && pixels[i].rgbReserved)
            p = TMyPixel{pixels[i].rgbBlue, pixels[i].rgbGreen, pixels[i].rgbRed, 0};
    });
}

// --- Image ------------------------------------------------------------------------

TDrelvoImage::TDrelvoImage(TComponent* AOwner) : TGraphicControl(AOwner), FBitmap(std::make_unique<TBitmap>())
{
    SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
    FBitmap->OnChange = TNotifyEvent(this, &TDrelvoImage::BitmapChanged);
}

TDrelvoImage::~TDrelvoImage() = default;

// Before the parent has a window there is nothing to repaint.
void TDrelvoImage::Changed()
{
    if (Parent() && Parent()->HandleAllocated())
        Invalidate();
}

void TDrelvoImage::SetBorders(TMyBorders AValue)
{
    FBorders = AValue;
    Changed();
}

void TDrelvoImage::SetBordersColor(TColor AValue)
{
    FBordersColor = AValue;
    Changed();
}

void TDrelvoImage::SetBordersSize(Integer AValue)
{
    FBordersSize = AValue;
    Changed();
}

void TDrelvoImage::SetImageIndex(Integer AValue)
{
    FImageIndex = AValue;
    Changed();
}

void TDrelvoImage::SetImageList(TCustomImageList* AValue)
{
    // The old list's notification is dropped before the new one is requested, so Notification can
    // clear the pointer if the current list is destroyed first.
    if (FImageList)
        FImageList->RemoveFreeNotification(this);
    FImageList = AValue;
    if (FImageList)
        FImageList->FreeNotification(this);
    Changed();
}

void TDrelvoImage::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImageList)
        FImageList = nullptr;
}

TRect TDrelvoImage::ContentRect() const
{
    const TRect client = ClientRect();
    const TRect margins{FBordersSize, FBordersSize, FBordersSize, FBordersSize};
    TRect content;
    RectInsetBorders(client, margins, FBorders, true, content);
    return content;
}

void TDrelvoImage::Paint()
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    const TRect client = ClientRect();
    FillRectWithColor(dc, client, Color());
    if (FBordersColor != clDrelvoNone)
        DrawBorders(dc, client, FBordersColor, FBorders);
    if (ComponentState().Contains(csDesigning))
        FrameRectSolid(dc, client, clBlack);

    const TRect content = ContentRect();
    // The picture is drawn unscaled, so clipping keeps a large one off the borders. The state is
    // restored before OnPaint, whose handler may therefore draw over the whole control.
    const Integer saved = SaveDC(dc);
    IntersectClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
    // An ImageIndex of -1 draws nothing from a TDrelvoImageList, as DoDraw rejects negative
    // indexes.
    if (FBitmap->Empty() && FImageList)
        FImageList->Draw(canvas, content.Left, content.Top, FImageIndex, Enabled());
    else
        DrawBitmapOnDC(dc, content.Left, content.Top, FBitmap.get(), Enabled());
    RestoreDC(dc, saved);
    if (OnPaint)
        OnPaint(this);
}

} // namespace v2
