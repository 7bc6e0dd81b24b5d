#pragma once
// The options dialog: modeless, one at a time, the page tree on the left and
// the page container on the right. It makes every page window when it
// opens; Apply and OK ask every page to save, write the settings file once
// and ask every page to load again. The frame list lives for the whole run.
#include <functional>

#include "Core/ORVO.Core.Messages.h"
#include "SkinEditor/Options/ORVOOptionsDialogClassesUI.h"
#include "platform/classes/Units.h"

class TNUXButton;
class TNUXCategory;
class TNUXLabel;

// The frame list of the running program.
class TORVOOptionsDialogFrames : public TORVOCustomOptionsDialogFrames {
    DECLARE_CLASS(TORVOOptionsDialogFrames, TORVOCustomOptionsDialogFrames)
public:
    // Shows the frame's page, opening the dialog only when it is open or
    // AForceShow asks for it.
    HRESULT FrameShow(IORVOOptionsDialogFrame* AFrame, bool AForceShow) override;
};

class TORVOOptionsForm : public TORVOOptionsCustomForm,
                         public virtual IORVOOptionsDialog,
                         public virtual IORVOMessageHook {
    DECLARE_CLASS(TORVOOptionsForm, TORVOOptionsCustomForm)
public:
    explicit TORVOOptionsForm(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    ~TORVOOptionsForm() override;

    // Every page saves, the settings file is written, the pages load again.
    // False, with the reason shown, when a page objects, a page fails to
    // save or the file cannot be written; Apply then stays enabled.
    bool SaveChanges();
    // Shown and in the foreground.
    void BringForward();
    // The page of the ID is focused; false when there is none.
    bool SelectPage(Integer AID);
    TORVOOptionsMenuItem* FindPage(IORVOOptionsDialogFrame* AFrame) const { return Menu->FindByFrame(AFrame); }

    // IORVOOptionsDialog
    void AddCommandForElevator(const UnicodeString& ACommand) override;
    void LockDialogClosing(bool ALock) override { FLockDialogClosingCount += ALock ? 1 : -1; }
    void LockModified(bool ALock) override { FLockCount += ALock ? 1 : -1; }
    // IORVOMessageHook: 8200 reloads the page tree, 8201 flags a change.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    TORVOOptionsMenuItem* GetActiveFrameItem() override { return Menu->FocusedItem(); }
    TORVOOptionsDialogFrameContainer* GetFrameContainer() override { return Container; }

    const UnicodeString& CommandsForElevator() const { return FCommandsForElevator; }

    TNUXCategory* Background;
    TORVOOptionsMenu* Menu;
    TORVOOptionsDialogFrameContainer* Container;
    TNUXButton *btnOk, *btnCancel, *btnApply, *btnAbout, *btnLang;
    TNUXLabel* lbProfile;

protected:
    UnicodeString GetLangSection() override { return u"Options"; }
    bool CanCloseByEscape() override { return true; }
    void Localize() override;
    void UpdateImageLists() override;
    void DoClose(TCloseAction& Action) override;
    bool CloseQuery() override;
    void DPIChanged() override;
    void Dispatch(TMessage& Message) override;

private:
    void Modified(bool AFlag);
    void SetModifiedImages(Integer AIndex);
    void MenuFocusedNodeChanged(TObject* Sender);
    void UpdateBackgroundCaption();
    void OkClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    void ApplyClick(TObject* Sender);
    void AboutClick(TObject* Sender);
    void LangClick(TObject* Sender);
    // Shows AText above the dialog; false always, for the callers' returns.
    bool SaveFailed(const UnicodeString& AText);

    UnicodeString FCommandsForElevator;
    Integer FLockCount = 0;
    Integer FLockDialogClosingCount = 0;
    bool FHooked = false;
    bool FFinalized = false;
};

// The frame list; raises "FOptionsFrames = nil" outside the unit's life.
TORVOOptionsDialogFrames* OptionsFrames();
// The open dialog, nil while it is closed.
TORVOOptionsForm* OptionsDialog();
// Opens the dialog (owned by the application) on the page of AID, the page
// shown last when AID < 0, and brings it to the front.
TORVOOptionsForm* ShowOptionsDialog(Integer AID);
// The about box behind the dialog's About button; nil disables the button.
void SetOptionsDialogAboutHandler(void (*AHandler)());
// Where the dialog says what went wrong while saving; tests listen here.
using TORVOOptionsDialogErrorProc = std::function<void(const UnicodeString& AText)>;
void SetOptionsDialogErrorProc(TORVOOptionsDialogErrorProc AProc);
void ShowOptionsDialogError(const UnicodeString& AText);

// Makes the frame list (after the core's units) and frees it and any open
// dialog at shutdown.
extern const TUnit ORVOOptionsDialogUnit;
