/*
 * Lets the user pick the interface language and the code page of 8-bit text. ConfigLoad fills the
 * code page box and, the first time, the list of language files, whose headers give each entry its
 * name, author, icon and group. Choosing a language other than the one in use flags the page as
 * modified, and ApplyLanguage puts both choices into effect. Code that changes the controls itself
 * runs between LockModified and UnlockModified, so that it does not count as a change by the user.
 */
#include "SkinEditor/Options/ORVOOptionsFrameLang.h"

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "platform/gfx/Gdi.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TORVOLangBoxItem)
IMPLEMENT_CLASS(TORVOLangBox)
IMPLEMENT_CLASS(TORVOOptionsFrameLang)

// --- Item ---------------------------------------------------------------------------------------

TORVOLangBoxItem::TORVOLangBoxItem(INUXTreeList* ATreeList) : TNUXTreeListStringNode(ATreeList), FIcon(New<TIcon>()) {}

// The node owns its icon from construction on, so Populate can read into it and the drawing can
// ask it for its size without a nil test.
TORVOLangBoxItem::~TORVOLangBoxItem() { Free(FIcon); }

Integer TORVOLangBoxItem::GroupRank() const
{
    // Tested first, so an old file lands in the last group even when it is an additional one too:
    // both states give 2, not 1.
    if (FState.Contains(lbisOldVersion))
        return 2;
    return FState.Contains(lbisAdditional) ? 1 : 0;
}

// --- List ----------------------------------------------------------------------------------------

TORVOLangBox::TORVOLangBox(TComponent* AOwner) : TNUXCustomTreeList(AOwner) {}

void TORVOLangBox::AfterConstruction()
{
    TNUXCustomTreeList::AfterConstruction();
    Columns()->Add(u"");
    OptionsBehavior()->SetGroups(true);
    OptionsView()->Columns()->SetVisible(false);
    OptionsView()->Columns()->SetAutoWidth(true);
    OptionsView()->Nodes()->SetHeight(36);
    OptionsView()->Nodes()->SetGridLines({});
    // Has to be set before the first node is added, since Add and Compare cast to TORVOLangBoxItem
    // unchecked.
    SetOnGetNodeClass(TNUXTreeListGetNodeClassEvent(this, &TORVOLangBox::GetNodeClass));
    SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TORVOLangBox::GetNodeGroup));
    SetOnCompare(TNUXTreeListNodeCompareEvent(this, &TORVOLangBox::Compare));
    SetOnCustomDrawNodeCell(TNUXTreeListCustomDrawNodeCellEvent(this, &TORVOLangBox::CustomDrawNodeCell));
}

void TORVOLangBox::GetNodeClass(TObject*, TNUXTreeListNodeClass& AClass)
{
    AClass = &CreateTreeListNode<TORVOLangBoxItem>;
}

UnicodeString TORVOLangBox::GroupCaption(Integer ARank)
{
    // The shown number is the rank plus one and the string key the rank plus two: rank 0 gives "1.
    // " with string L2, rank 2 gives "3. " with L4.
    return IntToStr(ARank + 1) + u". " +
           ReadLocalizedString(u"OptionsFrameLang", u"L" + IntToStr(ARank + 2), UnicodeString());
}

void TORVOLangBox::GetNodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    if (auto* item = dynamic_cast<TORVOLangBoxItem*>(ANode))
        AGroupName = GroupCaption(item->GroupRank());
}

void TORVOLangBox::Compare(TObject*, TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight, Integer& AResult)
{
    auto* left = static_cast<TORVOLangBoxItem*>(ALeft);
    auto* right = static_cast<TORVOLangBoxItem*>(ARight);
    // The rank decides before the name, so the order of the entries agrees with their groups.
    // Within a rank the names are compared without regard to case.
    AResult = left->GroupRank() - right->GroupRank();
    if (AResult == 0)
        AResult = AnsiCompareText(left->Values(0), right->Values(0));
}

TORVOLangBoxItem* TORVOLangBox::Add() { return static_cast<TORVOLangBoxItem*>(RootNode()->AddChild()); }

void TORVOLangBox::Populate(TNUXStringList* AList, Integer ACurrentVersionID)
{
    // Empty when no localization exists; then no entry is matched below and none gets the focus.
    const UnicodeString current =
        CurrentLocalization() ? CurrentLocalization()->ShortFileName() : UnicodeString();
    TORVOLangBoxItem* focused = nullptr;
    BeginUpdate();
    try {
        Clear();
        for (Integer i = 0; i < AList->Count(); ++i) {
            const UnicodeString path = AList->Strings(i);
            TORVOLangBoxItem* item = Add();
            TNUXLocalizationInfo header;
            // Caught for each file, so that one unreadable file does not end the whole listing.
            try {
                ReadLanguageFileHeaderFromFile(path, header, item->Icon());
            } catch (const Exception&) {
                // Listed still, as an old file without name or author.
                header = {};
            }
            item->SetFileName(ExtractFileName(path));
            TORVOLangBoxItemStates state;
            if (header.VersionID < ACurrentVersionID)
                state.Include(lbisOldVersion);
            // Goes by the file name alone, ignoring case: every file but these two counts as
            // additional, whatever its header says.
            if (!SameText(item->FileName(), u"English.lng") && !SameText(item->FileName(), u"Russian.lng"))
                state.Include(lbisAdditional);
            item->SetState(state);
            // CustomDrawNodeCell and Compare read these by position: 0 is the name, 1 the author.
            item->AddValues({header.Name, header.Author});
            if (!current.empty() && SameText(item->FileName(), current))
                focused = item;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Waits until the update has ended. Without a match focused is nil and no language is
    // selected. Focusing the file in use does not flag the page, since CanApply refuses it.
    SetFocusedNode(focused);
    Resort();
}

bool TORVOLangBox::CanApply(const UnicodeString& ACurrentLangFileName) const
{
    TORVOLangBoxItem* item = Selected();
    // Compares bare file names without case, so the folder of the current file does not matter. No
    // selection answers false; with an empty current name a selected file can be applied.
    return item && !SameText(item->FileName(), ExtractFileName(ACurrentLangFileName));
}

void TORVOLangBox::KeyDown(Word& Key, TShiftState Shift)
{
    // Return does what a double click does, through the same event. The key ends here even when no
    // node is focused, so the base does not see it.
    if (Key == VK_RETURN) {
        if (TNUXTreeListNode* node = FocusedNode(); node && OnNodeDblClicked())
            OnNodeDblClicked()(SubClass(), node);
        return;
    }
    TNUXCustomTreeList::KeyDown(Key, Shift);
}

void TORVOLangBox::CustomDrawNodeCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                      TNUXTreeListColumn*, bool& AHandled)
{
    auto* item = dynamic_cast<TORVOLangBoxItem*>(ANode);
    if (!item)
        return;
    AHandled = true;
    // Scales the distances below to the current DPI; the icon's width is used as it is.
    const auto s = [this](Integer v) { return ScaleFactor()->Apply(v); };
    Integer textLeft = R.Left + s(5);
    // An entry without an icon moves its text left instead of leaving a gap. Unscaled, the text
    // starts at 5 + 10 = 15, and with an icon 32 wide at 5 + 32 + 10 = 47.
    if (!item->Icon()->Empty()) {
        ACanvas->Draw(R.Left + s(5), R.Top + s(4), item->Icon());
        textLeft += item->Icon()->Width();
    }
    TRect text = RectInflate(R, -s(2), -s(2));
    text.Left = textLeft + s(10);
    const HDC dc = ACanvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    ACanvas->Font()->SetColor(item->State().Contains(lbisOldVersion) ? TColor(0x808080) : TColor(0));
    // The canvas is shared with the rest of the list, so the style is kept here and put back after
    // both lines.
    const TFontStyles styles = ACanvas->Font()->Style();
    auto line = [&](const UnicodeString& AText, Integer ATop, bool ABold) {
        ACanvas->Font()->SetStyle(ABold ? TFontStyles{fsBold} : TFontStyles{});
        RECT r = ToRECT(TRect{text.Left, ATop, text.Right, text.Bottom});
        DrawText(dc, AText.c_str(), Integer(AText.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    line(item->Values(0), text.Top, true);
    // The author goes 15 units below the name, in the same row.
    line(item->Values(1), text.Top + s(15), false);
    ACanvas->Font()->SetStyle(styles);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
    HGDIOBJ old = SelectObject(dc, pen);
    // A rectangle's bottom edge lies outside it, so the last row of pixels in the cell is Bottom -
    // 1.
    MoveToEx(dc, R.Left, R.Bottom - 1, nullptr);
    LineTo(dc, R.Right, R.Bottom - 1);
    // The old pen goes back first, because GDI does not free a pen that is still selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// --- Page ------------------------------------------------------------------------------------------

TORVOOptionsFrameLang::TORVOOptionsFrameLang(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    // GroupCaption reads its strings from a section of this same name, so the two have to be
    // changed together.
    SetName(u"OptionsFrameLang");
    SetCaption(u"Language");
    SetClientWidth(460);
    SetClientHeight(400);
    Category = New<TNUXCategory>(this);
    Category->SetName(u"Category");
    Category->SetParent(this);
    Category->SetAlign(alTop);
    Category->SetHeight(60);
    Category->SetCaption(u"ANSI code page");
    L1 = New<TNUXLabel>(this);
    L1->SetName(u"L1");
    L1->SetCaption(u"Code page of 8-bit text:");
    ORVOSEPlaceControl(L1, Category, 8, 30, 170, 17);
    cbCodePage = New<TNUXComboBox>(this);
    cbCodePage->SetName(u"cbCodePage");
    ORVOSEPlaceControl(cbCodePage, Category, 180, 26, 260, 23);
    cbCodePage->SetOnSelect(TNotifyEvent(this, &TORVOOptionsFrameLang::CodePageSelect));
    LangBox = New<TORVOLangBox>(this);
    LangBox->SetName(u"LangBox");
    LangBox->SetParent(this);
    // Takes the space the category at the top leaves over.
    LangBox->SetAlign(alClient);
    LangBox->SetAlignWithMargins(true);
    LangBox->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOOptionsFrameLang::LangBoxSelectItem));
    LangBox->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &TORVOOptionsFrameLang::LangBoxDblClick));
}

UnicodeString TORVOOptionsFrameLang::CurrentLangFileName()
{
    return CurrentLocalization() ? CurrentLocalization()->FileName() : UnicodeString();
}

void TORVOOptionsFrameLang::SelectCurrentCodePage()
{
    // The object slot of each entry holds the code page number itself, not an object: page 1251 is
    // stored as the value 1251 and must never be used as a pointer. "Default" carries nil, which
    // is 0. A number that is not listed selects index 0, the default.
    const Integer index = cbCodePage->IndexOfObject(reinterpret_cast<TObject*>(NativeInt(DefaultCodePage.load())));
    cbCodePage->SetItemIndex(index >= 0 ? index : 0);
}

void TORVOOptionsFrameLang::ConfigLoad()
{
    // Filling the box and focusing an entry can raise the same events as the user's clicks. The
    // catch below releases the lock too; a lock left behind would silence later changes.
    LockModified();
    try {
        cbCodePage->Items()->Clear();
        cbCodePage->AddItem(u"Default", nullptr);
        TNUXCodePages* pages = CurrentCodePages();
        for (Integer i = 0; i < pages->Count(); ++i)
            cbCodePage->AddItem(pages->GetName(i), reinterpret_cast<TObject*>(NativeInt(pages->GetID(i))));
        SelectCurrentCodePage();
        // The files are read just once for each page window, so loading the settings again keeps
        // the language the user has selected.
        if (LangBox->RootNode()->ChildrenCount() == 0) {
            TNUXStringList files;
            EnumLanguageFiles(&files);
            // Rebuilds each path as the language folder plus the bare name, which Populate then
            // opens.
            for (Integer i = 0; i < files.Count(); ++i)
                files.SetString(i, LangFilesFolder + ExtractFileName(files.Strings(i)));
            LangBox->Populate(&files, ORVOLanguageVersionID);
        }
    } catch (...) {
        UnlockModified();
        throw;
    }
    UnlockModified();
}

void TORVOOptionsFrameLang::LangBoxSelectItem(TObject*)
{
    // Moving back to the language in use flags nothing, but does not take back a flag set before.
    if (LangBox->CanApply(CurrentLangFileName()))
        DoModified(false);
}

void TORVOOptionsFrameLang::ApplyLanguage()
{
    LockModified();
    try {
        // Read first: the new language refreshes the list from its own page.
        const auto codePage = Cardinal(NativeInt(cbCodePage->SelectedObject()));
        // A file that is already in use is not loaded again; then just the code page changes.
        if (LangBox->CanApply(CurrentLangFileName()))
            if (TNUXLocalization* localization = CurrentLocalization())
                localization->LoadFromFile(LangBox->Selected()->FileName());
        // After the language, whose file names a code page of its own.
        DefaultCodePage = codePage;
        // Refreshing for the new language may have moved the box to that file's code page, so it
        // is set back to the one just applied.
        SelectCurrentCodePage();
        // Runs inside the lock, so messages still waiting from the language change are handled
        // before changes count again.
        Application->ProcessMessages();
    } catch (...) {
        UnlockModified();
        throw;
    }
    UnlockModified();
}

void TORVOOptionsFrameLang::Localize()
{
    TORVOOptionsDialogCustomFrameWindow::Localize();
    // The group captions contain localized text and are rebuilt in the new language.
    LangBox->Regroup();
    // Shows the code page now in force, which loading a language can have changed.
    SelectCurrentCodePage();
}
