/*
 * Collects the binding errors of a skin load and shows them in one dialog. Loading opens a pass
 * and installs an error handler that logs unresolved references; Loaded then walks the components
 * owned by the application and by the runtime's owner, adds broken links to the same log, closes
 * the pass and shows the report unless it is empty. The pass is a single global, so passes cannot
 * nest: Loaded has to come before the next Loading.
 */
#include "SkinEditor/ORVOSE.Validator.h"

#include <memory>

#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOSEErrorHandler, [](TClassBuilder<TORVOSEErrorHandler>& c) { c.Implements<IPYXErrorHandler>(); })

namespace {

constexpr const char16_t* SValidatorSourceNotFound =
    u"Bindings: Source \"%s\" was not found for link between \"%s.%s\" and \"%s.%s\"";
constexpr const char16_t* SValidatorReferenceNotFound = u"Bindings: Reference \"%s\" was not found for \"%s.%s\"";
constexpr const char16_t* SValidatorEmptyLink = u"Bindings: Object \"%s\" contains an empty link";
constexpr const char16_t* SValidatorProviderNotFound = u"Bindings: Provider \"%s\" was not found for \"%s\" object";
constexpr const char16_t* SValidatorSourcePinNotFound =
    u"Bindings: Source pin \"%s\" was not found in \"%s\" provider for \"%s\" object";
constexpr const char16_t* SValidatorTargetPinNotFound = u"Bindings: Target pin \"%s\" was not found in \"%s\" object";

// The open pass: its message list and the handler it installed.
struct TValidatorPass {
    TPYXObjectPtr<TNUXStringList> Log;
    // Declared after Log so that it is released first; the handler was given a pointer to that
    // log.
    TComPtr<IPYXErrorHandler> Handler;
};
std::unique_ptr<TValidatorPass> GValidatorPass;

void CloseValidatorPass()
{
    // The global pointer is cleared before the pass that holds the handler goes away.
    ErrorHandler = nullptr;
    GValidatorPass.reset();
}

bool ValidatorHasPin(TStringList* APins, const UnicodeString& APin)
{
    Integer index;
    return APins->Find(APin, index);
}

std::unique_ptr<TStringList> ValidatorPinList()
{
    // Find needs a sorted list. Case is ignored, so "caption" matches a pin "Caption".
    auto pins = std::make_unique<TStringList>();
    pins->SetCaseSensitive(false);
    pins->SetSorted(true);
    return pins;
}

void CheckValidatorLink(TPYXBindingLink* ALink, IStringReceiver* ALog)
{
    const UnicodeString linkName = TORVOSEValidator::GetObjectDisplayName(ALink);
    TComponent* source = ALink->Source();
    // Without a source neither pin is checked, so such a link logs a single message.
    if (!source) {
        ALog->Add(Format(SValidatorEmptyLink, {linkName}));
        return;
    }
    // An empty pin is passed over here, though IsValid rejects it. The source and target checks
    // are independent, so one link can log two messages.
    if (!ALink->SourcePin().empty()) {
        const UnicodeString sourceName = TORVOSEValidator::GetObjectDisplayName(source);
        TComPtr<IPYXBindingProvider> provider;
        if (Supports(source, provider)) {
            auto pins = ValidatorPinList();
            provider->GetPins(pins.get());
            if (!ValidatorHasPin(pins.get(), ALink->SourcePin()))
                ALog->Add(Format(SValidatorSourcePinNotFound, {ALink->SourcePin(), sourceName, linkName}));
        } else
            ALog->Add(Format(SValidatorProviderNotFound, {sourceName, linkName}));
    }
    if (!ALink->TargetPin().empty()) {
        auto pins = ValidatorPinList();
        ALink->Owner()->EnumPins([&](const UnicodeString& APinName, Integer) { pins->Add(APinName); });
        if (!ValidatorHasPin(pins.get(), ALink->TargetPin()))
            ALog->Add(Format(SValidatorTargetPinNotFound, {ALink->TargetPin(), linkName}));
    }
}

} // namespace

void TORVOSEErrorHandler::NotifyReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                                                  const UnicodeString& AReferenceName)
{
    // The source is missing, so its reference name is used in both places. For object Label1,
    // target pin Caption, reference Data1 and source pin Title, the message names a link between
    // "Label1.Caption" and "Data1.Title".
    if (auto* link = dynamic_cast<TPYXBindingLink*>(AObject)) {
        const UnicodeString name = TORVOSEValidator::GetObjectDisplayName(link);
        FLogger->Add(Format(SValidatorSourceNotFound,
                            {AReferenceName, name, link->TargetPin(), AReferenceName, link->SourcePin()}));
    } else
        FLogger->Add(Format(SValidatorReferenceNotFound,
                            {AReferenceName, TORVOSEValidator::GetObjectDisplayName(AObject), APropertyName}));
}

void TORVOSEValidator::Loading()
{
    // A second pass would replace the open one's log and handler, so it is refused.
    if (GValidatorPass)
        throw EInvalidOperation(u"TORVOSEValidator");
    auto pass = std::make_unique<TValidatorPass>();
    pass->Log.reset(New<TNUXStringList>());
    pass->Handler = TComPtr<IPYXErrorHandler>(New<TORVOSEErrorHandler>(pass->Log.get()));
    ErrorHandler = pass->Handler.Get();
    // Stored last: if creating the log or the handler throws, no pass is left open.
    GValidatorPass = std::move(pass);
}

void TORVOSEValidator::Loaded()
{
    if (!GValidatorPass)
        return;
    UnicodeString report;
    try {
        IStringReceiver* log = GValidatorPass->Log.get();
        CheckComponent(Application, log);
        if (IORVOSESkinRuntime* runtime = ORVOSESkinRuntime(); runtime && runtime->Owner())
            CheckComponent(runtime->Owner(), log);
        // Taken before the pass closes, since closing it drops the log.
        report = GValidatorPass->Log->GetAsText(u"\r\n", false);
    } catch (...) {
        CloseValidatorPass();
        throw;
    }
    // Closed before the dialog opens, so a load started while it is up can open its own pass.
    CloseValidatorPass();
    if (!report.empty())
        ShowErrorDialog(report);
}

UnicodeString TORVOSEValidator::Messages()
{
    return GValidatorPass ? GValidatorPass->Log->GetAsText(u"\r\n", false) : UnicodeString();
}

// The component passed in is a starting point: the components it owns are checked, recursively,
// but not its own bindings.
void TORVOSEValidator::CheckComponent(TComponent* AComponent, IStringReceiver* ALog)
{
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i) {
        TComponent* component = AComponent->Components(i);
        TPYXBindings* bindings;
        if (GetObjectBindings(component, bindings) && bindings)
            for (Integer j = 0; j < bindings->LinkCount(); ++j)
                CheckValidatorLink(bindings->GetLink(j), ALog);
        CheckComponent(component, ALog);
    }
}

bool TORVOSEValidator::IsValid(TPYXBindingLink* ALink)
{
    // Tests that the parts are filled in, not that the pins exist; CheckValidatorLink looks for
    // those.
    return ALink->Source() && !ALink->SourcePin().empty() && !ALink->TargetPin().empty();
}

bool TORVOSEValidator::IsValid(TPYXCustomBindings* ALinks)
{
    // An empty list counts as valid.
    for (Integer i = 0; i < ALinks->LinkCount(); ++i)
        if (!IsValid(ALinks->GetLink(i)))
            return false;
    return true;
}

UnicodeString TORVOSEValidator::GetObjectDisplayName(TObject* AObject)
{
    // A link goes by the name of the object its bindings belong to. A link without an owner falls
    // through to its own class name.
    if (auto* link = dynamic_cast<TPYXBindingLink*>(AObject); link && link->Owner())
        AObject = link->Owner()->Owner();
    if (auto* component = dynamic_cast<TComponent*>(AObject); component && !component->Name().empty())
        return component->Name();
    return AObject ? UnicodeString(AObject->ClassName()) : UnicodeString();
}
