/*
 * Holds the lists of forms that dock with each other and gives the engine one place to search them
 * or message them. Callers reach it through PYXFormsHost, which returns the installed host or else
 * a built-in default. The order of the form list matters: the first form is the main form and is
 * asked first for a dock site.
 */
#include "version3/SkinEngine/PYX.Scene.Host.h"

#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {

bool DockEngineFormMagnet = true;
bool DockEnginePinnedToMasterAnimation = true;
bool DockEngineShowFloatArrow = true;
bool DockEngineToolBarAnimation = true;

TPYXFormsHost::TPYXFormsHost() : FForms(New<TPYXFormList>()), FToolbarForms(New<TPYXFormList>()) {}

TPYXFormsHost::~TPYXFormsHost()
{
    Free(FToolbarForms);
    Free(FForms);
}

bool TPYXFormsHost::FindDockSite(TPYXForm* AForm, TWinControl*& ADockSite)
{
    ADockSite = nullptr;
    for (Integer i = 0; i < FForms->Count(); ++i)
        if (FForms->GetItem(i)->GetDockSite(AForm, ADockSite))
            return true;
    return false;
}

TPYXForm* TPYXFormsHost::GetMainForm() const { return FForms->Count() > 0 ? FForms->GetItem(0) : nullptr; }

void TPYXFormsHost::SendMessageToAll(UINT AMsg, WPARAM AWParam, LPARAM ALParam, bool AImmediate)
{
    // Going backwards, a form that removes itself while handling a message does not shift those
    // still to be visited.
    for (Integer i = FForms->Count() - 1; i >= 0; --i) {
        if (i >= FForms->Count())
            continue; // a form left the list while handling the message
        TPYXForm* form = FForms->GetItem(i);
        if (!form->HandleAllocated())
            continue;
        if (AImmediate)
            SendMessage(form->WindowHandle(), AMsg, AWParam, ALParam);
        else
            PostMessage(form->WindowHandle(), AMsg, AWParam, ALParam);
    }
}

namespace {
TPYXFormsHost* GInstalledHost = nullptr;
} // namespace

TPYXFormsHost& PYXFormsHost()
{
    static TPYXFormsHost defaults;
    return GInstalledHost ? *GInstalledHost : defaults;
}

// The host is not owned here. The previous one is returned so that the caller can put it back;
// null selects the default again.
TPYXFormsHost* PYXSetFormsHost(TPYXFormsHost* AHost)
{
    TPYXFormsHost* before = GInstalledHost;
    GInstalledHost = AHost;
    return before;
}

} // namespace v3
