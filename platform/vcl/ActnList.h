#pragma once
// The class library's actions: commands with caption, state and handlers that
// controls and menu items (their clients) follow through action links, kept
// in action lists.
//
// Execute and Update ask, in this order: the action list (its OnExecute /
// OnUpdate), the application (a hook that Forms sets), then the action's own
// OnExecute / OnUpdate. A change of a custom action's property reaches every
// client link through the link's setter (SetCaption, SetChecked...), which
// the client's link class overrides to copy what it follows.
#include <vector>

#include "platform/classes/Component.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/VclTypes.h"

// The type information of TShortCut properties (a Word named "TShortCut").
const TTypeInfo* ShortCutTypeInfo();

class TBasicAction;
class TContainedAction;
class TCustomAction;
class TCustomActionList;

// The client side of an action: the action it follows and what it hears.
class TBasicActionLink : public TObject {
    DECLARE_CLASS(TBasicActionLink, TObject)
public:
    // Create with New: AfterConstruction hands the client to AssignClient.
    explicit TBasicActionLink(TObject* AClient);
    void AfterConstruction() override;
    // Leaves the action's clients.
    ~TBasicActionLink() override;

    TBasicAction* Action() const { return FAction; }
    // Leaves the old action's clients and joins the new one's.
    virtual void SetAction(TBasicAction* Value);
    // The action's Execute (AComponent becomes its ActionComponent meanwhile).
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();

    // Fired, with the action as sender, by Change.
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    virtual void AssignClient(TObject* AClient) {}
    virtual void Change();
    virtual bool IsOnExecuteLinked() { return true; }
    virtual void SetOnExecute(const TNotifyEvent& Value) {}

    TBasicAction* FAction = nullptr;

private:
    TObject* FClientObject;
};

using TActionEvent = TEvent<void(TBasicAction* Action, bool& Handled)>;
using THintEvent = TEvent<void(UnicodeString& HintStr, bool& CanShow)>;

class TBasicAction : public TComponent {
    DECLARE_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner);
    // Detaches the remaining client links.
    ~TBasicAction() override;

    // A target is a control that can carry out this action by itself (edit
    // actions on an edit control); the base handles none.
    virtual bool HandlesTarget(TObject* Target) { return false; }
    virtual void UpdateTarget(TObject* Target) {}
    virtual void ExecuteTarget(TObject* Target) {}
    // OnExecute when assigned (answering true), else false.
    virtual bool Execute();
    // OnUpdate when assigned (answering true), else false.
    virtual bool Update();

    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);
    Integer ClientCount() const { return Integer(FClients.size()); }
    TBasicActionLink* Clients(Integer Index) const { return FClients[size_t(Index)]; }

    // The component that asked to execute the action, during Execute.
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value);

    const TNotifyEvent& OnExecute() const { return FOnExecute; }
    virtual void SetOnExecute(const TNotifyEvent& Value);
    const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(const TNotifyEvent& Value) { FOnUpdate = Value; }

protected:
    // Fires the action's own change event. Clients hear of changes through
    // their links' setters only, so that what they set themselves stays.
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;

    std::vector<TBasicActionLink*> FClients;
    TNotifyEvent FOnChange;

private:
    friend class TBasicActionLink;
    TNotifyEvent FOnExecute;
    TNotifyEvent FOnUpdate;
    TComponent* FActionComponent = nullptr;
};

// What the application adds to Execute and Update; Forms sets them. Each
// answers whether the application handled the action.
using TApplicationActionHook = bool (*)(TBasicAction* Action);
void SetApplicationActionHooks(TApplicationActionHook Execute, TApplicationActionHook Update);

// An action kept in an action list.
class TContainedAction : public TBasicAction {
    DECLARE_CLASS(TContainedAction, TBasicAction)
public:
    using TBasicAction::TBasicAction;
    // Leaves its action list.
    ~TContainedAction() override;

    // List, application, own handler: see the header comment.
    bool Execute() override;
    bool Update() override;

    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* AActionList);
    const UnicodeString& Category() const { return FCategory; }
    void SetCategory(const UnicodeString& Value);
    // The place in the action list (-1 without one); setting it moves the action.
    Integer Index() const;
    void SetIndex(Integer Value);
    // Whether the list's State keeps the action from running.
    bool Suspended() const;

    // Streams: an action's parent is its action list.
    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* AParent) override;

protected:
    void Change() override;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    UnicodeString FCategory;
};

class TCustomAction : public TContainedAction {
    DECLARE_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* AOwner);

    // Updates first; an enabled AutoCheck action toggles Checked (a checked
    // action of a radio group stays checked), then runs when enabled.
    bool Execute() override;
    // Nobody handling the update of an action without OnExecute disables it
    // while DisableIfNoHandler is set.
    bool Update() override;
    // OnHint may change the hint or refuse to show it (false).
    virtual bool DoHint(UnicodeString& HintStr);

    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value);
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    bool Checked() const { return FChecked; }
    // Checking an action of GroupIndex > 0 unchecks the others of its list
    // and group.
    void SetChecked(bool Value);
    bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
    void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Integer GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value);
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The action list's images (nil without list).
    TCustomImageList* Images() const;

    // Executes the action for its shortcut: updates, and runs it when enabled
    // and visible. Answers whether it ran.
    bool HandleShortCut();

    const THintEvent& OnHint() const { return FOnHint; }
    void SetOnHint(const THintEvent& Value) { FOnHint = Value; }

private:
    bool FAutoCheck = false;
    UnicodeString FCaption;
    bool FChecked = false;
    bool FChecking = false; // unchecking the rest of the group
    bool FDisableIfNoHandler = true;
    bool FEnabled = true;
    Integer FGroupIndex = 0;
    Integer FHelpContext = 0;
    UnicodeString FHint;
    Integer FImageIndex = -1;
    TShortCut FShortCut = 0;
    bool FVisible = true;
    THintEvent FOnHint;
};

class TAction : public TCustomAction {
    DECLARE_CLASS(TAction, TCustomAction)
public:
    // DisableIfNoHandler on.
    explicit TAction(TComponent* AOwner);
};

// The link a client of custom actions uses: it asks which of its properties
// follow the action (Is...Linked) and takes each change through a setter.
// The base setters do nothing; the base Is...Linked answer whether the
// action is a custom action.
class TActionLink : public TBasicActionLink {
    DECLARE_CLASS(TActionLink, TBasicActionLink)
public:
    using TBasicActionLink::TBasicActionLink;

    virtual bool IsAutoCheckLinked();
    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsGroupIndexLinked();
    virtual bool IsHelpContextLinked();
    virtual bool IsHelpLinked();
    virtual bool IsHintLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsShortCutLinked();
    virtual bool IsVisibleLinked();
    bool IsOnExecuteLinked() override;

    virtual void SetAutoCheck(bool Value) {}
    virtual void SetCaption(const UnicodeString& Value) {}
    virtual void SetChecked(bool Value) {}
    virtual void SetEnabled(bool Value) {}
    virtual void SetGroupIndex(Integer Value) {}
    virtual void SetHelpContext(Integer Value) {}
    virtual void SetHint(const UnicodeString& Value) {}
    virtual void SetImageIndex(Integer Value) {}
    virtual void SetShortCut(TShortCut Value) {}
    virtual void SetVisible(bool Value) {}
    void SetOnExecute(const TNotifyEvent& Value) override {}

protected:
    // The action as a custom action, or nil.
    TCustomAction* CustomAction() const;
};

DECLARE_ENUM(TActionListState, asNormal, asSuspended, asSuspendedEnabled)

class TCustomActionList : public TComponent {
    DECLARE_CLASS(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* AOwner);
    // Its actions leave it (they are freed by their owners).
    ~TCustomActionList() override;

    Integer ActionCount() const { return Integer(FActions.size()); }
    // Index 0..ActionCount-1, else EListError.
    TContainedAction* Actions(Integer Index) const;
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action);
    Integer IndexOfAction(const TContainedAction* Action) const;

    // OnExecute / OnUpdate of the list: whether they handled the action.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    // The enabled, visible action with this shortcut, executed; whether one ran.
    bool IsShortCut(TShortCut ShortCut);

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TActionListState State() const { return FState; }
    // asSuspendedEnabled enables every action (as the list is switched off).
    void SetState(TActionListState Value);

    const TActionEvent& OnExecute() const { return FOnExecute; }
    void SetOnExecute(const TActionEvent& Value) { FOnExecute = Value; }
    const TActionEvent& OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(const TActionEvent& Value) { FOnUpdate = Value; }
    // Fired when one of its actions changes and when the images change.
    TNotifyEvent OnChange;

    // Streams: the actions that the root owns are the list's children.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Component, Integer Order) override;

protected:
    friend class TContainedAction;
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ImageListChange(TObject* Sender);

    std::vector<TContainedAction*> FActions;
    TCustomImageList* FImages = nullptr;
    TChangeLink* FImageChangeLink;
    TActionListState FState = asNormal;
    TActionEvent FOnExecute;
    TActionEvent FOnUpdate;
};

class TActionList : public TCustomActionList {
    DECLARE_CLASS(TActionList, TCustomActionList)
public:
    using TCustomActionList::TCustomActionList;
};
