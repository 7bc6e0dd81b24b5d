#pragma once
// TrueType fonts carried inside the skin package, kept program-wide from
// start to end and replaced whenever a package is applied, and the dialog
// that adds and removes them.
#include <memory>
#include <vector>

#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

class TORVOSkinCustomPackage;
class TORVOVirtualListView;
class TDrelvoButton;

class TORVOSESkinEmbededFont : public TObject {
    DECLARE_CLASS(TORVOSESkinEmbededFont, TObject)
public:
    TORVOSESkinEmbededFont(UnicodeString AName, std::string AData) : Name(std::move(AName)), Data(std::move(AData)) {}
    // May carry a folder; the package entry drops it.
    UnicodeString Name;
    std::string Data;
};

class TORVOSESkinEmbededFontList : public TObject {
    DECLARE_CLASS(TORVOSESkinEmbededFontList, TObject)
public:
    Integer Count() const { return Integer(FFonts.size()); }
    TORVOSESkinEmbededFont* Items(Integer AIndex) const { return FFonts[size_t(AIndex)].get(); }
    void Add(UnicodeString AName, std::string AData);
    void Delete(Integer AIndex);
    void Clear() { FFonts.clear(); }

    // Every ".ttf" entry, in entry order, whatever the case of its name.
    void LoadFonts(TORVOSkinCustomPackage* APackage);
    // Under their names without folder; of two equal names the later wins.
    void SaveFonts(TORVOSkinCustomPackage* APackage);
    // Raises when the file cannot be read; the list is then as it was.
    void AddFontFile(const UnicodeString& AFileName);

private:
    std::vector<std::unique_ptr<TORVOSESkinEmbededFont>> FFonts;
};

// The text after the last "\", ":" or "/".
UnicodeString FontEntryName(const UnicodeString& AName);
TORVOSESkinEmbededFontList* EmbeddedFonts();

class TORVOSESkinFontsForm : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSESkinFontsForm, TORVOSEDialogForm)
public:
    TORVOSESkinFontsForm(TComponent* AOwner, TORVOSESkinEmbededFontList* AFonts);
    explicit TORVOSESkinFontsForm(TComponent* AOwner) : TORVOSESkinFontsForm(AOwner, EmbeddedFonts()) {}

    TORVOVirtualListView* FontList() const { return FFontList; }
    TDrelvoButton* AddButton() const { return FAddButton; }
    TDrelvoButton* RemoveButton() const { return FRemoveButton; }
    TDrelvoButton* ClearButton() const { return FClearButton; }
    TDrelvoButton* CloseButton() const { return FCloseButton; }

private:
    void Refresh();
    void UpdateButtons();
    void AddClick(TObject*);
    void RemoveClick(TObject*);
    void ClearClick(TObject*);
    void ListSelected(TObject*, class TORVOVirtualLVItem*) { UpdateButtons(); }

    TORVOSESkinEmbededFontList* FFonts;
    TORVOVirtualListView* FFontList;
    TDrelvoButton* FAddButton;
    TDrelvoButton* FRemoveButton;
    TDrelvoButton* FClearButton;
    TDrelvoButton* FCloseButton;
};

void ShowEmbeddedFonts();

} // namespace v2
