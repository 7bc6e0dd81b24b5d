/*
 * Turns values on linked input pins into output values that skin controls can bind to. A change on
 * an input pin calls the handler that RegisterPins gave it; commutators and concatenators compute
 * and store a result there, and the helper then announces the output, whose value can be read
 * through the data services. The counter keeps a position instead of a result, and the two
 * timer-based operators do their work on a tick. New state is stored before the helper is
 * notified, because a listener may read it back at once. Output names given to RegisterService
 * must match those given to NotifyPinChanged.
 */
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"

#include <cmath>
#include <limits>

#include "Core/ORVO.Core.h"
#include "Media/NUX.Expressions.FormatString.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Providers/PYX.Providers.Notificator.h"
#include "platform/rtl/NumberText.h"

namespace {
// These names serve both as input pins and as function names inside expressions; SelectedPin
// builds the same names from a number, so a renamed pin must be changed there too.
const char16_t* const OperatorValuePins[] = {u"Value1", u"Value2", u"Value3", u"Value4", u"Value5"};

// An input pin read as a function of the expression: its integer, or its text.
class TPYXOperatorProviderCustomCommutatorEvalFunction : public TObject {
    DECLARE_CLASS(TPYXOperatorProviderCustomCommutatorEvalFunction, TObject)
public:
    TPYXOperatorProviderCustomCommutatorEvalFunction(TPYXBindingClient* AOwner, const UnicodeString& APinName)
        : FOwner(AOwner), FPinName(APinName)
    {
    }
    // Reads the pin while the expression is being evaluated, with 0 as the fallback, so the value
    // is the current one and not one from the time of registration.
    void Evaluate(TNUXExpressionElements*, Variant& AResult)
    {
        AResult = FOwner->Bindings()->DataGetAsIntegerDef(FPinName, 0);
    }

protected:
    TPYXBindingClient* FOwner;
    UnicodeString FPinName;
};

class TPYXStringOperatorConcatenatorEvalFunction : public TPYXOperatorProviderCustomCommutatorEvalFunction {
    DECLARE_CLASS(TPYXStringOperatorConcatenatorEvalFunction, TPYXOperatorProviderCustomCommutatorEvalFunction)
public:
    using TPYXOperatorProviderCustomCommutatorEvalFunction::TPYXOperatorProviderCustomCommutatorEvalFunction;
    // Stands beside the inherited Evaluate, so one pin can be offered to a template both as a
    // number and as text.
    void EvaluateText(TNUXExpressionElements*, Variant& AResult)
    {
        AResult = FOwner->Bindings()->DataGetAsTextDef(FPinName);
    }
};

// A refresh of all pins does not re-apply the links.
class TPYXLogicalOperatorCounterBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXLogicalOperatorCounterBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    void FullRefresh() override {}
};

// A refresh of all pins applies the value at once.
class TPYXLogicalOperatorDelayerBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXLogicalOperatorDelayerBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    // The later tick of a timer that is still running does no harm to this result: Apply finds an
    // equal value and returns without notifying.
    void FullRefresh() override
    {
        TPYXBindings::FullRefresh();
        // The cast holds because these bindings are created in
        // TPYXLogicalOperatorDelayer::CreateBindings with the delayer itself as owner.
        static_cast<TPYXLogicalOperatorDelayer*>(Owner())->Apply();
    }
};
} // namespace

IMPLEMENT_CLASS(TPYXCustomOperatorProvider,
                [](TClassBuilder<TPYXCustomOperatorProvider>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXOperatorProviderCustomCommutator, [](TClassBuilder<TPYXOperatorProviderCustomCommutator>& c) {
    // Assigning the property just stores the text; it takes effect at the next Recalculate.
    c.Property(u"Expression", &TPYXOperatorProviderCustomCommutator::Expression,
               &TPYXOperatorProviderCustomCommutator::SetExpression);
})
IMPLEMENT_CLASS(TPYXLogicalOperatorCommutator,
                [](TClassBuilder<TPYXLogicalOperatorCommutator>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TPYXLogicalOperatorMultiplexer, [](TClassBuilder<TPYXLogicalOperatorMultiplexer>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataTextEx>();
})
IMPLEMENT_CLASS(TPYXStringOperatorConcatenator,
                [](TClassBuilder<TPYXStringOperatorConcatenator>& c) { c.Implements<IPYXBindingServiceDataText>(); })
IMPLEMENT_CLASS(TPYXStringOperatorConcatenatorNotificator,
                [](TClassBuilder<TPYXStringOperatorConcatenatorNotificator>& c) {
                    c.Implements<IPYXServiceNotificaionClient>();
                })
IMPLEMENT_CLASS(TPYXLogicalOperatorCounter, [](TClassBuilder<TPYXLogicalOperatorCounter>& c) {
    using C = TPYXLogicalOperatorCounter;
    // The three defaults repeat the initial values of the fields, so change both together.
    // Position is reduced by the Module in force when it is assigned: 5 becomes 1 while Module is
    // still 2, but stays 5 once Module is 6 or more.
    c.Property(u"Module", &C::Module, &C::SetModule).Default(2);
    c.Property(u"PositionDefault", &C::PositionDefault, &C::SetPositionDefault).Default(0);
    c.Property(u"Position", &C::Position, &C::SetPosition).Default(0);
    c.Implements<IPYXBindingServiceActionScroll>();
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXConfigurableObject>();
})
IMPLEMENT_CLASS(TPYXLogicalOperatorCustomTimer, [](TClassBuilder<TPYXLogicalOperatorCustomTimer>& c) {
    // Must agree with the interval set in the timer's constructor.
    c.Property(u"Interval", &TPYXLogicalOperatorCustomTimer::Interval, &TPYXLogicalOperatorCustomTimer::SetInterval)
        .Default(1000);
})
IMPLEMENT_CLASS(TPYXLogicalOperatorTimer, [](TClassBuilder<TPYXLogicalOperatorTimer>& c) {
    c.Property(u"Enabled", &TPYXLogicalOperatorTimer::Enabled, &TPYXLogicalOperatorTimer::SetEnabled).Default(true);
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXLogicalOperatorDelayer,
                [](TClassBuilder<TPYXLogicalOperatorDelayer>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TPYXOperatorProviderCustomCommutatorEvalFunction)
IMPLEMENT_CLASS(TPYXStringOperatorConcatenatorEvalFunction)
IMPLEMENT_CLASS(TPYXLogicalOperatorCounterBindings)
IMPLEMENT_CLASS(TPYXLogicalOperatorDelayerBindings)

namespace {
// One list for registering and unregistering keeps the two in step; a new operator class is added
// here. The shared base classes are left out.
TClass OperatorClasses[] = {TPYXLogicalOperatorCommutator::StaticClass(),    TPYXLogicalOperatorCounter::StaticClass(),
                            TPYXLogicalOperatorDelayer::StaticClass(),       TPYXLogicalOperatorMultiplexer::StaticClass(),
                            TPYXLogicalOperatorTimer::StaticClass(),         TPYXStringOperatorConcatenator::StaticClass(),
                            TPYXStringOperatorConcatenatorNotificator::StaticClass()};
} // namespace

const TUnit PYXProvidersCustomOperatorsUnit{"PYX.Providers.Custom.Operators",
                                            [] {
                                                for (TClass c : OperatorClasses)
                                                    RegisterClass(c);
                                            },
                                            [] {
                                                for (TClass c : OperatorClasses)
                                                    UnRegisterClass(c);
                                            }};

// --- TPYXCustomOperatorProvider ---------------------------------------------------------

TPYXCustomOperatorProvider::TPYXCustomOperatorProvider(TComponent* AOwner)
    : TPYXBindingClient(AOwner), FHelper(New<TPYXBindingProvider>(this))
{
}

TPYXCustomOperatorProvider::~TPYXCustomOperatorProvider() { Free(FHelper); }

// Lookups are answered from the services that the derived constructors registered with the helper.
bool TPYXCustomOperatorProvider::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FHelper->GetService(APinName, AIID, AService);
}

void TPYXCustomOperatorProvider::GetPins(TStrings* APins) { FHelper->GetPins(APins); }
void TPYXCustomOperatorProvider::ListenerAdd(IPYXBindingClient* AListener) { FHelper->ListenerAdd(AListener); }
void TPYXCustomOperatorProvider::ListenerRemove(IPYXBindingClient* AListener) { FHelper->ListenerRemove(AListener); }

// --- Commutators ------------------------------------------------------------------------------

TPYXOperatorProviderCustomCommutator::TPYXOperatorProviderCustomCommutator(TComponent* AOwner)
    : TPYXCustomOperatorProvider(AOwner)
{
    Helper()->RegisterService(u"Result", this);
}

void TPYXOperatorProviderCustomCommutator::RegisterPins()
{
    // Recalculate is virtual, so a change on one of these pins reaches the override of the derived
    // operator, such as the one that puts a notification first.
    for (const char16_t* pin : OperatorValuePins)
        Bindings()->RegisterPin(pin, 0, TPYXBindings::TPinMethod(this, &TPYXOperatorProviderCustomCommutator::Recalculate));
}

void TPYXOperatorProviderCustomCommutator::RegisterFunctions(TNUXCustomExpression* AExpression,
                                                             std::vector<TObject*>& AFunctions)
{
    for (const char16_t* pin : OperatorValuePins) {
        auto* function = New<TPYXOperatorProviderCustomCommutatorEvalFunction>(this, pin);
        // Stored in the caller's list before it is registered, so the object is still freed if the
        // registration raises.
        AFunctions.push_back(function);
        AExpression->RegisterFunction(
            pin, TNUXExpressionEvalProc(function, &TPYXOperatorProviderCustomCommutatorEvalFunction::Evaluate), 0,
            false);
    }
}

// Evaluates the expression against the current pin values and hands the outcome to SetResult. An
// empty expression yields the default result, which for commutator and concatenator is Value1, so
// without an expression they pass that input through.
void TPYXOperatorProviderCustomCommutator::Recalculate()
{
    if (FExpression.empty()) {
        SetResult(GetDefaultResult());
        return;
    }
    // It runs inside other providers' notifications: a skin author's faulty
    // expression must not raise there.
    // A new evaluator for every calculation.
    TNUXCustomExpression* expression = CreateExpression();
    // Declared before the guard that refers to it: locals are destroyed in reverse order, so the
    // list still exists when the guard runs.
    std::vector<TObject*> functions;
    struct TFreeEvaluator {
        TNUXCustomExpression* Expression;
        std::vector<TObject*>& Functions;
        ~TFreeEvaluator()
        {
            // The evaluator goes first, because it holds callbacks into the function objects freed
            // after it.
            Free(Expression);
            for (TObject* function : Functions)
                Free(function);
        }
    } freeEvaluator{expression, functions};
    try {
        RegisterFunctions(expression, functions);
        SetResult(expression->Evaluate(FExpression));
    } catch (const Exception& E) {
        SetResult(GetDefaultResult());
        // Remembers the text last reported, so an expression that fails on every input change
        // gives one message. A different failing expression is reported again.
        if (FReportedExpression != FExpression) {
            FReportedExpression = FExpression;
            PYXDebugMessage(Name() + u": " + E.Message());
        }
    }
}

void TPYXOperatorProviderCustomCommutator::SetResult(const Variant& AValue)
{
    // The types are compared first, so the text "1" after the integer 1 counts as a change. An
    // equal result of the same type ends here, which keeps listeners from being notified without
    // need.
    if (VarType(AValue) == VarType(FResultValue) && AValue == FResultValue)
        return;
    FResultValue = AValue;
    Helper()->NotifyPinChanged(u"Result");
}

Integer TPYXLogicalOperatorCommutator::DataGetAsInteger()
{
    if (VarIsEmpty(ResultValue()) || VarIsNull(ResultValue()))
        return 0;
    try {
        // Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2. Cutting before the range check
        // matters at the edge: the largest Integer plus 0.5 still fits. NaN, infinities and larger
        // magnitudes give 0, since converting them to Integer would be undefined.
        const double value = std::trunc(ResultValue().AsDouble());
        return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<Integer>::max()) ? Integer(value) : 0;
    } catch (const Exception&) {
        // A result that cannot be read as a number, such as plain text, also counts as 0.
        return 0;
    }
}

TNUXCustomExpression* TPYXLogicalOperatorCommutator::CreateExpression() { return New<TPYXExpression>(); }

Variant TPYXLogicalOperatorCommutator::GetDefaultResult() { return Bindings()->DataGetAsIntegerDef(u"Value1", 0); }

void TPYXLogicalOperatorMultiplexer::RegisterPins()
{
    TPYXOperatorProviderCustomCommutator::RegisterPins();
    Bindings()->RegisterPin(u"Switch", 0, TPYXBindings::TPinMethod(this, &TPYXLogicalOperatorMultiplexer::Recalculate));
}

// The stored result is the number of the chosen input, not its value; the DataGet methods fetch
// the value from that pin when asked.
void TPYXLogicalOperatorMultiplexer::Recalculate() { SetResult(Bindings()->DataGetAsIntegerDef(u"Switch", 1)); }

UnicodeString TPYXLogicalOperatorMultiplexer::SelectedPin() const
{
    // Before the first Recalculate the result is empty, and 1 matches the fallback used for
    // Switch. A Switch of 3 gives "Value3".
    Integer index = 1;
    if (!VarIsEmpty(ResultValue()))
        index = ResultValue().AsInteger();
    return u"Value" + IntToStr(index);
}

Integer TPYXLogicalOperatorMultiplexer::DataGetAsInteger() { return Bindings()->DataGetAsIntegerDef(SelectedPin(), 0); }

void TPYXLogicalOperatorMultiplexer::DataGetAsText(UnicodeString& AText) { AText = Bindings()->DataGetAsTextDef(SelectedPin()); }

void TPYXLogicalOperatorMultiplexer::DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText)
{
    // The format line is passed on to the request for the selected input instead of being applied
    // here.
    AText = Bindings()->DataGetAsTextDef(SelectedPin(), AFormatLine);
}

TNUXCustomExpression* TPYXLogicalOperatorMultiplexer::CreateExpression() { return New<TPYXExpression>(); }

Variant TPYXLogicalOperatorMultiplexer::GetDefaultResult() { return 1; }

// --- Concatenators ------------------------------------------------------------------------------

void TPYXStringOperatorConcatenator::DataGetAsText(UnicodeString& AText)
{
    // Cleared first, so an empty or null result leaves an empty text and not the caller's old one.
    AText.clear();
    if (VarIsEmpty(ResultValue()) || VarIsNull(ResultValue()))
        return;
    try {
        AText = ResultValue().AsString();
    } catch (const Exception&) {
        AText.clear();
    }
}

TNUXCustomExpression* TPYXStringOperatorConcatenator::CreateExpression()
{
    auto* format = New<TNUXFormatString>();
    format->FShowCompileErrors = false;
    return format;
}

Variant TPYXStringOperatorConcatenator::GetDefaultResult() { return Bindings()->DataGetAsTextDef(u"Value1"); }

void TPYXStringOperatorConcatenator::RegisterFunctions(TNUXCustomExpression* AExpression,
                                                       std::vector<TObject*>& AFunctions)
{
    // Keeps the integer functions and adds the text ones: for the same pin, Value1 reads a number
    // and TextValue1 its text. Both kinds go into the same list and are freed together by
    // Recalculate.
    TPYXOperatorProviderCustomCommutator::RegisterFunctions(AExpression, AFunctions);
    for (const char16_t* pin : OperatorValuePins) {
        auto* function = New<TPYXStringOperatorConcatenatorEvalFunction>(this, pin);
        AFunctions.push_back(function);
        AExpression->RegisterFunction(u"Text" + UnicodeString(pin),
                                      TNUXExpressionEvalProc(function, &TPYXStringOperatorConcatenatorEvalFunction::EvaluateText),
                                      0, false);
    }
}

TPYXStringOperatorConcatenatorNotificator::TPYXStringOperatorConcatenatorNotificator(TComponent* AOwner)
    : TPYXStringOperatorConcatenator(AOwner)
{
}

void TPYXStringOperatorConcatenatorNotificator::AfterConstruction()
{
    TPYXStringOperatorConcatenator::AfterConstruction();
    // Registered after construction has finished, since Alert may arrive from then on and needs
    // the complete object.
    CoreInstance()->RegisterExtension(IPYXServiceNotificaion::IID, static_cast<IPYXServiceNotificaionClient*>(this));
}

void TPYXStringOperatorConcatenatorNotificator::BeforeDestruction()
{
    // Unregistered while the object is still whole; without a core instance there is nothing to
    // leave.
    if (TORVOCore* core = CoreInstance())
        core->UnregisterExtension(static_cast<IPYXServiceNotificaionClient*>(this));
    TPYXStringOperatorConcatenator::BeforeDestruction();
}

void TPYXStringOperatorConcatenatorNotificator::Alert(const UnicodeString& AText)
{
    if (AText == FNotificationText)
        return;
    // Must be stored before Recalculate, which decides by this text. An empty text ends the
    // notification and brings the operator's own text back.
    FNotificationText = AText;
    Recalculate();
}

void TPYXStringOperatorConcatenatorNotificator::Recalculate()
{
    // Input pins also lead here, so their changes do not replace a notification being shown. Once
    // it is gone, the expression is evaluated afresh with the inputs as they are then.
    if (FNotificationText.empty())
        TPYXStringOperatorConcatenator::Recalculate();
    else
        SetResult(FNotificationText);
}

// --- TPYXLogicalOperatorCounter -----------------------------------------------------------------

TPYXLogicalOperatorCounter::TPYXLogicalOperatorCounter(TComponent* AOwner) : TPYXCustomOperatorProvider(AOwner)
{
    Helper()->RegisterService(u"Position", this);
}

TPYXBindings* TPYXLogicalOperatorCounter::CreateBindings() { return New<TPYXLogicalOperatorCounterBindings>(this); }

void TPYXLogicalOperatorCounter::RegisterPins() { Bindings()->RegisterPin(u"Position", u"Position", PYXPinCurrentValue); }

Integer TPYXLogicalOperatorCounter::Normalize(Integer AValue) const
{
    // The remainder takes the sign of the dividend in C++, hence the added Module: with Module 3,
    // -1 gives -1, then 2, then 2. Int64 keeps the addition from overflowing for a large Module.
    // SetModule keeps Module at 2 or more, so there is no division by zero.
    return Integer(((Int64(AValue) % FModule) + FModule) % FModule);
}

void TPYXLogicalOperatorCounter::SetPosition(Integer AValue)
{
    // Values past either end wrap around, and the comparison uses the wrapped value: with Module 3
    // and Position 1, setting 4 changes nothing and notifies nobody.
    const Integer value = Normalize(AValue);
    if (value == FPosition)
        return;
    FPosition = value;
    Recalculate();
}

void TPYXLogicalOperatorCounter::Recalculate() { Helper()->NotifyPinChanged(u"Position"); }

void TPYXLogicalOperatorCounter::SetModule(Integer AValue)
{
    const Integer value = AValue < 3 ? 2 : AValue;
    if (value == FModule)
        return;
    FModule = value;
    // Both values are fitted to the new range, but differently: going from Module 10 to 4, a
    // Position of 6 wraps to 2 while a PositionDefault of 6 is clamped to 3. With Position fitted
    // first, it cannot equal a default that is still out of range, so the second call does not
    // move it.
    SetPosition(FPosition);
    SetPositionDefault(FPositionDefault);
}

void TPYXLogicalOperatorCounter::SetPositionDefault(Integer AValue)
{
    const Integer value = std::clamp(AValue, 0, FModule - 1);
    if (value == FPositionDefault)
        return;
    // A counter still standing at its old default follows the new one; another position is kept.
    // The test needs the old default, so the field is overwritten afterwards.
    if (FPositionDefault == FPosition)
        SetPosition(value);
    FPositionDefault = value;
}

void TPYXLogicalOperatorCounter::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine,
                                               Integer& APosition)
{
    // The maximum is inclusive: Module 5 scrolls from 0 to 4.
    AMax = FModule - 1;
    AMin = 0;
    APage = 1;
    ALine = 1;
    APosition = FPosition;
}

void TPYXLogicalOperatorCounter::ScrollInfoSet(Integer& APosition)
{
    SetPosition(APosition);
    // Hands the accepted position back to the caller: with Module 3, scrolling to 3 returns 0.
    APosition = FPosition;
}

void TPYXLogicalOperatorCounter::ConfigLoad(TNUXIniFile* AIni)
{
    // The section is the operator's name, so renaming it loses the saved position. Going through
    // SetPosition wraps a stored value that no longer fits the current Module.
    SetPosition(AIni->ReadInteger(Name(), u"Position", FPositionDefault));
}

void TPYXLogicalOperatorCounter::ConfigSave(TNUXIniFile* AIni)
{
    // Section, key and default must stay the same as in ConfigLoad.
    AIni->WriteInteger(Name(), u"Position", FPosition, FPositionDefault);
}

// --- Timers ---------------------------------------------------------------------------------------

TPYXLogicalOperatorCustomTimer::TPYXLogicalOperatorCustomTimer(TComponent* AOwner)
    : TPYXCustomOperatorProvider(AOwner), FTimer(New<TNUXTimer>(nullptr))
{
    // Stays off here; the periodic timer starts it in its own constructor, the delayer when its
    // input changes.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXLogicalOperatorCustomTimer::TimerTick));
}

// The timer was created without an owner, so it has to be freed here.
TPYXLogicalOperatorCustomTimer::~TPYXLogicalOperatorCustomTimer() { Free(FTimer); }

TPYXLogicalOperatorTimer::TPYXLogicalOperatorTimer(TComponent* AOwner) : TPYXLogicalOperatorCustomTimer(AOwner)
{
    // One output pin serves two uses: its boolean value tells whether the timer runs, and
    // executing it toggles the timer.
    Helper()->RegisterService(u"Accessibility", this);
    // Set on the timer directly, so no change is announced during construction.
    Timer()->SetEnabled(true);
}

void TPYXLogicalOperatorTimer::RegisterPins()
{
    // Both pins share the handler, so a change on either the linked action or the accessibility
    // link has the timer's state checked again.
    const TPYXBindings::TPinMethod handler(this, &TPYXLogicalOperatorTimer::AccessibilityChanged);
    Bindings()->RegisterPin(u"Action", PYXPinAction, handler);
    Bindings()->RegisterPin(u"Accessibility", 0, handler);
}

void TPYXLogicalOperatorTimer::Recalculate() { Bindings()->ActionExecute(u"Action"); }

void TPYXLogicalOperatorTimer::SetEnabled(bool AValue)
{
    if (AValue == Enabled())
        return;
    // Enabled reads the timer's own flag, so the timer is switched before listeners are told.
    Timer()->SetEnabled(AValue);
    Helper()->NotifyPinChanged(u"Accessibility");
}

void TPYXLogicalOperatorTimer::AccessibilityChanged()
{
    // Filled by GetAccessibility and used only if that succeeds; otherwise the timer keeps its
    // state.
    bool accessible;
    if (Bindings()->GetAccessibility(accessible))
        SetEnabled(accessible);
}

TPYXLogicalOperatorDelayer::TPYXLogicalOperatorDelayer(TComponent* AOwner) : TPYXLogicalOperatorCustomTimer(AOwner)
{
    Helper()->RegisterService(u"Result", this);
}

TPYXBindings* TPYXLogicalOperatorDelayer::CreateBindings() { return New<TPYXLogicalOperatorDelayerBindings>(this); }

void TPYXLogicalOperatorDelayer::RegisterPins()
{
    Bindings()->RegisterPin(u"Value1", 0, TPYXBindings::TPinMethod(this, &TPYXLogicalOperatorDelayer::Restart));
}

void TPYXLogicalOperatorDelayer::Restart()
{
    // Switching off and on starts the wait anew: with Interval 1000, changes at 0, 400 and 800
    // lead to one update at about 1800.
    Timer()->SetEnabled(false);
    Timer()->SetEnabled(true);
}

void TPYXLogicalOperatorDelayer::Recalculate()
{
    // Stopping first makes the tick a single one; the next change of Value1 starts the timer
    // again.
    Timer()->SetEnabled(false);
    Apply();
}

void TPYXLogicalOperatorDelayer::Apply()
{
    // Reads the input as it is now, not as it was when the wait began. A value that changed and
    // returned to the last result meanwhile causes no notification.
    const Integer value = Bindings()->DataGetAsIntegerDef(u"Value1", 0);
    if (value == FResultValue)
        return;
    FResultValue = value;
    Helper()->NotifyPinChanged(u"Result");
}
