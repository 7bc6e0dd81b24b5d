#pragma once
// The file-info record of a playlist entry (its free text, flags and the
// cached hash of its file name) and the playlist summary, which is also the
// header of a saved playlist file.
#include "Media/KUB.FileInfo.h"

class TNUXIniFile;

// Flag bits of an entry.
enum TORVOPlaylistItemFlag : Byte {
    pifIsActive = 1,     // takes part in playback (the switch)
    pifIsDead = 2,       // the last tag scan did not find the file
    pifIsURL = 4,        // the name starts with a URL scheme
    pifIsRemoteFile = 16 // a URL no file system handles
};

class TORVOPlaylistCustomItem : public TKUBCustomFileInfo {
    DECLARE_CLASS(TORVOPlaylistCustomItem, TKUBCustomFileInfo)
public:
    void AfterConstruction() override;

    // Over the name itself: two names that differ in letter case are two files.
    static Cardinal CalculateFileNameHash(const UnicodeString& AFileName);
    // Hash first, then the exact name.
    bool IsFileNameEqual(const UnicodeString& AFileName, Cardinal AFileNameHash);
    // The same name does nothing; others are stored in their absolute form.
    void SetFileName(UnicodeString AValue) override;

    const UnicodeString& Custom() const { return FCustom; }
    void SetCustom(const UnicodeString& AValue);
    // Computed on first use.
    Cardinal FileNameHash();
    bool GetFlag(TORVOPlaylistItemFlag AFlag) const { return (FFlags & AFlag) != 0; }
    void SetFlag(TORVOPlaylistItemFlag AFlag, bool AValue);
    bool IsActive() const { return GetFlag(pifIsActive); }
    bool IsDead() const { return GetFlag(pifIsDead); }
    bool IsURL() const { return GetFlag(pifIsURL); }
    void SetIsActive(bool AValue) { SetFlag(pifIsActive, AValue); }
    void SetIsDead(bool AValue) { SetFlag(pifIsDead, AValue); }

protected:
    // The base copy; from another entry also IsActive and Custom.
    void DoAssign(const TKUBCustomFileInfo* ASource) override;
    // After a new name is stored and its URL flag set.
    virtual void FileNameChanged();
    virtual void FlagChanged(TORVOPlaylistItemFlag AFlag) {}

private:
    UnicodeString FCustom;
    Cardinal FFileNameHash = 0;
    Byte FFlags = 0;
};

// A fresh entry and the keeper that passes it through IKUBFileInfo, made in
// one allocation: a reader hands one out for each entry it reads.
class TORVOPlaylistItemKeeper : public TInterfacedObject, public virtual IKUBFileInfo {
    DECLARE_CLASS(TORVOPlaylistItemKeeper, TInterfacedObject)
public:
    // User-provided: every member sets itself, so New does not zero the
    // keeper's bytes first.
    TORVOPlaylistItemKeeper() {}
    void AfterConstruction() override;
    TKUBCustomFileInfo* GetData() override { return &FItem; }
    TORVOPlaylistCustomItem* Item() { return &FItem; }

private:
    TORVOPlaylistCustomItem FItem;
};

struct TORVOPlaylistSummary {
    Int64 ContentDuration = 0; // ms
    Integer ContentFiles = 0;
    Int64 ContentSize = 0; // bytes
    bool Preimage = false;
    bool PreimageAutoSync = false;
    UnicodeString ID;
    UnicodeString Name;
    bool NameIsAutoSet = false;
    Integer PlaybackCursor = -1;
    Single PlaybackCursorAutoBookmark = 0; // seconds
    bool ReadOnly = false;
    UnicodeString SortingTemplate;

    void Reset() { *this = TORVOPlaylistSummary(); }
    // Keeps only the sums, added to the other's.
    void Combine(const TORVOPlaylistSummary& ASummary);
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const;
    // "files / d:hh:mm:ss / size".
    UnicodeString ToString() const;
};

struct TORVOPlaylistStorageContentInfo {
    Integer Count = 0;
    Int64 Duration = 0; // ms
    Int64 Size = 0;     // bytes
};

struct TORVOPlaylistStorageContentInfoEx {
    Int64 MaxDuration = 0;
    TORVOPlaylistStorageContentInfo Selected;
    TORVOPlaylistStorageContentInfo Total;

    void Reset() { *this = TORVOPlaylistStorageContentInfoEx(); }
};
