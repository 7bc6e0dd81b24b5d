/*
 * Declares a control that shows one playlist storage and turns keyboard, mouse and drop input into
 * changes of selection, scroll position and order. A row holds just a data pointer and a place;
 * its size, hit test and drawing come from a layout object shared with the other rows of its kind.
 * The painter supplies metrics to the layouts, so it has to be calculated first, then the layout
 * sizes, then the row places. Rows are thrown away on a rebuild, so what must last longer, such as
 * focus, is kept as pointers to playlist data. The parts reach one another through the view
 * pointer and depend on the view staying alive.
 */
#pragma once
// The skin's playlist view: rows for the group headers and visible entries
// of the shown playlist, two row layouts shared by all rows of their kind,
// the painter with its metrics, the navigator (keys, mouse, selection,
// quick search), drag and drop, in-place hints and the skin resources.
#include <vector>

#include "NUX/UI/KUB.UI.RatingStars.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"

// Used as a set, because one row can be playing, selected and focused at the same time. Code that
// picks one colour or font from a set has to rank the states.
DECLARE_ENUM(TPYXPlaylistViewItemState, visPlaying, visSelected, visFocused, visDead)
using TPYXPlaylistViewItemStates = TSet<TPYXPlaylistViewItemState>;
// A set of stages, so that a caller can ask for the layout alone when the sizes still hold, or for
// both in one call.
DECLARE_ENUM(TPYXPlaylistViewCalculationStage, vcsSizes, vcsLayout)
using TPYXPlaylistViewCalculationStages = TSet<TPYXPlaylistViewCalculationStage>;
// Passed by reference to the drop event of the view, where a handler can pick one of these places
// for the dropped files.
DECLARE_ENUM(TPYXPlaylistViewDropToPosition, dtpTop, dtpCurrent, dtpBottom, dtpRandomize)
DECLARE_ENUM(TPYXPlaylistViewDropItemPosition, dipNone, dipBefore, dipAfter)
DECLARE_ENUM(TPYXPlaylistViewNavigatorDragState, mpndsNone, mpndsPressed, mpndsDragging)
DECLARE_ENUM(TPYXPlaylistViewNavigatorSetFocusOption, nsfoDropPrevSeletion, nsfoSelectFocusedItem)
using TPYXPlaylistViewNavigatorSetFocusOptions = TSet<TPYXPlaylistViewNavigatorSetFocusOption>;
DECLARE_ENUM(TORVOPlaylistHeaderExpandButtonPosition, ebpLeft, ebpRight)

class TPYXPlaylistView;
class TPYXPlaylistViewItemList;
class TPYXPlaylistViewPainter;
class TPYXPlaylistViewResources;

// Hit codes of rows and of the view.
inline constexpr Integer pvhtNone = -1;
// Header codes are 1 to 3 and entry codes 10 to 12, so the two ranges do not overlap. The code for
// no hit is -1, so a hit must not be tested as a plain true or false value: -1 would count as
// true.
inline constexpr Integer pvhtGroup = 1;
inline constexpr Integer pvhtGroupExpandButton = 2;
inline constexpr Integer pvhtGroupSwitch = 3;
inline constexpr Integer pvhtItem = 10;
inline constexpr Integer pvhtItemMark = 11;
inline constexpr Integer pvhtItemSwitch = 12;

// True from the start of a drag out of any playlist view until it ends.
bool IsPlaylistDragActive();

// Base of the view's parts: they reach the view, its painter, resources and
// the shown playlist's settings through it.
class TPYXPlaylistViewPersistent : public TNUXLockablePersistent {
    DECLARE_CLASS(TPYXPlaylistViewPersistent, TNUXLockablePersistent)
public:
    // The pointer is just stored here and nothing is called through it, so a part can be built
    // while the view is still under construction.
    explicit TPYXPlaylistViewPersistent(TPYXPlaylistView* AView) : FView(AView) {}

    TPYXPlaylistView* View() const { return FView; }
    TPYXPlaylistViewPainter* Painter() const;
    TPYXPlaylistViewResources* Resources() const;
    TORVOPlaylistSettings* Settings() const;
    Integer Scale(Integer AValue) const;
    TRect Scale(const TRect& AValue) const;

protected:
    // Empty, so that a part with nothing to report needs no code of its own. The resource classes
    // override it.
    void DoChanged(TNUXPersistentChanges) override {}

    // A plain back pointer. The accessors above go through it, so a part must not be used once its
    // view is gone.
    TPYXPlaylistView* FView;
};

// --- Resources --------------------------------------------------------------

class TPYXPlaylistViewCustomResources : public TPYXPlaylistViewPersistent,
                                        public virtual INUXResourceChangeListener,
                                        public virtual INUXResourceProvider {
    DECLARE_CLASS(TPYXPlaylistViewCustomResources, TPYXPlaylistViewPersistent)
public:
    TPYXPlaylistViewCustomResources(TPYXPlaylistView* AView, const TNotifyEvent& AChangeHandler);
    ~TPYXPlaylistViewCustomResources() override;
    // In the VCL object model this runs after the constructors. A virtual call such as ResetValues
    // reaches the override of a derived class at that point, which it would not do from the
    // constructor of this base.
    void AfterConstruction() override;

    // Every colour and font back to its defaults, inside one lock.
    void Reset();
    // What an index stands for is up to the derived class. In TPYXPlaylistViewResources 0 is the
    // background, 1 the focus rectangle and 2 the overlay, so the same number can mean something
    // else in another part.
    TNUXResourceColor* GetColor(Integer AIndex);
    // Copies the value into the existing colour object. The caller keeps AValue, and pointers
    // taken earlier from GetColor still point to the object in use.
    void SetColor(Integer AIndex, TNUXResourceColor* AValue) { GetColor(AIndex)->Assign(AValue); }
    TPYXFont* GetFont(Integer AIndex);
    void SetFont(Integer AIndex, TPYXFont* AValue) { GetFont(AIndex)->Assign(AValue); }
    void ResourceChanged(TNUXResource* AResource) override;
    // The view's: the colours and fonts link to the skin's theme by ID.
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;

protected:
    void DoChanged(TNUXPersistentChanges) override;
    // The hook for defaults that differ from the general ones. The item background colours and the
    // whole resource tree override it.
    virtual void ResetValues();

    TNUXStyleColorsMap* FColors;
    TNUXStyleMap<TPYXFont>* FFonts;
    TNotifyEvent FOnChange;
};

class TPYXPlaylistViewResourcesHeaderBackgroundColors : public TPYXPlaylistViewCustomResources {
    DECLARE_CLASS(TPYXPlaylistViewResourcesHeaderBackgroundColors, TPYXPlaylistViewCustomResources)
public:
    using TPYXPlaylistViewCustomResources::TPYXPlaylistViewCustomResources;
    // The empty colour for a header that is not selected.
    TAlphaColor GetColorFor(TPYXPlaylistViewItemStates AState);
};

class TPYXPlaylistViewResourcesHeaderFonts : public TPYXPlaylistViewCustomResources {
    DECLARE_CLASS(TPYXPlaylistViewResourcesHeaderFonts, TPYXPlaylistViewCustomResources)
public:
    using TPYXPlaylistViewCustomResources::TPYXPlaylistViewCustomResources;
    // The state comes as a whole set, so the order in which its members are tested decides which
    // font wins for a row that is both playing and selected.
    TPYXFont* GetActualFont(TPYXPlaylistViewItemStates AState);
};

class TPYXPlaylistViewResourcesItemBackgroundColors : public TPYXPlaylistViewCustomResources {
    DECLARE_CLASS(TPYXPlaylistViewResourcesItemBackgroundColors, TPYXPlaylistViewCustomResources)
public:
    using TPYXPlaylistViewCustomResources::TPYXPlaylistViewCustomResources;
    // AIsOdd lets neighbouring rows have different colours. It is a separate argument because it
    // depends on the position of a row and not on its state.
    TAlphaColor GetColorFor(TPYXPlaylistViewItemStates AState, bool AIsOdd);

protected:
    void ResetValues() override;
};

// Used twice by the view's resources, once for the first line of an entry and once for the second,
// so both lines choose their font by the same rule.
class TPYXPlaylistViewResourcesItemFonts : public TPYXPlaylistViewCustomResources {
    DECLARE_CLASS(TPYXPlaylistViewResourcesItemFonts, TPYXPlaylistViewCustomResources)
public:
    using TPYXPlaylistViewCustomResources::TPYXPlaylistViewCustomResources;
    TPYXFont* GetActualFont(TPYXPlaylistViewItemStates AState);
};

// The root of the resource tree. It adds textures, offsets and indents to the colours and fonts of
// its base, and holds further resource objects for headers and entries as parts.
class TPYXPlaylistViewResources : public TPYXPlaylistViewCustomResources {
    DECLARE_CLASS(TPYXPlaylistViewResources, TPYXPlaylistViewCustomResources)
public:
    // The size of FSkins. The named accessors below use the fixed slots 0 to 5, so the count must
    // not fall below 6, and a new texture needs both a larger count and an accessor.
    static constexpr Integer TextureCount = 6;
    // Takes no change handler, unlike the nested resource classes, which inherit the constructor
    // that asks for one.
    explicit TPYXPlaylistViewResources(TPYXPlaylistView* AView);
    ~TPYXPlaylistViewResources() override;
    void AfterConstruction() override;

    // AIndex goes straight into the array, so it has to be in the range 0 to TextureCount - 1,
    // which is 0 to 5.
    TPYXTexture* GetTexture(Integer AIndex) const { return FSkins[AIndex]; }
    void SetTexture(Integer AIndex, TPYXTexture* AValue) { FSkins[AIndex]->Assign(AValue); }
    TNUXResourceColor* ColorAt(Integer AIndex) { return GetColor(AIndex); }
    void SetColorAt(Integer AIndex, TNUXResourceColor* AValue) { SetColor(AIndex, AValue); }

    // The slot numbers here are the same ones that GetTexture and SetTexture take. Anyone who
    // reorders the slots has to change the callers that pass an index as well.
    TPYXTexture* Background() const { return FSkins[0]; }
    TPYXTexture* HeaderExpandButtons() const { return FSkins[1]; }
    TPYXTexture* ItemMarks() const { return FSkins[2]; }
    TPYXTexture* ItemSwitches() const { return FSkins[3]; }
    TPYXTexture* HeaderSwitches() const { return FSkins[4]; }
    TPYXTexture* HeaderBackground() const { return FSkins[5]; }
    TNUXResourceColor* BackgroundColor() { return GetColor(0); }
    TNUXResourceColor* FocusRectColor() { return GetColor(1); }
    TNUXResourceColor* OverlayColor() { return GetColor(2); }
    // The stored objects, which can be edited in place. The painter has methods of the same names
    // that return plain TRect values for use in layout.
    TNUXRect* ContentOffsets() const { return FContentOffsets; }
    TNUXRect* DisplayAreaOffsets() const { return FDisplayAreaOffsets; }
    TNUXRect* HeaderIndents() const { return FHeaderIndents; }
    TNUXRect* ItemIndents() const { return FItemIndents; }
    TPYXPlaylistViewResourcesHeaderBackgroundColors* HeaderBackgroundColors() const { return FHeaderBackgroundColors; }
    TPYXPlaylistViewResourcesHeaderFonts* HeaderFonts() const { return FHeaderFonts; }
    TPYXPlaylistViewResourcesItemBackgroundColors* ItemBackgroundColors() const { return FItemBackgroundColors; }
    TPYXPlaylistViewResourcesItemFonts* ItemLine1Fonts() const { return FItemLine1Fonts; }
    TPYXPlaylistViewResourcesItemFonts* ItemLine2Fonts() const { return FItemLine2Fonts; }
    TORVOPlaylistHeaderExpandButtonPosition HeaderExpandButtonPosition() const { return FHeaderExpandButtonPosition; }
    void SetHeaderExpandButtonPosition(TORVOPlaylistHeaderExpandButtonPosition AValue);
    Integer ItemLine2Offset() const { return FItemLine2Offset; }
    void SetItemLine2Offset(Integer AValue);

    // The whole tree is the schema's to fill in place; for a whole object
    // every part is copied.
    void Assign(TPersistent* ASource) override;

protected:
    void DoChanged(TNUXPersistentChanges) override;
    void ResetValues() override;

private:
    // The sender is not looked at, so a change in one part cannot be told from a change in
    // another: each call becomes the same apcStruct change of the whole tree. The unused parameter
    // is there to fit the notify event type.
    void PartChanged(TObject*) { Changed({apcStruct}); }
    void DisplayAreaOffsetsChanged(TObject*);
    void ResetTexture(TPYXTexture* ATexture);

    // Member initialisers run after the base constructor has returned. Nothing that the base
    // constructor does may therefore rely on these pointers, not even on their being null.
    TNUXRect* FContentOffsets = nullptr;
    TNUXRect* FDisplayAreaOffsets = nullptr;
    TPYXPlaylistViewResourcesHeaderBackgroundColors* FHeaderBackgroundColors = nullptr;
    TORVOPlaylistHeaderExpandButtonPosition FHeaderExpandButtonPosition = ebpLeft;
    TPYXPlaylistViewResourcesHeaderFonts* FHeaderFonts = nullptr;
    TNUXRect* FHeaderIndents = nullptr;
    TPYXPlaylistViewResourcesItemBackgroundColors* FItemBackgroundColors = nullptr;
    TNUXRect* FItemIndents = nullptr;
    TPYXPlaylistViewResourcesItemFonts* FItemLine1Fonts = nullptr;
    TPYXPlaylistViewResourcesItemFonts* FItemLine2Fonts = nullptr;
    Integer FItemLine2Offset = 0;
    // The slots start as null, and SetTexture assigns into the object already there. The textures
    // have to exist before the first assignment.
    TPYXTexture* FSkins[TextureCount] = {};
};

// --- Rows and layouts ---------------------------------------------------------

class TPYXPlaylistViewItemCustomViewInfo : public TPYXPlaylistViewPersistent {
    DECLARE_CLASS(TPYXPlaylistViewItemCustomViewInfo, TPYXPlaylistViewPersistent)
public:
    using TPYXPlaylistViewPersistent::TPYXPlaylistViewPersistent;

    virtual Integer ExpandColumnWidth();
    // In row coordinates, with the origin at the row's own corner. A row of 300 by 20 gives {0, 0,
    // 300, 20} wherever it stands in the list, so a caller that draws in other coordinates has to
    // shift it.
    virtual TRect FocusRect() { return TRect{0, 0, FSize.cx, FSize.cy}; }
    virtual Integer SwitchColumnWidth(TPYXTexture* ATexture);
    // P is relative to the row, because TPYXPlaylistViewItem::HitTest takes off the row's place
    // first. AData is passed in since the layout is shared and does not know which row is being
    // asked about.
    virtual Integer HitTest(const TPoint& P, TObject* AData) = 0;
    virtual void Calculate(TPYXPlaylistViewCalculationStages AStages) = 0;
    // Data and state are arguments for the same reason: nothing about a single row may be left
    // behind in the shared layout for the next one to pick up.
    virtual void Draw(TCanvas* ACanvas, TObject* AData, TPYXPlaylistViewItemStates AState) = 0;

    // Rows read this size on each call of Bounds. A change here alters the bounds of the existing
    // rows at once but not their places, so the rows have to be placed again or they would overlap
    // or leave gaps.
    TSize FSize{};
    // Kept on the shared layout and not on the row, so it can describe one row at a time. It has
    // to be set for the row at hand before it is read.
    Integer FVisibleIndex = 0;
};

class TPYXPlaylistViewItemGroupViewInfo : public TPYXPlaylistViewItemCustomViewInfo {
    DECLARE_CLASS(TPYXPlaylistViewItemGroupViewInfo, TPYXPlaylistViewItemCustomViewInfo)
public:
    using TPYXPlaylistViewItemCustomViewInfo::TPYXPlaylistViewItemCustomViewInfo;
    TRect FocusRect() override;
    Integer HitTest(const TPoint& P, TObject* AData) override;
    void Calculate(TPYXPlaylistViewCalculationStages AStages) override;
    void Draw(TCanvas* ACanvas, TObject* AData, TPYXPlaylistViewItemStates AState) override;

    // One set of rectangles for the headers together, so a value that depends on the text or state
    // of a single group does not belong here.
    TRect FContentRect{}, FExpandButtonRect{}, FSwitchRect{}, FTextRect{};
};

class TPYXPlaylistViewItemViewInfo : public TPYXPlaylistViewItemCustomViewInfo {
    DECLARE_CLASS(TPYXPlaylistViewItemViewInfo, TPYXPlaylistViewItemCustomViewInfo)
public:
    using TPYXPlaylistViewItemCustomViewInfo::TPYXPlaylistViewItemCustomViewInfo;
    // An entry takes its focus frame from the selection rectangle and not from the full row, so
    // CalculateSelection affects both.
    TRect FocusRect() override { return FSelectionRect; }
    Integer HitTest(const TPoint& P, TObject* AData) override;
    void Calculate(TPYXPlaylistViewCalculationStages AStages) override;
    void Draw(TCanvas* ACanvas, TObject* AData, TPYXPlaylistViewItemStates AState) override;

    TRect FDurationRect{}, FMarksRect{}, FNumbersRect{}, FQueueRect{}, FSelectionRect{}, FSwitchRect{}, FTextRect{},
        FTextRect2{};

protected:
    // The layout is split into virtual steps so that a derived class can replace one line or the
    // selection and leave the rest as it is.
    virtual void CalculateLine(const TRect& R, bool AWithMarks);
    virtual void CalculateLine2(const TRect& R);
    virtual void CalculateSelection();

private:
    Integer MarksWidth();
};

// A light object with no size, state or selection of its own. It ties one entry or group to a
// place and to the layout of its kind.
class TPYXPlaylistViewItem : public TObject {
    DECLARE_CLASS(TPYXPlaylistViewItem, TObject)
public:
    TPYXPlaylistViewItem(TPYXPlaylistViewItemList* AOwner, TPYXPlaylistViewItemCustomViewInfo* AViewInfo,
                         TObject* AData, const TPoint& APlace);

    // Turns a point in the coordinates of the row places into one relative to this row. For a row
    // at (0, 100) the point (12, 105) becomes (12, 5). The point is not tested against the bounds
    // here.
    Integer HitTest(const TPoint& P) { return FViewInfo->HitTest(TPoint{P.X - FPlace.X, P.Y - FPlace.Y}, FData); }
    void Draw(TCanvas* ACanvas);

    TRect Bounds() const
    {
        // The size is read from the shared layout at each call. A row placed at (0, 40) with a
        // size of 300 by 20 gives {0, 40, 300, 60}.
        return TRect{FPlace.X, FPlace.Y, FPlace.X + FViewInfo->FSize.cx, FPlace.Y + FViewInfo->FSize.cy};
    }
    TObject* Data() const { return FData; }
    bool DataIsItem() const { return FDataIsItem; }
    // Gives null for a header row, as DataAsGroup does for an entry row. A caller can test the
    // result and needs no separate call of DataIsItem.
    TORVOPlaylistItem* DataAsItem() const { return FDataIsItem ? static_cast<TORVOPlaylistItem*>(FData) : nullptr; }
    TORVOPlaylistGroup* DataAsGroup() const
    {
        return FDataIsItem ? nullptr : static_cast<TORVOPlaylistGroup*>(FData);
    }
    const TPoint& Place() const { return FPlace; }
    TPYXPlaylistViewItemCustomViewInfo* ViewInfo() const { return FViewInfo; }
    // The row has no field for its position, so the position has to be worked out through the
    // owner list. In a loop over the rows it is better to keep a counter.
    Integer Index() const;
    TPYXPlaylistViewPainter* Painter() const;
    TORVOPlaylistStorage* Storage() const;
    bool Focused() const;
    // No field of the row holds its state, so there is no copy in the row that could fall behind
    // when the focus or the playing entry changes.
    TPYXPlaylistViewItemStates State() const;
    bool DropHit() const;
    TPYXPlaylistViewDropItemPosition DropHitPosition() const;
    bool Selected() const;
    // There is no selected flag in the row. The selection lives outside it and so is not lost when
    // the rows are built again.
    void SetSelected(bool AValue);

private:
    // The row declares no destructor of its own, so its raw pointers to data and layout are
    // borrowed. Both have to outlive the row.
    TObject* FData;
    // Decides which static_cast in DataAsItem and DataAsGroup is legal. It must match the real
    // class of FData, or the cast gives a pointer of the wrong type.
    bool FDataIsItem;
    TPYXPlaylistViewItemList* FOwner;
    TPoint FPlace;
    TPYXPlaylistViewItemCustomViewInfo* FViewInfo;
};

class TPYXPlaylistViewItemList : public TNUXObjectList<TPYXPlaylistViewItem> {
    DECLARE_CLASS(TPYXPlaylistViewItemList, TNUXObjectList<TPYXPlaylistViewItem>)
public:
    explicit TPYXPlaylistViewItemList(TPYXPlaylistView* AView) : TNUXObjectList(true), FView(AView) {}

    // Rows have to be added from top to bottom, because IndexOfItem searches by place and would
    // miss rows that are out of order.
    TPYXPlaylistViewItem* Add(const TPoint& APlace, TObject* AData, TPYXPlaylistViewItemCustomViewInfo* AViewInfo);
    // An index outside the list gives null, so a step past either end needs no check beforehand:
    // from the first row, GetItem(0 - 1) is null.
    TPYXPlaylistViewItem* GetItem(Integer AIndex) const { return AIndex >= 0 && AIndex < Count() ? Items(AIndex) : nullptr; }
    // For an empty list this asks for row -1 and so returns null.
    TPYXPlaylistViewItem* Last() const { return GetItem(Count() - 1); }
    // The result can be false for data that is still in the playlist, since only visible entries
    // have rows.
    bool FindViewItem(TObject* AData, TPYXPlaylistViewItem*& AViewItem) const;
    Integer HitTest(const TPoint& P, TPYXPlaylistViewItem*& AItem) const;
    void Draw(TCanvas* ACanvas);
    // The rows are in order, so the two end rows are enough to describe everything in the area.
    // AVisibleArea has to be in the coordinates of the row places.
    void CalculateBounds(const TRect& AVisibleArea, TPYXPlaylistViewItem*& AFirst, TPYXPlaylistViewItem*& ALast) const;
    // Position of a row by binary search on the places (rows are in order).
    Integer IndexOfItem(const TPYXPlaylistViewItem* AItem) const;
    TPYXPlaylistView* View() const { return FView; }

private:
    TPYXPlaylistView* FView;
};

class TPYXPlaylistViewContentViewInfo : public TPYXPlaylistViewPersistent {
    DECLARE_CLASS(TPYXPlaylistViewContentViewInfo, TPYXPlaylistViewPersistent)
public:
    using TPYXPlaylistViewPersistent::TPYXPlaylistViewPersistent;
    void Calculate();

    TPYXPlaylistViewItem* FirstVisibleItem() const { return FFirstVisibleItem; }
    TPYXPlaylistViewItem* LastVisibleItem() const { return FLastVisibleItem; }
    Integer MaximalPaintingIndex() const { return FMaximalPaintingIndex; }
    const TRect& VisibleItemsArea() const { return FVisibleItemsArea; }
    Integer PageItemsCount() const;
    Integer LineDownOffset() const;
    Integer LineUpOffset() const;
    TRect OverlayRect() const;

private:
    // Both point to rows in the view's list and are stale once the list is cleared. Calculate has
    // to run again after a rebuild before anything uses them.
    TPYXPlaylistViewItem* FFirstVisibleItem = nullptr;
    TPYXPlaylistViewItem* FLastVisibleItem = nullptr;
    Integer FMaximalPaintingIndex = 0;
    TRect FVisibleItemsArea{};
};

// --- Painter -------------------------------------------------------------------

class TPYXPlaylistViewPainter : public TPYXPlaylistViewPersistent {
    DECLARE_CLASS(TPYXPlaylistViewPainter, TPYXPlaylistViewPersistent)
public:
    explicit TPYXPlaylistViewPainter(TPYXPlaylistView* AView);
    ~TPYXPlaylistViewPainter() override;

    // Produces the metrics that HeaderHeight, NominalLineHeight and the digit size getter return.
    // Those getters just read fields that start at 0, so a layout calculated before this step
    // would come out with empty sizes.
    void Calculate();
    Integer HeaderGetSeparatorSize();
    TRect ItemContentOffset(bool AGroupMode);
    // Width of a text where every digit counts as the widest digit.
    Integer DigitWiseWidth(const UnicodeString& AText);
    Integer TextWidth(TPYXFont* AFont, const UnicodeString& AText);

    TRect ContentOffsets() const;
    TRect DisplayAreaOffsets() const;
    TRect HeaderIndents() const;
    TRect ItemIndents() const;
    Integer ItemLine2Offset() const;
    // The distance is 3 before scaling, so it grows with the view's scale: twice the scale gives
    // 6.
    Integer TextSpace() const { return Scale(3); }
    TSize ExpandButtonSize() const;
    TSize HeaderSwitchSize() const;
    TSize SwitchSize() const;
    TSize MarksSize() const;
    Integer HeaderHeight() const { return FHeaderHeight; }
    TPYXFont* MaximalItemFont() const { return FMaximalItemFont; }
    // Goes with the digit-wise width, which keeps number columns steady. At 7 per digit, both 111
    // and 888 count as 21, though in a proportional font 111 would be drawn narrower.
    Integer MaximalItemFontDigitSize() const { return FMaximalItemFontDigitSize; }
    Integer NominalLineHeight() const { return FNominalLineHeight; }

    void DrawBackground(TCanvas* ACanvas, const TRect& R);
    void DrawCoverGlass(TCanvas* ACanvas, const TRect& R);
    void DrawOverlay(TCanvas* ACanvas, const TRect& R);
    void DrawDropLine(TCanvas* ACanvas, const TRect& R, TPYXPlaylistViewDropItemPosition APosition);
    void DrawFocusRect(TCanvas* ACanvas, const TRect& R);
    // Has no font argument. One of the Initialize methods below, or UseFont, has to be called
    // first to choose the font.
    void DrawText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText, TAlignment AAlign, bool AEllipsis);
    void HeaderDrawBackground(TCanvas* ACanvas, const TRect& R, bool AExpanded);
    void HeaderDrawSelection(TCanvas* ACanvas, const TRect& R, TPYXPlaylistViewItemStates AState);
    void HeaderDrawExpandButton(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AExpanded);
    void HeaderDrawSwitch(TCanvas* ACanvas, const TRect& R, bool ASelected, TORVOPlaylistSwitchState AState);
    // This method and the two Item ones for the main and secondary line share one signature,
    // because the hint controller refers to them through the member pointer type
    // TZoneInfoInitProc. A new parameter has to be added to all of them and to that type.
    void HeaderInitializeCanvas(TCanvas* ACanvas, TPYXPlaylistViewItemStates AState);
    void ItemDrawBackground(TCanvas* ACanvas, const TRect& R, bool AIsOdd, TPYXPlaylistViewItemStates AState);
    void ItemDrawMark(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AMarkIsAutoSet, Single AMark);
    void ItemDrawSwitch(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AChecked);
    void ItemInitializeCanvasForMainLine(TCanvas* ACanvas, TPYXPlaylistViewItemStates AState);
    void ItemInitializeCanvasForSecondaryLine(TCanvas* ACanvas, TPYXPlaylistViewItemStates AState);

    // The font the last Initialize step chose (drawing goes through it).
    TPYXFont* CurrentFont() const { return FCurrentFont; }
    // Texts are drawn in AFont at the skin's text scaling.
    void UseFont(TPYXFont* AFont);

private:
    // The cached header pictures depend on the skin and the size, so they have to go when either
    // changes, or headers would be drawn with the old look.
    void DropCaches();

    TKUBRatingStars* FMarks = nullptr;
    // Two layers, in step with the two values of AExpanded in HeaderDrawBackground.
    TPYXCacheLayer* FHeaderBackground[2] = {};
    Integer FHeaderHeight = 0;
    // Has no initialiser, unlike most fields here, and neither has FTextFont. The constructor has
    // to set both before anything is measured or drawn.
    TPYXFont* FMaximalItemFont;
    Integer FMaximalItemFontDigitSize = 0;
    Integer FNominalLineHeight = 0;
    TPYXFont* FCurrentFont = nullptr;
    TPYXFont* FTextFont; // the current font at the skin's text scaling
};

// --- Hints ---------------------------------------------------------------------

class TPYXPlaylistViewHintController : public TNUXHintController {
    DECLARE_CLASS(TPYXPlaylistViewHintController, TNUXHintController)
public:
    using TZoneInfoInitProc = void (TPYXPlaylistViewPainter::*)(TCanvas*, TPYXPlaylistViewItemStates);
    // Holds up to two texts of a row, each with its own rectangle and its own painter method,
    // because the two lines of an entry use different fonts. With the painter's own setup, a text
    // can be measured for the hint in the font it is drawn in.
    struct TZoneInfo {
        TPoint Origin{};
        UnicodeString Text1;
        TRect Text1Rect{};
        TZoneInfoInitProc Text1InitProc = nullptr;
        UnicodeString Text2;
        TZoneInfoInitProc Text2InitProc = nullptr;
        TRect Text2Rect{};
    };

    explicit TPYXPlaylistViewHintController(TPYXPlaylistView* AView) : FView(AView) {}
    void Update(TPYXPlaylistViewItem* AItem, const TPoint& P);
    // The zone of a row and whether the point over it needs a hint; the
    // hint's data when it does.
    bool CalculateHint(TPYXPlaylistViewItem* AItem, const TPoint& P, TNUXHintData& AData);

protected:
    TNUXHintWindow* CreateHintWindow() override;
    TCustomForm* GetOwnerForm() override;

private:
    void GetZone(TPYXPlaylistViewItem* AItem, TZoneInfo& AZone);

    TPYXPlaylistView* FView;
};

// --- Drag and drop ----------------------------------------------------------------

class TPYXPlaylistViewNavigator;

// Serves both ends of a drag: it starts one from a row of this view as the drop source, and it
// works out and carries out a drop onto the view.
class TPYXPlaylistViewDragDropHelper : public TNUXUnknownObject, public virtual INUXDropSourceOperation {
    DECLARE_CLASS(TPYXPlaylistViewDragDropHelper, TNUXUnknownObject)
public:
    explicit TPYXPlaylistViewDragDropHelper(TPYXPlaylistView* APlaylist) : FPlaylist(APlaylist) {}
    void BeforeDestruction() override;

    void BeginDrag(TPYXPlaylistViewItem* AViewItem);
    // The three values are those the fields start with, and they stand for no drop target.
    void ResetDropItemInfo() { SetDropInfo(-1, nullptr, dipNone); }
    // Index, object and side are set together here, so that the marked row and the place of
    // insertion do not drift apart.
    void SetDropInfo(Integer AIndex, TObject* AObject, TPYXPlaylistViewDropItemPosition APosition);
    bool CanDragSourceExecute() const;
    void DropSourceExecute();
    // Returns nothing. The result stays in the helper, where the index, the object and the side
    // are read through their getters.
    void CalculateDropToIndex(const TPoint& P);
    // The files of a drop onto the view go into its playlist at the drop
    // position; false when nothing was added.
    bool DropFiles(TNUXDropTarget* ATarget, TNUXStringList* AFiles, const TPoint& P);
    // The move of the dragged entries within the view's playlist.
    void InternalMove();

    void DropSourceBegin() override;
    // AAllowDrop is passed by reference, so the drop can still be refused at this point.
    void DropSourceDrop(bool& AAllowDrop) override;
    void DropSourceEnd(TNUXDropSourceActions AActions, TShiftState AShiftState) override;

    Integer AbsoluteDropToIndex() const { return FAbsoluteDropToIndex; }
    TObject* DropHitObject() const { return FDropHitObject; }
    TPYXPlaylistViewDropItemPosition DropItemPosition() const { return FDropItemPosition; }
    TPYXPlaylistView* Playlist() const { return FPlaylist; }
    TPYXPlaylistViewNavigator* Navigator() const;
    TORVOPlaylistStorage* Storage() const;
    TPYXPlaylistViewNavigatorDragState DragState() const { return FDragState; }
    void SetDragState(TPYXPlaylistViewNavigatorDragState AValue);
    TObject* DragObject() const { return FDragObject; }
    // The entries a running drag took with it, those still alive.
    const std::vector<TORVOPlaylistItem*>& DraggedItems() const { return FDraggedItems; }

private:
    void EntryCase(TORVOPlaylistItem* AEntry, TPYXPlaylistViewItem* ARow, const TPoint& P);

    Integer FAbsoluteDropToIndex = -1;
    TObject* FDragObject = nullptr;
    TORVOPlaylistGroup* FDragObjectGroup = nullptr;
    // The pressed state stands between the button press and the real drag, so a plain click need
    // not start one.
    TPYXPlaylistViewNavigatorDragState FDragState = mpndsNone;
    TObject* FDropHitObject = nullptr;
    TPYXPlaylistViewDropItemPosition FDropItemPosition = dipNone;
    TPYXPlaylistView* FPlaylist;
    // Raw pointers that the helper does not own. An entry deleted while the drag is running has to
    // be taken out of here, or the drop would use freed memory. The view is a friend of this class
    // and can reach the list directly.
    std::vector<TORVOPlaylistItem*> FDraggedItems;
    // Kept apart from Storage(), because SetStorage can give the view another playlist while the
    // drag is still running.
    TORVOPlaylistStorage* FDraggedFrom = nullptr;
    friend class TPYXPlaylistView;
};

// --- Navigator --------------------------------------------------------------------

class TPYXPlaylistViewNavigator : public TPYXPlaylistViewPersistent, public virtual IPYXDropTarget {
    DECLARE_CLASS(TPYXPlaylistViewNavigator, TPYXPlaylistViewPersistent)
public:
    explicit TPYXPlaylistViewNavigator(TPYXPlaylistView* AView);
    ~TPYXPlaylistViewNavigator() override;

    // One virtual method per button, so a derived navigator can change what a single button does
    // and leave MouseDown alone.
    virtual void ProcessDblClick(TShiftState AShift, Integer X, Integer Y);
    virtual void ProcessLeftButtonDown(TShiftState AShift, Integer X, Integer Y);
    virtual void ProcessMiddleButtonDown(TShiftState AShift, Integer X, Integer Y);
    virtual void ProcessRightButtonDown(TShiftState AShift, Integer X, Integer Y);
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    virtual void MouseLeave();
    virtual void MouseMove(TShiftState AShift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    virtual void MouseWheel(bool AForward, TShiftState AShift);
    // The key is passed by reference. By VCL convention a handler sets it to 0 to show that it has
    // used the key.
    virtual void KeyDown(Word& AKey, TShiftState AShift);
    // The key comes by value here, unlike in the view's own KeyUp, so a change made to it does not
    // reach the caller.
    virtual void KeyUp(Word AKey, TShiftState AShift);
    // Pans move the view port with the finger.
    void Gesture(const TGestureEventInfo& AEventInfo);

    TPYXPlaylistViewItem* FocusedItem();
    // Asks for the row to be made visible as well. Code that must leave the scroll position alone
    // calls DoSetFocusedItem with false.
    void SetFocusedItem(TPYXPlaylistViewItem* AItem) { DoSetFocusedItem(AItem, true); }
    Integer FocusedItemIndex();
    void DoSetFocusedItem(TPYXPlaylistViewItem* AItem, bool AMakeVisible);
    void SetFocus(TPYXPlaylistViewItem* AItem, TPYXPlaylistViewNavigatorSetFocusOptions AOptions);
    void Select(TNUXSelectionMode AMode);
    void SelectRange(TPYXPlaylistViewItem* AItem, TPYXPlaylistViewItem* AStart, bool ASelect, bool ADropPrevious);
    void FocusAndMark(TPYXPlaylistViewItem* AItem, Integer AMark);
    void FocusItemByIndex(Integer AIndex, bool AExtend);
    void ClickSelect(TPYXPlaylistViewItem* AItem, TShiftState AShift);
    void ViewPortScroll(Integer DX, Integer DY);
    void ViewPortSet(Integer X, Integer Y);
    // The row of the playlist's focused object; true when that changed the focused row.
    bool SyncFocusedItem();
    // Has to run while the rows still exist, and RestoreFocus after the new ones are built. It
    // keeps playlist data and not rows, because a row pointer means nothing after a rebuild while
    // the data can be looked up again with FindViewItem.
    void SaveFocus();
    void RestoreFocus();

    TPYXPlaylistViewDragDropHelper* DragDropHelper() const { return FDragDropHelper; }
    TPYXPlaylistViewHintController* HintController() const { return FHintController; }
    bool MouseAtTarget() const { return FMouseAtTarget; }
    TPYXPlaylistViewItem* MultiSelectionStartItem() const { return FMultiSelectionStartItem; }
    TORVOPlaylistQueue* Queue() const;
    TORVOPlaylistStorage* Storage() const;
    TPYXPlaylistViewItemList* ViewItems() const;

    // IPYXDropTarget.
    TPoint ContentToScreen(const TPoint& P) override;
    TPoint ScreenToContent(const TPoint& P) override;
    void DragDrop(TNUXDropTarget* ASource, const TPoint& P) override;
    // Sets nothing but the flag that MouseAtTarget returns. The drop position is not worked out at
    // this point, since no point is passed in.
    void DragEnter(TNUXDropTarget* ASource) override { FMouseAtTarget = true; }
    void DragLeave(TNUXDropTarget* ASource) override;
    void DragOver(TNUXDropTarget* ASource, TShiftState AShift, bool& AAccept, TNUXDropAction& AAction,
                  const TPoint& P) override;

private:
    void ExpandButtonClick(TORVOPlaylistGroup* AGroup, TShiftState AShift);
    // The X position is enough, because the marks of a rating stand side by side within the row.
    void RatingClick(TPYXPlaylistViewItem* ARow, Integer X);
    // For row pointers remembered between two events, such as the one from a mouse press: the rows
    // may have been rebuilt in the meantime.
    bool IsRow(TPYXPlaylistViewItem* AItem) const;
    // Declared here without a body, so it can be used just where its definition is visible to the
    // compiler.
    template <class F>
    void Bracket(F&& ABody);

    TPYXPlaylistViewDragDropHelper* FDragDropHelper;
    TPYXPlaylistViewItem* FFocusedItem = nullptr;
    // Puts the focus change off from the press to the release. A press on a selected row may begin
    // a drag of the whole selection, which an early change would undo.
    bool FFocusOnMouseUp = false;
    TPYXPlaylistViewHintController* FHintController;
    bool FMouseAtTarget = false;
    // A borrowed row pointer, as are the focused row and the start row. All three have to be
    // cleared or set again when the rows go.
    TPYXPlaylistViewItem* FMouseDownHitObject = nullptr;
    // The fixed end of a range selection. It is kept apart from the focused row, which moves with
    // each step while the range grows or shrinks.
    TPYXPlaylistViewItem* FMultiSelectionStartItem = nullptr;
    // The reference point for a pan, so that the view port can be moved by the distance the finger
    // has travelled.
    TPoint FTapLocation{};
    // Meant for finding the matching row again and not for access to the object, as the entry may
    // have been deleted since it was saved.
    TObject* FSavedFocus = nullptr;
    TObject* FSavedAnchor = nullptr;
    friend class TPYXPlaylistView;
    friend class TPYXPlaylistViewItem;
};

// --- The view ---------------------------------------------------------------------

class TPYXPlaylistView;
using TPYXPlaylistViewDropToPositionEvent =
    TEvent<void(TNUXDropTarget* Sender, const TPoint& P, TPYXPlaylistViewDropToPosition& APosition, bool& AAllow)>;
using TPYXPlaylistViewShowInfoEvent = TEvent<void(TObject* Sender, TORVOPlaylistItem* AItem)>;

// Listens to several sources at once: the content, update lock and removal of a storage, the
// playlist settings and the controller. AttachStorage and DetachStorage have to stay paired when
// the shown playlist changes, or the old one could go on calling this view.
class TPYXPlaylistView : public TPYXControl,
                         public virtual IORVOPlaylistStorageData,
                         public virtual IORVOPlaylistStorageUpdateLockListener,
                         public virtual IORVOPlaylistStorageChangeListener,
                         public virtual IORVOPlaylistStorageRemoveListener,
                         public virtual IORVOPlaylistSettingsListener,
                         public virtual IORVOPlaylistControllerListener,
                         public virtual IPYXHandlersSpecialActionOnRMC,
                         public virtual IPYXHandlersFocus,
                         public virtual IPYXDropTarget {
    DECLARE_CLASS(TPYXPlaylistView, TPYXControl)
public:
    explicit TPYXPlaylistView(TComponent* AOwner);
    ~TPYXPlaylistView() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // INUXDropSourceOperation is the drag helper's.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    // A full refresh builds the rows anew and so ends the life of the row pointers callers may
    // hold. It costs more than a plain one, which is why such rebuilds are counted.
    void Refresh(bool AFullRefresh);
    void MakeVisible(TPYXPlaylistViewItem* AItem, bool AFearBorders);
    void MakeTop(TPYXPlaylistViewItem* AItem);
    // P in client coordinates.
    using TPYXControl::HitTest;
    // Rows are placed in content coordinates, so the point has to be converted before the row list
    // can be asked. The using line above keeps the base class overloads visible, which this
    // declaration would otherwise hide.
    Integer HitTest(const TPoint& P, TPYXPlaylistViewItem*& AItem);
    void SelectAll();
    void SelectNone();
    void SetStorage(TORVOPlaylistStorage* AStorage);
    // The maximum comes before the minimum in this parameter list. All four are plain integers, so
    // the compiler does not notice swapped arguments.
    void GetScrollInfo(Integer& AMax, Integer& AMin, Integer& APage, Integer& APosition);
    void SetViewPort(const TPoint& P);
    // Mouse events arrive in client coordinates, while Place and Bounds of a row are in content
    // coordinates. A point or rectangle has to pass through here before the two are compared.
    TPoint ClientToContent(const TPoint& P) const;
    TRect ClientToContent(const TRect& R) const;
    Integer GetRowHeight(bool AGroupHeader) const;
    TORVOPlaylistQueue* Queue() const;
    void DoItemDblClick();
    void DoShowInfo(TORVOPlaylistItem* AItem);
    // The control holds the keyboard focus of its scene.
    bool IsFocused() const;
    void TakeFocus();

    const TORVOPlaylistStorageContentInfoEx& ContentInfo() const { return FContentInfo; }
    TORVOPlaylistStorageContentInfo ContentInfoForDisplaying() const;
    bool ContentLocked() const { return FContentLocked; }
    TRect DisplayArea() const;
    TORVOPlaylistGroup* FocusedGroup();
    UnicodeString SearchString() { return FSearchStringMask->Value(); }
    void SetSearchString(const UnicodeString& AValue);
    TNUXSearchString* SearchStringMask() const { return FSearchStringMask; }
    TORVOPlaylistSettings* Settings() const;
    TORVOPlaylistViewerSettings* ViewSettings() const { return FViewSettings; }
    TPYXPlaylistViewContentViewInfo* ContentViewInfo() const { return FContentViewInfo; }
    TPYXPlaylistViewNavigator* Navigator() const { return FNavigator; }
    TPYXPlaylistViewPainter* Painter() const { return FPainter; }
    TPYXPlaylistViewItemList* ViewItems() const { return FViewItems; }
    const TPoint& ViewPort() const { return FViewPort; }
    // Null while no playlist is shown, so callers have to check it.
    TORVOPlaylistStorage* Storage() const { return FStorage; }
    TPYXPlaylistViewItemGroupViewInfo* GroupViewInfo() const { return FGroupViewInfo; }
    TPYXPlaylistViewItemViewInfo* ItemViewInfo() const { return FItemViewInfo; }
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool AValue);
    TPYXPlaylistViewResources* Resources() const { return FResources; }
    void SetResources(TPYXPlaylistViewResources* AValue) { FResources->Assign(AValue); }
    // Row numbers match the search string when it is a number other than -1.
    bool MatchesSearch(TORVOPlaylistItem* AItem, bool AMatchNumbers);
    // How many full refreshes rebuilt the rows (for the refresh discipline).
    Integer RebuildCount() const { return FRebuildCount; }

    // The handler answers through APosition and AAllow, both passed by reference. A derived view
    // can override DoGetDropToIndex and decide without an event.
    TPYXPlaylistViewDropToPositionEvent OnGetDropToIndex;
    TNotifyEvent OnItemDblClick;
    TPYXPlaylistViewShowInfoEvent OnShowInfo;
    TNotifyEvent OnUpdateStatistics;

    // Interfaces.
    bool GetSelection(TORVOPlaylistItems*& AList) override;
    void StorageUpdateLockChanged(TORVOPlaylistStorage* AStorage) override;
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges, NativeInt AData) override;
    // A playlist that goes is shown no longer.
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override;
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;
    void ControllerChanged(TORVOPlaylistControllerChanges AChanges) override;
    void FocusChanged() override;
    // Content here means the client area: the call goes to ClientToScreen and the scroll position
    // plays no part. A point from ScreenToContent therefore still needs ClientToContent before it
    // is compared with row places.
    TPoint ContentToScreen(const TPoint& P) override { return ClientToScreen(P); }
    TPoint ScreenToContent(const TPoint& P) override { return ScreenToClient(P); }
    // The four drop calls go on to the navigator unchanged and without a null check, so the
    // navigator has to exist for as long as drops can arrive.
    void DragDrop(TNUXDropTarget* ASource, const TPoint& P) override { FNavigator->DragDrop(ASource, P); }
    void DragEnter(TNUXDropTarget* ASource) override { FNavigator->DragEnter(ASource); }
    void DragLeave(TNUXDropTarget* ASource) override { FNavigator->DragLeave(ASource); }
    void DragOver(TNUXDropTarget* ASource, TShiftState AShift, bool& AAccept, TNUXDropAction& AAction,
                  const TPoint& P) override
    {
        FNavigator->DragOver(ASource, AShift, AAccept, AAction, P);
    }

    // Control reactions.
    void BoundsChanged() override;
    using TPYXControl::ResourceChanged;
    void ResourceChanged(TObject* AResource) override;
    void DrawBackground(TCanvas* ACanvas) override;
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void KeyUp(Word& AKey, TShiftState AShift) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    // The shift state comes first and the direction second, the reverse of the navigator's
    // MouseWheel. Take care with the order when passing the call on.
    void MouseWheel(TShiftState AShift, bool AUp) override;
    bool MouseWheelSupported() override { return true; }
    // The same three buttons for which the navigator has its own Process methods.
    TMouseButtons MouseGetSupportedButtons() override { return {mbLeft, mbRight, mbMiddle}; }
    bool HasContextMenu(TMouseButton AButton) override { return AButton == mbRight; }
    void Dispatch(TMessage& AMessage) override;
    // Panning with one finger up and down.
    void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override;
    void Gesture(const TGestureEventInfo& AEventInfo) override;

    // Paints the content into a canvas in client coordinates.
    void DrawContentTo(TCanvas* ACanvas);

protected:
    // The four Create methods let a derived view supply its own parts. In C++ a virtual call from
    // the constructor of this class would not reach such an override, so they have to be called
    // later. The navigator and the content view info have no such method.
    virtual TPYXPlaylistViewItemGroupViewInfo* CreateGroupViewInfo();
    virtual TPYXPlaylistViewItemViewInfo* CreateItemViewInfo();
    virtual TPYXPlaylistViewPainter* CreatePainter();
    virtual TPYXPlaylistViewResources* CreateResources();
    virtual void DoViewPortChanged();
    virtual void DoUpdateStatistics();
    // Can be extended by a derived view, whereas DetachStorage is private and not virtual. What an
    // override adds here must not count on a matching override on the way out.
    virtual void AttachStorage();
    virtual void DoGetDropToIndex(TNUXDropTarget* Sender, const TPoint& P, TPYXPlaylistViewDropToPosition& APosition,
                                  bool& AAllow);

    // Sizes have to be known before places, because each row starts where the one above ends. With
    // a header of 24, entries of 18 and no gaps, the rows would start at 0, 24, 42 and 60.
    void Calculate(TPYXPlaylistViewCalculationStages AStages);
    // The rows go; the navigator keeps the data of its focus and anchor.
    void ClearViewItems();
    // Row pointers taken before this call must not be used after it. That includes the first and
    // last visible rows and the navigator's remembered ones.
    void RebuildViewItems();
    void UpdateStatistics();
    void RestoreViewPort();
    void SaveViewPort();

    // Tells reactions such as BoundsChanged whether the view is fully built. The part pointers
    // below start as null, and a call that comes during construction may find them that way.
    bool FCreated = false;

private:
    friend class TPYXPlaylistViewDragDropHelper;
    void ViewSettingsChanged(TObject*);
    void DetachStorage();
    void FollowPlayingItem();

    TORVOPlaylistStorageContentInfoEx FContentInfo;
    // The view's own note of the storage's update lock, whose changes arrive through
    // StorageUpdateLockChanged.
    bool FContentLocked = false;
    TPYXPlaylistViewContentViewInfo* FContentViewInfo = nullptr;
    TPYXPlaylistViewNavigator* FNavigator = nullptr;
    TPYXPlaylistViewPainter* FPainter = nullptr;
    bool FParentBackground = false;
    TPYXPlaylistViewResources* FResources = nullptr;
    TNUXSearchString* FSearchStringMask = nullptr;
    // The view does not own the playlist. StorageRemoved is the signal to let go of this pointer
    // before it dangles.
    TORVOPlaylistStorage* FStorage = nullptr;
    TPYXPlaylistViewItemList* FViewItems = nullptr;
    TPoint FViewPort{};
    TORVOPlaylistViewerSettings* FViewSettings = nullptr;
    TPYXPlaylistViewItemGroupViewInfo* FGroupViewInfo = nullptr;
    TPYXPlaylistViewItemViewInfo* FItemViewInfo = nullptr;
    // The counterpart of FCreated for the end of the view's life, when a late notification could
    // meet parts that are already gone.
    bool FDestroying = false;
    // Guards against re-entry: a reaction to a view port change can itself move the view port,
    // which would start the same work again.
    bool FInViewPortChange = false;
    Integer FRebuildCount = 0;
};
