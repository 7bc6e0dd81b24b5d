#pragma once
// The folders preimage: a playlist of the audio files in a list of folders,
// each with or without its subfolders, leaving out chosen extensions, and
// reloaded when the folders change while auto-sync is on.
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "Playlists/ORVO.Playlists.Preimages.h"

class TORVOPlaylistFoldersPreimage : public TORVOPlaylistCustomAutoSyncPreimage {
    DECLARE_CLASS(TORVOPlaylistFoldersPreimage, TORVOPlaylistCustomAutoSyncPreimage)
public:
    explicit TORVOPlaylistFoldersPreimage(TORVOPlaylistPreimageFactory* AFactory);
    ~TORVOPlaylistFoldersPreimage() override;

    bool IsEmpty() override { return FPaths->Count() == 0; }
    TNUXTask* CreateTask() override;
    bool ExecuteDialog(HWND AOwnerWndHandle) override;
    bool HasDialog() override { return true; }

    // A mask list ("*.CUE;*.M3U;"), matched ignoring case.
    const UnicodeString& IgnoredExts() const { return FIgnoredExts; }
    void SetIgnoredExts(const UnicodeString& AValue);
    // Every change runs Changed.
    TNUXShellTreePaths* Paths() const { return FPaths; }

protected:
    void CreateSyncTask(TComPtr<INUXFileSystemWatcherTask>& ATask) override;
    void DoAssignData(TORVOPlaylistCustomAutoSyncPreimage* ASource) override;
    void DoLoadData(TNUXXMLNode* ANode) override;
    void DoSave(TNUXXMLNode* ANode) const override;

private:
    void PathsChanged(TObject*) { Changed(); }

    UnicodeString FIgnoredExts;
    TNUXShellTreePaths* FPaths;
};

class TORVOPlaylistFoldersPreimageFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TORVOPlaylistFoldersPreimageFactory, TORVOPlaylistPreimageFactory)
public:
    TORVOPlaylistCustomPreimage* CreatePreimage() override;
    UnicodeString GetID() override { return u"TORVOPlaylistFoldersPreimage"; }
    UnicodeString GetName() override;
};

// Registers the folders factory with the repository (before the other kinds).
extern const TUnit ORVOPlaylistsPreimagesFoldersUnit;
