/*
 * Binds one control to helper objects that each keep a plain pointer back to it. Mouse input runs
 * from the control's overrides through the part list to the column bar or the table, where a point
 * becomes a hit record before a virtual handler acts on it. Changes run the other way, into one
 * byte of flags that is held back while a lock is open. Selection, groups, focus and editing refer
 * to the same items by pointer, so a removed item has to be taken out of each. Row order must be
 * settled before tops and the visible range are worked out.
 */
#pragma once
// The multi-column list view: columns with a draw order, a sort list and a
// saved layout; items with sub-item texts, check state, image and group;
// groups found by name; stable multi-column sorting. A windowless engine
// lays out and paints the column bar and the table (part view infos, the
// painter, two embedded scroll bars); the navigation, the table's drag
// helper, the column dragger and the editing controller answer keys and the
// mouse. Every change becomes change flags that the control collects and
// applies once (a batch under BeginUpdate sorts, regroups and lays out once).
#include <vector>

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.DropSource.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.HintWindow.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Controls/NUX.ScrollBar.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

// Chosen per column and handed to CompareItems with the two items, so it decides how the cell
// texts are read for ordering. A new column starts as vlstString.
DECLARE_ENUM(TNUXListSortType, vlstNone, vlstString, vlstInteger, vlstHybrid)
DECLARE_ENUM(TNUXListSortMode, vlsmNone, vlsmSingle, vlsmMulti)
DECLARE_ENUM(TNUXListCellKind, vlcVert, vlcHorz)
using TNUXListCellsKind = TSet<TNUXListCellKind>;
DECLARE_ENUM(TNUXListViewSelectionFocus, lvsNone, lvsfRow, lvsfCell)

// Change flags of the list view, collected and applied once.
enum : Byte {
    // The values are single bits, so several requests merge in one Byte: Regroup asks for 1 | 2 =
    // 3 and a selection change for 16 | 32 = 48. A further flag has to take a free bit, 64 or 128,
    // as long as the pending set stays a Byte.
    lvcPositions = 1,
    lvcRegroup = 2,
    lvcCheckStates = 4,
    lvcResort = 8,
    lvcSelection = 16,
    lvcFocusedColumn = 32,
};

// Change kinds of the option objects.
enum : TNUXPersistentChanges { lvpcRepaint = 1, lvpcLayout = 2, lvpcStructure = 4 };

// Hit kinds.
enum : Integer {
    // A miss is -1 and no kind is 0, so compare with lvhtNone; testing Kind for truth would take a
    // miss for a hit.
    lvhtNone = -1,
    lvhtHeader = 1,
    lvhtHeaderCheckBox = 2,
    lvhtHeaderResize = 3,
    lvhtCell = 4,
    lvhtCheckBox = 5,
    lvhtFooter = 6,
    lvhtGroupHeader = 7,
    lvhtGroupCheckBox = 8,
    lvhtImage = 9,
};

// Pixels above each group's first item.
constexpr Integer ListViewGroupHeaderHeight = 20;

class TNUXCustomListView;
class TNUXListViewItem;
class TNUXListViewItems;
class TNUXListViewGroupInfo;
class TNUXListViewGroupInfoList;
class TNUXListViewColumnViewInfo;
class TNUXListViewTableViewInfo;
class TNUXListViewColumnBarViewInfo;
class TNUXListViewPainter;

// A class with the constructor its user calls: what is created where the
// design asks for a class (item, group and painter classes).
template <class Base, class... Args>
struct TNUXClassOf {
    // Class and Create describe the same type and are filled together by Of. The bool conversion
    // looks at Class alone, so code that sets the members by hand has to set both.
    TClass Class = nullptr;
    Base* (*Create)(Args...) = nullptr;

    // A lambda without captures converts to the plain function pointer in Create, so the value
    // stays copyable and needs no allocation. T has to derive from Base and be constructible from
    // Args. An item class must also implement GetSubItemCount and GetText, as the pure base cannot
    // be created: TNUXListViewItemClass::Of with TNUXListViewStringItem fits, with
    // TNUXListViewItem it does not compile.
    template <class T>
    static TNUXClassOf Of()
    {
        return {T::StaticClass(), [](Args... AArgs) -> Base* { return New<T>(AArgs...); }};
    }
    // False for a default value, whose Create is null. Test it before calling Create, because
    // nothing in between guards the pointer.
    explicit operator bool() const { return Class != nullptr; }
};
class TNUXListViewPainter;
using TNUXListViewItemClass = TNUXClassOf<TNUXListViewItem, TNUXCustomListView*>;
using TNUXListViewGroupInfoClass =
    TNUXClassOf<TNUXListViewGroupInfo, const UnicodeString&, TNUXListViewGroupInfoList*>;
using TNUXListViewPainterClass = TNUXClassOf<TNUXListViewPainter, TNUXCustomListView*>;

struct TNUXListViewHitInfo {
    Integer Kind = lvhtNone;
    Integer Data = 0;
    Integer Index = 0;
    Integer X = 0;
    Integer Y = 0;
    // Replaces the whole record, so nothing from an earlier test survives. For P = (30, 45) it
    // leaves Kind -1, Data 0, Index 0, X 30 and Y 45. Index 0 after a reset therefore does not
    // mean the first row; read Kind first.
    void Reset(const TPoint& P) { *this = {lvhtNone, 0, 0, P.X, P.Y}; }
};

// --- Columns ---------------------------------------------------------------------------------

class TNUXListViewColumn : public TCollectionItem {
    DECLARE_CLASS(TNUXListViewColumn, TCollectionItem)
public:
    explicit TNUXListViewColumn(TCollection* ACollection);

    virtual void AssignTo(TPersistent* Dest) override { TCollectionItem::AssignTo(Dest); }
    // The published fields (not the direction, not the draw index).
    void Assign(TPersistent* Source) override;

    // The column keeps no pointer of its own to the control, so the answer has to come through the
    // collection that holds it.
    TNUXCustomListView* ListView() const;

    // A header click: OnColumnClick may handle it; else the next direction.
    void ClickSort(TShiftState AShift);
    // The counterpart of SetSortDirectionValue, which writes the field and nothing else. The shift
    // state comes along because a click with a key held can mean something different in
    // multi-column sorting.
    void SetSortDirection(Byte ADirection, TShiftState AShift);
    // The widest text of the column plus its text margins.
    void BestFit();
    // Position in the sort list, or -1.
    Integer GetSortIndex() const;

    bool CanResize() const { return FCanResize; }
    // Stores the flag without reporting a change, so it causes no layout or repaint.
    void SetCanResize(bool Value) { FCanResize = Value; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    // Not a field of the column: the position is held by the order of pointers in the collection's
    // draw order, so moving one column also changes the draw index of others.
    Integer DrawIndex() const;
    // Clamped to the columns; moves the column in the draw order.
    void SetDrawIndex(Integer Value);
    // True for a column that stands elsewhere in the draw order than in the collection. If columns
    // 0, 1 and 2 are drawn as 2, 0, 1, their draw indices are 1, 2 and 0 and all three answer
    // true; in an unmoved list none does.
    bool IsDrawIndexStored() const { return DrawIndex() != Index(); }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    Byte SortDirection() const { return FSortDirection; }
    // Stored as it is, as the saved layout does.
    void SetSortDirectionValue(Byte Value) { FSortDirection = Value; }
    TNUXListSortType SortType() const { return FSortType; }
    void SetSortType(TNUXListSortType Value);
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value);

private:
    bool FCanResize = true;
    UnicodeString FCaption;
    Integer FImageIndex = -1;
    bool FShowText = true;
    // Starts at 0. The value 2 is descending, as the manual sort helper tests it.
    Byte FSortDirection = 0;
    TNUXListSortType FSortType = vlstString;
    TAlignment FTextAlign = taLeftJustify;
    bool FVisible = true;
    Integer FWidth = 100;
};

// Sorted columns in sort priority order; not owning.
using TNUXListViewColumnList = std::vector<TNUXListViewColumn*>;

// Besides the collection itself there are two vectors of pointers to the same columns: the draw
// order and the sort list. Neither owns anything, so a column that leaves the collection has to
// leave both vectors too, or they would keep a dangling pointer.
class TNUXListViewColumns : public TCollection {
    DECLARE_CLASS(TNUXListViewColumns, TCollection)
public:
    explicit TNUXListViewColumns(TNUXCustomListView* AListView);
    ~TNUXListViewColumns() override;

    TNUXListViewColumn* Add();
    // Hides the base accessor to give back the derived type. The cast is unchecked and relies on
    // the collection holding nothing but TNUXListViewColumn objects.
    TNUXListViewColumn* Items(Integer AIndex) const { return static_cast<TNUXListViewColumn*>(TCollection::Items(AIndex)); }
    // No range check: a position of -1 turns into a huge size_t and reads outside the vector. Ask
    // IsValidIndex first, which fits here as long as the draw order holds every column once.
    TNUXListViewColumn* ItemsByDrawIndex(Integer APosition) const { return FDrawOrder[size_t(APosition)]; }
    bool IsValidIndex(Integer AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    void ClearSorting();
    // The column layout: 7 bytes a column in collection order, as
    // upper-case hexadecimal text.
    void LoadFromIni(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AKey);
    // Three columns make 21 bytes and so 42 digits. The bytes belong to a column by its collection
    // index, not by its place on the screen, so inserting a column at the front shifts every later
    // record to another column when old text is read.
    void SaveToIni(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AKey);

    // While the list view has a window, they lock and unlock it too.
    void BeginUpdate() override;
    void EndUpdate() override;
    TPersistent* GetOwner() const override;

    const std::vector<TNUXListViewColumn*>& DrawOrder() const { return FDrawOrder; }
    // Handed out by reference, so a caller can change the priority order in place. Such an edit
    // reports nothing; the caller has to ask for the re-sort itself.
    TNUXListViewColumnList& SortList() { return FSortList; }
    TNUXCustomListView* ListView() const { return FListView; }
    // The customization menu, made on first use.
    TNUXPopup* Menu();

protected:
    void Notify(TCollectionItem* AItem, TCollectionNotification AAction) override;
    void Update(TCollectionItem* AItem) override;

private:
    friend class TNUXListViewColumn;
    void MoveInDrawOrder(TNUXListViewColumn* AColumn, Integer APosition);

    TNUXPopup* FMenu = nullptr;
    std::vector<TNUXListViewColumn*> FDrawOrder;
    // The locks passed on to the list view and not yet given back. A window can appear between
    // BeginUpdate and EndUpdate, so the window's presence at the end does not tell whether a lock
    // was taken at the start; this count does.
    Integer FListViewLocks = 0;
    TNUXCustomListView* FListView;
    TNUXListViewColumnList FSortList;
};

// --- Items -----------------------------------------------------------------------------------

class TNUXListViewItem : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXListViewItem, TNUXUnknownObject)
public:
    explicit TNUXListViewItem(TNUXCustomListView* AListView);
    // Leaves its group.
    ~TNUXListViewItem() override;

    // Row rectangles in client coordinates.
    virtual TRect GetCheckBoxRect();
    virtual TRect GetContentRect();
    virtual TRect GetFooterRect();
    virtual Integer GetFooterHeight();
    virtual TRect GetHeaderRect();
    virtual TRect GetGroupCheckBoxRect();
    virtual Integer GetHeaderHeight();
    virtual TRect GetImageRect();
    // Pure together with GetText because the base stores no texts. A subclass may hold them, as
    // the string item does, or work them out on each request.
    virtual Integer GetSubItemCount() = 0;
    virtual void GetText(Integer AIndex, UnicodeString& AText) = 0;
    virtual void SetCapacity(Integer AValue) { FCapacity = AValue; }
    // Does nothing in the base, so an item that computes its texts ignores writes unless it
    // overrides this. Add and Clear follow the same pattern.
    virtual void SetText(Integer AIndex, const UnicodeString& AText) {}
    // P in client coordinates; the row holds it.
    virtual void HitTest(const TPoint& P, TNUXListViewHitInfo& AInfo);
    // The result is the new sub-item's index; -1 here says that nothing was added.
    virtual Integer Add(const UnicodeString& AText) { return -1; }
    virtual void Clear() {}

    // Starts with an empty string and lets GetText fill it, so an override that leaves AText alone
    // for some index gives an empty text there.
    UnicodeString Text(Integer AIndex)
    {
        UnicodeString s;
        GetText(AIndex, s);
        return s;
    }
    // Re-sort and regroup when the column is sorted (or -1), else regroup.
    void Changed(Integer AColumnIndex);
    void ToggleChecked();
    // Not stored in the item. Sorting, moving and inserting change it, so keep the item pointer
    // rather than this number across such a change.
    Integer Index() const;
    // The item carries no flag for this: selection is a separate list in the control, and that
    // list decides.
    bool IsSelected() const;
    TRect GetRowRect();

    Integer Capacity() const { return FCapacity; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    // Writes the flag only and requests no repaint. Checking a whole group passes over items for
    // which this is false.
    void SetEnabled(bool Value) { FEnabled = Value; }
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    TNUXListViewGroupInfo* Group() const { return FGroup; }
    // An item is in one group at most, and the link has two sides: this pointer and the group's
    // item list. Change it here rather than in the group's list, so that the two keep agreeing.
    void SetGroup(TNUXListViewGroupInfo* Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TNUXCustomListView* ListView() const { return FListView; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    Integer Height() const { return FHeight; }
    Integer Top() const { return FTop; }
    // Stores the result of a layout and reports no change. Tops are in content coordinates and
    // have to rise in list order, because FindItemAtPoint halves the list by them. With plain rows
    // of 20 pixels the tops are 0, 20 and 40, and a point at Y 45 falls in the third row.
    void SetGeometry(Integer ATop, Integer AHeight) { FTop = ATop, FHeight = AHeight; }

protected:
    Integer FCapacity = 0;

private:
    friend class TNUXListViewTableViewInfo;
    bool FChecked = false;
    bool FEnabled = true;
    TObject* FData = nullptr;
    TNUXListViewGroupInfo* FGroup = nullptr;
    Integer FImageIndex = -1;
    TNUXCustomListView* FListView;
    Integer FTag = 0;
    Integer FHeight = 0;
    Integer FTop = 0;
};

// Keeps its sub-item texts itself. The inherited constructor takes the control pointer, which is
// the signature the item class value calls.
class TNUXListViewStringItem : public TNUXListViewItem {
    DECLARE_CLASS(TNUXListViewStringItem, TNUXListViewItem)
public:
    using TNUXListViewItem::TNUXListViewItem;

    Integer GetSubItemCount() override { return Integer(FCount); }
    void GetText(Integer AIndex, UnicodeString& AText) override;
    void SetCapacity(Integer AValue) override;
    void SetText(Integer AIndex, const UnicodeString& AText) override;
    // The capacity grows by a quarter above 63, else by 16.
    Integer Add(const UnicodeString& AText) override;
    void Clear() override;

private:
    // Texts in use, counted apart from the capacity, which runs ahead of it. A full item with room
    // for 16 grows to 32, one with room for 64 grows to 80 and one with room for 100 to 125.
    Integer FCount = 0;
    std::vector<UnicodeString> FTexts;
};

// The common base of the control's item lists and of the list inside each group. Whether it frees
// its items is fixed by the constructor's argument, so two lists may hold the same item as long as
// no more than one of them owns it.
class TNUXListViewCustomItems : public TNUXObjectList {
    DECLARE_CLASS(TNUXListViewCustomItems, TNUXObjectList)
public:
    using TItemNotify = std::function<void(TNUXListViewCustomItems*, TNUXListViewItem*, TListNotification)>;
    using TNUXObjectList::TNUXObjectList;

    // Nil outside the range.
    TNUXListViewItem* GetItem(Integer AIndex) const
    {
        return IsValid(AIndex) ? static_cast<TNUXListViewItem*>(Items(AIndex)) : nullptr;
    }
    // 2 some checked and some not, 1 all checked, else 0.
    Integer GetCheckState() const;

    // After the base notification (a deleted item is already freed then).
    TItemNotify OnItemNotify;

protected:
    // In an owning list a deletion reaches the handler with a pointer to freed memory. The handler
    // may compare the address with those it holds, but must not read through it.
    void Notify(void* AItem, TListNotification AAction) override;
};

class TNUXListViewItems : public TNUXListViewCustomItems {
    DECLARE_CLASS(TNUXListViewItems, TNUXListViewCustomItems)
public:
    TNUXListViewItems(TNUXCustomListView* AListView, bool AOwnsObjects)
        : TNUXListViewCustomItems(AOwnsObjects), FListView(AListView)
    {
    }

    Integer IndexOfData(TObject* AObject) const;
    Integer IndexOfTag(Integer AValue) const;
    // Ignoring case, among items with more than ASubItem sub-items.
    Integer IndexOfText(const UnicodeString& AText, Integer ASubItem) const;
    // A miss needs no test of its own: an index outside the list goes to GetItem, which turns it
    // into null.
    TNUXListViewItem* FindItem(const UnicodeString& AText, Integer ASubItem) const
    {
        return GetItem(IndexOfText(AText, ASubItem));
    }
    // P in content coordinates; a binary search by Top.
    bool FindItemAtPoint(const TPoint& P, TNUXListViewItem*& AItem) const;
    // From the last to the first, under the list view's lock.
    void SetAllChecked(bool AValue);
    TNUXCustomListView* ListView() const { return FListView; }

private:
    TNUXCustomListView* FListView;
};

// --- Groups ----------------------------------------------------------------------------------

class TNUXListViewGroupInfo : public TObject {
    DECLARE_CLASS(TNUXListViewGroupInfo, TObject)
public:
    TNUXListViewGroupInfo(const UnicodeString& ACaption, TNUXListViewGroupInfoList* AList);

    // Zero for each item, so a group reserves no room below its last row. An override can compare
    // the item with LastItem to give the height to that row alone.
    virtual Integer GetFooterHeight(TNUXListViewItem*) { return 0; }
    // The header's room is part of its first row's geometry: three rows of one group get 20, 0 and
    // 0. If another item becomes the first one, the tops have to be calculated again.
    virtual Integer GetHeaderHeight(TNUXListViewItem* AItem)
    {
        return AItem == FFirstItem ? ListViewGroupHeaderHeight : 0;
    }
    // Case-sensitive in the user's locale.
    virtual Integer Compare(TNUXListViewGroupInfo* AOther);

    // For items checked, unchecked, checked the answer is 2. Do not hand that straight to
    // SetCheckState as a restore: there only 1 checks, so a 2 unchecks the whole group.
    Integer GetCheckState() const { return FItems.GetCheckState(); }
    // 1 checks every enabled item, else unchecks them.
    void SetCheckState(Integer AState);
    void SetSelected(bool AValue);

    const UnicodeString& Caption() const { return FCaption; }
    Cardinal Hash() const { return FHash; }
    TNUXListViewItem* FirstItem() const { return FFirstItem; }
    TNUXListViewItem* LastItem() const { return FLastItem; }
    TNUXListViewCustomItems& Items() { return FItems; }
    TNUXListViewGroupInfoList* List() const { return FList; }

private:
    // FFirstItem and FLastItem are cached, so they have to follow each change of FItems. A stale
    // first item would put the header's room on the wrong row.
    void ItemsChanged(TNUXList*);

    UnicodeString FCaption;
    // Lets GetOrCreate rule out a group by comparing two numbers before it compares texts. Equal
    // hashes do not prove equal captions, so the text comparison has to follow.
    Cardinal FHash;
    TNUXListViewItem* FLastItem = nullptr;
    TNUXListViewItem* FFirstItem = nullptr;
    // Built with false, so it does not own: a group is a view of items that belong to the
    // control's list, and dropping the group must leave them alive.
    TNUXListViewCustomItems FItems{false};
    TNUXListViewGroupInfoList* FList;
};

class TNUXListViewGroupInfoList : public TNUXObjectList {
    DECLARE_CLASS(TNUXListViewGroupInfoList, TNUXObjectList)
public:
    explicit TNUXListViewGroupInfoList(TNUXCustomListView* AListView);

    TNUXListViewGroupInfo* GetGroup(Integer AIndex) const { return static_cast<TNUXListViewGroupInfo*>(GetItem(AIndex)); }
    // By the ELF hash ignoring case, then the caption ignoring case, from
    // the last group; else a new one at the end.
    TNUXListViewGroupInfo* GetOrCreate(const UnicodeString& ACaption);
    // GetOrCreate appends, so without this step the groups stand in the order in which their names
    // were first met.
    void SortByCaption();
    TNUXCustomListView* ListView() const { return FListView; }

private:
    // Holds the creator along with the class, so GetOrCreate can make a derived group without
    // knowing its type. GetGroupInfoClass on the control is the place where a subclass names one.
    TNUXListViewGroupInfoClass FGroupClass;
    TNUXCustomListView* FListView;
};

// --- Options ---------------------------------------------------------------------------------

// Structure and layout changes refresh the list view in full, others repaint.
class TNUXListViewPersistent : public TNUXLockablePersistent {
    DECLARE_CLASS(TNUXListViewPersistent, TNUXLockablePersistent)
public:
    explicit TNUXListViewPersistent(TNUXCustomListView* AListView) : FListView(AListView) {}
    TNUXCustomListView* ListView() const { return FListView; }

protected:
    // AChanges holds lvpc bits, not the control's lvc bits. The numbers overlap, since 2 is a
    // layout change here and a regroup there, so the value must not be passed on to
    // TNUXCustomListView::Changed as it is.
    void DoChanged(TNUXPersistentChanges AChanges) override;

private:
    TNUXCustomListView* FListView;
};

// Adds no member of its own and passes the constructor on, so a subclass without one is made with
// the control pointer. Most option objects and also the view infos, the navigation, the hint and
// the editing controller derive from it.
class TNUXListViewSubComponent : public TNUXListViewPersistent {
    DECLARE_CLASS(TNUXListViewSubComponent, TNUXListViewPersistent)
public:
    using TNUXListViewPersistent::TNUXListViewPersistent;
};

class TNUXListViewImageOptions : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewImageOptions, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // The image list is being destroyed.
    void ImageListFreed(TComponent* AComponent);

protected:
    // Each level of the options copies the fields it declares, so an override has to call the
    // inherited version as well. Without that, assigning content options would lose the image
    // list.
    void DoAssign(TPersistent* Source) override;

private:
    // Refers to a separate component that can be destroyed first. The control hears of that
    // through Notification, and ImageListFreed has to clear the pointer before the next paint.
    TCustomImageList* FImages = nullptr;
};

class TNUXListViewContentOptions : public TNUXListViewImageOptions {
    DECLARE_CLASS(TNUXListViewContentOptions, TNUXListViewImageOptions)
public:
    using TNUXListViewImageOptions::TNUXListViewImageOptions;
    TAlignment ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TAlignment Value);
    Integer ItemHeight() const { return FItemHeight; }
    // Never below 16.
    void SetItemHeight(Integer Value);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    TAlignment FImageAlignment = taLeftJustify;
    Integer FItemHeight = 20;
};

class TNUXListViewColumnsOptions : public TNUXListViewImageOptions {
    DECLARE_CLASS(TNUXListViewColumnsOptions, TNUXListViewImageOptions)
public:
    using TNUXListViewImageOptions::TNUXListViewImageOptions;
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value);
    bool Customization() const { return FCustomization; }
    // This setter and the next store a permission for later user actions and report no change, as
    // they have no effect on the layout.
    void SetCustomization(bool Value) { FCustomization = Value; }
    bool CustomizationPosition() const { return FCustomizationPosition; }
    void SetCustomizationPosition(bool Value) { FCustomizationPosition = Value; }
    Integer Height() const { return FHeight; }
    // Never below 5.
    void SetHeight(Integer Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    bool FAutoWidth = false;
    bool FCustomization = false;
    bool FCustomizationPosition = false;
    Integer FHeight = 20;
    bool FVisible = true;
};

class TNUXListViewOptionsView : public TNUXListViewPersistent {
    DECLARE_CLASS(TNUXListViewOptionsView, TNUXListViewPersistent)
public:
    using TNUXListViewPersistent::TNUXListViewPersistent;
    TNUXListCellsKind Cells() const { return FCells; }
    void SetCells(TNUXListCellsKind Value);
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool Value);
    bool HotTrackSelection() const { return FHotTrackSelection; }
    void SetHotTrackSelection(bool Value) { FHotTrackSelection = Value; }

protected:
    void DoAssign(TPersistent* Source) override;

private:
    TNUXListCellsKind FCells{vlcVert, vlcHorz};
    bool FCheckBoxes = false;
    bool FHotTrackSelection = false;
};

class TNUXListViewSelectionOptions : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewSelectionOptions, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    TNUXListViewSelectionFocus Focus() const { return FFocus; }
    void SetFocus(TNUXListViewSelectionFocus Value);
    bool MultiSelect() const { return FMultiSelect; }
    // Affects later input only: turning it off leaves the rows that are selected now as they are.
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    bool SelectionRect() const { return FSelectionRect; }
    void SetSelectionRect(bool Value) { FSelectionRect = Value; }

protected:
    void DoAssign(TPersistent* Source) override;

private:
    TNUXListViewSelectionFocus FFocus = lvsNone;
    bool FMultiSelect = false;
    bool FSelectionRect = false;
};

// Switches that are looked up when the user acts, so the inline setters store a value and report
// nothing. SetSortingMode is different, because directions and a sort list built under one mode
// need not fit another.
class TNUXlistViewBehaviorOptions : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXlistViewBehaviorOptions, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    bool CellsHint() const { return FCellsHint; }
    void SetCellsHint(bool Value) { FCellsHint = Value; }
    bool DragAllow() const { return FDragAllow; }
    void SetDragAllow(bool Value) { FDragAllow = Value; }
    bool DragDropReordering() const { return FDragDropReordering; }
    void SetDragDropReordering(bool Value) { FDragDropReordering = Value; }
    bool IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(bool Value) { FIncrementalSearch = Value; }
    Integer IncrementalSearchColumnIndex() const { return FIncrementalSearchColumnIndex; }
    void SetIncrementalSearchColumnIndex(Integer Value) { FIncrementalSearchColumnIndex = Value; }
    bool InplaceEditing() const { return FInplaceEditing; }
    void SetInplaceEditing(bool Value) { FInplaceEditing = Value; }
    TNUXListSortMode SortingMode() const { return FSortingMode; }
    // Clears the sorting of every column and refreshes.
    void SetSortingMode(TNUXListSortMode Value);

protected:
    // The six flags and the sorting mode.
    void DoAssign(TPersistent* Source) override;

private:
    bool FCellsHint = false;
    bool FDragAllow = false;
    bool FDragDropReordering = false;
    bool FIncrementalSearch = false;
    Integer FIncrementalSearchColumnIndex = 0;
    bool FInplaceEditing = false;
    TNUXListSortMode FSortingMode = vlsmNone;
};

// --- Sort helpers ----------------------------------------------------------------------------

class TNUXListViewCustomSortHelper : public TObject {
    DECLARE_CLASS(TNUXListViewCustomSortHelper, TObject)
public:
    // The texts of the column by the sort type, negated when descending.
    virtual Integer CompareItems(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2, Integer AColumnIndex,
                                 TNUXListSortType ASortType, bool ADescending);
    // Stable; true when any item moved.
    virtual bool SortList(TNUXListViewItems* AItems);
    // Negative, zero or positive, as for any comparison sort. The answers have to be consistent:
    // swapping the items must swap the sign, and A before B and B before C must give A before C.
    // Zero leaves two items in the order they already have, because the sort is stable.
    virtual Integer Compare(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2) = 0;
    // Keeps the active item and the focus; the layout flag when items moved.
    virtual void Sort(TNUXCustomListView* AListView);
};

// Goes through the keys in priority order and asks the next one only when the earlier ones tie.
// With column 1 as a descending integer and column 0 as an ascending string, values 7 and 5 put
// the 7 first, while two rows with 5 are ordered by their texts in column 0.
class TNUXListViewSortHelper : public TNUXListViewCustomSortHelper {
    DECLARE_CLASS(TNUXListViewSortHelper, TNUXListViewCustomSortHelper)
public:
    // A copy of the columns' sort list.
    explicit TNUXListViewSortHelper(TNUXListViewColumns* AColumns);
    // Has to stay in step with SortList, which answers the same question from prepared keys. A
    // rule added to one of them alone would make the order depend on which one runs.
    Integer Compare(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2) override;
    // In Compare's order, by keys made once per item rather than per comparison.
    bool SortList(TNUXListViewItems* AItems) override;

private:
    // A copy of what a sorted column contributes, by index instead of by pointer, so a running
    // sort does not depend on the columns' own list staying unchanged.
    struct TKey {
        Integer Index;
        TNUXListSortType SortType;
        bool Descending;
    };
    std::vector<TKey> FKeys;
};

// Sorts by one column given in the arguments. It reads just its three fields, so the columns' own
// directions and sort list neither influence it nor change through it.
class TNUXListViewManualSortHelper : public TNUXListViewCustomSortHelper {
    DECLARE_CLASS(TNUXListViewManualSortHelper, TNUXListViewCustomSortHelper)
public:
    TNUXListViewManualSortHelper(Integer AColumnIndex, Byte ADirection, TNUXListSortType ASortType)
        : FColumnIndex(AColumnIndex), FDirection(ADirection), FSortType(ASortType)
    {
    }
    Integer Compare(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2) override
    {
        // Only 2 is descending; directions 0 and 1 both give the ascending order.
        return CompareItems(AItem1, AItem2, FColumnIndex, FSortType, FDirection == 2);
    }

private:
    Integer FColumnIndex;
    Byte FDirection;
    TNUXListSortType FSortType;
};

using TNUXListViewCompareFunction = Integer (*)(void* AData, TNUXListViewItem* AItem1, TNUXListViewItem* AItem2);

// Adapts a plain function to the helper. It inherits SortList, so the function is called for each
// comparison and has to give answers as consistent as those asked of Compare.
class TNUXListViewUserSortHelper : public TNUXListViewCustomSortHelper {
    DECLARE_CLASS(TNUXListViewUserSortHelper, TNUXListViewCustomSortHelper)
public:
    TNUXListViewUserSortHelper(TNUXListViewCompareFunction AFunction, void* AData) : FFunction(AFunction), FData(AData)
    {
    }
    Integer Compare(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2) override
    {
        return FFunction(FData, AItem1, AItem2);
    }

private:
    TNUXListViewCompareFunction FFunction;
    // Handed back to the function unchanged as its first argument. It is borrowed, so it has to
    // stay valid until the sort is over.
    void* FData;
};

// --- Layout and painting ---------------------------------------------------------------------

// A truncated text under the pointer: what it belongs to (two references),
// the text and the screen point it starts at.
struct TNUXListViewHintData {
    // Used for identity only; being an untyped pointer, it cannot be read through without knowing
    // what set it.
    const void* Ref1 = nullptr;
    Integer Ref2 = -1;
    UnicodeString Text;
    TPoint ScreenPoint;
    // Compares what the text belongs to and ignores the text and the position. Moving within one
    // cell therefore keeps the same hint, while the same owner with Ref2 of 2 and of 3 gives two
    // different ones. A text that changes in place also counts as the same.
    bool SameAs(const TNUXListViewHintData& AOther) const { return Ref1 == AOther.Ref1 && Ref2 == AOther.Ref2; }
};

// A rectangle of the control that answers hit tests, cursors and the mouse.
class TNUXListViewPartViewInfo : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewPartViewInfo, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;

    // This and the following handlers are empty so that a part overrides just the events it
    // answers.
    virtual void HitTest(TNUXListViewHitInfo& AInfo) {}
    virtual void Draw(TCanvas* ACanvas) {}
    virtual void DblClick(Integer X, Integer Y) {}
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {}
    virtual void MouseLeave() {}
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y) {}
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {}
    virtual TCursor GetCursor(Integer X, Integer Y) { return crDefault; }
    virtual bool GetHint(Integer X, Integer Y, TNUXListViewHintData& AData) { return false; }
    // R goes in as the free area and comes back as what is left for the next part, so the order of
    // the parts matters. A bar 20 pixels high at the top of an area 200 high leaves 180 for the
    // table.
    virtual void Calculate(TRect& R, Byte AFlags) {}

    // Spares the caller the reset: HitTest fills a record that must already hold the point, and
    // this one prepares it from P.
    TNUXListViewHitInfo HitTestAt(const TPoint& P);
    const TRect& Bounds() const { return FBounds; }

protected:
    // Cuts the parts off from the refresh in TNUXListViewPersistent. A part is the result of a
    // layout, so a change it reports while being laid out must not ask for another one.
    void DoChanged(TNUXPersistentChanges) override {}
    TRect FBounds;
};

// Column bar, then table; the pressed and the hot part.
class TNUXListViewPartViewInfoList : public TNUXObjectList {
    DECLARE_CLASS(TNUXListViewPartViewInfoList, TNUXObjectList)
public:
    // Owns its parts, so removing one frees it. FPressed and FHot point at these same objects and
    // have to be cleared before that happens.
    TNUXListViewPartViewInfoList() : TNUXObjectList(true) {}
    TNUXListViewPartViewInfo* Part(Integer AIndex) const { return static_cast<TNUXListViewPartViewInfo*>(GetItem(AIndex)); }
    TNUXListViewPartViewInfo* PartAt(Integer X, Integer Y) const;

    void DblClick(Integer X, Integer Y);
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseMove(TShiftState Shift, Integer X, Integer Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseLeave();
    void Draw(TCanvas* ACanvas);
    TCursor GetCursor(Integer X, Integer Y);

    TNUXListViewPartViewInfo* Pressed() const { return FPressed; }
    TNUXListViewPartViewInfo* Hot() const { return FHot; }
    // Forgets both (the parts are being rebuilt).
    void ResetParts() { FPressed = FHot = nullptr; }

private:
    void SetHot(TNUXListViewPartViewInfo* APart);

    // Kept apart from the hot part, because the pointer can leave a part while the button is still
    // down and the release belongs to the part that got the press.
    TNUXListViewPartViewInfo* FPressed = nullptr;
    TNUXListViewPartViewInfo* FHot = nullptr;
};

// A place where a dragged header may be dropped. DragBegin and DragEnd frame the whole move, and
// DragOver answers whether the column can go to that point. The column bar is one such target, and
// others can be registered with the dragger.
struct INUXistViewColumnDropTarget : virtual IUnknown {
    DECLARE_INTERFACE(INUXistViewColumnDropTarget, IUnknown, "{DD1A1002-2B4F-4063-A301-C7A202BBEA50}")
    virtual bool DragOver(Integer X, Integer Y, TNUXListViewColumn* AColumn) = 0;
    virtual void Drop(Integer X, Integer Y, TNUXListViewColumn* AColumn) = 0;
    virtual void DragLeave() = 0;
    virtual void DragBegin() = 0;
    virtual void DragEnd() = 0;
};

// A borderless popup owned by the list view's window that never keeps the
// activation, alpha blended at 100 of 255, showing one bitmap at its size.
class TNUXListViewDragWindow : public TNUXForm {
    DECLARE_CLASS(TNUXListViewDragWindow, TNUXForm)
public:
    // 100 of 255 is about 39 per cent, so the headers under the dragged picture can still be read.
    static constexpr Byte Alpha = 100;
    explicit TNUXListViewDragWindow(TWinControl* AOwnerWindow);
    ~TNUXListViewDragWindow() override;

    // Takes the bitmap; AShaped: only its pixels that are not magenta show.
    void SetBitmap(TBitmap* ABitmap, bool AShaped);
    // Its top-left at the screen point, shown without activation.
    void ShowAt(const TPoint& P);
    void HideWindow();
    TBitmap* Bitmap() const { return FBitmap; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    // Owned by the window once SetBitmap has taken it: the caller must not free it, and a bitmap
    // that is replaced has to be freed here.
    TBitmap* FBitmap = nullptr;
};

// Column resizing and moving; a move shows the header under the pointer and
// arrows at the place it would go, and ends on a registered drop target.
class TNUXListViewColumnDragger : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewColumnDragger, TNUXListViewSubComponent)
public:
    enum : Byte { dkNone = 0, dkResize = 1, dkMove = 2 };
    // Pixels the arrows reach above and below the header.
    static constexpr Integer ArrowsOverhang = 12;
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    ~TNUXListViewColumnDragger() override;

    // A press only prepares the drag: the column, the kind and the press point are noted, and the
    // drag proper starts in CheckStart. This way a plain click on a header still sorts.
    void BeginDrag(Integer X, Integer Y, TNUXListViewColumnViewInfo* AColumn, Byte AKind);
    void DragMove(Integer X, Integer Y);
    void EndDrag(Integer X, Integer Y);
    void Cancel();
    void RegisterDropTarget(INUXistViewColumnDropTarget* ATarget);
    void UnregisterDropTarget(INUXistViewColumnDropTarget* ATarget);

    TNUXListViewColumnViewInfo* Column() const { return FColumn; }
    Byte Kind() const { return FKind; }
    bool Dragging() const { return FDragging; }
    // Already true between the press and the first real movement, when Dragging is still false. A
    // column move gives false in both phases, because the kind is tested first.
    bool IsResizing() const { return FKind == dkResize && (FDragging || FPending); }
    TNUXListViewDragWindow* DragImage() const { return FDragImage; }
    TNUXListViewDragWindow* Arrows() const { return FArrows; }
    INUXistViewColumnDropTarget* DropTarget() const { return FDropTarget; }

private:
    void CheckStart(Integer X, Integer Y);
    void PrepareWindows();
    void FreeWindows();
    void PlaceArrows(Integer X, Integer Y);

    // Borrowed from the column bar. Rebuilding the headers frees the old ones, so a drag must be
    // cancelled or finished before its header goes.
    TNUXListViewColumnViewInfo* FColumn = nullptr;
    TPoint FOffset;
    Byte FKind = dkNone;
    bool FPending = false;
    bool FDragging = false;
    TPoint FPressPoint;
    TNUXListViewDragWindow* FDragImage = nullptr;
    // Taller than the header by ArrowsOverhang on both sides: for a header of 20 pixels that makes
    // 12 + 20 + 12 = 44.
    TNUXListViewDragWindow* FArrows = nullptr;
    INUXistViewColumnDropTarget* FDropTarget = nullptr;
    // Plain pointers that hold no reference on the interfaces, so a target has to unregister
    // before it is destroyed.
    std::vector<INUXistViewColumnDropTarget*> FDropTargets;
};

// The laid-out header of one column. Its rectangles are derived from the column and are replaced
// at each layout, so nothing that has to last belongs here.
class TNUXListViewColumnViewInfo : public TObject {
    DECLARE_CLASS(TNUXListViewColumnViewInfo, TObject)
public:
    explicit TNUXListViewColumnViewInfo(TNUXListViewColumn* AColumn);
    ~TNUXListViewColumnViewInfo() override;

    // The width the column asks for. Width gives the one the layout settled on, and SetWidth can
    // change that without touching the column's own setting.
    virtual Integer GetWidth() { return FColumn->Width(); }
    virtual TNUXCustomListView* GetListView() { return FColumn->ListView(); }
    virtual void DrawCheckBox(TCanvas* ACanvas);
    virtual void DrawImage(TCanvas* ACanvas);
    virtual void DrawSortArrow(TCanvas* ACanvas);
    virtual void DrawText(TCanvas* ACanvas);
    // R is passed by reference through the steps, each of which can take its piece from it. The
    // order of the calls thus fixes the order of the pieces, and the text has to come last to get
    // the remaining room.
    virtual void CalculateCheckBox(TRect& R);
    virtual void CalculateContent();
    virtual void CalculateImage(TRect& R);
    virtual void CalculateSortArea(TRect& R);
    // Laid out at AOrigin.X, which moves by the width.
    virtual void Calculate(TPoint& AOrigin, const TRect& ABarRect, bool AHasCheckBox);
    virtual void HitTest(TNUXListViewHitInfo& AInfo);
    virtual void Draw(TCanvas* ACanvas);

    TNUXListViewColumn* Column() const { return FColumn; }
    const TRect& Bounds() const { return FBounds; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    const TRect& TextRect() const { return FTextRect; }
    const TRect& CheckBoxRect() const { return FCheckBoxRect; }
    const TRect& SortArrowRect() const { return FSortArrowRect; }
    Integer HeaderCheckState() const { return FHeaderCheckState; }
    void SetHeaderCheckState(Integer Value) { FHeaderCheckState = Value; }
    bool Highlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value) { FHighlighted = Value; }

private:
    TBitmap* FBackground = nullptr;
    TNUXBorders FBackgroundBorders;
    Integer FHeaderCheckState = 0;
    TNUXListViewColumn* FColumn;
    Integer FWidth = 0;
    // Only the right and the bottom edge, so that two neighbouring headers have one line between
    // them instead of two.
    TNUXBorders FBorders{mRight, mBottom};
    TRect FBounds;
    TRect FCheckBoxRect;
    TRect FImageRect;
    TRect FSortNumberRect;
    TRect FSortArrowRect;
    TRect FTextRect;
    bool FHasCheckBox = false;
    bool FHighlighted = false;
};


// Both the strip of headers and a drop target for them: its dragger moves a header and reports
// back through the drop target methods. The interface is inherited virtually, so IUnknown is there
// once.
class TNUXListViewColumnBarViewInfo : public TNUXListViewPartViewInfo, public virtual INUXistViewColumnDropTarget {
    DECLARE_CLASS(TNUXListViewColumnBarViewInfo, TNUXListViewPartViewInfo)
public:
    explicit TNUXListViewColumnBarViewInfo(TNUXCustomListView* AListView);
    ~TNUXListViewColumnBarViewInfo() override;

    void HitTest(TNUXListViewHitInfo& AInfo) override;
    void Draw(TCanvas* ACanvas) override;
    void DblClick(Integer X, Integer Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    TCursor GetCursor(Integer X, Integer Y) override;
    bool GetHint(Integer X, Integer Y, TNUXListViewHintData& AData) override;
    void Calculate(TRect& R, Byte AFlags) override;

    virtual TNUXListViewColumnViewInfo* CreateColumnViewInfo(TNUXListViewColumn* AColumn);
    // Receives a finished hit record, as ClickAt does, so a subclass can change what a press or a
    // click does without repeating the hit test.
    virtual void MouseDownAt(const TNUXListViewHitInfo& AInfo);
    virtual void ClickAt(const TNUXListViewHitInfo& AInfo);
    // One running origin passes through the headers and each Calculate moves it on by the header's
    // width: widths of 100, 60 and 80 from X 0 start at 0, 100 and 160. The draw order therefore
    // has to be final before this runs.
    virtual void CalculateColumns();
    // Replaces the header objects, while CalculateColumns places the ones that exist. A pointer
    // taken from Columns or FindByColumn is not valid afterwards.
    virtual void RebuildColumns();
    virtual bool FindColumnViewInfo(const TPoint& P, TNUXListViewColumnViewInfo*& AViewInfo);

    // INUXistViewColumnDropTarget.
    bool DragOver(Integer X, Integer Y, TNUXListViewColumn* AColumn) override;
    void Drop(Integer X, Integer Y, TNUXListViewColumn* AColumn) override;
    void DragLeave() override;
    void DragBegin() override {}
    // Ending a move needs no more than leaving the bar does. The end can follow a leave, so
    // DragLeave has to work when there is no mark left to remove.
    void DragEnd() override { DragLeave(); }

    TNUXListViewColumnDragger* Dragger() const { return FDragger; }
    Integer ColumnCount() const { return Integer(FColumns.size()); }
    // Counts the headers in FColumns, not the columns in the collection, and checks no range. Use
    // FindByColumn to get from a column to its header.
    TNUXListViewColumnViewInfo* Columns(Integer AIndex) const { return FColumns[size_t(AIndex)]; }
    TNUXListViewColumnViewInfo* FindByColumn(TNUXListViewColumn* AColumn) const;
    Integer HeaderCheckState() const { return FHeaderCheckState; }

private:
    void ClearColumns();
    void SetDropTarget(Integer AIndex);

    TNUXListViewColumnDragger* FDragger;
    std::vector<TNUXListViewColumnViewInfo*> FColumns;
    Integer FHeaderCheckState = 0;
    // -1 while no place is marked. Change it through SetDropTarget, so that the mark on the screen
    // follows the value.
    Integer FDropTargetIndex = -1;
};

// Holds templates worked out once per layout: where the check box and the image stand in a row,
// and the text margins. For a given row a template is only placed into that row's rectangle, so
// rows need no rectangles of their own.
class TNUXListViewItemsViewInfo : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewItemsViewInfo, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;

    virtual void Calculate();
    virtual TRect GetCheckBoxRect(const TRect& ARowContentRect);
    virtual TRect GetImageRect(const TRect& ARowContentRect);

    // Left, top, right, bottom.
    const TRect& FirstColumnMargins() const { return FFirstColumnMargins; }
    const TRect& ColumnMargins() const { return FColumnMargins; }
    // Returns a reference to one of the two members, so a caller sees new values after the next
    // Calculate and must not keep it longer than this object lives.
    const TRect& MarginsOf(Integer AColumnIndex) const;

private:
    TRect Place(const TRect& ATemplate, const TRect& ARowContentRect);

    TRect FCheckBoxRect;
    TRect FImageRect;
    TRect FFirstColumnMargins;
    // Four distances in a TRect, not a rectangle. With 4 at the left and 4 at the right a cell of
    // 100 pixels leaves 92 for its text, and a text of 60 needs a column of 68.
    TRect FColumnMargins{4, 0, 4, 0};
};

class TNUXListViewSelectionViewInfo : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewSelectionViewInfo, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    // Meaningful only while Visible is true.
    TRect Rect;
    bool Visible = false;
};

// The selection rectangle, and dragging items out as files or within the
// program.
class TNUXListViewTableDragHelper : public TNUXListViewSubComponent,
                                    public virtual INUXDropSourceOperation,
                                    public virtual INUXDropSourceData {
    DECLARE_CLASS(TNUXListViewTableDragHelper, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    ~TNUXListViewTableDragHelper() override;

    void MouseDown(Integer AIndex, const TPoint& P, TMouseButton Button);
    void MouseMove(const TPoint& P);
    void MouseUp();
    void MouseLeave();
    void Cancel();

    // INUXDropSourceOperation and INUXDropSourceData. With
    // DragDropReordering the list is a drop target of its own drag, so that
    // a file drag reorders it too; such a drop never reports a move, so
    // that a handler deleting moved files keeps them.
    void DropSourceBegin() override;
    // Leaves the flag as the caller set it, so the drop goes ahead or not without a say from the
    // list.
    void DropSourceDrop(bool&) override {}
    void DropSourceEnd(DWORD AEffect, TShiftState AShift) override;
    // The event behind it runs on the drag's thread, so nothing on this path may touch windows or
    // start a layout.
    void DropSourceGetFiles(TNUXStringList* AFiles) override;

    bool Dragging() const { return FDragging; }
    bool Pending() const { return FPending; }
    bool RectMode() const { return FRectMode; }
    TNUXTimer* Timer() const { return FTimer; }
    TNUXDropTarget* OwnDropTarget() const { return FDropTarget; }

private:
    void StartDrag();
    void OwnDragOver(TObject*, TShiftState, const TPoint& P, UnicodeString&, bool& Allow, TNUXDropAction&);
    void OwnDrop(TObject*, TShiftState, const TPoint& P, TNUXDropAction);
    void UpdateRect(const TPoint& P);
    void TimerTick(TObject*);

    TNUXTimer* FTimer = nullptr;
    bool FDragging = false;
    bool FPending = false;
    Integer FPressedIndex = -1;
    TPoint FPressPoint;
    Integer FRangeEnd = -1;
    bool FRectMode = false;
    TPoint FAnchor;
    // The timer goes on scrolling by this step while the pointer rests outside the rows, when no
    // further mouse moves arrive to do it. Zero means no scrolling.
    Integer FScrollStep = 0;
    TNUXDropTarget* FDropTarget = nullptr;
    // Tells DropSourceEnd that the list itself took the drop. Without it a reorder would look like
    // a move to another program, and a handler could delete files that are still listed.
    bool FDroppedOnSelf = false;
};

// Places the rows and keeps the offsets, the visible range, the scroll bars and the hot row. Rows
// are laid out once in content coordinates, so scrolling changes the offsets and leaves the items'
// tops alone.
class TNUXListViewTableViewInfo : public TNUXListViewPartViewInfo {
    DECLARE_CLASS(TNUXListViewTableViewInfo, TNUXListViewPartViewInfo)
public:
    void HitTest(TNUXListViewHitInfo& AInfo) override;
    void Draw(TCanvas* ACanvas) override;
    void DblClick(Integer X, Integer Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    TCursor GetCursor(Integer X, Integer Y) override;
    bool GetHint(Integer X, Integer Y, TNUXListViewHintData& AData) override;
    void Calculate(TRect& R, Byte AFlags) override;

    // The list view's update lock.
    void BeginUpdate() override;
    void EndUpdate() override;
    explicit TNUXListViewTableViewInfo(TNUXCustomListView* AListView);
    virtual TNUXListViewTableDragHelper* CreateDragHelper();
    // The default height goes in and the row's own height comes out, so a measure handler that
    // leaves its value alone gets the normal row.
    virtual Integer MeasureItem(TNUXListViewItem* AItem, Integer ADefaultHeight);
    virtual Integer GetDefaultItemHeight();
    virtual bool GetHotTrack();
    virtual TNUXListViewPainterClass GetPainterClass();
    // Only marks the range; the indices are worked out when they are next asked for, so several
    // changes in a row cost one calculation. That is why TopIndex, LargestTopIndex,
    // LastFullyVisibleIndex and VisibleRowCount are not const.
    virtual void InvalidateVisibleRange() { FVisibleRangeStale = true; }
    virtual void UpdateScrollBars();
    virtual TSize GetContentSize();
    virtual bool GetScrollInfo(TScrollBarKind AKind, TNUXScrollInfo& AInfo);
    // Each bar takes its room from R, which can make the other one necessary: content exactly as
    // high as the area no longer fits once a horizontal bar stands below it.
    virtual void PlaceScrollBars(TRect& R);
    // Depends on the final row order and on the groups' first items, so Regroup and OrderByGroups
    // have to come before it. The content size, the scroll bars and the visible range depend on
    // the tops given out here and have to follow.
    virtual void CalculateItemPositions();
    virtual void Regroup();
    // Rows are shown in list order, so the items of a group have to be brought together in the
    // list. Items A, B and C in groups x, y and x end up as A, C, B when x comes first.
    virtual void OrderByGroups();
    virtual void CalculateVisibleRange();
    // ScrollPos is passed by reference, here and in VertScroll, so the position can be corrected
    // to an allowed offset before the bar takes it.
    virtual void HorzScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    virtual void VertScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    virtual void DblClickAt(Integer X, Integer Y, const TNUXListViewHitInfo& AInfo);
    virtual void MouseDownAt(TMouseButton Button, TShiftState Shift, const TNUXListViewHitInfo& AInfo);
    virtual void MouseUpAt(TMouseButton Button, TShiftState Shift, const TNUXListViewHitInfo& AInfo);
    virtual void GetCellRect(Integer AIndex, Integer AColumnIndex, TRect& R);
    virtual void GetRowRect(Integer AIndex, TRect& R);

    ~TNUXListViewTableViewInfo() override;

    // The display index for cells, check boxes and images, else -1.
    Integer HitTestIndex(Integer X, Integer Y, TNUXListViewHitInfo& AInfo);
    void SetHorzOffset(Integer AValue);
    void SetVertOffset(Integer AValue);
    // Frees both bars (the style changed).
    void DestroyScrollBars();

    Integer TopIndex();
    Integer LargestTopIndex();
    Integer LastFullyVisibleIndex();
    Integer VisibleRowCount();
    const TRect& ContentRect() const { return FContentRect; }
    const TSize& ContentSize() const { return FContentSize; }
    // The client position of content point (0, 0). With the content rectangle at (1, 21) and
    // offsets of 30 and 45 it is (-29, -24), so a row with Top 60 starts at client Y 36. Subtract
    // it from a client point to get the content point that FindItemAtPoint expects.
    TPoint Origin() const { return {FContentRect.Left - FHorzOffset, FContentRect.Top - FVertOffset}; }
    Integer HorzOffset() const { return FHorzOffset; }
    Integer VertOffset() const { return FVertOffset; }
    Integer HotIndex() const { return FHotIndex; }
    void SetHotIndex(Integer Value);
    TNUXListViewTableDragHelper* DragHelper() const { return FDragHelper; }
    TNUXListViewPainter* Painter() const { return FPainter; }
    TNUXScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
    TNUXScrollBar* VertScrollBar() const { return FVertScrollBar; }
    TNUXListViewSelectionViewInfo* Selection() const { return FSelection; }

private:
    TNUXScrollBar* MakeScrollBar(TScrollBarKind AKind);
    void OffsetChanged();

    TSize FContentSize;
    TNUXListViewTableDragHelper* FDragHelper = nullptr;
    // A display index, with -1 for none. After a sort or a removal the same number stands for
    // another item.
    Integer FHotIndex = -1;
    // Starts as true, so the first question about visible rows runs the calculation instead of
    // answering with the initial values below.
    bool FVisibleRangeStale = true;
    Integer FLastFullyVisible = -1;
    Integer FLastIndex = -1;
    Integer FTopIndex = 0;
    Integer FLargestTopIndex = 0;
    Integer FVisibleCount = 0;
    TNUXListViewPainter* FPainter = nullptr;
    TNUXScrollBar* FHorzScrollBar = nullptr;
    // Null until a bar has been made and again after DestroyScrollBars, so test both bar pointers
    // before use.
    TNUXScrollBar* FVertScrollBar = nullptr;
    TNUXListViewSelectionViewInfo* FSelection = nullptr;
    TRect FContentRect;
    Integer FHorzOffset = 0;
    // In pixels, not in rows, as Origin subtracts it directly. A row can therefore be cut off at
    // the top edge.
    Integer FVertOffset = 0;
};

// Splits the painting of a row into virtual steps, so a subclass named by GetPainterClass can
// replace one of them and keep the rest.
class TNUXListViewPainter : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewPainter, TNUXListViewSubComponent)
public:
    explicit TNUXListViewPainter(TNUXCustomListView* AListView) : TNUXListViewSubComponent(AListView) {}

    // AFirst is passed in because the draw order can put any column first, so the column's
    // collection index does not tell.
    virtual void DrawCell(TCanvas* ACanvas, const TRect& R, Integer AIndex, TNUXListViewItem* AItem,
                          TNUXListViewColumn* AColumn, bool AFirst);
    virtual void DrawImage(TCanvas* ACanvas, const TRect& R, TNUXListViewItem* AItem);
    virtual void DrawCellText(TCanvas* ACanvas, const TRect& R, Integer AIndex, TNUXListViewItem* AItem,
                              Integer AColumnIndex, TAlignment AAlignment);
    virtual void DrawVertLines(TCanvas* ACanvas, const TRect& R);
    virtual void DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AChecked, bool AEnabled);
    virtual void DrawScrollBarCorner(TCanvas* ACanvas, const TRect& R);
    virtual void DrawRow(TCanvas* ACanvas, const TRect& R, Integer AIndex);
    virtual void DrawRowBackground(TCanvas* ACanvas, const TRect& R, Integer AIndex);
    virtual void DrawGroupFooter(TCanvas* ACanvas, const TRect& R);
    virtual void DrawGroupHeader(TCanvas* ACanvas, const TRect& R, TNUXListViewItem* AItem);
    virtual void DrawRowLines(TCanvas* ACanvas, const TRect& R, Integer AIndex);
};

// --- Interaction -----------------------------------------------------------------------------

class TNUXListViewNavigation : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewNavigation, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;

    // Key is passed by reference: setting it to 0 is the usual way to say that the key is used up
    // and needs no further handling.
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void MouseDown(Integer AIndex, Integer X, Integer Y, TMouseButton Button);
    virtual void MouseUp(Integer AIndex, TMouseButton Button);
    virtual void KeyPress(char16_t& Key);
    // A pan scrolls by the distance moved since its previous event.
    virtual void Gesture(const TGestureEventInfo& EventInfo, bool& Handled);

    void MoveFocus(Integer AIndex, TShiftState AShift);
    void GoTo(Integer AIndex, TShiftState AShift);
    // The bounds are display indices. SelectRange(2, 4, true, true) leaves just rows 2, 3 and 4
    // selected; without AClearFirst the rows are added to the selection, or taken out of it when
    // ASelect is false.
    void SelectRange(Integer A, Integer B, bool AClearFirst, bool ASelect);
    // Searches for a non-empty text; keeps the old one when nothing matches.
    void SetSearchText(const UnicodeString& AValue);
    void ResetSearch() { FSearchText.clear(); }
    // -1 means that no range has a fixed end. The anchor is a display index, so it has to be reset
    // when rows are reordered or removed, or the next range would start at another item.
    void ResetAnchor() { FAnchor = -1; }

    const UnicodeString& SearchText() const { return FSearchText; }
    Integer Anchor() const { return FAnchor; }
    bool ControlDragStarting() const { return FControlDragStarting; }
    void SetControlDragStarting(bool Value) { FControlDragStarting = Value; }

private:
    UnicodeString FSearchText;
    bool FControlDragStarting = false;
    Integer FAnchor = -1;
    // Each pan event has to store its own point here. Events at Y 100, 90 and 75 then scroll by 10
    // and 15; measured from the first point, the third would scroll by 25.
    TPoint FLastGesturePoint;
    bool FWasSelected = false;
};

// The hint of a truncated cell or header: shown after the application's hint
// pause over the same text, then for at most ten ticks of 300 ms; hidden when
// the application is deactivated.
class TNUXListViewHint : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewHint, TNUXListViewSubComponent)
public:
    explicit TNUXListViewHint(TNUXCustomListView* AListView);
    ~TNUXListViewHint() override;

    void ShowCellHint(const TNUXListViewHintData& AData);
    void HideCellHint();
    TNUXHintWindow* Window() const { return FWindow; }

private:
    void TimerTick(TObject*);
    void ApplicationDeactivated(TObject*) { HideCellHint(); }
    // The hint data under the cursor now.
    bool DataAtCursor(TNUXListViewHintData& AData);

    TNUXHintWindow* FWindow = nullptr;
    // What the running wait or the shown hint belongs to. Comparing it with the data under the
    // cursor by SameAs tells whether the pointer is still on the same cell.
    TNUXListViewHintData FData;
    // Needed beside FData, because two default records have the same references and would pass for
    // the same text.
    bool FHasData = false;
    TNUXTimer* FTimer;
    TApplicationEvents* FApplicationEvents;
    Byte FState = 0;
    // Limits how long a hint stays: ten ticks of 300 ms are about 3 seconds.
    Integer FTicks = 0;
};

// What an in-place editor is given.
struct TNUXInplaceInfo {
    TRect Bounds;
    Integer ColumnIndex = -1;
    TWinControl* Parent = nullptr;
    Integer RowIndex = -1;
    // The editor talks back through these callbacks only. Apply and Cancel of the controller take
    // an unused TObject* so that they fit a TNotifyEvent, and its default allows a direct call.
    TNotifyEvent OnApply;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnCancel;
};

// Handles one editor at a time. An editor applies or cancels from inside its own event handler, so
// freeing it there would leave that handler running in a destroyed object. Posting messages lets
// the handler return first; the control then writes the value and closes the editor.
class TNUXListViewEditingController : public TNUXListViewSubComponent {
    DECLARE_CLASS(TNUXListViewEditingController, TNUXListViewSubComponent)
public:
    using TNUXListViewSubComponent::TNUXListViewSubComponent;
    ~TNUXListViewEditingController() override;

    void Start(Integer ARow, Integer AColumn, const TRect& R);
    // Reads the editor's value and posts the apply and close messages.
    void Apply(TObject* = nullptr);
    // Posts the close message.
    void Cancel(TObject* = nullptr);
    void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The applied value goes to the edited item, while it exists.
    void ApplyValue();
    // Frees the editor, then writes a value applied but not yet written; an
    // editor closed from outside (a click on another row) applies its value,
    // one that cancelled itself (Escape) does not.
    void CloseEditor();
    // The item is being deleted: a value still queued for it is dropped.
    void ItemDeleted(TNUXListViewItem* AItem);

    TWinControl* Editor() const { return FEditor; }
    Integer Column() const { return FColumn; }
    Integer Row() const { return FRow; }
    TNUXListViewItem* EditedItem() const { return FItem; }

private:
    TWinControl* FEditor = nullptr;
    TRect FCellRect;
    Integer FColumn = -1;
    Integer FRow = -1;
    // The edited item itself: its display index changes with every sort.
    TNUXListViewItem* FItem = nullptr;
    UnicodeString FValue;
    // Tells a waiting value from none. An empty text cannot serve for that, since clearing a cell
    // is a valid edit.
    bool FHasValue = false;
    // The editor applied or cancelled itself.
    bool FClosing = false;
};

// A borderless edit with an "ok" label at its right.
class TNUXListViewCellEdit : public TNUXPanel, public virtual INUXInplaceControl {
    DECLARE_CLASS(TNUXListViewCellEdit, TNUXPanel)
public:
    explicit TNUXListViewCellEdit(TComponent* AOwner);
    void Setup(TNUXCustomListView* AListView, const TNUXInplaceInfo& AParams);

    UnicodeString InplaceGetValue() override;
    void InplaceSetFocus() override;
    void InplaceSetValue(const UnicodeString& AValue) override;

    TCustomEdit* TextBox() const { return FTextBox; }
    TNUXLabel* OkLabel() const { return FOkLabel; }

private:
    void TextBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void TextBoxExit(TObject*);
    void OkClick(TObject*);

    TCustomEdit* FTextBox;
    TNUXLabel* FOkLabel;
    // A copy, because the callbacks are needed when the user acts, after Setup has returned and
    // its argument may be gone.
    TNUXInplaceInfo FParams;
    // Closing takes the focus from the text box, which calls TextBoxExit. The flag keeps that exit
    // from applying once more after a key or the label has already ended the edit.
    bool FClosing = false;
};

// --- The control -----------------------------------------------------------------------------

struct TNUXListViewFocusState {
    // FocusSave fills the record and FocusRestore reads it, around a change of the rows. It
    // carries the item as well as the index, since after a sort the item still names the same row
    // while the index does not.
    bool KeepIndex = false;
    // Borrowed: if the item is deleted between saving and restoring, this pointer must not be
    // followed.
    TNUXListViewItem* ActiveItem = nullptr;
    Integer FocusedIndex = -1;
};

using TNUXListViewSelectItemEvent = TEvent<void(TObject* Sender, TNUXListViewItem* AItem)>;
using TNUXListViewColumnClickEvent = TEvent<void(TObject* Sender, Integer AIndex, bool& AHandled)>;
using TNUXListViewDrawCellEvent = TEvent<bool(TObject* Sender, const TRect& R, Integer AItemID, Integer ASubItem)>;
using TNUXCustomDrawEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, bool& AHandled)>;
using TNUXListViewDrawItemEvent = TEvent<void(TCanvas* ACanvas, TRect& R, Integer ID, TNUXListViewItem* AItem)>;
using TNUXListViewValidateValue =
    TEvent<void(TObject* Sender, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue)>;
using TNUXListViewCreateEditEvent =
    TEvent<TWinControl*(TObject* Sender, const TNUXInplaceInfo& Params, bool& AHandled)>;
using TNUXListViewInitializeEditEvent =
    TEvent<void(TObject* Sender, const TNUXInplaceInfo& Params, TWinControl* AEdit)>;
using TNUXListViewOnGetItemClass = TEvent<void(TObject* Sender, TNUXListViewItemClass& AClass)>;
using TNUXListViewGetCursorEvent = TEvent<void(TObject* Sender, Integer X, Integer Y, Integer ID, TCursor& ACursor)>;
using TNUXListViewGetItemBackgroundEvent = TEvent<void(TObject* Sender, Integer Index, TColor& AColor)>;
using TNUXListViewGetItemGroupNameEvent =
    TEvent<bool(TObject* Sender, TNUXListViewItem* AItem, UnicodeString& AName)>;
using TNUXListViewGetStyleEvent =
    TEvent<void(TObject* Sender, TNUXListViewItem* AItem, Integer AColumnIndex, TFontStyles& AStyle)>;
using TNUXListViewDropSourceStartEvent =
    TEvent<void(TObject* Sender, bool& AAllow, TNUXDropSourceActions& AAllowAction)>;
using TNUXListViewDropSourceFinishEvent = TEvent<void(TObject* Sender, bool AMoveAction)>;
// Fired on the drag's thread: its handler must not touch windows.
using TNUXListViewDropSourceDataEvent = TEvent<void(TObject* Sender, TNUXStringList* AFiles)>;
using TNUXListViewMeasureItemEvent = TEvent<void(TObject* Sender, TNUXListViewItem* AItem, Integer& AHeight)>;

// The registered messages that apply an edited value and close the editor.
UINT ListViewApplyDataMessage();
// Registered messages get their numbers from Windows at run time. That is why these are functions
// and not constants, and why they have to be compared in Dispatch instead of standing in a switch.
UINT ListViewCloseEditorMessage();

// Owns the helpers and joins their work: it passes input to the parts and the navigation, takes
// change reports from columns, items and options, and decides when they are applied. Its virtual
// Create and Do methods are the places for a subclass to put in its own objects or to step into an
// event.
class TNUXCustomListView : public TNUXCustomControl {
    DECLARE_CLASS(TNUXCustomListView, TNUXCustomControl)
public:
    explicit TNUXCustomListView(TComponent* AOwner);
    ~TNUXCustomListView() override;
    // Runs on the complete object. The virtual Create methods called from the constructor would
    // run this class's versions even in a subclass, as C++ does not dispatch to a part that is not
    // built yet.
    void AfterConstruction() override;
    // Runs before the destructors, while virtual calls still reach the subclass.
    void BeforeDestruction() override;

    // The ten of the base that the list view overrides.
    void MouseLeave() override;
    void ResourceChanged() override;
    TCursor GetCursor(const TPoint& P) override;
    void Localize(const UnicodeString& ASection) override;

    virtual TNUXListViewColumns* CreateColumns();
    virtual TNUXListViewColumnBarViewInfo* CreateColumnBarViewInfo();
    virtual TNUXListViewItemsViewInfo* CreateItemsViewInfo();
    virtual TNUXListViewNavigation* CreateNavigation();
    // AHelper counts only when the result is true. An override can supply a helper of its own
    // here, which changes the order for each automatic sort and not just for one call.
    virtual bool CreateSortHelper(TNUXListViewCustomSortHelper*& AHelper);
    virtual TNUXListViewTableViewInfo* CreateTableViewInfo();
    virtual void GetBorderWidths(TRect& R);
    virtual TNUXListViewPainterClass GetPainterClass();
    virtual void Changed(Byte AFlags);
    virtual void DrawBorders(TCanvas* ACanvas, const TRect& R);
    virtual void SelectOnly(TNUXListViewItem* AItem);
    virtual void AfterCalculate();
    virtual Integer GetColumnContentWidth(Integer AFirst, Integer ALast, Integer AColumn);
    virtual void CalculateParts(TRect& R, Byte AFlags);
    virtual TNUXListViewGroupInfoClass GetGroupInfoClass();
    virtual bool IsGroupingEnabled();
    // The name alone identifies the group. GetOrCreate matches it ignoring case, so items named
    // Alpha and ALPHA share a group, which keeps the caption it was first made with.
    virtual void GetItemGroupName(TNUXListViewItem* AItem, UnicodeString& AName);
    virtual void FocusSave(TNUXListViewFocusState& AState);
    virtual void FocusRestore(const TNUXListViewFocusState& AState);
    virtual void CreateViewInfos();
    virtual void DestroyViewInfos();
    virtual bool CreateEditor(const TNUXInplaceInfo& AParams, TWinControl*& AEditor);
    virtual bool DoDrawCell(const TRect& R, Integer AItemID, Integer ASubItem);
    virtual bool DoDrawCellBackground(const TRect& R, Integer AItemID, Integer ASubItem);
    virtual bool DoDrawColumnBar(TCanvas* ACanvas, const TRect& R);
    virtual bool DoDrawLine(TCanvas* ACanvas, TRect& R, Integer ID, TNUXListViewItem* AItem);
    virtual void DoCalculated();
    virtual void DoCheck(TNUXListViewItem* AItem);
    virtual void DoColumnIndexChanged();
    // AValue is passed by reference, so a handler can correct the text before it goes into the
    // item.
    virtual void DoEditApply(Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue);
    virtual void PrepareFont(TFont* AFont, Integer AItemIndex, Integer AColumn, TAlignment& AAlignment);
    virtual void DoGetCursor(Integer X, Integer Y, Integer ID, TCursor& ACursor);
    virtual void DoGetClass(TNUXListViewItemClass& AItemClass);
    virtual void DoMeasure(TNUXListViewItem* AItem, Integer& AHeight);
    virtual void DoSelectItem();
    virtual bool DoDropSourceStart(bool& AAllow, TNUXDropSourceActions& AActions);
    virtual void DoDropSourceFinish(bool AMoveAction);
    virtual void DoDropSourceData(TNUXStringList* AFiles);
    virtual void Clear();
    virtual void DeleteSelected();
    virtual void ExchangeItems(TNUXListViewItem* A, TNUXListViewItem* B);
    virtual void ConfigLoad(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AName);
    virtual void ConfigSave(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AName);
    virtual TColor GetRowColor(Integer AIndex);
    virtual TColor GetTextColor(Integer AIndex);

    // Items and selection.
    TNUXListViewItem* AddItem() { return InsertItem(-1); }
    // A negative index means the end.
    TNUXListViewItem* InsertItem(Integer AIndex);
    Integer GetItemCount() const { return FItems->Count(); }
    TNUXListViewItem* GetActiveItem() const;
    bool HasSelection() const { return FSelection->Count() > 0; }
    Integer GetItemIndex() const;
    // An index outside the list, such as -1, becomes null, so SelectOnly has to accept null as no
    // item.
    void SetItemIndex(Integer AIndex) { SelectOnly(FItems->GetItem(AIndex)); }
    void SetFocusedItem(TNUXListViewItem* AItem, bool AMakeVisible);
    void SetFocusedIndex(Integer AIndex, bool AMakeVisible) { SetFocusedItem(FItems->GetItem(AIndex), AMakeVisible); }
    void SetSelected(TNUXListViewItem* AItem, bool AValue);
    void ClearSelection();
    void SelectAll();
    TNUXListViewItem* FindByCaption(const UnicodeString& AText) const;
    void MakeVisible(Integer AIndex);
    void ScrollTo(Integer AIndex);
    void SetFocusedColumn(Integer AIndex);
    // The selected items taken out and put back as a block at AIndex.
    void MoveSelectedTo(Integer AIndex);

    // Update and change.
    void BeginUpdate();
    // Locks nest by FLockCount: after two BeginUpdate calls the first EndUpdate leaves 1 and the
    // control stays locked, and the second reaches 0 and lets the collected changes run. A
    // BeginUpdate without its EndUpdate keeps changes waiting for good, so pair them on error
    // paths too.
    void EndUpdate();
    bool IsLocked() const { return FLockCount > 0; }
    void FullRefresh();
    // Asks for positions as well, because the header's room can move to other rows. It is a
    // request: inside a batch the groups are still the old ones when it returns.
    void Regroup() { Changed(lvcPositions | lvcRegroup); }
    void Calculate();

    // Sorting: a pending re-sort runs.
    void Sort();
    void SortManual(Integer AColumnIndex, Byte ADirection, TNUXListSortType ASortType);
    void CustomSort(TNUXListViewCompareFunction AFunction, void* AData);

    // Cell hints: P in client coordinates.
    void UpdateHint(Integer X, Integer Y);
    TNUXListViewHint* Hint() const { return FHint; }

    // Editing.
    void StartEditing();
    // Uses the controller without a null test, so it may be called only while the controller
    // exists.
    bool IsEditing() const { return FEditingController->Editor() != nullptr; }
    void CloseEditor() { FEditingController->CloseEditor(); }

    // The selection events of the changes so far are not fired.
    void DropSelectionEvents() { FPendingChanges &= Byte(~(lvcSelection | lvcFocusedColumn)); }
    // Columns report here: all columns, or one.
    void ColumnsChanged(bool AAll);

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders Value);
    TNUXListViewColumns* Columns() const { return FColumns; }
    void SetColumns(TNUXListViewColumns* Value);
    TNUXListViewColumnBarViewInfo* ColumnBar() const { return FColumnBar; }
    const TNUXListViewItemClass& ItemClass() const { return FItemClass; }
    TNUXListViewEditingController* EditingController() const { return FEditingController; }
    bool EnabledContent() const { return FEnabledContent; }
    void SetEnabledContent(bool Value);
    TNUXListViewItem* FocusedItem() const { return FFocusedItem; }
    TNUXListViewGroupInfoList* GroupInfos() const { return FGroupInfos; }
    TNUXListViewItems* Items() const { return FItems; }
    TNUXListViewItemsViewInfo* ItemsViewInfo() const { return FItemsViewInfo; }
    bool Modified() const { return FModified; }
    TNUXListViewNavigation* Navigation() const { return FNavigation; }
    TNUXlistViewBehaviorOptions* OptionsBehavior() const { return FOptionsBehavior; }
    // Copies the values into the control's own object, as the other setters that call Assign do.
    // The pointer stays the same, the caller keeps Value, and later changes to Value have no
    // effect here.
    void SetOptionsBehavior(TNUXlistViewBehaviorOptions* Value) { FOptionsBehavior->Assign(Value); }
    TNUXListViewColumnsOptions* OptionsColumns() const { return FOptionsColumns; }
    void SetOptionsColumns(TNUXListViewColumnsOptions* Value) { FOptionsColumns->Assign(Value); }
    TNUXListViewContentOptions* OptionsContent() const { return FOptionsContent; }
    void SetOptionsContent(TNUXListViewContentOptions* Value) { FOptionsContent->Assign(Value); }
    TNUXListViewSelectionOptions* OptionsSelection() const { return FOptionsSelection; }
    void SetOptionsSelection(TNUXListViewSelectionOptions* Value);
    TNUXListViewOptionsView* OptionsView() const { return FOptionsView; }
    void SetOptionsView(TNUXListViewOptionsView* Value);
    TNUXListViewPartViewInfoList* Parts() const { return FParts; }
    Integer FocusedColumn() const { return FFocusedColumn; }
    TNUXListViewItems* Selection() const { return FSelection; }
    TNUXStyleEditor* Style() const { return FStyle; }
    void SetStyle(TNUXStyleEditor* Value) { FStyle->Assign(Value); }
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    void SetStyleCheckBox(TNUXStyleCheckBox* Value) { FStyleCheckBox->Assign(Value); }
    TNUXStyleMenu* StyleMenu() const { return FStyleMenu; }
    void SetStyleMenu(TNUXStyleMenu* Value) { FStyleMenu->Assign(Value); }
    TNUXStyleScrollBar* StyleScrollBar() const { return FStyleScrollBar; }
    void SetStyleScrollBar(TNUXStyleScrollBar* Value) { FStyleScrollBar->Assign(Value); }
    TNUXStyleTable* StyleTable() const { return FStyleTable; }
    void SetStyleTable(TNUXStyleTable* Value) { FStyleTable->Assign(Value); }
    TNUXListViewTableViewInfo* Table() const { return FTable; }
    // Tests bit 0 alone, so other bits of FState do not disturb it: a state of 3 counts as
    // calculating, a state of 2 does not.
    bool IsCalculating() const { return (FState & 1) != 0; }

    TNotifyEvent OnCalculated;
    TNUXListViewSelectItemEvent OnCheck;
    TNUXListViewColumnClickEvent OnColumnClick;
    TNotifyEvent OnColumnIndexChanged;
    TNotifyEvent OnDragDropReorderingDone;
    TNUXListViewDrawCellEvent OnDrawCell;
    TNUXListViewDrawCellEvent OnDrawCellBackground;
    TNUXCustomDrawEvent OnDrawColumnBar;
    TNUXListViewDrawItemEvent OnDrawLine;
    TNUXListViewDropSourceDataEvent OnDropSourceData;
    TNUXListViewDropSourceFinishEvent OnDropSourceFinish;
    TNUXListViewDropSourceStartEvent OnDropSourceStart;
    TNUXListViewValidateValue OnEditApply;
    TNUXListViewCreateEditEvent OnEditCreate;
    TNUXListViewInitializeEditEvent OnEditInitialize;
    TKeyEvent OnEditKeyDown;
    TNUXListViewOnGetItemClass OnGetClass;
    TNUXListViewGetCursorEvent OnGetCursor;
    TNUXListViewGetItemBackgroundEvent OnGetItemBackground;
    TNUXListViewGetItemGroupNameEvent OnGetItemGroupName;
    TNUXListViewGetStyleEvent OnGetStyle;
    TNUXListViewMeasureItemEvent OnMeasure;
    TNUXListViewSelectItemEvent OnSelectItem;

protected:
    using TNUXCustomControl::Changed;
    // Sorting has to come before regrouping and both before the layout, as each step builds on the
    // row order the earlier one leaves.
    void ApplyChanges();

    void CreateHandle() override;
    void Loaded() override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoContextPopup(const TPoint& MousePos, bool& Handled) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    // Reordering within the list, with DragDropReordering.
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMMouseWheel(TMessage& Message) override;
    void WMContextMenu(TMessage& Message) override;
    // Tells Windows that the background is done, which avoids a flash before Paint. Paint
    // therefore has to cover the whole client area, or old pixels stay visible.
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
    void CMEnabledChanged(TMessage& Message) override;

private:
    friend class TNUXListViewItem;
    friend class TNUXListViewTableDragHelper;
    // The selection, the focus and the editing controller refer to items by address, so a removed
    // item has to be dropped from each. For a deletion AItem may already be freed, so it is good
    // for comparing only.
    void ItemsNotify(TNUXListViewCustomItems*, TNUXListViewItem* AItem, TListNotification AAction);
    // Reports instead of firing events, so selecting 100 rows in a batch sets the same two bits
    // 100 times and leads to one round of events.
    void SelectionChanged(TNUXList*) { Changed(lvcSelection | lvcFocusedColumn); }
    void ShowColumnMenu(const TPoint& AScreenPoint);
    void ColumnMenuClick(TObject* Sender);

    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXListViewColumns* FColumns = nullptr;
    TNUXListViewColumnBarViewInfo* FColumnBar = nullptr;
    TNUXListViewItemClass FItemClass;
    TNUXListViewEditingController* FEditingController = nullptr;
    bool FEnabledContent = true;
    // A pointer and not an index, so the focus stays with its item through a sort. Null means that
    // no item has it.
    TNUXListViewItem* FFocusedItem = nullptr;
    TNUXListViewGroupInfoList* FGroupInfos = nullptr;
    TNUXListViewHint* FHint = nullptr;
    TNUXListViewItems* FItems = nullptr;
    TNUXListViewItemsViewInfo* FItemsViewInfo = nullptr;
    bool FModified = false;
    TNUXListViewNavigation* FNavigation = nullptr;
    TNUXlistViewBehaviorOptions* FOptionsBehavior = nullptr;
    TNUXListViewColumnsOptions* FOptionsColumns = nullptr;
    TNUXListViewContentOptions* FOptionsContent = nullptr;
    TNUXListViewSelectionOptions* FOptionsSelection = nullptr;
    TNUXListViewOptionsView* FOptionsView = nullptr;
    TNUXListViewPartViewInfoList* FParts = nullptr;
    Integer FFocusedColumn = 0;
    TNUXListViewItems* FSelection = nullptr;
    TNUXStyleEditor* FStyle = nullptr;
    TNUXStyleCheckBox* FStyleCheckBox = nullptr;
    TNUXStyleMenu* FStyleMenu = nullptr;
    TNUXStyleScrollBar* FStyleScrollBar = nullptr;
    TNUXStyleTable* FStyleTable = nullptr;
    Integer FLockCount = 0;
    TNUXListViewTableViewInfo* FTable = nullptr;
    // What has been asked for and not yet applied. If it holds 59, which is 1 + 2 + 8 + 16 + 32,
    // DropSelectionEvents masks it with 207 and leaves 11: the sort, the regroup and the layout
    // still run, without the two events.
    Byte FPendingChanges = 0;
    Byte FState = 0;
};

// Adds only a class name and a constructor; the behaviour is all in the base, from which other
// list views can derive directly.
class TNUXListView : public TNUXCustomListView {
    DECLARE_CLASS(TNUXListView, TNUXCustomListView)
public:
    explicit TNUXListView(TComponent* AOwner) : TNUXCustomListView(AOwner) {}
};

} // namespace v3
