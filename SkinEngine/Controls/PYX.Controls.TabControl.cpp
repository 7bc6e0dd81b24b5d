#include "SkinEngine/Controls/PYX.Controls.TabControl.h"

#include <algorithm>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Timers.h"

IMPLEMENT_CLASS(TPYXTabControlTab, [](TClassBuilder<TPYXTabControlTab>& c) { c.Implements<INUXAnimateControl>(); })
IMPLEMENT_CLASS(TPYXTabControlViewInfo)
IMPLEMENT_CLASS(TPYXTabControlAnimationController)
IMPLEMENT_CLASS(TPYXTabControlBindings)
IMPLEMENT_CLASS(TPYXTabControlOptions, [](TClassBuilder<TPYXTabControlOptions>& c) {
    using C = TPYXTabControlOptions;
    const char16_t* fonts[] = {u"Font",        u"FontHot",           u"FontActive",           u"FontActiveHot",
                               u"FontPlaying", u"FontPlayingActive", u"FontPlayingActiveHot", u"FontPlayingHot"};
    for (Integer i = 0; i < C::FontCount; ++i)
        c.Property(fonts[i], &C::FontAt, &C::SetFontAt).Index(i);
    c.Property(u"AutoAlignTabs", &C::AutoAlignTabs, &C::SetAutoAlignTabs).Default(true);
    c.Property(u"AutoSize", &C::AutoSize, &C::SetAutoSize).Default(false);
    c.Property(u"AutoSizeMaxWidth", &C::AutoSizeMaxWidth, &C::SetAutoSizeMaxWidth).Default(0);
    c.Property(u"FillTheWidth", &C::FillTheWidth, &C::SetFillTheWidth).Default(false);
    c.Property(u"IndentBetweenTabs", &C::IndentBetweenTabs, &C::SetIndentBetweenTabs).Default(0);
    c.Property(u"ShowPartiallyVisibleTabs", &C::ShowPartiallyVisibleTabs, &C::SetShowPartiallyVisibleTabs)
        .Default(false);
    c.Property(u"Skin", &C::Skin, &C::SetSkin);
    c.Property(u"SkinFillMode", &C::SkinFillMode, &C::SetSkinFillMode).Default(pfmOverlay);
    c.Property(u"TextAlignment", &C::TextAlignment, &C::SetTextAlignment).Default(taCenter);
    c.Property(u"TextOffsets", &C::TextOffsets, &C::SetTextOffsets);
    c.Property(u"TextOffsetsActive", &C::TextOffsetsActive, &C::SetTextOffsetsActive);
    c.Property(u"ZOrderSorting", &C::ZOrderSorting, &C::SetZOrderSorting).Default(tctzFromLeftAndRightToMain);
})
IMPLEMENT_CLASS(TPYXTabControl, [](TClassBuilder<TPYXTabControl>& c) {
    using C = TPYXTabControl;
    c.Property(u"AllowFading", &C::AllowFading, &C::SetAllowFading).Default(true);
    c.Property(u"DragDropIndicator", &C::DragDropIndicator, &C::SetDragDropIndicator);
    c.Property(u"DragDropIndicatorBorder", &C::DragDropIndicatorBorder, &C::SetDragDropIndicatorBorder);
    c.Property(u"TabsOffset", &C::TabsOffset, &C::SetTabsOffset);
    c.Property(u"TabsOptions", &C::TabsOptions);
    c.Property(u"VerticalLayout", &C::VerticalLayout, &C::SetVerticalLayout).Default(false);
    c.Property(u"SkinDrawingIndex", &C::SkinDrawingIndex, &C::SetSkinDrawingIndex).Public();
    c.Implements<IPYXHandlersMouseDblClick>();
    c.Implements<IPYXBindingClientTabControl>();
    c.Implements<IPYXDropTarget>();
    c.Implements<IORVOMessageHook>();
})

const TUnit PYXControlsTabControlUnit{"PYX.Controls.TabControl",
                                      [] { RegisterClass(TPYXTabControl::StaticClass()); },
                                      [] { UnRegisterClass(TPYXTabControl::StaticClass()); }};

namespace {

constexpr UInt64 TabScrollAnimationTime = 200;
constexpr Cardinal TabScrollAnimationTick = 10;
constexpr Cardinal TabHotFadeTime = 200;
constexpr Cardinal TabAutoScrollInterval = 200;
constexpr Cardinal TabAutoActivateInterval = 1000;

Integer TabSign(Integer AValue) { return (AValue > 0) - (AValue < 0); }

// "ScrollDown" shows the tabs before the viewport, "ScrollUp" those after it.
class TPYXTabControlServiceAction : public TPYXBindingProviderCustomService,
                                    public virtual IPYXBindingServiceHint,
                                    public virtual IPYXBindingServiceAccessibility,
                                    public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXTabControlServiceAction, TPYXBindingProviderCustomService)
public:
    TPYXTabControlServiceAction(TPYXTabControl* AOwner, bool AScrollNext)
        : TPYXBindingProviderCustomService(AOwner), FScrollNext(AScrollNext)
    {
    }
    void Execute() override { Owner()->Scroll(FScrollNext); }
    bool IsAccessible() override
    {
        const std::vector<TPYXTabControlTab*>& tabs = Owner()->ViewInfo()->Tabs();
        if (tabs.empty())
            return false;
        return (FScrollNext ? tabs.back() : tabs.front())->Visibility() != tctbvFullyVisible;
    }
    void GetHint(UnicodeString& AHint) override
    {
        AHint = ReadActionTextEx(u"Tabs", FScrollNext ? u"ScrollUp" : u"ScrollDown");
    }

private:
    TPYXTabControl* Owner() const { return static_cast<TPYXTabControl*>(FOwner); }
    bool FScrollNext;
};

class TPYXTabControlServiceScrolling : public TPYXBindingProviderCustomService,
                                       public virtual IPYXBindingServiceActionScroll,
                                       public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TPYXTabControlServiceScrolling, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override
    {
        TPYXTabControlViewInfo* info = Owner()->ViewInfo();
        AMin = 0;
        if (Owner()->TabsOptions()->AutoAlignTabs()) {
            AMax = info->KeyPositions().Count() - 1;
            APageSize = 1;
            ALineSize = 1;
            APosition = info->KeyPositions().GetNearest(info->ViewportPosition());
        } else {
            AMax = info->ContentExtent();
            APageSize = info->ViewportExtent();
            ALineSize = Owner()->ScaleFactor()->Apply(5);
            APosition = info->ViewportPosition();
        }
    }
    void ScrollInfoSet(Integer& APosition) override
    {
        TPYXTabControlViewInfo* info = Owner()->ViewInfo();
        Owner()->AnimationController()->Lock();
        if (!Owner()->TabsOptions()->AutoAlignTabs())
            info->SetViewportPosition(APosition);
        else if (APosition >= 0 && APosition < info->KeyPositions().Count())
            info->SetViewportPosition(info->KeyPositions()[APosition]);
        Owner()->AnimationController()->Unlock();
        Owner()->Invalidate();
    }
    bool IsAccessible() override
    {
        Integer max = 0, min = 0, page = 0, line = 0, position = 0;
        ScrollInfoGet(max, min, page, line, position);
        return max - min >= page;
    }

private:
    TPYXTabControl* Owner() const { return static_cast<TPYXTabControl*>(FOwner); }
};

} // namespace

IMPLEMENT_CLASS(TPYXTabControlServiceAction, [](TClassBuilder<TPYXTabControlServiceAction>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXTabControlServiceScrolling, [](TClassBuilder<TPYXTabControlServiceScrolling>& c) {
    c.Implements<IPYXBindingServiceActionScroll>();
    c.Implements<IPYXBindingServiceAccessibility>();
})

// --- Tabs -----------------------------------------------------------------------

TSize TPYXTabControlTab::MeasureSize()
{
    TPYXTabControlOptions* options = FTabControl->TabsOptions();
    TSize size = options->Skin()->FrameSize();
    if (!options->AutoSize())
        return size;
    const TSize viewport = FTabControl->ViewInfo()->ViewportSize();
    if (FTabControl->VerticalLayout()) {
        size.cx = std::max(size.cx, viewport.cx);
        return size;
    }
    size.cy = std::max(size.cy, viewport.cy);
    if (options->AutoSizeMaxWidth() > 0) {
        const TRect offsets = FTabControl->ScaleFactor()->Apply(options->TextOffsets()->Value());
        TPYXFont* font = options->GetFontForState(State());
        const Integer text = offsets.Left + offsets.Right + font->MeasureSize(Caption()).cx;
        size.cx = std::min(std::max(size.cx, text), FTabControl->ScaleFactor()->Apply(options->AutoSizeMaxWidth()));
    }
    return size;
}

void TPYXTabControlTab::BeforeDestruction()
{
    GetAnimationManager()->RemoveOwner(this);
    TNUXUnknownObject::BeforeDestruction();
}

void TPYXTabControlTab::Draw(TCanvas* ACanvas)
{
    if (!GetAnimationManager()->Draw(this, ACanvas->Handle(), FBounds))
        DrawIn(ACanvas, FBounds);
}

void TPYXTabControlTab::DrawTo(TCanvas* ACanvas, const TPoint& P)
{
    DrawIn(ACanvas, RectOffset(FBounds, P.X - FBounds.Left, P.Y - FBounds.Top));
}

void TPYXTabControlTab::Invalidate() { FTabControl->Invalidate(); }

void TPYXTabControlTab::DrawIn(TCanvas* ACanvas, const TRect& R)
{
    TPYXTabControlOptions* options = FTabControl->TabsOptions();
    const TPYXTabControlTabStates state = State();
    options->Skin()->Draw(ACanvas->Handle(), R, options->GetSkinFrameIndex(state), 255);
    TNUXRect* offsets = Active() ? options->TextOffsetsActive() : options->TextOffsets();
    const TRect text = RectShrinkByMargins(R, FTabControl->ScaleFactor()->Apply(offsets->Value()));
    DrawSkinText(ACanvas->Handle(), text, Caption(), true, taVerticalCenter, options->TextAlignment(),
                 options->GetFontForState(state));
}

bool TPYXTabControlTab::Active() const { return FTabControl->TabActive() == this; }

TRect TPYXTabControlTab::BoundsOnDisplay() const
{
    TPYXTabControlViewInfo* info = FTabControl->ViewInfo();
    const TRect& offsets = info->ContentOffsets();
    const Integer position = info->ViewportPosition();
    return RectOffset(FBounds, offsets.Left - (info->Vertical() ? 0 : position),
                      offsets.Top - (info->Vertical() ? position : 0));
}

UnicodeString TPYXTabControlTab::Caption() const
{
    UnicodeString caption;
    if (IPYXBindingServiceTabControl* service = FTabControl->Service())
        service->GetSheetCaption(FSheet, caption);
    return caption;
}

UnicodeString TPYXTabControlTab::Hint() const
{
    UnicodeString hint;
    if (IPYXBindingServiceTabControl* service = FTabControl->Service())
        service->GetSheetHint(FSheet, hint);
    return hint;
}

Integer TPYXTabControlTab::Index() const { return FTabControl->ViewInfo()->FindTab(FSheet); }

TPYXTabControlTabStates TPYXTabControlTab::State() const
{
    TPYXTabControlTabStates state;
    if (Active())
        state.Include(cbsActive);
    if (FTabControl->TabHot() == this)
        state.Include(cbsHovered);
    if (FTabControl->TabPlaying() == this)
        state.Include(cbsPlaying);
    return state;
}

TPYXTabControlTabVisiblity TPYXTabControlTab::Visibility() const
{
    TPYXTabControlViewInfo* info = FTabControl->ViewInfo();
    const TRect viewport = info->ViewportRectAbsolute();
    auto inside = [&](Integer AValue) { return AValue >= info->Start(viewport) && AValue <= info->Finish(viewport); };
    const bool start = inside(info->Start(FBounds)), finish = inside(info->Finish(FBounds));
    if (start && finish)
        return tctbvFullyVisible;
    return start || finish ? tctbvPartiallyVisible : tctbvHidden;
}

// --- Key positions --------------------------------------------------------------

void TPYXTabControlKeyPositions::Add(Integer AValue)
{
    if (std::find(FItems.begin(), FItems.end(), AValue) == FItems.end())
        FItems.push_back(AValue);
}

Integer TPYXTabControlKeyPositions::GetNearest(Integer AValue) const
{
    Integer best = -1;
    Int64 bestDistance = 0;
    for (size_t i = 0; i < FItems.size(); ++i) {
        const Int64 distance = std::abs(Int64(FItems[i]) - AValue);
        if (best < 0 || distance < bestDistance) {
            best = Integer(i);
            bestDistance = distance;
        }
    }
    return best;
}

// --- Options --------------------------------------------------------------------

TPYXTabControlOptions::TPYXTabControlOptions(TPYXTabControl* AOwner)
    : TPYXFonts(AOwner, TNotifyEvent(this, &TPYXTabControlOptions::Remeasure)),
      FTabControl(AOwner),
      FSkin(New<TPYXTexture>(this, TNotifyEvent(this, &TPYXTabControlOptions::Remeasure))),
      FTextOffsets(New<TNUXRect>(TNotifyEvent(this, &TPYXTabControlOptions::Remeasure))),
      FTextOffsetsActive(New<TNUXRect>(TNotifyEvent(this, &TPYXTabControlOptions::Remeasure)))
{
    FSkin->SetCapabilities({ataHitTest});
}

TPYXTabControlOptions::~TPYXTabControlOptions()
{
    Free(FTextOffsetsActive);
    Free(FTextOffsets);
    Free(FSkin);
}

// The pair of a state: the normal font and the hot one.
TPYXFont* TPYXTabControlOptions::GetFontForState(TPYXTabControlTabStates AState)
{
    const bool playing = AState.Contains(cbsPlaying), active = AState.Contains(cbsActive);
    const Integer pair[2] = {playing && active ? 5 : active ? 2 : playing ? 4 : 0,
                             playing && active ? 6 : active ? 3 : playing ? 7 : 1};
    auto colourSet = [](TPYXFont* AFont) {
        return AFont->Color() != TAlphaColorNone && AFont->Color() != TAlphaColorDefault;
    };
    if (AState.Contains(cbsHovered) && colourSet(GetFont(pair[1])))
        return GetFont(pair[1]);
    if (colourSet(GetFont(pair[0])))
        return GetFont(pair[0]);
    return GetFont(0);
}

Integer TPYXTabControlOptions::GetSkinFrameIndex(TPYXTabControlTabStates AState) const
{
    const Integer a = AState.Contains(cbsActive) ? 1 : 0;
    const Integer frames = FSkin->FrameCount();
    const bool hovered = AState.Contains(cbsHovered), playing = AState.Contains(cbsPlaying);
    if (hovered && playing && frames > 7)
        return 6 + a;
    if (playing && frames > 5)
        return 4 + a;
    if (!hovered || frames < 4)
        return a;
    return 2 + a;
}

void TPYXTabControlOptions::Remeasure(TObject*) { FTabControl->Changed({tccLayout}); }

void TPYXTabControlOptions::Refresh() { FTabControl->FullRefresh(); }

void TPYXTabControlOptions::SetAutoSize(bool AValue)
{
    if (FAutoSize != AValue) {
        FAutoSize = AValue;
        Remeasure();
    }
}

void TPYXTabControlOptions::SetAutoSizeMaxWidth(Integer AValue)
{
    AValue = std::max(AValue, 0);
    if (FAutoSizeMaxWidth != AValue) {
        FAutoSizeMaxWidth = AValue;
        Remeasure();
    }
}

void TPYXTabControlOptions::SetFillTheWidth(bool AValue)
{
    if (FFillTheWidth != AValue) {
        FFillTheWidth = AValue;
        Refresh();
    }
}

void TPYXTabControlOptions::SetIndentBetweenTabs(Integer AValue)
{
    if (FIndentBetweenTabs != AValue) {
        FIndentBetweenTabs = AValue;
        Refresh();
    }
}

void TPYXTabControlOptions::SetShowPartiallyVisibleTabs(bool AValue)
{
    if (FShowPartiallyVisibleTabs != AValue) {
        FShowPartiallyVisibleTabs = AValue;
        Refresh();
    }
}

void TPYXTabControlOptions::SetSkinFillMode(TPYXSkinFillMode AValue)
{
    if (FSkinFillMode != AValue) {
        FSkinFillMode = AValue;
        FTabControl->Invalidate();
    }
}

void TPYXTabControlOptions::SetTextAlignment(TAlignment AValue)
{
    if (FTextAlignment != AValue) {
        FTextAlignment = AValue;
        FTabControl->Invalidate();
    }
}

void TPYXTabControlOptions::SetZOrderSorting(TPYXTabControlTabsZOrder AValue)
{
    if (FZOrderSorting != AValue) {
        FZOrderSorting = AValue;
        Refresh();
    }
}

// --- View info ------------------------------------------------------------------

void TPYXTabControlViewInfo::Calculate(const TRect& R)
{
    FContentOffsets = FTabControl->ScaleFactor()->Apply(FTabControl->TabsOffset()->Value());
    const TRect viewport = RectShrinkByMargins(R, FContentOffsets);
    FViewportSize = TSize{std::max(RectWidth(viewport), 0), std::max(RectHeight(viewport), 0)};
}

void TPYXTabControlViewInfo::CalculateLayout()
{
    TPYXTabControlOptions* options = FTabControl->TabsOptions();
    const Integer indent = FTabControl->ScaleFactor()->Apply(options->IndentBetweenTabs());
    if (FVertical) {
        Integer top = 0;
        for (TPYXTabControlTab* tab : FTabs) {
            const TSize size = tab->MeasureSize();
            tab->SetBounds(TRect{0, top, size.cx, top + size.cy});
            top += size.cy + indent;
        }
    } else {
        TNUXAutoSizeCalculator calculator;
        std::vector<TSize> sizes;
        for (TPYXTabControlTab* tab : FTabs) {
            sizes.push_back(tab->MeasureSize());
            calculator.Add(sizes.back().cx, 65535, options->FillTheWidth());
        }
        calculator.SetAvailableSize(FViewportSize.cx);
        calculator.Calculate();
        Integer left = 0;
        for (size_t i = 0; i < FTabs.size(); ++i) {
            const Integer width = calculator.Items(Integer(i))->Size;
            FTabs[i]->SetBounds(TRect{left, 0, left + width, sizes[i].cy});
            left += width + indent;
        }
    }

    // Every tab's start; the tail goes where the rest already fits.
    FKeyPositions.Clear();
    for (TPYXTabControlTab* tab : FTabs)
        FKeyPositions.Add(Start(tab->Bounds()));
    const Integer content = ContentExtent(), viewport = ViewportExtent();
    if (options->ShowPartiallyVisibleTabs() && content - viewport > 0)
        FKeyPositions.Add(content - viewport);
    std::vector<Integer>& keys = FKeyPositions.Items();
    std::sort(keys.begin(), keys.end());
    while (keys.size() > 1 && viewport >= content - keys[keys.size() - 2])
        keys.pop_back();
}

void TPYXTabControlViewInfo::CalculateZOrder()
{
    const Integer count = Integer(FTabs.size());
    const Integer active = FTabControl->TabActive() ? FTabControl->TabActive()->Index() : -1;
    FTabsZOrder.clear();
    auto add = [&](Integer AFrom, Integer ATo) {
        const Integer step = AFrom <= ATo ? 1 : -1;
        for (Integer i = AFrom; i != ATo + step; i += step)
            if (i >= 0 && i < count && i != active)
                FTabsZOrder.push_back(FTabs[size_t(i)]);
    };
    switch (FTabControl->TabsOptions()->ZOrderSorting()) {
    case tctzFromLeftToRight: add(0, count - 1); break;
    case tctzFromRightToLeft: add(count - 1, 0); break;
    default:
        if (active < 0) {
            add(0, count - 1);
        } else {
            add(0, active - 1);
            add(count - 1, active + 1);
        }
    }
    if (active >= 0)
        FTabsZOrder.push_back(FTabs[size_t(active)]);
}

bool TPYXTabControlViewInfo::IsTabDrawable(const TPYXTabControlTab* ATab) const
{
    switch (ATab->Visibility()) {
    case tctbvFullyVisible: return true;
    case tctbvPartiallyVisible:
        return FTabControl->Touching() || FTabControl->AnimationController()->Active() ||
               FTabControl->TabsOptions()->ShowPartiallyVisibleTabs();
    default: return false;
    }
}

void TPYXTabControlViewInfo::Draw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    const TRect viewport = ViewportRect();
    IntersectClipRect(dc, viewport.Left, viewport.Top, viewport.Right, viewport.Bottom);
    const TRect absolute = ViewportRectAbsolute();
    POINT origin;
    OffsetWindowOrgEx(dc, absolute.Left - FContentOffsets.Left, absolute.Top - FContentOffsets.Top, &origin);
    for (TPYXTabControlTab* tab : FTabsZOrder)
        if (IsTabDrawable(tab))
            tab->Draw(ACanvas);
    RestoreDC(dc, saved);
    if (FTabControl->TabsOptions()->SkinFillMode() == pfmReplace)
        for (TPYXTabControlTab* tab : FTabsZOrder)
            if (IsTabDrawable(tab)) {
                const TRect r = tab->BoundsOnDisplay();
                ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
            }
}

bool TPYXTabControlViewInfo::HitTest(const TPoint& P, TPYXTabControlTab*& ATab, bool ASkinHitTest)
{
    ATab = nullptr;
    const TRect absolute = ViewportRectAbsolute();
    const TPoint p{P.X - FContentOffsets.Left + absolute.Left, P.Y - FContentOffsets.Top + absolute.Top};
    for (auto it = FTabsZOrder.rbegin(); it != FTabsZOrder.rend(); ++it) {
        TPYXTabControlTab* tab = *it;
        if (!IsTabDrawable(tab) || !PtInRect(tab->Bounds(), p))
            continue;
        if (ASkinHitTest && !FTabControl->TabsOptions()->Skin()->HitTest(tab->Bounds(), p.X, p.Y))
            continue;
        ATab = tab;
        return true;
    }
    return false;
}

void TPYXTabControlViewInfo::CalculateDragInfo(const TPoint& P, TPYXTabControlDragDropHitTestInfo& AInfo)
{
    IPYXBindingServiceTabControl* service = FTabControl->Service();
    TPYXTabControlTab* start = FTabControl->DragStartTab();
    TPYXTabControlTab* tab = nullptr;
    if (!service || !start || !HitTest(P, tab, false) || tab == start || !service->CanMoveSheets())
        return;
    AInfo.Tab = tab;
    AInfo.Target = tab->Index() < start->Index() ? tcdtBeforeTab : tcdtAfterTab;
}

void TPYXTabControlViewInfo::CalculateDropInfo(const TPoint& P, TPYXTabControlDragDropHitTestInfo& AInfo)
{
    TPYXTabControlTab* tab = nullptr;
    if (!HitTest(P, tab, false))
        return;
    const TRect r = tab->BoundsOnDisplay();
    const TRect inner{r.Left + RectWidth(r) / 5, r.Top + RectHeight(r) / 5, r.Right - RectWidth(r) / 5,
                      r.Bottom - RectHeight(r) / 5};
    const Integer p = FVertical ? P.Y : P.X;
    AInfo.Tab = tab;
    AInfo.Target = p < Start(inner) ? tcdtBeforeTab : p >= Finish(inner) ? tcdtAfterTab : tcdtOnTab;
}

void TPYXTabControlViewInfo::CalculateDragDropIndicator(TPYXTabControlDragDropHitTestInfo& AInfo)
{
    if (AInfo.Tab && AInfo.Target == tcdtOnTab) {
        AInfo.Rect = AInfo.Tab->BoundsOnDisplay();
        return;
    }
    const TRect viewport = ViewportRect();
    Integer edge = Start(viewport);
    if (AInfo.Tab)
        edge = AInfo.Target == tcdtBeforeTab ? Start(AInfo.Tab->BoundsOnDisplay())
                                             : Finish(AInfo.Tab->BoundsOnDisplay());
    else if (!FTabs.empty() && FTabs.back()->Visibility() == tctbvFullyVisible)
        edge = Finish(FTabs.back()->BoundsOnDisplay());
    const Integer thickness = FTabControl->ScaleFactor()->Apply(8);
    const Integer first = std::max(edge - thickness / 2, Start(viewport));
    AInfo.Rect = FVertical ? TRect{viewport.Left, first, viewport.Right, first + thickness}
                           : TRect{first, viewport.Top, first + thickness, viewport.Bottom};
}

TRect TPYXTabControlViewInfo::GetAutoScrollRect(bool ANext) const
{
    const TRect viewport = ViewportRect();
    const Integer depth = FTabControl->ScaleFactor()->Apply(20);
    if (FVertical)
        return ANext ? TRect{viewport.Left, viewport.Bottom - depth, viewport.Right, viewport.Bottom}
                     : TRect{viewport.Left, viewport.Top, viewport.Right, viewport.Top + depth};
    return ANext ? TRect{viewport.Right - depth, viewport.Top, viewport.Right, viewport.Bottom}
                 : TRect{viewport.Left, viewport.Top, viewport.Left + depth, viewport.Bottom};
}

TPYXTabControlTab* TPYXTabControlViewInfo::AddTab(TObject* ASheet)
{
    FTabs.push_back(New<TPYXTabControlTab>(FTabControl, ASheet));
    return FTabs.back();
}

Integer TPYXTabControlViewInfo::FindTab(TObject* ASheet) const
{
    for (Integer i = Integer(FTabs.size()) - 1; i >= 0; --i)
        if (FTabs[size_t(i)]->Sheet() == ASheet)
            return i;
    return -1;
}

TPYXTabControlTab* TPYXTabControlViewInfo::FindTabEx(TObject* ASheet) const
{
    const Integer i = FindTab(ASheet);
    return i >= 0 ? FTabs[size_t(i)] : nullptr;
}

void TPYXTabControlViewInfo::MoveTab(Integer AFrom, Integer ATo)
{
    const Integer count = Integer(FTabs.size());
    if (AFrom < 0 || AFrom >= count || AFrom == ATo)
        return;
    ATo = std::clamp(ATo, 0, count - 1);
    TPYXTabControlTab* tab = FTabs[size_t(AFrom)];
    FTabs.erase(FTabs.begin() + AFrom);
    FTabs.insert(FTabs.begin() + ATo, tab);
}

void TPYXTabControlViewInfo::RemoveTab(TObject* ASheet)
{
    for (Integer i = FindTab(ASheet); i >= 0; i = FindTab(ASheet)) {
        TPYXTabControlTab* tab = FTabs[size_t(i)];
        FTabs.erase(FTabs.begin() + i);
        std::erase(FTabsZOrder, tab);
        FTabControl->ForgetTab(tab);
        Free(tab);
    }
}

void TPYXTabControlViewInfo::ClearTabs()
{
    FTabsZOrder.clear();
    for (TPYXTabControlTab* tab : FTabs) {
        FTabControl->ForgetTab(tab);
        Free(tab);
    }
    FTabs.clear();
}

TRect TPYXTabControlViewInfo::ContentRect() const
{
    return FTabs.empty() ? TRect{} : RectUnion(FTabs.front()->Bounds(), FTabs.back()->Bounds());
}

Integer TPYXTabControlViewInfo::ContentExtent() const
{
    const TRect r = ContentRect();
    return FVertical ? RectHeight(r) : RectWidth(r);
}

Integer TPYXTabControlViewInfo::ViewportExtent() const { return FVertical ? FViewportSize.cy : FViewportSize.cx; }

// A move keeps its direction: a nearer key behind the current position
// steps on to the next one ahead.
Integer TPYXTabControlViewInfo::SnapPosition(Integer AValue) const
{
    if (FKeyPositions.Count() == 0 || FTabControl->Touching())
        return AValue;
    const Integer a = FKeyPositions.GetNearest(FViewportPosition);
    Integer i = FKeyPositions.GetNearest(AValue);
    const Integer direction = TabSign(AValue - FViewportPosition);
    if (direction != TabSign(i - a) || (FKeyPositions[i] != AValue && direction != TabSign(FKeyPositions[i] - AValue)))
        i += direction;
    return FKeyPositions[std::clamp(i, 0, FKeyPositions.Count() - 1)];
}

void TPYXTabControlViewInfo::SetViewportPosition(Integer AValue)
{
    SetViewportPositionUnsnapped(FTabControl->AnimationController()->Active() ? AValue : SnapPosition(AValue));
}

void TPYXTabControlViewInfo::SetViewportPositionUnsnapped(Integer AValue)
{
    if (AValue == FViewportPosition)
        return;
    FViewportPosition = AValue;
    FTabControl->Changed({tccBounds});
}

TRect TPYXTabControlViewInfo::ViewportRect() const
{
    return RectOffset(TRect{0, 0, FViewportSize.cx, FViewportSize.cy}, FContentOffsets.Left, FContentOffsets.Top);
}

TRect TPYXTabControlViewInfo::ViewportRectAbsolute() const
{
    const TRect r{0, 0, FViewportSize.cx, FViewportSize.cy};
    return FVertical ? RectOffset(r, 0, FViewportPosition) : RectOffset(r, FViewportPosition, 0);
}

// --- Scroll animation -------------------------------------------------------------

Integer TPYXTabControlAnimationController::CalculateViewportPosition() const
{
    const UInt64 now = std::min(TimerClock(), FTargetTime);
    return FStartValue + MulDiv(FTargetValue - FStartValue, Integer(now - FStartTime), Integer(FTargetTime - FStartTime));
}

void TPYXTabControlAnimationController::Start(Integer ATargetValue)
{
    TPYXTabControlViewInfo* info = FTabControl->ViewInfo();
    ATargetValue = info->SnapPosition(ATargetValue);
    FTargetValue = ATargetValue;
    if (FLockCount > 0 || !PYXSceneHost().SettingBool(u"UseTabCtrlAnimateScrolling", true) ||
        FTabControl->Touching() || ATargetValue == info->ViewportPosition()) {
        Finish();
        return;
    }
    if (FTimer)
        return;
    FStartTime = TimerClock();
    FTargetTime = FStartTime + TabScrollAnimationTime;
    FStartValue = info->ViewportPosition();
    FTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXTabControlAnimationController::TimerTick),
                                 TabScrollAnimationTick);
}

void TPYXTabControlAnimationController::Finish()
{
    FreeAndNil(FTimer);
    TPYXTabControlViewInfo* info = FTabControl->ViewInfo();
    info->SetViewportPositionUnsnapped(FTargetValue);
    info->SetViewportPosition(info->ViewportPosition());
    FTabControl->Invalidate();
}

void TPYXTabControlAnimationController::Stop()
{
    if (FTimer)
        Finish();
}

void TPYXTabControlAnimationController::Lock()
{
    ++FLockCount;
    Stop();
}

void TPYXTabControlAnimationController::TimerTick(TObject*)
{
    if (TimerClock() >= FTargetTime)
        Finish();
    else
        FTabControl->Changed({tccAnimation});
}

// --- Bindings -----------------------------------------------------------------------

TPYXTabControl* TPYXTabControlBindings::Owner() const
{
    return static_cast<TPYXTabControl*>(TPYXBindings::Owner());
}

void TPYXTabControlBindings::FreeCachedServices()
{
    TPYXBindings::FreeCachedServices();
    Owner()->SetService(nullptr);
}

void TPYXTabControlBindings::ServicesInitialize()
{
    TPYXBindings::ServicesInitialize();
    TPYXTabControl* control = Owner();
    control->BeginUpdate();
    control->ViewInfo()->ClearTabs();
    TComPtr<IPYXBindingServiceTabControl> service;
    GetService(u"Action", service);
    control->SetService(service.Get());
    if (service) {
        service->EnumSheets([control](TObject* ASheet) { control->SheetAdded(ASheet); });
        control->SheetChanged(nullptr);
    }
    control->EndUpdate();
}

// --- The control ----------------------------------------------------------------------

TPYXTabControl::TPYXTabControl(TComponent* AOwner)
    : TPYXControl(AOwner),
      FAnimationController(New<TPYXTabControlAnimationController>(this)),
      FDragDropIndicator(CreateGdiColorResource(TNUXResourceColor::StaticClass(), this, clBlack)),
      FDragDropIndicatorBorder(CreateGdiColorResource(TNUXResourceColor::StaticClass(), this, clBlack)),
      FViewInfo(New<TPYXTabControlViewInfo>(this)),
      FTabsOffset(New<TNUXRect>(TNotifyEvent(this, &TPYXTabControl::TabsOffsetChanged))),
      FTabsOptions(New<TPYXTabControlOptions>(this))
{
}

void TPYXTabControl::AfterConstruction()
{
    FBindingProvider = New<TPYXBindingProvider>(this);
    FBindingProvider->RegisterService(u"ScrollDown", New<TPYXTabControlServiceAction>(this, false));
    FBindingProvider->RegisterService(u"ScrollUp", New<TPYXTabControlServiceAction>(this, true));
    FBindingProvider->RegisterService(u"Scrolling", New<TPYXTabControlServiceScrolling>(this));
    TPYXControl::AfterConstruction();
    if (CoreInstance())
        PYXCoreHook(this);
}

void TPYXTabControl::BeforeDestruction()
{
    PYXCoreUnhook(this);
    EndDrag();
    FAnimationController->Lock();
    FViewInfo->ClearTabs();
    TPYXControl::BeforeDestruction();
}

TPYXTabControl::~TPYXTabControl()
{
    FService = nullptr;
    Free(FDragDropIndicatorBorder);
    Free(FDragDropIndicator);
    Free(FTabsOptions);
    Free(FTabsOffset);
    Free(FViewInfo);
    Free(FAnimationController);
    Free(FBindingProvider);
}

HRESULT TPYXTabControl::QueryInterface(const TGUID& AIID, void** AObj)
{
    if (AIID == IPYXBindingProvider::IID && FBindingProvider)
        return FBindingProvider->QueryInterface(AIID, AObj);
    return TPYXControl::QueryInterface(AIID, AObj);
}

void TPYXTabControl::RegisterPins()
{
    TPYXControl::RegisterPins();
    Bindings()->RegisterPin(u"SkinDrawingState", u"SkinDrawingIndex", 0);
}

void TPYXTabControl::Changed(TPYXTabControlChanges AChanges)
{
    FChanges |= AChanges;
    if (FChanges.Empty() || IsUpdating())
        return;
    const TPYXTabControlChanges changes = FChanges;
    const bool geometry = changes.Contains(tccBounds) || changes.Contains(tccLayout);
    ++FUpdateLockCount;
    if (geometry) {
        FAnimationController->Stop();
        for (TPYXTabControlTab* tab : FViewInfo->Tabs())
            GetAnimationManager()->RemoveOwner(tab);
    }
    if (changes.Contains(tccBounds))
        FViewInfo->Calculate(ClientRect());
    if (changes.Contains(tccLayout)) {
        FViewInfo->CalculateLayout();
        FViewInfo->CalculateZOrder();
    }
    if (geometry)
        FViewInfo->SetViewportPosition(FViewInfo->ViewportPosition());
    if (changes.Contains(tccAnimation))
        FViewInfo->SetViewportPositionUnsnapped(FAnimationController->CalculateViewportPosition());
    Invalidate();
    FChanges = {};
    --FUpdateLockCount;
    if (geometry)
        for (const char16_t* pin : {u"Scrolling", u"ScrollDown", u"ScrollUp"})
            FBindingProvider->NotifyPinChanged(pin);
}

void TPYXTabControl::FullRefresh()
{
    FAnimationController->Lock();
    Changed({tccBounds, tccLayout});
    FAnimationController->Unlock();
}

void TPYXTabControl::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    FullRefresh();
    MakeVisibleNoAnimation(FTabActive);
}

void TPYXTabControl::ScaleFactorChanged()
{
    TPYXControl::ScaleFactorChanged();
    const Integer dpi = ScaleFactor()->Apply(96);
    FTabsOptions->Skin()->SetTargetDPI(dpi);
    for (Integer i = 0; i < TPYXTabControlOptions::FontCount; ++i)
        FTabsOptions->FontAt(i)->SetTargetDPI(dpi);
    FullRefresh();
}

void TPYXTabControl::BeginUpdate()
{
    TPYXControl::BeginUpdate();
    ++FUpdateLockCount;
}

void TPYXTabControl::EndUpdate()
{
    if (--FUpdateLockCount == 0)
        Changed(TPYXTabControlChanges{});
    TPYXControl::EndUpdate();
}

void TPYXTabControl::GetHint(UnicodeString& AHint)
{
    AHint = FTabHot ? FTabHot->Hint() : UnicodeString();
    if (AHint.empty())
        TPYXControl::GetHint(AHint);
}

void TPYXTabControl::DrawBackground(TCanvas* ACanvas)
{
    if (FTabsOptions->SkinFillMode() == pfmOverlay)
        Skin()->Draw(ACanvas->Handle(), ClientRect(), FSkinDrawingIndex, 255);
}

void TPYXTabControl::DrawContent(TCanvas* ACanvas) { FViewInfo->Draw(ACanvas); }

void TPYXTabControl::DrawCover(TCanvas* ACanvas)
{
    if (FTabsOptions->SkinFillMode() == pfmReplace)
        Skin()->Draw(ACanvas->Handle(), ClientRect(), FSkinDrawingIndex, 255);
    if (IsEmptyRect(FDragDropInfo.Rect))
        return;
    TNUXGdiplusCanvas canvas(ACanvas->Handle());
    canvas.FillRectangle(AlphaColorFromColor(FDragDropIndicator->AsColor(), 50), FDragDropInfo.Rect);
    canvas.DrawRectangle(AlphaColorFromColor(FDragDropIndicatorBorder->AsColor(), 255), FDragDropInfo.Rect);
}

void TPYXTabControl::LocalizationChanged()
{
    TPYXControl::LocalizationChanged();
    FullRefresh();
}

bool TPYXTabControl::HasContextMenu(TMouseButton AButton)
{
    return AButton == mbRight && TPYXControl::HasContextMenu(AButton);
}

TComponent* TPYXTabControl::GetPopupMenuComponent(const TPoint& P) { return GetTabAtPos(P) ? nullptr : this; }

TPYXTabControlTab* TPYXTabControl::GetTabAtPos(const TPoint& P)
{
    TPYXTabControlTab* tab = nullptr;
    FViewInfo->HitTest(P, tab);
    return tab;
}

void TPYXTabControl::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    FDragCapturePoint = TPoint{X, Y};
    FDragStartTab = GetTabAtPos(FDragCapturePoint);
    TComPtr<IPYXSceneDragHelper> helper;
    if (AButton == mbLeft && !FDragStartTab && GetContainer() && Supports(static_cast<TObject*>(GetContainer()), helper))
        helper->StartDrag(ClientToScreen(FDragCapturePoint));
}

void TPYXTabControl::MouseLeave()
{
    TPYXControl::MouseLeave();
    SetTabHot(nullptr);
}

void TPYXTabControl::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    if (FDragStartTab && !FDragging && !TPYXDesignHelper::IsDesigning() &&
        std::max(std::abs(X - FDragCapturePoint.X), std::abs(Y - FDragCapturePoint.Y)) >= Mouse.DragThreshold())
        StartDrag();
    if (FDragging) {
        UpdateDragDropInfo(TPoint{X, Y});
        SetCursor(FDragDropInfo.Tab ? crDrag : crNoDrop);
        return;
    }
    TPYXTabControlTab* tab = GetTabAtPos(TPoint{X, Y});
    SetTabHot(tab);
    SetCursor(tab && !tab->Active() ? crHandPoint : crDefault);
    TPYXControl::MouseMove(AShift, X, Y);
}

void TPYXTabControl::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    if (FDragging) {
        if (FService && FDragDropInfo.Tab && FDragStartTab)
            FService->MoveSheet(FDragStartTab->Sheet(), FDragDropInfo.Tab->Index());
        EndDrag();
    } else if (TPYXTabControlTab* tab = GetTabAtPos(TPoint{X, Y})) {
        ActivateOrClose(tab, AButton == mbMiddle);
    }
    FDragStartTab = nullptr;
}

void TPYXTabControl::StartDrag()
{
    FDragging = true;
    SetCursor(crDrag);
    FreeAndNil(FAutoScrollTimer);
    FreeAndNil(FAutoActivateTimer);
    FAutoScrollTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXTabControl::AutoScrollTimerTick), TabAutoScrollInterval);
    FAutoActivateTimer =
        TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXTabControl::AutoActivateTimerTick), TabAutoActivateInterval);
}

void TPYXTabControl::EndDrag()
{
    FreeAndNil(FAutoScrollTimer);
    FreeAndNil(FAutoActivateTimer);
    FDragging = false;
    FDragDropInfo = {};
    SetCursor(crDefault);
    Invalidate();
}

// A tab drag sets a target only beside its own tab; files always get an
// indicator.
void TPYXTabControl::UpdateDragDropInfo(const TPoint& P)
{
    const TPYXTabControlDragDropHitTestInfo old = FDragDropInfo;
    FDragDropInfo = {};
    FDropOverPoint = P;
    const Integer margin = ScaleFactor()->Apply(4);
    if (PtInRect(RectInflate(ClientRect(), -margin, -margin), P)) {
        if (FDragStartTab)
            FViewInfo->CalculateDragInfo(P, FDragDropInfo);
        else
            FViewInfo->CalculateDropInfo(P, FDragDropInfo);
        if (!FDragStartTab || FDragDropInfo.Tab)
            FViewInfo->CalculateDragDropIndicator(FDragDropInfo);
    }
    if (FDragDropInfo == old)
        return;
    if (FAutoActivateTimer)
        FAutoActivateTimer->Restart();
    Invalidate();
}

void TPYXTabControl::AutoScrollTimerTick(TObject*)
{
    for (bool next : {false, true})
        if (PtInRect(FViewInfo->GetAutoScrollRect(next), FDropOverPoint)) {
            Scroll(next);
            UpdateDragDropInfo(FDropOverPoint);
        }
}

void TPYXTabControl::AutoActivateTimerTick(TObject*)
{
    TPYXTabControlTab* tab = nullptr;
    if (FService && !FDragStartTab && FViewInfo->HitTest(FDropOverPoint, tab, false))
        FService->SetActiveSheet(tab->Sheet());
}

void TPYXTabControl::DragEnter(TNUXDropTarget*)
{
    FDragStartTab = nullptr;
    StartDrag();
}

void TPYXTabControl::DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&, const TPoint& P)
{
    UpdateDragDropInfo(P);
    AAccept = FService && FService->CanDropFiles(FDragDropInfo.Target == tcdtOnTab && FDragDropInfo.Tab
                                                     ? FDragDropInfo.Tab->Sheet()
                                                     : nullptr);
}

// Without files in the data the drop only ends the drag.
void TPYXTabControl::DragDrop(TNUXDropTarget* ASource, const TPoint& P)
{
    TStringList files;
    TNUXStringList* dropped = nullptr;
    const bool hasFiles = ASource && ASource->GetFiles(dropped);
    if (hasFiles)
        for (Integer i = 0; i < dropped->Count(); ++i)
            files.Add(dropped->Strings(i));
    Free(dropped);
    UnicodeString caption;
    TNUXIniFile* config = nullptr;
    if (ASource && ASource->GetConfig(config))
        caption = config->ReadString(u"ORVO:Playlists", u"Name", u"");
    Free(config);
    DropFiles(P, hasFiles ? &files : nullptr, caption);
}

void TPYXTabControl::DropFiles(const TPoint& P, TStrings* AFiles, const UnicodeString& ACaption)
{
    UpdateDragDropInfo(P);
    const TPYXTabControlDragDropHitTestInfo info = FDragDropInfo;
    EndDrag();
    if (!FService || !AFiles)
        return;
    if (info.Tab && info.Target == tcdtOnTab)
        FService->DropFiles(info.Tab->Sheet(), AFiles);
    else
        FService->DropFilesToNewSheet(
            info.Tab ? info.Tab->Index() + (info.Target == tcdtAfterTab ? 1 : 0) : -1, AFiles, ACaption);
}

void TPYXTabControl::CoreMessage(Cardinal AMessage, Integer, void*, HRESULT&)
{
    if (AMessage == PYXCoreEventSkinChanged)
        MakeVisibleNoAnimation(FTabActive);
}

void TPYXTabControl::ActivateOrClose(TPYXTabControlTab* ATab, bool AClose)
{
    if (!FService)
        return;
    if (!AClose)
        FService->SetActiveSheet(ATab->Sheet());
    else if (!TPYXDesignHelper::IsDesigning())
        FService->CloseSheet(ATab->Sheet());
}

void TPYXTabControl::MouseDblClick(TMouseButton AButton)
{
    if (TPYXDesignHelper::IsDesigning() || !FService)
        return;
    TPYXTabControlTab* tab = GetTabAtPos(ScreenToClient(Mouse.CursorPos()));
    if (AButton == mbMiddle && tab) {
        FService->CloseSheet(tab->Sheet());
    } else if (AButton == mbLeft) {
        if (!tab)
            FService->CreateSheet();
        else
            ActivateOrClose(tab, tab->Active() && FService->CanCloseActiveSheetByClick());
    }
}

void TPYXTabControl::GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    AGestures = {igPan};
    AOptions = {VerticalLayout() ? igoPanSingleFingerVertical : igoPanSingleFingerHorizontal};
}

void TPYXTabControl::Gesture(const TGestureEventInfo& AEventInfo)
{
    if (AEventInfo.GestureID != igiPan)
        return;
    FTouching = true;
    if (AEventInfo.Flags.Contains(gfBegin))
        FTapLocation = AEventInfo.Location;
    const TPoint& at = AEventInfo.Location;
    const Integer delta = VerticalLayout() ? at.Y - FTapLocation.Y : at.X - FTapLocation.X;
    FViewInfo->SetViewportPosition(FViewInfo->ViewportPosition() + delta);
    FTapLocation = at;
    if (AEventInfo.Flags.Contains(gfEnd)) {
        FTouching = false;
        FViewInfo->SetViewportPosition(FViewInfo->ViewportPosition());
    }
}

void TPYXTabControl::MouseWheel(TShiftState AShift, bool AUp)
{
    const std::vector<TPYXTabControlTab*>& tabs = FViewInfo->Tabs();
    if (tabs.size() < 2)
        return;
    if (!AShift.Contains(ssCtrl)) {
        Scroll(!AUp);
        return;
    }
    const Integer active = FTabActive ? FTabActive->Index() : 0;
    const Integer next = active + (AUp ? -1 : 1);
    if (next >= 0 && next < Integer(tabs.size()))
        ActivateOrClose(tabs[size_t(next)], false);
}

void TPYXTabControl::SheetAdded(TObject* ASheet)
{
    if (FService && FViewInfo->FindTab(ASheet) < 0) {
        FViewInfo->AddTab(ASheet);
        Changed({tccLayout});
    }
}

void TPYXTabControl::SheetChanged(TObject* ASheet)
{
    if (!FService)
        return;
    if (TPYXTabControlTab* tab = FViewInfo->FindTabEx(ASheet)) {
        const bool shown = tab->Visibility() != tctbvHidden;
        Changed({tccLayout});
        if (shown)
            MakeVisible(tab);
    }
    SetTabActive(FViewInfo->FindTabEx(FService->GetActiveSheet()));
    SetTabPlaying(FViewInfo->FindTabEx(FService->GetHighlightedSheet()));
}

void TPYXTabControl::SheetFocused(TObject* ASheet) { MakeVisible(FViewInfo->FindTabEx(ASheet)); }

void TPYXTabControl::SheetMoved(TObject* ASheet, Integer ANewIndex)
{
    FViewInfo->MoveTab(FViewInfo->FindTab(ASheet), ANewIndex);
    Changed({tccLayout});
}

void TPYXTabControl::SheetRemoved(TObject* ASheet)
{
    BeginUpdate();
    FViewInfo->RemoveTab(ASheet);
    Changed({tccLayout});
    EndUpdate();
}

void TPYXTabControl::ForgetTab(TPYXTabControlTab* ATab)
{
    for (TPYXTabControlTab** field : {&FTabActive, &FTabHot, &FTabPlaying, &FDragStartTab})
        if (*field == ATab)
            *field = nullptr;
    if (FDragDropInfo.Tab == ATab)
        FDragDropInfo = {};
}

void TPYXTabControl::MakeVisible(TPYXTabControlTab* ATab)
{
    if (!ATab || ATab->Visibility() == tctbvFullyVisible)
        return;
    const TRect viewport = FViewInfo->ViewportRectAbsolute();
    const Integer start = FViewInfo->Start(ATab->Bounds()) - FViewInfo->Start(viewport);
    const Integer finish = FViewInfo->Finish(ATab->Bounds()) - FViewInfo->Finish(viewport);
    const Integer delta = start < 0 ? start : finish <= 0 ? 0 : std::min(finish, start);
    if (delta != 0)
        FAnimationController->Start(FViewInfo->ViewportPosition() + delta);
}

void TPYXTabControl::MakeVisibleNoAnimation(TPYXTabControlTab* ATab)
{
    FAnimationController->Lock();
    MakeVisible(ATab);
    FAnimationController->Unlock();
}

void TPYXTabControl::Scroll(bool AForward)
{
    TPYXTabControlKeyPositions& keys = FViewInfo->KeyPositions();
    if (FViewInfo->Tabs().empty() || keys.Count() == 0)
        return;
    const Integer i = std::clamp(keys.GetNearest(FViewInfo->ViewportPosition()) + (AForward ? 1 : -1), 0,
                                 keys.Count() - 1);
    FAnimationController->Start(keys[i]);
}

void TPYXTabControl::SetTabActive(TPYXTabControlTab* AValue)
{
    if (FTabActive == AValue)
        return;
    GetAnimationManager()->RemoveOwner(FTabActive);
    GetAnimationManager()->RemoveOwner(AValue);
    FTabActive = AValue;
    Changed({tccLayout, tccState});
    MakeVisible(AValue);
}

void TPYXTabControl::SetTabHot(TPYXTabControlTab* AValue)
{
    if (FTabHot == AValue)
        return;
    if (Application)
        Application->CancelHint();
    TPYXTabControlTab* old = FTabHot;
    if (!old || !FAllowFading || !PYXFadingEnabled() || IsEmptyRect(old->Bounds())) {
        FTabHot = AValue;
    } else {
        GetAnimationManager()->RemoveOwner(old);
        auto* animation = New<TNUXBitmapFadingAnimation>(old, TabHotFadeTime, ateLinear);
        old->DrawTo(animation->AllocateFrame1(old->Bounds())->Canvas(), TPoint{});
        FTabHot = AValue;
        old->DrawTo(animation->AllocateFrame2(old->Bounds())->Canvas(), TPoint{});
        animation->Run();
    }
    Changed({tccState});
}

void TPYXTabControl::SetTabPlaying(TPYXTabControlTab* AValue)
{
    if (FTabPlaying == AValue)
        return;
    FTabPlaying = AValue;
    Changed({tccLayout, tccState});
}

void TPYXTabControl::SetSkinDrawingIndex(Integer AValue)
{
    if (FSkinDrawingIndex == AValue)
        return;
    FSkinDrawingIndex = AValue;
    Invalidate();
}

void TPYXTabControl::SetVerticalLayout(bool AValue)
{
    if (FViewInfo->Vertical() == AValue)
        return;
    FViewInfo->SetVertical(AValue);
    // The control's own skin tiles along the tabs' axis.
    const TNUXSkinImageTilePointMode mode = AValue ? tpmVertical : tpmHorizontal;
    if (Skin()->Image()->TilePointMode() != mode) {
        Skin()->MakeUnique();
        Skin()->Image()->SetTilePointMode(mode);
    }
    FullRefresh();
}
