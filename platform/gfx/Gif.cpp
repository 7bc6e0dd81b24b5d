// GIF through giflib. Reading gives the first frame on the logical screen:
// pixels the frame does not cover, and its transparent colour, are
// transparent. Writing uses the picture's own colours when there are at most
// 255 (256 without transparency), else a fixed 6 x 7 x 6 palette; pixels with
// alpha below 128 become the transparent colour.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/GdiLimits.h"

using namespace detail;

namespace {

constexpr const char16_t* kGifKind = u"GIF";

// A read cursor over borrowed bytes. Position never passes Data.size(), which keeps the
// subtraction in ReadBytes from wrapping.
struct TReader {
    std::span<const Byte> Data;
    size_t Position = 0;
};

// At the end of the data it returns fewer bytes than asked, which giflib takes as a read error.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* r = static_cast<TReader*>(gif->UserData);
    size_t n = std::min(size_t(std::max(count, 0)), r->Data.size() - r->Position);
    std::memcpy(buffer, r->Data.data() + r->Position, n);
    r->Position += n;
    return int(n);
}

int WriteBytes(GifFileType* gif, const GifByteType* buffer, int count)
{
    static_cast<TBytes*>(gif->UserData)->append(buffer, size_t(count));
    return count;
}

// Closes the giflib handle on every way out, exceptions included. Writing must be set before the
// handle is opened for output, as reading and writing have different close calls.
struct TGifFile {
    GifFileType* File = nullptr;
    bool Writing = false;
    ~TGifFile()
    {
        int error = 0;
        if (File)
            Writing ? EGifCloseFile(File, &error) : DGifCloseFile(File, &error);
    }
    // giflib returns null for a code it does not know, hence the fallback text. The converted
    // string lives until the call ends, so passing its c_str() is valid.
    [[noreturn]] void Fail(int error) const
    {
        const char* message = GifErrorString(error);
        RaiseInvalidGraphic(kGifKind, message ? Utf8ToString(message).c_str() : u"read error");
    }
};

class TGifCodec : public TImageCodec {
public:
    const char16_t* MimeType() const override { return u"image/gif"; }

    bool Matches(std::span<const Byte> data) const override
    {
        return data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
    }

    // Walks the records up to the first image descriptor, noting a transparent index on the way,
    // then turns the frame's indexes into pixels through a colour table.
    TImageData Decode(std::span<const Byte> data) const override
    {
        TReader reader{data};
        TGifFile gif;
        int error = 0;
        gif.File = DGifOpen(&reader, ReadBytes, &error);
        if (!gif.File)
            gif.Fail(error);
        GifFileType* f = gif.File;
        // -1 means none; otherwise an index from 0 to 255.
        int transparent = -1;
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(f, &type) == GIF_ERROR)
                gif.Fail(f->Error);
            if (type == TERMINATE_RECORD_TYPE)
                RaiseInvalidGraphic(kGifKind, u"no image");
            if (type == EXTENSION_RECORD_TYPE) {
                int code;
                GifByteType* ext;
                if (DGifGetExtension(f, &code, &ext) == GIF_ERROR)
                    gif.Fail(f->Error);
                // ext[0] is the length of the block and its data starts at ext[1]: the flags, two
                // bytes of delay, then the transparent index. Bit 0 of the flags says that the
                // index counts.
                if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                    transparent = ext[4];
                // The remaining sub-blocks must be read to the end, or the next record type would
                // be taken from their middle.
                while (ext)
                    if (DGifGetExtensionNext(f, &ext) == GIF_ERROR)
                        gif.Fail(f->Error);
                continue;
            }
            if (type == IMAGE_DESC_RECORD_TYPE)
                break;
        }
        if (DGifGetImageDesc(f) == GIF_ERROR)
            gif.Fail(f->Error);
        const GifImageDesc& frame = f->Image;
        // The frame's own map takes precedence over the one for the whole screen.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : f->SColorMap;
        if (!map)
            RaiseInvalidGraphic(kGifKind, u"no colour map");
        if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
            RaiseInvalidGraphic(kGifKind, u"invalid frame");
        TImageData img;
        img.BitCount = 8;
        // The picture grows when the frame reaches past the screen: a screen 100 wide with a frame
        // 20 wide at 90 gives 110.
        img.SetSize(std::max(f->SWidth, frame.Left + frame.Width), std::max(f->SHeight, frame.Top + frame.Height));
        uint32_t colors[256] = {}; // indexes beyond the map give black
        for (int i = 0; i < 256; ++i)
            colors[i] = 0xFF000000;
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
            const GifColorType& c = map->Colors[i];
            colors[i] = 0xFF000000 | c.Blue | (uint32_t(c.Green) << 8) | (uint32_t(c.Red) << 16);
        }
        // Must come after the map is copied, or the entry would become opaque again. An index
        // beyond the map still fits the table of 256.
        if (transparent >= 0)
            colors[transparent] = 0;
        img.HasAlpha =
            transparent >= 0 || frame.Left > 0 || frame.Top > 0 || frame.Width < img.Width || frame.Height < img.Height;
        std::vector<GifPixelType> line(size_t(frame.Width));
        // Rows arrive in stored order; y says where this one belongs within the frame.
        auto readRow = [&](int y) {
            if (DGifGetLine(f, line.data(), frame.Width) == GIF_ERROR)
                gif.Fail(f->Error);
            uint32_t* out = img.Row(frame.Top + y) + frame.Left;
            for (int x = 0; x < frame.Width; ++x)
                out[x] = colors[line[size_t(x)]];
        };
        if (frame.Interlace) {
            // Interlaced rows come in four passes. For a height of 10 they are 0, 8, then 4, then
            // 2, 6, then 1, 3, 5, 7, 9.
            static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < frame.Height; y += step[pass])
                    readRow(y);
        } else {
            for (int y = 0; y < frame.Height; ++y)
                readRow(y);
        }
        if (!img.HasAlpha)
            for (uint32_t& px : img.Pixels)
                px |= 0xFF000000;
        return img;
    }

    TBytes Encode(const TImageData& img) const override
    {
        // GIF stores its dimensions in 16 bits. The pixel count is checked because the loops below
        // read whole rows.
        if (img.Width <= 0 || img.Height <= 0 || img.Width > 65535 || img.Height > 65535 ||
            img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
            throw EInvalidGraphic(u"Invalid image size");
        // Palette: the picture's own colours when they fit, else 6 x 7 x 6 levels.
        const bool transparency = img.HasAlpha && std::any_of(img.Pixels.begin(), img.Pixels.end(),
                                                              [](uint32_t p) { return (p >> 24) < 128; });
        // The transparent colour needs one of the 256 entries.
        const size_t room = transparency ? 255 : 256;
        std::vector<uint32_t> palette;
        std::unordered_map<uint32_t, Byte> exact;
        bool fixed = false;
        for (uint32_t p : img.Pixels) {
            if (transparency && (p >> 24) < 128)
                continue;
            uint32_t rgb = p & 0xFFFFFF;
            if (exact.count(rgb))
                continue;
            // Tested before adding, so an index fits a Byte. With room 256, the 257th colour
            // switches to the fixed palette.
            if (palette.size() == room) {
                fixed = true;
                break;
            }
            exact.emplace(rgb, Byte(palette.size()));
            palette.push_back(rgb);
        }
        // 252 entries, which leaves room for the transparent one. The nesting, red outermost and
        // blue innermost, must match the index computed in indexOf.
        if (fixed) {
            palette.clear();
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        palette.push_back(uint32_t(b * 51) | (uint32_t(g * 255 / 6) << 8) | (uint32_t(r * 51) << 16));
        }
        // Taken before the entry is appended, so it is that entry's index: 252 with the fixed
        // palette.
        const int transparentIndex = transparency ? int(palette.size()) : -1;
        if (transparency)
            palette.push_back(0);
        auto indexOf = [&](uint32_t p) -> Byte {
            if (transparency && (p >> 24) < 128)
                return Byte(transparentIndex);
            // Without the fixed palette the loop above saw every opaque pixel, so the lookup finds
            // its colour.
            if (!fixed)
                return exact.at(p & 0xFFFFFF);
            // Rounds a channel to the nearest step: 100 in 5 steps is (500 + 127) / 255 = 2, the
            // level 102.
            auto level = [&](int shift, int steps) { return (((p >> shift) & 0xFF) * steps + 127) / 255; };
            // One red step spans 7 x 6 = 42 entries and one green step 6. Orange FF8000 has levels
            // 5, 3 and 0, so its index is 210 + 18 + 0 = 228.
            return Byte(level(16, 5) * 42 + level(8, 6) * 6 + level(0, 5));
        };

        // Colour maps have a power of two entries, at least 2: five colours need 3 bits and leave
        // three entries spare.
        int bits = 1;
        while ((1 << bits) < int(palette.size()))
            ++bits;
        ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
        if (!map)
            throw EOutOfMemory(SOutOfMemory);
        for (size_t i = 0; i < palette.size(); ++i)
            map->Colors[i] = GifColorType{Byte(palette[i] >> 16), Byte(palette[i] >> 8), Byte(palette[i])};
        // Declared before gif so that it outlives it: closing the file in the destructor can still
        // write here.
        TBytes out;
        TGifFile gif;
        gif.Writing = true;
        int error = 0;
        gif.File = EGifOpen(&out, WriteBytes, &error);
        bool ok = gif.File != nullptr;
        if (ok) {
            // Selects version 89a, which the transparency extension needs.
            EGifSetGifVersion(gif.File, true);
            ok = EGifPutScreenDesc(gif.File, img.Width, img.Height, bits, 0, map) != GIF_ERROR;
        }
        // giflib keeps its own copy of the map, so ours is freed here, ahead of the throw below.
        GifFreeMapObject(map);
        if (ok && transparency) {
            // The flag for transparency, a delay of 0 in two bytes, and the index. It applies to
            // the image that follows, so it goes before the descriptor.
            GifByteType control[4] = {1, 0, 0, GifByteType(transparentIndex)};
            ok = EGifPutExtension(gif.File, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
        }
        ok = ok && EGifPutImageDesc(gif.File, 0, 0, img.Width, img.Height, false, nullptr) != GIF_ERROR;
        std::vector<GifPixelType> line(size_t(img.Width));
        for (Integer y = 0; ok && y < img.Height; ++y) {
            const uint32_t* row = img.Row(y);
            for (Integer x = 0; x < img.Width; ++x)
                line[size_t(x)] = indexOf(row[x]);
            ok = EGifPutLine(gif.File, line.data(), img.Width) != GIF_ERROR;
        }
        if (!ok)
            throw EInvalidGraphic(u"GIF encoding failed");
        // Closing writes the end of the file and can fail, so it is done here, where the error can
        // be reported. File is cleared first to keep the destructor from closing it again.
        int closeError = 0;
        GifFileType* file = gif.File;
        gif.File = nullptr;
        if (EGifCloseFile(file, &closeError) == GIF_ERROR)
            throw EInvalidGraphic(u"GIF encoding failed");
        return out;
    }
};

} // namespace

namespace detail {

// Built on the first call; the reference stays valid until the program ends.
const TImageCodec& GifCodec()
{
    static const TGifCodec codec;
    return codec;
}

} // namespace detail
