// The main window's menus, tool bar and commands.
#include <memory>

#include "platform/classes/Resources.h"
#include "platform/dock/DockBars.h"
#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "platform/os/Shell.h"
#include "platform/win/WindowTree.h"
#include "platform/vcl/Dialogs.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSELayoutChooser.h"
#include "version2/SkinEditor/ORVOSELayoutEditor.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSEMainPanels.h"
#include "version2/SkinEditor/ORVOSEObjectTree.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

namespace {

constexpr char16_t HomePage[] = u"https://orvo.example/skins";
// The count runs through the file: CreateMenus makes this many items, and SkinMenuPopup indexes
// FHistoryItems up to it. It matches the five names that Prune keeps.
constexpr Integer HistoryItemCount = 5;
// The built-in languages, in the menu's order.
constexpr const char16_t* Languages[] = {u"RUS", u"ENG"};

// The bar's menus and the language keys of their captions.
struct TBarMenu {
    // The popup menu's component name, by which CreateMenus finds "pmSkin" again.
    const char16_t* Name;
    const char16_t* Key;
    // Shown when the language file is absent or has no text for the key.
    const char16_t* Caption;
};
// The order is a contract: CreateMenus fills the menus by position, 0 for Skin to 4 for Help, and
// TranslateMenuBar pairs the bar's menu i with entry i. Moving a row would put the items under the
// wrong caption.
constexpr TBarMenu BarMenus[] = {
    {u"pmSkin", u"miSkin", u"Skin"},         {u"pmEdit", u"miEdit", u"Edit"}, {u"pmView", u"miView", u"View"},
    {u"pmLanguage", u"miLanguage", u"Language"}, {u"pmHelp", u"miHelp", u"?"},
};

// Passes a missing selection on as a null control, so the commands need only one test for both.
TControl* ControlOf(IORVOSESkinObject* AObject) { return AObject ? AObject->GetControl() : nullptr; }

// The kind is a set of bits and only vkVirtual is tested here, so a container counts as virtual
// too if its kind includes that bit. RemoveClone tells containers apart by comparing the whole
// value.
bool IsVirtualObject(TControl* AControl) { return AControl && (GetVirtualKind(AControl) & vkVirtual) != 0; }

// Only an original can be cloned: virtual objects and existing clones are refused. The tests run
// left to right, so Supports has filled the interface before IsClone is asked.
bool CanBeCloned(TControl* AControl)
{
    TComPtr<IORVO2SkinClone> clone;
    return AControl && !IsVirtualObject(AControl) && Supports(AControl, clone) && !clone->IsClone();
}

// False for an element that is already hidden, which turns the Hide command off after its first
// use.
bool CanBeHidden(TControl* AControl)
{
    TComPtr<IORVOSEHideable> hideable;
    return AControl && Supports(AControl, hideable) && !hideable->IsHidden();
}

// Does not test for null itself; IsLost does so before calling, and MakeVisible calls it only
// after IsLost has answered true.
bool IsResizableElement(TControl* AControl)
{
    TComPtr<IORVOSEResizable> resizable;
    return Supports(AControl, resizable) && resizable->IsResizable();
}

// A resizable element without a size, or another whose corner lies outside
// its parent.
bool IsLost(TControl* AControl)
{
    // Without a parent there is no client area to measure against, so such a control never counts
    // as lost.
    if (!AControl || !AControl->Parent())
        return false;
    // For a resizable element only the size decides; one with a size is not lost even when it lies
    // outside its parent.
    if (IsResizableElement(AControl))
        return IsEmptyRect(AControl->BoundsRect());
    // Only the top left corner counts, and the right and bottom edges are outside. In a client
    // area 275 wide, Left 274 is inside, while 275 and -1 are both lost, even if part of the
    // control at -1 still shows.
    return !PtInRect(AControl->Parent()->ClientRect(), TPoint{AControl->Left(), AControl->Top()});
}

// Pasting needs one class to descend from the other, in either direction. Two classes that merely
// share an ancestor do not match.
bool CanPasteOnto(TControl* AControl)
{
    // The source must be known to be alive before its class is read below, since the control
    // copied from may have been removed since.
    if (!AControl || !IsParameterSourceAlive())
        return false;
    TControl* source = ParameterSource();
    return AControl->InheritsFrom(source->ClassType()) || source->InheritsFrom(AControl->ClassType());
}

// The form is passed as owner so that MenuItem can find the item by name. A null name leaves it
// out of that lookup, as for the history and language items.
TMenuItem* AddItem(TComponent* AOwner, TMenuItem* AParent, const char16_t* AName, const char16_t* ACaption,
                   TNotifyEvent AOnClick)
{
    auto* item = New<TMenuItem>(AOwner);
    if (AName)
        item->SetName(AName);
    item->SetCaption(ACaption);
    item->SetOnClick(AOnClick);
    AParent->Add(item);
    return item;
}

// The item takes its caption, shortcut, hint and enabling from the action, so it gets no name or
// click of its own. Code that wants the command looks up the action.
TMenuItem* AddActionItem(TComponent* AOwner, TMenuItem* AParent, TAction* AAction)
{
    auto* item = New<TMenuItem>(AOwner);
    item->SetAction(AAction);
    AParent->Add(item);
    return item;
}

// A caption of a single dash is what the menu classes take for a separator line.
void AddSeparator(TComponent* AOwner, TMenuItem* AParent)
{
    auto* item = New<TMenuItem>(AOwner);
    item->SetCaption(u"-");
    AParent->Add(item);
}

} // namespace

// Null when no component has the name or when it belongs to something other than an action.
// Actions and menu items share the form's one set of component names.
TAction* TORVOSEMainForm::Action(const UnicodeString& AName) const
{
    return dynamic_cast<TAction*>(FindComponent(AName));
}

TMenuItem* TORVOSEMainForm::MenuItem(const UnicodeString& AName) const
{
    return dynamic_cast<TMenuItem*>(FindComponent(AName));
}

// FActions must exist already, because the new action joins it here. The action is returned so
// that the caller can add a hint or an update handler.
TAction* TORVOSEMainForm::NewAction(const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                                    void (TORVOSEMainForm::*AExecute)(TObject*))
{
    auto* action = New<TAction>(this);
    if (AName)
        action->SetName(AName);
    action->SetCaption(ACaption);
    action->SetShortCut(AShortCut);
    action->SetActionList(FActions);
    action->SetOnExecute(TNotifyEvent(this, AExecute));
    return action;
}

// Must run before CreateMenus, which fetches these actions by name. Besides the named ones it
// makes twelve nameless arrow actions, four keys by three shift states, all sharing one execute
// and one update handler.
void TORVOSEMainForm::CreateCommands()
{
    FActions = New<TActionList>(this);
    NewAction(u"actOpenSkin", u"Open Skin", ShortCut(Word('O'), {ssCtrl}), &TORVOSEMainForm::OpenSkinExecute)
        ->SetHint(u"Open Skin");
    NewAction(u"actSaveSkin", u"Save Skin", ShortCut(Word('S'), {ssCtrl}), &TORVOSEMainForm::SaveSkinExecute)
        ->SetHint(u"Save Skin");
    NewAction(u"actSaveAs", u"Save Skin As...", 0, &TORVOSEMainForm::SaveAsExecute);
    NewAction(u"actSkinColors", u"Skin Colors", 0, &TORVOSEMainForm::SkinColorsExecute)->SetHint(u"Skin Colors");
    NewAction(u"actSkinFonts", u"Skin Fonts", 0, &TORVOSEMainForm::SkinFontsExecute)->SetHint(u"Skin Fonts");
    NewAction(u"actSkinInfo", u"Information about skin", 0, &TORVOSEMainForm::SkinInfoExecute)
        ->SetHint(u"Information about skin");
    NewAction(u"actManual", u"Manual", ShortCut(VK_F1, {}), &TORVOSEMainForm::ManualExecute);
    // The names are also the keys by which UpdateObjectAction and ObjectCommandExecute choose a
    // branch. A new row needs a branch in both, or its command stays disabled and does nothing.
    const struct {
        const char16_t* Name;
        const char16_t* Caption;
        TShortCut Key;
    } objectCommands[] = {
        {u"actMakeClone", u"Make Clone", 0},
        {u"actRemoveClone", u"Remove Clone", ShortCut(VK_DELETE, {})},
        {u"actHideElement", u"Hide Element", ShortCut(Word('H'), {ssCtrl})},
        {u"actCopy", u"Copy parameters", ShortCut(Word('C'), {ssCtrl})},
        {u"actPaste", u"Paste parameters", ShortCut(Word('V'), {ssCtrl})},
    };
    for (const auto& command : objectCommands)
        NewAction(command.Name, command.Caption, command.Key, &TORVOSEMainForm::ObjectCommandExecute)
            ->SetOnUpdate(TNotifyEvent(this, &TORVOSEMainForm::UpdateObjectAction));
    // Shortcuts, so that they come before the arrows' focus moves.
    for (Word key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        for (TShiftState shift : {TShiftState{}, TShiftState{ssCtrl}, TShiftState{ssShift}})
            NewAction(nullptr, u"", ShortCut(key, shift), &TORVOSEMainForm::ArrowExecute)
                ->SetOnUpdate(TNotifyEvent(this, &TORVOSEMainForm::UpdateArrowAction));
}

// Needs the actions from CreateCommands. The Language menu stays empty here; BuildLanguageMenu
// fills it afterwards through FLanguageMenu.
void TORVOSEMainForm::CreateMenus()
{
    TDrelvoMenuPainter* painter = MenuPainter();
    painter->Bitmap()->LoadFromResourceName(HInstance, u"DRELVO_VISTA_MENU");
    painter->DisabledColor = clGrayText;

    FMenuBar = New<TDockMenuBar>(this);
    FMenuBar->SetParent(this);
    FMenuBar->SetAlign(alTop);
    // Holds each menu's root item in the order of BarMenus, for the fixed indices below.
    std::vector<TMenuItem*> menus;
    for (const TBarMenu& entry : BarMenus) {
        auto* menu = New<TPopupMenu>(this);
        menu->SetName(entry.Name);
        FMenuBar->AddMenu(entry.Caption, menu);
        menus.push_back(menu->Items());
    }
    TMenuItem* skin = menus[0];
    AddItem(this, skin, u"miNewSkin", u"New Skin", TNotifyEvent(this, &TORVOSEMainForm::NewSkinClick));
    AddActionItem(this, skin, Action(u"actOpenSkin"));
    AddActionItem(this, skin, Action(u"actSaveSkin"));
    AddActionItem(this, skin, Action(u"actSaveAs"));
    AddSeparator(this, skin);
    for (Integer i = 0; i < HistoryItemCount; ++i) {
        // Their captions are file names, which no language changes.
        TMenuItem* item = AddItem(this, skin, nullptr, u"", TNotifyEvent(this, &TORVOSEMainForm::HistoryClick));
        // The tag is the item's index into the history's names, which HistoryClick reads back.
        item->SetTag(i);
        // Hidden until SkinMenuPopup has a name to show.
        item->SetVisible(false);
        FHistoryItems.push_back(item);
    }
    AddSeparator(this, skin);
    AddItem(this, skin, u"miExit", u"Exit", TNotifyEvent(this, &TORVOSEMainForm::ExitClick));
    static_cast<TPopupMenu*>(FindComponent(u"pmSkin"))
        ->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::SkinMenuPopup));

    TMenuItem* edit = menus[1];
    AddItem(this, edit, u"miAIOSettings", u"All-In-One Settings", TNotifyEvent(this, &TORVOSEMainForm::AllInOneClick));
    AddItem(this, edit, u"miEditLayout", u"Layout", TNotifyEvent(this, &TORVOSEMainForm::LayoutClick));
    AddActionItem(this, edit, Action(u"actSkinColors"));
    AddActionItem(this, edit, Action(u"actSkinFonts"));
    AddActionItem(this, edit, Action(u"actSkinInfo"));

    TMenuItem* view = menus[2];
    AddItem(this, view, u"miDesktopColor", u"Desktop Color", TNotifyEvent(this, &TORVOSEMainForm::DesktopColorClick));
    AddItem(this, view, u"miShowColorFromCursor", u"Show color from cursor",
            TNotifyEvent(this, &TORVOSEMainForm::ColorPickerClick));
    AddItem(this, view, u"miUndockPlaylist", u"Undock Playlist",
            TNotifyEvent(this, &TORVOSEMainForm::UndockPlaylistClick));

    FLanguageMenu = menus[3];

    TMenuItem* help = menus[4];
    AddItem(this, help, u"miAbout", u"About", TNotifyEvent(this, &TORVOSEMainForm::AboutClick));
    // Only the menu item is hidden; the action keeps its F1 shortcut.
    AddActionItem(this, help, Action(u"actManual"))->SetVisible(false);
    AddItem(this, help, u"miHomePage", u"Home page", TNotifyEvent(this, &TORVOSEMainForm::HomePageClick));

    FObjectMenu = New<TPopupMenu>(this);
    FObjectMenu->SetName(u"pmObject");
    for (const char16_t* name : {u"actMakeClone", u"actRemoveClone", u"actHideElement"})
        AddActionItem(this, FObjectMenu->Items(), Action(name));
    AddSeparator(this, FObjectMenu->Items());
    for (const char16_t* name : {u"actCopy", u"actPaste"})
        AddActionItem(this, FObjectMenu->Items(), Action(name));
    AddSeparator(this, FObjectMenu->Items());
    FObjectMenu->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::ObjectMenuPopup));

    FTreeMenu = New<TPopupMenu>(this);
    FTreeMenu->SetName(u"pmTree");
    for (const char16_t* name : {u"actRemoveClone", u"actHideElement"})
        AddActionItem(this, FTreeMenu->Items(), Action(name));
    AddItem(this, FTreeMenu->Items(), u"miMakeVisible", u"Make Visible",
            TNotifyEvent(this, &TORVOSEMainForm::MakeVisibleClick));
    // Both popup menus share this handler, which works on whichever menu sent the event.
    FTreeMenu->SetOnPopup(TNotifyEvent(this, &TORVOSEMainForm::ObjectMenuPopup));

    // The language items do not exist yet at this point, so BuildLanguageMenu attaches them itself
    // once they are added.
    for (Integer i = 0; i < FMenuBar->MenuCount(); ++i)
        painter->Attach(FMenuBar->Menus(i), nullptr);
    painter->Attach(FObjectMenu, nullptr);
    painter->Attach(FTreeMenu, nullptr);

    FToolBar = New<TDockToolBar>(this);
    FToolBar->SetParent(this);
    FToolBar->SetAlign(alTop);
    // Controls aligned to the top stack by their Top value, so this places the tool bar below the
    // menu bar.
    FToolBar->SetTop(FMenuBar->Height());
    FToolBar->AddButton(Action(u"actOpenSkin"));
    FToolBar->AddButton(Action(u"actSaveSkin"));
    FToolBar->AddSeparator();
    FToolBar->AddButton(Action(u"actSkinColors"));
    FToolBar->AddButton(Action(u"actSkinFonts"));
    FToolBar->AddButton(Action(u"actSkinInfo"));
}

// Each language's own data supplies its menu caption and picture, so the names shown do not depend
// on the language in use. Needs FLanguageMenu from CreateMenus.
void TORVOSEMainForm::BuildLanguageMenu()
{
    for (Integer i = 0; i < Integer(std::size(Languages)); ++i) {
        // The language code doubles as the resource's name, so a code added to Languages needs a
        // DATA resource of the same name.
        TResourceStream data(HInstance, Languages[i], u"DATA");
        std::unique_ptr<TORVOLangInfo> info(New<TORVOLangInfo>(u""));
        info->LoadFromStream(&data);
        TORVOLangInfoRecord record;
        TIcon icon;
        info->ReadInfo(record, &icon);
        TMenuItem* item = AddItem(this, FLanguageMenu, nullptr, record.Name.c_str(),
                                  TNotifyEvent(this, &TORVOSEMainForm::LanguageClick));
        // The tag is the index into Languages, used by LanguageClick to choose and by
        // TranslateMenuBar to set the mark.
        item->SetTag(i);
        item->SetRadioItem(true);
        // A language without an icon simply gets no picture.
        if (!icon.Empty()) {
            std::unique_ptr<TBitmap> picture(New<TBitmap>());
            picture->SetSize(icon.Width(), icon.Height());
            picture->Canvas()->Draw(0, 0, &icon);
            item->SetBitmap(picture.get());
        }
    }
    MenuPainter()->Attach(nullptr, FLanguageMenu);
}

// Sets the bar's captions and the mark in the Language menu from the current state, so it can be
// run again after every change of language.
void TORVOSEMainForm::TranslateMenuBar()
{
    for (Integer i = 0; i < FMenuBar->MenuCount(); ++i) {
        // Declared inside the loop so that a key with no text cannot inherit the previous menu's
        // caption.
        UnicodeString caption;
        if (LangFile())
            LangFile()->ReadString(Name(), BarMenus[i].Key, caption, false, u"");
        FMenuBar->SetMenuCaption(i, caption.empty() ? UnicodeString(BarMenus[i].Caption) : caption);
    }
    // The mark follows the stored setting, not the click; a setting that matches no built-in code
    // leaves all items unmarked.
    for (Integer i = 0; i < FLanguageMenu->Count(); ++i)
        FLanguageMenu->Items(i)->SetChecked(Languages[FLanguageMenu->Items(i)->Tag()] == FSettings.Language);
}

// --- Skin menu -----------------------------------------------------------------------

void TORVOSEMainForm::SkinMenuPopup(TObject*)
{
    // Pruning comes first so that the items never offer a file that is gone, and so that the
    // indices used here are those HistoryClick will see.
    FHistory.Prune();
    const std::vector<UnicodeString>& names = FHistory.Names();
    for (Integer i = 0; i < HistoryItemCount; ++i) {
        TMenuItem* item = FHistoryItems[size_t(i)];
        // The open skin is hidden in its place and the rest do not move up, which keeps tag and
        // index equal. With A, B and C in the history and B open, items 0 and 2 show, and clicking
        // item 2 opens C.
        const bool shown = i < Integer(names.size()) && names[size_t(i)] != FFileName;
        item->SetVisible(shown);
        if (shown) {
            item->SetCaption(ExtractFileName(names[size_t(i)]));
            // The full path tells apart two files of the same name in different folders.
            item->SetHint(names[size_t(i)]);
        }
    }
}

void TORVOSEMainForm::NewSkinClick(TObject*)
{
    // QuerySave returns false on Cancel, and then the current skin stays.
    if (QuerySave())
        AskForMode();
}

void TORVOSEMainForm::OpenSkinExecute(TObject*)
{
    if (!QuerySave())
        return;
    std::unique_ptr<TOpenDialog> dialog(New<TOpenDialog>(this));
    dialog->SetFilter(u"ORVO Skins  (*.ovk2;*.ovkp;)|*.ovk2;*.ovkp;");
    if (dialog->Execute(Handle()))
        Open(dialog->FileName());
}

void TORVOSEMainForm::SaveSkinExecute(TObject*) { Save(); }

void TORVOSEMainForm::SaveAsExecute(TObject*) { SaveAs(); }

void TORVOSEMainForm::HistoryClick(TObject* Sender)
{
    const auto index = size_t(static_cast<TMenuItem*>(Sender)->Tag());
    // The list can be shorter than the item's tag, so the index is checked before it is used.
    if (index >= FHistory.Names().size())
        return;
    // Saving first may put another name in front.
    const UnicodeString name = FHistory.Names()[index];
    if (QuerySave())
        Open(name);
}

void TORVOSEMainForm::ExitClick(TObject*) { Close(); }

// --- Edit and view menus -------------------------------------------------------------

void TORVOSEMainForm::AllInOneClick(TObject*)
{
    TORVOSkinMinimalSize* size = FFrames.Main->MinimalSize();
    // The dialog edits this copy, so cancelling leaves both the minimal size and the designer's
    // mode untouched.
    TORVOSEAllInOneSettings settings;
    settings.MinWidth = size->Width();
    settings.MinHeight = size->Height();
    settings.UseMinSize = size->Enabled();
    // The sizing switch lives in the designer's modes, not with the minimal size, and has to be
    // written back there as well.
    settings.DisableSizing = DesignerModes().DisableResizing;
    if (!EditAllInOneSettings(settings))
        return;
    size->SetWidth(settings.MinWidth);
    size->SetHeight(settings.MinHeight);
    size->SetEnabled(settings.UseMinSize);
    DesignerModes().DisableResizing = settings.DisableSizing;
    FModified = true;
}

void TORVOSEMainForm::LayoutClick(TObject*)
{
    TORVOSELayoutBox* box = ChooseLayoutBox();
    if (!box)
        return;
    // Clears the selection before the layout is edited, so nothing stays selected while elements
    // may be rearranged, and RefreshTree has none to restore.
    SetSelected(nullptr);
    if (EditLayout(box))
        RefreshTree();
    FModified = true;
}

void TORVOSEMainForm::SkinColorsExecute(TObject*)
{
    ShowSkinColors();
    // Any visit to the dialog counts as a change, since no result is taken from it.
    FModified = true;
}

void TORVOSEMainForm::SkinFontsExecute(TObject*)
{
    ShowEmbeddedFonts();
    FModified = true;
}

void TORVOSEMainForm::SkinInfoExecute(TObject*)
{
    // Here the dialog does report its outcome, and only a true result marks the skin as modified.
    if (EditSkinInfo(FComments.get()))
        FModified = true;
}

void TORVOSEMainForm::DesktopColorClick(TObject*)
{
    std::unique_ptr<TColorDialog> dialog(New<TColorDialog>(this));
    dialog->SetColor(FSettings.DesktopColor);
    if (!dialog->Execute(Handle()))
        return;
    // The colour is an editor setting and not part of the skin, so FModified stays as it is.
    FSettings.DesktopColor = dialog->Color();
    StoreSettings();
    FDesktop->SetColor(FSettings.DesktopColor);
    FDesktop->Invalidate();
    // The frames are repainted along with the desktop, as a new desktop colour does not by itself
    // redraw them.
    for (TORVOSECustomDesktopFrame* frame : DesktopFrames())
        frame->Invalidate();
}

void TORVOSEMainForm::ColorPickerClick(TObject*)
{
    TMenuItem* item = MenuItem(u"miShowColorFromCursor");
    // The check mark is itself the state: it is flipped first and then read to show or hide the
    // picker.
    item->SetChecked(!item->Checked());
    FZoomPanel->SetPickerVisible(item->Checked());
}

void TORVOSEMainForm::UndockPlaylistClick(TObject*)
{
    TMenuItem* item = MenuItem(u"miUndockPlaylist");
    item->SetChecked(!item->Checked());
    // The new docking state has to be in place before the frames are realigned and the tree is
    // rebuilt from them.
    SetPlaylistUndocked(item->Checked());
    // The playlist's frame lays out its top dock and its buttons anew: its
    // size stays, so the window's realigning would not reach it.
    FFrames.Main->PlaylistFrame->Realign();
    FFrames.Main->Realign();
    RefreshTree();
}

void TORVOSEMainForm::LanguageClick(TObject* Sender)
{
    const UnicodeString language = Languages[static_cast<TMenuItem*>(Sender)->Tag()];
    // The setting changes only when the language could be selected. Otherwise TranslateMenuBar
    // below puts the mark back on the language still stored.
    if (SelectLanguage(language)) {
        FSettings.Language = language;
        StoreSettings();
    }
    TranslateMenuBar();
}

void TORVOSEMainForm::AboutClick(TObject*) { ShowAbout(); }

void TORVOSEMainForm::ManualExecute(TObject*)
{
    // The manual is looked for in the program's own folder, whatever the current directory is.
    const UnicodeString manual = IncludeTrailingPathDelimiter(ExtractFileDir(GetModuleFileName(0))) + u"orvo2se.pdf";
    ShellExecute(Handle(), u"open", manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TORVOSEMainForm::HomePageClick(TObject*) { OpenURL(HomePage); }

// --- Object commands -----------------------------------------------------------------

// The commands' enabling as the menu opens.
void TORVOSEMainForm::ObjectMenuPopup(TObject* Sender)
{
    TMenuItem* items = static_cast<TPopupMenu*>(Sender)->Items();
    // Runs each action's update handler now, so the items open with the enabling that suits the
    // present selection.
    for (Integer i = 0; i < items->Count(); ++i)
        items->Items(i)->InitiateAction();
    // This item has no action, so it is shown or hidden here. Without a selection the control is
    // null and the item stays hidden.
    MenuItem(u"miMakeVisible")->SetVisible(IsLost(ControlOf(FSelected)));
}

// Besides the selection, the focus matters for commands that have a shortcut. While an edit has
// the focus, Copy is disabled, but Make Clone, whose shortcut is 0, stays available.
void TORVOSEMainForm::UpdateObjectAction(TObject* Sender)
{
    auto* action = static_cast<TAction*>(Sender);
    TControl* control = ControlOf(FSelected);
    // A name that matches no branch leaves the command disabled.
    bool enabled = false;
    if (action->Name() == u"actMakeClone")
        enabled = CanBeCloned(control);
    else if (action->Name() == u"actRemoveClone")
        enabled = IsVirtualObject(control);
    else if (action->Name() == u"actHideElement")
        enabled = CanBeHidden(control);
    else if (action->Name() == u"actCopy")
        enabled = control != nullptr;
    else if (action->Name() == u"actPaste")
        enabled = CanPasteOnto(control);
    // Del, Ctrl+C and Ctrl+V stay the edit's while one has the focus.
    action->SetEnabled(enabled && !(action->ShortCut() != 0 && EditingText()));
}

void TORVOSEMainForm::UpdateArrowAction(TObject* Sender)
{
    // Disabled while text is edited, so that the arrows move the caret and not the element.
    static_cast<TAction*>(Sender)->SetEnabled(FSelected && CanMove(FSelected->GetControl()) && !EditingText());
}

// Chooses by the action's name. The commands test the selection again themselves, so one run at
// the wrong moment changes nothing.
void TORVOSEMainForm::ObjectCommandExecute(TObject* Sender)
{
    const UnicodeString& name = static_cast<TAction*>(Sender)->Name();
    if (name == u"actMakeClone")
        MakeClone();
    else if (name == u"actRemoveClone")
        RemoveClone();
    else if (name == u"actHideElement")
        HideElement();
    else if (name == u"actCopy")
        CopyParameters();
    else if (name == u"actPaste")
        PasteParameters();
}

void TORVOSEMainForm::MakeVisibleClick(TObject*) { MakeVisible(); }

void TORVOSEMainForm::RemoveClone()
{
    TControl* control = ControlOf(FSelected);
    if (!IsVirtualObject(control))
        return;
    // Must be asked before the removal, while the control still has its row in the tree.
    TControl* next = FTree->ControlAfter(control);
    // Drops the selection first, or FSelected would go on pointing at a removed control.
    SetSelected(nullptr);
    // Only a container may be cast to TWinControl and goes through its own removal; other virtual
    // objects are taken out of the shared list.
    if (GetVirtualKind(control) == vkVirtualContainer)
        RemoveCustomContainer(static_cast<TWinControl*>(control));
    else
        VirtualObjects()->Remove(control);
    RefreshTree();
    FModified = true;
    // The row below took the removed one's place, unless it went with it.
    TComPtr<IORVOSESkinObject> object;
    // The pointer is only looked up in the rebuilt tree at first. Supports, which uses the object
    // itself, comes after, because the control may have gone together with its container.
    if (next && FTree->FindNode(next) && Supports(next, object))
        SetSelected(object.Get());
}

void TORVOSEMainForm::MakeClone()
{
    TControl* control = ControlOf(FSelected);
    TComPtr<IORVO2SkinClone> source;
    if (!CanBeCloned(control) || !Supports(control, source))
        return;
    // The clone gets a name derived from the original's and made unique, and the same parent as
    // the original.
    TControl* clone = source->MakeClone(MakeUniqueCloneName(control->Name()), control->Parent());
    if (!clone)
        return;
    // The tree is rebuilt before the selection so that the clone already has a row to select.
    RefreshTree();
    TComPtr<IORVOSESkinObject> object;
    if (Supports(clone, object))
        SetSelected(object.Get());
    FModified = true;
}

void TORVOSEMainForm::HideElement()
{
    TComPtr<IORVOSEHideable> hideable;
    if (!CanBeHidden(ControlOf(FSelected)) || !Supports(ControlOf(FSelected), hideable))
        return;
    hideable->Hide();
    // The element keeps its row and only its picture changes, so the tree need not be rebuilt.
    FTree->RefreshImages();
    RefreshElementInfo();
    FModified = true;
}

void TORVOSEMainForm::CopyParameters()
{
    // Remembers the control itself, which is why CanPasteOnto first asks whether the source is
    // still alive. The skin does not change by copying.
    if (FSelected)
        SetParameterSource(FSelected->GetControl());
}

void TORVOSEMainForm::PasteParameters()
{
    TControl* control = ControlOf(FSelected);
    if (!CanPasteOnto(control))
        return;
    // The namespace is needed: the plain name would find this method, which takes no argument,
    // instead of the function that does the pasting.
    v2::PasteParameters(control);
    // The rows show the values just pasted.
    LoadProperties();
    RefreshElementInfo();
    FModified = true;
}

void TORVOSEMainForm::MakeVisible()
{
    TControl* control = ControlOf(FSelected);
    if (!IsLost(control))
        return;
    // A lost resizable element has no size and is given 100 by 21. Any other keeps its size and
    // only moves: one of 23 by 18 at (-40, 10) ends at (0, 0), still 23 by 18.
    if (IsResizableElement(control))
        control->SetBounds(0, 0, 100, 21);
    else
        control->SetBounds(0, 0, control->Width(), control->Height());
    FTree->RefreshImages();
    // There may be no active frame. If there is one, it lays itself out again with the new bounds
    // before the element's info is read.
    if (TORVOSECustomDesktopFrame* frame = FTabs->ActiveFrame())
        frame->Realign();
    RefreshElementInfo();
    FModified = true;
}

} // namespace v2
