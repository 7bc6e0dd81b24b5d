/*
 * Runs the skin's visualization: a periodic tick refreshes the data record, and the current
 * visualization paints from it into an off-screen buffer that the display clients then copy. Menu
 * clicks, core messages, the auto-switch timer, loaded settings and removals by the service change
 * the current one through SetVisualization, which informs clients, the core and the pins. The
 * buffer is created lazily in Draw and dropped when its size or the visualization changes. FLock
 * guards the current visualization, the client list and the buffer; methods that hold it call
 * others that take it again, so it has to be re-entrant.
 */
#include "SkinEngine/Providers/PYX.Providers.Visual.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "Core/ORVO.Plugins.Manager.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/RtlMath.h"

namespace {
constexpr const char16_t* SPYXVisualSection = u"Player";
// Timer intervals are in milliseconds, so 33 gives about 30 ticks a second, and 60000 converts the
// auto-switch interval to and from minutes.
constexpr Integer PYXVisualTickInterval = 33;
constexpr Integer PYXVisualMinutes = 60000;
} // namespace

IMPLEMENT_CLASS(TPYXProviderVisual, [](TClassBuilder<TPYXProviderVisual>& c) {
    c.Property(u"OnGetData", &TPYXProviderVisual::OnGetData);
    // The defaults declared here agree with the state a new provider starts in and with the
    // fallbacks in ConfigLoad: false, 10, -1 and true. Change them together.
    c.Property(u"AutoSwitch", &TPYXProviderVisual::AutoSwitch, &TPYXProviderVisual::SetAutoSwitch).Default(false);
    c.Property(u"AutoSwitchInterval", &TPYXProviderVisual::AutoSwitchInterval,
               &TPYXProviderVisual::SetAutoSwitchInterval)
        .Default(10);
    c.Property(u"FullScreenMonitorNumber", &TPYXProviderVisual::FullScreenMonitorNumber,
               &TPYXProviderVisual::SetFullScreenMonitorNumber)
        .Default(-1);
    c.Property(u"SmoothStretch", &TPYXProviderVisual::SmoothStretch, &TPYXProviderVisual::SetSmoothStretch)
        .Default(true);
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceImage>();
    c.Implements<IPYXBindingServiceVisual>();
    c.Implements<IORVOMessageHook>();
})
IMPLEMENT_CLASS(TPYXProviderVisualServiceMenu, [](TClassBuilder<TPYXProviderVisualServiceMenu>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceMenu>();
})
IMPLEMENT_CLASS(TPYXProviderVisualServiceFullScreenState,
                [](TClassBuilder<TPYXProviderVisualServiceFullScreenState>& c) {
                    c.Implements<IPYXBindingServiceDataBoolean>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TPYXProviderVisualServiceLevel,
                [](TClassBuilder<TPYXProviderVisualServiceLevel>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })

const TUnit PYXProvidersVisualUnit{"PYX.Providers.Visual", [] { RegisterClass(TPYXProviderVisual::StaticClass()); },
                                   [] { UnRegisterClass(TPYXProviderVisual::StaticClass()); }};

// --- TPYXProviderVisual -----------------------------------------------------------

TPYXProviderVisual::TPYXProviderVisual(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    FVisualTimer = New<TNUXTimer>(nullptr);
    // The timer stays off until UpdateVisualTimerState finds a client or an external visual that
    // needs data.
    FVisualTimer->SetEnabled(false);
    FVisualTimer->SetInterval(PYXVisualTickInterval);
    FVisualTimer->SetOnTimer(TNotifyEvent(this, &TPYXProviderVisual::VisualTimerTick));
    FAutoSwitchTimer = New<TNUXTimer>(nullptr);
    FAutoSwitchTimer->SetEnabled(false);
    // A placeholder that SetAutoSwitchInterval(10) replaces below; read back in minutes it would
    // be 1000 / 60000 = 0.
    FAutoSwitchTimer->SetInterval(1000);
    FAutoSwitchTimer->SetOnTimer(TNotifyEvent(this, &TPYXProviderVisual::AutoSwitchTimerTick));
    FService = New<TORVOServiceVisual>();
    FService->OnRemove = TNotifyEvent(this, &TPYXProviderVisual::ServiceRemove);
    FService->OnListChange = TNotifyEvent(this, &TPYXProviderVisual::ServiceListChanged);
    SetAutoSwitchInterval(10);
}

TPYXProviderVisual::~TPYXProviderVisual()
{
    // Both timers stop first, so no tick runs into members that are being torn down.
    FVisualTimer->SetEnabled(false);
    FAutoSwitchTimer->SetEnabled(false);
    // Has to come before FService is freed, because the current visualization is obtained from the
    // service and is still told to stop here.
    SetVisualization(nullptr);
    if (FFullScreenForm) {
        // The form is a client of this provider, so it stops listening before it is deleted.
        FFullScreenForm->Detach();
        FreeAndNil(FFullScreenForm);
    }
    FreeAndNil(FVisualTimer);
    FreeAndNil(FAutoSwitchTimer);
    // The handlers are cleared so that the service cannot call back into this half-destroyed
    // object while it is being freed.
    FService->OnRemove = {};
    FService->OnListChange = {};
    FreeAndNil(FService);
    FreeAndNil(FBuffer);
}

void TPYXProviderVisual::AfterConstruction()
{
    TPYXCustomProvider::AfterConstruction();
    Helper()->RegisterService(u"ContextMenu", New<TPYXProviderVisualServiceMenu>(this));
    Helper()->RegisterService(u"DisplayValue", this);
    Helper()->RegisterService(u"FullScreen", New<TPYXProviderVisualServiceFullScreenState>(this));
    // The second argument is the index into the Peaks of the data record: 0 for the left pin, 1
    // for the right.
    Helper()->RegisterService(u"LevelL", New<TPYXProviderVisualServiceLevel>(this, 0));
    Helper()->RegisterService(u"LevelR", New<TPYXProviderVisualServiceLevel>(this, 1));
    // Hooked last, so a core message finds the pins already registered.
    PYXCoreHook(this);
}

void TPYXProviderVisual::BeforeDestruction()
{
    // Unhooked while the object is still whole; CoreMessage uses the service, which the destructor
    // frees.
    PYXCoreUnhook(this);
    TPYXCustomProvider::BeforeDestruction();
}

// --- Properties -------------------------------------------------------------------

bool TPYXProviderVisual::AutoSwitch() const { return FAutoSwitchTimer->Enabled(); }
// The timer's enabled state is the setting itself; there is no separate field to keep in step.
void TPYXProviderVisual::SetAutoSwitch(bool AValue) { FAutoSwitchTimer->SetEnabled(AValue); }

Integer TPYXProviderVisual::AutoSwitchInterval() const { return Integer(FAutoSwitchTimer->Interval()) / PYXVisualMinutes; }

void TPYXProviderVisual::SetAutoSwitchInterval(Integer AValue)
{
    // Clamped before the multiplication, so a value from the settings can neither stop the timer
    // nor overflow: 0 becomes 1 minute (60000 ms), 90 becomes 60 minutes (3600000 ms).
    FAutoSwitchTimer->SetInterval(Cardinal(std::clamp(AValue, 1, 60) * PYXVisualMinutes));
}

// Makes AValue current, or none when it is null. Setting the current one again does nothing, so
// callers need not compare first. The order is: clients, new pointer and size, start, core
// message, stop of the previous one, pins, buffer.
void TPYXProviderVisual::SetVisualization(TORVOEmbeddedVisualization* AValue)
{
    if (AValue == FVisualization)
        return;
    TORVOEmbeddedVisualization* previous = FVisualization;
    {
        std::lock_guard guard(FLock);
        // A copy: a client may leave the list while it is told.
        const std::vector<IPYXBindingClientVisual*> clients = FVisualClients;
        for (IPYXBindingClientVisual* client : clients) {
            // Mode 0 means the picture goes away and mode 1 that it appears; a change from one
            // visualization to another is reported without a mode. Both being null is ruled out by
            // the early return. Clients are told before the pointer changes, so Visualization()
            // still gives the previous one during these calls.
            if (previous && !AValue)
                client->VisualizationModeChanged(0);
            else if (!previous && AValue)
                client->VisualizationModeChanged(1);
            else
                client->VisualizationChanged();
        }
        FVisualization = AValue;
        // Runs after the pointer is set because the size limit comes from the new visualization,
        // and before Start because Start is passed the resulting size.
        UpdateBufferSize();
        if (AValue) {
            AValue->Start(FBufferSize.cx, FBufferSize.cy);
            // Without the flag, frames are rendered when a client draws. Flags of 5, for example,
            // contain bit 4, so 5 & 4 is not 0 and frames are rendered on the tick instead.
            FBuildVisualFrameOnDrawing = (AValue->Flags() & ORVO_VISUAL_FLAG_RENDER_ON_TICK) == 0;
        }
    }
    // Sent with this method's lock released, so handlers run after the switch is complete.
    CoreSendMessage(ORVO_EVENT_VISUAL_CHANGED, 0, nullptr);
    // The previous visualization is stopped after its successor has started and the core has been
    // told.
    if (previous)
        previous->Stop();
    Helper()->NotifyPinChanged(u"DisplayValue");
    Helper()->NotifyPinChanged(u"FullScreen");
    // The old picture must not be shown for the new visualization; the next Draw creates a fresh
    // buffer.
    std::lock_guard guard(FLock);
    FreeAndNil(FBuffer);
}

// --- Clients, timers and data ---------------------------------------------------

void TPYXProviderVisual::ListenersChanged(bool AHasListeners)
{
    TPYXCustomProvider::ListenersChanged(AHasListeners);
    {
        std::lock_guard guard(FLock);
        // The list is rebuilt from scratch on each change. It holds plain pointers without a
        // reference, so it relies on this call to drop a client that has left.
        FVisualClients.clear();
        if (AHasListeners)
            Helper()->Clients()->Enum([this](IPYXBindingClient* AClient) {
                TComPtr<IPYXBindingClientVisual> visual;
                if (Supports(AClient, visual))
                    FVisualClients.push_back(visual.Get());
            });
        UpdateBufferSize();
    }
    UpdateVisualTimerState();
}

void TPYXProviderVisual::UpdateVisualTimerState()
{
    // Counts clients of any kind, not just FVisualClients: a control bound to a level pin also
    // needs the data tick.
    const bool hasClients = Helper()->Clients() && Helper()->Clients()->Count() > 0;
    FVisualTimer->SetEnabled(hasClients || !FService->ExternalVisuals().empty());
}

void TPYXProviderVisual::ServiceListChanged(TObject*) { UpdateVisualTimerState(); }

void TPYXProviderVisual::ServiceRemove(TObject* ASender)
{
    auto* removed = static_cast<TORVOEmbeddedVisualization*>(ASender);
    // Removing a visualization that is not shown needs no switch.
    if (removed != FVisualization)
        return;
    // Moves on to the next one while the removed object still exists, since SetVisualization calls
    // Stop on it.
    SetVisualization(FService->Next(removed, true));
    // Still current means that Next gave back the removed one, as with a single entry in the list;
    // then nothing is shown.
    if (FVisualization == removed)
        SetVisualization(nullptr);
}

void TPYXProviderVisual::UpdateBufferSize()
{
    TSize size{};
    // Width and height are maximized separately, so one buffer serves all displays: clients of 300
    // x 200 and 200 x 400 give 300 x 400. Without display clients the result is 0 x 0.
    for (IPYXBindingClientVisual* client : FVisualClients) {
        TComPtr<IPYXBindingClientDisplay> display;
        if (!Supports(client, display))
            continue;
        Integer w = 0, h = 0;
        display->GetDisplaySize(w, h);
        size.cx = std::max(size.cx, w);
        size.cy = std::max(size.cy, h);
    }
    TSize maxSize{};
    // A visualization that reports no maximum gets the size as computed.
    if (FVisualization && FVisualization->GetMaxSize(maxSize))
        size = FitContentSize(maxSize, size.cx, size.cy, afmFit);
    // An unchanged size keeps the buffer and its picture, and spares the visualization a needless
    // Resize.
    if (size.cx == FBufferSize.cx && size.cy == FBufferSize.cy)
        return;
    std::lock_guard guard(FLock);
    FBufferSize = size;
    if (FVisualization)
        FVisualization->Resize(size.cx, size.cy);
    // The buffer no longer fits; Draw creates one of the new size.
    FreeAndNil(FBuffer);
}

void TPYXProviderVisual::VisualTimerTick(TObject*)
{
    // Held for the whole tick, including the data handler and the client calls, so the record and
    // the visualization stay consistent with each other. Handlers should therefore be quick.
    std::lock_guard guard(FLock);
    if (OnGetData)
        OnGetData(this, FVisualData);
    // Marks the record as newer than the buffer. RenderFrame clears the mark, so several draws
    // between two ticks share one rendered frame.
    FVisualFrameChanged = true;
    if (!FBuildVisualFrameOnDrawing)
        RenderFrame();
    FService->DrawExternalVisuals(&FVisualData);
    // A copy again, because a client may cause the list to be rebuilt from within its call.
    const std::vector<IPYXBindingClientVisual*> clients = FVisualClients;
    for (IPYXBindingClientVisual* client : clients)
        client->VisualDataChanged(FVisualData);
    Helper()->NotifyPinChanged(u"LevelL");
    Helper()->NotifyPinChanged(u"LevelR");
}

void TPYXProviderVisual::AutoSwitchTimerTick(TObject*)
{
    const Integer count = FService->EmbeddedVisualCount();
    // Auto-switch replaces a running visualization but does not start one. The count check also
    // keeps the range below valid, since count - 1 would be -1.
    if (!FVisualization || count == 0)
        return;
    static std::mt19937 generator{std::random_device{}()};
    // With 4 visualizations the index is 0 to 3. The draw may hit the current one, and
    // SetVisualization then changes nothing until the next interval.
    SetVisualization(FService->GetEmbeddedVisual(std::uniform_int_distribution<Integer>(0, count - 1)(generator)));
}

void TPYXProviderVisual::RenderFrame()
{
    std::lock_guard guard(FLock);
    // Before the first Draw there is no buffer, so a tick renders nothing yet.
    if (!FVisualization || !FBuffer || FBuffer->Empty() || !FVisualFrameChanged)
        return;
    const HDC dc = FBuffer->Handle();
    // The visualization may change the state of the device context; it is restored below whether
    // Draw returns or throws.
    const int saved = SaveDC(dc);
    // Not counted: the library behind it may be gone once it is reported.
    IUnknown* failed = nullptr;
    try {
        FVisualization->Draw(dc, &FVisualData);
        // Reached only when Draw succeeds; after an exception the frame stays marked as not
        // rendered.
        FVisualFrameChanged = false;
    } catch (...) {
        failed = FVisualization->Intf();
    }
    RestoreDC(dc, saved);
    // The plug-in behind it is unloaded (which may change the visualization
    // and free the buffer); the preview goes on.
    if (failed)
        if (TORVOPluginManager* manager = TORVOPluginManager::Instance())
            manager->ProcessFailure(failed);
}

// --- Drawing ----------------------------------------------------------------------

void TPYXProviderVisual::Draw(HDC ADC, const TRect& ARect, bool AFromFullScreen)
{
    // Returns before the lock and the buffer are touched, so hidden skin controls cost no
    // rendering during full screen.
    if (FFullScreenMode && !AFromFullScreen) {
        const RECT black = ToRECT(ARect);
        FillRect(ADC, &black, HBRUSH(GetStockObject(BLACK_BRUSH)));
        return;
    }
    std::lock_guard guard(FLock);
    if (!FBuffer && FBufferSize.cx > 0 && FBufferSize.cy > 0) {
        FBuffer = New<TNUXAlphaLayer>(FBufferSize);
        // A new buffer has no picture yet, and RenderFrame would skip it if the last frame had
        // already been rendered.
        FVisualFrameChanged = true;
        RenderFrame();
    } else if (FBuildVisualFrameOnDrawing)
        RenderFrame();
    // Checked again after rendering: the size may be zero, or a failed plug-in may have led to the
    // buffer being freed.
    if (!FBuffer)
        return;
    // Equal sizes are copied one to one. With a 300 x 400 buffer, a 300 x 200 control takes the
    // other branch and is scaled.
    if (RectWidth(ARect) == FBuffer->Width() && RectHeight(ARect) == FBuffer->Height())
        FBuffer->Draw(ADC, TPoint{ARect.Left, ARect.Top});
    else
        FBuffer->Draw(ADC, FitContentRect(ARect, FBuffer->Width(), FBuffer->Height(), true, afmFill), FSmoothStretch);
}

void TPYXProviderVisual::ClickAt(TMouseButton AButton, Single AX, Single AY)
{
    std::lock_guard guard(FLock);
    if (FVisualization)
        FVisualization->Click(AButton, AX, AY);
}

// --- Full screen ------------------------------------------------------------------

void TPYXProviderVisual::SwitchFullScreen()
{
    // Any nonzero value counts as on, and -1 is what gets written for on. The write comes back
    // through CoreMessage, which calls SetFullScreenMode.
    CorePropertySetInt32(ORVO_PROP_VISUAL_FULLSCREEN, CorePropertyGetInt32(ORVO_PROP_VISUAL_FULLSCREEN, 0) ? 0 : -1);
}

void TPYXProviderVisual::SetFullScreenMode(bool AValue)
{
    // The command returns through CoreMessage, which selects a visualization if the service has
    // one.
    if (AValue && !FVisualization)
        CoreSendMessage(ORVO_CMD_VISUAL_NEXT, 0, nullptr);
    // With nothing to show, a request to switch on ends up as off.
    const bool mode = AValue && FVisualization;
    if (mode == FFullScreenMode)
        return;
    FFullScreenMode = false;
    // The field is emptied before the form is released, so code that runs meanwhile does not see a
    // dying form.
    if (TPYXFullScreenVisualDisplay* form = std::exchange(FFullScreenForm, nullptr)) {
        form->Detach();
        form->Release();
    }
    if (mode) {
        // Set before the form is shown, so skin controls already paint black while it appears.
        FFullScreenMode = true;
        FFullScreenForm = New<TPYXFullScreenVisualDisplay>(this);
        FFullScreenForm->Show();
    }
    CorePropertyChangedInt32(ORVO_PROP_VISUAL_FULLSCREEN, mode ? -1 : 0);
    Helper()->NotifyPinChanged(u"FullScreen");
}

// --- Core messages ----------------------------------------------------------------

void TPYXProviderVisual::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    switch (AMessage) {
    // Reports the four visualization commands as available; for other commands AResult is left as
    // it came.
    case ORVO_CMD_ISCOMMANDAVAILABLE:
        if (AParam1 == Integer(ORVO_CMD_VISUAL_NEXT) || AParam1 == Integer(ORVO_CMD_VISUAL_PREV) ||
            AParam1 == Integer(ORVO_CMD_VISUAL_START) || AParam1 == Integer(ORVO_CMD_VISUAL_STOP))
            AResult = S_OK;
        break;
    case ORVO_CMD_VISUAL_NEXT:
    case ORVO_CMD_VISUAL_PREV:
        // Next with a null current visualization serves as the start, so these commands also work
        // when nothing is shown.
        SetVisualization(FService->Next(FVisualization, AMessage == ORVO_CMD_VISUAL_NEXT));
        AResult = S_OK;
        break;
    case ORVO_CMD_VISUAL_START:
        if (!FVisualization) {
            // Resumes the one that was last stopped by name, or takes the first offered when that
            // name is not found.
            TORVOEmbeddedVisualization* visual = FService->FindByName(FPrevVisualizationName);
            SetVisualization(visual ? visual : FService->Next(nullptr, true));
        }
        break;
    case ORVO_CMD_VISUAL_STOP:
        if (FVisualization) {
            // The name is kept before the switch, because the pointer is null afterwards.
            FPrevVisualizationName = FVisualization->Name();
            SetVisualization(nullptr);
        }
        break;
    case ORVO_PROP_VISUAL_FULLSCREEN:
        // Parameter 0 reads the property and 1 writes it. A value that cannot be read leaves the
        // mode as it is.
        if (AParam1 == 0)
            AResult = MessageParamWriteBoolean(AParam2, FFullScreenMode);
        else if (AParam1 == 1) {
            Integer value = 0;
            if (MessageParamTryReadInt32(AParam2, value, AResult))
                SetFullScreenMode(value != 0);
        }
        break;
    case ORVO_EVENT_VISUAL_DROP:
        if (FVisualization) {
            std::lock_guard guard(FLock);
            FVisualization->Stop();
            FVisualization = nullptr;
        }
        break;
    default: break;
    }
}

// --- Menu and settings ------------------------------------------------------------

void TPYXProviderVisual::BuildMenu(TMenuItem* AMenu)
{
    AMenu->Clear();
    auto add = [&](const UnicodeString& ACaption, Integer ATag, bool ACurrent) {
        TMenuItem* item = AddMenuItem(AMenu, ACaption, ATag, 0, TNotifyEvent(this, &TPYXProviderVisual::MenuItemClick));
        item->SetRadioItem(true);
        item->SetChecked(ACurrent);
        item->SetDefault(ACurrent);
    };
    // Tag -1 stands for none; the others carry their index in the service's list.
    add(ReadLocalizedMessage(5), -1, FVisualization == nullptr);
    for (Integer i = 0; i < FService->EmbeddedVisualCount(); ++i) {
        TORVOEmbeddedVisualization* visual = FService->GetEmbeddedVisual(i);
        add(visual->Name(), i, visual == FVisualization);
    }
}

void TPYXProviderVisual::MenuItemClick(TObject* ASender)
{
    const Integer tag = static_cast<TMenuItem*>(ASender)->Tag();
    // The list may have become shorter since the menu was built, so an index outside it is treated
    // as none.
    SetVisualization(tag >= 0 && tag < FService->EmbeddedVisualCount() ? FService->GetEmbeddedVisual(tag) : nullptr);
}

void TPYXProviderVisual::ConfigLoad(TNUXIniFile* AConfig)
{
    SetAutoSwitch(AConfig->ReadBool(SPYXVisualSection, u"VisualAutoSwitch", false));
    SetAutoSwitchInterval(AConfig->ReadInteger(SPYXVisualSection, u"VisualAutoSwitchInterval", 10));
    SetVisualization(FService->FindByName(AConfig->ReadString(SPYXVisualSection, u"Visualization", {})));
    SetSmoothStretch(AConfig->ReadBool(SPYXVisualSection, u"VisualSmoothStretch", true));
    SetFullScreenMonitorNumber(AConfig->ReadInteger(SPYXVisualSection, u"FullScreenMonitorNumber", -1));
    // SetVisualization does not touch this name, so it can be read after the switch above.
    FPrevVisualizationName = AConfig->ReadString(SPYXVisualSection, u"PrevVisualization", {});
}

void TPYXProviderVisual::ConfigSave(TNUXIniFile* AConfig)
{
    AConfig->WriteBool(SPYXVisualSection, u"VisualAutoSwitch", AutoSwitch(), false);
    AConfig->WriteBool(SPYXVisualSection, u"VisualSmoothStretch", FSmoothStretch, true);
    AConfig->WriteInteger(SPYXVisualSection, u"FullScreenMonitorNumber", FFullScreenMonitorNumber, -1);
    AConfig->WriteInteger(SPYXVisualSection, u"VisualAutoSwitchInterval", AutoSwitchInterval(), 10);
    // One of the two keys is written and the other deleted, so the next load can tell a running
    // visualization from a stopped one.
    if (FVisualization) {
        AConfig->WriteString(SPYXVisualSection, u"Visualization", FVisualization->Name());
        AConfig->DeleteKey(SPYXVisualSection, u"PrevVisualization");
    } else {
        AConfig->WriteString(SPYXVisualSection, u"PrevVisualization", FPrevVisualizationName, {});
        AConfig->DeleteKey(SPYXVisualSection, u"Visualization");
    }
}

// --- Services ---------------------------------------------------------------------

TPYXProviderVisualServiceMenu::~TPYXProviderVisualServiceMenu() { FreeAndNil(FVisualsMenu); }

void TPYXProviderVisualServiceMenu::GetHint(UnicodeString& AHint) { AHint = ReadActionTextEx(u"Visuals", u"VisualMenu"); }

bool TPYXProviderVisualServiceMenu::MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent,
                                             const TRect& AControlRect)
{
    if (!FVisualsMenu)
        FVisualsMenu = New<TNUXPopupMenu>(nullptr);
    // Refilled on each showing, so the items and the check mark match the current state; the menu
    // object itself is reused.
    Provider()->BuildMenu(FVisualsMenu->Items());
    ShowScaledPopupMenu(FVisualsMenu, AAtPoint, APoint, AComponent, Provider(), AControlRect);
    return true;
}

Integer TPYXProviderVisualServiceLevel::DataGetAsInteger()
{
    // A peak of 0.256 gives 25.6 and is returned as 26. The bound of 1e9 below keeps the rounded
    // value within a 32-bit Integer.
    const Single level = static_cast<TPYXProviderVisual*>(FOwner)->VisualData().Peaks[FLevelIndex] * 100;
    // The record comes from outside code: no number reads as silence.
    return std::isfinite(level) && std::fabs(level) < 1e9f ? Integer(Round(level)) : 0;
}
