/*
 * Runs one current visualization and feeds its picture and data to the skin. Each timer tick pulls
 * a frame, renders it or leaves it pending for the next paint, hands it to the external
 * visualizations and the clients, and then announces the level pins; Draw copies or stretches the
 * layer into the caller's DC. The menu, the core commands and the service's removal event switch
 * through SetVisualization, which keeps clients, size, layer and start and stop in step. FLock
 * covers this shared state and is taken again in nested calls, such as Tick into Render, so it
 * must allow re-entry by its own thread.
 */
#include "version3/SkinEditor/PYX.Providers.Visual.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "Common/Common.Geometry.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Menus.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEditor/PYX.Providers.Visual.FullScreen.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

namespace {

constexpr Cardinal CommandNextVisualization = 12;
constexpr Cardinal CommandPreviousVisualization = 13;
constexpr Cardinal CommandVisualizationOn = 57;
constexpr Cardinal CommandVisualizationOff = 58;
constexpr Cardinal PropertyFullScreen = 4127;
constexpr Cardinal EventVisualizationChanged = 8203;
constexpr Cardinal EventPluginsUnloading = 8211;
constexpr Integer FlagDrawEveryFrame = 4;
constexpr Integer MessageNoVisualization = 5;

constexpr char16_t SVisualPinLevelL[] = u"LevelL";
constexpr char16_t SVisualPinLevelR[] = u"LevelR";

// The cast is unchecked: the services below work only with a TPYXProviderVisual as owner, which is
// what its constructor passes.
TPYXProviderVisual* VisualOf(TComponent* AOwner) { return static_cast<TPYXProviderVisual*>(AOwner); }

} // namespace

// "ContextMenu": the visualizations to choose from, "none" first, in the
// running skin's menu style.
class TPYXProviderVisualServiceMenu : public TPYXBindingProviderCustomService,
                                      public virtual IPYXBindingServiceHint,
                                      public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TPYXProviderVisualServiceMenu, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // The menu is created without an owner, so it is freed here.
    ~TPYXProviderVisualServiceMenu() override { Free(FMenu); }

    UnicodeString GetHint() override { return ReadActionTextEx(u"Visuals", u"VisualMenu"); }
    bool MenuCanShow(TMouseButton) override { return true; }
    void MenuShow(TMouseButton, const TPoint& APoint, const TRect& AControlRect) override
    {
        // Rebuilding before each show keeps the list and the checked item current.
        BuildMenu();
        ShowContextMenu(FMenu, true, APoint, Owner(), AControlRect);
    }

    TNUXPopup* BuildMenu()
    {
        if (!FMenu)
            FMenu = New<TNUXPopup>(nullptr);
        // The popup is kept between shows, so the theme is applied on each build and not only on
        // creation; a changed skin would otherwise leave the old style.
        SkinEngineManager()->Theme()->ApplyTo(FMenu);
        FMenu->Items()->Clear();
        TORVOServiceVisual* service = VisualOf(Owner())->Service();
        // Tag -1 marks "none"; the other items carry their index in the service's list.
        AddItem(ReadLocalizedMessage(MessageNoVisualization), -1, !VisualOf(Owner())->Visualization());
        for (Integer i = 0; i < service->Count(); ++i) {
            TORVOEmbeddedVisualization* visual = service->GetEmbeddedVisual(i);
            AddItem(visual->GetName(), i, visual == VisualOf(Owner())->Visualization());
        }
        return FMenu;
    }

private:
    void AddItem(const UnicodeString& ACaption, Integer ATag, bool ACurrent)
    {
        auto* item = New<TMenuItem>(FMenu);
        item->SetCaption(ACaption);
        item->SetTag(ATag);
        item->SetRadioItem(true);
        item->SetChecked(ACurrent);
        item->SetDefault(ACurrent);
        item->SetOnClick(TNotifyEvent(this, &TPYXProviderVisualServiceMenu::ItemClick));
        FMenu->Items()->Add(item);
    }
    void ItemClick(TObject* ASender)
    {
        TORVOServiceVisual* service = VisualOf(Owner())->Service();
        const Integer tag = Integer(static_cast<TMenuItem*>(ASender)->Tag());
        // The index is checked again at the click because the list may have changed since the menu
        // was built. Tag -1 and an index past the end both select no visualization.
        VisualOf(Owner())->SetVisualization(tag >= 0 && tag < service->Count() ? service->GetEmbeddedVisual(tag)
                                                                                : nullptr);
    }

    TNUXPopup* FMenu = nullptr;
};

// "LevelL", "LevelR": the frame's peak of the channel, in percent.
class TPYXProviderVisualServiceLevel : public TPYXBindingProviderCustomService,
                                       public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderVisualServiceLevel, TPYXBindingProviderCustomService)
public:
    TPYXProviderVisualServiceLevel(TComponent* AOwner, Integer AChannel)
        : TPYXBindingProviderCustomService(AOwner), FChannel(AChannel)
    {
    }
    // Rounds to the nearest percent: a peak of 0.456 gives 45.6 and is reported as 46.
    Integer DataGetAsInteger() override { return Integer(std::lround(VisualOf(Owner())->Data().Peaks[FChannel] * 100)); }

private:
    Integer FChannel;
};

IMPLEMENT_CLASS(TPYXProviderVisual, [](TClassBuilder<TPYXProviderVisual>& c) {
    c.Implements<IPYXBindingServiceImage>();
    c.Implements<IPYXBindingVisualService>();
    c.Implements<IORVOMessageHook>();
    c.Property(u"OnGetData", &TPYXProviderVisual::OnGetData);
})
IMPLEMENT_CLASS(TPYXProviderVisualServiceMenu, [](TClassBuilder<TPYXProviderVisualServiceMenu>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceMenu>();
})
IMPLEMENT_CLASS(TPYXProviderVisualServiceLevel,
                [](TClassBuilder<TPYXProviderVisualServiceLevel>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })

TPYXProviderVisual::TPYXProviderVisual(TComponent* AOwner)
    : TPYXCustomProvider(AOwner), FService(New<TORVOServiceVisual>()), FTimer(New<TNUXTimer>(this))
{
    FService->OnRemove = TNotifyEvent(this, &TPYXProviderVisual::ServiceRemoving);
    FService->OnListChanged = TNotifyEvent(this, &TPYXProviderVisual::ServiceListChanged);
    // The timer starts off; UpdateTimer turns it on once there is a listener or an external
    // visualization.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FrameInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXProviderVisual::TimerTick));
    Provider()->RegisterService(u"DisplayValue", this);
    Provider()->RegisterService(u"ContextMenu", New<TPYXProviderVisualServiceMenu>(this));
    Provider()->RegisterService(SVisualPinLevelL, New<TPYXProviderVisualServiceLevel>(this, 0));
    Provider()->RegisterService(SVisualPinLevelR, New<TPYXProviderVisualServiceLevel>(this, 1));
    // Remembers whether hooking succeeded, so the destructor unhooks only what was hooked.
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
}

TPYXProviderVisual::~TPYXProviderVisual()
{
    // Teardown order matters: ticks and core messages stop first, then the visualization is
    // stopped while the service that lists it still exists.
    FTimer->SetEnabled(false);
    if (FHooked)
        if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
            dispatcher->Unhook(this);
    SetVisualization(nullptr);
    // The window's destructor removes itself from this provider's listeners, so it must run while
    // the provider is still whole.
    if (FFullScreenWindow)
        Free(std::exchange(FFullScreenWindow, nullptr));
    FClients.clear();
    // Cleared before the service is freed, so that its removal and list events cannot call back
    // into a provider being destroyed.
    FService->OnRemove = {};
    FService->OnListChanged = {};
    Free(FService);
    DropLayer();
}

void TPYXProviderVisual::VisualToggleMode() { CorePropertyToggle(PropertyFullScreen); }

void TPYXProviderVisual::VisualClick(TMouseButton AButton, Single X, Single Y)
{
    std::lock_guard lock(FLock);
    if (FVisualization)
        FVisualization->Click(AButton, X, Y);
}

void TPYXProviderVisual::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    switch (AMessage) {
    case CoreCommandCanExecute:
        // AParam1 is the number of the command asked about. For other commands AResult stays
        // untouched, leaving the answer to others.
        if (AParam1 == Integer(CommandNextVisualization) || AParam1 == Integer(CommandPreviousVisualization) ||
            AParam1 == Integer(CommandVisualizationOn) || AParam1 == Integer(CommandVisualizationOff))
            AResult = S_OK;
        break;
    case CommandNextVisualization:
    case CommandPreviousVisualization:
        SetVisualization(FService->Next(FVisualization, AMessage == CommandNextVisualization));
        AResult = S_OK;
        break;
    case CommandVisualizationOn:
        if (!FVisualization) {
            // The last visualization is looked up by name, not by a kept pointer, as its object
            // may be gone by now. If the name is not found, the service's Next from no
            // visualization decides.
            TORVOEmbeddedVisualization* found = FService->FindByName(FLastName);
            SetVisualization(found ? found : FService->Next(nullptr, true));
        }
        break;
    case CommandVisualizationOff:
        if (FVisualization) {
            // The name has to be taken before the switch to null, because command 57 uses it to
            // bring the same visualization back.
            FLastName = FVisualization->GetName();
            SetVisualization(nullptr);
        }
        break;
    case PropertyFullScreen: {
        // AParam1 of 1 is a write, anything else a read. The current state is given as -1 for on
        // and 0 for off, while a write accepts any nonzero value as on.
        const Integer value = PropertyValueExchange(AParam1 == 1, AParam2, AResult, FFullScreen ? -1 : 0);
        if (AParam1 == 1 && AResult == S_OK)
            SetFullScreen(value != 0);
        break;
    }
    case EventPluginsUnloading: {
        std::lock_guard lock(FLock);
        // This path stops the visualization directly instead of using SetVisualization: no
        // successor is chosen and the clients are not notified. The field is cleared before Stop
        // runs, so a nested call no longer finds it.
        if (FVisualization)
            std::exchange(FVisualization, nullptr)->Stop();
        DropLayer();
        break;
    }
    default: break;
    }
}

void TPYXProviderVisual::ActiveChanged(bool)
{
    {
        std::lock_guard lock(FLock);
        // The client list is rebuilt from the current listeners, keeping just those that support
        // the visual interface.
        FClients.clear();
        if (TPYXBindingClients* listeners = Provider()->Listeners())
            for (Integer i = 0; i < listeners->Count(); ++i) {
                TComPtr<IPYXBindingVisualClient> client;
                if (Supports(listeners->Item(i), client))
                    FClients.push_back(client.Get());
            }
    }
    UpdateDisplaySize();
    UpdateTimer();
}

void TPYXProviderVisual::UpdateTimer()
{
    // Tick serves both groups, so external visualizations keep it running even when no skin
    // element listens.
    FTimer->SetEnabled(Provider()->Listeners() != nullptr || FService->ExternalCount() > 0);
}

void TPYXProviderVisual::UpdateDisplaySize()
{
    std::lock_guard lock(FLock);
    TSize size{};
    if (TPYXBindingClients* listeners = Provider()->Listeners())
        for (Integer i = 0; i < listeners->Count(); ++i) {
            TComPtr<IPYXBindingClientDisplay> display;
            if (Supports(listeners->Item(i), display)) {
                const TSize reported = display->GetDisplaySize();
                // Width and height are maximized separately: displays of 300x100 and 200x150 ask
                // for 300x150, a size neither of them has.
                size.cx = std::max(size.cx, reported.cx);
                size.cy = std::max(size.cy, reported.cy);
            }
        }
    Integer maxWidth = 0, maxHeight = 0;
    if (FVisualization && FVisualization->GetMaxSize(maxWidth, maxHeight))
        size = FitContentSize(size, maxWidth, maxHeight, afmFit);
    // An unchanged size keeps the layer and its picture; going on would drop them on each repeated
    // notification.
    if (size.cx == FDisplaySize.cx && size.cy == FDisplaySize.cy)
        return;
    FDisplaySize = size;
    if (FVisualization)
        FVisualization->Resize(size.cx, size.cy);
    // The old layer has the wrong size now; the next Draw creates one from FDisplaySize.
    DropLayer();
}

void TPYXProviderVisual::DropLayer() { Free(std::exchange(FLayer, nullptr)); }

void TPYXProviderVisual::NotifyClients(TORVOEmbeddedVisualization* AOld, TORVOEmbeddedVisualization* ANew)
{
    // Works on a copy, since a client may join or leave during its call and that would invalidate
    // iteration over FClients.
    const std::vector<IPYXBindingVisualClient*> clients = FClients;
    for (IPYXBindingVisualClient* client : clients)
        if (!AOld && ANew)
            client->VisualActiveChanged(true);
        else if (AOld && !ANew)
            client->VisualActiveChanged(false);
        else
            client->VisualizationChanged();
}

void TPYXProviderVisual::SetVisualization(TORVOEmbeddedVisualization* AValue)
{
    std::lock_guard lock(FLock);
    if (AValue == FVisualization)
        return;
    TORVOEmbeddedVisualization* old = FVisualization;
    // The clients hear of the change while the old visualization is still in FVisualization and
    // still running.
    NotifyClients(old, AValue);
    FVisualization = AValue;
    // Runs after the assignment, so the size respects the new visualization's maximum before Start
    // receives it.
    UpdateDisplaySize();
    if (FVisualization) {
        FVisualization->Start(FDisplaySize.cx, FDisplaySize.cy);
        // Without the flag, rendering waits for a paint, so frames nobody paints cost no drawing.
        // With it, Tick renders each frame.
        FRenderOnPaint = (FVisualization->GetFlags() & FlagDrawEveryFrame) == 0;
    }
    CoreSendMessage(EventVisualizationChanged, 0, nullptr);
    // The old one is stopped only after the new one has started and the core has been told.
    if (old)
        old->Stop();
    // Needed even when the size stayed the same, or the old visualization's last picture would
    // still be shown.
    DropLayer();
}

void TPYXProviderVisual::SetFullScreen(bool AValue)
{
    // Turning on without a visualization counts as off, so it also closes a full-screen window
    // that is open.
    const bool value = AValue && FVisualization;
    if (value == FFullScreen)
        return;
    FFullScreen = value;
    // Release and not Free: the request may come from the window's own Esc or double click, and
    // the VCL's Release lets that handler finish before the form is destroyed.
    if (TPYXFullScreenVisualDisplay* window = std::exchange(FFullScreenWindow, nullptr))
        window->Release();
    if (value) {
        FFullScreenWindow = New<TPYXFullScreenVisualDisplay>(this, FFullScreenMonitor);
        FFullScreenWindow->Show();
    }
    CoreNotifyPropertyChanged(PropertyFullScreen, value ? -1 : 0);
}

void TPYXProviderVisual::Render()
{
    std::lock_guard lock(FLock);
    // FDrawPending limits rendering to once per tick: several displays painting the same frame
    // share one picture in the layer.
    if (!FVisualization || !FLayer || FLayer->GetEmpty() || !FDrawPending)
        return;
    TORVOEmbeddedVisualization* visual = FVisualization;
    // The visualization may change the DC's pens, clipping or modes; saving and restoring keeps
    // that out of the next frame.
    const int saved = SaveDC(FLayer->Handle());
    try {
        visual->Draw(FLayer->Handle(), FData);
    } catch (const std::exception&) {
        // Restored before ServiceRemoving, which can drop the layer and its handle with it.
        RestoreDC(FLayer->Handle(), saved);
        FDrawPending = false;
        // A failing visualization is dropped like one its plug-in took away.
        ServiceRemoving(visual);
        return;
    }
    RestoreDC(FLayer->Handle(), saved);
    FDrawPending = false;
}

void TPYXProviderVisual::ServiceRemoving(TObject* AVisual)
{
    if (AVisual != FVisualization)
        return;
    TORVOEmbeddedVisualization* next = FService->Next(FVisualization, true);
    // If the service's next one is the very one being removed, the provider ends up with none.
    SetVisualization(next == AVisual ? nullptr : next);
}

void TPYXProviderVisual::Tick()
{
    {
        std::lock_guard lock(FLock);
        // Without a handler FData keeps its previous contents, and the rest of the tick still
        // runs.
        if (OnGetData)
            OnGetData(this, FData);
        FDrawPending = true;
        if (!FRenderOnPaint)
            Render();
        FService->DrawExternalVisuals(FData);
        // The displays read the same 7176 bytes through the engine's record.
        static_assert(sizeof(TPYXVisualData) == sizeof(FData));
        // The two records are different types, so the bytes are copied rather than read through a
        // cast pointer; the size check above guards the copy.
        TPYXVisualData frame;
        std::memcpy(&frame, &FData, sizeof frame);
        const std::vector<IPYXBindingVisualClient*> clients = FClients;
        for (IPYXBindingVisualClient* client : clients)
            client->VisualDataChanged(frame);
    }
    // Sent after the lock is released, so listeners reacting to the pins do not run while it is
    // held.
    Provider()->NotifyPinChanged(SVisualPinLevelL);
    Provider()->NotifyPinChanged(SVisualPinLevelR);
}

void TPYXProviderVisual::Draw(HDC DC, const TRect& R, bool AForced)
{
    if (FFullScreen && !AForced) {
        GpFillRect(DC, R, clBlack, 255);
        return;
    }
    std::lock_guard lock(FLock);
    // With drawing on every frame Tick has already rendered, and a paint only copies. A new layer
    // holds no picture yet, so it asks for rendering in either case.
    bool due = FRenderOnPaint;
    if (!FLayer && FDisplaySize.cx > 0 && FDisplaySize.cy > 0) {
        FLayer = New<TNUXAlphaLayer>(FDisplaySize.cx, FDisplaySize.cy);
        due = true;
    }
    if (due)
        Render();
    // Tested after Render as well, because a failing visualization drops the layer there. It is
    // also null while the display size is empty.
    if (!FLayer)
        return;
    if (RectWidth(R) == FLayer->Width() && RectHeight(R) == FLayer->Height()) {
        FLayer->DrawCopy(DC, TPoint{R.Left, R.Top});
        return;
    }
    const TRect area = FitContentRect(R, FLayer->Width(), FLayer->Height(), true, afmProportionalStretch);
    // HALFTONE averages pixels for a smoother result when scaling. The previous mode is put back
    // because the DC belongs to the caller.
    const int mode = SetStretchBltMode(DC, HALFTONE);
    FLayer->StretchTo(DC, area);
    SetStretchBltMode(DC, mode);
}

} // namespace v3
