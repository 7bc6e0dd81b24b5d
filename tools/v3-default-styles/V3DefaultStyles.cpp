/*
 * Draws the editor's default look in code and saves it as one style source. SetValues fills in
 * colours and font styles, while SetTextures gives PaintTexture a strip size, a frame count and a
 * painter for each texture. PaintTexture calls the painter once per frame and loads the finished
 * strip into the style. A painter sees only its canvas and a frame number, from which it works out
 * part and state, so the frame counts in SetTextures and the arithmetic in the painters must
 * change together. The validation icons and the list view arrows bypass the style source and are
 * encoded directly as BMP images.
 */
#include "tools/v3-default-styles/V3DefaultStyles.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Codecs.h"
#include "tools/builtin-styles/BuiltinStyles.Canvas.h"
#include "version3/NUX/NUX.Styles.h"

using namespace v3;

namespace {

// Frame states in frame order.
enum { stNormal, stHover, stPressed, stDisabled, stActive };

using TFramePainter = std::function<void(TTextureCanvas& c, Integer frame)>;

// The modulo lets a caller pass a raw frame number as well as a state: frame 7 gives 7 % 5 = 2,
// the pressed colour.
TAlphaColor ByState(Integer AState, TAlphaColor ANormal, TAlphaColor AHover, TAlphaColor APressed,
                    TAlphaColor ADisabled, TAlphaColor AActive)
{
    const TAlphaColor colors[] = {ANormal, AHover, APressed, ADisabled, AActive};
    return colors[AState % 5];
}

// Moves all four edges inwards, so the width shrinks by twice ADx and the height by twice ADy.
TRectD Inset(const TRectD& R, double ADx, double ADy)
{
    return {R.Left + ADx, R.Top + ADy, R.Right - ADx, R.Bottom - ADy};
}

// Width and Height measure the whole strip, not one frame. The side along the layout must be a
// multiple of Frames: the push button's 315 rows in 15 frames give 21 rows each.
struct TTextureSpec {
    Integer Width, Height, Frames;
    TNUXSkinImageLayout Layout;
    TRect Margins;
    TRect ContentOffsets;
    TNUXSkinImageStretch Stretch;
};

// The frames painted one by one into a strip, as the skin image cuts them.
void PaintTexture(TNUXTexture* ATexture, const TTextureSpec& ASpec, const TFramePainter& APaint)
{
    // Only the side along the strip is divided, and the division drops any remainder, which would
    // leave rows or columns at the end of the strip unpainted.
    const bool vertical = ASpec.Layout == mbslVertical;
    const Integer frameWidth = vertical ? ASpec.Width : ASpec.Width / ASpec.Frames;
    const Integer frameHeight = vertical ? ASpec.Height / ASpec.Frames : ASpec.Height;
    std::vector<RGBQUAD> pixels(size_t(ASpec.Width * ASpec.Height));
    for (Integer frame = 0; frame < ASpec.Frames; ++frame) {
        TTextureCanvas canvas(frameWidth, frameHeight);
        APaint(canvas, frame);
        // The last two arguments place the frame in the strip. With 21-row frames stacked
        // vertically, frame 2 starts at row 42; the full strip width is passed so that rows land
        // at the right distance in the shared buffer.
        canvas.CopyTo(pixels.data(), ASpec.Width, vertical ? 0 : frame * frameWidth, vertical ? frame * frameHeight : 0);
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(ASpec.Width, ASpec.Height);
    BITMAPINFO info{};
    // The negative height declares the rows as running from top to bottom, the order in which the
    // frames were copied. With a positive one the strip would arrive upside down, last frame
    // first.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), ASpec.Width, -ASpec.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBits(0, bitmap.Handle(), 0, UINT(ASpec.Height), pixels.data(), &info, DIB_RGB_COLORS);
    ATexture->LoadFromBitmap(&bitmap, ASpec.Margins, ASpec.Frames, ASpec.Layout, ASpec.Stretch);
    // LoadFromBitmap takes margins, frame count, layout and stretch mode only, so the content
    // offsets and the hit test mode are set on the image it has loaded.
    ATexture->Image()->SetContentOffsets(ASpec.ContentOffsets);
    ATexture->Image()->SetHitTestMaskMode(htmMask);
}

// --- Painters ----------------------------------------------------------------------------------

constexpr TAlphaColor Accent = 0xFF0078D7, AccentDark = 0xFF005499, Frame = 0xFFADADAD, FrameLight = 0xFFBFBFBF;
constexpr TAlphaColor White = 0xFFFFFFFF, Glyph = 0xFF333333, GlyphDisabled = 0xFFA0A0A0;

// Border colours shared by the push button parts; the check box and radio box use a darker normal
// border of their own.
TAlphaColor FrameByState(Integer AState)
{
    return ByState(AState, Frame, Accent, AccentDark, FrameLight, Accent);
}

TAlphaColor FaceByState(Integer AState)
{
    return ByState(AState, 0xFFF0F0F0, 0xFFE5F1FB, 0xFFCCE4F7, 0xFFF4F4F4, 0xFFE5F1FB);
}

// Parts: push button, default button, flat button.
void PaintButton(TTextureCanvas& c, Integer AFrame)
{
    // Fifteen frames are three parts of five states. Frame 7 is part 1, state 2: the default
    // button, pressed.
    const Integer part = AFrame / 5, state = AFrame % 5;
    const TRectD r = c.Bounds();
    // A flat button has no face until it is pointed at, pressed or active, so frames 10 and 13 are
    // left unpainted.
    if (part == 2 && (state == stNormal || state == stDisabled))
        return;
    c.FillRoundRect(r, 3, FaceByState(state));
    // The default button differs from the plain one only in this border, two pixels wide instead
    // of one.
    c.StrokeRoundRect(r, 3, part == 1 ? 2 : 1, FrameByState(state));
}

// Parts: unchecked, checked, grayed.
void PaintCheckBox(TTextureCanvas& c, Integer AFrame)
{
    const Integer part = AFrame / 5, state = AFrame % 5;
    // Each frame is 13 x 13 (195 rows in 15 frames), and the tick's points are fixed for that
    // size. The grayed mark is the frame inset by 3, a square from 3 to 10.
    const TRectD r = c.Bounds();
    c.FillRoundRect(r, 1, state == stDisabled ? 0xFFF4F4F4 : White);
    c.StrokeRoundRect(r, 1, 1, ByState(state, Glyph, Accent, AccentDark, FrameLight, Accent));
    const TAlphaColor mark = state == stDisabled ? GlyphDisabled : Glyph;
    if (part == 1)
        c.Polyline({{3, 6.5}, {5.5, 9}, {10, 4}}, 1.6, mark);
    else if (part == 2)
        c.FillRoundRect(Inset(r, 3, 3), 0, mark);
}

// Parts: unchecked, checked.
void PaintRadioBox(TTextureCanvas& c, Integer AFrame)
{
    const Integer part = AFrame / 5, state = AFrame % 5;
    // The centre and radius fill a 12 x 12 frame exactly (120 rows in 10 frames); another frame
    // size needs other numbers here.
    const TPointD centre{6, 6};
    c.FillCircle(centre, 6, state == stDisabled ? 0xFFF4F4F4 : White);
    c.StrokeCircle(centre, 6, 1, ByState(state, Glyph, Accent, AccentDark, FrameLight, Accent));
    if (part == 1)
        c.FillCircle(centre, 2.5, state == stDisabled ? GlyphDisabled : Glyph);
}

void FlatFace(TTextureCanvas& c, Integer AState)
{
    // Normal and disabled states draw nothing, so in those frames the callers' glyphs stand alone
    // without a face.
    if (AState == stHover || AState == stPressed || AState == stActive) {
        c.FillRoundRect(c.Bounds(), 0, AState == stPressed ? 0xFFCCE4F7 : 0xFFE5F1FB);
        c.StrokeRoundRect(c.Bounds(), 0, 1, AState == stPressed ? AccentDark : Accent);
    }
}

// The triangle is centred on the given point, with a base of twice ASize and a height of ASize.
// Pointing down at (8, 8) with size 3, the base runs from x 5 to 11 at y 6.5 and the tip is at y
// 9.5.
void Triangle(TTextureCanvas& c, double ACx, double ACy, double ASize, Integer ADirection, TAlphaColor AColor)
{
    // 0 up, 1 down, 2 left, 3 right.
    const double h = ASize / 2;
    switch (ADirection) {
    case 0: c.FillPolygon({{ACx - ASize, ACy + h}, {ACx + ASize, ACy + h}, {ACx, ACy - h}}, AColor); break;
    case 1: c.FillPolygon({{ACx - ASize, ACy - h}, {ACx + ASize, ACy - h}, {ACx, ACy + h}}, AColor); break;
    case 2: c.FillPolygon({{ACx + h, ACy - ASize}, {ACx + h, ACy + ASize}, {ACx - h, ACy}}, AColor); break;
    default: c.FillPolygon({{ACx - h, ACy - ASize}, {ACx - h, ACy + ASize}, {ACx + h, ACy}}, AColor); break;
    }
}

// Parts: an edit button (its caption or image goes on it), a drop-down
// editor's arrow button.
void PaintEditorButton(TTextureCanvas& c, Integer AFrame)
{
    const Integer part = AFrame / 5, state = AFrame % 5;
    // The face goes first because the arrow is drawn over it. Part 0 gets no arrow.
    FlatFace(c, state);
    if (part == 1)
        Triangle(c, 9, 9.5, 3.5, 1, state == stDisabled ? GlyphDisabled : Glyph);
}

// Parts: down, up.
void PaintSpinButton(TTextureCanvas& c, Integer AFrame)
{
    const Integer part = AFrame / 5, state = AFrame % 5;
    FlatFace(c, state);
    // The part order is the reverse of Triangle's direction numbers: part 0 points down (1) and
    // part 1 points up (0).
    Triangle(c, 7.5, 8.5, 3, part == 0 ? 1 : 0, state == stDisabled ? GlyphDisabled : Glyph);
}

constexpr TAlphaColor MenuSelected = 0xFFCCE8FF, MenuSelectedFrame = 0xFF99D1FF;

void PaintMenu(TTextureCanvas& c, Integer AFrame)
{
    c.FillRoundRect(c.Bounds(), 0, White);
    if (AFrame == 1) {
        // The highlight is inset by one pixel, so a white rim remains around a selected item and
        // neighbouring items do not touch.
        c.FillRoundRect(Inset(c.Bounds(), 1, 1), 2, MenuSelected);
        c.StrokeRoundRect(Inset(c.Bounds(), 1, 1), 2, 1, MenuSelectedFrame);
    }
}

void PaintMenuGutter(TTextureCanvas& c, Integer AFrame)
{
    c.FillRoundRect(c.Bounds(), 0, 0xFFF0F0F0);
    // The last pixel column divides the gutter from the items. In the 25-pixel frame the highlight
    // below ends at x 24, so the divider in column 24 survives selection.
    c.FillRoundRect({c.Bounds().Right - 1, 0, c.Bounds().Right, c.Bounds().Bottom}, 0, 0xFFE0E0E0);
    if (AFrame == 1) {
        c.FillRoundRect(Inset(c.Bounds(), 1, 1), 2, MenuSelected);
        c.StrokeRoundRect(Inset(c.Bounds(), 1, 1), 2, 1, MenuSelectedFrame);
    }
}

void PaintMenuSeparator(TTextureCanvas& c, Integer)
{
    // The first 25 columns repeat the gutter of PaintMenuGutter, divider included, so that both
    // line up. The line itself runs from 36 to 74, which matches the texture's margins of 36 on
    // the left and 10 on the right in a width of 84: only the line's stretch of the picture lies
    // between them.
    c.FillRoundRect({0, 0, 25, 5}, 0, 0xFFF0F0F0);
    c.FillRoundRect({24, 0, 25, 5}, 0, 0xFFE0E0E0);
    c.FillRoundRect({25, 0, 84, 5}, 0, White);
    c.FillRoundRect({36, 2, 74, 3}, 0, 0xFFD7D7D7);
}

// Frames: background, bar, disabled background.
void PaintProgress(TTextureCanvas& c, Integer AFrame)
{
    const TRectD r = c.Bounds();
    // The bar is a plain fill without a border, unlike the two backgrounds, so it returns early.
    if (AFrame == 1) {
        c.FillRoundRect(r, 0, 0xFF06B025);
        return;
    }
    c.FillRoundRect(r, 0, AFrame == 0 ? 0xFFE6E6E6 : 0xFFF0F0F0);
    c.StrokeRoundRect(r, 0, 1, AFrame == 0 ? 0xFFBCBCBC : 0xFFD0D0D0);
}

void PaintScrollTrack(TTextureCanvas& c, Integer)
{
    c.FillRoundRect(c.Bounds(), 0, 0xFFF0F0F0);
}

// Horizontal left (states 0-3) and right (4-7), then vertical up and down.
void PaintScrollButton(TTextureCanvas& c, Integer AFrame)
{
    // Sixteen frames in groups of four states. Frame 13 is vertical, 13 % 8 = 5 makes it the
    // second button and 13 % 4 = 1 the hover state: a hovered down arrow.
    const bool vertical = AFrame >= 8;
    const Integer second = (AFrame % 8) / 4, state = AFrame % 4;
    if (state == stHover || state == stPressed)
        c.FillRoundRect(c.Bounds(), 0, state == stPressed ? 0xFF606060 : 0xFFDADADA);
    const TAlphaColor glyph = ByState(state, 0xFF606060, 0xFF000000, White, FrameLight, 0xFF606060);
    // Triangle numbers up and down as 0 and 1 and left and right as 2 and 3, hence the offset of 2
    // for the horizontal pair.
    Triangle(c, 8, 8, 3, vertical ? second : 2 + second, glyph);
}

// Horizontal states 0-3, vertical 4-7.
void PaintScrollThumb(TTextureCanvas& c, Integer AFrame)
{
    const bool vertical = AFrame >= 4;
    const TAlphaColor color = ByState(AFrame % 4, 0xFFC2C2C2, 0xFFA8A8A8, 0xFF787878, 0xFFE0E0E0, 0xFFC2C2C2);
    // Both shapes are 8 x 14 pixels in a 16 x 16 frame, one turned on its side, which leaves 4
    // pixels of track visible along each long edge.
    c.FillRoundRect(vertical ? TRectD{4, 1, 12, 15} : TRectD{1, 4, 15, 12}, 3, color);
}

// Frames: normal, disabled.
void PaintSliderTrack(TTextureCanvas& c, Integer AFrame)
{
    c.FillRoundRect(c.Bounds(), 0, AFrame == 0 ? 0xFFE7EAEA : 0xFFF4F4F4);
    c.StrokeRoundRect(c.Bounds(), 0, 1, AFrame == 0 ? 0xFFD6D6D6 : 0xFFE6E6E6);
}

void PaintSliderThumb(TTextureCanvas& c, Integer AFrame)
{
    // The slider thumb has one part, so the frame number is the state itself.
    const TAlphaColor color = ByState(AFrame, Accent, 0xFF171717, 0xFFCCCCCC, 0xFFCCCCCC, Accent);
    c.FillCircle({6.5, 6.5}, 6, color);
}

// Tab inactive, tab active, header inactive, header active.
void PaintTabHeader(TTextureCanvas& c, Integer AFrame)
{
    const bool active = AFrame % 2 == 1;
    const TRectD r = c.Bounds();
    if (AFrame < 2) {
        // The shape reaches 3 pixels below the frame, as far as its corner radius, so the lower
        // rounded corners and the bottom border are cut off and the tab stands open towards its
        // page.
        const TRectD tab{0, 0, r.Right, r.Bottom + 3};
        c.FillRoundRect(tab, 3, active ? White : 0xFFF0F0F0);
        c.StrokeRoundRect(tab, 3, 1, 0xFF808080);
    } else {
        c.FillRoundRect(r, 0, active ? White : 0xFFF0F0F0);
        // The active header is marked by two accent rows at the bottom, rows 16 and 17 of the
        // 18-row frame.
        if (active)
            c.FillRoundRect({0, r.Bottom - 2, r.Right, r.Bottom}, 0, Accent);
    }
}

// Normal, hovered.
void PaintTableHeader(TTextureCanvas& c, Integer AFrame)
{
    const TRectD r = c.Bounds();
    c.FillRoundRect(r, 0, AFrame == 0 ? White : 0xFFD9EBF9);
    // The column divider stops 2 pixels short of the top and bottom, while the line under the
    // header runs the full width and so joins up across columns.
    c.FillRoundRect({r.Right - 1, 2, r.Right, r.Bottom - 2}, 0, 0xFFE5E5E5);
    c.FillRoundRect({0, r.Bottom - 1, r.Right, r.Bottom}, 0, 0xFFE5E5E5);
}

// Up normal and hot, down normal and hot.
void PaintSortingArrow(TTextureCanvas& c, Integer AFrame)
{
    // The upper bit of the frame number picks the direction and the lower one the shade: frame 3
    // points down and is hot.
    Triangle(c, 5.5, 7.5, 3.5, AFrame / 2 == 0 ? 0 : 1, AFrame % 2 == 0 ? 0xFF989898 : 0xFF606060);
}

void PaintAddSubNode(TTextureCanvas& c, Integer)
{
    c.FillRoundRect({1, 1, 13, 13}, 2, White);
    c.StrokeRoundRect({1, 1, 13, 13}, 2, 1, 0xFF808080);
    c.FillRoundRect({4, 6.5, 10, 7.5}, 0, Glyph);
    c.FillRoundRect({6.5, 4, 7.5, 10}, 0, Glyph);
}

// Collapsed, expanded.
void PaintExpandButton(TTextureCanvas& c, Integer AFrame)
{
    if (AFrame == 0)
        c.Polyline({{3.5, 1.5}, {7, 5}, {3.5, 8.5}}, 1, 0xFF7A7A7A);
    else
        c.FillPolygon({{8, 2}, {8, 8}, {2, 8}}, 0xFF404040);
}

// --- The validation label's icons ---------------------------------------------------------------

constexpr Integer GlyphSize = 16;

void PaintExclamation(TTextureCanvas& c, TAlphaColor AColor)
{
    // Drawn on top of the triangle that the caller has painted, for the warning in dark and for
    // the critical warning in white.
    c.FillRoundRect({7, 3.5, 9, 9.5}, 1, AColor);
    c.FillCircle({8, 12}, 1.1, AColor);
}

// Success, warning, error, critical warning.
void PaintValidateGlyph(TTextureCanvas& c, Integer AIcon)
{
    switch (AIcon) {
    case 0:
        c.FillCircle({8, 8}, 7.5, 0xFF2E9E44);
        c.Polyline({{4.5, 8.5}, {7, 11}, {11.5, 5.5}}, 1.8, White);
        break;
    case 1:
        c.FillPolygon({{8, 0.5}, {15.5, 15}, {0.5, 15}}, 0xFFF2B600);
        PaintExclamation(c, 0xFF202020);
        break;
    case 2:
        c.FillCircle({8, 8}, 7.5, 0xFFD4342C);
        c.Polyline({{5, 5}, {11, 11}}, 1.8, White);
        c.Polyline({{11, 5}, {5, 11}}, 1.8, White);
        break;
    default:
        c.FillPolygon({{8, 0.5}, {15.5, 15}, {0.5, 15}}, 0xFFD4342C);
        PaintExclamation(c, White);
        break;
    }
}

// --- The values --------------------------------------------------------------------------------

void SetColors(TNUXStyle* AStyle, std::initializer_list<std::pair<Integer, TColor>> AColors)
{
    // The indexes have a meaning of their own in each style class, so a list cannot be reused for
    // another class. Indexes missing from a list are not touched.
    for (const auto& [index, color] : AColors)
        AStyle->SetColor(index, color);
}

// TColor keeps red in the lowest byte, whereas the painters' TAlphaColor is ARGB with blue there,
// so a value that is not gray cannot be copied between the two unchanged.
constexpr TColor BorderColor = 12369084;

void SetValues(TNUXStyleSource* S)
{
    SetColors(S->StyleBevel(), {{0, BorderColor}, {1, clWhite}});
    // The casts give the list one common pointer type, without which the loop could not deduce its
    // element type.
    for (TNUXStyleButton* button : {static_cast<TNUXStyleButton*>(S->StyleButton()),
                                    static_cast<TNUXStyleButton*>(S->StyleCheckBox()),
                                    static_cast<TNUXStyleButton*>(S->StyleRadioBox()),
                                    static_cast<TNUXStyleButton*>(S->StyleEditorButton())})
        SetColors(button, {{0, clBlack}, {1, clBlack}, {2, clBlack}, {3, clGray}});
    SetColors(S->StyleEditorButtonSpin(), {{3, clGray}});

    TNUXStyleCategory* category = S->StyleCategory();
    SetColors(category, {{0, BorderColor}, {1, clWhite}, {2, 15790320}, {3, clNone}, {4, clWhite}, {5, 16119285}});
    category->SetHeaderTextAlignment(taCenter);
    category->HeaderTextFont()->SetStyle(TFontStyles{fsBold});

    SetColors(S->StyleContent(), {{0, BorderColor}, {1, clWhite}, {2, 15790320}, {3, clNone}, {4, clMaroon},
                                  {5, clBlack}, {6, clGray}});
    SetColors(S->StyleEditor(), {{0, BorderColor}, {1, clWhite}, {2, 15790320}, {3, clBlack}, {4, clGray}});
    SetColors(S->StyleHint(), {{0, 9868950}, {1, clWhite}, {2, 15132390}, {3, clBlack}});
    SetColors(S->StyleLabel(), {{0, clBlue}, {1, BorderColor}, {2, clWhite}, {3, clSilver}, {4, clBlack},
                                {5, clGray}});
    SetColors(S->StylePopup(), {{0, clGray}, {1, clWhite}});
    S->StylePopup()->FontDisabled()->SetColor(clGray);
    SetColors(S->StyleProgressBox(), {{0, clGray}, {1, clWhite}, {2, clWhite}, {3, clBlack}, {4, clBlack}});
    SetColors(S->StyleSlider(), {{0, clBlack}, {1, clGray}});
    SetColors(S->StyleTabControl(), {{0, clGray}, {1, clWhite}});
    S->StyleTabControl()->HeaderFontActive()->SetStyle(TFontStyles{fsBold});
    // The table and the tree list share these values but are separate style objects, so both must
    // be filled. SetTextures does the same for their header and sorting arrow.
    for (TNUXStyleTable* table : {S->StyleTable(), static_cast<TNUXStyleTable*>(S->StyleTreeList())}) {
        SetColors(table, {{0, 14803425}, {1, 15790320}, {2, clSilver}, {3, clYellow}, {4, clNavy}, {5, clWhite},
                          {6, 16514043}, {7, 16767428}, {9, 13029593}, {12, 10475007}, {11, 12698049}});
        table->GroupHeaderFont()->SetStyle(TFontStyles{fsBold});
    }
    SetColors(S->StyleTree(), {{0, 10475007}, {1, 14869218}});
}

void SetTextures(TNUXStyleSource* S)
{
    constexpr auto V = mbslVertical, H = mbslHorizontal;
    const TRect none{}, four{4, 4, 4, 4}, three{3, 3, 3, 3};
    // The spec reads strip width, strip height, frames, layout, margins, content offsets, stretch.
    // Here 20 x 315 in 15 frames makes buttons of 20 x 21 with 4-pixel margins.
    PaintTexture(S->StyleButton()->GetTexture(0), {20, 315, 15, V, four, three, mbsStretch}, PaintButton);
    PaintTexture(S->StyleCheckBox()->GetTexture(0), {13, 195, 15, V, none, none, mbsStretch}, PaintCheckBox);
    PaintTexture(S->StyleEditorButton()->GetTexture(0), {19, 190, 10, V, {0, 0, 2, 0}, none, mbsStretch},
                 PaintEditorButton);
    PaintTexture(S->StyleEditorButtonSpin()->GetTexture(0), {15, 170, 10, V, none, none, mbsStretch},
                 PaintSpinButton);
    PaintTexture(S->StylePopup()->GetTexture(0), {50, 40, 2, V, four, none, mbsStretch}, PaintMenu);
    PaintTexture(S->StylePopup()->GetTexture(1), {25, 40, 2, V, {4, 4, 4, 3}, none, mbsStretch}, PaintMenuGutter);
    PaintTexture(S->StylePopup()->GetTexture(2), {84, 5, 1, H, {36, 0, 10, 0}, none, mbsStretch},
                 PaintMenuSeparator);
    PaintTexture(S->StyleProgress()->GetTexture(0), {25, 54, 3, V, {2, 6, 2, 2}, none, mbsStretch}, PaintProgress);
    PaintTexture(S->StyleRadioBox()->GetTexture(0), {12, 120, 10, V, none, none, mbsStretch}, PaintRadioBox);
    PaintTexture(S->StyleScrollBar()->GetTexture(0), {16, 16, 1, H, four, none, mbsStretch}, PaintScrollTrack);
    // The index decides the texture's role, not the order of the calls: 0 is the track, 1 the
    // thumb and 2 the buttons.
    PaintTexture(S->StyleScrollBar()->GetTexture(2), {16, 256, 16, V, none, none, mbsStretch}, PaintScrollButton);
    PaintTexture(S->StyleScrollBar()->GetTexture(1), {16, 128, 8, V, three, none, mbsStretch}, PaintScrollThumb);
    PaintTexture(S->StyleSlider()->GetTexture(0), {4, 8, 2, V, {1, 1, 1, 1}, none, mbsStretch}, PaintSliderTrack);
    PaintTexture(S->StyleSlider()->GetTexture(1), {13, 52, 4, V, four, none, mbsStretch}, PaintSliderThumb);
    PaintTexture(S->StyleTabControl()->GetTexture(0), {25, 72, 4, V, four, three, mbsStretch}, PaintTabHeader);
    for (TNUXStyleTable* table : {S->StyleTable(), static_cast<TNUXStyleTable*>(S->StyleTreeList())}) {
        PaintTexture(table->GetTexture(0), {20, 40, 2, V, {2, 2, 2, 2}, none, mbsStretch}, PaintTableHeader);
        PaintTexture(table->GetTexture(1), {11, 60, 4, V, {1, 1, 1, 1}, none, mbsCenter}, PaintSortingArrow);
    }
    PaintTexture(S->StyleTree()->GetTexture(0), {14, 14, 1, H, none, none, mbsStretch}, PaintAddSubNode);
    // Each texture is painted separately, though all three look alike. The tree list's indexes 2
    // and 3 follow the two it received in the loop above.
    for (TNUXTexture* expand : {S->StyleTree()->GetTexture(1), S->StyleTreeList()->GetTexture(2),
                                S->StyleTreeList()->GetTexture(3)})
        PaintTexture(expand, {10, 20, 2, V, none, none, mbsStretch}, PaintExpandButton);
}

} // namespace

void SaveV3ValidateGlyphs(TStream* AStream)
{
    TImageData picture;
    picture.SetSize(GlyphSize, GlyphSize * ValidateGlyphCount);
    picture.HasAlpha = true;
    for (Integer icon = 0; icon < ValidateGlyphCount; ++icon) {
        TTextureCanvas canvas(GlyphSize, GlyphSize);
        PaintValidateGlyph(canvas, icon);
        // The buffer is written as one block with 16 pixels to a row, which is the picture's full
        // width. Icon 3 starts at row 48 of 64.
        canvas.CopyTo(reinterpret_cast<TRGBQuad*>(picture.Pixels.data()), GlyphSize, 0, icon * GlyphSize);
    }
    EncodeImage(picture, u"image/bmp", AStream);
}

namespace {

// A stem 3 pixels wide and a head that narrows to one pixel at the bottom
// row; turned upside down for the upward arrow.
void SaveListViewArrow(TStream* AStream, bool ADown)
{
    constexpr Integer Width = 9, Height = 12, Head = 5;
    constexpr uint32_t Magenta = 0xFFFF00FF, Ink = 0xFF1F4E9C;
    TImageData picture;
    picture.SetSize(Width, Height);
    // Pixels are set as 32-bit values, but the file is to hold 24 bits, so the background has to
    // be a key colour rather than transparency.
    picture.BitCount = 24;
    for (Integer y = 0; y < Height; ++y) {
        // Counts rows from the tip. Row 11 has half-width 0, the single pixel x = 4; row 7 has 4,
        // all nine pixels; from row 6 upwards the fixed 1 gives the stem, x 3 to 5.
        const Integer fromTip = Height - 1 - y;
        const Integer half = fromTip < Head ? fromTip : 1;
        // The shape is always computed pointing down; for the upward arrow each row is stored in
        // the mirrored place, so both arrows stay exact mirror images.
        uint32_t* row = picture.Row(ADown ? y : Height - 1 - y);
        for (Integer x = 0; x < Width; ++x)
            row[x] = std::abs(x - Width / 2) <= half ? Ink : Magenta;
    }
    EncodeImage(picture, u"image/bmp", AStream);
}

} // namespace

void SaveV3ListViewArrowDown(TStream* AStream) { SaveListViewArrow(AStream, true); }
void SaveV3ListViewArrowUp(TStream* AStream) { SaveListViewArrow(AStream, false); }

void SaveV3DefaultStyles(TStream* AStream)
{
    // The source has no owner, so the pointer frees it, also when painting or saving throws.
    std::unique_ptr<TNUXStyleSource, void (*)(TObject*)> source(New<TNUXStyleSource>(nullptr), &Free);
    source->SetName(u"NUXStyleSource1");
    SetValues(source.get());
    SetTextures(source.get());
    // Saving comes last because the stream records the source as it stands, with its name, values
    // and textures.
    source->SaveToStream(AStream);
}
