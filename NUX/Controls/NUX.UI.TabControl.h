#pragma once
// A styled tab strip drawn by the control itself: the tab control (tabs in
// a collection over a framed content area) and the page control (each tab
// belongs to a child page, and only the active page shows). The base does
// the layout, painting, mouse and keyboard handling and the switching rules.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/classes/Units.h"

// Start-up registers the page class for stored forms.
extern const TUnit NUXUITabControlUnit;

inline constexpr const char16_t* SNUXPageShouldBePlacedOn = u"%s should be placed on %s";
inline constexpr const char16_t* SNUXOnlyPagesCanBePlacedOn = u"Only %s can be placed on %s";

DECLARE_ENUM(TNUXTabsStyle, tsTab, tsHeader)

using TNUXTabsActiveChangeEvent = TEvent<void(TObject* Sender, Integer AActiveIndex)>;

class TNUXCustomTabControl;

class TNUXTab : public TCollectionItem {
    DECLARE_CLASS(TNUXTab, TCollectionItem)
public:
    explicit TNUXTab(TCollection* ACollection) : TCollectionItem(ACollection) {}
    void Assign(TPersistent* Source) override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    void* Data() const { return FData; }
    void SetData(void* AValue) { FData = AValue; }

private:
    UnicodeString FCaption;
    void* FData = nullptr;
    bool FVisible = true;
};

// Every change makes the control run its full refresh.
class TNUXTabsList : public TCollection {
    DECLARE_CLASS(TNUXTabsList, TCollection)
public:
    explicit TNUXTabsList(TNUXCustomTabControl* AOwner);

    // An empty visible tab.
    TNUXTab* Add();
    // Inside one update.
    TNUXTab* Add(const UnicodeString& ACaption, void* AData);
    TNUXTab* Items(Integer AIndex) const { return static_cast<TNUXTab*>(TCollection::Items(AIndex)); }

protected:
    TPersistent* GetOwner() const override;
    void Update(TCollectionItem* Item) override;

private:
    TNUXCustomTabControl* FOwner;
};

// One visible tab of the last layout pass.
class TNUXTabViewItem : public TObject {
    DECLARE_CLASS(TNUXTabViewItem, TObject)
public:
    bool Active = false;
    bool Hover = false;
    TRect Bounds;
    TNUXTab* Tab = nullptr;
    TRect TextRect;
};

using TNUXTabViewItemList = TNUXObjectList<TNUXTabViewItem>;

class TNUXTabsOptionsView : public TPersistent {
    DECLARE_CLASS(TNUXTabsOptionsView, TPersistent)
public:
    explicit TNUXTabsOptionsView(TNUXCustomTabControl* AOwner) : FOwner(AOwner) {}
    void Assign(TPersistent* Source) override;

    TNUXTabsStyle Style() const { return FStyle; }
    void SetStyle(TNUXTabsStyle AValue);
    Integer TabIndent() const { return FTabIndent; }
    void SetTabIndent(Integer AValue);
    // -1: from the caption.
    Integer TabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer AValue);

private:
    void Changed();

    TNUXCustomTabControl* FOwner;
    TNUXTabsStyle FStyle = tsTab;
    Integer FTabIndent = 3;
    Integer FTabWidth = -1;
};

class TNUXTabControlStyle : public TNUXStyle {
    DECLARE_CLASS(TNUXTabControlStyle, TNUXStyle)
public:
    explicit TNUXTabControlStyle(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // Frame style * 2 + active of the header texture.
    void Draw(TCanvas* ACanvas, const TRect& R, bool AActive, TNUXTabsStyle ATabsStyle);

    TNUXResourceColor* ColorBorder1() { return GetColor(0); }
    TNUXResourceColor* ColorBorder2() { return GetColor(1); }
    TNUXResourceColor* ColorContent() { return GetColor(2); }
    TNUXResourceFont* HeaderFont() { return GetFont(0); }
    TNUXResourceFont* HeaderFontActive() { return GetFont(1); }
    TNUXResourceTexture* HeaderTexture() { return GetTexture(0); }

protected:
    void InitializeResources() override;
};

class TNUXCustomTabControl : public TNUXCustomControl {
    DECLARE_CLASS(TNUXCustomTabControl, TNUXCustomControl)
public:
    // A tab stop that takes child controls, 400 x 300, padding 5.
    explicit TNUXCustomTabControl(TComponent* AOwner);
    ~TNUXCustomTabControl() override;
    void AfterConstruction() override;

    // Off a hidden tab, then the layout, alignment and a repaint.
    void FullRefresh();
    // The next or previous visible tab, wrapping around.
    void JumpToNextPage(bool AForward);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void ResourceChanged(TNUXResource* AResource) override;
    TCursor GetCursor(const TPoint& P) override;
    void MouseLeave() override;

    // Clamped to the tabs; deferred while loading.
    Integer ActiveIndex() const { return FActiveIndex; }
    void SetActiveIndex(Integer AValue);
    TNUXTabsOptionsView* OptionsView() const { return FOptionsView; }
    void SetOptionsView(TNUXTabsOptionsView* AValue) { FOptionsView->Assign(AValue); }
    TNUXTabControlStyle* Style() const { return FStyle; }
    void SetStyle(TNUXTabControlStyle* AValue) { FStyle->Assign(AValue); }
    TNUXTabViewItemList* ViewItems() const { return FViewItems; }
    const TRect& FrameRect() const { return FFrameRect; }
    const TRect& TabAreaRect() const { return FTabAreaRect; }
    TNUXTab* HoverTab() const { return FHoverTab; }

    const TNUXTabsActiveChangeEvent& OnTabChanging() const { return FOnTabChanging; }
    void SetOnTabChanging(const TNUXTabsActiveChangeEvent& e) { FOnTabChanging = e; }
    const TNUXTabsActiveChangeEvent& OnTabChanged() const { return FOnTabChanged; }
    void SetOnTabChanged(const TNUXTabsActiveChangeEvent& e) { FOnTabChanged = e; }

protected:
    virtual void FocusActivePage();
    virtual void CalculateTabArea(TRect& R);
    virtual void CalculateTabMargins(TNUXTabViewItem* AItem, TRect& R);
    virtual void CalculateTextMargins(TNUXTabViewItem* AItem, TRect& R);
    virtual Integer CalculateTabWidth(TNUXTabViewItem* AItem);
    virtual void CalculateTextSize(const UnicodeString& AText, TSize& ASize);
    virtual void Calculate();
    virtual void DrawContentArea(TCanvas* ACanvas);
    virtual void DrawTab(TCanvas* ACanvas, TNUXTabViewItem* AItem);
    virtual void DrawTabs(TCanvas* ACanvas);
    virtual void DrawTabText(TCanvas* ACanvas, TNUXTabViewItem* AItem);
    virtual void DoTabChanged();
    virtual void DoTabChanging(Integer ANewIndex);

    // 4 on every side for tabs, 6 for headers, scaled.
    void GetTabContentMargins(TRect& R);
    TNUXTabViewItem* TabAtPoint(const TPoint& P) const;

    void AdjustClientRect(TRect& Rect) override;
    void CreateWnd() override;
    void DrawTransparentBackground(HDC DC, const TRect& R) override;
    bool GetTransparent() override { return true; }
    void FocusChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    TNUXPadding* CreatePadding() override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;
    void Dispatch(TMessage& Message) override;
    void CMChildKey(TMessage& Message) override;

    bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
    bool IsTabVisible(Integer AIndex) const;
    void SetHoverTab(TNUXTab* AValue);

    Integer FActiveIndex = 0;
    bool FFocusLocked = false;
    TRect FFrameRect;
    TNUXTab* FHoverTab = nullptr;
    Integer FLoadedActiveIndex = -1;
    TNUXTabsOptionsView* FOptionsView = nullptr;
    TNUXTabControlStyle* FStyle = nullptr;
    TRect FTabAreaRect;
    TNUXTabsList* FTabs = nullptr;
    TNUXTabViewItemList* FViewItems = nullptr;
    TNUXTabsActiveChangeEvent FOnTabChanging;
    TNUXTabsActiveChangeEvent FOnTabChanged;
};

class TNUXTabControl : public TNUXCustomTabControl {
    DECLARE_CLASS(TNUXTabControl, TNUXCustomTabControl)
public:
    using TNUXCustomTabControl::TNUXCustomTabControl;

    // Then each caption from key "i[<index>]" of the section.
    void Localize(const UnicodeString& ASection) override;
    using TNUXCustomTabControl::Localize;

    // Nil when ActiveIndex lies outside the tabs.
    TNUXTab* ActiveTab() const;
    TNUXTabsList* Tabs() const { return FTabs; }
    void SetTabs(TNUXTabsList* AValue) { FTabs->Assign(AValue); }
};

class TNUXPageControl;

class TNUXPageControlPage : public TNUXCustomControl {
    DECLARE_CLASS(TNUXPageControlPage, TNUXCustomControl)
public:
    explicit TNUXPageControlPage(TComponent* AOwner);
    // Leaves its page control first.
    void BeforeDestruction() override;
    // Only a page control (or nothing) may be the parent.
    void SetParent(TWinControl* AParent) override;

    bool Active() const;
    TNUXPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TNUXPageControl* AValue);
    // -1 without a tab; setting it moves the tab.
    Integer PageIndex() const;
    void SetPageIndex(Integer AValue);
    bool PageVisible() const { return FPageVisible; }
    void SetPageVisible(bool AValue);

protected:
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    void CMTextChanged(TMessage& Message) override;

    TNUXTab* FTab = nullptr;

private:
    friend class TNUXPageControl;
    // The caption and PageVisible into the tab.
    void UpdateTab();

    TNUXPageControl* FPageControl = nullptr;
    bool FPageVisible = true;
};

class TNUXPageControl : public TNUXCustomTabControl {
    DECLARE_CLASS(TNUXPageControl, TNUXCustomTabControl)
public:
    using TNUXCustomTabControl::TNUXCustomTabControl;

    // Owned by the control's owner, with a name unique there.
    TNUXPageControlPage* AddPage(const UnicodeString& ACaption);
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // Nil when out of range; nil selects -1.
    TNUXPageControlPage* ActivePage() const;
    void SetActivePage(TNUXPageControlPage* AValue);
    Integer PageCount() const { return FTabs->Count(); }
    TNUXPageControlPage* Pages(Integer AIndex) const;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void FocusActivePage() override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TNUXPageControlPage;
    void InsertPage(TNUXPageControlPage* APage);
    void RemovePage(TNUXPageControlPage* APage);
    // Only the active page shows.
    void ShowActivePage();
};
