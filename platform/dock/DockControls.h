#pragma once
// The pieces of a dock site's tree: captioned panels, tab containers, split
// containers with their splitters, the forms floating panels live in, and
// the painter of panel captions that a program may replace.
//
// A split holds an edge (a child along one side, with its own width or
// height and a splitter) and a client part that takes the rest; either may
// be a panel or another container. A tab container holds panels as pages
// with a strip of tabs at the bottom. Containers show while anything in
// them is visible, and the site dissolves a container that one child is
// left in.
#include <vector>

#include "platform/dock/DockLayout.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

class TDockSite;
class TDockPanel;
class TDockTabContainer;

// Paints panel captions: the background, the text part (PaintCaptionText,
// the part programs replace) and the close button.
class TDockCaptionPainter : public TObject {
    DECLARE_CLASS(TDockCaptionPainter, TObject)
public:
    TDockCaptionPainter();
    ~TDockCaptionPainter() override;

    virtual Integer CaptionHeight() const { return 20; }
    // The gap between caption parts and around buttons.
    virtual Integer ButtonSpacing() const { return 2; }
    TFont* CaptionFont() const { return FCaptionFont; }
    virtual TColor CaptionColor(bool Active) const { return Active ? clActiveCaption : clBtnFace; }
    virtual TColor CaptionTextColor(bool Active) const { return Active ? clCaptionText : clWindowText; }

    virtual void PaintCaption(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active);
    // The caption's text in the caption font, on one line, vertically
    // centred and cut with an ellipsis.
    virtual void PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active);
    virtual void PaintCloseButton(TCanvas* Canvas, const TRect& Rect, bool Active);

private:
    TFont* FCaptionFont;
};

// What panels and containers share: the site they belong to and whether
// anything in them shows.
class TDockControl : public TCustomControl {
    DECLARE_CLASS(TDockControl, TCustomControl)
public:
    explicit TDockControl(TComponent* AOwner);
    TDockSite* Site() const { return FSite; }
    virtual bool HasVisibleContent() const = 0;

protected:
    friend class TDockSite;
    TDockSite* FSite = nullptr;
};

class TDockPanel : public TDockControl {
    DECLARE_CLASS(TDockPanel, TDockControl)
public:
    explicit TDockPanel(TComponent* AOwner);
    // A panel freed while docked or floating leaves its place.
    void BeforeDestruction() override;

    // As the panel's users see it: shown in its place, also as a tab behind
    // another. Hiding keeps the place, so showing brings it back there.
    bool Visible() const { return FDockVisible; }
    void SetVisible(bool Value) override;
    bool HasVisibleContent() const override { return FDockVisible; }

    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    // The central panel of a site has neither caption nor close button.
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool Value);
    // Panels that refuse to close and hide instead.
    bool HideOnClose() const { return FHideOnClose; }
    void SetHideOnClose(bool Value) { FHideOnClose = Value; }

    // The close button: OnCloseQuery may refuse; a closed panel is hidden
    // and told OnClose. A HideOnClose panel refuses and hides. True when
    // the panel closed.
    bool Close();
    const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(const TCloseQueryEvent& e) { FOnCloseQuery = e; }
    const TNotifyEvent& OnClose() const { return FOnClose; }
    void SetOnClose(const TNotifyEvent& e) { FOnClose = e; }

    bool Floating() const;
    TDockTabContainer* TabContainer() const;
    // The screen rectangle the panel floats in, or last floated in.
    TRect FloatRect() const;

    TRect CaptionRect() const;
    TRect CloseButtonRect() const;

protected:
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    // Dragging the caption docks the panel where it is dropped: along a side
    // of a panel or of the site, as a tab in a panel's middle, or floating
    // outside the site (a floating panel's window moves with it).
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;

private:
    friend class TDockSite;
    bool FDockVisible = true;
    Integer FImageIndex = -1;
    bool FShowCaption = true;
    bool FShowCloseButton = true;
    bool FHideOnClose = false;
    TRect FFloatRect;
    TCloseQueryEvent FOnCloseQuery;
    TNotifyEvent FOnClose;
    // A press on the caption, and whether it moved past the drag threshold.
    bool FDragArmed = false;
    bool FDragging = false;
    TPoint FDragStart;
    TRect FDragStartFloatRect;
    // Where a floating panel goes back to.
    UnicodeString FDockBackTarget;
    TDockSide FDockBackSide = dsRight;
    Integer FDockBackSize = 0;
};

class TDockTabContainer : public TDockControl {
    DECLARE_CLASS(TDockTabContainer, TDockControl)
public:
    explicit TDockTabContainer(TComponent* AOwner);

    Integer PageCount() const { return Integer(FPages.size()); }
    TDockPanel* Pages(Integer Index) const { return FPages.at(size_t(Index)); }
    Integer IndexOf(const TDockPanel* Panel) const;
    // The page in front; a hidden one gives its place to the next visible.
    Integer ActivePageIndex() const { return FActivePageIndex; }
    void SetActivePageIndex(Integer Value);
    TDockPanel* ActivePage() const;
    bool HasVisibleContent() const override;

    virtual Integer TabHeight() const { return 22; }
    // The tab of each visible page in the strip; empty for hidden pages.
    TRect TabRect(Integer Index);

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    friend class TDockSite;
    Integer VisiblePageCount() const;
    TRect StripRect() const;
    std::vector<TDockPanel*> FPages;
    Integer FActivePageIndex = 0;
};

class TDockSplitter;

class TDockSplitContainer : public TDockControl {
    DECLARE_CLASS(TDockSplitContainer, TDockControl)
public:
    explicit TDockSplitContainer(TComponent* AOwner);

    TDockSide Side() const { return FSide; }
    TDockControl* Edge() const { return FEdge; }
    TDockControl* ClientPart() const { return FClientPart; }
    // The edge's width (left, right) or height (top, bottom); the client part
    // keeps MinSize of it.
    Integer EdgeSize() const { return FEdgeSize; }
    void SetEdgeSize(Integer Value);
    bool HasVisibleContent() const override;

    static constexpr Integer SplitterWidth = 4;
    static constexpr Integer MinSize = 24;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;

private:
    friend class TDockSite;
    friend class TDockSplitter;
    bool Horizontal() const { return FSide == dsLeft || FSide == dsRight; }
    TDockSide FSide = dsLeft;
    Integer FEdgeSize = 100;
    TDockControl* FEdge = nullptr;
    TDockControl* FClientPart = nullptr;
    TDockSplitter* FSplitter;
};

// The bar between a split's edge and its client part; dragging it sizes
// the edge.
class TDockSplitter : public TCustomControl {
    DECLARE_CLASS(TDockSplitter, TCustomControl)
public:
    explicit TDockSplitter(TDockSplitContainer* ASplit);

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;

private:
    TDockSplitContainer* FSplit;
    bool FDragging = false;
    TPoint FDragStart;
    Integer FStartSize = 0;
};

// Where a dragged panel would dock: the target (nil: the site), the side,
// and the screen rectangle it would take.
struct TDockDropTarget {
    bool Found = false;
    TDockControl* Target = nullptr;
    TDockSide Side = dsTab;
    Integer Size = 0;
    TRect ScreenRect;
};

// The frame that shows where a dragged panel would dock: a shaped window,
// so the target shows through without a compositing manager too (with one
// the frame is also translucent).
class TDockDropMarker : public TCustomForm {
    DECLARE_CLASS(TDockDropMarker, TCustomForm)
public:
    explicit TDockDropMarker(TComponent* AOwner);
    // Shows the frame around the screen rectangle.
    void Place(const TRect& ScreenRect);
    static constexpr Integer FrameWidth = 4;

protected:
    void CreateParams(TCreateParams& Params) override;
};

// The top-level window of one floating panel; closing it closes the panel.
class TDockFloatForm : public TCustomForm {
    DECLARE_CLASS(TDockFloatForm, TCustomForm)
public:
    TDockFloatForm(TComponent* AOwner, TDockPanel* APanel);
    TDockPanel* Panel() const { return FPanel; }
    bool CloseQuery() override;

private:
    friend class TDockSite;
    TDockPanel* FPanel;
};
