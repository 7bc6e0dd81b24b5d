/*
 * Resolves a playlist's settings to its own values or the shared defaults, and carries changes
 * from setter to listener. A reported change is first gathered as a kind in the pending set, then
 * DoChanged sends the set to the listeners and clears it. A playlist's settings object also
 * listens to the defaults object, so a change there arrives in SettingsChanged, is filtered by the
 * playlist's default bits and goes on to the playlist's own listeners. Viewer options take the
 * same road through a callback into the defaults object. GDefaults must be null whenever no
 * defaults object exists, because lookups and destructors test it.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace v3 {

IMPLEMENT_CLASS(TORVOPlaylistSettings, [](TClassBuilder<TORVOPlaylistSettings>& c) {
    c.Implements<IORVOPlaylistSettingsListener>();
})
IMPLEMENT_CLASS(TORVOPlaylistViewerSettings)
IMPLEMENT_CLASS(TORVOPlaylistCommonSettings)

namespace {
// Null before the first PlaylistCommonSettings call and again after the unit's shutdown.
TORVOPlaylistCommonSettings* GDefaults = nullptr;

// The kind of change of one flag bit; none for anything else.
bool ChangeOfFlag(Cardinal AFlag, TORVOPlaylistSettingsChange& AChange)
{
    // Matches whole values, not bits: a mask such as 2 | 8 = 10 hits no case and returns false.
    // AChange is left unwritten then, so a caller must test the result before using it.
    switch (AFlag) {
    case psfContinuousNumbering:
    case psfShowDuration:
    case psfShowNumbers:
    case psfShowSwitches:
    case psfShowSecondLine:
    case psfDefaultView:
    case psfShowExpandButtons:
    case psfShowMarks: AChange = psLayout; return true;
    case psfGroupItems:
    case psfDefaultGrouping:
    case psfMergeGroups: AChange = psGrouping; return true;
    case psfDefaultFormatting: AChange = psFormating; return true;
    default: return false; // psfAutoName and anything else
    }
}

// The tolerance of single-precision comparisons.
bool SameSingle(Single A, Single B)
{
    // The tolerance is a ten-thousandth of the smaller magnitude, but at least 1e-4, so values
    // near zero still compare. For 2.0 and 2.0001 it is 0.0002, and the two count as the same.
    const Single resolution = 1e-4f;
    const Single epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * resolution, resolution);
    return std::fabs(A - B) <= epsilon;
}
} // namespace

// --- Settings -------------------------------------------------------------------------------

TORVOPlaylistSettings::TORVOPlaylistSettings()
{
    // This call also creates the defaults object if it does not exist yet.
    PlaylistCommonSettings()->ListenerAdd(this);
    FListensToDefaults = true;
}

// Leaves FListensToDefaults false and stays away from PlaylistCommonSettings: GDefaults is still
// null while the defaults object is being built, so a call from here would start building another
// one without end.
TORVOPlaylistSettings::TORVOPlaylistSettings(TDefaultsTag) {}

TORVOPlaylistSettings::~TORVOPlaylistSettings()
{
    // The defaults hold a raw pointer to this object, so it has to be taken out here. Settings
    // that outlive the defaults find GDefaults null and skip the removal.
    if (FListensToDefaults && GDefaults)
        GDefaults->ListenerRemove(this);
}

const TORVOPlaylistSettings* TORVOPlaylistSettings::Defaults() const
{
    // Null tells the effective getters to use the object's own values. It also ends the recursion
    // in GetEffectiveGroupingFlag, which calls itself on the defaults object.
    return IsDefault() ? nullptr : GDefaults;
}

// Also true for a playlist's settings while no defaults object exists.
bool TORVOPlaylistSettings::IsDefault() const { return !GDefaults || GDefaults == this; }

void TORVOPlaylistSettings::Assign(const TORVOPlaylistSettings* ASource)
{
    // The fields are written directly rather than through SetFlag, so the listeners hear one
    // report for the whole copy. They are told even if the values were equal. Listeners are not
    // copied.
    FFlags = ASource->FFlags;
    FormatMainLine = ASource->FormatMainLine;
    FormatSecondLine = ASource->FormatSecondLine;
    GroupFormatLine = ASource->GroupFormatLine;
    FPendingChanges |= TORVOPlaylistSettingsChanges{psLayout, psGrouping, psFormating};
    DoChanged();
}

void TORVOPlaylistSettings::ListenerAdd(IORVOPlaylistSettingsListener* AListener) { FListeners.push_back(AListener); }

void TORVOPlaylistSettings::ListenerRemove(IORVOPlaylistSettingsListener* AListener)
{
    const auto found = std::find(FListeners.begin(), FListeners.end(), AListener);
    if (found != FListeners.end())
        FListeners.erase(found);
}

bool TORVOPlaylistSettings::GetEffectiveFlag(Cardinal AFlag) const
{
    const TORVOPlaylistSettings* defaults = Defaults();
    // The deciding bit is psfDefaultView, whichever flag is asked for. The initial flags, 2047,
    // contain all three default bits (64, 128 and 256), so new settings defer to the defaults in
    // view, grouping and formatting.
    return defaults && GetFlag(psfDefaultView) ? defaults->GetFlag(AFlag) : GetFlag(AFlag);
}

bool TORVOPlaylistSettings::GetEffectiveGroupingFlag(Cardinal AFlag) const
{
    const TORVOPlaylistSettings* defaults = Defaults();
    return defaults && GetFlag(psfDefaultGrouping) ? defaults->GetEffectiveGroupingFlag(AFlag) : GetFlag(AFlag);
}

const UnicodeString& TORVOPlaylistSettings::GetEffectiveFormatMainLine() const
{
    const TORVOPlaylistSettings* defaults = Defaults();
    // The result refers to a string inside this object or the defaults object, so it must not be
    // kept beyond that object's life.
    return defaults && GetFlag(psfDefaultFormatting) ? defaults->FormatMainLine : FormatMainLine;
}

const UnicodeString& TORVOPlaylistSettings::GetEffectiveFormatSecondLine() const
{
    const TORVOPlaylistSettings* defaults = Defaults();
    return defaults && GetFlag(psfDefaultFormatting) ? defaults->FormatSecondLine : FormatSecondLine;
}

const UnicodeString& TORVOPlaylistSettings::GetEffectiveGroupFormatLine() const
{
    const TORVOPlaylistSettings* defaults = Defaults();
    return defaults && GetFlag(psfDefaultGrouping) ? defaults->GroupFormatLine : GroupFormatLine;
}

void TORVOPlaylistSettings::SetFlag(Cardinal AFlag, bool AValue)
{
    TORVOPlaylistSettingsChange change;
    if (GetFlag(AFlag) == AValue)
        return;
    // Stored before the kind is looked up, so psfAutoName changes without a report. Clearing
    // psfGroupItems in 2047 gives 2045 and reports psGrouping.
    FFlags = AValue ? FFlags | AFlag : FFlags & ~AFlag;
    if (!ChangeOfFlag(AFlag, change))
        return;
    FPendingChanges.Include(change);
    DoChanged();
}

void TORVOPlaylistSettings::Changed(TORVOPlaylistSettingsChanges AChanges)
{
    FPendingChanges = AChanges;
    DoChanged();
}

void TORVOPlaylistSettings::SettingsChanged(TORVOPlaylistSettingsChanges AChanges)
{
    // Content and common changes pass regardless of the flags; the other three kinds need their
    // default bit. With psfDefaultView alone set, {psLayout, psGrouping} from the defaults becomes
    // {psLayout}.
    TORVOPlaylistSettingsChanges passed = AChanges & TORVOPlaylistSettingsChanges{psContent, psCommon};
    if (GetFlag(psfDefaultView) && AChanges.Contains(psLayout))
        passed.Include(psLayout);
    if (GetFlag(psfDefaultFormatting) && AChanges.Contains(psFormating))
        passed.Include(psFormating);
    if (GetFlag(psfDefaultGrouping) && AChanges.Contains(psGrouping))
        passed.Include(psGrouping);
    FPendingChanges |= passed;
    DoChanged();
}

void TORVOPlaylistSettings::DoChanged()
{
    if (FPendingChanges.Empty())
        return;
    // The pending set stays filled during the calls. If a listener sets another flag, the nested
    // report carries the old and the new kinds and clears the set, while this pass goes on with
    // its own copy.
    const TORVOPlaylistSettingsChanges changes = FPendingChanges;
    struct TClear {
        TORVOPlaylistSettingsChanges& Pending;
        ~TClear() { Pending = {}; }
    } clear{FPendingChanges};
    // A listener may remove itself while it hears the change.
    const std::vector<IORVOPlaylistSettingsListener*> listeners = FListeners;
    for (IORVOPlaylistSettingsListener* listener : listeners)
        listener->SettingsChanged(changes);
}

// --- Viewer ---------------------------------------------------------------------------------

void TORVOPlaylistViewerSettings::Assign(const TORVOPlaylistViewerSettings* ASource)
{
    // Each setter fires OnChanged for itself, so one Assign can cause up to five calls: zoom, the
    // flag and three speeds.
    SetZoom(ASource->FZoom);
    SetShowInfoAboutSelectedFiles(ASource->FShowInfoAboutSelectedFiles);
    for (Integer i = 0; i < Integer(FScrollSpeeds.size()); ++i)
        SetScrollSpeed(i, ASource->GetScrollSpeed(i));
}

void TORVOPlaylistViewerSettings::SetScrollSpeed(Integer AIndex, Integer AValue)
{
    // An index outside 0 to 2 throws std::out_of_range; a negative one turns into a huge size_t
    // and fails the same check.
    Integer& speed = FScrollSpeeds.at(size_t(AIndex));
    if (speed != AValue) {
        speed = AValue;
        Changed();
    }
}

void TORVOPlaylistViewerSettings::SetShowInfoAboutSelectedFiles(bool AValue)
{
    if (FShowInfoAboutSelectedFiles != AValue) {
        FShowInfoAboutSelectedFiles = AValue;
        Changed();
    }
}

void TORVOPlaylistViewerSettings::SetZoom(Single AValue)
{
    if (AValue <= 0.8f)
        AValue = 0.8f;
    else if (AValue >= 3)
        AValue = 3;
    // Compared after clamping: setting 5 twice stores 3 once and reports once.
    if (!SameSingle(AValue, FZoom)) {
        FZoom = AValue;
        Changed();
    }
}

void TORVOPlaylistViewerSettings::Changed()
{
    if (OnChanged)
        OnChanged(this);
}

// --- Defaults -------------------------------------------------------------------------------

TORVOPlaylistCommonSettings::TORVOPlaylistCommonSettings()
    : TORVOPlaylistSettings(TDefaultsTag()), FViewer(New<TORVOPlaylistViewerSettings>())
{
    // Connects the viewer to this object's listeners: a changed option calls ViewerChanged, which
    // reports psCommon, and playlists' settings pass that kind on.
    FViewer->OnChanged = TNotifyEvent(this, &TORVOPlaylistCommonSettings::ViewerChanged);
}

TORVOPlaylistCommonSettings::~TORVOPlaylistCommonSettings() { Free(FViewer); }

void TORVOPlaylistCommonSettings::ViewerChanged(TObject*) { Changed({psCommon}); }

TORVOPlaylistCommonSettings* PlaylistCommonSettings()
{
    if (!GDefaults)
        GDefaults = New<TORVOPlaylistCommonSettings>();
    return GDefaults;
}

const TUnit ORVOPlaylistsSettingsUnit = {
    "ORVO.Playlists.Settings",
    nullptr,
    [] {
        // The pointer is cleared after the object is gone, so settings destroyed later do not
        // reach into freed memory.
        Free(GDefaults);
        GDefaults = nullptr;
    },
};

} // namespace v3
