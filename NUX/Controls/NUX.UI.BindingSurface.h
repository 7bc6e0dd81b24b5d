/*
 * Joins pins with links in a scrolling control, from model and layout to mouse handling. The
 * control keeps one target card, a collection of source cards and a list of links; a link refers
 * to two cards and two pins, and both pins refer back to it. After a change the cards must get
 * their bounds first, since links then take slots from a shared grid and turn them into bars and
 * arrows between the pin rows. Mouse input goes through a hit test, and a second hit test marks a
 * running drag and keeps where it began.
 */
#pragma once
// The diagram control of the bindings dialog: one target card at the left,
// a column of source cards at the right, each listing its pins as rows, and
// links that join one source pin to one target pin. Links are routed as
// horizontal and vertical bars through the area between the two columns,
// each pin row and each vertical segment getting its own slot.
#include <array>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"
#include "NUX/UI/NUX.UI.CompoundControl.h"
#include "NUX/UI/NUX.UI.Styles.h"

// Used as a set rather than a single value, so a link can point to the source, to the target, to
// both or to neither.
DECLARE_ENUM(TNUXBindingSurfaceLinkDirection, ldToSource, ldToTarget)
using TNUXBindingSurfaceLinkDirections = TSet<TNUXBindingSurfaceLinkDirection>;
// Limits how links may share pins. CanDropLink applies the rule to a drop, and a surface starts
// with lmOneToMany.
DECLARE_ENUM(TNUXBindingSurfaceLinkMode, lmOneToMany, lmManyToMany, lmOneToOne)
DECLARE_ENUM(TNUXBindingSurfaceSide, vbsSource, vbsTarget)

class TNUXBindingSurface;
// Named ahead because the event types and the pin and card classes use pointers to these types
// before their definitions.
class TNUXBindingSurfaceHitTest;
class TNUXBindingSurfaceLink;
class TNUXBindingSurfaceObject;

using TNUXBindingSurfaceLinkOperationConfirmationEvent =
    TEvent<void(TObject* Sender, TNUXBindingSurfaceLink* ALink, bool& AAllow)>;
using TNUXBindingSurfaceObjectOperationConfirmationEvent =
    TEvent<void(TObject* Sender, TNUXBindingSurfaceObject* AObject, bool& AAllow)>;
using TNUXBindingSurfaceLinkNotifyEvent = TEvent<void(TObject* Sender, TNUXBindingSurfaceLink* ALink)>;
using TNUXBindingSurfaceGetHintEvent =
    TEvent<void(TObject* Sender, TNUXBindingSurfaceHitTest* AHitTest, UnicodeString& AHint)>;
using TNUXBindingSurfaceGetLinkDirectionEvent =
    TEvent<void(TObject* Sender, TNUXBindingSurfaceLink* ALink, TNUXBindingSurfaceLinkDirections& ADirections)>;

// --- Pins ---------------------------------------------------------------------------------

class TNUXBindingSurfaceObjectProperty : public TNUXCollectionItem {
    DECLARE_CLASS(TNUXBindingSurfaceObjectProperty, TNUXCollectionItem)
public:
    explicit TNUXBindingSurfaceObjectProperty(TCollection* ACollection) : TNUXCollectionItem(ACollection) {}
    // Frees the links still attached, which leave the surface's list too.
    ~TNUXBindingSurfaceObjectProperty() override;
    void Assign(TPersistent* Source) override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    // Not owned: the links attached to this pin.
    TNUXList<TNUXBindingSurfaceLink*>& Links() { return FLinks; }

private:
    UnicodeString FCaption;
    // Changes while links are being freed, because a link's destructor takes itself out of this
    // list. A loop that counts upwards would skip entries: with three links, freeing the one at
    // index 0 moves the second to index 0 while the loop goes on to index 1.
    TNUXList<TNUXBindingSurfaceLink*> FLinks;
};

// The pins of one card, in row order: the index of a pin here is the row number that hit tests,
// drawing and the index form of a link's Add work with.
class TNUXBindingSurfaceObjectProperties : public TNUXCollection {
    DECLARE_CLASS(TNUXBindingSurfaceObjectProperties, TNUXCollection)
public:
    explicit TNUXBindingSurfaceObjectProperties(TNUXBindingSurfaceObject* AOwner);

    TNUXBindingSurfaceObjectProperty* Add(const UnicodeString& ACaption);
    // A string list gives one pin per string, in one update.
    void Assign(TPersistent* Source) override;
    // Ignores the case of A to Z; nil when absent.
    TNUXBindingSurfaceObjectProperty* GetByCaption(const UnicodeString& ACaption) const;
    // The cast is unchecked and relies on this collection creating its items as
    // TNUXBindingSurfaceObjectProperty. Items of another class would be misread without an error.
    TNUXBindingSurfaceObjectProperty* Items(Integer Index) const
    {
        return static_cast<TNUXBindingSurfaceObjectProperty*>(TCollection::Items(Index));
    }
    TPersistent* GetOwner() const override;
    TNUXBindingSurfaceObject* Owner() const { return FOwner; }

protected:
    // Hook for changes to the pins. A card's height and the start of its links depend on the
    // number and order of pins, so a change here concerns the card's layout and not just its
    // drawing.
    void DoUpdate(TCollectionItem* Item) override;

private:
    TNUXBindingSurfaceObject* FOwner;
};

// --- Cards -----------------------------------------------------------------------------------

// The plain card is the target card.
class TNUXBindingSurfaceObject : public TPersistent {
    DECLARE_CLASS(TNUXBindingSurfaceObject, TPersistent)
public:
    explicit TNUXBindingSurfaceObject(TNUXBindingSurface* ABindingSurface);
    ~TNUXBindingSurfaceObject() override;
    // Caption, Component and the pins.
    void Assign(TPersistent* Source) override;

    // Works from FBounds, so the bounds must be set first. The caption and close button rects have
    // no setters; they are results of the layout and go stale if FBounds is written directly
    // instead of through SetBounds.
    virtual void CalculateLayout();
    // Content rect -1, close button -2, caption text -3, pin row 0 or more.
    virtual bool CalculateHitTest(TNUXBindingSurfaceHitTest* AHitTest);
    virtual void Draw(TCanvas* ACanvas);
    virtual void DrawCloseButton(TCanvas* ACanvas);
    virtual void DrawProperty(TCanvas* ACanvas, const TRect& R, Integer AIndex);
    // Not an override: TPersistent receives no component notifications of its own, so the control
    // has to pass on those it gets. This is how a card can let go of a Component that is being
    // freed.
    virtual void Notification(TComponent* AComponent, TOperation AOperation);
    virtual bool IsRemovable();
    virtual Integer CalculateHeight();
    // The target card has no place in the source collection, so it answers -1. Source cards
    // override this, and code that uses the result as an index must rule out -1 first.
    virtual Integer GetIndex() { return -1; }

    // AIndex counts pin rows from 0, the same number a hit on a row reports, so a hit can be
    // turned back into its rect directly.
    TRect GetPropertyRect(Integer AIndex) const;
    TRect GetContentRect() const;
    TRect GetCaptionTextRect() const;
    // Alpha colours of the links attached to the pin on this card's side.
    void GetPropertyLinkColors(Integer AIndex, std::vector<TAlphaColor>& AColors) const;
    bool IsSourceObject() const;

    TNUXBindingSurface* BindingSurface() const { return FBindingSurface; }
    const TRect& Bounds() const { return FBounds; }
    // Then CalculateLayout.
    void SetBounds(const TRect& AValue);
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    const TRect& CaptionRect() const { return FCaptionRect; }
    const TRect& CloseButtonRect() const { return FCloseButtonRect; }
    TComponent* Component() const { return FComponent; }
    void SetComponent(TComponent* AValue);
    Integer Index() { return GetIndex(); }
    TNUXBindingSurfaceObjectProperties* Properties() const { return FProperties; }
    // Copies into the card's own collection and leaves AValue with the caller. A pin that is
    // removed in the process takes its attached links with it, so links may be lost even when the
    // new pins have the same captions.
    void SetProperties(TNUXBindingSurfaceObjectProperties* AValue) { FProperties->Assign(AValue); }
    NativeInt Tag() const { return FTag; }
    // Stores the value without calling Changed, so setting it causes neither a layout nor a
    // repaint.
    void SetTag(NativeInt AValue) { FTag = AValue; }
    Integer TextLineHeight() const { return FTextLineHeight; }

    // Layout and a full refresh of the surface.
    void Changed();

protected:
    TNUXBindingSurface* FBindingSurface;
    TRect FBounds;
    UnicodeString FCaption;
    TRect FCaptionRect;
    TRect FCloseButtonRect;
    // A reference, not ownership: the component can be freed while the card lives on, which is why
    // the card takes part in Notification.
    TComponent* FComponent = nullptr;
    TNUXBindingSurfaceObjectProperties* FProperties;
    NativeInt FTag = 0;
    Integer FTextLineHeight = 0;
};

// A card of the right column. Unlike the target card it has a position among its siblings, can be
// removed by the user when allowed, and cleans up its links before its base part and pins are
// destroyed.
class TNUXBindingSurfaceSourceObject : public TNUXBindingSurfaceObject {
    DECLARE_CLASS(TNUXBindingSurfaceSourceObject, TNUXBindingSurfaceObject)
public:
    using TNUXBindingSurfaceObject::TNUXBindingSurfaceObject;
    // Its links go first, without removal events.
    ~TNUXBindingSurfaceSourceObject() override;
    void Assign(TPersistent* Source) override;

    bool IsRemovable() override;
    Integer GetIndex() override;

    TNUXBoolean CanRemove() const { return FCanRemove; }
    void SetCanRemove(TNUXBoolean AValue);

private:
    // Three-state instead of bool, so a card without a setting of its own stays distinct from one
    // that was explicitly allowed or denied removal.
    TNUXBoolean FCanRemove = nuxDefault;
};

// Collection slot around a source card. The card itself is a TPersistent and not a collection
// item, so this wrapper gives it a place in the order of Sources.
class TNUXBindingSurfaceObjectItem : public TCollectionItem {
    DECLARE_CLASS(TNUXBindingSurfaceObjectItem, TCollectionItem)
public:
    explicit TNUXBindingSurfaceObjectItem(TCollection* ACollection);
    ~TNUXBindingSurfaceObjectItem() override;
    void Assign(TPersistent* Source) override;

    TNUXBindingSurfaceSourceObject* Data() const { return FData; }
    // Copies the content and keeps the FData object. Links and hit tests hold plain pointers to
    // the card, and swapping the object would leave them pointing at the old one.
    void SetData(TNUXBindingSurfaceSourceObject* AValue) { FData->Assign(AValue); }

private:
    TNUXBindingSurfaceSourceObject* FData;
};

// The order of the items is the order of the source cards, so moving an item is what reorders a
// card on screen.
class TNUXBindingSurfaceObjectItems : public TCollection {
    DECLARE_CLASS(TNUXBindingSurfaceObjectItems, TCollection)
public:
    explicit TNUXBindingSurfaceObjectItems(TNUXBindingSurface* ABindingSurface);

    TNUXBindingSurfaceObjectItem* Add(const UnicodeString& ACaption);
    bool FindByComponent(TComponent* AComponent, TNUXBindingSurfaceObjectItem*& AItem) const;
    // Takes the card, not the item that wraps it, because links and hit tests know just the card.
    Integer IndexOf(const TNUXBindingSurfaceObject* AObject) const;
    Integer GetTotalPropertyCount() const;
    TNUXBindingSurfaceObjectItem* Items(Integer Index) const
    {
        return static_cast<TNUXBindingSurfaceObjectItem*>(TCollection::Items(Index));
    }
    // First and Last need at least one item. With a Count of 0 they ask for index 0 and index -1,
    // neither of which exists.
    TNUXBindingSurfaceObjectItem* First() const { return Items(0); }
    TNUXBindingSurfaceObjectItem* Last() const { return Items(Count() - 1); }
    TPersistent* GetOwner() const override;
    TNUXBindingSurface* BindingSurface() const { return FBindingSurface; }

protected:
    // Collection hook for added, removed, moved or changed cards. By the TCollection convention
    // Item is nil when the change concerns the whole collection and not one item.
    void Update(TCollectionItem* Item) override;

private:
    TNUXBindingSurface* FBindingSurface;
};

// --- Links --------------------------------------------------------------------------------

using TNUXBindingSurfaceArrow = std::array<TPoint, 4>;

// One connection between two pins. It registers itself with both pins on construction and leaves
// them on destruction, so the pins must outlive it; a pin that goes first frees its links for that
// reason. The slots are chosen first, then the bars and arrows follow from them.
class TNUXBindingSurfaceLink : public TObject {
    DECLARE_CLASS(TNUXBindingSurfaceLink, TObject)
public:
    // Joins the lists of both pins.
    TNUXBindingSurfaceLink(TNUXBindingSurface* ABindingSurface, TNUXBindingSurfaceObject* ASource,
                           TNUXBindingSurfaceObject* ATarget, TNUXBindingSurfaceObjectProperty* ASourceProperty,
                           TNUXBindingSurfaceObjectProperty* ATargetProperty);
    // Leaves the lists of both pins.
    ~TNUXBindingSurfaceLink() override;

    // The lines and arrows from the slots.
    void CalculateBounds();
    // Takes cells out of AGrid, so the order in which links are handled decides which slots they
    // get, and the list's Sort makes that order repeatable. It has to run before CalculateBounds.
    // The word struct in the parameter declares the grid type early, since it is defined further
    // down.
    void CalculateSlots(struct TNUXBindingSurfaceAlignGrid& AGrid);
    void Draw(TCanvas* ACanvas);
    // Asked once, then cached.
    TNUXBindingSurfaceLinkDirections GetDirection();
    // Hovered or selected.
    bool IsHighlighted() const;

    const TNUXBindingSurfaceArrow& ArrowLeft() const { return FArrowLeft; }
    bool ArrowLeftVisible() const { return FArrowLeftVisible; }
    const TNUXBindingSurfaceArrow& ArrowRight() const { return FArrowRight; }
    bool ArrowRightVisible() const { return FArrowRightVisible; }
    TNUXBindingSurface* BindingSurface() const { return FBindingSurface; }
    // Returned by value with no field behind it, so it is worked out on request. A caller that
    // needs it repeatedly should keep the result.
    TRect Bounds() const;
    const UnicodeString& Expression() const { return FExpression; }
    // Just stores the text: no repaint follows and OnUpdateLink is not raised, so a caller that
    // changes the expression in code has to do both itself when needed.
    void SetExpression(const UnicodeString& AValue) { FExpression = AValue; }
    const std::vector<TRect>& Lines() const { return FLines; }
    Integer LinesCount() const { return Integer(FLines.size()); }
    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor AValue);
    TPoint PointStart() const;
    TPoint PointFinish() const;
    const std::array<Integer, 3>& Slots() const { return FSlots; }
    TNUXBindingSurfaceObject* Source() const { return FSource; }
    TNUXBindingSurfaceObjectProperty* SourceProperty() const { return FSourceProperty; }
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt AValue) { FTag = AValue; }
    TNUXBindingSurfaceObject* Target() const { return FTarget; }
    TNUXBindingSurfaceObjectProperty* TargetProperty() const { return FTargetProperty; }
    const UnicodeString& TextFormat() const { return FTextFormat; }
    void SetTextFormat(const UnicodeString& AValue) { FTextFormat = AValue; }

private:
    TNUXBindingSurfaceArrow FArrowLeft{};
    bool FArrowLeftVisible = false;
    TNUXBindingSurfaceArrow FArrowRight{};
    bool FArrowRightVisible = false;
    TNUXBindingSurface* FBindingSurface;
    TNUXBindingSurfaceLinkDirections FDirection;
    // A separate flag, because an empty FDirection is a possible answer and could not mark a
    // direction that has not been asked for yet. While it is true, a changed answer from the event
    // handler goes unnoticed.
    bool FDirectionAssigned = false;
    UnicodeString FExpression;
    std::vector<TRect> FLines;
    TColor FLinkColor = 0x800000;
    // Input for CalculateBounds. The values belong to the last routing pass and say nothing about
    // the current layout once cards have moved or links were added.
    std::array<Integer, 3> FSlots{};
    TNUXBindingSurfaceObject* FSource;
    TNUXBindingSurfaceObjectProperty* FSourceProperty;
    NativeInt FTag = 0;
    TNUXBindingSurfaceObject* FTarget;
    TNUXBindingSurfaceObjectProperty* FTargetProperty;
    UnicodeString FTextFormat;
    friend class TNUXBindingSurfaceLinks;
    Integer FSortKey = 0;
};

// The surface's link list. Mind the argument order: Add takes the source card before the target
// card, HasLink the target before the source. Both have the same type, so a swap compiles. HasLink
// with a card, nil, 2 and 0 asks whether target pin 2 of that card is linked to anything; the
// final 0 then plays no part.
class TNUXBindingSurfaceLinks : public TNUXObjectList<TNUXBindingSurfaceLink> {
    DECLARE_CLASS(TNUXBindingSurfaceLinks, TNUXObjectList<TNUXBindingSurfaceLink>)
public:
    explicit TNUXBindingSurfaceLinks(TNUXBindingSurface* ABindingSurface);

    // clDefault takes the next free link colour.
    TNUXBindingSurfaceLink* Add(TNUXBindingSurfaceObject* ASource, TNUXBindingSurfaceObject* ATarget,
                                TNUXBindingSurfaceObjectProperty* ASourceProperty,
                                TNUXBindingSurfaceObjectProperty* ATargetProperty, TColor AColor,
                                const UnicodeString& AExpression, const UnicodeString& ATextFormat);
    // Pins by row; EListError for a row the card lacks.
    TNUXBindingSurfaceLink* Add(TNUXBindingSurfaceObject* ASource, TNUXBindingSurfaceObject* ATarget,
                                Integer ASourcePropertyIndex, Integer ATargetPropertyIndex);
    // A nil card makes its half a wildcard.
    bool HasLink(TNUXBindingSurfaceObject* ATarget, TNUXBindingSurfaceObject* ASource, Integer ATargetPin,
                 Integer ASourcePin) const;
    // Freeing a link shortens the list, so links cannot be removed here in a plain upward loop
    // without missing the neighbour that moves into the freed place.
    void RemoveLinksOfSource(TNUXBindingSurfaceObject* ACard);
    // By source pin row, then source card, then target pin row.
    void Sort();
    void Draw(TCanvas* ACanvas);
    // Compares with the links present now, so the colour of a removed link becomes free again.
    bool IsLinkColorUsed(TColor AColor) const;

private:
    TNUXBindingSurface* FBindingSurface;
};

// --- Hit test -------------------------------------------------------------------------------

class TNUXBindingSurfaceHitTest : public TObject {
    DECLARE_CLASS(TNUXBindingSurfaceHitTest, TObject)
public:
    // Negative, so these codes cannot clash with pin rows, which count from 0: a value of 2 is the
    // third row, while -2 is the close button.
    static constexpr Integer HitContent = -1;
    static constexpr Integer HitCloseButton = -2;
    static constexpr Integer HitCaption = -3;

    explicit TNUXBindingSurfaceHitTest(TNUXBindingSurface* ABindingSurface) : FBindingSurface(ABindingSurface) {}

    // Cards, then links: a later hit wins.
    void Calculate(Integer X, Integer Y);
    // Both the object and its data have to be cleared. A HitObjectData of 0 is also the number of
    // the first pin row, so the data alone never shows that nothing was hit.
    void Reset();

    bool HitIsLink() const;
    bool HitIsObject() const;
    // A card with a pin row.
    bool HitIsObjectPin() const { return HitIsObject() && HitObjectData >= 0; }
    TNUXBindingSurfaceLink* HitAsLink() const;
    TNUXBindingSurfaceObject* HitAsObject() const;
    // Nil unless a pin row is hit.
    TNUXBindingSurfaceObjectProperty* HitAsObjectProperty() const;
    // The result type has no value for neither side, so the answer means something only when a
    // link is hit. Check HitIsLink first.
    TNUXBindingSurfaceSide HitAsLinkNearSide() const;

    // Either a card or a link, and not owned. Test the kind before casting; the pointer has to be
    // cleared when that object is freed, or the next mouse move would use a dead object.
    TObject* HitObject = nullptr;
    Integer HitObjectData = 0;
    TPoint Point;

private:
    TNUXBindingSurface* FBindingSurface;
};

// --- Style and options ------------------------------------------------------------------------

class TNUXStyleBindingSurface : public TNUXStyleContent {
    DECLARE_CLASS(TNUXStyleBindingSurface, TNUXStyleContent)
public:
    static constexpr Integer LinkColorCount = 7;

    explicit TNUXStyleBindingSurface(TPersistent* AOwner) : TNUXStyleContent(AOwner) {}

    // A frame twice the DPI's pixel just outside R.
    void DrawSelection(TCanvas* ACanvas, const TRect& R);
    // Link colours follow one another from number 20, so AIndex 0 to 6 reads colours 20 to 26.
    // AIndex must stay below LinkColorCount; 7 would ask for colour 27, outside the range.
    TColor GetLinkColor(Integer AIndex) { return GetColor(20 + AIndex)->AsColor(); }

    TNUXResourceColor* ColorObjectBorder() { return GetColor(10); }
    TNUXResourceColor* ColorObjectCaption() { return GetColor(11); }
    TNUXResourceColor* ColorObjectCaptionText() { return GetColor(12); }
    TNUXResourceColor* ColorObjectContent() { return GetColor(13); }
    TNUXResourceColor* ColorObjectDragHighlight() { return GetColor(14); }
    TNUXResourceColor* ColorObjectSelection() { return GetColor(15); }

protected:
    // The numbers registered here have to match those the getters read: 10 to 15 for the cards and
    // 20 to 26 for the links. Raising LinkColorCount needs a further number for each added colour.
    void InitializeResources() override;
};

// Common base of the option groups. It ties a group to its surface, so that a changed value can
// reach the control through DoChanged.
class TNUXBindingSurfaceCustomOptions : public TNUXCustomOptionsPersistent {
    DECLARE_CLASS(TNUXBindingSurfaceCustomOptions, TNUXCustomOptionsPersistent)
public:
    explicit TNUXBindingSurfaceCustomOptions(TNUXBindingSurface* ABindingSurface) : FBindingSurface(ABindingSurface)
    {
    }
    TPersistent* GetOwner() const override;

protected:
    // Structure and layout: a full refresh; the rest repaints.
    void DoChanged(TNUXPersistentChanges AChanges) override;

    TNUXBindingSurface* FBindingSurface;
};

class TNUXBindingSurfaceOptionsBehavior : public TNUXBindingSurfaceCustomOptions {
    DECLARE_CLASS(TNUXBindingSurfaceOptionsBehavior, TNUXBindingSurfaceCustomOptions)
public:
    using TNUXBindingSurfaceCustomOptions::TNUXBindingSurfaceCustomOptions;

    bool AllowRemoveCards() const { return FAllowRemoveCards; }
    // Reported as a structure change and not as a mere repaint, because whether cards can be
    // removed affects their close buttons and with them the caption layout.
    void SetAllowRemoveCards(bool AValue) { SetBooleanFieldValue(FAllowRemoveCards, AValue, {apcStruct}); }
    TNUXBindingSurfaceLinkMode LinkMode() const { return FLinkMode; }
    // A different mode removes every link first.
    void SetLinkMode(TNUXBindingSurfaceLinkMode AValue);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    bool FAllowRemoveCards = false;
    // Change it through SetLinkMode. Writing the field directly would keep links that the new mode
    // may not permit.
    TNUXBindingSurfaceLinkMode FLinkMode = lmOneToMany;
};

class TNUXBindingSurfaceOptionsView : public TNUXBindingSurfaceCustomOptions {
    DECLARE_CLASS(TNUXBindingSurfaceOptionsView, TNUXBindingSurfaceCustomOptions)
public:
    using TNUXBindingSurfaceCustomOptions::TNUXBindingSurfaceCustomOptions;

    // Values below the lowest are stored as the lowest.
    Integer CardWidth() const { return FCardWidth; }
    void SetCardWidth(Integer AValue);
    Integer DragDropIndicatorSize() const { return FDragDropIndicatorSize; }
    void SetDragDropIndicatorSize(Integer AValue);
    Integer IndentBetweenCards() const { return FIndentBetweenCards; }
    void SetIndentBetweenCards(Integer AValue);
    // 0: from the font.
    Integer RowHeight() const { return FRowHeight; }
    void SetRowHeight(Integer AValue);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    // Set as initial values and not through the setters, so constructing the options raises no
    // change notice on a surface that is still being built.
    Integer FCardWidth = 200;
    Integer FDragDropIndicatorSize = 8;
    Integer FIndentBetweenCards = 8;
    // With 0 the row height follows the font, so a new font moves pin rows and the ends of the
    // links.
    Integer FRowHeight = 0;
};

// --- Routing grid ----------------------------------------------------------------------------

struct TNUXBindingSurfaceAlignCell {
    // Position of the slot along the axis it divides. A cell is free as long as Owner is nil; the
    // owner serves as a mark and is not owned by the cell.
    Integer Offset = 0;
    TObject* Owner = nullptr;
};
using TNUXBindingSurfaceAlignCells = std::vector<TNUXBindingSurfaceAlignCell>;

// All slots of one routing pass. Links compete for the cells in Middle across all cards, while a
// pin has cells of its own: Source[1][0] holds those of the first pin on the second source card,
// and Target[0] those of the first target pin. The sizes must match the current cards and pins, or
// an index runs out of range.
struct TNUXBindingSurfaceAlignGrid {
    TNUXBindingSurfaceAlignCells Middle;
    // Per source card, per pin.
    std::vector<std::vector<TNUXBindingSurfaceAlignCells>> Source;
    // Per target pin.
    std::vector<TNUXBindingSurfaceAlignCells> Target;
};

// Count cells spread evenly over Size from Origin, right to left when reversed.
void FillAlignCells(TNUXBindingSurfaceAlignCells& ACells, Integer AOrigin, Integer ASize, Integer ACount,
                    bool AReverse);
// EInvalidOperation "no free slots are found" when every cell is owned.
Integer TakeAlignCell(TNUXBindingSurfaceAlignCells& ACells, TObject* AOwner);

// --- Sub-class ----------------------------------------------------------------------------------

class TNUXBindingSurfaceSubClassViewInfo : public TNUXCompoundControlSubClassScrollContainerViewInfo {
    DECLARE_CLASS(TNUXBindingSurfaceSubClassViewInfo, TNUXCompoundControlSubClassScrollContainerViewInfo)
public:
    using TNUXCompoundControlSubClassScrollContainerViewInfo::TNUXCompoundControlSubClassScrollContainerViewInfo;

    TNUXBindingSurface* Control() const;

protected:
    void CalculateContentLayout() override;
    // Left empty because this view makes no sub cells; cards and links are laid out by the
    // control's CalculateObjects and CalculateLinks.
    void RecreateSubCells() override {}
};

class TNUXBindingSurfaceSubClass : public TNUXCompoundControlSubClass {
    DECLARE_CLASS(TNUXBindingSurfaceSubClass, TNUXCompoundControlSubClass)
public:
    using TNUXCompoundControlSubClass::TNUXCompoundControlSubClass;

    TNUXBindingSurfaceSubClassViewInfo* View() const
    {
        return static_cast<TNUXBindingSurfaceSubClassViewInfo*>(ViewInfo());
    }

protected:
    // Must return a TNUXBindingSurfaceSubClassViewInfo or a class derived from it, since View
    // casts the result without a check.
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
    // Layout, scrolling and structure re-lay the cards and re-route the links.
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;
};

// --- The control ---------------------------------------------------------------------------------

class TNUXBindingSurface : public TNUXCompoundControl {
    DECLARE_CLASS(TNUXBindingSurface, TNUXCompoundControl)
public:
    // The control's own drop beside the drag inside it (DragDrop below).
    using TNUXCompoundControl::DragDrop;
    // What a running drag moves.
    enum TSurfaceDragMode { dmNone, dmLink, dmCard };

    explicit TNUXBindingSurface(TComponent* AOwner);
    // The order of release matters: a link's destructor reaches into both pins, so links must not
    // outlive the cards, and removing a link reports back to the control, which then looks at its
    // hit tests and selection.
    ~TNUXBindingSurface() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Card and link layout in client coordinates of the current scroll state.
    void CalculateObjects();
    // Needs current card bounds, because routes start and end at pin rows. Call it after
    // CalculateObjects.
    void CalculateLinks();
    // Bars only (highlight thickness), then a repaint.
    void RefreshLinks();
    // Takes a link or a card. DeleteSelectedObject hands over FSelectedObject unchecked, so nil
    // arrives here when nothing is selected.
    void DeleteObject(TObject* AObject);
    void DeleteSelectedObject() { DeleteObject(FSelectedObject); }
    // Nil unless a link of Links or a source card of Sources.
    TObject* ValidateSelection(TObject* AObject) const;
    // The palette has LinkColorCount entries, which is 7, so an eighth link cannot get a palette
    // colour of its own while seven others use them all.
    TColor GetNextLinkColor() const;
    bool IsPinHighlighted(TNUXBindingSurfaceObject* ACard, Integer AIndex) const;
    bool IsDragging() const { return FDraggingHitTest != nullptr; }
    // Freeing cards and links raises the same notifications as an ordinary removal. This tells the
    // two apart, so that teardown need not lay out or repaint a control that is going away.
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

    // The link-mode rules.
    bool CanDropLink(TNUXBindingSurfaceHitTest* AOrigin, TNUXBindingSurfaceHitTest* ADrop);
    // Asks about a possible drop without making it, so it can be called repeatedly while the
    // pointer moves.
    bool CanReorderCard(TNUXBindingSurfaceHitTest* AOrigin, TNUXBindingSurfaceHitTest* ADrop);
    // DropLink and DropCard take no arguments and rely on the hit tests kept by the control, the
    // drag's origin and the current position. They have to run before the origin is discarded.
    void DropLink();
    void DropCard();
    // The mode is not kept in a field but worked out on request, so there is no second state to
    // reset when a drag ends.
    TSurfaceDragMode GetDragMode() const;

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue);
    TNUXBindingSurfaceHitTest* DraggingHitTest() const { return FDraggingHitTest; }
    TNUXBindingSurfaceHitTest* HitTest() const { return FHitTest; }
    TNUXBindingSurfaceLinks* Links() const { return FLinks; }
    const TRect& LinksArea() const { return FLinksArea; }
    TNUXBindingSurfaceOptionsBehavior* OptionsBehavior() const { return FOptionsBehavior; }
    void SetOptionsBehavior(TNUXBindingSurfaceOptionsBehavior* AValue) { FOptionsBehavior->Assign(AValue); }
    TNUXBindingSurfaceOptionsView* OptionsView() const { return FOptionsView; }
    void SetOptionsView(TNUXBindingSurfaceOptionsView* AValue) { FOptionsView->Assign(AValue); }
    TObject* SelectedObject() const { return FSelectedObject; }
    // The target card is no valid selection: ValidateSelection answers nil for it, as it does for
    // an object that is no longer in Links or Sources.
    void SetSelectedObject(TObject* AValue);
    TNUXBindingSurfaceLink* SelectedObjectAsLink() const;
    TNUXBindingSurfaceObject* SelectedObjectAsObject() const;
    TNUXBindingSurfaceObjectItems* Sources() const { return FSources; }
    void SetSources(TNUXBindingSurfaceObjectItems* AValue) { FSources->Assign(AValue); }
    TNUXStyleBindingSurface* Style() const { return FStyle; }
    void SetStyle(TNUXStyleBindingSurface* AValue) { FStyle->Assign(AValue); }
    TNUXBindingSurfaceObject* Target() const { return FTarget; }
    // Copies into the existing card, so FTarget remains the same object and the pointers held by
    // links stay valid.
    void SetTarget(TNUXBindingSurfaceObject* AValue) { FTarget->Assign(AValue); }
    TNUXBindingSurfaceSubClass* SubClass() const
    {
        // Unchecked cast that holds because CreateSubClass is overridden to supply this class.
        // Both have to change together.
        return static_cast<TNUXBindingSurfaceSubClass*>(TNUXCompoundControl::SubClass());
    }
    TNUXBindingSurfaceSubClassViewInfo* ViewInfo() const { return SubClass()->View(); }
    TNUXTimer* AutoScrollTimer() const { return FAutoScrollTimer; }

    const TNUXBindingSurfaceLinkOperationConfirmationEvent& OnCanRemoveLink() const { return FOnCanRemoveLink; }
    void SetOnCanRemoveLink(const TNUXBindingSurfaceLinkOperationConfirmationEvent& e) { FOnCanRemoveLink = e; }
    const TNUXBindingSurfaceObjectOperationConfirmationEvent& OnCanRemoveObject() const { return FOnCanRemoveObject; }
    void SetOnCanRemoveObject(const TNUXBindingSurfaceObjectOperationConfirmationEvent& e) { FOnCanRemoveObject = e; }
    const TNUXBindingSurfaceLinkNotifyEvent& OnCreateLink() const { return FOnCreateLink; }
    void SetOnCreateLink(const TNUXBindingSurfaceLinkNotifyEvent& e) { FOnCreateLink = e; }
    const TNUXBindingSurfaceGetHintEvent& OnGetHint() const { return FOnGetHint; }
    void SetOnGetHint(const TNUXBindingSurfaceGetHintEvent& e) { FOnGetHint = e; }
    const TNUXBindingSurfaceGetLinkDirectionEvent& OnGetLinkDirection() const { return FOnGetLinkDirection; }
    void SetOnGetLinkDirection(const TNUXBindingSurfaceGetLinkDirectionEvent& e) { FOnGetLinkDirection = e; }
    const TNUXBindingSurfaceLinkNotifyEvent& OnRemoveLink() const { return FOnRemoveLink; }
    void SetOnRemoveLink(const TNUXBindingSurfaceLinkNotifyEvent& e) { FOnRemoveLink = e; }
    const TNotifyEvent& OnSelectionChanged() const { return FOnSelectionChanged; }
    void SetOnSelectionChanged(const TNotifyEvent& e) { FOnSelectionChanged = e; }
    const TNUXBindingSurfaceLinkNotifyEvent& OnUpdateLink() const { return FOnUpdateLink; }
    void SetOnUpdateLink(const TNUXBindingSurfaceLinkNotifyEvent& e) { FOnUpdateLink = e; }

    // The handler answers through the reference AAllow, so one that does not touch it leaves the
    // value passed in as the answer.
    virtual bool DoCanRemoveLink(TNUXBindingSurfaceLink* ALink);
    virtual bool DoCanRemoveObject(TNUXBindingSurfaceObject* AObject);
    virtual void DoCreateLink(TNUXBindingSurfaceLink* ALink);
    virtual TNUXBindingSurfaceLinkDirections DoGetLinkDirection(TNUXBindingSurfaceLink* ALink);
    virtual void DoRemoveLink(TNUXBindingSurfaceLink* ALink);
    virtual void DoSelectionChanged();
    virtual void DoUpdateLink(TNUXBindingSurfaceLink* ALink);

    TCursor GetCursor(const TPoint& P) override;
    // The hint text for the current hit.
    UnicodeString GetHintText();

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    void GetContentOffsets(TRect& R) override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    // With a RowHeight of 0 the rows take their height from the font, so a new font means a new
    // layout of cards and links, not just a repaint.
    void CMFontChanged(TMessage& Message) override;

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;
    // Escape cancels a running drag.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

    // The drag inside the control, started once the pointer passed the
    // drag threshold from DraggingStartPoint; the control's own drag and drop
    // stays reachable beside it.
    using TNUXCompoundControl::DoEndDrag;
    using TNUXCompoundControl::DoStartDrag;
    using TNUXCompoundControl::DragOver;
    // Declaring these names in the class hides the base overloads with other parameters, so the
    // using lines above must stay or calls to the base versions no longer compile.
    virtual void DoStartDrag();
    virtual void DragOver(Integer X, Integer Y, bool& Accept);
    virtual void DragDrop(Integer X, Integer Y);
    virtual void DoEndDrag();
    virtual void DrawDragFeedback(TCanvas* ACanvas);

    // Brings FHitTest up to the given point. Hint, cursor and drop checks read that result, so it
    // has to be refreshed before them.
    void UpdateHitTest(Integer X, Integer Y);

private:
    // Lets a source card's destructor reach private members such as Forget, so that neither hit
    // test nor selection keeps a pointer to it.
    friend class TNUXBindingSurfaceSourceObject;
    // Scrolling moves the content under a pointer that stands still and sends no mouse message, so
    // the hit found before a step no longer fits after it.
    void AutoScrollStep(TObject* Sender);
    // Common end of a drag, with ADrop telling a drop from a cancel. X and Y matter for the drop.
    void FinishDrag(bool ADrop, Integer X, Integer Y);
    // Hears of a link entering or leaving the list whichever way it went, also when a pin frees
    // its links, so references can be cleaned up in one place.
    void LinksChanged(TObject* Sender, TNUXBindingSurfaceLink* const& ALink, TListNotification AAction);
    // Drops every reference of the hit tests and the selection to a
    // card or link that goes away.
    void Forget(TObject* AObject);
    void UpdateHint();

    TNUXTimer* FAutoScrollTimer = nullptr;
    TNUXBorders FBorders;
    // Doubles as the drag flag: IsDragging is true exactly while this is not nil. It must be reset
    // to nil when freed, or the control would go on as if dragging.
    TNUXBindingSurfaceHitTest* FDraggingHitTest = nullptr;
    TColor FDraggingLinkColor = 0;
    TPoint FDraggingStartPoint;
    TPoint FDraggingStartPointViewPort;
    TNUXBindingSurfaceHitTest* FHitTest = nullptr;
    TNUXBindingSurfaceLinks* FLinks = nullptr;
    TRect FLinksArea;
    TNUXBindingSurfaceOptionsBehavior* FOptionsBehavior = nullptr;
    TNUXBindingSurfaceOptionsView* FOptionsView = nullptr;
    TObject* FSelectedObject = nullptr;
    TNUXBindingSurfaceObjectItems* FSources = nullptr;
    TNUXStyleBindingSurface* FStyle = nullptr;
    TNUXBindingSurfaceObject* FTarget = nullptr;
    TNUXBindingSurfaceLinkOperationConfirmationEvent FOnCanRemoveLink;
    TNUXBindingSurfaceObjectOperationConfirmationEvent FOnCanRemoveObject;
    TNUXBindingSurfaceLinkNotifyEvent FOnCreateLink;
    TNUXBindingSurfaceGetHintEvent FOnGetHint;
    TNUXBindingSurfaceGetLinkDirectionEvent FOnGetLinkDirection;
    TNUXBindingSurfaceLinkNotifyEvent FOnRemoveLink;
    TNotifyEvent FOnSelectionChanged;
    TNUXBindingSurfaceLinkNotifyEvent FOnUpdateLink;
    // The pressed point waits for the drag threshold.
    TPoint FDragPressPoint;
    // Needed beside the point because any point, also 0,0, can be a real press position. A press
    // alone is not yet a drag, so a plain click does not start one.
    bool FDragArmed = false;
    // Kept between passes, so the cells have to be refilled before slots are taken again. Cells
    // still owned from the pass before would count as taken, and TakeAlignCell would run out and
    // raise.
    TNUXBindingSurfaceAlignGrid FGrid;
    bool FDragAccepted = false;
};
