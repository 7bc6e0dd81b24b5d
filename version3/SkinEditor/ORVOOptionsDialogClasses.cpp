/*
 * Gives an options page its borderless look, its ID, its loading and its change tracking. A page
 * loads its settings the first time it shows, unless PageLoad already ran, and later edits go
 * through Modified, which marks the page and sends a core message. MakePage places a new page in
 * the dialog's window and creates its handle.
 */
#include "version3/SkinEditor/ORVOOptionsDialogClasses.h"

#include "Common/Common.Hashes.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOOptionsDialogCustomFrameWindow)

TORVOOptionsDialogCustomFrameWindow::TORVOOptionsDialogCustomFrameWindow(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    SetBorderStyle(bsNone);
    SetDoubleBuffered(true);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
}

Integer TORVOOptionsDialogCustomFrameWindow::ClassFrameID(TClass AClass)
{
    const UnicodeString name = AClass->ClassName();
    return Integer(ElfHash(name.c_str(), Integer(name.size()), true));
}

void TORVOOptionsDialogCustomFrameWindow::Modified()
{
    if (Locked())
        return;
    FChanged = true;
    CoreSendMessage(ORVO_EVENT_OPTIONS_FRAME_MODIFIED, 0, nullptr);
}

void TORVOOptionsDialogCustomFrameWindow::PageLoad()
{
    // Values that ConfigLoad puts into controls may call Modified; under the lock it returns at
    // once, so FChanged stays false.
    Lock();
    try {
        FLoaded = true;
        FChanged = false;
        ConfigLoad();
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

void TORVOOptionsDialogCustomFrameWindow::CMShowingChanged(TMessage& Message)
{
    if (Showing()) {
        OnShowPage();
        if (!FLoaded)
            PageLoad();
    }
    TNUXLocalizableForm::CMShowingChanged(Message);
}

TBridgeOptionsPage* TORVOOptionsDialogCustomFrameWindow::MakePage(TORVOOptionsDialogCustomFrameWindow* APage,
                                                                   HWND AParent)
{
    try {
        if (TWinControl* parent = FindControl(AParent))
            APage->SetParent(parent);
        else
            APage->SetParentWindow(AParent);
        APage->SetAlign(alClient);
        APage->HandleNeeded();
    } catch (...) {
        // Register creates the page without an owner, so nothing else would free it when parenting
        // or handle creation throws.
        Free(APage);
        throw;
    }
    return APage;
}

} // namespace v3
