/*
 * Exposes a music library to binding clients through named pins and forwards its changes to them.
 * The provider listens to the library, turns each callback into pin notifications or direct calls
 * to tab control clients, and keeps one piece of state, the active background task. A timer runs
 * only while such a task is set and polls the storage's task list. The services hold no data: at
 * each call they go through their owner to the library or to that task, so a notified client reads
 * current values.
 */
#include "SkinEngine/Providers/PYX.Providers.MusicLibrary.h"

#include "NUX/Graphics/NUX.MUI.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TPYXMusicLibraryManager, [](TClassBuilder<TPYXMusicLibraryManager>& c) {
    c.Implements<IORVOMLListenerGroupingData>();
    c.Implements<IORVOMLListenerDataSource2>();
    c.Implements<IORVOMLListenerDataSource>();
    c.Implements<IORVOMLListenerBackgroundTasks>();
})
IMPLEMENT_CLASS(TPYXMusicLibraryManagerServiceDataSources)
IMPLEMENT_CLASS(TPYXMusicLibraryCustomService)
IMPLEMENT_CLASS(TPYXMusicLibraryManagerServiceGroupingTreePresets,
                [](TClassBuilder<TPYXMusicLibraryManagerServiceGroupingTreePresets>& c) {
                    c.Implements<IPYXBindingServiceMenu>();
                    c.Implements<IPYXBindingServiceDataText>();
                })
IMPLEMENT_CLASS(TPYXMusicLibraryManagerServiceTask, [](TClassBuilder<TPYXMusicLibraryManagerServiceTask>& c) {
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TPYXMusicLibraryManagerServiceTaskCancelAction,
                [](TClassBuilder<TPYXMusicLibraryManagerServiceTaskCancelAction>& c) {
                    c.Implements<IPYXBindingServiceHint>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TPYXMusicLibraryManagerServiceTaskCount, [](TClassBuilder<TPYXMusicLibraryManagerServiceTaskCount>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})

namespace {
// Each name is used both to register a service and to notify its pin. A mismatch between the two
// would leave clients without updates, so both go through these constants.
constexpr const char16_t* PinDataSources = u"DataSources";
constexpr const char16_t* PinGroupingPresets = u"GroupingPresets";
constexpr const char16_t* PinTask = u"BackgroundTask";
constexpr const char16_t* PinTaskCancel = u"BackgroundTaskCancelAction";
constexpr const char16_t* PinTaskCount = u"BackgroundTaskCount";
// Hint of the cancel action (section "MSG").
constexpr Integer TaskCancelHintMessage = 70;
} // namespace

// --- The provider ------------------------------------------------------------------

TPYXMusicLibraryManager::TPYXMusicLibraryManager(TORVOMusicLibrary* AOwner)
    : TPYXCustomProvider(AOwner), FMusicLibrary(AOwner), FTimer(New<TNUXTimer>(nullptr))
{
    // The class derives from several listener interfaces, so the cast picks the one handed to the
    // list. The destructor passes the same cast, so that Remove gets the pointer that was added.
    FMusicLibrary->Listeners()->Add(static_cast<IORVOMLListenerDataSource*>(this));
    SetName(u"prvMusicLibraryManager");
    // Off until SetActiveBackgroundTask gets a task. With nothing running there is no polling.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXMusicLibraryManager::RefreshTimer));
    // Each service gets the provider as its owner and later casts FOwner back to
    // TPYXMusicLibraryManager, so these classes can't be registered with another kind of provider.
    Helper()->RegisterService(PinDataSources, New<TPYXMusicLibraryManagerServiceDataSources>(this));
    Helper()->RegisterService(PinGroupingPresets, New<TPYXMusicLibraryManagerServiceGroupingTreePresets>(this));
    Helper()->RegisterService(PinTask, New<TPYXMusicLibraryManagerServiceTask>(this));
    Helper()->RegisterService(PinTaskCancel, New<TPYXMusicLibraryManagerServiceTaskCancelAction>(this));
    Helper()->RegisterService(PinTaskCount, New<TPYXMusicLibraryManagerServiceTaskCount>(this));
}

// Leaves the listener list before anything is torn down, so that the library can't call back into
// a half-destroyed provider. The timer has no owner and is freed by hand.
TPYXMusicLibraryManager::~TPYXMusicLibraryManager()
{
    FMusicLibrary->Listeners()->Remove(static_cast<IORVOMLListenerDataSource*>(this));
    Free(FTimer);
}

void TPYXMusicLibraryManager::NotifyTabControls(const std::function<void(IPYXBindingClientTabControl*)>& ANotify)
{
    // Without a client list nothing is sent. Clients that don't support the tab interface are
    // skipped.
    if (TPYXBindingClients* clients = Helper()->Clients())
        clients->Enum([&](IPYXBindingClient* client) {
            TComPtr<IPYXBindingClientTabControl> tabs;
            if (Supports(client, tabs))
                ANotify(tabs.Get());
        });
}

void TPYXMusicLibraryManager::DataSourceChanged()
{
    // The task belongs to the active source's storage, so it is looked up again on a switch. Its
    // pins are notified only if the task really differs.
    RefreshActiveTask();
    Helper()->NotifyPinChanged(PinDataSources);
    // May be nil when no source is active; the tab controls then get SheetChanged with nil.
    TORVOMusicLibraryDataSource* active = FMusicLibrary->ActiveDataSource();
    NotifyTabControls([&](IPYXBindingClientTabControl* ATabs) { ATabs->SheetChanged(active); });
    Helper()->NotifyPinChanged(PinGroupingPresets);
}

void TPYXMusicLibraryManager::DataSourceAdded(TORVOMusicLibraryDataSource* ASource)
{
    NotifyTabControls([&](IPYXBindingClientTabControl* ATabs) { ATabs->SheetAdded(ASource); });
}

void TPYXMusicLibraryManager::DataSourceMoved(TORVOMusicLibraryDataSource* ASource, Integer ANewIndex)
{
    Helper()->NotifyPinChanged(PinDataSources);
    NotifyTabControls([&](IPYXBindingClientTabControl* ATabs) { ATabs->SheetMoved(ASource, ANewIndex); });
}

void TPYXMusicLibraryManager::DataSourceRemoved(TORVOMusicLibraryDataSource* ASource)
{
    NotifyTabControls([&](IPYXBindingClientTabControl* ATabs) { ATabs->SheetRemoved(ASource); });
}

void TPYXMusicLibraryManager::GroupingDataChanged() { Helper()->NotifyPinChanged(PinGroupingPresets); }

void TPYXMusicLibraryManager::RefreshActiveTask()
{
    TComPtr<IORVOMLBackgroundTask> task;
    if (TORVOMusicLibraryDataSource* source = FMusicLibrary->ActiveDataSource()) {
        TORVOMLBackgroundTasks* tasks = source->DataStorage()->BackgroundTasks();
        // The list is locked only while its first entry is copied. The smart pointer holds its own
        // reference, so the task outlives the unlock, and the pin notifications that follow run
        // without the lock.
        const auto& list = tasks->LockList();
        if (!list.empty())
            task = list.front();
        tasks->UnlockList();
    }
    // With no active source or an empty list this passes nil, which clears the shown task and
    // stops the timer.
    SetActiveBackgroundTask(task.Get());
}

void TPYXMusicLibraryManager::SetActiveBackgroundTask(IORVOMLBackgroundTask* AValue)
{
    // RefreshTimer comes here every 100 ms, mostly with the same task. Without this test each tick
    // would notify all three pins.
    if (AValue == FActiveBackgroundTask.Get())
        return;
    // Set before the notifications, because the services read the field back. When the last task
    // ends, for example, the field is nil first, and clients then read an empty caption, a count
    // of 0 and no cancel action.
    FActiveBackgroundTask = AValue;
    FTimer->SetEnabled(AValue != nullptr);
    Helper()->NotifyPinChanged(PinTask);
    Helper()->NotifyPinChanged(PinTaskCount);
    Helper()->NotifyPinChanged(PinTaskCancel);
}

void TPYXMusicLibraryManager::RefreshTimer(TObject*)
{
    // May find the list empty and so clear the field and switch off this very timer; hence the
    // test of the field afterwards.
    RefreshActiveTask();
    // The caption may carry progress.
    if (FActiveBackgroundTask)
        Helper()->NotifyPinChanged(PinTask);
}

// --- "DataSources" -----------------------------------------------------------------

TORVOMusicLibraryDataSource* TPYXMusicLibraryManagerServiceDataSources::Source(TObject* ASheet) const
{
    // ASheet is only compared by address, not dereferenced, so a pointer to a source the library
    // no longer lists simply gives nil. A nil sheet ends the loop at once.
    for (Integer i = 0; ASheet && i < Library()->DataSourceCount(); ++i)
        if (static_cast<TObject*>(Library()->DataSources(i)) == ASheet)
            return Library()->DataSources(i);
    return nullptr;
}

void TPYXMusicLibraryManagerServiceDataSources::GetMenuHint(UnicodeString& AHint)
{
    AHint = ReadLocalizedString(u"ORVOML.Controls", u"DataSourceList", {});
}

bool TPYXMusicLibraryManagerServiceDataSources::CanDropFiles(TObject* ASheet)
{
    TORVOMusicLibraryDataSource* source = Source(ASheet);
    return source && source->AddFilesIsAvailable();
}

TObject* TPYXMusicLibraryManagerServiceDataSources::GetActiveSheet() { return Library()->ActiveDataSource(); }

void TPYXMusicLibraryManagerServiceDataSources::MoveSheet(TObject* ASheet, Integer ANewIndex)
{
    if (TORVOMusicLibraryDataSource* source = Source(ASheet))
        Library()->Reorder(source, ANewIndex);
}

void TPYXMusicLibraryManagerServiceDataSources::GetSheetCaption(TObject* ASheet, UnicodeString& ACaption)
{
    TORVOMusicLibraryDataSource* source = Source(ASheet);
    ACaption = source ? source->DataStorage()->GetCaption() : UnicodeString();
}

void TPYXMusicLibraryManagerServiceDataSources::SetActiveSheet(TObject* ASheet)
{
    if (TORVOMusicLibraryDataSource* source = Source(ASheet))
        Library()->SetActiveDataSource(source);
}

void TPYXMusicLibraryManagerServiceDataSources::DropFiles(TObject* ASheet, TStrings* AFiles)
{
    TORVOMusicLibraryDataSource* source = Source(ASheet);
    // Repeats the test of CanDropFiles, as the source's state may have changed since a client
    // asked.
    if (!source || !source->AddFilesIsAvailable() || !AFiles)
        return;
    // AddFiles is given a TNUXStringList, so the names are copied over from the caller's TStrings.
    TNUXStringList files;
    for (Integer i = 0; i < AFiles->Count(); ++i)
        files.Add(AFiles->Strings(i));
    source->AddFiles(&files);
}

void TPYXMusicLibraryManagerServiceDataSources::EnumSheets(const TPYXSheetEnumProc& AProc)
{
    for (Integer i = 0; i < Library()->DataSourceCount(); ++i)
        AProc(Library()->DataSources(i));
}

// --- "GroupingPresets" -------------------------------------------------------------

void TPYXMusicLibraryManagerServiceGroupingTreePresets::DataGetAsText(UnicodeString& AText)
{
    TORVOMusicLibraryDataSource* source = GetDataController();
    TYOXDataStorageGroupingTreePreset* preset = source ? source->GroupingTreePreset() : nullptr;
    AText = preset ? preset->DisplayName() : UnicodeString();
}

void TPYXMusicLibraryManagerServiceGroupingTreePresets::FillMenu(TNUXPopupMenu* AMenu)
{
    TORVOMusicLibraryDataSource* source = GetDataController();
    if (!source)
        return;
    TYOXDataStorageGroupingTreePreset* current = source->GroupingTreePreset();
    // May be nil; the loop then adds nothing and the menu stays empty.
    TYOXDataStorageGroupingTreePresets* presets = source->GroupingTreePresets();
    for (Integer i = 0; presets && i < presets->Count(); ++i) {
        TYOXDataStorageGroupingTreePreset* preset = presets->Items(i);
        TMenuItem* item = AddMenuItem(AMenu->Items(), preset->DisplayName(), {}, 0,
                                      TNotifyEvent(this, &TPYXMusicLibraryManagerServiceGroupingTreePresets::PresetClick),
                                      0);
        // The tag carries the preset's index to PresetClick. With three presets the items get 0, 1
        // and 2.
        item->SetTag(i);
        item->SetRadioItem(true);
        item->SetChecked(preset == current);
    }
}

bool TPYXMusicLibraryManagerServiceGroupingTreePresets::MenuShow(bool AAtPoint, const TPoint& APoint,
                                                                 TComponent* AComponent, const TRect& AControlRect)
{
    // Has no owner, so it must be freed on both the normal and the exception path.
    TNUXPopupMenu* menu = New<TNUXPopupMenu>(nullptr);
    try {
        FillMenu(menu);
        ShowScaledPopupMenu(menu, AAtPoint, APoint, AComponent, AComponent, AControlRect);
        // The chosen item's click runs before the menu goes.
        Application->ProcessMessages();
    } catch (...) {
        Free(menu);
        throw;
    }
    Free(menu);
    return true;
}

void TPYXMusicLibraryManagerServiceGroupingTreePresets::PresetClick(TObject* ASender)
{
    auto* item = dynamic_cast<TMenuItem*>(ASender);
    TORVOMusicLibraryDataSource* source = GetDataController();
    TYOXDataStorageGroupingTreePresets* presets = source ? source->GroupingTreePresets() : nullptr;
    // The presets are fetched anew at the click and may be fewer than when the menu was filled. A
    // tag of 2 with only two presets left is ignored.
    if (!item || !presets || item->Tag() < 0 || item->Tag() >= presets->Count())
        return;
    source->SetGroupingTreePreset(presets->Items(Integer(item->Tag())));
}

// --- The background task -----------------------------------------------------------

void TPYXMusicLibraryManagerServiceTask::DataGetAsText(UnicodeString& AText)
{
    // Asked for at each call, so the timer's notifications bring a changed caption to the clients.
    IORVOMLBackgroundTask* task = Manager()->ActiveBackgroundTask();
    AText = task ? task->GetCaption() : UnicodeString();
}

void TPYXMusicLibraryManagerServiceTaskCancelAction::GetHint(UnicodeString& AHint)
{
    AHint = ReadLocalizedMessage(TaskCancelHintMessage);
}

bool TPYXMusicLibraryManagerServiceTaskCancelAction::IsAccessible()
{
    IORVOMLBackgroundTask* task = Manager()->ActiveBackgroundTask();
    return task && task->CanCancel();
}

void TPYXMusicLibraryManagerServiceTaskCancelAction::Execute()
{
    // Besides refusing a task that can't be cancelled, this ensures that the pointer used below
    // isn't nil.
    if (!IsAccessible())
        return;
    Manager()->ActiveBackgroundTask()->Cancel();
    // Makes clients ask IsAccessible again, as CanCancel may answer differently now. The task
    // itself stays shown until a refresh finds another first entry or none.
    Manager()->Helper()->NotifyPinChanged(PinTaskCancel);
}
