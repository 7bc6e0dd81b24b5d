/*
 * Turns the name of a skin object into the control class, binding and popup menu it gets. A
 * constant table holds the known names, and a search of it that ignores case is the base of both
 * public functions. LookupControlInfo takes the name through that search, then the skin's clone
 * list, then its custom object list, and finally adjusts the row it found by keys from the
 * object's own INI section. The result is built in the caller's TPYXControlInfo, so the table
 * never changes. On failure that record comes back empty.
 */
#include "SkinEngine/Document/PYX.Skins.v300.Objects.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/StringUtils.h"

namespace {

// One known object and what it is bound to. The fields point at literals that live as long as the
// program, and an absent value is an empty string rather than null, so a row can be turned into
// strings without a check.
struct TPYXControlInfoRow {
    // Compared whole, including a number after a semicolon: ClassDigitsLabel;4 has the track
    // position and ClassDigitsLabel;5 the bit rate, while ClassDigitsLabel alone has no row.
    const char16_t* ObjectName;
    // Not final for some rows. LookupControlInfo replaces Slider by a class for its orientation
    // and tests for Gauge and TimeDisplay to choose their binding, so renaming one of these here
    // needs the same change there.
    const char16_t* ClassName;
    // Empty when the row fixes no source, as for AddBtn, which has just a menu. A source may also
    // stand without pins, as acPlayerPlay does for PlayBtn.
    const char16_t* BindingSource;
    // The pin name State also decides a default frame count: digits bound to it get 3 frames where
    // other digits get 13.
    const char16_t* BindingSourcePin;
    // In the table this is filled exactly when the source pin is.
    const char16_t* BindingTargetPin;
    // Independent of the binding: EQBtn has both a binding and a menu, AddBtn a menu alone.
    const char16_t* PopupMenu;
};

// Searched in order: the first equal name wins.
const TPYXControlInfoRow ControlInfoRows[] = {
    {u"ACBtn", u"Button", u"acUtilsAudioConverter", u"", u"", u""},
    {u"AddBtn", u"Button", u"", u"", u"", u"pmAdd"},
    {u"DelBtn", u"Button", u"", u"", u"", u"pmDelete"},
    {u"btnPlaylistsListMenu", u"Button", u"", u"", u"", u"pmPlaylistList"},
    {u"LiB", u"Button", u"", u"", u"", u"pmEqualizer"},
    {u"MenuBtn", u"Button", u"", u"", u"", u"pmMainMenu"},
    {u"MiscBtn", u"Button", u"", u"", u"", u"pmMisc"},
    {u"PlsManBtn", u"Button", u"", u"", u"", u"pmManagePlaylist"},
    {u"PlsMenu", u"Button", u"", u"", u"", u"pmMainMenu"},
    {u"PlsOpt", u"Button", u"", u"", u"", u"pmQuickOptions"},
    {u"SortBtn", u"Button", u"", u"", u"", u"pmSorting"},
    {u"Utils", u"Button", u"", u"", u"", u"pmUtilities"},
    {u"ORVOOptions", u"Button", u"acOptions", u"", u"", u""},
    {u"Bookmarks", u"Button", u"prvBookmarks", u"", u"", u""},
    {u"btnABRepeat", u"Button", u"acPlayerRepeatPartAB", u"", u"", u""},
    {u"CloseBtn", u"Button", u"acMainExit", u"", u"", u""},
    {u"DSPBtn", u"Button", u"acMainDSPManager", u"", u"", u""},
    {u"DSPCfg", u"Button", u"DSPPluginInfo", u"Action", u"Action", u""},
    {u"EQBtn", u"Button", u"EqualizerFrame", u"Visible", u"Action", u"pmEqualizer"},
    {u"FileCopy", u"Button", u"acPlayableFileCopyFileToClipboard", u"", u"", u""},
    {u"FileInfo", u"Button", u"acPlayableFileShowFileInfo", u"", u"", u""},
    {u"FindBtn", u"Button", u"acSearchAdvanced", u"", u"", u""},
    {u"HelpBtn", u"Button", u"acHelp", u"", u"", u""},
    {u"HideBtn", u"Button", u"EqualizerFrame", u"Visible", u"Action", u""},
    {u"NextBtn", u"Button", u"acPlayerNextTrack", u"", u"", u""},
    {u"NextPLS", u"Button", u"acPlaylistNext", u"", u"", u""},
    {u"OpenBtn", u"Button", u"acMainOpenFiles", u"", u"", u""},
    {u"PauseBtn", u"Button", u"acPlayerPause", u"", u"", u""},
    {u"PlayBtn", u"Button", u"acPlayerPlay", u"", u"", u""},
    {u"PlaylistScroll_down", u"Button", u"", u"", u"", u""},
    {u"PlaylistScroll_up", u"Button", u"", u"", u"", u""},
    {u"PlayPauseBtn", u"Button", u"acPlayerPlayPause", u"", u"", u""},
    {u"PlsBtn", u"Button", u"PlaylistFrame", u"Visible", u"Action", u"pmQuickOptions"},
    {u"PlsClose", u"Button", u"PlaylistFrame", u"Visible", u"Action", u""},
    {u"PrevBtn", u"Button", u"acPlayerPrevTrack", u"", u"", u""},
    {u"PrevPLS", u"Button", u"acPlaylistPrev", u"", u"", u""},
    {u"QuickSearchBtn", u"Button", u"acSearchQuick", u"", u"", u""},
    {u"SleepBtn", u"Button", u"acOptionShutdown", u"", u"", u""},
    {u"StopBtn", u"Button", u"acPlayerStop", u"", u"", u""},
    {u"TagEdit", u"Button", u"acPlaylistFocusedItemShowQTE", u"", u"", u""},
    {u"TagEditBtn", u"Button", u"acUtilsTagEditor", u"", u"", u""},
    {u"TCN", u"Button", u"PlaylistTabs", u"ScrollUp", u"Action", u""},
    {u"TCP", u"Button", u"PlaylistTabs", u"ScrollDown", u"Action", u""},
    {u"ToTrayBtn", u"Button", u"ORVOMainForm", u"Minimize", u"Action", u""},
    {u"TrayCPY", u"Button", u"acPlayableFileCopyFileToClipboard", u"", u"", u""},
    {u"TrayRoll", u"Button", u"TrayControl", u"RestoreFromTray", u"Action", u""},
    {u"VisNext", u"Button", u"acVisualNext", u"", u"", u""},
    {u"VisPrev", u"Button", u"acVisualPrev", u"", u"", u""},
    {u"VisualBtn", u"Button", u"prvVisual", u"ContextMenu", u"ContextMenu", u""},
    {u"CapRadio", u"Switch", u"acPlayerRadioCapture", u"", u"", u""},
    {u"EQSwitch", u"Switch", u"acEqualizerSwitch", u"", u"", u""},
    {u"MuteBtn", u"Switch", u"acPlayerVolumeMute", u"", u"", u""},
    {u"Repeat_", u"Switch", u"acPlayerRepeat", u"", u"", u""},
    {u"Shuffle", u"Switch", u"acPlayerShuffle", u"", u"", u""},
    {u"StayOnTop", u"Switch", u"acMainStayOnTop", u"", u"", u""},
    {u"TrayDHFI", u"Switch", u"TrayControl", u"PinChildren", u"Action", u""},
    {u"TraySot", u"Switch", u"TrayControl", u"StayOnTop", u"Action", u""},
    {u"BalanceSlider", u"Slider", u"prvBalance", u"Action", u"Action", u""},
    {u"Chorus", u"Slider", u"prvChorus", u"Action", u"Action", u""},
    {u"Echo", u"Slider", u"prvEcho", u"Action", u"Action", u""},
    {u"Flanger", u"Slider", u"prvFlanger", u"Action", u"Action", u""},
    {u"Reverb", u"Slider", u"prvReverb", u"Action", u"Action", u""},
    {u"PitchSlider", u"Slider", u"prvPitch", u"Action", u"Action", u""},
    {u"ClassSeekBar", u"Slider", u"prvPlayerState", u"Action", u"Action", u"pmJump"},
    {u"SpeedSlider", u"Slider", u"prvSpeed", u"Action", u"Action", u""},
    {u"TempoSlider", u"Slider", u"prvTempo", u"Action", u"Action", u""},
    {u"VolumeBar", u"Slider", u"prvVolume", u"Action", u"Action", u""},
    {u"ClassDigitsLabel;1", u"TimeDisplay", u"prvSleepTime", u"Time", u"DisplayValue", u""},
    {u"SleepTime", u"TimeDisplay", u"prvSleepTime", u"Time", u"DisplayValue", u""},
    {u"ClassDigitsLabel;7", u"TimeDisplay", u"prvSystemTime", u"Time", u"DisplayValue", u""},
    {u"ClassDigitsLabel;4", u"TimeDisplay", u"prvPlayerState", u"TrackPosition", u"DisplayValue", u""},
    {u"ClassDigitsLabel;5", u"DigitsDisplay", u"prvPlayingFileInfo", u"BitRate", u"DisplayValue", u""},
    {u"ClassDigitsLabel;6", u"DigitsDisplay", u"prvPlayingFileInfo", u"SampleRate", u"DisplayValue", u""},
    {u"ClassDigitsLabel;2", u"DigitsDisplay", u"prvPlayerState", u"State", u"DisplayValue", u""},
    {u"ClassDigitsLabel;3", u"DigitsDisplay", u"prvPlayingFileInfo", u"Source", u"DisplayValue", u""},
    {u"ClassCoverArt", u"CoverArtDisplay", u"prvPlayingFileInfo", u"CoverArt", u"DisplayValue", u""},
    {u"ClassRating", u"Rating", u"prvPlayingFileInfo", u"Mark", u"DisplayValue", u""},
    {u"ClassLevelGauge", u"Gauge", u"", u"", u"", u"pmDisplay"},
    {u"TrayLC", u"Gauge", u"prvVisual", u"LevelL", u"DisplayValue", u"pmDisplay"},
    {u"TrayRC", u"Gauge", u"prvVisual", u"LevelR", u"DisplayValue", u"pmDisplay"},
    {u"ClassAnimator", u"Animator", u"", u"", u"", u"pmDisplay"},
    {u"PlaylistBox", u"PlaylistBox", u"", u"", u"", u"pmPlaylistTabs"},
    {u"Infobar", u"RunningLine", u"", u"", u"", u""},
    {u"TrayRS", u"RunningLine", u"", u"", u"", u""},
    {u"ClassTextLabel", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"ClassTextLabel;0", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"ClassTextLabel;1", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"ClassTextLabel;2", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"ClassTextLabel;3", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"ClassTextLabel;4", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"ClassTextLabel;5", u"TextDisplay", u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue", u""},
    {u"CountLabel", u"TextDisplay", u"Playlist", u"Count", u"DisplayValue", u""},
    {u"LengthLabel", u"TextDisplay", u"Playlist", u"Duration", u"DisplayValue", u""},
    {u"SizeLabel", u"TextDisplay", u"Playlist", u"Size", u"DisplayValue", u""},
    {u"DSPBox", u"TextDisplay", u"DSPPluginInfo", u"Info", u"DisplayValue", u""},
    {u"ORVOSlider1", u"Slider", u"prvEqualizer", u"Band1", u"Action", u""},
    {u"ORVOSlider2", u"Slider", u"prvEqualizer", u"Band2", u"Action", u""},
    {u"ORVOSlider3", u"Slider", u"prvEqualizer", u"Band3", u"Action", u""},
    {u"ORVOSlider4", u"Slider", u"prvEqualizer", u"Band4", u"Action", u""},
    {u"ORVOSlider5", u"Slider", u"prvEqualizer", u"Band5", u"Action", u""},
    {u"ORVOSlider6", u"Slider", u"prvEqualizer", u"Band6", u"Action", u""},
    {u"ORVOSlider7", u"Slider", u"prvEqualizer", u"Band7", u"Action", u""},
    {u"ORVOSlider8", u"Slider", u"prvEqualizer", u"Band8", u"Action", u""},
    {u"ORVOSlider9", u"Slider", u"prvEqualizer", u"Band9", u"Action", u""},
    {u"ORVOSlider10", u"Slider", u"prvEqualizer", u"Band10", u"Action", u""},
    {u"ORVOSlider11", u"Slider", u"prvEqualizer", u"Band11", u"Action", u""},
    {u"ORVOSlider12", u"Slider", u"prvEqualizer", u"Band12", u"Action", u""},
    {u"ORVOSlider13", u"Slider", u"prvEqualizer", u"Band13", u"Action", u""},
    {u"ORVOSlider14", u"Slider", u"prvEqualizer", u"Band14", u"Action", u""},
    {u"ORVOSlider15", u"Slider", u"prvEqualizer", u"Band15", u"Action", u""},
    {u"ORVOSlider16", u"Slider", u"prvEqualizer", u"Band16", u"Action", u""},
    {u"ORVOSlider17", u"Slider", u"prvEqualizer", u"Band17", u"Action", u""},
    {u"ORVOSlider18", u"Slider", u"prvEqualizer", u"Band18", u"Action", u""},
    {u"PreAmp", u"Slider", u"prvEqualizer", u"Preamp", u"Action", u""},
    {u"ORVOEQDisplay", u"EqualizerDisplay", u"prvEqualizer", u"Curve", u"Action", u""},
    {u"QFIClose", u"Button", u"prvQFI", u"ActionClose", u"Action", u""},
    {u"QFICopyFile", u"Button", u"prvQFI", u"ActionCopyFile", u"Action", u""},
    {u"QFICopyFileInfo", u"Button", u"prvQFI", u"ActionCopyInfo", u"Action", u""},
    {u"QFIEditTags", u"Button", u"prvQFI", u"ActionEditInfo", u"Action", u""},
    {u"QFICover", u"CoverArtDisplay", u"prvQFI", u"CoverArt", u"DisplayValue", u""},
    {u"QFIRating", u"Rating", u"prvQFI", u"Mark", u"DisplayValue", u""},
    {u"QFIAlbum", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFIArtist", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFIDuration", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFIFileInfo", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFIGenre", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFITitle", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFIYear", u"TextDisplay", u"prvQFI", u"FileInfo", u"DisplayValue", u""},
    {u"QFIFileName", u"TextDisplay", u"prvQFI", u"FileName", u"DisplayValue", u""},
    {u"ClassSpectrum", u"SpectrumDisplay", u"prvVisual", u"", u"", u"pmDisplay"},
    {u"Spectrum", u"SpectrumDisplay", u"prvVisual", u"", u"", u"pmDisplay"},
    {u"MultiDisplay", u"VisualDisplay", u"prvVisual", u"DisplayValue", u"DisplayValue", u"pmDisplay"},
};

} // namespace

// A linear scan that fills all five fields at once on a hit, so nothing from an earlier use of
// info survives. Clones, custom objects and INI keys play no part here; LookupControlInfo adds
// those.
bool FindControlInfo(std::u16string_view objectName, TPYXControlInfo& info)
{
    for (const TPYXControlInfoRow& row : ControlInfoRows)
        if (SameText(row.ObjectName, objectName)) {
            info = {row.ClassName, row.BindingSource, row.BindingSourcePin, row.BindingTargetPin, row.PopupMenu};
            return true;
        }
    // Cleared on a miss too, because FindObjectControlInfo can return false after this without
    // touching info again.
    info.Reset();
    return false;
}

namespace {

// The table, a clone's original (one level) or the custom object class.
bool FindObjectControlInfo(TNUXIniFile* config, const UnicodeString& name, TPYXControlInfo& info)
{
    // Built-in names win over the skin's own lists: a Clones or CustomObjects entry for a name
    // such as PlayBtn is not even read.
    if (FindControlInfo(name, info))
        return true;
    UnicodeString original;
    // A Clones entry settles the matter either way. If the original has no row the result is
    // false, and CustomObjects is not tried. With B a clone of A and C a clone of B, looking up C
    // searches the table for B, not for A.
    if (config->ReadStringEx(u"Clones", name, original))
        return FindControlInfo(original, info);
    UnicodeString custom = config->ReadString(u"CustomObjects", name, {});
    // The first search has already emptied info, so it needs no reset here.
    if (custom.empty())
        return false;
    // The table has no ClassNumLabel or ClassStatusLabel rows, so both are mapped to the name it
    // does have, and the part after the semicolon stays. ClassNumLabel;5 becomes
    // ClassDigitsLabel;5 and finds the BitRate row; ClassStatusLabel;2 becomes ClassDigitsLabel;2
    // and finds the State row.
    custom = WideReplace(custom, u"ClassNumLabel", u"ClassDigitsLabel", false, true);
    custom = WideReplace(custom, u"ClassStatusLabel", u"ClassDigitsLabel", false, true);
    return FindControlInfo(custom, info);
}

} // namespace

// The keys are read under the object's own name, not that of its original or custom class, so two
// clones of one slider can differ in orientation. Refining touches the class and the binding;
// PopupMenu stays as the table gave it.
bool LookupControlInfo(TNUXIniFile* config, const UnicodeString& name, TPYXControlInfo& info)
{
    // An unknown object gets no refining, and info is empty at this return.
    if (!FindObjectControlInfo(config, name, info))
        return false;
    // An object whose direct parent is QFI takes its file data from prvQFI instead. The pin stays,
    // so ClassRating ends with prvQFI and Mark, the same pair as the QFIRating row. Parents
    // further up are not followed, and other sources are left alone.
    if (SameText(config->ReadString(u"Parents", name, {}), u"QFI") && info.BindingSource == u"prvPlayingFileInfo")
        info.BindingSource = u"prvQFI";

    // One branch at most runs, chosen by the class as the table gave it. Afterwards no result
    // carries the plain class Slider, so callers have to test for the refined names.
    if (SameText(info.ClassName, u"Slider")) {
        // Anything but 1 and 2 falls to the default: 0, a missing key or a value such as 7 gives
        // SliderVertical. The binding is not touched, so ORVOSlider3 keeps Band3 whichever class
        // it gets.
        switch (config->ReadInteger(name, u"Orientation", 0)) {
        case 1:
            info.ClassName = u"SliderHorizontal";
            break;
        case 2:
            info.ClassName = u"SliderMasked";
            break;
        default:
            info.ClassName = u"SliderVertical";
        }
    } else if (SameText(info.ClassName, u"Gauge")) {
        // The binding is set here in full because the ClassLevelGauge row has none. A source and
        // pins that came from the table are replaced.
        info.BindingSource = u"prvVisual";
        // Source works as a flag: 1 and 5 both give LevelR, while 0 or a missing key gives LevelL.
        info.BindingSourcePin = config->ReadInteger(name, u"Source", 0) != 0 ? u"LevelR" : u"LevelL";
        info.BindingTargetPin = u"DisplayValue";
    } else if (SameText(info.ClassName, u"TimeDisplay")) {
        // A display of prvSleepTime keeps its Time pin whatever Reverse says.
        if (config->ReadBool(name, u"Reverse", false) && info.BindingSource != u"prvSleepTime")
            info.BindingSourcePin = u"TrackPositionRemaining";
        // The test is on the pin, so Static has no effect once Reverse has changed it.
        // ClassDigitsLabel;4 with Static alone ends on TrackDuration, and with both keys set on
        // TrackPositionRemaining. A display on the Time pin is left as it is.
        if (config->ReadBool(name, u"Static", false) && info.BindingSourcePin == u"TrackPosition")
            info.BindingSourcePin = u"TrackDuration";
    }
    return true;
}
