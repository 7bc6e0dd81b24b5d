#pragma once
// The action-bar framework under the control set's menus: an action manager
// holds action clients (a tree of collections), action bars show the items
// of one client as windowless item controls, and each client item follows
// its action through a link.
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"

namespace v3 {

class TNUXActionBars;
class TNUXActionClientItem;
class TNUXActionClients;
class TNUXActionManager;
class TNUXCustomActionBar;
class TNUXCustomActionControl;

DECLARE_EXCEPTION(EActionError, Exception);

// Private notifications of an item control to its bar (LParam: the control).
inline constexpr UINT CM_NUXITEMSELECTED = CM_BASE + 300;

// A node of the client tree: a bar item, or an entry of a bar.
class TNUXActionClient : public TCollectionItem {
    DECLARE_CLASS(TNUXActionClient, TCollectionItem)
public:
    explicit TNUXActionClient(TCollection* ACollection) : TCollectionItem(ACollection) {}
    ~TNUXActionClient() override;

    // Created on first access with the manager's classes; not stored.
    TNUXActionClients* Items();
    bool HasItems() const;
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool AValue) { FVisible = AValue; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer AValue) { FTag = AValue; }
    TNUXCustomActionBar* ActionBar() const { return FActionBar; }
    // Raises EActionError when an item above already has a bar.
    void SetActionBar(TNUXCustomActionBar* AValue);
    // The client whose Items holds this one; nil for a bar item.
    TNUXActionClient* ParentItem() const;
    TNUXActionManager* ActionManager() const;

private:
    TNUXActionClients* FItems = nullptr;
    TNUXCustomActionBar* FActionBar = nullptr;
    bool FVisible = true;
    Integer FTag = 0;
};

class TNUXActionClients : public TCollection {
    DECLARE_CLASS(TNUXActionClients, TCollection)
public:
    // Of the parent's manager's client item class.
    explicit TNUXActionClients(TPersistent* AParentItem);

    TNUXActionClientItem* Add();
    TNUXActionClientItem* ActionClients(Integer AIndex) const;
    TNUXActionClient* ParentItem() const { return FParentItem; }
    TPersistent* GetOwner() const override { return FParentItem; }

private:
    TNUXActionClient* FParentItem;
};

// The client that a bar shows.
class TNUXActionBarItem : public TNUXActionClient {
    DECLARE_CLASS(TNUXActionBarItem, TNUXActionClient)
public:
    using TNUXActionClient::TNUXActionClient;
    UnicodeString GetDisplayName() const override;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);

private:
    bool FAutoSize = true;
};

class TNUXActionBars : public TOwnedCollection {
    DECLARE_CLASS(TNUXActionBars, TOwnedCollection)
public:
    // Of the manager's bar item class.
    explicit TNUXActionBars(TComponent* AManager);

    TNUXActionBarItem* Add() { return static_cast<TNUXActionBarItem*>(TCollection::Add()); }
    TNUXActionBarItem* ActionBars(Integer AIndex) const { return static_cast<TNUXActionBarItem*>(Items(AIndex)); }
    bool ShowHints() const { return FShowHints; }
    // Sets ShowHint of every bar.
    void SetShowHints(bool AValue);
    // The application's setting of shortcuts in hints.
    bool HintShortCuts() const;
    void SetHintShortCuts(bool AValue);

protected:
    // A bar item that leaves takes its bar's binding with it.
    void Notify(TCollectionItem* AItem, TCollectionNotification AAction) override;

private:
    bool FShowHints = true;
};

// Forwards the action's changes to a client item in each property where the
// item still equals the action.
class TNUXActionClientLink : public TActionLink {
    DECLARE_CLASS(TNUXActionClientLink, TActionLink)
public:
    using TActionLink::TActionLink;

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpContextLinked() override { return false; }
    bool IsImageIndexLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;

    void SetCaption(const UnicodeString& AValue) override;
    void SetChecked(bool AValue) override;
    void SetEnabled(bool AValue) override;
    void SetHint(const UnicodeString& AValue) override;
    void SetImageIndex(Integer AValue) override;
    void SetShortCut(TShortCut AValue) override;
    void SetVisible(bool AValue) override;

protected:
    void AssignClient(TObject* AClient) override;

private:
    TNUXActionClientItem* FClient = nullptr;
};

class TNUXActionClientItem : public TNUXActionClient {
    DECLARE_CLASS(TNUXActionClientItem, TNUXActionClient)
public:
    using TNUXActionClient::TNUXActionClient;
    ~TNUXActionClientItem() override;

    TContainedAction* Action() const;
    // Copies what the item does not override yet.
    void SetAction(TContainedAction* AValue);
    TNUXActionClientLink* ActionLink() const { return FActionLink; }
    const UnicodeString& Caption() const { return FCaption; }
    // A separator caption ("-" or "|") drops the action and the shortcut.
    void SetCaption(const UnicodeString& AValue);
    // Streams: only a caption of its own.
    bool IsCaptionStored() const;
    bool Default() const { return FDefault; }
    // One default item per list.
    void SetDefault(bool AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut AValue);
    void SetVisible(bool AValue) override;
    bool Separator() const;
    TNUXCustomActionControl* Control() const { return FControl; }
    void SetControl(TNUXCustomActionControl* AValue) { FControl = AValue; }
    // The action's hint, with its shortcut in parentheses when the
    // application shows shortcuts in hints.
    UnicodeString HintText() const;

private:
    void Changed();

    TNUXActionClientLink* FActionLink = nullptr;
    TNUXCustomActionControl* FControl = nullptr;
    UnicodeString FCaption;
    bool FDefault = false;
    Integer FImageIndex = -1;
    TShortCut FShortCut = 0;
};

class TNUXActionManager : public TActionList {
    DECLARE_CLASS(TNUXActionManager, TActionList)
public:
    using TActionList::TActionList;
    // The bars, of the class the hooks name.
    void AfterConstruction() override;
    ~TNUXActionManager() override;

    TNUXActionBars* ActionBars() const { return FActionBars; }
    // Every item control measures itself again.
    void SetImages(TCustomImageList* AValue);

    // The classes the client tree is made of.
    virtual TClass GetActionBarItemClass() const;
    virtual TClass GetActionBarsClass() const;
    virtual TClass GetActionClientsClass() const;
    virtual TClass GetActionClientItemClass() const;

private:
    TNUXActionBars* FActionBars = nullptr;
};

// Shows the items of one client as child item controls.
class TNUXCustomActionBar : public TCustomControl {
    DECLARE_CLASS(TNUXCustomActionBar, TCustomControl)
public:
    explicit TNUXCustomActionBar(TComponent* AOwner);
    ~TNUXCustomActionBar() override;

    TNUXActionClient* ActionClient() const { return FActionClient; }
    // Rebuilds the controls from the client (nil: none).
    void SetActionClient(TNUXActionClient* AValue);
    TNUXActionManager* ActionManager() const;
    bool AcceleratorsShown() const { return FAcceleratorsShown; }

    virtual void RecreateControls();
    virtual void Clear();
    virtual void CreateControls();
    virtual TNUXActionClientItem* FindFirst();
    virtual TNUXActionClientItem* FindLast();
    virtual TNUXActionClientItem* FindNext(TNUXActionClientItem* AItem, bool AWrap = true);
    virtual TNUXActionClientItem* FindPrevious(TNUXActionClientItem* AItem, bool AWrap = true);
    // Frees the item's old control.
    virtual TNUXCustomActionControl* CreateControl(TNUXActionClientItem* AItem);
    virtual Integer ItemCount() const;
    virtual TNUXCustomActionControl* ActionControls(Integer AIndex) const;
    virtual void ShowAccelerators(bool AShow = true);
    // Every control measures itself again, then the bar aligns them.
    void Remeasure();

protected:
    virtual TClass GetControlClass() const;
    // An item control became selected.
    virtual void ItemSelected(TNUXCustomActionControl* AControl) {}
    // A row (aligned top or bottom) or a column (left, right); a bar with
    // AutoSize takes the size the controls need.
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    // A selectable entry: visible with a control, not a separator.
    bool IsSelectable(TNUXActionClientItem* AItem) const;

private:
    TNUXActionClient* FActionClient = nullptr;
    bool FAcceleratorsShown = false;
};

// The control of one client item.
class TNUXCustomActionControl : public TGraphicControl {
    DECLARE_CLASS(TNUXCustomActionControl, TGraphicControl)
public:
    explicit TNUXCustomActionControl(TComponent* AOwner);
    ~TNUXCustomActionControl() override;

    TNUXActionClientItem* ActionClient() const { return FActionClient; }
    virtual void SetActionClient(TNUXActionClientItem* AValue);
    TNUXCustomActionBar* ActionBar() const;
    bool Selected() const { return FSelected; }
    // Tells the bar, shows the action's long hint as the application's, and
    // raises the accessibility focus event.
    virtual void SetSelected(bool AValue);
    Integer Spacing() const { return FSpacing; }
    void SetSpacing(Integer AValue) { FSpacing = AValue; }
    const TRect& TextBounds() const { return FTextBounds; }
    bool Separator() const { return FActionClient && FActionClient->Separator(); }
    bool HasShortCut() const { return FActionClient && FActionClient->ShortCut() != 0; }
    // Measures the caption (calculate only) and sizes the control.
    virtual void CalcBounds();

protected:
    void Dispatch(TMessage& Message) override;

    TRect FTextBounds;

private:
    TNUXActionClientItem* FActionClient = nullptr;
    bool FSelected = false;
    Integer FSpacing = 0;
};

} // namespace v3
