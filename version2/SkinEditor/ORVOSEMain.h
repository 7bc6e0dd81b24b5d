#pragma once
// The editor's main window: the design desktop with the three player
// windows, the current skin's file, its history and the editor's settings.
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEInterfaces.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

class TDockMenuBar;
class TDockToolBar;

namespace v2 {

class TDrelvoLabel;
class TDrelvoPanel;
class TORVOSkinComments;
class TORVOSkinPackage;
class TORVOSEOVK3SaveHelper;
class TORVOSEDesktopTabs;
class TORVOSEHookHelper;
class TORVOSEObjectTree;
class TORVOSEPropertyListView;
class TORVOSEProperty;
class TORVOSEStatusPanel;
class TORVOSEZoomPanel;
class TORVOVirtualTreeViewNode;

// Beside the program as "<program>.ini"; when its folder cannot be written,
// the user's configuration folder.
UnicodeString EditorSettingsFileName(const UnicodeString& AProgramFile);

// "ORVO2: Skin Editor v2.60 RC 3".
UnicodeString EditorTitle();

// Newest first; names compare exactly, since two names that differ only in
// case are two files here.
class TORVOSEHistory {
public:
    const std::vector<UnicodeString>& Names() const { return FNames; }
    void Add(const UnicodeString& AFileName);
    void Assign(std::vector<UnicodeString> ANames) { FNames = std::move(ANames); }
    // Drops the names of files that are gone and keeps the first five.
    void Prune();

private:
    std::vector<UnicodeString> FNames;
};

struct TORVOSEEditorSettings {
    TColor DesktopColor = 0;
    TColor BmpEditorDesktopColor = 0x808080;
    bool HasWndPos = false;
    TRect WndPos{};
    bool Maximized = false;
    Integer Zoom = 2;
    Integer ZoomPanelHeight = 128;
    Integer PanelObjects = 220;
    Integer ObjectsTreeHeight = 182;
    // The property list's column state.
    UnicodeString PropertiesView;
    UnicodeString Language = u"ENG";
    UnicodeString SkinFileName;
    std::vector<UnicodeString> History;

    void Load(const UnicodeString& AFileName);
    // Through a temporary file renamed over the old one.
    bool Save(const UnicodeString& AFileName) const;
};

class TORVOSEMainForm : public TMyForm {
    DECLARE_CLASS(TORVOSEMainForm, TMyForm)
public:
    TORVOSEMainForm(TComponent* AOwner, const UnicodeString& ASettingsFile);
    explicit TORVOSEMainForm(TComponent* AOwner);
    ~TORVOSEMainForm() override;
    // Writes the settings and frees the frames.
    void BeforeDestruction() override;

    const UnicodeString& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }
    TORVOSEHistory& History() { return FHistory; }
    const TORVOSEDesktopFrames& Frames() const { return FFrames; }
    TORVOSEDesktopTabs* Tabs() const { return FTabs; }
    TORVOSEEditorSettings& Settings() { return FSettings; }
    TORVOSkinComments* Comments() const;
    IORVOSEDesigner* Designer() const { return FDesigner; }
    IORVOSESkinObject* Selected() const { return FSelected; }
    void SetSelected(IORVOSESkinObject* AObject);
    // No control keeps the focus: keys reach the window's own commands.
    void TakeKeyboard();
    // The object tree again, the selection kept.
    void RefreshTree();
    // "(left,top,right,bottom)\r\nwidth x height", empty without a selection.
    UnicodeString ElementInfo() const;

    // The open skin's file, or a new skin from the template of a mode; the
    // mode dialog when there is no file. False when that dialog was cancelled.
    bool StartUp();
    // The skin mode dialog; false when it was cancelled.
    bool AskForMode();
    void NewSkin(bool AAllInOne);
    // A file that cannot be read, or a package that fails while it is
    // applied, is named in an error; the skin, its name and the history stay
    // as they were.
    bool Open(const UnicodeString& AFileName);
    // Always as ".ovk2"; the name, the history and the modified flag change
    // only once the file is written.
    bool SaveTo(const UnicodeString& AFileName);
    bool Save();
    bool SaveAs();
    // Yes saves, No goes on, Cancel stops.
    bool QuerySave();

    // The arrow keys alone move by 1, with Ctrl by 5, with Shift they size a
    // resizable element; any other combination is no command. The window's
    // arrow shortcuts call it.
    bool MoveSelection(Word AKey, TShiftState AShift);

    // The object commands, as their menu items run them.
    void RemoveClone();
    void MakeClone();
    void HideElement();
    void CopyParameters();
    void PasteParameters();
    void MakeVisible();

    TDockMenuBar* MenuBar() const { return FMenuBar; }
    TDockToolBar* ToolBar() const { return FToolBar; }
    // By its component name ("actSaveSkin").
    TAction* Action(const UnicodeString& AName) const;
    // By its component name ("miUndockPlaylist").
    TMenuItem* MenuItem(const UnicodeString& AName) const;
    // The Skin menu's history items 1 to 5.
    TMenuItem* HistoryItem(Integer AIndex) const { return FHistoryItems[size_t(AIndex)]; }
    TPopupMenu* ObjectMenu() const { return FObjectMenu; }
    TPopupMenu* TreeMenu() const { return FTreeMenu; }
    TORVOSEObjectTree* ObjectTree() const { return FTree; }
    TORVOSEPropertyListView* Properties() const { return FProperties; }
    TDrelvoLabel* PropertiesCaption() const { return FPropertiesCaption; }
    TDrelvoLabel* ElementInfoLabel() const { return FElementInfo; }
    TORVOSEZoomPanel* ZoomPanel() const { return FZoomPanel; }
    TORVOSEStatusPanel* StatusPanel() const { return FStatusPanel; }
    TDrelvoLabel* AllInOneWarning() const { return FAllInOneWarning; }
    TORVOSEHookHelper* HookHelper() const { return FHook.get(); }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

private:
    // ORVOSEMainCommands.cpp: the menus, the tool bar and their commands.
    void CreateCommands();
    void CreateMenus();
    void BuildLanguageMenu();
    void TranslateMenuBar();
    TAction* NewAction(const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                       void (TORVOSEMainForm::*AExecute)(TObject*));
    void SkinMenuPopup(TObject*);
    void ObjectMenuPopup(TObject*);
    void UpdateObjectAction(TObject* Sender);
    void UpdateArrowAction(TObject* Sender);
    void NewSkinClick(TObject*);
    void OpenSkinExecute(TObject*);
    void SaveSkinExecute(TObject*);
    void SaveAsExecute(TObject*);
    void HistoryClick(TObject* Sender);
    void ExitClick(TObject*);
    void AllInOneClick(TObject*);
    void LayoutClick(TObject*);
    void SkinColorsExecute(TObject*);
    void SkinFontsExecute(TObject*);
    void SkinInfoExecute(TObject*);
    void DesktopColorClick(TObject*);
    void ColorPickerClick(TObject*);
    void UndockPlaylistClick(TObject*);
    void LanguageClick(TObject* Sender);
    void AboutClick(TObject*);
    void ManualExecute(TObject*);
    void HomePageClick(TObject*);
    void ObjectCommandExecute(TObject* Sender);
    void MakeVisibleClick(TObject*);
    void WatchCreateItem(TMenuItem* AItem);
    void CreateElementClick(TObject* Sender);

    // ORVOSEMain.cpp: the panels and the selection.
    void CreatePanels();
    // Raises when a step fails, the main frame's tab selected all the same.
    void Apply(TORVOSkinPackage* APackage);
    void ApplyObjects(TORVOSkinPackage* APackage, bool AModeChanged);
    // The skin into the helper's package as a save writes it.
    void CollectSkin(TORVOSEOVK3SaveHelper* AHelper);
    void ModeChanged();
    void UpdateCaption();
    void FormCloseQuery(TObject*, bool& ACanClose);
    void ArrowExecute(TObject* Sender);
    // An edit with the focus keeps its keys: the arrows, Esc, Del, Ctrl+C
    // and Ctrl+V.
    bool EditingText();
    void RefreshElementInfo();
    // The selection's rows, the "Parent" row only where the frame allows it.
    void LoadProperties();
    void TreeSelect(TObject*, TORVOVirtualTreeViewNode* ANode);
    void TreeDblClick(TObject*, TORVOVirtualTreeViewNode* ANode, bool& AHandled);
    void PropertyChanged(TObject*, TORVOSEProperty* AProperty);
    void TabChanged(TObject*);
    void EditSkinTexture();
    void ApplySettings();
    void StoreSettings();

    UnicodeString FSettingsFile;
    TORVOSEEditorSettings FSettings;
    TORVOSEDesktopTabs* FTabs;
    TWinControl* FDesktop;
    TDockMenuBar* FMenuBar = nullptr;
    TDockToolBar* FToolBar = nullptr;
    TActionList* FActions = nullptr;
    std::vector<TMenuItem*> FHistoryItems;
    TMenuItem* FLanguageMenu = nullptr;
    TPopupMenu* FObjectMenu = nullptr;
    TPopupMenu* FTreeMenu = nullptr;
    TDrelvoPanel* FObjectPanel = nullptr;
    TORVOSEObjectTree* FTree = nullptr;
    TDrelvoLabel* FPropertiesCaption = nullptr;
    TORVOSEPropertyListView* FProperties = nullptr;
    TDrelvoLabel* FElementInfo = nullptr;
    TORVOSEZoomPanel* FZoomPanel = nullptr;
    TORVOSEStatusPanel* FStatusPanel = nullptr;
    TDrelvoLabel* FAllInOneWarning = nullptr;
    std::unique_ptr<TORVOSEHookHelper> FHook;
    TORVOSEDesktopFrames FFrames{};
    std::unique_ptr<TORVOSkinComments> FComments;
    // Answers the designer interface for the window; freed with it.
    TObject* FDesignerObject = nullptr;
    IORVOSEDesigner* FDesigner = nullptr;
    IORVOSESkinObject* FSelected = nullptr;
    UnicodeString FFileName;
    bool FModified = false;
    bool FStarted = false;
    TORVOSEHistory FHistory;
    // The component infos' own clicks behind the object menu's items.
    std::map<TObject*, TNotifyEvent> FCreateClicks;
};

} // namespace v2
