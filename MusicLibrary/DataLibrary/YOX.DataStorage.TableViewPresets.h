#pragma once
// The table-view settings of a data storage: the field lists the table
// groups its rows by and shows in its group-details area (each field with a
// summary type), and one stored column layout per table-view mode. Both are
// kept in the storage's INI section.
//
// A field list's text form is, per item, the summary type as one digit, the
// field's name and ";": "0Artist;2Duration;".
#include <memory>

#include "MusicLibrary/DataLibrary/YOX.Core.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/classes/Stream.h"

class TYOXDataStorageTableViewGroupDetailsItem : public TObject {
    DECLARE_CLASS(TYOXDataStorageTableViewGroupDetailsItem, TObject)
public:
    TYOXDataStorageTableViewGroupDetailsItem(TYOXField* field, TYOXFieldGroupSummaryType value)
        : FField(field), FSummaryType(value)
    {
    }
    void Assign(const TYOXDataStorageTableViewGroupDetailsItem* source);
    TYOXDataStorageTableViewGroupDetailsItem* Clone() const;
    // The same class, field object and summary type.
    bool Equals(const TObject* obj) const;

    TYOXField* Field() const { return FField; }
    TYOXFieldGroupSummaryType SummaryType() const { return FSummaryType; }

private:
    TYOXField* FField; // not owned
    TYOXFieldGroupSummaryType FSummaryType;
};

// Changes made inside BeginUpdate/EndUpdate are reported once, through
// OnChange; CancelUpdate drops them.
class TYOXDataStorageTableViewGroupDetails : public TNUXLockablePersistent {
    DECLARE_CLASS(TYOXDataStorageTableViewGroupDetails, TNUXLockablePersistent)
public:
    TYOXDataStorageTableViewGroupDetails() = default;

    // With the field's own summary type; a nil field adds nothing.
    void Add(TYOXField* field);
    void Add(TYOXField* field, TYOXFieldGroupSummaryType summaryType);
    void Clear();
    TYOXDataStorageTableViewGroupDetails* Clone() const;
    // A list of the same class with pairwise equal items in the same order.
    bool Equals(const TObject* obj) const;

    // A missing key leaves the list as it is; pieces naming no field of the
    // provider, or not starting with a digit, are skipped.
    void ConfigLoad(TNUXIniFile* config, std::u16string_view section, TYOXDataProvider* dataProvider,
                    std::u16string_view key);
    void ConfigSave(TNUXIniFile* config, std::u16string_view section, std::u16string_view key) const;
    UnicodeString ToText() const;

    Integer Count() const { return FList.Count(); }
    TYOXDataStorageTableViewGroupDetailsItem* Items(Integer index) const { return FList[index]; }
    TNotifyEvent OnChange;

protected:
    // Another list only: its items cloned, in order.
    void DoAssign(TPersistent* source) override;
    void DoChanged(TNUXPersistentChanges changes) override { CallNotifyEvent(this, OnChange); }

private:
    TNUXObjectList<TYOXDataStorageTableViewGroupDetailsItem> FList;
};

// The column layout of one table-view mode: the tree list's column state
// stream, and the fields to show while none is stored.
class TYOXDataStorageTableViewPreset : public TObject {
    DECLARE_CLASS(TYOXDataStorageTableViewPreset, TObject)
public:
    // A missing or undecodable key empties the layout.
    void ConfigLoad(TNUXIniFile* config, std::u16string_view section, std::u16string_view key);
    // An empty layout deletes the key.
    void ConfigSave(TNUXIniFile* config, std::u16string_view section, std::u16string_view key);

    TMemoryStream* LayoutCustom() { return &FLayoutCustom; }
    TYOXFields* LayoutDefault() { return &FLayoutDefault; }

private:
    TMemoryStream FLayoutCustom;
    TYOXFields FLayoutDefault; // filled by storage subclasses
};

// One layout per mode, under the keys `key` + ".AlbumThumbnails",
// ".GroupDetails" and ".Default".
class TYOXDataStorageTableViewPresets : public TObject {
    DECLARE_CLASS(TYOXDataStorageTableViewPresets, TObject)
public:
    void ConfigLoad(TNUXIniFile* config, std::u16string_view section, std::u16string_view key);
    void ConfigSave(TNUXIniFile* config, std::u16string_view section, std::u16string_view key);

    TYOXDataStorageTableViewPreset* AlbumThumbnails() { return &FAlbumThumbnails; }
    TYOXDataStorageTableViewPreset* Default() { return &FDefault; }
    TYOXDataStorageTableViewPreset* GroupDetails() { return &FGroupDetails; }

private:
    // Each layout with its key, in the stored order.
    template <class F>
    void ForEach(std::u16string_view key, F proc);

    TYOXDataStorageTableViewPreset FAlbumThumbnails;
    TYOXDataStorageTableViewPreset FDefault;
    TYOXDataStorageTableViewPreset FGroupDetails;
};
