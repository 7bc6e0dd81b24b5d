/*
 * Provides two operators for skin bindings, each publishing one value on a pin. The commutator
 * computes Result from its pins Value1 and Value2, and the counter keeps a Position that wraps at
 * its module. Both leave services and listeners to an inner binding provider and notify it only
 * when the published value has really changed. For the commutator a change on an input pin enters
 * through its bindings object, which calls Evaluate on the owner. The editor infos at the end open
 * the matching dialog, and the unit object registers classes and infos.
 */
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"

#include <cmath>
#include <memory>

#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXCustomOperatorProvider,
                [](TClassBuilder<TPYXCustomOperatorProvider>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXOperatorProviderCustomCommutatorBindings)
IMPLEMENT_CLASS(TPYXOperatorProviderCustomCommutator, [](TClassBuilder<TPYXOperatorProviderCustomCommutator>& c) {
    using S = TPYXOperatorProviderCustomCommutator;
    c.Property(u"Expression", &S::Expression, &S::SetExpression);
})
IMPLEMENT_CLASS(TPYXLogicalOperatorCommutator,
                [](TClassBuilder<TPYXLogicalOperatorCommutator>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TPYXLogicalOperatorCounter, [](TClassBuilder<TPYXLogicalOperatorCounter>& c) {
    using S = TPYXLogicalOperatorCounter;
    c.Implements<IPYXBindingServiceActionScroll>();
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXConfigurableObject>();
    c.Property(u"Module", &S::Module, &S::SetModule).Default(1);
})

namespace {

// The two value names serve both as pin names and as function names in expressions, so renaming
// one breaks skins that use it. They are named arrays because a string literal cannot be a
// template argument for PinValue.
constexpr char16_t SPinValue1[] = u"Value1";
constexpr char16_t SPinValue2[] = u"Value2";
constexpr char16_t SPinResult[] = u"Result";
// Also the key under which the counter's position is saved in the configuration.
constexpr char16_t SPinPosition[] = u"Position";

TPYXOperatorErrorSink& ErrorSink()
{
    // Built at the first call, so a sink may be set from another unit's start-up code whatever the
    // order of static initialisation.
    static TPYXOperatorErrorSink sink;
    return sink;
}

// The bound pin's integer for the expression's function of that name.
template <const char16_t* APin>
void PinValue(TObject* AEvalObject, TNUXExpressionElements*, Variant& AResult)
{
    // The cast relies on Evaluate registering this function with its Bindings() as the object.
    // When the pin yields no integer, the value is 0.
    AResult = static_cast<TPYXBindings*>(AEvalObject)->DataGetAsIntegerDef(APin, 0);
}

} // namespace

// With an empty sink Evaluate drops its error messages.
void SetOperatorErrorSink(TPYXOperatorErrorSink ASink) { ErrorSink() = std::move(ASink); }

// --- Operator providers ---------------------------------------------------------------------

TPYXCustomOperatorProvider::TPYXCustomOperatorProvider(TComponent* AOwner)
    : TPYXBindingClient(AOwner), FProvider(New<TPYXBindingProvider>(this))
{
}

TPYXCustomOperatorProvider::~TPYXCustomOperatorProvider() { Free(FProvider); }

bool TPYXCustomOperatorProvider::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXCustomOperatorProvider::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }
void TPYXCustomOperatorProvider::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }
void TPYXCustomOperatorProvider::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

// --- Commutator -----------------------------------------------------------------------------

void TPYXOperatorProviderCustomCommutatorBindings::EnumPins(TNUXStringList* APins)
{
    // Both of kind 0, as every data pin.
    APins->Add(SPinValue1, nullptr);
    APins->Add(SPinValue2, nullptr);
}

void TPYXOperatorProviderCustomCommutatorBindings::TargetPinChanged(const UnicodeString&)
{
    // Either pin leads to the same full evaluation, so its name is not needed. The owner is a
    // commutator because CreateBindings passes itself.
    static_cast<TPYXOperatorProviderCustomCommutator*>(Owner())->Evaluate();
}

TPYXOperatorProviderCustomCommutator::TPYXOperatorProviderCustomCommutator(TComponent* AOwner)
    : TPYXCustomOperatorProvider(AOwner)
{
    Provider()->RegisterService(SPinResult, this);
}

TPYXBindings* TPYXOperatorProviderCustomCommutator::CreateBindings()
{
    return New<TPYXOperatorProviderCustomCommutatorBindings>(this);
}

// Stores the text without evaluating it; the result follows at the next Evaluate.
void TPYXOperatorProviderCustomCommutator::SetExpression(const UnicodeString& AValue) { FExpression = AValue; }

void TPYXOperatorProviderCustomCommutator::Evaluate()
{
    Variant result;
    if (FExpression.empty()) {
        // Without an expression the operator simply passes Value1 on.
        result = Bindings()->DataGetAsIntegerDef(SPinValue1, 0);
    } else {
        // A skin's expression bound to a pin that changes every frame would
        // otherwise raise once a frame: its failure is told once.
        try {
            // Compiled anew at each call, so a changed expression leaves no stale compiled form.
            // The names are registered before Compile so that the text can refer to them.
            TPYXExpression expression;
            expression.RegisterFunction(SPinValue1, 0, false, &PinValue<SPinValue1>, Bindings());
            expression.RegisterFunction(SPinValue2, 0, false, &PinValue<SPinValue2>, Bindings());
            expression.Compile(FExpression, false);
            expression.Evaluate(result);
        } catch (const Exception& E) {
            // The text last reported is remembered, so the same expression stays silent after its
            // first failure, while a different one is reported again.
            if (FReportedExpression != FExpression && ErrorSink())
                ErrorSink()(Name() + u": " + E.Message());
            FReportedExpression = FExpression;
            // The last good result stays in place and listeners are not notified.
            return;
        }
    }
    // The type counts too: going from the integer 1 to the text "1" is a change even if the two
    // compare equal. Stopping on an equal result also lets operators bound in a ring come to rest
    // once their values settle.
    if (result.VarType() == FResult.VarType() && result == FResult)
        return;
    // Stored before the notice, because listeners may read the value during it.
    FResult = result;
    Provider()->NotifyPinChanged(SPinResult);
}

// Turns whatever the expression gave into an integer and falls back to 0 for an empty or null
// result, for one that cannot be converted and for one out of range.
Integer TPYXLogicalOperatorCommutator::DataGetAsInteger()
{
    if (Result().IsEmpty() || Result().IsNull())
        return 0;
    try {
        const Double value = std::trunc(Result().AsDouble());
        // The fraction is already cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The bounds
        // admit exactly -2147483648 to 2147483647, and NaN fails both comparisons and gives 0.
        return value > -2147483649.0 && value < 2147483648.0 ? Integer(value) : 0;
    } catch (const Exception&) {
        return 0;
    }
}

// --- Counter --------------------------------------------------------------------------------

TPYXLogicalOperatorCounter::TPYXLogicalOperatorCounter(TComponent* AOwner) : TPYXCustomOperatorProvider(AOwner)
{
    Provider()->RegisterService(SPinPosition, this);
}

void TPYXLogicalOperatorCounter::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                                               Integer& APosition)
{
    // The maximum is the module itself, one above the highest position kept: with a module of 4
    // the positions are 0 to 3, and SetPosition(4) wraps to 0.
    AMax = FModule;
    AMin = 0;
    APageSize = 1;
    ALineSize = 1;
    APosition = FPosition;
}

void TPYXLogicalOperatorCounter::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Goes through SetPosition, so a saved 6 becomes 2 under a module of 4. The module must be set
    // before this, since a module of 1 turns every position into 0. The section includes the
    // component's name, so a renamed counter starts from 0.
    SetPosition(AConfig->ReadInteger(ASection + u"." + Name(), SPinPosition, 0));
}

void TPYXLogicalOperatorCounter::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteInteger(ASection + u"." + Name(), SPinPosition, FPosition);
}

void TPYXLogicalOperatorCounter::SetModule(Integer AValue)
{
    // At least 1, because SetPosition divides by the module.
    AValue = std::max(AValue, 1);
    if (AValue == FModule)
        return;
    FModule = AValue;
    // Wraps the old position into the new range: 6 becomes 2 when the module drops from 10 to 4,
    // and listeners hear of it. A position that still fits causes no notice.
    SetPosition(FPosition);
}

void TPYXLogicalOperatorCounter::SetPosition(Integer AValue)
{
    // The remainder taken towards minus infinity: -1 is the last step.
    Integer position = AValue % FModule;
    // In C++ the remainder takes the sign of the dividend: with a module of 4, -1 leaves -1 and
    // becomes 3, as does -5.
    if (position < 0)
        position += FModule;
    if (position == FPosition)
        return;
    FPosition = position;
    Provider()->NotifyPinChanged(SPinPosition);
}

// --- Editor infos ---------------------------------------------------------------------------

TORVOSECustomProviderInfoClass TORVOSELogicalOperatorComutatorInfo::Class()
{
    // The one instance lives until the program ends, so its address can be handed out and kept as
    // the identity of this kind.
    static const TORVOSELogicalOperatorComutatorInfo info;
    return &info;
}

TORVOSEBindingLinkPresenter* TORVOSELogicalOperatorComutatorInfo::CreatePresenter() const
{
    // The caller owns the presenter; Edit holds it in a unique_ptr.
    auto* presenter = New<TORVOSEBindingLinkMathPresenter>();
    for (const UnicodeString& name : ExpressionVariables())
        presenter->Variables().Add(TORVOSEExpVariable(name));
    return presenter;
}

bool TORVOSELogicalOperatorComutatorInfo::Edit(TComponent* AProvider) const
{
    auto* commutator = static_cast<TPYXLogicalOperatorCommutator*>(AProvider);
    std::unique_ptr<TORVOSEBindingLinkPresenter> presenter(CreatePresenter());
    // The dialog works on a copy, so cancelling leaves the commutator's expression untouched.
    UnicodeString expression = commutator->Expression();
    if (!TORVOSEBindingLinkEditorForm::Execute(Application->MainForm(), presenter.get(), nullptr, expression))
        return false;
    commutator->SetExpression(expression);
    return true;
}

TORVOSECustomProviderInfoClass TORVOSELogicalOperatorCounterInfo::Class()
{
    static const TORVOSELogicalOperatorCounterInfo info;
    return &info;
}

bool TORVOSELogicalOperatorCounterInfo::Edit(TComponent* AProvider) const
{
    auto* counter = static_cast<TPYXLogicalOperatorCounter*>(AProvider);
    const UnicodeString caption = ClassDisplayName(counter->ClassType());
    Integer module = counter->Module();
    if (!InputQueryInteger(caption + u" Settings", ReadLocalizedString(u"MSG", u"19", u"Module:"), module,
                           Application->MainForm()))
        return false;
    // An entry of 0 or less is accepted by SetModule as 1, and the current position is wrapped to
    // fit.
    counter->SetModule(module);
    return true;
}

const TUnit ORVOSECustomOperatorProvidersUnit{
    "ORVOSE.CustomOperatorProviders",
    [] {
        RegisterClass(TPYXLogicalOperatorCommutator::StaticClass());
        RegisterClass(TPYXLogicalOperatorCounter::StaticClass());
        // Binding clients, not the engine's provider components: named for
        // the skin loader.
        RegisterSkinProviderClass(TPYXLogicalOperatorCommutator::StaticClass());
        RegisterSkinProviderClass(TPYXLogicalOperatorCounter::StaticClass());
        CustomProvidersRepository().Register(TORVOSELogicalOperatorComutatorInfo::Class());
        CustomProvidersRepository().Register(TORVOSELogicalOperatorCounterInfo::Class());
    },
    [] {
        // Takes the classes out in the reverse order of their registration, the skin loader's
        // names before the general ones.
        UnRegisterSkinProviderClass(TPYXLogicalOperatorCounter::StaticClass());
        UnRegisterSkinProviderClass(TPYXLogicalOperatorCommutator::StaticClass());
        UnRegisterClass(TPYXLogicalOperatorCounter::StaticClass());
        UnRegisterClass(TPYXLogicalOperatorCommutator::StaticClass());
    }};

} // namespace v3
