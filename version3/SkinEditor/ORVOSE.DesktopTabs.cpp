/*
 * Paints a strip of tabs from two pictures held in the module's resources and gives the base tab
 * control the strip's geometry. The constructor loads both pictures, the geometry overrides inset
 * the strip and size its tabs, and the drawing overrides paint the background and then each tab
 * over it. Text is measured with the control's own font, the one DrawTab also starts from, so
 * widths and painted captions agree.
 */
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"

#include "platform/classes/Resources.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {
namespace {

constexpr Integer StripInset = 4;
constexpr Integer CaptionMargin = 8;
constexpr Integer FrameInactive = 0;
constexpr Integer FrameActive = 1;

// The frames lie one below another in the picture, so AFrames must match the resource and the
// frame constants above.
void LoadTabImage(TNUXSkinImage* AImage, const UnicodeString& AName, const TRect& AMargins, Integer AFrames)
{
    AImage->BeginUpdate();
    AImage->LoadFromResource(HInstance, AName);
    AImage->SetLayout(mbslVertical);
    AImage->SetFrameCount(AFrames);
    AImage->SetMargins(AMargins);
    AImage->SetStretchMode(mbsStretch);
    AImage->EndUpdate();
}

} // namespace

IMPLEMENT_CLASS(TORVOSEDesktopTabs)

TORVOSEDesktopTabs::TORVOSEDesktopTabs(TComponent* AOwner)
    : TNUXCustomTabControl(AOwner), FBackground(New<TNUXSkinImage>()), FTab(New<TNUXSkinImage>())
{
    LoadTabImage(FBackground, u"DLG_SKN_TAB_BK", {0, 0, 0, 3}, 1);
    LoadTabImage(FTab, u"DLG_SKN_TAB", {6, 6, 6, 6}, 2);
}

TORVOSEDesktopTabs::~TORVOSEDesktopTabs()
{
    Free(FTab);
    Free(FBackground);
}

void TORVOSEDesktopTabs::CalculateTabArea(TRect& R)
{
    const TRect client = ClientRect();
    // The bottom is not inset, so the active tab can touch the edge: a 400 by 30 client gives 4,
    // 4, 396, 30.
    R = {client.Left + StripInset, client.Top + StripInset, client.Right - StripInset, client.Bottom};
}

// Only the active tab reaches the strip's bottom edge.
void TORVOSEDesktopTabs::GetTabOffsets(const TNUXTabViewItem& AItem, TRect& R)
{
    R = AItem.Active ? TRect{} : TRect{0, 0, 0, StripInset};
}

Integer TORVOSEDesktopTabs::GetTabWidth(const TNUXTabViewItem& AItem)
{
    TSize size{};
    MeasureText(AItem.Tab->Caption(), size);
    // A 90 pixel caption gives 98 and is raised to 108; a 120 pixel one gives 128.
    return std::max(size.cx + CaptionMargin, MinTabWidth);
}

void TORVOSEDesktopTabs::MeasureText(const UnicodeString& AText, TSize& ASize)
{
    MeasureTextWithFont(Font(), AText, ASize);
}

void TORVOSEDesktopTabs::DrawContent(TCanvas* ACanvas)
{
    FBackground->Draw(ACanvas->Handle(), ClientRect(), 0);
}

void TORVOSEDesktopTabs::DrawTab(TCanvas* ACanvas, const TNUXTabViewItem& AItem)
{
    FTab->Draw(ACanvas->Handle(), AItem.Bounds, AItem.Active ? FrameActive : FrameInactive);
    if (AItem.Tab->Caption().empty())
        return;
    ACanvas->Brush()->SetStyle(bsClear);
    // Assign copies the font, so the white set below stays on the canvas and does not change the
    // control's font.
    ACanvas->Font()->Assign(Font());
    if (AItem.Active)
        ACanvas->Font()->SetColor(clWhite);
    WideTextOut(ACanvas->Handle(), AItem.Tab->Caption(), AItem.Bounds, taCenter, taVerticalCenter);
}

} // namespace v3
