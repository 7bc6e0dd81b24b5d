/*
 * Keeps one of several music storages active and passes on to the library's listeners what it
 * reports. A registered storage is wrapped in a source, appended to the list and, if nothing is
 * active yet, activated. Activation moves the library's listener entry from the old source to the
 * new one and loads the new one's settings on first use. ConfigLoad matches saved storage IDs
 * against the list, so storages have to be registered before it runs.
 */
#include "MusicLibrary/ORVO.MusicLibrary.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TORVOMusicLibraryDataSource)
IMPLEMENT_CLASS(TORVOMusicLibraryDataSources)
IMPLEMENT_CLASS(TORVOMusicLibrary, [](TClassBuilder<TORVOMusicLibrary>& c) {
    c.Implements<IORVOMLListenerBackgroundTasks>();
    c.Implements<IYOXDataControllerGroupingDataListener>();
})

namespace {

// "Order" and the index with at least two digits: Order05, Order12.
UnicodeString OrderKey(Integer AIndex)
{
    return UnicodeString(u"Order") + (AIndex < 10 ? u"0" : u"") + IntToStr(AIndex);
}

// Before the library allocates anything.
void CheckStorageClass(TORVOMLCustomDataStorageClass AClass)
{
    // The inheritance test is also what makes the constructor's static_cast of the created object
    // valid.
    if (!AClass || !AClass->InheritsFrom(TORVOMLCustomDataStorage::StaticClass()) || !AClass->Construct)
        throw EInvalidCast(SInvalidCast);
}

} // namespace

// --- TORVOMusicLibraryDataSource -------------------------------------------------

TORVOMusicLibraryDataSource::TORVOMusicLibraryDataSource(TORVOMLCustomDataStorage* ADataStorage)
    : detail::TORVOMLOwnedDataStorage(ADataStorage), TORVOMLCustomDataController(ADataStorage)
{
}

// The controller's own interfaces win; what it declines is asked of the storage, so a caller may
// receive an interface implemented by the storage object.
HRESULT TORVOMusicLibraryDataSource::QueryInterface(const TGUID& AIID, void** AObj)
{
    const HRESULT result = TORVOMLCustomDataController::QueryInterface(AIID, AObj);
    if (result == S_OK || !DataStorage())
        return result;
    return DataStorage()->QueryInterface(AIID, AObj);
}

bool TORVOMusicLibraryDataSource::AddFilesIsAvailable()
{
    TComPtr<IORVOMLDataStorageAddFiles> capability;
    return DataStorage() && Supports(static_cast<IUnknown*>(DataStorage()), capability);
}

void TORVOMusicLibraryDataSource::AddFiles(TNUXStringList* AFiles)
{
    TComPtr<IORVOMLDataStorageAddFiles> capability;
    if (DataStorage() && Supports(static_cast<IUnknown*>(DataStorage()), capability))
        capability->AddFiles(AFiles);
}

UnicodeString TORVOMusicLibraryDataSource::ConfigSection()
{
    return UnicodeString(SMusicLibrarySection) + u"." + DataStorage()->GetID();
}

void TORVOMusicLibraryDataSource::ConfigLoad(TNUXIniFile* AConfig)
{
    FIsLoaded = true;
    TYOXDataController::ConfigLoad(AConfig, ConfigSection());
}

void TORVOMusicLibraryDataSource::ConfigSave(TNUXIniFile* AConfig)
{
    // A source that was never loaded does not hold the stored settings; saving it would delete its
    // section and write the present state over it.
    if (!FIsLoaded)
        return;
    const UnicodeString section = ConfigSection();
    // Clearing first drops keys that the controller no longer writes, which would otherwise be
    // read back next time.
    AConfig->DeleteSection(section);
    TYOXDataController::ConfigSave(AConfig, section);
}

// --- TORVOMusicLibraryDataSources ------------------------------------------------

TORVOMusicLibraryDataSource* TORVOMusicLibraryDataSources::Find(const UnicodeString& AID) const
{
    for (TORVOMusicLibraryDataSource* source : *this)
        if (source->DataStorage()->GetID() == AID)
            return source;
    return nullptr;
}

Integer TORVOMusicLibraryDataSources::IndexOf(TORVOMLCustomDataStorage* AValue) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->DataStorage() == AValue)
            return i;
    return -1;
}

// --- TORVOMusicLibrary -----------------------------------------------------------

TORVOMusicLibrary::TORVOMusicLibrary(TNUXIniFile* AGlobalConfig, TORVOMLCustomDataStorageClass ADefaultDataStorage)
    : TNUXComponent(nullptr), FConfig((CheckStorageClass(ADefaultDataStorage), AGlobalConfig)),
      FListeners(New<TNUXListenerList>()), FDataSources(New<TORVOMusicLibraryDataSources>())
{
    // No listener can have been added yet, so the notices sent by Register reach nobody. The call
    // also activates the source, which reads its settings if AGlobalConfig is not null.
    Register(static_cast<TORVOMLCustomDataStorage*>(CreateObject(ADefaultDataStorage)));
}

// The library first stops listening, then clears both pointers so that ActiveDataStorage answers
// null during the rest, then warns the storages from last to first. Owned components are destroyed
// while both lists still exist. The listener list goes last because the relay methods use
// FListeners without a check.
TORVOMusicLibrary::~TORVOMusicLibrary()
{
    if (FActiveDataSource)
        FActiveDataSource->ListenerRemove(static_cast<IORVOMLListenerBackgroundTasks*>(this));
    FActiveDataSource = nullptr;
    FDefaultDataSource = nullptr;
    for (Integer i = FDataSources->Count() - 1; i >= 0; --i)
        FDataSources->Items(i)->DataStorage()->PrepareForDestroy();
    DestroyComponents();
    Free(FDataSources);
    Free(FListeners);
}

TORVOMusicLibraryDataSource* TORVOMusicLibrary::Register(TORVOMLCustomDataStorage* ADataStorage)
{
    auto* source = New<TORVOMusicLibraryDataSource>(ADataStorage);
    FDataSources->Add(source);
    FListeners->Enum<IORVOMLListenerDataSource2>(
        [&](IORVOMLListenerDataSource2* listener) { listener->DataSourceAdded(source); });
    // This slot is empty for the first source and again after the default one was unregistered;
    // the next registration then fills it.
    if (!FDefaultDataSource)
        FDefaultDataSource = source;
    if (!FActiveDataSource)
        SetActiveDataSource(source);
    return source;
}

// Listeners hear of the removal while the source is still listed and alive; after Remove the
// pointer is dead, since the list owns its items. The active role has to move before that, because
// SetActiveDataSource still calls ListenerRemove on the old source.
void TORVOMusicLibrary::Unregister(TORVOMusicLibraryDataSource* ADataSource)
{
    const Integer index = FDataSources->IndexOf(ADataSource);
    if (index < 0)
        return;
    FListeners->Enum<IORVOMLListenerDataSource2>(
        [&](IORVOMLListenerDataSource2* listener) { listener->DataSourceRemoved(ADataSource); });
    if (ADataSource == FActiveDataSource) {
        // The next source is preferred; the previous one serves when the last in the list goes.
        // With three sources, removing index 0 activates index 1, and so does removing index 2; a
        // lone source gives -1, meaning none.
        const Integer neighbour = index + 1 < FDataSources->Count() ? index + 1 : index - 1;
        if (neighbour >= 0)
            SetActiveDataSource(FDataSources->Items(neighbour));
        else {
            // The last source: none is active afterwards.
            ADataSource->ListenerRemove(static_cast<IORVOMLListenerBackgroundTasks*>(this));
            FActiveDataSource = nullptr;
            DoDataSourceChanged();
        }
    }
    if (ADataSource == FDefaultDataSource)
        FDefaultDataSource = nullptr;
    FDataSources->Remove(ADataSource);
}

void TORVOMusicLibrary::Reorder(TORVOMusicLibraryDataSource* ADataSource, Integer ANewIndex)
{
    const Integer index = FDataSources->IndexOf(ADataSource);
    if (index < 0 || ANewIndex < 0 || ANewIndex >= FDataSources->Count())
        return;
    FDataSources->Move(index, ANewIndex);
    FListeners->Enum<IORVOMLListenerDataSource2>(
        [&](IORVOMLListenerDataSource2* listener) { listener->DataSourceMoved(ADataSource, ANewIndex); });
}

void TORVOMusicLibrary::SetActiveDataSource(TORVOMusicLibraryDataSource* AValue)
{
    if (!AValue || AValue == FActiveDataSource)
        return;
    IUnknown* self = static_cast<IORVOMLListenerBackgroundTasks*>(this);
    if (FActiveDataSource)
        FActiveDataSource->ListenerRemove(self);
    FActiveDataSource = AValue;
    FActiveDataSource->ListenerAdd(self);
    // The stored settings and the grouping option are applied under one fetch lock, so both are in
    // place when it is released. A source activated again keeps its state in memory and is not
    // reloaded.
    FActiveDataSource->LockFetchData();
    try {
        if (!FActiveDataSource->IsLoaded() && FConfig)
            FActiveDataSource->ConfigLoad(FConfig);
        FActiveDataSource->SetGroupingTreeCombineSingleLevels(FCombineSingleLevels);
    } catch (...) {
        // Released on AValue, the source that was locked, even if FActiveDataSource has changed
        // meanwhile.
        AValue->UnlockFetchData();
        throw;
    }
    AValue->UnlockFetchData();
    DoDataSourceChanged();
}

TORVOMLCustomDataStorage* TORVOMusicLibrary::ActiveDataStorage() const
{
    return FActiveDataSource ? FActiveDataSource->DataStorage() : nullptr;
}

TYOXDataStorageGroupingTreePreset* TORVOMusicLibrary::ActiveGroupingTreePreset() const
{
    TORVOMLCustomDataStorage* storage = ActiveDataStorage();
    return storage ? storage->GroupingTreePreset() : nullptr;
}

void TORVOMusicLibrary::SetCombineSingleLevels(bool AValue)
{
    if (AValue == FCombineSingleLevels)
        return;
    FCombineSingleLevels = AValue;
    if (FActiveDataSource)
        FActiveDataSource->SetGroupingTreeCombineSingleLevels(AValue);
}

void TORVOMusicLibrary::DoDataSourceChanged()
{
    FListeners->Enum<IORVOMLListenerDataSource>([](IORVOMLListenerDataSource* listener) {
        listener->DataSourceChanged();
    });
}

void TORVOMusicLibrary::BackgroundTasksChanged()
{
    FListeners->Enum<IORVOMLListenerBackgroundTasks>([](IORVOMLListenerBackgroundTasks* listener) {
        listener->BackgroundTasksChanged();
    });
}

void TORVOMusicLibrary::GroupingDataChanged()
{
    FListeners->Enum<IORVOMLListenerGroupingData>([](IORVOMLListenerGroupingData* listener) {
        listener->GroupingDataChanged();
    });
}

// --- Settings ----------------------------------------------------------------------

void TORVOMusicLibrary::ConfigLoad()
{
    const UnicodeString section = SMusicLibrarySection;
    // Read as a plain integer and checked, so that a stored value outside the enumeration, such as
    // 99, becomes dpaPlay instead of an invalid enumerator.
    const Integer action = FConfig->ReadInteger(section, u"DefaultPlaybackAction", Integer(dpaPlay));
    FDefaultPlaybackAction = action >= Integer(dpaPlay) && action <= Integer(dpaAddToActivePlaylist)
                                 ? TORVOMusicLibraryDefaultPlaybackAction(action)
                                 : dpaPlay;
    // Set before the active source is chosen, so a newly activated source receives the loaded
    // value straight away.
    SetCombineSingleLevels(FConfig->ReadBool(section, u"CombineSingleLevels", true));
    // An ID that no source carries gives null, and the present active source is kept.
    SetActiveDataSource(FDataSources->Find(FConfig->ReadString(section, u"ActiveDataStorage", {})));
    // A count beyond the sources names nothing more to move.
    const Integer count = std::min(FConfig->ReadInteger(section, u"OrderC", 0), FDataSources->Count());
    // Positions are filled from the front, so a later move does not disturb the earlier ones. With
    // sources A, B, C and the saved order C, B, A, step 0 gives C, A, B, step 1 gives C, B, A and
    // step 2 changes nothing.
    for (Integer i = 0; i < count; ++i)
        Reorder(FDataSources->Find(FConfig->ReadString(section, OrderKey(i), {})), i);
    // Sent with the final order in place, even when the active source stayed the same.
    DoDataSourceChanged();
}

void TORVOMusicLibrary::ConfigSave()
{
    const UnicodeString section = SMusicLibrarySection;
    FConfig->WriteInteger(section, u"DefaultPlaybackAction", Integer(FDefaultPlaybackAction));
    FConfig->WriteString(section, u"ActiveDataStorage", FActiveDataSource ? FActiveDataSource->DataStorage()->GetID() : u"");
    FConfig->WriteBool(section, u"CombineSingleLevels", FCombineSingleLevels, true);
    // OrderC bounds what ConfigLoad reads: after going from five sources to three, Order03 and
    // Order04 may still be in the store but are not looked at.
    FConfig->WriteInteger(section, u"OrderC", FDataSources->Count());
    for (Integer i = 0; i < FDataSources->Count(); ++i)
        FConfig->WriteString(section, OrderKey(i), FDataSources->Items(i)->DataStorage()->GetID());
    for (TORVOMusicLibraryDataSource* source : *FDataSources)
        source->ConfigSave(FConfig);
}

// --- File and maintenance operations -----------------------------------------------

template <class I>
TComPtr<I> TORVOMusicLibrary::ActiveStorageCapability() const
{
    // The storage is queried on each call, so the answer follows a change of the active source
    // with nothing cached. The returned pointer holds its reference while the caller uses it, and
    // the operations below do nothing when it is null.
    TComPtr<I> capability;
    if (TORVOMLCustomDataStorage* storage = ActiveDataStorage())
        Supports(static_cast<IUnknown*>(storage), capability);
    return capability;
}

bool TORVOMusicLibrary::AddFilesIsAvailable() { return FActiveDataSource && FActiveDataSource->AddFilesIsAvailable(); }

void TORVOMusicLibrary::AddFiles(TNUXStringList* AFiles)
{
    if (FActiveDataSource)
        FActiveDataSource->AddFiles(AFiles);
}

bool TORVOMusicLibrary::UpdateTagsIsAvailable() { return bool(ActiveStorageCapability<IORVOMLDataStorageUpdateTags>()); }

void TORVOMusicLibrary::UpdateTags(TORVOMLFileItems* AFiles)
{
    if (auto capability = ActiveStorageCapability<IORVOMLDataStorageUpdateTags>())
        capability->UpdateTags(AFiles);
}

bool TORVOMusicLibrary::ResetStatsIsAvailable() { return bool(ActiveStorageCapability<IORVOMLDataStorageResetStats>()); }

void TORVOMusicLibrary::ResetStats(TORVOMLFileItems* AFiles)
{
    if (auto capability = ActiveStorageCapability<IORVOMLDataStorageResetStats>())
        capability->ResetStats(AFiles);
}

bool TORVOMusicLibrary::DeleteAllIsAvailable() { return bool(ActiveStorageCapability<IORVOMLDataStorageDeleteAll>()); }

void TORVOMusicLibrary::DeleteAll()
{
    if (auto capability = ActiveStorageCapability<IORVOMLDataStorageDeleteAll>())
        capability->DeleteAll();
}

bool TORVOMusicLibrary::HasAddFilesDialog() { return bool(ActiveStorageCapability<IORVOMLDataStorageAddFilesDialog>()); }

void TORVOMusicLibrary::ExecuteAddFilesDialog(HWND AOwnerHandle)
{
    if (auto capability = ActiveStorageCapability<IORVOMLDataStorageAddFilesDialog>())
        capability->Execute(AOwnerHandle);
}

bool TORVOMusicLibrary::HasMissedFilesDialog()
{
    return bool(ActiveStorageCapability<IORVOMLDataStorageMissedFilesDialog>());
}

void TORVOMusicLibrary::ExecuteMissedFilesDialog(HWND AOwnerHandle)
{
    if (auto capability = ActiveStorageCapability<IORVOMLDataStorageMissedFilesDialog>())
        capability->Execute(AOwnerHandle);
}

bool TORVOMusicLibrary::HasReportsDialog() { return bool(ActiveStorageCapability<IORVOMLDataStorageReportsDialog>()); }

void TORVOMusicLibrary::ExecuteReportsDialog(HWND AOwnerHandle)
{
    if (auto capability = ActiveStorageCapability<IORVOMLDataStorageReportsDialog>())
        capability->Execute(AOwnerHandle);
}
