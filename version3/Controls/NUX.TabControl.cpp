// The tab strip, its layout and painting, and the page control.
#include "version3/Controls/NUX.TabControl.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

// Runs a strip of tabs with one active index, and a page control that shows the page of the active
// tab. Changes to tabs, view options, bounds or resources end in FullRefresh, which settles on a
// visible active tab and, once there is a window, lays out and repaints. Calculate turns the
// visible tabs into FViewItems, which painting and the mouse then read. A new index goes through
// ChangeActiveIndex, whose TabChanging and TabChanged steps raise the events and move the focus. A
// page gets its tab when it is given its parent and loses it when it leaves.
IMPLEMENT_CLASS(TNUXTab, [](TClassBuilder<TNUXTab>& c) {
    c.Property(u"Caption", &TNUXTab::Caption, &TNUXTab::SetCaption);
    c.Property(u"Visible", &TNUXTab::Visible, &TNUXTab::SetVisible).Default(true);
})
IMPLEMENT_CLASS(TNUXTabsList)
IMPLEMENT_CLASS(TNUXTabsOptionsView, [](TClassBuilder<TNUXTabsOptionsView>& c) {
    using O = TNUXTabsOptionsView;
    // A value equal to its default is not written to the form file, so these defaults must match
    // what the object starts with; otherwise an omitted property would come back different.
    c.Property(u"ContentOffset", &O::ContentOffset, &O::SetContentOffset).Default(5);
    c.Property(u"Style", &O::Style, &O::SetStyle).Default(tsTab);
    c.Property(u"TabIndent", &O::TabIndent, &O::SetTabIndent).Default(2);
    c.Property(u"TabWidth", &O::TabWidth, &O::SetTabWidth).Default(-1);
})
IMPLEMENT_CLASS(TNUXCustomTabControl, [](TClassBuilder<TNUXCustomTabControl>& c) {
    using T = TNUXCustomTabControl;
    for (const char16_t* name : {u"Align", u"Anchors", u"Font", u"Visible", u"OnMouseDown", u"OnMouseUp",
                                 u"OnMouseMove"})
        c.Property(name);
    c.Property(u"ActiveIndex", &T::ActiveIndex, &T::SetActiveIndex).Default(0);
    c.Property(u"OptionsView", &T::OptionsView, &T::SetOptionsView);
    c.Property(u"Style", &T::Style, &T::SetStyle);
    c.Property(u"OnTabChanged", &T::OnTabChanged, &T::SetOnTabChanged);
    c.Property(u"OnTabChanging", &T::OnTabChanging, &T::SetOnTabChanging);
})
IMPLEMENT_CLASS(TNUXTabControl,
                [](TClassBuilder<TNUXTabControl>& c) { c.Property(u"Tabs", &TNUXTabControl::Tabs, &TNUXTabControl::SetTabs); })
IMPLEMENT_CLASS(TNUXPageControl)
IMPLEMENT_CLASS(TNUXPageControlPage, [](TClassBuilder<TNUXPageControlPage>& c) {
    using P = TNUXPageControlPage;
    c.Property(u"Caption", &P::Caption, &P::SetCaption);
    // Not stored, because GetChildren writes the pages in tab order and reading them adds them in
    // that order again.
    c.Property(u"PageIndex", &P::PageIndex, &P::SetPageIndex).Stored(false);
    c.Property(u"PageVisible", &P::PageVisible, &P::SetPageVisible).Default(true);
    // The page control lays its pages out.
    for (const char16_t* name : {u"Left", u"Top", u"Width", u"Height"})
        c.Property(name).Stored(false);
})

const TUnit NUXTabControlUnit{"v3.NUX.TabControl", [] { RegisterClass(TNUXPageControlPage::StaticClass()); },
                               [] { UnRegisterClass(TNUXPageControlPage::StaticClass()); }};

namespace {

// Indexes for the style's GetColor. The pages use ColorContent as well, to blend into the frame
// around them.
inline constexpr Integer ColorBorder = 0;
inline constexpr Integer ColorContent = 1;
// Space around a caption on each side. Measuring and drawing share it, so a tab sized by its
// caption has room for the text.
inline constexpr Integer TextMargin = 4;

} // namespace

// --- Tabs ---------------------------------------------------------------------------------------

void TNUXTab::Assign(TPersistent* Source)
{
    if (auto* tab = dynamic_cast<TNUXTab*>(Source)) {
        // The control is not copied, so a tab keeps its own page. Writing the fields directly
        // gives one notification instead of two.
        FCaption = tab->FCaption;
        FVisible = tab->FVisible;
        Changed(true);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TNUXTab::SetCaption(const UnicodeString& AValue)
{
    FCaption = AValue;
    Changed(false);
}

void TNUXTab::SetVisible(bool AValue)
{
    FVisible = AValue;
    Changed(true);
}

TNUXTabsList::TNUXTabsList(TNUXCustomTabControl* AOwner) : TCollection(TNUXTab::StaticClass()), FOwner(AOwner) {}

TNUXTab* TNUXTabsList::AddTab(const UnicodeString& ACaption, TControl* AControl)
{
    // Holds the refresh back until the tab has its control and caption. A refresh right after Add
    // could make the tab active while it still had no page.
    BeginUpdate();
    TNUXTab* tab = nullptr;
    try {
        tab = Add();
        tab->SetControl(AControl);
        tab->SetCaption(ACaption);
    } catch (...) {
        // Also on failure, or the list would never notify again.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return tab;
}

TPersistent* TNUXTabsList::GetOwner() const { return FOwner; }

// The item is ignored: one changed caption can move the tabs after it, so the whole strip is laid
// out again.
void TNUXTabsList::Update(TCollectionItem*) { FOwner->FullRefresh(); }

void TNUXTabsOptionsView::Assign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXTabsOptionsView*>(Source)) {
        // Copied past the setters, so that four values cause a single refresh.
        FContentOffset = options->FContentOffset;
        FStyle = options->FStyle;
        FTabIndent = options->FTabIndent;
        FTabWidth = options->FTabWidth;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

TPersistent* TNUXTabsOptionsView::GetOwner() const { return FOwner; }

void TNUXTabsOptionsView::Changed() { FOwner->FullRefresh(); }

// --- Tab control ----------------------------------------------------------------------------------

TNUXCustomTabControl::TNUXCustomTabControl(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
    SetTabStop(true);
}

TNUXCustomTabControl::~TNUXCustomTabControl()
{
    // The pages' tabs go with the list; the pages must not reach them.
    TNUXTabsList* tabs = FTabs;
    // Cleared before the list is freed, since losing its tabs may notify the control: FullRefresh
    // returns at once while FTabs is null.
    FTabs = nullptr;
    Free(tabs);
    Free(FOptionsView);
    Free(FStyle);
}

void TNUXCustomTabControl::AfterConstruction()
{
    // FullRefresh does nothing until both the tabs and the options exist, and its measuring needs
    // the style. The default size is therefore set last.
    FStyle = New<TNUXStyleTabControl>(this);
    FTabs = New<TNUXTabsList>(this);
    FOptionsView = New<TNUXTabsOptionsView>(this);
    TNUXCustomControl::AfterConstruction();
    SetBounds(Left(), Top(), 400, 300);
}

TNUXTab* TNUXCustomTabControl::GetActiveTab() const
{
    // The index may be -1 or, after a tab was removed, past the end; both give null.
    return FActiveIndex >= 0 && FActiveIndex < FTabs->Count() ? FTabs->Items(FActiveIndex) : nullptr;
}

void TNUXCustomTabControl::FullRefresh()
{
    if (!FTabs || !FOptionsView || IsDestroying(this))
        return;
    // Done even without a window, so that ActiveIndex is right before anything is shown. A change
    // made here calls FullRefresh again; that inner call finds a valid index, so the recursion
    // ends.
    ValidateActiveIndex();
    if (HandleAllocated()) {
        // Calculate must come before Realign, because AdjustClientRect takes the room for the
        // children from FFrameRect.
        Calculate();
        Realign();
        Invalidate();
    }
}

void TNUXCustomTabControl::ResourceChanged()
{
    TNUXCustomControl::ResourceChanged();
    FullRefresh();
}

void TNUXCustomTabControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    FullRefresh();
}

void TNUXCustomTabControl::CreateHandle()
{
    TNUXCustomControl::CreateHandle();
    FullRefresh();
}

void TNUXCustomTabControl::Loaded()
{
    TNUXCustomControl::Loaded();
    // The index could not be applied while loading, when the tabs might not exist yet: 3 with no
    // tabs would have been cut to -1. The inherited Loaded has to come first, as SetActiveIndex
    // only stores the value while the control is loading.
    if (FHasLoadedActiveIndex) {
        FHasLoadedActiveIndex = false;
        SetActiveIndex(FLoadedActiveIndex);
    }
    FullRefresh();
}

void TNUXCustomTabControl::ValidateActiveIndex()
{
    const TNUXTab* tab = GetActiveTab();
    if (!tab || !tab->Visible())
        SelectNextTab(true);
}

void TNUXCustomTabControl::SelectNextTab(bool AForward)
{
    const Integer count = FTabs->Count();
    if (count == 0) {
        ChangeActiveIndex(-1);
        return;
    }
    // Chosen so that the first step from an invalid index lands on the first tab going forward and
    // on the last going back.
    const Integer stop = FActiveIndex >= 0 && FActiveIndex < count ? FActiveIndex : (AForward ? count - 1 : 0);
    Integer index = stop;
    // Adding count - 1 is a step back without a negative remainder: from 0 of 4 tabs, (0 + 3) % 4
    // is 3. The loop ends at a visible tab or back at the start, so a sole visible tab stays
    // active and -1 means that none is visible.
    do
        index = (index + (AForward ? 1 : count - 1)) % count;
    while (index != stop && !FTabs->Items(index)->Visible());
    ChangeActiveIndex(FTabs->Items(index)->Visible() ? index : -1);
}

void TNUXCustomTabControl::SetActiveIndex(Integer AValue)
{
    if (IsLoading(this)) {
        FLoadedActiveIndex = AValue;
        FHasLoadedActiveIndex = true;
        return;
    }
    // With three tabs, 7 becomes 2 and -1 becomes 0. Without tabs both limits are -1, because
    // std::clamp requires the lower one not to exceed the upper.
    ChangeActiveIndex(std::clamp(AValue, FTabs->Count() > 0 ? 0 : -1, FTabs->Count() - 1));
}

void TNUXCustomTabControl::ChangeActiveIndex(Integer AValue)
{
    if (AValue == FActiveIndex)
        return;
    // Here FActiveIndex is still the old one and the new index is passed along. An exception from
    // the handler leaves the old tab active, as the index is written afterwards.
    TabChanging(AValue);
    FActiveIndex = AValue;
    TabChanged();
    FullRefresh();
}

void TNUXCustomTabControl::SetActiveIndexByUser(Integer AValue)
{
    // Tells FocusFirstControl to leave the focus alone, so that clicking a tab or using the arrows
    // does not throw the user into the page. It is reset on an exception too, or later changes by
    // code would not move the focus either.
    FChangedByUser = true;
    try {
        SetActiveIndex(AValue);
    } catch (...) {
        FChangedByUser = false;
        throw;
    }
    FChangedByUser = false;
}

void TNUXCustomTabControl::TabChanging(Integer ANewIndex)
{
    if (!IsDesigning(this) && FOnTabChanging)
        FOnTabChanging(this, ANewIndex);
}

void TNUXCustomTabControl::TabChanged()
{
    // In the designer neither the event runs nor the focus moves.
    if (IsDesigning(this))
        return;
    if (FOnTabChanged)
        FOnTabChanged(this, FActiveIndex);
    FocusFirstControl();
}

void TNUXCustomTabControl::FocusFirstControl()
{
    if (FChangedByUser)
        return;
    TCustomForm* form = GetParentForm(this);
    if (!form)
        return;
    // Virtual: a page control lists its active page alone, so the focus cannot land on a covered
    // one.
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    auto first = [&](bool ATabStop) -> TWinControl* {
        for (TWinControl* c : list)
            if (!ATabStop || c->TabStop())
                return c;
        return nullptr;
    };
    // First choice is a control that Tab would stop at, then any control in the list, at last the
    // tab control itself. If the chosen one cannot take the focus, it stays where it is.
    TWinControl* target = first(true);
    if (!target)
        target = first(false);
    if (!target)
        target = this;
    if (target->CanFocus())
        form->SetActiveControl(target);
}

Integer TNUXCustomTabControl::GetTabHeight()
{
    const bool anyVisible = [&] {
        for (Integer i = 0; i < FTabs->Count(); ++i)
            if (FTabs->Items(i)->Visible())
                return true;
        return false;
    }();
    // Without visible tabs the strip has no height and the content frame fills the client area.
    if (!anyVisible)
        return 0;
    TSize size{};
    // A tall and a descending letter, so the height does not depend on the captions.
    MeasureText(u"Wg", size);
    // For text 16 high, the tab style gives 16 + 8 + 2 = 26; the 2 is the step by which inactive
    // tabs start lower. In the header style TabIndent takes that place, as the gap that Calculate
    // leaves under the headers.
    return size.cy + 2 * TextMargin + (FOptionsView->Style() == tsHeader ? FOptionsView->TabIndent() : 2);
}

void TNUXCustomTabControl::CalculateTabArea(TRect& R)
{
    R = ClientRect();
    R.Bottom = R.Top + GetTabHeight();
}

void TNUXCustomTabControl::GetTabOffsets(const TNUXTabViewItem& AItem, TRect& R)
{
    // Left and top are added, right and bottom subtracted, so negative values on those sides
    // enlarge the tab. From 10..60 across and 0..26 down, the active tab becomes 8..62 and 0..28,
    // an inactive one keeps its width and gets 2..26.
    R = AItem.Active ? TRect{-2, 0, -2, -2} : TRect{0, 2, 0, 0};
}

Integer TNUXCustomTabControl::GetTabWidth(const TNUXTabViewItem& AItem)
{
    // Any width of 0 or less, such as the default -1, means fitting the caption.
    if (FOptionsView->TabWidth() > 0)
        return FOptionsView->TabWidth();
    TSize size{};
    MeasureText(AItem.Tab->Caption(), size);
    return size.cx + 2 * TextMargin;
}

void TNUXCustomTabControl::MeasureText(const UnicodeString& AText, TSize& ASize)
{
    TFont* font = New<TFont>();
    try {
        TSize normal{}, active{};
        font->Assign(FStyle->HeaderFont());
        MeasureTextWithFont(font, AText, normal);
        font->Assign(FStyle->HeaderFontActive());
        MeasureTextWithFont(font, AText, active);
        // The larger of both fonts, so that a tab keeps its size when it becomes active and its
        // neighbours do not move.
        ASize = {std::max(normal.cx, active.cx), std::max(normal.cy, active.cy)};
    } catch (...) {
        Free(font);
        throw;
    }
    Free(font);
}

void TNUXCustomTabControl::Calculate()
{
    if (!HandleAllocated())
        return;
    // Built anew each time. Hidden tabs get no item, so a position in this list is not a tab
    // index; the active one is found through the tab's own Index().
    FViewItems.clear();
    for (Integer i = 0; i < FTabs->Count(); ++i)
        if (FTabs->Items(i)->Visible())
            FViewItems.push_back({false, false, {}, FTabs->Items(i)});
    CalculateTabArea(FTabAreaRect);
    FFrameRect = ClientRect();
    FFrameRect.Top = FTabAreaRect.Bottom;

    const bool header = FOptionsView->Style() == tsHeader;
    const Integer indent = FOptionsView->TabIndent();
    // The 2 leaves room for the first tab to grow to the left when it is active.
    Integer x = header ? 0 : FTabAreaRect.Left + 2;
    const Integer count = Integer(FViewItems.size());
    for (Integer i = 0; i < count; ++i) {
        TNUXTabViewItem& item = FViewItems[size_t(i)];
        item.Active = item.Tab->Index() == FActiveIndex;
        item.Hover = item.Tab == FHoveredTab;
        if (header) {
            // The last header takes what the division left over. For three tabs in 0..300 with an
            // indent of 2, the width is 302 / 3 - 2 = 98, giving 0..98, 100..198 and 200..300.
            const Integer width = i == count - 1 ? FTabAreaRect.Right - x
                                                 : (FTabAreaRect.Right + indent - FTabAreaRect.Left) / count - indent;
            item.Bounds = {x, FTabAreaRect.Top, x + width, FTabAreaRect.Bottom - indent};
            x = item.Bounds.Right + indent;
        } else {
            item.Bounds = {x, FTabAreaRect.Top, x + GetTabWidth(item), FTabAreaRect.Bottom};
            // Taken before the offsets are applied, so the growth of the active tab overlaps its
            // neighbours instead of pushing them along. With an indent of 2 the gap is one pixel.
            x = item.Bounds.Right + indent - 1;
            TRect offsets;
            GetTabOffsets(item, offsets);
            item.Bounds = {item.Bounds.Left + offsets.Left, item.Bounds.Top + offsets.Top,
                           item.Bounds.Right - offsets.Right, item.Bounds.Bottom - offsets.Bottom};
        }
    }
}

void TNUXCustomTabControl::AdjustClientRect(TRect& Rect)
{
    // The extra pixel is the frame line, so a ContentOffset of 5 keeps children 6 pixels inside.
    // The incoming rectangle is replaced, not narrowed; FFrameRect holds what Calculate last
    // found.
    const Integer inset = FOptionsView ? FOptionsView->ContentOffset() + 1 : 0;
    Rect = {FFrameRect.Left + inset, FFrameRect.Top + inset, FFrameRect.Right - inset, FFrameRect.Bottom - inset};
}

void TNUXCustomTabControl::DrawContent(TCanvas* ACanvas)
{
    const HDC dc = ACanvas->Handle();
    // The border goes over the filling, which covers the whole frame rectangle.
    FillRectWithColor(dc, FFrameRect, FStyle->GetColor(ColorContent));
    FrameRectWithColor(dc, FFrameRect, FStyle->GetColor(ColorBorder));
}

void TNUXCustomTabControl::DrawTab(TCanvas* ACanvas, const TNUXTabViewItem& AItem)
{
    const HDC dc = ACanvas->Handle();
    FStyle->DrawTab(dc, AItem.Bounds, AItem.Active, FOptionsView->Style());
    // The arrow keys act from the active tab, so that one carries the focus mark.
    if (AItem.Active && Focused()) {
        const TRect m = FStyle->GetTexture(0)->GetContentOffsets();
        DrawFocusRect(dc,
                      {AItem.Bounds.Left + m.Left, AItem.Bounds.Top + m.Top, AItem.Bounds.Right - m.Right,
                       AItem.Bounds.Bottom - m.Bottom},
                      Font()->Color());
    }
    DrawTabText(ACanvas, AItem);
}

void TNUXCustomTabControl::DrawTabs(TCanvas* ACanvas)
{
    // The active tab last, over its neighbours.
    const TNUXTabViewItem* active = nullptr;
    for (const TNUXTabViewItem& item : FViewItems)
        if (item.Active)
            active = &item;
        else
            DrawTab(ACanvas, item);
    if (active)
        DrawTab(ACanvas, *active);
}

void TNUXCustomTabControl::DrawTabText(TCanvas* ACanvas, const TNUXTabViewItem& AItem)
{
    const TRect r{AItem.Bounds.Left + TextMargin, AItem.Bounds.Top + TextMargin, AItem.Bounds.Right - TextMargin,
                  AItem.Bounds.Bottom - TextMargin};
    // A fixed width can leave no room: at 8 pixels the two margins use it up and no text is drawn.
    if (r.Right <= r.Left || r.Bottom <= r.Top || AItem.Tab->Caption().empty())
        return;
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Font()->Assign(AItem.Active ? FStyle->HeaderFontActive() : FStyle->HeaderFont());
    WideTextOut(ACanvas->Handle(), AItem.Tab->Caption(), r, taCenter, taVerticalCenter);
}

void TNUXCustomTabControl::Paint()
{
    // The content comes first: the active tab reaches 2 pixels below the strip and so covers the
    // frame line under it, joining the tab to its page.
    DrawContent(Canvas());
    DrawTabs(Canvas());
}

TNUXTab* TNUXCustomTabControl::TabAt(const TPoint& P) const
{
    // The active tab can overlap its neighbours; there the item that comes first in the strip
    // wins. Hidden tabs have no item and cannot be hit.
    for (const TNUXTabViewItem& item : FViewItems)
        if (PtInRect(item.Bounds, P))
            return item.Tab;
    return nullptr;
}

void TNUXCustomTabControl::SetHoveredTab(TNUXTab* ATab)
{
    // Mouse moves within one tab end here, without a repaint. A real change needs new flags but no
    // new layout.
    if (FHoveredTab == ATab)
        return;
    FHoveredTab = ATab;
    for (TNUXTabViewItem& item : FViewItems)
        item.Hover = item.Tab == ATab;
    Invalidate();
}

TCursor TNUXCustomTabControl::GetCursor(const TPoint& P)
{
    const TNUXTab* tab = TabAt(P);
    // The hand marks tabs that a click would switch to, so the active one keeps the default
    // cursor.
    return tab && tab != GetActiveTab() ? crHandPoint : crDefault;
}

void TNUXCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    if (TNUXTab* tab = TabAt({X, Y})) {
        // Any mouse button switches. The change counts as the user's, which keeps the focus out of
        // the page; the strip takes it itself below, ready for the arrow keys.
        SetActiveIndexByUser(tab->Index());
        if (CanFocus())
            SetFocus();
    }
}

void TNUXCustomTabControl::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    SetHoveredTab(TabAt({X, Y}));
}

void TNUXCustomTabControl::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    // No mouse move arrives after the pointer has left, so the last tab would otherwise stay
    // marked.
    SetHoveredTab(nullptr);
}

void TNUXCustomTabControl::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyDown(Key, Shift);
    // SetActiveIndex limits the value, so the arrows stop at both ends, while the Ctrl keys in
    // CMChildKey go round.
    if (Key == VK_LEFT)
        SetActiveIndexByUser(FActiveIndex - 1);
    else if (Key == VK_RIGHT)
        SetActiveIndexByUser(FActiveIndex + 1);
}

void TNUXCustomTabControl::CMChildKey(TMessage& Message)
{
    const auto sender = reinterpret_cast<TControl*>(Message.LParam);
    // Handles keys pressed in controls inside this one; its own key goes straight to the base
    // class.
    if (sender != this) {
        const TShiftState shift = KeyboardStateToShiftState();
        const bool ctrl = shift.Contains(ssCtrl), alt = shift.Contains(ssAlt), withShift = shift.Contains(ssShift);
        Integer step = 0;
        // Ctrl+Tab goes forward and Ctrl+Shift+Tab back. Page Down and Page Up do the same with
        // Ctrl alone, and Alt rules all of them out.
        if (Message.WParam == VK_TAB && ctrl && !alt)
            step = withShift ? -1 : 1;
        else if ((Message.WParam == VK_NEXT || Message.WParam == VK_PRIOR) && ctrl && !alt && !withShift)
            step = Message.WParam == VK_NEXT ? 1 : -1;
        if (step != 0) {
            // Not marked as the user's change, so the focus follows into the new page instead of
            // staying on a control that is now covered. Result 1 reports the key as handled.
            SelectNextTab(step > 0);
            Message.Result = 1;
            return;
        }
    }
    TNUXCustomControl::CMChildKey(Message);
}

void TNUXCustomTabControl::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Without this answer dialog navigation would use the arrows to move the focus, and
        // KeyDown would not get them.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TNUXCustomControl::WndProc(Message);
}

// --- Pages ----------------------------------------------------------------------------------------

TNUXPageControlPage::TNUXPageControlPage(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
}

void TNUXPageControlPage::BeforeDestruction()
{
    // Leaves the page control while the page is still whole, so that RemovePage can free its tab.
    SetParent(nullptr);
    TNUXCustomControl::BeforeDestruction();
}

TNUXPageControl* TNUXPageControlPage::PageControl() const { return dynamic_cast<TNUXPageControl*>(Parent()); }

void TNUXPageControlPage::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    // Checked before anything changes: a wrong parent throws and the page stays where it was. Null
    // is allowed and takes the page out.
    auto* target = dynamic_cast<TNUXPageControl*>(AParent);
    if (AParent && !target)
        throw EInvalidOperation(Format(u"%s should be placed on %s",
                                       {ClassName(), TNUXPageControl::StaticClass()->ClassName()}));
    // PageControl() reads Parent(), so the old tab must go before the base class changes the
    // parent. The new tab comes after it, when the page can be laid out and brought to the front.
    if (TNUXPageControl* old = PageControl())
        old->RemovePage(this);
    TNUXCustomControl::SetParent(AParent);
    if (target)
        target->AddPage(this);
}

// The place among all tabs, hidden ones included; -1 while the page has no page control.
Integer TNUXPageControlPage::PageIndex() const { return FTab ? FTab->Index() : -1; }

void TNUXPageControlPage::SetPageIndex(Integer AValue)
{
    if (FTab)
        FTab->SetIndex(AValue);
}

void TNUXPageControlPage::SetPageVisible(bool AValue)
{
    // Kept in the page as well, so that a value set before it has a tab is not lost; AddPage hands
    // it on.
    FPageVisible = AValue;
    if (FTab)
        FTab->SetVisible(AValue);
}

void TNUXPageControlPage::CMTextChanged(TMessage& Message)
{
    TNUXCustomControl::CMTextChanged(Message);
    if (FTab)
        FTab->SetCaption(Caption());
}

void TNUXPageControlPage::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    // The same colour as the page control's content, so the page does not stand out from its
    // frame.
    if (TNUXPageControl* pages = PageControl())
        FillRectWithColor(ACanvas->Handle(), R, pages->Style()->GetColor(ColorContent));
    else
        TNUXCustomControl::DrawOpaqueBackground(ACanvas, R);
}

// --- Page control ---------------------------------------------------------------------------------

void TNUXPageControl::AddPage(TNUXPageControlPage* APage)
{
    APage->FTab = Tabs()->AddTab(u"", APage);
    // Caption and visibility may have been set while the page had no tab to pass them to. If the
    // new tab became active but its page is not visible, the refresh after SetVisible moves on to
    // another.
    APage->FTab->SetCaption(APage->Caption());
    APage->FTab->SetVisible(APage->PageVisible());
    FullRefresh();
    // The page just added may lie over the others, so the active one is raised again.
    BringActivePageToFront();
}

void TNUXPageControl::RemovePage(TNUXPageControlPage* APage)
{
    TNUXTab* tab = APage->FTab;
    // Cleared first, so that a refresh caused by the free finds no tab in the page. While the tab
    // control is being destroyed Tabs() is null and the list has freed the tab already; a second
    // free would hit dead memory.
    APage->FTab = nullptr;
    if (tab && Tabs())
        Free(tab);
}

TNUXPageControlPage* TNUXPageControl::Pages(Integer AIndex) const
{
    // Counts hidden pages too. The cast relies on AddPage having made the tab with its page as the
    // control.
    return static_cast<TNUXPageControlPage*>(Tabs()->Items(AIndex)->Control());
}

TNUXPageControlPage* TNUXPageControl::GetActivePage() const
{
    const TNUXTab* tab = GetActiveTab();
    return tab ? static_cast<TNUXPageControlPage*>(tab->Control()) : nullptr;
}

void TNUXPageControl::BringActivePageToFront()
{
    // The pages share one rectangle and lie on top of each other, so raising a page is what shows
    // it.
    if (TNUXPageControlPage* page = GetActivePage())
        page->BringToFront();
}

void TNUXPageControl::FocusFirstControl()
{
    // Must come before the inherited method, which returns early when the user made the change;
    // the page still has to come forward then. It also has to be in front before a control on it
    // gets the focus.
    BringActivePageToFront();
    TNUXCustomTabControl::FocusFirstControl();
}

void TNUXPageControl::TabChanged()
{
    // In the designer the inherited TabChanged returns before it reaches FocusFirstControl, so the
    // page is raised here.
    if (IsDesigning(this))
        BringActivePageToFront();
    TNUXCustomTabControl::TabChanged();
}

void TNUXPageControl::AlignControls(TControl*, TRect& Rect)
{
    // Each page gets the full content area, covered and hidden ones too, so a switch needs no new
    // layout. The pages' own alignment plays no part.
    AdjustClientRect(Rect);
    for (Integer i = 0; i < PageCount(); ++i)
        Pages(i)->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

void TNUXPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Goes in tab order, which is how the page order gets into the form file. Pages with another
    // owner are not passed on.
    for (Integer i = 0; i < PageCount(); ++i)
        if (Pages(i)->Owner() == Root)
            Proc(Pages(i));
}

void TNUXPageControl::GetTabOrderList(std::vector<TWinControl*>& List)
{
    // Only the page in front takes part.
    if (TNUXPageControlPage* page = GetActivePage()) {
        // The page goes ahead of its own controls in the list.
        List.push_back(page);
        page->GetTabOrderList(List);
    }
}

void TNUXPageControl::WndProc(TMessage& Message)
{
    // LParam is non-zero when a control is being inserted, and WParam is that control. Removal
    // passes unchecked; inserting anything but a page throws before the base class handles the
    // message.
    if (Message.Msg == CM_CONTROLLISTCHANGE && Message.LParam) {
        auto* control = reinterpret_cast<TControl*>(Message.WParam);
        if (!dynamic_cast<TNUXPageControlPage*>(control))
            throw EInvalidOperation(Format(u"Only %s can be placed on %s",
                                           {TNUXPageControlPage::StaticClass()->ClassName(), ClassName()}));
    }
    TNUXCustomTabControl::WndProc(Message);
}

} // namespace v3
