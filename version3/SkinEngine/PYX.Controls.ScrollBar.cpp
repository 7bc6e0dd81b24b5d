/*
 * Connects a skinned scroll bar to the scroll service behind the action pin. A pin change reads
 * range, page, line and position from the service and passes them to the view info, which lays out
 * and paints the bar. Mouse events go the other way: the controller turns them into scroll codes,
 * and Scroll hands the resulting position to the service. The horizontal and vertical classes only
 * supply sizes taken from the skin images. The view info and controller exist from
 * AfterConstruction on, so the layout and mouse methods must not run before it.
 */
#include "version3/SkinEngine/PYX.Controls.ScrollBar.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/Geometry.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXCustomScrollBarBindings)
IMPLEMENT_CLASS(TPYXCustomScrollBar, [](TClassBuilder<TPYXCustomScrollBar>& c) {
    using S = TPYXCustomScrollBar;
    c.Implements<INUXScrollBar>();
    c.Property(u"SkinButtonDown", &S::SkinButtonDown);
    c.Property(u"SkinButtonUp", &S::SkinButtonUp);
    c.Property(u"SkinThumb", &S::SkinThumb);
    // Written out only when at least one offset is nonzero.
    c.Property(u"SkinThumbOffsets", &S::SkinThumbOffsets, &S::SetSkinThumbOffsets)
        .Stored(&S::IsSkinThumbOffsetsStored);
})
IMPLEMENT_CLASS(TPYXScrollBarHorizontal)
IMPLEMENT_CLASS(TPYXScrollBarVertical)
IMPLEMENT_CLASS(TPYXScrollBar)

void TPYXCustomScrollBarBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXControlBindings::TargetPinChanged(ATargetPin);
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    // Another pin, or an action without a scroll service, leaves the bar's range and enabled state
    // as they were.
    if (!SameTextASCII(ATargetPin, PYXPinAction) || !GetService(PYXPinAction, scroll))
        return;
    Integer max, min, page, line, position;
    scroll->ScrollInfoGet(max, min, page, line, position);
    auto* bar = static_cast<TPYXCustomScrollBar*>(Control());
    // The sum is made in 64 bits because min + page could overflow an Integer. With min 0 and max
    // 100, a page of 99 enables the bar and a page of 100 disables it.
    bar->SetEnabled(Int64(min) + page < max);
    // The small change is a Word: a negative line becomes 0 and 70000 becomes 65535 instead of
    // wrapping.
    bar->ViewInfo()->SetSmallChange(Word(std::clamp(line, 0, Integer(std::numeric_limits<Word>::max()))));
    bar->SetScrollParams(min, max, page, position);
}

TPYXCustomScrollBar::TPYXCustomScrollBar(TComponent* AOwner)
    : TPYXControl(AOwner),
      FSkinButtonDown(New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXCustomScrollBar::SkinPartChanged))),
      FSkinButtonUp(New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXCustomScrollBar::SkinPartChanged))),
      FSkinThumb(New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXCustomScrollBar::SkinPartChanged)))
{
}

void TPYXCustomScrollBar::AfterConstruction()
{
    // The kind is the class's, known once it is made.
    FViewInfo = New<TNUXScrollBarViewInfo>(this, GetKind() == 1 ? sbVertical : sbHorizontal);
    // The controller works on the view info, so it is made second and freed first.
    FController = New<TNUXScrollBarController>(FViewInfo);
    TPYXControl::AfterConstruction();
}

TPYXCustomScrollBar::~TPYXCustomScrollBar()
{
    Free(FController);
    Free(FViewInfo);
    Free(FSkinThumb);
    Free(FSkinButtonUp);
    Free(FSkinButtonDown);
}

TPYXBindings* TPYXCustomScrollBar::CreateBindings() { return New<TPYXCustomScrollBarBindings>(this); }

void TPYXCustomScrollBar::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    // The parts are laid out again from the new client rectangle; FViewInfo is used without a null
    // check.
    FViewInfo->Calculate(GetClientRect());
}

void TPYXCustomScrollBar::DrawContent(TCanvas* ACanvas) { FViewInfo->Draw(ACanvas); }

void TPYXCustomScrollBar::SkinChanged()
{
    TPYXControl::SkinChanged();
    // The three part images report here too, through SkinPartChanged, and they exist before the
    // view info does.
    if (!FViewInfo)
        return;
    // The current size goes in, the view info corrects it, and the result is written back to the
    // place info.
    TSize size = PlaceInfo()->Size();
    FViewInfo->CheckScrollBarSizes(size.cx, size.cy);
    PlaceInfo()->SetSize(size);
}

bool TPYXCustomScrollBar::MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y)
{
    // Only the sign of the delta counts: -120 and -240 both move one line down, and zero counts as
    // up.
    FController->Scroll(AWheelDelta < 0 ? scLineDown : scLineUp);
    return true;
}

void TPYXCustomScrollBar::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    FController->MouseDown(AButton, AShift, X, Y);
}

void TPYXCustomScrollBar::MouseEnter()
{
    TPYXControl::MouseEnter();
    FController->MouseEnter();
}

void TPYXCustomScrollBar::MouseLeave()
{
    // The reverse order of MouseEnter: the controller is told before the base class.
    FController->MouseLeave();
    TPYXControl::MouseLeave();
}

void TPYXCustomScrollBar::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    FController->MouseMove(X, Y);
}

void TPYXCustomScrollBar::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    FController->MouseUp(X, Y);
}

void TPYXCustomScrollBar::SetScrollParams(Integer AMin, Integer AMax, Integer APage, Integer APosition)
{
    // A thumb image with margins or a tile point can be stretched, so its length may show the
    // page. For min 0, max 100, page 10 it gets the range 0 to 99 with page 10, while a fixed
    // thumb gets 0 to 90 with page 0. By the usual scroll bar rule (last position = max - page +
    // 1) both end at 90. A page larger than the range widens the stretchable range to the page.
    const bool stretchable = FSkinThumb->Margins() != TRect{} || FSkinThumb->TilePoint() != TRect{};
    if (stretchable)
        FViewInfo->SetScrollParams(AMin, AMin + std::max(AMax - AMin - 1, APage), APosition, APage, true);
    else
        FViewInfo->SetScrollParams(AMin, AMax - APage, APosition, 0, true);
}

void TPYXCustomScrollBar::SetSkinThumbOffsets(const TRect& AValue)
{
    if (AValue == FSkinThumbOffsets)
        return;
    FSkinThumbOffsets = AValue;
    // The offsets are the thumb's margins and also reduce its minimum size, so the layout is
    // redone before the repaint.
    FViewInfo->Calculate(GetClientRect());
    Invalidate();
}

void TPYXCustomScrollBar::DrawBackground(TCanvas* ACanvas, const TRect& R) { Skin()->Draw(ACanvas->Handle(), R, 0, 255); }

void TPYXCustomScrollBar::DrawPart(TCanvas* ACanvas, const TRect& R, TNUXScrollBarPart APart, Byte AState)
{
    TNUXSkinImage* image = APart == sbpLineUp     ? FSkinButtonUp
                           : APart == sbpLineDown ? FSkinButtonDown
                           : APart == sbpThumbnail ? FSkinThumb
                                                   : nullptr;
    // The state serves as the frame index, except that a disabled part uses frame 0. Parts without
    // an image of their own draw nothing.
    if (image)
        image->Draw(ACanvas->Handle(), R, AState == sbsDisabled ? 0 : AState, 255);
}

void TPYXCustomScrollBar::InvalidateScrollBarRect(const TRect& R, bool AUpdate)
{
    // For a bar at (10, 20), the part rectangle (0, 0, 5, 5) becomes (10, 20, 15, 25).
    InvalidateRect(RectOffset(R, Bounds().Left, Bounds().Top), AUpdate);
}

void TPYXCustomScrollBar::Scroll(TScrollCode AScrollCode, Integer& APosition)
{
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    // The end of a scroll is not passed on. Without a service the position goes nowhere, and
    // APosition itself is left unchanged.
    if (AScrollCode != scEndScroll && Bindings()->GetService(PYXPinAction, scroll))
        scroll->ScrollInfoSet(APosition);
}

void TPYXScrollBarHorizontal::GetConstraints(TPYXConstraints& AConstraints)
{
    AConstraints = {};
    // Equal minimum and maximum fix the height; the width limits keep their cleared values.
    AConstraints.MinHeight = AConstraints.MaxHeight = Skin()->GetFrameHeight();
}

Integer TPYXScrollBarHorizontal::GetThumbMinSize()
{
    // The offsets are taken off the frame: a frame 20 wide with offsets of 3 on both sides gives
    // 14.
    return SkinThumb()->GetFrameWidth() - SkinThumbOffsets().Left - SkinThumbOffsets().Right;
}

void TPYXScrollBarVertical::GetConstraints(TPYXConstraints& AConstraints)
{
    AConstraints = {};
    AConstraints.MinWidth = AConstraints.MaxWidth = Skin()->GetFrameWidth();
}

Integer TPYXScrollBarVertical::GetThumbMinSize()
{
    return SkinThumb()->GetFrameHeight() - SkinThumbOffsets().Top - SkinThumbOffsets().Bottom;
}

} // namespace v3
