/*
 * Passes renames of named skin objects on to the design desktop and runs skin event handlers. The
 * shorter Execute forms end in the last one, which settles who frees the arguments before it calls
 * DoExecute.
 */
#include "SkinEngine/Base/PYX.Classes.h"

#include "SkinEngine/Base/PYX.Types.h"

IMPLEMENT_CLASS(TPYXComponent)
IMPLEMENT_CLASS(TPYXMouseEventArguments,
                [](TClassBuilder<TPYXMouseEventArguments>& c) { c.Property(u"Button", &TPYXMouseEventArguments::Button); })
IMPLEMENT_CLASS(TPYXEventHandler)

void TPYXComponent::SetName(const TComponentName& AValue)
{
    // Setting the same name again stops here, so the desktop is not notified.
    if (AValue == Name())
        return;
    TPYXBindingClient::SetName(AValue);
    TPYXDesignHelper::NotifyNameChanged(this);
}

void TPYXEventHandler::RegisterPins()
{
    Bindings()->RegisterPin(u"Handler", PYXPinNoFullRefresh,
                            TNotifyEvent(this, static_cast<void (TPYXEventHandler::*)(TObject*)>(&TPYXEventHandler::Execute)));
}

void TPYXEventHandler::Execute(TObject* ASender) { Execute(ASender, nullptr, soOwned); }

void TPYXEventHandler::Execute(TObject* ASender, TMouseButton AButton, const TPoint& APoint)
{
    Execute(ASender, New<TPYXMouseEventArguments>(AButton, APoint), soOwned);
}

void TPYXEventHandler::Execute(TObject* ASender, TObject* AArguments, TStreamOwnership AOwnership)
{
    // The destructor frees owned arguments on return and on a raise; otherwise it holds nil.
    struct TOwnedArguments {
        TObject* Object;
        ~TOwnedArguments() { Free(Object); }
    } owned{AOwnership == soOwned ? AArguments : nullptr};
    DoExecute(ASender, AArguments);
}
