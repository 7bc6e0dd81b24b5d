// The main window's construction: the dock site with its panels, the
// actions, menus and bars, and the window's life from shown to closed.
#include "SkinEditor/ORVOSE.Main.h"

#include "Common/Common.FormActions.h"
#include "SkinEditor/Dialogs/ORVOSE.About.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"
#include "SkinEditor/Dialogs/ORVOSE.Helpers.PropertyEditors.h"
#include "SkinEditor/ORVOSE.ComponentBar.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEditor/ORVOSE.Ruler.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"

// Builds the skin editor's main window in code and passes its commands on, mostly to the project
// manager. The constructor makes the images and actions, then the menus and tool bar, then the
// dock site and its panels. AfterConstruction publishes the window through a file-level pointer,
// hooks it to the core, starts the preview and reads the configuration, and BeforeDestruction
// takes these down again. The New, template, recent-file and file-drop commands ask SaveQuery
// before they replace the project. The designed dock layout is kept in a stream from the start, so
// that it can be restored at any time. A small painter at the end draws the dock panels' captions.
IMPLEMENT_CLASS(TORVOSEMainForm)
IMPLEMENT_CLASS(TORVOSEDockControlPainter)

bool CustomProvidersEditorGroupValues = true;

namespace {

// Null until AfterConstruction sets it, and null again once that window's destructor has run. Code
// that reads it must therefore test it, also during the constructor.
TORVOSEMainForm* MainFormInstance = nullptr;

// The Windows menu tells the panels that refuse to close by these tags.
constexpr Integer WindowsTagInspector = 0;
constexpr Integer WindowsTagLoupe = 1;
constexpr Integer WindowsTagStructure = 2;
constexpr Integer WindowsTagDebugMessages = 3;
constexpr Integer WindowsTagToDo = 4;

// The information sign in the command strip.
constexpr Integer ActionImageAbout = 30;

// The owner and the parent are passed separately because the window owns the label while a tool
// strip lays it out. The "-" stands for "nothing to show" until some handler writes a value.
TNUXLabel* NewToolLabel(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, Integer AWidth)
{
    auto* label = New<TNUXLabel>(AOwner);
    label->SetName(AName);
    label->SetParent(AParent);
    label->SetAlign(alLeft);
    label->SetWidth(AWidth);
    label->SetAlignmentVert(taVerticalCenter);
    label->SetCaption(u"-");
    return label;
}

} // namespace

// Gives null while the window is still being constructed, because the pointer is set only in
// AfterConstruction.
TORVOSEMainForm* ORVOSEMainForm() { return MainFormInstance; }

namespace {
// Before any form exists, after the core's units: a portable profile unless
// the system profile says otherwise, the invariant number and date formats,
// the editor's folders, the inspector's editors of skin objects, and the core.
void StartORVOSEMain()
{
    ORVOSERegisterPropertyEditors();
    SystemProfileDefaultUserMode = false;
    // The assignment goes through a reference, so it replaces the program's default formats.
    // Conversions that rely on those defaults no longer follow the user's regional settings.
    DefaultFormatSettings() = InvariantFormatSettings();
    // The folder list and the profile mode above are set ahead of Initialize so that they are in
    // place when the core starts.
    CoreFoldersToCreate = {ORVO_PATH_ROOT, ORVO_PATH_LANGS, ORVO_PATH_HELP};
    CoreInstance()->Initialize();
    // Skin scripts' log lines and run-time errors go to the debug panel
    // instead of failing the preview's load or its frame.
    ScriptDebugMessageProc = AddDebugMessage;
}

void StopORVOSEMain()
{
    // The hook is taken back only if it still points to this unit's function. A handler that other
    // code has installed since then stays in place.
    if (ScriptDebugMessageProc == AddDebugMessage)
        ScriptDebugMessageProc = nullptr;
}
} // namespace

// Pairs the start and stop routines under one name, so that whoever runs the program's units can
// call both. What StartORVOSEMain installs, such as the script message hook, is meant to be
// released by the stop routine.
const TUnit ORVOSEMainUnit = {"ORVOSE.Main", StartORVOSEMain, StopORVOSEMain};

// The script hook points here from the program's start, which is before the window exists. A
// message that arrives too early, or after the window is gone, is dropped.
void AddDebugMessage(const UnicodeString& AText)
{
    if (MainFormInstance)
        MainFormInstance->AddDebugMessage(AText);
}

TORVOSEMainForm::TORVOSEMainForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSEMainForm");
    SetCaption(SORVOSECaption);
    Constraints()->SetMinWidth(1024);
    Constraints()->SetMinHeight(720);
    // The starting size lies above the minimum of 1024 by 720 set just before, so the constraints
    // do not change it.
    SetBounds(0, 0, 1280, 800);
    SetPosition(poScreenCenter);
    // With key preview on, the form sees key presses before the focused control does.
    SetKeyPreview(true);
    // The skin engine reads and writes the editor's projects.
    TORVOSEHelper::ConfigureSkinEngine();

    // These three calls depend on their order. The menus take the actions and ilActions, and the
    // dock site's panels take pmMain and cbPalette, which CreateMenus makes. Moving a call up
    // would hand out pointers that are not filled yet.
    CreateActions();
    CreateMenus();
    CreateDockSite();
}

// Holds the set-up that needs the finished window: the project manager, the preview, the template
// menu, the option frames, the localization and the stored settings. The panels and menus from the
// constructor are complete by now.
void TORVOSEMainForm::AfterConstruction()
{
    // Set before anything else so that script messages raised while the preview starts already
    // find the debug panel.
    MainFormInstance = this;
    FProjectManager = New<TORVOSEProjectManager>(this, ORVOSESkinRuntime());
    // The window also works without a core or a dispatcher; it then gets no core messages. FHooked
    // records that the hook took place, so that BeforeDestruction undoes only what was done here.
    if (TORVOCore* core = CoreInstance(); core && core->Dispatcher()) {
        core->Dispatcher()->Hook(this);
        FHooked = true;
    }
    // The designed layout, before the user's is read.
    FDefaultDockingLayout = std::make_unique<TMemoryStream>();
    // acResetLayoutExecute loads this stream again whenever the user asks for it, so the stream
    // lives as long as the window. Saving it after ConfigLoad would store the user's layout as the
    // default.
    FDockSite->SaveLayoutToStream(FDefaultDockingLayout.get());
    StartPreview();
    TORVOSEProjectManager::EnumTemplates([this](const UnicodeString& AName) {
        auto* item = New<TNUXMenuItem>(this);
        item->SetCaption(AName);
        // The tag is the number of items already in the submenu, so it must be read before Add:
        // the first template gets 0, the second 1. TemplateClick hands this number to the project
        // manager, so the submenu must keep the order in which EnumTemplates reports the names.
        item->SetTag(miTemplates->Count());
        item->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::TemplateClick));
        miTemplates->Add(item);
    });
    BindOptionsAbout();
    RegisterOptionFrames();
    // Localizes the window.
    TNUXLocalizableForm::AfterConstruction();
    // Comes after the default layout has been stored and the texts localized. UpdateMenuState
    // follows so that the commands match the settings just read.
    ConfigLoad(CoreConfigFile());
    UpdateMenuState();
}

void TORVOSEMainForm::BeforeDestruction()
{
    // The desktop lets go of its form first, before Unload and StopPreview take away the skin and
    // the emulators behind it.
    DesignDesktop->SetCurrentForm(nullptr);
    // Written while the panels, rulers and project manager are all still there to be asked for
    // their state.
    ConfigSave(CoreConfigFile());
    UnregisterOptionFrames();
    if (FProjectManager && ORVOSESkinRuntime())
        FProjectManager->Unload();
    StopPreview();
    if (FHooked) {
        // The core is looked up again instead of remembered, since it may have gone since the hook
        // was set. FHooked is cleared either way, so a second pass does nothing.
        if (TORVOCore* core = CoreInstance(); core && core->Dispatcher())
            core->Dispatcher()->Unhook(this);
        FHooked = false;
    }
    TNUXLocalizableForm::BeforeDestruction();
}

TORVOSEMainForm::~TORVOSEMainForm()
{
    FDefaultDockingLayout.reset();
    // The project manager is freed here by hand, while the window's own members still exist.
    Free(FProjectManager);
    // The pointer is cleared only if it still names this window, so that destroying an older
    // window does not unpublish a newer one.
    if (MainFormInstance == this)
        MainFormInstance = nullptr;
}

// --- The preview ----------------------------------------------------------------

void TORVOSEMainForm::StartPreview()
{
    // The player emulator is hooked after the window, so it answers the
    // player's requests first.
    TORVOSEProviders::InitializeEmulators();
    // Tells StopPreview that there are emulators to finalize. Without it, closing a window whose
    // preview never started would try to take one down.
    FPreviewStarted = true;
    TORVOSEProviders::RegisterMasterForms();
    TORVOSEProviders::InitializeDemoData();
    // The tabs carry the master forms from the start.
    TPYXManager* manager = SkinEngineManager();
    // The tabs are filled from the skin engine's list of forms, so this has to follow
    // RegisterMasterForms, or the master forms would be missing.
    TORVOSEHelper::PopulateDesktopTabs(DesktopTabs, manager->Forms());
}

void TORVOSEMainForm::StopPreview()
{
    // A second call, or one without a started preview, returns here. The flag is cleared before
    // the work below, so a nested call returns as well.
    if (!FPreviewStarted)
        return;
    FPreviewStarted = false;
    // The tabs were filled from the engine's forms, so they are emptied before the emulators are
    // finalized.
    DesktopTabs->Tabs()->Clear();
    TORVOSEProviders::FinalizeEmulators();
}

IORVOSEPlayerEmulator* TORVOSEMainForm::PlayerEmulator() const { return TORVOSEProviders::PlayerEmulator(); }

// --- Actions and menus --------------------------------------------------------------

TAction* TORVOSEMainForm::NewAction(const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                                    void (TORVOSEMainForm::*AExecute)(TObject*))
{
    // A null handler becomes an empty event, not an event that calls through a null method
    // pointer. CreateActions uses this for actions whose work is attached elsewhere.
    return NewListedAction(this, alActions, AName, ACaption, AShortCut,
                           AExecute ? TNotifyEvent(this, AExecute) : TNotifyEvent());
}

void TORVOSEMainForm::CreateImages()
{
    // Only pixels here: nothing that asks the window for a handle.
    const auto strip = [this](const char16_t* AName, const char16_t* AResource) {
        // The list gets its 16-pixel size before the resource is loaded, so the size already
        // applies when the strip comes in. The window owns the list.
        auto* images = New<TNUXImageList>(this);
        images->SetName(AName);
        images->SetSize(16);
        images->LoadFromResource(HInstance, AResource);
        return images;
    };
    ilActions = strip(u"ilActions", u"ORVOSE_ACTIONS");
    ilStructure = strip(u"ilStructure", u"ORVOSE_STRUCTURE");
    // The debug log's one row image: the command strip's information sign.
    Images = New<TNUXImageList>(this);
    Images->SetName(u"Images");
    Images->SetSize(16);
    TBitmap info;
    // If the action strip has no image at that index, Images stays an empty list and nothing fails
    // here. The debug log then has no image to show beside its rows.
    if (ilActions->GetBitmap(ActionImageAbout, &info))
        Images->AddBitmap(&info);
}

void TORVOSEMainForm::CreateActions()
{
    // The images come first because the action list is given ilActions just below, and the menus
    // and the tool bar use the same list later.
    CreateImages();
    alActions = New<TActionList>(this);
    alActions->SetName(u"alActions");
    alActions->SetImages(ilActions);
    const TShiftState ctrl{ssCtrl}, ctrlShift{ssCtrl, ssShift}, ctrlAlt{ssCtrl, ssAlt}, none{};
    using M = TORVOSEMainForm;
    // ShortCut takes a virtual-key code, and for a letter that is its upper-case character. A
    // lower-case letter here would name a different key.
    acNew = NewAction(u"acNew", u"New", ShortCut(u'N', ctrl), &M::acNewExecute);
    acOpen = NewAction(u"acOpen", u"Open", ShortCut(u'O', ctrl), &M::acOpenExecute);
    acSave = NewAction(u"acSave", u"Save", ShortCut(u'S', ctrl), &M::acSaveExecute);
    acSaveAs = NewAction(u"acSaveAs", u"Save As", ShortCut(u'S', ctrlShift), &M::acSaveAsExecute);
    // Function keys are counted from VK_F1, so VK_F1 + 8 is F9. F9 alone builds, Ctrl+F9 builds
    // and runs, and Ctrl+Shift+F9 builds under another name.
    acBuild = NewAction(u"acBuild", u"Build", ShortCut(VK_F1 + 8, none), &M::acBuildExecute);
    acBuildAs = NewAction(u"acBuildAs", u"Build As", ShortCut(VK_F1 + 8, ctrlShift), &M::acBuildAsExecute);
    acBuildAndRun = NewAction(u"acBuildAndRun", u"Build and Run...", ShortCut(VK_F1 + 8, ctrl), &M::acBuildAndRunExecute);
    // The options dialog and the editors of the skin's parts fill these.
    acDescription = NewAction(u"acDescription", u"Description", ShortCut(VK_F4, none), nullptr);
    acEmbededFonts = NewAction(u"acEmbededFonts", u"Embeded Fonts", 0, nullptr);
    acOptions = NewAction(u"acOptions", u"Options", ShortCut(u'P', ctrl), nullptr);
    // By the same count VK_F1 + 4 is F5. The actions below use F6 for + 5, F2 for + 1, F7 for + 6,
    // F8 for + 7 and F11 for + 10, so a new shortcut must avoid these.
    acEditBindings = NewAction(u"acEditBindings", u"Edit Bindings...", ShortCut(VK_F1 + 4, none), &M::acEditBindingsExecute);
    acEditPlaceInfo =
        NewAction(u"acEditPlaceInfo", u"Edit Place Info...", ShortCut(VK_F1 + 5, none), &M::acEditPlaceInfoExecute);
    acRename = NewAction(u"acRename", u"acRename", ShortCut(VK_F1 + 1, none), &M::acRenameExecute);
    acEditLocalizations = NewAction(u"acEditLocalizations", u"Custom Localizations...", ShortCut(VK_F1 + 6, none),
                                    &M::acEditLocalizationsExecute);
    acResourceRepository = NewAction(u"acResourceRepository", u"Resource Repository...", ShortCut(VK_F1 + 7, none),
                                     &M::acResourceRepositoryExecute);
    acCustomProviders = NewAction(u"acCustomProviders", u"Custom Providers...", ShortCut(VK_F10, none),
                                  &M::acCustomProvidersExecute);
    acForms = NewAction(u"acForms", u"Forms...", ShortCut(VK_F1 + 10, none), &M::acFormsExecute);
    acHelp = NewAction(u"acHelp", u"Help", ShortCut(VK_F1, none), &M::acHelpExecute);
    acCopy = NewAction(u"acCopy", u"Copy", 0, &M::acCopyExecute);
    acCopyStructure =
        NewAction(u"acCopyStructure", u"acCopyStructure", ShortCut(u'C', ctrlAlt), &M::acCopyStructureExecute);
    acPaste = NewAction(u"acPaste", u"Paste", 0, &M::acPasteExecute);
    acClone = NewAction(u"acClone", u"Clone", ShortCut(u'V', ctrlShift), &M::acCloneExecute);
    // The Delete key reaches it from the tree and the desktop only, so that
    // it still deletes text in the edit fields.
    acDelete = NewAction(u"acDelete", u"Delete", 0, &M::acDeleteExecute);
    acAdjustToTexture =
        NewAction(u"acAdjustToTexture", u"Adjust to Texture", ShortCut(u'J', ctrl), &M::acAdjustToTextureExecute);
    acMakeVisible = NewAction(u"acMakeVisible", u"Make Visible", 0, &M::acMakeVisibleExecute);
    acChangeParent = NewAction(u"acChangeParent", u"Change parent...", 0, &M::acChangeParentExecute);
    // This action has its handler already, yet the loop at the end of the method disables it.
    // Ctrl+G does nothing until other code enables the action.
    acGuidelinesAdd =
        NewAction(u"acGuidelinesAdd", u"Add Guidline...", ShortCut(u'G', ctrl), &M::acGuidelinesAddExecute);
    acGuidelinesRemoveAll = NewAction(u"acGuidelinesRemoveAll", u"Remove All Guidelines", ShortCut(u'L', ctrlAlt),
                                      &M::acGuidelinesRemoveAllExecute);
    acGuidelinesToggle =
        NewAction(u"acGuidelinesToggle", u"Show Guidlines", ShortCut(u'L', ctrl), &M::acGuidelinesToggleExecute);
    acAbout = NewAction(u"acAbout", u"About", 0, &M::acAboutExecute);
    acExit = NewAction(u"acExit", u"Exit", 0, &M::acExitExecute);
    acImport = NewAction(u"acImport", u"Import...", 0, &M::acImportExecute);
    acExport = NewAction(u"acExport", u"Export...", 0, &M::acExportExecute);
    acRulers = NewAction(u"acRulers", u"Rulers", 0, &M::acRulersExecute);
    acResetLayout = NewAction(u"acResetLayout", u"Reset Layout", 0, &M::acResetLayoutExecute);
    // The numbers are positions in the ORVOSE_ACTIONS strip, so reordering that resource changes
    // the pictures of the commands. Positions 13, 32 and 33 are not used in this table, and 38 to
    // 40 belong to the player state box in CreateDesktopPanel.
    const std::pair<TAction*, Integer> images[] = {
        {acOpen, 0},           {acSave, 1},                 {acOptions, 2},
        {acForms, 3},          {acDelete, 4},               {acEditLocalizations, 5},
        {acCustomProviders, 6}, {acResourceRepository, 7},  {acBuild, 8},
        {acBuildAndRun, 9},    {acNew, 10},                 {acSaveAs, 11},
        {acBuildAs, 12},       {acEditBindings, 14},        {acEditPlaceInfo, 15},
        {acRename, 16},        {acDescription, 17},         {acEmbededFonts, 18},
        {acHelp, 19},          {acCopy, 20},                {acCopyStructure, 21},
        {acPaste, 22},         {acClone, 23},               {acAdjustToTexture, 24},
        {acMakeVisible, 25},   {acChangeParent, 26},        {acGuidelinesAdd, 27},
        {acGuidelinesRemoveAll, 28}, {acGuidelinesToggle, 29}, {acAbout, ActionImageAbout},
        {acExit, 31},          {acImport, 34},              {acExport, 35},
        {acRulers, 36},        {acResetLayout, 37},
    };
    for (const auto& [action, index] : images)
        action->SetImageIndex(index);
    // Without a handler these stay disabled until their dialogs come.
    for (TAction* a : {acDescription, acEmbededFonts, acOptions, acGuidelinesAdd})
        a->SetEnabled(false);
}

// The item takes its caption, shortcut, image and state from the action. It is returned so that a
// caller can override one of these afterwards, as CreateMenus does with the shortcuts of Copy and
// Paste. An override made before SetAction could be overwritten by it.
TMenuItem* TORVOSEMainForm::AddActionItem(TMenuItem* AParent, TAction* AAction)
{
    auto* item = New<TNUXMenuItem>(this);
    item->SetAction(AAction);
    AParent->Add(item);
    return item;
}

void TORVOSEMainForm::CreateMenus()
{
    FMenuBar = New<TDockMenuBar>(this);
    FMenuBar->SetName(u"bmMainMenu");
    FMenuBar->SetParent(this);
    // Wraps the steps the menu bar's menus share. They all get ilActions, because the image
    // indexes set in CreateActions mean something only in that list.
    const auto newMenu = [this](const char16_t* AName, const char16_t* ACaption) {
        auto* menu = New<TNUXPopupMenu>(this);
        menu->SetName(AName);
        menu->SetImages(ilActions);
        FMenuBar->AddMenu(ACaption, menu);
        return menu;
    };

    pmFile = newMenu(u"pmFile", u"&File");
    TMenuItem* newItem = AddActionItem(pmFile->Items(), acNew);
    // The submenu is still empty here. AfterConstruction adds the templates, since it takes the
    // project manager's code to name them.
    miTemplates = New<TNUXMenuItem>(this);
    miTemplates->SetName(u"bliTemplates");
    miTemplates->SetCaption(u"Templates");
    pmFile->Items()->Add(miTemplates);
    (void)newItem;
    AddMenuSeparator(pmFile->Items());
    AddActionItem(pmFile->Items(), acOpen);
    AddMenuSeparator(pmFile->Items());
    AddActionItem(pmFile->Items(), acSave);
    AddActionItem(pmFile->Items(), acSaveAs);
    AddMenuSeparator(pmFile->Items());
    AddActionItem(pmFile->Items(), acImport);
    AddActionItem(pmFile->Items(), acExport);
    AddMenuSeparator(pmFile->Items());
    // Also left empty: pmFilePopup fills it afresh each time the File menu opens, so it does not
    // have to follow the list of recent files in between.
    miRecents = New<TNUXMenuItem>(this);
    miRecents->SetName(u"bsiRecents");
    miRecents->SetCaption(u"Recents");
    pmFile->Items()->Add(miRecents);
    AddMenuSeparator(pmFile->Items());
    AddActionItem(pmFile->Items(), acExit);
    pmFile->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmFilePopup));

    pmProject = newMenu(u"pmProject", u"Project");
    for (TAction* a : {acBuild, acBuildAndRun, acBuildAs})
        AddActionItem(pmProject->Items(), a);
    AddMenuSeparator(pmProject->Items());
    for (TAction* a : {acEmbededFonts, acDescription, acEditLocalizations, acCustomProviders, acResourceRepository,
                       acForms})
        AddActionItem(pmProject->Items(), a);
    AddMenuSeparator(pmProject->Items());
    AddActionItem(pmProject->Items(), acOptions);

    pmDesktop = newMenu(u"pmDesktop", u"Desktop");
    AddActionItem(pmDesktop->Items(), acRulers);
    AddMenuSeparator(pmDesktop->Items());
    for (TAction* a : {acGuidelinesToggle, acGuidelinesAdd, acGuidelinesRemoveAll})
        AddActionItem(pmDesktop->Items(), a);
    pmDesktop->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmDesktopPopup));

    pmWindows = newMenu(u"pmWindows", u"&Windows");
    // WindowsPanel turns these tags back into panels, so a new row also needs a tag constant and a
    // case there. The order of the rows is free, because nothing depends on an item's position.
    const std::pair<const char16_t*, Integer> windows[] = {{u"Inspector", WindowsTagInspector},
                                                           {u"Loupe", WindowsTagLoupe},
                                                           {u"Structure", WindowsTagStructure},
                                                           {u"Debug Messages", WindowsTagDebugMessages},
                                                           {u"To-Do", WindowsTagToDo}};
    for (const auto& [caption, tag] : windows) {
        auto* item = New<TNUXMenuItem>(this);
        // The component name is built from the tag, not the caption, so it stays unique and free
        // of spaces: "Debug Messages", with tag 3, becomes bbWindows3.
        item->SetName(UnicodeString(u"bbWindows") + IntToStr(tag));
        item->SetCaption(caption);
        item->SetTag(tag);
        item->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::WindowsItemClick));
        pmWindows->Items()->Add(item);
    }
    AddMenuSeparator(pmWindows->Items());
    AddActionItem(pmWindows->Items(), acResetLayout);
    pmWindows->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmWindowsPopup));

    pmHelp = newMenu(u"pmHelp", u"?");
    AddActionItem(pmHelp->Items(), acHelp);
    AddMenuSeparator(pmHelp->Items());
    AddActionItem(pmHelp->Items(), acAbout);

    FToolBar = New<TDockToolBar>(this);
    FToolBar->SetName(u"bmToolBar");
    // Top bars stack by their tops, and one that asks to be aligned goes
    // first: placed and sized below the menu bar before it joins the window.
    FToolBar->SetBounds(0, FMenuBar->Top() + FMenuBar->Height(), Width(), 36);
    FToolBar->SetParent(this);
    FToolBar->SetImages(ilActions);
    // A null entry stands for a separator. The list's type is written out because a braced list
    // that mixes TAction pointers with nullptr does not deduce to a single type.
    for (TAction* a : std::initializer_list<TAction*>{acOpen, acSave, acOptions, nullptr, acForms, acEditLocalizations,
                                                      acCustomProviders, acResourceRepository, nullptr, acBuild,
                                                      acBuildAndRun, nullptr})
        a ? FToolBar->AddButton(a) : FToolBar->AddSeparator();

    // The desktop and the tool bar convert and measure through the window:
    // with image-only buttons nothing else makes it this early.
    HandleNeeded();

    // The palette fills the tool bar right of its buttons.
    cbPalette = New<TORVOSEComponentBar>(this);
    cbPalette->SetName(u"cbPalette");
    cbPalette->SetParent(FToolBar);
    // The margin keeps the palette clear of the buttons although it is aligned to the whole bar.
    // If the last button ended at 300, the palette would begin at 308. The buttons must all be
    // added before this line, since the margin is computed once.
    cbPalette->TControl::Margins()->SetBounds(FToolBar->ButtonRect(FToolBar->ButtonCount() - 1).Right + 8, 0, 0, 0);
    cbPalette->SetAlignWithMargins(true);
    cbPalette->SetAlign(alClient);
    for (const TORVOSEComponentEntry& entry : ORVOSEComponentEntries())
        cbPalette->AddComponent(entry.Info, entry.GroupIndex);

    // The structure pop-up.
    pmMain = New<TNUXPopupMenu>(this);
    pmMain->SetName(u"pmMain");
    pmMain->SetImages(ilActions);
    // These items share one handler, which can tell them apart by their tags. A tag is not a menu
    // position: Add Split View has tag 4 but is the sixth item, because Add Dock Site before it is
    // made without this helper.
    const auto layoutItem = [this](const char16_t* AName, const char16_t* ACaption, Integer ATag) {
        auto* item = New<TNUXMenuItem>(this);
        item->SetName(AName);
        item->SetCaption(ACaption);
        item->SetTag(ATag);
        item->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::LayoutItemClick));
        pmMain->Items()->Add(item);
        return item;
    };
    miGroup = layoutItem(u"miGroup", u"Group", 0);
    miAddTexture = layoutItem(u"miAddTexture", u"Add Texture", 1);
    miAddContainer = layoutItem(u"miAddContainer", u"Add Container", 2);
    miAddTabbedGroup = layoutItem(u"miAddTabbedGroup", u"Add Tabbed Group", 3);
    miAddDockSite = New<TNUXMenuItem>(this);
    miAddDockSite->SetName(u"miAddDockSite");
    miAddDockSite->SetCaption(u"Add Dock Site");
    pmMain->Items()->Add(miAddDockSite);
    miAddSplitView = layoutItem(u"miAddSplitView", u"Add Split View", 4);
    miAddScrollView = layoutItem(u"miAddScrollView", u"Add Scroll View", 5);
    AddMenuSeparator(pmMain->Items());
    // Ctrl+C and Ctrl+V belong to these items, not to their actions, so
    // they reach the pop-up's controls (desktop and tree) and leave the edit
    // fields their own clipboard keys.
    AddActionItem(pmMain->Items(), acCopy)->SetShortCut(ShortCut(u'C', {ssCtrl}));
    AddActionItem(pmMain->Items(), acCopyStructure);
    AddActionItem(pmMain->Items(), acPaste)->SetShortCut(ShortCut(u'V', {ssCtrl}));
    AddActionItem(pmMain->Items(), acClone);
    AddMenuSeparator(pmMain->Items());
    for (TAction* a : {acMakeVisible, acAdjustToTexture})
        AddActionItem(pmMain->Items(), a);
    AddMenuSeparator(pmMain->Items());
    for (TAction* a : {acChangeParent, acEditBindings, acEditPlaceInfo, acRename})
        AddActionItem(pmMain->Items(), a);
    AddMenuSeparator(pmMain->Items());
    AddActionItem(pmMain->Items(), acDelete);
    // The clipboard may have changed since the selection did.
    pmMain->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::pmMainPopup));
}

// Makes a panel with no place in the window yet. CreateDockSite first fills it and then docks it.
TDockPanel* TORVOSEMainForm::NewPanel(const char16_t* AName, const char16_t* ACaption)
{
    auto* panel = New<TDockPanel>(this);
    panel->SetName(AName);
    panel->SetCaption(ACaption);
    return panel;
}

void TORVOSEMainForm::CreateDockSite()
{
    // The status strip takes 20 pixels at the bottom, and the dock site, aligned to the client
    // area, gets what the aligned bars leave over.
    FStatusBar = New<TNUXPanel>(this);
    FStatusBar->SetName(u"pnlStatus");
    FStatusBar->SetParent(this);
    FStatusBar->SetAlign(alBottom);
    FStatusBar->SetHeight(20);

    FDockSite = New<TDockSite>(this);
    FDockSite->SetName(u"dsMain");
    FDockSite->SetParent(this);
    FDockSite->SetAlign(alClient);
    // The window keeps the painter in FCaptionPainter and lends the dock site a plain pointer.
    // Replacing the painter means giving the site the new pointer as well.
    FCaptionPainter.reset(New<TORVOSEDockControlPainter>());
    FDockSite->SetCaptionPainter(FCaptionPainter.get());
    FDropTarget = New<TNUXDropTarget>(this);
    FDropTarget->SetTarget(FDockSite);
    FDropTarget->SetOnOver(TNUXDropTargetOverEvent(this, &TORVOSEMainForm::DockSiteDragOver));
    FDropTarget->SetOnDrop(TNUXDropTargetDropEvent(this, &TORVOSEMainForm::DockSiteDrop));

    dpClient = NewPanel(u"dpClient", u"");
    dpClient->SetShowCaption(false);
    dpStructure = NewPanel(u"dpStructure", u"Structure");
    dpLoupe = NewPanel(u"dpLoupe", u"Loupe");
    dpDebugMessages = NewPanel(u"dpDebugMessages", u"Debug Messages");
    dpInspector = NewPanel(u"dpInspector", u"Inspector");
    dpToDo = NewPanel(u"dpToDo", u"To-Do");
    // Closing one of these panels only hides it, so the Windows menu can show the same panel again
    // with its contents.
    for (TDockPanel* p : {dpStructure, dpLoupe, dpInspector})
        p->SetHideOnClose(true);

    // The panels are filled before they are docked. The desktop and the structure tree both take
    // pmMain from CreateMenus, and the debug panel takes the Images list from CreateImages.
    CreateDesktopPanel();
    CreateStructurePanel();
    CreateLoupePanel();
    CreateDebugMessagesPanel();
    CreateInspectorPanel();
    CreateToDoPanel();

    // The order of docking shapes the layout. The loupe goes below the client panel at a size of
    // 247. Structure and Inspector come later and dock against the site itself, not a panel, so
    // they stand beside both the client and the loupe.
    FDockSite->DockPanel(dpClient, nullptr, dsClient);
    FDockSite->DockPanel(dpLoupe, dpClient, dsBottom, 247);
    FDockSite->DockPanel(dpDebugMessages, dpLoupe, dsTab);
    FDockSite->DockPanel(dpStructure, nullptr, dsLeft, 193);
    FDockSite->DockPanel(dpInspector, nullptr, dsRight, 193);
    FDockSite->DockPanel(dpToDo, dpInspector, dsTab);
    // Page 0 is the panel that was docked first, so Loupe and Inspector lie in front, and Debug
    // Messages and To-Do behind them. The container is tested because a panel that shares its
    // place with no other may have none.
    if (auto* tabs = dpLoupe->TabContainer())
        tabs->SetActivePageIndex(0);
    if (auto* tabs = dpInspector->TabContainer())
        tabs->SetActivePageIndex(0);
}

// --- Panels ---------------------------------------------------------------------------

void TORVOSEMainForm::CreateStructurePanel()
{
    tcTree = New<TNUXTabControl>(this);
    tcTree->SetName(u"tcTree");
    tcTree->SetParent(dpStructure);
    tcTree->SetAlign(alBottom);
    tcTree->SetHeight(24);
    // The order matters beyond the captions: Localize replaces them by position with the parts of
    // one translated string.
    for (const char16_t* caption : {u"All", u"Layout", u"Controls"})
        tcTree->Tabs()->Add(caption, nullptr);
    tcTree->SetActiveIndex(0);
    tcTree->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOSEMainForm::tcTreeTabChanged));

    tvStructure = New<TNUXTreeList>(this);
    tvStructure->SetName(u"tvStructure");
    tvStructure->SetParent(dpStructure);
    tvStructure->SetAlign(alClient);
    tvStructure->OptionsView()->SetCheckBoxes(true);
    tvStructure->OptionsView()->Columns()->SetVisible(false);
    // The one column of names takes the panel's width.
    tvStructure->OptionsView()->Columns()->SetAutoWidth(true);
    // Nodes can be dragged to another place and also to another level, so a drop can change a
    // node's parent. The two drag handlers attached below are asked while the node moves and when
    // it is dropped.
    tvStructure->OptionsBehavior()->SetDragSorting(true);
    tvStructure->OptionsBehavior()->SetDragSortingAllowChangeLevel(true);
    tvStructure->Columns()->Add(u"");
    tvStructure->OptionsView()->Nodes()->SetImages(ilStructure);
    tvStructure->SetPopupMenu(pmMain);
    tvStructure->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSEMainForm::tvStructureFocusedNodeChanged));
    tvStructure->SetOnDblClick(TNotifyEvent(this, &TORVOSEMainForm::EditorDblClick));
    tvStructure->SetOnKeyDown(TKeyEvent(this, &TORVOSEMainForm::EditorKeyDown));
    tvStructure->SetOnNodeChecked(TNUXTreeListNodeEvent(this, &TORVOSEMainForm::tvStructureNodeChecked));
    tvStructure->SetOnDragSortingNodeOver(
        TNUXTreeListDragSortingNodeOver(this, &TORVOSEMainForm::tvStructureDragSortingNodeOver));
    tvStructure->SetOnDragSortingNodeDrop(
        TNUXTreeListDragSortingNodeDrop(this, &TORVOSEMainForm::tvStructureDragSortingNodeDrop));
}

void TORVOSEMainForm::CreateDesktopPanel()
{
    DesktopTabs = New<TORVOSEDesktopTabs>(this);
    DesktopTabs->SetName(u"DesktopTabs");
    DesktopTabs->SetParent(dpClient);
    DesktopTabs->SetAlign(alTop);
    DesktopTabs->SetHeight(34);
    DesktopTabs->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOSEMainForm::DesktopTabChanged));

    pnlDesktopTools = New<TNUXPanel>(this);
    pnlDesktopTools->SetName(u"pnlDesktopTools");
    pnlDesktopTools->SetParent(dpClient);
    pnlDesktopTools->SetAlign(alBottom);
    pnlDesktopTools->SetHeight(24);
    lbPlace = NewToolLabel(this, pnlDesktopTools, u"lbPlace", 140);
    lbSize = NewToolLabel(this, pnlDesktopTools, u"lbSize", 90);
    lbZOrder = NewToolLabel(this, pnlDesktopTools, u"lbZOrder", 50);

    cbDockChildren = New<TNUXCheckBox>(this);
    cbDockChildren->SetName(u"cbDockChildren");
    cbDockChildren->SetParent(pnlDesktopTools);
    cbDockChildren->SetAlign(alRight);
    cbDockChildren->SetWidth(120);
    cbDockChildren->SetCaption(u"Dock children");
    // Ticked before the handler is attached, so the starting state does not run DockChildrenClick
    // while DesignDesktop does not exist yet.
    cbDockChildren->SetChecked(true);
    cbDockChildren->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::DockChildrenClick));

    btnDesktopColor = New<TNUXPanel>(this);
    btnDesktopColor->SetName(u"btnDesktopColor");
    btnDesktopColor->SetParent(pnlDesktopTools);
    btnDesktopColor->SetAlign(alRight);
    btnDesktopColor->SetWidth(24);
    btnDesktopColor->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::DesktopColorClick));

    icbPlayerState = New<TNUXImageComboBox>(this);
    icbPlayerState->SetName(u"icbPlayerState");
    icbPlayerState->SetParent(pnlDesktopTools);
    icbPlayerState->SetAlign(alRight);
    icbPlayerState->SetWidth(110);
    icbPlayerState->SetImages(ilActions);
    // The position of an item is the player state it stands for: 0 stopped, 1 paused, 2 playing.
    // CoreMessage selects by that number, so the items must not be reordered. Only the images run
    // the other way, from 40 down to 38.
    icbPlayerState->Items()->Add(u"Stopped", 40);
    icbPlayerState->Items()->Add(u"Paused", 39);
    icbPlayerState->Items()->Add(u"Playing", 38);
    // The first state is selected before OnSelect is attached, so the set-up itself does not count
    // as a choice by the user.
    icbPlayerState->SetItemIndex(0);
    icbPlayerState->SetOnSelect(TNotifyEvent(this, &TORVOSEMainForm::PlayerStateChange));

    ruHorizontal = New<TORVOSERuler>(this);
    ruHorizontal->SetName(u"ruHorizontal");
    ruHorizontal->SetParent(dpClient);
    ruHorizontal->SetAlign(alTop);
    ruHorizontal->SetHeight(20);
    ruVertical = New<TORVOSERuler>(this);
    ruVertical->SetName(u"ruVertical");
    ruVertical->SetOrientation(mroVertical);
    ruVertical->SetParent(dpClient);
    ruVertical->SetAlign(alLeft);
    ruVertical->SetWidth(20);

    DesignDesktop = New<TORVOSEDesignDesktop>(this);
    DesignDesktop->SetName(u"DesignDesktop");
    DesignDesktop->SetParent(dpClient);
    DesignDesktop->SetAlign(alClient);
    // The desktop is given both rulers, so they have to be created before it. SetRulers later
    // shows or hides the two together.
    DesignDesktop->SetRulerHorz(ruHorizontal);
    DesignDesktop->SetRulerVert(ruVertical);
    DesignDesktop->SetComponentBar(cbPalette);
    // The desktop and the structure tree share this one pop-up, so its commands are the same in
    // both places.
    DesignDesktop->SetPopupMenu(pmMain);
    pmGuideline = New<TNUXPopupMenu>(this);
    pmGuideline->SetName(u"pmGuideline");
    // Unlike the layout items, each guideline item brings its own handler as a member pointer, so
    // no tags are needed.
    const auto guidelineItem = [this](const char16_t* AName, const char16_t* ACaption, void (TORVOSEMainForm::*AClick)(TObject*)) {
        auto* item = New<TNUXMenuItem>(this);
        item->SetName(AName);
        item->SetCaption(ACaption);
        item->SetOnClick(TNotifyEvent(this, AClick));
        pmGuideline->Items()->Add(item);
        return item;
    };
    miGuidelineMove = guidelineItem(u"miGuidelineMove", u"Move...", &TORVOSEMainForm::GuidelineMoveClick);
    miGuidelineRemove = guidelineItem(u"miGuidelineRemove", u"Remove", &TORVOSEMainForm::GuidelineRemoveClick);
    DesignDesktop->SetPopupMenuForGuideline(pmGuideline);
    DesignDesktop->SetOnDblClick(TNotifyEvent(this, &TORVOSEMainForm::EditorDblClick));
    DesignDesktop->SetOnKeyDown(TKeyEvent(this, &TORVOSEMainForm::EditorKeyDown));
    DesignDesktop->OnSelectionChanged = TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopSelectionChanged);
    DesignDesktop->OnStructureChanged = TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopStructureChanged);
    DesignDesktop->SetOnMouseWheel(TMouseWheelEvent(this, &TORVOSEMainForm::DesignDesktopMouseWheel));
    DesignDesktop->OnUpdatePlaceInfo = TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopPlaceInfoChanged);
    DesignDesktop->OnRename = TORVOSEDesignDesktopComponentEvent(this, &TORVOSEMainForm::DesignDesktopRename);
    DesignDesktop->OnVisibleChanged =
        TORVOSEDesignDesktopComponentEvent(this, &TORVOSEMainForm::DesignDesktopVisibleChanged);
    DesignDesktop->OnColorChanged = TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopColorChanged);
}

// The one place that chooses the loupe's control class. Name, parent, zoom and events are set by
// CreateLoupePanel on whatever is returned here.
TNUXMagnifierGlass* TORVOSEMainForm::CreateZoom() { return New<TNUXMagnifierGlass>(this); }

void TORVOSEMainForm::CreateLoupePanel()
{
    auto* strip = New<TNUXPanel>(this);
    strip->SetName(u"pnlLoupeTools");
    strip->SetParent(dpLoupe);
    strip->SetAlign(alBottom);
    strip->SetHeight(24);

    pnlColor = New<TNUXPanel>(this);
    pnlColor->SetName(u"pnlColor");
    pnlColor->SetParent(strip);
    pnlColor->SetAlign(alLeft);
    pnlColor->SetWidth(20);
    lbColor = NewToolLabel(this, strip, u"lbColor", 170);
    lbCursor = NewToolLabel(this, strip, u"lbCursor", 110);

    spZoom = New<TNUXSpinEdit>(this);
    spZoom->SetName(u"spZoom");
    spZoom->SetParent(strip);
    spZoom->SetAlign(alRight);
    spZoom->SetWidth(60);
    spZoom->OptionsValue()->SetMinValue(MinZoom);
    spZoom->OptionsValue()->SetMaxValue(MaxZoom);
    spZoom->OptionsValue()->SetAssignedValues({seavMinValue, seavMaxValue});
    // The starting value is set before OnChange is attached. ZoomChanged would otherwise run
    // before seZoom exists. The magnifier gets the same MinZoom below, so the two agree from the
    // start.
    spZoom->SetValue(MinZoom);
    spZoom->SetOnChange(TNotifyEvent(this, &TORVOSEMainForm::ZoomChanged));

    imShowGrid = New<TNUXPanel>(this);
    imShowGrid->SetName(u"imShowGrid");
    imShowGrid->SetParent(strip);
    imShowGrid->SetAlign(alRight);
    imShowGrid->SetWidth(20);
    imShowGrid->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::GridColorClick));

    cbShowGrid = New<TNUXCheckBox>(this);
    cbShowGrid->SetName(u"cbShowGrid");
    cbShowGrid->SetParent(strip);
    cbShowGrid->SetAlign(alRight);
    cbShowGrid->SetWidth(60);
    cbShowGrid->SetCaption(u"Grid");
    // The grid starts switched off, and its box cannot be used while the loupe opens at MinZoom.
    // The box and the spin edit share ZoomChanged, so one handler sees both settings.
    cbShowGrid->SetEnabled(false);
    cbShowGrid->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::ZoomChanged));

    seZoom = CreateZoom();
    seZoom->SetName(u"seZoom");
    seZoom->SetParent(dpLoupe);
    seZoom->SetAlign(alClient);
    seZoom->SetZoom(MinZoom);
    seZoom->SetShowGridLines(false);
    seZoom->SetOnUpdate(TNotifyEvent(this, &TORVOSEMainForm::LoupeUpdate));
    seZoom->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::ZoomClick));
}

void TORVOSEMainForm::CreateDebugMessagesPanel()
{
    tlLog = New<TNUXTreeList>(this);
    tlLog->SetName(u"tlLog");
    tlLog->SetParent(dpDebugMessages);
    tlLog->SetAlign(alClient);
    tlLog->OptionsView()->Columns()->SetVisible(false);
    // Several rows can be selected and deleted, so the log can be thinned out by hand.
    tlLog->OptionsSelection()->SetMultiSelect(true);
    tlLog->OptionsBehavior()->SetDeleting(true);
    tlLog->OptionsView()->Nodes()->SetImages(Images);
    // The first column keeps its 150 pixels and cannot be resized. The second has no fixed width
    // and fits itself to its text.
    TNUXTreeListColumn* time = tlLog->Columns()->Add(u"");
    time->SetWidth(150);
    time->SetCanResize(false);
    tlLog->Columns()->Add(u"")->SetAutoBestFit(true);
}

void TORVOSEMainForm::CreateInspectorPanel()
{
    tvObjectInspector = New<TNUXObjectInspector>(this);
    tvObjectInspector->SetName(u"tvObjectInspector");
    tvObjectInspector->SetParent(dpInspector);
    tvObjectInspector->SetAlign(alClient);
    tvObjectInspector->SetSearchBox(true);
    tvObjectInspector->OptionsView()->SetHighlightNonStorableProperties(false);
    // The inspector's events belong to its inner object, not to the control, so they are attached
    // through SubClass.
    TNUXObjectInspectorSubClass* inspector = tvObjectInspector->SubClass();
    inspector->OnPropertyAdd = TNUXObjectInspectorPropertyAddEvent(this, &TORVOSEMainForm::InspectorPropertyAdd);
    inspector->OnPropertyGetGroupName =
        TNUXObjectInspectorPropertyGetGroupNameEvent(this, &TORVOSEMainForm::InspectorGetGroupName);
    inspector->OnPopulated = TNotifyEvent(this, &TORVOSEMainForm::InspectorPopulated);
    inspector->OnPropertyChanged =
        TNUXObjectInspectorPropertyChangedEvent(this, &TORVOSEMainForm::InspectorPropertyChanged);
}

void TORVOSEMainForm::CreateToDoPanel()
{
    meToDo = New<TNUXMemo>(this);
    meToDo->SetName(u"meToDo");
    meToDo->SetParent(dpToDo);
    meToDo->SetAlign(alClient);
    meToDo->SetScrollBars(sstBoth);
}

// --- Window life --------------------------------------------------------------------

void TORVOSEMainForm::Localize()
{
    // The inherited step applies the language's texts first; the lines below then adjust what it
    // leaves. FProjectManager is tested because this method may run before the manager exists.
    TNUXLocalizableForm::Localize();
    // The options dialog's OK button reads as Apply in this program.
    if (TNUXLocalization* lang = CurrentLocalization()) {
        UnicodeString ok;
        // Copies the language's text for bOk over the one for btnApply in the loaded localization,
        // so this is repeated whenever Localize runs. A language without bOk keeps its own
        // btnApply text.
        if (lang->ReadStringEx(u"Options", u"bOk", ok))
            lang->WriteString(u"Options", u"btnApply", ok);
    }
    // The language names the window; the title names the project too.
    if (FProjectManager && FProjectManager->Loaded())
        UpdateCaption();
    // One message holds the captions of the structure tabs as parts: part 0 for All, 1 for Layout,
    // 2 for Controls. If the message is empty, the tabs keep the captions they have.
    const UnicodeString tabs = ReadLocalizedMessage(12);
    if (!tabs.empty())
        for (Integer i = 0; i < 3 && i < tcTree->Tabs()->Count(); ++i)
            tcTree->Tabs()->Items(i)->SetCaption(ExtractTextVariant(tabs, i));
    // The hint is borrowed from another form's section of the language file. The present hint is
    // the fallback, so a missing entry leaves it as it is.
    tvObjectInspector->SetSearchBoxTextHint(
        ReadLocalizedString(u"ORVOSEResourceManagerForm", u"seFilter.th", tvObjectInspector->SearchBoxTextHint()));
    UpdateInspectorCaption();
}

void TORVOSEMainForm::DoShow()
{
    TNUXLocalizableForm::DoShow();
    // Called by hand because no colour change has been reported yet, and the window should match
    // the desktop's colour when it appears.
    DesignDesktopColorChanged(DesignDesktop);
    if (FProjectManager->Loaded())
        return; // the skin forms hear of the loaded skin from the runtime
    // Posted, not called, so that the window finishes showing before a new project is made.
    // Dispatch receives the message.
    PostMessage(Handle(), WM_ORVOSE_NEW_PROJECT, 0, 0);
}

void TORVOSEMainForm::Dispatch(TMessage& Message)
{
    // Loaded is tested again when the message arrives, since a project may have been opened after
    // it was posted; New would replace that one. The message ends here and is not passed on to the
    // base class.
    if (Message.Msg == WM_ORVOSE_NEW_PROJECT) {
        // Without a skin runtime there is no project to make.
        if (ORVOSESkinRuntime() && !FProjectManager->Loaded())
            FProjectManager->New();
        return;
    }
    TNUXLocalizableForm::Dispatch(Message);
}

bool TORVOSEMainForm::CloseQuery()
{
    if (!TNUXLocalizableForm::CloseQuery())
        return false;
    // Without a skin runtime there is no project to save, so the window may close. Otherwise a
    // false answer from SaveQuery keeps it open.
    return !ORVOSESkinRuntime() || FProjectManager->SaveQuery();
}

void TORVOSEMainForm::UpdateCaption()
{
    // The localized title falls back to SORVOSECaption, and the project's name follows after a
    // dash: a project named Blue gives the title and then " - Blue". Localize calls this only
    // while a project is loaded.
    SetCaption(ReadLocalizedString(GetLangSection(), u"Caption", SORVOSECaption) + u" - " + FProjectManager->Name());
}

void TORVOSEMainForm::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    // The state number is used directly as an item index, so it is checked against the list first.
    // With three items, 0 to 2 are accepted, while -1 or 3 leaves the box unchanged.
    if (AMessage == ORVO_EVENT_PLAYER_STATE_CHANGED && AParam1 >= 0 && AParam1 < icbPlayerState->Items()->Count())
        icbPlayerState->SetItemIndex(AParam1);
    // What the options dialog applied is on disk with the window's own settings.
    if (AMessage == ORVO_EVENT_OPTIONS_SAVED)
        SaveSettings();
}

void TORVOSEMainForm::DockSiteDragOver(TObject*, TShiftState, const TPoint&, UnicodeString&, bool& AAllow,
                                       TNUXDropAction&)
{
    // Only dragged files are accepted; text or other data gets a refusal.
    AAllow = FDropTarget->HasFiles();
}

void TORVOSEMainForm::DockSiteDrop(TObject*, TShiftState, const TPoint&, TNUXDropAction)
{
    TNUXStringList* files = nullptr;
    if (!FDropTarget->GetFiles(files))
        return;
    // The first name is copied out before the list is freed, because the list is this method's to
    // free. If several files are dropped, only the first is opened; an empty list gives an empty
    // name, and nothing happens.
    const UnicodeString first = files->Count() > 0 ? files->Strings(0) : UnicodeString();
    Free(files);
    if (!first.empty() && ORVOSESkinRuntime())
        OpenFile(first);
}

void TORVOSEMainForm::OpenFile(const UnicodeString& AFileName)
{
    // If the user cancels the question about unsaved changes, the current project stays untouched.
    // Dropped files and the Recents menu both come through here.
    if (FProjectManager->SaveQuery())
        FProjectManager->Load(AFileName);
}

// --- Commands ------------------------------------------------------------------------

void TORVOSEMainForm::acNewExecute(TObject*)
{
    if (FProjectManager->SaveQuery())
        FProjectManager->New();
}

void TORVOSEMainForm::TemplateClick(TObject* Sender)
{
    // The tag is the template's number, given in AfterConstruction. The cast relies on this
    // handler being attached to components only.
    if (FProjectManager->SaveQuery())
        FProjectManager->New(static_cast<TComponent*>(Sender)->Tag());
}

void TORVOSEMainForm::acOpenExecute(TObject*) { FProjectManager->Load(); }
void TORVOSEMainForm::acSaveExecute(TObject*) { FProjectManager->Save(); }
void TORVOSEMainForm::acSaveAsExecute(TObject*) { FProjectManager->SaveAs(); }
void TORVOSEMainForm::acBuildExecute(TObject*) { FProjectManager->Build(); }
void TORVOSEMainForm::acBuildAsExecute(TObject*) { FProjectManager->BuildAs(); }
void TORVOSEMainForm::acBuildAndRunExecute(TObject*) { FProjectManager->BuildAndRun(); }
void TORVOSEMainForm::acImportExecute(TObject*) { FProjectManager->Import(); }
void TORVOSEMainForm::acExportExecute(TObject*) { FProjectManager->ExportTo(); }
// Close runs CloseQuery first, so this command too can be stopped by the question about unsaved
// changes.
void TORVOSEMainForm::acExitExecute(TObject*) { Close(); }
void TORVOSEMainForm::acAboutExecute(TObject*) { ShowAbout(); }

void TORVOSEMainForm::RecentClick(TObject* Sender)
{
    // The file name is recovered from the caption. UpdateRecents doubled each "&", and StripHotkey
    // turns the pair back into one: "R&D" is shown from "R&&D" and opened as "R&D". The two steps
    // must change together.
    OpenFile(StripHotkey(static_cast<TMenuItem*>(Sender)->Caption()));
}

void TORVOSEMainForm::UpdateRecents()
{
    TORVOSEProjectRecents* recents = FProjectManager->Recents();
    // The list is validated before it is counted, so the menu is built from what remains
    // afterwards.
    recents->Validate();
    miRecents->Clear();
    for (Integer i = 0; i < recents->Count(); ++i) {
        auto* item = New<TNUXMenuItem>(this);
        // The name as it is: no hotkey taken from an "&" in it.
        item->SetCaption(StringReplace(recents->Strings(i), u"&", u"&&", {rfReplaceAll}));
        item->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::RecentClick));
        miRecents->Add(item);
    }
    // With no recent files the submenu is greyed out, so it does not open as an empty list.
    miRecents->SetEnabled(recents->Count() > 0);
}

void TORVOSEMainForm::pmFilePopup(TObject*) { UpdateRecents(); }

void TORVOSEMainForm::pmDesktopPopup(TObject*)
{
    // The tick is renewed whenever the menu opens, so it is right no matter how the rulers were
    // last changed.
    acRulers->SetChecked(Rulers());
    UpdateMenuState();
}

void TORVOSEMainForm::acRulersExecute(TObject*)
{
    SetRulers(!Rulers());
    SaveSettings();
}

// Keeps the field, both rulers and the menu tick in step, so other code should not set them one by
// one. It does not save; acRulersExecute does that after a change by the user.
void TORVOSEMainForm::SetRulers(bool AValue)
{
    FRulers = AValue;
    ruHorizontal->SetVisible(AValue);
    ruVertical->SetVisible(AValue);
    acRulers->SetChecked(AValue);
}

// Returns null for a tag it does not know, and both callers test for that.
TDockPanel* TORVOSEMainForm::WindowsPanel(TMenuItem* AItem) const
{
    switch (AItem->Tag()) {
    case WindowsTagInspector: return dpInspector;
    case WindowsTagLoupe: return dpLoupe;
    case WindowsTagStructure: return dpStructure;
    case WindowsTagDebugMessages: return dpDebugMessages;
    case WindowsTagToDo: return dpToDo;
    default: return nullptr;
    }
}

void TORVOSEMainForm::WindowsItemClick(TObject* Sender)
{
    if (TDockPanel* panel = WindowsPanel(static_cast<TMenuItem*>(Sender))) {
        panel->SetVisible(!panel->Visible());
        // A panel that has just been shown may lie behind another tab. Debug Messages, for
        // example, shares its container with Loupe, so its page is brought to the front. A panel
        // outside a tab container needs no such step.
        if (panel->Visible())
            if (TDockTabContainer* tabs = panel->TabContainer())
                tabs->SetActivePageIndex(tabs->IndexOf(panel));
        SaveSettings();
    }
}

void TORVOSEMainForm::pmWindowsPopup(TObject*)
{
    for (Integer i = 0; i < pmWindows->Items()->Count(); ++i) {
        TMenuItem* item = pmWindows->Items()->Items(i);
        // Separators and action items are skipped before their tag is read. An item without a tag
        // of its own has 0, which is also Inspector's, so Reset Layout would otherwise get
        // Inspector's tick.
        if (TDockPanel* panel = item->IsLine() || item->Action() ? nullptr : WindowsPanel(item))
            item->SetChecked(panel->Visible());
    }
}

void TORVOSEMainForm::acResetLayoutExecute(TObject*)
{
    // The stream stands at its end after it was written or last read, so it is rewound; otherwise
    // there would be nothing left to load.
    FDefaultDockingLayout->SetPosition(0);
    FDockSite->LoadLayoutFromStream(FDefaultDockingLayout.get());
    // Saved at once, so the next start opens with the restored layout and not the one the user has
    // just given up.
    SaveSettings();
}

bool TORVOSEMainForm::HelpFileExists() { return FileExists(CoreHelpFileName()); }

void TORVOSEMainForm::OpenHelpFile(const UnicodeString& AFileName) { ShellOpen(AFileName); }

// Without a help file the command does nothing and shows no message.
void TORVOSEMainForm::acHelpExecute(TObject*)
{
    if (HelpFileExists())
        OpenHelpFile(CoreHelpFileName());
}

void TORVOSEMainForm::ShowAbout() { ORVOSEShowAbout(); }

// --- Dock captions -------------------------------------------------------------------

TRect TORVOSEDockControlPainter::CaptionTextRect(TDockPanel* Panel, const TRect& Rect) const
{
    TCustomImageList* images = Panel->Site() ? Panel->Site()->Images() : nullptr;
    // The full rectangle is returned when there is no site, no image list or no valid image index,
    // so the text starts at the left edge. The upper bound covers a list that is shorter than the
    // panel's index.
    if (!images || Panel->ImageIndex() < 0 || Panel->ImageIndex() >= images->Count())
        return Rect;
    // The text moves right by the image's width and a gap on both sides. With a 16-pixel image, a
    // spacing of 3 and a left edge of 10, it starts at 10 + 16 + 6 = 32.
    return {Rect.Left + images->Width() + 2 * ButtonSpacing(), Rect.Top, Rect.Right, Rect.Bottom};
}

void TORVOSEDockControlPainter::PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active)
{
    const TRect text = CaptionTextRect(Panel, Rect);
    // A shifted left edge means that CaptionTextRect found a site, a list and a valid index, so
    // they are used here without being tested again. A change to its conditions must keep that
    // promise.
    if (text.Left != Rect.Left) {
        TCustomImageList* images = Panel->Site()->Images();
        // The image is centred in the caption's height: from 0 to 24 with a 16-pixel image it is
        // drawn at (0 + 24 - 16) / 2 = 4.
        images->Draw(Canvas, Rect.Left, (Rect.Top + Rect.Bottom - images->Height()) / 2, Panel->ImageIndex());
    }
    // Assign copies the whole font, so the bold style and the colour have to come after it or they
    // would be lost.
    Canvas->Font()->Assign(CaptionFont());
    Canvas->Font()->SetStyle({fsBold});
    Canvas->Font()->SetColor(CaptionTextColor(Active));
    RECT r = ToRECT(text);
    // Keeps DrawText from filling the background behind the letters, which would cover the caption
    // bar already painted there.
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    const UnicodeString caption = Panel->Caption();
    // DT_NOPREFIX shows an "&" in a caption as it is instead of underlining the next letter. A
    // caption that is too long ends in an ellipsis, and vertical centring works only together with
    // DT_SINGLELINE.
    DrawText(Canvas->Handle(), caption.c_str(), Integer(caption.size()), &r,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}
