// The main window's command table and menus, and its answers to the
// desktop, the structure tree, the inspector and the magnifier.
#include "version3/SkinEditor/ORVOSE.MainForm.h"

#include <utility>

#include "Common/Common.FormActions.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"
#include "version3/Bridge/Bridge.ColorPicker.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Controls/NUX.TabControl.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.About.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"
#include "version3/SkinEditor/ORVOSE.CustomProvidersEditor.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEditor/ORVOSE.FormsEditor.h"
#include "version3/SkinEditor/ORVOSE.Magnifier.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEditor/ORVOSE.Rulers.h"
#include "version3/SkinEditor/ORVOSE.Validator.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

namespace {

// Menu tags of the layout items: kind, and whether it goes inside.
struct TLayoutItemCommand {
    // Kind and Inside are handed on together to TORVOSELayoutHelper, both to ask whether an item
    // can be added and to add it.
    TORVOSELayoutItemKind Kind;
    bool Inside;
};
// The index is the menu item's tag: tag 3, for example, adds a container inside the selection. The
// order must match the tags given in CreateMenus and the item array in UpdateMenuState.
constexpr TLayoutItemCommand LayoutItemCommands[] = {
    {likTexture, false}, {likContainer, false}, {likTexture, true}, {likContainer, true}, {likTabbedGroup, true}};

// InspectorAllowsProperty uses this to hide the Skin row of these classes. A null object matches
// none of them.
bool IsPlaylistControl(TObject* AObject)
{
    return dynamic_cast<TORVOPlaylistView*>(AObject) || dynamic_cast<TPYXPlaylistBox*>(AObject) ||
           dynamic_cast<TPYXPlaylistTabs*>(AObject);
}

// Compares exactly, with case, unlike SameText.
bool NameIn(std::u16string_view AName, std::initializer_list<std::u16string_view> ANames)
{
    for (std::u16string_view name : ANames)
        if (AName == name)
            return true;
    return false;
}

// The class library's colour as the colour dialog's ARGB, and back.
Cardinal ToArgb(TColor AColor)
{
    // ColorToRGB first turns a system colour into a real one. Red and blue then change places and
    // the alpha is set to full: 0x332211 becomes 0xFF112233.
    const Cardinal c = Cardinal(ColorToRGB(AColor));
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
// Drops the alpha, so 0xFF112233 becomes 0x332211 again. A system colour does not come back as
// such, but as the plain colour it stood for.
TColor FromArgb(Cardinal AColor) { return TColor((AColor & 0xFF) << 16 | (AColor & 0xFF00) | (AColor >> 16 & 0xFF)); }

} // namespace

// --- Actions and menus -------------------------------------------------------------------

TAction* TORVOSEMainForm::NewAction(const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                                    void (TORVOSEMainForm::*AExecute)(TObject*))
{
    // A null method pointer gives an empty event, not one that would call through null.
    return NewListedAction(this, alActions, AName, ACaption, AShortCut,
                           AExecute ? TNotifyEvent(this, AExecute) : TNotifyEvent());
}

void TORVOSEMainForm::CreateActions()
{
    // The list must exist before the first NewAction call, which passes it on.
    alActions = New<TActionList>(this);
    alActions->SetName(u"alActions");
    alActions->SetImages(ilToolBar);
    const TShiftState none{}, ctrl{ssCtrl}, ctrlShift{ssCtrl, ssShift}, ctrlAlt{ssCtrl, ssAlt};
    // The function keys have consecutive codes, so f(9) is VK_F1 + 8, which is F9.
    const auto f = [](Integer AN) { return Word(VK_F1 + AN - 1); };
    using M = TORVOSEMainForm;
    acNew = NewAction(u"acNew", u"New", ShortCut(u'N', ctrl), &M::acNewExecute);
    acOpen = NewAction(u"acOpen", u"Open", ShortCut(u'O', ctrl), &M::acOpenExecute);
    acSave = NewAction(u"acSave", u"Save", ShortCut(u'S', ctrl), &M::acSaveExecute);
    acSaveAs = NewAction(u"acSaveAs", u"Save As", ShortCut(u'S', ctrlShift), &M::acSaveAsExecute);
    acImport = NewAction(u"acImport", u"Import...", 0, &M::acImportExecute);
    acExport = NewAction(u"acExport", u"Export...", 0, &M::acExportExecute);
    acExit = NewAction(u"acExit", u"Exit", 0, &M::acExitExecute);
    acBuild = NewAction(u"acBuild", u"Build", ShortCut(f(9), none), &M::acBuildExecute);
    acBuildAndRun = NewAction(u"acBuildAndRun", u"Build and Run...", ShortCut(f(9), ctrl), &M::acBuildAndRunExecute);
    acBuildAs = NewAction(u"acBuildAs", u"Build As", ShortCut(f(9), ctrlShift), &M::acBuildAsExecute);
    acEmbededFonts = NewAction(u"acEmbededFonts", u"Embeded Fonts", 0, &M::acEmbededFontsExecute);
    acDescription = NewAction(u"acDescription", u"Description", ShortCut(f(4), none), &M::acDescriptionExecute);
    acCustomProviders =
        NewAction(u"acCustomProviders", u"Custom Providers...", ShortCut(f(3), none), &M::acCustomProvidersExecute);
    acForms = NewAction(u"acForms", u"Forms...", 0, &M::acFormsExecute);
    acOptions = NewAction(u"acOptions", u"Options", ShortCut(u'P', ctrl), &M::acOptionsExecute);
    acRulers = NewAction(u"acRulers", u"Rulers", 0, &M::acRulersExecute);
    acGuidelinesToggle =
        NewAction(u"acGuidelinesToggle", u"Show Guidlines", ShortCut(u'L', ctrl), &M::acGuidelinesToggleExecute);
    acGuidelinesAdd = NewAction(u"acGuidelinesAdd", u"Add Guidline...", ShortCut(u'G', ctrl), &M::acGuidelinesAddExecute);
    acGuidelinesRemoveAll = NewAction(u"acGuidelinesRemoveAll", u"Remove All Guidelines", ShortCut(u'L', ctrlAlt),
                                      &M::acGuidelinesRemoveAllExecute);
    // The three panel actions share one handler, which tells them apart by its Sender through
    // PanelOf. Another panel needs an action here and a case there.
    acShowStructure = NewAction(u"acShowStructure", u"Structure", 0, &M::acShowPanelExecute);
    acShowZoom = NewAction(u"acShowZoom", u"Magnifier", 0, &M::acShowPanelExecute);
    acShowInspector = NewAction(u"acShowInspector", u"Object Inspector", 0, &M::acShowPanelExecute);
    acResetLayout = NewAction(u"acResetLayout", u"Reset Layout", 0, &M::acResetLayoutExecute);
    acHelp = NewAction(u"acHelp", u"Help", ShortCut(f(1), none), &M::acHelpExecute);
    acAbout = NewAction(u"acAbout", u"About", 0, &M::acAboutExecute);
    // Ctrl+C, Ctrl+V and Del belong to the structure pop-up's items, so
    // that they reach the desktop and the tree and leave the edit fields
    // their own keys.
    acCopy = NewAction(u"acCopy", u"Copy", 0, &M::acCopyExecute);
    acPaste = NewAction(u"acPaste", u"Paste", 0, &M::acPasteExecute);
    // The clipboard can change while another program is in use, so the state of Paste is asked for
    // again through the action's update event as well as in UpdateMenuState.
    acPaste->SetOnUpdate(TNotifyEvent(this, &M::acPasteUpdate));
    acClone = NewAction(u"acClone", u"Clone", ShortCut(u'V', ctrlShift), &M::acCloneExecute);
    acMakeVisible = NewAction(u"acMakeVisible", u"Make Visible", 0, &M::acMakeVisibleExecute);
    acChangeParent = NewAction(u"acChangeParent", u"Change parent...", 0, &M::acChangeParentExecute);
    acEditBindings = NewAction(u"acEditBindings", u"Edit Bindings...", ShortCut(f(5), none), &M::acEditBindingsExecute);
    acEditPlaceInfo =
        NewAction(u"acEditPlaceInfo", u"Edit Place Info...", ShortCut(f(6), none), &M::acEditPlaceInfoExecute);
    acRename = NewAction(u"acRename", u"Rename", ShortCut(f(2), none), &M::acRenameExecute);
    acDelete = NewAction(u"acDelete", u"Delete", 0, &M::acDeleteExecute);
}

// Makes a pop-up owned by the window and hangs it on the menu bar under ACaption, so CreateMenus
// must have created FMenuBar before.
TNUXPopup* TORVOSEMainForm::NewMenu(const char16_t* AName, const char16_t* ACaption)
{
    auto* menu = New<TNUXPopup>(this);
    menu->SetName(AName);
    FMenuBar->AddMenu(ACaption, menu);
    return menu;
}

TMenuItem* TORVOSEMainForm::AddItem(TMenuItem* AParent, TAction* AAction)
{
    auto* item = New<TMenuItem>(this);
    // Caption, shortcut, state and click all come from the action, so later changes to the action
    // show in the item too.
    item->SetAction(AAction);
    AParent->Add(item);
    return item;
}

TMenuItem* TORVOSEMainForm::AddItem(TMenuItem* AParent, const char16_t* AName, const char16_t* ACaption, Integer ATag,
                                    void (TORVOSEMainForm::*AClick)(TObject*))
{
    auto* item = New<TMenuItem>(this);
    item->SetName(AName);
    item->SetCaption(ACaption);
    item->SetTag(ATag);
    // An item without a method serves as the parent of a submenu.
    if (AClick)
        item->SetOnClick(TNotifyEvent(this, AClick));
    AParent->Add(item);
    return item;
}

void TORVOSEMainForm::CreateMenus()
{
    // CreateActions must have run before this: the items below link to the action pointers as they
    // are now.
    FMenuBar = New<TDockMenuBar>(this);
    FMenuBar->SetName(u"bmMainMenu");
    FMenuBar->SetParent(this);

    pmFile = NewMenu(u"pmFile", u"&File");
    TMenuItem* items = pmFile->Items();
    AddItem(items, acNew);
    AddItem(items, acOpen);
    AddMenuSeparator(items);
    AddItem(items, acSave);
    AddItem(items, acSaveAs);
    AddMenuSeparator(items);
    AddItem(items, acImport);
    AddItem(items, acExport);
    AddMenuSeparator(items);
    // Starts empty; pmFilePopup fills it each time the File menu opens.
    miRecents = AddItem(items, u"bsiRecents", u"Recents", 0, nullptr);
    AddMenuSeparator(items);
    AddItem(items, acExit);
    pmFile->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmFilePopup));

    pmProject = NewMenu(u"pmProject", u"&Project");
    for (TAction* action : {acBuild, acBuildAndRun, acBuildAs})
        AddItem(pmProject->Items(), action);
    AddMenuSeparator(pmProject->Items());
    for (TAction* action : {acEmbededFonts, acDescription, acCustomProviders, acForms})
        AddItem(pmProject->Items(), action);
    AddMenuSeparator(pmProject->Items());
    AddItem(pmProject->Items(), acOptions);

    pmDesktop = NewMenu(u"pmDesktop", u"&Desktop");
    AddItem(pmDesktop->Items(), acRulers);
    AddMenuSeparator(pmDesktop->Items());
    for (TAction* action : {acGuidelinesToggle, acGuidelinesAdd, acGuidelinesRemoveAll})
        AddItem(pmDesktop->Items(), action);
    pmDesktop->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::MenuPopup));

    pmWindows = NewMenu(u"pmWindows", u"&Windows");
    for (TAction* action : {acShowStructure, acShowZoom, acShowInspector})
        AddItem(pmWindows->Items(), action);
    AddMenuSeparator(pmWindows->Items());
    AddItem(pmWindows->Items(), acResetLayout);
    // The check marks of the panels are refreshed when this menu opens, because a panel may have
    // been shown or hidden by other means than its action.
    pmWindows->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmWindowsPopup));

    pmHelp = NewMenu(u"pmHelp", u"?");
    AddItem(pmHelp->Items(), acHelp);
    AddMenuSeparator(pmHelp->Items());
    AddItem(pmHelp->Items(), acAbout);
    // The help file may have come or gone since.
    pmHelp->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::MenuPopup));

    // This pop-up is created directly and not through NewMenu, so it does not appear on the menu
    // bar.
    pmMain = New<TNUXPopup>(this);
    pmMain->SetName(u"pmMain");
    items = pmMain->Items();
    using M = TORVOSEMainForm;
    // The tags 0 to 4 are indexes into LayoutItemCommands, which AddLayoutItemClick uses without a
    // range check.
    miAddTexture = AddItem(items, u"miAddTexture", u"Add Texture", 0, &M::AddLayoutItemClick);
    miAddContainer = AddItem(items, u"miAddContainer", u"Add Container", 1, &M::AddLayoutItemClick);
    miAddSubTexture = AddItem(items, u"miAddSubTexture", u"Add Sub Texture", 2, &M::AddLayoutItemClick);
    miAddSubContainer = AddItem(items, u"miAddSubContainer", u"Add Sub Container", 3, &M::AddLayoutItemClick);
    miAddSubTabbedGroup = AddItem(items, u"miAddSubTabbedGroup", u"Add Sub Tabbed Group", 4, &M::AddLayoutItemClick);
    // A submenu parent, filled by pmMainPopup. Its tag 0 is no index, as it has no click handler.
    miAddSubDockSite = AddItem(items, u"miAddSubDockSite", u"Add Sub Dock Site", 0, nullptr);
    AddMenuSeparator(items);
    // The shortcut is set after the item has been linked to its action, because linking brings
    // over the action's own, which is none.
    AddItem(items, acCopy)->SetShortCut(ShortCut(u'C', {ssCtrl}));
    AddItem(items, acPaste)->SetShortCut(ShortCut(u'V', {ssCtrl}));
    AddItem(items, acClone);
    AddMenuSeparator(items);
    for (TAction* action : {acMakeVisible, acChangeParent, acEditBindings, acEditPlaceInfo, acRename})
        AddItem(items, action);
    AddMenuSeparator(items);
    AddItem(items, acDelete)->SetShortCut(ShortCut(VK_DELETE, {}));
    pmMain->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmMainPopup));
}

// --- Commands ------------------------------------------------------------------------------

void TORVOSEMainForm::acNewExecute(TObject*)
{
    // A refusal in the save question leaves the current project open and skips the startup dialog.
    if (FProjectManager->SaveQuery())
        ShowStartupDialog();
}

void TORVOSEMainForm::acOpenExecute(TObject*) { FProjectManager->Open(); }
void TORVOSEMainForm::acSaveExecute(TObject*) { FProjectManager->Save(); }
void TORVOSEMainForm::acSaveAsExecute(TObject*) { FProjectManager->SaveAs(); }
void TORVOSEMainForm::acImportExecute(TObject*) { FProjectManager->ImportFromFolder(); }
void TORVOSEMainForm::acExportExecute(TObject*) { FProjectManager->ExportToFolder(); }
void TORVOSEMainForm::acExitExecute(TObject*) { Close(); }
void TORVOSEMainForm::acBuildExecute(TObject*) { FProjectManager->Build(); }
void TORVOSEMainForm::acBuildAndRunExecute(TObject*) { FProjectManager->BuildAndRun(); }
void TORVOSEMainForm::acBuildAsExecute(TObject*) { FProjectManager->BuildAs(); }
void TORVOSEMainForm::acAboutExecute(TObject*) { TORVOSEAbout::Execute(); }
void TORVOSEMainForm::acEmbededFontsExecute(TObject*) { TORVOOptionsForm::ShowPage(11); }
void TORVOSEMainForm::acDescriptionExecute(TObject*) { TORVOOptionsForm::ShowPage(10); }
void TORVOSEMainForm::acOptionsExecute(TObject*) { TORVOOptionsForm::ShowPage(-1); }
void TORVOSEMainForm::acCustomProvidersExecute(TObject*) { TORVOSECustomProvidersEditorDialog::Execute(this); }

void TORVOSEMainForm::acFormsExecute(TObject*)
{
    // The lambda runs while the modal dialog is open, after a form was created or edited. The tabs
    // are filled anew first; the tab handler is then called by hand with the active index, so that
    // the desktop takes up that tab's form and the structure tree is built again.
    TORVOSEFormsEditorDialog::Execute(this, [this] {
        FillDesktopTabs(DesktopTabs->Tabs());
        DesktopTabsTabChanged(DesktopTabs, DesktopTabs->ActiveIndex());
    });
}

void TORVOSEMainForm::pmFilePopup(TObject*)
{
    TORVOSEProjectRecents* recents = FProjectManager->Recents();
    // Has to come before the loop: the tags set below are indexes into the list as it is after the
    // missing files are gone.
    recents->RemoveMissing();
    miRecents->Clear();
    for (Integer i = 0; i < recents->Count(); ++i) {
        auto* item = New<TMenuItem>(this);
        // The name as it is: no hotkey from an "&" in it.
        item->SetCaption(StringReplace(recents->GetString(i), u"&", u"&&", {rfReplaceAll}));
        item->SetTag(i);
        // The items all share RecentClick, which finds the file through the tag.
        item->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::RecentClick));
        miRecents->Add(item);
    }
    miRecents->SetEnabled(recents->Count() > 0);
}

void TORVOSEMainForm::RecentClick(TObject* Sender)
{
    const Integer index = static_cast<TMenuItem*>(Sender)->Tag();
    TORVOSEProjectRecents* recents = FProjectManager->Recents();
    // The tag dates from the last time the menu opened, so the list may have become shorter since.
    if (index >= recents->Count())
        return;
    // Read first: a save during the question can shift the list.
    const UnicodeString fileName = recents->GetString(index);
    if (FProjectManager->SaveQuery())
        FProjectManager->Load(fileName);
}

void TORVOSEMainForm::MenuPopup(TObject*) { UpdateMenuState(); }

void TORVOSEMainForm::acRulersExecute(TObject*)
{
    // Treats both rulers as one switch: if either is visible both are hidden, and both are shown
    // only when neither is. This also brings them back in step when just one was visible.
    const bool visible = !(ruHorizontal->Visible() || ruVertical->Visible());
    ruHorizontal->SetVisible(visible);
    ruVertical->SetVisible(visible);
    acRulers->SetChecked(visible);
    SaveSettings();
}

void TORVOSEMainForm::acGuidelinesToggleExecute(TObject*)
{
    TORVOSEDesignDesktopGuidelines* guidelines = DesignDesktop->Guidelines();
    guidelines->SetCurrentFormVisible(!guidelines->CurrentFormVisible());
    // The check mark and the state of the other guideline actions depend on the visibility just
    // changed.
    UpdateMenuState();
}

void TORVOSEMainForm::acGuidelinesAddExecute(TObject*)
{
    Integer offset = 0, orientation = 0;
    // The visibility test comes first, so the dialog does not open at all while the current form's
    // guidelines are hidden. The shortcut can reach this handler without the menu having been
    // opened.
    if (DesignDesktop->Guidelines()->CurrentFormVisible() &&
        GuidelineDialogExecute(this, offset, false, orientation))
        DesignDesktop->Guidelines()->AddToCurrentForm(orientation == 0, offset);
    UpdateMenuState();
}

void TORVOSEMainForm::acGuidelinesRemoveAllExecute(TObject*)
{
    DesignDesktop->Guidelines()->ClearCurrentForm();
    UpdateMenuState();
}

void TORVOSEMainForm::GuidelineMoveClick(TObject*)
{
    TORVOSEDesignDesktopGuidelines* guidelines = DesignDesktop->Guidelines();
    const Integer index = guidelines->PopupGuideline(pmGuidelines);
    if (index < 0)
        return;
    // Read before the dialog opens, so that the dialog starts with the guideline's present offset
    // and direction.
    const TORVOSEGuideline guideline = guidelines->CurrentFormGuideline(index);
    Integer offset = guideline.Offset, orientation = guideline.Horizontal ? 0 : 1;
    // Just the offset is passed on afterwards; the orientation serves to fill the dialog.
    if (GuidelineDialogExecute(this, offset, true, orientation))
        guidelines->MoveCurrentFormGuideline(index, offset);
}

void TORVOSEMainForm::GuidelineRemoveClick(TObject*)
{
    TORVOSEDesignDesktopGuidelines* guidelines = DesignDesktop->Guidelines();
    guidelines->DeleteCurrentFormGuideline(guidelines->PopupGuideline(pmGuidelines));
}

// Maps a panel action to its dock panel and gives null for anything else. acShowPanelExecute tests
// for that null, while pmWindowsPopup passes only the three known actions and needs no test.
TDockPanel* TORVOSEMainForm::PanelOf(TObject* AAction) const
{
    if (AAction == acShowStructure)
        return dpStructure;
    if (AAction == acShowZoom)
        return dpZoom;
    if (AAction == acShowInspector)
        return dpInspector;
    return nullptr;
}

void TORVOSEMainForm::acShowPanelExecute(TObject* Sender)
{
    // Toggles by the panel's real visibility and not by the action's check mark, which is
    // refreshed only when the Windows menu opens.
    if (TDockPanel* panel = PanelOf(Sender))
        panel->SetVisible(!panel->Visible());
    SaveSettings();
}

void TORVOSEMainForm::pmWindowsPopup(TObject*)
{
    for (TAction* action : {acShowStructure, acShowZoom, acShowInspector})
        action->SetChecked(PanelOf(action)->Visible());
}

void TORVOSEMainForm::acResetLayoutExecute(TObject*)
{
    // Loading moves the stream's position on, so without the rewind a second reset would start
    // reading where the first one stopped.
    FDefaultLayout->SetPosition(0);
    FDockSite->LoadLayoutFromStream(FDefaultLayout.get());
    SaveSettings();
}

void TORVOSEMainForm::OpenHelpFile(const UnicodeString& AFileName) { ShellOpen(AFileName); }

void TORVOSEMainForm::acHelpExecute(TObject*)
{
    const UnicodeString help = GetHelpFileName();
    // Checked again on the spot, because the file can vanish between the last UpdateMenuState and
    // the key press.
    if (FileExists(help))
        OpenHelpFile(help);
}

void TORVOSEMainForm::acCopyExecute(TObject*) { TORVOSEClipboardHelper::Copy(Selection()); }

void TORVOSEMainForm::acPasteExecute(TObject*)
{
    UnicodeString reason;
    // There are three outcomes: success redraws the desktop, a failure with a reason shows it, and
    // a failure without a reason stays silent.
    if (TORVOSEClipboardHelper::Paste(Selection(), reason))
        DesignDesktop->RedrawAll();
    else if (!reason.empty())
        ShowErrorDialog(u"Cannot paste: " + reason, Caption(), this);
}

void TORVOSEMainForm::acPasteUpdate(TObject*)
{
    TComponent* object = Selection();
    // The test for an object comes first, so CanPaste is not asked when nothing is selected.
    acPaste->SetEnabled(object && TORVOSEClipboardHelper::CanPaste(object));
}

void TORVOSEMainForm::acCloneExecute(TObject*)
{
    if (TPYXControl* clone =
            TORVOSECloneHelper::Clone(Selection(), cbPalette, TORVOSECloneHelper::OffsetClonnedElements)) {
        // The tree is rebuilt before the clone is selected, so that DesktopSelectionChanged can
        // find a node for it. No clone means nothing changed, and both steps are skipped.
        RebuildStructure();
        DesignDesktop->Select(clone);
    }
}

void TORVOSEMainForm::acMakeVisibleExecute(TObject*)
{
    // SelectedControl can be null, for instance when the selection is not a control.
    if (TPYXControl* control = DesignDesktop->SelectedControl())
        control->MakeVisible();
}

void TORVOSEMainForm::acChangeParentExecute(TObject*)
{
    // The selection is tested first, so the dialog does not open without an object; a cancelled
    // dialog leaves the tree as it is.
    if (Selection() && ChangeParentDialogExecute(Handle(), Selection()))
        RebuildStructure();
}

// Opens the editor of the inspector row with this property name. tvObjectInspectorPopulated
// disables this action and the next two when the row is not there.
void TORVOSEMainForm::acEditBindingsExecute(TObject*) { tvObjectInspector->ExecuteEditor(u"Bindings"); }
void TORVOSEMainForm::acEditPlaceInfoExecute(TObject*) { tvObjectInspector->ExecuteEditor(u"PlaceInfo"); }
void TORVOSEMainForm::acRenameExecute(TObject*) { tvObjectInspector->ExecuteEditor(u"Name"); }

void TORVOSEMainForm::acDeleteExecute(TObject*)
{
    // Kept in a local variable because moving the tree's selection below also changes what
    // Selection returns.
    TComponent* object = Selection();
    if (!TORVOSEDeletionHelper::CanDelete(object))
        return;
    tvStructure->BeginUpdate();
    // The selection moves to the parent before the object is freed, so that the desktop and the
    // inspector let go of it in time. A top-level node has just the tree's root above it, which
    // stands for no object, so the selection is not moved there.
    if (TNUXTreeViewNode* node = tvStructure->Selected(); node && node->Parent() != tvStructure->Root())
        tvStructure->SetSelected(node->Parent());
    // The tree's node is still there at this point; StructureObjectRemoved clears its pointer and
    // posts the rebuild.
    Free(object);
    tvStructure->EndUpdate();
}

void TORVOSEMainForm::AddLayoutItemClick(TObject* Sender)
{
    const Integer tag = static_cast<TMenuItem*>(Sender)->Tag();
    // The tag must lie between 0 and 4; giving this handler to an item with another tag would read
    // past the table.
    const TLayoutItemCommand& command = LayoutItemCommands[tag];
    if (TPYXLayoutCustomItem* item = TORVOSELayoutHelper::AddItem(Selection(), command.Kind, command.Inside)) {
        // The tree must hold the new item's node before the item is selected, as in
        // acCloneExecute.
        RebuildStructure();
        DesignDesktop->Select(item);
    }
}

void TORVOSEMainForm::AddDockSiteClick(TObject* Sender)
{
    // Here the tag is read as an object's address and not as an index, unlike in
    // AddLayoutItemClick. The address must be that of a live TObject, because the dynamic cast
    // reads the object to check its type.
    auto* form = dynamic_cast<TPYXForm*>(reinterpret_cast<TObject*>(static_cast<TMenuItem*>(Sender)->Tag()));
    if (TPYXLayoutDockSite* site = TORVOSELayoutHelper::AddDockSite(Selection(), form)) {
        RebuildStructure();
        // The layout is worked out again before the selection moves to the new site.
        DesignDesktop->RecalculateLayout();
        DesignDesktop->Select(site);
    }
}

void TORVOSEMainForm::pmMainPopup(TObject*)
{
    UpdateMenuState();
    // Emptied on each opening, even when it stays hidden, because its items refer to forms that
    // may have been deleted since.
    miAddSubDockSite->Clear();
    // A dock site is offered where a container could be added inside the selection.
    bool visible = TORVOSELayoutHelper::CanAdd(Selection(), likContainer, true);
    if (visible) {
        TORVOSEFormsHelper::FillDockSiteMenu(miAddSubDockSite);
        // The click handler is attached here to all the items the helper has made.
        for (Integer i = 0; i < miAddSubDockSite->Count(); ++i)
            miAddSubDockSite->Items(i)->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::AddDockSiteClick));
        // Without a form to offer, the submenu is hidden instead of opening empty.
        visible = miAddSubDockSite->Count() > 0;
    }
    miAddSubDockSite->SetVisible(visible);
}

void TORVOSEMainForm::UpdateMenuState()
{
    TComponent* object = Selection();
    // The position in this array is the tag, so the order has to follow LayoutItemCommands. A
    // sixth command also needs the loop's limit raised.
    const TMenuItem* items[] = {miAddTexture, miAddContainer, miAddSubTexture, miAddSubContainer, miAddSubTabbedGroup};
    for (Integer tag = 0; tag < 5; ++tag) {
        const TLayoutItemCommand& command = LayoutItemCommands[tag];
        const_cast<TMenuItem*>(items[tag])->SetVisible(TORVOSELayoutHelper::CanAdd(object, command.Kind, command.Inside));
    }
    // A null selection fails both casts, so the actions that depend on them are switched off when
    // nothing is selected.
    const bool control = dynamic_cast<TPYXControl*>(object) != nullptr;
    acChangeParent->SetEnabled(control || dynamic_cast<TPYXLayoutCustomItem*>(object));
    acDelete->SetEnabled(TORVOSEDeletionHelper::CanDelete(object));
    acMakeVisible->SetVisible(control);
    acClone->SetVisible(TORVOSECloneHelper::CanClone(object, cbPalette));
    acCopy->SetEnabled(control);
    // Called by hand so that Paste is right as soon as the menu shows, without waiting for the
    // action's next update.
    acPasteUpdate(acPaste);
    TORVOSEDesignDesktopGuidelines* guidelines = DesignDesktop->Guidelines();
    const bool shown = guidelines->CurrentFormVisible();
    // Showing guidelines needs a current form, adding one needs them shown, and removing all needs
    // at least one besides.
    acGuidelinesToggle->SetEnabled(DesignDesktop->CurrentForm() != nullptr);
    acGuidelinesToggle->SetChecked(shown);
    acGuidelinesAdd->SetEnabled(shown);
    acGuidelinesRemoveAll->SetEnabled(shown && guidelines->CurrentFormCount() > 0);
    // Uses the same either-of-two test as acRulersExecute, so a check mark means that the next
    // click hides them.
    acRulers->SetChecked(ruHorizontal->Visible() || ruVertical->Visible());
    // Looks at the disk once and uses the answer twice. Without the file, Help is both hidden and
    // disabled, so that its key is off as well.
    const bool help = FileExists(GetHelpFileName());
    acHelp->SetVisible(help);
    acHelp->SetEnabled(help);
}

// --- Selection and structure -----------------------------------------------------------

TComponent* TORVOSEMainForm::Selection() const { return DesignDesktop->Selection(); }

Integer TORVOSEMainForm::GetStructureMode() const
{
    // The first tab, and also no active tab at all, falls to the default and shows everything.
    switch (tcTree->ActiveIndex()) {
    case 1: return StructureModeLayout;
    case 2: return StructureModeControls;
    default: return StructureModeAll;
    }
}

void TORVOSEMainForm::RebuildStructure()
{
    // The tree's selection goes and comes back while it is built; the
    // desktop keeps its own, so the inspector keeps its rows (an editor of
    // one of them may be what changed the structure).
    const bool selecting = std::exchange(FSelectingFromTree, true);
    // Emptied before the builder gets it, so that objects of the previous tree are not watched any
    // longer.
    FStructureWatch->Clear();
    TORVOSEStructureBuilder(tvStructure, GetStructureMode(), FStructureWatch).Build(DesignDesktop->CurrentForm());
    FSelectingFromTree = selecting;
    // Comes after the flag is restored, because DesktopSelectionChanged leaves the tree alone
    // while it is set.
    DesignDesktop->UpdateSelection();
}

void TORVOSEMainForm::StructureObjectRemoved(TComponent* AComponent)
{
    // The node's object is going: the tree forgets it at once and is built
    // again once the removal is over.
    if (TNUXTreeViewNode* node = tvStructure->FindNodeByData(AComponent))
        node->SetData(nullptr);
    // One flag covers many removals: deleting a container with ten children posts one rebuild, not
    // eleven. Without a window handle nothing is posted, since asking for Handle would create a
    // window, which must not happen while this one is being destroyed.
    if (!FRebuildPosted && HandleAllocated()) {
        FRebuildPosted = true;
        PostMessage(Handle(), WM_ORVOSE_REBUILDSTRUCTURE, 0, 0);
    }
}

// The tree's filter and the desktop's hit test take the same mode value, so a click on the desktop
// follows the kind of objects listed.
void TORVOSEMainForm::tcTreeChange(TObject*, Integer) { DesignDesktop->SetHitTestMode(Byte(GetStructureMode())); }

void TORVOSEMainForm::tvStructureSelect(TObject*, TNUXTreeViewNode* ANode)
{
    // The tree and the desktop each report a new selection to the other. This flag stops the echo:
    // whichever side starts sets it, and the other side's handler then leaves the first alone.
    if (FSelectingFromTree)
        return;
    FSelectingFromTree = true;
    // A node whose object has been removed holds null, and selecting it clears the desktop's
    // selection just as no node does.
    DesignDesktop->Select(ANode ? dynamic_cast<TComponent*>(ANode->Data()) : nullptr);
    FSelectingFromTree = false;
}

void TORVOSEMainForm::DesktopSelectionChanged(TObject*)
{
    TComponent* object = Selection();
    if (!FSelectingFromTree) {
        FSelectingFromTree = true;
        // The object may have no node, for example when the current tree tab leaves its kind out.
        // The tree's selection is then cleared, so it does not point at something else.
        TNUXTreeViewNode* node = object ? tvStructure->FindNodeByData(object) : nullptr;
        tvStructure->SetSelected(node);
        if (node)
            tvStructure->MakeVisible(node);
        FSelectingFromTree = false;
    }
    // Stands outside the flag's test, so the inspector and the menus follow a selection from
    // either side. The caption is set last because it reads the inspected object.
    tvObjectInspector->SetInspectedObject(object);
    UpdateMenuState();
    UpdateInspectorCaption();
}

void TORVOSEMainForm::tvStructureChecked(TObject*, TNUXTreeViewNode* ANode)
{
    auto* object = ANode ? dynamic_cast<TComponent*>(ANode->Data()) : nullptr;
    if (!object)
        return;
    // ToggleVisible takes no object and works on the selection, so the ticked node's object has to
    // be selected first.
    if (object != Selection())
        DesignDesktop->Select(object);
    DesignDesktop->ToggleVisible();
}

void TORVOSEMainForm::tvStructureDropOver(TObject*, TNUXTreeViewNode* ANode, bool& AAllow, bool& AAllowNewSubNode)
{
    // The dragged node is taken to be the tree's selected one, here and in tvStructureDrop, so the
    // two agree on the source.
    AAllow = TORVOSEDragDropHelper::CanDrop(tvStructure->Selected(), ANode);
    AAllowNewSubNode = false;
}

void TORVOSEMainForm::tvStructureDrop(TObject*, TNUXTreeViewNode* ANode, bool, TNUXStringList*)
{
    if (TORVOSEDragDropHelper::Drop(tvStructure->Selected(), ANode))
        RebuildStructure();
}

void TORVOSEMainForm::EditFirstOf(std::initializer_list<const char16_t*> ANames)
{
    if (!Selection())
        return;
    // The first name with a row in the inspector wins and the rest are not tried. For the double
    // click an object with Texture and PlaceInfo but no Skin opens Texture.
    for (const char16_t* name : ANames)
        if (InspectorShows(name)) {
            tvObjectInspector->ExecuteEditor(name);
            return;
        }
}

void TORVOSEMainForm::tvStructureNodeDblClick(TObject*, TNUXTreeViewNode*, bool& AHandled)
{
    EditFirstOf({u"Skin", u"Texture", u"PlaceInfo"});
    // Set even if no editor was found, so the double click counts as used in any case.
    AHandled = true;
}

void TORVOSEMainForm::DesignDesktopDblClick(TObject*) { EditFirstOf({u"Skin", u"Texture", u"PlaceInfo"}); }

void TORVOSEMainForm::DesignDesktopRename(TObject*, TComponent* AComponent)
{
    // A new name changes just the node's caption, which makes a rebuild unnecessary.
    if (TNUXTreeViewNode* node = tvStructure->FindNodeByData(AComponent))
        node->SetCaption(StructureDisplayName(AComponent));
    UpdateInspectorCaption();
}

void TORVOSEMainForm::DesignDesktopReferenceNotFound(TObject*, TObject* AObject, const UnicodeString& AReference,
                                                     const UnicodeString& APropertyName)
{
    // The three texts fill the placeholders in order: the missing reference, the object that holds
    // the binding, and its property.
    FProjectManager->AddMessage(u"Bindings: Reference \"%s\" was not found for \"%s.%s\"",
                                {AReference, TORVOSEValidator::DisplayName(AObject), APropertyName});
}

void TORVOSEMainForm::DesignDesktopUpdatePlaceInfo(TObject*)
{
    TORVOSEDesignDesktopPlaceInfo info;
    // Without place data the three labels show a dash, so that they do not keep the numbers of the
    // last object.
    if (!DesignDesktop->GetPlaceInfo(info)) {
        for (TNUXLabel* label : {lbPlace, lbSize, lbZOrder})
            label->SetCaption(u"-");
        return;
    }
    const TRect& r = info.RelativeBounds;
    // The first label shows edges and the second a size: left 10, top 20, right 110 and bottom 70
    // give "10,20,110,70" and "100,50".
    lbPlace->SetCaption(Format(u"%d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}));
    lbSize->SetCaption(Format(u"%d,%d", {r.Width(), r.Height()}));
    lbZOrder->SetCaption(IntToStr(info.ZOrder));
}

void TORVOSEMainForm::DesktopTabsTabChanged(TObject*, Integer AIndex)
{
    TPYXForm* form = nullptr;
    // An index outside the tabs, such as -1 when there are none, leaves the form null, and so does
    // a tab whose control is not a TPYXForm.
    if (AIndex >= 0 && AIndex < DesktopTabs->Tabs()->Count())
        form = dynamic_cast<TPYXForm*>(DesktopTabs->Tabs()->Items(AIndex)->Control());
    // Must come before the rebuild, which builds the tree from the desktop's current form.
    DesignDesktop->SetCurrentForm(form);
    RebuildStructure();
    UpdateMenuState();
}

void TORVOSEMainForm::UpdateInspectorCaption()
{
    TComponent* object = tvObjectInspector->InspectedObject();
    UnicodeString caption = ReadLocalizedString(GetLangSection(), dpInspector->Name(), u"Object Inspector");
    // An object named Logo of class TPYXControl gives "Logo: TPYXControl", one without a name just
    // its class. The localized text is used when nothing is inspected.
    if (object)
        caption = (object->Name().empty() ? UnicodeString() : object->Name() + u": ") + object->ClassName();
    dpInspector->SetCaption(caption);
}

// --- The inspector -------------------------------------------------------------------------

bool TORVOSEMainForm::InspectorAllowsProperty(TComponent* AInspected, TObject* AObject, std::u16string_view AName)
{
    // AInspected is the selected object, while AObject is the one that holds the property and may
    // lie deeper. For a context menu all properties of a TNUXStyleMenu pass, and otherwise just
    // the two names that lead there.
    if (dynamic_cast<TORVOSEContextMenu*>(AInspected))
        return dynamic_cast<TNUXStyleMenu*>(AObject) || NameIn(AName, {u"Menu", u"ImageList"});
    if (auto* form = dynamic_cast<TPYXForm*>(AInspected)) {
        // For a form the lists name what is shown and the rest is hidden, so a new form property
        // stays out of the inspector until it is added here.
        if (NameIn(AName, {u"Bindings", u"FloatArrow", u"FloatArrowVert", u"MagnetRectOffsets",
                           u"SizingHitTestAreaWidth"}))
            return true;
        // These three rows appear on custom forms alone, and not on the playlist frame, whatever
        // the case of its name. Without the Name row the Rename action is off as well.
        return SkinEngineManager()->IsCustomForm(form) && !SameText(form->Name(), u"PlaylistFrame") &&
               NameIn(AName, {u"Placement", u"Name", u"InitialVisible"});
    }
    if (AName == u"Name") {
        auto* control = dynamic_cast<TPYXControl*>(AObject);
        // A singleton control does not show its name. An object that is not a control passes,
        // since the rule concerns controls only.
        return !control || !control->Style().Contains(csSingleton);
    }
    if (NameIn(AName, {u"ControlName", u"Tag"}))
        return false;
    // For other objects the rule is turned round: whatever was not refused above is shown, except
    // the skin of a playlist control.
    return !(AName == u"Skin" && IsPlaylistControl(AObject));
}

void TORVOSEMainForm::tvObjectInspectorPropertyAdd(TObject*, TObject* AObject, const TPropInfo* APropInfo,
                                                   bool& AAllow)
{
    AAllow = InspectorAllowsProperty(tvObjectInspector->InspectedObject(), AObject, APropInfo->Name);
}

bool TORVOSEMainForm::InspectorShows(const char16_t* AName) const { return tvObjectInspector->FindItem(AName); }

void TORVOSEMainForm::tvObjectInspectorPopulated(TObject*)
{
    // Ties each action to the row whose editor it opens. When the row is missing the action is
    // disabled as well as hidden, which also turns off its key.
    const std::pair<TAction*, const char16_t*> actions[] = {
        {acEditPlaceInfo, u"PlaceInfo"}, {acEditBindings, u"Bindings"}, {acRename, u"Name"}};
    for (const auto& [action, name] : actions) {
        const bool shown = InspectorShows(name);
        action->SetEnabled(shown);
        action->SetVisible(shown);
    }
    DesignDesktop->QuickAccessToolbar()->UpdateItems();
}

void TORVOSEMainForm::tvObjectInspectorPropertyChanged(TObject*, TObject* AObject, const TPropInfo* APropInfo,
                                                       TORVOSEPropertyInfo*)
{
    // A change can arrive without property information. The empty name then matches no property,
    // and just the redraw for forms is left.
    const UnicodeString name = APropInfo ? UnicodeString(APropInfo->Name) : UnicodeString();
    if (name == u"Placement")
        DesignDesktop->RecalculateLayout();
    // An empty skin is passed over, because it has no size the control could take on.
    if (auto* control = dynamic_cast<TPYXControl*>(AObject); control && name == u"Skin" && !control->Skin()->GetEmpty())
        control->AdjustToSkin();
    if (dynamic_cast<TPYXForm*>(AObject))
        DesignDesktop->RedrawAll();
}

// --- Zoom, magnifier and the desktop's switches --------------------------------------------

void TORVOSEMainForm::DesignDesktopMouseWheel(TObject*, TShiftState Shift, Integer WheelDelta, TPoint, bool& Handled)
{
    // Without Ctrl the event is left unhandled, so the wheel keeps its usual effect.
    if (!Shift.Contains(ssCtrl))
        return;
    // Just the direction counts: a fast turn with a delta of 360 still changes the zoom by one
    // step.
    const Integer zoom = spZoom->Value().AsInteger() + (WheelDelta >= 0 ? 1 : -1);
    // Held within the magnifier's limits, so one step up from 50 stays at 50.
    spZoom->SetValue(std::clamp(zoom, TORVOSEZoom::ZoomMin, TORVOSEZoom::ZoomMax));
    Handled = true;
}

void TORVOSEMainForm::spZoomChange(TObject*)
{
    const Integer zoom = spZoom->Value().AsInteger();
    // The same limit as in TORVOSEZoom::Paint. At zoom 2 one-pixel lines along both axes would
    // cover three of the four pixels in a cell.
    cbShowGrid->SetEnabled(zoom > 2);
    seZoom->SetShowCells(cbShowGrid->Checked());
    seZoom->SetZoom(zoom);
    SaveSettings();
}

void TORVOSEMainForm::seZoomUpdate(TObject*)
{
    TPoint p = MouseCursorPos();
    // The position is read now, while the colour comes from the magnifier's last paint, because
    // this runs on its tick before the repaint.
    lbCursor->SetCaption(Format(u"X: %d, Y: %d", {p.X, p.Y}));
    const COLORREF c = ColorToRGB(seZoom->ColorAtCursor());
    const Integer r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // The values are padded to a fixed width, so the text does not jump: 18, 52 and 86 give
    // "018.052.086 | #123456".
    lbColor->SetCaption(Format(u"%.3d.%.3d.%.3d | #%.2x%.2x%.2x", {r, g, b, r, g, b}));
    pnlColor->SetColor(seZoom->ColorAtCursor());
}

bool TORVOSEMainForm::PickColor(TColor& AColor)
{
    // Works on a copy, so AColor keeps its value when the dialog is cancelled and the callers can
    // just return.
    Cardinal argb = ToArgb(AColor);
    if (!ExecuteColorDialog(argb, false, Handle(), {}))
        return false;
    AColor = FromArgb(argb);
    return true;
}

void TORVOSEMainForm::imShowGridClick(TObject*)
{
    TColor color = seZoom->CellColor();
    if (!PickColor(color))
        return;
    seZoom->SetCellColor(color);
    // The swatch shows the grid colour, so it has to be set together with the magnifier.
    imShowGrid->SetColor(color);
    SaveSettings();
}

void TORVOSEMainForm::btnDesktopColorClick(TObject*)
{
    TColor color = DesignDesktop->Color();
    if (!PickColor(color))
        return;
    // The button's own colour is not set here but in DesignDesktopColorChanged, which copies it
    // from the desktop.
    DesignDesktop->SetColor(color);
    SaveSettings();
}

void TORVOSEMainForm::DesignDesktopColorChanged(TObject*) { btnDesktopColor->SetColor(DesignDesktop->Color()); }

void TORVOSEMainForm::cbDockChildrenClick(TObject*)
{
    DesignDesktop->SetDockChildren(cbDockChildren->Checked());
    SaveSettings();
}

void TORVOSEMainForm::cbShowCoverClick(TObject*)
{
    // The switch is passed to TORVOSEProviders and not to the desktop, so no form or control is
    // addressed here.
    TORVOSEProviders::SetShowCoverArt(cbShowCover->Checked());
    SaveSettings();
}

void TORVOSEMainForm::cbShowVisualizationClick(TObject*)
{
    TORVOSEProviders::SwitchPlaybackMode(cbShowVisualization->Checked());
    SaveSettings();
}

} // namespace v3
