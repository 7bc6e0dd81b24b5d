#pragma once
// ORVOSE's options-frame registry holding this generation's pages. Each page
// class is registered with its frame ID and child flag; the registry makes the
// page inside the dialog's container window when the dialog opens and frees
// it when the dialog closes. Plug-in frames reach the registry through the
// core; the dialog sees every frame as a handle and an identity.
#include <functional>

#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/WinTypes.h"

namespace v3 {

// Core messages: the frame list changed (8200), a page changed a setting
// (8201), the options were applied (8194, parameter 1).
inline constexpr Cardinal ORVO_EVENT_OPTIONS_SAVED = 8194;
inline constexpr Cardinal ORVO_EVENT_OPTIONS_FRAMES_CHANGED = 8200;
inline constexpr Cardinal ORVO_EVENT_OPTIONS_FRAME_MODIFIED = 8201;

// Notification codes to frames.
inline constexpr Integer ORVO_OFN_LOAD = 1;
inline constexpr Integer ORVO_OFN_LANGUAGE = 2;
inline constexpr Integer ORVO_OFN_SAVE = 3;

// A page's attribute bit 1: the load after an apply skips it.
inline constexpr Cardinal OptionsPageNoReload = 2;

inline constexpr const char16_t* SOptionsFramesNil = u"FOptionsFrames = nil";

// A page of this generation as its registry frame drives it.
class TBridgeOptionsPage {
public:
    virtual HWND PageHandle() = 0;
    virtual UnicodeString PageCaption() = 0;
    virtual Cardinal PageAttributes() = 0;
    virtual bool PageLoaded() = 0;
    // ConfigLoad with the page locked.
    virtual void PageLoad() = 0;
    virtual void PageLocalize() = 0;
    virtual void PageSave() = 0;
    virtual void PageFree() = 0;

protected:
    ~TBridgeOptionsPage() = default;
};

// Makes the page as a child of the window AParent.
using TBridgeOptionsPageFactory = std::function<TBridgeOptionsPage*(HWND AParent)>;

// One registered frame as the dialog sees it; Frame is its identity, only
// to be compared.
struct TBridgeOptionsFrame {
    IUnknown* Frame = nullptr;
    HWND Handle = 0;
    // A page of this program: it has an ID and a child flag.
    bool BuiltIn = false;
    Integer ID = 0;
    bool Child = true;
};

// Each of these raises SOptionsFramesNil while the unit is not started.
// AddFrame and RemoveFrame send message 8200.
void OptionsFramesAdd(Integer AID, bool AChild, TBridgeOptionsPageFactory AFactory);
Integer OptionsFramesCount();
TBridgeOptionsFrame OptionsFramesItem(Integer AIndex);
// Every frame's window in AParent, each then localized and loaded.
void OptionsFramesCreateHandles(HWND AParent);
void OptionsFramesDestroyHandles();
// To every frame with a window: 1 loads (not pages with OptionsPageNoReload),
// 2 localizes, 3 saves (only pages that were loaded).
void OptionsFramesNotify(Integer ACode);
// What the options-dialog service's FrameShow does on the main thread; it
// answers E_UNEXPECTED when this raises.
using TBridgeOptionsShowHandler = std::function<void(IUnknown* AFrame, bool ACreate)>;
void OptionsFramesSetShowHandler(TBridgeOptionsShowHandler AHandler);
// The service entry as plug-ins call it: E_ACCESSDENIED off the main thread.
HRESULT OptionsFramesShow(IUnknown* AFrame, bool ACreate);

// The frame's name; an error result when the frame does not give one.
HRESULT OptionsFrameName(IUnknown* AFrame, UnicodeString& AName);
// The plug-in frame's keyboard helper; every call is false without one.
bool OptionsFrameHasKeyboardHelper(IUnknown* AFrame);
bool OptionsFrameDialogChar(IUnknown* AFrame, Integer ACharCode);
bool OptionsFrameDialogKey(IUnknown* AFrame, Integer AKeyCode);
bool OptionsFrameSelectFirstControl(IUnknown* AFrame);
bool OptionsFrameSelectNextControl(IUnknown* AFrame, bool ABackwards, bool ATabKey);

// Start-up makes the registry (after the core's messages are installed) and
// registers it with the core as the options service; shutdown frees it.
extern const TUnit ORVOOptionsDialogFramesUnit;

} // namespace v3
