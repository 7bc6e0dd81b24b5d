#pragma once
// The diagram of a control's bindings: the control (the target) as a box on
// the left with a row per pin, each provider (a source) as a box on the
// right with a row per service, and each link as a coloured orthogonal
// connector from a source row to a target row. Links are routed through
// vertical cells so that crossing runs overlap as little as possible; rows
// are joined by dragging, a link's end moved by dragging the link. The
// surface knows rows and texts only; the bindings editor maps them to the
// skin's bindings.
#include <array>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Event.h"
#include "version3/Controls/NUX.Controls.h"

namespace v3 {

class TORVOSEVisualBindingSurface;
class TORVOSEVisualBindingLink;

// A box: its caption, its rows and the component it stands for.
class TORVOSEVisualBindingObject : public TPersistent {
    DECLARE_CLASS(TORVOSEVisualBindingObject, TPersistent)
public:
    explicit TORVOSEVisualBindingObject(TORVOSEVisualBindingSurface* ASurface);
    ~TORVOSEVisualBindingObject() override;
    void Assign(TPersistent* ASource) override;

    // Lays the box out at the rectangle's top-left and width.
    void Calculate(const TRect& ABounds, Integer ALineHeight, bool ACloseButton);
    void Draw(TCanvas* ACanvas, Integer AHotRow) const;
    // -1 inside, -2 the close button, -3 the caption text, or the row; false
    // outside the inner rectangle.
    bool HitTest(const TPoint& APoint, Integer& AData) const;
    TRect RowRect(Integer AIndex) const;
    // The row whose text is AText (ignoring case), or -1.
    Integer FindRow(const UnicodeString& AText) const;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    // Nil again once it is freed.
    TComponent* Component() const { return FComponent; }
    void SetComponent(TComponent* AValue);
    TStringList* Properties() const { return FProperties; }
    const TRect& Bounds() const { return FBounds; }
    const TRect& CaptionRect() const { return FCaptionRect; }
    const TRect& CaptionTextRect() const { return FCaptionTextRect; }
    const TRect& CloseButtonRect() const { return FCloseButtonRect; }

private:
    friend class TORVOSEVisualBindingSurface;
    void PropertiesChanged(TObject*);

    TORVOSEVisualBindingSurface* FSurface;
    TRect FBounds{};
    UnicodeString FCaption;
    TRect FCaptionRect{};
    TRect FCaptionTextRect{};
    TRect FCloseButtonRect{};
    TStringList* FProperties;
    Integer FTextLineHeight = 0;
    TComponent* FComponent = nullptr;
};

class TORVOSEVisualBindingObjectItem : public TCollectionItem {
    DECLARE_CLASS(TORVOSEVisualBindingObjectItem, TCollectionItem)
public:
    explicit TORVOSEVisualBindingObjectItem(TCollection* ACollection);
    ~TORVOSEVisualBindingObjectItem() override;
    TORVOSEVisualBindingObject* Data() const { return FData; }

private:
    TORVOSEVisualBindingObject* FData;
};

// The source boxes, in order.
class TORVOSEVisualBindingObjectItems : public TCollection {
    DECLARE_CLASS(TORVOSEVisualBindingObjectItems, TCollection)
public:
    explicit TORVOSEVisualBindingObjectItems(TORVOSEVisualBindingSurface* ASurface);

    TORVOSEVisualBindingObjectItem* Add(const UnicodeString& ACaption);
    TORVOSEVisualBindingObject* GetItem(Integer AIndex) const;
    bool FindByComponent(TComponent* AComponent, TORVOSEVisualBindingObjectItem*& AItem) const;
    Integer IndexOf(const TORVOSEVisualBindingObject* AObject) const;
    TORVOSEVisualBindingSurface* Surface() const { return FSurface; }

protected:
    void Update(TCollectionItem* AItem) override;

private:
    TORVOSEVisualBindingSurface* FSurface;
};

DECLARE_ENUM(TORVOSEVisualBindingLinkDirection, bldToSource, bldToTarget)
using TORVOSEVisualBindingLinkDirections = TSet<TORVOSEVisualBindingLinkDirection>;
DECLARE_ENUM(TORVOSEVisualBindingSide, vbsSource, vbsTarget)

// An x offset in the links area and the link whose vertical run holds it.
struct TORVOSEVisualBindingAlignCell {
    Integer Offset;
    TORVOSEVisualBindingLink* Owner = nullptr;
};
using TORVOSEVisualBindingAlignCells = std::vector<TORVOSEVisualBindingAlignCell>;
using TORVOSEVisualBindingArrow = std::array<TPoint, 4>;

inline constexpr TColor ORVOSEDefaultLinkColor = TColor(0x800000);

class TORVOSEVisualBindingLink : public TObject {
    DECLARE_CLASS(TORVOSEVisualBindingLink, TObject)
public:
    TORVOSEVisualBindingLink(TORVOSEVisualBindingSurface* ASurface, TORVOSEVisualBindingObject* ASource,
                             TORVOSEVisualBindingObject* ATarget, const UnicodeString& ASourceProperty,
                             const UnicodeString& ATargetProperty);

    // Routes through the cells, taking the one it settles in.
    void Calculate(TORVOSEVisualBindingAlignCells& ACells);
    void Draw(TCanvas* ACanvas) const;
    // In a line inflated by 4.
    bool HitTest(const TPoint& APoint) const;
    // Finds both rows; false when either is missing.
    bool Validate();

    Integer LinesCount() const { return Integer(FLines.size()); }
    const TRect& GetLines(Integer AIndex) const { return FLines[size_t(AIndex)]; }
    // The union of the lines, empty without any.
    TRect Bounds() const;
    TPoint PointStart() const;
    TPoint PointFinish() const;
    Integer LineThickness() const { return FLineThickness; }
    bool ArrowLeftVisible() const { return FArrowLeftVisible; }
    bool ArrowRightVisible() const { return FArrowRightVisible; }
    const TORVOSEVisualBindingArrow& ArrowLeft() const { return FArrowLeft; }
    const TORVOSEVisualBindingArrow& ArrowRight() const { return FArrowRight; }

    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor AValue) { FLinkColor = AValue; }
    const UnicodeString& Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& AValue) { FExpression = AValue; }
    const UnicodeString& TextFormat() const { return FTextFormat; }
    void SetTextFormat(const UnicodeString& AValue) { FTextFormat = AValue; }
    TORVOSEVisualBindingObject* Source() const { return FSource; }
    TORVOSEVisualBindingObject* Target() const { return FTarget; }
    const UnicodeString& SourceProperty() const { return FSourceProperty; }
    const UnicodeString& TargetProperty() const { return FTargetProperty; }
    Integer SourcePropertyIndex() const { return FSourcePropertyIndex; }
    Integer TargetPropertyIndex() const { return FTargetPropertyIndex; }
    // Asked of the surface once, then kept.
    TORVOSEVisualBindingLinkDirections Direction();

private:
    // The highest overlap with any cell owner's lines, per thickness product.
    static Integer Cost(const std::vector<TRect>& ALines, Integer AThickness,
                        const TORVOSEVisualBindingAlignCells& ACells);
    std::vector<TRect> Route(Integer AX, const TRect& ATargetBand, const TRect& ASourceBand) const;

    TORVOSEVisualBindingSurface* FSurface;
    TORVOSEVisualBindingObject* FSource;
    TORVOSEVisualBindingObject* FTarget;
    UnicodeString FSourceProperty;
    UnicodeString FTargetProperty;
    Integer FSourcePropertyIndex = -1;
    Integer FTargetPropertyIndex = -1;
    UnicodeString FExpression;
    UnicodeString FTextFormat;
    TColor FLinkColor = ORVOSEDefaultLinkColor;
    Integer FLineThickness = 2;
    std::vector<TRect> FLines;
    TORVOSEVisualBindingArrow FArrowLeft{};
    TORVOSEVisualBindingArrow FArrowRight{};
    bool FArrowLeftVisible = false;
    bool FArrowRightVisible = false;
    TORVOSEVisualBindingLinkDirections FDirection;
    bool FDirectionAssigned = false;
};

// The links, owned, in order; every change tells the surface.
class TORVOSEVisualBindingLinks {
public:
    explicit TORVOSEVisualBindingLinks(TORVOSEVisualBindingSurface* ASurface) : FSurface(ASurface) {}
    ~TORVOSEVisualBindingLinks() { Clear(); }

    // clDefault: the next free colour.
    TORVOSEVisualBindingLink* Add(TORVOSEVisualBindingObject* ASource, TORVOSEVisualBindingObject* ATarget,
                                  const UnicodeString& ASourceProperty, const UnicodeString& ATargetProperty,
                                  TColor AColor = clDefault);
    void Delete(Integer AIndex);
    // Frees the link when it is one of them.
    void Remove(TORVOSEVisualBindingLink* ALink);
    void Clear();
    Integer Count() const { return Integer(FItems.size()); }
    TORVOSEVisualBindingLink* Items(Integer AIndex) const { return FItems[size_t(AIndex)]; }
    Integer IndexOf(const TObject* ALink) const;
    // From the palette, starting after the count, the first colour no link
    // uses; the last tried when all are.
    TColor NextFreeColor() const;

private:
    friend class TORVOSEVisualBindingSurface;
    void Changed();

    TORVOSEVisualBindingSurface* FSurface;
    std::vector<TORVOSEVisualBindingLink*> FItems;
    Integer FMuted = 0;
};

class TORVOSEVisualBindingHitTest : public TObject {
    DECLARE_CLASS(TORVOSEVisualBindingHitTest, TObject)
public:
    explicit TORVOSEVisualBindingHitTest(TORVOSEVisualBindingSurface* ASurface) : FSurface(ASurface) {}

    // The target, then the sources, then the links: the last hit holds.
    void Calculate(Integer X, Integer Y);
    void Reset();

    bool HitIsObject() const;
    bool HitIsLink() const;
    TORVOSEVisualBindingObject* HitAsObject() const;
    TORVOSEVisualBindingLink* HitAsLink() const;
    // The hit row's text, or empty.
    UnicodeString HitAsObjectProperty() const;
    bool HitIsObjectRow() const { return HitIsObject() && HitObjectData >= 0; }
    TORVOSEVisualBindingSide HitAsLinkNearSide() const;

    TObject* HitObject = nullptr;
    Integer HitObjectData = 0;
    TPoint Point{};

private:
    TORVOSEVisualBindingSurface* FSurface;
};

using TORVOSEVisualBindingSurfaceGetLinkDirectionEvent =
    TEvent<void(TObject* Sender, TORVOSEVisualBindingLink* ALink, TORVOSEVisualBindingLinkDirections& ADirections)>;
using TORVOSEVisualBindingSurfaceGetHintEvent =
    TEvent<void(TObject* Sender, TORVOSEVisualBindingHitTest* AHitTest, UnicodeString& AHint)>;

class TORVOSEVisualBindingSurface : public TNUXContainer {
    DECLARE_CLASS(TORVOSEVisualBindingSurface, TNUXContainer)
public:
    static constexpr Integer BoxWidth = 200;
    static constexpr Integer Indent = 10;
    static constexpr Integer BoxGap = 6;
    static constexpr Integer CellStep = 8;
    static constexpr Integer MinCellsWidth = 16;

    explicit TORVOSEVisualBindingSurface(TComponent* AOwner);
    ~TORVOSEVisualBindingSurface() override;

    // A link, or a source box with its links at the next relayout.
    void DeleteSelected();
    void Relayout();
    // The connection rule between the press and the hit the drag is over.
    bool CanConnect(const TORVOSEVisualBindingHitTest* AStart, const TORVOSEVisualBindingHitTest* AOver) const;
    // What a drop of AStart on AOver makes (CanConnect holding).
    void Connect(const TORVOSEVisualBindingHitTest* AStart, const TORVOSEVisualBindingHitTest* AOver);

    TORVOSEVisualBindingObjectItems* Sources() const { return FSources; }
    TORVOSEVisualBindingObject* Target() const { return FTarget; }
    TORVOSEVisualBindingLinks* Links() const { return FLinks; }
    const TRect& LinksArea() const { return FLinksArea; }
    Integer TextLineHeight() const { return FTextLineHeight; }
    // A link or a source box, never the target.
    TObject* SelectedObject() const { return FSelectedObject; }
    void SetSelectedObject(TObject* AValue);
    TORVOSEVisualBindingHitTest* MouseHitTest() const { return FHitTest; }
    TORVOSEVisualBindingHitTest* DragHitTest() const { return FDragHitTest; }
    // The link under the mouse, thicker.
    TORVOSEVisualBindingLink* HotLink() const;

    const TORVOSEVisualBindingSurfaceGetLinkDirectionEvent& OnGetDirection() const { return FOnGetDirection; }
    void SetOnGetDirection(const TORVOSEVisualBindingSurfaceGetLinkDirectionEvent& e) { FOnGetDirection = e; }
    const TORVOSEVisualBindingSurfaceGetHintEvent& OnGetHint() const { return FOnGetHint; }
    void SetOnGetHint(const TORVOSEVisualBindingSurfaceGetHintEvent& e) { FOnGetHint = e; }
    const TNotifyEvent& OnSelect() const { return FOnSelect; }
    void SetOnSelect(const TNotifyEvent& e) { FOnSelect = e; }

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
    void CMHintShow(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TORVOSEVisualBindingObject;
    friend class TORVOSEVisualBindingLinks;
    friend class TORVOSEVisualBindingObjectItems;
    void LayoutBoxes();
    void ValidateLinks();
    void RouteLinks();
    bool Exists(const TObject* AObject) const;
    void UpdateHitTest(Integer X, Integer Y);
    // The target row's link, other than AExcept.
    bool TargetRowIsLinked(Integer ARow, const TORVOSEVisualBindingLink* AExcept) const;

    TORVOSEVisualBindingObject* FTarget;
    TORVOSEVisualBindingObjectItems* FSources;
    TORVOSEVisualBindingLinks* FLinks;
    TORVOSEVisualBindingHitTest* FHitTest;
    TORVOSEVisualBindingHitTest* FDragHitTest = nullptr;
    TRect FLinksArea{};
    Integer FTextLineHeight = 0;
    TObject* FSelectedObject = nullptr;
    TPoint FDragOrigin{};
    bool FDragPending = false;
    TPoint FDragPoint{};
    TColor FDragColor = clNone;
    bool FDestroying = false;
    TORVOSEVisualBindingSurfaceGetLinkDirectionEvent FOnGetDirection;
    TORVOSEVisualBindingSurfaceGetHintEvent FOnGetHint;
    TNotifyEvent FOnSelect;
};

} // namespace v3
