/*
 * Draws a strip of equally wide tabs, one for each entry of DesktopFrames(), and switches between
 * those frames. A tab's position, its frame and its picture in the image list share one index, so
 * their orders must match. Mouse movement picks the hot frame and a left release the active one;
 * both setters repaint the strip on a change. The strip keeps plain pointers to frames and image
 * list, registers for their free notification and clears the pointers when one goes away.
 */
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"

#include <algorithm>

#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/ImgList.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEDesktopTabs)

namespace {

// The order is that of the bands in the background picture from top to bottom, as DrawBand
// multiplies the value by the band height.
enum : Integer { tbNormal, tbActive, tbHot, TabBandCount };

constexpr UINT CaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

} // namespace

TORVOSEDesktopTabs::TORVOSEDesktopTabs(TComponent* AOwner)
    : TDrelvoCustomControl(AOwner), FBkgBitmap(New<TBitmap>()), FFontHot(New<TFont>()), FFontSelected(New<TFont>())
{
    FFontHot->SetStyle({fsUnderline});
}

TORVOSEDesktopTabs::~TORVOSEDesktopTabs()
{
    Free(FFontSelected);
    Free(FFontHot);
    Free(FBkgBitmap);
}

void TORVOSEDesktopTabs::SetBkgBitmap(TBitmap* AValue)
{
    FBkgBitmap->Assign(AValue);
    Invalidate();
}

void TORVOSEDesktopTabs::SetTabWidth(Integer AValue)
{
    // FrameAt divides by the width, so it must not drop to zero.
    FTabWidth = std::max(AValue, 1);
    Invalidate();
}

void TORVOSEDesktopTabs::SetImageList(TCustomImageList* AValue)
{
    if (FImageList)
        FImageList->RemoveFreeNotification(this);
    FImageList = AValue;
    if (FImageList)
        FImageList->FreeNotification(this);
    Invalidate();
}

void TORVOSEDesktopTabs::Watch(TORVOSECustomDesktopFrame* AFrame)
{
    if (AFrame)
        AFrame->FreeNotification(this);
}

void TORVOSEDesktopTabs::Notification(TComponent* AComponent, TOperation AOperation)
{
    TDrelvoCustomControl::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    // The tests are independent because one frame can be active and hot at once.
    if (AComponent == FImageList)
        FImageList = nullptr;
    if (AComponent == FActiveFrame)
        FActiveFrame = nullptr;
    if (AComponent == FHotFrame)
        FHotFrame = nullptr;
}

void TORVOSEDesktopTabs::SetActiveFrame(TORVOSECustomDesktopFrame* AFrame)
{
    // Returning early keeps the frame already shown from being hidden and shown again.
    if (AFrame == FActiveFrame)
        return;
    if (FActiveFrame)
        FActiveFrame->Hide();
    FActiveFrame = AFrame;
    Watch(AFrame);
    if (AFrame)
        AFrame->Show();
    Invalidate();
}

void TORVOSEDesktopTabs::SetHotFrame(TORVOSECustomDesktopFrame* AFrame)
{
    if (AFrame == FHotFrame)
        return;
    FHotFrame = AFrame;
    Watch(AFrame);
    Invalidate();
}

TRect TORVOSEDesktopTabs::TabRect(Integer AIndex) const
{
    return {AIndex * FTabWidth, 0, (AIndex + 1) * FTabWidth, Height()};
}

TORVOSECustomDesktopFrame* TORVOSEDesktopTabs::FrameAt(Integer X) const
{
    const std::vector<TORVOSECustomDesktopFrame*>& frames = DesktopFrames();
    // Division truncates towards zero, so without this test -5 / 100 would give 0 and hit the
    // first tab.
    if (X < 0)
        return nullptr;
    const size_t index = size_t(X / FTabWidth);
    return index < frames.size() ? frames[index] : nullptr;
}

void TORVOSEDesktopTabs::DrawBand(Integer ABand, const TRect& ARect)
{
    // The division rounds down: a picture 62 high gives bands of 20 and its last two rows stay
    // unused.
    const Integer band = FBkgBitmap->Height() / TabBandCount;
    HDC dc = Canvas()->Handle();
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), FBkgBitmap->Canvas()->Handle(), 0,
               ABand * band, FBkgBitmap->Width(), band, SRCCOPY);
}

void TORVOSEDesktopTabs::Paint()
{
    // Fewer than three rows would make the band height zero.
    const bool hasBitmap = FBkgBitmap->Width() > 0 && FBkgBitmap->Height() >= TabBandCount;
    if (hasBitmap)
        DrawBand(tbNormal, ClientRect());
    else {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
    const std::vector<TORVOSECustomDesktopFrame*>& frames = DesktopFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        TORVOSECustomDesktopFrame* frame = frames[i];
        const TRect tab = TabRect(Integer(i));
        // The hot band wins over the active one, while the font below is chosen the other way
        // round.
        if (hasBitmap)
            DrawBand(frame == FHotFrame ? tbHot : frame == FActiveFrame ? tbActive : tbNormal, tab);
        TRect text = tab;
        // The band goes first so that it does not cover the picture.
        if (FImageList) {
            // With pictures 16 wide the caption area begins 26 pixels into the tab: 5 before the
            // picture and 5 after.
            FImageList->Draw(Canvas(), tab.Left + 5, tab.Top + (tab.Height() - FImageList->Height()) / 2, Integer(i));
            text.Left += FImageList->Width() + 10;
        }
        if (hasBitmap)
            text = RectOffset(text, 0, 5);
        Canvas()->Font()->Assign(frame == FActiveFrame ? FFontSelected : frame == FHotFrame ? FFontHot : Font());
        // A clear brush lets the band show through behind the caption.
        Canvas()->Brush()->SetStyle(bsClear);
        WideDrawText(Canvas()->Handle(), frame->Caption(), text, CaptionFormat);
        Canvas()->Brush()->SetStyle(bsSolid);
    }
}

void TORVOSEDesktopTabs::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Remembered for MouseUp, which ignores the release ending a double click.
    FDoubleClicked = Shift.Contains(ssDouble);
    TDrelvoCustomControl::MouseDown(Button, Shift, X, Y);
}

void TORVOSEDesktopTabs::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomControl::MouseMove(Shift, X, Y);
    TORVOSECustomDesktopFrame* frame = FrameAt(X);
    SetCursor(frame ? crHandPoint : crDefault);
    SetHotFrame(frame);
}

void TORVOSEDesktopTabs::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomControl::MouseUp(Button, Shift, X, Y);
    const bool doubleClicked = std::exchange(FDoubleClicked, false);
    TORVOSECustomDesktopFrame* frame = FrameAt(X);
    if (Button != mbLeft || doubleClicked || !frame)
        return;
    // OnPageChanged follows even if the frame was already active, but a direct SetActiveFrame call
    // does not raise it.
    SetActiveFrame(frame);
    if (OnPageChanged)
        OnPageChanged(this);
}

void TORVOSEDesktopTabs::TrackedMouseLeave()
{
    TDrelvoCustomControl::TrackedMouseLeave();
    SetHotFrame(nullptr);
}

} // namespace v2
