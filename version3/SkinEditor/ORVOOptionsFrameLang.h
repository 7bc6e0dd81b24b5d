#pragma once
// The language page of the options dialog: the installed language files
// grouped into built-in, user-made and outdated ones, and the ANSI code page.
#include <vector>

#include "version3/Controls/NUX.ListView.h"
#include "version3/SkinEditor/ORVOOptionsDialogClasses.h"

namespace v3 {

class TNUXComboBox;
class TNUXLabel;

class TORVOLangBoxItem : public TNUXListViewStringItem {
    DECLARE_CLASS(TORVOLangBoxItem, TNUXListViewStringItem)
public:
    explicit TORVOLangBoxItem(TNUXCustomListView* AOwner);
    ~TORVOLangBoxItem() override;

    // From the language file's information block.
    void Assign(const UnicodeString& AFileName);

    TIcon* Icon() const { return FIcon; }
    const UnicodeString& FileName() const { return FFileName; }
    const UnicodeString& LangName() const { return FName; }
    const UnicodeString& Author() const { return FAuthor; }
    // Its version is below the program's.
    bool Outdated() const { return FOutdated; }
    // Neither "English.lng" nor "Russian.lng".
    bool UserMade() const { return FUserMade; }
    // 0 built-in, 1 user-made, 2 outdated.
    Integer Group() const { return FOutdated ? 2 : FUserMade ? 1 : 0; }

private:
    TIcon* FIcon;
    UnicodeString FFileName, FName, FAuthor;
    bool FOutdated = false;
    bool FUserMade = false;
};

class TORVOLangBox : public TNUXListView {
    DECLARE_CLASS(TORVOLangBox, TNUXListView)
public:
    explicit TORVOLangBox(TComponent* AOwner);
    void AfterConstruction() override;

    TORVOLangBoxItem* Row(Integer AIndex) const;
    TORVOLangBoxItem* FocusedRow() const { return static_cast<TORVOLangBoxItem*>(FocusedItem()); }
    // By group, then by file name ignoring case.
    void SortRows();
    // The group captions: texts "L2", "L3", "L4" of this section.
    UnicodeString GroupSection;

protected:
    TNUXListViewPainterClass GetPainterClass() override;
    void DoGetClass(TNUXListViewItemClass& AItemClass) override;
    bool IsGroupingEnabled() override { return true; }
    void GetItemGroupName(TNUXListViewItem* AItem, UnicodeString& AName) override;
};

class TORVOOptionsFrameLang : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOOptionsFrameLang, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOOptionsFrameLang(TComponent* AOwner);

    static Integer ClassFrameID(TClass) { return 1; }
    UnicodeString GetLanguageSection() override { return u"OptionsFrameLang"; }
    Cardinal Attributes() override { return OptionsPageNoReload; }
    void ConfigLoad() override;
    void ConfigSave() override { ApplyLanguage(); }
    void Localize() override;

    // A row is focused whose file is not the current language's.
    bool CanApply();
    // Loads the focused language when it can, and sets the chosen code page.
    void ApplyLanguage();

    TORVOLangBox* LangBox() const { return FLangBox; }
    TNUXComboBox* CodePageBox() const { return cbCodePage; }

private:
    void LangBoxSelect(TObject* Sender, TNUXListViewItem* AItem);
    void LangBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void LangBoxDblClick(TObject* Sender);
    void CodePageSelect(TObject* Sender);
    void SelectCurrentCodePage();

    TORVOLangBox* FLangBox;
    TNUXComboBox* cbCodePage;
    TNUXLabel* L1;
    // The code page of each entry of cbCodePage; 0 for "Default".
    std::vector<Cardinal> FCodePages;
};

} // namespace v3
