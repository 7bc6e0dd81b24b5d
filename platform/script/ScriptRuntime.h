#pragma once
// What the interpreter needs beyond its nodes: ordinals of values, the
// registered class of an object, and exceptions as script objects.
#include "platform/classes/Object.h"
#include "platform/script/ScriptNodes.h"

// The ordinal of an integer, Boolean or one-character string.
Int64 ScriptOrdinal(const Variant& value);

// The registered class of the object's nearest class that has one.
const TScriptClass* ScriptClassOf(const TScriptEngine& engine, TObject* object);

// An exception as a script sees it: "on E: Exception do" gets one, and
// "raise Exception.Create(...)" makes one.
class TScriptExceptionObject : public TObject {
    DECLARE_CLASS(TScriptExceptionObject, TObject)
public:
    TScriptExceptionObject(UnicodeString className, UnicodeString message)
        : ExceptionClass(std::move(className)), Message(std::move(message))
    {
    }
    UnicodeString ExceptionClass;
    UnicodeString Message;
};

// What raise throws for a script's exception object: the object's class
// name and message.
class EScriptRaised : public Exception {
public:
    EScriptRaised(UnicodeString className, UnicodeString message)
        : Exception(std::move(message)), FClassName(std::move(className))
    {
    }
    const char16_t* ClassName() const noexcept override { return FClassName.c_str(); }

private:
    UnicodeString FClassName;
};

bool ScriptExceptionMatches(const TScriptEngine& engine, const Exception& e, const TScriptClass& cls);
[[noreturn]] void ScriptRaiseObject(TScriptRun& run, const Variant& object);

// The exception variable of a handler: an object that lives while the
// handler runs.
class TScriptExceptionScope {
public:
    TScriptExceptionScope(TScriptRun& run, Integer slot, const Exception& e);
    ~TScriptExceptionScope();

private:
    TScriptRun& FRun;
    TScriptFrame* FFrame;
    Integer FSlot;
    TObject* FObject;
};
