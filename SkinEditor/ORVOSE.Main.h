#pragma once
// The editor's main window: the project's owner, the docking shell with its
// panels (structure, desktop, loupe, debug messages, inspector, to-do), the
// menus and commands, and the editor's settings.
//
// The design desktop, the structure builder, the palette and the editing
// helpers plug in through the Create... members and the desktop handlers
// (DesktopSelectionChanged, DesktopStructureChanged, ...): each panel's
// content is made by one member, so the classes that fill it replace it.
#include <memory>
#include <vector>

#include "Core/ORVO.Core.Messages.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEditor/ORVOSE.ProjectManager.h"
#include "SkinEditor/ORVOSE.Providers.Emulators.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/dock/DockBars.h"
#include "platform/dock/DockSite.h"
#include "platform/vcl/ActnList.h"

class TNUXCheckBox;
class TNUXCustomTreeList;
class TNUXImageComboBox;
class TNUXImageList;
class TNUXLabel;
class TNUXMagnifierGlass;
class TNUXMemo;
class TNUXObjectInspector;
class TNUXPropertyEditor;
class TNUXPanel;
class TNUXPopupMenu;
class TNUXSpinEdit;
class TNUXTabControl;
class TNUXTreeList;
class TNUXTreeListNode;
class TNUXXMLDocument;
class TORVOSEComponentBar;
class TORVOSEDesignDesktop;
class TORVOSEDesktopTabs;
class TORVOSEMainForm;
class TORVOSEDockControlPainter;
class TORVOSERuler;
struct IORVOOptionsDialogFrame;

inline constexpr const char16_t* SORVOSECaption = u"ORVO Skin Editor";
// The window posts it to itself once shown when no project was loaded.
inline constexpr UINT WM_ORVOSE_NEW_PROJECT = WM_USER + 1;

// Process-wide, read and written with the editor's settings: the custom
// providers editor groups values. (Whether a clone is offset is the clone
// helper's TORVOSECloneHelper::OffsetClonnedElements.)
extern bool CustomProvidersEditorGroupValues;

// The editor's start-up routine: after the core's units, before any form.
extern const TUnit ORVOSEMainUnit;

// The one main window while it exists.
TORVOSEMainForm* ORVOSEMainForm();

// The skin scripts' design-time messages; nothing without a main window.
void AddDebugMessage(const UnicodeString& AText);

// The file the command line names: the one argument after the program, as
// the shell passed it (no splitting, no quotes removed); empty without one.
UnicodeString ORVOSECommandLineFile(int argc, char** argv);
// The start-up's file to open, which the main window takes when configured.
const UnicodeString& ORVOSEStartupFile();
void SetORVOSEStartupFile(const UnicodeString& AFileName);

// The To-Do text in a project: written as UTF-8 with a BOM; read by its BOM,
// else as UTF-8 when that is valid, else in the language's code page.
std::string ORVOSEEncodeToDo(const UnicodeString& AText);
UnicodeString ORVOSEDecodeToDo(const std::string& ABytes);

class TORVOSEMainForm : public TNUXLocalizableForm,
                        public virtual IORVOSEProjectOwner,
                        public virtual IORVOMessageHook {
    DECLARE_CLASS(TORVOSEMainForm, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SToDoFileName = u"ToDo.txt";
    static constexpr const char16_t* SGuidelinesSchema = u"SkinEditor";
    static constexpr Integer MinZoom = 2;
    static constexpr Integer MaxZoom = 50;

    // Configured, it opens the start-up's file (or the last project).
    explicit TORVOSEMainForm(TComponent* AOwner);
    ~TORVOSEMainForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // IORVOSEProjectOwner
    void StoreEditorData(TPYXSkinResources* AResources, bool AForBuild) override;
    void BeginProjectLoading() override;
    void EndProjectLoading(TPYXSkinResources* AResources) override;
    void UpdateCaption() override;
    // IORVOMessageHook: the player's state moves the state selector.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    // The settings and the dock layout written now (atomically), as at exit:
    // after the options dialog applies and after a command changes one.
    void SaveSettings();
    // The settings file's name with "Desktop.layout" for its extension.
    static UnicodeString GetDockingLayoutFileName(const UnicodeString& AConfigFileName);
    UnicodeString GetDockingLayoutFileName() const;

    void AddDebugMessage(const UnicodeString& AText);
    void FullRefresh();
    void ReloadStructure();
    void UpdateInspectorCaption();
    void UpdateMenuState();

    // The design desktop's events.
    void DesktopSelectionChanged();
    void DesktopStructureChanged();
    // Ctrl + wheel changes the loupe's zoom; answers whether it did.
    bool DesktopMouseWheel(TShiftState AShift, Integer AWheelDelta);

    // Frees the focused node in one update; the node focused then gives the
    // selection. Answers the object of the freed node (the caller frees it).
    TObject* DeleteFocusedStructureNode();

    // The inspector's questions: whether a property is listed, and its group.
    static bool InspectorAllowsProperty(TObject* AInspected, TObject* AObject, std::u16string_view AName);
    static UnicodeString InspectorGroupName(std::u16string_view AName);

    // The design desktop's selection.
    TComponent* SelectedObject() const;
    void SetSelectedObject(TComponent* AValue);
    bool Rulers() const { return FRulers; }
    void SetRulers(bool AValue);
    // The loupe's cell colour, shown beside its grid switch too.
    void SetGridColor(TColor AColor);
    // From the structure tab: 0 both kinds, 1 layout items, 2 controls.
    Integer AllowedObjectTypes() const;
    TORVOSEProjectManager* ProjectManager() const { return FProjectManager; }

    TDockSite* DockSite() const { return FDockSite; }
    TDockMenuBar* MenuBar() const { return FMenuBar; }
    TDockPanel *dpStructure, *dpClient, *dpLoupe, *dpDebugMessages, *dpInspector, *dpToDo;
    TNUXTabControl* tcTree;
    TNUXTreeList* tvStructure;
    TORVOSEDesktopTabs* DesktopTabs;
    TORVOSERuler *ruHorizontal, *ruVertical;
    TORVOSEDesignDesktop* DesignDesktop;
    TORVOSEComponentBar* cbPalette;
    TNUXPanel* pnlDesktopTools;
    TNUXLabel *lbPlace, *lbSize, *lbZOrder;
    TNUXImageComboBox* icbPlayerState;
    TNUXPanel* btnDesktopColor;
    TNUXCheckBox* cbDockChildren;
    TNUXMagnifierGlass* seZoom;
    TNUXPanel* pnlColor;
    TNUXLabel *lbColor, *lbCursor;
    TNUXCheckBox* cbShowGrid;
    TNUXPanel* imShowGrid;
    TNUXSpinEdit* spZoom;
    TNUXTreeList* tlLog;
    TNUXObjectInspector* tvObjectInspector;
    TNUXMemo* meToDo;
    TNUXPopupMenu* pmMain;
    // The commands' icons (the actions' ImageIndex), the structure tree's
    // kinds of objects, and the debug log's rows.
    TNUXImageList *ilActions, *ilStructure, *Images;

    TActionList* alActions;
    TAction *acNew, *acOpen, *acSave, *acSaveAs, *acBuild, *acBuildAs, *acBuildAndRun, *acDescription,
        *acEmbededFonts, *acOptions, *acEditBindings, *acEditPlaceInfo, *acRename, *acEditLocalizations,
        *acResourceRepository, *acCustomProviders, *acForms, *acHelp, *acCopy, *acCopyStructure, *acPaste,
        *acGuidelinesAdd, *acGuidelinesRemoveAll, *acGuidelinesToggle, *acAbout, *acExit, *acImport, *acExport,
        *acRulers, *acResetLayout, *acClone, *acDelete, *acAdjustToTexture, *acMakeVisible, *acChangeParent;
    TNUXPopupMenu *pmFile, *pmProject, *pmDesktop, *pmWindows, *pmHelp;
    TMenuItem *miRecents, *miTemplates;
    // A guideline's own pop-up: "Move..." and "Remove" for the guideline under it.
    TNUXPopupMenu* pmGuideline;
    TMenuItem *miGuidelineMove, *miGuidelineRemove;
    // The structure pop-up's layout items, by their tags: 0 group, 1 texture,
    // 2 container, 3 tabbed group, 4 split view, 5 scroll view; and the dock
    // sites' forms.
    TMenuItem *miGroup, *miAddTexture, *miAddContainer, *miAddTabbedGroup, *miAddSplitView, *miAddScrollView, *miAddDockSite;
    // The preview's stand-in for the player, which the state selector drives.
    IORVOSEPlayerEmulator* PlayerEmulator() const;

protected:
    // Each panel's content; the classes that fill a panel replace its member.
    virtual void CreateStructurePanel();
    virtual void CreateDesktopPanel();
    virtual void CreateLoupePanel();
    virtual void CreateDebugMessagesPanel();
    virtual void CreateInspectorPanel();
    virtual void CreateToDoPanel();
    // The magnifier of the loupe.
    virtual TNUXMagnifierGlass* CreateZoom();
    // The design desktop's guidelines kept in the project; false: none to
    // save.
    virtual bool SaveGuidelines(TNUXXMLDocument* ADocument);
    virtual void LoadGuidelines(TNUXXMLDocument* ADocument);
    // The eight option pages and the options dialog's About button, while
    // the options dialog's unit runs; the pages go with the window.
    virtual void RegisterOptionFrames();
    virtual void BindOptionsAbout();
    void UnregisterOptionFrames();
    // The help file exists; the command is hidden without it.
    virtual bool HelpFileExists();
    virtual void OpenHelpFile(const UnicodeString& AFileName);
    virtual void ShowLanguageDialog();
    // Why the file named at start-up does not open.
    virtual void ReportStartupFile(const UnicodeString& AFileName, const UnicodeString& AReason);
    // The colour picker on AColor; true with the chosen colour on OK.
    virtual bool PickColor(TAlphaColor& AColor);
    virtual void ShowAbout();

    UnicodeString GetLangSection() override { return u"ORVOSEMainForm"; }
    void Localize() override;
    bool CloseQuery() override;
    void DoShow() override;
    void Dispatch(TMessage& Message) override;
    // A watched skin object going away rebuilds the structure.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void CreateImages();
    void CreateActions();
    void CreateMenus();
    void CreateDockSite();
    TDockPanel* NewPanel(const char16_t* AName, const char16_t* ACaption);
    TAction* NewAction(const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                       void (TORVOSEMainForm::*AExecute)(TObject*));
    TMenuItem* AddActionItem(TMenuItem* AParent, TAction* AAction);

    void acNewExecute(TObject* Sender);
    void acOpenExecute(TObject* Sender);
    void acSaveExecute(TObject* Sender);
    void acSaveAsExecute(TObject* Sender);
    void acBuildExecute(TObject* Sender);
    void acBuildAsExecute(TObject* Sender);
    void acBuildAndRunExecute(TObject* Sender);
    void acImportExecute(TObject* Sender);
    void acExportExecute(TObject* Sender);
    void acExitExecute(TObject* Sender);
    void acHelpExecute(TObject* Sender);
    void acAboutExecute(TObject* Sender);
    void acOptionsExecute(TObject* Sender);
    void acDescriptionExecute(TObject* Sender);
    void acEmbededFontsExecute(TObject* Sender);
    void acRulersExecute(TObject* Sender);
    void acResetLayoutExecute(TObject* Sender);
    void acEditBindingsExecute(TObject* Sender);
    void acEditPlaceInfoExecute(TObject* Sender);
    void acRenameExecute(TObject* Sender);
    void acEditLocalizationsExecute(TObject* Sender);
    void acCustomProvidersExecute(TObject* Sender);
    void acFormsExecute(TObject* Sender);
    void acResourceRepositoryExecute(TObject* Sender);
    void acCopyExecute(TObject* Sender);
    void acCopyStructureExecute(TObject* Sender);
    void acPasteExecute(TObject* Sender);
    void acCloneExecute(TObject* Sender);
    void acDeleteExecute(TObject* Sender);
    void acAdjustToTextureExecute(TObject* Sender);
    void acMakeVisibleExecute(TObject* Sender);
    void acChangeParentExecute(TObject* Sender);
    void LayoutItemClick(TObject* Sender);
    void DockSiteItemClick(TObject* Sender);
    // The add-dock-site submenu: one item per form the selection can dock.
    void UpdateDockSiteItems();
    void acGuidelinesToggleExecute(TObject* Sender);
    void acGuidelinesRemoveAllExecute(TObject* Sender);
    void acGuidelinesAddExecute(TObject* Sender);
    void GuidelineMoveClick(TObject* Sender);
    void GuidelineRemoveClick(TObject* Sender);
    // The inspector opens the editor of "Skin", "Texture" or "PlaceInfo".
    void EditorDblClick(TObject* Sender);
    void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void TemplateClick(TObject* Sender);
    void RecentClick(TObject* Sender);
    void WindowsItemClick(TObject* Sender);
    void pmFilePopup(TObject* Sender);
    void pmDesktopPopup(TObject* Sender);
    void pmMainPopup(TObject* Sender);
    void pmWindowsPopup(TObject* Sender);

    void tvStructureFocusedNodeChanged(TObject* Sender);
    void DesignDesktopSelectionChanged(TObject* Sender) { DesktopSelectionChanged(); }
    void DesignDesktopStructureChanged(TObject* Sender) { DesktopStructureChanged(); }
    void DesignDesktopMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)
    {
        Handled = DesktopMouseWheel(Shift, WheelDelta);
    }
    void DesignDesktopPlaceInfoChanged(TObject* Sender) { ShowPlaceInfo(); }
    void DesignDesktopRename(TObject* Sender, TComponent* AComponent);
    void DesignDesktopVisibleChanged(TObject* Sender, TComponent* AComponent);
    void DesignDesktopColorChanged(TObject* Sender);
    void DesktopColorClick(TObject* Sender);
    void tvStructureNodeChecked(TObject* Sender, TNUXTreeListNode* ANode);
    void tvStructureDragSortingNodeOver(TObject* Sender, TNUXTreeListNode* ANode,
                                        TNUXTreeListDropTargetInsertMode AMode, bool& AAllowed);
    void tvStructureDragSortingNodeDrop(TObject* Sender, TNUXTreeListNode* ANode,
                                        TNUXTreeListDropTargetInsertMode AMode, bool& AHandled);
    void DesktopTabChanged(TObject* Sender, Integer AIndex);
    // The form of the active desktop tab becomes the desktop's current form.
    void ApplyDesktopTab();
    void tcTreeTabChanged(TObject* Sender, Integer AIndex);
    void InspectorPropertyAdd(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow);
    void InspectorGetGroupName(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    void InspectorPopulated(TObject* Sender);
    void InspectorPropertyChanged(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo,
                                  TNUXPropertyEditor* AProperty);
    void LoupeUpdate(TObject* Sender);
    void ZoomChanged(TObject* Sender);
    void PlayerStateChange(TObject* Sender);
    void DockChildrenClick(TObject* Sender);
    void ZoomClick(TObject* Sender);
    void GridColorClick(TObject* Sender);
    void DockSiteDrop(TObject* Sender, TShiftState AShift, const TPoint& P, TNUXDropAction AAction);
    void DockSiteDragOver(TObject* Sender, TShiftState AShift, const TPoint& P, UnicodeString& AHint, bool& AAllow,
                          TNUXDropAction& AAction);

    TDockPanel* WindowsPanel(TMenuItem* AItem) const;
    TNUXTreeListNode* FindStructureNode(TObject* AObject) const;
    void ShowPlaceInfo();
    bool InspectedHas(const char16_t* AProperty) const;
    void OpenFile(const UnicodeString& AFileName);
    // The recents menu from the project manager's validated list.
    void UpdateRecents();
    // The preview's emulated player, master forms and demo data, set up while
    // the window is made and finalized while it goes.
    void StartPreview();
    void StopPreview();

    TORVOSEProjectManager* FProjectManager = nullptr;
    std::unique_ptr<TMemoryStream> FDefaultDockingLayout;
    bool FStructureSelectionChanging = false;
    bool FRulers = true;
    TDockSite* FDockSite = nullptr;
    TDockMenuBar* FMenuBar = nullptr;
    TDockToolBar* FToolBar = nullptr;
    TNUXPanel* FStatusBar = nullptr;
    std::unique_ptr<TORVOSEDockControlPainter> FCaptionPainter;
    TNUXDropTarget* FDropTarget = nullptr;
    bool FHooked = false;
    bool FPreviewStarted = false;
    // What RegisterOptionFrames added; the frame list holds them.
    std::vector<IORVOOptionsDialogFrame*> FOptionFrames;
};

// The panels' captions: the panel's image at the left, then its text in bold.
class TORVOSEDockControlPainter : public TDockCaptionPainter {
    DECLARE_CLASS(TORVOSEDockControlPainter, TDockCaptionPainter)
public:
    void PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active) override;
    // Where the text starts: two button spacings right of a valid image.
    TRect CaptionTextRect(TDockPanel* Panel, const TRect& Rect) const;
};
