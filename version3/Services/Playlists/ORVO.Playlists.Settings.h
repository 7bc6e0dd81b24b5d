#pragma once
// How a playlist groups, numbers and draws its items and which templates
// make an item's two lines and a group's caption. One process-wide object
// holds the defaults (with the common playlist and viewer options); a
// playlist's own settings use their own values or defer to the defaults
// aspect by aspect, and hear only the defaults' changes they defer to.
// Main thread only.
#include <array>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

// Flags bits.
inline constexpr Cardinal psfContinuousNumbering = 1;
inline constexpr Cardinal psfGroupItems = 2;
inline constexpr Cardinal psfShowDuration = 4;
inline constexpr Cardinal psfShowNumbers = 8;
inline constexpr Cardinal psfShowSwitches = 16;
inline constexpr Cardinal psfShowSecondLine = 32;
inline constexpr Cardinal psfDefaultFormatting = 64;
inline constexpr Cardinal psfDefaultGrouping = 128;
inline constexpr Cardinal psfDefaultView = 256;
inline constexpr Cardinal psfShowExpandButtons = 512;
inline constexpr Cardinal psfShowMarks = 1024;
inline constexpr Cardinal psfMergeGroups = 2048;
inline constexpr Cardinal psfAutoName = 4096;
inline constexpr Cardinal ORVOPlaylistDefaultFlags = 2047;

inline constexpr const char16_t* ORVOPlaylistDefaultFormatMainLine = u"%IF(%R,%R - %T,%T)";
inline constexpr const char16_t* ORVOPlaylistDefaultFormatSecondLine = u"%E :: %H, %B, %S";
inline constexpr const char16_t* ORVOPlaylistDefaultGroupFormatLine = u"%D";

// Bits 1, 2, 4, 8, 16 as the version 4 engine's change kinds.
enum TORVOPlaylistSettingsChange : Byte { psLayout, psGrouping, psFormating, psContent, psCommon };
using TORVOPlaylistSettingsChanges = TSet<TORVOPlaylistSettingsChange>;

struct IORVOPlaylistSettingsListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistSettingsListener, IUnknown, "{6B1F0C52-3D0E-4C8B-9E27-5A4F1B0C7D31}")
    virtual void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) = 0;
};

class TORVOPlaylistSettings : public TNUXUnknownObject, public virtual IORVOPlaylistSettingsListener {
    DECLARE_CLASS(TORVOPlaylistSettings, TNUXUnknownObject)
public:
    // A playlist's own settings, listening to the defaults.
    TORVOPlaylistSettings();
    ~TORVOPlaylistSettings() override;

    // Flags and the three templates; reports layout, grouping and formatting.
    void Assign(const TORVOPlaylistSettings* ASource);
    // Not counted as owners; each must be removed before it goes.
    void ListenerAdd(IORVOPlaylistSettingsListener* AListener);
    void ListenerRemove(IORVOPlaylistSettingsListener* AListener);

    Cardinal Flags() const { return FFlags; }
    // Any bit of AFlag set in the own flags.
    bool GetFlag(Cardinal AFlag) const { return (FFlags & AFlag) != 0; }
    // The view bits, from the defaults while psfDefaultView is set.
    bool GetEffectiveFlag(Cardinal AFlag) const;
    // The grouping bits, from the defaults while psfDefaultGrouping is set.
    bool GetEffectiveGroupingFlag(Cardinal AFlag) const;
    const UnicodeString& GetEffectiveFormatMainLine() const;
    const UnicodeString& GetEffectiveFormatSecondLine() const;
    const UnicodeString& GetEffectiveGroupFormatLine() const;
    bool IsDefault() const;
    // Reports the bit's kind of change when its state changes; nothing for
    // a value that is not one bit of the table.
    void SetFlag(Cardinal AFlag, bool AValue);
    // As a playlist file stores them, without a report.
    void LoadFlags(Cardinal AFlags) { FFlags = AFlags; }
    // Replaces the pending changes and reports them.
    void Changed(TORVOPlaylistSettingsChanges AChanges);
    // The defaults changed: passes on what this object takes from them.
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;

    UnicodeString FormatMainLine = ORVOPlaylistDefaultFormatMainLine;
    UnicodeString FormatSecondLine = ORVOPlaylistDefaultFormatSecondLine;
    UnicodeString GroupFormatLine = ORVOPlaylistDefaultGroupFormatLine;

protected:
    struct TDefaultsTag {};
    // The defaults object itself: it listens to nobody.
    explicit TORVOPlaylistSettings(TDefaultsTag);
    // Every listener hears the pending changes, which are then cleared (also
    // when a listener raises).
    virtual void DoChanged();

private:
    const TORVOPlaylistSettings* Defaults() const;

    Cardinal FFlags = ORVOPlaylistDefaultFlags;
    TORVOPlaylistSettingsChanges FPendingChanges;
    std::vector<IORVOPlaylistSettingsListener*> FListeners;
    bool FListensToDefaults = false;
};

class TORVOPlaylistViewerSettings : public TObject {
    DECLARE_CLASS(TORVOPlaylistViewerSettings, TObject)
public:
    // Zoom, the flag and the speeds, each through its setter.
    void Assign(const TORVOPlaylistViewerSettings* ASource);
    // [2] with Ctrl, [0] with Alt, else [1].
    Integer GetScrollSpeed(Integer AIndex) const { return FScrollSpeeds.at(size_t(AIndex)); }
    void SetScrollSpeed(Integer AIndex, Integer AValue);
    bool ShowInfoAboutSelectedFiles() const { return FShowInfoAboutSelectedFiles; }
    void SetShowInfoAboutSelectedFiles(bool AValue);
    Single Zoom() const { return FZoom; }
    // Kept within 0.8 to 3.
    void SetZoom(Single AValue);

    // Fired by every setter that changes a value.
    TNotifyEvent OnChanged;

private:
    void Changed();

    std::array<Integer, 3> FScrollSpeeds{2, 1, 4};
    bool FShowInfoAboutSelectedFiles = true;
    Single FZoom = 1.0f;
};

// The defaults, with the common options; its viewer's changes are its
// psCommon change.
class TORVOPlaylistCommonSettings : public TORVOPlaylistSettings {
    DECLARE_CLASS(TORVOPlaylistCommonSettings, TORVOPlaylistSettings)
public:
    TORVOPlaylistCommonSettings();
    ~TORVOPlaylistCommonSettings() override;

    bool AutoScanPlaylists = true;
    bool DeleteStorageOnClosing = false;
    bool SaveAbsolutePaths = true;
    bool SaveDefaultPlaylist = true;
    bool SortDroppedList = true;
    TORVOPlaylistViewerSettings* Viewer() const { return FViewer; }

private:
    void ViewerChanged(TObject* ASender);

    TORVOPlaylistViewerSettings* FViewer;
};

// Made on first call; ORVOPlaylistsSettingsUnit's shutdown frees it.
TORVOPlaylistCommonSettings* PlaylistCommonSettings();
extern const TUnit ORVOPlaylistsSettingsUnit;

} // namespace v3
