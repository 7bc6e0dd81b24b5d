/*
 * Paints a dialog's header, footer, menu strip and content gradient from one shared set of
 * resources, and offers that as a container control. A TORVOBackground takes a use in its
 * constructor and gives it back in its destructor; the first use loads the picture and colours,
 * the last one unloads the picture. Paint and AdjustClientRect pass the same caption and footer
 * flags to the shared object, so the child area follows the painted bands. Stopping the unit frees
 * the shared object whatever its use count.
 */
#include "version3/Services/Core/ORVO.UI.Background.h"

#include "platform/classes/Resources.h"
#include "platform/gfx/DC.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

namespace {
TORVODialogResources* GDialogResources = nullptr;

void StopBackgroundUnit() { FreeAndNil(GDialogResources); }

// A shadow colour with this value means that the caption is drawn without a shadow.
constexpr TColor NoneColor = 0x1FFFFFFF;

// One byte of the colour: 0x112233 with a shift of 8 gives 0x22.
Integer Channel(TColor AColor, Integer AShift) { return Integer((AColor >> AShift) & 0xFF); }
} // namespace

const TUnit ORVOUIBackgroundUnit{"v3.ORVO.UI.Background", nullptr, StopBackgroundUnit};

TORVODialogResources* DialogResources()
{
    if (!GDialogResources)
        GDialogResources = New<TORVODialogResources>();
    return GDialogResources;
}

// --- TORVODialogResources -------------------------------------------------------

TORVODialogResources::TORVODialogResources() : FCaptionFont(New<TFont>()), FInfo(New<TNUXIniFile>())
{
    // Starting values only: Load hands this same font to ReadFont, and Unload leaves it as it then
    // is.
    FCaptionFont->SetColor(0xFFFFFF);
    FCaptionFont->SetSize(11);
    FCaptionFont->SetStyle(TFontStyles{fsBold});
}

TORVODialogResources::~TORVODialogResources()
{
    FreeAndNil(FPicture);
    FreeAndNil(FInfo);
    FreeAndNil(FCaptionFont);
}

void TORVODialogResources::AddRef()
{
    // Loading comes before counting, so when Load raises the count stays 0 and the next use tries
    // again.
    if (FUseCount == 0)
        Load();
    ++FUseCount;
}

void TORVODialogResources::Release()
{
    // A surplus call at 0 does nothing, so the count cannot go negative.
    if (FUseCount > 0 && --FUseCount == 0)
        Unload();
}

void TORVODialogResources::Load()
{
    // Held locally until both resources are read; if either fails, the picture is freed, the
    // settings are emptied and FPicture stays as it was.
    auto* picture = New<TNUXSkinImage>();
    try {
        TResourceStream pictureData(HInstance, u"DLG_MAP", u"DATA");
        picture->LoadFromBitmapStream(&pictureData);
        TResourceStream infoData(HInstance, u"DLG_MAP_INFO", u"DATA");
        FInfo->LoadFromStream(&infoData);
    } catch (...) {
        Free(picture);
        FInfo->Clear();
        throw;
    }
    FPicture = picture;
    FColors = ReadDialogColors(*FInfo);
    FInfo->ReadFont(u"Header", u"Text", FCaptionFont);
    FInfo->ReadRect(u"Header", u"TextMargins", FCaptionMargins);
    TRect tilePoint;
    FInfo->ReadRect(u"Header", u"TileParams", tilePoint);
    FPicture->SetTilePoint(tilePoint);
    FLoaded = true;
}

void TORVODialogResources::Unload()
{
    FreeAndNil(FPicture);
    FInfo->Clear();
    FLoaded = false;
}

void TORVODialogResources::AdjustClientRect(TRect& R, bool AShowCaption, bool AShowFooter) const
{
    // The margin separates child controls from the painted edges. The menu strip is not taken off
    // here, so aligned children can lie over it.
    R = {R.Left + DialogMargin, R.Top + DialogMargin, R.Right - DialogMargin, R.Bottom - DialogMargin};
    if (AShowCaption)
        R.Top += PictureHeight();
    if (AShowFooter)
        R.Bottom -= DialogFooterHeight;
}

void TORVODialogResources::Draw(TCanvas* ACanvas, TRect R, Integer AMenuAreaWidth, bool AShowFooter,
                                bool AShowCaption, const UnicodeString& ACaption)
{
    HDC dc = ACanvas->Handle();
    const RECT visible = ToRECT(R);
    // Nothing is painted when the whole area is clipped away.
    if (!RectVisible(dc, &visible))
        return;
    if (AShowCaption) {
        DrawHeader(ACanvas, {R.Left, R.Top, R.Right, R.Top + PictureHeight()}, ACaption);
        R.Top += PictureHeight();
    }
    if (AShowFooter) {
        DrawFooter(dc, {R.Left, R.Bottom - DialogFooterHeight, R.Right, R.Bottom});
        R.Bottom -= DialogFooterHeight;
    }
    if (AMenuAreaWidth > 0) {
        // Each part cuts its strip off R for the next. This fills all that is left and the content
        // covers the rest later: with R.Left 0 and a width of 100, the separator is column 100 and
        // the content starts at 101.
        FillRectWithColor(dc, R, FColors.MenuArea);
        R.Left += AMenuAreaWidth;
        FillRectWithColor(dc, {R.Left, R.Top, R.Left + 1, R.Bottom}, FColors.MenuAreaSeparator);
        R.Left += 1;
    }
    DrawContent(dc, R);
}

void TORVODialogResources::DrawHeader(TCanvas* ACanvas, const TRect& R, const UnicodeString& ACaption)
{
    if (FPicture)
        FPicture->Draw(ACanvas->Handle(), R, 0, 255);
    if (ACaption.empty())
        return;
    const TRect text{R.Left + FCaptionMargins.Left, R.Top + FCaptionMargins.Top, R.Right - FCaptionMargins.Right,
                     R.Bottom - FCaptionMargins.Bottom};
    ACanvas->Font()->Assign(FCaptionFont);
    ACanvas->Brush()->SetStyle(bsClear);
    // Centred vertically: a text 16 high in an area 30 high starts 7 below its top.
    const Integer x = text.Left, y = text.Top + (text.Height() - ACanvas->TextHeight(ACaption)) / 2;
    if (FColors.Shadow != NoneColor) {
        ACanvas->Font()->SetColor(FColors.Shadow);
        // The shadow lies one pixel right and down, and its clipping area grows by the same pixel
        // so that its edge is not cut off.
        ACanvas->TextRect({text.Left, text.Top, text.Right + 1, text.Bottom + 1}, x + 1, y + 1, ACaption);
    }
    // The canvas font may still have the shadow's colour.
    ACanvas->Font()->SetColor(FCaptionFont->Color());
    ACanvas->TextRect(text, x, y, ACaption);
}

void TORVODialogResources::DrawFooter(HDC DC, const TRect& R)
{
    DrawDialogFooter(DC, R, FColors);
}

void TORVODialogResources::DrawContent(HDC DC, const TRect& R)
{
    // Each row moves from white towards Content by a height's share; an empty
    // area has no rows to share it.
    const Integer height = R.Height();
    if (height <= 0 || R.Width() <= 0)
        return;
    // Resolves a system colour to real channel values before they are taken apart.
    const TColor content = ColorToRGB(FColors.Content);
    for (Integer row = 0; row < height; ++row) {
        // With a channel of 155 and a height of 100, row 0 is 255, row 50 is 205 and row 99 is
        // 156: the full content colour is approached but not reached.
        auto channel = [&](Integer AShift) { return 255 + (Channel(content, AShift) - 255) * row / height; };
        const TColor color = TColor(channel(0) | channel(8) << 8 | channel(16) << 16);
        FillRectWithColor(DC, {R.Left, R.Top + row, R.Right, R.Top + row + 1}, color);
    }
}

IMPLEMENT_CLASS(TORVODialogResources)

// --- TORVOBackground ---------------------------------------------------------------

TORVOBackground::TORVOBackground(TComponent* AOwner) : TNUXContainer(AOwner)
{
    // Loads the resources if this is the first background; the destructor gives the use back.
    DialogResources()->AddRef();
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
    SetDoubleBuffered(true);
}

TORVOBackground::~TORVOBackground()
{
    // A background outliving the unit must not bring the resources back.
    if (GDialogResources)
        GDialogResources->Release();
}

void TORVOBackground::AdjustClientRect(TRect& Rect)
{
    DialogResources()->AdjustClientRect(Rect, FShowCaption, FShowFooter);
}

void TORVOBackground::Paint()
{
    DialogResources()->Draw(Canvas(), ClientRect(), FMenuAreaWidth, FShowFooter, FShowCaption, FCaption);
}

void TORVOBackground::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Invalidate();
}

void TORVOBackground::SetMenuAreaWidth(Integer AValue)
{
    if (FMenuAreaWidth == AValue)
        return;
    FMenuAreaWidth = AValue;
    // A repaint is enough, as the menu width has no part in AdjustClientRect.
    Invalidate();
}

void TORVOBackground::SetShowCaption(bool AValue)
{
    if (FShowCaption == AValue)
        return;
    FShowCaption = AValue;
    // The header's height enters the child area, so the children are laid out anew before the
    // repaint.
    Realign();
    Invalidate();
}

void TORVOBackground::SetShowFooter(bool AValue)
{
    if (FShowFooter == AValue)
        return;
    FShowFooter = AValue;
    Realign();
    Invalidate();
}

IMPLEMENT_CLASS(TORVOBackground, [](TClassBuilder<TORVOBackground>& c) {
    c.Property(u"Caption", &TORVOBackground::Caption, &TORVOBackground::SetCaption);
    // Goes with SetDoubleBuffered(true) in the constructor; the two must change together.
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"MenuAreaWidth", &TORVOBackground::MenuAreaWidth, &TORVOBackground::SetMenuAreaWidth).Default(0);
    c.Property(u"ShowCaption", &TORVOBackground::ShowCaption, &TORVOBackground::SetShowCaption).Default(true);
    c.Property(u"ShowFooter", &TORVOBackground::ShowFooter, &TORVOBackground::SetShowFooter).Default(true);
})

} // namespace v3
