#pragma once
// Grouping-tree presets: named ways of building a data view's grouping
// tree, each wrapping one grouping-tree data provider. The standard preset
// wraps the standard provider (level fields with sort directions and a base
// filter). Built-in presets come from the storage class each time; only the
// user-defined ones are stored, as a text XML document "presets" of "preset"
// elements written as upper-case hex into one INI value.
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.GroupingTree.StandardProvider.h"
#include "NUX/Base/NUX.FileFormats.INI.h"

class TYOXDataStorageGroupingTreePresets;

DECLARE_ENUM(TYOXDataStorageGroupingTreePresetAttribute, gpaBuiltIn, gpaReadOnly)
using TYOXDataStorageGroupingTreePresetAttributes = TSet<TYOXDataStorageGroupingTreePresetAttribute>;

class TYOXDataStorageGroupingTreePreset : public TNUXUnknownPersistent,
                                          public virtual IYOXGroupingTreeDataProviderListener,
                                          public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TYOXDataStorageGroupingTreePreset, TNUXUnknownPersistent)
public:
    // A new identifier; listens to the provider when one is given.
    TYOXDataStorageGroupingTreePreset(TYOXDataStorageGroupingTreePresets* owner,
                                      TComPtr<IYOXGroupingTreeDataProvider> provider);
    ~TYOXDataStorageGroupingTreePreset() override;
    void BeforeDestruction() override;

    // From another preset, inside the owner's change lock: attributes, the
    // provider object (shared), display name and name; not the identifier.
    void Assign(TPersistent* source) override;
    void BeginUpdate();
    void EndUpdate();
    bool CanDelete();
    // Frees the preset when CanDelete.
    void Delete();
    virtual bool CanEdit() { return false; }
    bool IsAlphabeticIndexAvailable();
    bool IsBuildIn() const { return FAttributes.Contains(gpaBuiltIn); }
    bool IsEmpty();
    virtual bool IsTopLevelField(TYOXField* field) { return false; }
    bool UsingOneOf(const TYOXFields* fields);
    // For user-defined presets; a built-in one raises EAssertionFailed.
    virtual void LoadFromXML(TNUXXMLNode* node);
    virtual void SaveToXML(TNUXXMLNode* node);
    void UpdateDisplayName();

    const UnicodeString& DisplayName() const { return FDisplayName; }
    const UnicodeString& ID() const { return FID; }
    const UnicodeString& Name() const { return FName; }
    // Tells the owner when the name changed.
    void SetName(const UnicodeString& value);
    TYOXDataStorageGroupingTreePresets* Owner() const { return FOwner; }
    const TComPtr<IYOXGroupingTreeDataProvider>& Provider() const { return FProvider; }
    TYOXDataStorageGroupingTreePresetAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TYOXDataStorageGroupingTreePresetAttributes value) { FAttributes = value; }

protected:
    void ProviderChanged() override;
    void SetProvider(TComPtr<IYOXGroupingTreeDataProvider> value);

private:
    friend class TYOXDataStorageGroupingTreePresets;
    void CheckUserDefined() const;

    UnicodeString FDisplayName;
    UnicodeString FID;
    UnicodeString FName;
    TYOXDataStorageGroupingTreePresets* FOwner;
    TComPtr<IYOXGroupingTreeDataProvider> FProvider;
    TYOXDataStorageGroupingTreePresetAttributes FAttributes;
};

// Over the standard provider of the owner's data provider.
class TYOXDataStorageGroupingTreePresetStandard : public TYOXDataStorageGroupingTreePreset {
    DECLARE_CLASS(TYOXDataStorageGroupingTreePresetStandard, TYOXDataStorageGroupingTreePreset)
public:
    explicit TYOXDataStorageGroupingTreePresetStandard(TYOXDataStorageGroupingTreePresets* owner);

    // Neither built in nor read-only.
    bool CanEdit() override;
    // The level-0 field; false without levels.
    bool IsTopLevelField(TYOXField* field) override;

    void Add(TYOXField* field, TNUXSortDirection sortDirection);
    void Clear();
    TYOXFieldFilterGroup* Filter() const;
    Integer LevelCount() const;
    TYOXField* LevelField(Integer level) const;
    TNUXSortDirection LevelSortDirection(Integer level) const;

private:
    TYOXGroupingTreeDataStandardProvider* Standard() const;
};

// Owns its presets. Every insertion, removal and extraction reports through
// OnChange unless the change lock is held; leaving the lock always reports.
class TYOXDataStorageGroupingTreePresets : public TNUXObjectList<TYOXDataStorageGroupingTreePreset>,
                                           public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TYOXDataStorageGroupingTreePresets, TNUXObjectList<TYOXDataStorageGroupingTreePreset>)
    NUX_NONCOUNTED_UNKNOWN
public:
    TYOXDataStorageGroupingTreePresets(TYOXDataProvider* dataProvider, TNotifyEvent changeEvent);
    ~TYOXDataStorageGroupingTreePresets() override;
    void BeforeDestruction() override;

    // A built-in preset over the provider.
    TYOXDataStorageGroupingTreePreset* Add(const UnicodeString& name, TComPtr<IYOXGroupingTreeDataProvider> provider);
    // A standard preset with one ascending level per field (nil fields add
    // none), named `name` or, when empty, the fields' captions joined by " - ".
    TYOXDataStorageGroupingTreePresetStandard* Add(const std::vector<TYOXField*>& fields, const UnicodeString& name,
                                                   TYOXDataStorageGroupingTreePresetAttributes attributes);
    // One direction per field, else EInvalidArgument and nothing added.
    TYOXDataStorageGroupingTreePresetStandard* Add(const std::vector<TYOXField*>& fields,
                                                   const std::vector<TNUXSortDirection>& sortDirections,
                                                   const UnicodeString& name,
                                                   TYOXDataStorageGroupingTreePresetAttributes attributes);
    void DeleteUserDefined();
    // By Name, exactly; nil when absent.
    TYOXDataStorageGroupingTreePreset* Find(std::u16string_view name) const;
    // By identifier, ignoring case.
    TYOXDataStorageGroupingTreePreset* FindByID(std::u16string_view id) const;
    TYOXDataStorageGroupingTreePreset* FindByTopLevelField(TYOXField* field) const;
    bool HasUserDefined() const;

    void BeginUpdate() { ++FChangeLockCount; }
    void EndUpdate();
    void Changed();

    // The user-defined presets are deleted first, whether or not the key
    // exists; a missing or undecodable key leaves the built-in ones only.
    void ConfigLoad(TNUXIniFile* config, std::u16string_view section, std::u16string_view key);
    void ConfigSave(TNUXIniFile* config, std::u16string_view section, std::u16string_view key);
    // A damaged document raises; a preset that does not load is skipped.
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream);
    void UpdateDisplayNames();

    TYOXDataProvider* DataProvider() const { return FDataProvider; }

protected:
    void Notify(TYOXDataStorageGroupingTreePreset* const& item, TListNotification action) override;
    // Every insertion and removal reaches Notify, not only deletions.
    void UpdateNotificationFlag() override { FNotifications = true; }

private:
    Integer FChangeLockCount = 0;
    TYOXDataProvider* FDataProvider; // not owned
    TNotifyEvent FOnChange;
};
