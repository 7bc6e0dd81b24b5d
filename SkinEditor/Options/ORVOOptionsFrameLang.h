#pragma once
// The language page: the language files of the program's languages folder,
// grouped as plain, additional and old ones, and the ANSI code page of 8-bit
// text. Applying loads the language first, then sets the code page, so the
// page's choice wins over the file's.
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"

class TNUXCategory;
class TNUXComboBox;
class TNUXLabel;
class TNUXStringList;

// The version of this program's language files.
inline constexpr Integer ORVOLanguageVersionID = 4600;

DECLARE_ENUM(TORVOLangBoxItemState, lbisOldVersion, lbisAdditional)
using TORVOLangBoxItemStates = TSet<TORVOLangBoxItemState>;

class TORVOLangBoxItem : public TNUXTreeListStringNode {
    DECLARE_CLASS(TORVOLangBoxItem, TNUXTreeListStringNode)
public:
    explicit TORVOLangBoxItem(INUXTreeList* ATreeList);
    ~TORVOLangBoxItem() override;

    // 0 plain, 1 additional, 2 old (old wins).
    Integer GroupRank() const;

    const UnicodeString& FileName() const { return FFileName; }
    void SetFileName(const UnicodeString& AValue) { FFileName = AValue; }
    TIcon* Icon() const { return FIcon; }
    TORVOLangBoxItemStates State() const { return FState; }
    void SetState(TORVOLangBoxItemStates AValue) { FState = AValue; }

private:
    UnicodeString FFileName;
    TIcon* FIcon;
    TORVOLangBoxItemStates FState;
};

class TORVOLangBox : public TNUXCustomTreeList {
    DECLARE_CLASS(TORVOLangBox, TNUXCustomTreeList)
public:
    explicit TORVOLangBox(TComponent* AOwner);
    void AfterConstruction() override;

    TORVOLangBoxItem* Add();
    // AList holds the files' paths; the item of the current language file
    // is focused (the last that matches).
    void Populate(TNUXStringList* AList, Integer ACurrentVersionID);
    // An item is focused and it is not the current language file.
    bool CanApply(const UnicodeString& ACurrentLangFileName) const;
    TORVOLangBoxItem* Selected() const { return dynamic_cast<TORVOLangBoxItem*>(FocusedNode()); }
    // "r+1. " and the text of "L(r+2)" in "OptionsFrameLang".
    static UnicodeString GroupCaption(Integer ARank);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void GetNodeClass(TObject* Sender, TNUXTreeListNodeClass& AClass);
    void GetNodeGroup(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    void Compare(TObject* Sender, TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight, Integer& AResult);
    void CustomDrawNodeCell(TObject* Sender, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                            TNUXTreeListColumn* AColumn, bool& AHandled);
};

class TORVOOptionsFrameLang : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOOptionsFrameLang, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOOptionsFrameLang(TComponent* AOwner);
    static Integer ClassFrameID(TClass) { return 1; }
    static TORVOOptionsDialogFrameAttributes ClassAttributes(TClass AClass)
    {
        return TORVOOptionsDialogCustomFrameWindow::ClassAttributes(AClass) |
               TORVOOptionsDialogFrameAttributes{ofaLoadOnDemand};
    }

    void ConfigLoad() override;
    void ConfigSave() override { ApplyLanguage(); }
    void ApplyLanguage();

    TNUXCategory* Category;
    TNUXLabel* L1;
    TNUXComboBox* cbCodePage;
    TORVOLangBox* LangBox;

protected:
    UnicodeString GetLangSection() override { return u"OptionsFrameLang"; }
    void Localize() override;

private:
    static UnicodeString CurrentLangFileName();
    void SelectCurrentCodePage();
    void LangBoxSelectItem(TObject*);
    void LangBoxDblClick(TObject*, TNUXTreeListNode*) { ApplyLanguage(); }
    void CodePageSelect(TObject*) { DoModified(false); }
};
