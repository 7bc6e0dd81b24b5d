#pragma once
// The editor's one main window: the docking shell around the design desktop
// (desktop tabs, rulers, the bottom tool strip), the structure tree and the
// inspector on the left, the magnifier below; the menus, the tool bar with
// the component palette and the command table; the project manager's owner
// and the editor's settings.
#include <memory>
#include <string>
#include <string_view>

#include "platform/classes/Stream.h"
#include "platform/dock/DockBars.h"
#include "platform/dock/DockSite.h"
#include "platform/vcl/ActnList.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"
#include "version3/SkinEditor/ORVOSE.StructureTree.h"

namespace v3 {

class TNUXCheckBox;
class TNUXImageList;
class TNUXLabel;
class TNUXPanel;
class TNUXPopup;
class TNUXSpinEdit;
class TNUXTabControl;
class TNUXTreeView;
class TNUXTreeViewNode;
class TORVOSEComponentBar;
class TORVOSEDesignDesktop;
class TORVOSEDesktopTabs;
class TORVOSEDockControlPainter;
class TORVOSEObjectInspector;
class TORVOSEPropertyInfo;
class TORVOSERuler;
class TORVOSEZoom;

inline constexpr const char16_t* SORVOSEMainCaption = u"ORVO Skin Editor";
// Posted to itself once shown without a skin: the startup dialog decides.
inline constexpr UINT WM_ORVOSE_STARTUP = 1025;
// Posted to itself when a shown object went: the tree is built again.
inline constexpr UINT WM_ORVOSE_REBUILDSTRUCTURE = WM_USER + 2;

// The program's command line after its path, CR LF between the parameters;
// the main window opens it when its extension is a skin manager's one.
const UnicodeString& ORVOSECommandLine();
void SetORVOSECommandLine(const UnicodeString& AValue);

class TORVOSEMainForm : public TNUXLocalizableForm, public virtual IORVOSEProjectOwner {
    DECLARE_CLASS(TORVOSEMainForm, TNUXLocalizableForm)
public:
    static constexpr Integer MinWidth = 750, MinHeight = 550;
    static constexpr const char16_t* SConfigSection = u"SkinEditor";
    static constexpr const char16_t* SEditorDataName = u"SkinEditor";
    static constexpr const char16_t* SDefaultHelpFile = u"ORVO3-en.chm";

    // Built in the editor's order: configured, it may already hold a
    // project (the last one or the command line's).
    explicit TORVOSEMainForm(TComponent* AOwner);
    // Saves the settings and lets the project go, then the controls go.
    void BeforeDestruction() override;
    ~TORVOSEMainForm() override;

    // IORVOSEProjectOwner
    void StoreEditorData(TPYXSkinResources* AResources, Byte AStorageMode) override;
    void EndProjectLoading(TPYXSkinResources* AResources) override;
    void UpdateCaption() override;

    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    // The settings and the dock layout written to disk now, not only at the
    // end: what the options applied or a command set outlives a crash.
    // Nothing before the settings are read.
    void SaveSettings();
    // The configuration file's name with "Docking.ini" for its ".ini".
    static UnicodeString GetDockingLayoutFileName(const UnicodeString& AConfigFileName);
    // "Help/" beside the program + the language's [File] "Help".
    static UnicodeString GetHelpFileName();
    // The language file of that name, else English, else Russian.
    void SetLanguage(const UnicodeString& AFileName);

    // Whether the inspector lists a property of AObject while it inspects
    // AInspected.
    static bool InspectorAllowsProperty(TComponent* AInspected, TObject* AObject, std::u16string_view AName);

    void RebuildStructure();
    void UpdateMenuState();
    void UpdateInspectorCaption();
    // The startup dialog: open, a template or, without a choice and with
    // nothing loaded, the end of the program.
    void ShowStartupDialog();

    TORVOSEProjectManager* ProjectManager() const { return FProjectManager; }
    TDockSite* DockSite() const { return FDockSite; }
    TDockMenuBar* MenuBar() const { return FMenuBar; }
    TDockToolBar* ToolBar() const { return FToolBar; }

    TDockPanel *dpStructure, *dpInspector, *dpZoom, *dpDesktop;
    TORVOSEDesktopTabs* DesktopTabs;
    TORVOSERuler *ruHorizontal, *ruVertical;
    TORVOSEDesignDesktop* DesignDesktop;
    TNUXPanel* pnlTools;
    TNUXLabel *lbPlace, *lbSize, *lbZOrder;
    TNUXCheckBox *cbDockChildren, *cbShowVisualization, *cbShowCover;
    TNUXPanel* btnDesktopColor;
    TNUXTabControl* tcTree;
    TNUXTreeView* tvStructure;
    TORVOSEObjectInspector* tvObjectInspector;
    TORVOSEZoom* seZoom;
    TNUXSpinEdit* spZoom;
    TNUXCheckBox* cbShowGrid;
    TNUXPanel *imShowGrid, *pnlColor;
    TNUXLabel *lbCursor, *lbColor;
    TORVOSEComponentBar* cbPalette;
    // The commands' 32-pixel pictures (tool bar), the structure's kinds and
    // the quick-access toolbar's pictures.
    TNUXImageList *ilToolBar, *ilStructure, *ilQuickAccess;

    TActionList* alActions;
    TAction *acNew, *acOpen, *acSave, *acSaveAs, *acImport, *acExport, *acExit, *acBuild, *acBuildAndRun, *acBuildAs,
        *acEmbededFonts, *acDescription, *acCustomProviders, *acForms, *acOptions, *acRulers, *acGuidelinesToggle,
        *acGuidelinesAdd, *acGuidelinesRemoveAll, *acShowStructure, *acShowZoom, *acShowInspector, *acResetLayout,
        *acHelp, *acAbout, *acCopy, *acPaste, *acClone, *acMakeVisible, *acChangeParent, *acEditBindings,
        *acEditPlaceInfo, *acRename, *acDelete;
    TNUXPopup *pmFile, *pmProject, *pmDesktop, *pmWindows, *pmHelp;
    TMenuItem* miRecents;
    // The structure's pop-up: add texture, container (tags 0, 1), sub
    // texture, sub container, sub tabbed group (2, 3, 4), the dock sites.
    TNUXPopup* pmMain;
    TMenuItem *miAddTexture, *miAddContainer, *miAddSubTexture, *miAddSubContainer, *miAddSubTabbedGroup,
        *miAddSubDockSite;
    TNUXPopup* pmGuidelines;
    TMenuItem *miGuidelineMove, *miGuidelineRemove;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSEMainForm"; }
    void Localize() override;
    bool CloseQuery() override;
    void DoShow() override;
    void Dispatch(TMessage& Message) override;
    // What the user is shown; replaced where no one answers.
    virtual void ShowLanguageDialog();
    virtual bool PickColor(TColor& AColor);
    virtual void OpenHelpFile(const UnicodeString& AFileName);

private:
    // The project's "SkinEditor" document as it was opened, and what the
    // guidelines made of it then: kept byte for byte while they are
    // unchanged, and the ground of what they write.
    std::string FEditorData;
    std::string FEditorDataAsLoaded;

    void CreateImages();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateDockSite();
    void CreateDesktopPanel();
    void CreateStructurePanel();
    void CreateInspectorPanel();
    void CreateZoomPanel();
    void FillPalette();
    // The editor's option pages, over this window's objects.
    void RegisterOptionFrames();
    TAction* NewAction(const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                       void (TORVOSEMainForm::*AExecute)(TObject*));
    TNUXPopup* NewMenu(const char16_t* AName, const char16_t* ACaption);
    TMenuItem* AddItem(TMenuItem* AParent, TAction* AAction);
    TMenuItem* AddItem(TMenuItem* AParent, const char16_t* AName, const char16_t* ACaption, Integer ATag,
                       void (TORVOSEMainForm::*AClick)(TObject*));
    TNUXCheckBox* NewCheckBox(TWinControl* AParent, const char16_t* AName, const char16_t* ACaption, Integer AWidth,
                              void (TORVOSEMainForm::*AClick)(TObject*));
    void OpenCommandLineFile(const UnicodeString& AFileName);
    // What the window gave the engine and the options dialog, and the
    // project manager.
    void ReleaseShared();

    // The commands.
    void acNewExecute(TObject*);
    void acOpenExecute(TObject*);
    void acSaveExecute(TObject*);
    void acSaveAsExecute(TObject*);
    void acImportExecute(TObject*);
    void acExportExecute(TObject*);
    void acExitExecute(TObject*);
    void acBuildExecute(TObject*);
    void acBuildAndRunExecute(TObject*);
    void acBuildAsExecute(TObject*);
    void acRulersExecute(TObject*);
    void acGuidelinesToggleExecute(TObject*);
    void acGuidelinesAddExecute(TObject*);
    void acGuidelinesRemoveAllExecute(TObject*);
    void acShowPanelExecute(TObject* Sender);
    void acResetLayoutExecute(TObject*);
    void acHelpExecute(TObject*);
    void acAboutExecute(TObject*);
    void acEmbededFontsExecute(TObject*);
    void acDescriptionExecute(TObject*);
    void acOptionsExecute(TObject*);
    void acCustomProvidersExecute(TObject*);
    void acFormsExecute(TObject*);
    void acCopyExecute(TObject*);
    void acPasteExecute(TObject*);
    // The clipboard changes without a word to the editor: asked whenever
    // the command is looked at or its shortcut pressed.
    void acPasteUpdate(TObject*);
    void acCloneExecute(TObject*);
    void acMakeVisibleExecute(TObject*);
    void acChangeParentExecute(TObject*);
    void acEditBindingsExecute(TObject*);
    void acEditPlaceInfoExecute(TObject*);
    void acRenameExecute(TObject*);
    void acDeleteExecute(TObject*);
    void RecentClick(TObject* Sender);
    void AddLayoutItemClick(TObject* Sender);
    void AddDockSiteClick(TObject* Sender);
    void GuidelineMoveClick(TObject*);
    void GuidelineRemoveClick(TObject*);
    void pmFilePopup(TObject*);
    void MenuPopup(TObject*);
    void pmWindowsPopup(TObject*);
    void pmMainPopup(TObject*);
    TDockPanel* PanelOf(TObject* AAction) const;

    // The controls' events.
    void DockPanelClosing(TObject* Sender, bool& CanClose);
    void DesktopTabsTabChanged(TObject*, Integer AIndex);
    void DesignDesktopColorChanged(TObject*);
    void DesignDesktopDblClick(TObject*);
    void DesignDesktopMouseWheel(TObject*, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled);
    void DesignDesktopReferenceNotFound(TObject*, TObject* AObject, const UnicodeString& AReference,
                                        const UnicodeString& APropertyName);
    void DesignDesktopRename(TObject*, TComponent* AComponent);
    void DesignDesktopUpdatePlaceInfo(TObject*);
    void DesktopSelectionChanged(TObject*);
    void StructureChanged(TObject*) { RebuildStructure(); }
    void tvStructureChecked(TObject*, TNUXTreeViewNode* ANode);
    void tvStructureDropOver(TObject*, TNUXTreeViewNode* ANode, bool& AAllow, bool& AAllowNewSubNode);
    void tvStructureDrop(TObject*, TNUXTreeViewNode* ANode, bool AToNewSubNode, TNUXStringList* AFiles);
    void tvStructureNodeDblClick(TObject*, TNUXTreeViewNode* ANode, bool& AHandled);
    void tvStructureSelect(TObject*, TNUXTreeViewNode* ANode);
    void tcTreeChange(TObject*, Integer AIndex);
    void tvObjectInspectorPopulated(TObject*);
    void tvObjectInspectorPropertyAdd(TObject*, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow);
    void tvObjectInspectorPropertyChanged(TObject*, TObject* AObject, const TPropInfo* APropInfo,
                                          TORVOSEPropertyInfo* AProperty);
    void seZoomUpdate(TObject*);
    void spZoomChange(TObject*);
    void imShowGridClick(TObject*);
    void btnDesktopColorClick(TObject*);
    void cbDockChildrenClick(TObject*);
    void cbShowCoverClick(TObject*);
    void cbShowVisualizationClick(TObject*);
    void StructureObjectRemoved(TComponent* AComponent);

    // Tab 0: layout items and controls, 1 layout items, 2 controls.
    Integer GetStructureMode() const;
    // The inspector's editor of the first of those properties it shows.
    void EditFirstOf(std::initializer_list<const char16_t*> ANames);
    bool InspectorShows(const char16_t* AName) const;
    TComponent* Selection() const;

    TORVOSEProjectManager* FProjectManager = nullptr;
    TORVOSEStructureWatch* FStructureWatch = nullptr;
    std::unique_ptr<TMemoryStream> FDefaultLayout;
    bool FSelectingFromTree = false;
    bool FRebuildPosted = false;
    bool FSettingsLoaded = false;
    TDockSite* FDockSite = nullptr;
    TDockMenuBar* FMenuBar = nullptr;
    TDockToolBar* FToolBar = nullptr;
    TORVOSEDockControlPainter* FCaptionPainter = nullptr;
};

} // namespace v3
