#pragma once
// The startup dialog: how to begin when no project is open, and on "New": a
// project from one of the two templates, one chosen in the file dialog, or a
// recent one.
#include "version3/Controls/NUX.Forms.h"

class TMenuItem;

namespace v3 {

class TNUXButton;
class TNUXImageList;
class TNUXLabel;
class TNUXPopup;
class TORVOSEProjectRecents;

enum TORVOSEStartupChoice : Byte {
    scNone,         // closed without a choice
    scOpenFile,     // the file name says which
    scNewFromCustom, // template 0
    scNewAllInOne,  // template 1
};

class TORVOSENewProjectDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSENewProjectDialog, TNUXLocalizableForm)
public:
    explicit TORVOSENewProjectDialog(TComponent* AOwner);

    // ARecents may be null; AFileName is empty unless the choice is
    // scOpenFile.
    static Byte Execute(const TORVOSEProjectRecents* ARecents, UnicodeString& AFileName);

    static constexpr const char16_t* SProjectFilter =
        u"All Supported Projects (*.ovk3proj;*.ovk2;)|*.ovk3proj;*.ovk2;|"
        u"ORVOv3 Skin Project (*.ovk3proj)|*.ovk3proj;|ORVOv2 Skin Project (*.ovk2)|*.ovk2;|";

    TNUXButton* SkinCustomButton() const { return bSkinCustom; }
    TNUXButton* SkinAIOButton() const { return bSkinAIO; }
    TNUXButton* LoadFromFileButton() const { return bLoadFromFile; }
    TNUXPopup* RecentsMenu() const { return PopupMenu; }

    Byte Choice() const { return FChoice; }
    const UnicodeString& FileName() const { return FFileName; }

private:
    void PopulateRecents(const TORVOSEProjectRecents* ARecents);
    void Choose(Byte AChoice, const UnicodeString& AFileName);
    void bSkinClick(TObject* Sender);
    void bLoadFromFileClick(TObject* Sender);
    void RecentClick(TObject* Sender);
    TNUXButton* MakeSkinButton(const char16_t* AName, Integer ATag, Integer ALeft);
    TNUXLabel* MakeLabel(const char16_t* AName, const TNUXButton* AUnder);

    TNUXImageList* ImageList;
    TNUXButton* bSkinCustom;
    TNUXButton* bSkinAIO;
    TNUXLabel* L1;
    TNUXLabel* L2;
    TNUXButton* bLoadFromFile;
    TNUXPopup* PopupMenu;
    Byte FChoice = scNone;
    UnicodeString FFileName;
};

} // namespace v3
