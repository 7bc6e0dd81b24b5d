/*
 * Turns script text into a tree of TScriptItem by recursive descent, looking one token ahead. An
 * item carries a kind word, a text, a source position and children whose meaning depends on their
 * order, so changing what a method adds, or when, changes what readers of the tree must expect.
 * Names and types are taken as written; nothing here looks them up. ParseScript reads a whole
 * program and then measures the finished tree, while ParseScriptDeclaration reads a single routine
 * heading. Errors leave as EFastScriptCompileError and end the parse, since nothing here catches
 * them.
 */
#include "platform/script/ScriptParser.h"

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptErrors.h"
#include "platform/script/ScriptLexer.h"

namespace {
// FToken is the first token not yet consumed. A parse method starts with FToken on its first token
// and leaves it on the first token it does not own. Operators bind by call depth: Expression is
// loosest, then Simple, Term and Factor, with Primary at the bottom.
class TScriptParser {
public:
    explicit TScriptParser(std::u16string_view source) : FLexer(source) { FToken = FLexer.Next(); }

    // There is no program header: the text starts with declarations or "begin". The declarations
    // come first as children and the main block is the last one.
    TScriptItem Program()
    {
        TScriptItem program = Item(u"program");
        Declarations(program);
        program.Add(Block());
        Expect(u".");
        if (FToken.Kind != TScriptToken::End)
            Fail(u"End of text expected");
        return program;
    }

    // "constructor" is tested as a name because the lexer does not deliver it as a keyword.
    // Heading then treats it like a procedure, so its result is "none". The closing semicolon is
    // optional here.
    TScriptItem Declaration()
    {
        if (!FToken.IsKeyword(u"procedure") && !FToken.IsKeyword(u"function") && !IsName(u"constructor"))
            Fail(u"'procedure' or 'function' expected");
        // Must be set before Heading runs, which reads it to decide whether reserved words may
        // serve as the routine's name.
        FHostDeclaration = true;
        TScriptItem routine = Heading();
        Skip(u";");
        if (FToken.Kind != TScriptToken::End)
            Fail(u"End of text expected");
        return routine;
    }

private:
    TScriptLexer FLexer;
    TScriptLexeme FToken;
    Integer FDepth = 0;
    bool FHostDeclaration = false;

    // Counts the parser's own recursion, so no input can exhaust the stack.
    struct TNest {
        // One counter serves all nested constructs, and one source level may cost several counts:
        // a pair of parentheses adds two, one in Expression and one in Factor, and so does a
        // nested begin block, through StatementAt and Block.
        TScriptParser& Parser;
        explicit TNest(TScriptParser& parser) : Parser(parser)
        {
            // If this throws, the destructor does not run and the count stays raised, which does
            // no harm because the exception abandons the parse.
            if (++Parser.FDepth > ScriptMaxNesting)
                Parser.Fail(u"Nesting too deep");
        }
        ~TNest() { --Parser.FDepth; }
    };

    // Reports the position of FToken, so call it while the offending token is still current,
    // before any Take.
    [[noreturn]] void Fail(const UnicodeString& message) const
    {
        throw EFastScriptCompileError(FToken.Line, FToken.Column, message);
    }
    // Stamps the position of the current token, so make the item before taking the token it should
    // point at.
    TScriptItem Item(const char16_t* name, UnicodeString text = {}) const
    {
        TScriptItem item{name, std::move(text), {}, FToken.Line, FToken.Column};
        return item;
    }
    void Take() { FToken = FLexer.Next(); }
    // For words with a meaning only in certain places, such as "forward", "break" and "exit". They
    // arrive as ordinary identifiers and are compared without regard to case.
    bool IsName(std::u16string_view lower) const
    {
        return FToken.Kind == TScriptToken::Name && SameText(FToken.Text, lower);
    }
    // The kind test keeps a string literal with the text "end" from passing for the keyword. The
    // comparison is exact, so pass the spelling the lexer stores.
    bool At(std::u16string_view text) const
    {
        return (FToken.Kind == TScriptToken::Symbol || FToken.Kind == TScriptToken::Keyword) && FToken.Text == text;
    }
    // Consumes the token only on a match, which lets callers chain alternatives and use it as a
    // loop condition for separators.
    bool Skip(std::u16string_view text)
    {
        if (!At(text))
            return false;
        Take();
        return true;
    }
    void Expect(std::u16string_view text)
    {
        if (!Skip(text))
            Fail(u"'" + UnicodeString(text) + u"' expected");
    }
    // An item named by the next identifier, at its position.
    TScriptItem NamedItem(const char16_t* kind)
    {
        TScriptItem item = Item(kind);
        item.Text = Name();
        return item;
    }
    UnicodeString Name()
    {
        if (FToken.Kind != TScriptToken::Name)
            Fail(u"Identifier expected");
        UnicodeString name = FToken.Text;
        Take();
        return name;
    }
    // Hosts may name members by reserved words ("procedure Set"): after a
    // dot or in a host's declaration a word cannot mean anything else.
    UnicodeString MemberName()
    {
        // Whatever is not a word goes to Name, so a symbol or a number still fails with
        // "Identifier expected".
        if (FToken.Kind != TScriptToken::Keyword || !IsValidIdent(FToken.Text))
            return Name();
        UnicodeString name = FToken.Text;
        Take();
        return name;
    }

    // Sections may come in any order and repeat; their items go to the parent in source order. It
    // returns at the first token that opens no section and leaves it to the caller, whose Block
    // then demands "begin".
    void Declarations(TScriptItem& parent)
    {
        TScriptItem* decls = &parent;
        for (;;) {
            if (Skip(u"const")) {
                do {
                    TScriptItem item = NamedItem(u"const");
                    Expect(u"=");
                    item.Add(Expression());
                    Expect(u";");
                    decls->Add(std::move(item));
                } while (FToken.Kind == TScriptToken::Name);
            } else if (Skip(u"var")) {
                do
                    NamesWithType(*decls, u"var");
                while (Skip(u";") && FToken.Kind == TScriptToken::Name);
            } else if (Skip(u"type")) {
                do {
                    TScriptItem item = NamedItem(u"type");
                    Expect(u"=");
                    item.Add(Type());
                    Expect(u";");
                    decls->Add(std::move(item));
                } while (FToken.Kind == TScriptToken::Name);
            } else if (FToken.IsKeyword(u"procedure") || FToken.IsKeyword(u"function")) {
                decls->Add(Routine());
            } else {
                return;
            }
        }
    }

    // "a, b: T" as one item per name, each with its own copy of the type.
    void NamesWithType(TScriptItem& parent, const char16_t* kind)
    {
        // The names wait here because their shared type is only known after the colon.
        std::vector<TScriptItem> items;
        do
            items.push_back(NamedItem(kind));
        while (Skip(u","));
        Expect(u":");
        // Const, so that each Add below copies it; moving it into the first name would leave the
        // others without a type.
        const TScriptItem type = Type();
        for (auto& item : items) {
            item.Add(type);
            parent.Add(std::move(item));
        }
    }

    // Child 0 is "params" and child 1 the result, whatever kind of routine it is. Routine appends
    // to this, so the positions must hold.
    TScriptItem Heading()
    {
        TScriptItem routine = Item(u"routine");
        const bool function = FToken.IsKeyword(u"function");
        Take();
        routine.Text = FHostDeclaration ? MemberName() : Name();
        TScriptItem& params = routine.Add(Item(u"params"));
        if (Skip(u"(")) {
            if (!Skip(u")")) {
                do {
                    // The mode becomes the kind of each parameter in the group: "(var a, b: T; c:
                    // U)" gives the children var a, var b, value c.
                    const char16_t* mode = Skip(u"var") ? u"var" : Skip(u"const") ? u"const" : u"value";
                    NamesWithType(params, mode);
                } while (Skip(u";"));
                Expect(u")");
            }
        }
        if (function) {
            Expect(u":");
            routine.Add(Type());
        } else {
            // Holds the place of the result type, so that later children keep their index.
            routine.Add(Item(u"none"));
        }
        return routine;
    }

    // Adds two children after those of Heading: the local declarations at 2 and, at 3, either the
    // body block or the "forward" marker. Nested routines come back here through Declarations.
    TScriptItem Routine()
    {
        TNest nest(*this);
        TScriptItem routine = FromHere(&TScriptParser::Heading);
        Expect(u";");
        // Cannot be mistaken for anything else: after the heading only a declaration keyword or
        // "begin" may follow, never an identifier.
        if (IsName(u"forward")) {
            Take();
            Expect(u";");
            // Empty, but needed to keep the marker at index 3, where a body would stand.
            routine.Add(Item(u"decls"));
            routine.Add(Item(u"forward"));
            return routine;
        }
        TScriptItem& decls = routine.Add(Item(u"decls"));
        Declarations(decls);
        routine.Add(Block());
        Expect(u";");
        return routine;
    }

    // Items take the position where their text begins.
    template <class F>
    TScriptItem FromHere(F parse)
    {
        // Read before parsing, because many methods skip their keyword before they make the item.
        // For "while x do" the item is first stamped at "x" and is moved back to "while" here.
        const Integer line = FToken.Line, column = FToken.Column;
        TScriptItem item = (this->*parse)();
        item.Line = line;
        item.Column = column;
        return item;
    }

    TScriptItem Type() { return FromHere(&TScriptParser::TypeAt); }

    TScriptItem TypeAt()
    {
        TNest nest(*this);
        if (Skip(u"array")) {
            if (!Skip(u"[")) {
                Expect(u"of");
                TScriptItem dyn = Item(u"dynarray");
                dyn.Add(Type());
                return dyn;
            }
            // One "array" item per dimension, holding its low and high bound. The bounds are full
            // expressions; whether they are constant is not checked here.
            std::vector<TScriptItem> bounds;
            do {
                TScriptItem array = Item(u"array");
                array.Add(Expression());
                Expect(u"..");
                array.Add(Expression());
                bounds.push_back(std::move(array));
            } while (Skip(u","));
            Expect(u"]");
            Expect(u"of");
            TScriptItem element = Type();
            // array [a, b] of T is array [a] of array [b] of T
            for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
                // Works from the last dimension outwards, adding the element type as third child.
                // For "array [1..2, 3..4] of T" the first pass wraps T in 3..4, the second wraps
                // that in 1..2, and the outermost array is returned.
                it->Add(std::move(element));
                element = std::move(*it);
            }
            return element;
        }
        if (Skip(u"record")) {
            TScriptItem record = Item(u"record");
            // The semicolon after the last field may be left out, since a missing one just ends
            // the loop and "end" is checked next.
            while (FToken.Kind == TScriptToken::Name) {
                NamesWithType(record, u"field");
                if (!Skip(u";"))
                    break;
            }
            Expect(u"end");
            return record;
        }
        if (Skip(u"set")) {
            TScriptItem set = Item(u"set");
            Expect(u"of");
            set.Add(Type());
            return set;
        }
        // "string" is a keyword, so Name below would reject it.
        if (FToken.IsKeyword(u"string")) {
            TScriptItem ref = Item(u"typeref", u"string");
            Take();
            return ref;
        }
        TScriptItem ref = Item(u"typeref");
        ref.Text = Name();
        return ref;
    }

    TScriptItem Block()
    {
        TNest nest(*this);
        TScriptItem block = Item(u"block");
        Expect(u"begin");
        Statements(block, u"end");
        Expect(u"end");
        return block;
    }

    // Statements separated by ";" up to the word that ends them.
    void Statements(TScriptItem& block, std::u16string_view end, std::u16string_view end2 = {})
    {
        // The ending word is left in FToken for the caller. "a; b end" and "a; b; end" both work,
        // the second leaving at the top of the loop. An empty statement consumes nothing, yet the
        // loop cannot stall: it then either takes a semicolon, returns or fails.
        for (;;) {
            if (At(end) || (!end2.empty() && At(end2)))
                return;
            block.Add(Statement());
            if (!Skip(u";")) {
                if (!At(end) && (end2.empty() || !At(end2)))
                    Fail(u"';' expected");
                return;
            }
        }
    }

    TScriptItem Statement() { return FromHere(&TScriptParser::StatementAt); }

    TScriptItem StatementAt()
    {
        TNest nest(*this);
        // These tokens can follow a statement, so finding one first means there is none. The token
        // stays for the caller: "if a then else b" gets an empty then part.
        if (At(u";") || At(u"end") || At(u"until") || At(u"except") || At(u"finally") || At(u"else"))
            return Item(u"empty");
        if (At(u"begin"))
            return Block();
        if (Skip(u"if")) {
            TScriptItem item = Item(u"if");
            item.Add(Expression());
            Expect(u"then");
            item.Add(Statement());
            // The innermost open "if" takes the "else": in "if a then if b then c else d" it
            // belongs to b. A third child is present only when there is an else part.
            if (Skip(u"else"))
                item.Add(Statement());
            return item;
        }
        if (Skip(u"case"))
            return Case();
        if (Skip(u"for")) {
            TScriptItem item = Item(u"for");
            // The counter is a bare identifier, not an expression. Children are counter, start,
            // end and body, with the direction in Text.
            item.Add(NamedItem(u"name"));
            Expect(u":=");
            item.Add(Expression());
            if (Skip(u"to"))
                item.Text = u"to";
            else if (Skip(u"downto"))
                item.Text = u"downto";
            else
                Fail(u"'to' or 'downto' expected");
            item.Add(Expression());
            Expect(u"do");
            item.Add(Statement());
            return item;
        }
        if (Skip(u"while")) {
            TScriptItem item = Item(u"while");
            item.Add(Expression());
            Expect(u"do");
            item.Add(Statement());
            return item;
        }
        if (Skip(u"repeat")) {
            TScriptItem item = Item(u"repeat");
            TScriptItem& body = item.Add(Item(u"block"));
            Statements(body, u"until");
            Expect(u"until");
            item.Add(Expression());
            return item;
        }
        if (Skip(u"try"))
            return Try();
        if (Skip(u"raise")) {
            TScriptItem item = Item(u"raise");
            if (!At(u";") && !At(u"end") && !At(u"else") && !At(u"until"))
                item.Add(Expression());
            return item;
        }
        if (Skip(u"with")) {
            // The last child is the body; the ones before it are the objects, in source order.
            TScriptItem item = Item(u"with");
            do
                item.Add(Expression());
            while (Skip(u","));
            Expect(u"do");
            item.Add(Statement());
            return item;
        }
        // Recognized only at the start of a statement; inside an expression these words are plain
        // names.
        for (const char16_t* word : {u"break", u"continue"})
            if (IsName(word)) {
                TScriptItem item = Item(word);
                Take();
                return item;
            }
        if (IsName(u"exit")) {
            TScriptItem item = Item(u"exit");
            Take();
            // "exit" and "exit()" both give an item without children, "exit(x)" one with the value
            // as its child.
            if (Skip(u"(")) {
                if (!Skip(u")")) {
                    item.Add(Expression());
                    Expect(u")");
                }
            }
            return item;
        }
        // An assignment and a call begin alike, so the left side is read as an expression and the
        // next token decides. Whether it can be assigned or called is not checked here.
        TScriptItem target = Expression();
        if (At(u":=")) {
            TScriptItem item = Item(u"assign");
            Take();
            item.Add(std::move(target));
            item.Add(Expression());
            return item;
        }
        // Built by hand because FToken is already past the target, and Item would stamp the token
        // that follows.
        TScriptItem call{u"call", {}, {}, target.Line, target.Column};
        call.Add(std::move(target));
        return call;
    }

    // Children are the selector, the branches, and an "else" item last if there is one. A branch
    // holds its labels and one statement.
    TScriptItem Case()
    {
        TScriptItem item = Item(u"case");
        item.Add(Expression());
        Expect(u"of");
        while (!At(u"else") && !At(u"end")) {
            TScriptItem branch = Item(u"branch");
            TScriptItem& labels = branch.Add(Item(u"labels"));
            do
                labels.Add(ValueOrRange());
            while (Skip(u","));
            Expect(u":");
            branch.Add(Statement());
            item.Add(std::move(branch));
            // The semicolon matters before "else": in "1: if p then a; else b" it closes the "if",
            // so the else part belongs to the case. Without it the "if" would take it.
            if (!Skip(u";"))
                break;
        }
        if (Skip(u"else"))
            ElseBlock(item);
        Expect(u"end");
        return item;
    }

    // "else" statements up to "end", as the last child.
    void ElseBlock(TScriptItem& parent)
    {
        TScriptItem& other = parent.Add(Item(u"else"));
        TScriptItem& block = other.Add(Item(u"block"));
        Statements(block, u"end");
    }

    TScriptItem Try()
    {
        TScriptItem item = Item(u"try");
        TScriptItem& body = item.Add(Item(u"block"));
        // Statements returns only at one of these two words, so what follows just has to tell them
        // apart.
        Statements(body, u"except", u"finally");
        if (Skip(u"finally")) {
            TScriptItem& finally = item.Add(Item(u"finally"));
            TScriptItem& block = finally.Add(Item(u"block"));
            Statements(block, u"end");
        } else {
            Expect(u"except");
            TScriptItem& except = item.Add(Item(u"except"));
            // Handlers and bare statements end in one form: "on" items followed by an optional
            // "else". Bare statements after "except" are stored as an "else" with no handlers
            // before it.
            if (At(u"on")) {
                while (Skip(u"on")) {
                    TScriptItem on = Item(u"on");
                    // May be the variable or the class; only the next token tells. "on E: EError
                    // do" puts E in Text and EError in the typeref, while "on EError do" leaves
                    // Text empty.
                    UnicodeString first = Name();
                    if (Skip(u":")) {
                        on.Text = first;
                        on.Add(TScriptItem{u"typeref", Name(), {}, FToken.Line, FToken.Column});
                    } else {
                        on.Add(TScriptItem{u"typeref", first, {}, FToken.Line, FToken.Column});
                    }
                    Expect(u"do");
                    on.Add(Statement());
                    except.Add(std::move(on));
                    if (!Skip(u";"))
                        break;
                }
                if (Skip(u"else"))
                    ElseBlock(except);
            } else {
                ElseBlock(except);
            }
        }
        Expect(u"end");
        return item;
    }

    // Serves case labels and set elements. A single value comes back as it is, without a "range"
    // around it.
    TScriptItem ValueOrRange()
    {
        TScriptItem low = Expression();
        if (!At(u".."))
            return low;
        TScriptItem range = Item(u"range");
        Take();
        range.Add(std::move(low));
        range.Add(Expression());
        return range;
    }

    // The position comes from the operator, not from the left operand, so an error about the
    // operation can point at the operator itself.
    TScriptItem Binary(const TScriptItem& at, UnicodeString op, TScriptItem left, TScriptItem right) const
    {
        TScriptItem item{u"binop", std::move(op), {}, at.Line, at.Column};
        item.Add(std::move(left));
        item.Add(std::move(right));
        return item;
    }

    // Takes at most one comparison, so "a = b = c" stops at the second "=" and fails in the
    // caller. Comparisons are also looser than "and": "a < b and c < d" reads as a < (b and c) and
    // then stops, so such conditions need parentheses.
    TScriptItem Expression()
    {
        TNest nest(*this);
        TScriptItem left = Simple();
        // Tokens are compared whole, so "<" standing before "<=" in this list does no harm.
        for (const char16_t* op : {u"=", u"<>", u"<", u">", u"<=", u">=", u"in", u"is"})
            if (At(op)) {
                // Only carries the operator's position, which would be lost after Take.
                TScriptItem at = Item(u"");
                Take();
                return Binary(at, op, std::move(left), Simple());
            }
        return left;
    }

    // The loop groups to the left: for "a - b - c" the first pass makes a - b, which becomes the
    // left operand of the second. Recursing on the right side instead would compute a - (b - c).
    TScriptItem Simple()
    {
        TScriptItem left = Term();
        for (;;) {
            const char16_t* op = At(u"+") ? u"+" : At(u"-") ? u"-" : At(u"or") ? u"or" : At(u"xor") ? u"xor" : nullptr;
            if (!op)
                return left;
            TScriptItem at = Item(u"");
            Take();
            left = Binary(at, op, std::move(left), Term());
        }
    }

    TScriptItem Term()
    {
        TScriptItem left = Factor();
        for (;;) {
            const char16_t* op = nullptr;
            // At most one candidate can match the token, so the loop needs no break. "as" binds as
            // tightly as "*", unlike "is", which is a comparison.
            for (const char16_t* candidate : {u"*", u"/", u"div", u"mod", u"and", u"shl", u"shr", u"as"})
                if (At(candidate))
                    op = candidate;
            if (!op)
                return left;
            TScriptItem at = Item(u"");
            Take();
            left = Binary(at, op, std::move(left), Factor());
        }
    }

    TScriptItem Factor()
    {
        TNest nest(*this);
        // A sign or "not" applies to the next factor with all its suffixes: "-a.b * c" is (-(a.b))
        // * c, and "not a = b" is (not a) = b.
        for (const char16_t* op : {u"not", u"-", u"+"})
            if (At(op)) {
                TScriptItem item = Item(u"unop", op);
                Take();
                item.Add(Factor());
                return item;
            }
        TScriptItem item = Primary();
        // Suffixes wrap what was read so far as child 0: "a.b[1](x)" becomes
        // callx(index(member(a), 1), x). "a[i, j]" stays one index item with several children,
        // unlike array types, which are nested.
        for (;;) {
            if (At(u".")) {
                TScriptItem member = Item(u"member");
                Take();
                member.Text = MemberName();
                member.Add(std::move(item));
                item = std::move(member);
            } else if (At(u"[")) {
                TScriptItem index = Item(u"index");
                Take();
                index.Add(std::move(item));
                do
                    index.Add(Expression());
                while (Skip(u","));
                Expect(u"]");
                item = std::move(index);
            } else if (At(u"(")) {
                TScriptItem call = Item(u"callx");
                Take();
                call.Add(std::move(item));
                if (!Skip(u")")) {
                    do
                        call.Add(Expression());
                    while (Skip(u","));
                    Expect(u")");
                }
                item = std::move(call);
            } else {
                return item;
            }
            // Each branch above adds the former item first, so child 0 exists. Copying its
            // position makes a whole chain point to where it begins.
            item.Line = item.Children[0].Line;
            item.Column = item.Children[0].Column;
        }
    }

    TScriptItem Primary()
    {
        switch (FToken.Kind) {
        case TScriptToken::Integer: {
            TScriptItem item = Item(u"int", IntToStr(FToken.IntValue));
            Take();
            return item;
        }
        case TScriptToken::Real: {
            // 17 significant digits are enough to restore a double exactly, and the invariant
            // settings keep the decimal separator independent of the machine's locale.
            TScriptItem item =
                Item(u"real", FloatToStrF(FToken.RealValue, TFloatFormat::ffGeneral, 17, 0, InvariantFormatSettings()));
            Take();
            return item;
        }
        case TScriptToken::String: {
            TScriptItem item = Item(u"str", FToken.Text);
            Take();
            return item;
        }
        case TScriptToken::Name: {
            TScriptItem item = Item(u"name", FToken.Text);
            Take();
            return item;
        }
        default: break;
        }
        if (At(u"nil")) {
            TScriptItem item = Item(u"nil");
            Take();
            return item;
        }
        // Parentheses leave no item of their own; they show only in how the tree is grouped.
        if (Skip(u"(")) {
            TScriptItem inner = Expression();
            Expect(u")");
            return inner;
        }
        // A bracket is a constructor only where an operand is expected; after an operand, Factor
        // reads it as an index. "[1, 3..5]" gives an int and a range, "[]" no children.
        if (At(u"[")) {
            TScriptItem set = Item(u"setcons");
            Take();
            if (!Skip(u"]")) {
                do
                    set.Add(ValueOrRange());
                while (Skip(u","));
                Expect(u"]");
            }
            return set;
        }
        Fail(u"Expression expected");
    }
};
} // namespace

TScriptItem ParseScript(std::u16string_view source)
{
    TScriptItem program = TScriptParser(source).Program();
    // TNest counts recursion only. Operator chains and suffixes are built by loops, so "1 + 1 + 1"
    // and longer sums deepen the tree by a level per operator without being counted; the finished
    // tree is therefore measured as well.
    CheckScriptNesting(program);
    return program;
}

TScriptItem ParseScriptDeclaration(std::u16string_view declaration)
{
    return TScriptParser(declaration).Declaration();
}

// Uses its own list of pending items instead of recursion, so that measuring a very deep tree does
// not itself use up the stack. The root counts as level 1, and an item exactly at ScriptMaxNesting
// still passes.
void CheckScriptNesting(const TScriptItem& root)
{
    struct TLevel {
        const TScriptItem* Item;
        Integer Depth;
    };
    std::vector<TLevel> pending{{&root, 1}};
    while (!pending.empty()) {
        // A copy, because pop_back destroys the element and the pushes below may move the list.
        const TLevel level = pending.back();
        pending.pop_back();
        if (level.Depth > ScriptMaxNesting)
            throw EFastScriptCompileError(level.Item->Line, level.Item->Column, u"Nesting too deep");
        for (const auto& child : level.Item->Children)
            pending.push_back({&child, level.Depth + 1});
    }
}
