/*
 * A strip of tabs, one for each playlist of the controller, with scrolling, sorting by dragging
 * and file drops. Setters and notifications report what changed as bits to Changed, which collects
 * them while updates are locked and then runs one pass: drop pointers to deleted tabs, lay out,
 * set the first visible tab, move the scroll offset, repaint. Tabs are laid out in strip
 * coordinates from 0, and a single scroll offset maps them to the control for both painting and
 * hit tests. Clicks do not select a tab directly: they ask the controller, whose notification sets
 * the active tab.
 */
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.DragState.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXPlaylistTabsPersistent)
IMPLEMENT_CLASS(TPYXPlaylistTabsOptions, [](TClassBuilder<TPYXPlaylistTabsOptions>& c) {
    using S = TPYXPlaylistTabsOptions;
    c.Property(u"Font", &S::Font, &S::SetFont);
    c.Property(u"FontActive", &S::FontActive, &S::SetFontActive);
    c.Property(u"FontPlaying", &S::FontPlaying, &S::SetFontPlaying);
    c.Property(u"FontPlayingActive", &S::FontPlayingActive, &S::SetFontPlayingActive);
    c.Property(u"IndentBetweenTabs", &S::IndentBetweenTabs, &S::SetIndentBetweenTabs).Default(0);
    // Without a setter the image object can be edited but not replaced, so its change handler
    // stays attached.
    c.Property(u"Skin", &S::Skin);
    c.Property(u"TextAlignment", &S::TextAlignment, &S::SetTextAlignment).Default(taCenter);
    c.Property(u"TextOffsets", &S::TextOffsets, &S::SetTextOffsets);
    c.Property(u"TextOffsetsActive", &S::TextOffsetsActive, &S::SetTextOffsetsActive);
    c.Property(u"ZOrderSorting", &S::ZOrderSorting, &S::SetZOrderSorting).Default(tctzFromLeftAndRightToMain);
})
IMPLEMENT_CLASS(TPYXPlaylistTabsTabButton)
IMPLEMENT_CLASS(TPYXPlaylistTabsTabButtonList)
IMPLEMENT_CLASS(TPYXPlaylistTabsViewInfo)
IMPLEMENT_CLASS(TPYXPlaylistTabsAnimationController)
IMPLEMENT_CLASS(TPYXPlaylistTabsBindings)
IMPLEMENT_CLASS(TPYXPlaylistTabsService)
IMPLEMENT_CLASS(TPYXPlaylistTabsServiceAction, [](TClassBuilder<TPYXPlaylistTabsServiceAction>& c) {
    c.Implements<IPYXBindingServiceHint, IPYXBindingServiceActionAccessibility, IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXPlaylistTabsServiceScrolling, [](TClassBuilder<TPYXPlaylistTabsServiceScrolling>& c) {
    c.Implements<IPYXBindingServiceActionScroll>();
})
IMPLEMENT_CLASS(TPYXPlaylistTabs, [](TClassBuilder<TPYXPlaylistTabs>& c) {
    using S = TPYXPlaylistTabs;
    c.Implements<IORVOPlaylistControllerListener, IORVOPlaylistStorageContainerListener, IORVOMessageHook,
                 IPYXBindingProvider, IPYXDropTarget>();
    c.Property(u"DragDropIndicator", &S::DragDropIndicator, &S::SetDragDropIndicator).Default(0);
    c.Property(u"DragDropIndicatorBorder", &S::DragDropIndicatorBorder, &S::SetDragDropIndicatorBorder).Default(0);
    c.Property(u"TabsOffset", &S::TabsOffset, &S::SetTabsOffset);
    c.Property(u"TabsOptions", &S::TabsOptions);
    c.Property(u"VerticalLayout", &S::VerticalLayout, &S::SetVerticalLayout).Default(false);
})

const TUnit PYXControlsPlaylistTabsUnit{"PYX.Controls.PlaylistTabs",
                                        [] { RegisterClass(TPYXPlaylistTabs::StaticClass()); },
                                        [] { UnRegisterClass(TPYXPlaylistTabs::StaticClass()); }};

namespace {

// Each scroll takes the same number of steps, whatever its distance.
constexpr Integer AnimationSteps = 10;
constexpr Cardinal AnimationInterval = 10;
// Time between two scroll steps while a dragging pointer rests in one of the end bands.
constexpr Cardinal DragScrollInterval = 200;
// Length of the band at each end of the strip where a dragging pointer scrolls it.
constexpr Integer ScrollBandSize = 10;
// Half the drop bar's thickness.
constexpr Integer DropBarHalf = 3;
// Drops count only this far inside the control.
constexpr Integer DropMargin = 4;
constexpr char16_t AllowVirtualFilesFormat[] = u"ORVO:AllowVirtualFiles";

// R with every side moved in by its offset.
TRect InsideOffsets(const TRect& R, const TRect& AOffsets)
{
    return RectAdjustByBorders(R, AOffsets, TNUXBorders{mLeft, mTop, mRight, mBottom}, true);
}

// Within ALow .. AHigh, AHigh winning when the range is empty.
Integer Clamp(Integer AValue, Integer ALow, Integer AHigh) { return std::min(std::max(AValue, ALow), AHigh); }

} // namespace

// --- Parts --------------------------------------------------------------------------------

TPYXPlaylistTabsOptions* TPYXPlaylistTabsPersistent::Options() const { return FTabs->TabsOptions(); }

TPYXPlaylistTabsOptions::TPYXPlaylistTabsOptions(TPYXPlaylistTabs* ATabs)
    : TPYXPlaylistTabsPersistent(ATabs),
      FSkin(New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXPlaylistTabsOptions::SkinChanged)))
{
    // Editing a font in place must repaint the strip, so each font reports its changes here.
    for (TPYXFont*& font : FFonts) {
        font = New<TPYXFont>();
        font->OnChange = TNotifyEvent(this, &TPYXPlaylistTabsOptions::FontChanged);
    }
}

TPYXPlaylistTabsOptions::~TPYXPlaylistTabsOptions()
{
    for (TPYXFont* font : FFonts)
        Free(font);
    Free(FSkin);
}

// A repaint is enough: the size of a tab comes from the skin frame, not from its text.
void TPYXPlaylistTabsOptions::FontChanged(TObject*) { Tabs()->Invalidate(); }

// The frame size may differ in the new image, so the tabs have to be laid out again.
void TPYXPlaylistTabsOptions::SkinChanged(TObject*) { Tabs()->Changed(TPYXPlaylistTabs::ButtonsChange); }

void TPYXPlaylistTabsOptions::SetIndentBetweenTabs(Integer AValue)
{
    if (FIndentBetweenTabs == AValue)
        return;
    FIndentBetweenTabs = AValue;
    Tabs()->FullRelayout();
}

void TPYXPlaylistTabsOptions::SetTextAlignment(TAlignment AValue)
{
    if (FTextAlignment == AValue)
        return;
    FTextAlignment = AValue;
    Tabs()->Invalidate();
}

void TPYXPlaylistTabsOptions::SetTextOffsets(const TRect& AValue)
{
    FTextOffsets = AValue;
    Tabs()->Invalidate();
}

void TPYXPlaylistTabsOptions::SetTextOffsetsActive(const TRect& AValue)
{
    FTextOffsetsActive = AValue;
    Tabs()->Invalidate();
}

void TPYXPlaylistTabsOptions::SetZOrderSorting(TPYXPlaylistTabsTabsZOrder AValue)
{
    if (FZOrderSorting == AValue)
        return;
    FZOrderSorting = AValue;
    Tabs()->FullRelayout();
}

TPYXFont* TPYXPlaylistTabsOptions::GetFont(Byte AState) const
{
    // Hover has no font of its own. A tab that is both playing and active has one, so that case is
    // tested before the single ones.
    const bool playing = AState & ptsPlaying, active = AState & ptsActive;
    return playing && active ? FontPlayingActive() : active ? FontActive() : playing ? FontPlaying() : Font();
}

Integer TPYXPlaylistTabsOptions::GetSkinFrame(Byte AState) const
{
    // Frames are 0 normal, 1 active, 2 hot, 3 hot and active. An image with fewer frames falls
    // back to the plain one: with 3 frames a hot inactive tab uses 2, but a hot active tab stays
    // at 1, since 3 > 3 fails.
    Integer frame = (AState & ptsActive) ? 1 : 0;
    if ((AState & ptsHot) && FSkin->FrameCount() > frame + 2)
        frame += 2;
    return frame;
}

// --- Buttons ------------------------------------------------------------------------------

Byte TPYXPlaylistTabsTabButton::State() const
{
    // The state is not stored in the tab. It is derived from the control's three pointers, so
    // moving one of them updates both the old and the new tab.
    TPYXPlaylistTabs* tabs = FViewInfo->Tabs();
    Byte state = 0;
    if (tabs->HotButton() == this)
        state |= ptsHot;
    if (tabs->PlayingButton() == this)
        state |= ptsPlaying;
    if (tabs->ActiveButton() == this)
        state |= ptsActive;
    return state;
}

Integer TPYXPlaylistTabsTabButton::Index() const { return FViewInfo->Buttons()->IndexOf(const_cast<TPYXPlaylistTabsTabButton*>(this)); }

bool TPYXPlaylistTabsTabButton::IsFullyVisible() const { return FViewInfo->IsFullyVisible(Bounds); }

UnicodeString TPYXPlaylistTabsTabButton::Caption() const
{
    return (FStorage->ReadOnly() ? u"*" : u"") + FStorage->Name();
}

void TPYXPlaylistTabsTabButton::Draw(TCanvas* ACanvas)
{
    // Bounds are strip coordinates; the caller must have shifted the canvas origin, as the view
    // info's Draw does.
    TPYXPlaylistTabsOptions* options = FViewInfo->Options();
    const Byte state = State();
    HDC dc = ACanvas->Handle();
    options->Skin()->Draw(dc, Bounds, options->GetSkinFrame(state));
    TPYXFont* font = options->GetFont(state);
    const TRect offsets = (state & ptsActive) ? options->TextOffsetsActive() : options->TextOffsets();
    DrawTextWithShadow(dc, InsideOffsets(Bounds, offsets), Caption(), font, options->TextAlignment(), taVerticalCenter, true,
                       font->Color());
}

void TPYXPlaylistTabsTabButton::GetHint(UnicodeString& AText) const
{
    TORVOPlaylistStorageStatistics statistics;
    FStorage->GetStatistics(statistics);
    AText = FStorage->Name();
    if (FStorage->ReadOnly())
        AText += u" [Locked]";
    AText += u"\r\n" + IntToStr(statistics.Count) + u" / " + PlaylistDurationText(statistics.TotalDuration) +
             u" / " + PlaylistSizeText(statistics.TotalSize);
}

TPYXPlaylistTabsTabButton* TPYXPlaylistTabsTabButtonList::Add(TPYXPlaylistTabsViewInfo* AViewInfo,
                                                              TORVOPlaylistStorage* AStorage)
{
    auto* button = New<TPYXPlaylistTabsTabButton>(AViewInfo, AStorage);
    TNUXObjectList::Add(button);
    return button;
}

Integer TPYXPlaylistTabsTabButtonList::IndexOf(TORVOPlaylistStorage* AStorage) const
{
    // Gives -1 when the playlist has no tab, which ButtonOf and RemoveAll rely on.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Storage() == AStorage)
            return i;
    return -1;
}

void TPYXPlaylistTabsTabButtonList::RemoveAll(TORVOPlaylistStorage* AStorage)
{
    // The index is looked up again after each deletion, because deleting shifts the tabs behind
    // it.
    for (Integer i = IndexOf(AStorage); i >= 0; i = IndexOf(AStorage))
        Delete(i);
}

// --- Geometry -----------------------------------------------------------------------------

TPYXPlaylistTabsViewInfo::TPYXPlaylistTabsViewInfo(TPYXPlaylistTabs* ATabs)
    : TPYXPlaylistTabsPersistent(ATabs), FButtons(New<TPYXPlaylistTabsTabButtonList>(true)),
      FZOrderedButtons(New<TPYXPlaylistTabsTabButtonList>(false))
{
}

TPYXPlaylistTabsViewInfo::~TPYXPlaylistTabsViewInfo()
{
    // The handler goes first, so that freeing the list cannot call back into the control. The
    // z-ordered list refers to the same tabs and is freed before them.
    FButtons->OnChanged = nullptr;
    Free(FZOrderedButtons);
    Free(FButtons);
}

void TPYXPlaylistTabsViewInfo::SetClientRect(const TRect& ARect) { FClientRect = InsideOffsets(ARect, Tabs()->TabsOffset()); }

void TPYXPlaylistTabsViewInfo::CalculateLayout()
{
    // Every tab has the size of one skin frame. With frames 80 wide and an indent of 5 the tabs
    // cover 0 to 80, 85 to 165 and so on; a negative indent makes neighbours overlap, and then the
    // z-order decides which is on top.
    const TSize size = Options()->Skin()->GetFrameSize();
    Integer position = 0;
    for (Integer i = 0; i < FButtons->Count(); ++i) {
        TPYXPlaylistTabsTabButton* button = FButtons->GetItem(i);
        button->Bounds = FVerticalLayout ? TRect{0, position, size.cx, position + size.cy}
                                         : TRect{position, 0, position + size.cx, size.cy};
        position = AxisEnd(button->Bounds) + Options()->IndentBetweenTabs();
    }
}

void TPYXPlaylistTabsViewInfo::CalculateZOrder()
{
    // The list runs from bottom to top: Draw paints it forwards and FindButton searches it
    // backwards. With 5 tabs and tab 2 active, the three sortings give 0 1 4 3 2, then 0 1 3 4 2,
    // then 4 3 1 0 2. Without an active tab the index is -1, so the run before it is empty and the
    // run after it covers all tabs.
    FZOrderedButtons->Clear();
    const Integer last = FButtons->Count() - 1;
    const Integer active = Tabs()->ActiveButton() ? Tabs()->ActiveButton()->Index() : -1;
    const auto add = [this](Integer AFrom, Integer ATo) {
        const Integer step = AFrom <= ATo ? 1 : -1;
        for (Integer i = AFrom; i != ATo + step; i += step)
            FZOrderedButtons->Add(FButtons->GetItem(i));
    };
    // Each run may be empty; the active tab goes on top.
    const auto run = [&](Integer AFrom, Integer ATo, bool AAscending) {
        if (AFrom <= ATo)
            AAscending ? add(AFrom, ATo) : add(ATo, AFrom);
    };
    switch (Options()->ZOrderSorting()) {
    case tctzFromLeftAndRightToMain:
        run(0, active - 1, true);
        run(active + 1, last, false);
        break;
    case tctzFromLeftToRight:
        run(0, active - 1, true);
        run(active + 1, last, true);
        break;
    case tctzFromRightToLeft:
        run(active + 1, last, false);
        run(0, active - 1, false);
        break;
    }
    if (active >= 0)
        FZOrderedButtons->Add(FButtons->GetItem(active));
}

TPoint TPYXPlaylistTabsViewInfo::ClientToStrip(const TPoint& APoint) const
{
    // The scroll offset is the place of the strip's origin in the control; subtracting it undoes
    // StripToClient.
    return {APoint.X - FScrollOffset.X, APoint.Y - FScrollOffset.Y};
}

TRect TPYXPlaylistTabsViewInfo::StripToClient(const TRect& ARect) const
{
    return RectOffset(ARect, FScrollOffset.X, FScrollOffset.Y);
}

bool TPYXPlaylistTabsViewInfo::IsFullyVisible(const TRect& ABounds) const
{
    const TRect R = StripToClient(ABounds);
    // Only the axis along the strip counts, and a tab that exactly touches an end still passes. At
    // rest, a tab failing this is neither painted nor found by the mouse.
    return AxisStart(R) >= AxisStart(FClientRect) && AxisEnd(R) <= AxisEnd(FClientRect);
}

Integer TPYXPlaylistTabsViewInfo::GetFirstIndexToShow(Integer AIndex)
{
    if (!FButtons->IsValid(AIndex))
        return 0;
    // Walks back from the tab until the stretch up to its end no longer fits. With tabs of 80 and
    // a strip of 200, tab 4 ends at 400: from tab 3 the stretch is 160, from tab 2 it is 240, so
    // the answer is 3.
    const Integer length = AxisEnd(FClientRect) - AxisStart(FClientRect);
    const Integer end = AxisEnd(FButtons->GetItem(AIndex)->Bounds);
    for (Integer n = AIndex; n >= 0; --n)
        if (end - AxisStart(FButtons->GetItem(n)->Bounds) > length)
            return n + 1;
    return 0;
}

// The furthest the strip scrolls: the last tab is then the last one that fits.
Integer TPYXPlaylistTabsViewInfo::GetMaxFirstIndex() { return GetFirstIndexToShow(FButtons->Count() - 1); }

Integer TPYXPlaylistTabsViewInfo::GetLastFullyVisibleIndex(Integer AFirstIndex)
{
    // The inverse of GetFirstIndexToShow, searched from the end. With tabs of 80 and a strip of
    // 200, tabs 0 and 1 both give 0 and tab 2 gives 1, so for first index 0 the result is 1.
    for (Integer i = FButtons->Count() - 1; i >= 0; --i)
        if (GetFirstIndexToShow(i) == AFirstIndex)
            return i;
    return 0;
}

void TPYXPlaylistTabsViewInfo::SetScrollOffset(const TPoint& APoint)
{
    if (FScrollOffset == APoint)
        return;
    FScrollOffset = APoint;
    Tabs()->Invalidate();
}

void TPYXPlaylistTabsViewInfo::Draw(TCanvas* ACanvas, bool AOnlyFullyVisible)
{
    HDC dc = ACanvas->Handle();
    // Saving the context lets one RestoreDC undo both the clipping and the shifted origin.
    const int saved = SaveDC(dc);
    // Clipping must come before the origin moves, because FClientRect is in control coordinates.
    IntersectClipRect(dc, FClientRect.Left, FClientRect.Top, FClientRect.Right, FClientRect.Bottom);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // Moving the window origin back by the offset moves the drawing forward by it, so tabs can
    // paint at their strip Bounds.
    SetWindowOrgEx(dc, origin.x - FScrollOffset.X, origin.y - FScrollOffset.Y, nullptr);
    for (Integer i = 0; i < FZOrderedButtons->Count(); ++i) {
        TPYXPlaylistTabsTabButton* button = FZOrderedButtons->GetItem(i);
        if (!AOnlyFullyVisible || button->IsFullyVisible())
            button->Draw(ACanvas);
    }
    RestoreDC(dc, saved);
}

bool TPYXPlaylistTabsViewInfo::FindButton(const TPoint& APoint, TPYXPlaylistTabsTabButton*& AButton,
                                          bool ATextureHitTest)
{
    const TPoint P = ClientToStrip(APoint);
    // Searched from the top down, so where tabs overlap the one painted last wins. With the
    // texture test, a point the skin image rejects falls through to the tab underneath.
    for (Integer i = FZOrderedButtons->Count() - 1; i >= 0; --i) {
        TPYXPlaylistTabsTabButton* button = FZOrderedButtons->GetItem(i);
        if (button->IsFullyVisible() && PtInRect(button->Bounds, P) &&
            (!ATextureHitTest || Options()->Skin()->HitTest(button->Bounds, P.X, P.Y))) {
            AButton = button;
            return true;
        }
    }
    AButton = nullptr;
    return false;
}

bool TPYXPlaylistTabsViewInfo::HitTest(const TPoint& APoint, TPYXPlaylistTabsTabButton*& AButton)
{
    // The mouse respects the shape of the skin image, while the drag tests below accept the whole
    // rectangle and leave no dead corners between drop targets.
    return FindButton(APoint, AButton, true);
}

void TPYXPlaylistTabsViewInfo::HitTestDragSort(const TPoint& APoint, TPYXPlaylistTabsDropInfo& ADropInfo)
{
    TPYXPlaylistTabsTabButton* button;
    TPYXPlaylistTabsTabButton* pressed = Tabs()->PressedButton();
    if (!FindButton(APoint, button, false) || button == pressed || !pressed)
        return;
    ADropInfo.Button = button;
    // The side follows from the move MouseUp makes, which gives the dragged tab the target's
    // index. Tab 0 dragged onto tab 2 ends up behind it, tab 2 dragged onto tab 0 in front of it.
    ADropInfo.Position = button->Index() < pressed->Index() ? ptdBefore : ptdAfter;
}

void TPYXPlaylistTabsViewInfo::HitTestFileDrop(const TPoint& APoint, TPYXPlaylistTabsDropInfo& ADropInfo)
{
    TPYXPlaylistTabsTabButton* button;
    if (!FindButton(APoint, button, false))
        return;
    const TRect& B = button->Bounds;
    // The outer fifths of a tab mean beside it, the middle means into its playlist. For a tab from
    // 0 to 100, a position below 20 is before, 20 to 79 is into, and 80 or more is after.
    const TRect inner = RectInflate(B, -(B.Width() / 5), -(B.Height() / 5));
    const TPoint P = ClientToStrip(APoint);
    const Integer at = FVerticalLayout ? P.Y : P.X;
    ADropInfo.Button = button;
    ADropInfo.Position = at < AxisStart(inner) ? ptdBefore : at >= AxisEnd(inner) ? ptdAfter : ptdInto;
}

TRect TPYXPlaylistTabsViewInfo::EdgeBar(const TRect& R, Integer AEdge) const
{
    return FVerticalLayout ? TRect{R.Left, AEdge - DropBarHalf, R.Right, AEdge + DropBarHalf}
                           : TRect{AEdge - DropBarHalf, R.Top, AEdge + DropBarHalf, R.Bottom};
}

void TPYXPlaylistTabsViewInfo::GetDropIndicatorRect(const TPYXPlaylistTabsDropInfo& ADropInfo, TRect& ARect)
{
    // For a drop into a playlist the whole tab stays marked; the other two cases shrink the
    // rectangle to a bar over the edge.
    if (ADropInfo.Button) {
        ARect = StripToClient(ADropInfo.Button->Bounds);
        if (ADropInfo.Position == ptdBefore)
            ARect = EdgeBar(ARect, AxisStart(ARect));
        else if (ADropInfo.Position == ptdAfter)
            ARect = EdgeBar(ARect, AxisEnd(ARect));
        return;
    }
    TPYXPlaylistTabsTabButton* last = FButtons->Last();
    // Without a target tab the bar shows where a new playlist would go: behind the last tab, or at
    // the end of the strip when that tab is out of view.
    if (last && last->IsFullyVisible()) {
        const TRect R = StripToClient(last->Bounds);
        ARect = EdgeBar(R, AxisEnd(R));
    } else
        ARect = EdgeBar(FClientRect, AxisEnd(FClientRect) - DropBarHalf);
}

void TPYXPlaylistTabsViewInfo::GetScrollButtonRect(Integer AIndex, TRect& ARect)
{
    ARect = FClientRect;
    // The references pick the sides along the strip, so one calculation serves both layouts. Index
    // 0 is the band at the start, matching the direction ScrollStep expects.
    Integer& start = FVerticalLayout ? ARect.Top : ARect.Left;
    Integer& end = FVerticalLayout ? ARect.Bottom : ARect.Right;
    if (AIndex == 0)
        end = start + ScrollBandSize;
    else
        start = end - ScrollBandSize;
}

// --- Animation ----------------------------------------------------------------------------

TPYXPlaylistTabsAnimationController::~TPYXPlaylistTabsAnimationController() { Free(FTimer); }

Integer TPYXPlaylistTabsAnimationController::TabStart(Integer AIndex) const
{
    TPYXPlaylistTabsViewInfo* viewInfo = Tabs()->ViewInfo();
    return viewInfo->Buttons()->IsValid(AIndex) ? viewInfo->AxisStart(viewInfo->Buttons()->GetItem(AIndex)->Bounds)
                                                : 0;
}

void TPYXPlaylistTabsAnimationController::AnimateTo(Integer AIndex)
{
    FTargetIndex = AIndex;
    // In these cases the strip jumps. While panning, the finger has already moved it away from
    // where an animation would start.
    if (!FEnabled || Tabs()->IsPanning() || Tabs()->FirstVisibleIndex() < 0 || AIndex < 0) {
        Finish();
        return;
    }
    FStepsLeft = AnimationSteps;
    // A running timer means the strip is between tabs. FPosition is then kept, so a new target
    // continues from the current place instead of jumping back to a tab.
    if (!FTimer) {
        FPosition = Single(TabStart(Tabs()->FirstVisibleIndex()));
        FTimer = TNUXTimer::CreateEx(AnimationInterval, TNotifyEvent(this, &TPYXPlaylistTabsAnimationController::Tick),
                                     false);
    }
    // The remaining distance is divided evenly: from 0 to 240 in 10 steps moves 24 per tick.
    FStep = (Single(TabStart(AIndex)) - FPosition) / Single(FStepsLeft);
    FTimer->SetEnabled(true);
}

void TPYXPlaylistTabsAnimationController::Tick(TObject*)
{
    // The steps may not add up to the exact target because of rounding. One more tick after the
    // last step ends in Finish, which places the strip by the tab's own bounds.
    if (FStepsLeft <= 0) {
        Finish();
        return;
    }
    FPosition += FStep;
    Tabs()->Changed(TPYXPlaylistTabs::ScrollPositionChange);
    --FStepsLeft;
}

void TPYXPlaylistTabsAnimationController::Finish()
{
    FreeAndNil(FTimer);
    // The target is stored before Changed runs, so the SetFirstVisibleIndex inside that pass sees
    // it as current and starts no new scroll.
    Tabs()->FFirstVisibleIndex = FTargetIndex;
    Tabs()->Changed(TPYXPlaylistTabs::BoundsChange);
}

void TPYXPlaylistTabsAnimationController::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    // The flag changes before a running animation is ended, so the pass that Finish causes cannot
    // start another one.
    FEnabled = AValue;
    if (IsAnimating())
        Finish();
}

void TPYXPlaylistTabsAnimationController::SaveAndDisable(bool& AOld)
{
    // The caller hands AOld back to SetEnabled afterwards. Saving the old value, rather than
    // always enabling again, keeps nested uses correct.
    AOld = FEnabled;
    SetEnabled(false);
}

// --- Bindings and services ----------------------------------------------------------------

void TPYXPlaylistTabsBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    // This pin sets the background's drawing state and stays here; the base class handles all
    // others.
    if (!SameTextASCII(ATargetPin, PYXPinSkinDrawingState)) {
        TPYXControlBindings::TargetPinChanged(ATargetPin);
        return;
    }
    Integer value;
    // A value that cannot be read as an integer leaves the state as it was.
    if (DataGetAsInteger(PYXPinSkinDrawingState, value))
        static_cast<TPYXPlaylistTabs*>(Control())->SetSkinDrawingState(value);
}

void TPYXPlaylistTabsBindings::EnumPins(TNUXStringList* APins)
{
    TPYXControlBindings::EnumPins(APins);
    AddPin(APins, PYXPinSkinDrawingState, 0);
}

TPYXPlaylistTabsService::TPYXPlaylistTabsService(TPYXPlaylistTabs* ATabs) : TPYXBindingProviderCustomService(ATabs) {}

TPYXPlaylistTabs* TPYXPlaylistTabsService::Tabs() const { return static_cast<TPYXPlaylistTabs*>(Owner()); }

// Direction 0 scrolls back by one tab, 1 scrolls forward.
void TPYXPlaylistTabsServiceAction::Execute() { Tabs()->ScrollStep(FDirection); }

UnicodeString TPYXPlaylistTabsServiceAction::GetHint()
{
    return ReadActionTextEx(u"Tabs", FDirection == 0 ? PYXPinScrollDown : PYXPinScrollUp);
}

bool TPYXPlaylistTabsServiceAction::IsAccessible()
{
    TPYXPlaylistTabsTabButtonList* buttons = Tabs()->ViewInfo()->Buttons();
    if (buttons->Count() == 0)
        return false;
    // Scrolling back makes sense only while the first tab is out of view, scrolling forward only
    // while the last one is. The empty strip is ruled out above, so there is a tab to ask.
    return !(FDirection == 0 ? buttons->First() : buttons->Last())->IsFullyVisible();
}

void TPYXPlaylistTabsServiceScrolling::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize,
                                                     Integer& ALineSize, Integer& APosition)
{
    TPYXPlaylistTabs* tabs = Tabs();
    AMax = tabs->ViewInfo()->Buttons()->Count();
    AMin = 0;
    APosition = tabs->FirstVisibleIndex();
    ALineSize = 1;
    // The page is the number of tabs that fit from the first visible one. With tabs 3 to 5 in view
    // it is 5 - 3 + 1 = 3.
    APageSize = tabs->ViewInfo()->GetLastFullyVisibleIndex(tabs->FirstVisibleIndex()) - tabs->FirstVisibleIndex() + 1;
}

void TPYXPlaylistTabsServiceScrolling::ScrollInfoSet(Integer APosition)
{
    // The strip must follow the scroll position at once, so the animation is off for the change
    // and then gets its former setting back.
    bool animated;
    Tabs()->AnimationController()->SaveAndDisable(animated);
    Tabs()->SetFirstVisibleIndex(APosition);
    Tabs()->AnimationController()->SetEnabled(animated);
}

// --- The control --------------------------------------------------------------------------

TPYXPlaylistTabs::TPYXPlaylistTabs(TComponent* AOwner) : TPYXControl(AOwner)
{
    // Only a hook that was accepted is removed later, so the result is kept.
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
    FViewInfo = New<TPYXPlaylistTabsViewInfo>(this);
    FProvider = New<TPYXBindingProvider>(this);
    FTabsOptions = New<TPYXPlaylistTabsOptions>(this);
    SetMouseCapabilities({mcLeft, mcRight, mcMiddle, mcDoubleClick});
    // Until this exists, Changed and FullRelayout return at once, so the parts created above
    // cannot start a pass on a half-built control.
    FAnimationController = New<TPYXPlaylistTabsAnimationController>(this);
    FAnimationController->SetEnabled(true);
    TORVOPlaylistController* controller = PlaylistController();
    controller->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(this));
    FProvider->RegisterService(PYXPinScrollDown, New<TPYXPlaylistTabsServiceAction>(this, 0));
    FProvider->RegisterService(PYXPinScrollUp, New<TPYXPlaylistTabsServiceAction>(this, 1));
    FProvider->RegisterService(PYXPinScrolling, New<TPYXPlaylistTabsServiceScrolling>(this));
    BeginUpdate();
    for (Integer i = 0; i < controller->GetStorageCount(); ++i)
        FViewInfo->Buttons()->Add(FViewInfo, controller->GetStorage(i));
    // Attached only after the existing playlists have their tabs. From here on, each change of the
    // list lays the strip out again.
    FViewInfo->Buttons()->OnChanged = [this](TNUXList*) { FullRelayout(); };
    EndUpdate();
    FullRelayout();
    // The listener hears only of later changes, so the current active and playing playlists are
    // fetched here, once their tabs exist.
    ControllerChanged(pccActiveStorage | pccPlayingItem);
}

void TPYXPlaylistTabs::BeforeDestruction()
{
    // The timer's tick uses the view info and the animation, so it stops before anything else is
    // taken down.
    FreeAndNil(FDragScrollTimer);
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher(); dispatcher && FHooked)
        dispatcher->Unhook(this);
    FHooked = false;
    PlaylistController()->ListenerRemove(static_cast<IORVOPlaylistControllerListener*>(this));
    // Disabling ends a running animation while the controller is still there. Once the pointer is
    // cleared, later requests for a pass come to nothing.
    FAnimationController->SetEnabled(false);
    FreeAndNil(FAnimationController);
    TPYXControl::BeforeDestruction();
}

TPYXPlaylistTabs::~TPYXPlaylistTabs()
{
    Free(FTabsOptions);
    Free(FViewInfo);
    Free(FProvider);
}

TPYXBindings* TPYXPlaylistTabs::CreateBindings() { return New<TPYXPlaylistTabsBindings>(this); }

// --- Changes ------------------------------------------------------------------------------

void TPYXPlaylistTabs::EndUpdate()
{
    // Only the outermost call runs the pass, for the bits collected meanwhile.
    if (--FUpdateLockCount == 0)
        Changed(Byte(0));
}

void TPYXPlaylistTabs::Changed(Byte AChanges)
{
    FPendingChanges |= AChanges;
    // Nothing while the control goes: the animation's finish may still ask.
    if (FUpdateLockCount > 0 || FPendingChanges == 0 || !FAnimationController)
        return;
    const Byte changes = FPendingChanges;
    // The steps below call setters that report changes themselves; the lock keeps those from
    // starting a pass inside this one.
    BeginUpdate();
    // This comes first, because the steps below follow these pointers and a tab may just have been
    // deleted.
    ValidateButtons();
    if (changes & BoundsChange)
        FViewInfo->SetClientRect(GetClientRect());
    if (changes & ButtonsChange) {
        FViewInfo->CalculateLayout();
        FViewInfo->CalculateZOrder();
    }
    if (changes & (BoundsChange | ButtonsChange)) {
        // The animation was aimed at positions of the old layout, so it is brought to its end
        // first.
        if (FAnimationController->IsAnimating())
            FAnimationController->Finish();
        // The number of tabs or the length of the strip may have changed, so the first index is
        // limited again, now against the new layout.
        SetFirstVisibleIndex(FFirstVisibleIndex);
    }
    if (changes & (ScrollPositionChange | BoundsChange | ButtonsChange))
        UpdateScrollOffset();
    // A finished scroll reaches this too, since Finish reports BoundsChange; bound scroll bars and
    // buttons then read the new position.
    if (changes & (BoundsChange | ButtonsChange)) {
        FProvider->NotifyPinChanged(PYXPinScrolling);
        FProvider->NotifyPinChanged(PYXPinScrollDown);
        FProvider->NotifyPinChanged(PYXPinScrollUp);
    }
    Invalidate();
    // Bits reported by the steps above are dropped with the rest. A step must not count on them
    // for another pass.
    FPendingChanges = 0;
    --FUpdateLockCount;
}

void TPYXPlaylistTabs::FullRelayout()
{
    if (!FAnimationController)
        return;
    bool animated;
    // A new layout takes effect at once instead of sliding into place.
    FAnimationController->SaveAndDisable(animated);
    Changed(BoundsChange | ButtonsChange);
    SetFirstVisibleIndex(FFirstVisibleIndex);
    FAnimationController->SetEnabled(animated);
}

void TPYXPlaylistTabs::ValidateButtons()
{
    TPYXPlaylistTabsTabButtonList* buttons = FViewInfo->Buttons();
    // Deleted tabs are recognized by comparing pointers only; the tab itself must not be touched
    // here.
    const auto gone = [buttons](TPYXPlaylistTabsTabButton* AButton) {
        return AButton && buttons->IndexOf(AButton) < 0;
    };
    if (gone(FPlayingButton))
        SetPlayingButton(nullptr);
    if (gone(FActiveButton))
        SetActiveButton(nullptr);
    if (gone(FHotButton))
        SetHotButton(nullptr);
    // A tab pressed or dragged onto when its playlist closed must not be
    // used by the release.
    if (gone(FPressedButton) || gone(FDropInfo.Button))
        ResetDragState();
}

void TPYXPlaylistTabs::SetFirstVisibleIndex(Integer AIndex)
{
    // The outer limit handles two cases. Without tabs its upper end is -1, so -1 stands for an
    // empty strip; and when the last tab is longer than the strip, GetMaxFirstIndex gives one more
    // than the last index.
    const Integer index = Clamp(Clamp(AIndex, 0, FViewInfo->GetMaxFirstIndex()), 0,
                                FViewInfo->Buttons()->Count() - 1);
    if (index == FFirstVisibleIndex)
        return;
    // The animation takes its start from the old FFirstVisibleIndex, so it has to be called before
    // the new one is stored.
    FAnimationController->AnimateTo(index);
    FFirstVisibleIndex = index;
}

void TPYXPlaylistTabs::ScrollStep(Integer ADirection)
{
    SetFirstVisibleIndex(FFirstVisibleIndex + (ADirection == 0 ? -1 : 1));
}

void TPYXPlaylistTabs::MakeTabVisible(TPYXPlaylistTabsTabButton* AButton)
{
    if (!AButton || AButton->IsFullyVisible())
        return;
    Integer index = AButton->Index();
    // A tab before the visible range becomes the first one. A tab behind it is scrolled in just
    // far enough to be the last that fits: with tabs of 80 and a strip of 200, tab 4 makes tab 3
    // the first.
    if (index > FFirstVisibleIndex)
        index = FViewInfo->GetFirstIndexToShow(index);
    SetFirstVisibleIndex(index);
}

void TPYXPlaylistTabs::UpdateScrollOffset()
{
    TPYXPlaylistTabsTabButtonList* buttons = FViewInfo->Buttons();
    if (buttons->Count() == 0)
        return;
    // In motion the offset comes from the animated position, cut to whole units.
    if (FAnimationController->IsAnimating()) {
        TPoint offset{FViewInfo->ClientRect().Left, FViewInfo->ClientRect().Top};
        (VerticalLayout() ? offset.Y : offset.X) -= Integer(std::trunc(FAnimationController->Position()));
        FViewInfo->SetScrollOffset(offset);
        return;
    }
    // At rest the first visible tab is put at the start of the strip. With a left offset of 4 and
    // a tab starting at 240, the scroll offset is 4 - 240 = -236.
    const TRect& first = buttons->GetItem(Clamp(FFirstVisibleIndex, 0, buttons->Count() - 1))->Bounds;
    FViewInfo->SetScrollOffset({FTabsOffset.Left - first.Left, FTabsOffset.Top - first.Top});
}

TPYXPlaylistTabsTabButton* TPYXPlaylistTabs::ButtonAt(const TPoint& APoint)
{
    TPYXPlaylistTabsTabButton* button = nullptr;
    // Points in the margins around the strip never hit a tab.
    if (PtInRect(FViewInfo->ClientRect(), APoint))
        FViewInfo->HitTest(APoint, button);
    return button;
}

TPYXPlaylistTabsTabButton* TPYXPlaylistTabs::ButtonAtCursor() { return ButtonAt(GetMouseClientPos()); }

TPYXPlaylistTabsTabButton* TPYXPlaylistTabs::ButtonOf(TORVOPlaylistStorage* AStorage) const
{
    // A null playlist, or one without a tab, gives null, which clears the active or playing tab.
    const Integer index = AStorage ? FViewInfo->Buttons()->IndexOf(AStorage) : -1;
    return index >= 0 ? FViewInfo->Buttons()->GetItem(index) : nullptr;
}

void TPYXPlaylistTabs::SetActiveButton(TPYXPlaylistTabsTabButton* AButton)
{
    if (AButton == FActiveButton)
        return;
    FActiveButton = AButton;
    // A change of the active tab cancels a press or drag in progress.
    ResetDragState();
    // The active tab is painted on top, so the z-order must be built again, not just the picture.
    Changed(ButtonsChange | StatesChange);
    MakeTabVisible(FActiveButton);
}

void TPYXPlaylistTabs::SetHotButton(TPYXPlaylistTabsTabButton* AButton)
{
    if (AButton == FHotButton)
        return;
    FHotButton = AButton;
    // A hint on screen still describes the tab the pointer has left.
    if (Application)
        Application->CancelHint();
    Changed(StatesChange);
}

void TPYXPlaylistTabs::SetPlayingButton(TPYXPlaylistTabsTabButton* AButton)
{
    if (AButton == FPlayingButton)
        return;
    FPlayingButton = AButton;
    Changed(StatesChange);
}

void TPYXPlaylistTabs::SetSkinDrawingState(Integer AValue)
{
    if (AValue == FSkinDrawingState)
        return;
    FSkinDrawingState = AValue;
    Invalidate();
}

void TPYXPlaylistTabs::SetTabsOffset(const TRect& AValue)
{
    if (AValue == FTabsOffset)
        return;
    FTabsOffset = AValue;
    FullRelayout();
}

void TPYXPlaylistTabs::SetVerticalLayout(bool AValue)
{
    if (AValue == FViewInfo->VerticalLayout())
        return;
    FViewInfo->SetVerticalLayout(AValue);
    Skin()->SetTilePointMode(AValue ? tpmVertical : tpmHorizontal);
    FullRelayout();
}

void TPYXPlaylistTabs::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    FullRelayout();
}

// --- Notifications ------------------------------------------------------------------------

void TPYXPlaylistTabs::ControllerChanged(Integer AChanges)
{
    TORVOPlaylistController* controller = PlaylistController();
    if (AChanges & pccActiveStorage)
        SetActiveButton(ButtonOf(controller->ActiveStorage()));
    if (AChanges & pccPlayingItem)
        SetPlayingButton(ButtonOf(controller->PlayingStorage()));
}

// The list reports the new tab through OnChanged, which lays the strip out.
void TPYXPlaylistTabs::StorageAdded(TORVOPlaylistStorage* AStorage) { FViewInfo->Buttons()->Add(FViewInfo, AStorage); }

void TPYXPlaylistTabs::StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistChanges AChanges, Integer)
{
    if (AChanges & (ChangeBit(pscName) | ChangeBit(pscReadOnly)))
        Invalidate();
}

void TPYXPlaylistTabs::StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer AIndex)
{
    TPYXPlaylistTabsTabButtonList* buttons = FViewInfo->Buttons();
    buttons->Move(buttons->IndexOf(AStorage), AIndex);
    // Both the positions and the z-order follow the order of the list.
    Changed(ButtonsChange);
}

void TPYXPlaylistTabs::StorageRemoved(TORVOPlaylistStorage* AStorage)
{
    // The lock leaves a single pass for the end; it clears the pointers to the removed tab.
    BeginUpdate();
    FViewInfo->Buttons()->RemoveAll(AStorage);
    EndUpdate();
}

void TPYXPlaylistTabs::CoreMessage(Cardinal AMessage, Integer, void*, HRESULT&)
{
    if (AMessage != PYXCoreSkinLoaded)
        return;
    bool animated;
    FAnimationController->SaveAndDisable(animated);
    // A new skin can change the size of the tabs and push the active one out of view. It is
    // brought back without animation.
    MakeTabVisible(FActiveButton);
    FAnimationController->SetEnabled(animated);
}

bool TPYXPlaylistTabs::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXPlaylistTabs::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }

void TPYXPlaylistTabs::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }

void TPYXPlaylistTabs::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

// --- Painting and hints -------------------------------------------------------------------

void TPYXPlaylistTabs::DrawContent(TCanvas* ACanvas)
{
    Skin()->Draw(ACanvas->Handle(), GetClientRect(), FSkinDrawingState);
    // Cut-off tabs are painted only while the strip moves; at rest it shows whole tabs only.
    FViewInfo->Draw(ACanvas, !FIsPanning && !FAnimationController->IsAnimating());
    if (IsEmptyRect(FDropInfo.Rect))
        return;
    const TRect R{FDropInfo.Rect.Left, FDropInfo.Rect.Top, FDropInfo.Rect.Right - 1, FDropInfo.Rect.Bottom - 1};
    GpFillRect(ACanvas->Handle(), R, FDragDropIndicator, 50);
    GpFrameRect(ACanvas->Handle(), R, FDragDropIndicatorBorder, 255);
}

void TPYXPlaylistTabs::GetHint(UnicodeString& AText)
{
    AText.clear();
    if (FHotButton)
        FHotButton->GetHint(AText);
}

// --- Mouse --------------------------------------------------------------------------------

void TPYXPlaylistTabs::ActivateButton(TPYXPlaylistTabsTabButton* AButton)
{
    PlaylistController()->SetActiveStorage(AButton->Storage());
}

void TPYXPlaylistTabs::CloseButton(TPYXPlaylistTabsTabButton* AButton)
{
    if (!TPYXDesignHelper::IsDesigning())
        PlaylistController()->CloseStorage(AButton->Storage(), 0);
}

void TPYXPlaylistTabs::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    // Remembered for any mouse button, since a drag needs to know where it began. Null means the
    // press hit the empty strip.
    FPressedButton = ButtonAt({X, Y});
    if (FPressedButton || AButton != mbLeft || !Container())
        return;
    // Empty strip moves the window.
    TComPtr<IPYXSceneDragHelper> helper;
    if (TWinControl* scene = Container()->GetScene(); scene && Supports(scene, helper))
        helper->StartDrag(ClientToScreen({X, Y}));
}

void TPYXPlaylistTabs::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    if (FIsDragSorting) {
        // Without a target the order stays as it is. Either way the release ends here, so dragging
        // a tab does not also activate one.
        if (FDropInfo.Button && FPressedButton)
            FPressedButton->Storage()->SetIndex(FDropInfo.Button->Index());
        ResetDragState();
        return;
    }
    if (TPYXPlaylistTabsTabButton* button = ButtonAt({X, Y})) {
        // Any button other than the middle one activates the tab, so a right click selects it
        // before its menu opens.
        if (AButton == mbMiddle)
            CloseButton(button);
        else
            ActivateButton(button);
    }
    if (AButton == mbRight && Container() && TPYXControl::CanShowContextMenu(AButton))
        PopupContextMenu(AButton, ClientToScreen({X, Y}));
}

TComponent* TPYXPlaylistTabs::GetPopupComponent(const TPoint& APoint)
{
    // Over a tab no component is offered for the popup.
    return ButtonAt(ScreenToClient(APoint)) ? nullptr : this;
}

void TPYXPlaylistTabs::DblClick()
{
    if (TPYXDesignHelper::IsDesigning())
        return;
    if (TPYXPlaylistTabsTabButton* button = ButtonAtCursor())
        ActivateButton(button);
    else
        CreatePlaylistByDialog();
}

void TPYXPlaylistTabs::CreatePlaylistByDialog()
{
    // Without a scene the dialog opens without an owner form.
    TComponent* owner = Container() && Container()->GetScene() ? GetParentForm(Container()->GetScene()) : nullptr;
    UnicodeString name = PlaylistDefaultName();
    if (InputQuery(ReadLocalizedMessage(1), ReadLocalizedMessage(2), name, owner))
        PlaylistController()->AddStorage(name, true);
}

void TPYXPlaylistTabs::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXPlaylistTabsTabButton* button = ButtonAt({X, Y});
    // FPressedButton can outlive the release, for instance after a click on the tab that is
    // already active, so the button must also still be down.
    if (!FIsDragSorting && !TPYXDesignHelper::IsDesigning() && FPressedButton && GetPressed()) {
        // Sorting starts only when the pointer reaches another tab, so a small movement within the
        // pressed one remains a click.
        FIsDragSorting = button && button != FPressedButton;
        if (FIsDragSorting)
            StartDragScrollTimer();
    }
    if (FIsDragSorting) {
        // If the button is no longer down, its release was missed, and the drag is given up
        // without moving anything.
        if (GetPressed()) {
            CalculateDropInfo({X, Y});
            SetCursor(FDropInfo.Button ? crDrag : crNoDrop);
        } else
            ResetDragState();
        return;
    }
    SetHotButton(button);
    SetCursor(button && button != FActiveButton ? crHandPoint : crDefault);
    TPYXControl::MouseMove(AShift, X, Y);
}

void TPYXPlaylistTabs::MouseLeave()
{
    TPYXControl::MouseLeave();
    SetHotButton(nullptr);
}

void TPYXPlaylistTabs::ResetDragState()
{
    // Sorting and file drags share this timer and the drop data, so both end through here; the
    // repaint removes the drop mark.
    FreeAndNil(FDragScrollTimer);
    FDropInfo = {};
    FPressedButton = nullptr;
    FIsDragSorting = false;
    Invalidate();
}

bool TPYXPlaylistTabs::MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer, Integer)
{
    TPYXPlaylistTabsTabButtonList* buttons = FViewInfo->Buttons();
    // The wheel counts as handled even when there is nothing to switch to.
    if (buttons->Count() <= 1)
        return true;
    // With Ctrl the strip scrolls and the active tab stays. Without it the neighbouring tab is
    // activated, stopping at either end.
    if (AShift.Contains(ssCtrl)) {
        ScrollStep(AWheelDelta < 0 ? 1 : 0);
        return true;
    }
    const Integer active = FActiveButton ? FActiveButton->Index() : 0;
    if (AWheelDelta > 0 && active > 0)
        ActivateButton(buttons->GetItem(active - 1));
    else if (AWheelDelta < 0 && active < buttons->Count() - 1)
        ActivateButton(buttons->GetItem(active + 1));
    return true;
}

// --- Gestures -----------------------------------------------------------------------------

void TPYXPlaylistTabs::GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    AGestures = {igPan};
    AOptions = {VerticalLayout() ? igoPanSingleFingerVertical : igoPanSingleFingerHorizontal};
}

void TPYXPlaylistTabs::Gesture(const TGestureEventInfo& AEventInfo)
{
    if (AEventInfo.GestureID != igiPan)
        return;
    // While this is set, cut-off tabs are painted and a change of the first index takes effect
    // without animation.
    FIsPanning = true;
    // The first event only sets the reference point, so its own movement is 0; each later event
    // moves the strip by the distance since the one before.
    if (AEventInfo.Flags.Contains(gfBegin))
        FPanOrigin = AEventInfo.Location;
    TPoint offset = FViewInfo->ScrollOffset();
    if (VerticalLayout())
        offset.Y += AEventInfo.Location.Y - FPanOrigin.Y;
    else
        offset.X += AEventInfo.Location.X - FPanOrigin.X;
    FViewInfo->SetScrollOffset(offset);
    FPanOrigin = AEventInfo.Location;
    if (AEventInfo.Flags.Contains(gfEnd)) {
        // Called while FIsPanning is still set, so the strip snaps to the tab instead of animating
        // from the old index.
        SetFirstVisibleIndex(NearestFirstIndex());
        FIsPanning = false;
        // SetFirstVisibleIndex does nothing when the index is unchanged, so the dragged offset is
        // put right here.
        UpdateScrollOffset();
    }
}

Integer TPYXPlaylistTabs::NearestFirstIndex()
{
    TPYXPlaylistTabsTabButtonList* buttons = FViewInfo->Buttons();
    const TRect& strip = FViewInfo->ClientRect();
    for (Integer i = 0; i < buttons->Count(); ++i) {
        const TRect R = FViewInfo->StripToClient(buttons->GetItem(i)->Bounds);
        const TRect inside = RectIntersect(R, strip);
        if (IsEmptyRect(inside))
            continue;
        // The first tab that shows at all stays first if at least half of it is in view. Of a tab
        // 80 wide with 30 showing, 2 * 30 is less than 80, so the next one is taken. Int64 keeps
        // the products from overflowing.
        const Int64 area = Int64(R.Width()) * R.Height();
        return 2 * Int64(inside.Width()) * inside.Height() >= area ? i : i + 1;
    }
    return 0;
}

// --- Dragging tabs and dropping files -----------------------------------------------------

void TPYXPlaylistTabs::StartDragScrollTimer()
{
    if (!FDragScrollTimer)
        FDragScrollTimer =
            TNUXTimer::CreateEx(DragScrollInterval, TNotifyEvent(this, &TPYXPlaylistTabs::DragScrollTick));
}

void TPYXPlaylistTabs::DragScrollTick(TObject*)
{
    // Index 0 and 1 name the band and the scroll direction alike.
    for (Integer index = 0; index <= 1; ++index) {
        TRect band;
        FViewInfo->GetScrollButtonRect(index, band);
        if (PtInRect(band, FLastDragPoint)) {
            ScrollStep(index);
            // The tabs have moved under a pointer that may be resting, so the target is worked out
            // again for the same point.
            CalculateDropInfo(FLastDragPoint);
        }
    }
}

void TPYXPlaylistTabs::CalculateDropInfo(const TPoint& APoint)
{
    // Kept for the comparison at the end, so that moving within one target does not repaint.
    const TPYXPlaylistTabsDropInfo old = FDropInfo;
    FDropInfo = {};
    FLastDragPoint = APoint;
    if (PtInRect(RectInflate(GetClientRect(), -DropMargin, -DropMargin), APoint)) {
        if (FIsDragSorting)
            FViewInfo->HitTestDragSort(APoint, FDropInfo);
        else
            FViewInfo->HitTestFileDrop(APoint, FDropInfo);
    }
    // A file drop outside any tab creates a playlist, so it gets a mark too; sorting needs a tab
    // to drop on. The rectangle is written into the struct that is also passed in, which works
    // because only Button and Position are read from it.
    if (!FIsDragSorting || FDropInfo.Button)
        FViewInfo->GetDropIndicatorRect(FDropInfo, FDropInfo.Rect);
    if (!(FDropInfo == old))
        Invalidate();
}

void TPYXPlaylistTabs::DragEnter(TNUXDropTarget* ADropTarget)
{
    ADropTarget->SetDataText(AllowVirtualFilesFormat, u"1");
    StartDragScrollTimer();
}

void TPYXPlaylistTabs::DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&,
                                const TPoint& AScreenPoint)
{
    CalculateDropInfo(ScreenToClient(AScreenPoint));
    // Over a tab its playlist must be writable. Elsewhere the caller's value of AAccept is left
    // alone.
    if (FDropInfo.Button)
        AAccept = !FDropInfo.Button->Storage()->ReadOnly();
}

void TPYXPlaylistTabs::DragLeave(TNUXDropTarget* ADropTarget)
{
    ADropTarget->SetDataText(AllowVirtualFilesFormat, u"0");
    ResetDragState();
}

void TPYXPlaylistTabs::Drop(TNUXDropTarget* ADropTarget, const TPoint&)
{
    // GetFiles hands over the list, and every way out after this check has to free it.
    TNUXStringList* files = nullptr;
    if (!ADropTarget->GetFiles(files) || !files)
        return;
    try {
        if (files->Count() > 0) {
            TORVOPlaylistController* controller = PlaylistController();
            // A copy is needed: adding a playlist can call back through the listener, and a change
            // of the active tab clears FDropInfo.
            const TPYXPlaylistTabsDropInfo target = FDropInfo;
            TORVOPlaylistStorage* storage = target.Button ? target.Button->Storage() : nullptr;
            // A drop beside a tab or on the empty strip goes into a new playlist named after the
            // first file; only a drop onto the middle of a tab uses that tab's own.
            if (target.Position != ptdInto || !storage) {
                TORVOPlaylistStorage* created = controller->AddStorage(PlaylistAutoName(files->GetString(0)), false);
                if (target.Button && target.Position == ptdBefore)
                    created->SetIndex(target.Button->Index());
                else if (target.Button && target.Position == ptdAfter)
                    created->SetIndex(target.Button->Index() + 1);
                storage = created;
            }
            // Items dragged out of a playlist view leave the active playlist as it is.
            controller->AddFiles(files, false, !PlaylistDragInProgress(), -1, storage);
        }
    } catch (...) {
        // The drag state and the list are cleaned up before the exception goes on, so a failed
        // drop leaves no mark and no timer behind.
        Free(files);
        ResetDragState();
        throw;
    }
    Free(files);
    ResetDragState();
}

} // namespace v3
