// The engine as hosts use it: compile errors, classes with indexed
// properties, parent engines, calls with var parameters, the sandbox's
// limits, the enumeration for completion and the program tree.
#include <gtest/gtest.h>

#include "platform/classes/Object.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptParser.h"
#include "platform/script/ScriptXml.h"
#include "tests/support/TestErrors.h"

namespace {
// A frame of visual data as a host hands it to a script: spectra of 256
// values for three channels and waveforms of 512 for two.
class TVisualizationData : public TObject {
    DECLARE_CLASS(TVisualizationData, TObject)
public:
    float Spectrum[3][256] = {};
    float Waveform[2][512] = {};
};

class TScriptTestGadget : public TObject {
    DECLARE_CLASS(TScriptTestGadget, TObject)
public:
    // Constructor runs minus destructor runs. It is shared by all tests in this program, so the
    // test that reads it sets it to 0 first.
    static inline int Alive = 0;
    TScriptTestGadget() { ++Alive; }
    ~TScriptTestGadget() override { --Alive; }
    Integer Value = 0;
};
} // namespace

IMPLEMENT_CLASS(TVisualizationData)
IMPLEMENT_CLASS(TScriptTestGadget)

namespace {
// Answers 0 outside the frame rather than reading past it.
Variant VisualValue(TObject* self, std::span<const Variant> indexes, bool spectrum)
{
    // The cast is unchecked: the function relies on being registered only for the class whose
    // instances are such frames.
    auto& data = *static_cast<TVisualizationData*>(self);
    // AsInteger converts the indexes, so a script may also pass a Variant holding 2.0 and reach
    // channel 2.
    const Integer channel = indexes[0].AsInteger(), index = indexes[1].AsInteger();
    // Both indexes are checked before the array is touched, each against its own dimension. The &&
    // order matters, since the element expression is evaluated only when all four conditions hold;
    // channel 3 or index -1 answers 0.0.
    if (spectrum)
        return channel >= 0 && channel < 3 && index >= 0 && index < 256 ? Double(data.Spectrum[channel][index]) : 0.0;
    return channel >= 0 && channel < 2 && index >= 0 && index < 512 ? Double(data.Waveform[channel][index]) : 0.0;
}

void RegisterScriptTestClasses(TScriptEngine& engine)
{
    // Describes both classes to an engine under the names scripts use. It has to run before a
    // script that mentions them is compiled, because the compiler resolves class names, members
    // and index counts against these registrations. The properties of the first class get no
    // setter, which is why assigning to an element of Spectrum is a compile error.
    engine.AddClass(u"TVisualizationData", u"TObject")
        .AddIndexedProperty(u"Spectrum", u"Single", u"Integer, Integer",
                            [](TObject* self, std::span<const Variant> i) { return VisualValue(self, i, true); })
        .AddIndexedProperty(u"Waveform", u"Single", u"Integer, Integer",
                            [](TObject* self, std::span<const Variant> i) { return VisualValue(self, i, false); });
    engine.AddClass(u"TScriptTestGadget", u"TObject")
        .AddConstructor(u"constructor Create(V: Integer);",
                        [](TScriptCall& call) {
                            // The handler only creates the object and returns it. Releasing it is
                            // left to the script's Free or, failing that, to the engine's
                            // destruction.
                            auto* gadget = New<TScriptTestGadget>();
                            gadget->Value = call[0].AsInteger();
                            return Variant(gadget);
                        })
        .AddMethod(u"function Twice(const Extra: Integer): Integer;",
                   [](TScriptCall& call) {
                       return Variant(static_cast<TScriptTestGadget*>(call.Self)->Value * 2 + call[0].AsInteger());
                   })
        .AddMethod(u"procedure Split(var A, B: Integer);",
                   [](TScriptCall& call) {
                       // Arguments of var parameters are written through call[], and the engine
                       // carries them back into the script's variables. A Value of 43 gives 4 and
                       // 3.
                       call[0] = static_cast<TScriptTestGadget*>(call.Self)->Value / 10;
                       call[1] = static_cast<TScriptTestGadget*>(call.Self)->Value % 10;
                       return Variant();
                   })
        .AddProperty(
            u"Value", u"Integer",
            [](TObject* self, std::span<const Variant>) { return Variant(static_cast<TScriptTestGadget*>(self)->Value); },
            [](TObject* self, std::span<const Variant>, const Variant& v) {
                static_cast<TScriptTestGadget*>(self)->Value = v.AsInteger();
            });
}

// An engine with a Print procedure and the test classes, plus the text the script printed. The
// Print handler captures this, so a host must stay where it was built: a copy would still write
// into the first one's Output.
struct TScriptHost {
    TScriptEngine Engine;
    UnicodeString Output;
    TScriptHost()
    {
        Engine.AddFunction(u"procedure Print(const V: Variant);", [this](TScriptCall& call) {
            // The separator goes in front of each value but the first, so three prints of 4, 3 and
            // 43 read "4 3 43".
            Output += (Output.empty() ? u"" : u" ") + VarToStr(call[0]);
            return Variant();
        });
        RegisterScriptTestClasses(Engine);
    }
    // Compiles, runs the main block and returns what was printed. Output is not cleared first, so
    // a second Run on the same host returns the text of both.
    UnicodeString Run(const UnicodeString& source)
    {
        Engine.Compile(source);
        Engine.Execute();
        return Output;
    }
};

// A script and the complete error text expected for it. A null Message marks a script that
// compiles and fails only when it runs.
struct TCompileErrorCase {
    const char16_t* Source;
    const char16_t* Message;
};

TEST(ScriptEngineTest, CompileErrorsNameLineAndColumn)
{
    // The opening parentheses start at column 13, behind "begin Print(", so an error at column 59
    // is raised at the 47th of the 200. The parser must give up there and not recurse through them
    // all.
    const UnicodeString deep = u"begin Print(" + UnicodeString(200, u'(') + u"1" + UnicodeString(200, u')') + u"); end.";
    const TCompileErrorCase cases[] = {
        {u"begin\n  x := 1;\nend.", u"[Error] 2:3: Undeclared identifier: 'x'"},
        {u"begin if 1 then Print(1); end.", u"[Error] 1:10: Type of expression must be BOOLEAN"},
        {u"var i: Integer;\nbegin i := 'a'; end.", u"[Error] 2:12: Incompatible types: 'Integer' and 'Char'"},
        {u"begin break; end.", u"[Error] 1:7: BREAK or CONTINUE outside of loop"},
        {u"begin raise; end.", u"[Error] 1:7: Re-raising an exception is only allowed in exception handlers"},
        {u"begin Print('abc); end.", u"[Error] 1:13: Unterminated string"},
        {u"begin { open", u"[Error] 1:7: Unterminated comment"},
        {u"var a: Integer; a: string; begin end.", u"[Error] 1:17: Identifier redeclared: 'a'"},
        {u"procedure P(var A: Integer); begin end; begin P(1); end.", u"[Error] 1:49: Left side cannot be assigned to"},
        {u"function F: Integer; forward; begin end.", u"[Error] 1:1: Unsatisfied forward or external declaration: 'F'"},
        {u"begin Print(1) end", u"[Error] 1:19: '.' expected"},
        {u"var begin: Integer;", u"[Error] 1:5: Identifier expected"},
        {u"begin Print(1, 2); end.", u"[Error] 1:7: Too many actual parameters"},
        {u"var d: TVisualizationData; begin d.Spectrum[0, 0] := 1; end.",
         u"[Error] 1:34: Left side cannot be assigned to"},
        {u"var d: TVisualizationData; begin Print(d.Spectrum[0]); end.",
         u"[Error] 1:40: Wrong number of indexes for 'Spectrum'"},
        {u"var a: array[1..100] of array[1..1000] of Integer; begin end.",
         u"[Error] 1:8: Invalid array bounds"},
        {u"begin Print(1 div 0); end.", u"[Error] 1:15: Division by zero"},
        {u"procedure P(A: Integer); forward; procedure Q; var x: Integer; begin P(x); end;\n"
         u"procedure P(var A: Integer); begin A := 1; end; begin end.",
         u"[Error] 2:1: Declaration of 'P' differs from previous declaration"},
        {u"type TR = record X: Integer; end; var v: Variant; d: array of Integer;\n"
         u"procedure P(var R: TR); begin R.X := 1; end;\nbegin v := d; P(v); end.", nullptr},
        {deep.c_str(), u"[Error] 1:59: Nesting too deep"},
    };
    for (const auto& c : cases) {
        // A fresh host for each case keeps a program or output of one case from reaching the next.
        TScriptHost host;
        if (!c.Message) {
            // Compiles; what the Variant holds is checked when it runs.
            EXPECT_EQ(ErrorOf<EInvalidCast>([&] { host.Run(c.Source); }), u"Record expected");
            continue;
        }
        EXPECT_EQ(ErrorOf<EFastScriptCompileError>([&] { host.Engine.Compile(c.Source); }), c.Message) << StringToUtf8(c.Source);
        // A failed compile must leave the engine without a program, not with a half-built one that
        // could still be executed.
        EXPECT_TRUE(host.Engine.IsEmpty());
    }
}

TEST(ScriptEngineTest, CompileErrorKeepsItsParts)
{
    TScriptEngine engine;
    try {
        engine.Compile(u"begin\n\n   Foo;\nend.");
        FAIL() << "compiled";
    } catch (const EFastScriptCompileError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Column(), 4);
        EXPECT_EQ(e.ErrorMessage(), u"Undeclared identifier: 'Foo'");
    }
}

TEST(ScriptEngineTest, IndexedPropertiesReadTheFrameAndAnswerZeroOutsideIt)
{
    TScriptHost host;
    TVisualizationData* data = New<TVisualizationData>();
    data->Spectrum[2][0] = 0.5f;
    data->Waveform[1][511] = -1;
    // Only one element of channel 2 is set, so the sum is 0.5. The read at [1, 511] gives -1, the
    // reads at channel 3 and index -1 fall outside and give 0, and the index 2.0 held in a Variant
    // reaches channel 2 again. The main block is empty because the host calls the routine by name.
    host.Engine.Compile(u"procedure Execute(Data: TVisualizationData);\n"
                        u"var i: Integer; s: Single; v: Variant;\n"
                        u"begin s := 0; for i := 0 to 255 do s := s + Data.Spectrum[2, i];\n"
                        u"Print(s); Print(Data.Waveform[1, 511]); Print(Data.Spectrum[3, 0]); Print(Data.Waveform[0, -1]);\n"
                        u"v := 2.0; Print(Data.Spectrum[v, 0]); end;\nbegin end.");
    std::vector<Variant> args{Variant(data)};
    host.Engine.CallProcedure(u"Execute", args);
    EXPECT_EQ(host.Output, u"0.5 -1 0 0 0.5");
    // The Variant in args and the engine only refer to the frame, so the test that created it has
    // to free it.
    Free(data);
}

TEST(ScriptEngineTest, ClassesHaveConstructorsMethodsPropertiesAndFree)
{
    TScriptTestGadget::Alive = 0;
    {
        // The inner scope destroys the host, and with it the engine, before the last check of the
        // count.
        TScriptHost host;
        // Create(42) makes Twice(1) 42 * 2 + 1 = 85. Value then rises to 43, the with statement
        // leaves it there, and Split gives 4 and 3. Through the Variant the same object answers 43
        // and 43 * 2 = 86. The write of 7 through v is read back through the cast, which shows
        // that both name one object and not a copy.
        EXPECT_EQ(host.Run(u"var g: TScriptTestGadget; v: Variant; a, b: Integer;\n"
                           u"begin g := TScriptTestGadget.Create(42); Print(g.Twice(1)); g.Value := g.Value + 1;\n"
                           u"with g do Value := Value * 1; g.Split(a, b); Print(a); Print(b); v := g; Print(v.Value); Print(v.Twice(0));\n"
                           u"Print(g is TScriptTestGadget); Print(g.ClassName); v.Value := 7; Print((v as TScriptTestGadget).Value);\n"
                           u"g.Free;\n"
                           u"g := TScriptTestGadget.Create(1); end."),
                  u"85 4 3 43 86 True TScriptTestGadget 7");
        // The second gadget was never freed: the engine owns it.
        EXPECT_EQ(TScriptTestGadget::Alive, 1);
    }
    EXPECT_EQ(TScriptTestGadget::Alive, 0);
}

TEST(ScriptEngineTest, AClassStandsForTheHostClassesItNames)
{
    // "TThing" stands for every gadget, whose own class name it is not.
    TScriptHost host;
    // AddHostClass ties the script name to a host class with another name. Without it the check of
    // a Variant's object against TThing would have only the object's own class name to go by.
    host.Engine.AddClass(u"TThing", u"TObject")
        .AddHostClass(u"TScriptTestGadget")
        .AddMethod(u"function Tag: Integer;",
                   [](TScriptCall& call) {
                       return Variant(static_cast<TScriptTestGadget*>(call.Self)->Value + 1000);
                   })
        // A reserved word names a member of a host's class.
        .AddMethod(u"procedure Set(const V: Integer);", [](TScriptCall& call) {
            static_cast<TScriptTestGadget*>(call.Self)->Value = call[0].AsInteger();
            return Variant();
        });
    host.Engine.AddFunction(u"function MakeThing: TThing;", [](TScriptCall& call) {
        auto* gadget = New<TScriptTestGadget>();
        gadget->Value = 5;
        // The handler hands its new object to the engine explicitly. The constructor handler
        // registered for the gadget makes no such call, yet its objects are released with the
        // engine too.
        call.Engine.AdoptObject(gadget);
        return Variant(gadget);
    });
    // Set(6) makes Tag 6 + 1000 = 1006. Read through the Variant, the object goes by its own class
    // name, so Value is found although TThing has no such property. The assignment back to t is
    // then accepted because the gadget is one of TThing's host classes.
    EXPECT_EQ(host.Run(u"var t: TThing; v: Variant;\n"
                       u"begin t := MakeThing; t.Set(6); Print(t.Tag); v := t; Print(v.Value); t := v;\n"
                       u"Print(t is TThing); end."),
              u"1006 6 True")
        << "its own registration wins for members reached through a Variant";
    // The compiler cannot know what the Variant holds, so the exception object is refused only
    // when the assignment runs.
    EXPECT_EQ(ErrorOf<EInvalidCast>([&] { host.Run(u"var t: TThing; v: Variant; begin v := Exception.Create('x'); t := v; end."); }),
              u"Invalid class typecast");
}

TEST(ScriptEngineTest, FreedAndNilObjectsFailInsteadOfCrashing)
{
    TScriptHost host;
    EXPECT_EQ(ErrorOf<EInvalidPointer>([&] {
                  host.Run(u"var g: TScriptTestGadget; begin g := TScriptTestGadget.Create(1); g.Free; g.Value := 2; end.");
              }),
              u"Access to a freed object");
    // Merely copying the reference is refused after Free; the script need not use a member to be
    // stopped.
    EXPECT_EQ(ErrorOf<EInvalidPointer>([&] {
                  host.Run(u"var g, h: TScriptTestGadget; begin g := TScriptTestGadget.Create(1); g.Free; h := g; end.");
              }),
              u"Access to a freed object");
    EXPECT_EQ(ErrorOf<EInvalidPointer>([&] { host.Run(u"var g: TScriptTestGadget; begin Print(g.Value); end."); }),
              u"Access to a nil object");
    // Members of a Variant are looked up at run time, so this compiles and fails with a run-time
    // class of exception, not a compile error.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { host.Run(u"var v: Variant; begin v := TScriptTestGadget.Create(1); v.Nothing; end."); }),
              u"Unknown member Nothing of class TScriptTestGadget");
}

TEST(ScriptEngineTest, ParentEnginesLendRegistrationsAndTheirOwner)
{
    // The owner belongs to the test. The engines only keep the pointer, and Free at the end
    // releases it.
    TObject* owner = New<TScriptTestGadget>();
    TScriptEngine parent(owner);
    parent.AddFunction(u"function Self: TObject;", [](TScriptCall& call) { return Variant(call.Engine.FindOwner()); });
    parent.AddFunction(u"function Answer: Integer;", [](TScriptCall&) { return Variant(1); });
    // The child gets no owner of its own, so FindOwner has to go on to the parent for an answer.
    TScriptEngine child(nullptr, &parent);
    child.AddFunction(u"function Answer: Integer;", [](TScriptCall&) { return Variant(2); });
    child.AddFunction(u"procedure Keep(const V: Variant);", [&](TScriptCall& call) {
        EXPECT_EQ(call[0].AsObject(), owner);
        return Variant();
    });
    // Self comes from the parent, while Answer is registered in both and must be the child's 2. If
    // the parent's 1 won, the script would raise and the test would fail.
    child.Compile(u"begin Keep(Self); if Answer <> 2 then raise Exception.Create('parent won'); end.");
    child.Execute();
    EXPECT_EQ(child.FindOwner(), owner);
    TScriptEngine grandchild(owner, &child);
    // The pointers are compared, not just the names: the grandchild must find the child's own
    // entry, ahead of the parent's function of the same name and regardless of letter case.
    EXPECT_EQ(grandchild.FindFunction(u"answer"), child.FindFunction(u"Answer"));
    Free(owner);
}

TEST(ScriptEngineTest, CallsAProcedureAndCopiesVarParametersBack)
{
    TScriptEngine engine;
    // The global Calls lives on between calls of the routine, so the text gains "1" and then "2".
    // State goes from 1 to 3 to 5. Step is set to 0 inside the routine, and if that were copied
    // back, the second call would add nothing and State would end at 3.
    engine.Compile(u"var Calls: Integer;\n"
                   u"procedure Execute(var State: Integer; Step: Integer; var Text: string);\n"
                   u"begin Calls := Calls + 1; State := State + Step; Step := 0; Text := Text + IntToStr(Calls); end;\n"
                   u"function Sum(A, B: Double): Double; begin Result := A + B; end;\nbegin end.");
    std::vector<Variant> args{Variant(1), Variant(2), Variant(u"x")};
    engine.CallProcedure(u"Execute", args);
    // The same args are passed again, now holding the results of the first call, and the
    // lower-case name must find the same routine.
    engine.CallProcedure(u"execute", args);
    EXPECT_EQ(args[0].AsInteger(), 5);
    EXPECT_EQ(args[1].AsInteger(), 2); // a value parameter stays the caller's
    EXPECT_EQ(args[2].AsString(), u"x12");
    // The text "1.5" is converted to the declared Double, so A + B adds the numbers to 3.5.
    std::vector<Variant> sum{Variant(u"1.5"), Variant(2)};
    EXPECT_EQ(engine.CallProcedure(u"Sum", sum).AsDouble(), 3.5);

    const TScriptProcedureInfo* info = engine.FindProcedure(u"Execute");
    // Both asserts stop the test before a null pointer or a missing parameter is read below.
    ASSERT_TRUE(info);
    ASSERT_EQ(info->Params.size(), 3u);
    EXPECT_EQ(info->Params[0].Mode, TScriptParamMode::Var);
    EXPECT_EQ(info->Params[1].TypeName, u"Integer");
    EXPECT_FALSE(engine.FindProcedure(u"Missing"));
    std::vector<Variant> none;
    EXPECT_EQ(ErrorOf<EFastScriptRunTimeError>([&] { engine.CallProcedure(u"Missing", none); }),
              u"Routine not found: Missing");
    // Four arguments against three parameters must be refused by name, not silently cut down.
    std::vector<Variant> tooMany(4);
    EXPECT_EQ(ErrorOf<EFastScriptRunTimeError>([&] { engine.CallProcedure(u"Execute", tooMany); }),
              u"Too many arguments for Execute");
}

TEST(ScriptEngineTest, HandlerExceptionsReachTryExceptAndOtherwiseLeaveTheRun)
{
    TScriptHost host;
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void, which does not fit a handler that must return a Variant.
    host.Engine.AddFunction(u"procedure Fail;", [](TScriptCall&) -> Variant { throw EPropertyError(u"Property X does not exist"); });
    // The host's exception type is matched by the script's on clause by name. In the next run
    // nothing catches it, and the caller receives the same type, not one wrapped by the engine.
    EXPECT_EQ(host.Run(u"begin try Fail; except on E: EPropertyError do Print(E.Message); end; end."),
              u"Property X does not exist");
    EXPECT_EQ(ErrorOf<EPropertyError>([&] { host.Run(u"begin Fail; end."); }), u"Property X does not exist");
    EXPECT_EQ(ErrorOf<Exception>([&] { host.Run(u"begin raise Exception.Create('mine'); end."); }), u"mine");
}

TEST(ScriptEngineTest, StepBudgetAndDepthCapEndRunawayScripts)
{
    // Loops without a body still have to use up steps. The third script shows that an except
    // clause cannot swallow the limit and carry on, and the last that a finally clause does not
    // hide it. The for loop up to the Int64 maximum has an end, but not one it could reach within
    // the budget.
    const struct {
        const char16_t* Source;
        const char16_t* Message;
    } cases[] = {
        {u"begin while True do ; end.", u"The script ran out of steps (endless loop?)"},
        {u"begin repeat until False; end.", u"The script ran out of steps (endless loop?)"},
        {u"begin while True do try while True do ; except end; end.", u"The script ran out of steps (endless loop?)"},
        {u"var i: Int64; begin for i := 0 to 9223372036854775807 do ; end.", u"The script ran out of steps (endless loop?)"},
        {u"procedure R; begin R; end; begin R; end.", u"The script's calls nest too deep (endless recursion?)"},
        {u"procedure R; begin try R; finally end; end; begin R; end.",
         u"The script's calls nest too deep (endless recursion?)"},
    };
    for (const auto& c : cases) {
        TScriptEngine engine;
        // Set low so that each endless loop ends quickly.
        engine.MaxSteps = 100000;
        engine.Compile(c.Source);
        EXPECT_EQ(ErrorOf<EFastScriptLimitError>([&] { engine.Execute(); }), c.Message) << StringToUtf8(c.Source);
        // A new run has a new budget.
        EXPECT_EQ(ErrorOf<EFastScriptLimitError>([&] { engine.Execute(); }), c.Message) << StringToUtf8(c.Source);
    }
    TScriptEngine engine;
    engine.MaxCallDepth = 10;
    // Depth(9) nests the calls for 9 down to 0, ten in all, and just fits a cap of 10. Depth(10)
    // needs an eleventh and is stopped. The result counts the recursive steps, hence 9.
    engine.Compile(u"function Depth(N: Integer): Integer; begin if N = 0 then Result := 0 else Result := Depth(N - 1) + 1; end;"
                   u"begin end.");
    std::vector<Variant> nine{Variant(9)}, ten{Variant(10)};
    EXPECT_EQ(engine.CallProcedure(u"Depth", nine).AsInteger(), 9);
    EXPECT_THROW(engine.CallProcedure(u"Depth", ten), EFastScriptLimitError);
}

TEST(ScriptEngineTest, EnumeratesFunctionsClassesAndTypes)
{
    TScriptEngine engine;
    engine.AddFunction(u"  function BindingsGetDataAsText2(Source, Pin, Expression: string): Variant;  ",
                       [](TScriptCall&) { return Variant(); });
    RegisterScriptTestClasses(engine);
    // Only the function registered above is listed. The built-in ones, such as IntToStr, belong to
    // the separate library engine checked below.
    ASSERT_EQ(engine.Functions().size(), 1u);
    const TScriptFunction& f = *engine.Functions()[0];
    EXPECT_EQ(f.Name, u"BindingsGetDataAsText2");
    // The stored declaration has lost the blanks around it.
    EXPECT_EQ(f.Declaration, u"function BindingsGetDataAsText2(Source, Pin, Expression: string): Variant;");
    ASSERT_EQ(f.Params.size(), 3u);
    EXPECT_EQ(f.Params[2].Name, u"Expression");
    // One type written for three names is given to each parameter.
    EXPECT_EQ(f.Params[2].TypeName, u"string");
    EXPECT_EQ(f.ResultType, u"Variant");
    ASSERT_EQ(engine.Classes().size(), 2u);
    EXPECT_EQ(engine.Classes()[0]->Name(), u"TVisualizationData");
    // The parent is reachable from the class although it is not one of the two listed.
    EXPECT_EQ(engine.Classes()[0]->Parent()->Name(), u"TObject");
    EXPECT_EQ(engine.Classes()[0]->Properties()[0]->IndexTypes, (std::vector<UnicodeString>{u"Integer", u"Integer"}));
    const auto types = TScriptEngine::TypeNames();
    EXPECT_NE(std::find(types.begin(), types.end(), u"Single"), types.end());
    EXPECT_TRUE(TScriptEngine::Library().FindFunction(u"IntToStr"));
    // "function " takes nine characters, so the missing name is reported at column 10. A bad
    // declaration fails at registration with the same error a script would give.
    EXPECT_EQ(ErrorOf<EFastScriptCompileError>([&] { engine.AddFunction(u"function (X): Integer;", {}); }),
              u"[Error] 1:10: Identifier expected");
    EXPECT_EQ(ErrorOf<EFastScriptRunTimeError>([&] { engine.AddClass(u"TChild", u"TNoSuchParent"); }),
              u"Unknown parent class TNoSuchParent of TChild");
}

// Fills an engine with one function. It is passed by address, so the global engine can run it
// whenever it is built anew.
void RegisterScriptTestModule(TScriptEngine& engine)
{
    engine.AddFunction(u"function FromModule: Integer;", [](TScriptCall&) { return Variant(7); });
}

TEST(ScriptEngineTest, GlobalEngineIsFilledByItsModules)
{
    // The module has to be added before Global is used below, so that the engine the child gets as
    // its parent already knows FromModule.
    TScriptEngine::AddRttiModule(RegisterScriptTestModule);
    TScriptEngine child(nullptr, &TScriptEngine::Global());
    child.Compile(u"function Get: Integer; begin Result := FromModule; end; begin end.");
    std::vector<Variant> none;
    EXPECT_EQ(child.CallProcedure(u"Get", none).AsInteger(), 7);
    // The child's program calls a function that lives in the global engine, so it is dropped
    // before that engine is freed.
    child.Clear();
    TScriptEngine::FreeGlobal();
    // Global builds a new engine after the old one was freed, and the registered module must fill
    // it again.
    EXPECT_TRUE(TScriptEngine::Global().FindFunction(u"FromModule"));
    // Leaves no global engine behind for whatever runs next.
    TScriptEngine::FreeGlobal();
}

// --- The program tree ----------------------------------------------------------

const char16_t* const TreeScript = u"var Total: Integer;\n"
                                   u"procedure Add(var T: Integer; V: Integer); begin T := T + V; end;\n"
                                   u"begin Add(Total, 2); Add(Total, 3); Print(Total); end.";

TEST(ScriptEngineTest, ALoadedTreeRunsAsTheSource)
{
    TScriptHost compiled;
    EXPECT_EQ(compiled.Run(TreeScript), u"5");
    // A copy, so wiping the positions below does not change the program held by the first engine.
    TScriptItem tree = *compiled.Engine.Program();
    // Stored trees carry no positions.
    std::vector<TScriptItem*> pending{&tree};
    // Visits the items with an explicit stack instead of recursion. The stored pointers stay valid
    // because the walk changes only numbers and never adds to or removes from a Children list.
    while (!pending.empty()) {
        TScriptItem* item = pending.back();
        pending.pop_back();
        item->Line = item->Column = 0;
        for (auto& child : item->Children)
            pending.push_back(&child);
    }
    TScriptHost loaded;
    // Loading takes the place of Compile: the second host never sees the source and still has to
    // print 0 + 2 + 3 = 5.
    loaded.Engine.LoadProgram(tree);
    loaded.Engine.Execute();
    EXPECT_EQ(loaded.Output, u"5");
    EXPECT_FALSE(loaded.Engine.IsEmpty());
}

TEST(ScriptEngineTest, ALoadedTreeIsCheckedAsStrictlyAsTheParser)
{
    const TScriptItem good = ParseScript(TreeScript);
    // The last child of the program is its main block. This reference points into good, which
    // stays unchanged because each case alters its own copy.
    const TScriptItem& main = good.Children.back();
    // One way to damage a valid tree, and the message the loader must answer with.
    struct TTamper {
        const char* Name;
        std::function<void(TScriptItem&)> Change;
        const char16_t* Message;
    };
    // The changes rely on the shape of the parsed tree. Child 0 is the variable Total, and the
    // last child is the main block. The first statement there is a call item, whose only child is
    // the call expression; in that, child 0 is the routine's name, child 1 the argument Total and
    // child 2 the number 2.
    const TTamper cases[] = {
        {"unknown kind", [](TScriptItem& t) { t.Children.back().Children[0].Name = u"poke"; },
         u"Statement expected, found 'poke'"},
        {"missing child", [](TScriptItem& t) { t.Children.back().Children[0].Children.clear(); },
         u"Wrong number of parts in a 'call' item"},
        {"undeclared name", [](TScriptItem& t) { t.Children[0].Text = u"Other"; },
         u"Undeclared identifier: 'Total'"},
        {"keyword as name", [](TScriptItem& t) { t.Children[0].Text = u"begin"; }, u"Identifier expected, found 'begin'"},
        {"bad number", [&](TScriptItem& t) { t.Children.back().Children[0].Children[0].Children[2].Text = u"2x"; },
         u"Invalid number '2x'"},
        {"wrong argument count",
         [](TScriptItem& t) { t.Children.back().Children[0].Children[0].Children.pop_back(); },
         u"Not enough actual parameters"},
        {"var argument no place",
         [](TScriptItem& t) {
             // A literal takes the place of Total, which is passed to a var parameter and so has
             // to be something that can be assigned to.
             t.Children.back().Children[0].Children[0].Children[1] = TScriptItem{u"int", u"1", {}, 0, 0};
         },
         u"Left side cannot be assigned to"},
        {"break outside a loop", [](TScriptItem& t) { t.Children.back().Children[0] = TScriptItem{u"break", u"", {}, 0, 0}; },
         u"BREAK or CONTINUE outside of loop"},
        {"raise outside a handler",
         [](TScriptItem& t) { t.Children.back().Children[0] = TScriptItem{u"raise", u"", {}, 0, 0}; },
         u"Re-raising an exception is only allowed in exception handlers"},
        {"main block missing", [](TScriptItem& t) { t.Children.pop_back(); }, u"'block' item expected, found 'routine'"},
        {"not a program", [](TScriptItem& t) { t.Name = u"block"; }, u"'program' item expected, found 'block'"},
        {"bad for direction", [](TScriptItem& t) {
             // The item's text carries the direction, and its children are variable, start, end
             // and body in that order. All four are valid, so the direction alone is left to be
             // refused.
             TScriptItem loop{u"for", u"sideways", {}, 0, 0};
             loop.Add({u"name", u"Total", {}, 0, 0});
             loop.Add({u"int", u"1", {}, 0, 0});
             loop.Add({u"int", u"2", {}, 0, 0});
             loop.Add({u"empty", u"", {}, 0, 0});
             t.Children.back().Children[0] = loop;
         }, u"'to' or 'downto' expected"},
        {"too deep", [](TScriptItem& t) {
             TScriptItem expr{u"int", u"1", {}, 0, 0};
             // Each round wraps the expression so far in one more minus, building 200 levels from
             // the inside out. The moves matter: copying would duplicate the whole chain on every
             // round.
             for (int i = 0; i < 200; ++i) {
                 TScriptItem neg{u"unop", u"-", {}, 0, 0};
                 neg.Add(std::move(expr));
                 expr = std::move(neg);
             }
             t.Children.back().Children[0].Children[0].Children[2] = std::move(expr);
         }, u"Nesting too deep"},
    };
    // Guards the fixed paths used by the cases; if the first statement were no call item, the
    // changes would hit other items than intended.
    ASSERT_EQ(main.Children[0].Name, u"call");
    for (const auto& c : cases) {
        TScriptItem tree = good;
        c.Change(tree);
        TScriptHost host;
        try {
            host.Engine.LoadProgram(tree);
            // Reached only if the tree was accepted. ADD_FAILURE records that and goes on, so the
            // remaining cases still run.
            ADD_FAILURE() << c.Name << ": loaded";
        } catch (const EFastScriptCompileError& e) {
            EXPECT_EQ(e.ErrorMessage(), c.Message) << c.Name;
        }
        // A refused tree must leave nothing to execute, just as a failed compile does.
        EXPECT_TRUE(host.Engine.IsEmpty()) << c.Name;
    }
}
TEST(ScriptEngineTest, TheTreeRoundTripsThroughItsTextXmlForm)
{
    TScriptHost compiled;
    // The text has nine visible characters plus #0 and #9, so Length prints 11. Copy takes only
    // the first eight, which keeps the zero character out of the printed output.
    compiled.Run(u"var s: string; begin s := '<a & \"b\">'#0#9; Print(Length(s)); Print(Copy(s, 1, 8)); end.");
    const UnicodeString xml = ScriptTreeToXml(*compiled.Engine.Program());
    // Control characters are written as numeric references. Standard XML 1.0 does not allow &#0;,
    // so this text is meant for the matching reader and not for a general XML parser.
    EXPECT_NE(xml.find(u"text=\"&lt;a &amp; &quot;b&quot;&gt;&#0;&#9;\""), UnicodeString::npos);
    TScriptHost loaded;
    loaded.Engine.LoadProgram(ScriptTreeFromXml(xml));
    loaded.Engine.Execute();
    EXPECT_EQ(loaded.Output, compiled.Output);
    // Writing the loaded tree again must give the same text, which also catches losses that the
    // printed output would not show.
    EXPECT_EQ(ScriptTreeToXml(*loaded.Engine.Program()), xml);
}

TEST(ScriptEngineTest, TheXmlReaderTakesOnlyItsOwnForm)
{
    // Each tag is 11 characters long, so column 1057 is 96 * 11 + 1, the start of the 97th tag.
    // The reader stops there without looking for the end tags, which the text does not have.
    UnicodeString nested;
    for (int i = 0; i < 200; ++i)
        nested += u"<a text=\"\">";
    // The columns show where the reader gives up: a wrong end tag is reported behind its name
    // (25), a wrong attribute behind its name (14), but a bad entity at its ampersand (16). An
    // unterminated attribute is noticed only at the end of the text, one past its 18 characters.
    const struct {
        UnicodeString Xml;
        const char16_t* Message;
    } cases[] = {
        {u"", u"[Error] 1:1: Invalid script XML: '<' expected"},
        {u"<program text=\"\"></block>", u"[Error] 1:25: Invalid script XML: end tag does not match"},
        {u"<program name=\"x\"/>", u"[Error] 1:14: Invalid script XML: attribute \"text\" expected"},
        {u"<program text=\"&bogus;\"/>", u"[Error] 1:16: Invalid script XML: bad entity"},
        {u"<program text=\"x/>", u"[Error] 1:19: Invalid script XML: unterminated attribute"},
        {u"<program text=\"\"/>junk", u"[Error] 1:19: Invalid script XML: text after the root element"},
        {u"<program text=\"\">\n  words", u"[Error] 2:3: Invalid script XML: '<' expected"},
        {nested, u"[Error] 1:1057: Invalid script XML: nesting too deep"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf<EFastScriptCompileError>([&] { ScriptTreeFromXml(c.Xml); }), c.Message) << StringToUtf8(c.Xml);
}
} // namespace
