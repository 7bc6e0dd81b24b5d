#include "version3/NUX/NUX.XML.h"

#include <algorithm>
#include <array>
#include <typeinfo>

#include "Common/Common.ByteFind.h"
#include "platform/classes/SavedStream.h"
#include "platform/os/CodePages.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXXMLAttribute)
IMPLEMENT_CLASS(TNUXXMLAttributes)
IMPLEMENT_CLASS(TNUXXMLNode)
IMPLEMENT_CLASS(TNUXXMLDocument)

namespace {

bool SameName(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return fold(a) == fold(b);
           });
}

constexpr auto Blanks = [] {
    std::array<bool, 256> blanks{};
    for (char c : std::string_view(" \t\r\n"))
        blanks[Byte(c)] = true;
    return blanks;
}();

bool IsBlank(char C) { return Blanks[Byte(C)]; }

// The bytes that end a word: "/<=>\"'" and blanks.
constexpr auto WordStops = [] {
    std::array<bool, 256> stops{};
    for (char c : std::string_view("/<=>\"' \t\r\n"))
        stops[Byte(c)] = true;
    return stops;
}();

// Whether the text holds anything DecodeMarkup changes: an entity or a CDATA
// section.
bool HasMarkup(std::string_view S)
{
    for (char c : S)
        if (c == '&' || c == '<')
            return true;
    return false;
}

// ASCII case-insensitive, a UTF-16 text against an ASCII one.
bool SameName(std::u16string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char16_t a, char b) {
               auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
               return fold(a) == char16_t(fold(char16_t(Byte(b))));
           });
}

constexpr std::string_view CDataOpen = "<![CDATA[", CDataClose = "]]>";

// CDATA sections are copied as they are (their markers dropped), and the
// five entities are decoded in one pass from left to right, so what a
// decoded entity gives is never decoded again. Into AResult, whose memory
// the reader reuses.
void DecodeMarkup(std::string_view S, AnsiString& AResult)
{
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    AResult.clear();
    for (size_t i = 0; i < S.size();) {
        if (S.substr(i, CDataOpen.size()) == CDataOpen) {
            const size_t close = S.find(CDataClose, i + CDataOpen.size());
            if (close != S.npos) {
                AResult += S.substr(i + CDataOpen.size(), close - i - CDataOpen.size());
                i = close + CDataClose.size();
                continue;
            }
        }
        if (S[i] == '&') {
            const auto* entity = std::find_if(std::begin(entities), std::end(entities),
                                              [&](const auto& e) { return S.substr(i, e.first.size()) == e.first; });
            if (entity != std::end(entities)) {
                AResult += entity->second;
                i += entity->first.size();
                continue;
            }
        }
        AResult += S[i++];
    }
}

// A value or text as read: its markup, then its encoding.
UnicodeString DecodeValue(std::string_view ARaw, const TNUXXMLEncoding& AEncoding)
{
    AnsiString decoded;
    if (HasMarkup(ARaw)) {
        DecodeMarkup(ARaw, decoded);
        ARaw = decoded;
    }
    if (AEncoding.EncodingKind == 1)
        return DecodeUTF8(ARaw, true);
    return AEncoding.EncodingKind == 2 ? AnsiToWideString(ARaw, Cardinal(AEncoding.CodePage)) : AnsiToWideString(ARaw);
}

AnsiString Escape(std::string_view S)
{
    AnsiString result;
    result.reserve(S.size());
    for (char c : S) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '>': result += "&gt;"; break;
        case '<': result += "&lt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&apos;"; break;
        default: result += c;
        }
    }
    return result;
}

// Token kinds of the reader.
enum TTokenKind { tkText, tkEquals, tkOpen, tkClose, tkEmptyClose, tkEndOpen, tkComment, tkEnd };

struct TToken {
    TTokenKind Kind = tkEnd;
    size_t Start = 0;          // the token's first byte
    std::string_view Text;     // a word or a quoted value
};

class TReader {
public:
    explicit TReader(std::string_view AText) : FText(AText) {}

    size_t Position() const { return FPos; }
    void SetPosition(size_t APos) { FPos = APos; }
    bool At(std::string_view S) const { return FText.substr(FPos, S.size()) == S; }
    bool AtByte(char C) const { return FPos < FText.size() && FText[FPos] == C; }
    // Every "<" outside a comment or CDATA starts a token, so the tokens
    // before the next one can be passed over unread where they mean nothing.
    void SkipToTag() { FPos = std::min(FindFirstOfBytes<'<'>(FText, FPos), FText.size()); }
    // Next() where SkipToTag left the reader: at a "<" or the end.
    [[gnu::always_inline]] TToken NextTag()
    {
        TToken token;
        token.Start = FPos;
        const size_t size = FText.size();
        if (FPos >= size)
            return token;
        const char after = FPos + 1 < size ? FText[FPos + 1] : '\0';
        if (after == '!' && (SkipSection("<!--", "-->") || SkipSection(CDataOpen, CDataClose)))
            return token.Kind = tkComment, token;
        if (after == '/')
            return FPos += 2, token.Kind = tkEndOpen, token;
        return ++FPos, token.Kind = tkOpen, token;
    }

    // Inline at each call: the reader's loops call it per token.
    [[gnu::always_inline]] TToken Next()
    {
        const char* text = FText.data();
        const size_t size = FText.size();
        while (FPos < size && IsBlank(text[FPos]))
            ++FPos;
        TToken token;
        token.Start = FPos;
        if (FPos >= size)
            return token;
        const char c = text[FPos];
        const char after = FPos + 1 < size ? text[FPos + 1] : '\0';
        if (c == '<') {
            if (after == '!' && (SkipSection("<!--", "-->") || SkipSection(CDataOpen, CDataClose)))
                return token.Kind = tkComment, token;
            if (after == '/')
                return FPos += 2, token.Kind = tkEndOpen, token;
            return ++FPos, token.Kind = tkOpen, token;
        }
        if (c == '>')
            return ++FPos, token.Kind = tkClose, token;
        if ((c == '/' || c == '?') && after == '>')
            return FPos += 2, token.Kind = tkEmptyClose, token;
        if (c == '=')
            return ++FPos, token.Kind = tkEquals, token;
        token.Kind = tkText;
        if (c == '"' || c == '\'') {
            // Up to the same quote; a tag bracket met first ends it unclosed.
            size_t stop = c == '"' ? FindFirstOfBytes<'"', '<', '>'>(FText, FPos + 1)
                                   : FindFirstOfBytes<'\'', '<', '>'>(FText, FPos + 1);
            stop = std::min(stop, size);
            token.Text = std::string_view(text + FPos + 1, stop - FPos - 1);
            FPos = stop < size && text[stop] == c ? stop + 1 : stop;
            return token;
        }
        // A word is at least one byte, even a stop byte ("/" not before ">").
        const size_t stop = WordStops[Byte(c)] ? FPos + 1 : WordEnd(FPos + 1);
        token.Text = std::string_view(text + FPos, stop - FPos);
        FPos = stop;
        return token;
    }

    // The first stop byte at or after AFrom, or the end.
    [[gnu::always_inline]] size_t WordEnd(size_t AFrom) const
    {
        while (AFrom < FText.size() && !WordStops[Byte(FText[AFrom])])
            ++AFrom;
        return AFrom;
    }

    // Next() where it reads a word without a blank before it; false, with
    // nothing read, where it would read something else.
    [[gnu::always_inline]] bool WordHere(TToken& AToken)
    {
        if (FPos >= FText.size() || WordStops[Byte(FText[FPos])])
            return false;
        const size_t stop = WordEnd(FPos + 1);
        AToken.Kind = tkText;
        AToken.Start = FPos;
        AToken.Text = FText.substr(FPos, stop - FPos);
        FPos = stop;
        return true;
    }

    // After an attribute's name: `="value"` or `='value'` with nothing
    // between, read as Next() would read its two tokens.
    [[gnu::always_inline]] bool QuotedValue(std::string_view& AValue)
    {
        const char* text = FText.data();
        const size_t size = FText.size();
        if (FPos + 1 >= size || text[FPos] != '=')
            return false;
        const char quote = text[FPos + 1];
        if (quote != '"' && quote != '\'')
            return false;
        const size_t from = FPos + 2;
        const size_t stop = std::min(quote == '"' ? FindFirstOfBytes<'"', '<', '>'>(FText, from)
                                                  : FindFirstOfBytes<'\'', '<', '>'>(FText, from),
                                     size);
        AValue = std::string_view(text + from, stop - from);
        FPos = stop < size && text[stop] == quote ? stop + 1 : stop;
        return true;
    }

private:
    bool SkipSection(std::string_view AOpen, std::string_view AClose)
    {
        if (!At(AOpen))
            return false;
        const size_t close = FText.find(AClose, FPos + AOpen.size());
        if (close == FText.npos)
            return false;
        FPos = close + AClose.size();
        return true;
    }

    std::string_view FText;
    size_t FPos = 0;
};

} // namespace

// --- Attributes ---------------------------------------------------------------------------------

TNUXXMLAttributes::~TNUXXMLAttributes() { ArenaRelease(FRaw); }

void TNUXXMLAttributes::SetRaw(const std::vector<TRawAttribute>& AItems, const TNUXXMLEncoding& AEncoding)
{
    Clear();
    if (AItems.empty())
        return;
    FRaw = static_cast<TRawAttribute*>(ArenaAllocate(AItems.size() * sizeof(TRawAttribute)));
    FRawCount = Integer(AItems.size());
    FRawEncoding = AEncoding;
    FRawSpace = false;
    // A few items mostly: copied here rather than through a call.
    for (size_t i = 0; i < AItems.size(); ++i) {
        FRaw[i] = AItems[i];
        FRawSpace |= SameName(AItems[i].Name, "xml:space");
    }
}

const TNUXXMLAttributes::TRawAttribute* TNUXXMLAttributes::FindRaw(std::string_view AName) const
{
    for (Integer i = 0; i < FRawCount; ++i)
        if (SameName(FRaw[i].Name, AName))
            return &FRaw[i];
    return nullptr;
}

void TNUXXMLAttributes::MakeItems() const
{
    if (!FRaw)
        return;
    Touch();
    FItems.reserve(size_t(FRawCount));
    for (Integer i = 0; i < FRawCount; ++i) {
        auto attr = std::make_unique<TNUXXMLAttribute>();
        attr->Name = FRaw[i].Name;
        attr->Value = DecodeValue(FRaw[i].Value, FRawEncoding);
        FItems.push_back(std::move(attr));
    }
    ArenaRelease(FRaw);
    FRaw = nullptr;
}

TNUXXMLAttribute* TNUXXMLAttributes::Items(Integer AIndex) const
{
    MakeItems();
    return FItems[size_t(AIndex)].get();
}

void TNUXXMLAttributes::Clear()
{
    ArenaRelease(FRaw);
    FRaw = nullptr;
    FItems.clear();
}

void TNUXXMLAttributes::Add(std::string_view AName, UnicodeString AValue)
{
    MakeItems();
    Touch();
    // Elements mostly have a few attributes: room for them at once.
    if (FItems.empty())
        FItems.reserve(4);
    auto attr = std::make_unique<TNUXXMLAttribute>();
    attr->Name = AName;
    attr->Value = std::move(AValue);
    FItems.push_back(std::move(attr));
}

void TNUXXMLAttributes::Add(std::string_view AName, Integer AValue) { Add(AName, IntToStr(AValue)); }

bool TNUXXMLAttributes::Find(std::string_view AName, TNUXXMLAttribute*& AAttr) const
{
    MakeItems();
    for (const auto& item : FItems)
        if (SameName(item->Name, AName)) {
            AAttr = item.get();
            return true;
        }
    return false;
}

bool TNUXXMLAttributes::Remove(std::string_view AName)
{
    if (FRaw && !FindRaw(AName))
        return false;
    MakeItems();
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& a) { return SameName(a->Name, AName); });
    if (it == FItems.end())
        return false;
    FItems.erase(it);
    return true;
}

bool TNUXXMLAttributes::Rename(std::string_view AName, std::string_view ANewName)
{
    TNUXXMLAttribute* attr;
    if (!Find(AName, attr))
        return false;
    attr->Name = ANewName;
    return true;
}

UnicodeString TNUXXMLAttributes::GetValue(std::string_view AName) const
{
    UnicodeString value;
    GetValue(AName, value);
    return value;
}

bool TNUXXMLAttributes::GetValue(std::string_view AName, UnicodeString& AValue) const
{
    if (FRaw) {
        const TRawAttribute* raw = FindRaw(AName);
        if (raw)
            AValue = IsOwnText(raw->Value) ? UnicodeString(raw->Value.begin(), raw->Value.end())
                                           : DecodeValue(raw->Value, FRawEncoding);
        return raw != nullptr;
    }
    TNUXXMLAttribute* attr;
    if (!Find(AName, attr))
        return false;
    AValue = attr->Value;
    return true;
}

bool TNUXXMLAttributes::GetAsciiValue(std::string_view AName, std::string_view& AValue) const
{
    const TRawAttribute* raw = FRaw ? FindRaw(AName) : nullptr;
    if (!raw || !IsOwnText(raw->Value))
        return false;
    AValue = raw->Value;
    return true;
}

bool TNUXXMLAttributes::IsOwnText(std::string_view ARaw) const
{
    // Attribute values are short: one look at each byte for both.
    if (std::ranges::any_of(ARaw, [](char c) { return Byte(c) >= 0x80 || c == '&' || c == '<'; }))
        return false;
    if (FRawEncoding.EncodingKind == 1)
        return true;
    const Cardinal page = FRawEncoding.EncodingKind == 2 ? Cardinal(FRawEncoding.CodePage) : DefaultCodePage.load();
    // The double-byte pages may read some ASCII bytes otherwise.
    return CodePageMaxCharSize(page) == 1 || page == CP_UTF8;
}

Integer TNUXXMLAttributes::GetValueAsInteger(std::string_view AName, Integer ADefault) const
{
    UnicodeString value;
    return GetValue(AName, value) ? StrToIntDef(value, ADefault) : ADefault;
}

bool TNUXXMLAttributes::GetValueAsBoolean(std::string_view AName, bool ADefault) const
{
    return GetValueAsInteger(AName, ADefault ? 1 : 0) != 0;
}

bool TNUXXMLAttributes::GetValueAsRect(std::string_view AName, TRect& ARect) const
{
    UnicodeString value;
    if (!GetValue(AName, value))
        return false;
    ARect = StringToRect(value);
    return true;
}

bool TNUXXMLAttributes::GetValueAsSize(std::string_view AName, TSize& ASize) const
{
    UnicodeString value;
    if (!GetValue(AName, value))
        return false;
    ASize = StringToSize(value);
    return true;
}

void TNUXXMLAttributes::SetValue(std::string_view AName, const UnicodeString& AValue)
{
    TNUXXMLAttribute* attr;
    if (Find(AName, attr))
        attr->Value = AValue;
    else
        Add(AName, AValue);
}

void TNUXXMLAttributes::SetValueAsInteger(std::string_view AName, Integer AValue) { SetValue(AName, IntToStr(AValue)); }

void TNUXXMLAttributes::SetValueAsBoolean(std::string_view AName, bool AValue) { SetValue(AName, AValue ? u"1" : u"0"); }

void TNUXXMLAttributes::SetValueAsRect(std::string_view AName, const TRect& AValue)
{
    SetValue(AName, RectToString(AValue));
}

void TNUXXMLAttributes::SetValueAsSize(std::string_view AName, const TSize& AValue)
{
    SetValue(AName, SizeToString(AValue));
}

void TNUXXMLAttributes::Assign(const TNUXXMLAttributes* ASource)
{
    Clear();
    ASource->MakeItems();
    for (const auto& item : ASource->FItems)
        Add(item->Name, item->Value);
}

// --- Nodes --------------------------------------------------------------------------------------

TNUXXMLNode::TNUXXMLNode(TNUXXMLNode* AParent) : FParent(AParent) {}

TNUXXMLNode::~TNUXXMLNode()
{
    // Freed, not moved: what is left of its tree still lies in its arena.
    if (FParent)
        std::erase(FParent->FSubNodes, this);
    Clear();
}

const UnicodeString& TNUXXMLNode::Text() const
{
    if (!FRawText.empty()) {
        FText = DecodeValue(FRawText, TNUXXMLEncoding{0, 1});
        FRawText = {};
        FAttributes.Touch();
    }
    return FText;
}

void TNUXXMLNode::SetRawText(std::string_view ARaw)
{
    FText.clear();
    FRawText = ARaw;
}

void TNUXXMLNode::SetText(UnicodeString S)
{
    auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    FRawText = {};
    FText = std::move(S);
    if (!FText.empty())
        FAttributes.Touch();
    const bool preserve = !FText.empty() && (isBlank(FText.front()) || isBlank(FText.back()) ||
                                             FText.find_first_of(u"\r\n") != UnicodeString::npos);
    if (preserve)
        FAttributes.SetValue("xml:space", u"preserve");
    else
        FAttributes.Remove("xml:space");
}

TNUXXMLNode* TNUXXMLNode::Nodes(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FSubNodes[size_t(AIndex)] : nullptr;
}

Integer TNUXXMLNode::Depth() const
{
    Integer depth = 0;
    for (const TNUXXMLNode* node = FParent; node; node = node->FParent)
        ++depth;
    return depth;
}

TNUXXMLNode* TNUXXMLNode::CreateChild() { return New<TNUXXMLNode>(nullptr); }

TNUXXMLNode* TNUXXMLNode::Add(std::string_view AName)
{
    if (Depth() >= NUXXMLMaxDepth)
        throw EACXMLDocument(Format(u"Elements nest deeper than %d levels", {NUXXMLMaxDepth}));
    // A child made now lies outside the arena of a tree as read.
    FAttributes.Touch();
    ArenaTouchOf(FSubNodes.data());
    return AddBelowDepth(AName);
}

TNUXXMLNode* TNUXXMLNode::AddBelowDepth(TArenaText AName)
{
    TNUXXMLNode* child = CreateChild();
    child->Name = std::move(AName);
    child->FParent = this;
    FSubNodes.push_back(child);
    return child;
}

void TNUXXMLNode::Assign(TNUXXMLNode* ASource)
{
    Clear();
    FAttributes.Assign(&ASource->FAttributes);
    for (TNUXXMLNode* child : ASource->FSubNodes)
        Add(child->Name)->Assign(child);
    Name = ASource->Name;
    FText = ASource->Text();
    FRawText = {};
    if (!FText.empty())
        FAttributes.Touch();
}

void TNUXXMLNode::Clear()
{
    if (FSubNodes.empty())
        return;
    decltype(FSubNodes) children;
    children.swap(FSubNodes);
    // The list goes last, with the arena.
    if (ArenaReleaseTree(this, children.data()))
        return;
    TArenaReleaseBatch batch;
    for (TNUXXMLNode* child : children) {
        child->FParent = nullptr;
        Free(child);
    }
}

bool TNUXXMLNode::FindNode(std::string_view AName, TNUXXMLNode*& ANode) const
{
    ANode = FindNode(AName);
    return ANode != nullptr;
}

TNUXXMLNode* TNUXXMLNode::FindNode(std::string_view AName) const
{
    for (TNUXXMLNode* child : FSubNodes)
        if (SameName(child->Name, AName))
            return child;
    return nullptr;
}

bool TNUXXMLNode::FindNode(const std::vector<AnsiString>& APath, bool ACreate, TNUXXMLNode*& ANode)
{
    TNUXXMLNode* node = this;
    for (const AnsiString& step : APath) {
        TNUXXMLNode* next = node->FindNode(step);
        if (!next && !ACreate)
            return false;
        node = next ? next : node->Add(step);
    }
    ANode = node;
    return true;
}

void TNUXXMLNode::SetParent(TNUXXMLNode* ANewParent)
{
    if (ANewParent == this || ANewParent == FParent)
        return;
    for (TNUXXMLNode* up = ANewParent; up; up = up->FParent)
        if (up == this)
            return;
    if (ANewParent) {
        Integer height = 0;
        for (std::vector<const TNUXXMLNode*> level{this}; !level.empty(); ++height) {
            std::vector<const TNUXXMLNode*> next;
            for (const TNUXXMLNode* node : level)
                next.insert(next.end(), node->FSubNodes.begin(), node->FSubNodes.end());
            level.swap(next);
        }
        if (ANewParent->Depth() + height > NUXXMLMaxDepth)
            throw EACXMLDocument(Format(u"Elements nest deeper than %d levels", {NUXXMLMaxDepth}));
    }
    // Neither tree is its arena's alone any more.
    FAttributes.Touch();
    if (ANewParent) {
        ANewParent->FAttributes.Touch();
        ArenaTouchOf(ANewParent->FSubNodes.data());
    }
    if (FParent)
        std::erase(FParent->FSubNodes, this);
    FParent = ANewParent;
    if (ANewParent)
        ANewParent->FSubNodes.push_back(this);
}

// --- Document -----------------------------------------------------------------------------------

TNUXXMLDocument::TNUXXMLDocument() : TNUXXMLNode(nullptr) {}

TNUXXMLNode* TNUXXMLDocument::Add(std::string_view AName)
{
    if (SingleRoot && Count() > 0)
        throw EACXMLDocument(u"Only one Root available");
    return TNUXXMLNode::Add(AName);
}

void TNUXXMLDocument::LoadFromStream(TStream* AStream, const TNUXXMLEncoding& ASettings)
{
    const Int64 count = std::max<Int64>(AStream->Size() - AStream->Position(), 0);
    if (count > MaxStreamTextBytes)
        throw EACXMLDocument(u"The XML text of " + IntToStr(count) + u" bytes is over the limit");
    // Read straight into the arena of the nodes that keep views of it.
    TArenaScope arena;
    char* text = ArenaRoom(size_t(count));
    StreamReadBuffer(AStream, text, count);
    Parse(std::string_view(text, size_t(count)), ASettings);
}

void TNUXXMLDocument::LoadFromFile(const UnicodeString& AFileName)
{
    std::unique_ptr<TNUXFileStream> stream{OpenFileForRead(AFileName)};
    if (stream)
        LoadFromStream(stream.get());
    else
        Clear();
}

void TNUXXMLDocument::LoadFromString(std::string_view AText)
{
    TArenaScope arena;
    Parse(ArenaKeep(AText), TNUXXMLEncoding());
}

void TNUXXMLDocument::Parse(std::string_view AText, const TNUXXMLEncoding& ASettings)
{
    Clear();
    // Until something touches it, the arena holds only the tree read here.
    detail::TArena* const arena = ArenaReading();
    ArenaSetOwner(this);
    // A derived class's node may hold what only its destructor frees. The
    // document's own class makes nodes of the base class all the way down.
    const bool baseNodes = typeid(*this) == typeid(TNUXXMLDocument);
    CodePage = ASettings.CodePage;
    EncodingKind = ASettings.EncodingKind;
    bool declared = false;
    auto currentEncoding = [&] { return TNUXXMLEncoding{CodePage, EncodingKind}; };
    UnicodeString space;
    auto setText = [&](TNUXXMLNode* node, size_t from, size_t to) {
        std::string_view raw = AText.substr(from, to - from);
        // A read node's attributes are decoded only when there is xml:space.
        const TNUXXMLAttributes& attrs = node->FAttributes;
        const bool hasSpace = attrs.FRaw ? attrs.FRawSpace && attrs.GetValue("xml:space", space)
                                         : attrs.Count() > 0 && attrs.GetValue("xml:space", space);
        if (!hasSpace || !SameName(space, "preserve")) {
            while (!raw.empty() && Byte(raw.front()) < 32)
                raw.remove_prefix(1);
            while (!raw.empty() && Byte(raw.back()) < 32)
                raw.remove_suffix(1);
        }
        // An ASCII text without CDATA starts, ends and breaks lines where its
        // bytes do (the five entities give no blank, and only other bytes
        // decode to more), so whether it keeps its blanks is known before it
        // is decoded; one that changes nothing of xml:space waits in its bytes.
        const bool waits = node != this && EncodingKind == 1 && !hasSpace &&
                           (raw.empty() || (!IsBlank(raw.front()) && !IsBlank(raw.back()) &&
                                            FindFirstOfBytes<'\r', '\n', '<'>(raw, 0) == std::string_view::npos &&
                                            IsAsciiBytes(raw)));
        if (waits)
            node->SetRawText(raw);
        else
            node->SetText(DecodeValue(raw, currentEncoding()));
    };
    // Reads a tag's attributes up to its end; true when it ends with ">".
    std::vector<TNUXXMLAttributes::TRawAttribute> attributes;
    auto readAttributes = [&](TReader& reader, TNUXXMLNode* node) {
        attributes.clear();
        // Blanks, name="value" and the tag's end are read here byte by byte
        // as the tokens below would read them; anything else goes to them.
        const char* text = AText.data();
        const size_t size = AText.size();
        size_t pos = reader.Position();
        for (;;) {
            while (pos < size && IsBlank(text[pos]))
                ++pos;
            if (pos >= size)
                break;
            const char c = text[pos];
            const char after = pos + 1 < size ? text[pos + 1] : '\0';
            if (c == '>' || ((c == '/' || c == '?') && after == '>')) {
                reader.SetPosition(pos + (c == '>' ? 1 : 2));
                node->FAttributes.SetRaw(attributes, currentEncoding());
                return c == '>';
            }
            if (WordStops[Byte(c)])
                break;
            const size_t stop = reader.WordEnd(pos + 1);
            if (stop + 1 >= size || text[stop] != '=' || (text[stop + 1] != '"' && text[stop + 1] != '\''))
                break;
            const char quote = text[stop + 1];
            const size_t from = stop + 2;
            const size_t end = std::min(quote == '"' ? FindFirstOfBytes<'"', '<', '>'>(AText, from)
                                                     : FindFirstOfBytes<'\'', '<', '>'>(AText, from),
                                        size);
            attributes.push_back({AText.substr(pos, stop - pos), AText.substr(from, end - from)});
            pos = end < size && text[end] == quote ? end + 1 : end;
        }
        reader.SetPosition(pos);
        TToken token = reader.Next();
        while (token.Kind == tkText || token.Kind == tkEquals) {
            if (token.Kind != tkText) {
                token = reader.Next();
                continue;
            }
            const std::string_view name = token.Text;
            std::string_view value;
            if (reader.QuotedValue(value)) {
                attributes.push_back({name, value});
                token = reader.Next();
                continue;
            }
            token = reader.Next();
            if (token.Kind == tkEquals) {
                token = reader.Next();
                if (token.Kind == tkText) {
                    value = token.Text;
                    token = reader.Next();
                }
            }
            attributes.push_back({name, value});
        }
        node->FAttributes.SetRaw(attributes, currentEncoding());
        return token.Kind == tkClose;
    };

    TReader reader(AText);
    TNUXXMLNode* current = this;
    Integer depth = 0; // of current below the document
    constexpr size_t none = std::string_view::npos;
    size_t textStart = none;
    // Only tags change anything here; the words between them are text.
    auto nextTag = [&] {
        reader.SkipToTag();
        return reader.NextTag();
    };
    for (TToken token = nextTag(); token.Kind != tkEnd; token = nextTag()) {
        if (token.Kind == tkOpen && reader.AtByte('?')) {
            reader.Next(); // the "xml" word after "<?"
            TNUXXMLNode declaration(nullptr);
            readAttributes(reader, &declaration);
            UnicodeString value;
            if (declaration.Attributes()->GetValue("encoding", value)) {
                declared = true;
                const AnsiString encoding = StringToUtf8(value);
                if (SameName(encoding, "utf-8")) {
                    EncodingKind = 1;
                } else if (SameName(std::string_view(encoding).substr(0, 8), "Windows-")) {
                    EncodingKind = 2;
                    CodePage = StrToIntDef(value.substr(8), 0);
                } else {
                    EncodingKind = 0;
                    CodePage = 0;
                }
            }
            continue;
        }
        if (token.Kind == tkOpen) {
            if (textStart != none)
                setText(current, textStart, token.Start);
            TToken name;
            if (!reader.WordHere(name))
                name = reader.Next();
            const std::string_view childName = name.Kind == tkText ? name.Text : std::string_view();
            // The depth is counted here rather than walked up for each child.
            if (current == this && SingleRoot && Count() > 0)
                throw EACXMLDocument(u"Only one Root available");
            if (depth >= NUXXMLMaxDepth)
                throw EACXMLDocument(Format(u"Elements nest deeper than %d levels", {NUXXMLMaxDepth}));
            TNUXXMLNode* child;
            if (baseNodes) {
                // What Add makes, without its calls: the base class has
                // nothing to do after construction.
                child = new TNUXXMLNode(current);
                child->Name = TArenaText::Kept(childName);
                current->FSubNodes.push_back(child);
            } else {
                child = current->AddBelowDepth(TArenaText::Kept(childName));
            }
            child->Name.MarkArena(arena);
            child->FAttributes.FArena = arena;
            if (!baseNodes && typeid(*child) != typeid(TNUXXMLNode))
                child->FAttributes.Touch();
            bool open;
            if (name.Kind == tkText && reader.AtByte('>')) {
                // No attributes: the ">" is all readAttributes would read.
                reader.SetPosition(reader.Position() + 1);
                open = true;
            } else {
                open = name.Kind == tkClose || (name.Kind == tkText && readAttributes(reader, child));
            }
            if (open) {
                current = child;
                ++depth;
            }
            textStart = reader.Position();
            continue;
        }
        if (token.Kind == tkEndOpen) {
            if (current == this)
                break;
            if (current->Count() == 0 && textStart != none)
                setText(current, textStart, token.Start);
            const std::string_view closed = current->Name.View();
            current = current->Parent();
            --depth;
            textStart = none;
            // No token passes a ">": the first one ends the tag unless a
            // comment could hide it or it ends a "/>" or "?>" token. A name
            // as read holds no "<" or ">", so where the tag names the node it
            // ends, the first is right after the name when one is there.
            const size_t from = reader.Position();
            const size_t named = from + closed.size();
            const size_t close = named < AText.size() && AText[named] == '>' && AText.substr(from, closed.size()) == closed
                                     ? named
                                     : FindFirstOfBytes<'<', '>'>(AText, from);
            if (close != none && AText[close] == '>' &&
                (close == from || (AText[close - 1] != '/' && AText[close - 1] != '?'))) {
                reader.SetPosition(close + 1);
                continue;
            }
            for (TToken rest = reader.Next(); rest.Kind != tkClose && rest.Kind != tkEnd; rest = reader.Next()) {
            }
        }
    }
    // Without a declaration the text's own page held it; saving writes UTF-8,
    // which holds everything.
    if (!declared) {
        EncodingKind = 1;
        CodePage = 0;
    }
}

void TNUXXMLDocument::SaveToStream(TStream* AStream)
{
    // A Windows page is written in the page the declaration names.
    const Integer windowsPage = CodePage < 1 ? 1250 : CodePage;
    auto encode = [&](const UnicodeString& s) {
        if (EncodingKind == 1)
            return EncodeUTF8(s);
        return EncodingKind == 2 ? WideToAnsiString(s, Cardinal(windowsPage)) : WideToAnsiString(s);
    };
    AnsiString out = "<?xml version=\"1.0\" ";
    if (EncodingKind == 1)
        out += "encoding=\"utf-8\"";
    else if (EncodingKind == 2)
        out += "encoding=\"Windows-" + std::to_string(windowsPage) + "\"";
    out += "?>\r\n";
    auto write = [&](auto& self, const TNUXXMLNode* node, Integer depth) -> void {
        const AnsiString indent(size_t(depth), '\t');
        out += indent + "<" + node->Name;
        for (Integer i = 0; i < node->Attributes()->Count(); ++i) {
            const TNUXXMLAttribute* attr = node->Attributes()->Items(i);
            if (!attr->Name.empty())
                out += " " + attr->Name + "=\"" + Escape(encode(attr->Value)) + "\"";
        }
        // A nameless node the tolerant reader made would write "</>", an end
        // tag: it keeps both tags so that the text reads back the same.
        if (node->Text().empty() && node->Count() == 0 && !node->Name.empty()) {
            out += "/>\r\n";
            return;
        }
        out += ">" + Escape(encode(node->Text()));
        if (node->Count() > 0) {
            out += "\r\n";
            for (Integer i = 0; i < node->Count(); ++i)
                self(self, node->Nodes(i), depth + 1);
            out += indent;
        }
        out += "</" + node->Name + ">\r\n";
    };
    for (Integer i = 0; i < Count(); ++i)
        write(write, Nodes(i), 0);
    StreamWriteBuffer(AStream, out.data(), Int64(out.size()));
}

void TNUXXMLDocument::SaveToFile(const UnicodeString& AFileName)
{
    TMemoryStream data;
    SaveToStream(&data);
    SaveStreamAtomically(AFileName, data);
}

} // namespace v3
