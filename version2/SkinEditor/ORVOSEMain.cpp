#include "version2/SkinEditor/ORVOSEMain.h"

#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/Format.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/MessageCore.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVOLayout.h"
#include "version2/SkinEditor/ORVOPlayerTypes.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/ORVOLangFile.h"

#include <memory>

#include <unistd.h>

namespace v2 {

IMPLEMENT_CLASS(TORVOSEMainForm)

namespace {

constexpr char16_t SectionEditor[] = u"Editor";
constexpr char16_t SectionHistory[] = u"History";
constexpr Integer HistoryItems = 5;
constexpr UINT WM_ORVOSE_STARTUP = WM_USER;

struct TFreeObject {
    void operator()(TObject* AObject) const { Free(AObject); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;

bool FolderWritable(const UnicodeString& AFolder)
{
    const std::string native = StringToUtf8(AFolder.empty() ? UnicodeString(u".") : AFolder);
    return access(native.c_str(), W_OK) == 0;
}

// The design desktop, in the colour the user chose for it.
class TDesktopArea : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
};

// The selection as the main window answers it to the frames and elements.
class TMainDesigner : public TORVOUnknownObject, public IORVOSEDesigner {
public:
    explicit TMainDesigner(TORVOSEMainForm* AForm) : FForm(AForm) {}
    TColor GetDesktopColor() override { return FForm->Settings().DesktopColor; }
    IORVOSESkinObject* GetSelected() override { return FForm->Selected(); }
    void SetSelected(IORVOSESkinObject* AObject) override { FForm->SetSelected(AObject); }
    void RefreshTree() override {}

private:
    TORVOSEMainForm* FForm;
};

} // namespace

UnicodeString EditorSettingsFileName(const UnicodeString& AProgramFile)
{
    if (FolderWritable(ExtractFileDir(AProgramFile)) || XdgConfigHome().empty())
        return ChangeFileExt(AProgramFile, u".ini");
    return IncludeTrailingPathDelimiter(XdgConfigHome()) + u"orvo/ORVO2SE.ini";
}

UnicodeString EditorTitle() { return u"ORVO2: Skin Editor " + VersionText(); }

// --- History -------------------------------------------------------------------------

void TORVOSEHistory::Add(const UnicodeString& AFileName)
{
    if (std::find(FNames.begin(), FNames.end(), AFileName) == FNames.end())
        FNames.insert(FNames.begin(), AFileName);
}

void TORVOSEHistory::Prune()
{
    std::erase_if(FNames, [](const UnicodeString& name) { return !FileExists(name); });
    if (FNames.size() > size_t(HistoryItems))
        FNames.resize(size_t(HistoryItems));
}

std::vector<UnicodeString> TORVOSEHistory::MenuItems(const UnicodeString& ACurrent)
{
    Prune();
    std::vector<UnicodeString> items;
    for (const UnicodeString& name : FNames)
        if (name != ACurrent)
            items.push_back(name);
    return items;
}

// --- Settings ------------------------------------------------------------------------

void TORVOSEEditorSettings::Load(const UnicodeString& AFileName)
{
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(AFileName, false));
    DesktopColor = TColor(ini->ReadInteger(SectionEditor, u"DesktopColor", false, 0));
    BmpEditorDesktopColor = TColor(ini->ReadInteger(SectionEditor, u"BmpEditorDesktopColor", false, 0x808080));
    HasWndPos = ini->ValueExists(SectionEditor, u"WndPos");
    if (HasWndPos)
        ini->ReadRect(SectionEditor, u"WndPos", WndPos);
    Maximized = ini->ReadBool(SectionEditor, u"WndState", false, false);
    Zoom = std::clamp(ini->ReadInteger(SectionEditor, u"Zoom", false, 2), 2, 10);
    ini->ReadString(SectionEditor, u"Language", Language, false, u"ENG");
    ini->ReadString(SectionEditor, u"SkinFileName", SkinFileName, false, u"");
    History.clear();
    TORVOIniFileWSection* section = nullptr;
    if (ini->FindSection(SectionHistory, section) >= 0)
        for (Integer i = 0; i < section->Count(); ++i)
            if (!section->GetString(i).empty())
                History.push_back(section->GetString(i));
}

bool TORVOSEEditorSettings::Save(const UnicodeString& AFileName) const
{
    ForceDirectories(ExtractFileDir(AFileName));
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(u"", false));
    ini->WriteInteger(SectionEditor, u"DesktopColor", Integer(DesktopColor));
    ini->WriteInteger(SectionEditor, u"BmpEditorDesktopColor", Integer(BmpEditorDesktopColor));
    if (HasWndPos)
        ini->WriteRect(SectionEditor, u"WndPos", WndPos);
    ini->WriteBool(SectionEditor, u"WndState", Maximized);
    ini->WriteInteger(SectionEditor, u"Zoom", Zoom);
    ini->WriteString(SectionEditor, u"Language", Language);
    ini->WriteString(SectionEditor, u"SkinFileName", SkinFileName);
    UnicodeString lines;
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
    // Shortcuts, so that they come before the arrows' focus moves.
    auto* actions = New<TActionList>(this);
    for (Word key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        for (TShiftState shift : {TShiftState{}, TShiftState{ssCtrl}, TShiftState{ssShift}}) {
            auto* action = New<TAction>(this);
            action->SetActionList(actions);
            action->SetShortCut(ShortCut(key, shift));
            action->SetOnExecute(TNotifyEvent(this, &TORVOSEMainForm::ArrowExecute));
        }
    SetOnCloseQuery(TCloseQueryEvent(this, &TORVOSEMainForm::CloseQuery));
    auto* designer = New<TMainDesigner>(this);
    FDesignerObject = designer;
    FDesigner = designer;
    PublishDesigner(FDesigner);
    InstallPlayerSystemTypes();
    FTabs = New<TORVOSEDesktopTabs>(this);
    FTabs->SetParent(this);
    FTabs->SetAlign(alTop);
    FTabs->SetHeight(24);
    FDesktop = New<TDesktopArea>(this);
    FDesktop->SetParent(this);
    FDesktop->SetAlign(alClient);
    // Forms of their own, which translate themselves; freed with the window.
    FFrames = CreateDesktopFrames(nullptr, FDesktop);
    RegisterComponentInfos();
    FSettings.Load(FSettingsFile);
    FHistory.Assign(FSettings.History);
    FDesktop->SetColor(FSettings.DesktopColor);
    SelectLanguage(FSettings.Language);
    if (FSettings.HasWndPos) {
        SetBoundsRect(FSettings.WndPos);
        FitFormToDesktop(this, false);
    }
    UpdateCaption();
    PostMessage(Handle(), WM_ORVOSE_STARTUP, 0, 0);
}

void TORVOSEMainForm::BeforeDestruction()
{
    FSettings.HasWndPos = true;
    FSettings.WndPos = BoundsRect();
    FSettings.SkinFileName = FFileName;
    FSettings.History = FHistory.Names();
    FSettings.Save(FSettingsFile);
    FSelected = nullptr;
    ClearDesign();
    // Before the desktop, which would free them as its children.
    Free(FFrames.QuickFileInfo);
    Free(FFrames.Tray);
    Free(FFrames.Main);
    FFrames = {};
    TMyForm::BeforeDestruction();
}

TORVOSEMainForm::~TORVOSEMainForm()
{
    WithdrawDesigner(FDesigner);
    Free(FDesignerObject);
}

TORVOSkinComments* TORVOSEMainForm::Comments() const { return FComments.get(); }

void TORVOSEMainForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_ORVOSE_STARTUP) {
        if (!FStarted && !StartUp())
            Application->Terminate();
        return;
    }
    TMyForm::Dispatch(Message);
}

bool TORVOSEMainForm::StartUp()
{
    FStarted = true;
    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(FSettingsFile, false));
    UnicodeString last;
    ini->ReadString(SectionEditor, u"SkinFileName", last, false, u"");
    if (!last.empty() && FileExists(last) && Open(last))
        return true;
    TORVOSEModeActions actions;
    actions.NewSkin = [this](bool AAllInOne) { NewSkin(AAllInOne); };
    actions.OpenSkin = [this](const UnicodeString& AFileName) { Open(AFileName); };
    actions.History = FHistory.Names();
    return ShowSkinMode(actions);
}

void TORVOSEMainForm::SetSelected(IORVOSESkinObject* AObject)
{
    if (AObject == FSelected)
        return;
    IORVOSESkinObject* old = FSelected;
    FSelected = AObject;
    if (old)
        old->Invalidate();
    if (AObject)
        AObject->Invalidate();
}

UnicodeString TORVOSEMainForm::ElementInfo() const
{
    if (!FSelected)
        return u"";
    const TRect r = FSelected->GetControl()->BoundsRect();
    return Format(u"(%d,%d,%d,%d)\r\n%d x %d", {r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height()});
}

void TORVOSEMainForm::NewSkin(bool AAllInOne)
{
    const auto data = FindResourceData(HInstance, AAllInOne ? u"DEFAULT2" : u"DEFAULT", u"DATA");
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    if (data) {
        TORVOSkinPackageMappedStream stream(data->data(), Int64(data->size()));
        package->LoadFromStream(&stream);
    }
    FFileName.clear();
    Apply(package.get());
    FModified = false;
    UpdateCaption();
}

bool TORVOSEMainForm::Open(const UnicodeString& AFileName)
{
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    if (!package->LoadFromFile(AFileName)) {
        const UnicodeString why = FileExists(AFileName) ? u"it is not a skin package or it is damaged"
                                                        : u"it cannot be opened";
        MessageBoxW(Handle(), u"The skin \"" + AFileName + u"\" was not opened: " + why + u".", EditorTitle(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    FFileName = AFileName;
    FHistory.Add(AFileName);
    Apply(package.get());
    FModified = false;
    UpdateCaption();
    return true;
}

void TORVOSEMainForm::Apply(TORVOSkinPackage* APackage)
{
    SetSelected(nullptr);
    ClearDesign();
    IORVOSkinPackageInfo* settings = APackage->Info();
    TORVOSEModes& modes = DesignerModes();
    const bool allInOne = settings->ReadInteger(u"FILE", u"AllInOneMode", 0) != 0;
    const bool changed = modes.AllInOneMode != allInOne;
    modes.AllInOneMode = allInOne;
    modes.DisableResizing = settings->ReadInteger(u"FILE", u"FormDisableResizing", 0) != 0;
    if (changed)
        SetPlaylistUndocked(false);
    SkinColors().Read(settings);
    TOwned<TORVOStringListW> list(New<TORVOStringListW>());
    settings->ReadCustomObjects(list.get());
    LoadCustomObjects(list.get(), FFrames.Main);
    list->Clear();
    settings->ReadClones(list.get());
    LoadClones(list.get(), FFrames.Main);
    PopupMenuInfo()->LoadMenuSettings(settings);
    ApplyPackage(FFrames, settings, changed);
    FTabs->SetActiveFrame(FFrames.Main);
    FComments = std::make_unique<TORVOSkinComments>(nullptr);
    FComments->Assign(APackage->Comments());
    EmbeddedFonts()->LoadFonts(APackage);
}

bool TORVOSEMainForm::SaveTo(const UnicodeString& AFileName)
{
    SetSelected(nullptr);
    RemoveEmptyVirtualObjects();
    const UnicodeString name = ChangeFileExt(AFileName, u".ovk2");
    auto* helper = New<TORVOSEOVK3SaveHelper>(name);
    try {
        helper->SaveObjects(CollectSkinObjects(FFrames));
        SaveVirtualObjects(helper->GetIni());
        SkinColors().Write(helper);
        if (FComments)
            helper->Package()->Comments()->Assign(FComments.get());
        PopupMenuInfo()->SaveMenuSettings(helper);
        EmbeddedFonts()->SaveFonts(helper->Package());
        helper->Save(DesignerModes().AllInOneMode, DesignerModes().DisableResizing);
    } catch (const Exception& e) {
        Free(helper);
        MessageBoxW(Handle(), u"The skin \"" + name + u"\" was not saved: " + e.Message(), EditorTitle(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    Free(helper);
    FFileName = name;
    FHistory.Add(name);
    FModified = false;
    UpdateCaption();
    return true;
}

bool TORVOSEMainForm::Save() { return FFileName.empty() ? SaveAs() : SaveTo(FFileName); }

bool TORVOSEMainForm::SaveAs()
{
    TOwned<TSaveDialog> dialog(New<TSaveDialog>(this));
    dialog->SetDefaultExt(u".ovk2");
    dialog->SetFilter(u"ORVO Skins v2 (*.ovk2)|*.ovk2;");
    dialog->SetOptions(dialog->Options() | OFN_OVERWRITEPROMPT);
    return dialog->Execute(Handle()) && SaveTo(dialog->FileName());
}

bool TORVOSEMainForm::QuerySave()
{
    if (!FModified)
        return true;
    switch (MessageBoxW(Handle(), GetLangMessage(4), EditorTitle(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return Save();
    case IDNO: return true;
    default: return false;
    }
}

void TORVOSEMainForm::CloseQuery(TObject*, bool& ACanClose) { ACanClose = QuerySave(); }

void TORVOSEMainForm::UpdateCaption()
{
    SetCaption(EditorTitle() + u" [" + (FFileName.empty() ? UnicodeString(u"NewSkin.ovk2") : FFileName) + u"]");
}

bool TORVOSEMainForm::MoveSelection(Word AKey, TShiftState AShift)
{
    const TShiftState mods = AShift & TShiftState{ssShift, ssCtrl, ssAlt};
    if (AKey < VK_LEFT || AKey > VK_DOWN || (mods != TShiftState{} && mods != TShiftState{ssShift} &&
                                             mods != TShiftState{ssCtrl}))
        return false;
    if (!FSelected)
        return false;
    TControl* control = FSelected->GetControl();
    // A windowed control inside a layout is placed by the layout.
    if (dynamic_cast<TWinControl*>(control) && dynamic_cast<TORVOLayoutBox*>(control->Parent()))
        return false;
    const Integer step = mods.Contains(ssCtrl) ? 5 : 1;
    TComPtr<IORVOSEResizable> resizable;
    const bool sizes = mods.Contains(ssShift) && Supports(control, resizable) && resizable->IsResizable();
    const Integer dx = AKey == VK_LEFT ? -step : AKey == VK_RIGHT ? step : 0;
    const Integer dy = AKey == VK_UP ? -step : AKey == VK_DOWN ? step : 0;
    if (sizes)
        control->SetBounds(control->Left(), control->Top(), control->Width() + dx, control->Height() + dy);
    else
        control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(), control->Height());
    FModified = true;
    return true;
}

void TORVOSEMainForm::ArrowExecute(TObject* Sender)
{
    Word key = 0;
    TShiftState shift;
    ShortCutToKey(static_cast<TAction*>(Sender)->ShortCut(), key, shift);
    MoveSelection(key, shift);
}

void TORVOSEMainForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && Shift == TShiftState{}) {
        SetSelected(nullptr);
        Key = 0;
    } else if (MoveSelection(Key, Shift)) {
        // No control had the focus, so no shortcut was looked for.
        Key = 0;
    }
    TMyForm::KeyDown(Key, Shift);
}

} // namespace v2
