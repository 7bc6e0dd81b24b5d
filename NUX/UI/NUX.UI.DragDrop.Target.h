#pragma once
// Window controls as targets of system drag and drop. Components bound to
// one control share its single registered hook; the hook follows the mouse,
// hands the drag to the component under it, lets it auto-scroll, and reads
// the dragged data (files, text, URLs and the program's own "NUX.CFG"
// block). A component under the mouse writes its Config into the dragged
// data, so the program's own drag source learns where it is.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "Common/Common.DropTargets.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/ole/DragDrop.h"
#include "platform/vcl/Controls.h"

// Points are screen coordinates.
struct INUXDropTarget : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropTarget, IUnknown, "{B57F63C7-8228-45FC-80DB-065E5FFC8F3A}")
    virtual void DoDrop(TShiftState Shift, const TPoint& P, TNUXDropAction Action) = 0;
    virtual void DoEnter() = 0;
    virtual void DoLeave() = 0;
    virtual void DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                        UnicodeString& Hint) = 0;
    virtual bool IsInTarget(const TPoint& P) = 0;
};

struct INUXDropTargetHook : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropTargetHook, IUnknown, "{D0B4CD71-C793-468C-895E-0DAC648D8AD6}")
    virtual INUXDropTarget* GetActiveTarget() = 0;
    // The caller releases the medium.
    virtual bool GetData(Word AFormat, STGMEDIUM& AMedium) = 0;
    virtual bool GetDataAsString(Word AFormat, UnicodeString& AString) = 0;
    virtual bool HasData(Word AFormat) = 0;
    // Hands the settings (nil: none) to the dragged data object.
    virtual void SendConfig(TNUXIniFile* AConfig) = 0;
};

class TNUXHintWindow;

// Not one with version 3's: this one hands its target config to the drag and takes file URIs.
class TNUXDropTarget : public TComponent, public virtual INUXDropTarget {
    DECLARE_CLASS(TNUXDropTarget, TComponent)
public:
    explicit TNUXDropTarget(TComponent* AOwner);
    ~TNUXDropTarget() override;
    void BeforeDestruction() override;

    bool GetData(Word AFormat, STGMEDIUM& AMedium);
    bool GetDataAsString(Word AFormat, UnicodeString& AString);
    bool HasData(Word AFormat);
    // A new list the caller frees: the dragged file names or, when allowed,
    // the URL lines of dragged text that starts with a URL.
    bool GetFiles(TNUXStringList*& AFiles);
    bool HasFiles();
    bool GetText(UnicodeString& AString);
    bool HasText();
    // A new INI object the caller frees, from the dragged "NUX.CFG" block.
    bool GetConfig(TNUXIniFile*& AConfig);

    bool AllowReturnURLAsFiles() const { return FAllowReturnURLAsFiles; }
    void SetAllowReturnURLAsFiles(bool AValue) { FAllowReturnURLAsFiles = AValue; }
    TNUXIniFile* Config() const { return FConfig; }
    TWinControl* Target() const { return FTarget; }
    void SetTarget(TWinControl* AValue);
    INUXDropTargetHook* Hook() const { return FHook.Get(); }
    bool TargetIsActive() const { return FTargetIsActive; }

    const TNUXDropTargetDropEvent& OnDrop() const { return FOnDrop; }
    void SetOnDrop(const TNUXDropTargetDropEvent& AValue) { FOnDrop = AValue; }
    const TNotifyEvent& OnEnter() const { return FOnEnter; }
    void SetOnEnter(const TNotifyEvent& AValue) { FOnEnter = AValue; }
    const TNotifyEvent& OnLeave() const { return FOnLeave; }
    void SetOnLeave(const TNotifyEvent& AValue) { FOnLeave = AValue; }
    const TNUXDropTargetOverEvent& OnOver() const { return FOnOver; }
    void SetOnOver(const TNUXDropTargetOverEvent& AValue) { FOnOver = AValue; }
    const TNUXDropTargetScrollEvent& OnScroll() const { return FOnScroll; }
    void SetOnScroll(const TNUXDropTargetScrollEvent& AValue) { FOnScroll = AValue; }

    virtual TRect GetTargetClientRect();
    virtual TPoint ScreenToClient(const TPoint& P);
    void DoEnter() override;
    void DoLeave() override;
    void DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                UnicodeString& Hint) override;
    void DoDrop(TShiftState Shift, const TPoint& P, TNUXDropAction Action) override;
    virtual void DoScroll(Integer ASpeed, const TPoint& P);
    bool IsInTarget(const TPoint& P) override;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void ConfigChanged(TObject* Sender);

    bool FAllowReturnURLAsFiles = true;
    TNUXIniFile* FConfig;
    TComPtr<INUXDropTargetHook> FHook;
    TWinControl* FTarget = nullptr;
    bool FTargetIsActive = false;
    TNUXDropTargetDropEvent FOnDrop;
    TNotifyEvent FOnEnter;
    TNotifyEvent FOnLeave;
    TNUXDropTargetOverEvent FOnOver;
    TNUXDropTargetScrollEvent FOnScroll;
};

// The one registered drop target of a control's window, shared by the
// components bound to the control; registered again whenever the window is
// re-created.
class TNUXDropTargetHook : public TNUXInterfacedObject,
                           public TDropTargetDrag,
                           public virtual INUXDropTargetHook {
    DECLARE_CLASS(TNUXDropTargetHook, TNUXInterfacedObject)
public:
    explicit TNUXDropTargetHook(TWinControl* AControl);
    ~TNUXDropTargetHook() override;

    INUXDropTarget* GetActiveTarget() override { return FActiveTarget; }
    bool GetData(Word AFormat, STGMEDIUM& AMedium) override;
    bool GetDataAsString(Word AFormat, UnicodeString& AString) override;
    bool HasData(Word AFormat) override;
    void SendConfig(TNUXIniFile* AConfig) override;

    INUXDropTarget* ActiveTarget() const { return FActiveTarget; }
    TWinControl* Control() const { return FControl; }
    bool MouseAtTarget() const { return Dragging(); }
    bool IsDropping() const { return FIsDropping; }

protected:
    bool OverTarget(TShiftState AShift, const TPoint& P, TNUXDropAction& AAction, bool& AAllow,
                    UnicodeString& AHint) override;
    bool DropOnTarget(TShiftState AShift, const TPoint& P, TNUXDropAction AAction) override;
    void LeaveTarget() override { SetActiveTarget(nullptr); }
    void ShowDropHint(const UnicodeString& AText) override;

private:
    friend class TNUXDropTargetHookManager;
    void WndProc(TMessage& AMessage);
    void RegisterWindow();
    INUXDropTarget* FindTarget(const TPoint& P);
    void SetActiveTarget(INUXDropTarget* AValue);

    TWinControl* FControl;
    TWndMethod FControlWndProc;
    TNUXList<INUXDropTarget*> FTargets;
    INUXDropTarget* FActiveTarget = nullptr;
    bool FIsDropping = false;
    TNUXHintWindow* FHintWindow = nullptr;
};

class TNUXDropTargetHookManager {
public:
    TNUXDropTargetHookManager() = delete;
    static TComPtr<INUXDropTargetHook> Register(TWinControl* AControl, INUXDropTarget* AHandler);
    static void Unregister(INUXDropTargetHook* AHook, INUXDropTarget* AHandler);
    // The hook of a control, or nil.
    static TNUXDropTargetHook* Find(TWinControl* AControl) { return TControlHooks<TNUXDropTargetHook>::Find(AControl); }
};
