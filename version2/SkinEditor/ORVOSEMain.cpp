/*
 * Drives the skin editor's main window: it lays out the panels, tracks the selected element, and
 * opens, applies and saves skins. The constructor publishes a designer object through which frames
 * and elements reach the window, then posts a message to itself; when that arrives, the last skin
 * is reopened or the user is asked how to begin. SetSelected keeps the hook, the tree, the
 * property list and the info label on the same element. A skin comes in through Apply and goes out
 * through CollectSkin, and both drop the selection first. FModified gathers the edits and decides
 * whether closing asks to save.
 */
#include "version2/SkinEditor/ORVOSEMain.h"

#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/Format.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/MessageCore.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVOLayout.h"
#include "version2/SkinEditor/ORVOPlayerTypes.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSEMainPanels.h"
#include "version2/SkinEditor/ORVOSEZoom.h"
#include "version2/SkinEditor/ORVOSEObjectTree.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEControls.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSEDialogControls.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/SkinEditor/ORVOSEFontEditor.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/SkinEditor/ORVOSETextureEditor.h"
#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/MyDialogs.h"
#include "version2/Toolkit/ORVOUtils.h"
#include "platform/dock/DockBars.h"
#include "version2/Toolkit/ORVOLangFile.h"

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace v2 {

IMPLEMENT_CLASS(TORVOSEMainForm)

namespace {

constexpr char16_t SectionEditor[] = u"Editor";
constexpr char16_t SectionHistory[] = u"History";
constexpr Integer HistoryItems = 5;
// Messages from WM_USER on are free for a window's private use, so this number must not be given a
// second meaning in this window.
constexpr UINT WM_ORVOSE_STARTUP = WM_USER;

// Lets a TOwned pointer release its object through Free, also when an early return or an exception
// leaves the function.
struct TFreeObject {
    void operator()(TObject* AObject) const { Free(AObject); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;

bool FolderWritable(const UnicodeString& AFolder)
{
    // A file name without a path has an empty folder, which stands for the current directory. The
    // access call also fails for a folder that does not exist, so that counts as not writable.
    const std::string native = StringToUtf8(AFolder.empty() ? UnicodeString(u".") : AFolder);
    return access(native.c_str(), W_OK) == 0;
}

// The selection as the main window answers it to the frames and elements.
class TMainDesigner : public TORVOUnknownObject, public IORVOSEDesigner {
public:
    explicit TMainDesigner(TORVOSEMainForm* AForm) : FForm(AForm) {}
    TColor GetDesktopColor() override { return FForm->Settings().DesktopColor; }
    IORVOSESkinObject* GetSelected() override { return FForm->Selected(); }
    // Picked on the desktop: the window takes the keyboard for the arrows.
    void SetSelected(IORVOSESkinObject* AObject) override
    {
        FForm->SetSelected(AObject);
        // Clearing the selection leaves the focus where it is.
        if (AObject)
            FForm->TakeKeyboard();
    }
    void RefreshTree() override { FForm->RefreshTree(); }

private:
    // Not owned. The form withdraws this object and frees it in its own destructor, so the form
    // outlives it.
    TORVOSEMainForm* FForm;
};

} // namespace

UnicodeString EditorSettingsFileName(const UnicodeString& AProgramFile)
{
    // The settings lie beside the program when its folder can be written to, or when there is no
    // config home to fall back on. A program /opt/x/Ed gives /opt/x/Ed.ini there; in a read-only
    // folder, with /cfg as config home, the result is /cfg/orvo/ORVO2SE.ini.
    if (FolderWritable(ExtractFileDir(AProgramFile)) || XdgConfigHome().empty())
        return ChangeFileExt(AProgramFile, u".ini");
    return IncludeTrailingPathDelimiter(XdgConfigHome()) + u"orvo/ORVO2SE.ini";
}

UnicodeString EditorTitle() { return u"ORVO2: Skin Editor " + VersionText(); }

// --- History -------------------------------------------------------------------------

void TORVOSEHistory::Add(const UnicodeString& AFileName)
{
    // New names go to the front. A name already in the list keeps its place and is not moved up.
    if (std::find(FNames.begin(), FNames.end(), AFileName) == FNames.end())
        FNames.insert(FNames.begin(), AFileName);
}

void TORVOSEHistory::Prune()
{
    // Missing files are dropped before the list is cut, so they do not use up places: of 7 names
    // with 3 missing, all 4 others stay, although some stood beyond the fifth place.
    std::erase_if(FNames, [](const UnicodeString& name) { return !FileExists(name); });
    if (FNames.size() > size_t(HistoryItems))
        FNames.resize(size_t(HistoryItems));
}

// --- Settings ------------------------------------------------------------------------

void TORVOSEEditorSettings::Load(const UnicodeString& AFileName)
{
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(AFileName, false));
    DesktopColor = TColor(ini->ReadInteger(SectionEditor, u"DesktopColor", false, 0));
    BmpEditorDesktopColor = TColor(ini->ReadInteger(SectionEditor, u"BmpEditorDesktopColor", false, 0x808080));
    // Without a stored position ApplySettings centres the window instead.
    HasWndPos = ini->ValueExists(SectionEditor, u"WndPos");
    if (HasWndPos)
        ini->ReadRect(SectionEditor, u"WndPos", WndPos);
    Maximized = ini->ReadBool(SectionEditor, u"WndState", false, false);
    // A value outside the range is pulled to its nearer end: 0 becomes 2 and 14 becomes 10.
    Zoom = std::clamp(ini->ReadInteger(SectionEditor, u"Zoom", false, 2), 2, 10);
    // This and the next two sizes use their present value as the default, so a missing key leaves
    // them unchanged.
    ZoomPanelHeight = ini->ReadInteger(SectionEditor, u"ZoomPanelHeight", false, ZoomPanelHeight);
    PanelObjects = ini->ReadInteger(SectionEditor, u"PanelObjects", false, PanelObjects);
    ObjectsTreeHeight = ini->ReadInteger(SectionEditor, u"ObjectsTreeHeight", false, ObjectsTreeHeight);
    ini->ReadString(SectionEditor, u"PropertiesView", PropertiesView, false, u"");
    ini->ReadString(SectionEditor, u"Language", Language, false, u"ENG");
    ini->ReadString(SectionEditor, u"SkinFileName", SkinFileName, false, u"");
    // Emptied first, or loading twice would list the names twice.
    History.clear();
    TORVOIniFileWSection* section = nullptr;
    if (ini->FindSection(SectionHistory, section) >= 0)
        for (Integer i = 0; i < section->Count(); ++i)
            if (!section->GetString(i).empty())
                History.push_back(section->GetString(i));
}

bool TORVOSEEditorSettings::Save(const UnicodeString& AFileName) const
{
    // The folder under the config home need not exist when the settings are first saved.
    ForceDirectories(ExtractFileDir(AFileName));
    // Starts from an empty ini and not from the file on disk, so a key that is not written below
    // does not survive a save.
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(u"", false));
    ini->WriteInteger(SectionEditor, u"DesktopColor", Integer(DesktopColor));
    ini->WriteInteger(SectionEditor, u"BmpEditorDesktopColor", Integer(BmpEditorDesktopColor));
    if (HasWndPos)
        ini->WriteRect(SectionEditor, u"WndPos", WndPos);
    ini->WriteBool(SectionEditor, u"WndState", Maximized);
    ini->WriteInteger(SectionEditor, u"Zoom", Zoom);
    ini->WriteInteger(SectionEditor, u"ZoomPanelHeight", ZoomPanelHeight);
    ini->WriteInteger(SectionEditor, u"PanelObjects", PanelObjects);
    ini->WriteInteger(SectionEditor, u"ObjectsTreeHeight", ObjectsTreeHeight);
    if (!PropertiesView.empty())
        ini->WriteString(SectionEditor, u"PropertiesView", PropertiesView);
    ini->WriteString(SectionEditor, u"Language", Language);
    ini->WriteString(SectionEditor, u"SkinFileName", SkinFileName);
    UnicodeString lines;
    // One name to a line; Load reads the section's lines back and skips empty ones.
    for (const UnicodeString& name : History)
        lines += name + u"\r\n";
    ini->WriteSectionText(SectionHistory, lines);
    return ini->SaveToFile(AFileName, false);
}

// --- Main window ---------------------------------------------------------------------

TORVOSEMainForm::TORVOSEMainForm(TComponent* AOwner)
    : TORVOSEMainForm(AOwner, EditorSettingsFileName(GetModuleFileName(0)))
{
}

TORVOSEMainForm::TORVOSEMainForm(TComponent* AOwner, const UnicodeString& ASettingsFile)
    : TMyForm(AOwner, 0), FSettingsFile(ASettingsFile)
{
    SetName(u"ORVOSEMainForm");
    InstallMyHintWindow();
    // Transparent pixels of the elements are clicked in the designer too.
    SetAlphaHitTest(false);
    Application->SetTitle(EditorTitle());
    SetBounds(0, 0, 1024, 700);
    SetKeyPreview(true);
    SetOnCloseQuery(TCloseQueryEvent(this, &TORVOSEMainForm::FormCloseQuery));
    auto* designer = New<TMainDesigner>(this);
    FDesignerObject = designer;
    // Both fields refer to the same object: one as the class pointer that Free takes, the other as
    // the interface that is published and withdrawn.
    FDesigner = designer;
    // Published before the panels and frames are made, so that they can reach the designer from
    // the start.
    PublishDesigner(FDesigner);
    InstallPlayerSystemTypes();
    // CreatePanels hands FTreeMenu to the tree, so the menus have to come before the panels.
    CreateCommands();
    CreateMenus();
    CreatePanels();
    FComments = std::make_unique<TORVOSkinComments>(nullptr);
    FHook = std::make_unique<TORVOSEHookHelper>();
    FHook->OnContextPopup = [this](TControl*) {
        const TPoint p = Mouse.CursorPos();
        FObjectMenu->Popup(p.X, p.Y);
    };
    FHook->OnDoubleClick = [this](TControl*) { EditSkinTexture(); };
    FHook->OnCanMove = [](TControl* AControl) { return CanMove(AControl); };
    // A move through the hook does not pass through MoveSelection, so the info label and the
    // modified mark are updated here as well.
    FHook->OnPositionChanged = [this](TControl*) {
        RefreshElementInfo();
        FModified = true;
    };
    // Below Vista the screen is read cheaply enough to show its colour.
    MenuItem(u"miShowColorFromCursor")->SetChecked(GetWindowsVersion() < wvVista);
    FZoomPanel->SetPickerVisible(MenuItem(u"miShowColorFromCursor")->Checked());
    // Forms of their own, which translate themselves; freed with the window.
    FFrames = CreateDesktopFrames(nullptr, FDesktop);
    FTabs->SetActiveFrame(FFrames.Main);
    RegisterComponentInfos();
    RegisterTexturePropertyEditor();
    RegisterFontPropertyEditors();
    // The count taken before the component items are added marks the first of them. With 6 items
    // of its own and 4 added, the menu has items 6 to 9 watched and its own handlers stay as they
    // are.
    const Integer firstInfoItem = FObjectMenu->Items()->Count();
    AddComponentInfoItems(FObjectMenu->Items());
    for (Integer i = firstInfoItem; i < FObjectMenu->Items()->Count(); ++i)
        WatchCreateItem(FObjectMenu->Items()->Items(i));
    // Its items just added are painted as the menu's others.
    MenuPainter()->Attach(FObjectMenu, nullptr);
    BuildLanguageMenu();
    UpdateCaption();
    // Posted and not called directly: the message is handled once the message loop runs, when the
    // constructor has finished and the settings are applied. Starting up may open dialogs, which
    // need a finished window.
    PostMessage(Handle(), WM_ORVOSE_STARTUP, 0, 0);
    ApplySettings();
    ModeChanged();
}

// Each side is a panel of its own, so that its parts stack in the order
// they are made in.
void TORVOSEMainForm::CreatePanels()
{
    FObjectPanel = New<TDrelvoPanel>(this);
    FObjectPanel->SetParent(this);
    // Its full height first, so that the parts at its bottom stack from there.
    FObjectPanel->SetBounds(ClientWidth() - 220, 0, 220, ClientHeight());
    FObjectPanel->SetAlign(alRight);
    FTree = New<TORVOSEObjectTree>(this);
    FTree->SetParent(FObjectPanel);
    FTree->SetAlign(alTop);
    FTree->SetHeight(182);
    FTree->SetPopupMenu(FTreeMenu);
    FTree->OnSelect = TORVOVirtualTreeViewItemState(this, &TORVOSEMainForm::TreeSelect);
    FTree->OnNodeDblClick = TORVOVirtualTreeViewNodeDblClick(this, &TORVOSEMainForm::TreeDblClick);
    New<TORVOSESplitter>(this, FTree);
    FPropertiesCaption = PlaceLabel(this, FObjectPanel, u"lbProperties", u"Properties", 0, FTree->Height() + 4, 100, 20);
    FPropertiesCaption->SetAlign(alTop);
    FZoomPanel = New<TORVOSEZoomPanel>(this, this);
    FZoomPanel->SetParent(FObjectPanel);
    FZoomPanel->SetAlign(alBottom);
    FZoomPanel->SetHeight(128);
    New<TORVOSESplitter>(this, FZoomPanel);
    FElementInfo = New<TDrelvoLabel>(this);
    FElementInfo->SetParent(FObjectPanel);
    // Placed above the zoom panel before it is aligned, because controls with the same alignment
    // stack by their position; so it ends up over the zoom panel and not under it.
    FElementInfo->SetBounds(0, FZoomPanel->Top() - 38, 100, 34);
    FElementInfo->SetAlign(alBottom);
    FElementInfo->SetWordWrap(true);
    FProperties = New<TORVOSEPropertyListView>(this);
    FProperties->SetName(u"PropertiesView");
    FProperties->SetParent(FObjectPanel);
    FProperties->SetAlign(alClient);
    FProperties->OnPropertyChanged = TORVOSEPropertyChangedEvent(this, &TORVOSEMainForm::PropertyChanged);

    New<TORVOSESplitter>(this, FObjectPanel);
    auto* design = New<TDrelvoPanel>(this);
    design->SetParent(this);
    design->SetAlign(alClient);
    FAllInOneWarning = PlaceLabel(this, design, u"lbAllInOnModeWarning", u"", 0, 0, 100, 20);
    FAllInOneWarning->SetAlign(alTop);
    FAllInOneWarning->SetVisible(false);
    FTabs = New<TORVOSEDesktopTabs>(this);
    FTabs->SetParent(design);
    // Top 20 puts the tabs below the warning label, which starts at 0 and is 20 high, so the two
    // keep this order when aligned to the top.
    FTabs->SetBounds(0, 20, 100, 24);
    FTabs->SetAlign(alTop);
    FTabs->OnPageChanged = TNotifyEvent(this, &TORVOSEMainForm::TabChanged);
    FStatusPanel = New<TORVOSEStatusPanel>(this);
    FStatusPanel->SetParent(design);
    FStatusPanel->SetAlign(alBottom);
    // In the colour the user chose for it.
    FDesktop = New<TORVOSEColorArea>(this);
    FDesktop->SetParent(design);
    FDesktop->SetAlign(alClient);
    FDesktop->SetDoubleBuffered(true);
}

namespace {

// The column state travels as the text its key holds.
UnicodeString ColumnState(TORVOSEPropertyListView* AView)
{
    // A scratch ini that is never written to disk turns what the columns save into one string,
    // which the settings can hold. SetColumnState goes the same way back.
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(u"", false));
    AView->Columns()->SaveToIni(ini.get(), SectionEditor, u"PropertiesView");
    UnicodeString text;
    ini->ReadString(SectionEditor, u"PropertiesView", text, false, u"");
    return text;
}

void SetColumnState(TORVOSEPropertyListView* AView, const UnicodeString& AState)
{
    // With no stored state the list keeps the columns it was made with.
    if (AState.empty())
        return;
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(u"", false));
    ini->WriteString(SectionEditor, u"PropertiesView", AState);
    AView->Columns()->LoadFromIni(ini.get(), SectionEditor, u"PropertiesView");
}

} // namespace

void TORVOSEMainForm::ApplySettings()
{
    // The settings are loaded before anything below reads them, and the controls then take their
    // values from FSettings.
    FSettings.Load(FSettingsFile);
    FHistory.Assign(FSettings.History);
    FDesktop->SetColor(FSettings.DesktopColor);
    TexturePreviewColor() = FSettings.BmpEditorDesktopColor;
    FZoomPanel->SetZoom(FSettings.Zoom);
    FZoomPanel->SetHeight(FSettings.ZoomPanelHeight);
    FObjectPanel->SetWidth(FSettings.PanelObjects);
    FTree->SetHeight(FSettings.ObjectsTreeHeight);
    SetColumnState(FProperties, FSettings.PropertiesView);
    if (FSettings.HasWndPos) {
        SetBoundsRect(FSettings.WndPos);
        // The stored rectangle may stem from another arrangement of screens, so it is fitted to
        // the present one.
        FitFormToDesktop(this, false);
    } else if (TMonitor* primary = Screen->PrimaryMonitor()) {
        // First start: the whole window, title bar included, on the screen.
        const TRect area = primary->WorkareaRect();
        // A window of 1024 x 700 in a work area of 1920 x 1040 goes to 448, 170 within it. In an
        // area of 800 x 600 the offsets would be negative, so they become 0 and the size is cut to
        // 800 x 600.
        SetBounds(area.Left + std::max(0, (area.Width() - Width()) / 2),
                  area.Top + std::max(0, (area.Height() - Height()) / 2), std::min(Width(), area.Width()),
                  std::min(Height(), area.Height()));
    }
    // Comes after the bounds are set, so that they remain the size to go back to when the window
    // is restored.
    if (FSettings.Maximized)
        SetWindowState(wsMaximized);
    SelectLanguage(FSettings.Language);
    // The window joins the screen's forms only once it is made, so the
    // language's message did not reach it: it translates itself.
    TranslateForm(this);
    TranslateMenuBar();
}

// Also as a setting changes, so that a crash later loses none of it.
void TORVOSEMainForm::StoreSettings()
{
    // Most values are read back from the live controls. The desktop colour and the language are
    // not, so whoever changes those has to put them into FSettings before calling this.
    FSettings.Maximized = WindowState() == wsMaximized;
    FSettings.HasWndPos = true;
    FSettings.WndPos = BoundsRect();
    FSettings.Zoom = FZoomPanel->Lens()->Zoom();
    FSettings.ZoomPanelHeight = FZoomPanel->Height();
    FSettings.PanelObjects = FObjectPanel->Width();
    FSettings.ObjectsTreeHeight = FTree->Height();
    FSettings.PropertiesView = ColumnState(FProperties);
    FSettings.BmpEditorDesktopColor = TexturePreviewColor();
    FSettings.SkinFileName = FFileName;
    FSettings.History = FHistory.Names();
    FSettings.Save(FSettingsFile);
}

void TORVOSEMainForm::BeforeDestruction()
{
    // Reads the sizes and the column state from controls, so it has to run before anything is
    // taken down.
    StoreSettings();
    // The selection and the hook let go of the element before ClearDesign can remove it.
    SetSelected(nullptr);
    FHook->Attach(nullptr);
    ClearDesign();
    // Before the desktop, which would free them as its children.
    Free(FFrames.QuickFileInfo);
    Free(FFrames.Tray);
    Free(FFrames.Main);
    // Leaves no pointers to the freed frames for the rest of the destruction.
    FFrames = {};
    TMyForm::BeforeDestruction();
}

TORVOSEMainForm::~TORVOSEMainForm()
{
    // Withdrawn before it is freed, so that nobody can be handed a dead designer.
    WithdrawDesigner(FDesigner);
    Free(FDesignerObject);
}

TORVOSkinComments* TORVOSEMainForm::Comments() const { return FComments.get(); }

void TORVOSEMainForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_ORVOSE_STARTUP) {
        // FStarted makes a repeated message do nothing. StartUp returns false when no skin was
        // opened and the mode question ended without a choice, and then the program ends.
        if (!FStarted && !StartUp())
            Application->Terminate();
        return;
    }
    // The base class handles the message before the window translates itself.
    TMyForm::Dispatch(Message);
    if (Message.Msg == WM_TRANSLATE_FORM) {
        TranslateForm(this);
        TranslateMenuBar();
        // The tool bar draws its actions' captions and the tabs their
        // frames' captions, which the language just changed.
        FToolBar->Invalidate();
        FTabs->Invalidate();
        // The frames, told first, have their elements' new names.
        RefreshTree();
        // This caption joins a translated text with the element's name, so it has to be put
        // together again after a change of language.
        if (FSelected)
            FPropertiesCaption->SetCaption(GetLangMessage(3) + FSelected->GetControl()->Name());
    }
}

bool TORVOSEMainForm::StartUp()
{
    // Set before anything that can open a dialog, since a dialog's own message loop could deliver
    // the startup message again.
    FStarted = true;
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(FSettingsFile, false));
    UnicodeString last;
    ini->ReadString(SectionEditor, u"SkinFileName", last, false, u"");
    // An empty name, a file that is gone and one that Open rejects all lead to the mode question
    // below.
    if (!last.empty() && FileExists(last) && Open(last))
        return true;
    return AskForMode();
}

bool TORVOSEMainForm::AskForMode()
{
    TORVOSEModeActions actions;
    actions.NewSkin = [this](bool AAllInOne) { NewSkin(AAllInOne); };
    actions.OpenSkin = [this](const UnicodeString& AFileName) { Open(AFileName); };
    actions.History = FHistory.Names();
    return ShowSkinMode(actions);
}

// --- Selection -----------------------------------------------------------------------

void TORVOSEMainForm::SetSelected(IORVOSESkinObject* AObject)
{
    // Ends here when nothing changes, which also stops a round trip: should the tree report the
    // selection made by SelectControl back through TreeSelect, it arrives with the element already
    // stored.
    if (AObject == FSelected)
        return;
    IORVOSESkinObject* old = FSelected;
    // Stored before the others are told, because LoadProperties, RefreshElementInfo and the
    // designer's GetSelected all read this field.
    FSelected = AObject;
    // Without a selection the list's own caption again, not a blank strip.
    UnicodeString caption = u"Properties";
    if (AObject)
        caption = GetLangMessage(3) + AObject->GetControl()->Name();
    else if (LangFile())
        LangFile()->ReadString(Name(), u"lbProperties", caption, false, caption);
    FPropertiesCaption->SetCaption(caption);
    LoadProperties();
    // The arrows move what was picked on the desktop, not the caret of the
    // edit that had the focus.
    if (AObject && EditingText())
        TakeKeyboard();
    FHook->Attach(AObject ? AObject->GetControl() : nullptr);
    FTree->SelectControl(AObject ? AObject->GetControl() : nullptr);
    RefreshElementInfo();
    // Both elements are repainted after FSelected has changed, so each is drawn in its new state.
    if (old)
        old->Invalidate();
    if (AObject)
        AObject->Invalidate();
}

void TORVOSEMainForm::TakeKeyboard()
{
    // Taking the focus off the active control and giving it to the window itself makes EditingText
    // false, so KeyDown treats the arrows as moves.
    SetActiveControl(nullptr);
    ::SetFocus(Handle());
}

void TORVOSEMainForm::LoadProperties()
{
    // Cleared even when nothing is selected, so that no row of the former element remains.
    FProperties->Clear();
    if (!FSelected)
        return;
    FProperties->LoadObject(FSelected);
    TORVOSECustomDesktopFrame* frame = FTabs->ActiveFrame();
    // Where the active frame does not allow a new parent, the row is taken out after loading, so
    // it cannot be edited.
    if (frame && !frame->AllowsParentChange())
        FProperties->DeleteProperty(u"Parent");
}

void TORVOSEMainForm::RefreshTree()
{
    FTree->Rebuild(FSelected ? FSelected->GetControl() : nullptr);
}

void TORVOSEMainForm::TreeSelect(TObject*, TORVOVirtualTreeViewNode* ANode)
{
    TComPtr<IORVOSESkinObject> object;
    TControl* control = ANode ? dynamic_cast<TControl*>(ANode->Data) : nullptr;
    // No node, a node without a control and a control that does not offer the interface all clear
    // the selection.
    SetSelected(control && Supports(control, object) ? object.Get() : nullptr);
}

void TORVOSEMainForm::TreeDblClick(TObject*, TORVOVirtualTreeViewNode*, bool& AHandled)
{
    EditSkinTexture();
    AHandled = true;
}

void TORVOSEMainForm::EditSkinTexture()
{
    // Opens the editor of the first property named Skin, compared without regard to case. An
    // element without one, or an empty list, does nothing.
    for (Integer row = 0; row < FProperties->ItemCount(); ++row)
        if (TORVOSEProperty* property = FProperties->Property(row); WideSameText(property->Name(), u"Skin")) {
            FProperties->EditProperty(property);
            return;
        }
}

void TORVOSEMainForm::PropertyChanged(TObject*, TORVOSEProperty* AProperty)
{
    // A new texture can change an element's size, so the frame is laid out again; a new parent
    // changes the tree. Other kinds only refresh the info and mark the skin as modified.
    if (AProperty->Kind() == pkTexture) {
        if (TORVOSECustomDesktopFrame* frame = FTabs->ActiveFrame())
            frame->Realign();
        // The texture dialog's canvas colour is a setting of the editor.
        if (TexturePreviewColor() != FSettings.BmpEditorDesktopColor)
            StoreSettings();
    } else if (AProperty->Kind() == pkParent) {
        RefreshTree();
        MakeVisible();
    }
    RefreshElementInfo();
    FModified = true;
}

// The selected element belongs to the frame being left, so it does not stay selected on the next
// one.
void TORVOSEMainForm::TabChanged(TObject*) { SetSelected(nullptr); }

UnicodeString TORVOSEMainForm::ElementInfo() const
{
    if (!FSelected)
        return u"";
    const TRect r = FSelected->GetControl()->BoundsRect();
    // An element at 10, 20 with a size of 100 x 30 reads (10,20,110,50) and, on the second line,
    // 100 x 30.
    return Format(u"(%d,%d,%d,%d)\r\n%d x %d", {r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height()});
}

void TORVOSEMainForm::RefreshElementInfo() { FElementInfo->SetCaption(ElementInfo()); }

// The item and its choices first tell the window that an element came.
void TORVOSEMainForm::WatchCreateItem(TMenuItem* AItem)
{
    // The item's own handler is kept under the item, and CreateElementClick takes its place and
    // calls it. An item may be watched once only: a second pass would store CreateElementClick as
    // its own handler, and a click would then call itself without end.
    if (AItem->OnClick()) {
        FCreateClicks[AItem] = AItem->OnClick();
        AItem->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::CreateElementClick));
    }
    for (Integer i = 0; i < AItem->Count(); ++i)
        WatchCreateItem(AItem->Items(i));
}

// A new element is a change to save.
void TORVOSEMainForm::CreateElementClick(TObject* Sender)
{
    // The handler does not say whether it made anything, so the count of virtual objects before
    // and after tells.
    const Integer before = VirtualObjects()->Count();
    FCreateClicks[Sender](Sender);
    if (VirtualObjects()->Count() != before)
        FModified = true;
}

// --- Skins ---------------------------------------------------------------------------

void TORVOSEMainForm::NewSkin(bool AAllInOne)
{
    const auto data = FindResourceData(HInstance, AAllInOne ? u"DEFAULT2" : u"DEFAULT", u"DATA");
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    // Without the resource the package stays empty and is applied like that, which still clears
    // the design.
    if (data) {
        TORVOSkinPackageMappedStream stream(data->data(), Int64(data->size()));
        package->LoadFromStream(&stream);
    }
    // With no file name, Save asks for one through SaveAs.
    FFileName.clear();
    Apply(package.get());
    // Reset after Apply, so that nothing set while the skin is being applied counts as a change by
    // the user.
    FModified = false;
    UpdateCaption();
}

bool TORVOSEMainForm::Open(const UnicodeString& AFileName)
{
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    // Loaded into a package of its own before the design is touched, so an unreadable file leaves
    // the window as it was.
    if (!package->LoadFromFile(AFileName)) {
        const UnicodeString why = FileExists(AFileName) ? u"it is not a skin package or it is damaged"
                                                        : u"it cannot be opened";
        MessageBoxW(Handle(), u"The skin \"" + AFileName + u"\" was not opened: " + why + u".", EditorTitle(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    // What the window shows comes back should the package fail while it is
    // applied; a skin that cannot even be collected comes back empty.
    TMemoryStream shown;
    try {
        // The skin on show is saved into memory as if to a file. CollectSkin drops the selection
        // and the empty virtual objects on the way, so even an open that fails later can leave the
        // design without them.
        TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(FFileName));
        CollectSkin(helper.get());
        helper->Package()->SaveToStream(&shown);
    } catch (const Exception&) {
        shown.SetSize(0);
    }
    try {
        Apply(package.get());
    } catch (const Exception& e) {
        // Writing left the stream at its end, so it goes back to the start for reading.
        shown.SetPosition(0);
        TOwned<TORVOSkinPackage> previous(New<TORVOSkinPackage>(false));
        previous->LoadFromStream(&shown);
        Apply(previous.get());
        MessageBoxW(Handle(), u"The skin \"" + AFileName + u"\" was not opened: " + e.Message(), EditorTitle(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    // Set only once Apply has succeeded; after a failure the name still belongs to the skin that
    // was put back.
    FFileName = AFileName;
    FHistory.Add(AFileName);
    FModified = false;
    UpdateCaption();
    return true;
}

void TORVOSEMainForm::Apply(TORVOSkinPackage* APackage)
{
    FStatusPanel->SetVisible(false);
    // The selection and the active frame are let go before ClearDesign removes the elements they
    // may refer to.
    SetSelected(nullptr);
    FTabs->SetActiveFrame(nullptr);
    ClearDesign();
    IORVOSkinPackageInfo* settings = APackage->Info();
    TORVOSEModes& modes = DesignerModes();
    const bool allInOne = settings->ReadInteger(u"FILE", u"AllInOneMode", 0) != 0;
    // Compared before the mode is overwritten, as the old value is needed to tell a switch from a
    // reload in the same mode.
    const bool changed = modes.AllInOneMode != allInOne;
    modes.AllInOneMode = allInOne;
    modes.DisableResizing = settings->ReadInteger(u"FILE", u"FormDisableResizing", 0) != 0;
    if (changed) {
        // ModeChanged unchecks Undock Playlist, so the undocked state is ended along with it.
        SetPlaylistUndocked(false);
        ModeChanged();
    }
    // The main frame's tab and the tree also after a step that raised.
    try {
        ApplyObjects(APackage, changed);
    } catch (...) {
        FTabs->SetActiveFrame(FFrames.Main);
        RefreshTree();
        throw;
    }
    FTabs->SetActiveFrame(FFrames.Main);
    RefreshTree();
}

// A name a clone or a custom object cannot take raises.
void TORVOSEMainForm::ApplyObjects(TORVOSkinPackage* APackage, bool AModeChanged)
{
    IORVOSkinPackageInfo* settings = APackage->Info();
    SkinColors().Read(settings);
    TORVOSECustomDesktopFrame* const frames[] = {FFrames.Main, FFrames.Tray, FFrames.QuickFileInfo};
    TOwned<TORVOStringListW> list(New<TORVOStringListW>());
    // Custom objects and then clones are made before ApplyPackage runs, so that the settings find
    // these elements when they are applied.
    settings->ReadCustomObjects(list.get());
    for (TORVOSECustomDesktopFrame* frame : frames)
        LoadCustomObjects(list.get(), frame);
    // The list is used twice; without clearing it, the custom objects could be taken for clones.
    list->Clear();
    settings->ReadClones(list.get());
    for (TORVOSECustomDesktopFrame* frame : frames)
        LoadClones(list.get(), frame);
    PopupMenuInfo()->LoadMenuSettings(settings);
    ApplyPackage(FFrames, settings, AModeChanged);
    FComments->Assign(APackage->Comments());
    EmbeddedFonts()->LoadFonts(APackage);
}

// The all-in-one items and the warning show in that mode, Undock Playlist
// outside it, unchecked.
void TORVOSEMainForm::ModeChanged()
{
    const bool allInOne = DesignerModes().AllInOneMode;
    MenuItem(u"miAIOSettings")->SetVisible(allInOne);
    FAllInOneWarning->SetVisible(allInOne);
    MenuItem(u"miUndockPlaylist")->SetVisible(!allInOne);
    MenuItem(u"miUndockPlaylist")->SetChecked(false);
}

void TORVOSEMainForm::CollectSkin(TORVOSEOVK3SaveHelper* AHelper)
{
    SetSelected(nullptr);
    // Runs before the objects are collected, so that empty ones do not reach the package. The
    // design itself loses them too, which is why SaveTo rebuilds the tree afterwards.
    RemoveEmptyVirtualObjects();
    AHelper->SaveObjects(CollectSkinObjects(FFrames));
    SaveVirtualObjects(AHelper->GetIni());
    SkinColors().Write(AHelper);
    AHelper->Package()->Comments()->Assign(FComments.get());
    PopupMenuInfo()->SaveMenuSettings(AHelper);
    EmbeddedFonts()->SaveFonts(AHelper->Package());
    AHelper->WriteModes(DesignerModes().AllInOneMode, DesignerModes().DisableResizing);
}

bool TORVOSEMainForm::SaveTo(const UnicodeString& AFileName)
{
    // The extension is always replaced: Dark and Dark.bak both become Dark.ovk2. The new name is
    // used from here on, in the messages, the history and the caption as well.
    const UnicodeString name = ChangeFileExt(AFileName, u".ovk2");
    TORVOSESaveStatistics statistics;
    try {
        TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(name));
        CollectSkin(helper.get());
        // The file is written after the whole skin has been collected, so a failure while
        // collecting does not touch an existing file.
        helper->Package()->SaveToFile(name);
        helper->GetStatistics(statistics);
    } catch (const Exception& e) {
        MessageBoxW(Handle(), u"The skin \"" + name + u"\" was not saved: " + e.Message(), EditorTitle(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    FStatusPanel->ShowStatistics(statistics);
    // The name and the modified mark change only after a successful save, so a failed one still
    // counts as unsaved.
    FFileName = name;
    FHistory.Add(name);
    FModified = false;
    UpdateCaption();
    RefreshTree();
    return true;
}

// SaveTo and SaveAs both return false when nothing was saved, and QuerySave relies on that.
bool TORVOSEMainForm::Save() { return FFileName.empty() ? SaveAs() : SaveTo(FFileName); }

bool TORVOSEMainForm::SaveAs()
{
    TOwned<TSaveDialog> dialog(New<TSaveDialog>(this));
    dialog->SetDefaultExt(u".ovk2");
    dialog->SetFilter(u"ORVO Skins v2 (*.ovk2)|*.ovk2;");
    dialog->SetOptions(dialog->Options() | OFN_OVERWRITEPROMPT);
    // The callback puts on the same extension as SaveTo, so the dialog and the save mean the same
    // file. An empty name means that none was chosen.
    const UnicodeString name = ExecuteSaveDialog(
        dialog.get(), Handle(), [](const UnicodeString& AName, Integer) { return ChangeFileExt(AName, u".ovk2"); });
    return !name.empty() && SaveTo(name);
}

bool TORVOSEMainForm::QuerySave()
{
    if (!FModified)
        return true;
    switch (MessageBoxW(Handle(), GetLangMessage(4), EditorTitle(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    // A save that fails or is cancelled returns false, which keeps the window open and the changes
    // in it.
    case IDYES: return Save();
    case IDNO: return true;
    default: return false;
    }
}

void TORVOSEMainForm::FormCloseQuery(TObject*, bool& ACanClose) { ACanClose = QuerySave(); }

void TORVOSEMainForm::UpdateCaption()
{
    SetCaption(EditorTitle() + u" [" + (FFileName.empty() ? UnicodeString(u"NewSkin.ovk2") : FFileName) + u"]");
}

// --- Keyboard ------------------------------------------------------------------------

bool TORVOSEMainForm::EditingText()
{
    TWinControl* focused = ActiveControl();
    // True for an edit and for any control inside the property list, where the arrows and Esc
    // belong to the text or the rows.
    return focused && (dynamic_cast<TDrelvoCustomEdit*>(focused) || FProperties->ContainsControl(focused));
}

bool TORVOSEMainForm::MoveSelection(Word AKey, TShiftState AShift)
{
    // The shift state can also hold mouse buttons, so it is cut down to the three modifier keys
    // before it is compared.
    const TShiftState mods = AShift & TShiftState{ssShift, ssCtrl, ssAlt};
    // The four arrow keys have consecutive codes, from VK_LEFT to VK_DOWN. They are taken alone,
    // with Shift or with Ctrl; Alt and combinations such as Ctrl+Shift are refused and left to
    // others.
    if (AKey < VK_LEFT || AKey > VK_DOWN || (mods != TShiftState{} && mods != TShiftState{ssShift} &&
                                             mods != TShiftState{ssCtrl}))
        return false;
    if (!FSelected || !CanMove(FSelected->GetControl()))
        return false;
    TControl* control = FSelected->GetControl();
    // Ctrl+Left takes an element from 50 to 45, and a plain Left from 50 to 49. Shift+Right widens
    // it from 100 to 101, but an element that cannot be resized is moved by 1 instead.
    const Integer step = mods.Contains(ssCtrl) ? 5 : 1;
    const bool sizes = mods.Contains(ssShift) && v2::CanResize(FSelected);
    const Integer dx = AKey == VK_LEFT ? -step : AKey == VK_RIGHT ? step : 0;
    const Integer dy = AKey == VK_UP ? -step : AKey == VK_DOWN ? step : 0;
    if (sizes)
        control->SetBounds(control->Left(), control->Top(), control->Width() + dx, control->Height() + dy);
    else
        control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(), control->Height());
    FModified = true;
    RefreshElementInfo();
    return true;
}

void TORVOSEMainForm::ArrowExecute(TObject* Sender)
{
    Word key = 0;
    TShiftState shift;
    // The key is read from the action's own shortcut, so one handler serves all the arrow actions.
    ShortCutToKey(static_cast<TAction*>(Sender)->ShortCut(), key, shift);
    MoveSelection(key, shift);
}

void TORVOSEMainForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (!EditingText()) {
        if (Key == VK_ESCAPE && Shift == TShiftState{}) {
            SetSelected(nullptr);
            // A zero key marks the press as handled, so the base class called below does not act
            // on it again.
            Key = 0;
        } else if (MoveSelection(Key, Shift)) {
            // No control had the focus, so no shortcut was looked for.
            Key = 0;
        }
    }
    TMyForm::KeyDown(Key, Shift);
}

} // namespace v2
