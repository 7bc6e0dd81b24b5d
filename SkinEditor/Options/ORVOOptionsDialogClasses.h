#pragma once
// The frames of the options dialog: the frame interfaces (they belong to the
// plug-in interface, so their identifiers and slot order stay), the window
// base of every built-in page, the adapter that makes a page class a frame,
// and the list of registered frames, which is also the core's options
// service.
#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/rtl/Set.h"

// Core messages of the frame list: the list changed (8200), a page changed
// a setting (8201, Param1 non-zero: the change needs attention).
inline constexpr Cardinal ORVO_EVENT_OPTIONS_FRAMES_CHANGED = 8200;
inline constexpr Cardinal ORVO_EVENT_OPTIONS_FRAME_MODIFIED = 8201;
// Sent with Param1 1 once the options were saved.
inline constexpr Cardinal ORVO_EVENT_OPTIONS_SAVED = 8194;

// Notification IDs sent to frames.
inline constexpr Integer ORVO_OFN_LOAD = 1;
inline constexpr Integer ORVO_OFN_LANGUAGE = 2;
inline constexpr Integer ORVO_OFN_SAVE = 3;
// A frame that objects raises an exception.
inline constexpr Integer ORVO_OFN_CAN_SAVE = 4;

inline constexpr const char16_t* SOptionsFramesNil = u"FOptionsFrames = nil";

struct IORVOOptionsDialogFrame : virtual IUnknown {
    DECLARE_INTERFACE(IORVOOptionsDialogFrame, IUnknown, "{4F52564F-4F70-7444-6C67-4672616D6500}")
    virtual HRESULT GetName(IORVOString** AName) = 0;
    // The page's window on AParentWnd.
    virtual HWND CreateFrame(HWND AParentWnd) = 0;
    virtual void DestroyFrame() = 0;
    virtual void Notification(Integer AID) = 0;
};

struct IORVOBuiltInOptionsDialogFrame : virtual IORVOOptionsDialogFrame {
    DECLARE_INTERFACE(IORVOBuiltInOptionsDialogFrame, IORVOOptionsDialogFrame, "{A03D5557-F760-46F8-85F5-80D762D07FA6}")
    virtual Integer GetID() = 0;
    virtual bool IsChild() = 0;
};

// Both answer E_ACCESSDENIED off the main thread.
struct IORVOServiceOptionsDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceOptionsDialog, IUnknown, "{4F52564F-5372-764F-7074-446C67000000}")
    virtual HRESULT FrameModified(IORVOOptionsDialogFrame* AFrame) = 0;
    virtual HRESULT FrameShow(IORVOOptionsDialogFrame* AFrame, bool AForceShow) = 0;
};

// The dialog as its pages see it.
struct IORVOOptionsDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOOptionsDialog, IUnknown, "{4E72E362-B0B9-4F75-8272-3F9E86149580}")
    virtual void AddCommandForElevator(const UnicodeString& ACommand) = 0;
    virtual void LockDialogClosing(bool ALock) = 0;
    virtual void LockModified(bool ALock) = 0;
};

// Pages whose controls are not the class library's steer the keyboard
// themselves; the key codes are passed for the page to ignore.
struct IORVOOptionsFrameKeyboardHelper : virtual IUnknown {
    DECLARE_INTERFACE(IORVOOptionsFrameKeyboardHelper, IUnknown, "{4F52564F-4F70-7444-6C67-46726D4B4870}")
    virtual bool DialogChar(Integer ACharCode) = 0;
    virtual bool DialogKey(Integer AKeyCode) = 0;
    virtual bool SelectFirstControl() = 0;
    virtual bool SelectNextControl(bool AFindForward, bool ACheckTabStop) = 0;
};

struct IORVOOptionsFrameKeyboardHelper2 : virtual IORVOOptionsFrameKeyboardHelper {
    DECLARE_INTERFACE(IORVOOptionsFrameKeyboardHelper2, IORVOOptionsFrameKeyboardHelper,
                      "{4F52564F-4F70-7444-6C67-46726D4B4832}")
    virtual bool SelectLastControl() = 0;
};

DECLARE_ENUM(TORVOOptionsDialogFrameAttribute, ofaLoadOnDemand)
using TORVOOptionsDialogFrameAttributes = TSet<TORVOOptionsDialogFrameAttribute>;

// A page class with its class operations, which a page declares again as
// static members to change them: ClassFrameID, ClassAttributes.
struct TORVOOptionsFrameClass {
    TClass Class = nullptr;
    Integer (*FrameID)(TClass) = nullptr;
    TORVOOptionsDialogFrameAttributes (*Attributes)(TClass) = nullptr;
};

template <class T>
TORVOOptionsFrameClass OptionsFrameClassOf()
{
    return {T::StaticClass(), &T::ClassFrameID, &T::ClassAttributes};
}

// The base of every built-in page: its caption is its name in the page tree.
class TORVOOptionsDialogCustomFrameWindow : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOOptionsDialogCustomFrameWindow, TNUXLocalizableForm)
public:
    explicit TORVOOptionsDialogCustomFrameWindow(TComponent* AOwner);

    // The ELF hash of the class name, ignoring case.
    static Integer ClassFrameID(TClass AClass);
    static TORVOOptionsDialogFrameAttributes ClassAttributes(TClass) { return {}; }

    // Changes made by the code while the page loads flag nothing.
    virtual void DoModified(bool AFlag);
    virtual void BeforeShow() {}
    virtual void ConfigLoad() {}
    virtual void ConfigSave() {}

    // ConfigLoad with modified notices locked, also when it fails.
    void LoadConfig();
    bool ConfigLoaded() const { return FConfigLoaded; }
    const TORVOOptionsFrameClass& FrameClass() const { return FFrameClass; }
    void SetFrameClass(const TORVOOptionsFrameClass& AValue) { FFrameClass = AValue; }
    // The hosting dialog, nil when the page's form is none.
    IORVOOptionsDialog* Dialog() const { return FDialog.Get(); }
    void SetParent(TWinControl* AParent) override;

    void LockModified() { ++FLockModified; }
    void UnlockModified() { --FLockModified; }

protected:
    void CMShowingChanged(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void PaintWindow(HDC DC) override;

    bool FConfigLoaded = false;
    TComPtr<IORVOOptionsDialog> FDialog;
    Integer FLockModified = 0;

private:
    TORVOOptionsFrameClass FFrameClass;
};

// A page class as a frame: the page window exists between CreateFrame and
// DestroyFrame.
class TORVOCustomOptionsDialogFrame : public TNUXInterfacedObject, public virtual IORVOOptionsDialogFrame {
    DECLARE_CLASS(TORVOCustomOptionsDialogFrame, TNUXInterfacedObject)
public:
    explicit TORVOCustomOptionsDialogFrame(const TORVOOptionsFrameClass& AFormClass);
    ~TORVOCustomOptionsDialogFrame() override;

    HRESULT GetName(IORVOString** AName) override;
    HWND CreateFrame(HWND AParentWnd) override;
    void DestroyFrame() override;
    void Notification(Integer AID) override;

    const TORVOOptionsFrameClass& FormClass() const { return FFormClass; }
    TORVOOptionsDialogCustomFrameWindow* FormInstance() const { return FFormInstance; }

protected:
    TORVOOptionsFrameClass FFormClass;
    TORVOOptionsDialogCustomFrameWindow* FFormInstance = nullptr;
};

class TORVOOptionsDialogFrame : public TORVOCustomOptionsDialogFrame, public virtual IORVOBuiltInOptionsDialogFrame {
    DECLARE_CLASS(TORVOOptionsDialogFrame, TORVOCustomOptionsDialogFrame)
public:
    TORVOOptionsDialogFrame(const TORVOOptionsFrameClass& AFormClass, bool AChild);

    Integer GetID() override { return FFormClass.FrameID(FFormClass.Class); }
    bool IsChild() override { return FChild; }

private:
    bool FChild;
};

class TORVOOptionsDialogFrameInfo : public TObject {
    DECLARE_CLASS(TORVOOptionsDialogFrameInfo, TObject)
public:
    explicit TORVOOptionsDialogFrameInfo(IORVOOptionsDialogFrame* ADialog) : FDialog(ADialog) {}

    // The frame's window on AParentWnd, then notifications 2 and 1.
    void CreateHandle(HWND AParentWnd);
    void FreeHandle();
    // Only while the window exists.
    void Notification(Integer AID);

    IORVOOptionsDialogFrame* Dialog() const { return FDialog.Get(); }
    HWND Handle() const { return FHandle; }
    bool Initialized() const { return FHandle != 0; }

private:
    TComPtr<IORVOOptionsDialogFrame> FDialog;
    HWND FHandle = 0;
};

// The registered frames in registration order; registers itself with the
// core as the options service while it lives.
class TORVOCustomOptionsDialogFrames : public TNUXUnknownObject,
                                       public virtual IORVOServiceOptionsDialog,
                                       public virtual IORVOServiceAttrExtendable {
    DECLARE_CLASS(TORVOCustomOptionsDialogFrames, TNUXUnknownObject)
public:
    TORVOCustomOptionsDialogFrames();
    ~TORVOCustomOptionsDialogFrames() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void AddFrame(IORVOOptionsDialogFrame* AFrame);
    void AddFrame(const TORVOOptionsFrameClass& AFormClass, bool AChild);
    // Nothing when it is not registered.
    void RemoveFrame(IORVOOptionsDialogFrame* AFrame);
    // To every frame that has a window, in order.
    void SendNotify(Integer AID);
    void InitializeFrames(HWND AContainerWindowHandle);
    void FinalizeFrames();
    void SetTargetDPI(Integer ADPI);

    // IORVOServiceOptionsDialog
    HRESULT FrameModified(IORVOOptionsDialogFrame* AFrame) override;
    HRESULT FrameShow(IORVOOptionsDialogFrame* AFrame, bool AForceShow) override;
    // IORVOServiceAttrExtendable
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    TORVOOptionsDialogFrameInfo* Frames(Integer AIndex) const { return FFrames->Items(AIndex); }
    Integer Count() const { return FFrames->Count(); }
    bool Initialized() const { return FInitialized; }

private:
    TNUXObjectList<TORVOOptionsDialogFrameInfo>* FFrames;
    bool FInitialized = false;
    bool FRegistered = false;
};
