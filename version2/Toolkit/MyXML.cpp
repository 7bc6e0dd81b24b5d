/*
 * Reads tagged text into a tree of elements and writes such a tree back as indented lines. The
 * parser keeps each tag whole in TagText; attributes are not split up but searched, decoded,
 * removed and appended in that text on demand. Elements made by a read keep views into bytes held
 * by an arena, so the text must lie in that arena before ParseKept runs. Clear first tries to
 * release the tree together with its arena and frees the children one by one only when that is
 * refused.
 */
#include "version2/Toolkit/MyXML.h"

#include <algorithm>

#include "Common/Common.ByteFind.h"
#include "Common/Common.UTF8.h"
#include "platform/classes/SavedStream.h"
#include "platform/os/Files.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TMyXMLNode)
IMPLEMENT_CLASS(TMyXMLDocument)

namespace {

// Bytes outside A to Z stay as they are and the length never changes, so a position found in a
// lowered copy is valid in the original. FindValue depends on that.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

AnsiString LowerAscii(std::string_view AText)
{
    AnsiString result(AText);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return LowerAscii(c); });
    return result;
}

// The cast matters where char is signed: bytes from 128 up, as in UTF-8 text, would be negative
// and count as blanks.
bool IsBlank(char c) { return Byte(c) <= 32; }

// Returns a view into ATagText, without a leading slash and up to the first space, so "/item"
// gives "item". The element's constructor computes an offset from that view, so it must not become
// a copy.
std::string_view TagNameOf(std::string_view ATagText)
{
    if (!ATagText.empty() && ATagText[0] == '/')
        ATagText.remove_prefix(1);
    return ATagText.substr(0, FindByteNear(ATagText, ' ', 0));
}

bool SameAsciiText(std::string_view A, std::string_view B)
{
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f'); }

std::string_view Trimmed(std::string_view AText)
{
    while (!AText.empty() && IsBlank(AText.front()))
        AText.remove_prefix(1);
    while (!AText.empty() && IsBlank(AText.back()))
        AText.remove_suffix(1);
    return AText;
}

} // namespace

// --- Helper --------------------------------------------------------------------------------

AnsiString TMyXMLHelper::TagName(std::string_view ATagText) { return AnsiString(TagNameOf(ATagText)); }

// Returns the place just after the equals sign. In item Id="7" the key id= is found at 5, so the
// result is 8, the opening quote.
size_t TMyXMLHelper::FindValue(std::string_view ATagText, std::string_view AName)
{
    const AnsiString key = LowerAscii(AName) + "=";
    const size_t at = LowerAscii(ATagText).find(key);
    return at == AnsiString::npos ? at : at + key.size();
}

// AStart must not lie beyond the text, which holds for a place from FindValue. For item Id="7" and
// 8 the value is 7 and AEnd is 11, just past the closing quote, so DeleteAttribute removes both
// quotes.
std::string_view TMyXMLHelper::RawValue(std::string_view ATagText, size_t AStart, size_t& AEnd)
{
    if (AStart < ATagText.size() && ATagText[AStart] == '"') {
        const size_t close = ATagText.find('"', AStart + 1);
        if (close == std::string_view::npos) {
            // Counts as found, with nothing in it.
            AEnd = ATagText.size();
            return {};
        }
        AEnd = close + 1;
        return ATagText.substr(AStart + 1, close - AStart - 1);
    }
    // Not quoted: up to the next blank.
    AEnd = std::min(ATagText.find(' ', AStart), ATagText.size());
    return ATagText.substr(AStart, AEnd - AStart);
}

AnsiString TMyXMLHelper::DecodeText(std::string_view AText)
{
    AnsiString result;
    for (size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] != '%') {
            result += AText[i];
        } else if (i + 1 < AText.size() && IsHexDigit(AText[i + 1])) {
            // A lone "%" drops out; so does one before a non-digit.
            const char16_t low = i + 2 < AText.size() ? char16_t(Byte(AText[i + 2])) : u'0';
            // "%41b" gives "Ab". A second digit missing at the end of the text counts as 0, so a
            // final "%4" is read as "%40".
            result += char(HexToByte(char16_t(Byte(AText[i + 1])), low));
            i += 2;
        }
    }
    // Trimming follows the decoding, so an encoded blank at the end goes as well: "a%20" gives
    // "a".
    while (!result.empty() && IsBlank(result.back()))
        result.pop_back();
    return result;
}

// --- Element -------------------------------------------------------------------------------

TMyXMLNode::TMyXMLNode(TArenaText ATagText, TMyXMLNode* AParent) : Parent(AParent), TagText(std::move(ATagText))
{
    // The final slash says that the tag stands alone, so it is looked at before it is cut off, and
    // the name is taken only after that: "br/" is no container and is named "br".
    FIsContainer = !TagText.empty() && TagText.front() != '/' && TagText.back() != '/';
    if (!TagText.empty() && TagText.back() == '/')
        TagText.pop_back();
    const std::string_view name = TagNameOf(TagText);
    Name = TagText.Part(size_t(name.data() - TagText.data()), name.size());
    if (AParent)
        Document = AParent->Document;
}

TMyXMLNode::~TMyXMLNode() { Clear(); }

// Percent codes are turned into bytes first, because one character may be spread over several: in
// a UTF-8 document "%C3%A9" becomes two bytes and then a single character.
UnicodeString TMyXMLNode::Decoded(std::string_view AText) const
{
    const AnsiString bytes = TMyXMLHelper::DecodeText(AText);
    return Document && Document->IsUTF8 ? DecodeUTF8(bytes, true) : AnsiToWide(bytes);
}

bool TMyXMLNode::FindAttribute(std::string_view AName, UnicodeString& AValue)
{
    AValue.clear();
    const size_t start = TMyXMLHelper::FindValue(TagText, AName);
    if (start == std::string_view::npos)
        return false;
    size_t end;
    AValue = Decoded(TMyXMLHelper::RawValue(TagText, start, end));
    return true;
}

UnicodeString TMyXMLNode::ReadAttribute(std::string_view AName)
{
    UnicodeString value;
    // FindAttribute leaves the value empty on failure, so a missing attribute and an empty one
    // look the same here.
    FindAttribute(AName, value);
    return value;
}

void TMyXMLNode::DeleteAttribute(std::string_view AName)
{
    const size_t start = TMyXMLHelper::FindValue(TagText, AName);
    if (start == std::string_view::npos)
        return;
    size_t end;
    TMyXMLHelper::RawValue(TagText, start, end);
    // Steps back over the equals sign and the name. In item id="7" the value starts at 8, so 5 up
    // to 11 is erased and "item " remains.
    const size_t from = start - AName.size() - 1;
    TagText.erase(from, end - from);
}

void TMyXMLNode::WriteAttribute(std::string_view AName, std::string_view AValue)
{
    // The old entry goes first, so a rewritten attribute moves to the end of the tag.
    DeleteAttribute(AName);
    if (!TagText.empty() && TagText.back() != ' ')
        TagText += ' ';
    TagText.append(AName).append("=\"").append(AValue).append("\"");
}

TMyXMLNode* TMyXMLNode::AddChild(std::string_view ATagText)
{
    auto* child = New<TMyXMLNode>(TArenaText(ATagText), this);
    AddNode(child);
    return child;
}

void TMyXMLNode::AddNode(TMyXMLNode* ANode)
{
    // Neither tree is its arena's alone any more.
    ArenaTouchOf(FChildren.data());
    ArenaTouchOf(ANode);
    // A node moved from another element leaves its list, which would free it too.
    if (TMyXMLNode* old = ANode->Parent) {
        ArenaTouchOf(old->FChildren.data());
        std::erase(old->FChildren, ANode);
    }
    FIsContainer = true;
    ANode->Parent = this;
    ANode->Document = Document;
    FChildren.push_back(ANode);
}

void TMyXMLNode::Clear()
{
    FIsContainer = false;
    if (FChildren.empty())
        return;
    decltype(FChildren) children;
    // Swapped out first, so that this element has no children any more while they are being
    // released.
    children.swap(FChildren);
    // The list goes last, with the arena.
    if (ArenaReleaseTree(this, children.data()))
        return;
    TArenaReleaseBatch batch;
    for (TMyXMLNode* child : children)
        Free(child);
}

void TMyXMLNode::Sort(const std::function<Integer(TMyXMLNode*, TMyXMLNode*)>& ACompare)
{
    // Elements that compare equal may change places, and ACompare must give a consistent order.
    // Only direct children are sorted.
    std::sort(FChildren.begin(), FChildren.end(),
              [&](TMyXMLNode* a, TMyXMLNode* b) { return ACompare(a, b) < 0; });
}

TMyXMLNode* TMyXMLNode::GetChild(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < GetCount() ? FChildren[size_t(AIndex)] : nullptr;
}

UnicodeString TMyXMLNode::GetText() const { return Decoded(Text); }

// --- Document ------------------------------------------------------------------------------

TMyXMLDocument::TMyXMLDocument() : Root(New<TMyXMLNode>("<>", nullptr)) { Root->Document = this; }

TMyXMLDocument::~TMyXMLDocument() { Free(Root); }

void TMyXMLDocument::Clear()
{
    Root->Clear();
}

void TMyXMLDocument::LoadFromString(std::string_view AText)
{
    Clear();
    TMyXMLParser(this).Parse(AText);
}

void TMyXMLDocument::LoadFromStream(TStream* AStream)
{
    Clear();
    // Read straight into the arena of the elements that keep views of it.
    TArenaScope arena;
    // A negative size or count is taken as 0, which leaves the document empty and Loaded false.
    const size_t size = size_t(std::max<Int64>(AStream->Size(), 0));
    char* bytes = ArenaRoom(size);
    const size_t count = size_t(std::max<Int64>(AStream->Read(bytes, Int64(size)), 0));
    Loaded = count > 0;
    TMyXMLParser(this).ParseKept(std::string_view(bytes, count));
}

void TMyXMLDocument::LoadFromFile(const UnicodeString& AFileName)
{
    TFileStreamW stream(AFileName, WideFileModeRead);
    Loaded = stream.Handle() >= 0;
    if (Loaded)
        LoadFromStream(&stream);
    else
        Clear();
}

void TMyXMLDocument::SaveToFile(const UnicodeString& AFileName)
{
    // Built in memory first, so an exception while the tree is being written leaves the file
    // untouched.
    TMemoryStream data;
    SaveToStream(&data);
    SaveStreamAtomically(AFileName, data);
}

void TMyXMLDocument::SaveToStream(TStream* AStream) { TMyXMLWriter(AStream).WriteDocument(this); }

// --- Reader --------------------------------------------------------------------------------

void TMyXMLParser::Parse(std::string_view AText)
{
    // The scope has to be open before ArenaKeep copies the text into it; the caller's own bytes
    // may go after the call.
    TArenaScope arena;
    ParseKept(ArenaKeep(AText));
}

void TMyXMLParser::ParseKept(std::string_view AText)
{
    AText = AText.substr(0, AText.find('\0'));
    TMyXMLNode* current = FDocument->Root;
    Integer depth = 0; // of current below the root
    detail::TArena* const arena = ArenaReading();
    if (current->FChildren.empty())
        ArenaSetOwner(current);
    else {
        // The tree is not this arena's alone, nor the one its list lies in.
        ArenaTouch(arena);
        ArenaTouchOf(current->FChildren.data());
    }
    for (size_t open = AText.find('<'); open != std::string_view::npos;) {
        // The first ">" after an even number of quotes ends the tag.
        const size_t close = FindOutsideQuotes<'"', '>'>(AText, open + 1);
        if (close == std::string_view::npos)
            return; // an unfinished tag is dropped
        const std::string_view tagText = AText.substr(open + 1, close - open - 1);
        if (!tagText.empty() && tagText[0] == '?') {
            // A declaration makes no element. One without an encoding sets IsUTF8 to false, and
            // the test for npos has to come before RawValue, which takes only a place inside the
            // text.
            size_t start = TMyXMLHelper::FindValue(tagText, "encoding"), end;
            FDocument->IsUTF8 = start != AnsiString::npos &&
                                LowerAscii(TMyXMLHelper::DecodeText(TMyXMLHelper::RawValue(tagText, start, end))) == "utf-8";
        } else if (!tagText.empty() && tagText[0] == '/' && current->Parent &&
                   SameAsciiText(TagNameOf(tagText), current->Name.View())) {
            // Only a closing tag with the open element's name, case aside, steps up. Any other is
            // kept by the branch below as an element that is no container, and the open element
            // stays the same.
            current = current->Parent;
            --depth;
        } else {
            // Clearing and writing can go one call deeper per level, so this limit also bounds the
            // stack they use for a tree that was read.
            if (depth >= MaxXMLDepth)
                return; // deeper layouts are cut here, keeping what was read
            auto* node = New<TMyXMLNode>(TArenaText::Kept(tagText), current);
            node->TagText.MarkArena(arena);
            node->Name.MarkArena(arena);
            node->Text.MarkArena(arena);
            current->FIsContainer = true;
            // Appended directly and not through AddNode, whose ArenaTouchOf calls are meant for
            // trees that no longer have their arena to themselves.
            current->FChildren.push_back(node);
            if (node->IsContainer()) {
                current = node;
                ++depth;
            }
        }
        // The text up to the next tag goes to the element now open, without
        // its blanks at either end; mostly there are only blanks, passed over
        // once. A text after the last tag is dropped.
        size_t from = close + 1;
        while (from < AText.size() && IsBlank(AText[from]))
            ++from;
        open = from < AText.size() && AText[from] == '<' ? from : FindFirstOfBytes<'<'>(AText, from);
        if (open != std::string_view::npos && open > from) {
            // Only elements of this read live as long as its arena; the root
            // outlives it, so its text gets bytes of its own.
            const std::string_view text = Trimmed(AText.substr(from, open - from));
            // A later text replaces an earlier one: when an element holds text, then a child, then
            // text again, only the second text stays.
            current->Text = current == FDocument->Root ? TArenaText(text) : TArenaText::Kept(text);
        }
    }
}

// --- Writer --------------------------------------------------------------------------------

void TMyXMLWriter::WriteLine(Integer AIndent, std::string_view AText)
{
    const AnsiString line = AnsiString(size_t(AIndent), ' ').append(AText).append("\r\n");
    FStream->WriteBuffer(line.data(), Int64(line.size()));
}

void TMyXMLWriter::WriteDocument(TMyXMLDocument* ADocument)
{
    WriteLine(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    // The root has no line of its own in the output. The declaration above isn't doubled, because
    // the parser keeps none in the tree.
    for (Integer i = 0; i < ADocument->Root->GetCount(); ++i)
        WriteNode(0, ADocument->Root->GetChild(i));
}

void TMyXMLWriter::WriteNode(Integer ALevel, TMyXMLNode* ANode)
{
    const bool empty = ANode->Text.empty() && ANode->GetCount() == 0;
    WriteLine(ALevel, "<" + ANode->TagText + (empty ? "/>" : ">"));
    if (empty)
        return;
    // The text comes before all children, wherever it stood when read; the parser strips the
    // blanks added around it here.
    if (!ANode->Text.empty())
        WriteLine(ALevel + 1, ANode->Text);
    for (Integer i = 0; i < ANode->GetCount(); ++i)
        WriteNode(ALevel + 1, ANode->GetChild(i));
    WriteLine(ALevel, "</" + ANode->Name + ">");
}

} // namespace v2
