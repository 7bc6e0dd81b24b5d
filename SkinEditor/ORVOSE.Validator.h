#pragma once
// One validation pass around an operation on the running skin: references
// that loading could not resolve and binding links that name no provider or
// pin are collected and shown together in the error dialog when the pass
// ends.
#include "NUX/Base/NUX.Classes.StringList.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"

// Logs every unresolved reference the schema reports.
class TORVOSEErrorHandler : public TInterfacedObject, public virtual IPYXErrorHandler {
    DECLARE_CLASS(TORVOSEErrorHandler, TInterfacedObject)
public:
    explicit TORVOSEErrorHandler(IStringReceiver* ALogger) : FLogger(ALogger) {}
    void NotifyReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                                 const UnicodeString& AReferenceName) override;

private:
    TComPtr<IStringReceiver> FLogger;
};

class TORVOSEValidator {
public:
    TORVOSEValidator() = delete;

    // Opens a pass and installs the error handler; a pass already open
    // raises EInvalidOperation "TORVOSEValidator" and stays as it was.
    static void Loading();
    // Checks the running skin's links, closes the pass on every path and
    // shows what was found. Nothing without an open pass.
    static void Loaded();
    // The pass's messages so far (empty without a pass).
    static UnicodeString Messages();

    // A source and both pins.
    static bool IsValid(TPYXBindingLink* ALink);
    static bool IsValid(TPYXCustomBindings* ALinks);

    // The bound control, form or provider by its name, else its class name.
    static UnicodeString GetObjectDisplayName(TObject* AObject);
    // The checks of Loaded over one component and everything it owns.
    static void CheckComponent(TComponent* AComponent, IStringReceiver* ALog);
};
