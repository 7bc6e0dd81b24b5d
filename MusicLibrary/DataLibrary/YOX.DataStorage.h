#pragma once
// The data storage: the model half of every data view. One storage per data
// source owns the data provider, the grouping-tree presets with the current
// one, the table-view layouts and the two field lists of the table view. It
// collects data changes inside an update bracket, tells its listeners of
// four kinds of events, and keeps its settings in one INI section.
//
// Main thread only: data changes that workers find reach DoDataChanged
// through a main-thread call.
#include "MusicLibrary/DataLibrary/YOX.DataStorage.GroupingTreePresets.h"
#include "MusicLibrary/DataLibrary/YOX.DataStorage.TableViewPresets.h"
#include "NUX/Graphics/NUX.MUI.h"

// The fields whose values changed, each once, in order of first appearance.
class TYOXDataChanges : public TObject {
    DECLARE_CLASS(TYOXDataChanges, TObject)
public:
    void Add(TYOXField* field);
    void Merge(const TYOXDataChanges* changes);
    bool Empty() const { return FFields.Count() == 0; }
    const TYOXFields* Fields() const { return &FFields; }

private:
    TYOXFields FFields; // does not own them
};

struct IYOXDataStorageListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataStorageListener, IUnknown, "{7EDC1765-68ED-41C4-AF64-6AC4F99E3655}")
    virtual void DataChanged(TYOXDataChanges* changes) = 0;
    // The current preset, or its content, changed.
    virtual void GroupingTreePresetChanged() = 0;
    virtual void GroupingTreePresetsChanged() = 0;
    // A field list for grouping or group details changed.
    virtual void StructureChanged() = 0;
};

class TYOXDataStorage : public TNUXComponent, public virtual INUXLocalizationListener3 {
    DECLARE_CLASS(TYOXDataStorage, TNUXComponent)
public:
    explicit TYOXDataStorage(TComponent* owner);
    ~TYOXDataStorage() override;
    // Makes the provider and the presets through the virtual steps, lets a
    // subclass fill the field lists (InitializeTableFields), takes their
    // default copies, selects the first preset and localizes.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    virtual bool GetAllowCustomGroupingTreePresets() { return true; }
    virtual bool GetAllowCustomizeFieldsForGrouping() { return false; }
    virtual UnicodeString GetCaption() { return {}; }
    // Re-expands the presets' display names.
    virtual void LocalizationChanged();
    virtual void ConfigLoad(TNUXIniFile* config, const UnicodeString& section);
    virtual void ConfigSave(TNUXIniFile* config, const UnicodeString& section);
    // Nothing here; the data controller calls it before a full refresh.
    virtual void FlushCache() {}

    // Off the main thread these raise "Must be called from main thread only"
    // and change nothing. Changes inside a bracket are reported once, by the
    // outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void DoDataChanged(TYOXDataChanges* changes);
    void DoGroupingTreePresetChanged();
    void DoGroupingTreePresetsChanged();
    void DoStructureChanged(TObject* sender = nullptr);

    // A preset not in the list selects the first one (nil for an empty list).
    void SetGroupingTreePreset(TYOXDataStorageGroupingTreePreset* value);
    // The preset that best starts with the field, made when there is none
    // and custom presets are allowed.
    void SetMostSituableGroupingTreePreset(TYOXField* field);

    TYOXDataProvider* DataProvider() const { return FDataProvider; }
    TYOXDataStorageGroupingTreePreset* GroupingTreePreset() const { return FGroupingTreePreset; }
    TYOXDataStorageGroupingTreePresets* GroupingTreePresets() const { return FGroupingTreePresets; }
    TYOXDataStorageTableViewGroupDetails* TableFieldsForGroupDetails() const { return FTableFieldsForGroupDetails; }
    TYOXDataStorageTableViewGroupDetails* TableFieldsForGrouping() const { return FTableFieldsForGrouping; }
    TYOXDataStorageTableViewPresets* TableViewPresets() const { return FTableViewPresets; }
    TNUXListenerList* Listeners() { return &FListeners; }

protected:
    virtual TYOXDataProvider* CreateDataProvider() = 0;
    virtual void CreateBuiltInGroupingTreePresets() {}
    virtual void CreateDefaultGroupingTreePresets() {}
    // Where subclasses fill the two field lists; what they hold afterwards
    // becomes their defaults.
    virtual void InitializeTableFields() {}

    void LangChanged() override { LocalizationChanged(); }
    void LangChangedEarly() override { LocalizationChanged(); }

private:
    void GroupingTreePresetsChangeHandler(TObject* sender);
    void SaveTableFields(TNUXIniFile* config, const UnicodeString& section, std::u16string_view key,
                         TYOXDataStorageTableViewGroupDetails* list, TYOXDataStorageTableViewGroupDetails* def);
    void LoadTableFields(TNUXIniFile* config, const UnicodeString& section, std::u16string_view key,
                         TYOXDataStorageTableViewGroupDetails* list);

    TYOXDataProvider* FDataProvider = nullptr;
    // A weak reference: a freed preset leaves nil behind.
    TYOXDataStorageGroupingTreePreset* FGroupingTreePreset = nullptr;
    TYOXDataStorageGroupingTreePresets* FGroupingTreePresets = nullptr;
    TNUXListenerList FListeners;
    TYOXDataStorageTableViewGroupDetails* FTableFieldsForGroupDetails = nullptr;
    TYOXDataStorageTableViewGroupDetails* FTableFieldsForGroupDetailsDefault = nullptr;
    TYOXDataStorageTableViewGroupDetails* FTableFieldsForGrouping = nullptr;
    TYOXDataStorageTableViewGroupDetails* FTableFieldsForGroupingDefault = nullptr;
    TYOXDataStorageTableViewPresets* FTableViewPresets = nullptr;
    std::unique_ptr<TYOXDataChanges> FUpdateLockChanges; // exists while locked
    Integer FUpdateLockCount = 0;
};
