// Panels, containers, splitters and floating forms of dock sites.
#include "platform/dock/DockControls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dock/DockSite.h"
#include "platform/gfx/Gdi.h"
#include "platform/win/Layered.h"

// Draws the parts of a dock site and turns mouse and focus events on them into docking requests.
// Panels and containers keep their own state, but the tree belongs to the site: through FSite they
// report a changed visibility or front page, ask for a drop target and request docking or
// floating. Layout runs downward, with each container's AlignControls giving bounds to its
// children from their HasVisibleContent. A caption drag passes through MouseDown, MouseMove and
// MouseUp in screen coordinates, and the tree changes only on release. FSite may be null, so code
// that needs the site tests it first.
IMPLEMENT_CLASS(TDockCaptionPainter)
IMPLEMENT_CLASS(TDockControl)
IMPLEMENT_CLASS(TDockPanel, [](TClassBuilder<TDockPanel>& c) {
    // The defaults here repeat the initial values of the fields in the class, so a change to one
    // needs the same change in the other.
    c.Property(u"HideOnClose", &TDockPanel::HideOnClose, &TDockPanel::SetHideOnClose).Default(false);
    c.Property(u"ImageIndex", &TDockPanel::ImageIndex, &TDockPanel::SetImageIndex).Default(-1);
    c.Property(u"ShowCaption", &TDockPanel::ShowCaption, &TDockPanel::SetShowCaption).Default(true);
    c.Property(u"ShowCloseButton", &TDockPanel::ShowCloseButton, &TDockPanel::SetShowCloseButton).Default(true);
    // Whether it is shown in its place, not whether it is on screen (a page
    // behind another is not).
    c.Property(u"Visible", &TDockPanel::Visible, &TDockPanel::SetVisible).Default(true);
    c.Property(u"OnClose", &TDockPanel::FOnClose);
    c.Property(u"OnCloseQuery", &TDockPanel::FOnCloseQuery);
})
IMPLEMENT_CLASS(TDockTabContainer)
IMPLEMENT_CLASS(TDockSplitContainer)
IMPLEMENT_CLASS(TDockSplitter)
IMPLEMENT_CLASS(TDockFloatForm)
IMPLEMENT_CLASS(TDockDropMarker, [](TClassBuilder<TDockDropMarker>& c) {
    // These inherited properties get new defaults that match what the constructor sets; the two
    // lists have to stay equal.
    c.Property(u"AlphaBlend").Default(true);
    c.Property(u"AlphaBlendValue").Default(96);
    c.Property(u"BorderStyle").Default(bsNone);
    c.Property(u"Position").Default(poDesigned);
})

namespace {

// Text is drawn over what is already painted, centred vertically and shortened with an ellipsis
// when too wide. DT_NOPREFIX keeps an ampersand in a caption as a plain character instead of an
// underline mark.
void DrawSingleLine(TCanvas* Canvas, const UnicodeString& Text, TRect Rect, UINT Format)
{
    RECT r = ToRECT(Rect);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    DrawText(Canvas->Handle(), Text.c_str(), Integer(Text.size()), &r,
             Format | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

} // namespace

// --- Caption painter --------------------------------------------------------------

TDockCaptionPainter::TDockCaptionPainter() : FCaptionFont(New<TFont>()) {}

TDockCaptionPainter::~TDockCaptionPainter()
{
    Free(FCaptionFont);
}

// The text is laid out after the button so that it can end before it. With the default spacing of
// 2 and height of 20, a caption 200 wide has its button from 182 to 198 and its text from 4 to
// 180; without a button the text runs to 196.
void TDockCaptionPainter::PaintCaption(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active)
{
    Canvas->Brush()->SetColor(CaptionColor(Active));
    Canvas->FillRect(Rect);
    TRect text = RectInflate(Rect, -ButtonSpacing() * 2, 0);
    if (Panel->ShowCloseButton()) {
        const TRect button = Panel->CloseButtonRect();
        PaintCloseButton(Canvas, button, Active);
        text.Right = button.Left - ButtonSpacing();
    }
    PaintCaptionText(Canvas, Panel, text, Active);
}

void TDockCaptionPainter::PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active)
{
    Canvas->Font()->Assign(FCaptionFont);
    // The colour is set on the canvas font after Assign, which would otherwise overwrite it; the
    // painter's own caption font keeps its colour.
    Canvas->Font()->SetColor(CaptionTextColor(Active));
    DrawSingleLine(Canvas, Panel->Caption(), Rect, DT_LEFT);
}

void TDockCaptionPainter::PaintCloseButton(TCanvas* Canvas, const TRect& Rect, bool Active)
{
    // A cross of two lines, inset from the button's edges.
    const Integer inset = Rect.Width() / 4;
    Canvas->Pen()->SetColor(CaptionTextColor(Active));
    Canvas->Pen()->SetWidth(2);
    Canvas->MoveTo(Rect.Left + inset, Rect.Top + inset);
    Canvas->LineTo(Rect.Right - inset, Rect.Bottom - inset);
    Canvas->MoveTo(Rect.Right - inset, Rect.Top + inset);
    Canvas->LineTo(Rect.Left + inset, Rect.Bottom - inset);
    // The pen stays with the canvas, so its width goes back to 1 for the lines drawn after this.
    Canvas->Pen()->SetWidth(1);
}

// --- Dock controls -------------------------------------------------------------------

TDockControl::TDockControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
}

// --- Panels ----------------------------------------------------------------------------

TDockPanel::TDockPanel(TComponent* AOwner) : TDockControl(AOwner)
{
    // Mouse capture keeps moves and the release coming to the panel when a drag leaves its bounds,
    // and csDoubleClicks is needed for DblClick to float or dock it.
    SetControlStyle(ControlStyle() | TControlStyle{csClickEvents, csDoubleClicks, csCaptureMouse});
    SetColor(clBtnFace);
    SetParentColor(false);
}

// Leaves the site here rather than in the destructor, while the object is still a complete panel
// that the site can call.
void TDockPanel::BeforeDestruction()
{
    if (FSite)
        FSite->RemovePanel(this);
    TDockControl::BeforeDestruction();
}

// With a site, only the wish is recorded and the site's layout decides what is on screen, since a
// visible panel may still be a page behind another. Without a site the panel is shown or hidden
// directly.
void TDockPanel::SetVisible(bool Value)
{
    FDockVisible = Value;
    if (FSite)
        FSite->LayoutChanged();
    else
        TDockControl::SetVisible(Value);
}

void TDockPanel::SetImageIndex(Integer Value)
{
    FImageIndex = Value;
    Invalidate();
    // The tab strip draws this image too, and a tab is wider with an image than without one.
    if (TDockTabContainer* tabs = TabContainer())
        tabs->Invalidate();
}

void TDockPanel::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    // The caption takes its height from the client area, so the child controls have to be aligned
    // again. The close button lies inside the caption and needs only a repaint.
    Realign();
    Invalidate();
}

void TDockPanel::SetShowCloseButton(bool Value)
{
    FShowCloseButton = Value;
    Invalidate();
}

// With HideOnClose the panel is hidden without asking OnCloseQuery or calling OnClose, and the
// result is false. Otherwise OnCloseQuery may clear canClose, which leaves the panel as it was.
// OnClose runs last, when the panel is already hidden.
bool TDockPanel::Close()
{
    bool canClose = !FHideOnClose;
    if (canClose && FOnCloseQuery)
        FOnCloseQuery(this, canClose);
    if (canClose || FHideOnClose)
        SetVisible(false);
    if (canClose && FOnClose)
        FOnClose(this);
    return canClose;
}

// Read from the parent instead of a flag, so it follows every change of parent by itself.
bool TDockPanel::Floating() const
{
    return dynamic_cast<TDockFloatForm*>(Parent()) != nullptr;
}

TDockTabContainer* TDockPanel::TabContainer() const
{
    return dynamic_cast<TDockTabContainer*>(Parent());
}

TRect TDockPanel::FloatRect() const
{
    return Floating() ? Parent()->BoundsRect() : FFloatRect;
}

// Empty without a site, because the height comes from the site's painter. A panel lower than the
// caption height gets a caption of its own height.
TRect TDockPanel::CaptionRect() const
{
    if (!FShowCaption || !FSite)
        return {};
    return {0, 0, Width(), std::min(Height(), FSite->CaptionPainter()->CaptionHeight())};
}

// A square against the right end, one spacing away from the edges. A caption that is not empty
// also proves that FSite is set, so the site is used without another test. For a caption of 200 by
// 20 and spacing 2 the side is 16 and the result is 182, 2, 198, 18.
TRect TDockPanel::CloseButtonRect() const
{
    const TRect caption = CaptionRect();
    if (!FShowCloseButton || IsEmptyRect(caption))
        return {};
    const Integer spacing = FSite->CaptionPainter()->ButtonSpacing();
    const Integer side = caption.Height() - 2 * spacing;
    return {caption.Right - spacing - side, caption.Top + spacing, caption.Right - spacing, caption.Bottom - spacing};
}

void TDockPanel::AdjustClientRect(TRect& Rect)
{
    TDockControl::AdjustClientRect(Rect);
    // An empty caption has height 0, so the children then get the whole area.
    Rect.Top += CaptionRect().Height();
}

void TDockPanel::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    const TRect caption = CaptionRect();
    if (!IsEmptyRect(caption))
        FSite->CaptionPainter()->PaintCaption(Canvas(), this, caption, FSite->ActivePanel() == this);
}

void TDockPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDockControl::MouseDown(Button, Shift, X, Y);
    if (!FSite || Button != mbLeft || !PtInRect(CaptionRect(), {X, Y}))
        return;
    FSite->SetActivePanel(this);
    if (PtInRect(CloseButtonRect(), {X, Y})) {
        Close();
        return;
    }
    // The second press of a double click does not arm a drag, so a small movement during it cannot
    // start one beside the toggle in DblClick.
    FDragArmed = !Shift.Contains(ssDouble);
    FDragging = false;
    // Kept in screen coordinates, because a floating panel moves with its window during the drag
    // and client coordinates would shift under the mouse.
    FDragStart = ClientToScreen({X, Y});
    FDragStartFloatRect = FloatRect();
}

void TDockPanel::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDockControl::MouseMove(Shift, X, Y);
    if (!FDragArmed || !FSite)
        return;
    const TPoint at = ClientToScreen({X, Y});
    // A drag starts when either axis reaches the threshold. From then on FDragging skips this
    // test, so moving back near the start does not stop it.
    if (!FDragging && std::abs(at.X - FDragStart.X) < Mouse.DragThreshold() &&
        std::abs(at.Y - FDragStart.Y) < Mouse.DragThreshold())
        return;
    FDragging = true;
    const TDockDropTarget drop = FSite->DropTargetAt(this, at);
    // The window is placed from its rectangle at the press plus the whole distance, not step by
    // step. Over a drop target it stays where it last was, and only the marker follows.
    if (Floating() && !drop.Found)
        Parent()->SetBoundsRect(RectOffset(FDragStartFloatRect, at.X - FDragStart.X, at.Y - FDragStart.Y));
    FSite->ShowDropMarker(drop.Found ? drop.ScreenRect : TRect{});
}

void TDockPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDockControl::MouseUp(Button, Shift, X, Y);
    // Evaluated before the flags are cleared in the next line. Releasing another button also ends
    // the drag, but without a drop.
    const bool dropped = FDragging && Button == mbLeft && FSite;
    FDragArmed = FDragging = false;
    if (!dropped)
        return;
    FSite->ShowDropMarker({});
    const TPoint at = ClientToScreen({X, Y});
    const TDockDropTarget drop = FSite->DropTargetAt(this, at);
    // For a docked panel at 50, 80 that is grabbed at 60, 85 and released at 400, 200, the new
    // window starts at 390, 195, so the mouse is again 10 and 5 inside it. A release within the
    // panel's own area without a target changes nothing, and a floating panel is already where the
    // last move put it.
    const TPoint origin = ClientToScreen({0, 0});
    if (drop.Found)
        FSite->DockPanel(this, drop.Target, drop.Side, drop.Size);
    else if (!Floating() && !PtInRect(RectOffset(TRect{0, 0, Width(), Height()}, origin.X, origin.Y), at)) {
        // The caption stays under the mouse where it was grabbed.
        FSite->FloatPanel(this, RectOffset(TRect{0, 0, Width(), Height()}, at.X - FDragStart.X + origin.X,
                                           at.Y - FDragStart.Y + origin.Y));
    }
}

void TDockPanel::DblClick()
{
    TDockControl::DblClick();
    // The event brings no position, so the cursor is read. The close button is left out so that
    // two quick clicks on it do not toggle floating.
    const TPoint at = ScreenToClient(Mouse.CursorPos());
    if (FSite && PtInRect(CaptionRect(), at) && !PtInRect(CloseButtonRect(), at))
        FSite->ToggleFloating(this);
}

void TDockPanel::CMTextChanged(TMessage& Message)
{
    TDockControl::CMTextChanged(Message);
    Invalidate();
    // The caption is also shown outside the panel, in its tab or in the title of its floating
    // window, and both have to follow it.
    if (TDockTabContainer* tabs = TabContainer())
        tabs->Invalidate();
    if (auto* form = dynamic_cast<TDockFloatForm*>(Parent()))
        form->SetCaption(Caption());
}

// Focus entering the panel or a control in it makes it the active panel, as a click on its caption
// does.
void TDockPanel::CMEnter(TMessage& Message)
{
    TDockControl::CMEnter(Message);
    if (FSite)
        FSite->SetActivePanel(this);
}

// --- Tab containers --------------------------------------------------------------------

TDockTabContainer::TDockTabContainer(TComponent* AOwner) : TDockControl(AOwner)
{
    SetColor(clBtnFace);
    SetParentColor(false);
}

Integer TDockTabContainer::IndexOf(const TDockPanel* Panel) const
{
    auto it = std::find(FPages.begin(), FPages.end(), Panel);
    return it == FPages.end() ? -1 : Integer(it - FPages.begin());
}

// An index out of range is ignored, and so is the -1 that IndexOf returns for a panel that is not
// a page here.
void TDockTabContainer::SetActivePageIndex(Integer Value)
{
    if (Value < 0 || Value >= PageCount() || Value == FActivePageIndex)
        return;
    FActivePageIndex = Value;
    if (FSite)
        FSite->LayoutChanged();
    Invalidate();
}

// Null when there are no pages, since the index then still holds 0.
TDockPanel* TDockTabContainer::ActivePage() const
{
    return FActivePageIndex < PageCount() ? FPages[size_t(FActivePageIndex)] : nullptr;
}

bool TDockTabContainer::HasVisibleContent() const
{
    return VisiblePageCount() > 0;
}

Integer TDockTabContainer::VisiblePageCount() const
{
    return Integer(std::count_if(FPages.begin(), FPages.end(), [](TDockPanel* p) { return p->Visible(); }));
}

// Without tabs the strip is empty but its Top is the container's height, which AlignControls
// relies on to give the page everything. At height 300 and the default tab height, two visible
// pages get a strip from 278 to 300 and a page area 278 high.
TRect TDockTabContainer::StripRect() const
{
    // One visible page needs no tabs.
    if (VisiblePageCount() < 2)
        return {0, Height(), Width(), Height()};
    return {0, std::max(0, Height() - TabHeight()), Width(), Height()};
}

// Adds up the widths of the visible pages before this one. It leaves the canvas font bold, so a
// caller that draws text must set the font again.
TRect TDockTabContainer::TabRect(Integer Index)
{
    const TRect strip = StripRect();
    if (IsEmptyRect(strip) || Index < 0 || Index >= PageCount() || !FPages[size_t(Index)]->Visible())
        return {};
    TCustomImageList* images = FSite ? FSite->Images() : nullptr;
    // Measured in bold, as the front tab draws, so tabs keep their widths.
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetStyle({fsBold});
    Integer left = strip.Left;
    for (Integer i = 0; i < PageCount(); ++i) {
        TDockPanel* page = FPages[size_t(i)];
        if (!page->Visible())
            continue;
        // The 12 is the inset of 6 on both sides in Paint, and the 4 below is its gap after the
        // image. A caption 40 wide takes 52, or 72 with an image 16 wide. Change these numbers
        // together with Paint.
        Integer width = Canvas()->TextWidth(page->Caption()) + 12;
        if (images && page->ImageIndex() >= 0)
            width += images->Width() + 4;
        if (i == Index)
            return {left, strip.Top, std::min(left + width, strip.Right), strip.Bottom};
        left += width;
    }
    return {};
}

// Only the page in front gets bounds; the pages behind it keep their old ones.
void TDockTabContainer::AlignControls(TControl* AControl, TRect& Rect)
{
    const TRect page = {0, 0, Width(), StripRect().Top};
    for (TDockPanel* p : FPages)
        if (p == ActivePage())
            p->SetBoundsRect(page);
}

void TDockTabContainer::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    const TRect strip = StripRect();
    if (IsEmptyRect(strip))
        return;
    Canvas()->Pen()->SetColor(clBtnShadow);
    Canvas()->MoveTo(strip.Left, strip.Top);
    Canvas()->LineTo(strip.Right, strip.Top);
    TCustomImageList* images = FSite ? FSite->Images() : nullptr;
    for (Integer i = 0; i < PageCount(); ++i) {
        const TRect tab = TabRect(i);
        if (IsEmptyRect(tab))
            continue;
        TDockPanel* page = FPages[size_t(i)];
        if (i == FActivePageIndex) {
            Canvas()->Brush()->SetColor(clWindow);
            Canvas()->FillRect(RectInflate(tab, 0, -1));
            Canvas()->Brush()->SetColor(clBtnShadow);
            Canvas()->FrameRect(tab);
        }
        TRect text = RectInflate(tab, -6, 0);
        if (images && page->ImageIndex() >= 0) {
            images->Draw(Canvas(), text.Left, tab.Top + (tab.Height() - images->Height()) / 2, page->ImageIndex());
            text.Left += images->Width() + 4;
        }
        // Set for each tab, because TabRect and the front tab leave the font bold.
        Canvas()->Font()->Assign(Font());
        if (i == FActivePageIndex)
            Canvas()->Font()->SetStyle({fsBold});
        DrawSingleLine(Canvas(), page->Caption(), text, DT_LEFT);
    }
}

void TDockTabContainer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDockControl::MouseDown(Button, Shift, X, Y);
    for (Integer i = 0; Button == mbLeft && i < PageCount(); ++i)
        if (PtInRect(TabRect(i), {X, Y})) {
            // A click on the tab already in front changes nothing here, but the next step still
            // makes its panel the active one.
            SetActivePageIndex(i);
            if (FSite)
                FSite->SetActivePanel(FPages[size_t(i)]);
        }
}

// --- Split containers ------------------------------------------------------------------

TDockSplitContainer::TDockSplitContainer(TComponent* AOwner) : TDockControl(AOwner)
{
    FSplitter = New<TDockSplitter>(this);
}

// Only the fixed limits apply here, not the current length of the container. AlignControls fits
// the size when it places the parts, so the stored size returns when a container that became too
// small grows again.
void TDockSplitContainer::SetEdgeSize(Integer Value)
{
    Value = std::clamp(Value, 0, DockLayoutMaxCoordinate);
    if (Value == FEdgeSize)
        return;
    FEdgeSize = Value;
    Realign();
}

bool TDockSplitContainer::HasVisibleContent() const
{
    return (FEdge && FEdge->HasVisibleContent()) || (FClientPart && FClientPart->HasVisibleContent());
}

// With one visible part, that part takes everything and the splitter is hidden; with none, nothing
// is placed. Otherwise the edge is placed first, the splitter beside it, and the client part takes
// what is left.
void TDockSplitContainer::AlignControls(TControl* AControl, TRect& Rect)
{
    const TRect all = {0, 0, Width(), Height()};
    const bool edgeShows = FEdge && FEdge->HasVisibleContent();
    const bool clientShows = FClientPart && FClientPart->HasVisibleContent();
    FSplitter->TControl::SetVisible(edgeShows && clientShows);
    if (!edgeShows || !clientShows) {
        if (edgeShows)
            FEdge->SetBoundsRect(all);
        if (clientShows)
            FClientPart->SetBoundsRect(all);
        return;
    }
    // The edge keeps its size while the client part keeps MinSize.
    const Integer length = Horizontal() ? all.Width() : all.Height();
    // At length 400 an edge of 100 stays 100, while 390 becomes 372, which leaves 4 for the
    // splitter and 24 for the client part. Below 28 the size would be negative, so it stops at 0.
    const Integer size = std::max(0, std::min(FEdgeSize, length - SplitterWidth - MinSize));
    TRect edge = all, splitter = all, client = all;
    switch (FSide) {
    case dsLeft:
        edge.Right = size, splitter = {size, 0, size + SplitterWidth, all.Bottom}, client.Left = splitter.Right;
        break;
    // The edge is measured from the far end: at width 400 and size 100 it covers 300 to 400, the
    // splitter 296 to 300 and the client part 0 to 296. The bottom case works the same way with
    // heights.
    case dsRight:
        edge.Left = all.Right - size, splitter = {edge.Left - SplitterWidth, 0, edge.Left, all.Bottom};
        client.Right = splitter.Left;
        break;
    case dsTop:
        edge.Bottom = size, splitter = {0, size, all.Right, size + SplitterWidth}, client.Top = splitter.Bottom;
        break;
    default:
        edge.Top = all.Bottom - size, splitter = {0, edge.Top - SplitterWidth, all.Right, edge.Top};
        client.Bottom = splitter.Top;
        break;
    }
    FEdge->SetBoundsRect(edge);
    FSplitter->SetBoundsRect(splitter);
    FClientPart->SetBoundsRect(client);
}

// --- Splitters ----------------------------------------------------------------------------

TDockSplitter::TDockSplitter(TDockSplitContainer* ASplit) : TCustomControl(ASplit), FSplit(ASplit)
{
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
    SetColor(clBtnFace);
    SetParentColor(false);
    // The split is both owner and parent, so the bar is freed with it and appears inside it.
    SetParent(ASplit);
}

void TDockSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FDragging = true;
    // Screen coordinates, because the splitter itself moves while the edge is resized.
    FDragStart = ClientToScreen({X, Y});
    FStartSize = FSplit->EdgeSize();
}

void TDockSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    SetCursor(FSplit->Horizontal() ? crHSplit : crVSplit);
    if (!FDragging)
        return;
    const TPoint at = ClientToScreen({X, Y});
    const Integer moved = FSplit->Horizontal() ? at.X - FDragStart.X : at.Y - FDragStart.Y;
    // Moving toward the client part grows the edge.
    const bool growsForward = FSplit->Side() == dsLeft || FSplit->Side() == dsTop;
    // Computed from the size at the press, so moves do not add up. With a start size of 100,
    // moving right by 30 gives 130 for a left edge and 70 for a right one.
    FSplit->SetEdgeSize(std::max(0, FStartSize + (growsForward ? moved : -moved)));
}

void TDockSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FDragging = false;
}

void TDockSplitter::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    // A groove along the middle.
    Canvas()->Pen()->SetColor(clBtnShadow);
    if (FSplit->Horizontal()) {
        Canvas()->MoveTo(Width() / 2, 0);
        Canvas()->LineTo(Width() / 2, Height());
    } else {
        Canvas()->MoveTo(0, Height() / 2);
        Canvas()->LineTo(Width(), Height() / 2);
    }
}

// --- Drop marker ------------------------------------------------------------------------------

TDockDropMarker::TDockDropMarker(TComponent* AOwner) : TCustomForm(AOwner, 0)
{
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetColor(clHighlight);
    SetAlphaBlendValue(96);
    SetAlphaBlend(true);
}

// Cuts the window down to a border: for 200 by 100 the inner region is 4, 4, 196, 96, and only the
// ring around it remains. The window is shown last, already in place and in shape.
void TDockDropMarker::Place(const TRect& ScreenRect)
{
    SetBoundsRect(ScreenRect);
    const Integer w = ScreenRect.Width(), h = ScreenRect.Height();
    HRGN frame = CreateRectRgn(0, 0, w, h);
    HRGN inside = CreateRectRgn(FrameWidth, FrameWidth, w - FrameWidth, h - FrameWidth);
    CombineRgn(frame, frame, inside, RGN_DIFF);
    DeleteObject(inside);
    // The system owns the frame region after this call, so it must not be deleted here, unlike the
    // inner one.
    SetWindowRgn(Handle(), frame, true);
    Show();
}

void TDockDropMarker::CreateParams(TCreateParams& Params)
{
    TCustomForm::CreateParams(Params);
    // Shown over everything while the mouse drags, never taking the focus.
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

// --- Floating forms ------------------------------------------------------------------------

TDockFloatForm::TDockFloatForm(TComponent* AOwner, TDockPanel* APanel) : TCustomForm(AOwner, 0), FPanel(APanel)
{
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poDesigned);
    // Only the first title is taken here; later changes come from the panel's CMTextChanged.
    SetCaption(APanel->Caption());
}

// The answer is false whatever the panel returns, so the form does not close by itself. If
// OnCloseQuery refuses, panel and window both stay as they are.
bool TDockFloatForm::CloseQuery()
{
    // The window stays; the panel decides, and hiding it hides the window.
    FPanel->Close();
    return false;
}
