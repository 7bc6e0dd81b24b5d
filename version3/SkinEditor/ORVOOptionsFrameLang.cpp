/*
 * Builds the options page for choosing the interface language and the default code page.
 * ConfigLoad fills the list from the headers of the language files, sorts the rows into groups and
 * focuses the language in use. Choosing another language or a code page just reports a change,
 * while Enter or a double-click in the list goes through ApplyLanguage, which loads the file and
 * stores the code page. Localize sorts and groups the rows again, because the group names come
 * from the language.
 */
#include "version3/SkinEditor/ORVOOptionsFrameLang.h"

#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Core/ORVO.Core.Version.h"

namespace v3 {

namespace {

constexpr Integer LangBoxRowHeight = 36;
constexpr TColor OutdatedTextColor = TColor(0x808080);

class TORVOLangBoxPainter : public TNUXListViewPainter {
    DECLARE_CLASS(TORVOLangBoxPainter, TNUXListViewPainter)
public:
    using TNUXListViewPainter::TNUXListViewPainter;

    void DrawRow(TCanvas* ACanvas, const TRect& R, Integer AIndex) override
    {
        auto* box = static_cast<TORVOLangBox*>(ListView());
        TORVOLangBoxItem* row = box->Row(AIndex);
        if (!row)
            return;
        DrawRowBackground(ACanvas, R, AIndex);
        const Integer iconWidth = row->Icon()->Empty() ? 16 : row->Icon()->Width();
        if (!row->Icon()->Empty())
            ACanvas->Draw(R.Left + 5, R.Top + 4, row->Icon());
        // With a 16-pixel icon the text starts 2 + 16 + 10 = 28 pixels from the left. A row
        // without an icon assumes the same 16, so its text lines up with those rows.
        RECT text{R.Left + 2 + iconWidth + 10, R.Top + 2, R.Right - 2, R.Bottom - 2};
        ACanvas->Font()->Assign(box->Font());
        ACanvas->Font()->SetColor(row->Outdated() ? OutdatedTextColor : clBlack);
        ACanvas->Brush()->SetStyle(bsClear);
        // DrawText would otherwise fill the box behind the letters and cover what
        // DrawRowBackground painted.
        SetBkMode(ACanvas->Handle(), TRANSPARENT);
        ACanvas->Font()->SetStyle({fsBold});
        UnicodeString name = row->LangName();
        DrawText(ACanvas->Handle(), name.c_str(), int(name.size()), &text, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        // In a 36-pixel row the name starts at 2 and the author at 17; the text box ends at 34,
        // clear of the separator on the last pixel line.
        text.top += 15;
        ACanvas->Font()->SetStyle({});
        UnicodeString author = row->Author();
        DrawText(ACanvas->Handle(), author.c_str(), int(author.size()), &text,
                 DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        FillRectGradientHorz(ACanvas->Handle(), {R.Left, R.Bottom - 1, R.Right, R.Bottom}, TColor(0xC8C8C8), clWhite);
    }
};

// Compares the group first, so the rows of a group end up next to each other before Regroup runs.
// Within a group the file name decides, ignoring case.
Integer CompareLangRows(void*, TNUXListViewItem* AItem1, TNUXListViewItem* AItem2)
{
    auto* a = static_cast<TORVOLangBoxItem*>(AItem1);
    auto* b = static_cast<TORVOLangBoxItem*>(AItem2);
    if (a->Group() != b->Group())
        return a->Group() < b->Group() ? -1 : 1;
    return CompareText(a->FileName(), b->FileName());
}

} // namespace

IMPLEMENT_CLASS(TORVOLangBoxItem)
IMPLEMENT_CLASS(TORVOLangBoxPainter)
IMPLEMENT_CLASS(TORVOLangBox)
IMPLEMENT_CLASS(TORVOOptionsFrameLang)

// --- Rows ---------------------------------------------------------------------------------

TORVOLangBoxItem::TORVOLangBoxItem(TNUXCustomListView* AOwner) : TNUXListViewStringItem(AOwner), FIcon(New<TIcon>()) {}

// The row owns its icon for its whole life, so Assign fills the existing object and the painter
// needs no null check.
TORVOLangBoxItem::~TORVOLangBoxItem() { Free(FIcon); }

void TORVOLangBoxItem::Assign(const UnicodeString& AFileName)
{
    TNUXLanguageFileHeader header;
    ReadLanguageFileHeaderFromFile(AFileName, header, FIcon);
    // Keeps the name without its folder, the form that CanApply and ConfigLoad compare with the
    // current localization's short file name.
    FFileName = ExtractFileName(AFileName);
    FName = header.Name;
    FAuthor = header.Author;
    // A file with the same version as the program is not outdated; just a lower one is, and its
    // row is drawn in grey.
    FOutdated = header.VersionId < CoreVersion;
    // Decided by file name alone, ignoring case: a file with any other name counts as user-made,
    // whatever its header says.
    FUserMade = !SameText(FFileName, u"English.lng") && !SameText(FFileName, u"Russian.lng");
    Add(FFileName);
}

// --- Box ----------------------------------------------------------------------------------

TORVOLangBox::TORVOLangBox(TComponent* AOwner) : TNUXListView(AOwner) {}

void TORVOLangBox::AfterConstruction()
{
    TNUXListView::AfterConstruction();
    OptionsColumns()->SetVisible(false);
    OptionsView()->SetCells({});
    OptionsContent()->SetItemHeight(LangBoxRowHeight);
}

TORVOLangBoxItem* TORVOLangBox::Row(Integer AIndex) const
{
    return static_cast<TORVOLangBoxItem*>(Items()->GetItem(AIndex));
}

TNUXListViewPainterClass TORVOLangBox::GetPainterClass() { return TNUXListViewPainterClass::Of<TORVOLangBoxPainter>(); }

void TORVOLangBox::DoGetClass(TNUXListViewItemClass& AItemClass)
{
    AItemClass = TNUXListViewItemClass::Of<TORVOLangBoxItem>();
}

void TORVOLangBox::GetItemGroupName(TNUXListViewItem* AItem, UnicodeString& AName)
{
    // Group 0 reads the string L2 and group 1 reads L3, so this offset and the keys in the
    // language files must change together.
    const Integer key = 2 + static_cast<TORVOLangBoxItem*>(AItem)->Group();
    AName = ReadLocalizedString(GroupSection, u"L" + IntToStr(key), {});
}

void TORVOLangBox::SortRows()
{
    CustomSort(&CompareLangRows, nullptr);
    Regroup();
}

// --- Page ---------------------------------------------------------------------------------

TORVOOptionsFrameLang::TORVOOptionsFrameLang(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SetName(u"OptionsFrameLang");
    SetCaption(u"Language");
    SetClientWidth(480);
    SetClientHeight(400);

    FLangBox = New<TORVOLangBox>(this);
    FLangBox->SetName(u"LangBox");
    FLangBox->SetParent(this);
    FLangBox->SetBounds(8, 8, 464, 300);
    FLangBox->SetAnchors({akLeft, akTop, akRight, akBottom});
    FLangBox->GroupSection = GetLanguageSection();
    FLangBox->OnSelectItem = TNUXListViewSelectItemEvent(this, &TORVOOptionsFrameLang::LangBoxSelect);
    FLangBox->SetOnKeyDown(TKeyEvent(this, &TORVOOptionsFrameLang::LangBoxKeyDown));
    FLangBox->SetOnDblClick(TNotifyEvent(this, &TORVOOptionsFrameLang::LangBoxDblClick));

    cbCodePage = New<TNUXComboBox>(this);
    cbCodePage->SetName(u"cbCodePage");
    cbCodePage->SetParent(this);
    cbCodePage->SetMode(cbmList);
    cbCodePage->SetBounds(8, 340, 464, 23);
    cbCodePage->SetAnchors({akLeft, akRight, akBottom});
    cbCodePage->SetOnSelect(TNotifyEvent(this, &TORVOOptionsFrameLang::CodePageSelect));

    L1 = New<TNUXLabel>(this);
    L1->SetName(u"L1");
    L1->SetParent(this);
    L1->SetBounds(8, 318, 464, 16);
    L1->SetAnchors({akLeft, akRight, akBottom});
    L1->SetCaption(u"Code page of texts without a signature:");
}

void TORVOOptionsFrameLang::ConfigLoad()
{
    Lock();
    try {
        cbCodePage->Items()->Clear();
        // FCodePages runs parallel to the combo box items: entry i holds the code page of item i,
        // and entry 0 stands for "Default". Both lists must be cleared and filled in step, or
        // ApplyLanguage would store the wrong page.
        FCodePages.clear();
        cbCodePage->AddItem(u"Default", nullptr);
        FCodePages.push_back(0);
        for (Integer i = 0; i < CodePages()->Count(); ++i) {
            cbCodePage->AddItem(CodePages()->Name(i), nullptr);
            FCodePages.push_back(CodePages()->CodePage(i));
        }
        SelectCurrentCodePage();
        // The files are read once, while the list is empty; a later load refreshes the code pages
        // and leaves the rows and their focus alone.
        if (FLangBox->GetItemCount() == 0) {
            TNUXStringList files;
            EnumLanguageFiles(&files);
            FLangBox->BeginUpdate();
            for (Integer i = 0; i < files.Count(); ++i)
                static_cast<TORVOLangBoxItem*>(FLangBox->AddItem())->Assign(files.GetString(i));
            FLangBox->EndUpdate();
            FLangBox->SortRows();
            // The row in use is looked up after the sort, since sorting moves rows and an earlier
            // index would point elsewhere.
            const UnicodeString current = CurrentLocalization()->GetShortFileName();
            for (Integer i = 0; i < FLangBox->GetItemCount(); ++i)
                if (SameText(FLangBox->Row(i)->FileName(), current))
                    FLangBox->SetFocusedIndex(i, true);
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

void TORVOOptionsFrameLang::SelectCurrentCodePage()
{
    // Falls back to item 0, "Default", when the stored code page is not in the list.
    Integer index = 0;
    for (size_t i = 0; i < FCodePages.size(); ++i)
        if (FCodePages[i] == DefaultCodePage.load())
            index = Integer(i);
    cbCodePage->SetItemIndex(index);
}

void TORVOOptionsFrameLang::Localize()
{
    TORVOOptionsDialogCustomFrameWindow::Localize();
    // GetItemGroupName reads the group names from the current language, so the groups are rebuilt
    // when it changes.
    FLangBox->SortRows();
    SelectCurrentCodePage();
}

// False when no row is focused, which lets ApplyLanguage use FocusedRow without its own null
// check, and false for the language already in use, which is not loaded again.
bool TORVOOptionsFrameLang::CanApply()
{
    TORVOLangBoxItem* row = FLangBox->FocusedRow();
    return row && !SameText(row->FileName(), CurrentLocalization()->GetShortFileName());
}

void TORVOOptionsFrameLang::ApplyLanguage()
{
    if (CanApply())
        CurrentLocalization()->LoadFromFile(FLangBox->FocusedRow()->FileName());
    const Integer index = cbCodePage->ItemIndex();
    // The index is -1 when no item is selected; the stored code page then stays as it was.
    if (index >= 0 && size_t(index) < FCodePages.size())
        DefaultCodePage.store(FCodePages[size_t(index)]);
    // Handles the messages queued so far before returning, so other handlers can run inside this
    // call.
    Application->ProcessMessages();
}

void TORVOOptionsFrameLang::LangBoxSelect(TObject*, TNUXListViewItem*)
{
    // Moving back to the language in use reports nothing, though it does not withdraw a change
    // reported earlier.
    if (CanApply())
        Modified();
}

void TORVOOptionsFrameLang::LangBoxKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_RETURN) {
        ApplyLanguage();
        // A zero key marks Enter as handled, so the list does not process it further.
        Key = 0;
    }
}

void TORVOOptionsFrameLang::LangBoxDblClick(TObject*) { ApplyLanguage(); }

// Unlike the language list, this reports each selection, even of the code page already stored.
void TORVOOptionsFrameLang::CodePageSelect(TObject*) { Modified(); }

} // namespace v3
