#pragma once
// Window controls as targets of system drag and drop. Drop targets bound to
// one control share its single registered hook, which hands the drag to the
// last registered target whose area holds the pointer; the targets read the
// dragged files and texts. The module's routines read and write the blocks
// the data travels in, every read bounded by the block's size.
#include <vector>

#include "Common/Common.DropTargets.h"
#include "platform/classes/Units.h"
#include "platform/ole/DragDrop.h"
#include "platform/vcl/Controls.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

// Start-up initialises OLE for the main thread, shutdown lets it go.
extern const TUnit NUXDropTargetUnit;

using ::TNUXDropAction;
using ::TNUXDropTargetDropEvent;
using ::TNUXDropTargetOverEvent;
using ::TNUXDropTargetScrollEvent;

// Points are screen coordinates. The identifier is the version 4
// interface's: never asked of an object of the other generation.
struct INUXDropTarget : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropTarget, IUnknown, "{B57F63C7-8228-45FC-80DB-065E5FFC8F3A}")
    virtual void Drop(TShiftState Shift, const TPoint& P, TNUXDropAction Action) = 0;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual void Over(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                      UnicodeString& Hint) = 0;
    virtual bool IsInTarget(const TPoint& P) = 0;
};

class TNUXDropTargetHook;

// Not one with version 4's: no target config here, and files come only as a drop list.
class TNUXDropTarget : public TComponent, public virtual INUXDropTarget {
    DECLARE_CLASS(TNUXDropTarget, TComponent)
public:
    explicit TNUXDropTarget(TComponent* AOwner);
    void BeforeDestruction() override;

    // During a drag only (false otherwise). The caller releases the medium.
    bool GetData(Word AFormat, STGMEDIUM& AMedium);
    bool HasFormat(Word AFormat);
    // CF_UNICODETEXT as it is, CF_HDROP as names on lines, any other format
    // as 8-bit text in the library's code page.
    bool GetDataAsText(Word AFormat, UnicodeString& AText);
    bool GetText(UnicodeString& AText);
    // A new list the caller frees: the dropped files, else (when allowed) a
    // dragged URL text as one item.
    bool GetFiles(TNUXStringList*& AFiles);
    // The text under a registered format of that name; the data object does
    // not take the block.
    void SetDataText(const UnicodeString& AFormatName, const UnicodeString& AText);

    // INUXDropTarget.
    void Drop(TShiftState Shift, const TPoint& P, TNUXDropAction Action) override { DoDrop(Shift, P, Action); }
    void Enter() override { DoEnter(); }
    void Leave() override { DoLeave(); }
    void Over(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow, UnicodeString& Hint) override
    {
        DoOver(Shift, P, Action, Allow, Hint);
    }

    virtual void GetTargetBounds(TRect& R);
    virtual TPoint ScreenToClient(const TPoint& P);
    virtual void DoEnter();
    virtual void DoLeave();
    // Auto-scroll near the top and bottom, then OnOver.
    virtual void DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                        UnicodeString& Hint);
    virtual void DoDrop(TShiftState Shift, const TPoint& P, TNUXDropAction Action);
    // OnScroll, else |ASpeed| line scrolls of the target control.
    virtual void DoScroll(Integer ASpeed, const TPoint& P);
    bool IsInTarget(const TPoint& P) override;

    bool AllowReturnURLAsFiles() const { return FAllowReturnURLAsFiles; }
    void SetAllowReturnURLAsFiles(bool AValue) { FAllowReturnURLAsFiles = AValue; }
    TWinControl* Target() const { return FTarget; }
    void SetTarget(TWinControl* AValue);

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

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // The data object of the drag in progress, or nil.
    IDataObject* DataObject() const;

    bool FAllowReturnURLAsFiles = true;
    TComPtr<TNUXDropTargetHook> FHook;
    TWinControl* FTarget = nullptr;
    TNUXDropTargetDropEvent FOnDrop;
    TNotifyEvent FOnEnter;
    TNotifyEvent FOnLeave;
    TNUXDropTargetOverEvent FOnOver;
    TNUXDropTargetScrollEvent FOnScroll;
};

class TNUXHintWindow;

// The one registered drop target of a control's window, shared by the drop
// targets bound to the control; registered again whenever the window is
// made anew. Counted: the drag in progress holds it until its end, when a
// drop may have taken the control and the targets with it.
class TNUXDropTargetHook : public TNUXInterfacedObject, public TDropTargetDrag {
    DECLARE_CLASS(TNUXDropTargetHook, TNUXInterfacedObject)
public:
    explicit TNUXDropTargetHook(TWinControl* AControl);
    ~TNUXDropTargetHook() override;

    TWinControl* Control() const { return FControl; }
    INUXDropTarget* CurrentTarget() const { return FCurrentTarget; }

protected:
    bool OverTarget(TShiftState AShift, const TPoint& P, TNUXDropAction& AAction, bool& AAllow,
                    UnicodeString& AHint) override;
    bool DropOnTarget(TShiftState AShift, const TPoint& P, TNUXDropAction AAction) override;
    void LeaveTarget() override { SetCurrentTarget(nullptr); }
    void ShowDropHint(const UnicodeString& AText) override;

private:
    friend class TNUXDropTargetHookManager;

    void WndProc(TMessage& AMessage);
    void SetCurrentTarget(INUXDropTarget* AValue);
    // The window no longer a drop target and the control's window procedure
    // its own again; nil from then on.
    void LetGoOfControl();

    TWinControl* FControl;
    TWndMethod FPreviousWndProc;
    std::vector<INUXDropTarget*> FTargets;
    INUXDropTarget* FCurrentTarget = nullptr;
    TNUXHintWindow* FHintWindow = nullptr;
};

// Window controls to their hooks, while any hook stands.
class TNUXDropTargetHookManager {
public:
    TNUXDropTargetHookManager() = delete;
    // The control's hook, made when it has none, with the target appended.
    static TComPtr<TNUXDropTargetHook> Attach(TWinControl* AControl, INUXDropTarget* ATarget);
    // A hook left without targets lets its control go; its last reference
    // frees it.
    static void Detach(TNUXDropTargetHook* AHook, INUXDropTarget* ATarget);
    static TNUXDropTargetHook* Find(TWinControl* AControl) { return TControlHooks<TNUXDropTargetHook>::Find(AControl); }
};

// --- Blocks of global memory ---------------------------------------------------------------

using ::GlobalAllocCopy;
// UTF-16 with its terminating zero.
HGLOBAL GlobalAllocText(const UnicodeString& AText);
// At most 64 characters; empty for an unknown format.
UnicodeString GetClipboardFormatNameText(Word AFormat);
// 0, or the error of opening the clipboard or of putting the handle.
DWORD SetClipboardHandle(Word AFormat, HANDLE AHandle);
// A wide DROPFILES block.
HGLOBAL FilesToDropFiles(const TNUXStringList* AFiles);
// The names of a DROPFILES block, 8-bit ones in the library's code page;
// true when at least one came. A block cut short or an offset outside it
// gives no names.
bool DropFilesToList(HGLOBAL AHandle, TNUXStringList* AFiles);
// The names on lines.
UnicodeString DropFilesToText(HGLOBAL AHandle);
// Up to the first zero or the block's end.
UnicodeString GlobalToText(HGLOBAL AHandle, bool AWide);
void CopyFilesToClipboard(const TNUXStringList* AFiles);
// Nothing when the file does not exist.
void CopyFileToClipboard(const UnicodeString& AFileName);

} // namespace v3
