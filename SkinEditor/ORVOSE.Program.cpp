/*
 * Starts the units the editor runs on and hands the skin engine's manager to the editor as the
 * runtime of the skin being edited. StartORVOSEProgramUnits passes the whole unit list to
 * StartUnits in one call, then fills the file manager's audio formats from the tag library.
 * TORVOSEProgramRuntime comes after that, since its constructor takes SkinEngineManager() at once.
 * It sets four process-wide hooks: the error dialog, the playlist name dialog, the skin runtime
 * and the skin localizations. Its destructor empties all four, so only one such object should live
 * at a time.
 */
#include "SkinEditor/ORVOSE.Program.h"

#include "Core/KUB.SubTitles.h"
#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "Core/ORVO.Core.h"
#include "Core/ORVO.Plugins.Manager.h"
#include "Core/ORVO.Plugins.Visual.h"
#include "Media/ORVO.FileInfo.Formatter.Legend.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.Services.h"
#include "Media/ORVO.FileManager.h"
#include "Media/ORVO.Lyrics.Service.h"
#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.AIFF.h"
#include "Media/QEM.FileFormats.Common.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.M4A.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.FileFormats.MusePack.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "Media/QEM.FileFormats.TAK.h"
#include "Media/QEM.FileFormats.WAV.h"
#include "Media/QEM.FileFormats.WMA.h"
#include "Media/QEM.FileFormats.WavPack.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "Media/QEM.Tags.VorbisComments.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.Text32.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/NUX.Utils.FileSystem.Watcher.h"
#include "Playlists/ORVO.Playlists.Adapters.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL4.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.PLS.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.WMP.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.XSPF.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Module.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEditor/Options/ORVOOptionsDialog.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Edit.h"
#include "SkinEngine/Providers/GUV.ChannelsMixing.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"
#include "SkinEngine/Document/PYX.Skins.v300.h"
#include "SkinEngine/Document/PYX.Skins.v350.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"
#include "SkinEngine/Providers/PYX.Providers.Notificator.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"
#include "SkinEngine/Providers/PYX.Providers.PlaylistManager.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"
#include "SkinEngine/Runtime/PYX.Layout.SplitView.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"


// Call this once, before a TORVOSEProgramRuntime or any form is made. The work has two steps whose
// order matters: the units start first, and only then are FileManagerInstance() and TagsManager()
// used, because both belong to libraries whose units are in the list. The extensions are read a
// single time at the end, so a tag format added to the list is picked up without another change,
// as long as its unit starts within this call.
void StartORVOSEProgramUnits()
{
    // The list runs from the general to the specific: menus, forms and the NUX base, then the core
    // and its services, tags and files, the skin engine's layout, controls and providers,
    // playlists, scripts and skin formats, and last the editor's own units. Place a new unit after
    // those it relies on, and before ORVOSEMainUnit. Including a unit's header above does not
    // start it; it has to be named here too. Playlist units sit in the middle of the skin engine's
    // because the playlist providers and controls that follow them build on playlists.
    StartUnits({&MenusUnit, &FormsUnit, &NUXUtilsStringsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                &NUXDataBroadcasterUnit, &NUXUtilsShellUnit, &NUXGraphicsUnit, &NUXGraphicsGdiplusUnit,
                &NUXUtilsDPIAwareUnit, &NUXGraphicsFiltersUnit, &NUXGraphicsText32Unit, &NUXMUIUnit,
                &NUXUtilsClipboardUnit, &NUXUIDragDropSourceUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit,
                &NUXUIImageListUnit, &NUXUIPopupMenuUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit,
                &NUXUIFormsUnit, &NUXUIHintWindowUnit, &NUXUIButtonsUnit, &NUXUIImagesUnit, &NUXUITabControlUnit,
                &NUXUIDialogsUnit, &ORVOCoreConfigUnit, &ORVOCoreUnit, &ORVOPluginsManagerUnit, &ORVOPluginsVisualUnit,
                &ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersImagesUnit,
                &ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesGUIControlsUnit,
                // The tag library and the file manager, so that dropped files show their tags.
                &QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                &QEMTagsVorbisCommentsUnit, &QEMFileFormatsMP3Unit, &QEMFileFormatsFLACUnit,
                &QEMFileFormatsOggVorbisUnit, &QEMFileFormatsOPUSUnit, &QEMFileFormatsWAVUnit,
                &QEMFileFormatsAIFFUnit, &QEMFileFormatsM4AUnit, &QEMFileFormatsWMAUnit, &QEMFileFormatsAPEUnit,
                &QEMFileFormatsMusePackUnit, &QEMFileFormatsWavPackUnit, &QEMFileFormatsOptimFROGUnit,
                &QEMFileFormatsTTAUnit, &QEMFileFormatsTAKUnit, &ORVOFileManagerServicesAdaptersUnit,
                &ORVOFileManagerUnit, &ORVOFileManagerServicesUnit, &ORVOFileInfoFormatterUnit, &KUBSubTitlesUnit,
                &ORVOLyricsServiceUnit, &PYXGraphicsUnit,
                &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                &PYXLayoutScrollViewUnit, &PYXLayoutSplitViewUnit, &PYXControlsButtonsUnit, &PYXControlsDisplaysUnit,
                &PYXControlsDisplaysSignalVisualsUnit, &GUVChannelsMixingUnit, &PYXControlsEditUnit,
                &PYXControlsRunningLineUnit, &PYXControlsScrollBarUnit, &PYXControlsSlidersUnit,
                &PYXControlsPanelUnit, &PYXControlsGaugeUnit, &PYXControlsAnimatorUnit, &PYXControlsTextUnit,
                &PYXControlsTabControlUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerThemeUnit,
                &PYXManagerUnit, &PYXProvidersUnit, &PYXProvidersNotificatorUnit, &PYXProvidersActionsUnit,
                &PYXProvidersPlayingFileInfoUnit,
                &KUBFileChangeNotifierUnit, &NUXUtilsFileSystemWatcherUnit, &ORVOPlaylistsSettingsUnit,
                &ORVOPlaylistsStorageHelpersUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsCodecsM3UUnit,
                &ORVOPlaylistsFormatsCodecsPLSUnit, &ORVOPlaylistsFormatsCodecsXSPFUnit,
                &ORVOPlaylistsFormatsCodecsWMPUnit, &ORVOPlaylistsFormatsCodecsORVOPLUnit,
                &ORVOPlaylistsFormatsCodecsORVOPL4Unit, &ORVOPlaylistsPreimagesUnit,
                &ORVOPlaylistsPreimagesFoldersUnit, &ORVOPlaylistsPreimagesPlaylistFileUnit,
                &ORVOPlaylistsAdaptersUnit, &ORVOPlaylistsControllerUnit, &PYXProvidersPlaylistManagerUnit, &PYXProvidersVisualUnit,
                &PYXControlsPlaylistUnit, &YOXGroupingTreeViewUnit, &PYXControlsMusicLibraryUnit,
                &PYXProvidersCustomOperatorsUnit, &PYXProvidersCustomContextMenuUnit,
                &PYXScriptsUnit, &PYXProvidersCustomScriptableUnit, &PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit,
                &PYXSkinsV350Unit, &PYXSkinsV300Unit, &PYXSkinsV260Unit, &PYXSkinsV211Unit, &ORVOSEProvidersUnit,
                &ORVOSEDialogsTextFieldEditorUnit, &ORVOOptionsDialogUnit, &ORVOSEMainUnit});
    // The editor plays nothing: the audio files it takes are those whose tags it reads.
    FileManagerInstance()->KnownFormats()->Add(u"Audio", TagsManager()->SupportExts(), ffcAudio);
}

// FRuntime is built from the engine's manager in the initializer list, before the body runs, so
// the two registrations below pass the address of a finished object. Those are plain pointers into
// this object, which is why the class cannot be copied and why it has to outlive whatever still
// uses the registered runtime. The hooks are overwritten without keeping their earlier values.
TORVOSEProgramRuntime::TORVOSEProgramRuntime() : FRuntime(SkinEngineManager())
{
    // The lambda captures nothing and only forwards the text, so it holds no pointer to this
    // object. Errors raised by the manager before this assignment do not reach ShowErrorDialog.
    SkinEngineManager()->OnErrorDialog = [](const UnicodeString& AText) { ShowErrorDialog(AText); };
    // A skin's tab control names its new playlists here.
    SetNewPlaylistNameDialog([](HWND, UnicodeString& AName) {
        // Whatever name the caller passed in is dropped: the input box opens with SPlaylistNewName
        // each time. AName is changed even when the user cancels, so a caller must go by the
        // returned flag and not by the text.
        AName = SPlaylistNewName;
        // SPlaylistNewName serves twice here, as the dialog's title and, through AName, as the
        // text to edit. AName is also where the dialog puts what was typed, and the result is
        // passed on unchanged.
        return TNUXInputQueryDialog::Execute(SPlaylistNewName, u"Name:", AName);
    });
    // Both registrations get the same object, so the editor and the localizations dialog work on
    // one skin; pointing them at different managers would let their views of the skin drift apart.
    SetORVOSESkinRuntime(&FRuntime);
    SetORVOSESkinLocalizations(&FRuntime);
}

// The body runs before FRuntime is destroyed, so the registered pointers are cleared while the
// object behind them still exists. Moving this work to a later point would leave a moment in which
// they refer to a dead manager. Each hook is set to empty, not to what it was before the
// constructor ran.
TORVOSEProgramRuntime::~TORVOSEProgramRuntime()
{
    // The localizations are unhooked before the runtime, the reverse of the order in which the
    // constructor set them.
    SetORVOSESkinLocalizations(nullptr);
    SetORVOSESkinRuntime(nullptr);
    // The engine's manager is not owned here and lives on after this object, so its handler has to
    // be taken off explicitly.
    SkinEngineManager()->OnErrorDialog = nullptr;
    // An empty function replaces the playlist name dialog, so no input box of the editor is opened
    // by a tab control once the runtime is gone.
    SetNewPlaylistNameDialog({});
}
