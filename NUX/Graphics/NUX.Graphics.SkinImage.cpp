/*
 * Keeps a skin picture as 32-bit pixels in a DIB section, cut into equal frames, and paints a
 * frame whole, by margin zones or by tile point strips. Pixels are either straight or
 * premultiplied, and CheckBitsState switches them in place on demand. Alpha and frame transparency
 * are worked out on first use and cached. Changed drops the frame cache and calls the listeners
 * unless an update is open. Painting runs through one renderer shared by the images, which exists
 * while at least one image does; its DrawBegin and DrawEnd must be paired.
 */
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "Common/Common.AlphaScan.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXSkinImage, [](TClassBuilder<TNUXSkinImage>& c) { c.Implements<INUXColorSchema>(); })
IMPLEMENT_CLASS(TNUXSkinImageRenderer)

namespace {

// Lets unique_ptr release objects through Free, so bitmaps and layers made while drawing are also
// released when an exception passes.
struct TFreeObject {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;

// Guards the count together with the pointer, so that two threads making or destroying images
// cannot create or free the renderer twice.
std::mutex GRendererMutex;
Integer GInstanceCount = 0;
TNUXSkinImageRenderer* GRenderer = nullptr;

void RendererAddRef()
{
    std::lock_guard lock(GRendererMutex);
    if (GInstanceCount++ == 0)
        GRenderer = New<TNUXSkinImageRenderer>();
}

void RendererRelease()
{
    std::lock_guard lock(GRendererMutex);
    if (--GInstanceCount == 0)
        FreeAndNil(GRenderer);
}

bool PointInRect(const TRect& r, Integer x, Integer y)
{
    // Left and top belong to the rectangle, right and bottom do not, so a point on the border of
    // two adjoining zones falls in one of them.
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// The value that drawing leaves, unpremultiplied: drawing premultiplies an
// image with alpha in place, and unpremultiplying a premultiplied pixel is
// exact, so both states of the same picture give the same answer.
inline TRGBQuad CanonicalPixel(TRGBQuad q, bool premultiplied, bool hasAlpha)
{
    if (hasAlpha && !premultiplied)
        TNUXPixel::Premultiply(q);
    TNUXPixel::Unpremultiply(q);
    return q;
}

// Hands fn the canonical pixels in pieces through a stack buffer, leaving the image's own bits as
// they are. A count of 2500 gives pieces of 1024, 1024 and 452; a count of 0 does not call fn at
// all.
template <class F>
void ForCanonicalBlocks(const TRGBQuad* bits, Integer count, bool premultiplied, bool hasAlpha, F&& fn)
{
    constexpr Integer BlockSize = 1024;
    TRGBQuad block[BlockSize];
    for (Integer start = 0; start < count; start += BlockSize) {
        Integer n = std::min(BlockSize, count - start);
        for (Integer i = 0; i < n; ++i)
            block[i] = CanonicalPixel(bits[start + i], premultiplied, hasAlpha);
        fn(block, n);
    }
}

// Maps (x, y) linearly from one rectangle to another.
void MapLinear(const TRect& from, const TRect& to, Integer& x, Integer& y)
{
    // MulDiv rounds to the nearest integer, so the result can land on the far edge: 99 in a width
    // of 100, mapped to a width of 10, gives 10, one past the last column. HitTest checks the
    // mapped point for this reason.
    x = to.Left + MulDiv(x - from.Left, RectWidth(to), RectWidth(from));
    y = to.Top + MulDiv(y - from.Top, RectHeight(to), RectHeight(from));
}

} // namespace

// The pointer is read without the lock and is set only while an image holds a reference, so
// callers need a living image.
TNUXSkinImageRenderer* SkinImageRenderer()
{
    return GRenderer;
}

// --- Tile point ----------------------------------------------------------------

void SplitRectByTilePoint(const TRect& r, const TNUXSkinImageTilePoint& point, TNUXSkinImageTilePointMode mode,
                          Integer frameExtent, TNUXTilePointStrips& strips)
{
    // Cuts the rectangle along one axis into five strips: fixed head, first tile, fixed middle,
    // second tile, fixed tail. The fixed strips keep their frame size and the tiles take up the
    // rest. With a frame of 100, tiles at 10 (width 20) and 60 (width 10), and a rectangle from 0
    // to 200, the bounds are 0, 10, 80, 110, 170, 200.
    const bool horizontal = mode == tpmHorizontal;
    const Integer start = horizontal ? r.Left : r.Top;
    const Integer end = horizontal ? r.Right : r.Bottom;
    const Integer headEnd = start + point.Part1TileStart;
    // The tail is as long as what follows the second tile in the frame, measured back from the
    // end: 200 - (100 - 70) = 170 in the example above.
    const Integer tailStart = end - (frameExtent - (point.Part2TileStart + point.Part2TileWidth));
    const Integer middle = point.Part2TileStart - (point.Part1TileStart + point.Part1TileWidth);
    Integer middleStart;
    // With two tiles the middle is centred in what remains after one tile width on either side,
    // here between 30 and 160. Splitting the frame itself this way gives back its own tile
    // positions (0, 10, 30, 60, 70, 100), which is what lets source and target strips be paired by
    // index.
    if (point.Part1TileWidth > 0 && point.Part2TileWidth > 0)
        middleStart = RectCenter(TRect{headEnd + point.Part1TileWidth, 0, tailStart - point.Part2TileWidth, 0},
                                 middle, 0)
                          .Left;
    else if (point.Part1TileWidth > 0)
        middleStart = tailStart - middle;
    else
        middleStart = headEnd;
    const Integer bounds[6] = {start, headEnd, middleStart, middleStart + middle, tailStart, end};
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i] = horizontal ? TRect{bounds[i], r.Top, bounds[i + 1], r.Bottom}
                               : TRect{r.Left, bounds[i], r.Right, bounds[i + 1]};
}

// --- Analyzer ----------------------------------------------------------------

namespace {
const uint8_t* Bytes(const TRGBQuad* pixels)
{
    return reinterpret_cast<const uint8_t*>(pixels);
}
} // namespace

TNUXSkinImageTransparency TNUXSkinImageAnalyzer::Analyze(const TRGBQuad* pixels, Integer count)
{
    // The scan result is cast straight to the enum, so the values of TNUXSkinImageTransparency
    // must stay in step with what AlphaContent returns. A negative count is treated as no pixels.
    return TNUXSkinImageTransparency(AlphaContent(Bytes(pixels), size_t(std::max(count, 0))));
}

TNUXSkinImageTransparency TNUXSkinImageAnalyzer::AnalyzeFrame(const TRGBQuad* pixels, const TRect& frame,
                                                              Integer imageWidth)
{
    return TNUXSkinImageTransparency(
        AlphaContentOfRect(Bytes(pixels), size_t(imageWidth), frame.Left, frame.Top, frame.Right, frame.Bottom));
}

// Works on the pixels in place. The caller has to report the change to the renderer, as HasAlpha
// does.
void TNUXSkinImageAnalyzer::RecoveryAlphaChannel(TRGBQuad* pixels, Integer count, bool& hasSemiTransparentPixels)
{
    hasSemiTransparentPixels = ApplyMagentaKey(reinterpret_cast<uint8_t*>(pixels), size_t(std::max(count, 0)));
}

// --- TNUXSkinImage: construction and change ------------------------------------

TNUXSkinImage::TNUXSkinImage()
{
    // The reference is taken before anything else because Changed and CheckBitsState use the
    // renderer without testing it for null.
    RendererAddRef();
}

TNUXSkinImage::TNUXSkinImage(const TNotifyEvent& changeEvent) : TNUXSkinImage()
{
    // The delegated constructor has finished by now, so if adding the listener throws, the
    // destructor runs and gives the renderer reference back.
    ListenerAdd(changeEvent);
}

TNUXSkinImage::~TNUXSkinImage()
{
    // ClearData rather than Clear, so that no listener is called with an image that is being
    // destroyed.
    ClearData();
    RendererRelease();
}

void TNUXSkinImage::ListenerAdd(const TNotifyEvent& event)
{
    FChangeListeners.push_back(event);
}

void TNUXSkinImage::ListenerRemove(const TNotifyEvent& event)
{
    // From the back: a shared image has a listener for every texture made
    // from it, which an unload frees last made first.
    const auto it = std::find(FChangeListeners.rbegin(), FChangeListeners.rend(), event);
    // Removes one registration, the latest equal one; an event added twice stays registered once,
    // and an unknown event is ignored. A reverse iterator's base is the element after it, hence
    // the step by next before base.
    if (it != FChangeListeners.rend())
        FChangeListeners.erase(std::next(it).base());
}

// Closes one level of update. Changed runs at every level, but listeners are called only when the
// count is back at 0, so nested updates end in a single notification. It comes even if nothing was
// altered in between.
void TNUXSkinImage::EndUpdate()
{
    --FUpdateCount;
    Changed();
}

void TNUXSkinImage::Changed()
{
    // These two steps are not put off by an open update: code inside the update may already draw
    // or ask for frame info and must not get stale results.
    SkinImageRenderer()->BitsChanged();
    FFramesInfoIsValid = false;
    if (FUpdateCount == 0) {
        // A listener may remove itself.
        auto listeners = FChangeListeners;
        for (auto& listener : listeners)
            if (listener)
                listener(this);
    }
}

// --- Content -------------------------------------------------------------------

void TNUXSkinImage::ClearData()
{
    // Drops the pixels without telling listeners, which is left to the callers. Alpha goes back to
    // unknown so that the next picture is scanned afresh; layout, margins, frame count and the
    // other parameters stay.
    SetSize(0, 0);
    FHasAlpha = nuxDefault;
    FBitsState = ibsUnpremultiplied;
    FFramesInfoIsValid = false;
}

void TNUXSkinImage::Clear()
{
    if (!Empty()) {
        ClearData();
        Changed();
    }
}

void TNUXSkinImage::SetSize(Integer width, Integer height)
{
    // The pixel memory belongs to the DIB section, so FBits has to be cleared along with the
    // handle. The old picture is gone from here on, even if creating the new one fails.
    if (FHandle) {
        DeleteObject(FHandle);
        FHandle = 0;
        FBits = nullptr;
    }
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    // Sizes come from outside data: no more pixels than a decoded picture may have.
    const Int64 count = Int64(FWidth) * FHeight;
    // The product is formed in 64 bits because it could overflow before being tested: 70000 x
    // 70000 is 4.9 billion. On failure the sizes are set to 0 first, so the object is left as a
    // valid empty image.
    if (count > kMaxImagePixels || FWidth > kMaxImageSide || FHeight > kMaxImageSide) {
        FWidth = FHeight = FBitsCount = 0;
        throw ENUXSkinImageException(Format(u"Cannot create image handle (%d x %d)", {width, height}));
    }
    FBitsCount = Integer(count);
    // An empty size makes no section and leaves FHandle at 0 and FBits null, so code that touches
    // the pixels has to go by FBitsCount or Empty.
    if (FBitsCount > 0) {
        BITMAPINFO info{};
        InitBitmapInfoHeader32(info.bmiHeader, FWidth, FHeight);
        void* bits = nullptr;
        FHandle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        if (!FHandle) {
            FWidth = FHeight = FBitsCount = 0;
            throw ENUXSkinImageException(Format(u"Cannot create image handle (%d x %d)", {width, height}));
        }
        FBits = static_cast<TRGBQuad*>(bits);
    }
}

void TNUXSkinImage::LoadFromBits(const void* bits, Integer width, Integer height)
{
    // The source must hold width * height * 4 bytes and must not point into this image's own
    // pixels, since they are freed before the copy. The new pixels count as straight, the state
    // ClearData sets.
    ClearData();
    SetSize(width, height);
    if (FBitsCount > 0)
        std::memcpy(FBits, bits, size_t(FBitsCount) * 4);
    Changed();
}

void TNUXSkinImage::LoadFromBitmap(TBitmap* bitmap)
{
    ClearData();
    SetSize(bitmap->Width(), bitmap->Height());
    if (FBitsCount > 0) {
        BITMAPINFO info{};
        InitBitmapInfoHeader32(info.bmiHeader, FWidth, FHeight);
        // GetDIBits converts whatever format the bitmap has to the 32-bit layout of FBits. Whether
        // colours are premultiplied cannot be read from the pixels, so it is taken from the
        // bitmap's AlphaFormat below.
        GetDIBits(ScreenCanvas()->Handle(), bitmap->Handle(), 0, UINT(FHeight), FBits, &info, DIB_RGB_COLORS);
        ScreenCanvas()->Release();
        if (bitmap->AlphaFormat() == afPremultiplied)
            FBitsState = ibsPremultiplied;
    }
    Changed();
}

void TNUXSkinImage::Assign(TPersistent* source)
{
    // Without this test AssignFrom would clear the source before copying from it.
    if (source == this)
        return;
    // Loading and the setters each call Changed; the update folds those calls into one
    // notification. The catch block closes it as well, or the count would stay above 0 and
    // listeners would stay silent from then on.
    BeginUpdate();
    try {
        AssignFrom(source);
        Changed();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSkinImage::AssignFrom(TPersistent* source)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(source))
        LoadFromBitmap(bitmap);
    else if (auto* image = dynamic_cast<TNUXSkinImage*>(source)) {
        // Pixels are copied as they stand, so their state and alpha flag must come along;
        // otherwise premultiplied colours could be multiplied a second time. The size is set
        // before the parameters because SetFrameCount limits the count by it. A source of any
        // other type leaves the image unchanged.
        ClearData();
        SetSize(image->FWidth, image->FHeight);
        if (FBitsCount > 0)
            std::memcpy(FBits, image->FBits, size_t(FBitsCount) * 4);
        FBitsState = image->FBitsState;
        FHasAlpha = image->FHasAlpha;
        AssignParamsFrom(image);
    }
}

void TNUXSkinImage::AssignClearedFrom(TNUXSkinImage* source)
{
    ClearData();
    // The frame count is bounded by the source's size, as AssignFrom bounds it;
    // no pixels are made for that size.
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    // With the borrowed size a source 100 wide with 5 horizontal frames passes on all 5. On a size
    // of 0 x 0 SetFrameCount would cut the count to 1.
    AssignParamsFrom(source);
    if (source->Empty()) { // clearing an empty picture changes nothing
        FBitsState = source->FBitsState;
        FHasAlpha = source->FHasAlpha;
    } else
        FWidth = FHeight = 0;
}

void TNUXSkinImage::AssignParams(TNUXSkinImage* source)
{
    BeginUpdate();
    try {
        AssignParamsFrom(source);
        Changed();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSkinImage::AssignParamsFrom(TNUXSkinImage* source)
{
    // These two fields are written directly and do not call Changed, so Assign and AssignParams
    // call it themselves after the copy.
    FAllowColoration = source->FAllowColoration;
    FSizingMode = source->FSizingMode;
    SetHitTestMask(source->FHitTestMask);
    SetLayout(source->FLayout);
    SetMargins(source->FMargins);
    SetStretchMode(source->FStretchMode);
    SetTilePoint(source->FTilePoint);
    SetTilePointMode(source->FTilePointMode);
    SetContentOffsets(source->FContentOffsets);
    // Must follow SetLayout, because the layout decides whether width or height limits the count.
    SetFrameCount(source->FFramesCount);
    SetHitTestMaskFrameIndex(source->FHitTestMaskFrameIndex);
}

void TNUXSkinImage::ApplyColorSchema(const TNUXColorSchema& value)
{
    if (!FAllowColoration || !value.IsAssigned())
        return;
    // Hues are taken from straight colours; premultiplied ones are darker.
    CheckBitsState(ibsUnpremultiplied);
    // The pixels are recoloured in place and no copy of the old ones is kept, so a second schema
    // works on the result of the first.
    TNUXPixel::ChangeHue(FBits, FBitsCount, value);
    Changed();
}

void TNUXSkinImage::CheckBitsState(TNUXSkinImageBitsState required)
{
    if (FBitsState == required)
        return;
    // HasAlpha comes before the conversion because it may itself rewrite the pixels by colour key.
    // Without alpha there is nothing to multiply and just the state is noted. Changed is not
    // called, as the picture stays the same and only its storage differs.
    if (HasAlpha()) {
        if (required == ibsPremultiplied)
            TNUXPixel::Premultiply(FBits, FBitsCount);
        else
            TNUXPixel::Unpremultiply(FBits, FBitsCount);
    }
    FBitsState = required;
    SkinImageRenderer()->BitsChanged();
}

bool TNUXSkinImage::GetPixel(Integer x, Integer y, TRGBQuad& pixel)
{
    // The colour handed out is premultiplied, whatever state the image was in. For a point outside
    // the picture the result is false and pixel is left untouched.
    CheckBitsState(ibsPremultiplied);
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return false;
    pixel = FBits[size_t(y) * size_t(FWidth) + x];
    return true;
}

bool TNUXSkinImage::Equals(TObject* obj)
{
    auto* other = dynamic_cast<TNUXSkinImage*>(obj);
    if (!other || other->ClassType() != ClassType())
        return false;
    if (other == this)
        return true;
    if (FHeight != other->FHeight || FWidth != other->FWidth || FMargins != other->FMargins ||
        FAllowColoration != other->FAllowColoration || FHitTestMask != other->FHitTestMask ||
        FHitTestMaskFrameIndex != other->FHitTestMaskFrameIndex || FLayout != other->FLayout ||
        FStretchMode != other->FStretchMode || FTilePoint != other->FTilePoint ||
        FTilePointMode != other->FTilePointMode || FContentOffsets != other->FContentOffsets ||
        FSizingMode != other->FSizingMode || FFramesCount != other->FFramesCount ||
        FBitsCount != other->FBitsCount)
        return false;
    // Asked before the pixels are compared, because HasAlpha may apply the colour key to either
    // image. Neither image has its bits state switched for the comparison.
    const bool alpha1 = HasAlpha(), alpha2 = other->HasAlpha();
    const bool pre1 = FBitsState == ibsPremultiplied, pre2 = other->FBitsState == ibsPremultiplied;
    // Identical bytes in the same state settle it quickly. A difference is not yet a no: one image
    // may have been drawn and so be premultiplied, which the loop below evens out pixel by pixel.
    if (FBitsCount == 0 ||
        (alpha1 == alpha2 && pre1 == pre2 && std::memcmp(FBits, other->FBits, size_t(FBitsCount) * 4) == 0))
        return true;
    for (Integer i = 0; i < FBitsCount; ++i) {
        TRGBQuad a = CanonicalPixel(FBits[i], pre1, alpha1), b = CanonicalPixel(other->FBits[i], pre2, alpha2);
        if (!(a == b))
            return false;
    }
    return true;
}

Integer TNUXSkinImage::GetHashCode()
{
    // Hashes the canonical pixels, so drawing an image does not alter its hash and images that are
    // Equals hash alike. Size, margins and other parameters are left out: images that differ just
    // in those share a hash and are told apart by Equals.
    TNUXHashCRC32::TState state;
    TNUXHashCRC32::Initialize(state);
    ForCanonicalBlocks(FBits, FBitsCount, FBitsState == ibsPremultiplied, HasAlpha(),
                       [&](const TRGBQuad* block, Integer n) { TNUXHashCRC32::Update(state, block, NativeInt(n) * 4); });
    return Integer(state.Value);
}

// --- Frames and alpha ------------------------------------------------------------

bool TNUXSkinImage::HasAlpha()
{
    // The answer is kept until ClearData or an assignment replaces it. Any scan result other than
    // ibtSemiTransparent, ibtTransparent included, sends the pixels through the colour key. This
    // query can therefore modify FBits, and code that reads pixels directly should call it first.
    if (FHasAlpha == nuxDefault) {
        if (TNUXSkinImageAnalyzer::Analyze(FBits, FBitsCount) == ibtSemiTransparent)
            FHasAlpha = nuxTrue;
        else {
            bool keyed;
            TNUXSkinImageAnalyzer::RecoveryAlphaChannel(FBits, FBitsCount, keyed);
            FHasAlpha = keyed ? nuxTrue : nuxFalse;
            SkinImageRenderer()->BitsChanged();
        }
    }
    return FHasAlpha == nuxTrue;
}

TRect TNUXSkinImage::FrameRect(Integer index) const
{
    // An index without a frame falls back to frame 0 instead of failing, so a stored hit test
    // index may be out of range.
    if (!HasFrame(index))
        index = 0;
    if (FLayout == ilHorizontal) {
        Integer w = FrameWidth();
        return {index * w, 0, index * w + w, FHeight};
    }
    Integer h = FrameHeight();
    return {0, index * h, FWidth, index * h + h};
}

void TNUXSkinImage::CheckFramesInfo()
{
    if (FFramesInfoIsValid)
        return;
    // Frames start out as opaque and are scanned only if the picture has alpha. Changed marks the
    // list as outdated, and it is rebuilt on the next request.
    FFramesInfo.assign(size_t(FFramesCount), ibtOpaque);
    if (HasAlpha())
        for (Integer i = 0; i < FFramesCount; ++i)
            FFramesInfo[size_t(i)] = TNUXSkinImageAnalyzer::AnalyzeFrame(FBits, FrameRect(i), FWidth);
    FFramesInfoIsValid = true;
}

TNUXSkinImageTransparency TNUXSkinImage::FrameInfo(Integer index)
{
    CheckFramesInfo();
    // Unlike FrameRect, a bad index throws here, which is why DrawFrame replaces it by 0 before
    // asking.
    if (index < 0 || index >= Integer(FFramesInfo.size()))
        throw ENUXSkinImageException(u"Invalid FrameInfo Index");
    return FFramesInfo[size_t(index)];
}

void TNUXSkinImage::SetFrameCount(Integer value)
{
    // The extra 1 keeps the range valid for an empty image: its limit is 0 + 1 = 1, whereas
    // std::clamp must not be given an upper bound below the lower one.
    const Integer limit = (FLayout == ilVertical ? FHeight : FWidth) + 1;
    value = std::clamp(value, 1, limit);
    if (value != FFramesCount) {
        FFramesCount = value;
        Changed();
    }
}

// Redraws the frames at the new size into one column and loads that as the picture: 3 frames of 16
// x 16 set to 32 x 32 give a bitmap of 32 x 96. The layout becomes vertical whatever it was
// before. Empty images and sizes of 0 or less are ignored.
void TNUXSkinImage::SetFrameSize(const TSize& value)
{
    if (Empty() || value == FrameSize() || value.cx <= 0 || value.cy <= 0)
        return;
    const Integer frames = FFramesCount;
    BeginUpdate();
    try {
        TOwned<TBitmap> bitmap(New<TBitmap>());
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetAlphaFormat(afPremultiplied);
        bitmap->SetSize(value.cx, value.cy * frames);
        HDC dc = bitmap->Canvas()->Handle();
        for (Integer i = 0; i < frames; ++i) {
            // The frame is first drawn at its own size and then scaled as a whole, so margins and
            // tile points do not shape the enlarged copy.
            TOwned<TNUXAlphaLayer> layer(DrawToLayer(TRect{0, 0, FrameWidth(), FrameHeight()}, i));
            layer->DrawAlphaBlend(dc, TRect{0, i * value.cy, value.cx, (i + 1) * value.cy}, 255, true);
        }
        LoadFromBitmap(bitmap.get());
        // The layout goes first so that the frame count is limited by the new height, not by the
        // width of a single column.
        SetLayout(ilVertical);
        SetFrameCount(frames);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TNUXSkinImageSizingMode TNUXSkinImage::ActualSizingMode() const
{
    // A tile point wins unless margins are asked for outright. ismDefault thus acts as automatic:
    // tile point if there is one, else margins if they are not zero, else the plain frame. A
    // requested mode without its data also ends up as ismDefault.
    if (FSizingMode != ismMargins && !FTilePoint.IsEmpty())
        return ismTilePoint;
    if (FSizingMode == ismTilePoint || RectIsZero(FMargins))
        return ismDefault;
    return ismMargins;
}

// --- Setters ---------------------------------------------------------------------

#define NUX_SKINIMAGE_SETTER(Name, Type, Field) \
    void TNUXSkinImage::Set##Name(Type value)   \
    {                                           \
        if (!(Field == value)) {                \
            Field = value;                      \
            Changed();                          \
        }                                       \
    }

// These setters call Changed only if the value differs, so setting an equal value neither drops
// the frame info nor wakes listeners.
NUX_SKINIMAGE_SETTER(AllowColoration, bool, FAllowColoration)
NUX_SKINIMAGE_SETTER(ContentOffsets, const TRect&, FContentOffsets)
NUX_SKINIMAGE_SETTER(HitTestMask, TNUXSkinImageHitTestMode, FHitTestMask)
NUX_SKINIMAGE_SETTER(HitTestMaskFrameIndex, Integer, FHitTestMaskFrameIndex)
NUX_SKINIMAGE_SETTER(Layout, TNUXSkinImageLayout, FLayout)
NUX_SKINIMAGE_SETTER(Margins, const TRect&, FMargins)
NUX_SKINIMAGE_SETTER(SizingMode, TNUXSkinImageSizingMode, FSizingMode)
NUX_SKINIMAGE_SETTER(StretchMode, TNUXStretchMode, FStretchMode)
NUX_SKINIMAGE_SETTER(TilePoint, const TNUXSkinImageTilePoint&, FTilePoint)
NUX_SKINIMAGE_SETTER(TilePointMode, TNUXSkinImageTilePointMode, FTilePointMode)

#undef NUX_SKINIMAGE_SETTER

// --- Drawing -----------------------------------------------------------------------

void TNUXSkinImage::Draw(HDC dc, const TRect& r, Integer frameIndex, Byte alpha)
{
    DrawFrame(dc, r, frameIndex, alpha);
}

void TNUXSkinImage::DrawFrame(HDC dc, const TRect& r, Integer frameIndex, Byte alpha)
{
    const RECT visible = ToRECT(r);
    // Leaving here avoids converting pixels and taking the renderer's lock for something that
    // would not show.
    if (Empty() || IsEmptyRect(r) || !RectVisible(dc, &visible))
        return;
    // AlphaBlend with AC_SRC_ALPHA expects premultiplied colours. This has to happen before
    // DrawBegin, which flushes GDI if pixels were touched.
    CheckBitsState(ibsPremultiplied);
    if (!HasFrame(frameIndex))
        frameIndex = 0;
    const TNUXSkinImageTransparency transparency = FrameInfo(frameIndex);
    if (transparency == ibtTransparent)
        return;
    const TRect source = FrameRect(frameIndex);
    TNUXSkinImageRenderer* renderer = SkinImageRenderer();
    renderer->DrawBegin(dc, r, transparency != ibtOpaque, FHandle, alpha);
    try {
        const bool tile = FStretchMode == isTile;
        switch (ActualSizingMode()) {
        case ismMargins: {
            TNUXMarginZones dest, src;
            // Target and source are split by the same margins, so zones with the same index belong
            // together: corners go to corners and edges to edges.
            SplitRectIntoMarginZones(r, FMargins, source, FStretchMode, dest);
            SplitRectIntoMarginZones(source, FMargins, source, FStretchMode, src);
            for (size_t i = 0; i < dest.size(); ++i)
                renderer->Draw(dest[i], src[i], tile);
            break;
        }
        case ismTilePoint: {
            const Integer extent = FTilePointMode == tpmHorizontal ? RectWidth(source) : RectHeight(source);
            TNUXTilePointStrips dest, src;
            SplitRectByTilePoint(r, FTilePoint, FTilePointMode, extent, dest);
            SplitRectByTilePoint(source, FTilePoint, FTilePointMode, extent, src);
            for (size_t i = 0; i < dest.size(); ++i)
                renderer->Draw(dest[i], src[i], tile);
            break;
        }
        case ismDefault:
            if (FStretchMode == isCenter)
                renderer->Draw(RectCenter(r, RectWidth(source), RectHeight(source)), source, false);
            else
                renderer->Draw(r, source, tile);
            break;
        }
    } catch (...) {
        // DrawEnd must run on this path too, or the renderer would stay locked with this image's
        // bitmap still selected.
        renderer->DrawEnd();
        throw;
    }
    renderer->DrawEnd();
}

TNUXAlphaLayer* TNUXSkinImage::DrawToLayer(const TRect& r, Integer frameIndex)
{
    // Only the size of r counts, as the frame is drawn at the layer's own origin. An empty size
    // gives back an empty layer, not null, and the caller owns the result.
    TOwned<TNUXAlphaLayer> layer(New<TNUXAlphaLayer>(RectWidth(r), RectHeight(r)));
    if (!layer->Empty())
        DrawFrame(layer->Handle(), layer->ClientRect(), frameIndex, 255);
    return layer.release();
}

void TNUXSkinImage::Draw(HDC dc, const TRect& r, Integer frameIndex, bool enabled, Byte alpha)
{
    if (enabled) {
        DrawFrame(dc, r, frameIndex, alpha);
        return;
    }
    TOwned<TNUXAlphaLayer> layer(DrawToLayer(r, frameIndex));
    if (layer->Empty())
        return;
    layer->MakeDisabled();
    // The layer was drawn at full alpha, so the requested alpha is applied once, here.
    layer->DrawAlphaBlend(dc, r, alpha, false);
}

void TNUXSkinImage::Draw(HDC dc, const TRect& r, Integer frameIndex1, Integer frameIndex2, Byte mixAlpha)
{
    TOwned<TNUXAlphaLayer> layer1(DrawToLayer(r, frameIndex1));
    TOwned<TNUXAlphaLayer> layer2(DrawToLayer(r, frameIndex2));
    if (layer1->Empty())
        return;
    // Both layers are made from the same r, so they have equal pixel counts and one index serves
    // both. The mix is written into the first layer.
    TRGBQuad* p1 = layer1->Colors();
    const TRGBQuad* p2 = layer2->Colors();
    for (Integer i = 0, n = layer1->Pixels(); i < n; ++i)
        TNUXPixel::AlphaBlend(p1[i], p2[i], mixAlpha, false);
    layer1->DrawAlphaBlend(dc, TPoint{r.Left, r.Top}, 255);
}

void TNUXSkinImage::DrawClipped(HDC dc, const TRect& clipRect, const TRect& r, Integer frameIndex, Byte alpha)
{
    // IntersectClipRect can only narrow the clip region, so the caller's region has to be saved
    // and put back, also when drawing throws.
    const int saved = SaveDC(dc);
    try {
        IntersectClipRect(dc, clipRect.Left, clipRect.Top, clipRect.Right, clipRect.Bottom);
        DrawFrame(dc, r, frameIndex, alpha);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

// --- Hit testing -----------------------------------------------------------------

bool TNUXSkinImage::MapToMaskFrame(const TRect& bounds, const TRect& frame, Integer& x, Integer& y) const
{
    // MapLinear divides by the width and height of the bounds, so empty ones are refused first.
    if (IsEmptyRect(bounds))
        return false;
    switch (ActualSizingMode()) {
    case ismDefault:
        MapLinear(bounds, frame, x, y);
        break;
    case ismMargins: {
        TNUXMarginZones from, to;
        // Uses the same split as DrawFrame, so a point in a corner or edge of the drawn image is
        // looked up in that corner or edge of the frame.
        SplitRectIntoMarginZones(bounds, FMargins, frame, FStretchMode, from);
        SplitRectIntoMarginZones(frame, FMargins, frame, FStretchMode, to);
        for (size_t i = 0; i < from.size(); ++i)
            if (PointInRect(from[i], x, y)) {
                MapLinear(from[i], to[i], x, y);
                // The search must stop here: x and y now hold frame coordinates, and a later zone
                // could contain them by chance and map them again.
                break;
            }
        break;
    }
    case ismTilePoint: {
        const Integer extent = FTilePointMode == tpmHorizontal ? RectWidth(frame) : RectHeight(frame);
        TNUXTilePointStrips from, to;
        SplitRectByTilePoint(bounds, FTilePoint, FTilePointMode, extent, from);
        SplitRectByTilePoint(frame, FTilePoint, FTilePointMode, extent, to);
        for (size_t i = 0; i < from.size(); ++i)
            if (PointInRect(from[i], x, y)) {
                MapLinear(from[i], to[i], x, y);
                break;
            }
        break;
    }
    }
    return true;
}

bool TNUXSkinImage::HitTest(const TRect& bounds, Integer x, Integer y)
{
    switch (FHitTestMask) {
    case ihtmOpaque:
        return true;
    case ihtmTransparent:
        return false;
    case ihtmMask:
        break;
    }
    if (Empty())
        return true;
    HasAlpha(); // a colour key becomes alpha first
    const TRect frame = FrameRect(FHitTestMaskFrameIndex);
    // Checked after mapping because rounding can give a point on the frame's right or bottom edge,
    // which would read a pixel of the next frame or past the row.
    if (!MapToMaskFrame(bounds, frame, x, y) || !PointInRect(frame, x, y))
        return false;
    // Alpha of 128 and above is a hit, 127 is not. Alpha is the same in straight and premultiplied
    // pixels, so the bits state does not matter.
    return FBits[size_t(y) * size_t(FWidth) + x].rgbReserved >= 128;
}

bool TNUXSkinImage::HitTestMaskIsOpaque()
{
    if (!HasAlpha())
        return true;
    // Uses the same frame and the same limit of 128 as HitTest, so the two have to be altered
    // together. The first pixel below the limit ends the scan.
    const TRect frame = FrameRect(FHitTestMaskFrameIndex);
    for (Integer y = frame.Top; y < frame.Bottom; ++y) {
        const TRGBQuad* row = FBits + size_t(y) * size_t(FWidth);
        for (Integer x = frame.Left; x < frame.Right; ++x)
            if (row[x].rgbReserved < 128)
                return false;
    }
    return true;
}

// --- Renderer ----------------------------------------------------------------------

TNUXSkinImageRenderer::TNUXSkinImageRenderer() : FLock(New<TNUXCriticalSection>())
{
    // Blends by the alpha of the pixels times a constant alpha; DrawBegin replaces the constant
    // for each drawing.
    FFunc.BlendOp = AC_SRC_OVER;
    FFunc.BlendFlags = 0;
    FFunc.SourceConstantAlpha = 255;
    FFunc.AlphaFormat = AC_SRC_ALPHA;
}

TNUXSkinImageRenderer::~TNUXSkinImageRenderer()
{
    if (FMemDC)
        DeleteDC(FMemDC);
    Free(FLock);
}

void TNUXSkinImageRenderer::DrawBegin(HDC dc, const TRect& r, bool hasAlpha, HBITMAP handle, Byte alpha)
{
    // The lock is held until DrawEnd because the target, the memory DC and the alpha are kept in
    // fields of the one shared renderer.
    FLock->Enter();
    FAlpha = alpha;
    FClientRect = r;
    FDestDC = dc;
    // GDI may hold calls back in a batch, so after direct access to pixels the batch is flushed
    // before GDI uses the bitmap. The flag belongs to the shared renderer: a change in one image
    // costs a flush at the next drawing of whichever image comes first.
    if (FBitsChanged) {
        FBitsChanged = false;
        GdiFlush();
    }
    if (!FMemDC)
        FMemDC = CreateCompatibleDC(0);
    FOldBmp = SelectObject(FMemDC, handle);
    // Plain copying needs both conditions: an opaque frame drawn at alpha 128 still has to be
    // blended.
    FOpacue = !hasAlpha && alpha == 255;
    FFunc.SourceConstantAlpha = alpha;
}

void TNUXSkinImageRenderer::Draw(const TRect& r, const TRect& source, bool isTileMode)
{
    // Empty pieces are normal here; a missing second tile, for one, gives a strip of width 0.
    if (IsEmptyRect(r) || IsEmptyRect(source))
        return;
    if (FOpacue) {
        StretchOrTileRect(FDestDC, FMemDC, r, source, isTileMode ? isTile : isStretch);
        return;
    }
    const Integer sw = RectWidth(source), sh = RectHeight(source);
    if (!isTileMode) {
        AlphaBlend(FDestDC, r.Left, r.Top, RectWidth(r), RectHeight(r), FMemDC, source.Left, source.Top, sw, sh,
                   FFunc);
        return;
    }
    // Rounded up so that the tiles cover the whole target: a width of 100 with tiles of 30 needs 4
    // columns, which reach to 120. The clip below cuts off the last 20.
    const Integer columns = DivCeil(RectWidth(r), sw), rows = DivCeil(RectHeight(r), sh);
    if (rows <= 0)
        return;
    const int saved = SaveDC(FDestDC);
    IntersectClipRect(FDestDC, r.Left, r.Top, r.Right, r.Bottom);
    for (Integer row = 0; row < rows; ++row)
        for (Integer column = 0; column < columns; ++column)
            AlphaBlend(FDestDC, r.Left + column * sw, r.Top + row * sh, sw, sh, FMemDC, source.Left, source.Top, sw,
                       sh, FFunc);
    RestoreDC(FDestDC, saved);
}

void TNUXSkinImageRenderer::DrawEnd()
{
    // The bitmap is taken out of the memory DC before the lock is released, since GDI does not
    // delete a bitmap that is still selected and its image may free it at once.
    SelectObject(FMemDC, FOldBmp);
    FOldBmp = 0;
    FDestDC = 0;
    FLock->Leave();
}
