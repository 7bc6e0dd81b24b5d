/*
 * Keeps the program's one registry of options dialog pages and offers it as plain functions. Each
 * page added is a factory wrapped in a TBridgeOptionsDialogFrame, which makes the page on
 * CreateFrame, passes load, language and save notices to it, and frees it on DestroyFrame. Callers
 * hold frames as IUnknown, and the functions ask those for the interface they need. The unit must
 * be started before the registry functions are used, as they throw without it. Requests to show a
 * frame end in the handler set by OptionsFramesSetShowHandler.
 */
#include "version3/Bridge/Bridge.Options.h"

#include <algorithm>
#include <utility>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Threading.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"
#include "platform/rtl/Exceptions.h"
#include "version3/Bridge/Bridge.Core.h"

namespace v3 {
namespace {

// A page class of this generation as a built-in frame of the registry.
class TBridgeOptionsDialogFrame : public ::TNUXInterfacedObject, public virtual ::IORVOBuiltInOptionsDialogFrame {
    DECLARE_CLASS(TBridgeOptionsDialogFrame, ::TNUXInterfacedObject)
public:
    TBridgeOptionsDialogFrame(Integer AID, bool AChild, TBridgeOptionsPageFactory AFactory)
        : FID(AID), FChild(AChild), FFactory(std::move(AFactory))
    {
    }
    // Frees a page whose handles were not destroyed beforehand.
    ~TBridgeOptionsDialogFrame() override { DestroyFrame(); }

    HRESULT GetName(::IORVOString** AName) override
    {
        if (!AName)
            return E_POINTER;
        *AName = nullptr;
        // The caption comes from the live page, so there is no name before CreateFrame or after
        // DestroyFrame. On success the caller owns the returned string.
        if (!FPage)
            return E_FAIL;
        *AName = ::ORVOString(FPage->PageCaption()).Detach();
        return S_OK;
    }
    HWND CreateFrame(HWND AParentWnd) override
    {
        // A second call replaces the page; without this the first one would be lost unfreed.
        DestroyFrame();
        FPage = FFactory(AParentWnd);
        return FPage ? FPage->PageHandle() : 0;
    }
    void DestroyFrame() override
    {
        // FPage is emptied before PageFree runs, so a call back into this frame meanwhile finds no
        // page and cannot free it twice.
        if (TBridgeOptionsPage* page = std::exchange(FPage, nullptr))
            page->PageFree();
    }
    void Notification(Integer AID) override
    {
        if (!FPage)
            return;
        switch (AID) {
        case ORVO_OFN_LOAD:
            // A page with this attribute ignores the load notice and keeps what it shows.
            if (!(FPage->PageAttributes() & OptionsPageNoReload))
                FPage->PageLoad();
            break;
        case ORVO_OFN_LANGUAGE:
            FPage->PageLocalize();
            break;
        case ORVO_OFN_SAVE:
            // A page that has not loaded holds no settings read from the program, so saving it
            // could overwrite good values.
            if (FPage->PageLoaded())
                FPage->PageSave();
            break;
        default:
            break;
        }
    }
    Integer GetID() override { return FID; }
    bool IsChild() override { return FChild; }

private:
    Integer FID;
    bool FChild;
    TBridgeOptionsPageFactory FFactory;
    // Owned by this frame, but released through PageFree and not by delete.
    TBridgeOptionsPage* FPage = nullptr;
};

// The program's registry: FrameShow opens the dialog of this generation.
class TBridgeOptionsDialogFrames : public ::TORVOCustomOptionsDialogFrames {
    DECLARE_CLASS(TBridgeOptionsDialogFrames, ::TORVOCustomOptionsDialogFrames)
public:
    HRESULT FrameShow(::IORVOOptionsDialogFrame* AFrame, bool AForceShow) override
    {
        // The handler opens a dialog, and windows belong to the main thread; other threads are
        // refused, not queued.
        if (!IsMainThread())
            return E_ACCESSDENIED;
        try {
            // Without a handler nothing opens, yet the answer is still S_OK.
            if (FShowHandler)
                FShowHandler(static_cast<IUnknown*>(AFrame), AForceShow);
        } catch (...) {
            return E_UNEXPECTED;
        }
        return S_OK;
    }

    // Public because OptionsFramesSetShowHandler sets it from outside the class.
    TBridgeOptionsShowHandler FShowHandler;
};

} // namespace

IMPLEMENT_CLASS(TBridgeOptionsDialogFrame, [](TClassBuilder<TBridgeOptionsDialogFrame>& c) {
    // Both identifiers are listed because both are asked for: this one by AsFrame, the built-in
    // one by OptionsFramesItem.
    c.Implements<::IORVOOptionsDialogFrame>();
    c.Implements<::IORVOBuiltInOptionsDialogFrame>();
})
IMPLEMENT_CLASS(TBridgeOptionsDialogFrames)

namespace {

// Null except between the unit's start-up and shutdown.
TBridgeOptionsDialogFrames* FOptionsFrames = nullptr;

TBridgeOptionsDialogFrames* OptionsFrames()
{
    // A call made too early or too late ends in a clear exception, not a null access.
    if (!FOptionsFrames)
        throw Exception(SOptionsFramesNil);
    return FOptionsFrames;
}

::IORVOOptionsDialogFrame* AsFrame(IUnknown* AFrame)
{
    TComPtr<::IORVOOptionsDialogFrame> frame;
    return AFrame && Supports(AFrame, frame) ? frame.Get() : nullptr;
}

TComPtr<::IORVOOptionsFrameKeyboardHelper> KeyboardHelper(IUnknown* AFrame)
{
    // Stays empty for a null frame or one without the interface; the keyboard functions below then
    // answer false, as for a key nobody took.
    TComPtr<::IORVOOptionsFrameKeyboardHelper> helper;
    if (AFrame)
        Supports(AFrame, helper);
    return helper;
}

void InitializeOptionsFrames()
{
    // The registry registers itself with the core, which must exist with
    // this generation's dispatcher first.
    CoreDispatcher();
    FOptionsFrames = New<TBridgeOptionsDialogFrames>();
}

void FinalizeOptionsFrames()
{
    // The pointer is cleared first, so a call made while the registry is being freed throws
    // instead of reaching a half-destroyed object.
    if (TBridgeOptionsDialogFrames* frames = std::exchange(FOptionsFrames, nullptr))
        Free(frames);
}

} // namespace

const TUnit ORVOOptionsDialogFramesUnit = {"v3.Bridge.Options", &InitializeOptionsFrames, &FinalizeOptionsFrames};

void OptionsFramesAdd(Integer AID, bool AChild, TBridgeOptionsPageFactory AFactory)
{
    // Fetched first, so a missing registry throws before a frame is made.
    TBridgeOptionsDialogFrames* frames = OptionsFrames();
    TComPtr<::IORVOOptionsDialogFrame> frame(New<TBridgeOptionsDialogFrame>(AID, AChild, std::move(AFactory)));
    frames->AddFrame(frame.Get());
}

Integer OptionsFramesCount() { return OptionsFrames()->Count(); }

TBridgeOptionsFrame OptionsFramesItem(Integer AIndex)
{
    ::TORVOOptionsDialogFrameInfo* info = OptionsFrames()->Frames(AIndex);
    TBridgeOptionsFrame item;
    item.Frame = static_cast<IUnknown*>(info->Dialog());
    item.Handle = info->Handle();
    TComPtr<::IORVOBuiltInOptionsDialogFrame> builtIn;
    // Only built-in frames know an ID and a parent-child relation. For the others these fields
    // keep the defaults of the structure.
    if (Supports(item.Frame, builtIn)) {
        item.BuiltIn = true;
        item.ID = builtIn->GetID();
        item.Child = builtIn->IsChild();
    }
    return item;
}

void OptionsFramesCreateHandles(HWND AParent) { OptionsFrames()->InitializeFrames(AParent); }
void OptionsFramesDestroyHandles() { OptionsFrames()->FinalizeFrames(); }
void OptionsFramesNotify(Integer ACode) { OptionsFrames()->SendNotify(ACode); }

void OptionsFramesSetShowHandler(TBridgeOptionsShowHandler AHandler)
{
    // Replaces the earlier handler; an empty one turns showing off.
    OptionsFrames()->FShowHandler = std::move(AHandler);
}

HRESULT OptionsFramesShow(IUnknown* AFrame, bool ACreate)
{
    // Goes through FrameShow, so its thread check and exception rule hold here too. ACreate
    // arrives there as AForceShow.
    return static_cast<::IORVOServiceOptionsDialog*>(OptionsFrames())->FrameShow(AsFrame(AFrame), ACreate);
}

HRESULT OptionsFrameName(IUnknown* AFrame, UnicodeString& AName)
{
    AName.clear();
    ::IORVOOptionsDialogFrame* frame = AsFrame(AFrame);
    if (!frame)
        return E_NOINTERFACE;
    ::IORVOString* text = nullptr;
    const HRESULT result = frame->GetName(&text);
    TComPtr<::IORVOString> name;
    // Takes over the reference GetName returned, so the string is released even when the result is
    // a failure.
    name.Attach(text);
    // The text is copied by length, not up to a terminator. A length of -1 counts as 0; cast
    // straight to size_t it would become an enormous count.
    if (Succeeded(result) && name)
        AName.assign(name->GetData(), size_t(std::max<Integer>(name->GetLength(), 0)));
    return result;
}

bool OptionsFrameHasKeyboardHelper(IUnknown* AFrame) { return bool(KeyboardHelper(AFrame)); }

bool OptionsFrameDialogChar(IUnknown* AFrame, Integer ACharCode)
{
    const auto helper = KeyboardHelper(AFrame);
    return helper && helper->DialogChar(ACharCode);
}

bool OptionsFrameDialogKey(IUnknown* AFrame, Integer AKeyCode)
{
    const auto helper = KeyboardHelper(AFrame);
    return helper && helper->DialogKey(AKeyCode);
}

bool OptionsFrameSelectFirstControl(IUnknown* AFrame)
{
    const auto helper = KeyboardHelper(AFrame);
    return helper && helper->SelectFirstControl();
}

bool OptionsFrameSelectNextControl(IUnknown* AFrame, bool ABackwards, bool ATabKey)
{
    const auto helper = KeyboardHelper(AFrame);
    return helper && helper->SelectNextControl(ABackwards, ATabKey);
}

} // namespace v3
