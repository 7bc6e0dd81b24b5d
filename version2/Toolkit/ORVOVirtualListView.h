/*
 * Declares a list control split into cooperating objects: the control holds the items, groups,
 * columns and option objects, and a view info object does layout, hit testing, painting and mouse
 * handling. Most helpers reach the control through a plain back pointer, while the control holds
 * them in unique_ptr members, directly or inside the view info. Layout leaves its results in the
 * columns and items themselves, and a layout number on each item tells whether its rectangle is
 * current. Scrolling, sorting and locking rest on cached state (visible range, resort flag, lock
 * count), so changes have to go through the methods that keep it up to date.
 */
#pragma once
// The multi-column list control of ORVO2SE. The control owns light items
// (cell texts, flags, a pointer for the owner); group names, row heights,
// colours, cell styles, drawing and editors are asked of the owner through
// events. Only the rows from the top index to the bottom of the view are laid
// out and painted; the rest of the list costs one pass for the group flags.
//
// Column state stream: per column in collection order 4 bytes: display
// position (0xFF: keep), Visible (0 or 1), Width (u16 little-endian).
//
// The platform has no window scroll bars: the control keeps the ranges,
// pages and positions of both (ScrollInfo) and follows the scroll messages.
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

// 32-bit bitmaps for the turned header text and the column ghost.
std::unique_ptr<TBitmap> NewBitmap32(Integer AWidth, Integer AHeight);
// The result is a reference, so a pixel can be written in place as well as read; it must not be
// kept longer than the bitmap.
std::uint32_t& PixelAt(TBitmap* ABitmap, Integer X, Integer Y);

// An in-place editor as the list view sees it.
struct IMyInplaceControl : virtual IUnknown {
    // IUnknown is a virtual base, so a class that also reaches it virtually through another
    // interface still holds a single IUnknown subobject.
    DECLARE_INTERFACE(IMyInplaceControl, IUnknown, "{494D7949-6E70-6C61-6365-436F6E74726F}")
    virtual UnicodeString GetText() = 0;
    virtual void SetFocus() = 0;
    virtual void SetText(const UnicodeString& AText) = 0;
};

class TDrelvoEdit;
class TORVOVirtualCustomListView;

// Handed around by value: the edit options keep one copy and the default editor another, so
// changing one does not reach the other. Row and column are -1 until a cell is filled in. The two
// events are the editor's way back to the list view, so an editor needs no knowledge of the edit
// options class.
struct TMyInplaceParams {
    TRect Bounds; // client coordinates of the list view
    Integer ColumnIndex = -1;
    TNotifyEvent OnApply;
    TKeyEvent OnEditorKeyDown;
    TORVOVirtualCustomListView* ParentView = nullptr;
    Integer RowIndex = -1;
};

// The registered message that frees the in-place editor once its own
// handlers have returned.
UINT WM_LISTVIEW_CLOSEEDITOR();

enum TORVOVirtualListViewSelectionFocus : Byte { lvsNone, lvsfRow, lvsfCell };
// Which grid lines a view has. HorzLines and VertLines of the view style turn the value into two
// answers: vlcBoth gives yes to both, vlcVert only to the vertical ones, vlcNone to neither.
enum TORVOVirtualListCells : Byte { vlcBoth, vlcVert, vlcHoriz, vlcNone };
// Decides which kind of key the sort helper makes for a column. As strings "10" sorts before "9";
// as integers 9 comes first.
enum TORVOVirtualListSortType : Byte { vlstString, vlstInteger };

// Hit kinds of HitTest.
enum : Integer {
    // These are consecutive kinds and not bits, so compare them with == and never combine them:
    // lvhtRow | lvhtCheckBox would be 3, which is lvhtGroup.
    lvhtNone = 0,
    lvhtRow = 1,
    lvhtCheckBox = 2,
    lvhtGroup = 3,
    lvhtHeader = 4,
    lvhtHeaderEdge = 5,
    lvhtCheckAll = 6,
};

// Item state flags.
enum : Integer {
    // Single bits, unlike the hit kinds, since one item can have several at once: selected and
    // checked together make State 3.
    lvisSelected = 1,
    lvisChecked = 2,
    lvisGroupStart = 8,
};

// Only the starting value of a group's HeaderHeight; the field is public and can differ from group
// to group afterwards.
inline constexpr Integer ListViewGroupHeaderHeight = 20;
inline constexpr Integer ListViewMinColumnWidth = 22;
inline constexpr Integer ListViewResizeEdge = 5;
inline constexpr Integer ListViewCheckSize = 13;
inline constexpr Integer ListViewHorzUnit = 5;

class TORVOVirtualListViewGroupInfo : public TObject {
    DECLARE_CLASS(TORVOVirtualListViewGroupInfo, TObject)
public:
    UnicodeString Name;
    Integer HeaderHeight = ListViewGroupHeaderHeight;
    // A stored count that SetGroup of the items moves from group to group. Code that writes it
    // directly has to keep it in step with the items that point here.
    Integer ItemCount = 0;
};

class TORVOVirtualLVCustomItem : public TObject {
    DECLARE_CLASS(TORVOVirtualLVCustomItem, TObject)
public:
    // Inside a destructor a virtual call reaches this class's own ClearTexts and not an override,
    // because the derived part of the object is already gone. A derived class that needs its own
    // clearing must do it in its own destructor.
    ~TORVOVirtualLVCustomItem() override { ClearTexts(); }
    // Empty out of range.
    const UnicodeString& GetText(Integer AIndex) const;
    // Ignored out of range.
    void SetText(Integer AIndex, const UnicodeString& AText);
    // The new cell's index; a full array grows by max(16, capacity / 4).
    Integer AddText(const UnicodeString& AText);
    // The number of cells in use. It can be smaller than FTexts.size(), so loops over the cells
    // must stop here.
    Integer TextCount() const { return FCount; }
    virtual void ClearTexts();

private:
    // Slots from FCount upwards are spare. Starting empty, the growth rule of AddText gives sizes
    // 16, 32, 48, 64, 80 and then 100, because 80 / 4 = 20 is the first step larger than 16.
    std::vector<UnicodeString> FTexts; // size() is the capacity
    Integer FCount = 0;
};

class TORVOVirtualLVItem : public TORVOVirtualLVCustomItem {
    DECLARE_CLASS(TORVOVirtualLVItem, TORVOVirtualLVCustomItem)
public:
    explicit TORVOVirtualLVItem(TORVOVirtualCustomListView* AOwner) : FOwner(AOwner) {}
    ~TORVOVirtualLVItem() override;

    TORVOVirtualCustomListView* Owner() const { return FOwner; }
    bool Selected() const { return (State & lvisSelected) != 0; }
    // Changes the flag and nothing else: unlike SetChecked it reports nothing, so the caller has
    // to see to the repaint and the selection event.
    void SetSelected(bool AValue) { SetFlag(lvisSelected, AValue); }
    bool Checked() const { return (State & lvisChecked) != 0; }
    // A change tells the list view (OnCheck, the all-checked state, repaint).
    void SetChecked(bool AValue);
    TORVOVirtualListViewGroupInfo* Group() const { return FGroup; }
    // Moves the member count to the new group and reports ItemsChanged.
    void SetGroup(TORVOVirtualListViewGroupInfo* AValue);

    // An untyped pointer carries no destructor, so whatever it points to must be released by the
    // code that set it. OnDelete passes the item and gives that code a place to do so.
    void* Data = nullptr;
    Integer ImageIndex = 0;
    // Covers the group band too when the row has one; ContentRect and GroupBandRect split it. An
    // item the last layout did not place still holds an older rectangle, so check LaidOutIn before
    // trusting the numbers.
    TRect Rect; // set by the layout
    // Comparing numbers saves a pass that would clear the rectangles of rows scrolled out of view:
    // an item stamped 7 stops counting as laid out as soon as the view's own number is 8. The
    // starting 0 never matches, since LaidOut also demands a number other than 0.
    uint64_t LaidOutIn = 0; // the layout that placed it last
    Integer State = 0;
    // Leaves the other bits alone: with State 3, clearing lvisSelected gives 3 & ~1 = 2, so the
    // item stays checked. It reports nothing, whichever flag is changed.
    void SetFlag(Integer AFlag, bool AValue) { State = AValue ? State | AFlag : State & ~AFlag; }

private:
    TORVOVirtualCustomListView* FOwner;
    TORVOVirtualListViewGroupInfo* FGroup = nullptr;
};

using TORVOVirtualLVItemClass = TORVOVirtualLVItem* (*)(TORVOVirtualCustomListView* AOwner);

class TORVOVirtualListViewColumns;

class TORVOVirtualListViewColumn : public TCollectionItem {
    DECLARE_CLASS(TORVOVirtualListViewColumn, TCollectionItem)
public:
    explicit TORVOVirtualListViewColumn(TCollection* ACollection);
    void Assign(TPersistent* ASource) override;

    bool CanResize() const { return FCanResize; }
    // Stores the value without a report, unlike the setters for caption or width, because the
    // permission to resize changes nothing in the present layout.
    void SetCanResize(bool AValue) { FCanResize = AValue; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    bool RotateText() const { return FRotateText; }
    void SetRotateText(bool AValue);
    TORVOVirtualListSortType SortType() const { return FSortType; }
    // Does not sort again; the rows keep their order until the next sort reads the new type.
    void SetSortType(TORVOVirtualListSortType AValue) { FSortType = AValue; }
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    Integer Width() const { return FWidth; }
    // Reports a structural change and so leads to a new layout. Code that runs inside a layout has
    // to use SetWidthQuiet, because a report from there would ask for yet another layout.
    void SetWidth(Integer AValue);
    // The width the layout gives (AutoWidth), without a change report.
    void SetWidthQuiet(Integer AValue) { FWidth = AValue; }
    // The display position; SetPosition moves the columns in between
    // (capped at the last position).
    Integer Position() const { return FPosition; }
    // With A, B, C, D at positions 0 to 3, moving A to 2 shifts B to 0 and C to 1 and leaves D at
    // 3. Asking for 9 would put A at 3. The positions thereby stay a full order without gaps or
    // doubles.
    void SetPosition(Integer AValue);
    // Sets the position alone (stored state that forms a whole order).
    void SetPositionDirect(Integer AValue) { FPosition = AValue; }
    // Widest text plus the cell margins; nothing without CanResize.
    void AutoSize();

    // This rectangle and FixedBand are plain public data: writing them reports nothing and starts
    // no layout.
    TRect HeaderRect;
    bool FixedBand = false;

private:
    TORVOVirtualListViewColumns* Columns() const;
    // A new value reports a change: structural ones (width, turning) relayout.
    template <class T>
    void Change(T& AField, const T& AValue, bool AStructural);
    bool FCanResize = true;
    UnicodeString FCaption;
    Integer FImageIndex = -1;
    bool FRotateText = false;
    TORVOVirtualListSortType FSortType = vlstString;
    TAlignment FTextAlign = taLeftJustify;
    bool FVisible = true;
    Integer FWidth = 100;
    // Independent of the collection index. Moving a column on screen changes this value and leaves
    // the collection order, which the stored state follows, as it was.
    Integer FPosition = 0;
};

class TORVOVirtualListViewColumns : public TCollection {
    DECLARE_CLASS(TORVOVirtualListViewColumns, TCollection)
public:
    explicit TORVOVirtualListViewColumns(TORVOVirtualCustomListView* AOwner);
    // This and Items hide the untyped versions of TCollection. The casts are unchecked and hold
    // only as long as the collection creates nothing but TORVOVirtualListViewColumn objects.
    TORVOVirtualListViewColumn* Add() { return static_cast<TORVOVirtualListViewColumn*>(TCollection::Add()); }
    TORVOVirtualListViewColumn* Items(Integer AIndex) const
    {
        return static_cast<TORVOVirtualListViewColumn*>(TCollection::Items(AIndex));
    }
    TORVOVirtualCustomListView* ListView() const { return FOwner; }
    // The visible and hidden columns in display order.
    std::vector<TORVOVirtualListViewColumn*> DisplayOrder() const;
    // The column at a display position (the first of that position), or nil.
    TORVOVirtualListViewColumn* AtPosition(Integer APosition) const;

    // As with any TCollection, each call needs its EndUpdate, also when an exception leaves the
    // block; otherwise the change reports stay held back.
    void BeginUpdate() override;
    void EndUpdate() override;
    // Four bytes per column: position 2, visible, width 300 (0x012C) is stored as 02 01 2C 01. Two
    // bytes limit a width to 65535, and position 255 cannot be stored as such because 0xFF already
    // means keep.
    void SaveToIni(TORVOIniFileW* AIni, std::u16string_view ASection, std::u16string_view AKey);
    // Stored positions apply only when all of them together give every
    // column its own slot; a damaged value keeps the current order.
    void LoadFromIni(TORVOIniFileW* AIni, std::u16string_view ASection, std::u16string_view AKey);
    // Public way to the protected Update. A column is neither derived from this class nor a
    // friend, so it could not report its changes to the collection otherwise.
    void StructureChanged(TCollectionItem* AItem) { Update(AItem); }

protected:
    TPersistent* GetOwner() const override;
    // By the TCollection convention AItem is nil when the collection as a whole changed, so test
    // it before use.
    void Update(TCollectionItem* AItem) override;

private:
    TORVOVirtualCustomListView* FOwner;
};

// Base of the options, painters and helpers that need the control. The back pointer is not owned
// and is set once in the constructor, so such an object must not outlive its list view.
class TORVOVirtualListViewCustomChild : public TPersistent {
    DECLARE_CLASS(TORVOVirtualListViewCustomChild, TPersistent)
public:
    explicit TORVOVirtualListViewCustomChild(TORVOVirtualCustomListView* AOwner) : FOwner(AOwner) {}
    TORVOVirtualCustomListView* ListView() const { return FOwner; }

protected:
    TORVOVirtualCustomListView* FOwner;
};

class TORVOVirtualListViewColumnsOptions : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewColumnsOptions, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    void Assign(TPersistent* ASource) override;

    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool AValue) { SetLayoutFlag(FAutoWidth, AValue); }
    bool ColumnCustomize = false;
    Integer ColumnHeight() const { return FColumnHeight; }
    // Clamped to 5..100.
    void SetColumnHeight(Integer AValue);
    bool ColumnPositionCustomize = false;
    bool FixedBandMode() const { return FFixedBandMode; }
    void SetFixedBandMode(bool AValue) { SetLayoutFlag(FFixedBandMode, AValue); }
    bool HideColumn() const { return FHideColumn; }
    void SetHideColumn(bool AValue) { SetLayoutFlag(FHideColumn, AValue); }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    bool ShowCheckBoxAtColumn() const { return FShowCheckBoxAtColumn; }
    void SetShowCheckBoxAtColumn(bool AValue) { SetLayoutFlag(FShowCheckBoxAtColumn, AValue); }
    bool ToolBarStyle() const { return FToolBarStyle; }
    void SetToolBarStyle(bool AValue);

private:
    // Takes the field by reference so that the flags which affect geometry share one setter. A new
    // flag of that kind belongs here too; public fields such as ColumnCustomize start no layout
    // when written.
    void SetLayoutFlag(bool& AFlag, bool AValue);
    void UpdateHeaderHeight();
    bool FAutoWidth = false;
    Integer FColumnHeight = 20;
    bool FFixedBandMode = false;
    bool FHideColumn = false;
    TCustomImageList* FImages = nullptr;
    bool FShowCheckBoxAtColumn = false;
    bool FToolBarStyle = false;
};

class TORVOVirtualListViewSelectionOptions : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewSelectionOptions, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    void Assign(TPersistent* ASource) override;
    TORVOVirtualListViewSelectionFocus Focus() const { return FFocus; }
    void SetFocus(TORVOVirtualListViewSelectionFocus AValue);
    bool MultiSelect = false;

private:
    TORVOVirtualListViewSelectionFocus FFocus = lvsNone;
};

class TORVOVirtualListViewGroupOptions : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewGroupOptions, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    void Assign(TPersistent* ASource) override;
    // TColor keeps blue in the high byte and red in the low one, the reverse of web notation:
    // 0xF0FBFF is red 255, green 251, blue 240, a pale cream.
    TColor HeaderBkColor = TColor(0xF0FBFF);
    TFontStyles HeaderFontStyle{fsBold};
    TAlignment HeaderTextAlignment = taLeftJustify;
};

// Has no pointer to the list view, and its colours are plain fields, so setting one reports
// nothing and shows at the next repaint.
class TORVOVirtualListViewColorMap : public TPersistent {
    DECLARE_CLASS(TORVOVirtualListViewColorMap, TPersistent)
public:
    void Assign(TPersistent* ASource) override;
    TColor BorderColor = TColor(0x808080);
    TColor CellColor = TColor(0xDFDFDF);
    TColor EvenColor = TColor(0xFFFFFF);
    TColor FixedBandColor = TColor(0xC0C0C0);
    // In TColor byte order this is red 196, green 217, blue 255, a light blue; SelColor below is
    // red 255, green 213, blue 159, a light orange.
    TColor HotTrackSelectionColor = TColor(0xFFD9C4);
    // The same white as EvenColor, so alternating rows look alike until one of the two is changed.
    TColor OddColor = TColor(0xFFFFFF);
    TColor SelColor = TColor(0x9FD5FF);
};

class TORVOVirtualListViewViewStyle : public TORVOVirtualListViewColorMap {
    DECLARE_CLASS(TORVOVirtualListViewViewStyle, TORVOVirtualListViewColorMap)
public:
    void Assign(TPersistent* ASource) override;
    TORVOVirtualListCells Cells = vlcBoth;
    bool DragAllow = false;
    bool DragDropSorting = false;
    bool HotTrackSelection = false;
    bool ShowBorders = true;
    bool HorzLines() const { return Cells == vlcBoth || Cells == vlcHoriz; }
    bool VertLines() const { return Cells == vlcBoth || Cells == vlcVert; }
};

// Results of the column layout, kept between layouts. GetColumnsWidth returns TotalWidth as it
// stands, so after a change to the columns the value is out of date until they are calculated
// again.
class TORVOVirtualListViewColumnsViewInfo : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewColumnsViewInfo, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    TRect HeaderRect;
    TRect CheckAllRect;
    Integer TotalWidth = 0;
    // The visible column whose header cell holds X, or nil.
    TORVOVirtualListViewColumn* ColumnAt(Integer X) const;
};

class TORVOVirtualListViewColumnsPainter : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewColumnsPainter, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    virtual TColor GetTextColor();
    virtual bool GetSortIndicator(TORVOVirtualListViewColumn* AColumn, bool& AAscending, TMyButtonState& AState);
    virtual void DrawHeaderCell(TCanvas* ACanvas, const TRect& R, TORVOVirtualListViewColumn* AColumn);
    virtual void DrawHeaderCellContent(TCanvas* ACanvas, const TRect& R, Integer AIndex, Integer APosition,
                                       TORVOVirtualListViewColumn* AColumn);
    // R is a changeable reference here and constant in the other header methods, so this step can
    // take the image's space out of the rectangle and leave the rest for the text.
    virtual void DrawHeaderImage(TCanvas* ACanvas, TRect& R, TORVOVirtualListViewColumn* AColumn);
    virtual void DrawHeader(TCanvas* ACanvas, TORVOVirtualListViewColumnsViewInfo* AHeaderViewInfo);
    virtual void DrawHeaderText(TCanvas* ACanvas, const TRect& R, TORVOVirtualListViewColumn* AColumn);
};

class TORVOVirtualPainter : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualPainter, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    virtual void DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AChecked);
    virtual void DrawCellText(TCanvas* ACanvas, Integer ARow, TORVOVirtualLVItem* AItem,
                              TORVOVirtualListViewColumn* AColumn, const TRect& R);
    virtual void DrawVertLines(TCanvas* ACanvas);
    virtual void DrawRow(TCanvas* ACanvas, const TRect& R, Integer ARow);
    virtual void DrawRowBackground(TCanvas* ACanvas, const TRect& R, Integer ARow);
    virtual void DrawGroupHeader(TCanvas* ACanvas, const TRect& R, TORVOVirtualListViewGroupInfo* AGroup);
    virtual void DrawRowLines(TCanvas* ACanvas, const TRect& R, Integer ARow);
    virtual void DrawScrollCorner(HDC DC, const TRect& R);
};

class TORVOVirtualListViewHintControl : public TMyHintWindow {
    DECLARE_CLASS(TORVOVirtualListViewHintControl, TMyHintWindow)
public:
    using TMyHintWindow::TMyHintWindow;

protected:
    void Dispatch(TMessage& Message) override;
};

class TORVOVirtualListViewHint : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewHint, TORVOVirtualListViewCustomChild)
public:
    explicit TORVOVirtualListViewHint(TORVOVirtualCustomListView* AOwner);
    ~TORVOVirtualListViewHint() override;
    // A text that does not fit: shown at the next Show.
    void SetText(const UnicodeString& AText);
    // The cell under the pointer; a new one hides the hint and shows anew.
    void SetHoveredCell(Integer ARow, Integer AColumn);
    void Show();
    void Hide();
    bool Showing() const { return FWindow != nullptr; }
    const UnicodeString& Text() const { return FText; }
    TORVOVirtualListViewHintControl* Window() const { return FWindow; }

private:
    void TimerTick(TObject* Sender);
    // Doubles as the state: Showing is true exactly while this is set, so whatever frees the
    // window must also reset the pointer.
    TORVOVirtualListViewHintControl* FWindow = nullptr;
    UnicodeString FText;
    TTimer* FTimer;
    TPoint FCursorPos;
    // A pair of -1 matches no real cell, so the first cell under the pointer counts as a new one.
    Integer FRow = -1, FColumn = -1;
    bool FShowPending = false;
};

class TORVOVirtualListViewColumnsDragHelper : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewColumnsDragHelper, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    // AKind 1 resize, 2 move.
    void Start(Integer AKind, const TPoint& APoint, TORVOVirtualListViewColumn* AColumn);
    void MouseMove(Integer X, Integer Y);
    void EndDrag();
    bool Active() const { return FActive; }
    Integer Kind() const { return FKind; }
    TORVOVirtualListViewColumn* Column() const { return FColumn; }
    Integer Target() const { return FTarget; }
    // The column-move overlay: insertion line, arrow and ghost.
    void DrawOverlay(TCanvas* ACanvas);

private:
    void CheckThreshold(const TPoint& APoint);
    void CaptureGhost();
    // Pending and active are separate states, so that a press on the header need not be a drag
    // yet: CheckThreshold exists to judge the pointer's way from the starting point. Active
    // reports the second state alone.
    bool FPending = false;
    bool FActive = false;
    Integer FKind = 0;
    TPoint FStart;
    // Points to a column of the collection and is not owned, so a column must not be freed while a
    // drag still refers to it; end the drag first.
    TORVOVirtualListViewColumn* FColumn = nullptr;
    TPoint FGrabOffset;
    TPoint FPointer;
    // -1 while there is no drop target, so test it before using it as a position.
    Integer FTarget = -1;
    std::unique_ptr<TBitmap> FGhost;
};

class TORVOVirtualListViewNavigateBehavior : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewNavigateBehavior, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    void MoveTo(Integer AIndex);
    void Go(Integer AIndex);
    void SelectRange(Integer A, Integer B, bool ASelect, bool AExclusive);
    void MouseDown(Integer ARow, Integer X, TMouseButton AButton);
    void MouseUp(Integer ARow, TMouseButton AButton);
    void KeyDown(Word AKey, TShiftState AShift);
    void KeyUp(Word AKey);

    // These three fields live between calls, because a press, its release and later key strokes
    // arrive as separate messages. Anchor is -1 while there is no row from which a range could be
    // extended.
    Integer Anchor = -1;
    bool PressedWasSelected = false;
    bool RowDragStarting = false;
};

class TORVOVirtualListViewEditOptions : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewEditOptions, TORVOVirtualListViewCustomChild)
public:
    using TORVOVirtualListViewCustomChild::TORVOVirtualListViewCustomChild;
    // Copies nothing and accepts any source, so assigning edit options leaves Enabled and an open
    // editor as they are.
    void Assign(TPersistent*) override {}
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    TWinControl* Editor() const { return FEditor; }
    const TMyInplaceParams& Params() const { return FParams; }

    void EditFocusedCell();
    void ShowEditor(Integer ARow, Integer AColumn, const TRect& R);
    // Frees the editor (not applying) and gives the list view the focus.
    void CloseEditor();
    // Reads, adjusts and stores the text, then posts the close.
    void Apply(TObject* Sender);
    // Has the signature of TKeyEvent, as Apply has that of TNotifyEvent, so both can be put into
    // TMyInplaceParams for the editor to call. Key is a reference: by VCL convention setting it to
    // 0 swallows the key.
    void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
    bool FEnabled = false;
    // Known only as a window control, because OnEditCreate may supply one of the owner's making.
    // Its text is reached through IMyInplaceControl and not through this type.
    TWinControl* FEditor = nullptr;
    TMyInplaceParams FParams;
};

// The default editor: a borderless edit and an "ok" label on a panel framed
// in the theme's border colour.
class TORVOVirtualListViewCustomEditor : public TDrelvoPanel, public virtual IMyInplaceControl {
    DECLARE_CLASS(TORVOVirtualListViewCustomEditor, TDrelvoPanel)
public:
    TORVOVirtualListViewCustomEditor(TComponent* AOwner, const TMyInplaceParams& AParams);
    UnicodeString GetText() override;
    // One override serves both the window control's SetFocus and the one of IMyInplaceControl, so
    // a call through either base ends up here.
    void SetFocus() override;
    void SetText(const UnicodeString& AText) override;
    TDrelvoEdit* Edit() const { return FEdit; }
    TControl* OkLabel() const { return FOkLabel; }

private:
    void OkClick(TObject* Sender);
    // A copy, because the reference given to the constructor need not live as long as the editor.
    TMyInplaceParams FParams;
    TDrelvoEdit* FEdit;
    TControl* FOkLabel;
};

// Laid-out visible range.
struct TORVOVirtualListViewVisibleRange {
    // With the starting values, TopIndex 0 and LastVisible -1, a loop from the first to the last
    // visible row runs zero times, which suits an empty list.
    Integer LastVisible = -1;
    Integer LastOfLargestTop = -1;
    // The limit for scrolling down. With 100 equal rows of which ten fit, it is 90 and the last
    // row from there is 99. Rows can differ in height, so it cannot be had from a simple division.
    Integer LargestTop = 0;
    Integer TopIndex = 0;
    Integer VisibleCount = 0;
};

class TORVOVirtualListViewViewInfo : public TORVOVirtualListViewCustomChild {
    DECLARE_CLASS(TORVOVirtualListViewViewInfo, TORVOVirtualListViewCustomChild)
public:
    explicit TORVOVirtualListViewViewInfo(TORVOVirtualCustomListView* AOwner);
    ~TORVOVirtualListViewViewInfo() override;

    virtual Integer GetColumnContentWidth(TORVOVirtualListViewColumn* AColumn);
    virtual Integer GetColumnsWidth() { return FColumns->TotalWidth; }
    virtual TRect GetItemRect(Integer AIndex);
    virtual TRect GetItemsAreaRect();
    // A TRect used as four distances, one per side, and not as a position on screen.
    virtual TRect GetCellMargins(bool AFirstColumn);
    virtual void CalculateColumns();
    virtual void CalculateItems();
    virtual void CalculateGroups();
    virtual const TORVOVirtualListViewVisibleRange& CalculateVisibleRange();
    virtual SCROLLINFO GetHorzScrollInfo();
    virtual SCROLLINFO GetVertScrollInfo();
    virtual void ItemDeleted() {}
    // Only resets the number; rectangles already worked out with the old offset stay until the
    // columns are calculated again.
    virtual void ResetHorzScroll() { HorzOffset = 0; }
    virtual void HorzScroll(TMessage& Message);
    // Drops only the validity flag: the old numbers stay in FRange, and the work waits for the
    // next CalculateVisibleRange. Call it after anything that changes row heights, the item count,
    // the top index or the size of the view. That method returns a reference to the cached range,
    // so copy it if it must survive a recalculation.
    virtual void InvalidateVisibleRange() { FRangeValid = false; }
    virtual void UpdateAllChecked();
    virtual bool CheckHint(Integer X, Integer Y);
    virtual void DblClick();
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    virtual void MouseLeave();
    virtual void MouseMove(TShiftState AShift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    virtual void UpdateHotTrack(Integer X, Integer Y);
    virtual void UpdateHotTrackAtCursor();
    virtual void Paint(TCanvas* ACanvas);
    virtual TRect GetCellRect(Integer ARow, TORVOVirtualListViewColumn* AColumn);
    // Read AIndex together with the returned kind, since the same parameter serves hits on rows
    // and on the header.
    virtual Integer HitTest(Integer X, Integer Y, Integer& AIndex);
    virtual Integer ItemsHitTest(Integer X, Integer Y, Integer& AIndex);
    virtual Integer GetRowHeight(Integer AIndex);
    virtual Integer GetDefaultRowHeight();
    // The row's rectangle without its group band, and the band.
    TRect ContentRect(TORVOVirtualLVItem* AItem);
    TRect GroupBandRect(TORVOVirtualLVItem* AItem);
    TRect CheckBoxRect(TORVOVirtualLVItem* AItem);

    // This and the next four accessors lend objects the view info owns; the pointers die with it,
    // so do not keep them across RecreateViewInfo.
    TORVOVirtualListViewColumnsViewInfo* Columns() const { return FColumns.get(); }
    TORVOVirtualListViewColumnsPainter* HeaderPainter() const { return FHeaderPainter.get(); }
    TORVOVirtualPainter* Painter() const { return FPainter.get(); }
    TORVOVirtualListViewColumnsDragHelper* DragHelper() const { return FDragHelper.get(); }
    TORVOVirtualListViewHint* Hint() const { return FHint.get(); }

    Integer HorzOffset = 0;
    // -1 while no row is under the pointer. Being an index, it can refer to another item once rows
    // are inserted, deleted or sorted.
    Integer HotRow = -1;
    // A cached answer. Writing an item's State directly bypasses the report that SetChecked makes
    // and can leave this value wrong until UpdateAllChecked runs.
    bool AllChecked = true;
    bool DoubleClickPress = false;

private:
    std::unique_ptr<TORVOVirtualListViewColumnsViewInfo> FColumns;
    std::unique_ptr<TORVOVirtualListViewColumnsPainter> FHeaderPainter;
    std::unique_ptr<TORVOVirtualPainter> FPainter;
    std::unique_ptr<TORVOVirtualListViewColumnsDragHelper> FDragHelper;
    std::unique_ptr<TORVOVirtualListViewHint> FHint;
    // Whether the last layout placed the item.
    bool LaidOut(const TORVOVirtualLVItem* AItem) const { return FLayout != 0 && AItem->LaidOutIn == FLayout; }

    TORVOVirtualListViewVisibleRange FRange;
    bool FRangeValid = false;
    // Numbers must not repeat between views. If a new view counted from 1 again, items stamped 1
    // by the previous view would pass LaidOut with rectangles that no longer apply.
    uint64_t FLayout = 0; // this view's last layout; every layout of any view gets its own
    bool FGroupStartsMarked = true; // items may carry group starts, from this view or an earlier one
};

class TORVOVirtualListViewSortHelper : public TObject {
    DECLARE_CLASS(TORVOVirtualListViewSortHelper, TObject)
public:
    TORVOVirtualListViewSortHelper(TORVOVirtualCustomListView* AListView, Integer AColumn, bool AAscending);
    virtual void Sort();

    // Group order: none first, then names by code units.
    static Integer CompareGroups(TORVOVirtualLVItem* A, TORVOVirtualLVItem* B);
    // The text as far as it reads as an integer ("" and no digits: 0).
    static Integer TextToInteger(const UnicodeString& AText);

private:
    // The items at I and J by group, then by their keys.
    Integer CompareAt(TORVOVirtualLVItem** AItems, Integer I, Integer J) const;

    // Keys are found by position, which is why CompareAt takes indexes and not items. Each swap of
    // two items must swap their keys as well, or later comparisons would use another item's key.
    TORVOVirtualCustomListView* FListView;
    Integer FColumn;
    bool FAscending;
    TORVOVirtualListSortType FType = vlstString;
    bool FHasColumn = false;
    // The sort column's key of each item, made once and moved with its item:
    // its number, or its text's collation key.
    std::vector<Integer> FNumbers;
    // Collation keys are byte strings whose byte order gives the language's text order, so
    // comparing two of them replaces a costly locale comparison. For 10,000 items that means
    // 10,000 keys against well over 100,000 comparisons in a typical sort. They are not readable
    // text.
    std::vector<std::string> FTexts;
};

using TORVOVirtualListViewCharEvent = TEvent<void(TObject* Sender, char16_t AChar)>;
using TORVOOnColumnClick = TEvent<void(TObject* Sender, Integer AIndex, bool& AHandled)>;
using TORVOOnDelete = TEvent<void(TObject* Sender, TORVOVirtualLVItem* AItem)>;
using TORVOOnDrawCell = TEvent<bool(TObject* Sender, const TRect& R, Integer AItemID, Integer ASubItem)>;
using TORVOOnDrawItem = TEvent<void(TCanvas* ACanvas, TRect& R, Integer ID, TORVOVirtualLVItem* AItem)>;
using TORVOVirtualListViewValidateValue =
    TEvent<void(TObject* Sender, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue)>;
using TORVOVirtualListViewCreateEditEvent =
    TEvent<TWinControl*(TObject* Sender, const TMyInplaceParams& Params, bool& AHandled)>;
using TORVOOnGetItemClass = TEvent<void(TObject* Sender, TORVOVirtualLVItemClass& AClass)>;
using TORVOOnGetCursor = TEvent<void(TObject* Sender, Integer X, Integer Y, Integer ID, TCursor& ACursor)>;
using TORVOOnGetItemBackground = TEvent<void(TObject* Sender, Integer Index, TColor& AColor)>;
using TORVOOnGetItemGroupName = TEvent<bool(TObject* Sender, TORVOVirtualLVItem* AItem, UnicodeString& AName)>;
using TORVOOnGetStyle =
    TEvent<void(TObject* Sender, TORVOVirtualLVItem* AItem, Integer AColumnIndex, TFontStyles& AStyle)>;
using TORVOOnMeasureItem = TEvent<void(TObject* Sender, Integer AIndex, Integer& AHeight)>;
using TORVOOnSelectItem = TEvent<void(TObject* Sender, TORVOVirtualLVItem* AItem)>;
using TORVOOnTopIndex = TEvent<void(TObject* Sender, Integer ATopIndex)>;

class TORVOVirtualCustomListView : public TDrelvoContainer {
    DECLARE_CLASS(TORVOVirtualCustomListView, TDrelvoContainer)
public:
    explicit TORVOVirtualCustomListView(TComponent* AOwner);
    ~TORVOVirtualCustomListView() override;
    // Runs before the destructors, while the object still has its full type, so overridden methods
    // still work here. In a destructor of this class they would no longer reach a derived class.
    void BeforeDestruction() override;
    void Loaded() override;

    // Options.
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool AValue);
    TORVOVirtualListViewColumnsOptions* ColumnOptions() const { return FColumnOptions.get(); }
    TORVOVirtualListViewColumns* Columns() const { return FColumns.get(); }
    TORVOVirtualListViewEditOptions* EditOptions() const { return FEditOptions.get(); }
    TORVOVirtualListViewGroupOptions* GroupOptions() const { return FGroupOptions.get(); }
    bool HintAvailable = false;
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* AValue);
    Integer ItemHeight() const { return FItemHeight; }
    virtual void SetItemHeight(Integer AValue);
    TORVOVirtualListViewSelectionOptions* SelectionOptions() const { return FSelectionOptions.get(); }
    bool SortAvailable = false;
    TORVOVirtualListViewViewStyle* ViewStyle() const { return FViewStyle.get(); }

    // Items.
    void BeginUpdate();
    void EndUpdate();
    // The lock is a count, so blocks can nest: after two BeginUpdate calls the first EndUpdate
    // leaves 1 and the list is still locked. A missing EndUpdate keeps it locked for good.
    bool Locked() const { return FLockCount > 0; }
    // The item count itself is a valid insert position and means after the last item.
    TORVOVirtualLVItem* AddItem() { return InsertItem(ItemCount()); }
    TORVOVirtualLVItem* InsertItem(Integer AIndex);
    // Makes no range check of its own and casts without a check, so the caller should pass an
    // index from 0 to ItemCount() - 1.
    TORVOVirtualLVItem* GetItem(Integer AIndex) const { return static_cast<TORVOVirtualLVItem*>(FItems.Get(AIndex)); }
    Integer ItemCount() const { return FItems.Count(); }
    // Gives out the list itself. Adding or removing through it bypasses InsertItem and DeleteItem,
    // and with them the care for focus and layout.
    TORVOObjectList& Items() { return FItems; }
    // First texts equal ignoring case, searched from the last item.
    TORVOVirtualLVItem* FindItem(const UnicodeString& AText) const;
    Integer IndexOfText(const UnicodeString& AText) const;
    void DeleteItem(Integer AIndex);
    virtual void DeleteSelected();
    virtual void Clear();
    void SelectAll();
    // The focused row, also when several rows are selected, and -1 when there is none. It says
    // nothing about whether that row is selected.
    Integer ItemIndex() const { return FFocusedIndex; }
    virtual void SetItemIndex(Integer AValue);
    void SetFocusedIndex(Integer AValue);
    // Focuses the row without scrolling or touching other rows.
    void SetFocusedIndexQuiet(Integer AValue) { FFocusedIndex = AValue; }
    // Checks both ends, since the stored index can lie past the end after items went away: index 5
    // in a list of 5 items gives false, and FocusedItem then returns nil.
    bool HasFocusedItem() const { return FFocusedIndex >= 0 && FFocusedIndex < ItemCount(); }
    TORVOVirtualLVItem* FocusedItem() const { return HasFocusedItem() ? GetItem(FFocusedIndex) : nullptr; }
    Integer FocusedColumn() const { return FFocusedColumn; }
    void SetFocusedColumn(Integer AValue);
    virtual void ExchangeItems(Integer A, Integer B);
    virtual void Sort(Integer AColumnIndex, bool AAscending);
    Integer SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    void MakeVisible(Integer AIndex);
    void SetTopIndex(Integer AValue);
    Integer TopIndex() const { return FTopIndex; }
    void SetFocus() override;
    void SelectGroup(TORVOVirtualListViewGroupInfo* AGroup, TShiftState AShift);
    void SetAllChecked(bool AValue);
    void MoveSelectedItems(Integer ATarget);
    // The header click: sorts by the column (reversed when it already sorts
    // ascending) unless OnColumnClick handles it.
    void ColumnClick(Integer AIndex);
    Integer SelectedCount() const;

    // Groups and layout.
    TORVOObjectList& Groups() { return FGroups; }
    TORVOVirtualListViewViewInfo* ViewInfo() const { return FViewInfo.get(); }
    virtual void CalculateLayout();
    virtual void UpdateScrollBars();
    // A new view info brings its own painters, drag helper and hint, as it owns them. Pointers
    // taken from ViewInfo() earlier are no longer valid afterwards, so fetch them again.
    virtual void RecreateViewInfo();
    virtual void LayoutChanged();
    virtual void SelectionChanged();
    // Only notes that the order may be wrong; sorting waits for ResortIfNeeded. A thousand items
    // changing their group thus set the flag a thousand times but need one sort.
    virtual void ItemsChanged() { FResortPending = true; }
    virtual void ResortIfNeeded();
    virtual TORVOVirtualListViewGroupInfo* GetItemGroup(TORVOVirtualLVItem* AItem);
    virtual void CheckChanged(TORVOVirtualLVItem* AItem);
    virtual TColor GetItemColor(Integer AIndex);
    virtual void GetCellStyle(Integer ARow, Integer AColumn, TAlignment& AAlignment, TFontStyles& AStyle);
    // AHeight is passed by reference, so an OnMeasure handler that leaves it alone keeps the
    // height that came in.
    virtual void DoMeasureItem(Integer AIndex, Integer& AHeight);
    virtual void DoGetCursor(Integer X, Integer Y, TCursor& ACursor, Integer AHitIndex);
    virtual bool CreateEditor(const TMyInplaceParams& AParams, TWinControl*& AEditor);
    // AText is a reference so that an OnEditApply handler can correct the typed value before it is
    // stored.
    virtual void DoEditApply(Integer ARow, Integer AColumn, UnicodeString& AText);
    virtual void DrawBorder(HDC DC, const TRect& R);
    virtual TRect GetBorderWidths();
    // The kept scroll state of a bar (the platform draws no bars).
    const SCROLLINFO& ScrollInfo(TScrollBarKind AKind) const { return FScrollInfo[AKind == sbVertical]; }
    bool Destroying() const { return FDestroying; }
    // The column chooser of the header context menu.
    TPopupMenu* ColumnChooser() const { return FColumnChooser; }
    void PopupColumnChooser(const TPoint& AScreenPoint);

    // Events.
    TORVOVirtualListViewCharEvent OnChar;
    TNotifyEvent OnCheck, OnClear, OnColumnIndexChanged, OnCreated, OnDragDropSortingDone, OnLayoutChanged;
    TORVOOnColumnClick OnColumnClick;
    TORVOOnDelete OnDelete;
    TORVOOnDrawCell OnDrawCell, OnDrawCellBackground;
    TORVOOnDrawItem OnDrawLine;
    TORVOVirtualListViewValidateValue OnEditApply;
    TORVOVirtualListViewCreateEditEvent OnEditCreate;
    TKeyEvent OnEditKeyDown;
    TORVOOnGetItemClass OnGetClass;
    TORVOOnGetCursor OnGetCursor;
    TORVOOnGetItemBackground OnGetItemBackground;
    TORVOOnGetItemGroupName OnGetItemGroupName;
    TORVOOnGetStyle OnGetStyle;
    TORVOOnMeasureItem OnMeasure;
    TORVOOnSelectItem OnSelectItem;
    TORVOOnTopIndex OnTopIndex;

protected:
    virtual void TopIndexChanged();
    virtual void DoDelete(TORVOVirtualLVItem* AItem);
    virtual void DrawNonClient();
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    // The close message has a number registered at run time, so it cannot be a case label; it has
    // to be compared with WM_LISTVIEW_CLOSEEDITOR() in an if.
    void Dispatch(TMessage& Message) override;
    // The VCL calls this with opRemove when a component it was told of is freed. That is the
    // moment to let go of raw pointers such as FImageList and the header's image list.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoContextPopup(const TPoint& MousePos, bool& Handled) override;
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void TrackedMouseLeave() override;

public:
    void DragDrop(TObject* Source, Integer X, Integer Y) override;

private:
    // Items and the view info work on private members of this class, so a change to the fields
    // below has to be checked against those two classes as well.
    friend class TORVOVirtualLVItem;
    friend class TORVOVirtualListViewViewInfo;
    void ScrollMessage(TMessage& Message);
    void VertScroll(TMessage& Message);
    void ColumnChosen(TObject* Sender);
    void FreeItem(Integer AIndex);

    bool FCheckBoxes = false;
    std::unique_ptr<TORVOVirtualListViewColumnsOptions> FColumnOptions;
    std::unique_ptr<TORVOVirtualListViewColumns> FColumns;
    std::unique_ptr<TORVOVirtualListViewEditOptions> FEditOptions;
    std::unique_ptr<TORVOVirtualListViewGroupOptions> FGroupOptions;
    std::unique_ptr<TORVOVirtualListViewSelectionOptions> FSelectionOptions;
    std::unique_ptr<TORVOVirtualListViewViewStyle> FViewStyle;
    std::unique_ptr<TORVOVirtualListViewNavigateBehavior> FNavigate;
    std::unique_ptr<TORVOVirtualListViewViewInfo> FViewInfo;
    TCustomImageList* FImageList = nullptr;
    Integer FItemHeight = 20;
    // Stores plain object pointers that GetItem casts back, so nothing but TORVOVirtualLVItem
    // objects may be put in.
    TORVOObjectList FItems{false};
    TORVOObjectList FGroups{true};
    // A function that creates an item, not a class reference. OnGetClass receives it by reference
    // and can replace it with one that creates a derived item. It has no initial value here, so
    // the constructor must set it before the first insert.
    TORVOVirtualLVItemClass FItemClass;
    // An index and not a pointer, so it has to follow its item: with row 5 focused, deleting row 2
    // makes that item row 4.
    Integer FFocusedIndex = -1;
    Integer FFocusedColumn = -1;
    // Counts rows, not pixels, because heights can differ from row to row.
    Integer FTopIndex = 0;
    Integer FLockCount = 0;
    // -1 while no column sorts. Clicking column 2 sorts it ascending, a second click descending, a
    // third ascending again.
    Integer FSortColumn = -1;
    bool FSortAscending = true;
    // Marks a layout in progress, because setters and event handlers called from it can report
    // changes back to the control.
    bool FInLayout = false;
    bool FResortPending = false;
    bool FDestroying = false;
    bool FRowDragArmed = false;
    Integer FRowDragBand = 0;
    // Index 0 is the horizontal bar and 1 the vertical one, as the comparison in ScrollInfo yields
    // false or true. The structures have no initial values here, so they must be filled before the
    // first read.
    SCROLLINFO FScrollInfo[2];
    TPopupMenu* FColumnChooser = nullptr;

public:
    TORVOVirtualListViewNavigateBehavior* Navigate() const { return FNavigate.get(); }
};

// Adds only a class identity of its own; behaviour and constructors all come from the custom
// class, which is the one to extend.
class TORVOVirtualListView : public TORVOVirtualCustomListView {
    DECLARE_CLASS(TORVOVirtualListView, TORVOVirtualCustomListView)
public:
    using TORVOVirtualCustomListView::TORVOVirtualCustomListView;
};

} // namespace v2
