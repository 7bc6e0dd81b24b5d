/*
 * Makes two resource files in memory, a serialised theme and a menu bitmap, and hands them back as
 * paths and bytes. DrawFaces paints an element's frames and SetLayout says how it stretches;
 * MakeDrelvoThemeData does this for a fixed set of element numbers, then saves the theme to a
 * stream. MakeVistaMenu paints into a plain image and encodes that. Colours are written as
 * 0x00BBGGRR, which Pixel and Argb turn into the two pixel layouts, while Mix blends them for
 * both.
 */
#include "tools/drelvo-theme/DrelvoTheme.h"

#include <functional>

#include "platform/classes/Stream.h"
#include "platform/gfx/Codecs.h"
#include "version2/Toolkit/DrelvoEngine.h"

using namespace v2;

namespace {

// The look of one frame: a vertical gradient inside a one-pixel border
// whose corner pixels are left out.
struct TFace {
    TColor Top, Bottom, Border;
};

// Splits the colour into blue, green, red and alpha, in that order: 0xFEF3E5 gives FE, F3, E5, a
// light blue.
TMyPixel Pixel(TColor AColor, Byte AAlpha = 255)
{
    return {Byte(AColor >> 16), Byte(AColor >> 8), Byte(AColor), AAlpha};
}

// Blends the channels separately so that nothing carries from one into the next. Step 0 gives A
// and step ASteps gives B exactly; ASteps must not be 0. In between the division truncates: from
// 0xFC to 0xDC at step 10 of 19 is 252 - 320 / 19 = 252 - 16 = 236.
TColor Mix(TColor A, TColor B, Integer AStep, Integer ASteps)
{
    const auto channel = [&](Integer shift) {
        const Integer a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
        return (a + (b - a) * AStep / ASteps) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

using TMark = std::function<bool(Integer X, Integer Y)>;

// AFrames faces of AWidth x AHeight side by side; AMark paints a glyph in
// the border colour on top.
void DrawFaces(TDrelvoThemeElement& AElement, Integer AWidth, Integer AHeight, const std::vector<TFace>& AFaces,
               const std::vector<TMark>& AMarks = {})
{
    const Integer frames = Integer(AFaces.size());
    AElement.SetSize(AWidth * frames, AHeight);
    AElement.SetFrameCount(frames);
    for (Integer f = 0; f < frames; ++f) {
        const TFace& face = AFaces[f];
        for (Integer y = 0; y < AHeight; ++y)
            for (Integer x = 0; x < AWidth; ++x) {
                const bool edgeX = x == 0 || x == AWidth - 1, edgeY = y == 0 || y == AHeight - 1;
                // The last row gets exactly the Bottom colour, and max avoids a division by zero
                // for a face one row high. The tests that follow override this pixel in turn:
                // border, clear corner, then mark.
                TMyPixel p = Pixel(Mix(face.Top, face.Bottom, y, std::max(1, AHeight - 1)));
                if (edgeX || edgeY)
                    p = Pixel(face.Border);
                if (edgeX && edgeY)
                    p = {0, 0, 0, 0};
                // AMarks may be shorter than AFaces or hold empty functions. Both mean no mark,
                // and the check is needed because calling an empty std::function throws.
                const TMark* mark = f < Integer(AMarks.size()) ? &AMarks[f] : nullptr;
                if (mark && *mark && (*mark)(x, y))
                    p = Pixel(0x404040);
                // A row runs through the frames side by side: with four faces 21 wide it is 84
                // pixels, so frame 2, x 3, y 1 is pixel 84 + 42 + 3 = 129.
                AElement.Pixels()[y * AWidth * frames + f * AWidth + x] = p;
            }
    }
}

void SetLayout(TDrelvoThemeElement& AElement, Byte AStretchMode, Integer AMargin)
{
    AElement.StretchMode = AStretchMode;
    AElement.Margins = {AMargin, AMargin, AMargin, AMargin};
}

// Normal, hot, pressed, disabled.
const std::vector<TFace> ButtonFaces = {{0xFCFCFC, 0xDCDCDC, 0x707070},
                                        {0xFEF3E5, 0xF4D7AA, 0xB17F3C},
                                        {0xEBD2A8, 0xE3BA6E, 0x8B5C2C},
                                        {0xF4F4F4, 0xF4F4F4, 0xB5B2AD}};

// Repeats the four states, so that frames 0 to 3 can stay bare while 4 to 7 carry a tick or a dot.
std::vector<TFace> Twice(const std::vector<TFace>& AFaces)
{
    std::vector<TFace> faces = AFaces;
    faces.insert(faces.end(), AFaces.begin(), AFaces.end());
    return faces;
}

// In a 13 x 13 frame this runs down from (3, 6) to (5, 8) and then up to (9, 4).
bool Tick(Integer X, Integer Y) { return (X >= 3 && X <= 5 && Y == X + 3) || (X >= 5 && X <= 9 && Y == 13 - X); }
bool Dot(Integer X, Integer Y) { return (X - 6) * (X - 6) + (Y - 6) * (Y - 6) <= 5; }
// Four rows of 7, 5, 3 and 1 pixels, centred on column 8 of a frame 17 wide.
bool DownArrow(Integer X, Integer Y) { return Y >= 8 && Y <= 11 && X >= 5 + (Y - 8) && X <= 11 - (Y - 8); }

std::string MakeDrelvoThemeData()
{
    TDrelvoTheme* theme = New<TDrelvoTheme>(nullptr);
    auto element = [theme](Integer AIndex) -> TDrelvoThemeElement& { return *theme->GetElement(AIndex); };

    DrawFaces(element(0), 21, 20, ButtonFaces);
    SetLayout(element(0), 1, 4);

    const std::vector<TMark> ticks = {nullptr, nullptr, nullptr, nullptr, Tick, Tick, Tick, Tick};
    DrawFaces(element(1), 13, 13, Twice(ButtonFaces), ticks);
    SetLayout(element(1), 0, 0);
    const std::vector<TMark> dots = {nullptr, nullptr, nullptr, nullptr, Dot, Dot, Dot, Dot};
    DrawFaces(element(2), 13, 13, Twice(ButtonFaces), dots);
    SetLayout(element(2), 0, 0);

    DrawFaces(element(3), 17, 20, ButtonFaces, {DownArrow, DownArrow, DownArrow, DownArrow});
    SetLayout(element(3), 1, 3);

    DrawFaces(element(4), 6, 22, {{0xE6C9A9, 0xC59A6C, 0xA0764A}});
    SetLayout(element(4), 1, 0);
    DrawFaces(element(5), 8, 22, {{0xF0DCC6, 0xD4B08A, 0xA0764A}});
    element(5).Margins = {1, 1, 1, 1};
    element(5).StretchMode = 1;

    DrawFaces(element(7), 10, 18, {{0xFFFFFF, 0xFFFFFF, 0xE0E0E0}, {0xFDF4E8, 0xF9E4C6, 0xE3BA6E},
                                   {0xF8E4C8, 0xF0C890, 0xC58A3A}});
    SetLayout(element(7), 1, 2);

    const auto minus = [](Integer X, Integer Y) { return Y == 4 && X >= 2 && X <= 6; };
    const auto plus = [minus](Integer X, Integer Y) { return minus(X, Y) || (X == 4 && Y >= 2 && Y <= 6); };
    // Frame 0 shows the plus and frame 1 the minus.
    DrawFaces(element(8), 9, 9, {{0xFFFFFF, 0xE0E0E0, 0x909090}, {0xFFFFFF, 0xE0E0E0, 0x909090}}, {plus, minus});
    SetLayout(element(8), 0, 0);

    DrawFaces(element(9), 17, 17, Twice(ButtonFaces));
    SetLayout(element(9), 1, 3);
    DrawFaces(element(10), 17, 17, {ButtonFaces[0], ButtonFaces[2]});
    SetLayout(element(10), 1, 3);

    DrawFaces(element(11), 8, 8, {{0xF8F8F8, 0xE4E4E4, 0xBCBCBC}});
    SetLayout(element(11), 1, 2);
    DrawFaces(element(12), 20, 20, ButtonFaces);
    SetLayout(element(12), 1, 3);
    DrawFaces(element(13), 8, 8, {{0xECECEC, 0xECECEC, 0xBCBCBC}, {0xFAFAFA, 0xEAEAEA, 0xA0A0A0}});
    SetLayout(element(13), 1, 2);
    DrawFaces(element(14), 8, 8, {{0xE0DFE3, 0xE0DFE3, 0xBCBCBC}});
    SetLayout(element(14), 1, 1);

    const auto up = [](Integer X, Integer Y) { return Y >= 3 && Y <= 6 && X >= 7 - (Y - 3) && X <= 7 + (Y - 3); };
    const auto down = [](Integer X, Integer Y) { return Y >= 3 && Y <= 6 && X >= 4 + (Y - 3) && X <= 10 - (Y - 3); };
    const TFace header{0xF4F4F4, 0xE4E4E4, 0xE4E4E4}, headerHot{0xFDF4E8, 0xF9E4C6, 0xF9E4C6};
    // Frames 0 and 1 point down, plain and hot; frames 2 and 3 point up.
    DrawFaces(element(15), 15, 10, {header, headerHot, header, headerHot}, {down, down, up, up});
    SetLayout(element(15), 0, 0);

    element(0).TextColors[mbsDisabled] = 0x838383;
    theme->SetColor(tcWindowContentDisabled, TColor(0xF0F0F0));

    // The theme must stay alive until it has been written. The bytes are then copied out with an
    // explicit size, as binary data may contain zeros.
    TMemoryStream stream;
    theme->SaveToStream(&stream);
    Free(theme);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// 0x00BBGGRR as the image's 0xAARRGGBB, opaque.
uint32_t Argb(TColor AColor)
{
    // Red and blue change places and green stays put: 0xFDF6EE becomes 0xFFEEF6FD.
    return 0xFF000000u | uint32_t(AColor & 0xFF) << 16 | uint32_t(AColor & 0xFF00) | uint32_t(AColor >> 16 & 0xFF);
}

// A frame of ABounds in the image: a vertical gradient inside a one-pixel
// border whose corner pixels take the corner colour.
void DrawMenuFrame(TImageData& AImage, const TRect& ABounds, const TFace& AFace, TColor ACorner)
{
    const Integer h = ABounds.Height();
    for (Integer y = ABounds.Top; y < ABounds.Bottom; ++y)
        for (Integer x = ABounds.Left; x < ABounds.Right; ++x) {
            const bool edgeX = x == ABounds.Left || x == ABounds.Right - 1;
            const bool edgeY = y == ABounds.Top || y == ABounds.Bottom - 1;
            TColor c = Mix(AFace.Top, AFace.Bottom, y - ABounds.Top, std::max(1, h - 1));
            if (edgeX || edgeY)
                c = AFace.Border;
            if (edgeX && edgeY)
                c = ACorner;
            AImage.Row(y)[x] = Argb(c);
        }
}

// Right and Bottom are exclusive, so {18, 0, 19, 20} is a single column.
void FillMenuRect(TImageData& AImage, const TRect& ABounds, TColor AColor)
{
    for (Integer y = ABounds.Top; y < ABounds.Bottom; ++y)
        for (Integer x = ABounds.Left; x < ABounds.Right; ++x)
            AImage.Row(y)[x] = Argb(AColor);
}

std::string MakeVistaMenu()
{
    constexpr TColor gutter = 0xF1F1F1, body = 0xFFFFFF, gutterLine = 0xE2E3E3;
    TImageData image;
    image.Width = 80;
    image.Height = 45;
    image.BitCount = 24;
    image.Pixels.assign(80 * 45, 0);
    // Rows 20 to 39 are left to the two DrawMenuFrame calls below. The gutter line has to follow
    // the gutter, which would otherwise paint over column 18.
    for (const TRect& band : {TRect{0, 0, 80, 20}, TRect{0, 40, 80, 45}}) {
        FillMenuRect(image, {0, band.Top, 20, band.Bottom}, gutter);
        FillMenuRect(image, {18, band.Top, 19, band.Bottom}, gutterLine);
        FillMenuRect(image, {20, band.Top, 80, band.Bottom}, body);
    }
    // The separator's line across the body, in the middle of its band.
    FillMenuRect(image, {22, 42, 78, 43}, gutterLine);
    // Selected: one rounded highlight across gutter and body.
    const TFace selected{0xFDF6EE, 0xF8E4CF, 0xE8C49A};
    // Splitting at column 20 gives the gutter picture and the body picture a complete border each.
    DrawMenuFrame(image, {0, 20, 20, 40}, selected, body);
    DrawMenuFrame(image, {20, 20, 80, 40}, selected, body);
    TMemoryStream stream;
    EncodeImage(image, u"image/bmp", &stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

} // namespace

std::vector<TDrelvoThemeFile> DrelvoThemeFiles()
{
    return {{u"data/DRELVO.bin", MakeDrelvoThemeData()}, {u"bitmap/DRELVO_VISTA_MENU.bmp", MakeVistaMenu()}};
}
