#pragma once
// The playlist-file preimage: a playlist of the entries of another playlist,
// a local file in any readable format (watched while auto-sync is on) or an
// address downloaded on each reload (never watched). A download or a read
// that fails leaves the playlist as it is.
#include "Playlists/ORVO.Playlists.Preimages.h"

// A download larger than this is refused; a slower one is given up after
// PlaylistDownloadTimeOut ms.
inline constexpr Int64 MaxPlaylistDownloadSize = 8 * 1024 * 1024;
inline constexpr Cardinal PlaylistDownloadTimeOut = 60000;

class TORVOPlaylistBasedPreimage : public TORVOPlaylistCustomAutoSyncPreimage {
    DECLARE_CLASS(TORVOPlaylistBasedPreimage, TORVOPlaylistCustomAutoSyncPreimage)
public:
    using TORVOPlaylistCustomAutoSyncPreimage::TORVOPlaylistCustomAutoSyncPreimage;

    bool IsEmpty() override { return FFileURI.empty(); }
    TNUXTask* CreateTask() override;
    bool ExecuteDialog(HWND AOwnerWndHandle) override;
    bool HasDialog() override { return true; }

    // Written without notification; Changed re-arms the watcher.
    const UnicodeString& FileURI() const { return FFileURI; }
    void SetFileURI(const UnicodeString& AValue) { FFileURI = AValue; }

protected:
    void CreateSyncTask(TComPtr<INUXFileSystemWatcherTask>& ATask) override;
    void DoAssignData(TORVOPlaylistCustomAutoSyncPreimage* ASource) override;
    void DoLoadData(TNUXXMLNode* ANode) override;
    void DoSave(TNUXXMLNode* ANode) const override;

private:
    UnicodeString FFileURI;
};

class TORVOPlaylistBasedPreimageFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TORVOPlaylistBasedPreimageFactory, TORVOPlaylistPreimageFactory)
public:
    TORVOPlaylistCustomPreimage* CreatePreimage() override;
    UnicodeString GetID() override { return u"TORVOPlaylistBasedPreimage"; }
    UnicodeString GetName() override;
};

// Registers the playlist-file factory (after the folders kind).
extern const TUnit ORVOPlaylistsPreimagesPlaylistFileUnit;
