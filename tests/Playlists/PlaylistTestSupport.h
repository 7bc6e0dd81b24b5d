#pragma once
// The playlists' test surroundings: a manager that records what playlists
// ask of it, a listener that records every report in order, and a fixture
// that starts the units, keeps the instance channel in a folder of its own
// and makes playlists of named entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "Playlists/ORVO.Playlists.Storage.h"
#include "platform/rtl/NumberText.h"
#include "tests/support/TestFolder.h"

// Records the decisions playlists ask for; confirms deletions unless told not to.
class TTestPlaylistManager : public TORVOPlaylistStorageManager {
    DECLARE_CLASS(TTestPlaylistManager, TORVOPlaylistStorageManager)
public:
    bool DoConfirmDeletion(TORVOPlaylistStorage*, TNUXStringList* AFiles, bool APhysically) override
    {
        Log.push_back(u"confirm " + IntToStr(AFiles->Count()) + (APhysically ? u" physically" : u""));
        return ConfirmDeletion;
    }
    void DoDeletePlayingItem(bool, TORVOPlaylistItem* AItem, bool& AJumpToNextTrack) override
    {
        Log.push_back(u"playing goes " + AItem->FileName());
        AJumpToNextTrack = JumpToNextTrack;
    }
    void DoPlaybackRequest(TObject* AObject) override
    {
        if (auto* item = dynamic_cast<TORVOPlaylistItem*>(AObject))
            Log.push_back(u"play " + item->FileName());
        else
            Log.push_back(AObject ? u"play playlist" : u"play nothing");
    }
    void DoPlaybackRequestAfterDeletion(TORVOPlaylistStorage*) override { Log.push_back(u"play after deletion"); }
    void DoStoragePositionChanged(TORVOPlaylistStorage*, Integer ANewIndex) override
    {
        Log.push_back(u"moved to " + IntToStr(ANewIndex));
    }
    void DoAddToQueue(TORVOPlaylistItems* AItems) override
    {
        UnicodeString names;
        for (TORVOPlaylistItem* item : *AItems)
            names += u" " + item->FileName();
        Log.push_back(u"queue" + names);
    }
    void DoItemRemoving(TORVOPlaylistItem* AItem) override { ++ItemsRemoved; }
    void DoStorageClearing(TORVOPlaylistStorage*) override { Log.push_back(u"clearing"); }

    // A new playlist in the manager's list.
    TORVOPlaylistStorage* AddStorage()
    {
        auto* storage = New<TORVOPlaylistStorage>(this);
        StorageList()->Add(storage);
        return storage;
    }

    bool ConfirmDeletion = true;
    bool JumpToNextTrack = false;
    Integer ItemsRemoved = 0;
    std::vector<UnicodeString> Log;
};

// Every report of the playlists it listens to, as text, in order:
// "lock 1"/"lock 0" for update-lock reports with the depth after them,
// "changes <hex>" for change reports.
class TPlaylistRecorder : public TNUXInterfacedObject,
                          public virtual IORVOPlaylistStorageChangeListener,
                          public virtual IORVOPlaylistStorageUpdateLockListener,
                          public virtual IORVOPlaylistStorageRemoveListener,
                          public virtual IORVOPlaylistStorageScanningListener {
    DECLARE_CLASS(TPlaylistRecorder, TNUXInterfacedObject)
public:
    void StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistStorageChanges AChanges, NativeInt) override
    {
        Reports.push_back(u"changes " + IntToHex(Int64(AChanges.Bits()), 4));
        Changes.push_back(AChanges);
        if (OnChanged)
            OnChanged(AChanges);
    }
    void StorageUpdateLockChanged(TORVOPlaylistStorage* AStorage) override
    {
        Reports.push_back(AStorage->IsLocked() ? u"lock 1" : u"lock 0");
    }
    void StorageRemoved(TORVOPlaylistStorage*) override { Reports.push_back(u"removed"); }
    void StorageScanningBegin(TORVOPlaylistStorage*) override { Reports.push_back(u"scan begins"); }
    void StorageScanningProgress(TORVOPlaylistStorage*) override { Reports.push_back(u"scan progress"); }
    void StorageScanningEnd(TORVOPlaylistStorage*, bool AHasChanges, bool ACanceled) override
    {
        Reports.push_back(UnicodeString(u"scan ends") + (AHasChanges ? u" changed" : u"") + (ACanceled ? u" canceled" : u""));
    }

    // The change reports only, without pscModified's own.
    std::vector<TORVOPlaylistStorageChanges> ChangeReports() const
    {
        std::vector<TORVOPlaylistStorageChanges> result;
        for (TORVOPlaylistStorageChanges changes : Changes)
            if (changes != TORVOPlaylistStorageChanges{pscModified})
                result.push_back(changes);
        return result;
    }
    void Clear()
    {
        Reports.clear();
        Changes.clear();
    }

    std::vector<UnicodeString> Reports;
    std::vector<TORVOPlaylistStorageChanges> Changes;
    std::function<void(TORVOPlaylistStorageChanges)> OnChanged;
};

class PlaylistTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The instance channel of these tests talks to nobody else.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            FOldRuntime = old;
        setenv("XDG_RUNTIME_DIR", FRuntime.Native().c_str(), 1);
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                    &NUXDataBroadcasterUnit, &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsStorageHelpersUnit});
        // Tag scans run only where a test asks for them.
        PlaylistCommonSettings()->SetAutoScanPlaylists(false);
        Manager = New<TTestPlaylistManager>();
        Storage = Manager->AddStorage();
        Storage->Listeners()->Add(static_cast<IORVOPlaylistStorageChangeListener*>(Recorder.Get()));
    }
    void TearDown() override
    {
        Free(Manager);
        StopUnits();
        if (FOldRuntime)
            setenv("XDG_RUNTIME_DIR", FOldRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Entries named "/m/<name>.mp3" (or as given when the name has a "/").
    static UnicodeString EntryName(const UnicodeString& AName)
    {
        return AName.find(u'/') != UnicodeString::npos || AName.find(u':') != UnicodeString::npos
                   ? AName
                   : u"/m/" + AName + u".mp3";
    }
    void AddEntries(TORVOPlaylistStorage* AStorage, std::initializer_list<const char16_t*> ANames,
                    TORVOPlaylistStorageAddingOptions AOptions = {})
    {
        TNUXStringList files;
        for (const char16_t* name : ANames)
            files.Add(EntryName(name));
        AStorage->AddNoExpand(&files, AOptions, -1, 0);
    }
    void AddEntries(std::initializer_list<const char16_t*> ANames) { AddEntries(Storage, ANames); }
    // The entries' file names without folder and extension, joined by " ".
    static UnicodeString Names(TORVOPlaylistItems* AItems)
    {
        UnicodeString text;
        for (TORVOPlaylistItem* item : *AItems) {
            UnicodeString name = item->FileName();
            name = name.substr(name.rfind(u'/') + 1);
            if (name.ends_with(u".mp3"))
                name.resize(name.size() - 4);
            text += (text.empty() ? u"" : u" ") + name;
        }
        return text;
    }
    UnicodeString Names() const { return Names(Storage->Items()); }
    // The queue indexes in list order.
    std::vector<Integer> QueueIndexes() const
    {
        std::vector<Integer> result;
        for (TORVOPlaylistItem* item : *Storage->Items())
            result.push_back(item->PlaybackQueueIndex());
        return result;
    }
    TORVOPlaylistItem* Item(Integer AIndex) const { return Storage->GetItem(AIndex); }

    TTestPlaylistManager* Manager = nullptr;
    TORVOPlaylistStorage* Storage = nullptr;
    TComPtr<TPlaylistRecorder> Recorder{New<TPlaylistRecorder>()};

private:
    TTestFolder FRuntime{"orvo-playlists-channel"};
    std::optional<std::string> FOldRuntime;
};
