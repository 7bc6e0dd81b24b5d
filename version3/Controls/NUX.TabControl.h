#pragma once
// A styled tab strip over a content frame: the tab control carries a Tabs
// collection over free content, the page control shows the page of the
// active tab (every tab's Control is a page).
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Units.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

// Start-up registers the page class for form streams; shutdown takes it
// out again.
extern const TUnit NUXTabControlUnit;

class TNUXCustomTabControl;
class TNUXPageControl;

class TNUXTab : public TCollectionItem {
    DECLARE_CLASS(TNUXTab, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    // Caption and Visible, then a change of all items.
    void Assign(TPersistent* Source) override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    // Not owned: the page of a page control, or what the user attaches.
    TControl* Control() const { return FControl; }
    void SetControl(TControl* AValue) { FControl = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);

private:
    UnicodeString FCaption;
    TControl* FControl = nullptr;
    bool FVisible = true;
};

// Every change refreshes the owning tab control.
class TNUXTabsList : public TCollection {
    DECLARE_CLASS(TNUXTabsList, TCollection)
public:
    explicit TNUXTabsList(TNUXCustomTabControl* AOwner);

    TNUXTab* Add() { return static_cast<TNUXTab*>(TCollection::Add()); }
    TNUXTab* AddTab(const UnicodeString& ACaption, TControl* AControl);
    TNUXTab* Items(Integer AIndex) const { return static_cast<TNUXTab*>(TCollection::Items(AIndex)); }

protected:
    TPersistent* GetOwner() const override;
    void Update(TCollectionItem* AItem) override;

private:
    TNUXCustomTabControl* FOwner;
};

class TNUXTabsOptionsView : public TPersistent {
    DECLARE_CLASS(TNUXTabsOptionsView, TPersistent)
public:
    explicit TNUXTabsOptionsView(TNUXCustomTabControl* AOwner) : FOwner(AOwner) {}

    void Assign(TPersistent* Source) override;

    Integer ContentOffset() const { return FContentOffset; }
    void SetContentOffset(Integer AValue) { Change(FContentOffset, AValue); }
    TNUXTabsStyle Style() const { return FStyle; }
    void SetStyle(TNUXTabsStyle AValue) { Change(FStyle, AValue); }
    Integer TabIndent() const { return FTabIndent; }
    void SetTabIndent(Integer AValue) { Change(FTabIndent, AValue); }
    // -1: measured from the caption.
    Integer TabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer AValue) { Change(FTabWidth, AValue); }

protected:
    TPersistent* GetOwner() const override;

private:
    template <class T>
    void Change(T& AField, T AValue)
    {
        if (AField != AValue) {
            AField = AValue;
            Changed();
        }
    }
    void Changed();

    TNUXCustomTabControl* FOwner;
    Integer FContentOffset = 5;
    TNUXTabsStyle FStyle = tsTab;
    Integer FTabIndent = 2;
    Integer FTabWidth = -1;
};

// One visible tab as laid out.
struct TNUXTabViewItem {
    bool Active = false;
    bool Hover = false;
    TRect Bounds;
    TNUXTab* Tab = nullptr;
};

using TNUXTabsActiveChangeEvent = TEvent<void(TObject* Sender, Integer AActiveIndex)>;

class TNUXCustomTabControl : public TNUXCustomControl {
    DECLARE_CLASS(TNUXCustomTabControl, TNUXCustomControl)
public:
    explicit TNUXCustomTabControl(TComponent* AOwner);
    ~TNUXCustomTabControl() override;
    void AfterConstruction() override;

    // Moves off a missing or hidden tab; with a window: Calculate, realign,
    // repaint.
    void FullRefresh();
    void ResourceChanged() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TCursor GetCursor(const TPoint& P) override;
    void MouseLeave() override;

    Integer ActiveIndex() const { return FActiveIndex; }
    // Clamped to the tabs (-1 without any); held back while loading.
    void SetActiveIndex(Integer AValue);
    TNUXTab* GetActiveTab() const;
    // The next (or previous) visible tab, wrapping; -1 when none is visible.
    void SelectNextTab(bool AForward);
    TNUXTabsOptionsView* OptionsView() const { return FOptionsView; }
    void SetOptionsView(TNUXTabsOptionsView* AValue) { FOptionsView->Assign(AValue); }
    TNUXStyleTabControl* Style() const { return FStyle; }
    void SetStyle(TNUXStyleTabControl* AValue) { FStyle->Assign(AValue); }
    TNUXTabsList* Tabs() const { return FTabs; }
    const std::vector<TNUXTabViewItem>& ViewItems() const { return FViewItems; }
    const TRect& FrameRect() const { return FFrameRect; }
    const TRect& TabAreaRect() const { return FTabAreaRect; }
    // 0 without a visible tab.
    Integer GetTabHeight();

    const TNUXTabsActiveChangeEvent& OnTabChanged() const { return FOnTabChanged; }
    void SetOnTabChanged(const TNUXTabsActiveChangeEvent& e) { FOnTabChanged = e; }
    const TNUXTabsActiveChangeEvent& OnTabChanging() const { return FOnTabChanging; }
    void SetOnTabChanging(const TNUXTabsActiveChangeEvent& e) { FOnTabChanging = e; }

    void WndProc(TMessage& Message) override;

protected:
    virtual void FocusFirstControl();
    virtual void CalculateTabArea(TRect& R);
    virtual void GetTabOffsets(const TNUXTabViewItem& AItem, TRect& R);
    virtual Integer GetTabWidth(const TNUXTabViewItem& AItem);
    virtual void MeasureText(const UnicodeString& AText, TSize& ASize);
    virtual void Calculate();
    virtual void DrawContent(TCanvas* ACanvas);
    virtual void DrawTab(TCanvas* ACanvas, const TNUXTabViewItem& AItem);
    virtual void DrawTabs(TCanvas* ACanvas);
    virtual void DrawTabText(TCanvas* ACanvas, const TNUXTabViewItem& AItem);
    virtual void TabChanged();
    virtual void TabChanging(Integer ANewIndex);

    void ValidateActiveIndex();
    // The index the user chose, so the focus stays on the strip.
    void SetActiveIndexByUser(Integer AValue);

    void AdjustClientRect(TRect& Rect) override;
    bool GetTransparent() override { return true; }
    void FocusChanged() override { Invalidate(); }
    void CreateHandle() override;
    void Loaded() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void CMChildKey(TMessage& Message) override;

private:
    // -1 stands when no tab is visible.
    void ChangeActiveIndex(Integer AValue);
    TNUXTab* TabAt(const TPoint& P) const;
    void SetHoveredTab(TNUXTab* ATab);

    Integer FActiveIndex = 0;
    bool FChangedByUser = false;
    TRect FFrameRect;
    TNUXTab* FHoveredTab = nullptr;
    Integer FLoadedActiveIndex = -1;
    bool FHasLoadedActiveIndex = false;
    TNUXTabsOptionsView* FOptionsView = nullptr;
    TNUXStyleTabControl* FStyle = nullptr;
    TRect FTabAreaRect;
    TNUXTabsList* FTabs = nullptr;
    std::vector<TNUXTabViewItem> FViewItems;
    TNUXTabsActiveChangeEvent FOnTabChanged;
    TNUXTabsActiveChangeEvent FOnTabChanging;
};

class TNUXTabControl : public TNUXCustomTabControl {
    DECLARE_CLASS(TNUXTabControl, TNUXCustomTabControl)
public:
    using TNUXCustomTabControl::TNUXCustomTabControl;
    void SetTabs(TNUXTabsList* AValue) { Tabs()->Assign(AValue); }
};

class TNUXPageControlPage : public TNUXCustomControl {
    DECLARE_CLASS(TNUXPageControlPage, TNUXCustomControl)
public:
    explicit TNUXPageControlPage(TComponent* AOwner);
    void BeforeDestruction() override;

    // Raises EInvalidOperation for a parent that is not a page control.
    void SetParent(TWinControl* AParent) override;

    UnicodeString Caption() const { return Text(); }
    void SetCaption(const UnicodeString& AValue) { SetText(AValue); }
    // The tab's index, -1 off a page control; writing moves the tab.
    Integer PageIndex() const;
    void SetPageIndex(Integer AValue);
    bool PageVisible() const { return FPageVisible; }
    void SetPageVisible(bool AValue);
    TNUXPageControl* PageControl() const;
    TNUXTab* Tab() const { return FTab; }

protected:
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    void CMTextChanged(TMessage& Message) override;

private:
    friend class TNUXPageControl;
    bool FPageVisible = true;
    TNUXTab* FTab = nullptr;
};

class TNUXPageControl : public TNUXCustomTabControl {
    DECLARE_CLASS(TNUXPageControl, TNUXCustomTabControl)
public:
    using TNUXCustomTabControl::TNUXCustomTabControl;

    // A new tab for the page, then a refresh and the active page in front.
    void AddPage(TNUXPageControlPage* APage);
    // Frees the page's tab.
    void RemovePage(TNUXPageControlPage* APage);
    TNUXPageControlPage* GetActivePage() const;
    Integer PageCount() const { return Tabs()->Count(); }
    TNUXPageControlPage* Pages(Integer AIndex) const;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void GetTabOrderList(std::vector<TWinControl*>& List) override;
    void WndProc(TMessage& Message) override;

protected:
    void FocusFirstControl() override;
    void TabChanged() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;

private:
    void BringActivePageToFront();
};

} // namespace v3
