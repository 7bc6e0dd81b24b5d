#pragma once
// What the playlist module offers the program around its playlists: its
// process-wide options, the dialog that names a new playlist and the summary
// text of a playlist.
#include <functional>

#include "Playlists/ORVO.Playlists.Types.h"
#include "platform/rtl/WinTypes.h"

struct TORVOPlaylistModuleOptions {
    // A click on the tab of the active playlist closes it.
    bool ActiveTabClickCloses = true;
    // Dropped playlist files open as playlists of their own.
    bool OpenDroppedPlaylistsAsStorages = true;
};

// The process's options; the main thread reads and writes them.
TORVOPlaylistModuleOptions& PlaylistModuleOptions();

// Asks for the name of a new playlist over AParent; false when cancelled.
using TORVOPlaylistNameDialogProc = std::function<bool(HWND AParent, UnicodeString& AName)>;
// The program that has dialogs sets it; without one nothing is asked and
// every request counts as cancelled.
void SetNewPlaylistNameDialog(TORVOPlaylistNameDialogProc AProc);
bool ExecuteNewPlaylistNameDialog(HWND AParent, UnicodeString& AName);

// "files / d:hh:mm:ss / size": the duration in whole seconds (at least one
// when not zero) without leading zero parts, the size up to megabytes.
UnicodeString FormatPlaylistSummary(const TORVOPlaylistSummary& ASummary);
