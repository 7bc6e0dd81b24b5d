/*
 * Holds the playlist settings at both levels and carries changes between them. A setter compares
 * against the object's own value, stores it and records a change group; Changed sends the
 * collected groups to the listeners once no update lock is open. The global object's listeners
 * include the settings objects created while it exists, and their SettingsChanged drops the groups
 * they do not take from it before passing the rest to their own listeners. Reading goes the other
 * way: a getter asks the global object when the matching UseGlobal bit is set.
 */
#include "Playlists/ORVO.Playlists.Settings.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

IMPLEMENT_CLASS(TORVOPlaylistSettings, [](TClassBuilder<TORVOPlaylistSettings>& c) {
    c.Implements<IORVOPlaylistSettingsListener>();
})
IMPLEMENT_CLASS(TORVOPlaylistViewerSettings)
IMPLEMENT_CLASS(TORVOPlaylistCommonSettings)

namespace {
// Stays null until PlaylistCommonSettings has finished constructing the object, and IsGlobal
// relies on that.
TORVOPlaylistCommonSettings* GlobalPlaylistSettings = nullptr;

// The group a flag belongs to, and the UseGlobal flag that makes it deferred
// (0: always the own bit).
struct TPlaylistFlagInfo {
    TORVOPlaylistSettingsChange Change;
    Integer UseGlobal;
};

// GetFlag uses UseGlobal to find whose bit counts, SetFlag uses Change to know what to report. The
// three UseGlobal flags carry 0, because an object that asked the global one whether it defers
// would get the wrong object's answer. A flag without its own case falls into the layout group, so
// a new flag of another group needs a case here.
TPlaylistFlagInfo PlaylistFlagInfo(TORVOPlaylistSettingsFlag AFlag)
{
    switch (AFlag) {
    case psfGroupMode:
    case psfMergeGroups: return {psGrouping, psfUseGlobalGrouppingSettings};
    case psfUseGlobalFormattingSettings: return {psFormating, 0};
    case psfUseGlobalGrouppingSettings: return {psGrouping, 0};
    case psfUseGlobalLayoutSettings: return {psLayout, 0};
    default: return {psLayout, psfUseGlobalLayoutSettings};
    }
}
} // namespace

// --- Settings -------------------------------------------------------------------

TORVOPlaylistSettings::TORVOPlaylistSettings()
{
    // The global object is built while the pointer is still null, so it counts as global here and
    // does not subscribe to itself.
    if (!IsGlobal())
        GlobalPlaylistSettings->ListenerAdd(this);
}

TORVOPlaylistSettings::~TORVOPlaylistSettings()
{
    // Also skipped when the global object is already gone, as there is then no list left to leave.
    if (!IsGlobal())
        GlobalPlaylistSettings->ListenerRemove(this);
}

bool TORVOPlaylistSettings::IsGlobal() const
{
    return !GlobalPlaylistSettings || GlobalPlaylistSettings == this;
}

bool TORVOPlaylistSettings::GetFlag(TORVOPlaylistSettingsFlag AFlag) const
{
    const TPlaylistFlagInfo info = PlaylistFlagInfo(AFlag);
    // With the default word 2047, bit 128 is set, so psfGroupMode is read from the global object.
    // There IsGlobal is true and the own bit is returned, so the call goes one level deep at most.
    if (info.UseGlobal && (FFlags & info.UseGlobal) && !IsGlobal())
        return GlobalPlaylistSettings->GetFlag(AFlag);
    return (FFlags & AFlag) != 0;
}

void TORVOPlaylistSettings::SetFlag(TORVOPlaylistSettingsFlag AFlag, bool AValue)
{
    // Compares and writes the own bit, even while the object defers. Clearing psfGroupMode turns
    // 2047 into 2045 and reports psGrouping, yet GetFlag keeps returning the global value until
    // bit 128 is cleared.
    if (((FFlags & AFlag) != 0) == AValue)
        return;
    FFlags = AValue ? FFlags | AFlag : FFlags & ~Integer(AFlag);
    Changed({PlaylistFlagInfo(AFlag).Change});
}

UnicodeString TORVOPlaylistSettings::FormatMainLine() const
{
    // The IsGlobal test ends the recursion: the global object has its own UseGlobal bits, set by
    // default, and would otherwise call itself without end.
    return UseGlobalFormattingSettings() && !IsGlobal() ? GlobalPlaylistSettings->FormatMainLine() : FFormatMainLine;
}

UnicodeString TORVOPlaylistSettings::FormatSecondLine() const
{
    return UseGlobalFormattingSettings() && !IsGlobal() ? GlobalPlaylistSettings->FormatSecondLine()
                                                        : FFormatSecondLine;
}

UnicodeString TORVOPlaylistSettings::GroupFormatLine() const
{
    return UseGlobalGrouppingSettings() && !IsGlobal() ? GlobalPlaylistSettings->GroupFormatLine() : FGroupFormatLine;
}

void TORVOPlaylistSettings::SetFormatMainLine(const UnicodeString& AValue)
{
    SetString(FFormatMainLine, AValue, psFormating);
}

void TORVOPlaylistSettings::SetFormatSecondLine(const UnicodeString& AValue)
{
    SetString(FFormatSecondLine, AValue, psFormating);
}

void TORVOPlaylistSettings::SetGroupFormatLine(const UnicodeString& AValue)
{
    SetString(FGroupFormatLine, AValue, psGrouping);
}

void TORVOPlaylistSettings::SetString(UnicodeString& AField, const UnicodeString& AValue,
                                      TORVOPlaylistSettingsChange AChange)
{
    // AField is the stored string, not the one the getter returns, so a deferring object can be
    // given a string that takes effect once it stops deferring.
    if (AField == AValue)
        return;
    AField = AValue;
    Changed({AChange});
}

void TORVOPlaylistSettings::Assign(TORVOPlaylistSettings* ASettings)
{
    // The UseGlobal bits come along with the word, so the target defers exactly where the source
    // did. Fields are copied directly and the three groups are reported once, even if nothing
    // differed; listeners and the lock count stay the target's own.
    FFlags = ASettings->FFlags;
    FFormatMainLine = ASettings->FFormatMainLine;
    FFormatSecondLine = ASettings->FFormatSecondLine;
    FGroupFormatLine = ASettings->FGroupFormatLine;
    Changed({psLayout, psGrouping, psFormating});
}

void TORVOPlaylistSettings::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Reading raises nothing and the setters only collect while locked.
    BeginUpdate();
    // Written past SetFlag, so a different word records no change group by itself; the string
    // setters below record theirs.
    FFlags = AConfig->ReadInteger(ASection, u"Flags", PlaylistSettingsDefaultFlags);
    SetFormatMainLine(AConfig->ReadString(ASection, u"FormatMainLine", PlaylistDefaultFormatMainLine));
    SetGroupFormatLine(AConfig->ReadString(ASection, u"GroupFormatLine", PlaylistDefaultGroupFormatLine));
    SetFormatSecondLine(AConfig->ReadString(ASection, u"FormatSecondLine", PlaylistDefaultFormatSecondLine));
    EndUpdate();
}

void TORVOPlaylistSettings::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The word is the object's own, but the strings go through the getters: a deferring object
    // writes the global strings in force at this moment.
    AConfig->WriteInteger(ASection, u"Flags", FFlags);
    AConfig->WriteString(ASection, u"FormatMainLine", FormatMainLine());
    AConfig->WriteString(ASection, u"FormatSecondLine", FormatSecondLine());
    AConfig->WriteString(ASection, u"GroupFormatLine", GroupFormatLine());
}

void TORVOPlaylistSettings::EndUpdate()
{
    // Locks nest. Only the call that brings the count back to 0 sends what was collected, so each
    // BeginUpdate needs its EndUpdate.
    if (--FLockCount == 0)
        Changed();
}

void TORVOPlaylistSettings::Changed(TORVOPlaylistSettingsChanges AChanges)
{
    // Merged before the lock is looked at, so changes made under a lock wait here, and a group
    // changed twice is reported once.
    FChanges |= AChanges;
    Changed();
}

void TORVOPlaylistSettings::Changed()
{
    if (FLockCount > 0 || FChanges.Empty())
        return;
    // The destructor empties the set on the way out, after the listeners have run or when one
    // throws, so old groups are not sent again with the next change.
    struct TClear {
        TORVOPlaylistSettingsChanges& Changes;
        ~TClear() { Changes = {}; }
    } clear{FChanges};
    // A listener may change a setting and re-enter this method, which sends and empties FChanges.
    // The copy keeps the set for the remaining listeners of the outer call intact.
    const TORVOPlaylistSettingsChanges changes = FChanges;
    FListeners.Enum<IORVOPlaylistSettingsListener>(
        [&](IORVOPlaylistSettingsListener* AListener) { AListener->SettingsChanged(changes); });
}

void TORVOPlaylistSettings::SettingsChanged(TORVOPlaylistSettingsChanges AChanges)
{
    // psContent and psCommon have no UseGlobal flag and pass through. With an own layout,
    // {psLayout, psCommon} becomes {psCommon}; {psLayout} alone becomes empty, and Changed then
    // adds nothing to report.
    if (!UseGlobalLayoutSettings())
        AChanges.Exclude(psLayout);
    if (!UseGlobalFormattingSettings())
        AChanges.Exclude(psFormating);
    if (!UseGlobalGrouppingSettings())
        AChanges.Exclude(psGrouping);
    Changed(AChanges);
}

// --- Viewer ---------------------------------------------------------------------

void TORVOPlaylistViewerSettings::SetShowInfoAboutSelected(bool AValue)
{
    if (FShowInfoAboutSelected == AValue)
        return;
    // Stored before the event, so a handler that reads the option sees the new value.
    FShowInfoAboutSelected = AValue;
    CallNotifyEvent(this, OnChanged);
}

void TORVOPlaylistViewerSettings::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The wheel speeds are static members shared by the whole program, and setting them raises no
    // OnChanged; the option below does so if it differs.
    TNUXMouseWheel::ScrollLines = AConfig->ReadInteger(ASection, u"ScrollSpeedNormal", 1);
    TNUXMouseWheel::ScrollLinesAlt = AConfig->ReadInteger(ASection, u"ScrollSpeedFast", 2);
    TNUXMouseWheel::ScrollLinesCtrl = AConfig->ReadInteger(ASection, u"ScrollSpeedVeryFast", 4);
    SetShowInfoAboutSelected(AConfig->ReadBool(ASection, u"ShowInfoAboutSelectedFiles", true));
}

void TORVOPlaylistViewerSettings::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteInteger(ASection, u"ScrollSpeedNormal", TNUXMouseWheel::ScrollLines);
    AConfig->WriteInteger(ASection, u"ScrollSpeedFast", TNUXMouseWheel::ScrollLinesAlt);
    AConfig->WriteInteger(ASection, u"ScrollSpeedVeryFast", TNUXMouseWheel::ScrollLinesCtrl);
    AConfig->WriteBool(ASection, u"ShowInfoAboutSelectedFiles", FShowInfoAboutSelected);
}

// --- Common settings ------------------------------------------------------------

TORVOPlaylistCommonSettings::TORVOPlaylistCommonSettings() : FViewer(New<TORVOPlaylistViewerSettings>())
{
    // Routes viewer changes into this object's own reporting as psCommon, so they obey the update
    // lock too.
    FViewer->OnChanged = TNotifyEvent(this, &TORVOPlaylistCommonSettings::ViewerChanged);
}

// The viewer belongs to this object; Viewer() hands out a borrowed pointer.
TORVOPlaylistCommonSettings::~TORVOPlaylistCommonSettings() { Free(FViewer); }

void TORVOPlaylistCommonSettings::SetBoolean(bool& AField, bool AValue, TORVOPlaylistSettingsChange AChange)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Changed({AChange});
}

void TORVOPlaylistCommonSettings::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The base method takes a second lock: the count goes 1, 2 and back to 1, so its EndUpdate
    // sends nothing. The viewer's change event is collected as well, and the last EndUpdate
    // reports everything together.
    BeginUpdate();
    TORVOPlaylistSettings::ConfigLoad(AConfig, ASection);
    SetAutoScanPlaylists(AConfig->ReadBool(ASection, u"AutoScanPlaylists", true));
    SetDeleteStorageOnClosing(AConfig->ReadBool(ASection, u"DeleteStorageOnClosing", false));
    SetSaveAbsolutePaths(AConfig->ReadBool(ASection, u"SaveAbsoluteFileNames", true));
    SetSaveDefaultPlaylist(AConfig->ReadBool(ASection, u"SaveDefaultPlaylist", true));
    SetSortDroppedList(AConfig->ReadBool(ASection, u"SortDroppedList", true));
    FViewer->ConfigLoad(AConfig, ASection);
    EndUpdate();
}

void TORVOPlaylistCommonSettings::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TORVOPlaylistSettings::ConfigSave(AConfig, ASection);
    AConfig->WriteBool(ASection, u"AutoScanPlaylists", FAutoScanPlaylists);
    AConfig->WriteBool(ASection, u"DeleteStorageOnClosing", FDeleteStorageOnClosing);
    AConfig->WriteBool(ASection, u"SaveAbsoluteFileNames", FSaveAbsolutePaths);
    AConfig->WriteBool(ASection, u"SaveDefaultPlaylist", FSaveDefaultPlaylist);
    AConfig->WriteBool(ASection, u"SortDroppedList", FSortDroppedList);
    FViewer->ConfigSave(AConfig, ASection);
}

TORVOPlaylistCommonSettings* PlaylistCommonSettings()
{
    // The pointer is assigned after the constructor returns, which is what keeps the new object
    // from subscribing to itself.
    if (!GlobalPlaylistSettings)
        GlobalPlaylistSettings = New<TORVOPlaylistCommonSettings>();
    return GlobalPlaylistSettings;
}

const TUnit ORVOPlaylistsSettingsUnit{"ORVO.Playlists.Settings", nullptr, [] { FreeAndNil(GlobalPlaylistSettings); }};
