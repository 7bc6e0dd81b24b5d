#pragma once
// Music-library storages for the library's tests: one over the generated
// source, a second kind with an ID of its own, and one that answers every
// capability interface and counts the calls. A shared log records the
// storages' PrepareForDestroy and destruction in order.
#include <string>
#include <vector>

#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "tests/MusicLibrary/DataLibrary/YOXGeneratedSource.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"

class TMLTestStorage : public TORVOMLCustomDataStorage {
    DECLARE_CLASS(TMLTestStorage, TORVOMLCustomDataStorage)
public:
    using TORVOMLCustomDataStorage::TORVOMLCustomDataStorage;
    ~TMLTestStorage() override { Log().push_back("free " + FLogName); }

    // Logged once, the first time.
    void PrepareForDestroy() override
    {
        if (!IsDestroying()) {
            FLogName = StringToUtf8(GetID());
            Log().push_back("prepare " + FLogName);
        }
        inherited::PrepareForDestroy();
    }
    TYOXGeneratedSource* Source() const { return static_cast<TYOXGeneratedSource*>(DataProvider()); }

    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static inline Integer Rows = 20;

private:
    std::string FLogName;

protected:
    TYOXDataProvider* CreateDataProvider() override { return New<TYOXGeneratedSource>(Rows); }

    void CreateBuiltInGroupingTreePresets() override
    {
        GroupingTreePresets()->Add({Source()->Artist, Source()->Album}, u"Default", {gpaBuiltIn});
    }
};

// A second kind; its instances are told apart by the name they are given.
class TMLNamedStorage : public TMLTestStorage {
    DECLARE_CLASS(TMLNamedStorage, TMLTestStorage)
public:
    explicit TMLNamedStorage(const UnicodeString& AID) : TMLTestStorage(nullptr), FID(AID) {}
    UnicodeString GetID() override { return FID; }

private:
    UnicodeString FID;
};

// Tracks held in memory: Artist, Title, Year and, unless made without,
// FileName ("/m/<title>.mp3").
class TMLMemoryStorage : public TORVOMLCustomDataStorage {
    DECLARE_CLASS(TMLMemoryStorage, TORVOMLCustomDataStorage)
public:
    explicit TMLMemoryStorage(bool AFileNames = true) : TORVOMLCustomDataStorage(nullptr), FFileNames(AFileNames) {}
    UnicodeString GetCaption() override { return u"Demo Library"; }

    TYOXMemoryProvider* Memory() const { return static_cast<TYOXMemoryProvider*>(DataProvider()); }
    // On the main thread, as the data's owner changes it.
    void AddTrack(const UnicodeString& AArtist, const UnicodeString& ATitle, Integer AYear)
    {
        std::vector<Variant> cells{AArtist, ATitle, AYear};
        if (FFileNames)
            cells.push_back(u"/m/" + ATitle + u".mp3");
        Memory()->AddRow(std::move(cells));
    }
    // Reports a change of the named fields.
    void Changed(std::initializer_list<TYOXField*> AFields)
    {
        TYOXDataChanges changes;
        for (TYOXField* field : AFields)
            changes.Add(field);
        DoDataChanged(&changes);
    }

    TYOXField *Artist = nullptr, *Title = nullptr, *Year = nullptr, *FileName = nullptr;

protected:
    TYOXDataProvider* CreateDataProvider() override
    {
        return New<TYOXMemoryProvider>([this](TYOXMemoryProvider* p) {
            p->AddField(Artist = New<TYOXStringField>(u"Artist"));
            p->AddField(Title = New<TYOXStringField>(u"Title"));
            p->AddField(Year = New<TYOXIntegerField>(u"Year"));
            if (FFileNames)
                p->AddField(FileName = New<TYOXFileNameField>(u"FileName"));
        });
    }

private:
    bool FFileNames;
};

class TMLCapableStorage : public TMLTestStorage,
                          public virtual IORVOMLDataStorageAddFiles,
                          public virtual IORVOMLDataStorageUpdateTags,
                          public virtual IORVOMLDataStorageResetStats,
                          public virtual IORVOMLDataStorageDeleteAll,
                          public virtual IORVOMLDataStorageAddFilesDialog,
                          public virtual IORVOMLDataStorageMissedFilesDialog,
                          public virtual IORVOMLDataStorageReportsDialog {
    DECLARE_CLASS(TMLCapableStorage, TMLTestStorage)
public:
    using TMLTestStorage::TMLTestStorage;

    void AddFiles(TNUXStringList* AFiles) override { Calls.push_back("AddFiles " + std::to_string(AFiles->Count())); }
    void UpdateTags(TORVOMLFileItems* AFiles) override
    {
        Calls.push_back("UpdateTags " + std::to_string(AFiles->Count()));
    }
    void ResetStats(TORVOMLFileItems* AFiles) override
    {
        Calls.push_back("ResetStats " + std::to_string(AFiles->Count()));
    }
    void DeleteAll() override { Calls.push_back("DeleteAll"); }
    // The three dialogs share one Execute; the handle tells them apart.
    void Execute(HWND AOwnerHandle) override { Calls.push_back("Execute " + std::to_string(AOwnerHandle)); }

    std::vector<std::string> Calls;
};
