#pragma once
// One top-level window and its taskbar button: the thumbnail and live
// preview drawn by the program, up to seven thumbnail-toolbar buttons, a
// progress bar or status colour, an overlay icon and a jump list of user
// tasks. The object subclasses the window's procedure for the taskbar's
// messages. Where the taskbar or the window manager's previews are missing,
// settings, buttons and progress are kept and nothing is shown.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/win/DesktopServices.h"

// Registers the "TaskbarButtonCreated" message.
extern const TUnit NUXUIAeroPeekUnit;

inline constexpr const char16_t* SAeroPeekButtonsLocked =
    u"You cannot add or remove thumb buttons after aero peek initialization";
// The taskbar shows at most this many thumbnail buttons.
inline constexpr Integer AeroPeekMaxButtons = 7;

DECLARE_ENUM(TNUXAeroPeekProgressState, appsNormal, appsPaused, appsStopped)

class TNUXAeroPeek;

using TNUXAeroPeekButtonClickEvent = TEvent<void(TObject* Sender, Integer AButtonIndex)>;
using TNUXAeroPeekDrawPreviewEvent = TEvent<void(TObject* Sender, TNUXBitmap* ABitmap)>;

class TNUXAeroPeekButton : public TCollectionItem {
    DECLARE_CLASS(TNUXAeroPeekButton, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);

private:
    bool FEnabled = true;
    UnicodeString FHint;
    Integer FImageIndex = 0;
};

// Every change updates the taskbar's buttons. Adding and removing raise
// EInvalidOperation SAeroPeekButtonsLocked once the buttons are on the taskbar.
class TNUXAeroPeekButtons : public TCollection {
    DECLARE_CLASS(TNUXAeroPeekButtons, TCollection)
public:
    explicit TNUXAeroPeekButtons(TNUXAeroPeek* AOwner);

    TNUXAeroPeekButton* Add(const UnicodeString& AHint, Integer AImageIndex);
    void Clear();
    void Delete(Integer Index);
    TNUXAeroPeekButton* Items(Integer Index) const { return static_cast<TNUXAeroPeekButton*>(inherited::Items(Index)); }

protected:
    void Update(TCollectionItem* Item) override;

private:
    friend class TNUXAeroPeek;
    void CheckUnlocked() const;

    TNUXAeroPeek* FOwner;
};

class TNUXAeroPeekJumpToObjectListItem : public TObject {
    DECLARE_CLASS(TNUXAeroPeekJumpToObjectListItem, TObject)
public:
    UnicodeString FArguments;
    UnicodeString FDisplayName;
    UnicodeString FFileName;
    UnicodeString FIconFileName;
    Integer FIconIndex = 0;
};

// The user tasks as the system's object array: one new shell link per item.
class TNUXAeroPeekJumpToObjectList : public TNUXUnknownObject, public virtual IObjectArray {
    DECLARE_CLASS(TNUXAeroPeekJumpToObjectList, TNUXUnknownObject)
    NUX_NONCOUNTED_UNKNOWN
public:
    void AddItem(const UnicodeString& AFileName, const UnicodeString& AArguments, Integer AIconIndex,
                 const UnicodeString& AIconFileName, const UnicodeString& ADisplayName);
    void Clear() { FList.Clear(); }
    Integer Count() const { return FList.Count(); }
    TNUXAeroPeekJumpToObjectListItem* Items(Integer AIndex) const { return FList[AIndex]; }

    HRESULT GetCount(UINT* ACount) override;
    // A shell link of the item whatever interface is asked for; E_INVALIDARG
    // for an index out of range.
    HRESULT GetAt(UINT AIndex, const TGUID& AIID, void** AObject) override;

private:
    TNUXObjectList<TNUXAeroPeekJumpToObjectListItem> FList;
};

class TNUXAeroPeekJumpToList : public TObject {
    DECLARE_CLASS(TNUXAeroPeekJumpToList, TObject)
public:
    // Without the system's destination list, posting does nothing.
    TNUXAeroPeekJumpToList();
    ~TNUXAeroPeekJumpToList() override;

    // Replaces the jump list's user tasks with the items.
    void PostList();
    TNUXAeroPeekJumpToObjectList* List() const { return FList; }

protected:
    TComPtr<ICustomDestinationList> FJumpList;

private:
    TNUXAeroPeekJumpToObjectList* FList;
};

class TNUXAeroPeek : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXAeroPeek, TNUXUnknownObject)
public:
    explicit TNUXAeroPeek(HWND AOwnerWindow);
    // Hooks the window (AfterConstruction) and unhooks it (BeforeDestruction).
    void AfterConstruction() override;
    void BeforeDestruction() override;
    ~TNUXAeroPeek() override;

    virtual void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    virtual void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

    void UpdateOverlay(HICON AIcon, const UnicodeString& AHint);
    // While the taskbar shows previews they are sent at once; otherwise the
    // window manager is told they are out of date.
    void UpdatePreview();
    // Nothing when both are unchanged.
    void UpdateProgress(Int64 AProgress, Int64 AProgressTotal);

    TNUXAeroPeekButtons* Buttons() const { return FButtons; }
    TNUXImageList* ImageList() const { return FImageList; }
    TNUXAeroPeekJumpToList* JumpToList() const { return FJumpToList; }

    bool ForceCustomPreview() const { return FForceCustomPreview; }
    void SetForceCustomPreview(bool AValue);
    TNUXAeroPeekProgressState ProgressState() const { return FProgressState; }
    void SetProgressState(TNUXAeroPeekProgressState AValue);
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool AValue);
    bool ShowProgressCanBeIndeterminate() const { return FShowProgressCanBeIndeterminate; }
    void SetShowProgressCanBeIndeterminate(bool AValue);
    bool ShowStatusAsColor() const { return FShowStatusAsColor; }
    void SetShowStatusAsColor(bool AValue);

    const TNUXAeroPeekButtonClickEvent& OnButtonClick() const { return FOnButtonClick; }
    void SetOnButtonClick(const TNUXAeroPeekButtonClickEvent& AValue) { FOnButtonClick = AValue; }
    const TNUXAeroPeekDrawPreviewEvent& OnDrawPreview() const { return FOnDrawPreview; }
    void SetOnDrawPreview(const TNUXAeroPeekDrawPreviewEvent& AValue);
    const TNotifyEvent& OnInitialize() const { return FOnInitialize; }
    void SetOnInitialize(const TNotifyEvent& AValue) { FOnInitialize = AValue; }

protected:
    virtual void DoButtonClick(Integer AButtonIndex);
    // The handler draws, or the window's capture is fitted into the bitmap.
    virtual void DoDrawPreview(TNUXBitmap* ABitmap);
    // The taskbar has (again) made the window's button.
    virtual void Initialize();
    virtual void HookWindow();
    virtual void UnhookWindow();

    // The taskbar object exists and the system has taskbar buttons.
    bool Available() const;
    // The window as it looks; a minimized one as a dark fill with its icon.
    // AFrame tells whether the window manager should draw a frame around it.
    TNUXBitmap* CaptureWindow(bool& AFrame) const;

    TNUXAeroPeekButtons* FButtons;
    bool FForceCustomPreview = false;
    TNUXImageList* FImageList;
    bool FInitialized = false;
    TNUXAeroPeekJumpToList* FJumpToList;
    TNUXTimer* FLivePreviewTimer = nullptr;
    HWND FOwnerWindow;
    Int64 FProgress = 0;
    TNUXAeroPeekProgressState FProgressState = appsNormal;
    Int64 FProgressTotal = 0;
    bool FShowProgress = true;
    bool FShowProgressCanBeIndeterminate = true;
    bool FShowStatusAsColor = true;
    TComPtr<ITaskbarList3> FTaskBarList;
    TSize FThumbnailSize{0, 0};
    WNDPROC FWindowProcOld = nullptr;
    WNDPROC FWindowProcPtr = nullptr;
    TNUXAeroPeekButtonClickEvent FOnButtonClick;
    TNUXAeroPeekDrawPreviewEvent FOnDrawPreview;
    TNotifyEvent FOnInitialize;
    THUMBBUTTON FTaskBarButtons[AeroPeekMaxButtons];
    bool FTaskBarButtonsInitialized = false;

private:
    friend class TNUXAeroPeekButtons;

    void WindowProc(TMessage& AMessage);
    void ImageListChanged(TObject* Sender);
    void LivePreviewTimerTick(TObject* Sender);
    void StartLivePreviewTimer();
    void SendThumbnail();
    void SendLivePreview();
    void UpdateForcedRepresentation();
    void UpdateTaskBarButtons();
    void UpdateTaskBarProgress();
};
