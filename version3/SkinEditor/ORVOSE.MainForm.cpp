// The main window's construction in the editor's order, its panels, its
// life from shown to freed, its settings and the project owner's part.
#include "version3/SkinEditor/ORVOSE.MainForm.h"

#include "platform/classes/Resources.h"
#include "platform/dock/DockControls.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/MessageCore.h"
#include "version3/Bridge/Bridge.ColorPicker.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Dialogs.MUI.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Controls/NUX.TabControl.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.About.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"
#include "version3/SkinEditor/ORVOSE.DockHelpers.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEditor/ORVOSE.Magnifier.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.Options.Skin.h"
#include "version3/SkinEditor/ORVOSE.Providers.h"
#include "version3/SkinEditor/ORVOSE.Rulers.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

// Builds the skin editor's window in code, wires its controls to handlers and keeps its state in
// the shared config file. The constructor creates images, actions, menus, toolbar and dock site in
// that order, since later parts take earlier ones. It then creates the project manager, records
// the default layout, reads the settings and opens a file named on the command line. When the
// window shows without a project, a posted message brings up the startup dialog. Globals published
// on the way are withdrawn by ReleaseShared, both on a failed start and before destruction.
// Guideline data travels inside the project through EndProjectLoading and StoreEditorData.
IMPLEMENT_CLASS(TORVOSEMainForm)

namespace {

// Has to be set before the main form is constructed, because the constructor reads it once and
// later changes open nothing.
UnicodeString CommandLine;

// The dash is a placeholder that stands until a handler writes a real value into the label. The
// form owns the label, while AParent decides where it appears.
TNUXLabel* NewToolLabel(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, Integer AWidth)
{
    auto* label = New<TNUXLabel>(AOwner);
    label->SetName(AName);
    label->SetParent(AParent);
    label->SetAlign(alLeft);
    label->SetWidth(AWidth);
    label->SetCaption(u"-");
    return label;
}

// A plain panel serves as a colour swatch. Callers that want it clickable attach OnClick
// themselves, as is done for btnDesktopColor and imShowGrid but not for pnlColor.
TNUXPanel* NewColorBox(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, TAlign AAlign)
{
    auto* box = New<TNUXPanel>(AOwner);
    box->SetName(AName);
    box->SetParent(AParent);
    box->SetAlign(AAlign);
    box->SetWidth(20);
    return box;
}

// The panel gets an owner but no parent here. It takes its place in the window when CreateDockSite
// docks it.
TDockPanel* NewPanel(TComponent* AOwner, const char16_t* AName, const char16_t* ACaption)
{
    auto* panel = New<TDockPanel>(AOwner);
    panel->SetName(AName);
    panel->SetCaption(ACaption);
    return panel;
}

} // namespace

const UnicodeString& ORVOSECommandLine() { return CommandLine; }
void SetORVOSECommandLine(const UnicodeString& AValue) { CommandLine = AValue; }

TORVOSEMainForm::TORVOSEMainForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    // The form and its controls.
    SetName(u"ORVOSEMainForm");
    Constraints()->SetMinWidth(MinWidth);
    Constraints()->SetMinHeight(MinHeight);
    SetBounds(0, 0, 1024, 720);
    SetPosition(poScreenCenter);
    // Lets the form see keystrokes before the focused control does.
    SetKeyPreview(true);
    // The order of these five calls matters: the toolbar reads FMenuBar's position and ilToolBar,
    // and the dock site's panels take pmMain, ilStructure, ilQuickAccess and the toolbar's
    // cbPalette.
    CreateImages();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateDockSite();

    SetCaption(SORVOSEMainCaption);
    FStructureWatch = New<TORVOSEStructureWatch>();
    // The callback holds a bare pointer to this form, so the watch must not outlive it. The
    // failure path below and the destructor both free it.
    FStructureWatch->OnRemoved = [this](TComponent* AComponent) { StructureObjectRemoved(AComponent); };
    // Published before the try block, so a failure at a later step is undone by ReleaseShared in
    // the handler.
    SetDesignDesktop(DesignDesktop);
    try {
        ConfigureSkinEngine();
        TORVOOptionsForm::SetAboutHandler([] { TORVOSEAbout::Execute(); });
        TORVOOptionsForm::SetAppliedHandler([this] { SaveSettings(); });
        FProjectManager = New<TORVOSEProjectManager>(this);
        // The designed layout, before the user's is read.
        FDefaultLayout = std::make_unique<TMemoryStream>();
        // ConfigLoad below replaces the docking with the user's saved layout, so the built-in
        // arrangement can be captured only at this point.
        FDockSite->SaveLayoutToStream(FDefaultLayout.get());
        TORVOSEProviders::InitializeEmulators();
        // The preview's scenes, which the desktop tabs list and a skin fills.
        TORVOSEProviders::RegisterMasterForms();
        TORVOSEProviders::InitializeDemoData();
        FillDesktopTabs(DesktopTabs->Tabs());
        FillPalette();
        // Needs FProjectManager, which was created above, as well as the desktop and magnifier
        // made by CreateDockSite, because their pointers are handed to the option frames.
        RegisterOptionFrames();
        ConfigLoad(CoreConfigFile());
        // Until this is set SaveSettings returns at once, so a save requested while settings are
        // still being read cannot overwrite the file with half-restored values.
        FSettingsLoaded = true;
        // Comes after the settings, so the project loads into a window whose language, layout and
        // preview switches are already in place. DoShow later sees it as loaded and skips the
        // startup dialog.
        OpenCommandLineFile(ORVOSECommandLine());
        UpdateMenuState();
    } catch (...) {
        // A window that could not start leaves nothing of it published.
        ReleaseShared();
        // C++ does not run the destructor of an object whose constructor throws, so the two
        // helpers without an owner are freed here by hand. ReleaseShared has already detached the
        // painter from the dock site.
        Free(FCaptionPainter);
        Free(FStructureWatch);
        throw;
    }
}

// Takes back what the constructor made reachable from outside the form. It is called from the
// constructor's failure path and from BeforeDestruction, in both cases while the child controls
// still exist, which the calls on tvStructure and FDockSite require.
void TORVOSEMainForm::ReleaseShared()
{
    // The context holds pointers to the project manager, the desktop and the magnifier, so it is
    // emptied before any of them goes away.
    ORVOSEOptionsContext() = {};
    TORVOOptionsForm::SetAboutHandler({});
    TORVOOptionsForm::SetAppliedHandler({});
    SetDesignDesktop(nullptr);
    tvStructure->Clear();
    FStructureWatch->Clear();
    // Freed ahead of the form's other components although the form owns it. The pointer becomes
    // null, which Localize tests for.
    FreeAndNil(FProjectManager);
    // The dock site outlives the painter, so it must let go of the pointer before the caller frees
    // the painter.
    FDockSite->SetCaptionPainter(nullptr);
}

// Does the work that needs live controls and a live project manager. ConfigSave reads both, so it
// has to run before ReleaseShared frees the manager, and the project is unloaded between the two.
void TORVOSEMainForm::BeforeDestruction()
{
    // Before the controls go.
    DesignDesktop->SetCurrentForm(nullptr);
    ConfigSave(CoreConfigFile());
    FProjectManager->Unload();
    FDefaultLayout.reset();
    ReleaseShared();
    TNUXLocalizableForm::BeforeDestruction();
}

TORVOSEMainForm::~TORVOSEMainForm()
{
    // The painter and the watch were created without an owner, so no component frees them. By now
    // BeforeDestruction has detached the painter and cleared the watch.
    Free(FCaptionPainter);
    Free(FStructureWatch);
}

// --- The form's parts ------------------------------------------------------------------

void TORVOSEMainForm::CreateImages()
{
    ilToolBar = New<TNUXImageList>(this);
    ilToolBar->SetName(u"ilToolBar");
    ilToolBar->SetWidth(32);
    ilToolBar->SetHeight(32);
    ilToolBar->LoadFromResource(HInstance, u"ORVO3SE_TOOLBAR");
    ilStructure = New<TNUXImageList>(this);
    ilStructure->SetName(u"ilStructure");
    ilStructure->SetWidth(16);
    ilStructure->SetHeight(16);
    ilStructure->LoadFromResource(HInstance, u"ORVO3SE_STRUCTURE");
    ilQuickAccess = New<TNUXImageList>(this);
    ilQuickAccess->SetName(u"ilQuickAccess");
    ilQuickAccess->SetWidth(16);
    ilQuickAccess->SetHeight(16);
    ilQuickAccess->LoadFromResource(HInstance, u"ORVO3SE_QUICKACCESS");
}

void TORVOSEMainForm::CreateToolBar()
{
    FToolBar = New<TDockToolBar>(this);
    FToolBar->SetName(u"bmToolBar");
    // Top bars stack by their tops: placed below the menu bar first.
    FToolBar->SetBounds(0, FMenuBar->Top() + FMenuBar->Height(), Width(), 40);
    FToolBar->SetParent(this);
    FToolBar->SetAlign(alTop);
    FToolBar->SetImages(ilToolBar);
    // Each pair is an action and its picture's index in ilToolBar. A null action stands for a
    // separator, and its -1 is never read.
    const std::pair<TAction*, Integer> buttons[] = {{acOpen, 0},           {acSave, 1},  {acOptions, 2}, {nullptr, -1},
                                                    {acForms, 3},          {acCustomProviders, 4},       {nullptr, -1},
                                                    {acBuild, 5},          {acBuildAndRun, 6},           {nullptr, -1}};
    for (const auto& [action, image] : buttons) {
        if (!action) {
            FToolBar->AddSeparator();
            continue;
        }
        // The index is stored on the action itself, before the button is made from it.
        action->SetImageIndex(image);
        FToolBar->AddButton(action);
    }
    // The bar measures its buttons through the window.
    HandleNeeded();
    cbPalette = New<TORVOSEComponentBar>(this);
    cbPalette->SetName(u"cbPalette");
    cbPalette->SetParent(FToolBar);
    // The palette fills the bar, so its left margin is what keeps it off the buttons. If the last
    // item's right edge is at 300, the palette starts at 308, leaving a gap of 8 pixels.
    cbPalette->TControl::Margins()->SetBounds(FToolBar->ButtonRect(FToolBar->ButtonCount() - 1).Right + 8, 4, 4, 4);
    cbPalette->SetAlignWithMargins(true);
    cbPalette->SetAlign(alClient);
}

void TORVOSEMainForm::FillPalette()
{
    for (const TORVOSEComponentPaletteEntry& entry : ORVOSEComponentPaletteEntries())
        cbPalette->AddComponentInfo(entry.Info, entry.Group);
}

// Panels are created first, then filled, then docked. The fill methods use the panels as parents,
// and the docking calls at the end produce the layout that the constructor saves as the default.
void TORVOSEMainForm::CreateDockSite()
{
    FDockSite = New<TDockSite>(this);
    FDockSite->SetName(u"dsMain");
    FDockSite->SetParent(this);
    FDockSite->SetAlign(alClient);
    // Not a component and without an owner, so the form must detach and free it itself.
    FCaptionPainter = New<TORVOSEDockControlPainter>();
    FDockSite->SetCaptionPainter(FCaptionPainter);
    FDockSite->SetImages(ilStructure);

    dpDesktop = NewPanel(this, u"dpDesktop", u"Desktop");
    dpDesktop->SetShowCaption(false);
    dpStructure = NewPanel(this, u"dpStructure", u"Structure");
    dpInspector = NewPanel(this, u"dpInspector", u"Object Inspector");
    dpZoom = NewPanel(this, u"dpZoom", u"Magnifier");
    // These three can be hidden by the user, and DockPanelClosing handles their close buttons. The
    // desktop panel is left out and shows no caption.
    for (TDockPanel* panel : {dpStructure, dpInspector, dpZoom}) {
        panel->SetHideOnClose(true);
        panel->SetOnCloseQuery(TCloseQueryEvent(this, &TORVOSEMainForm::DockPanelClosing));
    }
    CreateDesktopPanel();
    CreateStructurePanel();
    CreateInspectorPanel();
    CreateZoomPanel();

    // The order is part of the layout, because a panel can be placed beside another only once that
    // one is docked. The magnifier takes 200 pixels under the desktop, the structure tree takes
    // 260 at the left, and the inspector then takes 330 from the bottom of the structure panel.
    FDockSite->DockPanel(dpDesktop, nullptr, dsClient);
    FDockSite->DockPanel(dpZoom, dpDesktop, dsBottom, 200);
    FDockSite->DockPanel(dpStructure, nullptr, dsLeft, 260);
    FDockSite->DockPanel(dpInspector, dpStructure, dsBottom, 330);
}

// AClick is a pointer to a method of this form, and null leaves the box without a handler. The
// handler is attached at once, so later state changes that notify will reach it.
TNUXCheckBox* TORVOSEMainForm::NewCheckBox(TWinControl* AParent, const char16_t* AName, const char16_t* ACaption,
                                           Integer AWidth, void (TORVOSEMainForm::*AClick)(TObject*))
{
    auto* box = New<TNUXCheckBox>(this);
    box->SetName(AName);
    box->SetParent(AParent);
    box->SetAlign(alRight);
    box->SetWidth(AWidth);
    box->SetCaption(ACaption);
    if (AClick)
        box->SetOnClick(TNotifyEvent(this, AClick));
    return box;
}

// The desktop is created last because it is given the rulers and the guideline menu made here,
// along with cbPalette from the toolbar and pmMain.
void TORVOSEMainForm::CreateDesktopPanel()
{
    DesktopTabs = New<TORVOSEDesktopTabs>(this);
    DesktopTabs->SetName(u"DesktopTabs");
    DesktopTabs->SetParent(dpDesktop);
    DesktopTabs->SetAlign(alTop);
    DesktopTabs->SetHeight(30);
    DesktopTabs->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOSEMainForm::DesktopTabsTabChanged));

    pnlTools = New<TNUXPanel>(this);
    pnlTools->SetName(u"pnlTools");
    pnlTools->SetParent(dpDesktop);
    pnlTools->SetAlign(alBottom);
    pnlTools->SetHeight(24);
    lbPlace = NewToolLabel(this, pnlTools, u"lbPlace", 140);
    lbSize = NewToolLabel(this, pnlTools, u"lbSize", 80);
    lbZOrder = NewToolLabel(this, pnlTools, u"lbZOrder", 40);
    btnDesktopColor = NewColorBox(this, pnlTools, u"btnDesktopColor", alRight);
    btnDesktopColor->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::btnDesktopColorClick));
    cbDockChildren =
        NewCheckBox(pnlTools, u"cbDockChildren", u"Dock Children", 110, &TORVOSEMainForm::cbDockChildrenClick);
    cbShowVisualization = NewCheckBox(pnlTools, u"cbShowVisualization", u"Show Visualization", 130,
                                      &TORVOSEMainForm::cbShowVisualizationClick);
    cbShowCover = NewCheckBox(pnlTools, u"cbShowCover", u"Show Cover", 100, &TORVOSEMainForm::cbShowCoverClick);

    ruHorizontal = New<TORVOSERuler>(this);
    ruHorizontal->SetName(u"ruHorizontal");
    ruHorizontal->SetParent(dpDesktop);
    ruHorizontal->SetAlign(alTop);
    ruHorizontal->SetHeight(21);
    ruVertical = New<TORVOSERuler>(this);
    ruVertical->SetName(u"ruVertical");
    ruVertical->SetOrientation(mroVertical);
    ruVertical->SetParent(dpDesktop);
    ruVertical->SetAlign(alLeft);
    ruVertical->SetWidth(21);

    pmGuidelines = New<TNUXPopup>(this);
    pmGuidelines->SetName(u"pmGuidelines");
    miGuidelineMove = AddItem(pmGuidelines->Items(), u"miGuidelineMove", u"Move...", 0, &TORVOSEMainForm::GuidelineMoveClick);
    miGuidelineRemove =
        AddItem(pmGuidelines->Items(), u"miGuidelineRemove", u"Remove", 0, &TORVOSEMainForm::GuidelineRemoveClick);

    DesignDesktop = New<TORVOSEDesignDesktop>(this);
    DesignDesktop->SetName(u"DesignDesktop");
    DesignDesktop->SetParent(dpDesktop);
    DesignDesktop->SetAlign(alClient);
    // Links the palette on the toolbar to the design surface, which is why CreateToolBar must run
    // before CreateDockSite.
    DesignDesktop->SetComponentBar(cbPalette);
    DesignDesktop->SetRulerHorz(ruHorizontal);
    DesignDesktop->SetRulerVert(ruVertical);
    DesignDesktop->SetPopupMenu(pmMain);
    // Guidelines get their own menu with Move and Remove, separate from pmMain on the rest of the
    // desktop.
    DesignDesktop->SetPopupMenuForGuideline(pmGuidelines);
    DesignDesktop->QuickAccessToolbar()->SetImages(ilQuickAccess);
    DesignDesktop->QuickAccessToolbar()->AddItem(acEditPlaceInfo, 0);
    DesignDesktop->QuickAccessToolbar()->AddItem(acEditBindings, 1);
    DesignDesktop->SetOnDblClick(TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopDblClick));
    DesignDesktop->SetOnMouseWheel(TMouseWheelEvent(this, &TORVOSEMainForm::DesignDesktopMouseWheel));
    DesignDesktop->OnColorChanged = TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopColorChanged);
    DesignDesktop->OnReferenceNotFound =
        TORVOSEDesignDesktopReferenceEvent(this, &TORVOSEMainForm::DesignDesktopReferenceNotFound);
    DesignDesktop->OnRename = TORVOSEDesignDesktopComponentEvent(this, &TORVOSEMainForm::DesignDesktopRename);
    DesignDesktop->OnSelectionChanged = TNotifyEvent(this, &TORVOSEMainForm::DesktopSelectionChanged);
    DesignDesktop->OnStructureChanged = TNotifyEvent(this, &TORVOSEMainForm::StructureChanged);
    DesignDesktop->OnUpdatePlaceInfo = TNotifyEvent(this, &TORVOSEMainForm::DesignDesktopUpdatePlaceInfo);
}

void TORVOSEMainForm::CreateStructurePanel()
{
    tcTree = New<TNUXTabControl>(this);
    tcTree->SetName(u"tcTree");
    tcTree->SetParent(dpStructure);
    tcTree->SetAlign(alTop);
    tcTree->SetHeight(24);
    // Localize replaces these captions by index, so a changed order or number of tabs must be
    // matched there and in the localized message.
    for (const char16_t* caption : {u"All", u"Layout", u"Controls"})
        tcTree->Tabs()->AddTab(caption, nullptr);
    // Attached after the tabs are added, so that adding them cannot call tcTreeChange while
    // tvStructure does not exist yet.
    tcTree->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOSEMainForm::tcTreeChange));

    tvStructure = New<TNUXTreeView>(this);
    tvStructure->SetName(u"tvStructure");
    tvStructure->SetParent(dpStructure);
    tvStructure->SetAlign(alClient);
    tvStructure->SetImages(ilStructure);
    tvStructure->OptionsBehavior()->SetShowCheckBoxes(true);
    tvStructure->SetPopupMenu(pmMain);
    tvStructure->OnChecked = TNUXTreeViewItemState(this, &TORVOSEMainForm::tvStructureChecked);
    tvStructure->OnSelect = TNUXTreeViewItemState(this, &TORVOSEMainForm::tvStructureSelect);
    tvStructure->OnDropOver = TNUXTreeViewDropOverEvent(this, &TORVOSEMainForm::tvStructureDropOver);
    tvStructure->OnDrop = TNUXTreeViewDropEvent(this, &TORVOSEMainForm::tvStructureDrop);
    tvStructure->OnNodeDblClick = TNUXTreeViewNodeDblClick(this, &TORVOSEMainForm::tvStructureNodeDblClick);
}

void TORVOSEMainForm::CreateInspectorPanel()
{
    tvObjectInspector = New<TORVOSEObjectInspector>(this);
    tvObjectInspector->SetName(u"tvObjectInspector");
    tvObjectInspector->SetParent(dpInspector);
    tvObjectInspector->SetAlign(alClient);
    tvObjectInspector->OnPopulated = TNotifyEvent(this, &TORVOSEMainForm::tvObjectInspectorPopulated);
    tvObjectInspector->OnPropertyAdd =
        TORVOSEObjectInspectorPropertyAddEvent(this, &TORVOSEMainForm::tvObjectInspectorPropertyAdd);
    tvObjectInspector->OnPropertyChanged =
        TORVOSEObjectInspectorPropertyChangedEvent(this, &TORVOSEMainForm::tvObjectInspectorPropertyChanged);
}

void TORVOSEMainForm::CreateZoomPanel()
{
    auto* strip = New<TNUXPanel>(this);
    strip->SetName(u"pnlZoomTools");
    strip->SetParent(dpZoom);
    strip->SetAlign(alBottom);
    strip->SetHeight(24);
    pnlColor = NewColorBox(this, strip, u"pnlColor", alLeft);
    lbColor = NewToolLabel(this, strip, u"lbColor", 170);
    lbCursor = NewToolLabel(this, strip, u"lbCursor", 120);

    spZoom = New<TNUXSpinEdit>(this);
    spZoom->SetName(u"spZoom");
    spZoom->SetParent(strip);
    spZoom->SetAlign(alRight);
    spZoom->SetWidth(60);
    spZoom->OptionsValue()->SetMinValue(TORVOSEZoom::ZoomMin);
    spZoom->OptionsValue()->SetMaxValue(TORVOSEZoom::ZoomMax);
    // Marks both limits as explicitly assigned, in addition to giving them their values.
    spZoom->OptionsValue()->SetAssignedValues({seavMinValue, seavMaxValue});
    spZoom->SetValue(TORVOSEZoom::ZoomMin);
    // Attached after the first value is set, so spZoomChange is not called from here while seZoom
    // is still to be created.
    spZoom->SetOnChange(TNotifyEvent(this, &TORVOSEMainForm::spZoomChange));
    imShowGrid = NewColorBox(this, strip, u"imShowGrid", alRight);
    imShowGrid->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::imShowGridClick));
    // Shares spZoomChange with the spin edit, so one handler deals with both zoom and grid. The
    // box starts disabled.
    cbShowGrid = NewCheckBox(strip, u"cbShowGrid", u"Grid", 60, &TORVOSEMainForm::spZoomChange);
    cbShowGrid->SetEnabled(false);

    seZoom = New<TORVOSEZoom>(this);
    seZoom->SetName(u"seZoom");
    seZoom->SetParent(dpZoom);
    seZoom->SetAlign(alClient);
    seZoom->OnUpdate = TNotifyEvent(this, &TORVOSEMainForm::seZoomUpdate);
}

void TORVOSEMainForm::RegisterOptionFrames()
{
    // The clone offset flag is passed by address, so the options work on the same variable that
    // ConfigLoad fills and ConfigSave writes.
    ORVOSEOptionsContext() = {FProjectManager, DesignDesktop, seZoom, &TORVOSECloneHelper::OffsetClonnedElements};
    ORVOSERegisterOptionFrames();
}

// --- Window life ---------------------------------------------------------------------------

void TORVOSEMainForm::Localize()
{
    TNUXLocalizableForm::Localize();
    LoadCommonDialogTexts();
    // One message holds the captions of the three tabs as variants, picked out by index 0 to 2. If
    // the message is empty the tabs keep their present captions.
    const UnicodeString tabs = ReadLocalizedMessage(12);
    if (!tabs.empty())
        for (Integer i = 0; i < 3; ++i)
            tcTree->Tabs()->Items(i)->SetCaption(ExtractTextVariant(tabs, i));
    // The menu bar's entries and the panels' captions are no component's
    // texts: each is read under its menu's or panel's name.
    for (Integer i = 0; i < FMenuBar->MenuCount(); ++i)
        FMenuBar->SetMenuCaption(
            i, ReadLocalizedString(GetLangSection(), FMenuBar->Menus(i)->Name(), FMenuBar->MenuCaption(i)));
    // The inspector is not in this list because UpdateInspectorCaption sets its caption below. The
    // present caption is passed as the fallback text.
    for (TDockPanel* panel : {dpStructure, dpZoom})
        panel->SetCaption(ReadLocalizedString(GetLangSection(), panel->Name(), panel->Caption()));
    // The manager is null before the constructor creates it and again after ReleaseShared, so both
    // its existence and a loaded project are checked before the title is built from the project's
    // name.
    if (FProjectManager && FProjectManager->IsLoaded())
        UpdateCaption();
    UpdateInspectorCaption();
}

// A project from the command line was loaded before the window was visible, so the after-load
// notice is sent to the skinned windows again now. Otherwise the startup dialog is posted rather
// than called, which lets showing finish before a dialog opens on top.
void TORVOSEMainForm::DoShow()
{
    TNUXLocalizableForm::DoShow();
    DesignDesktopColorChanged(DesignDesktop);
    if (FProjectManager->IsLoaded())
        SkinEngineManager()->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyAfterLoad, 0, false);
    else
        PostMessage(Handle(), WM_ORVOSE_STARTUP, 0, 0);
}

void TORVOSEMainForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ORVOSE_STARTUP:
        ShowStartupDialog();
        return;
    case WM_ORVOSE_REBUILDSTRUCTURE:
        // Cleared before the rebuild, so whatever RebuildStructure calls already sees no rebuild
        // pending.
        FRebuildPosted = false;
        RebuildStructure();
        return;
    default:
        TNUXLocalizableForm::Dispatch(Message);
    }
}

// The dialog fills fileName by reference, and it is used only for the open choice. Dismissing the
// dialog closes the editor, unless a project is already loaded by then.
void TORVOSEMainForm::ShowStartupDialog()
{
    UnicodeString fileName;
    switch (TORVOSENewProjectDialog::Execute(FProjectManager->Recents(), fileName)) {
    case scOpenFile: FProjectManager->Load(fileName); break;
    case scNewFromCustom: FProjectManager->New(0); break;
    case scNewAllInOne: FProjectManager->New(1); break;
    default:
        if (!FProjectManager->IsLoaded())
            Close();
    }
}

bool TORVOSEMainForm::CloseQuery()
{
    // The short circuit matters: the user is asked about unsaved work only after the inherited
    // check has agreed to close.
    return TNUXLocalizableForm::CloseQuery() && FProjectManager->SaveQuery();
}

// Turns a close into a hide. The panel is hidden before SaveSettings runs, so the stored docking
// layout already has it hidden. Sender is cast unchecked, so this handler may be attached to dock
// panels only.
void TORVOSEMainForm::DockPanelClosing(TObject* Sender, bool& CanClose)
{
    CanClose = false;
    static_cast<TDockPanel*>(Sender)->SetVisible(false);
    SaveSettings();
}

void TORVOSEMainForm::OpenCommandLineFile(const UnicodeString& AFileName)
{
    if (AFileName.empty())
        return;
    const UnicodeString ext = LowerCase(ExtractFileExt(AFileName));
    // Searches for the extension as a whole entry of the filter list. For "Test.ABC" the text
    // sought is "*.abc;", and the closing semicolon keeps a shorter ".ab" from matching it. A file
    // without an extension or with an unlisted one is ignored silently.
    if (ext.empty() || Pos(u"*" + ext + u";", LowerCase(SkinManager()->GetSupportsExts())) == 0)
        return;
    FProjectManager->Load(AFileName);
}

void TORVOSEMainForm::UpdateCaption()
{
    SetCaption(UnicodeString(SORVOSEMainCaption) + u" - " + FProjectManager->GetDisplayName());
}

// --- Settings ------------------------------------------------------------------------------

UnicodeString TORVOSEMainForm::GetDockingLayoutFileName(const UnicodeString& AConfigFileName)
{
    // The new ending carries no dot, so it joins the base name: "Settings.ini" becomes
    // "SettingsDocking.ini" in the same folder.
    return ChangeFileExt(AConfigFileName, u"Docking.ini");
}

UnicodeString TORVOSEMainForm::GetHelpFileName()
{
    const UnicodeString name = ReadLocalizedString(u"File", u"Help", SDefaultHelpFile);
    // The default serves twice, as the fallback for the lookup above and again here when the
    // language file has the entry but leaves it empty.
    return CoreGetPath(9) + (name.empty() ? UnicodeString(SDefaultHelpFile) : name);
}

// Tries the requested file, then English, then Russian. The section count is tested at the start
// of each pass, so a file that loaded with content ends the search, while a missing or empty one
// leads to the next. If a language is already loaded, the call changes nothing.
void TORVOSEMainForm::SetLanguage(const UnicodeString& AFileName)
{
    TNUXLocalization* lang = CurrentLocalization();
    for (const UnicodeString& name : {AFileName, UnicodeString(u"English.lng"), UnicodeString(u"Russian.lng")}) {
        if (lang->GetSectionCount() > 0)
            return;
        if (FileExists(LangFilesFolder + name))
            lang->LoadFromFile(name);
    }
}

void TORVOSEMainForm::ShowLanguageDialog() { SelectLanguage(Handle()); }

// Needs the project manager and the docked panels to exist. Keys and section must match those in
// ConfigSave, and the defaults given here apply on a first run.
void TORVOSEMainForm::ConfigLoad(TNUXIniFile* AConfig)
{
    const UnicodeString s = SConfigSection;
    LoadPosition(AConfig);
    FProjectManager->ConfigLoad(AConfig);
    FDockSite->LoadLayoutFromFile(GetDockingLayoutFileName(AConfig->FileName()));
    // A missing key means no language has been chosen yet, so the user is asked.
    if (AConfig->ExistsKey(s, u"Language"))
        SetLanguage(AConfig->ReadString(s, u"Language", u"English.lng"));
    else {
        ShowLanguageDialog();
        // The choice kept at once, before anything else is settled.
        AConfig->WriteString(s, u"Language", CurrentLocalization()->GetShortFileName());
        AConfig->UpdateFile();
    }
    tvObjectInspector->ConfigLoad(AConfig, s, u"ObjectInspector");
    // Setting the boxes with notification runs their click handlers, so the preview follows the
    // stored values and not just the check marks.
    cbShowCover->SetStateWithNotify(AConfig->ReadBool(s, u"PreviewShowCover", true));
    cbShowVisualization->SetStateWithNotify(AConfig->ReadBool(s, u"PreviewShowVisualization", false));
    cbShowGrid->SetStateWithNotify(AConfig->ReadBool(s, u"ZoomGrid", false));
    cbDockChildren->SetStateWithNotify(AConfig->ReadBool(s, u"DockChildren", false));
    DesignDesktop->ConfigLoad(AConfig, s);
    TORVOSECloneHelper::OffsetClonnedElements = AConfig->ReadBool(s, u"OffsetClonnedElements", true);
    TextureEditorSettings().PreviewShowAllFrames = AConfig->ReadBool(s, u"PreviewShowAllFrames", false);
    TextureEditorSettings().PreviewShowGrid = AConfig->ReadBool(s, u"PreviewShowGrid", true);
    seZoom->SetCellColor(AConfig->ReadColor(s, u"ZoomCellColor", TColor(0)));
    // Read back from the magnifier, so the swatch shows the colour actually in use there.
    imShowGrid->SetColor(seZoom->CellColor());
    // Restored through the spin edit, whose change handler is spZoomChange, though ConfigSave
    // takes the value from seZoom.
    spZoom->SetValue(AConfig->ReadInteger(s, u"Zoom", TORVOSEZoom::ZoomMin));
    const bool rulers = AConfig->ReadBool(s, u"Rulers", true);
    ruHorizontal->SetVisible(rulers);
    ruVertical->SetVisible(rulers);
}

// Writes into the config object but does not flush it; SaveSettings adds the UpdateFile call for
// that. The docking layout goes to its own file beside the config.
void TORVOSEMainForm::ConfigSave(TNUXIniFile* AConfig)
{
    const UnicodeString s = SConfigSection;
    SavePosition(AConfig);
    FProjectManager->ConfigSave(AConfig);
    FDockSite->SaveLayoutToFile(GetDockingLayoutFileName(AConfig->FileName()));
    tvObjectInspector->ConfigSave(AConfig, s, u"ObjectInspector");
    DesignDesktop->ConfigSave(AConfig, s);
    AConfig->WriteColor(s, u"ZoomCellColor", seZoom->CellColor());
    AConfig->WriteBool(s, u"OffsetClonnedElements", TORVOSECloneHelper::OffsetClonnedElements);
    AConfig->WriteBool(s, u"DockChildren", cbDockChildren->Checked());
    AConfig->WriteBool(s, u"PreviewShowAllFrames", TextureEditorSettings().PreviewShowAllFrames);
    AConfig->WriteBool(s, u"PreviewShowGrid", TextureEditorSettings().PreviewShowGrid);
    AConfig->WriteBool(s, u"PreviewShowCover", cbShowCover->Checked());
    AConfig->WriteBool(s, u"PreviewShowVisualization", cbShowVisualization->Checked());
    // One key covers both rulers. If just the vertical one is visible, true is stored and both are
    // shown at the next start.
    AConfig->WriteBool(s, u"Rulers", ruHorizontal->Visible() || ruVertical->Visible());
    AConfig->WriteBool(s, u"ZoomGrid", cbShowGrid->Checked());
    AConfig->WriteString(s, u"Language", CurrentLocalization()->GetShortFileName());
    AConfig->WriteInteger(s, u"Zoom", seZoom->Zoom());
}

void TORVOSEMainForm::SaveSettings()
{
    if (!FSettingsLoaded)
        return;
    TNUXIniFile* config = CoreConfigFile();
    ConfigSave(config);
    config->UpdateFile();
}

// --- The project's owner -------------------------------------------------------------------

void TORVOSEMainForm::StoreEditorData(TPYXSkinResources* AResources, Byte AStorageMode)
{
    if (AStorageMode != 1)
        return;
    // The guidelines are serialised on top of the data the project came with, so the result can be
    // compared with the same serialisation taken at load time.
    const std::string xml = DesignDesktop->Guidelines()->Save(FEditorData);
    if (xml == FEditorDataAsLoaded && FEditorData.empty())
        return; // nothing to keep, and the project had no such file
    // Unchanged guidelines put the original bytes back, so a file that was merely formatted
    // differently from Save's output stays byte for byte the same. Changed guidelines store the
    // new text.
    const std::string& bytes = xml == FEditorDataAsLoaded ? FEditorData : xml;
    AResources->Files()->Add(UnicodeString(SEditorDataName) + PYXSkinSchemaExt)->GetData()->WriteBuffer(
        bytes.data(), Int64(bytes.size()));
}

// Brings the window in line with a project that has just been loaded. The current form is dropped
// before the docking switch is toggled, and the tab handler then picks one again.
void TORVOSEMainForm::EndProjectLoading(TPYXSkinResources* AResources)
{
    RebuildStructure();
    DesignDesktop->SetCurrentForm(nullptr);
    // A forced re-dock.
    DesignDesktop->SetDockChildren(!cbDockChildren->Checked());
    // The line above sets the opposite value first, so this call is a real change even when the
    // box has not moved: with the box checked, the desktop gets false and then true.
    DesignDesktop->SetDockChildren(cbDockChildren->Checked());
    // Called directly because the active tab may be the same as before, in which case no change
    // event would arrive.
    DesktopTabsTabChanged(DesktopTabs, DesktopTabs->ActiveIndex());
    UpdateCaption();
    std::string xml;
    TMemoryStream* stream;
    if (AResources->Files()->Find(UnicodeString(SEditorDataName) + PYXSkinSchemaExt, stream)) {
        // Sized to the whole stream before reading. When the project has no such file, xml stays
        // empty and Load below still runs, so the desktop is given this project's data either way.
        xml.resize(size_t(stream->Size()));
        stream->ReadBuffer(xml.data(), stream->Size());
    }
    DesignDesktop->Guidelines()->Load(xml);
    FEditorData = xml;
    // Keeps Save's own form of the data just loaded, next to the raw bytes. StoreEditorData
    // compares against this form, so formatting differences in the original file do not count as
    // edits.
    FEditorDataAsLoaded = DesignDesktop->Guidelines()->Save(xml);
    // An open options window shows this project from now on.
    TORVOSESkinOptionsPage::ReloadAll();
}

} // namespace v3
