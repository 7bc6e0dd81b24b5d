/*
 * Gives a preview test one call that brings up the units behind the emulated player. It hands
 * StartUnits one ordered list, which runs from forms, utilities and threading through graphics and
 * UI to the skin engine, playlists and file manager. The list alone carries the start order; the
 * includes are grouped by folder and say nothing about it. Nothing here stops the units or sets up
 * the emulators, so both stay with the caller.
 */
#pragma once
// What the preview's emulated player needs running, in the program's order:
// the playlists, the file manager, the skin engine's scenes, providers and
// controls, and the preview's own unit last.
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "Core/ORVO.Core.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "SkinEngine/Providers/PYX.Providers.Notificator.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/vcl/Forms.h"

// Inline because the body sits in a header that several test files may include. No display backend
// is in the list: a test that draws on a real screen has to start one itself, as the X11 test does
// by putting X11Unit ahead of FormsUnit in its own list.
inline void StartPreviewUnits()
{
    // A new unit belongs after the units it uses, not at the end by habit. Some entries, such as
    // PYXLayoutUnit and PYXControlsUnit, have no header of their own name above and are declared
    // through the other includes.
    StartUnits({&FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit, &NUXDataBroadcasterUnit,
                &NUXGraphicsGdiplusUnit, &NUXUtilsClipboardUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit,
                &NUXUIPopupMenuUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit,
                &ORVOCoreUnit, &PYXBindingUnit, &PYXProvidersUnit, &PYXProvidersNotificatorUnit, &PYXGraphicsUnit,
                &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXControlsButtonsUnit, &PYXSceneUnit,
                &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &PYXProvidersActionsUnit,
                &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit,
                &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsControllerUnit,
                &PYXProvidersPlayingFileInfoUnit, &PYXProvidersVisualUnit, &PYXControlsPlaylistUnit,
                &YOXGroupingTreeViewUnit, &PYXControlsMusicLibraryUnit, &ORVOSEProvidersUnit});
}
