/*
 * Keeps what the host offers to scripts (functions, classes, constants) and compiles, holds and
 * runs one script program per engine. Declarations are given as script text, parsed once into
 * descriptions and stored with their handlers. Name lookups start in the engine itself, climb its
 * chain of parents and in most cases end in a shared library engine. Compile and LoadProgram both
 * pass through the checker to Install, after which Execute and CallProcedure work on the same
 * global variables. Objects handed to AdoptObject belong to the engine until FreeObject or Clear
 * destroys them.
 */
#include "platform/script/ScriptEngine.h"

#include <unordered_set>

#include "platform/classes/Object.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptChecker.h"
#include "platform/script/ScriptParser.h"

namespace {
// Linear search that ignores case. The first match wins, so a later entry with the same name in
// the same list is never returned.
const TScriptFunction* FindIn(const std::vector<std::unique_ptr<TScriptFunction>>& list, std::u16string_view name)
{
    for (const auto& function : list)
        if (SameText(function->Name, name))
            return function.get();
    return nullptr;
}

// Rebuilds the type's text from its tree by recursion: a dynarray holding a dynarray holding a
// typeref Integer gives "array of array of Integer". A dynarray without children fails the typeref
// test and raises the compile error.
UnicodeString TypeText(const TScriptItem& type)
{
    if (type.Name == u"dynarray" && !type.Children.empty())
        return u"array of " + TypeText(type.Children[0]);
    if (type.Name != u"typeref")
        throw EFastScriptCompileError(type.Line, type.Column, u"A type name expected");
    return type.Text;
}

struct TScriptEngineRegistry {
    std::vector<TScriptEngine::TRttiModule> Modules;
    // Declared after Modules, so it is destroyed first when the registry goes.
    std::unique_ptr<TScriptEngine> Global;
};
TScriptEngineRegistry& Registry()
{
    // Built on the first call, so a module can register itself during static initialisation,
    // whatever the order of the translation units.
    static TScriptEngineRegistry registry;
    return registry;
}
} // namespace

// The parsed routine carries its parameters in child 0 and its result type in child 1. A parameter
// marked neither var nor const is passed by value.
TScriptFunction ParseScriptFunction(const UnicodeString& declaration)
{
    const TScriptItem routine = ParseScriptDeclaration(declaration);
    TScriptFunction function;
    function.Name = routine.Text;
    function.Declaration = Trim(declaration);
    for (const auto& param : routine.Children[0].Children) {
        const TScriptParamMode mode = param.Name == u"var"     ? TScriptParamMode::Var
                                      : param.Name == u"const" ? TScriptParamMode::Const
                                                               : TScriptParamMode::Value;
        function.Params.push_back({param.Text, TypeText(param.Children[0]), mode});
    }
    // A result node named none means a procedure, whose ResultType stays empty.
    if (routine.Children[1].Name != u"none")
        function.ResultType = TypeText(routine.Children[1]);
    return function;
}

// --- Classes ------------------------------------------------------------------

TScriptClass::TScriptClass(UnicodeString name, const TScriptClass* parent) : FParent(parent)
{
    FType.Kind = TScriptKind::Class;
    FType.Name = std::move(name);
    // The type points back at its class, so the class must stay at one address. AddClass ensures
    // this by holding each class through a unique_ptr.
    FType.Class = this;
}

// A class counts as inheriting from itself; a null argument gives false.
bool TScriptClass::InheritsFrom(const TScriptClass* other) const
{
    for (const TScriptClass* c = this; c; c = c->FParent)
        if (c == other)
            return true;
    return false;
}

TScriptClass& TScriptClass::AddMethod(const UnicodeString& declaration, TScriptHandler handler)
{
    auto function = std::make_unique<TScriptFunction>(ParseScriptFunction(declaration));
    function->Handler = std::move(handler);
    FMethods.push_back(std::move(function));
    return *this;
}

TScriptClass& TScriptClass::AddConstructor(const UnicodeString& declaration, TScriptHandler handler)
{
    auto function = std::make_unique<TScriptFunction>(ParseScriptFunction(declaration));
    function->Handler = std::move(handler);
    // Replaces whatever result the declaration gave. A constructor found through a descendant
    // therefore still names the class that registered it.
    function->ResultType = Name();
    FConstructors.push_back(std::move(function));
    return *this;
}

TScriptClass& TScriptClass::AddProperty(const UnicodeString& name, const UnicodeString& typeName,
                                        TScriptGetter getter, TScriptSetter setter)
{
    FProperties.push_back(std::make_unique<TScriptProperty>(
        TScriptProperty{name, typeName, {}, std::move(getter), std::move(setter)}));
    return *this;
}

TScriptClass& TScriptClass::AddIndexedProperty(const UnicodeString& name, const UnicodeString& typeName,
                                               const UnicodeString& indexTypes, TScriptGetter getter,
                                               TScriptSetter setter)
{
    AddProperty(name, typeName, std::move(getter), std::move(setter));
    // Fills the property AddProperty has just appended. Index types "Integer, String" become two
    // entries, with the space after the comma trimmed away.
    for (const auto& type : SplitString(indexTypes, u","))
        FProperties.back()->IndexTypes.push_back(Trim(type));
    return *this;
}

TScriptClass& TScriptClass::AddHostClass(const UnicodeString& hostClassName)
{
    FHostClasses.push_back(hostClassName);
    return *this;
}

// Looks only at this class's own list; host names given to a parent class are not inherited.
bool TScriptClass::StandsFor(std::u16string_view hostClassName) const
{
    for (const auto& name : FHostClasses)
        if (SameText(name, hostClassName))
            return true;
    return false;
}

// Searches from the class up to its root, so a method in a descendant hides one of the same name
// in an ancestor.
const TScriptFunction* TScriptClass::FindMethod(std::u16string_view name) const
{
    for (const TScriptClass* c = this; c; c = c->FParent)
        if (const TScriptFunction* method = FindIn(c->FMethods, name))
            return method;
    return nullptr;
}

const TScriptFunction* TScriptClass::FindConstructor(std::u16string_view name) const
{
    for (const TScriptClass* c = this; c; c = c->FParent)
        if (const TScriptFunction* ctor = FindIn(c->FConstructors, name))
            return ctor;
    return nullptr;
}

const TScriptProperty* TScriptClass::FindProperty(std::u16string_view name) const
{
    for (const TScriptClass* c = this; c; c = c->FParent)
        for (const auto& property : c->FProperties)
            if (SameText(property->Name, name))
                return property.get();
    return nullptr;
}

// --- Engine -------------------------------------------------------------------

struct TScriptEngine::TObjects {
    std::unordered_set<TObject*> Created, Freed;
};

TScriptEngine::TScriptEngine(TObject* owner, TScriptEngine* parent)
    : FOwner(owner), FParent(parent), FObjects(std::make_unique<TObjects>())
{
}

TScriptEngine::~TScriptEngine() { Clear(); }

// The nearest engine with an owner decides, starting with this one; null if the whole chain has
// none.
TObject* TScriptEngine::FindOwner() const
{
    for (const TScriptEngine* engine = this; engine; engine = engine->FParent)
        if (engine->FOwner)
            return engine->FOwner;
    return nullptr;
}

void TScriptEngine::AddFunction(const UnicodeString& declaration, TScriptHandler handler)
{
    auto function = std::make_unique<TScriptFunction>(ParseScriptFunction(declaration));
    function->Handler = std::move(handler);
    FFunctions.push_back(std::move(function));
}

TScriptClass& TScriptEngine::AddClass(const UnicodeString& name, const UnicodeString& parentName)
{
    const TScriptClass* parent = nullptr;
    // The parent must be registered before its descendants, in this engine, one of its parents or
    // the library. An empty parent name makes a root class.
    if (!parentName.empty() && !(parent = FindClass(parentName)))
        throw EFastScriptRunTimeError(u"Unknown parent class " + parentName + u" of " + name);
    FClasses.push_back(std::make_unique<TScriptClass>(name, parent));
    return *FClasses.back();
}

void TScriptEngine::AddConst(const UnicodeString& name, const Variant& value) { FConsts.emplace_back(name, value); }

const TScriptFunction* TScriptEngine::FindFunction(std::u16string_view name) const
{
    for (const TScriptEngine* engine = this; engine; engine = engine->FParent)
        if (const TScriptFunction* function = FindIn(engine->FFunctions, name))
            return function;
    // The library is the last resort, so a host function of the same name takes precedence. The
    // library engine itself stops here, having already searched its own list.
    return FIsLibrary ? nullptr : FindIn(Library().FFunctions, name);
}

const TScriptClass* TScriptEngine::FindClass(std::u16string_view name) const
{
    auto find = [name](const TScriptEngine& engine) -> const TScriptClass* {
        for (const auto& cls : engine.FClasses)
            if (SameText(cls->Name(), name))
                return cls.get();
        return nullptr;
    };
    for (const TScriptEngine* engine = this; engine; engine = engine->FParent)
        if (const TScriptClass* cls = find(*engine))
            return cls;
    return FIsLibrary ? nullptr : find(Library());
}

const TScriptClass* TScriptEngine::FindClassForHost(std::u16string_view hostClassName) const
{
    if (const TScriptClass* cls = FindClass(hostClassName))
        return cls;
    for (const TScriptEngine* engine = this; engine; engine = engine->FParent)
        for (const auto& cls : engine->FClasses)
            if (cls->StandsFor(hostClassName))
                return cls.get();
    return nullptr;
}

const Variant* TScriptEngine::FindConst(std::u16string_view name) const
{
    auto find = [name](const TScriptEngine& engine) -> const Variant* {
        for (const auto& [constName, value] : engine.FConsts)
            if (SameText(constName, name))
                return &value;
        return nullptr;
    };
    for (const TScriptEngine* engine = this; engine; engine = engine->FParent)
        if (const Variant* value = find(*engine))
            return value;
    return FIsLibrary ? nullptr : find(Library());
}

const TScriptType* TScriptEngine::FindType(std::u16string_view name) const
{
    // Built-in types come first, so a class registered under a built-in name cannot be reached
    // here.
    if (const TScriptType* type = FindBuiltinScriptType(name))
        return type;
    const TScriptClass* cls = FindClass(name);
    return cls ? &cls->Type() : nullptr;
}

std::vector<UnicodeString> TScriptEngine::TypeNames() { return BuiltinScriptTypeNames(); }

void TScriptEngine::AddRttiModule(TRttiModule module)
{
    Registry().Modules.push_back(module);
    // A module that arrives after the global engine was built is applied at once; otherwise Global
    // runs it when it builds the engine.
    if (Registry().Global)
        module(*Registry().Global);
}

TScriptEngine& TScriptEngine::Global()
{
    auto& registry = Registry();
    if (!registry.Global) {
        // Stored before the modules run, so a module that calls Global gets this engine instead of
        // starting a second build.
        registry.Global = std::make_unique<TScriptEngine>();
        for (TRttiModule module : registry.Modules)
            module(*registry.Global);
    }
    return *registry.Global;
}

// The module list survives, so the next call of Global builds a fresh engine from the same
// modules. References to the old one become invalid.
void TScriptEngine::FreeGlobal() { Registry().Global.reset(); }

void TScriptEngine::Compile(const UnicodeString& source)
{
    // The old program goes first, so source that fails to parse or check leaves the engine empty.
    Clear();
    Install(CheckScriptProgram(ParseScript(source), *this));
}

// The tree must not be the one Program returns for this same engine, because Clear destroys that
// before the checker receives its copy.
void TScriptEngine::LoadProgram(const TScriptItem& tree)
{
    Clear();
    Install(CheckScriptProgram(tree, *this));
}

void TScriptEngine::Install(std::unique_ptr<TScriptProgram> program)
{
    // Globals get one slot for each slot of the main routine and their starting values here, not
    // in Execute. A second Execute thus begins with the values the first left behind.
    program->Globals.Slots.resize(program->Main.Slots.size());
    ScriptInitSlots(program->Globals.Slots, program->Main.Slots, 0);
    // Stored last, so an exception while the slots are set up leaves no half-prepared program.
    FProgram = std::move(program);
}

const TScriptItem* TScriptEngine::Program() const { return FProgram ? &FProgram->Tree : nullptr; }

void TScriptEngine::Clear()
{
    // The program and its global variables go before the objects those variables may refer to.
    FProgram.reset();
    for (TObject* object : FObjects->Created)
        Free(object);
    FObjects->Created.clear();
    FObjects->Freed.clear();
}

bool TScriptEngine::IsEmpty() const { return !FProgram; }

void TScriptEngine::Execute()
{
    if (!FProgram)
        return;
    TScriptRun run{*this, &FProgram->Globals};
    FProgram->Main.Body->Exec(run);
}

namespace {
// The host reaches only routines of level 1 by name; those at other levels are passed over.
const TScriptRoutine* FindRoutine(const TScriptProgram* program, std::u16string_view name)
{
    if (program)
        for (const auto& routine : program->Routines)
            if (routine->Level == 1 && SameText(routine->Info.Name, name))
                return routine.get();
    return nullptr;
}
} // namespace

const TScriptProcedureInfo* TScriptEngine::FindProcedure(std::u16string_view name) const
{
    const TScriptRoutine* routine = FindRoutine(FProgram.get(), name);
    return routine ? &routine->Info : nullptr;
}

// Calls one routine without running the main body first, so globals hold whatever Install or
// earlier runs left in them.
Variant TScriptEngine::CallProcedure(std::u16string_view name, std::vector<Variant>& args)
{
    const TScriptRoutine* routine = FindRoutine(FProgram.get(), name);
    if (!routine)
        throw EFastScriptRunTimeError(u"Routine not found: " + UnicodeString(name));
    if (args.size() > routine->Params.size())
        throw EFastScriptRunTimeError(u"Too many arguments for " + routine->Info.Name);
    // Missing arguments become empty variants: one argument for three parameters gives a list of
    // three, the last two empty. This must precede the loop below, since resizing could move the
    // elements that refs points to.
    args.resize(routine->Params.size());
    std::vector<Variant*> refs(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        if (routine->Params[i].Mode == TScriptParamMode::Var) {
            // A var parameter needs a value of its declared type before the routine sees it: the
            // type's default if empty, otherwise the argument converted.
            args[i] = args[i].IsEmpty() ? ScriptDefaultValue(*routine->Params[i].Type)
                                        : ScriptCoerce(*routine->Params[i].Type, args[i], this);
            // Points into the caller's own vector, so the caller finds the results of var
            // parameters in args afterwards. Entries for other modes stay null.
            refs[i] = &args[i];
        }
    TScriptRun run{*this, &FProgram->Globals};
    return routine->Call(run, &FProgram->Globals, args, refs, {});
}

void TScriptEngine::CheckLength(size_t length) const
{
    // A length of exactly MaxLength still passes.
    if (length > MaxLength)
        throw EOutOfMemory(u"The script's string or array is too long (" + IntToStr(Int64(length)) + u")");
}

void TScriptEngine::AdoptObject(TObject* object)
{
    FObjects->Freed.erase(object); // the address of a freed one, used again
    FObjects->Created.insert(object);
}

bool TScriptEngine::FreeObject(TObject* object)
{
    // Refuses objects the engine does not hold, including those it has already freed. Removing the
    // entry before the object is destroyed keeps Clear from destroying it again.
    if (!FObjects->Created.erase(object))
        return false;
    Free(object);
    FObjects->Freed.insert(object);
    return true;
}

bool TScriptEngine::IsFreedObject(TObject* object) const
{
    // Asked on every member access: most runs free nothing.
    return !FObjects->Freed.empty() && FObjects->Freed.count(object) != 0;
}
