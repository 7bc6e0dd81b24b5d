/*
 * Turns a tree of script items into XML text and back. Both directions keep an explicit stack
 * instead of recursing. The reader moves one cursor over the text, and every step but the skipped
 * byte order mark goes through Move, so that line and column are right when Fail throws. Read
 * calls StartTag for each element and fills the tree in place; the first fault throws, so a
 * partial tree is never returned.
 */
#include "platform/script/ScriptXml.h"

#include "platform/rtl/NumberText.h"
#include "platform/script/ScriptErrors.h"

namespace {
// Works on single UTF-16 units and writes numbers in decimal: a line feed becomes &#10; and
// Attribute turns it back into the same unit. Written raw, it would reach an ordinary XML parser
// as a blank.
void AppendEscaped(UnicodeString& out, std::u16string_view text)
{
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default:
            // Control characters and lone surrogates are kept as numbers.
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                out += u"&#" + IntToStr(c) + u";";
            else
                out += c;
        }
    }
}

// Holds only a view, so the text must outlive the reader. The cursor is never reset: one object
// serves one Read.
class TScriptXmlReader {
public:
    explicit TScriptXmlReader(std::u16string_view xml) : FXml(xml) {}

    TScriptItem Read()
    {
        // Skipped without Move, so the first real character still counts as column 1.
        if (FXml.substr(0, 1) == u"\xFEFF")
            FPos = 1;
        SkipBlanks();
        if (FXml.substr(FPos, 5) == u"<?xml") {
            const size_t end = FXml.find(u"?>", FPos);
            if (end == std::u16string_view::npos)
                Fail(u"unterminated declaration");
            Move(end + 2);
        }
        SkipBlanks();
        TScriptItem root;
        // The pointers stay valid because children are added only to the innermost open element:
        // growing its list can move finished children, but no open one.
        std::vector<TScriptItem*> open;
        if (!StartTag(root))
            open.push_back(&root);
        while (!open.empty()) {
            SkipBlanks();
            if (FXml.substr(FPos, 2) == u"</") {
                Move(FPos + 2);
                if (Name() != open.back()->Name)
                    Fail(u"end tag does not match");
                SkipBlanks();
                Expect(u'>');
                open.pop_back();
                continue;
            }
            // The root is level 1: with a limit of 3, any element inside a third-level one fails,
            // even a self-closed one.
            if (open.size() >= size_t(ScriptMaxNesting))
                Fail(u"nesting too deep");
            // Whatever is not an end tag must be a start tag: stray text and input that ends too
            // early both fail at StartTag's first Expect.
            TScriptItem& child = open.back()->Add({});
            if (!StartTag(child))
                open.push_back(&child);
        }
        SkipBlanks();
        if (FPos != FXml.size())
            Fail(u"text after the root element");
        return root;
    }

private:
    std::u16string_view FXml;
    size_t FPos = 0;
    Integer FLine = 1, FColumn = 1;

    [[noreturn]] void Fail(const UnicodeString& message) const
    {
        throw EFastScriptCompileError(FLine, FColumn, u"Invalid script XML: " + message);
    }
    void Move(size_t to)
    {
        for (; FPos < to && FPos < FXml.size(); ++FPos) {
            if (FXml[FPos] == u'\n') {
                ++FLine;
                FColumn = 1;
            } else {
                ++FColumn;
            }
        }
    }
    // Zero means the end of the text, but a zero character looks the same; Attribute tells them
    // apart by FPos.
    char16_t Peek() const { return FPos < FXml.size() ? FXml[FPos] : 0; }
    void SkipBlanks()
    {
        while (Peek() == u' ' || Peek() == u'\t' || Peek() == u'\r' || Peek() == u'\n')
            Move(FPos + 1);
    }
    void Expect(char16_t c)
    {
        if (Peek() != c)
            Fail(u"'" + UnicodeString(1, c) + u"' expected");
        Move(FPos + 1);
    }
    UnicodeString Name()
    {
        const size_t start = FPos;
        // A digit counts only after the first character: a1 is a name, 1a is not.
        while ((Peek() >= u'a' && Peek() <= u'z') || (Peek() >= u'A' && Peek() <= u'Z') ||
               (Peek() >= u'0' && Peek() <= u'9' && FPos > start) || Peek() == u'_')
            Move(FPos + 1);
        if (FPos == start)
            Fail(u"name expected");
        return UnicodeString(FXml.substr(start, FPos - start));
    }
    UnicodeString Attribute()
    {
        Expect(u'"');
        UnicodeString value;
        for (;;) {
            const char16_t c = Peek();
            if (c == 0 && FPos >= FXml.size())
                Fail(u"unterminated attribute");
            // A raw < also ends the value, and the Expect after the loop then rejects it.
            if (c == u'"' || c == u'<')
                break;
            if (c != u'&') {
                value += c;
                Move(FPos + 1);
                continue;
            }
            const size_t end = FXml.find(u';', FPos);
            // The longest number, &#65535;, has its semicolon 7 places after the ampersand, so it
            // fits; a stray ampersand cannot pair with a distant semicolon.
            if (end == std::u16string_view::npos || end - FPos > 8)
                Fail(u"bad entity");
            const std::u16string_view entity = FXml.substr(FPos + 1, end - FPos - 1);
            Integer code = 0;
            if (entity == u"amp")
                value += u'&';
            else if (entity == u"lt")
                value += u'<';
            else if (entity == u"gt")
                value += u'>';
            else if (entity == u"quot")
                value += u'"';
            else if (entity == u"apos")
                value += u'\'';
            else if (entity.size() > 1 && entity[0] == u'#' && TryStrToInt(UnicodeString(entity.substr(1)), code) &&
                     code >= 0 && code <= 0xFFFF)
                value += char16_t(code);
            else
                Fail(u"bad entity");
            Move(end + 1);
        }
        Expect(u'"');
        return value;
    }
    // Reads <name text="..."> or <name text="..."/>; true for the latter.
    bool StartTag(TScriptItem& item)
    {
        Expect(u'<');
        item.Name = Name();
        SkipBlanks();
        if (Name() != u"text")
            Fail(u"attribute \"text\" expected");
        SkipBlanks();
        Expect(u'=');
        SkipBlanks();
        item.Text = Attribute();
        SkipBlanks();
        if (Peek() == u'/') {
            Move(FPos + 1);
            Expect(u'>');
            return true;
        }
        Expect(u'>');
        return false;
    }
};
} // namespace

UnicodeString ScriptTreeToXml(const TScriptItem& root)
{
    UnicodeString out = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // Each entry: the item and whether its children were written.
    std::vector<std::pair<const TScriptItem*, bool>> pending{{&root, false}};
    while (!pending.empty()) {
        auto& [item, opened] = pending.back();
        if (opened) {
            out += u"</" + item->Name + u">";
            pending.pop_back();
            continue;
        }
        out += u"<" + item->Name + u" text=\"";
        AppendEscaped(out, item->Text);
        if (item->Children.empty()) {
            out += u"\"/>";
            pending.pop_back();
            continue;
        }
        out += u"\">";
        // Must be set before the pushes: emplace_back may reallocate pending and leave item and
        // opened dangling. The loop therefore uses the copied pointer, parent.
        opened = true;
        const TScriptItem* parent = item;
        // Pushed last to first, so the first child ends on top and is written next, which keeps
        // the children in order.
        for (auto child = parent->Children.rbegin(); child != parent->Children.rend(); ++child)
            pending.emplace_back(&*child, false);
    }
    return out;
}

TScriptItem ScriptTreeFromXml(std::u16string_view xml) { return TScriptXmlReader(xml).Read(); }
