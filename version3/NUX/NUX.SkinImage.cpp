/*
 * Keeps a 32-bit picture cut into frames, loads and saves it, draws a frame stretched or tiled
 * into a rectangle and tests points against its alpha. Loading stores raw pixels; PreparePixels
 * settles their alpha and premultiplies them once, when they are first needed. Changed drops the
 * cached frame states and raises OnChange unless an update is open. All images draw through one
 * shared renderer, which is created with the first living image and freed with the last. A drawing
 * holds the renderer's lock from DrawBegin to DrawEnd, so the two must be paired on every path.
 */
#include "version3/NUX/NUX.SkinImage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "Common/Common.AlphaScan.h"
#include "Common/Common.Formats.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXSkinImage)
IMPLEMENT_CLASS(TNUXSkinImageRenderer)

namespace {

// Eight signature bytes and a four-byte version. The record after it is packed without padding,
// its last field being the height at offset 54, which gives 58 bytes.
constexpr Integer HeaderSize = 12;
constexpr Integer RecordSize = 58;
constexpr Cardinal StreamVersion = 1;

// Fixed start, tiled 1, fixed middle, tiled 2, fixed end.
using TTileParts = std::array<TRect, 5>;

std::atomic<Byte> GDefaultAlphaFormat{iafPremultiplied};

// Guards the count and the creation and release of the renderer.
std::mutex GRendererMutex;
Integer GLivingImages = 0;
TNUXSkinImageRenderer* GRenderer = nullptr;

void CountImage()
{
    // Counting and creating happen under one lock, so two first images on different threads cannot
    // make two renderers.
    std::lock_guard lock(GRendererMutex);
    if (GLivingImages++ == 0)
        GRenderer = New<TNUXSkinImageRenderer>();
}

void UncountImage()
{
    std::lock_guard lock(GRendererMutex);
    if (--GLivingImages == 0)
        FreeAndNil(GRenderer);
}

// Fixed start, tiled 1, fixed middle, tiled 2, fixed end along one direction.
TTileParts TileParts(const TRect& R, const TRect& ATilePoint, TNUXSkinImageTilePointMode AMode, Integer AFrameSize)
{
    // ATilePoint is no ordinary rectangle: Left is the length of the fixed start, Top that of tile
    // 1, Right the place in the frame where tile 2 begins, and Bottom the length of tile 2. For a
    // frame of 30 with {10, 2, 18, 2} the cuts are 0, 10, 12, 18, 20 and 30.
    const bool horizontal = AMode == tpmHorizontal;
    const Integer start = horizontal ? R.Left : R.Top;
    const Integer end = horizontal ? R.Right : R.Bottom;
    const Integer tile1 = ATilePoint.Top, tile2 = ATilePoint.Bottom;
    const Integer startEnd = start + ATilePoint.Left;
    // The fixed end keeps its frame length whatever the target. In the example it is 30 - 18 - 2 =
    // 10, so a target of 100 starts it at 90.
    const Integer endStart = end - (AFrameSize - ATilePoint.Right - tile2);
    // The middle is what lies between tile 1 and tile 2 in the frame and keeps its length too.
    // With both tiles present it is centred: 6 wide between 10 and 90 it starts at 47. With one
    // tile missing it sits against that side, and the other tile takes all the slack.
    const Integer middle = ATilePoint.Right - ATilePoint.Left - tile1;
    Integer middleStart;
    // The frame itself is cut at its own tile points.
    if (end - start == AFrameSize)
        middleStart = startEnd + tile1;
    else if (tile1 > 0 && tile2 > 0)
        middleStart = RectCenter(TRect{startEnd, 0, endStart, 0}, middle, 0).Left;
    else if (tile1 <= 0)
        middleStart = startEnd;
    else
        middleStart = endStart - middle;
    // Neighbouring parts share an edge, so no gap or overlap arises between them. A part may be
    // empty, and the renderer skips it.
    const Integer edges[6] = {start, startEnd, middleStart, middleStart + middle, endStart, end};
    TTileParts parts;
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i] = horizontal ? TRect{edges[i], R.Top, edges[i + 1], R.Bottom}
                              : TRect{R.Left, edges[i], R.Right, edges[i + 1]};
    return parts;
}

bool HasTileParts(const TRect& ATilePoint)
{
    // The tile lengths alone decide; Left and Right without a tile length leave the picture to the
    // margins.
    return ATilePoint.Top != 0 || ATilePoint.Bottom != 0;
}

BITMAPINFO Info32(Integer AWidth, Integer AHeight)
{
    // The same header serves for creating the bitmap and for copying to and from it, which keeps
    // the row order equal in all three.
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, AWidth, AHeight);
    return info;
}

// Little-endian fields of the stream record.
void PutInteger(Byte* AAt, Integer AValue)
{
    // Shifting the unsigned value makes negative numbers plain bytes: -2 is stored as FE FF FF FF.
    const Cardinal v = Cardinal(AValue);
    for (int i = 0; i < 4; ++i)
        AAt[i] = Byte(v >> (8 * i));
}

Integer GetInteger(const Byte* AAt)
{
    // Each byte is widened to Cardinal first, since a top byte of 80 or more shifted as a signed
    // int would overflow.
    return Integer(Cardinal(AAt[0]) | Cardinal(AAt[1]) << 8 | Cardinal(AAt[2]) << 16 | Cardinal(AAt[3]) << 24);
}

void PutRect(Byte* AAt, const TRect& R)
{
    PutInteger(AAt, R.Left);
    PutInteger(AAt + 4, R.Top);
    PutInteger(AAt + 8, R.Right);
    PutInteger(AAt + 12, R.Bottom);
}

TRect GetRect(const Byte* AAt)
{
    return {GetInteger(AAt), GetInteger(AAt + 4), GetInteger(AAt + 8), GetInteger(AAt + 12)};
}

// Margins and tile points from a stream stay within the largest side, so the
// layout arithmetic cannot overflow.
TRect ClampedDistances(const TRect& R)
{
    auto clamp = [](Integer v) { return std::clamp(v, -kMaxImageSide, kMaxImageSide); };
    return {clamp(R.Left), clamp(R.Top), clamp(R.Right), clamp(R.Bottom)};
}

// An enumeration byte; a value past the last one reads as the first.
template <class E>
E EnumFromByte(Byte AValue, E ALast)
{
    return AValue <= Byte(ALast) ? E(AValue) : E(0);
}

Int64 RemainingBytes(TStream* AStream)
{
    return std::max<Int64>(AStream->Size() - AStream->Position(), 0);
}

Int64 ReadAtMost(TStream* AStream, void* ABuffer, Int64 ACount)
{
    // A stream may hand over fewer bytes than asked for, so reading goes on until the count is
    // reached or a read gives nothing. The caller compares the total to detect a short stream.
    Int64 total = 0;
    while (total < ACount) {
        const Int64 n = AStream->Read(static_cast<Byte*>(ABuffer) + total, ACount - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

[[noreturn]] void RaiseReadError()
{
    throw EReadError(u"Stream read error");
}


} // namespace

TNUXSkinImageAlphaFormat DefaultSkinImageAlphaFormat()
{
    return TNUXSkinImageAlphaFormat(GDefaultAlphaFormat.load());
}

void SetDefaultSkinImageAlphaFormat(TNUXSkinImageAlphaFormat AValue)
{
    // Affects images created afterwards; existing ones resolved their format in the constructor.
    GDefaultAlphaFormat.store(AValue);
}

TNUXSkinImageRenderer* SkinImageRenderer()
{
    // Read without the lock: the pointer is usable as long as the caller's own image is alive.
    return GRenderer;
}

// --- Analyzer ------------------------------------------------------------------

TNUXSkinImageBitsState TNUXSkinImageAnalyzer::Analyze(const TRGBQuad* APixels, Integer ACount)
{
    // The result is converted by number, so the values of AlphaContent and TNUXSkinImageBitsState
    // have to stay in step.
    return TNUXSkinImageBitsState(AlphaContent(reinterpret_cast<const uint8_t*>(APixels), size_t(std::max(ACount, 0))));
}

TNUXSkinImageBitsState TNUXSkinImageAnalyzer::AnalyzeFrame(const TRGBQuad* APixels, const TRect& AFrameRect,
                                                           bool AHasAlpha, Integer AImageWidth)
{
    // Without alpha in the whole image no frame needs a scan.
    if (!AHasAlpha)
        return sibsOpaque;
    return TNUXSkinImageBitsState(AlphaContentOfRect(reinterpret_cast<const uint8_t*>(APixels), size_t(AImageWidth),
                                                     AFrameRect.Left, AFrameRect.Top, AFrameRect.Right,
                                                     AFrameRect.Bottom));
}

void TNUXSkinImageAnalyzer::RecoveryAlphaChannel(TRGBQuad* APixels, Integer ACount, bool& AHasAlpha)
{
    // Works on the pixels in place, so a caller that keeps a copy has to decide whether to take it
    // before or after.
    AHasAlpha = ApplyMagentaKey(reinterpret_cast<uint8_t*>(APixels), size_t(std::max(ACount, 0)));
}

// --- Life and change -----------------------------------------------------------

TNUXSkinImage::TNUXSkinImage(TNUXSkinImageAlphaFormat AAlphaFormat)
{
    // The default is resolved once, and whatever is not iafOriginal by then becomes
    // iafPremultiplied. FAlphaFormat therefore holds one of these two from the start.
    if (AAlphaFormat == iafDefault)
        AAlphaFormat = DefaultSkinImageAlphaFormat();
    FAlphaFormat = AAlphaFormat == iafOriginal ? iafOriginal : iafPremultiplied;
    CountImage();
}

TNUXSkinImage::TNUXSkinImage(TNUXSkinImageAlphaFormat AAlphaFormat, const TNotifyEvent& AOnChange)
    : TNUXSkinImage(AAlphaFormat)
{
    // Set after the other constructor has run, so construction itself raises no event.
    OnChange = AOnChange;
}

TNUXSkinImage::~TNUXSkinImage()
{
    // FreeBits does not call Changed, so a dying image raises no event.
    FreeBits();
    UncountImage();
}

void TNUXSkinImage::EndUpdate()
{
    // The count drops before Changed tests it. Of nested updates just the outermost raises the
    // event, and it does so even if nothing was altered.
    --FUpdateCount;
    Changed();
}

void TNUXSkinImage::Changed()
{
    // The renderer and the frame states are told even inside an update; the event alone is held
    // back.
    SkinImageRenderer()->BitsChanged();
    FFrameStatesValid = false;
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

// --- Pixels --------------------------------------------------------------------

void TNUXSkinImage::FreeBits()
{
    // Drops the pixels and what was known about them, but keeps frame count, layout, margins and
    // tile points. It neither invalidates the frame states nor notifies, so the caller has to
    // follow with Changed.
    FOriginalBits.reset();
    if (FHandle)
        DeleteObject(FHandle);
    FHandle = 0;
    FBits = nullptr;
    FWidth = FHeight = 0;
    FPremultiplied = FAnalyzed = FHasAlpha = false;
}

void TNUXSkinImage::Clear()
{
    if (GetEmpty())
        return;
    FreeBits();
    Changed();
}

void TNUXSkinImage::SetSize(Integer AWidth, Integer AHeight)
{
    // The old picture goes first, so a refused size leaves the image empty. As with FreeBits,
    // calling Changed is left to the caller.
    FreeBits();
    const Integer width = std::max(AWidth, 0), height = std::max(AHeight, 0);
    // The product is taken in Int64, as two large sides could overflow an Integer before the cap
    // is tested.
    if (width > kMaxImageSide || height > kMaxImageSide || Int64(width) * height > kMaxImagePixels)
        throw ENUXSkinImageException(Format(u"Cannot create image handle (%d x %d)", {AWidth, AHeight}));
    if (width * height > 0) {
        const BITMAPINFO info = Info32(width, height);
        void* bits = nullptr;
        FHandle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        if (!FHandle)
            throw ENUXSkinImageException(Format(u"Cannot create image handle (%d x %d)", {AWidth, AHeight}));
        // This memory belongs to the bitmap handle and goes with DeleteObject, so FBits must never
        // be freed by itself.
        FBits = static_cast<TRGBQuad*>(bits);
        // Room for the colours before premultiplication, which cannot be recovered exactly from
        // the premultiplied ones.
        if (FAlphaFormat == iafOriginal)
            FOriginalBits = std::make_unique<TRGBQuad[]>(size_t(width) * size_t(height));
    }
    // The sides are stored last, so after a failed creation they are still 0. A size with one zero
    // side gets no handle but keeps both sides.
    FWidth = width;
    FHeight = height;
}

void TNUXSkinImage::PreparePixels()
{
    // Premultiplying twice would darken the picture: 200 at alpha 128 becomes about 100, and a
    // second pass would make it about 50.
    if (FPremultiplied)
        return;
    FPremultiplied = true;
    const Integer count = PixelCount();
    // Skipped when a stream has already told whether there is alpha. Otherwise semi-transparent
    // content alone counts as alpha; opaque or null content goes on to the magenta key.
    if (!FAnalyzed) {
        FHasAlpha = TNUXSkinImageAnalyzer::Analyze(FBits, count) == sibsSemiTransparent;
        FAnalyzed = true;
    }
    if (FHasAlpha) {
        // Copied before the colours are multiplied, since afterwards the straight values are gone.
        if (FOriginalBits)
            std::memcpy(FOriginalBits.get(), FBits, size_t(count) * 4);
        PremultiplyPixels(FBits, count);
    } else {
        TNUXSkinImageAnalyzer::RecoveryAlphaChannel(FBits, count, FHasAlpha);
        // Copied after the key was applied, so the original bits carry the same alpha as the drawn
        // ones.
        if (FOriginalBits)
            std::memcpy(FOriginalBits.get(), FBits, size_t(count) * 4);
    }
    // The pixels were written directly, past GDI, so the next DrawBegin has to flush.
    SkinImageRenderer()->BitsChanged();
}

bool TNUXSkinImage::GetHasAlpha()
{
    // Until the pixels are prepared FHasAlpha may still hold its reset value.
    PreparePixels();
    return FHasAlpha;
}

bool TNUXSkinImage::GetPixel(Integer X, Integer Y, TRGBQuad& APixel)
{
    // The pixel handed out is therefore a premultiplied one.
    PreparePixels();
    // A negative coordinate would index before the row.
    if (X < 0 || Y < 0)
        return false;
    // Computed in Int64 so that a large Y cannot wrap into the valid range. An empty image has no
    // pixels, so the test below refuses all points.
    const Int64 index = Int64(X) + Int64(Y) * FWidth;
    if (index >= PixelCount())
        return false;
    APixel = FBits[index];
    return true;
}

void TNUXSkinImage::ApplyColorSchema(Byte AHue, Byte ASaturation)
{
    // Hue 0 means no recolouring, and no event is raised for it.
    if (AHue == 0)
        return;
    // The original bits too, so that saving them keeps the colours shown.
    ApplyColorSchemaToPixels(FBits, PixelCount(), AHue, ASaturation);
    // If the pixels are not prepared yet, PreparePixels later overwrites this buffer from the
    // recoloured FBits; if they are, both buffers need the change here.
    if (FOriginalBits)
        ApplyColorSchemaToPixels(FOriginalBits.get(), PixelCount(), AHue, ASaturation);
    Changed();
}

void TNUXSkinImage::LoadFromBitmap(TBitmap* ABitmap)
{
    // Resets the alpha flags along with the pixels, so PreparePixels examines the new picture
    // afresh. Frame count and margins stay as they were.
    FreeBits();
    SetSize(ABitmap->Width(), ABitmap->Height());
    if (!GetEmpty()) {
        BITMAPINFO info = Info32(FWidth, FHeight);
        // GDI converts the bitmap to the 32-bit form described by info, whatever its own depth is.
        GetDIBits(0, ABitmap->Handle(), 0, UINT(FHeight), FBits, &info, DIB_RGB_COLORS);
    }
    Changed();
}

void TNUXSkinImage::LoadFromResource(HINSTANCE AModule, const UnicodeString& AName)
{
    TBitmap bitmap;
    bitmap.LoadFromResourceName(AModule, AName);
    LoadFromBitmap(&bitmap);
}

void TNUXSkinImage::LoadFromBitmapStream(TStream* AStream)
{
    TBitmap bitmap;
    bitmap.LoadFromStream(AStream);
    LoadFromBitmap(&bitmap);
}

void TNUXSkinImage::SaveToBitmap(TBitmap* ABitmap)
{
    // The bitmap is resized before the empty test, so saving an empty image also empties the
    // target.
    ABitmap->SetPixelFormat(pf32bit);
    ABitmap->SetSize(FWidth, FHeight);
    if (GetEmpty())
        return;
    PreparePixels();
    // An image in premultiplied format normally has no straight colours to give and ends here.
    if (!FOriginalBits)
        throw ENUXSkinImageException(u"FOriginalBits = nil");
    const BITMAPINFO info = Info32(FWidth, FHeight);
    SetDIBits(0, ABitmap->Handle(), 0, UINT(FHeight), FOriginalBits.get(), &info, DIB_RGB_COLORS);
    // Done last: the 32-bit copy must be in place before the unused alpha byte is dropped.
    if (!FHasAlpha)
        ABitmap->SetPixelFormat(pf24bit);
}

void TNUXSkinImage::Assign(TPersistent* ASource)
{
    // A bitmap goes the way of an ordinary load. A source of another class, or the image itself,
    // is ignored.
    if (auto* bitmap = dynamic_cast<TBitmap*>(ASource)) {
        LoadFromBitmap(bitmap);
        return;
    }
    auto* source = dynamic_cast<TNUXSkinImage*>(ASource);
    if (!source || source == this)
        return;
    // Refused before anything changes.
    if (FAlphaFormat == iafOriginal && !source->GetEmpty() && !source->FOriginalBits)
        throw ENUXSkinImageException(u"FOriginalBits = nil");
    // The setters below may each report a change; the open update folds them into a single event.
    BeginUpdate();
    try {
        FreeBits();
        // Must precede SetSize, which looks at the format to decide whether to allocate the
        // original bits.
        FAlphaFormat = source->FAlphaFormat;
        SetSize(source->FWidth, source->FHeight);
        const size_t bytes = size_t(PixelCount()) * 4;
        if (bytes > 0) {
            std::memcpy(FBits, source->FBits, bytes);
            if (source->FOriginalBits) {
                if (!FOriginalBits)
                    FOriginalBits = std::make_unique<TRGBQuad[]>(size_t(PixelCount()));
                std::memcpy(FOriginalBits.get(), source->FOriginalBits.get(), bytes);
            }
        }
        // Copied after SetSize, which clears these flags. Copying them is what keeps already
        // premultiplied pixels from being multiplied again.
        FPremultiplied = source->FPremultiplied;
        FHasAlpha = source->FHasAlpha;
        FAnalyzed = source->FAnalyzed;
        FHitTestMaskMode = source->FHitTestMaskMode;
        FHitTestMaskFrameIndex = source->FHitTestMaskFrameIndex;
        // Size and layout come before the frame count, because SetFrameCount limits it by the side
        // that the layout selects.
        SetLayout(source->FLayout);
        SetMargins(source->FMargins);
        SetStretchMode(source->FStretchMode);
        SetTilePoint(source->FTilePoint);
        SetTilePointMode(source->FTilePointMode);
        SetContentOffsets(source->FContentOffsets);
        SetFrameCount(source->FFrameCount);
    } catch (...) {
        // Closes the update on failure too, otherwise the image would stay silent for good.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// --- Frames --------------------------------------------------------------------

TRect TNUXSkinImage::GetFrameRect(Integer AIndex) const
{
    // A bad index falls back to the first frame here, while GetFrameInfo raises for it.
    if (AIndex < 0 || AIndex >= FFrameCount)
        AIndex = 0;
    if (FLayout == mbslHorizontal) {
        // With a frame width of 30, index 2 covers 60 to 90 over the full height.
        const Integer w = GetFrameWidth();
        return {AIndex * w, 0, (AIndex + 1) * w, FHeight};
    }
    const Integer h = GetFrameHeight();
    return {0, AIndex * h, FWidth, (AIndex + 1) * h};
}

void TNUXSkinImage::CheckFrameStates()
{
    if (FFrameStatesValid)
        return;
    // Needed first: it settles FHasAlpha and may give keyed pixels their alpha, and the analysis
    // depends on both.
    PreparePixels();
    FFrameStates.resize(size_t(FFrameCount));
    for (Integer i = 0; i < FFrameCount; ++i)
        FFrameStates[size_t(i)] = TNUXSkinImageAnalyzer::AnalyzeFrame(FBits, GetFrameRect(i), FHasAlpha, FWidth);
    FFrameStatesValid = true;
}

TNUXSkinImageBitsState TNUXSkinImage::GetFrameInfo(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= FFrameCount)
        throw ENUXSkinImageException(u"Invalid FrameInfo Index");
    CheckFrameStates();
    return FFrameStates[size_t(AIndex)];
}

void TNUXSkinImage::SetFrameCount(Integer AValue)
{
    // The limit follows the current size and layout, so both must be set before the count. An
    // empty side gives the range 1 to 1, so the count never falls below 1 and the clamp bounds
    // stay in order.
    const Integer side = FLayout == mbslHorizontal ? FWidth : FHeight;
    AValue = std::clamp(AValue, 1, side + 1);
    if (AValue == FFrameCount)
        return;
    FFrameCount = AValue;
    Changed();
}

// --- Stream --------------------------------------------------------------------

void TNUXSkinImage::CheckFileHeader(const THeader& AHeader)
{
    // Any byte but 0 reads as premultiplied bits.
    if (FAlphaFormat == iafOriginal && AHeader.BitsSize > 0 && AHeader.Premultiplied != 0)
        throw ENUXSkinImageException(u"OriginalBits not found in this file");
}

// Picks the reader by the first 12 bytes. Too short a stream or an unknown signature raises
// nothing: the image just ends up empty.
void TNUXSkinImage::LoadFromStream(TStream* AStream)
{
    BeginUpdate();
    try {
        Clear();
        Byte header[HeaderSize];
        if (ReadAtMost(AStream, header, HeaderSize) == HeaderSize) {
            const bool version1 = Cardinal(GetInteger(header + 8)) == StreamVersion;
            // The two signatures share one record. They differ in whether frame states follow the
            // pixels and in how the stretch byte is counted.
            if (version1 && std::memcmp(header, SkinImageSignatureZADEZA32, 8) == 0)
                ReadImage(AStream, true, false);
            else if (version1 && std::memcmp(header, SkinImageSignatureDrelvImg, 8) == 0)
                ReadImage(AStream, false, true);
            else if (header[0] == 'B' && header[1] == 'M') {
                // The bitmap reader needs its own header from the start, so the 12 bytes already
                // read are given back.
                StreamSkip(AStream, -HeaderSize);
                LoadFromBitmapStream(AStream);
            }
        }
    } catch (...) {
        // Nothing half-read stays.
        FreeBits();
        // The event is still raised, so a listener learns that the previous picture is gone.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSkinImage::ReadImage(TStream* AStream, bool AWithFrameStates, bool AOlderStretchByte)
{
    Byte record[RecordSize];
    // The fields sit at unaligned offsets, so they are picked out one by one and not copied over a
    // struct. These offsets must match those in SaveToStream.
    StreamReadBuffer(AStream, record, RecordSize);
    THeader h;
    h.BitsSize = Cardinal(GetInteger(record));
    h.Premultiplied = record[4];
    h.HasAlpha = record[5];
    h.FrameCount = GetInteger(record + 6);
    h.HitTestMaskMode = record[10];
    h.HitTestMaskFrameIndex = GetInteger(record + 11);
    h.Layout = record[15];
    h.Margins = GetRect(record + 16);
    h.StretchMode = record[32];
    h.TilePoint = GetRect(record + 33);
    h.TilePointMode = record[49];
    h.Width = GetInteger(record + 50);
    h.Height = GetInteger(record + 54);
    // Comes before SetSize, so an unsuitable format is refused before memory is taken.
    CheckFileHeader(h);

    // Sides and sizes come from outside data: the pixels must be exactly the
    // picture's (or absent), within the caps, and present in the stream.
    if (h.Width < 0 || h.Height < 0 || h.Width > kMaxImageSide || h.Height > kMaxImageSide ||
        Int64(h.Width) * h.Height > kMaxImagePixels)
        RaiseReadError();
    // The sides are within their caps by now, so the product fits. A 16 x 8 picture needs exactly
    // 512 bytes.
    const Int64 pixelBytes = Int64(h.Width) * h.Height * 4;
    if ((h.BitsSize != 0 && h.BitsSize != pixelBytes) || h.BitsSize > RemainingBytes(AStream))
        RaiseReadError();
    // Resets the alpha flags, which is why they are set further down.
    SetSize(h.Width, h.Height);
    StreamReadBuffer(AStream, FBits, h.BitsSize);

    // The layout must be known before the frame count is limited by the matching side.
    SetLayout(EnumFromByte(h.Layout, mbslVertical));
    SetFrameCount(h.FrameCount);
    SetTilePoint(ClampedDistances(h.TilePoint));
    SetTilePointMode(EnumFromByte(h.TilePointMode, tpmVertical));
    SetMargins(ClampedDistances(h.Margins));
    FHitTestMaskFrameIndex = h.HitTestMaskFrameIndex;
    FHitTestMaskMode = EnumFromByte(h.HitTestMaskMode, htmTransparent);
    // Taken from the record instead of a scan; FAnalyzed below tells PreparePixels to rely on it.
    FHasAlpha = h.HasAlpha != 0;
    // A picture without bits below it is zero-filled, not prepared.
    FPremultiplied = h.Premultiplied != 0 && h.BitsSize > 0;
    // The older byte counts from one higher: 2 reads as 1, while 1 and 0 both read as 0.
    const Byte stretch = AOlderStretchByte ? Byte(std::max(h.StretchMode - 1, 0)) : h.StretchMode;
    SetStretchMode(EnumFromByte(stretch, mbsCenter));
    FAnalyzed = true;

    if (AWithFrameStates) {
        // Recomputed from the pixels; the stored count must have its bytes.
        if (h.FrameCount < 0 || h.FrameCount > RemainingBytes(AStream))
            RaiseReadError();
        StreamSkip(AStream, h.FrameCount);
    }
    Byte offsets[16];
    // The offsets are optional: a stream that ends before all 16 bytes gives zero offsets and no
    // error.
    SetContentOffsets(ReadAtMost(AStream, offsets, 16) == 16 ? GetRect(offsets) : TRect{});
}

// AFormat 2 stands for the image's own format and 1 for the original bits; other values write
// premultiplied ones.
void TNUXSkinImage::SaveToStream(TStream* AStream, Byte AFormat)
{
    PreparePixels();
    if (AFormat == 2)
        AFormat = FAlphaFormat;
    const bool original = AFormat == 1;
    // Tested before the first write, so a refused save leaves the stream untouched.
    if (original && !GetEmpty() && !FOriginalBits)
        throw ENUXSkinImageException(u"FOriginalBits = nil");
    // The states are written below with one byte per frame, so they must be current and match
    // FFrameCount.
    CheckFrameStates();

    Byte head[HeaderSize + RecordSize] = {};
    std::memcpy(head, SkinImageSignatureZADEZA32, 8);
    PutInteger(head + 8, Integer(StreamVersion));
    Byte* record = head + HeaderSize;
    const Integer bitsSize = PixelCount() * 4;
    PutInteger(record, bitsSize);
    // Tells the loader whether to premultiply. A wrong value would darken the picture or leave
    // straight colours in it.
    record[4] = original ? 0 : 1;
    record[5] = FHasAlpha ? 1 : 0;
    PutInteger(record + 6, FFrameCount);
    record[10] = FHitTestMaskMode;
    PutInteger(record + 11, FHitTestMaskFrameIndex);
    record[15] = FLayout;
    PutRect(record + 16, FMargins);
    record[32] = FStretchMode;
    PutRect(record + 33, FTilePoint);
    record[49] = FTilePointMode;
    PutInteger(record + 50, FWidth);
    PutInteger(record + 54, FHeight);
    // The order is fixed by ReadImage: header with record, pixels, frame states, content offsets.
    StreamWriteBuffer(AStream, head, sizeof(head));
    StreamWriteBuffer(AStream, original ? FOriginalBits.get() : FBits, bitsSize);
    StreamWriteBuffer(AStream, FFrameStates.data(), Int64(FFrameStates.size()));
    Byte offsets[16];
    PutRect(offsets, FContentOffsets);
    StreamWriteBuffer(AStream, offsets, 16);
}

// --- Drawing -------------------------------------------------------------------

void TNUXSkinImage::Draw(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha)
{
    // Nothing is prepared or locked for a picture that would not show.
    const RECT visible = ToRECT(R);
    if (GetEmpty() || IsEmptyRect(R) || !RectVisible(DC, &visible))
        return;
    DrawFrame(DC, R, AFrameIndex, AAlpha);
}

void TNUXSkinImage::DrawFrame(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha)
{
    if (AFrameIndex < 0 || AFrameIndex >= FFrameCount)
        AFrameIndex = 0;
    // Also prepares the pixels, which AlphaBlend needs premultiplied. The index was corrected
    // above because this call raises for a bad one.
    const TNUXSkinImageBitsState state = GetFrameInfo(AFrameIndex);
    if (state == sibsNull)
        return;
    const TRect source = GetFrameRect(AFrameIndex);
    TNUXSkinImageRenderer* renderer = SkinImageRenderer();
    // Takes the renderer's lock, so each way out from here must pass DrawEnd. An opaque frame asks
    // for no blending, which allows a plain copy.
    renderer->DrawBegin(DC, R, AAlpha, FHandle, state != sibsOpaque);
    try {
        // Tile points win over margins. Target and frame are cut by the same rule, so part i of
        // one is painted from part i of the other.
        if (HasTileParts(FTilePoint)) {
            const Integer size = FTilePointMode == tpmHorizontal ? source.Width() : source.Height();
            const TTileParts to = TileParts(R, FTilePoint, FTilePointMode, size);
            const TTileParts from = TileParts(source, FTilePoint, FTilePointMode, size);
            for (size_t i = 0; i < to.size(); ++i)
                renderer->Draw(to[i], from[i], FStretchMode);
        } else if (FMargins == TRect{} || (R.Width() == source.Width() && R.Height() == source.Height()))
            renderer->Draw(R, source, FStretchMode);
        else {
            TNUXMarginZones to, from;
            SplitRectIntoMarginZones(R, FMargins, source, to, FStretchMode);
            // The frame is split against itself, which gives the source zone for each target zone.
            SplitRectIntoMarginZones(source, FMargins, source, from, FStretchMode);
            for (size_t i = 0; i < to.size(); ++i)
                renderer->Draw(to[i], from[i], FStretchMode);
        }
    } catch (...) {
        renderer->DrawEnd();
        throw;
    }
    renderer->DrawEnd();
}

void TNUXSkinImage::DrawClipped(HDC DC, const TRect& AClip, const TRect& R, Integer AFrameIndex, Byte AAlpha)
{
    // The clip is narrowed within whatever the caller had set, and restoring this saved state
    // brings the caller's clip back even when drawing fails.
    const int saved = SaveDC(DC);
    try {
        IntersectClipRect(DC, AClip.Left, AClip.Top, AClip.Right, AClip.Bottom);
        Draw(DC, R, AFrameIndex, AAlpha);
    } catch (...) {
        RestoreDC(DC, saved);
        throw;
    }
    RestoreDC(DC, saved);
}

void TNUXSkinImage::DrawFrameTransition(HDC DC, const TRect& R, Integer AFrameFrom, Integer AFrameTo,
                                        Byte AProgress)
{
    if (IsEmptyRect(R))
        return;
    TNUXAlphaLayer from(R), to(R);
    // Both layers are reset first, since Draw leaves a layer untouched for a null frame and blends
    // onto it otherwise.
    from.Reset();
    to.Reset();
    const TRect layerRect = from.GetClientRect();
    Draw(from.Handle(), layerRect, AFrameFrom, 255);
    Draw(to.Handle(), layerRect, AFrameTo, 255);
    Byte* first = reinterpret_cast<Byte*>(from.Bits());
    const Byte* second = reinterpret_cast<const Byte*>(to.Bits());
    const size_t bytes = size_t(from.PixelCount()) * 4;
    // The mixing formula divides by 256, so at full progress 255 would end as 254; the copy shows
    // the last frame exactly.
    if (AProgress == 255)
        std::memcpy(first, second, bytes);
    else
        for (size_t i = 0; i < bytes; ++i)
            first[i] = Byte((first[i] * (255 - AProgress) + AProgress * second[i]) >> 8);
    // The mix was written into the first layer, so that one alone goes to the target.
    from.DrawAlphaBlend(DC, R, 255);
}

// --- Hit test ------------------------------------------------------------------

bool TNUXSkinImage::MapToMaskFrame(const TRect& R, const TRect& AFrame, Integer& X, Integer& Y) const
{
    // A point in no drawn part, outside R among them, hits nothing: left
    // as it is, it would be read as a point of the frame.
    auto mapFirstContaining = [&](const auto& to, const auto& from) {
        // The first part holding the point wins, and the point is scaled into its source part.
        // With a target part from 10 to 110 and a source part from 5 to 25, X 60 becomes 5 + 50 *
        // 20 / 100 = 15.
        for (size_t i = 0; i < to.size(); ++i)
            if (PtInRect(to[i], TPoint{X, Y})) {
                X = from[i].Left + MulDiv(X - to[i].Left, from[i].Width(), to[i].Width());
                Y = from[i].Top + MulDiv(Y - to[i].Top, from[i].Height(), to[i].Height());
                return true;
            }
        return false;
    };
    bool mapped;
    // Has to choose between tiles, margins and the whole picture as DrawFrame does, or points
    // would be tested against other pixels than those shown.
    if (HasTileParts(FTilePoint)) {
        const Integer size = FTilePointMode == tpmHorizontal ? AFrame.Width() : AFrame.Height();
        mapped = mapFirstContaining(TileParts(R, FTilePoint, FTilePointMode, size),
                                    TileParts(AFrame, FTilePoint, FTilePointMode, size));
    } else if (FMargins == TRect{})
        mapped = mapFirstContaining(std::array<TRect, 1>{R}, std::array<TRect, 1>{AFrame});
    else {
        TNUXMarginZones to, from;
        SplitRectIntoMarginZones(R, FMargins, AFrame, to, FStretchMode);
        SplitRectIntoMarginZones(AFrame, FMargins, AFrame, from, FStretchMode);
        mapped = mapFirstContaining(to, from);
    }
    // MulDiv rounds to the nearest, so a point near the far edge can land just past the frame.
    // This keeps it from reading the next frame.
    return mapped && PtInRect(AFrame, TPoint{X, Y});
}

bool TNUXSkinImage::HitTest(const TRect& R, Integer X, Integer Y)
{
    // The two fixed modes answer without looking at R or the picture.
    if (FHitTestMaskMode == htmOpaque)
        return true;
    if (FHitTestMaskMode == htmTransparent)
        return false;
    if (GetEmpty())
        return true;
    const TRect frame = GetFrameRect(FHitTestMaskFrameIndex);
    TRGBQuad pixel;
    // MapToMaskFrame rewrites X and Y from target to image coordinates, so it must run before
    // GetPixel. Alpha 128 and above counts as a hit, 127 does not.
    return !IsEmptyRect(R) && MapToMaskFrame(R, frame, X, Y) && GetPixel(X, Y, pixel) && pixel.rgbReserved >= 128;
}

// --- Renderer ------------------------------------------------------------------

TNUXSkinImageRenderer::~TNUXSkinImageRenderer()
{
    if (FMemDC)
        DeleteDC(FMemDC);
}

void TNUXSkinImageRenderer::DrawBegin(HDC DC, const TRect& R, Byte AAlpha, HBITMAP ABitmap, bool ABlend)
{
    // Held until DrawEnd, because the fields set here and the memory DC are shared by all images.
    FLock.Enter();
    FDC = DC;
    FRect = R;
    FAlpha = AAlpha;
    if (FBitsChanged) {
        // GDI may still have batched calls waiting, and they have to be finished once pixels were
        // changed directly.
        FBitsChanged = false;
        GdiFlush();
    }
    // Made at the first drawing and reused until the renderer is freed.
    if (!FMemDC)
        FMemDC = CreateCompatibleDC(0);
    FPreviousBitmap = SelectObject(FMemDC, ABitmap);
    // A plain copy is right just for an opaque frame at full strength; an opaque frame at alpha
    // 200 still has to be blended.
    FOpaque = !ABlend && AAlpha == 255;
}

void TNUXSkinImageRenderer::Draw(const TRect& ADest, const TRect& ASource, TNUXSkinImageStretch AMode)
{
    // Beyond saving work this protects the tile loops, which would never advance with a source
    // side of 0.
    if (IsEmptyRect(ADest) || IsEmptyRect(ASource))
        return;
    const Integer sw = ASource.Width(), sh = ASource.Height();
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = FAlpha;
    blend.AlphaFormat = AC_SRC_ALPHA;
    auto copy = [&](Integer x, Integer y, Integer w, Integer h) {
        if (FOpaque)
            StretchBlt(FDC, x, y, w, h, FMemDC, ASource.Left, ASource.Top, sw, sh, SRCCOPY);
        else
            AlphaBlend(FDC, x, y, w, h, FMemDC, ASource.Left, ASource.Top, sw, sh, blend);
    };
    if (AMode != mbsTile) {
        copy(ADest.Left, ADest.Top, ADest.Width(), ADest.Height());
        return;
    }
    // Whole tiles from the source's corner, clipped at the destination's edges.
    const int saved = SaveDC(FDC);
    IntersectClipRect(FDC, ADest.Left, ADest.Top, ADest.Right, ADest.Bottom);
    // With a target from 0 to 25 and tiles of 10, copies start at 0, 10 and 20, and the clip cuts
    // the last one at 25.
    for (Integer y = ADest.Top; y < ADest.Bottom; y += sh)
        for (Integer x = ADest.Left; x < ADest.Right; x += sw)
            copy(x, y, sw, sh);
    RestoreDC(FDC, saved);
}

void TNUXSkinImageRenderer::DrawEnd()
{
    // The image's bitmap must leave the DC, since GDI does not delete a bitmap that is still
    // selected and FreeBits would then leak it.
    SelectObject(FMemDC, FPreviousBitmap);
    FPreviousBitmap = 0;
    FDC = 0;
    // Released last, after the shared fields are cleared for the next drawing.
    FLock.Leave();
}

} // namespace v3
