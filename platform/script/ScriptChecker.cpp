/*
 * Turns a script's item tree into a program that can be run, resolving names, slots and types on
 * the way and stopping with a compile error at the first item that does not fit. Declarations fill
 * a stack of scopes and reserve slots in their routine; statements and expressions are then built
 * bottom-up into nodes, each expression carrying the type its parent checks against. A name is
 * looked for in the open with objects, then in the script's scopes, then in the engine, so script
 * names hide host names. Where a Variant is involved most checks are left to run time. The result
 * keeps pointers to types and functions of the engine, so the engine must outlive the program.
 */
#include "platform/script/ScriptChecker.h"

#include <cmath>
#include <limits>
#include <map>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptParser.h"
#include "platform/script/ScriptRuntime.h"

using namespace ScriptNodes;

// Resolves a type name as host functions and properties spell it. Names with the array prefix are
// peeled from the left by recursion: "array of array of Integer" first resolves Integer, then
// makes the inner array and then the outer one, both appended to owned. Nothing is cached, so the
// same spelling gives a new type object at each call, and such types must be compared by kind, not
// by address. An unknown element name gives nullptr and adds no type.
const TScriptType* ScriptHostType(const TScriptEngine& engine, const UnicodeString& name,
                                  std::vector<std::unique_ptr<TScriptType>>& owned)
{
    static constexpr std::u16string_view arrayOf = u"array of ";
    // The length must exceed the prefix, so that there is an element name left to resolve; a bare
    // prefix goes to the engine lookup like any other name.
    if (name.size() > arrayOf.size() && StartsText(arrayOf, name)) {
        const TScriptType* element = ScriptHostType(engine, name.substr(arrayOf.size()), owned);
        if (!element)
            return nullptr;
        auto type = std::make_unique<TScriptType>();
        type->Kind = TScriptKind::DynArray;
        type->Name = name;
        type->Element = element;
        // The vector may move its pointers when it grows, but the type itself stays where it is,
        // so earlier results and Element pointers remain valid.
        owned.push_back(std::move(type));
        return owned.back().get();
    }
    return engine.FindType(name);
}

namespace {
// Elements of all static arrays and records of one type: their initial
// values are made at each call.
constexpr Int64 MaxTypeSize = Int64(1) << 16;

// Counts the single values inside a type, not bytes. An array of 10 records with 3 simple fields
// counts 10 * 3 = 30. Dynamic arrays, strings and the other kinds count as 1, since their contents
// are not laid out by the type.
Int64 TypeSize(const TScriptType& type)
{
    if (type.Kind == TScriptKind::Array)
        return (type.High - type.Low + 1) * TypeSize(*type.Element);
    if (type.Kind == TScriptKind::Record) {
        Int64 size = 0;
        for (const auto& field : type.Fields)
            size += TypeSize(*field.Type);
        // A record without fields still counts as 1, so that a long array of such records is
        // measured by its length instead of as 0.
        return std::max<Int64>(size, 1);
    }
    return 1;
}

// Operators by the exact text of a "binop" item, so the word operators must arrive in lower case.
// "is" and "as" are absent because their right side is a class and not an expression; Expression
// handles them before it looks here.
const std::map<std::u16string_view, TBinaryOp>& BinaryOps()
{
    static const std::map<std::u16string_view, TBinaryOp> ops = {
        {u"+", TBinaryOp::Add},    {u"-", TBinaryOp::Sub},   {u"*", TBinaryOp::Mul},   {u"/", TBinaryOp::Div},
        {u"div", TBinaryOp::IntDiv}, {u"mod", TBinaryOp::Mod}, {u"and", TBinaryOp::And}, {u"or", TBinaryOp::Or},
        {u"xor", TBinaryOp::Xor},  {u"shl", TBinaryOp::Shl}, {u"shr", TBinaryOp::Shr}, {u"=", TBinaryOp::Eq},
        {u"<>", TBinaryOp::Ne},    {u"<", TBinaryOp::Lt},    {u">", TBinaryOp::Gt},    {u"<=", TBinaryOp::Le},
        {u">=", TBinaryOp::Ge},    {u"in", TBinaryOp::In}};
    return ops;
}

// One pass over one tree. All its state describes the place being checked: open scopes, open with
// objects, surrounding loops and handlers. A failure leaves by exception and abandons the object,
// so an instance serves one run.
class TScriptChecker {
public:
    TScriptChecker(TScriptEngine& engine, TScriptProgram& program) : FEngine(engine), FProgram(program) {}

    // Checks the whole tree: the last child is the main block, all children before it are
    // declarations. The main program is treated as a routine of level 0, so its variables are
    // slots like those of any other routine.
    void Program(const TScriptItem& tree)
    {
        Expect(tree, u"program", 1, -1);
        FProgram.Main.Level = 0;
        FProgram.Main.Info.Name = u"(main)";
        FScopes.push_back({{}, &FProgram.Main, 0});
        for (size_t i = 0; i + 1 < tree.Children.size(); ++i)
            Declaration(tree.Children[i]);
        FProgram.Main.Body = Block(Kind(tree.Children.back(), u"block"));
        // Unfinished forward declarations can be told only after everything has been checked,
        // because the body may follow much later. The stored item gives the error the position of
        // the forward declaration instead of the program's end.
        for (const auto& [routine, item] : FForwards)
            if (!routine->Body)
                Fail(*item, u"Unsatisfied forward or external declaration: '" + routine->Info.Name + u"'");
    }

private:
    enum class TSymbolKind { Variable, VarParam, Constant, TypeName, RoutineName, Result };
    // What a declared name stands for. Kind tells which fields count: Slot for variables,
    // parameters and Result, Value for constants, Routine for routine names, and Type for all but
    // routine names. Level is that of the declaring routine; the difference to the current level
    // tells how many routine frames outward the slot lies.
    struct TSymbol {
        TSymbolKind Kind = TSymbolKind::Variable;
        Integer Level = 0;
        Integer Slot = 0;
        const TScriptType* Type = nullptr;
        Variant Value;
        TScriptRoutine* Routine = nullptr;
        bool ReadOnly = false;
    };
    // Names visible in one region. Scopes and routines do not match one to one: a handler variable
    // gets a scope of its own that shares Routine and Level with the scope around it.
    struct TScope {
        std::map<UnicodeString, TSymbol> Names; // by lower-case name
        TScriptRoutine* Routine;
        Integer Level;
    };
    // An object opened by with: the hidden slot that holds it at run time and the static type in
    // which member names are looked up.
    struct TWith {
        Integer Level, Slot;
        const TScriptType* Type;
    };

    TScriptEngine& FEngine;
    TScriptProgram& FProgram;
    std::vector<TScope> FScopes;

    static TSymbol Symbol(TSymbolKind kind, Integer level)
    {
        TSymbol symbol;
        symbol.Kind = kind;
        symbol.Level = level;
        return symbol;
    }
    // Open with objects, innermost last. Declarations are not part of statements, so the list is
    // empty while a routine is being declared and its entries belong to the routine being checked.
    std::vector<TWith> FWiths;
    // How many loops, and how many except parts, surround the current statement. They decide
    // whether break, continue and a raise without operand are allowed.
    Integer FLoops = 0, FHandlers = 0;
    // Forward declarations in order of appearance. The item pointers lead into the tree owned by
    // the program, which stays in place during the check.
    std::vector<std::pair<const TScriptRoutine*, const TScriptItem*>> FForwards;

    // --- Items ---------------------------------------------------------------

    [[noreturn]] static void Fail(const TScriptItem& item, const UnicodeString& message)
    {
        throw EFastScriptCompileError(item.Line, item.Column, message);
    }
    // Tests an item's kind and its number of children before the code indexes into them; a
    // negative max means no upper limit. The child accesses after such a call rely on it.
    static void Expect(const TScriptItem& item, std::u16string_view kind, Integer min, Integer max)
    {
        if (item.Name != kind)
            Fail(item, u"'" + UnicodeString(kind) + u"' item expected, found '" + item.Name + u"'");
        const Integer count = Integer(item.Children.size());
        if (count < min || (max >= 0 && count > max))
            Fail(item, u"Wrong number of parts in a '" + item.Name + u"' item");
    }
    // Tests the kind alone and hands the item back, so it can be used inside an expression. It
    // says nothing about the number of children, which suits blocks and lists that may be empty.
    static const TScriptItem& Kind(const TScriptItem& item, std::u16string_view kind)
    {
        if (item.Name != kind)
            Fail(item, u"'" + UnicodeString(kind) + u"' item expected, found '" + item.Name + u"'");
        return item;
    }
    // The name is lowered for the keyword test only; the message shows it as written.
    static void ExpectName(const TScriptItem& item, const UnicodeString& name)
    {
        if (!IsValidIdent(name) || IsScriptKeyword(LowerCase(name)))
            Fail(item, u"Identifier expected, found '" + name + u"'");
    }

    // --- Scopes --------------------------------------------------------------

    TScope& Scope() { return FScopes.back(); }
    Integer Level() const { return FScopes.back().Level; }
    TScriptRoutine& Routine() { return *FScopes.back().Routine; }

    // Enters a name in the innermost scope. A duplicate is refused only there, so an inner
    // declaration may hide an outer one of the same name. The key is in lower case, which makes
    // "Count" and "COUNT" the same name.
    void Declare(const TScriptItem& item, const UnicodeString& name, TSymbol symbol)
    {
        ExpectName(item, name);
        if (!Scope().Names.emplace(LowerCase(name), std::move(symbol)).second)
            Fail(item, u"Identifier redeclared: '" + name + u"'");
    }
    // Reserves the next slot of the current routine and returns its index. Slots are not given
    // back when a handler or with ends, so an index keeps one meaning within a routine.
    Integer NewSlot(const TScriptType* type)
    {
        Routine().Slots.push_back(type);
        return Integer(Routine().Slots.size() - 1);
    }
    // Searches from the innermost scope outward and gives nullptr when the script declares no such
    // name; asking the engine afterwards is the caller's part. The pointer leads into a scope and
    // must not be kept beyond it.
    const TSymbol* Find(std::u16string_view name) const
    {
        const UnicodeString key = LowerCase(name);
        for (auto scope = FScopes.rbegin(); scope != FScopes.rend(); ++scope)
            if (auto it = scope->Names.find(key); it != scope->Names.end())
                return &it->second;
        return nullptr;
    }
    // A script name hides a host class even when it means something else: with a variable called
    // TFoo in scope the answer is nullptr, not the engine's TFoo. A script type name that stands
    // for a class gives that class.
    const TScriptClass* FindClassName(std::u16string_view name) const
    {
        if (const TSymbol* symbol = Find(name))
            return symbol->Kind == TSymbolKind::TypeName && symbol->Type->Kind == TScriptKind::Class ? symbol->Type->Class
                                                                                              : nullptr;
        return FEngine.FindClass(name);
    }

    // --- Declarations --------------------------------------------------------

    void Declaration(const TScriptItem& item)
    {
        if (item.Name == u"const") {
            Expect(item, u"const", 1, 1);
            TScriptExprPtr value = Expr(item.Children[0]);
            if (!value->Constant)
                Fail(item.Children[0], u"Constant expression expected");
            TSymbol symbol = Symbol(TSymbolKind::Constant, Level());
            symbol.Type = value->Type;
            // Expr has already replaced ordinary constant expressions by their value, but it
            // leaves constant places as they are. Evaluating here yields the value in both cases.
            symbol.Value = Fold(item.Children[0], *value);
            Declare(item, item.Text, std::move(symbol));
        } else if (item.Name == u"var") {
            Expect(item, u"var", 1, 1);
            const TScriptType* type = Type(item.Children[0]);
            TSymbol symbol = Symbol(TSymbolKind::Variable, Level());
            symbol.Type = type;
            symbol.Slot = NewSlot(type);
            // The name is entered after its type is resolved, so a type of the same name in an
            // outer scope can still be used in the declaration.
            Declare(item, item.Text, std::move(symbol));
        } else if (item.Name == u"type") {
            Expect(item, u"type", 1, 1);
            TSymbol symbol = Symbol(TSymbolKind::TypeName, Level());
            symbol.Type = Type(item.Children[0]);
            // Declared last, so a type cannot contain itself through its own name, which TypeSize
            // relies on to come to an end. For a plain reference the new name shares the type
            // object of the old one.
            Declare(item, item.Text, std::move(symbol));
        } else if (item.Name == u"routine") {
            RoutineDeclaration(item);
        } else {
            Fail(item, u"Declaration expected, found '" + item.Name + u"'");
        }
    }

    // Creates a type owned by the program. The returned pointer stays valid while the program
    // lives, even when the list of types grows, so nodes and other types may hold it.
    TScriptType* NewType(TScriptKind kind)
    {
        FProgram.Types.push_back(std::make_unique<TScriptType>());
        FProgram.Types.back()->Kind = kind;
        return FProgram.Types.back().get();
    }

    // Gives the type an item describes. A reference yields the existing object, while array,
    // record and set items make a new one at each occurrence, so two equal spellings are two
    // objects and the later compatibility checks go by kind.
    const TScriptType* Type(const TScriptItem& item)
    {
        if (item.Name == u"typeref") {
            Expect(item, u"typeref", 0, 0);
            // A script name that is not a type does not end the search here: the engine is still
            // asked for a type of that name.
            if (const TSymbol* symbol = Find(item.Text); symbol && symbol->Kind == TSymbolKind::TypeName)
                return symbol->Type;
            if (const TScriptType* type = FEngine.FindType(item.Text))
                return type;
            Fail(item, u"Undeclared identifier: '" + item.Text + u"'");
        }
        if (item.Name == u"array") {
            Expect(item, u"array", 3, 3);
            const Int64 low = ConstantInteger(item.Children[0]), high = ConstantInteger(item.Children[1]);
            TScriptType* type = NewType(TScriptKind::Array);
            type->Element = Type(item.Children[2]);
            type->Low = low;
            type->High = high;
            type->Name = u"array";
            // Both bounds are inclusive: 0..65535 is 65536 elements and passes with a simple
            // element type, 0..65536 fails. The length is tested before TypeSize multiplies it by
            // the size of the element type.
            if (high < low || high - low >= MaxTypeSize || TypeSize(*type) > MaxTypeSize)
                Fail(item, u"Invalid array bounds");
            return type;
        }
        if (item.Name == u"dynarray") {
            Expect(item, u"dynarray", 1, 1);
            TScriptType* type = NewType(TScriptKind::DynArray);
            type->Element = Type(item.Children[0]);
            type->Name = u"array of " + type->Element->Name;
            return type;
        }
        if (item.Name == u"record") {
            Expect(item, u"record", 0, -1);
            TScriptType* type = NewType(TScriptKind::Record);
            type->Name = u"record";
            for (const auto& field : item.Children) {
                Expect(field, u"field", 1, 1);
                ExpectName(field, field.Text);
                // The duplicate test runs against the fields added so far, so it must precede the
                // push for the same field.
                if (type->FieldIndex(field.Text) >= 0)
                    Fail(field, u"Identifier redeclared: '" + field.Text + u"'");
                type->Fields.push_back({field.Text, Type(field.Children[0])});
            }
            // Each field type has passed its own limit when it was built, but their sum can still
            // exceed it: two arrays of 40000 integers give 80000.
            if (TypeSize(*type) > MaxTypeSize)
                Fail(item, u"Type too large");
            return type;
        }
        if (item.Name == u"set") {
            Expect(item, u"set", 1, 1);
            TScriptType* type = NewType(TScriptKind::Set);
            type->Element = Type(item.Children[0]);
            if (!type->Element->IsOrdinal())
                Fail(item, u"Ordinal type required");
            type->Name = u"set of " + type->Element->Name;
            return type;
        }
        Fail(item, u"Type expected, found '" + item.Name + u"'");
    }

    // Handles a routine with its body, a forward declaration, and the body that completes an
    // earlier forward. The routine object is created or found first, then its scope is opened,
    // parameters and result take the first slots, and only then are local declarations and the
    // body checked.
    void RoutineDeclaration(const TScriptItem& item)
    {
        Expect(item, u"routine", 4, 4);
        const TScriptItem& params = Kind(item.Children[0], u"params");
        const TScriptItem& result = item.Children[1];
        const TScriptItem& decls = Kind(item.Children[2], u"decls");
        const TScriptItem& body = item.Children[3];
        const bool forward = body.Name == u"forward";
        if (forward)
            Expect(body, u"forward", 0, 0);

        TScriptRoutine* routine = nullptr;
        // A forward is completed only from the same scope, by a declaration that has a body. In
        // other cases the routine is taken as new, and Declare then refuses a second forward or a
        // second body as a redeclaration.
        if (auto it = Scope().Names.find(LowerCase(item.Text));
            it != Scope().Names.end() && it->second.Kind == TSymbolKind::RoutineName && !it->second.Routine->Body && !forward)
            routine = it->second.Routine; // the body of a forward declaration
        const bool declared = routine != nullptr;
        if (!routine) {
            FProgram.Routines.push_back(std::make_unique<TScriptRoutine>());
            routine = FProgram.Routines.back().get();
            // The main program has level 0, a routine declared in it level 1 and a routine nested
            // in that one level 2.
            routine->Level = Level() + 1;
            routine->Info.Name = item.Text;
            TSymbol symbol = Symbol(TSymbolKind::RoutineName, Level());
            symbol.Routine = routine;
            // The name goes into the surrounding scope before the body is checked, so the routine
            // can call itself and its nested routines can call it.
            Declare(item, item.Text, std::move(symbol));
        }

        // Parameters, Result and local declarations share this one scope, so a local variable may
        // not repeat the name of a parameter.
        FScopes.push_back({{}, routine, routine->Level});
        // The counters start from zero so that a break or a bare raise in the body cannot refer to
        // a loop or handler outside the routine.
        const Integer savedLoops = std::exchange(FLoops, 0), savedHandlers = std::exchange(FHandlers, 0);
        std::vector<TScriptParam> info;
        std::vector<TScriptRoutine::TParamSlot> slots;
        std::vector<const TScriptType*> slotTypes;
        for (const auto& param : params.Children) {
            // Passing the item's own name makes this a test of the number of children alone; the
            // kind is checked by the chain below.
            Expect(param, param.Name, 1, 1);
            TScriptParamMode mode;
            if (param.Name == u"value")
                mode = TScriptParamMode::Value;
            else if (param.Name == u"const")
                mode = TScriptParamMode::Const;
            else if (param.Name == u"var")
                mode = TScriptParamMode::Var;
            else
                Fail(param, u"Parameter expected, found '" + param.Name + u"'");
            const TScriptType* type = Type(param.Children[0]);
            // Parameters take the slots 0, 1, 2 and so on in the order of declaration. They are
            // collected in local lists first, because the routine may still hold those of its
            // forward declaration for comparison.
            const Integer index = Integer(slots.size());
            TSymbol symbol = Symbol(mode == TScriptParamMode::Var ? TSymbolKind::VarParam : TSymbolKind::Variable, routine->Level);
            symbol.Type = type;
            symbol.Slot = index;
            symbol.ReadOnly = mode == TScriptParamMode::Const;
            Declare(param, param.Text, std::move(symbol));
            slots.push_back({mode, type});
            slotTypes.push_back(type);
            info.push_back({param.Text, type->Name, mode});
        }
        // Calls checked against the forward declaration must fit the body.
        bool differs = declared && (slots.size() != routine->Params.size() ||
                                    (result.Name == u"none") != (routine->ResultType == nullptr));
        // Modes and type kinds are compared position by position; names are not, so the body may
        // call its parameters differently. The size test above guarantees that the index is valid
        // in both lists.
        for (size_t i = 0; declared && !differs && i < slots.size(); ++i)
            differs = slots[i].Mode != routine->Params[i].Mode || slots[i].Type->Kind != routine->Params[i].Type->Kind;
        if (differs)
            Fail(item, u"Declaration of '" + item.Text + u"' differs from previous declaration");
        // The body's own lists replace those of the forward declaration. This also drops the
        // result slot reserved then; it is reserved again below at the same index, as the number
        // of parameters is the same.
        routine->Params = std::move(slots);
        routine->Slots = std::move(slotTypes);
        routine->Info.Params = std::move(info);
        if (result.Name == u"none") {
            Expect(result, u"none", 0, 0);
        } else {
            routine->ResultType = Type(result);
            routine->Info.ResultType = routine->ResultType->Name;
            // The result follows the parameters: with two parameters it is slot 2. Declaring it as
            // "Result" in the same scope rules out a parameter of that name.
            routine->ResultSlot = NewSlot(routine->ResultType);
            TSymbol symbol = Symbol(TSymbolKind::Result, routine->Level);
            symbol.Type = routine->ResultType;
            symbol.Slot = routine->ResultSlot;
            Declare(result, u"Result", std::move(symbol));
        }
        if (forward) {
            // Body stays null here. That is how a later declaration recognises the forward, and
            // how the end of the check finds one that was never completed.
            FForwards.emplace_back(routine, &item);
            if (!decls.Children.empty())
                Fail(decls, u"A forward declaration has no declarations");
        } else {
            for (const auto& decl : decls.Children)
                Declaration(decl);
            routine->Body = Block(Kind(body, u"block"));
        }
        FLoops = savedLoops;
        FHandlers = savedHandlers;
        FScopes.pop_back();
    }

    // --- Constants -----------------------------------------------------------

    Variant Fold(const TScriptItem& item, const TScriptExpr& expr)
    {
        // There is no running program behind this evaluation, hence the null. It is meant for
        // expressions marked Constant, which callers test before they come here.
        TScriptRun run{FEngine, nullptr};
        try {
            return expr.Eval(run);
        } catch (const Exception& e) {
            // An error raised while computing a constant becomes a compile error at the constant's
            // position, with the original message.
            Fail(item, e.Message());
        }
    }
    // A constant that must be ordinal, as array bounds are. A value that ScriptOrdinal refuses is
    // reported at the item like any other mistake in the script.
    Int64 ConstantInteger(const TScriptItem& item)
    {
        TScriptExprPtr expr = Expr(item);
        if (!expr->Constant)
            Fail(item, u"Constant expression expected");
        const Variant value = Fold(item, *expr);
        try {
            return ScriptOrdinal(value);
        } catch (const Exception&) {
            Fail(item, u"Ordinal constant expected");
        }
    }

    // --- Statements ----------------------------------------------------------

    TScriptStmtPtr Block(const TScriptItem& item)
    {
        // Does not test the item's kind, so callers do that first where it is not already known.
        // No children give a valid block that does nothing.
        std::vector<TScriptStmtPtr> statements;
        for (const auto& child : item.Children)
            statements.push_back(Statement(child));
        return ScriptNodes::Block(std::move(statements));
    }

    // Counts a loop for as long as the object lives, so the count falls again however the block is
    // left. It must be created before the loop's body is checked.
    struct TLoop {
        Integer& Count;
        explicit TLoop(Integer& count) : Count(++count) {}
        ~TLoop() { --Count; }
    };

    // Chooses by the item's kind and returns the finished node; it calls itself for nested
    // statements. An unknown kind falls through to the error at the end.
    TScriptStmtPtr Statement(const TScriptItem& item)
    {
        const std::u16string_view kind = item.Name;
        if (kind == u"block")
            return Block(item);
        if (kind == u"empty") {
            Expect(item, u"empty", 0, 0);
            return ScriptNodes::Block({});
        }
        if (kind == u"assign") {
            Expect(item, u"assign", 2, 2);
            std::unique_ptr<TScriptPlace> place = Target(item.Children[0]);
            TScriptExprPtr value = Expr(item.Children[1]);
            CheckAssignable(item.Children[1], *place->Type, *value->Type);
            return Assign(std::move(place), std::move(value));
        }
        if (kind == u"call") {
            Expect(item, u"call", 1, 1);
            // Inc, Dec and SetLength are tried first, because as ordinary calls they would be
            // undeclared names. In other cases the expression is evaluated for its effect and its
            // value dropped.
            if (TScriptStmtPtr intrinsic = IntrinsicStatement(item.Children[0]))
                return intrinsic;
            return Evaluate(Expr(item.Children[0]));
        }
        if (kind == u"if") {
            Expect(item, u"if", 2, 3);
            TScriptExprPtr condition = Condition(item.Children[0]);
            // Kept in a variable so that the first branch is checked before the else branch; the
            // order in which function arguments are evaluated is not fixed, and the first error
            // reported would vary.
            TScriptStmtPtr then = Statement(item.Children[1]);
            return If(std::move(condition), std::move(then),
                      item.Children.size() > 2 ? Statement(item.Children[2]) : nullptr);
        }
        if (kind == u"case")
            return CaseStatement(item);
        if (kind == u"for") {
            Expect(item, u"for", 4, 4);
            if (item.Text != u"to" && item.Text != u"downto")
                Fail(item, u"'to' or 'downto' expected");
            const TScriptItem& name = item.Children[0];
            Expect(name, u"name", 0, 0);
            const TSymbol* symbol = Find(name.Text);
            // The counter must belong to the routine that contains the loop. Variables of an
            // enclosing routine, var parameters, Result, const parameters and handler variables
            // are refused; a value parameter is allowed, and in the main block so are its own
            // variables.
            if (!symbol || symbol->Kind != TSymbolKind::Variable || symbol->Level != Level() || symbol->ReadOnly)
                Fail(name, u"For loop control variable must be a local variable");
            if (!symbol->Type->IsOrdinal() && symbol->Type->Kind != TScriptKind::Variant)
                Fail(name, u"Ordinal type required");
            // Zero hops, since the counter was just found to be at the current level.
            auto counter = Local(0, symbol->Slot, symbol->Type);
            TScriptExprPtr from = Expr(item.Children[1]), to = Expr(item.Children[2]);
            TLoop loop(FLoops);
            return For(std::move(counter), std::move(from), std::move(to), item.Text == u"downto",
                       Statement(item.Children[3]));
        }
        if (kind == u"while") {
            Expect(item, u"while", 2, 2);
            TScriptExprPtr condition = Condition(item.Children[0]);
            TLoop loop(FLoops);
            return While(std::move(condition), Statement(item.Children[1]));
        }
        if (kind == u"repeat") {
            Expect(item, u"repeat", 2, 2);
            TScriptStmtPtr body;
            {
                TLoop loop(FLoops);
                body = Block(Kind(item.Children[0], u"block"));
            }
            return Repeat(std::move(body), Condition(item.Children[1]));
        }
        if (kind == u"break" || kind == u"continue") {
            Expect(item, kind, 0, 0);
            // The count is not reset by try or with, so a break inside a try block within a loop
            // is accepted.
            if (FLoops == 0)
                Fail(item, u"BREAK or CONTINUE outside of loop");
            return Flow(kind == u"break" ? TScriptFlow::Break : TScriptFlow::Continue);
        }
        if (kind == u"exit") {
            Expect(item, u"exit", 0, 1);
            if (item.Children.empty())
                return Flow(TScriptFlow::Exit);
            // A negative slot means the routine has no result: a procedure or the main program.
            if (Routine().ResultSlot < 0)
                Fail(item, u"Exit with a value outside a function");
            std::vector<TScriptStmtPtr> statements;
            TScriptExprPtr value = Expr(item.Children[0]);
            CheckAssignable(item.Children[0], *Routine().ResultType, *value->Type);
            // An exit with a value becomes two statements: an assignment to the result slot and
            // then a plain exit. It follows the same type rules as an assignment to Result.
            statements.push_back(Assign(Local(0, Routine().ResultSlot, Routine().ResultType), std::move(value)));
            statements.push_back(Flow(TScriptFlow::Exit));
            return ScriptNodes::Block(std::move(statements));
        }
        if (kind == u"try")
            return TryStatement(item);
        if (kind == u"raise") {
            Expect(item, u"raise", 0, 1);
            if (item.Children.empty()) {
                // The test is by position in the text: a raise without operand must stand inside
                // an except part, its else block included. The try body itself does not count.
                if (FHandlers == 0)
                    Fail(item, u"Re-raising an exception is only allowed in exception handlers");
                return Raise(nullptr);
            }
            return Raise(Expr(item.Children[0]));
        }
        if (kind == u"with")
            return WithStatement(item);
        Fail(item, u"Statement expected, found '" + item.Name + u"'");
    }

    // Accepts a Variant as well, because its content is known only at run time. Numbers are
    // refused, so "while 1 do" does not compile.
    TScriptExprPtr Condition(const TScriptItem& item)
    {
        TScriptExprPtr condition = Expr(item);
        const TScriptKind k = condition->Type->Kind;
        if (k != TScriptKind::Boolean && k != TScriptKind::Variant)
            Fail(item, u"Type of expression must be BOOLEAN");
        return condition;
    }

    // The last child of case and except may be their "else" block.
    bool ElseBlock(const TScriptItem& parent, size_t i, TScriptStmtPtr& otherwise)
    {
        const TScriptItem& child = parent.Children[i];
        // An else that is not the last child gives false, and the caller then reports it as a
        // misplaced item when it expects a branch or handler.
        if (child.Name != u"else" || i + 1 != parent.Children.size())
            return false;
        Expect(child, u"else", 1, 1);
        otherwise = Block(Kind(child.Children[0], u"block"));
        return true;
    }

    // The first child is the selector, the rest are branches, with an optional else at the end.
    // Labels must be constant, so they are evaluated here and stored as values.
    TScriptStmtPtr CaseStatement(const TScriptItem& item)
    {
        Expect(item, u"case", 1, -1);
        TScriptExprPtr selector = Expr(item.Children[0]);
        std::vector<TCaseBranch> branches;
        TScriptStmtPtr otherwise;
        for (size_t i = 1; i < item.Children.size(); ++i) {
            const TScriptItem& child = item.Children[i];
            if (ElseBlock(item, i, otherwise))
                continue;
            Expect(child, u"branch", 2, 2);
            const TScriptItem& labels = child.Children[0];
            Expect(labels, u"labels", 1, -1);
            TCaseBranch branch;
            for (const auto& label : labels.Children) {
                if (label.Name == u"range") {
                    Expect(label, u"range", 2, 2);
                    branch.Ranges.emplace_back(ConstantValue(label.Children[0]), ConstantValue(label.Children[1]));
                } else {
                    // An empty second value marks a single label, while a range such as 1..5
                    // stores both ends. ConstantValue refuses Empty, so a real upper bound cannot
                    // be mistaken for this mark.
                    branch.Ranges.emplace_back(ConstantValue(label), Variant());
                }
            }
            branch.Statement = Statement(child.Children[1]);
            branches.push_back(std::move(branch));
        }
        return Case(std::move(selector), std::move(branches), std::move(otherwise));
    }

    // Unlike ConstantInteger this lets text and other non-ordinal values through, since case
    // labels need not be ordinal. Empty and object values are refused.
    Variant ConstantValue(const TScriptItem& item)
    {
        TScriptExprPtr expr = Expr(item);
        if (!expr->Constant)
            Fail(item, u"Constant expression expected");
        Variant value = Fold(item, *expr);
        if (value.IsEmpty() || value.VarType() == varUnknown || value.VarType() == varObject)
            Fail(item, u"Constant expression expected");
        return value;
    }

    // Has exactly two parts: the protected block and either a finally or an except. The except
    // part may hold handlers, an else block, both or nothing.
    TScriptStmtPtr TryStatement(const TScriptItem& item)
    {
        Expect(item, u"try", 2, 2);
        TScriptStmtPtr body = Block(Kind(item.Children[0], u"block"));
        const TScriptItem& second = item.Children[1];
        if (second.Name == u"finally") {
            Expect(second, u"finally", 1, 1);
            return TryFinally(std::move(body), Block(Kind(second.Children[0], u"block")));
        }
        Expect(second, u"except", 0, -1);
        std::vector<THandler> handlers;
        TScriptStmtPtr otherwise;
        // Raised after the body is checked and lowered after the last handler, so a raise without
        // operand is allowed in handlers and in the else block but not in the protected block.
        ++FHandlers;
        for (size_t i = 0; i < second.Children.size(); ++i) {
            const TScriptItem& child = second.Children[i];
            if (ElseBlock(second, i, otherwise))
                continue;
            Expect(child, u"on", 2, 2);
            const TScriptItem& typeItem = child.Children[0];
            Expect(typeItem, u"typeref", 0, 0);
            THandler handler;
            handler.Class = FindClassName(typeItem.Text);
            const TScriptClass* exception = FEngine.FindClass(u"Exception");
            // Script names are resolved first, so a type name declared in the script for an
            // exception class also works here. Classes outside the Exception family are refused.
            if (!handler.Class || !handler.Class->InheritsFrom(exception))
                Fail(typeItem, u"Exception class expected, found '" + typeItem.Text + u"'");
            if (!child.Text.empty()) {
                handler.Slot = NewSlot(&handler.Class->Type());
                // The variable gets its own scope, so several handlers of one try can each call
                // theirs E and the name is gone afterwards. Routine and level stay the same
                // because the slot belongs to the surrounding routine.
                FScopes.push_back({{}, &Routine(), Level()});
                TSymbol symbol = Symbol(TSymbolKind::Variable, Level());
                symbol.Type = &handler.Class->Type();
                symbol.Slot = handler.Slot;
                // Refuses assignments to the handler variable and its use as a var argument or
                // loop counter.
                symbol.ReadOnly = true;
                Declare(child, child.Text, std::move(symbol));
                handler.Statement = Statement(child.Children[1]);
                FScopes.pop_back();
            } else {
                handler.Statement = Statement(child.Children[1]);
            }
            handlers.push_back(std::move(handler));
        }
        --FHandlers;
        return TryExcept(std::move(body), std::move(handlers), std::move(otherwise));
    }

    // The last child is the body, all before it are objects, opened from left to right.
    TScriptStmtPtr WithStatement(const TScriptItem& item)
    {
        Expect(item, u"with", 2, -1);
        std::vector<std::pair<Integer, TScriptExprPtr>> slots;
        const size_t withs = FWiths.size();
        for (size_t i = 0; i + 1 < item.Children.size(); ++i) {
            TScriptExprPtr object = Expr(item.Children[i]);
            const TScriptKind k = object->Type->Kind;
            // Members must be known now to decide which names belong to the object, so a Variant
            // is not accepted here.
            if (k != TScriptKind::Record && k != TScriptKind::Class)
                Fail(item.Children[i], u"Record, object or class type required");
            // The slot holds the record itself, not a copy.
            const Integer slot = NewSlot(&ScriptVariantType());
            // Opened before the next object is checked, so in "with A, B do" the name B may be a
            // member of A.
            FWiths.push_back({Level(), slot, object->Type});
            slots.emplace_back(slot, std::move(object));
        }
        TScriptStmtPtr body = Statement(item.Children.back());
        // Closes just the objects opened by this statement; those of an outer with stay open.
        FWiths.resize(withs);
        return With(std::move(slots), std::move(body));
    }

    // Inc, Dec and SetLength change a variable.
    TScriptStmtPtr IntrinsicStatement(const TScriptItem& item)
    {
        // Gives nullptr for whatever is not one of the three calls, and the caller then treats the
        // item as an ordinary call.
        if (item.Name != u"callx" || item.Children.empty() || item.Children[0].Name != u"name")
            return nullptr;
        const UnicodeString& name = item.Children[0].Text;
        const bool inc = SameText(name, u"Inc"), dec = SameText(name, u"Dec"), setLength = SameText(name, u"SetLength");
        // A script declaration or host function of the same name takes precedence over the
        // built-in meaning.
        if ((!inc && !dec && !setLength) || Find(name) || FEngine.FindFunction(name))
            return nullptr;
        const size_t args = item.Children.size() - 1;
        // SetLength needs exactly two arguments; Inc and Dec take one or two. The number excludes
        // the routine's name, which is the first child.
        if (args < (setLength ? 2u : 1u) || args > 2)
            Fail(item, u"Wrong number of arguments for " + name);
        std::unique_ptr<TScriptPlace> place = Target(item.Children[1]);
        TScriptExprPtr second = args > 1 ? Expr(item.Children[2]) : nullptr;
        if (setLength) {
            const TScriptKind k = place->Type->Kind;
            if (k != TScriptKind::DynArray && k != TScriptKind::String)
                Fail(item.Children[1], u"Dynamic array or string expected");
            return SetLength(std::move(place), std::move(second));
        }
        if (!place->Type->IsOrdinal() && place->Type->Kind != TScriptKind::Variant)
            Fail(item.Children[1], u"Ordinal type required");
        // A null second argument means that no step was given.
        return IncDec(std::move(place), std::move(second), dec);
    }

    static bool IsScalar(const TScriptType& type) { return type.IsNumber() || type.Kind == TScriptKind::String; }

    // The rules for assignments, exit values and arguments passed by value. Integer to Double
    // passes, Double to Integer fails; Boolean accepts only Boolean; text and single characters
    // mix freely. A class accepts nil or a descendant, aggregates need the same kind. With a
    // Variant on either side the decision is left to run time.
    void CheckAssignable(const TScriptItem& item, const TScriptType& target, const TScriptType& source)
    {
        if (target.Kind == TScriptKind::Variant || source.Kind == TScriptKind::Variant)
            return;
        bool ok;
        if (target.Kind == TScriptKind::Class)
            ok = source.Kind == TScriptKind::Nil ||
                 (source.Kind == TScriptKind::Class && source.Class->InheritsFrom(target.Class));
        else if (target.IsAggregate())
            ok = source.Kind == target.Kind;
        else if (target.Kind == TScriptKind::String || target.Kind == TScriptKind::Char)
            ok = source.Kind == TScriptKind::String || source.Kind == TScriptKind::Char;
        else if (target.Kind == TScriptKind::Boolean)
            ok = source.Kind == TScriptKind::Boolean;
        else
            ok = source.IsNumber() && source.Kind != TScriptKind::Boolean && source.Kind != TScriptKind::Char &&
                 !((target.Kind != TScriptKind::Single && target.Kind != TScriptKind::Double) &&
                   (source.Kind == TScriptKind::Single || source.Kind == TScriptKind::Double));
        (void)IsScalar;
        if (!ok)
            Fail(item, u"Incompatible types: '" + target.Name + u"' and '" + source.Name + u"'");
    }

    // --- Places --------------------------------------------------------------

    std::unique_ptr<TScriptPlace> Target(const TScriptItem& item)
    {
        // A function's own name on the left is its result.
        if (item.Name == u"name") {
            // Applies only inside the function itself or a routine nested in it; otherwise the
            // name falls through and is treated as a call. The hops count outward from here: a
            // routine at level 2 that assigns to its level 1 function reaches 2 - 1 = 1 frame up.
            if (const TSymbol* symbol = Find(item.Text); symbol && symbol->Kind == TSymbolKind::RoutineName)
                for (auto scope = FScopes.rbegin(); scope != FScopes.rend(); ++scope)
                    if (scope->Routine == symbol->Routine && symbol->Routine->ResultSlot >= 0)
                        return Local(Level() - symbol->Routine->Level, symbol->Routine->ResultSlot,
                                     symbol->Routine->ResultType);
        }
        TScriptExprPtr expr = Expr(item);
        auto* place = dynamic_cast<TScriptPlace*>(expr.get());
        // Const parameters and handler variables are places but marked read-only; constants and
        // call results are no places at all.
        if (!place || place->ReadOnly)
            Fail(item, u"Left side cannot be assigned to");
        // Ownership changes hands only after the tests have passed, so on failure the expression
        // is still freed by its first owner.
        expr.release();
        return std::unique_ptr<TScriptPlace>(place);
    }

    // --- Expressions ---------------------------------------------------------

    TScriptExprPtr Expr(const TScriptItem& item)
    {
        // The entry point for expressions. Constant parts are computed at once, so 2 * 3 becomes a
        // single node with the value 6 and the type of the original. A constant part whose
        // evaluation raises is therefore refused even in a branch that would never run.
        TScriptExprPtr expr = Expression(item);
        // A place stays as it is, because a plain value in its stead could no longer serve as a
        // place.
        if (expr->Constant && !dynamic_cast<TScriptPlace*>(expr.get())) {
            const TScriptType* type = expr->Type;
            return Constant(Fold(item, *expr), type);
        }
        return expr;
    }

    static const TScriptType* Builtin(const char16_t* name) { return FindBuiltinScriptType(name); }

    // Builds the node for one item without folding it; operands go through Expr and so arrive
    // already folded. The kinds handled here are those of expressions, and a statement or type
    // item ends in the error at the bottom.
    TScriptExprPtr Expression(const TScriptItem& item)
    {
        const std::u16string_view kind = item.Name;
        if (kind == u"int") {
            Expect(item, u"int", 0, 0);
            Int64 value;
            if (!TryStrToInt64(item.Text, value))
                Fail(item, u"Invalid number '" + item.Text + u"'");
            // 2147483647 is an Integer, 2147483648 an Int64. A number that does not fit an Int64
            // either has been refused above.
            if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max())
                return Constant(Integer(value), Builtin(u"Integer"));
            return Constant(value, Builtin(u"Int64"));
        }
        if (kind == u"real") {
            Expect(item, u"real", 0, 0);
            Extended value;
            // The invariant settings keep the script's decimal separator independent of the user's
            // regional settings. A number that reads as infinite is refused.
            if (!TryStrToFloat(item.Text, value, InvariantFormatSettings()) || !std::isfinite(value))
                Fail(item, u"Invalid number '" + item.Text + u"'");
            return Constant(Double(value), Builtin(u"Double"));
        }
        if (kind == u"str") {
            Expect(item, u"str", 0, 0);
            // A text of one character has the type Char, any other string. CheckAssignable lets
            // the two stand for each other, so 'a' can still be assigned to a string variable.
            return Constant(item.Text, Builtin(item.Text.size() == 1 ? u"Char" : u"string"));
        }
        if (kind == u"nil") {
            Expect(item, u"nil", 0, 0);
            // A null object with a type of its own, which CheckAssignable accepts for any class.
            return Constant(Variant(static_cast<TObject*>(nullptr)), &ScriptNilType());
        }
        if (kind == u"name") {
            Expect(item, u"name", 0, 0);
            return Name(item, nullptr);
        }
        if (kind == u"member") {
            Expect(item, u"member", 1, 1);
            return Member(item, nullptr, false);
        }
        if (kind == u"callx") {
            Expect(item, u"callx", 1, -1);
            const TScriptItem& callee = item.Children[0];
            if (callee.Name == u"name") {
                Expect(callee, u"name", 0, 0);
                return Name(callee, &item);
            }
            if (callee.Name == u"member") {
                Expect(callee, u"member", 1, 1);
                // The flag tells a Variant's member apart when it is written with parentheses:
                // "V.Name()" is a call, while "V.Name" leaves open what the member is.
                return Member(callee, &item, true);
            }
            Fail(callee, u"Routine expected");
        }
        if (kind == u"index") {
            Expect(item, u"index", 2, -1);
            return Index(item);
        }
        if (kind == u"binop") {
            Expect(item, u"binop", 2, 2);
            // The right side is resolved as a class name instead of being checked as an
            // expression, which would fail with "found the type".
            if (item.Text == u"is" || item.Text == u"as") {
                const TScriptItem& right = item.Children[1];
                const TScriptClass* cls = right.Name == u"name" ? FindClassName(right.Text) : nullptr;
                if (!cls)
                    Fail(right, u"Class type expected");
                TScriptExprPtr object = Expr(item.Children[0]);
                const TScriptKind k = object->Type->Kind;
                if (k != TScriptKind::Class && k != TScriptKind::Variant && k != TScriptKind::Nil)
                    Fail(item.Children[0], u"Object expected");
                return item.Text == u"is" ? Is(std::move(object), cls) : As(std::move(object), cls);
            }
            auto op = BinaryOps().find(item.Text);
            if (op == BinaryOps().end())
                Fail(item, u"Unknown operator '" + item.Text + u"'");
            // Two declarations in a row keep the left operand checked before the right one, so the
            // leftmost error is reported.
            TScriptExprPtr left = Expr(item.Children[0]), right = Expr(item.Children[1]);
            return Binary(op->second, std::move(left), std::move(right));
        }
        if (kind == u"unop") {
            Expect(item, u"unop", 1, 1);
            TScriptExprPtr operand = Expr(item.Children[0]);
            if (item.Text == u"not")
                return Not(std::move(operand));
            if (item.Text == u"-")
                return Negate(std::move(operand));
            if (item.Text == u"+")
                return operand;
            Fail(item, u"Unknown operator '" + item.Text + u"'");
        }
        if (kind == u"setcons") {
            // Pairs of lower and upper end; a single element has a null second part.
            std::vector<std::pair<TScriptExprPtr, TScriptExprPtr>> elements;
            bool constant = true;
            for (const auto& element : item.Children) {
                if (element.Name == u"range") {
                    Expect(element, u"range", 2, 2);
                    elements.emplace_back(Expr(element.Children[0]), Expr(element.Children[1]));
                    constant = constant && elements.back().first->Constant && elements.back().second->Constant;
                } else {
                    elements.emplace_back(Expr(element), nullptr);
                    constant = constant && elements.back().first->Constant;
                }
            }
            // A constructor has no declared type, so it gets a new one with Integer as its nominal
            // element. Assigning it to a "set of" type works because sets are compared by kind
            // alone.
            TScriptType* type = NewType(TScriptKind::Set);
            type->Name = u"set";
            type->Element = Builtin(u"Integer");
            TScriptExprPtr set = SetConstructor(std::move(elements));
            set->Type = type;
            // Constant only when all elements are; Expr then replaces the constructor by the
            // finished set.
            set->Constant = constant;
            return set;
        }
        Fail(item, u"Expression expected, found '" + item.Name + u"'");
    }

    // A name, called with the arguments of call when given.
    TScriptExprPtr Name(const TScriptItem& item, const TScriptItem* call)
    {
        // The innermost with comes first, so in nested with statements the inner object's member
        // wins, and a member hides a variable of the same name. The hops come out as 0, since a
        // with belongs to the routine being checked.
        for (auto with = FWiths.rbegin(); with != FWiths.rend(); ++with)
            if (HasMember(*with->Type, item.Text))
                return MemberOf(item, Local(Level() - with->Level, with->Slot, with->Type), item.Text, call,
                                call != nullptr);
        if (const TSymbol* symbol = Find(item.Text)) {
            const Integer hops = Level() - symbol->Level;
            switch (symbol->Kind) {
            case TSymbolKind::Variable:
            case TSymbolKind::Result: {
                NoArguments(item, call);
                auto place = Local(hops, symbol->Slot, symbol->Type);
                // The mark travels with the node so that Target can refuse it without knowing the
                // symbol.
                place->ReadOnly = symbol->ReadOnly;
                return place;
            }
            case TSymbolKind::VarParam:
                NoArguments(item, call);
                return VarParam(hops, symbol->Slot, symbol->Type);
            case TSymbolKind::Constant: NoArguments(item, call); return Constant(symbol->Value, symbol->Type);
            case TSymbolKind::TypeName:
                Fail(item, u"Expression expected, found the type '" + item.Text + u"'");
            case TSymbolKind::RoutineName: {
                const TScriptRoutine* routine = symbol->Routine;
                // Hops to the frame in which the routine was declared, where its own outer
                // variables live. The main block calling a level 1 routine gives 0 - 0 = 0, that
                // routine calling itself 1 - 0 = 1, and its call of a nested level 2 routine 1 - 1
                // = 0.
                return CallRoutine(routine, Level() - (routine->Level - 1),
                                   RoutineArguments(item, call, *routine));
            }
            }
        }
        if (const Variant* value = FEngine.FindConst(item.Text)) {
            NoArguments(item, call);
            // Typed as Variant whatever it holds, so its use is not restricted by the type checks
            // here.
            return Constant(*value, &ScriptVariantType());
        }
        if (const TScriptFunction* function = FEngine.FindFunction(item.Text))
            return CallHost(function, nullptr, HostArguments(item, call, *function),
                            ResultType(item, *function));
        // Reached only when nothing else matched; it merely gives a clearer message than an
        // undeclared name.
        if (FindClassName(item.Text))
            Fail(item, u"Expression expected, found the type '" + item.Text + u"'");
        Fail(item, u"Undeclared identifier: '" + item.Text + u"'");
    }

    static void NoArguments(const TScriptItem& item, const TScriptItem* call)
    {
        if (call)
            Fail(item, u"'" + item.Text + u"' is not a routine");
    }

    // A host function that names no result type is treated as giving a Variant, so its call may be
    // used wherever a Variant may.
    const TScriptType* ResultType(const TScriptItem& item, const TScriptFunction& function)
    {
        if (function.ResultType.empty())
            return &ScriptVariantType();
        return HostType(item, function.ResultType);
    }
    const TScriptType* HostType(const TScriptItem& item, const UnicodeString& name)
    {
        // Array types made from the name are handed to the program, which keeps them alive for the
        // nodes that point to them.
        const TScriptType* type = ScriptHostType(FEngine, name, FProgram.Types);
        if (!type)
            Fail(item, u"Undeclared identifier: '" + name + u"'");
        return type;
    }

    // A null call means the routine was named without parentheses. That counts as no arguments, so
    // "Foo" and "Foo()" are the same for a routine without parameters.
    std::vector<TArgument> RoutineArguments(const TScriptItem& item, const TScriptItem* call,
                                            const TScriptRoutine& routine)
    {
        const size_t count = call ? call->Children.size() - 1 : 0;
        if (count != routine.Params.size())
            Fail(item, count < routine.Params.size() ? u"Not enough actual parameters" : u"Too many actual parameters");
        std::vector<TArgument> args;
        for (size_t i = 0; i < count; ++i) {
            const TScriptItem& arg = call->Children[i + 1];
            const auto& param = routine.Params[i];
            args.push_back(Argument(arg, param.Mode, param.Type, true));
        }
        return args;
    }

    // Works as RoutineArguments does, with two differences: parameter types are resolved from
    // their names at each call, and var arguments need not be addressable.
    std::vector<TArgument> HostArguments(const TScriptItem& item, const TScriptItem* call,
                                         const TScriptFunction& function, size_t first = 1)
    {
        const size_t count = call ? call->Children.size() - first : 0;
        if (count != function.Params.size())
            Fail(item, count < function.Params.size() ? u"Not enough actual parameters" : u"Too many actual parameters");
        std::vector<TArgument> args;
        for (size_t i = 0; i < count; ++i) {
            const auto& param = function.Params[i];
            args.push_back(Argument(call->Children[i + first], param.Mode, HostType(item, param.TypeName), false));
        }
        return args;
    }

    // Prepares one argument. A var argument must be an assignable place; others are expressions
    // checked like an assignment to the parameter. byReference is set for script routines, which
    // need a real variable to refer to.
    TArgument Argument(const TScriptItem& arg, TScriptParamMode mode, const TScriptType* type, bool byReference)
    {
        TArgument argument;
        if (mode == TScriptParamMode::Var) {
            std::unique_ptr<TScriptPlace> place = Target(arg);
            if (byReference && !place->Addressable)
                Fail(arg, u"Variable required");
            // The kinds must match, because a reference cannot convert: an Integer variable does
            // not fit a var Double parameter. A Variant on either side is let through.
            if (byReference && type->Kind != TScriptKind::Variant && place->Type->Kind != TScriptKind::Variant &&
                place->Type->Kind != type->Kind)
                Fail(arg, u"Types of actual and formal var parameters must be identical");
            // Taken before the move. Place does not own the node; it points to the one that Value
            // owns, so both must stay together.
            argument.Place = place.get();
            argument.Value = std::move(place);
            return argument;
        }
        // The same brackets mean a set elsewhere. Where a dynamic array is expected, [1, 2, 3] is
        // built as an array of the parameter's type.
        if (type->Kind == TScriptKind::DynArray && arg.Name == u"setcons") {
            std::vector<TScriptExprPtr> elements;
            for (const auto& element : arg.Children) {
                if (element.Name == u"range")
                    Fail(element, u"A range is no array element");
                elements.push_back(Expr(element));
            }
            argument.Value = ArrayConstructor(type, std::move(elements));
        } else {
            argument.Value = Expr(arg);
            CheckAssignable(arg, *type, *argument.Value->Type);
        }
        // A value already of the parameter's type needs no conversion.
        const TScriptKind given = argument.Value->Type->Kind;
        // Passing an Integer to an Integer parameter leaves Type unset, passing it to a Double
        // sets it. Aggregates, Variants and classes set it even for equal kinds, since for them
        // the kind alone does not settle everything.
        if (given != type->Kind || type->IsAggregate() || type->Kind == TScriptKind::Variant ||
            type->Kind == TScriptKind::Class)
            argument.Type = type;
        return argument;
    }

    // Decides whether a with object claims a name. Other kinds have no members that could be known
    // here, so they give false.
    static bool HasMember(const TScriptType& type, std::u16string_view name)
    {
        if (type.Kind == TScriptKind::Record)
            return type.FieldIndex(name) >= 0;
        return type.Kind == TScriptKind::Class &&
               (type.Class->FindMethod(name) || type.Class->FindProperty(name));
    }

    // object.Name, called with call's arguments; indexes: an indexed property's.
    TScriptExprPtr Member(const TScriptItem& item, const TScriptItem* call, bool isCall)
    {
        const TScriptItem& objectItem = item.Children[0];
        // "Name.Member" is a constructor call only when the name has no other meaning; a variable,
        // host constant or host function of that name comes first.
        if (objectItem.Name == u"name" && !Find(objectItem.Text) && !FEngine.FindConst(objectItem.Text) &&
            !FEngine.FindFunction(objectItem.Text))
            if (const TScriptClass* cls = FindClassName(objectItem.Text)) {
                const TScriptFunction* ctor = cls->FindConstructor(item.Text);
                if (!ctor)
                    Fail(item, u"Constructor expected, found '" + item.Text + u"'");
                return Construct(cls, ctor, HostArguments(item, call, *ctor));
            }
        return MemberOf(item, Expr(objectItem), item.Text, call, isCall);
    }

    // Resolves a member by the object's static type: a record's to a field index, a class's to a
    // method or property, a Variant's by name at run time. call and indexes both carry their
    // values from the second child on, and callers pass at most one of them.
    TScriptExprPtr MemberOf(const TScriptItem& item, TScriptExprPtr object, const UnicodeString& name,
                            const TScriptItem* call, bool isCall, const TScriptItem* indexes = nullptr)
    {
        const TScriptType& type = *object->Type;
        if (type.Kind == TScriptKind::Record) {
            const Integer field = type.FieldIndex(name);
            if (field < 0)
                Fail(item, u"Undeclared identifier: '" + name + u"'");
            if (call)
                Fail(item, u"'" + name + u"' is not a routine");
            return Field(std::move(object), field, type.Fields[size_t(field)].Type);
        }
        if (type.Kind == TScriptKind::Class) {
            if (const TScriptFunction* method = type.Class->FindMethod(name)) {
                if (indexes)
                    Fail(item, u"'" + name + u"' is no indexed property");
                return CallHost(method, std::move(object), HostArguments(item, call, *method),
                                ResultType(item, *method));
            }
            if (const TScriptProperty* property = type.Class->FindProperty(name)) {
                if (call)
                    Fail(item, u"'" + name + u"' is not a routine");
                const size_t count = indexes ? indexes->Children.size() - 1 : 0;
                // An indexed property named without indexes fails here, as does a plain one given
                // some.
                if (count != property->IndexTypes.size())
                    Fail(item, u"Wrong number of indexes for '" + name + u"'");
                std::vector<TArgument> args;
                for (size_t i = 0; i < count; ++i)
                    args.push_back(Argument(indexes->Children[i + 1], TScriptParamMode::Const,
                                            HostType(item, property->IndexTypes[i]), false));
                return Property(std::move(object), property, std::move(args), HostType(item, property->TypeName));
            }
            Fail(item, u"Undeclared identifier: '" + name + u"'");
        }
        // Neither the name nor the number of arguments can be checked for a Variant, so all of it
        // is handed to the run time.
        if (type.Kind == TScriptKind::Variant) {
            std::vector<TScriptExprPtr> args;
            const TScriptItem* list = call ? call : indexes;
            if (list)
                for (size_t i = 1; i < list->Children.size(); ++i)
                    args.push_back(Expr(list->Children[i]));
            return DynamicMember(std::move(object), name, std::move(args), isCall);
        }
        Fail(item, u"Record, object or class type required");
    }

    // Decides whether the brackets belong to a property or to the value in front of them.
    // "List.Items[0]" passes 0 to an indexed property, while "Rec.Values[0]" first reads the field
    // and then takes its element.
    TScriptExprPtr Index(const TScriptItem& item)
    {
        const TScriptItem& base = item.Children[0];
        // An indexed property takes all indexes at once.
        if (base.Name == u"member") {
            Expect(base, u"member", 1, 1);
            const TScriptItem& objectItem = base.Children[0];
            // A class name in front of the dot is not an object. It is left to Member, which
            // expects a constructor there.
            if (!(objectItem.Name == u"name" && !Find(objectItem.Text) && FindClassName(objectItem.Text))) {
                TScriptExprPtr object = Expr(objectItem);
                const TScriptType& type = *object->Type;
                // For a Variant it cannot be known here whether the member is an indexed property,
                // so the indexes go along with the name.
                const bool property = (type.Kind == TScriptKind::Class && type.Class->FindProperty(base.Text) &&
                                       !type.Class->FindProperty(base.Text)->IndexTypes.empty()) ||
                                      type.Kind == TScriptKind::Variant;
                if (property)
                    return MemberOf(base, std::move(object), base.Text, nullptr, false, &item);
                return Elements(item, MemberOf(base, std::move(object), base.Text, nullptr, false));
            }
        }
        return Elements(item, Expr(base));
    }

    // Applies the indexes one after another, so A[1, 2] equals A[1][2] and the second index is
    // checked against the element type of the first. A Variant stays a Variant at each step.
    TScriptExprPtr Elements(const TScriptItem& item, TScriptExprPtr expr)
    {
        for (size_t i = 1; i < item.Children.size(); ++i) {
            const TScriptItem& indexItem = item.Children[i];
            TScriptExprPtr index = Expr(indexItem);
            const TScriptType& type = *expr->Type;
            if (index->Type->Kind != TScriptKind::Variant && !index->Type->IsOrdinal())
                Fail(indexItem, u"Ordinal type required");
            if (type.Kind == TScriptKind::Array || type.Kind == TScriptKind::DynArray)
                expr = Element(std::move(expr), std::move(index), type.Element);
            else if (type.Kind == TScriptKind::String || type.Kind == TScriptKind::Char)
                expr = StringChar(std::move(expr), std::move(index));
            else if (type.Kind == TScriptKind::Variant)
                expr = Element(std::move(expr), std::move(index), &ScriptVariantType());
            else
                Fail(indexItem, u"Array type required");
        }
        return expr;
    }
};
} // namespace

// Takes the tree over and returns the finished program. A compile error leaves as an exception,
// and what was built so far is freed with the program.
std::unique_ptr<TScriptProgram> CheckScriptProgram(TScriptItem tree, TScriptEngine& engine)
{
    // Stands before the check, which calls itself once or more for each level of nesting in the
    // tree.
    CheckScriptNesting(tree);
    auto program = std::make_unique<TScriptProgram>();
    // The tree moves into the program before the check, because the checker keeps pointers to its
    // items.
    program->Tree = std::move(tree);
    TScriptChecker(engine, *program).Program(program->Tree);
    return program;
}
