/*
 * Lays out, draws and operates a strip of tabs above a framed content area, and builds on it a
 * page control in which a tab stands for a child page. Changes to tabs, options, bounds or
 * resources lead to FullRefresh, which corrects the active index and, once a window exists,
 * rebuilds the view items, realigns the children and repaints. Painting and hit testing read the
 * results of that layout, so Calculate has to run before them. Clicks and keys end in
 * SetActiveIndex, which raises the events and moves the focus. A page keeps its tab, and the tab's
 * data points back to the page.
 */
#include "NUX/Controls/NUX.UI.TabControl.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TNUXTab, [](TClassBuilder<TNUXTab>& c) {
    c.Property(u"Caption", &TNUXTab::Caption, &TNUXTab::SetCaption);
    c.Property(u"Visible", &TNUXTab::Visible, &TNUXTab::SetVisible).Default(true);
})
IMPLEMENT_CLASS(TNUXTabsList)
IMPLEMENT_CLASS(TNUXTabViewItem)
IMPLEMENT_CLASS(TNUXTabsOptionsView, [](TClassBuilder<TNUXTabsOptionsView>& c) {
    using O = TNUXTabsOptionsView;
    c.Property(u"Style", &O::Style, &O::SetStyle).Default(tsTab);
    c.Property(u"TabIndent", &O::TabIndent, &O::SetTabIndent).Default(3);
    c.Property(u"TabWidth", &O::TabWidth, &O::SetTabWidth).Default(-1);
})
IMPLEMENT_CLASS(TNUXTabControlStyle, [](TClassBuilder<TNUXTabControlStyle>& c) {
    using S = TNUXStyle;
    // The properties of one kind share a getter and a setter; Index tells them which colour, font
    // or texture is meant.
    c.Property(u"ColorBorder1", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"ColorBorder2", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    c.Property(u"ColorContent", &S::GetColor, &S::SetColor).Index(2).Stored(&S::IsColorStored);
    c.Property(u"HeaderFont", &S::GetFont, &S::SetFont).Index(0).Stored(&S::IsFontStored);
    c.Property(u"HeaderFontActive", &S::GetFont, &S::SetFont).Index(1).Stored(&S::IsFontStored);
    c.Property(u"HeaderTexture", &S::GetTexture, &S::SetTexture).Index(0).Stored(&S::IsTextureStored);
})
IMPLEMENT_CLASS(TNUXCustomTabControl, [](TClassBuilder<TNUXCustomTabControl>& c) {
    using T = TNUXCustomTabControl;
    c.Property(u"ActiveIndex", &T::ActiveIndex, &T::SetActiveIndex).Default(0);
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Font");
    c.Property(u"OptionsView", &T::OptionsView, &T::SetOptionsView);
    c.Property(u"Padding");
    c.Property(u"Style", &T::Style, &T::SetStyle);
    c.Property(u"Visible");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
    c.Property(u"OnTabChanged", &T::FOnTabChanged);
    c.Property(u"OnTabChanging", &T::FOnTabChanging);
})
IMPLEMENT_CLASS(TNUXTabControl, [](TClassBuilder<TNUXTabControl>& c) {
    c.Property(u"Tabs", &TNUXTabControl::Tabs, &TNUXTabControl::SetTabs);
})
IMPLEMENT_CLASS(TNUXPageControlPage, [](TClassBuilder<TNUXPageControlPage>& c) {
    using P = TNUXPageControlPage;
    c.Property(u"Caption");
    c.Property(u"Padding");
    // Not stored because the order carries it: GetChildren hands the pages out in tab order, and
    // InsertPage appends a tab for each page that gets its parent.
    c.Property(u"PageIndex", &P::PageIndex, &P::SetPageIndex).Stored(false);
    c.Property(u"PageVisible", &P::PageVisible, &P::SetPageVisible).Default(true);
    c.Property(u"Left");
    c.Property(u"Top");
    c.Property(u"Width");
    c.Property(u"Height");
})
IMPLEMENT_CLASS(TNUXPageControl)

const TUnit NUXUITabControlUnit{"NUX.UI.TabControl", [] { RegisterClass(TNUXPageControlPage::StaticClass()); },
                                nullptr};

namespace {

// These four are unscaled. They go through the scale factor where they are used, the container
// padding in AdjustClientRect.
constexpr Integer TabContentMargin = 4;
constexpr Integer HeaderContentMargin = 6;
// How far the active tab reaches down into the frame, and how much lower than the active one the
// other tabs begin.
constexpr Integer ActiveTabOverlap = 2;
constexpr Integer ContainerPadding = 5;

TSize TextSizeIn(TNUXResourceFont* AFont, const UnicodeString& AText)
{
    TCanvas* canvas = ScreenCanvas();
    // The screen canvas is shared and keeps this font afterwards, so code that measures on it has
    // to assign its own font first.
    canvas->Font()->Assign(AFont);
    TSize size;
    MeasureText(canvas->Handle(), AText, size);
    return size;
}

} // namespace

// --- TNUXTab ----------------------------------------------------------------------------------------

void TNUXTab::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXTab*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCaption = source->FCaption;
    FVisible = source->FVisible;
    // Copies the pointer only; both tabs then refer to the same data.
    FData = source->FData;
    Changed(true);
}

void TNUXTab::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    // The argument makes no difference to this control: TNUXTabsList::Update ignores the item and
    // refreshes everything.
    Changed(false);
}

void TNUXTab::SetVisible(bool AValue)
{
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    Changed(true);
}

// --- TNUXTabsList -----------------------------------------------------------------------------------

TNUXTabsList::TNUXTabsList(TNUXCustomTabControl* AOwner) : TCollection(TNUXTab::StaticClass()), FOwner(AOwner) {}

TNUXTab* TNUXTabsList::Add()
{
    return static_cast<TNUXTab*>(TCollection::Add());
}

TNUXTab* TNUXTabsList::Add(const UnicodeString& ACaption, void* AData)
{
    // Holds the refresh back until the data is set. In a page control a refresh reads the page out
    // of each tab's data, and a tab without it would give a null page.
    BeginUpdate();
    TNUXTab* tab = nullptr;
    try {
        tab = Add();
        tab->SetCaption(ACaption);
        tab->SetData(AData);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return tab;
}

TPersistent* TNUXTabsList::GetOwner() const
{
    return FOwner;
}

void TNUXTabsList::Update(TCollectionItem* Item)
{
    // Reached when a tab is added, removed, moved or changed, but not between BeginUpdate and
    // EndUpdate.
    FOwner->FullRefresh();
}

// --- TNUXTabsOptionsView ------------------------------------------------------------------------------

void TNUXTabsOptionsView::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXTabsOptionsView*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are written directly so that three changes cost one refresh.
    FStyle = source->FStyle;
    FTabIndent = source->FTabIndent;
    FTabWidth = source->FTabWidth;
    Changed();
}

void TNUXTabsOptionsView::Changed()
{
    FOwner->FullRefresh();
}

void TNUXTabsOptionsView::SetStyle(TNUXTabsStyle AValue)
{
    // The new value is stored before Changed runs, so the refresh already lays out with it.
    if (std::exchange(FStyle, AValue) != AValue)
        Changed();
}

void TNUXTabsOptionsView::SetTabIndent(Integer AValue)
{
    if (std::exchange(FTabIndent, AValue) != AValue)
        Changed();
}

void TNUXTabsOptionsView::SetTabWidth(Integer AValue)
{
    if (std::exchange(FTabWidth, AValue) != AValue)
        Changed();
}

// --- TNUXTabControlStyle ------------------------------------------------------------------------------

void TNUXTabControlStyle::InitializeResources()
{
    ColorBorder1()->InitailizeDefaults(u"Tabs.Colors.Border1", false);
    ColorBorder2()->InitailizeDefaults(u"Tabs.Colors.Border2", false);
    ColorContent()->InitailizeDefaults(u"Tabs.Colors.Content", false);
    HeaderFont()->InitailizeDefaults(u"Tabs.Fonts.Header");
    HeaderFontActive()->InitailizeDefaults(u"Tabs.Fonts.HeaderActive");
    HeaderTexture()->InitailizeDefaults(u"Tabs.Textures.Header");
}

void TNUXTabControlStyle::Draw(TCanvas* ACanvas, const TRect& R, bool AActive, TNUXTabsStyle ATabsStyle)
{
    // The texture holds two frames for each style, the inactive one first: a style with ordinal 1
    // uses frame 2, or 3 when active. Hovering does not change the frame.
    HeaderTexture()->Draw(ACanvas->Handle(), R, Integer(ATabsStyle) * 2 + (AActive ? 1 : 0), 255);
}

// --- TNUXCustomTabControl ------------------------------------------------------------------------------

TNUXCustomTabControl::TNUXCustomTabControl(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    SetTabStop(true);
    FOptionsView = New<TNUXTabsOptionsView>(this);
    FTabs = New<TNUXTabsList>(this);
    FViewItems = New<TNUXTabViewItemList>();
    // The inherited SetBounds gives the starting size without a refresh; FStyle does not exist yet
    // at this point.
    TNUXCustomControl::SetBounds(Left(), Top(), 400, 300);
}

TNUXCustomTabControl::~TNUXCustomTabControl()
{
    Free(FViewItems);
    // Emptying the list can call back into FullRefresh, which leaves at once while the control is
    // being destroyed and so does not touch the freed view items.
    Free(FTabs);
    Free(FOptionsView);
    Free(FStyle);
}

void TNUXCustomTabControl::AfterConstruction()
{
    // Created here and not in the constructor, which is why ResourceChanged and SetTargetDPI test
    // FStyle before they use it.
    FStyle = New<TNUXTabControlStyle>(this);
    TNUXCustomControl::AfterConstruction();
}

TNUXPadding* TNUXCustomTabControl::CreatePadding()
{
    return New<TNUXPadding>(ContainerPadding);
}

bool TNUXCustomTabControl::IsTabVisible(Integer AIndex) const
{
    // Takes any index, so callers can pass -1 or an index left over from a longer list.
    return AIndex >= 0 && AIndex < FTabs->Count() && FTabs->Items(AIndex)->Visible();
}

void TNUXCustomTabControl::SetActiveIndex(Integer AValue)
{
    // The tabs may not have been read yet, and clamping against an incomplete list would lose the
    // index. Loaded applies it.
    if (ComponentState().Contains(csLoading)) {
        FLoadedActiveIndex = AValue;
        return;
    }
    // Clamps to the existing tabs: with three tabs, 7 becomes 2 and -5 becomes 0. With no tabs the
    // result is -1. Visibility is not looked at here; FullRefresh moves on from a hidden tab.
    AValue = std::max(AValue, 0);
    if (AValue >= FTabs->Count() - 1)
        AValue = FTabs->Count() - 1;
    if (AValue == FActiveIndex)
        return;
    // A handler that raises keeps the old tab.
    try {
        // Runs before FActiveIndex changes, so a handler still sees the old index in the control
        // and gets the new one as its argument.
        DoTabChanging(AValue);
        FActiveIndex = AValue;
        DoTabChanged();
        FullRefresh();
    } catch (...) {
    }
}

void TNUXCustomTabControl::DoTabChanging(Integer ANewIndex)
{
    if (!IsDestroying() && !IsDesigning())
        FOnTabChanging(this, ANewIndex);
}

void TNUXCustomTabControl::DoTabChanged()
{
    // In the designer a change is reported to the form designer, and neither the event nor the
    // focus change takes place.
    if (IsDesigning()) {
        NotifyDesigner(this);
        return;
    }
    if (IsDestroying())
        return;
    FOnTabChanged(this, FActiveIndex);
    FocusActivePage();
}

void TNUXCustomTabControl::FocusActivePage()
{
    // Set while a click or an arrow key switches tabs, so the focus stays on the strip instead of
    // jumping into the content.
    if (FFocusLocked)
        return;
    TCustomForm* form = GetParentForm(this);
    if (!form)
        return;
    // Looks first for a child that is a tab stop, then for one that is not, and falls back to the
    // tab control itself.
    TWinControl* control = FindNextControl(nullptr, true, true, false);
    if (!control)
        control = FindNextControl(nullptr, true, false, false);
    if (!control)
        control = this;
    // A form raises an exception when it is given an active control that cannot take the focus.
    if (control->CanFocus())
        form->SetActiveControl(control);
}

void TNUXCustomTabControl::JumpToNextPage(bool AForward)
{
    const Integer count = FTabs->Count();
    if (count == 0) {
        SetActiveIndex(-1);
        return;
    }
    const bool hasActive = FActiveIndex >= 0 && FActiveIndex < count;
    // The search ends after one lap. With an active tab the lap ends on that tab; going forward
    // without one it starts at 0 and ends at the last.
    const Integer stop = hasActive ? FActiveIndex : (AForward ? count - 1 : 0);
    // Starting at -1 makes 0 the first index tried when going forward.
    Integer index = hasActive ? FActiveIndex : -1;
    // Adding count keeps the left side of % from going negative: from 0 backward among 4 tabs, (0
    // - 1 + 4) % 4 gives 3.
    do
        index = (index + (AForward ? 1 : -1) + count) % count;
    while (index != stop && !IsTabVisible(index));
    // The loop also ends on the stop index when that tab is hidden, so visibility is tested once
    // more.
    SetActiveIndex(IsTabVisible(index) ? index : -1);
}

void TNUXCustomTabControl::FullRefresh()
{
    if (IsDestroying() || ComponentState().Contains(csLoading))
        return;
    // SetActiveIndex calls FullRefresh again when this moves the index. The inner call finds a
    // visible tab, so the recursion ends there.
    if (!IsTabVisible(FActiveIndex))
        JumpToNextPage(true);
    // Without a window the layout waits; CreateWnd refreshes again. Calculate must precede
    // Realign, because AdjustClientRect takes the children's area from the frame that Calculate
    // sets.
    if (HandleAllocated()) {
        Calculate();
        Realign();
        Invalidate();
    }
}

void TNUXCustomTabControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Before the tab list exists there is nothing to lay out, and FullRefresh would read it.
    if (FTabs)
        FullRefresh();
}

void TNUXCustomTabControl::CreateWnd()
{
    TNUXCustomControl::CreateWnd();
    FullRefresh();
}

void TNUXCustomTabControl::Loaded()
{
    // The inherited call ends the loading state, which both SetActiveIndex and FullRefresh test.
    TNUXCustomControl::Loaded();
    // The exchange uses the saved index up, so it is applied once.
    if (FLoadedActiveIndex >= 0)
        SetActiveIndex(std::exchange(FLoadedActiveIndex, -1));
    // Still needed, as SetActiveIndex returns without a refresh when the index is already the
    // active one.
    FullRefresh();
}

void TNUXCustomTabControl::ResourceChanged(TNUXResource* AResource)
{
    TNUXCustomControl::ResourceChanged(AResource);
    if (FStyle)
        FullRefresh();
}

void TNUXCustomTabControl::SetTargetDPI(Integer AValue)
{
    TNUXCustomControl::SetTargetDPI(AValue);
    if (FStyle)
        FStyle->SetTargetDPI(AValue);
}

// --- Layout ------------------------------------------------------------------------------------------

void TNUXCustomTabControl::GetTabContentMargins(TRect& R)
{
    const Integer m =
        ScaleFactor()->Apply(FOptionsView->Style() == tsHeader ? HeaderContentMargin : TabContentMargin);
    // Not a position but four margins, one for each side.
    R = {m, m, m, m};
}

void TNUXCustomTabControl::CalculateTabArea(TRect& R)
{
    R = ClientRect();
    Integer height = 0;
    // With no visible tab the strip has height 0 and the frame takes the whole client area.
    if (FViewItems->Count() > 0) {
        TRect margins;
        GetTabContentMargins(margins);
        // The taller of the two fonts counts, so the strip keeps its height whichever tab is
        // active. With text 13 high, no scaling and an indent of 3, headers need 13 + 6 + 6 + 3 =
        // 28 and the other style 13 + 4 + 4 + 2 = 23.
        height = std::max(TextSizeIn(FStyle->HeaderFont(), u"Wg").cy,
                          TextSizeIn(FStyle->HeaderFontActive(), u"Wg").cy) +
                 margins.Top + margins.Bottom +
                 (FOptionsView->Style() == tsHeader ? ScaleFactor()->Apply(FOptionsView->TabIndent())
                                                    : ScaleFactor()->Apply(ActiveTabOverlap));
    }
    R.Bottom = R.Top + height;
}

void TNUXCustomTabControl::CalculateTabMargins(TNUXTabViewItem* AItem, TRect& R)
{
    // With an indent of 3 and no scaling, {10, 0, 60, 23} becomes {7, 0, 63, 25} for the active
    // tab, which then covers its neighbours' edges and the frame's top border. An inactive one
    // becomes {10, 2, 60, 23}.
    if (AItem->Active) {
        const Integer indent = ScaleFactor()->Apply(FOptionsView->TabIndent());
        R = {R.Left - indent, R.Top, R.Right + indent, R.Bottom + ScaleFactor()->Apply(ActiveTabOverlap)};
    } else {
        R.Top += ScaleFactor()->Apply(ActiveTabOverlap);
    }
}

void TNUXCustomTabControl::CalculateTextMargins(TNUXTabViewItem* AItem, TRect& R)
{
    TRect margins;
    GetTabContentMargins(margins);
    R = RectShrinkByMargins(R, margins);
}

Integer TNUXCustomTabControl::CalculateTabWidth(TNUXTabViewItem* AItem)
{
    // A positive width is fixed for all tabs; otherwise the caption decides.
    if (FOptionsView->TabWidth() > 0)
        return ScaleFactor()->Apply(FOptionsView->TabWidth());
    TRect margins;
    GetTabContentMargins(margins);
    const UnicodeString& caption = AItem->Tab->Caption();
    // Measured in both fonts, so activating a tab does not shift the ones after it.
    return std::max(TextSizeIn(FStyle->HeaderFont(), caption).cx, TextSizeIn(FStyle->HeaderFontActive(), caption).cx) +
           margins.Left + margins.Right;
}

void TNUXCustomTabControl::CalculateTextSize(const UnicodeString& AText, TSize& ASize)
{
    // Measures in the font the screen canvas has at the moment; Calculate assigns it just before
    // the call.
    MeasureText(ScreenCanvas()->Handle(), AText, ASize);
}

void TNUXCustomTabControl::Calculate()
{
    if (!HandleAllocated())
        return;
    // The items are made anew on each run, so one returned by TabAtPoint must not be kept across a
    // refresh.
    FViewItems->Clear();
    for (Integer i = 0; i < FTabs->Count(); ++i)
        if (FTabs->Items(i)->Visible()) {
            auto* item = New<TNUXTabViewItem>();
            item->Tab = FTabs->Items(i);
            FViewItems->Add(item);
        }
    // Depends on the view items, since their count decides whether there is a strip at all.
    CalculateTabArea(FTabAreaRect);
    FFrameRect = ClientRect();
    FFrameRect.Top = FTabAreaRect.Bottom;

    const bool headers = FOptionsView->Style() == tsHeader;
    const Integer indent = ScaleFactor()->Apply(FOptionsView->TabIndent());
    const Integer count = FViewItems->Count();
    Integer left = headers ? 0 : FTabAreaRect.Left + indent;
    for (Integer i = 0; i < count; ++i) {
        TNUXTabViewItem* item = (*FViewItems)[i];
        item->Active = item->Tab->Index() == FActiveIndex;
        item->Hover = item->Tab == FHoverTab;
        if (headers) {
            // The added indent stands for the gap that the last header does not need. A strip of
            // 300 with an indent of 3 and three headers gives 303 / 3 - 3 = 98, placed at 0, 101
            // and 202.
            const Integer width = (FTabAreaRect.Width() + indent) / count - indent;
            // The last header runs to the edge and takes up what the division dropped: in a strip
            // of 301 it is 99 wide, the others 98.
            const Integer right = i == count - 1 ? FTabAreaRect.Right : left + width;
            // Leaves a gap of one indent between the headers and the frame.
            item->Bounds = {left, FTabAreaRect.Top, right, FTabAreaRect.Bottom - indent};
            left = right + indent;
        } else {
            const Integer width = CalculateTabWidth(item);
            item->Bounds = {left, FTabAreaRect.Top, left + width, FTabAreaRect.Bottom};
            // Taken before CalculateTabMargins widens the active tab. A tab from 3 to 53 with an
            // indent of 3 puts the next one at 55, while its own active bounds reach 56, one pixel
            // over the neighbour.
            left = item->Bounds.Right + indent - 1;
            CalculateTabMargins(item, item->Bounds);
        }
        // An empty rectangle tells DrawTabText that there is nothing to draw.
        item->TextRect = {};
        if (!item->Tab->Caption().empty()) {
            TRect r = item->Bounds;
            CalculateTextMargins(item, r);
            TCanvas* canvas = ScreenCanvas();
            canvas->Font()->Assign(item->Active ? FStyle->HeaderFontActive() : FStyle->HeaderFont());
            TSize size;
            CalculateTextSize(item->Tab->Caption(), size);
            const TRect centred = RectCenter(r, size.cx, size.cy);
            // A caption larger than its space is centred beyond it on both sides; the intersection
            // keeps it inside the margins.
            item->TextRect = RectIntersect(centred, r);
        }
    }
}

void TNUXCustomTabControl::AdjustClientRect(TRect& Rect)
{
    // The incoming rectangle is ignored. The area comes from the frame, so it is only as current
    // as the last Calculate.
    Rect = RectShrinkByMargins(RectInflate(FFrameRect, -1, -1), Padding()->GetScaledMargins(ScaleFactor()));
}

TNUXTabViewItem* TNUXCustomTabControl::TabAtPoint(const TPoint& P) const
{
    // Where the active tab overlaps a neighbour, the earlier tab in order wins.
    for (Integer i = 0; i < FViewItems->Count(); ++i)
        if (PtInRect((*FViewItems)[i]->Bounds, P))
            return (*FViewItems)[i];
    return nullptr;
}

// --- Painting ----------------------------------------------------------------------------------------

void TNUXCustomTabControl::DrawTransparentBackground(HDC DC, const TRect& R)
{
    // Limited to the strip whatever R is, because DrawContentArea fills the rest.
    if (!IsEmptyRect(FTabAreaRect))
        TNUXCustomControl::DrawTransparentBackground(DC, FTabAreaRect);
}

void TNUXCustomTabControl::Paint()
{
    // The content goes first, so the active tab can paint over the frame's top border.
    DrawContentArea(Canvas());
    DrawTabs(Canvas());
}

void TNUXCustomTabControl::DrawContentArea(TCanvas* ACanvas)
{
    const HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, FFrameRect, FStyle->ColorContent()->AsColor());
    FrameRectWithColor(dc, FFrameRect, FStyle->ColorBorder1()->AsColor());
    FrameRectWithColor(dc, RectInflate(FFrameRect, -1, -1), FStyle->ColorBorder2()->AsColor());
}

void TNUXCustomTabControl::DrawTabs(TCanvas* ACanvas)
{
    TNUXTabViewItem* active = nullptr;
    for (Integer i = 0; i < FViewItems->Count(); ++i) {
        TNUXTabViewItem* item = (*FViewItems)[i];
        if (!item->Active)
            DrawTab(ACanvas, item);
        else if (!active)
            active = item;
    }
    // Drawn last because its widened bounds lie over both neighbours.
    if (active)
        DrawTab(ACanvas, active);
}

void TNUXCustomTabControl::DrawTab(TCanvas* ACanvas, TNUXTabViewItem* AItem)
{
    FStyle->Draw(ACanvas, AItem->Bounds, AItem->Active, FOptionsView->Style());
    // The dotted frame marks the keyboard focus, which belongs to the strip as a whole and shows
    // on the active tab.
    if (AItem->Active && Focused())
        DrawDottedFrame(ACanvas->Handle(),
                        RectShrinkByMargins(AItem->Bounds, FStyle->HeaderTexture()->ContentOffsets()),
                        FStyle->HeaderFontActive()->AsColor());
    DrawTabText(ACanvas, AItem);
}

void TNUXCustomTabControl::DrawTabText(TCanvas* ACanvas, TNUXTabViewItem* AItem)
{
    if (IsEmptyRect(AItem->TextRect))
        return;
    ACanvas->Font()->Assign(AItem->Active ? FStyle->HeaderFontActive() : FStyle->HeaderFont());
    // Without a clear background the text would paint a box over the tab's texture.
    ACanvas->Brush()->SetStyle(bsClear);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawSingleLineText(ACanvas->Handle(), AItem->Tab->Caption(), AItem->TextRect, taCenter, taVerticalCenter, true);
}

// --- Input -------------------------------------------------------------------------------------------

void TNUXCustomTabControl::SetHoverTab(TNUXTab* AValue)
{
    if (FHoverTab == AValue)
        return;
    FHoverTab = AValue;
    // Hovering changes no geometry, so the flags are updated in place and a repaint is enough.
    for (Integer i = 0; i < FViewItems->Count(); ++i)
        (*FViewItems)[i]->Hover = (*FViewItems)[i]->Tab == AValue;
    Invalidate();
}

void TNUXCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    if (TNUXTabViewItem* item = TabAtPoint({X, Y})) {
        // With the lock set the switch leaves the focus alone, and the control then takes it
        // itself, so the arrow keys work after a click.
        FFocusLocked = true;
        // The item is not used after this call, because the refresh replaces the view items.
        SetActiveIndex(item->Tab->Index());
        FFocusLocked = false;
        if (CanFocus())
            SetFocus();
    }
}

void TNUXCustomTabControl::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    TNUXTabViewItem* item = TabAtPoint({X, Y});
    SetHoverTab(item ? item->Tab : nullptr);
}

void TNUXCustomTabControl::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    SetHoverTab(nullptr);
}

TCursor TNUXCustomTabControl::GetCursor(const TPoint& P)
{
    TNUXTabViewItem* item = TabAtPoint(P);
    // The hand appears only over a tab that a click would switch to.
    return item && !item->Active ? crHandPoint : crDefault;
}

void TNUXCustomTabControl::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyDown(Key, Shift);
    // Key is read after the inherited call, so a handler that sets it to 0 stops the switch.
    if (Key != VK_LEFT && Key != VK_RIGHT)
        return;
    FFocusLocked = true;
    // Does not wrap: on the first tab, left asks for -1, which is clamped to 0 and changes
    // nothing. JumpToNextPage does go round.
    SetActiveIndex(FActiveIndex + (Key == VK_LEFT ? -1 : 1));
    FFocusLocked = false;
}

void TNUXCustomTabControl::CMChildKey(TMessage& Message)
{
    const TShiftState shift = KeyboardStateToShiftState();
    // Alt is ruled out because AltGr arrives as Ctrl together with Alt.
    const bool ctrl = shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    const WPARAM key = Message.WParam;
    // Ctrl+Tab goes forward and Ctrl+Shift+Tab back. No focus lock is set, so the focus follows
    // into the new content.
    if (ctrl && key == VK_TAB) {
        JumpToNextPage(!shift.Contains(ssShift));
        Message.Result = 1;
    } else if (ctrl && !shift.Contains(ssShift) && (key == VK_NEXT || key == VK_PRIOR)) {
        // VK_NEXT is Page Down and goes forward, VK_PRIOR is Page Up and goes back.
        JumpToNextPage(key == VK_NEXT);
        Message.Result = 1;
    } else {
        TNUXCustomControl::CMChildKey(Message);
    }
}

void TNUXCustomTabControl::FocusChanged()
{
    TNUXCustomControl::FocusChanged();
    // The dotted frame depends on the focus.
    Invalidate();
}

void TNUXCustomTabControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Asks for the arrow keys, which dialog navigation would otherwise use to move between
        // controls, so that KeyDown gets them.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TNUXCustomControl::Dispatch(Message);
}

// --- TNUXTabControl ----------------------------------------------------------------------------------

void TNUXTabControl::Localize(const UnicodeString& ASection)
{
    TNUXCustomTabControl::Localize(ASection);
    // Many captions may change, and the refresh waits for the last one.
    FTabs->BeginUpdate();
    try {
        for (Integer i = 0; i < FTabs->Count(); ++i) {
            TNUXTab* tab = FTabs->Items(i);
            // The key is the tab's position, such as i[0] for the first; the present caption is
            // passed as the default.
            tab->SetCaption(ReadLocalizedString(ASection, u"i[" + IntToStr(i) + u"]", tab->Caption()));
        }
    } catch (...) {
        FTabs->EndUpdate();
        throw;
    }
    FTabs->EndUpdate();
}

TNUXTab* TNUXTabControl::ActiveTab() const
{
    return FActiveIndex >= 0 && FActiveIndex < FTabs->Count() ? FTabs->Items(FActiveIndex) : nullptr;
}

// --- TNUXPageControlPage -------------------------------------------------------------------------------

TNUXPageControlPage::TNUXPageControlPage(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
}

void TNUXPageControlPage::BeforeDestruction()
{
    // The tab goes while the page is still whole, because removing it refreshes the page control.
    if (FPageControl)
        FPageControl->RemovePage(this);
    TNUXCustomControl::BeforeDestruction();
}

void TNUXPageControlPage::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    // The check comes before any change, so a refused parent leaves the page where it was. A null
    // parent is accepted and just detaches it.
    auto* pageControl = dynamic_cast<TNUXPageControl*>(AParent);
    if (AParent && !pageControl)
        throw Exception(Format(SNUXPageShouldBePlacedOn, {ClassName(), TNUXPageControl::StaticClass()->ClassName()}));
    if (FPageControl)
        FPageControl->RemovePage(this);
    // Leaves the old page control before the parent changes and joins the new one after it, so the
    // new control lays out a page that is already its child.
    TNUXCustomControl::SetParent(AParent);
    if (pageControl)
        pageControl->InsertPage(this);
}

void TNUXPageControlPage::SetPageControl(TNUXPageControl* AValue)
{
    SetParent(AValue);
}

bool TNUXPageControlPage::Active() const
{
    return FPageControl && FPageControl->ActivePage() == this;
}

Integer TNUXPageControlPage::PageIndex() const
{
    // Without a page control there is no tab and the index is -1.
    return FTab ? FTab->Index() : -1;
}

void TNUXPageControlPage::SetPageIndex(Integer AValue)
{
    if (FTab)
        FTab->SetIndex(AValue);
}

void TNUXPageControlPage::SetPageVisible(bool AValue)
{
    if (FPageVisible == AValue)
        return;
    FPageVisible = AValue;
    UpdateTab();
}

void TNUXPageControlPage::UpdateTab()
{
    // The page can get its caption and visibility before it has a tab; InsertPage calls this again
    // once the tab is there.
    if (!FTab)
        return;
    FTab->SetCaption(Caption());
    FTab->SetVisible(FPageVisible);
}

void TNUXPageControlPage::CMTextChanged(TMessage& Message)
{
    TNUXCustomControl::CMTextChanged(Message);
    UpdateTab();
}

void TNUXPageControlPage::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    // The same colour as the content area, so page and frame show no seam.
    if (FPageControl)
        FillRectWithColor(ACanvas->Handle(), R, FPageControl->Style()->ColorContent()->AsColor());
    else
        TNUXCustomControl::DrawOpaqueBackground(ACanvas, R);
}

// --- TNUXPageControl -------------------------------------------------------------------------------------

TNUXPageControlPage* TNUXPageControl::AddPage(const UnicodeString& ACaption)
{
    auto* page = New<TNUXPageControlPage>(Owner());
    try {
        if (TComponent* owner = Owner()) {
            // The class name without its leading T, with the first number not yet taken among the
            // owner's components, such as NUXPageControlPage1.
            const UnicodeString stem = page->ClassName().substr(1);
            UnicodeString name;
            // The empty name forces the first pass, so numbering starts at 1.
            for (Integer n = 1; name.empty() || owner->FindComponent(name); ++n)
                name = stem + IntToStr(n);
            page->SetName(name);
        }
        page->SetCaption(ACaption);
        // Comes last, as it sets the parent and so creates the tab, which then copies the finished
        // caption.
        page->SetPageControl(this);
    } catch (...) {
        Free(page);
        throw;
    }
    return page;
}

TNUXPageControlPage* TNUXPageControl::Pages(Integer AIndex) const
{
    // Relies on the tab's data being its page, as InsertPage sets it. The index is not checked
    // here; ActivePage does that for its own.
    return static_cast<TNUXPageControlPage*>(FTabs->Items(AIndex)->Data());
}

TNUXPageControlPage* TNUXPageControl::ActivePage() const
{
    return FActiveIndex >= 0 && FActiveIndex < FTabs->Count() ? Pages(FActiveIndex) : nullptr;
}

void TNUXPageControl::SetActivePage(TNUXPageControlPage* AValue)
{
    // A page that belongs to another page control is treated like null.
    SetActiveIndex(AValue && AValue->FPageControl == this ? AValue->PageIndex() : -1);
}

void TNUXPageControl::InsertPage(TNUXPageControlPage* APage)
{
    APage->FPageControl = this;
    // The refresh at the end of Add can already reach the page through the tab's data, before FTab
    // is set.
    APage->FTab = FTabs->Add(UnicodeString(), APage);
    FullRefresh();
    // The new page may leave the active index unchanged, and then no tab change would hide it.
    ShowActivePage();
    // Brings in the caption and PageVisible. Hiding the tab here can move the active index through
    // the refresh it causes.
    APage->UpdateTab();
}

void TNUXPageControl::RemovePage(TNUXPageControlPage* APage)
{
    APage->FPageControl = nullptr;
    // Freeing the tab takes it out of the list and triggers a refresh. The page's pointer is
    // cleared first, so it does not refer to a dead tab meanwhile.
    Free(std::exchange(APage->FTab, nullptr));
}

void TNUXPageControl::ShowActivePage()
{
    TNUXPageControlPage* active = ActivePage();
    // This is the visibility of the child window. PageVisible is separate and decides whether the
    // page has a tab on show.
    for (Integer i = 0; i < PageCount(); ++i)
        Pages(i)->SetVisible(Pages(i) == active);
    if (active)
        active->BringToFront();
}

void TNUXPageControl::FocusActivePage()
{
    // Done before the inherited method looks at the focus lock, so a click or an arrow key
    // switches the page even though the focus stays.
    ShowActivePage();
    TNUXCustomTabControl::FocusActivePage();
}

void TNUXPageControl::AlignControls(TControl* AControl, TRect& Rect)
{
    TNUXCustomTabControl::AlignControls(AControl, Rect);
    TRect client = ClientRect();
    AdjustClientRect(client);
    // Hidden pages get the same bounds, so switching needs no new layout.
    for (Integer i = 0; i < PageCount(); ++i)
        Pages(i)->SetBoundsRect(client);
}

void TNUXPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (Integer i = 0; i < PageCount(); ++i)
        Proc(Pages(i));
}

void TNUXPageControl::Dispatch(TMessage& Message)
{
    // A nonzero LParam means that the control in WParam is being inserted; removals pass through.
    // The exception comes before the inherited handling.
    if (Message.Msg == CM_CONTROLLISTCHANGE && Message.LParam &&
        !dynamic_cast<TNUXPageControlPage*>(reinterpret_cast<TControl*>(Message.WParam)))
        throw Exception(
            Format(SNUXOnlyPagesCanBePlacedOn, {TNUXPageControlPage::StaticClass()->ClassName(), ClassName()}));
    TNUXCustomTabControl::Dispatch(Message);
}
