/*
 * Makes the preview's pictures, recorded visual data and cursor in memory and returns them as
 * pairs of path and bytes, leaving the saving to the caller. The pictures come from one disc
 * painter with different sizes and colours and are then encoded. The visual data comes from a
 * synthesized stereo piece that is fed through the visualizer and copied out record by record.
 * Noise starts from a fixed seed, so the synthesized samples repeat from run to run.
 */
#include "tools/preview-resources/PreviewResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classes/Stream.h"
#include "SkinEngine/Providers/GUV.Visualizer.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

struct TRGB {
    double R, G, B;
};

// Linear blend: T of 0 gives A and 1 gives B. T is not clamped, so callers keep it in that range.
TRGB Mix(const TRGB& A, const TRGB& B, double T) { return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T}; }

// Packs the colour as 0xAARRGGBB with full alpha. A channel of 0.5 is 127.5, rounded to 128 or
// 0x80; the clamp keeps an out-of-range channel from spilling into its neighbour's bits.
uint32_t Opaque(const TRGB& C)
{
    auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return 0xFF000000u | channel(C.R) << 16 | channel(C.G) << 8 | channel(C.B);
}

struct TDiscLook {
    TRGB BackgroundTop, BackgroundBottom, Vinyl, Groove, Label, LabelRing;
};

// A record on a gradient: vinyl with grooves, a label and the spindle hole,
// the edges smoothed over one pixel.
TImageData DrawDisc(int ASize, const TDiscLook& ALook)
{
    TImageData image;
    image.SetSize(ASize, ASize);
    // For a size of 256 the radius is 107.52, the label's about 36.6 and the hole's about 4.3.
    const double centre = ASize / 2.0, radius = ASize * 0.42, label = radius * 0.34, hole = radius * 0.04;
    for (int y = 0; y < ASize; ++y) {
        uint32_t* row = image.Row(y);
        for (int x = 0; x < ASize; ++x) {
            // Runs along the diagonal from 0 at the top left pixel to 1 at the bottom right: (255
            // + 255) / (2 * 255) for 256. The size has to be above 1, or this divides by zero.
            const double t = (x + y) / (2.0 * (ASize - 1));
            const TRGB background = Mix(ALook.BackgroundTop, ALook.BackgroundBottom, t);
            // Half a pixel is added to measure from the pixel's centre, which keeps the disc
            // symmetric.
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre, d = std::sqrt(dx * dx + dy * dy);
            TRGB disc;
            if (d < label)
                disc = d > label * 0.86 ? ALook.LabelRing : Mix(ALook.Label, ALook.LabelRing, d / label * 0.3);
            else {
                // Grooves: a faint ring every few pixels, lit from the top left.
                const double groove = 0.5 + 0.5 * std::cos(d * 2 * Pi / std::max(2.0, ASize / 64.0));
                // The cosine of the angle to the top left direction, moved to 0..1: 1 at the top
                // left, 0 at the bottom right. The distance d cannot be 0 here, because the label
                // branch takes the centre.
                const double light = 0.5 + 0.5 * (-(dx + dy) / (d * 1.4142));
                disc = Mix(ALook.Vinyl, ALook.Groove, 0.35 * groove + 0.25 * light);
            }
            // The share of the pixel the record covers. The first factor falls from 1 to 0 between
            // radius - 0.5 and radius + 0.5, the second does the reverse at the hole, so the
            // background shows through there.
            const double inDisc = std::clamp(radius - d + 0.5, 0.0, 1.0) * std::clamp(d - hole + 0.5, 0.0, 1.0);
            row[x] = Opaque(Mix(background, disc, inDisc));
        }
    }
    return image;
}

// --- The synthesized piece -----------------------------------------------------------

constexpr int SampleRate = 44100;
// Samples from one visual record to the next; chords and beats are whole multiples of it.
constexpr int Hop = 1024;

// Deterministic noise in -1..1.
class TNoise {
public:
    double Next()
    {
        // The unsigned arithmetic wraps at 32 bits by design. The upper 24 bits divided by 2^23
        // give 0 to just under 2, then 1 is taken off.
        FState = FState * 1664525u + 1013904223u;
        return double(FState >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t FState = 12345;
};

// Note 69 is 440 Hz and twelve notes double the frequency, so note 60 is about 261.6 Hz.
double NoteFrequency(int AMidi) { return 440.0 * std::pow(2.0, (AMidi - 69) / 12.0); }

// C, G, A minor, F: root, third and fifth as MIDI notes.
constexpr int Chords[4][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};

// Fills AStereo with interleaved left and right samples, two for each frame.
void Synthesize(int AFrames, std::vector<Single>& AStereo)
{
    AStereo.assign(size_t(AFrames) * 2, 0);
    TNoise noise;
    // A chord lasts 32768 samples, about 0.74 s, and a beat 8192, so four beats go to a chord. The
    // four chords take 128 hops, as many as the default record count.
    const int chordLength = 32 * Hop, beat = 16 * Hop / 2;
    double previousNoise = 0;
    for (int i = 0; i < AFrames; ++i) {
        const double t = double(i) / SampleRate;
        const int chord = (i / chordLength) % 4;
        const double inChord = double(i % chordLength) / SampleRate;
        // Rises over 1/40 s to avoid a click at the chord change, while the second factor sinks
        // from 1 towards 0.6.
        const double envelope = std::min(1.0, inChord * 40) * (0.6 + 0.4 * std::exp(-inChord * 3));
        double left = 0, right = 0;
        for (int n = 0; n < 3; ++n) {
            const double f = NoteFrequency(Chords[chord][n]);
            double note = 0;
            for (int h = 1; h <= 3; ++h)
                note += std::sin(2 * Pi * f * h * t) / h;
            // Spreads the chord: the root is louder on the left, the fifth on the right, and the
            // third equal at 0.75.
            left += note * (1.0 - 0.25 * n) * 0.12;
            right += note * (0.5 + 0.25 * n) * 0.12;
        }
        const double bass = std::sin(2 * Pi * NoteFrequency(Chords[chord][0] - 24) * t) * 0.22;
        left = (left + bass) * envelope;
        right = (right + bass) * envelope;

        // Kick on the beat, snare between, hi-hat on every half beat.
        const double sinceBeat = double(i % beat) / SampleRate;
        const bool kickBeat = (i / beat) % 2 == 0;
        const double white = noise.Next();
        // The difference of neighbouring noise samples weakens the low frequencies, which leaves
        // the hi-hat's hiss.
        const double hiss = white - previousNoise;
        previousNoise = white;
        if (kickBeat) {
            // The phase is the integral of a frequency that falls from 120 Hz to 45 Hz, 45 + 75 *
            // exp(-30t). Multiplying that frequency by the time instead would give a wrong sweep.
            const double phase = 2 * Pi * (45 * sinceBeat + 75 * (1 - std::exp(-sinceBeat * 30)) / 30);
            const double kick = std::sin(phase) * std::exp(-sinceBeat * 12) * 0.5;
            left += kick;
            right += kick;
        } else {
            const double snare = white * std::exp(-sinceBeat * 25) * 0.3;
            left += snare * 0.8;
            right += snare;
        }
        const double sinceHalf = double(i % (beat / 2)) / SampleRate;
        const double hat = hiss * std::exp(-sinceHalf * 90) * 0.08;
        left += hat;
        right += hat * 1.2;

        AStereo[size_t(i) * 2] = Single(std::clamp(left, -1.0, 1.0));
        AStereo[size_t(i) * 2 + 1] = Single(std::clamp(right, -1.0, 1.0));
    }
}

std::string Encoded(const TImageData& AImage, std::u16string_view AMimeType)
{
    TMemoryStream stream;
    EncodeImage(AImage, AMimeType, &stream);
    // The size is passed explicitly because encoded pictures contain zero bytes.
    return {static_cast<const char*>(stream.Memory()), size_t(stream.Size())};
}

} // namespace

TImageData DrawDefaultCoverArt()
{
    return DrawDisc(256, {{0.13, 0.20, 0.42}, {0.42, 0.16, 0.40}, {0.07, 0.07, 0.08}, {0.30, 0.30, 0.34},
                          {0.95, 0.62, 0.20}, {0.80, 0.36, 0.12}});
}

TImageData DrawDefaultAlbumArt()
{
    return DrawDisc(96, {{0.86, 0.86, 0.88}, {0.70, 0.71, 0.74}, {0.16, 0.16, 0.18}, {0.42, 0.42, 0.45},
                         {0.93, 0.93, 0.95}, {0.60, 0.60, 0.64}});
}

std::vector<TORVOVisualData> SynthesizeVisualData(int ACount)
{
    // The first record needs a full window and each further one a hop, so 128 records need the
    // window plus 127 * 1024 samples.
    const int frames = GUVVisualizerWindow + (ACount - 1) * Hop;
    std::vector<Single> stereo;
    Synthesize(frames, stereo);

    TGUVVisualizer visualizer;
    std::vector<TORVOVisualData> records;
    int fed = 0;
    while (int(records.size()) < ACount) {
        Integer count = frames - fed;
        visualizer.Feed(stereo.data() + size_t(fed) * 2, count);
        fed += count;
        TORVOVisualData data{};
        // Takes the records that are ready before more samples are fed, and stops at ACount.
        while (int(records.size()) < ACount && visualizer.Calculate(&data)) {
            data.Reserved = 1;
            records.push_back(data);
        }
        // With nothing left to feed and no record coming, the loop would otherwise run forever.
        if (count == 0 && fed == frames && int(records.size()) < ACount)
            throw Exception(u"The synthesized piece is too short for the visual data");
    }
    return records;
}

std::string MakeInvisibleCursor()
{
    constexpr int Size = 32;
    // A row of 32 one-bit pixels is 4 bytes, already the multiple of four a bitmap needs, so a
    // mask is 128 bytes and the picture 40 + 8 + 256 = 304.
    constexpr int MaskBytes = Size / 8 * Size;
    constexpr int HeaderSize = 40, PaletteSize = 8;
    constexpr int ImageSize = HeaderSize + PaletteSize + 2 * MaskBytes;
    std::string bytes;
    // Writes the lowest byte first, as the format requires: put(304, 4) gives 30 01 00 00.
    auto put = [&bytes](uint32_t AValue, int ASize) {
        for (int i = 0; i < ASize; ++i)
            bytes.push_back(char(AValue >> (8 * i) & 0xFF));
    };
    // The directory: a cursor file of one picture, its hot spot at 0, 0.
    put(0, 2);
    // Type 2 marks a cursor; 1 would be an icon.
    put(2, 2);
    put(1, 2);
    put(Size, 1);
    put(Size, 1);
    put(2, 1);
    put(0, 1);
    put(0, 2);
    put(0, 2);
    put(ImageSize, 4);
    // The picture's offset: a 6-byte header and one 16-byte directory entry come before it.
    put(6 + 16, 4);
    // The picture: a monochrome bitmap of twice the height (XOR, then AND).
    put(HeaderSize, 4);
    put(Size, 4);
    put(2 * Size, 4);
    put(1, 2);
    put(1, 2);
    put(0, 4);
    put(2 * MaskBytes, 4);
    put(0, 4);
    put(0, 4);
    put(2, 4);
    put(0, 4);
    put(0x000000, 4);
    put(0xFFFFFF, 4);
    // XOR bits of 0 with AND bits of 1 keep each screen pixel unchanged.
    bytes.append(MaskBytes, '\0');
    bytes.append(MaskBytes, '\xFF');
    return bytes;
}

std::vector<TPreviewResourceFile> PreviewResourceFiles()
{
    const std::vector<TORVOVisualData> records = SynthesizeVisualData();
    // The records are stored as they lie in memory, so a change to the struct's layout changes the
    // file.
    std::string visual(records.size() * sizeof(TORVOVisualData), '\0');
    std::memcpy(visual.data(), records.data(), visual.size());
    TImageData albumArt = DrawDefaultAlbumArt();
    albumArt.BitCount = 32;
    return {{u"rcdata/DEFAULTCOVERART.png", Encoded(DrawDefaultCoverArt(), u"image/png")},
            {u"bitmap/DEFAULT-ALBUMART.bmp", Encoded(albumArt, u"image/bmp")},
            {u"rcdata/DEFAULTVISUALDATA.bin", visual},
            {u"cursor/NOCURSOR.cur", MakeInvisibleCursor()}};
}

std::vector<TPreviewResourceFile> PreviewV3ResourceFiles()
{
    const std::vector<TORVOVisualData> records = SynthesizeVisualData(PreviewV3VisualFrameCount);
    std::string visual;
    visual.reserve(records.size() * PreviewV3VisualFrameSize);
    // Copies each record without its last Integer, so the flag has to remain the struct's final
    // field.
    for (const TORVOVisualData& record : records)
        visual.append(reinterpret_cast<const char*>(&record), PreviewV3VisualFrameSize);
    return {{u"rcdata/DEFAULTVISUALDATA.bin", visual}};
}
