#pragma once
// The script engine: compiles a text of the Pascal-like script language (or
// loads its program tree) and runs it on a tree walker over resolved names.
//
// Names are looked up in the program, then in the engine's registrations,
// then in its parent engine's and so on, then in the engine's own library
// (docs/script.md). The library offers no file, process, network, shell or
// environment access; what else a script can reach is what the host
// registers. Every run has a step budget and a call-depth cap.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/Variant.h"
#include "platform/script/ScriptErrors.h"
#include "platform/script/ScriptItem.h"
#include "platform/script/ScriptTypes.h"

class TObject;
class TScriptEngine;
struct TScriptProgram;

// One call of a registered function, method or constructor. Args are the
// parameters in declaration order, already converted to their types; a
// handler's writes to var parameters go back to the caller.
struct TScriptCall {
    TScriptEngine& Engine; // the engine whose script runs
    TObject* Self;         // methods: the object; otherwise nil
    std::span<Variant> Args;
    Variant& operator[](size_t i) const { return Args[i]; }
};
using TScriptHandler = std::function<Variant(TScriptCall& call)>;
using TScriptGetter = std::function<Variant(TObject* self, std::span<const Variant> indexes)>;
using TScriptSetter = std::function<void(TObject* self, std::span<const Variant> indexes, const Variant& value)>;

enum class TScriptParamMode { Value, Const, Var };

struct TScriptParam {
    UnicodeString Name;
    UnicodeString TypeName;
    TScriptParamMode Mode = TScriptParamMode::Value;
};

// A registered function or method, parsed from its declaration.
struct TScriptFunction {
    UnicodeString Name;
    UnicodeString Declaration;
    std::vector<TScriptParam> Params;
    UnicodeString ResultType; // empty for a procedure
    TScriptHandler Handler;
};

struct TScriptProperty {
    UnicodeString Name;
    UnicodeString TypeName;
    std::vector<UnicodeString> IndexTypes; // indexed properties: the types of the indexes
    TScriptGetter Getter;
    TScriptSetter Setter; // unset: read-only
};

class TScriptClass {
public:
    TScriptClass(UnicodeString name, const TScriptClass* parent);
    const UnicodeString& Name() const { return FType.Name; }
    const TScriptClass* Parent() const { return FParent; }
    const TScriptType& Type() const { return FType; }
    bool InheritsFrom(const TScriptClass* other) const;

    // "function LinkFind(const PinName: string): TComponent;"
    TScriptClass& AddMethod(const UnicodeString& declaration, TScriptHandler handler);
    // "constructor Create;": the handler answers the new object (a Variant
    // holding it); objects made so belong to the engine that ran the script
    // until the script frees them.
    TScriptClass& AddConstructor(const UnicodeString& declaration, TScriptHandler handler);
    TScriptClass& AddProperty(const UnicodeString& name, const UnicodeString& typeName, TScriptGetter getter,
                              TScriptSetter setter = {});
    // indexTypes as declared: "Integer, Integer".
    TScriptClass& AddIndexedProperty(const UnicodeString& name, const UnicodeString& typeName,
                                     const UnicodeString& indexTypes, TScriptGetter getter,
                                     TScriptSetter setter = {});
    // Objects of that host class and its descendants also count as this
    // class, for hosts whose script class stands for objects of several
    // unrelated host classes. A registration by the objects' own class names
    // still comes first.
    TScriptClass& AddHostClass(const UnicodeString& hostClassName);
    bool StandsFor(std::u16string_view hostClassName) const;

    // Own or inherited, case-insensitive; nil when there is none.
    const TScriptFunction* FindMethod(std::u16string_view name) const;
    const TScriptFunction* FindConstructor(std::u16string_view name) const;
    const TScriptProperty* FindProperty(std::u16string_view name) const;
    const std::vector<std::unique_ptr<TScriptFunction>>& Methods() const { return FMethods; }
    const std::vector<std::unique_ptr<TScriptProperty>>& Properties() const { return FProperties; }

private:
    TScriptType FType;
    const TScriptClass* FParent;
    std::vector<std::unique_ptr<TScriptFunction>> FMethods, FConstructors;
    std::vector<std::unique_ptr<TScriptProperty>> FProperties;
    std::vector<UnicodeString> FHostClasses;
};

// A procedure or function of a compiled script, as the host sees it.
struct TScriptProcedureInfo {
    UnicodeString Name;
    std::vector<TScriptParam> Params;
    UnicodeString ResultType;
};

class TScriptEngine {
public:
    // The owner is what "the owner of the running script" names; the parent
    // lends its registrations.
    explicit TScriptEngine(TObject* owner = nullptr, TScriptEngine* parent = nullptr);
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    TObject* Owner() const { return FOwner; }
    TScriptEngine* Parent() const { return FParent; }
    void SetParent(TScriptEngine* parent) { FParent = parent; }
    // The first owner found from this engine up its parents; nil when none.
    TObject* FindOwner() const;

    // --- Registration ---------------------------------------------------------
    // The declaration is parsed: "function Max(V1, V2: Variant): Variant;".
    // Raises EFastScriptCompileError when it does not parse.
    void AddFunction(const UnicodeString& declaration, TScriptHandler handler);
    // The parent must be known here or up the parents ("TObject" always is).
    // Raises EFastScriptRunTimeError for an unknown parent.
    TScriptClass& AddClass(const UnicodeString& name, const UnicodeString& parentName);
    void AddConst(const UnicodeString& name, const Variant& value);

    const std::vector<std::unique_ptr<TScriptFunction>>& Functions() const { return FFunctions; }
    const std::vector<std::unique_ptr<TScriptClass>>& Classes() const { return FClasses; }
    // Looked up here, then up the parents, then in the library.
    const TScriptFunction* FindFunction(std::u16string_view name) const;
    const TScriptClass* FindClass(std::u16string_view name) const;
    // The class registered under that name, else one that stands for that
    // host class (AddHostClass).
    const TScriptClass* FindClassForHost(std::u16string_view hostClassName) const;
    const Variant* FindConst(std::u16string_view name) const;
    const TScriptType* FindType(std::u16string_view name) const;

    // The engine's own library (functions and the classes TObject and
    // Exception), shared by every engine; and the built-in type names.
    static const TScriptEngine& Library();
    static std::vector<UnicodeString> TypeNames();

    // The engine that registered modules fill once, on first use, in the
    // order they were added; modules added later run when it is made.
    using TRttiModule = void (*)(TScriptEngine& engine);
    static void AddRttiModule(TRttiModule module);
    static TScriptEngine& Global();
    // Frees the global engine (shutdown); the next Global() makes it again.
    static void FreeGlobal();

    // --- Programs -------------------------------------------------------------
    // Replaces the program; raises EFastScriptCompileError and leaves the
    // engine empty when the text or the tree does not check.
    void Compile(const UnicodeString& source);
    void LoadProgram(const TScriptItem& tree);
    // The tree of the current program; nil when empty.
    const TScriptItem* Program() const;
    void Clear();
    bool IsEmpty() const;

    // Runs the main block.
    void Execute();
    // A procedure or function of the program's outermost level; nil when none.
    const TScriptProcedureInfo* FindProcedure(std::u16string_view name) const;
    // Calls it with one value per parameter (missing ones are the type's
    // initial value); var parameters come back in args. Raises
    // EFastScriptRunTimeError when there is no such routine or too many values.
    Variant CallProcedure(std::u16string_view name, std::vector<Variant>& args);

    // --- Sandbox --------------------------------------------------------------
    // Statements and loop turns a run may take, and how deep calls may nest;
    // beyond either the run ends with EFastScriptLimitError.
    Int64 MaxSteps = 10'000'000;
    Integer MaxCallDepth = 128;
    // The longest string or dynamic array a run may make; longer ones end it
    // with EOutOfMemory.
    size_t MaxLength = size_t(1) << 24;
    void CheckLength(size_t length) const;

    // Objects made by constructors of the running scripts, freed by Free or
    // with the engine; a freed one is known as such until Clear.
    void AdoptObject(TObject* object);
    bool FreeObject(TObject* object);
    bool IsFreedObject(TObject* object) const;

private:
    TObject* FOwner;
    TScriptEngine* FParent;
    std::vector<std::unique_ptr<TScriptFunction>> FFunctions;
    std::vector<std::unique_ptr<TScriptClass>> FClasses;
    std::vector<std::pair<UnicodeString, Variant>> FConsts;
    std::unique_ptr<TScriptProgram> FProgram;
    struct TObjects;
    std::unique_ptr<TObjects> FObjects;
    bool FIsLibrary = false;

    void Install(std::unique_ptr<TScriptProgram> program);
};

// Parses a declaration into its function record (without handler).
TScriptFunction ParseScriptFunction(const UnicodeString& declaration);
