// The stream format of skin images, the older formats read, and image files.
#include <algorithm>
#include <cstring>

#include "Common/Common.Formats.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/gfx/Codecs.h"

namespace {

// Each chunk starts with its identifier and a 4-byte data size, which lets ReadChunks step over
// those it does not know.
constexpr Cardinal ChunkBits = ChunkIdentifier("bits");
constexpr Cardinal ChunkDraw = ChunkIdentifier("draw");
constexpr Cardinal ChunkLayout = ChunkIdentifier("layt");
constexpr Cardinal ChunkFrames = ChunkIdentifier("fram");
// The sum of the fields that ReadOlderFormat takes from the block: ten of 1 or 4 bytes up to the
// margins and stretch byte, the tile point, its mode, and the two sides.
constexpr Integer OlderBlockSize = 58;

[[noreturn]] void RaiseReadError()
{
    throw EReadError(SReadError);
}

// Little-endian fields of a block that was read whole.
class TFieldReader {
public:
    // Neither copies the data nor checks its length: the buffer must outlive the reader and hold
    // as many bytes as are taken from it.
    explicit TFieldReader(const Byte* data) : FData(data) {}
    Byte U8() { return FData[FOffset++]; }
    Integer I32()
    {
        // Each byte is widened to unsigned before the shift, so a high top byte cannot overflow a
        // signed int. Bytes 10 27 00 00 (hex) give 10000.
        Cardinal v = Cardinal(FData[FOffset]) | Cardinal(FData[FOffset + 1]) << 8 |
                     Cardinal(FData[FOffset + 2]) << 16 | Cardinal(FData[FOffset + 3]) << 24;
        FOffset += 4;
        return Integer(v);
    }
    // Pixel distances (margins, offsets, tile points) within a picture's
    // largest side, so that the zone arithmetic cannot overflow.
    Integer Distance() { return std::clamp(I32(), -NUXSkinImageMaxSide, NUXSkinImageMaxSide); }
    // Each call moves the offset, so the order of these statements is the order in the stream. It
    // must match TFieldWriter::Rect; the same goes for TilePoint.
    TRect Rect()
    {
        TRect r;
        r.Left = Distance();
        r.Top = Distance();
        r.Right = Distance();
        r.Bottom = Distance();
        return r;
    }
    TNUXSkinImageTilePoint TilePoint()
    {
        TNUXSkinImageTilePoint p;
        p.Part1TileStart = Distance();
        p.Part1TileWidth = Distance();
        p.Part2TileStart = Distance();
        p.Part2TileWidth = Distance();
        return p;
    }
    // An enumeration byte; values past the last one read as the first.
    template <class E>
    E Enum(Byte last)
    {
        Byte v = U8();
        return E(v <= last ? v : 0);
    }

private:
    const Byte* FData;
    size_t FOffset = 0;
};

// The counterpart of TFieldReader. Fields gather in memory and reach the stream in one write, so a
// change to a chunk's fields here needs the same change in ReadChunk.
class TFieldWriter {
public:
    void U8(Byte v) { FData.push_back(char(v)); }
    void I32(Integer v)
    {
        Cardinal u = Cardinal(v);
        // The lowest byte goes first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i)
            FData.push_back(char(Byte(u >> (8 * i))));
    }
    void Rect(const TRect& r)
    {
        I32(r.Left);
        I32(r.Top);
        I32(r.Right);
        I32(r.Bottom);
    }
    void TilePoint(const TNUXSkinImageTilePoint& p)
    {
        I32(p.Part1TileStart);
        I32(p.Part1TileWidth);
        I32(p.Part2TileStart);
        I32(p.Part2TileWidth);
    }
    void WriteTo(TStream* stream) const { StreamWriteBuffer(stream, FData.data(), Int64(FData.size())); }

private:
    std::string FData;
};

Int64 BytesLeft(TStream* stream)
{
    // The position may lie beyond the end; that counts as nothing left.
    return std::max<Int64>(stream->Size() - stream->Position(), 0);
}

// Reads a fixed block of a chunk; a chunk that is too small is as short as a
// stream that ends early.
void ReadChunkBlock(TStream* stream, Integer chunkSize, Byte* buffer, Integer count)
{
    if (chunkSize < count)
        RaiseReadError();
    StreamReadBuffer(stream, buffer, count);
}

// Sides of a picture from outside data: non-negative, capped, and with a pixel
// block that the data can hold.
Int64 CheckedPixelBytes(Integer width, Integer height)
{
    // The product is taken in 64 bits, so large sides cannot wrap around and slip under the pixel
    // limit. A side of 0 is accepted and gives 0 bytes.
    if (width < 0 || height < 0 || width > NUXSkinImageMaxSide || height > NUXSkinImageMaxSide ||
        Int64(width) * height > NUXSkinImageMaxPixels)
        RaiseReadError();
    return Int64(width) * height * 4;
}

// A stream may return less than was asked for without being at its end, so reading goes on until
// the count is reached or a read yields nothing. A short total is returned, not raised, and the
// caller decides what it means.
Int64 ReadAtMost(TStream* stream, void* buffer, Int64 count)
{
    Int64 total = 0;
    while (total < count) {
        Int64 n = stream->Read(static_cast<Byte*>(buffer) + total, count - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

const char16_t* MimeTypeOf(TNUXImageFormat format)
{
    switch (format) {
    case ifBMP:
        return u"image/bmp";
    case ifGIF:
        return u"image/gif";
    case ifJPEG:
        return u"image/jpeg";
    case ifPNG:
        return u"image/png";
    default:
        return u"";
    }
}

} // namespace

// --- Writing -----------------------------------------------------------------------

void TNUXSkinImage::SaveToStream(TStream* stream)
{
    // Called for its effect, before anything is written: alpha is detected on first use, and the
    // flag goes into the first chunk.
    HasAlpha();
    CheckFramesInfo();
    StreamWriteBuffer(stream, SkinImageSignatureNUXIMG32, 8);
    const Cardinal version = 1;
    StreamWriteBuffer(stream, &version, 4);
    // The number of chunks is known only after they are written, so a 0 holds its place and is
    // overwritten later. This needs a stream that can seek.
    const Int64 countPosition = stream->Position();
    Cardinal zero = 0;
    StreamWriteBuffer(stream, &zero, 4);
    Integer count = 0;
    WriteChunks(stream, count);
    const Int64 end = stream->Position();
    stream->SetPosition(countPosition);
    StreamWriteBuffer(stream, &count, 4);
    // Back to the end of the image, so that a caller can write more data after it.
    stream->SetPosition(end);
}

// The order matters to the reader: the frames chunk is read with the frame count that the layout
// chunk has set, so the layout must come first.
void TNUXSkinImage::WriteChunks(TStream* stream, Integer& count)
{
    Int64 position;
    StreamBeginWriteChunk(stream, ChunkBits, position);
    {
        TFieldWriter w;
        // Bit 1 stands for alpha and bit 2 for premultiplied pixels, so 3 means both. The pixels
        // are written in their present state without conversion. A 16 x 16 picture gives 12 + 1024
        // = 1036 bytes.
        w.I32(Integer((HasAlpha() ? 1 : 0) | (FBitsState == ibsPremultiplied ? 2 : 0)));
        w.I32(FWidth);
        w.I32(FHeight);
        w.WriteTo(stream);
        StreamWriteBuffer(stream, FBits, Int64(FBitsCount) * 4);
    }
    StreamEndWriteChunk(stream, position);
    ++count;

    StreamBeginWriteChunk(stream, ChunkDraw, position);
    {
        TFieldWriter w;
        // Coloration is bit 1, margins bit 2 and tile point bit 4; with neither of the last two
        // set, the mode reads back as ismDefault. With the stretch byte the chunk has 5 bytes.
        w.I32(Integer((FAllowColoration ? 1 : 0) | (FSizingMode == ismMargins ? 2 : 0) |
                      (FSizingMode == ismTilePoint ? 4 : 0)));
        w.U8(FStretchMode);
        w.WriteTo(stream);
    }
    StreamEndWriteChunk(stream, position);
    ++count;

    StreamBeginWriteChunk(stream, ChunkLayout, position);
    {
        // 1 + 4 + 16 + 16 + 1 + 16 = 54 bytes, the exact size ReadChunk asks for.
        TFieldWriter w;
        w.U8(FLayout);
        w.I32(FFramesCount);
        w.Rect(FMargins);
        w.Rect(FContentOffsets);
        w.U8(FTilePointMode);
        w.TilePoint(FTilePoint);
        w.WriteTo(stream);
    }
    StreamEndWriteChunk(stream, position);
    ++count;

    StreamBeginWriteChunk(stream, ChunkFrames, position);
    {
        TFieldWriter w;
        w.U8(FHitTestMask);
        w.I32(FHitTestMaskFrameIndex);
        // One byte for each frame follows the 5 fixed bytes, so 4 frames make a chunk of 9 bytes.
        for (Integer i = 0; i < FFramesCount; ++i)
            w.U8(FrameInfo(i));
        w.WriteTo(stream);
    }
    StreamEndWriteChunk(stream, position);
    ++count;
}

void TNUXSkinImage::SaveToFile(const UnicodeString& fileName)
{
    TNUXFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

// --- Reading -----------------------------------------------------------------------

void TNUXSkinImage::LoadFromStream(TStream* stream)
{
    BeginUpdate();
    try {
        Clear();
        Byte header[12];
        // 8 bytes of signature and 4 of version. A stream with fewer than 12 bytes leaves the
        // image cleared and raises nothing.
        if (ReadAtMost(stream, header, 12) == 12) {
            const Cardinal version = TFieldReader(header + 8).I32();
            if (version == 1 && std::memcmp(header, SkinImageSignatureNUXIMG32, 8) == 0)
                ReadChunks(stream);
            else if (version == 1 && std::memcmp(header, SkinImageSignatureZADEZA32, 8) == 0)
                ReadOlderFormat(stream, true, false);
            else if (version == 1 && std::memcmp(header, SkinImageSignatureDrelvImg, 8) == 0)
                ReadOlderFormat(stream, false, true);
            else {
                // Without a known signature and version 1 the data is taken for an image file,
                // whose decoder has to see it from its first byte.
                StreamSkip(stream, -12);
                LoadFromImageStream(stream);
            }
        }
    } catch (...) {
        // EndUpdate has to match BeginUpdate on the failing path too, or the image would stay in
        // its updating state.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSkinImage::LoadFromResource(HINSTANCE instance, const UnicodeString& name, const UnicodeString& resRoot)
{
    TResourceStream stream(instance, name, resRoot);
    LoadFromStream(&stream);
}

void TNUXSkinImage::ReadChunks(TStream* stream)
{
    Integer count;
    StreamReadBuffer(stream, &count, 4);
    for (Integer i = 0; i < count; ++i) {
        Cardinal header[2];
        StreamReadBuffer(stream, header, 8);
        const Integer size = Integer(header[1]);
        // A size with the top bit set reads as negative, for example FFFFFFFF (hex) as -1. Reading
        // stops there without an error and keeps the chunks already loaded.
        if (size < 0)
            return;
        const Int64 dataPosition = stream->Position();
        try {
            ReadChunk(stream, header[0], size);
        } catch (...) {
            // A failed chunk also leaves the stream at the chunk's end before the exception goes
            // on.
            stream->SetPosition(dataPosition + size);
            throw;
        }
        // The next position comes from the stored size, not from what was consumed, so unknown
        // chunks and extra bytes at the end of a known one are passed over.
        stream->SetPosition(dataPosition + size);
    }
}

void TNUXSkinImage::ReadChunk(TStream* stream, Cardinal identifier, Integer size)
{
    // Sized for the largest fixed block, that of the layout chunk; a longer block needs a larger
    // buffer.
    Byte block[54];
    switch (identifier) {
    case ChunkBits: {
        ReadChunkBlock(stream, size, block, 12);
        TFieldReader r(block);
        const Cardinal flags = Cardinal(r.I32());
        const Integer width = r.I32(), height = r.I32();
        const Int64 bytes = CheckedPixelBytes(width, height);
        // Tested before SetSize, so the sides alone cannot cause a large allocation: the pixels
        // must fit both the chunk, less its 12 fixed bytes, and the rest of the stream.
        if (bytes > Int64(size) - 12 || bytes > BytesLeft(stream))
            RaiseReadError();
        SetSize(width, height);
        // A layout read before these bits may count more frames than the new
        // sides hold.
        SetFrameCount(FFramesCount);
        StreamReadBuffer(stream, FBits, bytes);
        FBitsState = flags & 2 ? ibsPremultiplied : ibsUnpremultiplied;
        FHasAlpha = flags & 1 ? nuxTrue : nuxFalse;
        break;
    }
    case ChunkDraw: {
        ReadChunkBlock(stream, size, block, 5);
        TFieldReader r(block);
        const Cardinal flags = Cardinal(r.I32());
        SetAllowColoration(flags & 1);
        SetStretchMode(r.Enum<TNUXStretchMode>(isCenter));
        // If both bits are set, margins win over the tile point.
        SetSizingMode(flags & 2 ? ismMargins : flags & 4 ? ismTilePoint : ismDefault);
        break;
    }
    case ChunkLayout: {
        ReadChunkBlock(stream, size, block, 54);
        TFieldReader r(block);
        SetLayout(r.Enum<TNUXSkinImageLayout>(ilVertical));
        SetFrameCount(r.I32());
        SetMargins(r.Rect());
        SetContentOffsets(r.Rect());
        SetTilePointMode(r.Enum<TNUXSkinImageTilePointMode>(tpmVertical));
        SetTilePoint(r.TilePoint());
        break;
    }
    case ChunkFrames: {
        ReadChunkBlock(stream, size, block, 5);
        TFieldReader r(block);
        SetHitTestMask(r.Enum<TNUXSkinImageHitTestMode>(ihtmTransparent));
        SetHitTestMaskFrameIndex(r.I32());
        // Keeps the frame bytes within this chunk: with 4 frames a size below 9 is an error, where
        // reading on would take bytes of the next chunk.
        if (Int64(size) - 5 < FFramesCount)
            RaiseReadError();
        ReadFramesInfo(stream);
        break;
    }
    default:
        break;
    }
}

void TNUXSkinImage::ReadFramesInfo(TStream* stream)
{
    // FFramesCount must be set before this call, as it decides how many bytes are taken. They go
    // into a local buffer first, so a failed read leaves the present frame data as it was.
    std::vector<Byte> classes(static_cast<size_t>(FFramesCount));
    StreamReadBuffer(stream, classes.data(), FFramesCount);
    FFramesInfo.resize(classes.size());
    for (size_t i = 0; i < classes.size(); ++i)
        FFramesInfo[i] = TNUXSkinImageTransparency(classes[i] <= ibtSemiTransparent ? classes[i] : 0);
    FFramesInfoIsValid = true;
}

void TNUXSkinImage::ReadOlderFormat(TStream* stream, bool withFrameBytes, bool oldStretchByte)
{
    // The layout is the fixed block, the pixels, one byte per frame if withFrameBytes, then
    // content offsets that may be absent.
    Byte block[OlderBlockSize];
    StreamReadBuffer(stream, block, OlderBlockSize);
    TFieldReader r(block);
    const Integer blockSize = r.I32();
    const bool premultiplied = r.U8() != 0;
    const bool hasAlpha = r.U8() != 0;
    const Integer frames = r.I32();
    const auto hitTestMode = r.Enum<TNUXSkinImageHitTestMode>(ihtmTransparent);
    const Integer hitTestFrame = r.I32();
    const auto layout = r.Enum<TNUXSkinImageLayout>(ilVertical);
    const TRect margins = r.Rect();
    Byte stretch = r.U8();
    if (oldStretchByte)
        stretch = stretch >= 2 ? Byte(stretch - 1) : 0;
    const TNUXStretchMode stretchMode = TNUXStretchMode(stretch <= isCenter ? stretch : 0);
    const TNUXSkinImageTilePoint tilePoint = r.TilePoint();
    const auto tilePointMode = r.Enum<TNUXSkinImageTilePointMode>(tpmVertical);
    const Integer width = r.I32(), height = r.I32();

    const Int64 pixelBytes = CheckedPixelBytes(width, height);
    SetSize(width, height);
    // With a block size of 0 or less no pixels are read, and the picture keeps what SetSize gave
    // it.
    if (blockSize > 0) {
        if (blockSize > BytesLeft(stream))
            RaiseReadError();
        // A block larger than the picture fills it; the rest is passed over.
        const Int64 taken = std::min<Int64>(blockSize, pixelBytes);
        // A 10 x 10 picture takes 400 bytes: a block of 500 has 100 skipped, and a block of 300
        // sets only the first 300.
        StreamReadBuffer(stream, FBits, taken);
        StreamSkip(stream, blockSize - taken);
    }
    SetLayout(layout);
    // Comes after the size and the layout, and before ReadFramesInfo, which reads as many bytes as
    // there are frames.
    SetFrameCount(frames);
    SetTilePoint(tilePoint);
    SetTilePointMode(tilePointMode);
    SetMargins(margins);
    SetHitTestMaskFrameIndex(hitTestFrame);
    SetHitTestMask(hitTestMode);
    SetStretchMode(stretchMode);
    FHasAlpha = hasAlpha ? nuxTrue : nuxFalse;
    FBitsState = premultiplied ? ibsPremultiplied : ibsUnpremultiplied;
    if (withFrameBytes) {
        ReadFramesInfo(stream);
    }
    Byte offsets[16];
    // The offsets may be missing at the end of the stream. Fewer than 16 bytes count as none, and
    // the offsets become 0 without an error.
    SetContentOffsets(ReadAtMost(stream, offsets, 16) == 16 ? TFieldReader(offsets).Rect() : TRect{});
}

// --- Image files -------------------------------------------------------------------

void TNUXSkinImage::LoadFromImageStream(TStream* stream)
{
    // An empty stream is a valid empty image, not an error.
    if (BytesLeft(stream) == 0) {
        Clear();
        return;
    }
    // A single byte is a short read, as for every image file.
    Byte signature[2];
    StreamReadBuffer(stream, signature, 2);
    StreamSkip(stream, -2);
    // Every codec (BMP too) gives straight alpha, detected on first use like
    // any loaded bitmap.
    const TImageData picture = DecodeImage(stream);
    LoadFromBits(picture.Pixels.data(), picture.Width, picture.Height);
}

void TNUXSkinImage::LoadFromImageFile(const UnicodeString& fileName)
{
    // Others may still read the file while it is being decoded, but not write to it.
    TNUXFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromImageStream(&stream);
}

void TNUXSkinImage::LoadFromImageResource(HINSTANCE instance, const UnicodeString& name,
                                          const UnicodeString& resRoot)
{
    // Bitmap resources are stored without the file header that a BMP file starts with, so they go
    // through the bitmap class and not through the image decoder.
    if (resRoot == RT_BITMAP) {
        TNUXBitmap bitmap;
        bitmap.LoadFromResource(instance, name, resRoot);
        LoadFromBitmap(&bitmap);
        return;
    }
    TResourceStream stream(instance, name, resRoot);
    LoadFromImageStream(&stream);
}

void TNUXSkinImage::SaveToBitmap(TBitmap* bitmap)
{
    // Done before the test for empty, so an empty image also empties the target instead of leaving
    // its old picture.
    bitmap->SetSize(FWidth, FHeight);
    if (Empty())
        return;
    // Asks for straight alpha in the image's own pixels, so the call can change the stored state
    // of the image being saved.
    CheckBitsState(ibsUnpremultiplied);
    bitmap->SetAlphaFormat(afIgnored);
    bitmap->SetPixelFormat(pf32bit);
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, FWidth, FHeight);
    SetDIBits(ScreenCanvas()->Handle(), bitmap->Handle(), 0, UINT(FHeight), FBits, &info, DIB_RGB_COLORS);
    ScreenCanvas()->Release();
    // The pixels are copied at 32 bits, matching the header, and the unused alpha byte is dropped
    // only afterwards.
    if (!HasAlpha())
        bitmap->SetPixelFormat(pf24bit);
}

void TNUXSkinImage::SaveToImageStream(TStream* stream, TNUXImageFormat format)
{
    if (Empty())
        return;
    CheckBitsState(ibsUnpremultiplied);
    TImageData picture;
    // Must come before the copy, which writes FBitsCount pixels of 4 bytes into the buffer made
    // here.
    picture.SetSize(FWidth, FHeight);
    std::memcpy(picture.Pixels.data(), FBits, size_t(FBitsCount) * 4);
    picture.HasAlpha = HasAlpha();
    // The buffer has 4 bytes per pixel in both cases; the bit count tells the encoder whether the
    // fourth one matters.
    picture.BitCount = picture.HasAlpha ? 32 : 24;
    EncodeImage(picture, MimeTypeOf(format), stream);
}

void TNUXSkinImage::SaveToImageFile(const UnicodeString& fileName, TNUXImageFormat format)
{
    // The file is created before the image is looked at, so an empty image leaves a file of 0
    // bytes, which LoadFromImageFile reads back as an empty image.
    TFileStream stream(fileName, fmCreate);
    SaveToImageStream(&stream, format);
}
