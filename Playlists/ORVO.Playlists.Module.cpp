/*
 * Keeps the module options and the name dialog callback in function-local statics, built on first
 * use and handed out by reference, and joins a playlist's file count, duration and size into one
 * line of text.
 */
#include "Playlists/ORVO.Playlists.Module.h"

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

namespace {
TORVOPlaylistNameDialogProc& PlaylistNameDialogProc()
{
    static TORVOPlaylistNameDialogProc proc;
    return proc;
}
} // namespace

TORVOPlaylistModuleOptions& PlaylistModuleOptions()
{
    static TORVOPlaylistModuleOptions options;
    return options;
}

void SetNewPlaylistNameDialog(TORVOPlaylistNameDialogProc AProc) { PlaylistNameDialogProc() = std::move(AProc); }

bool ExecuteNewPlaylistNameDialog(HWND AParent, UnicodeString& AName)
{
    // An empty std::function tests false, so && stops before the call, which would otherwise throw
    // std::bad_function_call.
    const TORVOPlaylistNameDialogProc& proc = PlaylistNameDialogProc();
    return proc && proc(AParent, AName);
}

UnicodeString FormatPlaylistSummary(const TORVOPlaylistSummary& ASummary)
{
    return IntToStr(ASummary.ContentFiles) + u" / " +
           TNUXTimeFormat::Format(ASummary.ContentDuration, {ftpDays, ftpHours, ftpMinutes, ftpSeconds}, true) +
           u" / " + FormatFileSize(ASummary.ContentSize, false);
}
