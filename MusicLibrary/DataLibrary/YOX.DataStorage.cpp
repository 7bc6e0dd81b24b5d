/*
 * Runs the model behind the data views: it creates the provider and presets, tracks the current
 * preset, tells listeners of changes and stores the settings. Setup is split, because the virtual
 * creation steps must wait for AfterConstruction. Data changes pass through DoDataChanged, which
 * merges them while an update bracket is open and reports them otherwise; preset and structure
 * events ignore that bracket. Loading restores the presets before the current one, which is looked
 * up among them by name.
 */
#include "MusicLibrary/DataLibrary/YOX.DataStorage.h"

#include "NUX/Base/NUX.Threading.h"

IMPLEMENT_CLASS(TYOXDataChanges)
IMPLEMENT_CLASS(TYOXDataStorage, [](TClassBuilder<TYOXDataStorage>& c) {
    c.Implements<INUXLocalizationListener3>();
    c.Implements<INUXLocalizationListener>();
})

// --- TYOXDataChanges ---------------------------------------------------------------

void TYOXDataChanges::Add(TYOXField* field)
{
    // Keeps the list free of null and of duplicates, so merging the same changes repeatedly adds
    // nothing.
    if (field && FFields.IndexOf(field) < 0)
        FFields.Add(field);
}

void TYOXDataChanges::Merge(const TYOXDataChanges* changes)
{
    if (changes)
        for (TYOXField* field : *changes->Fields())
            Add(field);
}

// --- TYOXDataStorage ---------------------------------------------------------------

TYOXDataStorage::TYOXDataStorage(TComponent* owner) : TNUXComponent(owner)
{
    // The lists start empty here; a subclass can fill them only later, in InitializeTableFields.
    FTableFieldsForGroupDetails = New<TYOXDataStorageTableViewGroupDetails>();
    FTableFieldsForGrouping = New<TYOXDataStorageTableViewGroupDetails>();
    FTableViewPresets = New<TYOXDataStorageTableViewPresets>();
}

void TYOXDataStorage::AfterConstruction()
{
    inherited::AfterConstruction();
    // The design's constructor, from its first virtual call on.
    FDataProvider = CreateDataProvider();
    // The presets take the provider, so it has to exist by now.
    FGroupingTreePresets = New<TYOXDataStorageGroupingTreePresets>(
        FDataProvider, TNotifyEvent(this, &TYOXDataStorage::GroupingTreePresetsChangeHandler));
    // One bracket spans both creation steps. It is closed on failure too, so that the presets do
    // not stay locked.
    FGroupingTreePresets->BeginUpdate();
    try {
        CreateBuiltInGroupingTreePresets();
        CreateDefaultGroupingTreePresets();
    } catch (...) {
        FGroupingTreePresets->EndUpdate();
        throw;
    }
    FGroupingTreePresets->EndUpdate();
    TNUXLocalization::ListenerAdd(this);

    InitializeTableFields();
    // The defaults are copied right after the subclass has filled the lists and before ConfigLoad
    // can alter them. SaveTableFields compares against these copies.
    FTableFieldsForGroupDetailsDefault = FTableFieldsForGroupDetails->Clone();
    FTableFieldsForGroupingDefault = FTableFieldsForGrouping->Clone();
    // Connected only now, so filling the lists above tells no listener of a structure change.
    FTableFieldsForGroupDetails->OnChange = TNotifyEvent(this, &TYOXDataStorage::DoStructureChanged);
    FTableFieldsForGrouping->OnChange = TNotifyEvent(this, &TYOXDataStorage::DoStructureChanged);
    // If the change handler has already selected the first preset, this call finds it current and
    // does nothing.
    if (FGroupingTreePresets->Count() > 0)
        SetGroupingTreePreset(FGroupingTreePresets->First());
    LocalizationChanged();
}

void TYOXDataStorage::BeforeDestruction()
{
    // Listeners go first, so nothing that happens during teardown reaches them. Language changes
    // are cut off next, before the destructor frees the presets they would update.
    FListeners.Clear();
    TNUXLocalization::ListenerRemove(this);
    inherited::BeforeDestruction();
}

TYOXDataStorage::~TYOXDataStorage()
{
    // The link is undone while the preset list still exists. Further down the presets are freed
    // before the provider they were given.
    TNUXObjectLinks::Unbind(FGroupingTreePreset);
    Free(FTableFieldsForGroupDetails);
    Free(FTableFieldsForGroupDetailsDefault);
    Free(FTableFieldsForGrouping);
    Free(FTableFieldsForGroupingDefault);
    Free(FTableViewPresets);
    Free(FGroupingTreePresets);
    Free(FDataProvider);
}

void TYOXDataStorage::LocalizationChanged()
{
    if (FGroupingTreePresets)
        FGroupingTreePresets->UpdateDisplayNames();
}

// --- Update bracket and notifications ------------------------------------------------

void TYOXDataStorage::BeginUpdate()
{
    CheckIsMainThread();
    // Only the outermost bracket creates the collector. Two nested brackets count 1, 2, 1, 0, and
    // the report follows at 0.
    if (++FUpdateLockCount == 1)
        FUpdateLockChanges = std::make_unique<TYOXDataChanges>();
}

void TYOXDataStorage::EndUpdate()
{
    CheckIsMainThread();
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go below zero.
    if (FUpdateLockCount == 0)
        return;
    if (--FUpdateLockCount > 0)
        return;
    // Detached first, so that DoDataChanged reports instead of collecting.
    std::unique_ptr<TYOXDataChanges> changes = std::move(FUpdateLockChanges);
    DoDataChanged(changes.get());
}

void TYOXDataStorage::DoDataChanged(TYOXDataChanges* changes)
{
    CheckIsMainThread();
    // The collector's existence, not the count, decides between merging and reporting. Merging
    // copies the field pointers, so the caller keeps its own changes object.
    if (FUpdateLockChanges) {
        FUpdateLockChanges->Merge(changes);
        return;
    }
    // Null or empty changes are not reported, so a bracket in which nothing changed stays silent.
    // In a report from EndUpdate the object dies when that call returns, so listeners must not
    // keep the pointer.
    if (changes && !changes->Empty())
        FListeners.Enum<IYOXDataStorageListener>(
            [changes](IYOXDataStorageListener* listener) { listener->DataChanged(changes); });
}

void TYOXDataStorage::DoGroupingTreePresetChanged()
{
    FListeners.Enum<IYOXDataStorageListener>(
        [](IYOXDataStorageListener* listener) { listener->GroupingTreePresetChanged(); });
}

void TYOXDataStorage::DoGroupingTreePresetsChanged()
{
    FListeners.Enum<IYOXDataStorageListener>(
        [](IYOXDataStorageListener* listener) { listener->GroupingTreePresetsChanged(); });
}

void TYOXDataStorage::DoStructureChanged(TObject* sender)
{
    // Sent at once, even inside BeginUpdate. The sender is not passed on, so listeners cannot tell
    // which field list changed.
    FListeners.Enum<IYOXDataStorageListener>([](IYOXDataStorageListener* listener) { listener->StructureChanged(); });
}

// --- Current preset --------------------------------------------------------------------

void TYOXDataStorage::SetGroupingTreePreset(TYOXDataStorageGroupingTreePreset* value)
{
    // The preset list does not exist until AfterConstruction has made it.
    if (!FGroupingTreePresets)
        return;
    // Keeps the rule that the current preset is in the list or null. With presets A and B, asking
    // for a removed C selects A.
    if (FGroupingTreePresets->IndexOf(value) < 0)
        value = FGroupingTreePresets->Count() > 0 ? FGroupingTreePresets->First() : nullptr;
    if (value == FGroupingTreePreset)
        return;
    // The same member is the slot of both links, so the old one is undone before the new one is
    // made.
    TNUXObjectLinks::Unbind(FGroupingTreePreset);
    if (value)
        TNUXObjectLinks::Bind(value, FGroupingTreePreset);
    DoGroupingTreePresetChanged();
}

void TYOXDataStorage::GroupingTreePresetsChangeHandler(TObject* sender)
{
    // Passing the current preset again checks that it is still listed, and falls back to the first
    // if not. The event below is sent even when the selection stays, as the preset's content may
    // have changed.
    SetGroupingTreePreset(FGroupingTreePreset);
    DoGroupingTreePresetChanged();
    DoGroupingTreePresetsChanged();
}

void TYOXDataStorage::SetMostSituableGroupingTreePreset(TYOXField* field)
{
    // The order of choice is the current preset if it already starts with the field, then a listed
    // one that does, then a new one grouping by this field alone.
    TYOXDataStorageGroupingTreePreset* preset = FGroupingTreePreset;
    if (!preset || !preset->IsTopLevelField(field))
        preset = FGroupingTreePresets->FindByTopLevelField(field);
    if (!preset && field && field->Attributes().Contains(dfaCanGroup) && GetAllowCustomGroupingTreePresets())
        preset = FGroupingTreePresets->Add({field}, field->Caption(), {});
    // Null must not be passed on: it would select the first preset instead of keeping the current
    // one.
    if (preset)
        SetGroupingTreePreset(preset);
}

// --- Configuration -------------------------------------------------------------------

void TYOXDataStorage::ConfigLoad(TNUXIniFile* config, const UnicodeString& section)
{
    // For the section "Library", presets and layouts go to "Library.Presets", while the current
    // preset's name and the field lists stay in "Library".
    const UnicodeString presets = section + u".Presets";
    FGroupingTreePresets->BeginUpdate();
    try {
        FGroupingTreePresets->ConfigLoad(config, presets, u"GroupingTree.Raw");
        // The defaults are made again only when loading brought no user-defined preset, so they
        // are not mixed into a user's own set.
        if (!FGroupingTreePresets->HasUserDefined())
            CreateDefaultGroupingTreePresets();
    } catch (...) {
        FGroupingTreePresets->EndUpdate();
        throw;
    }
    FGroupingTreePresets->EndUpdate();

    // Must follow the loading above, since the name is looked up in the new list. A result outside
    // the list selects the first preset.
    SetGroupingTreePreset(FGroupingTreePresets->Find(config->ReadString(section, u"GroupingTreePreset", {})));
    FTableViewPresets->ConfigLoad(config, presets, u"TableView");
    if (GetAllowCustomizeFieldsForGrouping()) {
        LoadTableFields(config, section, u"GroupDetails", FTableFieldsForGroupDetails);
        LoadTableFields(config, section, u"GroupBy", FTableFieldsForGrouping);
    }
}

void TYOXDataStorage::LoadTableFields(TNUXIniFile* config, const UnicodeString& section, std::u16string_view key,
                                      TYOXDataStorageTableViewGroupDetails* list)
{
    // Loading is no structure change of its own.
    list->BeginUpdate();
    // The list's ConfigLoad opens and closes its own bracket inside this one, so its report is
    // held until CancelUpdate drops it, on success and failure alike.
    try {
        list->ConfigLoad(config, section, FDataProvider, key);
    } catch (...) {
        list->CancelUpdate();
        throw;
    }
    list->CancelUpdate();
}

void TYOXDataStorage::ConfigSave(TNUXIniFile* config, const UnicodeString& section)
{
    const UnicodeString presets = section + u".Presets";
    FGroupingTreePresets->ConfigSave(config, presets, u"GroupingTree.Raw");
    // Without any preset there is no name to keep.
    if (FGroupingTreePreset)
        config->WriteString(section, u"GroupingTreePreset", FGroupingTreePreset->Name());
    else
        config->DeleteKey(section, u"GroupingTreePreset");
    FTableViewPresets->ConfigSave(config, presets, u"TableView");
    SaveTableFields(config, section, u"GroupDetails", FTableFieldsForGroupDetails, FTableFieldsForGroupDetailsDefault);
    SaveTableFields(config, section, u"GroupBy", FTableFieldsForGrouping, FTableFieldsForGroupingDefault);
}

void TYOXDataStorage::SaveTableFields(TNUXIniFile* config, const UnicodeString& section, std::u16string_view key,
                                      TYOXDataStorageTableViewGroupDetails* list,
                                      TYOXDataStorageTableViewGroupDetails* def)
{
    // A list equal to its default leaves no key. ConfigLoad leaves a list alone when the key is
    // missing, so a new storage then keeps what InitializeTableFields gave it.
    if (!GetAllowCustomizeFieldsForGrouping() || list->Equals(def))
        config->DeleteKey(section, key);
    else
        list->ConfigSave(config, section, key);
}
