/*
 * Gives the skin editor its start and stop sequence around the main window. A small profile unit
 * sets up the core configuration from the application path and finalizes it at the end; one
 * function then hands that unit and the rest of the editor's units to StartUnits in a fixed order.
 * The order is the contract: a unit may rely on those listed before it, and stopping runs the
 * other way, so late entries are gone before the ones they use. The profile unit is a parameter,
 * which lets a test bring its own profile and still start the same editor.
 */
#include "version3/SkinEditor/ORVOSE.Program.h"

#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Bridge/Bridge.Options.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.TabControl.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Core/ORVO.UI.Background.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.M3U.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.PLS.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.WMP.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XSPF.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"
#include "version3/Services/Tags/QEM.FileFormats.AIFF.h"
#include "version3/Services/Tags/QEM.FileFormats.APE.h"
#include "version3/Services/Tags/QEM.FileFormats.FLAC.h"
#include "version3/Services/Tags/QEM.FileFormats.M4A.h"
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"
#include "version3/Services/Tags/QEM.FileFormats.MPC.h"
#include "version3/Services/Tags/QEM.FileFormats.Media.h"
#include "version3/Services/Tags/QEM.FileFormats.OPUS.h"
#include "version3/Services/Tags/QEM.FileFormats.OggVorbis.h"
#include "version3/Services/Tags/QEM.FileFormats.TAK.h"
#include "version3/Services/Tags/QEM.FileFormats.WAV.h"
#include "version3/Services/Tags/QEM.FileFormats.WMA.h"
#include "version3/Services/Tags/QEM.FileFormats.WV.h"
#include "version3/Services/Tags/QEM.Tags.APEv2.h"
#include "version3/Services/Tags/QEM.Tags.ID3v1.h"
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"
#include "version3/Services/Tags/QEM.Tags.VorbisComments.h"
#include "version3/SkinEditor/ORVO.Plugins.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"
#include "version3/SkinEditor/ORVOSE.DockHelpers.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEditor/ORVOSE.FontEditor.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"
#include "version3/SkinEditor/PYX.Providers.Actions.h"
#include "version3/SkinEditor/PYX.Providers.Equalizer.h"
#include "version3/SkinEditor/PYX.Providers.FileInfo.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"
#include "version3/SkinEngine/PYX.Skins.v260.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

namespace {

// The folder kinds made at start: "Langs", "Help", the profile root.
constexpr Integer MainFolders[] = {2, 9, 0};

// Runs as the first entry of the list below, so the folders and the settings file exist before a
// later unit's start routine can ask for them. Its counterpart is StopORVOSEMain; the two belong
// together in one TUnit, because finalizing the core assumes that this initialization has run.
void StartORVOSEMain()
{
    // The profile root is worked out from the path of the running program, not from the current
    // directory, so starting the editor from another folder leads to the same profile.
    // CoreProfileRootFor makes the choice between the program's folder and the user's
    // configuration folder; this call just uses its answer.
    CoreConfigInitialize(CoreProfileRootFor(WideGetApplicationPath()), MainFolders, 2);
}

// Frees the settings file, which writes it.
void StopORVOSEMain() { CoreFinalize(); }

} // namespace

// Name, start routine, stop routine, in the order TUnit takes them. A const at namespace scope
// would normally be private to its source file; the extern declaration in the header is what lets
// the program and the tests refer to this object, so the header has to stay included above.
const TUnit ORVOSEMainUnit = {"ORVOSE.MainForm", StartORVOSEMain, StopORVOSEMain};

// The caller chooses the profile and nothing else: the list is fixed here, so the program and a
// test differ in their first unit alone. The windowing back end and the shared modules must
// already be running, as none of their units is listed. Add a new editor unit here, not in a
// caller, or the two would drift apart.
void StartORVO3SEProgramUnits(const TUnit& AProfileUnit)
{
    // Read the list as start order from top to bottom. The profile leads, so it is the last to
    // stop and its settings file is written after the other units have had their chance to change
    // it. Shared bases precede what builds on them: ORVOPlaylistsFormatsUnit comes before the
    // units of the single playlist formats, and QEMCoreUnit before the tag and file formats. When
    // adding a unit, place it after those it uses and before those that use it; the last entry has
    // to stay last for the reason given beside it.
    StartUnits({&AProfileUnit, &NUXSysUtilsUnit, &NUXStringsUtilsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit,
                &NUXThreadingTasksUnit, &NUXGdiPlusUnit, &NUXGraphicsUnit, &NUXMUIUnit, &PYXProvidersEqualizerUnit, &NUXGraphicsText32Unit,
                &NUXStylesUnit, &NUXAnimationUnit, &NUXControlsUnit, &NUXFormsUnit, &NUXButtonsUnit,
                &NUXDropTargetUnit, &NUXTabControlUnit, &NUXDialogsUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit,
                &ORVOCoreAdaptersUnit, &ORVOCoreAdaptersImagesUnit, &PYXTypesUnit, &PYXSkinsUnit, &PYXSkinsV350Unit,
                &PYXBindingUnit, &PYXSkinsV300Unit, &PYXSkinsV260Unit, &PYXSkinsV211Unit,
                // The tag library, so that the demo tracks show their tags.
                &QEMCoreUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit, &QEMTagsVorbisCommentsUnit,
                &QEMFileFormatsMP3Unit, &QEMFileFormatsWAVUnit, &QEMFileFormatsAIFFUnit, &QEMFileFormatsFLACUnit,
                &QEMFileFormatsOggVorbisUnit, &QEMFileFormatsOPUSUnit, &QEMFileFormatsAPEUnit, &QEMFileFormatsMPCUnit,
                &QEMFileFormatsWVUnit, &QEMFileFormatsTAKUnit, &QEMFileFormatsM4AUnit, &QEMFileFormatsWMAUnit,
                &QEMFileFormatsTTAUnit, &QEMFileFormatsOFRUnit, &ORVOTagLibraryServiceUnit,
                &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit, &PYXLayoutUnit, &PYXControlsUnit,
                &PYXDisplaysUnit, &PYXRunningLineUnit, &PYXSignalVisualizatorsUnit, &PYXFormsPlacementUnit,
                &PYXSceneControllerUnit, &ORVOFileInfoFormatterUnit, &ORVOPlaylistsSettingsUnit,
                &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsFormatsPLSUnit,
                &ORVOPlaylistsFormatsM3UUnit, &ORVOPlaylistsFormatsWMPUnit, &ORVOPlaylistsFormatsXSPFUnit,
                &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit, &PYXControlsPlaylistExtUnit,
                &PYXControlsPlaylistTabsUnit, &PYXProvidersActionsUnit, &PYXProvidersFileInfoUnit,
                &ORVOUIBackgroundUnit, &PYXManagerUnit, &ORVOSEObjectInspectorUnit, &ORVOSEPropertyEditorsUnit,
                &ORVOSEBindingsEditorUnit, &ORVOSEFontEditorUnit, &ORVOSERectPropertyEditorsUnit, &ORVOSETextureEditorUnit,
                &ORVOSEPlaceEditorsUnit, &ORVOSEPopupMenuPropertyEditorUnit, &ORVOSECustomOperatorProvidersUnit,
                &ORVOSEDockHelpersUnit, &ORVOOptionsDialogFramesUnit, &ORVOOptionsDialogUnit, &ORVOPluginsUnit,
                // Frees the preview's scenes before the units their objects use stop.
                &ORVOSEProvidersUnit});
}

} // namespace v3
