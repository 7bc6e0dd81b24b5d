// The main window's side of the options dialog: its eight pages, the About
// button, and the commands that open the dialog.
#include "SkinEditor/Dialogs/ORVOSE.About.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/Options/ORVOOptionsDialog.h"
#include "SkinEditor/Options/ORVOOptionsFrameLang.h"
#include "SkinEditor/Options/ORVOSE.Options.Editor.h"
#include "SkinEditor/Options/ORVOSE.Options.Skin.h"

namespace {
constexpr Integer OptionsPageSkinInfo = 10;
constexpr Integer OptionsPageSkinFonts = 11;
} // namespace

void TORVOSEMainForm::BindOptionsAbout()
{
    if (IsUnitStarted(&ORVOOptionsDialogUnit))
        SetOptionsDialogAboutHandler(&ORVOSEShowAbout);
}

// Without the options unit the method returns early, so the three actions get no handler and are
// not enabled here.
void TORVOSEMainForm::RegisterOptionFrames()
{
    if (!IsUnitStarted(&ORVOOptionsDialogUnit))
        return;
    // The flag tells whether a page is registered as a child page; the skin information and the
    // editor options are the two that are not.
    const std::pair<TORVOOptionsFrameClass, bool> pages[] = {
        {OptionsFrameClassOf<TORVOSESkinInfoForm>(), false},      {OptionsFrameClassOf<TORVOSESkinBlurBehind>(), true},
        {OptionsFrameClassOf<TORVOSESkinHintsForm>(), true},      {OptionsFrameClassOf<TORVOSESkinFontsForm>(), true},
        {OptionsFrameClassOf<TORVOSESkinTray>(), true},           {OptionsFrameClassOf<TORVOSESkinEditorOptions>(), false},
        {OptionsFrameClassOf<TORVOSEOptionsEditingFrame>(), true}, {OptionsFrameClassOf<TORVOOptionsFrameLang>(), true},
    };
    for (const auto& [page, child] : pages) {
        TComPtr<IORVOOptionsDialogFrame> frame(New<TORVOOptionsDialogFrame>(page, child));
        OptionsFrames()->AddFrame(frame.Get());
        // A bare pointer: the local reference ends with this turn of the loop, and the frame lives
        // on through OptionsFrames(). The pointer is kept so that exactly these frames can be
        // removed later.
        FOptionFrames.push_back(frame.Get());
    }
    acOptions->SetOnExecute(TNotifyEvent(this, &TORVOSEMainForm::acOptionsExecute));
    acDescription->SetOnExecute(TNotifyEvent(this, &TORVOSEMainForm::acDescriptionExecute));
    acEmbededFonts->SetOnExecute(TNotifyEvent(this, &TORVOSEMainForm::acEmbededFontsExecute));
    for (TAction* action : {acOptions, acDescription, acEmbededFonts})
        action->SetEnabled(true);
}

// Undoes RegisterOptionFrames in a fixed order: the open dialog goes first, then the frames it
// shows, then the About handler. The emptied list turns a second call into a no-op.
void TORVOSEMainForm::UnregisterOptionFrames()
{
    if (FOptionFrames.empty() || !IsUnitStarted(&ORVOOptionsDialogUnit))
        return;
    // Its pages edit this window's objects.
    if (TORVOOptionsForm* dialog = OptionsDialog())
        Free(dialog);
    for (IORVOOptionsDialogFrame* frame : FOptionFrames)
        OptionsFrames()->RemoveFrame(frame);
    FOptionFrames.clear();
    SetOptionsDialogAboutHandler(nullptr);
}

void TORVOSEMainForm::acOptionsExecute(TObject*) { ShowOptionsDialog(-1); }
void TORVOSEMainForm::acDescriptionExecute(TObject*) { ShowOptionsDialog(OptionsPageSkinInfo); }
void TORVOSEMainForm::acEmbededFontsExecute(TObject*) { ShowOptionsDialog(OptionsPageSkinFonts); }
