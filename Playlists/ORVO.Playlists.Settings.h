#pragma once
// Display and behaviour settings of playlists at two levels: one global
// instance with the defaults and the settings that exist once, and one
// object per playlist that can take each of three groups (layout, grouping,
// formatting) from the global instance. Subscribers hear which groups
// changed. The format strings are only stored here.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"

class TNUXIniFile;

enum TORVOPlaylistSettingsChange : Byte { psLayout, psGrouping, psFormating, psContent, psCommon };
using TORVOPlaylistSettingsChanges = TSet<TORVOPlaylistSettingsChange>;

struct IORVOPlaylistSettingsListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistSettingsListener, IUnknown, "{42599DB4-26E5-4953-8290-1D238268E3A7}")
    virtual void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) = 0;
};

// The flag bits of the "Flags" word.
enum TORVOPlaylistSettingsFlag : Integer {
    psfAbsoluteNumeration = 1,
    psfGroupMode = 2,
    psfShowColumnDuration = 4,
    psfShowColumnNumbers = 8,
    psfShowColumnSwitches = 16,
    psfShowSecondaryLine = 32,
    psfUseGlobalFormattingSettings = 64,
    psfUseGlobalGrouppingSettings = 128,
    psfUseGlobalLayoutSettings = 256,
    psfShowColumnExpands = 512,
    psfShowColumnMark = 1024,
    psfMergeGroups = 2048,
};

inline constexpr Integer PlaylistSettingsDefaultFlags = 2047;
inline constexpr const char16_t* PlaylistDefaultFormatMainLine = u"%IF(%Artist,%Artist - %Title,%Title)";
inline constexpr const char16_t* PlaylistDefaultFormatSecondLine = u"%FileFormat :: %SampleRate, %BitRate, %FileSize";
inline constexpr const char16_t* PlaylistDefaultGroupFormatLine = u"%FileDir";

class TORVOPlaylistSettings : public TNUXUnknownObject, public virtual IORVOPlaylistSettingsListener {
    DECLARE_CLASS(TORVOPlaylistSettings, TNUXUnknownObject)
public:
    // A settings object made while a global instance exists listens to it.
    TORVOPlaylistSettings();
    ~TORVOPlaylistSettings() override;

    // The own flag word and strings; reports layout, grouping and formatting.
    virtual void Assign(TORVOPlaylistSettings* ASettings);
    virtual void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    virtual void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void BeginUpdate() { ++FLockCount; }
    void EndUpdate();
    void ListenerAdd(IORVOPlaylistSettingsListener* AListener) { FListeners.Add(AListener); }
    void ListenerRemove(IORVOPlaylistSettingsListener* AListener) { FListeners.Remove(AListener); }
    // No global instance yet, or this one.
    bool IsGlobal() const;

    // Read from the global instance where the object defers to it.
    bool GetFlag(TORVOPlaylistSettingsFlag AFlag) const;
    void SetFlag(TORVOPlaylistSettingsFlag AFlag, bool AValue);
    Integer Flags() const { return FFlags; }
    UnicodeString FormatMainLine() const;
    UnicodeString FormatSecondLine() const;
    UnicodeString GroupFormatLine() const;
    void SetFormatMainLine(const UnicodeString& AValue);
    void SetFormatSecondLine(const UnicodeString& AValue);
    void SetGroupFormatLine(const UnicodeString& AValue);

    bool AbsoluteNumeration() const { return GetFlag(psfAbsoluteNumeration); }
    bool GroupMode() const { return GetFlag(psfGroupMode); }
    bool MergeGroups() const { return GetFlag(psfMergeGroups); }
    bool ShowColumnDuration() const { return GetFlag(psfShowColumnDuration); }
    bool ShowColumnExpands() const { return GetFlag(psfShowColumnExpands); }
    bool ShowColumnMark() const { return GetFlag(psfShowColumnMark); }
    bool ShowColumnNumbers() const { return GetFlag(psfShowColumnNumbers); }
    bool ShowColumnSwitches() const { return GetFlag(psfShowColumnSwitches); }
    bool ShowSecondaryLine() const { return GetFlag(psfShowSecondaryLine); }
    bool UseGlobalFormattingSettings() const { return GetFlag(psfUseGlobalFormattingSettings); }
    bool UseGlobalGrouppingSettings() const { return GetFlag(psfUseGlobalGrouppingSettings); }
    bool UseGlobalLayoutSettings() const { return GetFlag(psfUseGlobalLayoutSettings); }

    // From the global instance: what this object takes from it.
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;

protected:
    // Sends the pending changes unless locked; empties them also when a
    // listener raises.
    virtual void Changed();
    void Changed(TORVOPlaylistSettingsChanges AChanges);
    void SetString(UnicodeString& AField, const UnicodeString& AValue, TORVOPlaylistSettingsChange AChange);

private:
    TORVOPlaylistSettingsChanges FChanges;
    Integer FFlags = PlaylistSettingsDefaultFlags;
    UnicodeString FFormatMainLine = PlaylistDefaultFormatMainLine;
    UnicodeString FFormatSecondLine = PlaylistDefaultFormatSecondLine;
    UnicodeString FGroupFormatLine = PlaylistDefaultGroupFormatLine;
    TNUXListenerList FListeners;
    Integer FLockCount = 0;
};

// The playlist view's options that exist once.
class TORVOPlaylistViewerSettings : public TObject {
    DECLARE_CLASS(TORVOPlaylistViewerSettings, TObject)
public:
    void Assign(TORVOPlaylistViewerSettings* ASource) { SetShowInfoAboutSelected(ASource->FShowInfoAboutSelected); }
    // The wheel speeds go straight to the toolkit's wheel settings.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

    bool ShowInfoAboutSelected() const { return FShowInfoAboutSelected; }
    void SetShowInfoAboutSelected(bool AValue);

    TNotifyEvent OnChanged;

private:
    bool FShowInfoAboutSelected = true;
};

class TORVOPlaylistCommonSettings : public TORVOPlaylistSettings {
    DECLARE_CLASS(TORVOPlaylistCommonSettings, TORVOPlaylistSettings)
public:
    TORVOPlaylistCommonSettings();
    ~TORVOPlaylistCommonSettings() override;

    // Inside one update lock: one report at the end.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;

    bool AutoScanPlaylists() const { return FAutoScanPlaylists; }
    bool DeleteStorageOnClosing() const { return FDeleteStorageOnClosing; }
    bool SaveAbsolutePaths() const { return FSaveAbsolutePaths; }
    bool SaveDefaultPlaylist() const { return FSaveDefaultPlaylist; }
    bool SortDroppedList() const { return FSortDroppedList; }
    void SetAutoScanPlaylists(bool AValue) { SetBoolean(FAutoScanPlaylists, AValue, psCommon); }
    void SetDeleteStorageOnClosing(bool AValue) { SetBoolean(FDeleteStorageOnClosing, AValue, psCommon); }
    void SetSaveAbsolutePaths(bool AValue) { SetBoolean(FSaveAbsolutePaths, AValue, psContent); }
    void SetSaveDefaultPlaylist(bool AValue) { SetBoolean(FSaveDefaultPlaylist, AValue, psCommon); }
    void SetSortDroppedList(bool AValue) { SetBoolean(FSortDroppedList, AValue, psCommon); }
    TORVOPlaylistViewerSettings* Viewer() const { return FViewer; }

private:
    void SetBoolean(bool& AField, bool AValue, TORVOPlaylistSettingsChange AChange);
    void ViewerChanged(TObject* Sender) { Changed({psCommon}); }

    bool FAutoScanPlaylists = true;
    bool FDeleteStorageOnClosing = false;
    bool FSaveAbsolutePaths = true;
    bool FSaveDefaultPlaylist = true;
    bool FSortDroppedList = true;
    TORVOPlaylistViewerSettings* FViewer;
};

// The global instance, made on the first call.
TORVOPlaylistCommonSettings* PlaylistCommonSettings();

// Frees the global instance at shutdown.
extern const TUnit ORVOPlaylistsSettingsUnit;
