/*
 * Paints controls through an exchangeable theme and drives their hover tracking and animations.
 * The plain theme uses flat colours; the bitmap theme tries a picture first and falls back to the
 * plain drawing where its element is empty. A control reaches its theme through a source, which
 * holds one of its own or uses the shared one made on first demand, and theme changes travel over
 * the list of sources to SkinChanged. The mouse tracker and the animation manager are timers that
 * run only while their lists hold something. Both keep plain pointers to controls, so
 * ControlRemoved has to be called before a control goes.
 */
#include "version2/Toolkit/DrelvoEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/DC.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Paint.h"
#include "platform/win/Timers.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoHeaderInfo, [](TClassBuilder<TDrelvoHeaderInfo>& c) {
    using S = TDrelvoHeaderInfo;
    // One getter and setter pair serves all three colours; Index is the slot in FColors, the same
    // 0 to 2 that Assign walks through.
    c.Property(u"Color1", &S::GetColor, &S::SetColor).Index(0).Default(0xFFFFFF);
    c.Property(u"Color2", &S::GetColor, &S::SetColor).Index(1).Default(0xC0C0C0);
    c.Property(u"BackColor", &S::GetColor, &S::SetColor).Index(2).Default(0x808080);
})
IMPLEMENT_CLASS(TDrelvoCustomTheme, [](TClassBuilder<TDrelvoCustomTheme>& c) {
    using S = TDrelvoCustomTheme;
    // Only colours with a row here get a published name. Assign and the theme stream go by index
    // over all DrelvoThemeColorCount colours, so one without a name is still carried along.
    const struct {
        const char16_t* Name;
        Integer Index;
    } colors[] = {{u"ContentColor", tcContent},
                  {u"GroupCaptionColor", tcGroupCaption},
                  {u"GroupBorderColor", tcGroupBorder},
                  {u"WindowContentColor", tcWindowContent},
                  {u"WindowTextColor", tcWindowText},
                  {u"NavBarColor1", tcNavBar1},
                  {u"NavBarColor2", tcNavBar2},
                  {u"BorderColor", tcBorder},
                  {u"GroupBorderColor2", tcGroupBorder2},
                  {u"FormHeaderText", tcFormHeaderText},
                  {u"FormHeaderShadow", tcFormHeaderShadow},
                  {u"WindowContentDisabled", tcWindowContentDisabled}};
    for (const auto& color : colors)
        c.Property(color.Name, &S::GetColor, &S::SetColor).Index(color.Index);
    c.Property(u"FormHeaderTextSize", &S::FormHeaderTextSize, &S::SetFormHeaderTextSize).Default(10);
    c.Property(u"HeaderLabel", &S::HeaderLabel, &S::SetHeaderLabel);
})
IMPLEMENT_CLASS(TDrelvoThemeElement)
IMPLEMENT_CLASS(TDrelvoTheme)
IMPLEMENT_CLASS(TDrelvoSource, [](TClassBuilder<TDrelvoSource>& c) {
    c.Property(u"SkinTheme", &TDrelvoSource::SkinTheme, &TDrelvoSource::SetSkinTheme);
})
IMPLEMENT_CLASS(TDrelvoCustomTimer)
IMPLEMENT_CLASS(TDrelvoMouseTracking)
IMPLEMENT_CLASS(TDrelvoAnimationManager)
IMPLEMENT_CLASS(TDrelvoAnimator)

namespace {

// The list of sources, which their constructor and destructor keep up to date. As a function
// static it exists as soon as the first source asks for it, whatever the order of static
// initialisation.
std::vector<TDrelvoSource*>& Sources()
{
    static std::vector<TDrelvoSource*> sources;
    return sources;
}

TDrelvoCustomTheme* MakePlainTheme() { return New<TDrelvoCustomTheme>(nullptr); }

// The shared theme, nil until EditorTheme() is first called and again after SetEditorThemeClass.
TDrelvoCustomTheme* GEditorTheme = nullptr;
TDrelvoThemeMaker GEditorThemeMaker = MakePlainTheme;
// While true, NotifyAllSources does nothing.
bool GMakingEditorTheme = false;
TDrelvoMouseTracking* GMouseTracker = nullptr;
TDrelvoAnimationManager* GAnimationManager = nullptr;

// The same id serves each timer because every timer object has a window of its own.
constexpr UINT_PTR DrelvoTimerId = 101;
constexpr UINT PlainTextFormat = 0x8825; // single line, centred, end ellipsis, no prefix
// TColor keeps blue in the high byte and red in the low one, so 0x0000FF below is red and 0x800000
// a dark blue. A grey reads the same both ways.
constexpr TColor PlainGrey = 0x808080;

void StopEngine()
{
    // The theme goes first, while the list of sources is still filled, as its destructor walks
    // that list to make them let go of it.
    FreeAndNil(GEditorTheme);
    GEditorThemeMaker = MakePlainTheme;
    FreeAndNil(GMouseTracker);
    FreeAndNil(GAnimationManager);
    Sources().clear();
}

void FramePlain(HDC DC, const TRect& R, TColor AColor)
{
    DrawBorders(DC, R, AColor, TMyBorders{mLeft, mTop, mRight, mBottom});
}

// Measures frame 0 and takes its size for the other frames of the element too.
TSize FrameSize(TDrelvoBitmap32* AElement)
{
    const TRect frame = AElement->GetFrameRect(0);
    return {frame.Width(), frame.Height()};
}

// Reads and writes 32-bit little-endian numbers.
Cardinal ReadCardinal(TStream* AStream)
{
    Byte bytes[4];
    AStream->ReadBuffer(bytes, 4);
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would run into
    // the sign bit. The bytes 78 56 34 12 give 0x12345678.
    return Cardinal(bytes[0]) | Cardinal(bytes[1]) << 8 | Cardinal(bytes[2]) << 16 | Cardinal(bytes[3]) << 24;
}

void WriteCardinal(TStream* AStream, Cardinal AValue)
{
    const Byte bytes[4] = {Byte(AValue), Byte(AValue >> 8), Byte(AValue >> 16), Byte(AValue >> 24)};
    AStream->WriteBuffer(bytes, 4);
}

} // namespace

// There is no start-up routine, since the shared theme, the tracker and the animation manager are
// each made on first use.
const TUnit DrelvoEngineUnit = {"DrelvoEngine", nullptr, StopEngine};

// --- Header info -------------------------------------------------------------------

void TDrelvoHeaderInfo::SetColor(Integer AIndex, TColor AValue)
{
    // Unlike the theme's SetColor this does not compare with the old value, so OnChange fires even
    // when the colour stays the same. AIndex has to be 0 to 2.
    FColors[AIndex] = AValue;
    if (OnChange)
        OnChange(this, AValue);
}

void TDrelvoHeaderInfo::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TDrelvoHeaderInfo*>(ASource)) {
        // Copies through SetColor, so one Assign fires OnChange three times.
        for (Integer i = 0; i < 3; ++i)
            SetColor(i, source->FColors[i]);
        return;
    }
    // A source of another class, or nil, fails the cast and is left to the inherited Assign.
    TPersistent::Assign(ASource);
}

// --- Plain theme --------------------------------------------------------------------

TDrelvoCustomTheme::TDrelvoCustomTheme(TComponent* AOwner)
    : TComponent(AOwner),
      FColors{TColor(0xE0DFE3), 0x000000, TColor(0xBCBCBC), TColor(0xFFFFFF), 0x000000, 0x000000,
              TColor(0xF0C8A6), TColor(0xFFFFFF), TColor(0x808080), TColor(0x800000), TColor(0xF0FBFF),
              TColor(0xFFFFFF), TColor(0xC0C0C0), TColor(0x808080), TColor(0xC0C0C0), TColor(0xC0C0C0),
              0x000000, TColor(0xE3F7FF), TColor(0xFFFFFF), TColor(0x9FD5FF), clBtnFace},
      FHeaderLabel(std::make_unique<TDrelvoHeaderInfo>())
{
}

TDrelvoCustomTheme::~TDrelvoCustomTheme()
{
    // Cleared before the sources are told: one that drops this theme falls back on EditorTheme(),
    // which must not hand out the object being destroyed.
    if (GEditorTheme == this)
        GEditorTheme = nullptr;
    // Every source gets the notice, but only those whose own theme is this one react, by going
    // back to the shared theme and repainting.
    const std::vector<TDrelvoSource*> sources = Sources();
    for (TDrelvoSource* source : sources)
        source->Notification(this, opRemove);
}

void TDrelvoCustomTheme::SetColor(Integer AIndex, TColor AValue)
{
    // An equal value ends here, so Assign and LoadFromStream report through ColorChanged just the
    // colours that differ.
    if (FColors[AIndex] == AValue)
        return;
    FColors[AIndex] = AValue;
    ColorChanged(AIndex);
}

void TDrelvoCustomTheme::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TDrelvoCustomTheme*>(ASource)) {
        for (Integer i = 0; i < DrelvoThemeColorCount; ++i)
            SetColor(i, source->FColors[i]);
        FHeaderLabel->Assign(source->FHeaderLabel.get());
        FFormHeaderTextSize = source->FFormHeaderTextSize;
        return;
    }
    TComponent::Assign(ASource);
}

TColor TDrelvoCustomTheme::GetWindowColor(bool AEnabled) const
{
    return FColors[AEnabled ? tcWindowContent : tcWindowContentDisabled];
}

TColor TDrelvoCustomTheme::GetLabelTextColor(TColor AFontColor, bool AEnabled) const
{
    // Disabled wins over everything. Otherwise clWindowText counts as "no colour chosen" and takes
    // the theme's text colour, while any other font colour is kept.
    if (!AEnabled)
        return PlainGrey;
    return AFontColor == clWindowText ? FColors[tcWindowText] : AFontColor;
}

TColor TDrelvoCustomTheme::GetTextColor(Integer, TMyButtonState AState)
{
    return AState == mbsDisabled ? clGrayText : clWindowText;
}

// The plain theme has no pictures, hence no element size and no alpha.
TSize TDrelvoCustomTheme::GetElementSize(Integer) { return {0, 0}; }
bool TDrelvoCustomTheme::ElementHasAlpha(Integer) { return false; }
TSize TDrelvoCustomTheme::GetSortArrowSize() { return {15, 10}; }

void TDrelvoCustomTheme::DrawContent(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, FColors[tcContent]);
}

void TDrelvoCustomTheme::DrawSpinButton(TCanvas* ACanvas, const TRect& R, bool AFirst, Integer AShade, Integer AKind)
{
    // Kinds outside 1 to 3 draw nothing at all.
    if (AKind < 1 || AKind > 3)
        return;
    HDC dc = ACanvas->Handle();
    // Shade 0 fills white and 1 grey; any other value leaves the background as it is and draws
    // only edges and arrow.
    if (AShade == 0)
        FillRectWithColor(dc, R, TColor(0xFFFFFF));
    else if (AShade == 1)
        FillRectWithColor(dc, R, PlainGrey);
    DrawBorders(dc, R, TColor(0xD7D6DA), TMyBorders{mLeft, mTop});
    DrawBorders(dc, R, PlainGrey, TMyBorders{mRight, mBottom});
    // Kind 3 is a button face without an arrow.
    if (AKind == 3)
        return;
    // DrawArrow's directions: 0 right, 1 left, 2 up, 3 down.
    const Integer direction = AKind == 1 ? (AFirst ? 2 : 1) : (AFirst ? 3 : 0);
    DrawArrow(dc, R, ACanvas->Font()->Color(), direction);
}

void TDrelvoCustomTheme::DrawSortGlyph(TCanvas* ACanvas, Integer X, TMyButtonState, bool AUp, Integer Y)
{
    DrawSortArrow(ACanvas->Handle(), X, Y, PlainGrey, AUp);
}

void TDrelvoCustomTheme::DrawBorderedPanel(TCanvas* ACanvas, const TRect& R, TMyBorders ABorders)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, FColors[tcContent]);
    DrawBorders(dc, R, FColors[tcGroupBorder], ABorders);
}

void TDrelvoCustomTheme::DrawHeaderBackground(TCanvas* ACanvas, const TRect& R) { DrawContent(ACanvas, R); }

void TDrelvoCustomTheme::DrawPanel(TCanvas* ACanvas, const TRect& R, bool)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, FColors[tcContent]);
    FramePlain(dc, R, FColors[tcGroupBorder]);
}

void TDrelvoCustomTheme::DrawStatusPanel(TCanvas* ACanvas, const TRect& R, bool) { DrawContent(ACanvas, R); }

void TDrelvoCustomTheme::DrawSelection(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    // clDrelvoDefault means that the caller leaves the choice to the theme, which is a light blue
    // here.
    FillRectWithColor(ACanvas->Handle(), R, AColor == clDrelvoDefault ? TColor(0xF0CAA6) : AColor);
}

void TDrelvoCustomTheme::DrawChevronGlyph(TCanvas* ACanvas, const TRect& R, bool ALeft)
{
    DrawChevron(ACanvas->Handle(), R, ALeft, ACanvas->Font()->Color());
}

void TDrelvoCustomTheme::DrawItemFrame(TCanvas* ACanvas, const TRect& R, bool A, bool, bool C, bool)
{
    // With A and C both off there is nothing to show. C alone gives a pale fill in a dark blue
    // frame; A turns the frame red, with or without the fill.
    if (!A && !C)
        return;
    HDC dc = ACanvas->Handle();
    if (C)
        FillRectWithColor(dc, R, TColor(0xFFE8E8));
    FramePlain(dc, R, A ? TColor(0x0000FF) : TColor(0x800000));
}

void TDrelvoCustomTheme::DrawItemText(TCanvas* ACanvas, const TRect& R, bool, bool B, bool, bool D,
                                      const UnicodeString& AText)
{
    TColor color = D ? TColor(0xC0C0C0) : TColor(0x000000);
    // D wins over B: the text is red only with B on and D off, grey whenever D is on, otherwise
    // black.
    if (B && !D)
        color = TColor(0x0000FF);
    // The colour and the clear brush stay set on the canvas afterwards, so a caller that draws on
    // must set its own.
    ACanvas->Font()->SetColor(color);
    ACanvas->Brush()->SetStyle(bsClear);
    WideDrawText(ACanvas->Handle(), AText, R, PlainTextFormat);
}

TSize TDrelvoCustomTheme::GetScrollButtonSize() { return {17, 17}; }

void TDrelvoCustomTheme::DrawButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState)
{
    HDC dc = ACanvas->Handle();
    // Swapping the light and the dark edges makes the button look sunk. Hot and disabled buttons
    // look like normal ones in this theme.
    const bool pressed = AState == mbsPressed;
    FillRectWithColor(dc, R, FColors[tcContent]);
    DrawBorders(dc, R, pressed ? PlainGrey : TColor(0xFFFFFF), TMyBorders{mLeft, mTop});
    DrawBorders(dc, R, pressed ? TColor(0xFFFFFF) : PlainGrey, TMyBorders{mRight, mBottom});
}

void TDrelvoCustomTheme::DrawCheck(TCanvas* ACanvas, const TRect& R, Integer AKind, bool AChecked,
                                   TMyButtonState AState)
{
    // The system draws the box: a check box for kind 0, a radio button for any other kind.
    UINT state = AKind == 0 ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
    if (AState == mbsDisabled)
        state |= DFCS_INACTIVE;
    if (AState == mbsPressed)
        state |= DFCS_PUSHED;
    if (AChecked)
        state |= DFCS_CHECKED;
    const RECT rect = ToRECT(R);
    DrawFrameControl(ACanvas->Handle(), &rect, DFC_BUTTON, state);
}

void TDrelvoCustomTheme::DrawDropDownButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, FColors[tcContent]);
    // Only the arrow moves down a pixel while pressed; the background keeps the full rectangle.
    const TRect arrow = AState == mbsPressed ? RectOffset(R, 0, 1) : R;
    DrawArrow(dc, arrow, AState == mbsDisabled ? clBtnShadow : TColor(0x000000), 3);
}

void TDrelvoCustomTheme::DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded)
{
    HDC dc = ACanvas->Handle();
    // A 9 by 9 box in the middle of R. Right and bottom edges are exclusive, so the bar covers
    // columns 2 to 6 of row 4, and the upright that turns minus into plus covers rows 2 to 6 of
    // column 4.
    const TRect box = RectCenter(R, 9, 9);
    FramePlain(dc, box, FColors[tcGroupBorder]);
    FillRectWithColor(dc, {box.Left + 2, box.Top + 4, box.Left + 7, box.Top + 5}, 0x000000);
    if (!AExpanded)
        FillRectWithColor(dc, {box.Left + 4, box.Top + 2, box.Left + 5, box.Top + 7}, 0x000000);
}

void TDrelvoCustomTheme::DrawScrollArrow(TCanvas* ACanvas, const TRect& R, Integer ADirection, TMyButtonState AState)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, FColors[tcContent]);
    FramePlain(dc, R, FColors[tcGroupBorder]);
    // Direction 0 is the left arrow here but 1 in DrawArrow's numbering, so the two values are
    // swapped.
    DrawArrow(dc, R, AState == mbsDisabled ? clBtnShadow : TColor(0x000000), ADirection == 0 ? 1 : 0);
}

void TDrelvoCustomTheme::DrawScrollThumb(TCanvas* ACanvas, bool APressed, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, APressed ? TColor(0xC8C8C8) : FColors[tcContent]);
    FramePlain(dc, R, ScaleColor(FColors[tcContent], APressed ? 0.92f : 1.0f));
}

void TDrelvoCustomTheme::DrawToolBarButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState)
{
    DrawButton(ACanvas, R, AState);
}

TRect TDrelvoCustomTheme::GetContentMargins() { return {2, 2, 2, 2}; }

void TDrelvoCustomTheme::DrawListItem(TCanvas* ACanvas, const TRect& R, Integer)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, FColors[tcContent]);
    FramePlain(dc, R, FColors[tcGroupBorder]);
}

void TDrelvoCustomTheme::DrawListItemHot(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, TColor(0x800000));
}

// --- Theme elements -----------------------------------------------------------------

void TDrelvoThemeElement::ReadData(TStream* AStream)
{
    // The bitmap comes first and the text colours follow, in the same order as in WriteData. The
    // stream has no marks between them, so both methods have to change together.
    TDrelvoBitmap32::ReadData(AStream);
    for (TColor& color : TextColors)
        color = TColor(ReadCardinal(AStream));
}

void TDrelvoThemeElement::WriteData(TStream* AStream)
{
    TDrelvoBitmap32::WriteData(AStream);
    for (TColor color : TextColors)
        WriteCardinal(AStream, Cardinal(color));
}

// Draws one frame of a picture element. False means that the element has no picture and the caller
// should draw the plain version; an empty rectangle gives true, as there is nothing to draw either
// way.
bool DrawElement(TDrelvoBitmap32* AElement, TCanvas* ACanvas, const TRect& R, Integer AFrame, TMyBorders ABorders)
{
    if (AElement->Empty())
        return false;
    if (IsEmptyRect(R))
        return true;
    HDC dc = ACanvas->Handle();
    TRect dest = R;
    // Stretch mode 0 keeps the picture at its own size, centred in R; other modes fill R.
    if (AElement->StretchMode == 0) {
        const TSize size = FrameSize(AElement);
        dest = RectCenter(R, size.cx, size.cy);
    }
    const TRect& m = AElement->Margins;
    const TMyBorders all{mLeft, mTop, mRight, mBottom};
    // With all four sides wanted, or no margins to leave out, nothing has to be clipped.
    if (ABorders == all || IsRectNull(m)) {
        AElement->DrawFrame(dc, dest, AFrame);
        return true;
    }
    // The sides left out are pushed outside and clipped away, so only the
    // borders asked for show.
    TRect outer = dest;
    // With a left margin of 4 and dest starting at 10, leaving out mLeft makes outer start at 6.
    // The picture's left border then falls on 6 to 10, which the clipping below hides.
    if (!ABorders.Contains(mLeft))
        outer.Left -= m.Left;
    if (!ABorders.Contains(mTop))
        outer.Top -= m.Top;
    if (!ABorders.Contains(mRight))
        outer.Right += m.Right;
    if (!ABorders.Contains(mBottom))
        outer.Bottom += m.Bottom;
    // The clip region belongs to the caller's device context, so it is saved here and put back
    // after drawing.
    const int saved = SaveDC(dc);
    // Four strips cover the ring between outer and dest: left and right over the full height, top
    // and bottom between them. For a side that is kept the strip has no extent and excludes
    // nothing.
    ExcludeClipRect(dc, outer.Left, outer.Top, dest.Left, outer.Bottom);
    ExcludeClipRect(dc, dest.Right, outer.Top, outer.Right, outer.Bottom);
    ExcludeClipRect(dc, dest.Left, outer.Top, dest.Right, dest.Top);
    ExcludeClipRect(dc, dest.Left, dest.Bottom, dest.Right, outer.Bottom);
    AElement->DrawFrame(dc, outer, AFrame);
    RestoreDC(dc, saved);
    return true;
}

// --- Bitmap theme -------------------------------------------------------------------

TDrelvoTheme::TDrelvoTheme(TComponent* AOwner) : TDrelvoCustomTheme(AOwner)
{
    // Every slot gets an element, empty at first, because the drawing methods use the pointers
    // without a nil check.
    for (auto& element : FElements)
        element = std::make_unique<TDrelvoThemeElement>();
}

void TDrelvoTheme::AfterConstruction()
{
    TDrelvoCustomTheme::AfterConstruction();
    // Loads after the constructor has run, when FElements has its objects.
    LoadBuiltInTheme();
}

void TDrelvoTheme::SetStyle(TDrelvoBuildInTheme AValue)
{
    // Choosing the current style again does not reload, so data brought in by LoadFromStream
    // stays.
    if (FStyle == AValue)
        return;
    FStyle = AValue;
    LoadBuiltInTheme();
}

void TDrelvoTheme::LoadFromStream(TStream* AStream)
{
    // The layout is a count of elements, the elements, a count of colours, the colours. An element
    // count of 0 or above DrelvoThemeElementCount is read as the full count; a smaller one leaves
    // the remaining elements as they were.
    Cardinal elements = ReadCardinal(AStream);
    if (elements == 0 || elements > Cardinal(DrelvoThemeElementCount))
        elements = DrelvoThemeElementCount;
    for (Cardinal i = 0; i < elements; ++i)
        FElements[i]->ReadData(AStream);
    // A higher count is cut to the colours this theme has, and a lower one leaves the later
    // colours unchanged.
    const Cardinal colors = std::min(ReadCardinal(AStream), Cardinal(DrelvoThemeColorCount));
    for (Cardinal i = 0; i < colors; ++i)
        SetColor(Integer(i), TColor(ReadCardinal(AStream)));
    // Sources hear of the new pictures once, after all is read. While EditorTheme() is making the
    // theme this call is silent.
    NotifyAllSources();
}

void TDrelvoTheme::SaveToStream(TStream* AStream)
{
    // Writes both counts in full, so LoadFromStream takes them without adjusting.
    WriteCardinal(AStream, DrelvoThemeElementCount);
    for (auto& element : FElements)
        element->WriteData(AStream);
    WriteCardinal(AStream, DrelvoThemeColorCount);
    for (Integer i = 0; i < DrelvoThemeColorCount; ++i)
        WriteCardinal(AStream, Cardinal(GetColor(i)));
}

// The result decides the fallback in the methods below: each passes its element number and frame,
// and calls the plain theme's method when this returns false. AElement must be a valid index.
bool TDrelvoTheme::Draw(Integer AElement, TCanvas* ACanvas, const TRect& R, Integer AFrame, TMyBorders ABorders)
{
    return DrawElement(FElements[AElement].get(), ACanvas, R, AFrame, ABorders);
}

TColor TDrelvoTheme::GetTextColor(Integer AElement, TMyButtonState AState)
{
    // Looks for the state's own colour, then the normal one, then the plain theme's. An element
    // with only a normal colour uses it for pressed text too. An index out of range goes straight
    // to the plain theme.
    if (AElement >= 0 && AElement < DrelvoThemeElementCount) {
        const auto& colors = FElements[AElement]->TextColors;
        if (colors[AState] != clDrelvoDefault)
            return colors[AState];
        if (colors[mbsNormal] != clDrelvoDefault)
            return colors[mbsNormal];
    }
    return TDrelvoCustomTheme::GetTextColor(AElement, AState);
}

TSize TDrelvoTheme::GetElementSize(Integer AElement) { return FrameSize(FElements[AElement].get()); }
bool TDrelvoTheme::ElementHasAlpha(Integer AElement) { return FElements[AElement]->HasAlpha(); }

TSize TDrelvoTheme::GetSortArrowSize()
{
    // Tests for a picture first, so that an empty element gives the plain theme's 15 by 10.
    return FElements[15]->Empty() ? TDrelvoCustomTheme::GetSortArrowSize() : GetElementSize(15);
}

void TDrelvoTheme::DrawSortGlyph(TCanvas* ACanvas, Integer X, TMyButtonState AState, bool AUp, Integer Y)
{
    const TSize size = GetElementSize(15);
    // The frames go down normal, down hot, up normal, up hot: an up arrow in the hot state is 2 +
    // 1 = 3.
    if (!Draw(15, ACanvas, {X, Y, X + size.cx, Y + size.cy}, 2 * Integer(AUp) + AState))
        TDrelvoCustomTheme::DrawSortGlyph(ACanvas, X, AState, AUp, Y);
}

void TDrelvoTheme::DrawBorderedPanel(TCanvas* ACanvas, const TRect& R, TMyBorders ABorders)
{
    if (!Draw(14, ACanvas, R, 0, ABorders))
        TDrelvoCustomTheme::DrawBorderedPanel(ACanvas, R, ABorders);
}

void TDrelvoTheme::DrawHeaderBackground(TCanvas* ACanvas, const TRect& R)
{
    TDrelvoThemeElement* left = FElements[4].get();
    if (left->Empty()) {
        TDrelvoCustomTheme::DrawHeaderBackground(ACanvas, R);
        return;
    }
    // The left piece keeps its picture's width and the second one fills the rest. With a picture
    // 80 wide, a header from 0 to 200 splits at 80; one only 50 wide splits at 50, which leaves
    // the rest empty.
    const Integer split = std::min(R.Right, R.Left + left->Width());
    DrawElement(left, ACanvas, {R.Left, R.Top, split, R.Bottom}, 0, TMyBorders{mLeft, mTop, mRight, mBottom});
    const TRect rest{split, R.Top, R.Right, R.Bottom};
    // The left piece is already drawn, so the fallback covers only the rest.
    if (!Draw(5, ACanvas, rest, 0))
        TDrelvoCustomTheme::DrawHeaderBackground(ACanvas, rest);
}

void TDrelvoTheme::DrawPanel(TCanvas* ACanvas, const TRect& R, bool AToolBar)
{
    if (!Draw(AToolBar ? 11 : 6, ACanvas, R, 0))
        TDrelvoCustomTheme::DrawPanel(ACanvas, R, AToolBar);
}

void TDrelvoTheme::DrawStatusPanel(TCanvas* ACanvas, const TRect& R, bool AEnabled)
{
    if (!Draw(13, ACanvas, R, AEnabled ? 1 : 0))
        TDrelvoCustomTheme::DrawStatusPanel(ACanvas, R, AEnabled);
}

void TDrelvoTheme::DrawSelection(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    // A picture ignores AColor, which matters only to the plain fallback.
    if (!Draw(16, ACanvas, R, 0))
        TDrelvoCustomTheme::DrawSelection(ACanvas, R, AColor);
}

void TDrelvoTheme::DrawChevronGlyph(TCanvas* ACanvas, const TRect& R, bool ALeft)
{
    if (!Draw(17, ACanvas, R, ALeft ? 1 : 0))
        TDrelvoCustomTheme::DrawChevronGlyph(ACanvas, R, ALeft);
}

void TDrelvoTheme::DrawItemFrame(TCanvas* ACanvas, const TRect& R, bool A, bool B, bool C, bool D)
{
    // C wins over A and A over B, giving frames 1, 2 and 3; with none of them it is frame 0. D
    // does not change the picture.
    const Integer frame = C ? 1 : A ? 2 : B ? 3 : 0;
    if (!Draw(18, ACanvas, R, frame))
        TDrelvoCustomTheme::DrawItemFrame(ACanvas, R, A, B, C, D);
}

TSize TDrelvoTheme::GetScrollButtonSize()
{
    // Frame size of the element that DrawScrollArrow draws, so buttons laid out by it show the
    // picture unscaled.
    return FElements[9]->Empty() ? TDrelvoCustomTheme::GetScrollButtonSize() : GetElementSize(9);
}

void TDrelvoTheme::DrawButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState)
{
    if (!Draw(0, ACanvas, R, AState))
        TDrelvoCustomTheme::DrawButton(ACanvas, R, AState);
}

void TDrelvoTheme::DrawCheck(TCanvas* ACanvas, const TRect& R, Integer AKind, bool AChecked, TMyButtonState AState)
{
    // The four unchecked states come first and the four checked ones after them: checked and hot
    // is frame 1 + 4 = 5.
    if (!Draw(AKind == 0 ? 1 : 2, ACanvas, R, AState + (AChecked ? 4 : 0)))
        TDrelvoCustomTheme::DrawCheck(ACanvas, R, AKind, AChecked, AState);
}

void TDrelvoTheme::DrawDropDownButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState)
{
    if (!Draw(3, ACanvas, R, AState))
        TDrelvoCustomTheme::DrawDropDownButton(ACanvas, R, AState);
}

void TDrelvoTheme::DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded)
{
    if (!Draw(8, ACanvas, R, AExpanded ? 1 : 0))
        TDrelvoCustomTheme::DrawExpandButton(ACanvas, R, AExpanded);
}

void TDrelvoTheme::DrawScrollArrow(TCanvas* ACanvas, const TRect& R, Integer ADirection, TMyButtonState AState)
{
    // Four states for each direction: pressed in direction 1 is frame 2 + 4 = 6.
    if (!Draw(9, ACanvas, R, AState + 4 * ADirection))
        TDrelvoCustomTheme::DrawScrollArrow(ACanvas, R, ADirection, AState);
}

void TDrelvoTheme::DrawScrollThumb(TCanvas* ACanvas, bool APressed, const TRect& R)
{
    if (!Draw(10, ACanvas, R, APressed ? 1 : 0))
        TDrelvoCustomTheme::DrawScrollThumb(ACanvas, APressed, R);
}

void TDrelvoTheme::DrawToolBarButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState)
{
    if (!Draw(12, ACanvas, R, AState))
        TDrelvoCustomTheme::DrawToolBarButton(ACanvas, R, AState);
}

TRect TDrelvoTheme::GetContentMargins() { return {1, 0, 1, 0}; }

void TDrelvoTheme::DrawListItem(TCanvas* ACanvas, const TRect& R, Integer AIndex)
{
    // The item with index 0 has a frame of its own, 2; the others use 0. Frame 1 is the hot item
    // in DrawListItemHot.
    if (!Draw(7, ACanvas, R, AIndex == 0 ? 2 : 0))
        TDrelvoCustomTheme::DrawListItem(ACanvas, R, AIndex);
}

void TDrelvoTheme::DrawListItemHot(TCanvas* ACanvas, const TRect& R)
{
    if (!Draw(7, ACanvas, R, 1))
        TDrelvoCustomTheme::DrawListItemHot(ACanvas, R);
}

// --- Sources ------------------------------------------------------------------------

TDrelvoSource::TDrelvoSource(TComponent* AControl) : FControl(AControl) { Sources().push_back(this); }

TDrelvoSource::~TDrelvoSource() { std::erase(Sources(), this); }

// The source only refers to the theme and does not own it. The control repaints only if the theme
// really changes.
void TDrelvoSource::SetSkinTheme(TDrelvoCustomTheme* AValue)
{
    if (FSkinTheme == AValue)
        return;
    FSkinTheme = AValue;
    Changed();
}

// Without a theme of its own the source uses the shared one, and asking for it may create it and
// so repaint other controls.
TDrelvoCustomTheme* TDrelvoSource::GetTheme() const { return FSkinTheme ? FSkinTheme : EditorTheme(); }

void TDrelvoSource::Changed()
{
    // A control that does not implement the listener interface, or a nil one, is passed over.
    if (auto* listener = dynamic_cast<IDrelvoSkinDataListener*>(FControl))
        listener->SkinChanged();
}

void TDrelvoSource::Notification(TComponent* AComponent, TOperation AOperation)
{
    // Goes through SetSkinTheme rather than just clearing the field, so that the control repaints
    // with the shared theme.
    if (AOperation == opRemove && AComponent == FSkinTheme)
        SetSkinTheme(nullptr);
}

void TDrelvoSource::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TDrelvoSource*>(ASource)) {
        SetSkinTheme(source->FSkinTheme);
        return;
    }
    TPersistent::Assign(ASource);
}

void TDrelvoSource::PrepareCanvas(TCanvas* ACanvas, TFont* AFont, TMyButtonState AState, Integer AElement) const
{
    ACanvas->Font()->Assign(AFont);
    ACanvas->Brush()->SetStyle(bsClear);
    // Only the two system text colours give way to the theme; a font colour chosen for the control
    // stays. The canvas font is assigned first, since Assign would overwrite the theme's colour.
    if (AFont->Color() == clWindowText || AFont->Color() == clBtnText)
        ACanvas->Font()->SetColor(GetTheme()->GetTextColor(AElement, AState));
}

TDrelvoCustomTheme* EditorTheme()
{
    if (!GEditorTheme) {
        // Loading the new theme would repaint the sources, which ask for it
        // again: they repaint once, when it is in place.
        GMakingEditorTheme = true;
        try {
            // GEditorTheme is still nil while the maker runs, so the maker must not call
            // EditorTheme(), which would start making another one.
            GEditorTheme = GEditorThemeMaker();
        } catch (...) {
            // Left set, the flag would silence NotifyAllSources for good. The theme stays nil, so
            // the next call tries again.
            GMakingEditorTheme = false;
            throw;
        }
        GMakingEditorTheme = false;
        NotifyAllSources();
    }
    return GEditorTheme;
}

void SetEditorThemeClass(TDrelvoThemeMaker AMaker)
{
    // No source is told here. The next EditorTheme() call makes the new theme and notifies them
    // then. A nil maker brings back the plain theme.
    FreeAndNil(GEditorTheme);
    GEditorThemeMaker = AMaker ? AMaker : MakePlainTheme;
}

void NotifyAllSources()
{
    if (GMakingEditorTheme)
        return;
    // A listener may make or free sources while it repaints.
    const std::vector<TDrelvoSource*> sources = Sources();
    // A source freed by an earlier listener is still in the copy, so each is looked up in the live
    // list before it is touched. Sources added meanwhile are not called.
    for (TDrelvoSource* source : sources)
        if (std::ranges::find(Sources(), source) != Sources().end())
            source->Changed();
}

// --- Timers -------------------------------------------------------------------------

TDrelvoCustomTimer::TDrelvoCustomTimer()
    : FWindow(AllocateUtilityWindow(ClassName(), u"Timer", [this](TMessage& AMessage) { WndProc(AMessage); }))
{
}

TDrelvoCustomTimer::~TDrelvoCustomTimer()
{
    // The timer is stopped while its window still exists.
    KillTimer(FWindow, DrelvoTimerId);
    DeallocateUtilityWindow(FWindow);
}

void TDrelvoCustomTimer::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    KillTimer(FWindow, DrelvoTimerId);
    // The interval is read only here, so a different one takes effect the next time the timer is
    // switched on. Without a callback the ticks arrive as WM_TIMER in WndProc.
    if (AValue)
        SetTimer(FWindow, DrelvoTimerId, GetInterval(), nullptr);
}

void TDrelvoCustomTimer::WndProc(TMessage& AMessage)
{
    if (AMessage.Msg == WM_TIMER)
        DoTimer();
    AMessage.Result = DefWindowProc(FWindow, AMessage.Msg, AMessage.WParam, AMessage.LParam);
}

void TDrelvoMouseTracking::Add(TObject* AControl)
{
    auto* tracking = dynamic_cast<IDrelvoMouseTracking*>(AControl);
    // Objects without the tracking interface are refused, which lets DoTimer use its cast
    // unchecked. A control already tracked gets no second enter call.
    if (!tracking || IsTracked(AControl))
        return;
    FControls.push_back(AControl);
    // Called when the control is already in the list, so IsTracked is true inside its handler.
    tracking->TrackedMouseEnter();
    UpdateState();
}

bool TDrelvoMouseTracking::Remove(TObject* AControl)
{
    // Does not call TrackedMouseLeave; that is up to DoTimer. The result tells whether the control
    // was tracked.
    const bool found = std::erase(FControls, AControl) > 0;
    UpdateState();
    return found;
}

bool TDrelvoMouseTracking::IsTracked(TObject* AControl) const
{
    return std::ranges::find(FControls, AControl) != FControls.end();
}

// The timer runs exactly as long as there is something to watch.
void TDrelvoMouseTracking::UpdateState() { SetEnabled(!FControls.empty()); }

void TDrelvoMouseTracking::DoTimer()
{
    // Runs backwards so that removing an entry does not shift those still to come. A leave handler
    // may remove further controls, hence the second check of the index.
    for (size_t i = FControls.size(); i-- > 0;) {
        if (i >= FControls.size())
            continue;
        TObject* control = FControls[i];
        auto* tracking = dynamic_cast<IDrelvoMouseTracking*>(control);
        if (tracking->IsMouseAtControl())
            continue;
        // Taken out before the leave call, so that the handler can add the control again or free
        // it without leaving an entry behind.
        Remove(control);
        tracking->TrackedMouseLeave();
    }
}

TDrelvoAnimationManager::~TDrelvoAnimationManager() = default;

// Gives the caller an animator that is not in the list; the caller owns it until Start hands it to
// the manager. An animator the target already has is taken out and reused with its position and
// pictures, so a target does not get a second one.
TDrelvoAnimator* TDrelvoAnimationManager::CreateAnimator(IDrelvoAnimateControl* ATarget, Byte AMode)
{
    // The share of a 200 ms run that one tick covers: an interval of 20 ms would give 0.1, or ten
    // ticks.
    const Single step = Single(GetInterval()) / 200;
    for (auto it = FAnimators.rbegin(); it != FAnimators.rend(); ++it)
        if ((*it)->Target() == ATarget) {
            // Released before the erase, which would otherwise delete it.
            TDrelvoAnimator* animator = it->release();
            // A reverse iterator's base lies one element further on, so it is the base of the next
            // one that points at this entry.
            FAnimators.erase(std::next(it).base());
            animator->Mode = AMode;
            animator->Step = step;
            UpdateState();
            return animator;
        }
    return new TDrelvoAnimator(ATarget, step, AMode);
}

// Takes ownership. The animator has to be unfinished, since UpdateState deletes finished ones at
// once.
void TDrelvoAnimationManager::Add(TDrelvoAnimator* AAnimator)
{
    FAnimators.emplace_back(AAnimator);
    UpdateState();
}

TDrelvoAnimator* TDrelvoAnimationManager::FindAnimator(IDrelvoAnimateControl* ATarget) const
{
    // Searches from the end, so the animator added last is found first.
    for (auto it = FAnimators.rbegin(); it != FAnimators.rend(); ++it)
        if ((*it)->Target() == ATarget)
            return it->get();
    return nullptr;
}

void TDrelvoAnimationManager::RemoveControl(TObject* AControl)
{
    // The cast needs the control's full type, so this has to be called before the destructor of
    // the class with the interface has finished.
    auto* target = dynamic_cast<IDrelvoAnimateControl*>(AControl);
    if (!target)
        return;
    std::erase_if(FAnimators, [target](const auto& animator) { return animator->Target() == target; });
    UpdateState();
}

// For a control's paint code: true means the picture is done, false that the control has to paint
// itself.
bool TDrelvoAnimationManager::DrawAnimation(IDrelvoAnimateControl* ATarget, HDC DC, const TRect& R)
{
    TDrelvoAnimator* animator = FindAnimator(ATarget);
    if (!animator || animator->Finished())
        return false;
    // A control that changed size paints itself: its pictures no longer fit.
    if (!animator->IsValidFor(R)) {
        // Only marks it as ended; UpdateState deletes it later.
        animator->Finish();
        return false;
    }
    animator->Draw(DC, R);
    return true;
}

void TDrelvoAnimationManager::UpdateState()
{
    // The place where finished animators are deleted; without any left the timer stops.
    std::erase_if(FAnimators, [](const auto& animator) { return animator->Finished(); });
    SetEnabled(!FAnimators.empty());
}

void TDrelvoAnimationManager::DoTimer()
{
    // Nothing is deleted inside the loop by this method; finished animators go in the UpdateState
    // after it.
    for (size_t i = FAnimators.size(); i-- > 0;)
        if (i < FAnimators.size())
            FAnimators[i]->DoStep();
    UpdateState();
}

TDrelvoAnimator::TDrelvoAnimator(IDrelvoAnimateControl* ATarget, Single AStep, Byte AMode)
    : Step(AStep), Mode(AMode), FTarget(ATarget)
{
}

bool TDrelvoAnimator::IsValidFor(const TRect& R) const
{
    // Both pictures must have exactly the size of R, and an empty R never fits.
    const Integer w = R.Width(), h = R.Height();
    return w > 0 && h > 0 && FromImage.Width() == w && FromImage.Height() == h && ToImage.Width() == w &&
           ToImage.Height() == h;
}

void TDrelvoAnimator::Draw(HDC DC, const TRect& R)
{
    const Integer w = R.Width(), h = R.Height();
    // The last step can pass the end: steps of 0.3 reach 1.2, which would give an opacity above
    // 255.
    const Single position = std::clamp(Position, 0.0f, 1.0f);
    // The frame is put together off screen and copied in one go, so the two layers do not flicker.
    TMyDoubleBuffer buffer(w, h);
    HDC dc = buffer.Handle();
    const TRect whole{0, 0, w, h};
    switch (Mode) {
    case 0:
    case 1: {
        // Mode 0 fades ToImage in over FromImage. Mode 1 runs the other way, starting with ToImage
        // opaque and ending on FromImage.
        const Single opacity = Mode == 0 ? position : 1 - position;
        FromImage.Draw(dc, whole);
        ToImage.DrawAlpha(dc, whole, Integer(std::lrint(opacity * 255)));
        break;
    }
    case 2: {
        // Both pictures slide left side by side. With a width of 200 and position 0.25 the offset
        // is 50: FromImage starts at -50 and ToImage at 150.
        const Integer offset = Integer(std::lrint(position * w));
        FromImage.Draw(dc, RectOffset(whole, -offset, 0));
        ToImage.Draw(dc, RectOffset(whole, w - offset, 0));
        break;
    }
    case 3: {
        // The same slide to the right. With a width of 200 and position 0.25 the offset is 150:
        // ToImage starts at -150 and FromImage at 50.
        const Integer offset = Integer(std::lrint((1 - position) * w));
        ToImage.Draw(dc, RectOffset(whole, -offset, 0));
        FromImage.Draw(dc, RectOffset(whole, w - offset, 0));
        break;
    }
    default: break;
    }
    BitBltRect(DC, dc, R, whole);
}

void TDrelvoAnimator::DoStep()
{
    // Only moves the position on; the picture changes when the target repaints and calls
    // DrawAnimation.
    Position += Step;
    FTarget->Invalidate();
}

void TDrelvoAnimator::Start()
{
    // From here on the manager owns the animator and deletes it when it is finished, so the caller
    // must not free it.
    GetAnimationManager()->Add(this);
    FTarget->Invalidate();
}

TDrelvoMouseTracking* GetMouseTracker()
{
    if (!GMouseTracker)
        GMouseTracker = New<TDrelvoMouseTracking>();
    return GMouseTracker;
}

TDrelvoAnimationManager* GetAnimationManager()
{
    if (!GAnimationManager)
        GAnimationManager = New<TDrelvoAnimationManager>();
    return GAnimationManager;
}

// Has to be called before a control is freed, since both lists would keep its pointer and use it
// at the next tick. It tests the globals directly so that a closing control does not create a
// tracker or a manager.
void ControlRemoved(TObject* AControl)
{
    if (GMouseTracker)
        GMouseTracker->Remove(AControl);
    if (GAnimationManager)
        GAnimationManager->RemoveControl(AControl);
}

} // namespace v2
