/*
 * Paints the dialogs' common look and works out the room left for their contents. Each background
 * holds a reference on one global resource object from construction to destruction. That object
 * has a single current DPI and image, so a background sets its own DPI through Resources before it
 * measures or draws. Layout goes through AdjustClientRect; painting goes through Draw, which cuts
 * header, footer and menu area off the rectangle in turn and fills what is left.
 */
#include "Core/ORVO.UI.Background.h"

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/RtlMath.h"

namespace {
TORVODialogResources* GDialogResources = nullptr;

void StopBackgroundUnit() { FreeAndNil(GDialogResources); }
} // namespace

// No start routine is given, since DialogResources creates the object on demand.
const TUnit ORVOUIBackgroundUnit{"ORVO.UI.Background", nullptr, StopBackgroundUnit};

TORVODialogResources* DialogResources()
{
    if (!GDialogResources)
        GDialogResources = New<TORVODialogResources>();
    return GDialogResources;
}

// --- TORVODialogResources --------------------------------------------------------

TORVODialogResources::TORVODialogResources() : FCaptionFont(New<TFont>()), FMapInfo(New<TNUXIniFile>())
{
    // Starting values; LoadResources replaces them when the picture's settings hold a caption
    // font.
    FCaptionFont->SetColor(0xFFFFFF);
    FCaptionFont->SetSize(11);
    FCaptionFont->SetStyle(TFontStyles{fsBold});
}

TORVODialogResources::~TORVODialogResources()
{
    FreeAndNil(FMap);
    FreeAndNil(FMapInfo);
    FreeAndNil(FCaptionFont);
}

void TORVODialogResources::ReferenceAdd()
{
    // The old count is compared: going from 0 to 1 loads, going from 1 to 2 doesn't.
    if (FReferenceCount++ == 0)
        LoadResources();
}

void TORVODialogResources::ReferenceRemove()
{
    // The check for a positive count keeps an unmatched call from making it negative, which would
    // stop the next ReferenceAdd from loading.
    if (FReferenceCount > 0 && --FReferenceCount == 0)
        UnloadResources();
}

void TORVODialogResources::LoadResources()
{
    if (FResourceInitialized)
        return;
    FResourceInitialized = true;
    FMap = New<TNUXSkinImageSet>();
    // The picture is optional: without it the header is empty and 0 high.
    if (FindResourceData(HInstance, u"DLG_MAP", u"DATA"))
        FMap->LoadFromResources(HInstance, u"DLG_MAP", u"DATA");
    if (FindResourceData(HInstance, u"DLG_MAP_INFO", u"DATA"))
        FMapInfo->LoadFromResources(HInstance, u"DLG_MAP_INFO", u"DATA");
    FColors = ReadDialogColors(*FMapInfo);
    // ReadFont gets the current font's values and changes the variables in place; the font itself
    // is touched only when it returns true.
    UnicodeString name = FCaptionFont->Name();
    Integer color = FCaptionFont->Color(), height = FCaptionFont->Height();
    Byte style = static_cast<Byte>(FCaptionFont->Style().Bits());
    if (FMapInfo->ReadFont(u"Header", u"Text", name, color, height, style)) {
        FCaptionFont->SetName(name);
        FCaptionFont->SetColor(color);
        FCaptionFont->SetHeight(height);
        FCaptionFont->SetStyle(TFontStyles::FromBits(style));
    }
}

void TORVODialogResources::UnloadResources()
{
    if (!FResourceInitialized)
        return;
    FResourceInitialized = false;
    FreeAndNil(FMap);
    FMapInfo->Clear();
    // Zero makes the next SetTargetDPI look the image up again. With the old value kept, a reload
    // at the same DPI would return early and leave FImage null.
    FTargetDPI = 0;
    FImage = nullptr;
}

void TORVODialogResources::SetTargetDPI(Integer Value)
{
    if (FTargetDPI == Value)
        return;
    FTargetDPI = Value;
    // Stays null while no resources are loaded, and the header is then not drawn.
    FImage = FMap ? FMap->Get(Value) : nullptr;
}

// Sizes are given for 96 DPI: at 144 the margin of 10 becomes 15 and the footer of 42 becomes 63.
// Before a DPI is set the result is 0.
Integer TORVODialogResources::ScaleValue(Integer V) const { return MulDiv(V, FTargetDPI, 96); }

void TORVODialogResources::AdjustClientRect(TRect& R, bool HasCaption, bool HasFooter) const
{
    Integer margin = ScaleValue(10);
    // At 96 DPI a 400 by 300 area with a footer and no header image becomes 10, 10, 390, 290, and
    // the footer then lifts the bottom to 248.
    R = {R.Left + margin, R.Top + margin, R.Right - margin, R.Bottom - margin};
    if (HasCaption && FImage)
        R.Top += FImage->FrameHeight();
    if (HasFooter)
        R.Bottom -= FooterHeight();
}

void TORVODialogResources::Draw(TCanvas* Canvas, TRect R, Integer MenuAreaWidth, bool HasFooter, bool HasCaption,
                                const UnicodeString& Caption)
{
    HDC dc = Canvas->Handle();
    // Skips all the work when the area lies wholly outside the clipping region.
    const RECT visible = ToRECT(R);
    if (!RectVisible(dc, &visible))
        return;
    // R shrinks after each part is painted, so the order matters: the menu area and the content
    // get only what header and footer leave.
    if (HasCaption) {
        DrawHeader(Canvas, {R.Left, R.Top, R.Right, R.Top + ImageHeight()}, Caption);
        R.Top += ImageHeight();
    }
    if (HasFooter) {
        DrawFooter(Canvas, {R.Left, R.Bottom - FooterHeight(), R.Right, R.Bottom});
        R.Bottom -= FooterHeight();
    }
    if (MenuAreaWidth > 0) {
        // The menu colour first covers all the remaining area; the content fill below then paints
        // over everything right of the separator.
        FillRectWithColor(dc, R, FColors.MenuArea);
        R.Left += ScaleValue(MenuAreaWidth);
        FillRectWithColor(dc, {R.Left, R.Top, R.Left + ScaleValue(1), R.Bottom}, FColors.MenuAreaSeparator);
        R.Left += 1;
    }
    if (IsWin10OrLater)
        FillRectWithColor(dc, R, FColors.Content);
    else
        FillRectGradient(dc, R, 0xFFFFFF, FColors.Content);
}

void TORVODialogResources::DrawHeader(TCanvas* Canvas, const TRect& R, const UnicodeString& Caption)
{
    if (!FImage)
        return;
    // Assign copies the font, so the scaling and colours set here leave FCaptionFont at its 96 DPI
    // height for the next call.
    Canvas->Font()->Assign(FCaptionFont);
    Canvas->Font()->SetHeight(ScaleValue(FCaptionFont->Height()));
    Canvas->Brush()->SetStyle(bsClear);
    const TRect& offsets = FImage->ContentOffsets();
    TRect textRect{R.Left + offsets.Left, R.Top + offsets.Top, R.Right - offsets.Right, R.Bottom - offsets.Bottom};
    UnicodeString text = Caption;
    TSize size;
    TPoint origin;
    // Must follow the font setup, since the text is measured with the canvas's current font.
    CalculateTextPosition(Canvas->Handle(), textRect, false, taRightJustify, taVerticalCenter, text, size, origin);
    // Drawn before the text so as not to cover it, and also when the caption is empty.
    FImage->Draw(Canvas->Handle(), R, 0, 255);
    if (Caption.empty())
        return;
    // The shadow goes one pixel right and down and is painted first, so the caption lies over it.
    // clNone turns it off.
    if (FColors.Shadow != clNone) {
        Canvas->Font()->SetColor(FColors.Shadow);
        Canvas->TextOut(origin.X + 1, origin.Y + 1, text);
    }
    Canvas->Font()->SetColor(FCaptionFont->Color());
    Canvas->TextOut(origin.X, origin.Y, text);
}

void TORVODialogResources::DrawFooter(TCanvas* Canvas, const TRect& R)
{
    DrawDialogFooter(Canvas->Handle(), R, FColors);
}

IMPLEMENT_CLASS(TORVODialogResources, [](TClassBuilder<TORVODialogResources>& c) {
    c.Property(u"TargetDPI", &TORVODialogResources::TargetDPI, &TORVODialogResources::SetTargetDPI).Public();
})

// --- TORVOBackground ----------------------------------------------------------------

TORVOBackground::TORVOBackground(TComponent* AOwner) : TNUXContainer(AOwner)
{
    DialogResources()->ReferenceAdd();
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
    SetDoubleBuffered(true);
}

TORVOBackground::~TORVOBackground()
{
    // A background outliving the unit must not bring the resources back.
    if (GDialogResources)
        GDialogResources->ReferenceRemove();
}

TORVODialogResources* TORVOBackground::Resources() const
{
    TORVODialogResources* resources = DialogResources();
    // At a scale of 150% this gives 144. The setting holds only until a background with another
    // scale asks, so call Resources anew for each use instead of keeping the pointer.
    resources->SetTargetDPI(ScaleFactor()->Apply(96));
    return resources;
}

TRect TORVOBackground::ContentBounds()
{
    TRect R = ClientRect();
    AdjustClientRect(R);
    return R;
}

void TORVOBackground::AdjustClientRect(TRect& Rect) { Resources()->AdjustClientRect(Rect, FShowCaption, FShowFooter); }

void TORVOBackground::Paint()
{
    Resources()->Draw(Canvas(), ClientRect(), FMenuAreaWidth, FShowFooter, FShowCaption, FCaption);
}

void TORVOBackground::SetTargetDPI(Integer AValue)
{
    TNUXContainer::SetTargetDPI(AValue);
    // Margins, header and footer change with the DPI, so the size is worked out again once the
    // base class has the new value.
    AdjustSize();
}

void TORVOBackground::SetCaption(const UnicodeString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Invalidate();
}

void TORVOBackground::SetMenuAreaWidth(Integer Value)
{
    if (FMenuAreaWidth == Value)
        return;
    FMenuAreaWidth = Value;
    // A repaint is enough: AdjustClientRect doesn't count the menu area, so child controls keep
    // their places.
    Invalidate();
}

void TORVOBackground::SetShowCaption(bool Value)
{
    if (FShowCaption == Value)
        return;
    FShowCaption = Value;
    // The header takes room from the client area, so aligned children must move before the
    // repaint.
    Realign();
    Invalidate();
}

void TORVOBackground::SetShowFooter(bool Value)
{
    if (FShowFooter == Value)
        return;
    FShowFooter = Value;
    Realign();
    Invalidate();
}

IMPLEMENT_CLASS(TORVOBackground, [](TClassBuilder<TORVOBackground>& c) {
    c.Property(u"AutoSize");
    c.Property(u"Caption", &TORVOBackground::Caption, &TORVOBackground::SetCaption);
    // The defaults here must match the constructor and the field initializers, because a property
    // equal to its default is not stored with the form.
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"MenuAreaWidth", &TORVOBackground::MenuAreaWidth, &TORVOBackground::SetMenuAreaWidth).Default(0);
    c.Property(u"ShowCaption", &TORVOBackground::ShowCaption, &TORVOBackground::SetShowCaption).Default(true);
    c.Property(u"ShowFooter", &TORVOBackground::ShowFooter, &TORVOBackground::SetShowFooter).Default(true);
})
