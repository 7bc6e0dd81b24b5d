/*
 * Carries objects and exceptions between scripts and C++. A raise statement's object passes
 * through ScriptRaiseObject and travels as an EScriptRaised with just a class name and message.
 * ScriptExceptionMatches compares an exception with the class a handler names, and
 * TScriptExceptionScope turns it back into a script object in a frame slot. These objects are
 * adopted and freed through the run's engine.
 */
#include "platform/script/ScriptRuntime.h"

#include "platform/rtl/StringUtils.h"
#include "platform/rtl/VariantArithmetic.h"

IMPLEMENT_CLASS(TScriptExceptionObject)

Int64 ScriptOrdinal(const Variant& value)
{
    // A one-character string counts by its code, so '7' gives 55 and not 7; strings of other
    // lengths go on to AsInt64.
    switch (value.VarType()) {
    case varBoolean: return value.AsBoolean() ? 1 : 0;
    case varUString: {
        const UnicodeString s = value.AsString();
        if (s.size() == 1)
            return s[0];
        break;
    }
    default: break;
    }
    return value.AsInt64();
}

const TScriptClass* ScriptClassOf(const TScriptEngine& engine, TObject* object)
{
    if (auto* e = dynamic_cast<TScriptExceptionObject*>(object))
        if (const TScriptClass* cls = engine.FindClass(e->ExceptionClass))
            return cls;
    // Climbs from the object's own class, so the nearest registered ancestor wins. The object must
    // not be null.
    for (TClass c = object->ClassType(); c; c = c->Parent)
        if (const TScriptClass* cls = engine.FindClassForHost(c->Name))
            return cls;
    return nullptr;
}

bool ScriptObjectIsA(TObject* object, const TScriptClass& cls)
{
    if (auto* e = dynamic_cast<TScriptExceptionObject*>(object)) {
        // Its class is a registered exception class or one the run-time raised.
        for (const TScriptClass* c = &cls; c; c = c->Parent())
            if (SameText(c->Name(), e->ExceptionClass))
                return true;
        return SameText(cls.Name(), u"Exception") || SameText(cls.Name(), u"TObject");
    }
    for (TClass c = object->ClassType(); c; c = c->Parent)
        if (SameText(c->Name, cls.Name()) || cls.StandsFor(c->Name))
            return true;
    return false;
}

TObject* ScriptCheckedObject(TScriptRun& run, const Variant& value)
{
    TObject* object = value.VarType() == varObject ? value.AsObject() : nullptr;
    if (!object) {
        if (value.IsEmpty() || value.IsNull() || value.VarType() == varObject)
            throw EInvalidPointer(u"Access to a nil object");
        throw EInvalidCast(u"Object expected");
    }
    // Asked before the pointer is handed out, since a caller such as ScriptRaiseObject goes on to
    // read the object.
    if (run.Engine.IsFreedObject(object))
        throw EInvalidPointer(u"Access to a freed object");
    return object;
}

namespace {
// The run-time's own exception classes that scripts can name in handlers.
struct TNativeException {
    const char16_t* Name;
    bool (*Is)(const Exception& e);
};
template <class E>
bool IsNative(const Exception& e)
{
    return dynamic_cast<const E*>(&e) != nullptr;
}
const TNativeException NativeExceptions[] = {
    {u"EConvertError", IsNative<EConvertError>},   {u"EVariantError", IsNative<EVariantError>},
    {u"EMathError", IsNative<EMathError>},         {u"EZeroDivide", IsNative<EZeroDivide>},
    {u"EOverflow", IsNative<EOverflow>},           {u"EIntError", IsNative<EIntError>},
    {u"EDivByZero", IsNative<EDivByZero>},         {u"ERangeError", IsNative<ERangeError>},
    {u"EIntOverflow", IsNative<EIntOverflow>},     {u"EInvalidCast", IsNative<EInvalidCast>},
    {u"EInvalidOperation", IsNative<EInvalidOperation>}, {u"EInvalidPointer", IsNative<EInvalidPointer>},
    {u"EPropertyError", IsNative<EPropertyError>},
};
} // namespace

bool ScriptExceptionMatches(const TScriptEngine& engine, const Exception& e, const TScriptClass& cls)
{
    if (SameText(cls.Name(), u"Exception") || SameText(cls.Name(), u"TObject"))
        return true;
    // Script exceptions share one C++ class, so the registered class tree decides; an unregistered
    // class name reaches just Exception and TObject handlers.
    if (dynamic_cast<const EScriptRaised*>(&e)) {
        const TScriptClass* raised = engine.FindClass(e.ClassName());
        return raised && raised->InheritsFrom(&cls);
    }
    // The cast lets C++ subclasses of a listed class match too; other names need an equal class
    // name.
    for (const auto& native : NativeExceptions)
        if (SameText(native.Name, cls.Name()))
            return native.Is(e);
    return SameText(e.ClassName(), cls.Name());
}

void ScriptRaiseObject(TScriptRun& run, const Variant& value)
{
    TObject* object = ScriptCheckedObject(run, value);
    auto* e = dynamic_cast<TScriptExceptionObject*>(object);
    if (!e)
        throw EInvalidCast(u"Exception object expected after 'raise'");
    // Class name and message are copied out first, because freeing the object takes them away.
    EScriptRaised raised(e->ExceptionClass, e->Message);
    run.Engine.FreeObject(object);
    throw raised;
}

TScriptExceptionScope::TScriptExceptionScope(TScriptRun& run, Integer slot, const Exception& e)
    : FRun(run), FFrame(run.Frame), FSlot(slot)
{
    FObject = New<TScriptExceptionObject>(UnicodeString(e.ClassName()), e.Message());
    run.Engine.AdoptObject(FObject);
    FFrame->Slots[FSlot] = Variant(FObject);
}

TScriptExceptionScope::~TScriptExceptionScope()
{
    // The slot becomes nil before the object goes, so it is not left pointing at freed memory.
    FFrame->Slots[FSlot] = Variant(static_cast<TObject*>(nullptr));
    FRun.Engine.FreeObject(FObject);
}
