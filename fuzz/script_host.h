/*
 * Gives a script engine bounded resources and a few host callbacks, then runs whatever program a
 * target has put into it. The callbacks are registered in the constructor, so they are in place
 * before the target calls Compile or LoadProgram on Engine; Run comes last, and only if that call
 * did not throw. Each target builds a new host per input, so no script state passes from one input
 * to the next.
 */
#pragma once
// The engine the script fuzz targets run on: small limits, a Print that
// keeps nothing, and a class with a constructor, a method and plain and
// indexed properties.
#include "platform/classes/Object.h"
#include "platform/script/ScriptEngine.h"

class TScriptFuzzBox : public TObject {
    DECLARE_CLASS(TScriptFuzzBox, TObject)
public:
    Integer Value = 0;
    Double Items[4] = {};
};
IMPLEMENT_CLASS(TScriptFuzzBox)

struct TScriptFuzzHost {
    TScriptEngine Engine;

    TScriptFuzzHost()
    {
        Engine.MaxSteps = 20000;
        Engine.MaxLength = 4096;
        Engine.AddFunction(u"procedure Print(const V: Variant);", [](TScriptCall& call) {
            // The text is thrown away; the call is made for the conversion itself, which any value
            // a script passes must survive.
            VarToStr(call[0]);
            return Variant();
        });
        // Twice widens to Int64 before it multiplies, so 2147483647 gives 4294967294 without
        // signed overflow.
        Engine.AddClass(u"TScriptFuzzBox", u"TObject")
            .AddConstructor(u"constructor Create;", [](TScriptCall&) { return Variant(New<TScriptFuzzBox>()); })
            .AddMethod(u"function Twice(V: Integer): Integer;",
                       [](TScriptCall& call) { return Variant(Int64(call[0].AsInteger()) * 2); })
            .AddProperty(
                u"Value", u"Integer",
                [](TObject* self, std::span<const Variant>) { return Variant(Box(self).Value); },
                [](TObject* self, std::span<const Variant>, const Variant& v) { Box(self).Value = v.AsInteger(); })
            .AddIndexedProperty(u"Item", u"Double", u"Integer", [](TObject* self, std::span<const Variant> i) {
                const Integer index = i[0].AsInteger();
                // The script chooses the index, so it is checked here: 0 to 3 read Items, while -1
                // or 4 gives 0.0.
                return Variant(index >= 0 && index < 4 ? Box(self).Items[index] : 0.0);
            });
    }

    // The cast is unchecked: self must be a non-null TScriptFuzzBox.
    static TScriptFuzzBox& Box(TObject* self) { return *static_cast<TScriptFuzzBox*>(self); }

    // Runs the main block and "Execute"; the script's own errors are expected.
    void Run()
    {
        try {
            Engine.Execute();
        } catch (const Exception&) {
        }
        // A second try block, so that an error in the main block does not keep "Execute" from
        // being called.
        try {
            std::vector<Variant> args{Variant(1), Variant(u"a")};
            if (const TScriptProcedureInfo* info = Engine.FindProcedure(u"Execute")) {
                // Cuts the arguments to what "Execute" declares: one parameter gets just the 1,
                // none gets nothing. The list never grows, so three parameters still get two
                // arguments.
                args.resize(std::min(args.size(), info->Params.size()));
                Engine.CallProcedure(u"Execute", args);
            }
        } catch (const Exception&) {
        }
    }
};
