#pragma once
// The options dialog: one non-modal window with the page menu on the left
// and the focused page on the right. Pages are the registry's frames
// (version3/Bridge/Bridge.Options.h): this program's pages and plug-ins'.
#include <functional>

#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.Options.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.ListView.h"

namespace v3 {

class TNUXButton;
class TNUXGroupBox;
class TNUXLabel;

// Start-up lets the options service's FrameShow open this dialog; shutdown
// frees an open dialog. After ORVOOptionsDialogFramesUnit.
extern const TUnit ORVOOptionsDialogUnit;

// Menu painting: bullet sizes and colours of top-level and child rows.
inline constexpr Integer OptionsMenuBulletSize = 6;
inline constexpr Integer OptionsMenuChildBulletSize = 4;
inline constexpr TColor OptionsMenuBulletColor = TColor(0x0068EF);
inline constexpr TColor OptionsMenuChildBulletColor = TColor(0xC2C2C2);

class TORVOOptionsMenuItem : public TNUXListViewStringItem {
    DECLARE_CLASS(TORVOOptionsMenuItem, TNUXListViewStringItem)
public:
    using TNUXListViewStringItem::TNUXListViewStringItem;

    void Assign(const TBridgeOptionsFrame& AFrame, Integer AID);
    // Its caption: the frame's name, "none" when the frame gives none.
    void UpdateCaption();
    UnicodeString Caption() { return Texts(0); }
    // A plug-in frame counts as a child.
    bool IsChild() const { return FChild; }
    Integer ID() const { return FID; }
    HWND Handle() const { return FHandle; }
    IUnknown* Frame() const { return FFrame; }

private:
    UnicodeString Texts(Integer AIndex);

    HWND FHandle = 0;
    IUnknown* FFrame = nullptr;
    Integer FID = 0;
    bool FChild = true;
};

// The parent of the frame windows.
class TORVOOptionsDialogFrameContainer : public TNUXPanel {
    DECLARE_CLASS(TORVOOptionsDialogFrameContainer, TNUXPanel)
public:
    explicit TORVOOptionsDialogFrameContainer(TComponent* AOwner);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TORVOOptionsMenu : public TNUXListView, public virtual INUXLocalizationListener {
    DECLARE_CLASS(TORVOOptionsMenu, TNUXListView)
public:
    explicit TORVOOptionsMenu(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Rebuilds the rows from the registry, the frames' windows in the container.
    void Reload();
    // Binding to another container clears the rows and frees the frames' windows.
    void SetContainer(TORVOOptionsDialogFrameContainer* AContainer);
    TORVOOptionsDialogFrameContainer* Container() const { return FContainer; }
    TORVOOptionsMenuItem* Row(Integer AIndex) const;
    TORVOOptionsMenuItem* FocusedRow() const;
    TORVOOptionsMenuItem* FindID(Integer AID) const;
    TORVOOptionsMenuItem* FindFrame(IUnknown* AFrame) const;
    // The row of AID, else row 0.
    void FocusID(Integer AID);
    void ResortRows();

    TNotifyEvent OnFocusChanged;

    // INUXLocalizationListener
    void LangChanged() override;
    void LangInitialize() override {}

protected:
    TNUXListViewPainterClass GetPainterClass() override;
    void DoGetClass(TNUXListViewItemClass& AItemClass) override;
    bool CreateSortHelper(TNUXListViewCustomSortHelper*& AHelper) override;
    void DoSelectItem() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ClearRows();

    TORVOOptionsDialogFrameContainer* FContainer = nullptr;
    bool FListening = false;
};

// The keyboard bridge to plug-in frames, whose controls are foreign windows.
class TORVOOptionsCustomForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOOptionsCustomForm, TNUXLocalizableForm)
public:
    using TNUXLocalizableForm::TNUXLocalizableForm;

    // The frame whose page has the focus, nil when none.
    virtual IUnknown* FocusedFrame() = 0;
    virtual TORVOOptionsDialogFrameContainer* FrameContainer() = 0;
    // The key as the container passes it on; true when taken.
    bool ContainerDialogKey(Word AKey);

protected:
    // Esc closes the dialog, from the page tree as from a page that leaves it.
    bool CanCloseByEscape() override { return true; }
    void CMDialogChar(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;

private:
    bool FocusInContainer();
    bool WalkTabOrder(bool ABackwards);
};

class TORVOOptionsForm : public TORVOOptionsCustomForm, public virtual IORVOMessageHook {
    DECLARE_CLASS(TORVOOptionsForm, TORVOOptionsCustomForm)
public:
    explicit TORVOOptionsForm(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    UnicodeString GetLangSection() override { return u"Options"; }
    void Localize() override;

    // Creates the form on demand; a negative ID is the last focused page;
    // the row of that ID, else the first, is focused, then the form is
    // shown and activated with the menu focused.
    static void ShowPage(Integer AID);
    // The form only when ACreate; the row that holds the frame is focused.
    static void ShowPage(IUnknown* AFrame, bool ACreate);
    // The about box behind "About"; the button is enabled only with one.
    static void SetAboutHandler(std::function<void()> AHandler);
    // Called once the pages have saved what Apply took.
    static void SetAppliedHandler(std::function<void()> AHandler);
    static TORVOOptionsForm* Instance();
    static Integer LastFocusedPage();

    void Apply();
    void FrameModified();

    TNUXGroupBox* Background() const { return FBackground; }
    TORVOOptionsMenu* Menu() const { return FMenu; }
    TNUXButton* OkButton() const { return bOk; }
    TNUXButton* CancelButton() const { return bCancel; }
    TNUXButton* AboutButton() const { return bAbout; }
    TNUXButton* LanguageButton() const { return bLang; }
    TNUXLabel* ProfileLabel() const { return lbProfile; }

    IUnknown* FocusedFrame() override;
    TORVOOptionsDialogFrameContainer* FrameContainer() override { return FContainer; }

    // IORVOMessageHook
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

protected:
    void DoClose(TCloseAction& Action) override;
    void Dispatch(TMessage& Message) override;

private:
    void MenuFocusChanged(TObject* Sender);
    void OkClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    void AboutClick(TObject* Sender);
    void LangClick(TObject* Sender);
    void UpdateBackgroundCaption();

    TNUXGroupBox* FBackground;
    TORVOOptionsDialogFrameContainer* FContainer;
    TORVOOptionsMenu* FMenu;
    TNUXButton* bOk;
    TNUXButton* bCancel;
    TNUXButton* bAbout;
    TNUXButton* bLang;
    TNUXLabel* lbProfile;
    Integer FApplyCount = 0;
    Integer FLockCount = 0;
    bool FHooked = false;
};

} // namespace v3
