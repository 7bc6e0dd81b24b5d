// The built-in pictures of the INI skin converters: the floating arrows in
// the oldest skin image stream, the rating stars, the tray icons and the
// drop wheel with its background.
#include <cmath>
#include <cstring>

#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/gfx/Codecs.h"
#include "tools/converter-defaults/ConverterDefaults.h"

namespace {

// Straight BGRA as the codecs keep it.
constexpr uint32_t Clear = 0;
constexpr uint32_t Ink = 0xFFE8ECF0;
constexpr uint32_t Dark = 0xFF24272A;
constexpr uint32_t Edge = 0xFF101214;
constexpr uint32_t Gold = 0xFFF0B428;
constexpr uint32_t Grey = 0xFF8C9096;

// The colour lighter by `percent` (100 keeps it), alpha unchanged.
uint32_t IniPictureShade(uint32_t color, Integer percent)
{
    uint32_t result = color & 0xFF000000;
    for (Integer shift : {0, 8, 16})
        result |= uint32_t(std::min<Integer>(255, Integer((color >> shift) & 0xFF) * percent / 100)) << shift;
    return result;
}

std::string IniPictureBytes(const TImageData& image, std::u16string_view mimeType)
{
    TMemoryStream stream;
    EncodeImage(image, mimeType, &stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

TImageData IniPicture(Integer width, Integer height, bool alpha = true)
{
    TImageData image;
    image.SetSize(width, height);
    image.HasAlpha = alpha;
    std::fill(image.Pixels.begin(), image.Pixels.end(), Clear);
    return image;
}

// A chevron of two strokes pointing right (or down) across the square.
TImageData FloatArrowPicture(bool down)
{
    constexpr Integer Side = 8;
    TImageData image = IniPicture(Side, Side);
    for (Integer along = 0; along < Side; ++along)
        for (Integer start : {1, 4}) {
            const Integer across = start + (along < Side / 2 ? along : Side - 1 - along) / 2;
            if (across < Side)
                image.Row(down ? across : along)[down ? along : across] = Ink;
        }
    return image;
}

// The skin image stream "DrelvImg": one vertical frame, stretched, opaque hit test.
std::string OldestSkinImageStream(const TImageData& image)
{
    std::string out;
    auto u8 = [&](Byte v) { out.push_back(char(v)); };
    auto i32 = [&](Integer v) {
        for (int i = 0; i < 4; ++i)
            u8(Byte(Cardinal(v) >> (8 * i)));
    };
    out.append("DrelvImg", 8);
    i32(1);
    const Integer pixelBytes = image.Width * image.Height * 4;
    i32(pixelBytes);
    u8(0); // straight alpha
    u8(1); // has alpha
    i32(1); // frames
    u8(0); // hit test: opaque
    i32(0); // mask frame
    u8(1); // vertical
    for (int i = 0; i < 4; ++i)
        i32(0); // margins
    u8(0); // stretch
    for (int i = 0; i < 4; ++i)
        i32(0); // tile point
    u8(0); // tile point mode
    i32(image.Width);
    i32(image.Height);
    out.append(reinterpret_cast<const char*>(image.Pixels.data()), size_t(pixelBytes));
    return out;
}

// Whether (x, y) lies in a five-pointed star filling a square of that side.
bool InIniStar(double x, double y, Integer side)
{
    const double centre = side / 2.0, outer = side / 2.0 - 0.5, inner = outer * 0.45;
    double vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5, radius = i % 2 ? inner : outer;
        vx[i] = centre + radius * std::cos(angle);
        vy[i] = centre + radius * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i])
            inside = !inside;
    return inside;
}

// Four 16-pixel frames side by side: no mark, grey, gold, light gold.
std::string StarsPicture()
{
    constexpr Integer Side = 16;
    const uint32_t colors[] = {0x50FFFFFF, Grey, Gold, IniPictureShade(Gold, 120)};
    TImageData picture = IniPicture(Side * 4, Side);
    for (Integer frame = 0; frame < 4; ++frame)
        for (Integer y = 0; y < Side; ++y)
            for (Integer x = 0; x < Side; ++x)
                if (InIniStar(x + 0.5, y + 0.5, Side))
                    picture.Row(y)[frame * Side + x] = colors[frame];
    TNUXSkinImage image;
    image.LoadFromBits(picture.Pixels.data(), picture.Width, picture.Height);
    image.SetLayout(ilHorizontal);
    image.SetFrameCount(4);
    TMemoryStream stream;
    image.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Four 16-pixel icons side by side: playing, paused, stopped, idle.
std::string TrayIconsPicture()
{
    constexpr Integer Side = 16;
    TImageData image = IniPicture(Side * 4, Side);
    for (Integer frame = 0; frame < 4; ++frame)
        for (Integer y = 0; y < Side; ++y)
            for (Integer x = 0; x < Side; ++x) {
                const bool border = x == 0 || y == 0 || x == Side - 1 || y == Side - 1;
                bool glyph = false;
                switch (frame) {
                case 0: glyph = x >= 5 && std::abs(y + 0.5 - 8) <= (11.5 - x) * 0.6; break;
                case 1: glyph = y >= 4 && y <= 11 && ((x >= 4 && x <= 6) || (x >= 9 && x <= 11)); break;
                case 2: glyph = y >= 4 && y <= 11 && x >= 4 && x <= 11; break;
                default: glyph = std::abs(2 * x - 15) + std::abs(2 * y - 15) <= 4; break;
                }
                image.Row(y)[frame * Side + x] = border ? Edge : glyph ? Ink : Dark;
            }
    return IniPictureBytes(image, u"image/bmp");
}

// The wheel's geometry: 122 pixels, centred at (61, 61).
constexpr double WheelCentre = 61;

double WheelDistance(Integer x, Integer y)
{
    return std::hypot(x + 0.5 - WheelCentre, y + 0.5 - WheelCentre);
}

std::string DropWheelBackground()
{
    TImageData image = IniPicture(122, 122);
    for (Integer y = 0; y < 122; ++y)
        for (Integer x = 0; x < 122; ++x) {
            const double d = WheelDistance(x, y);
            if (d <= 60)
                image.Row(y)[x] = d > 58 ? Edge : Dark;
        }
    return IniPictureBytes(image, u"image/png");
}

// A strip of the wheel: four frames side by side, each the part of the
// wheel at (left, top) of that size that `covers` admits, lighter frame by frame.
struct TWheelStrip {
    Integer StripLeft, StripTop, Width, Height; // in the picture, the four frames
    Integer WheelX, WheelY;                     // where a frame sits on the wheel
    bool (*Covers)(double dx, double dy);
};

bool InWheelRing(double dx, double dy)
{
    const double d = std::hypot(dx, dy);
    return d >= 32 && d <= 56;
}

const TWheelStrip WheelStrips[] = {
    {0, 0, 300, 30, 21, 6, [](double dx, double dy) { return InWheelRing(dx, dy) && std::abs(dx) < -dy; }},
    {0, 121, 120, 75, 6, 21, [](double dx, double dy) { return InWheelRing(dx, dy) && std::abs(dy) < -dx; }},
    {120, 121, 120, 75, 81, 21, [](double dx, double dy) { return InWheelRing(dx, dy) && std::abs(dy) < dx; }},
    {0, 30, 300, 30, 21, 81, [](double dx, double dy) { return InWheelRing(dx, dy) && std::abs(dx) < dy; }},
    {0, 60, 244, 61, 28, 28, [](double dx, double dy) { return std::hypot(dx, dy) <= 29; }},
};

std::string DropWheelPicture()
{
    TImageData image = IniPicture(300, 196);
    for (const TWheelStrip& strip : WheelStrips) {
        const Integer frameWidth = strip.Width / 4;
        for (Integer frame = 0; frame < 4; ++frame)
            for (Integer y = 0; y < strip.Height; ++y)
                for (Integer x = 0; x < frameWidth; ++x) {
                    const double dx = strip.WheelX + x + 0.5 - WheelCentre, dy = strip.WheelY + y + 0.5 - WheelCentre;
                    if (strip.Covers(dx, dy))
                        image.Row(strip.StripTop + y)[strip.StripLeft + frame * frameWidth + x] =
                            IniPictureShade(0xFF3A78C2, 100 + 20 * frame);
                }
    }
    return IniPictureBytes(image, u"image/png");
}

} // namespace

std::vector<TConverterPicture> BuildIniConverterPictures()
{
    return {
        {u"DEFAULT_FLOATARROW.img", OldestSkinImageStream(FloatArrowPicture(true))},
        {u"DEFAULT_FLOATARROW_VERT.img", OldestSkinImageStream(FloatArrowPicture(false))},
        {u"DEFAULT-STARS.img", StarsPicture()},
        {u"DEFAULT-TRAY-ICONS.bmp", TrayIconsPicture()},
        {u"DEFAULT-DROP-WHEEL.png", DropWheelPicture()},
        {u"DEFAULT-DROP-WHEEL-BK.png", DropWheelBackground()},
    };
}
