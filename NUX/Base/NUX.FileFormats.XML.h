#pragma once
// The program's one XML document model (skin schemas, projects, manifests,
// playlists, filters, clipboard data), with its text form and its compact
// binary form BXML.
//
// Element and attribute names are 8-bit strings (raw bytes); values are
// UTF-16. Attribute names compare ignoring ASCII case, and the first
// attribute of a name wins in every lookup.
//
// Both readers take outside data: elements nested deeper than
// NUXXMLMaxDepth levels are refused (ENUXXMLDocument from the text reader,
// EReadError from the BXML reader), and every BXML count and length is checked
// against the bytes left before anything is allocated for it. A failed load
// leaves the nodes read so far.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "platform/classes/Object.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

DECLARE_EXCEPTION(ENUXXMLDocument, Exception);
DECLARE_EXCEPTION(ENUXXMLUnexpectedToken, ENUXXMLDocument);

// Levels of elements below the document that the readers accept (the
// document's children are level 1). Every walk over a tree recurses, so the
// cap keeps the stack small whatever a file holds.
inline constexpr Integer NUXXMLMaxDepth = 256;

enum TNUXXMLEncodingType : Byte { mxeNone, mxeUTF8, mxeWindows };

// How the text form's bytes map to values: UTF-8, the Windows code page
// CodePage (0: the system's ANSI page), or (mxeNone) DefaultCodePage.
struct TNUXXMLEncoding {
    constexpr TNUXXMLEncoding(TNUXXMLEncodingType encoding = mxeNone, Integer codePage = 0)
        : CodePage(codePage), Encoding(encoding)
    {
    }
    Integer CodePage;
    TNUXXMLEncodingType Encoding;
    friend constexpr bool operator==(const TNUXXMLEncoding&, const TNUXXMLEncoding&) = default;
};

enum TNUXXMLDocumentFormat : Byte { xdfText, xdfBinary };
enum TNUXXMLCodeFormattingSetting : Byte { cfsLevelIndents, cfsEachNodeFromNewLine, cfsEachAttrFromNewLine };
using TNUXXMLCodeFormattingSettings = TSet<TNUXXMLCodeFormattingSetting>;

class TNUXXMLNode;
class TNUXXMLAttributes;
class TNUXXMLAttributeValue;
class TNUXTextXMLParser;
class TNUXXMLWalker;
using TNUXXMLNodeEnumProc = std::function<void(TNUXXMLNode* node)>;
using TNUXXMLNodeFindProc = std::function<bool(TNUXXMLNode* node)>;
// <0, 0 or >0 as the first node sorts before, with or after the second.
using TNUXXMLNodeCompareProc = std::function<Integer(TNUXXMLNode* node1, TNUXXMLNode* node2)>;
// Child names from a node downwards: {"Skin", "Forms"}.
using TNUXXMLNodePath = std::initializer_list<std::string_view>;

namespace detail {
class TXMLName;
// The one string of a short name that the objects made outside a read
// share, which nobody frees; nil when its slots are taken by others.
const AnsiString* SharedName(std::string_view name);
} // namespace detail

// A name that a builder gives to many nodes or attributes, looked up once
// among the names that built objects share, so that each object it names
// takes that string without a lookup. It refers to the bytes it was made of.
class TNUXXMLName {
public:
    explicit TNUXXMLName(std::string_view name) : FText(name), FShared(detail::SharedName(name)) {}
    std::string_view Text() const { return FText; }

private:
    friend class detail::TXMLName;
    std::string_view FText;
    const AnsiString* FShared;
};

namespace detail {
inline constexpr std::string_view XMLSpaceName = "xml:space";
// The step of the model's prefetches over memory.
inline constexpr size_t XMLCacheLine = 64;

// The memory of the model's nodes, attributes and child lists. While a reader
// runs, what its thread makes is carved from one arena of large blocks, which
// goes back in one piece once the last object carved from it is freed; all
// else comes from the heap.
void* XMLAllocate(size_t size);
void XMLRelease(void* p) noexcept;
class TXMLArena;
// The arena an object of the model made with new came from; nil for the heap.
inline TXMLArena* XMLArenaOf(const void* p) { return static_cast<TXMLArena* const*>(p)[-1]; }
// Frees `count` objects of `arena` without visiting them.
void XMLReleaseMany(TXMLArena* arena, Int64 count) noexcept;
// The tree a read made is no longer all that is left of its arena, or holds
// what the arena does not: it is freed object by object.
void XMLMarkChanged(TXMLArena* arena) noexcept;
// The same, unless `arena` is the one reading.
void XMLMarkChangedAfterRead(TXMLArena* arena) noexcept;
// The item array of one of the model's lists, `capacity` nil pointers; nil
// when there is no memory for it, as the list then expects.
template <class T>
T** XMLAllocateItems(Integer capacity) noexcept
{
    void* items;
    try {
        items = XMLAllocate(size_t(capacity) * sizeof(T*));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::memset(items, 0, size_t(capacity) * sizeof(T*));
    return static_cast<T**>(items);
}
// Room for `size` bytes at an even address that live as long as `owner`, an
// object of the model made with new, when it comes from the arena of this
// thread's running reader; else nil.
char* XMLAllocateBytesFor(const void* owner, size_t size);
// The same for an object made from the arena of this thread's open build
// scope while no read runs.
char* XMLAllocateBuildBytesFor(const void* owner, size_t size);
// One string of the name for all of that arena's objects, or nil as above
// (and for long names, which are rarely repeated).
const AnsiString* XMLInternName(const void* owner, std::string_view name);
// A string of `owner`, an attribute a reader made, that its arena frees.
UnicodeString* XMLHoldText(const void* owner, UnicodeString&& value);
// A value's own string, from the arena of a build scope when one is open and
// no read runs; XMLFreeText frees it.
UnicodeString* XMLMakeText(UnicodeString&& value);
void XMLFreeText(UnicodeString* text) noexcept;

// Frees made while it lives count down their arenas once it ends.
class TXMLReleaseBatch {
public:
    TXMLReleaseBatch();
    ~TXMLReleaseBatch();
    TXMLReleaseBatch(const TXMLReleaseBatch&) = delete;
    TXMLReleaseBatch& operator=(const TXMLReleaseBatch&) = delete;
};
// Gives the objects made on this thread while it lives a new arena.
class TXMLArenaScope {
public:
    TXMLArenaScope();
    ~TXMLArenaScope();
    TXMLArenaScope(const TXMLArenaScope&) = delete;
    TXMLArenaScope& operator=(const TXMLArenaScope&) = delete;

private:
    TXMLArena* FArena;
    TXMLArena* FOuter;
};

// Short names compare as two words that may overlap.
template <class TWord>
inline bool SameXMLNameWords(const char* a, const char* b, size_t n)
{
    TWord a1, a2, b1, b2;
    std::memcpy(&a1, a, sizeof a1);
    std::memcpy(&a2, a + n - sizeof a2, sizeof a2);
    std::memcpy(&b1, b, sizeof b1);
    std::memcpy(&b2, b + n - sizeof b2, sizeof b2);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}
// Inline wherever it is called: the readers' name caches call it per name.
[[gnu::always_inline]] inline bool SameXMLNameBytes(const char* a, const char* b, size_t n)
{
    if (n >= 8 && n <= 16)
        return SameXMLNameWords<uint64_t>(a, b, n);
    if (n >= 4 && n < 8)
        return SameXMLNameWords<uint32_t>(a, b, n);
    if (n < 4) // the first, middle and last bytes cover them all
        return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
    return std::memcmp(a, b, n) == 0;
}

class TXMLNameCache;

// A name of the model: one string that the readers share among the objects
// of a read, or (tagged) the object's own. A node or attribute a reader made,
// and an attribute built in one piece, is marked: the strings it takes later
// belong to its arena, which frees them with itself, so that such objects can
// go without being visited.
class TXMLName {
public:
    TXMLName() = default;
    TXMLName(const TXMLName&) = delete;
    TXMLName& operator=(const TXMLName&) = delete;
    ~TXMLName()
    {
        if (OwnsString())
            FreeOwned();
    }
    // Whether it frees a string of its own, outside any arena.
    bool OwnsString() const { return FName & Owned; }

    const AnsiString& Get() const { return *reinterpret_cast<const AnsiString*>(FName & ~Flags); }
    // `owner`: the object of the name.
    void Set(std::string_view value, const void* owner);
    // The same, without the lookup once the name is shared.
    void Set(const TNUXXMLName& value, const void* owner)
    {
        if (value.FShared && !(FName & (Owned | Held)) && !ArenaOwner(owner))
            Point(value.FShared);
        else
            Set(value.FText, owner);
    }
    // The first name of `owner`, an object of an arena, marked so that the
    // strings it takes from now on are held by that arena.
    void SetHeld(const TNUXXMLName& value, const void* owner)
    {
        MarkRead();
        if (value.FShared)
            Point(value.FShared);
        else
            Set(value.FText, owner);
    }
    // Shared when `owner` is of the arena that is reading.
    void SetRead(const void* owner, std::string_view value);
    // `owner` when its strings belong to its arena, else nil.
    const void* ArenaOwner(const void* owner) const { return FName & Read ? owner : nullptr; }
    // Only for an object of the arena that is reading, or as SetHeld.
    void MarkRead() { FName |= Read; }

private:
    friend class TXMLNameCache;

    static constexpr uintptr_t Owned = 1; // the object's own, freed with it
    static constexpr uintptr_t Held = 2;  // the object's own, freed with its arena
    static constexpr uintptr_t Read = 4;  // its strings held by its arena
    static constexpr uintptr_t Flags = Owned | Held | Read;
    // Inline, as every object made starts with it.
    static const AnsiString& None()
    {
        static const AnsiString empty;
        return empty;
    }
    void FreeOwned() noexcept;
    // Points at a string, keeping the mark.
    void Point(const AnsiString* name, uintptr_t own = 0)
    {
        FName = reinterpret_cast<uintptr_t>(name) | own | (FName & Read);
    }
    uintptr_t FName = reinterpret_cast<uintptr_t>(&None());
};

// The shared names a reader gave last at a few places (an attribute's index
// in its tag, an element's level), so that runs of alike tags take their names
// without a lookup. One per read, as its names live with that read's arena.
class TXMLNameCache {
public:
    // Both also mark the object as the reader's.
    void SetAttributeName(TXMLName& name, const void* owner, size_t index, std::string_view value)
    {
        SetRead(name, owner, index < Places ? FAttributes[index] : nullptr, value);
    }
    void SetElementName(TXMLName& name, const void* owner, size_t level, std::string_view value)
    {
        SetRead(name, owner, level < Places ? FElements[level] : nullptr, value);
    }
    // SetElementName of a node just made in the arena that is reading, its
    // name marked read and not yet set: a name the level gave last is taken
    // here, without asking whose the node is, and without a call.
    [[gnu::always_inline]] void SetNewElementName(TXMLName& name, const void* owner, size_t level,
                                                  std::string_view value)
    {
        if (level < Places && (name.FName & TXMLName::Flags) == TXMLName::Read)
            if (const AnsiString* known = FoundAt(FElements[level], value)) {
                name.Point(known);
                return;
            }
        SetElementName(name, owner, level, value);
    }

private:
    static constexpr size_t Places = 16;
    // The last two names of a place, as two kinds of tags often alternate.
    using TPlace = const AnsiString* [2];
    // `value` if it is one of the last two names of a place.
    [[gnu::always_inline]] static const AnsiString* FoundAt(const AnsiString* const* last, std::string_view value)
    {
        for (const AnsiString* known : {last[0], last[1]})
            if (known && known->size() == value.size() && SameXMLNameBytes(known->data(), value.data(), value.size()))
                return known;
        return nullptr;
    }
    void SetRead(TXMLName& name, const void* owner, TPlace last, std::string_view value);
    // A long name, or one not found at its place.
    [[gnu::noinline]] static void SetOther(TXMLName& name, const void* owner, TPlace last, std::string_view value,
                                           bool reading);
    TPlace FAttributes[Places] = {};
    TPlace FElements[Places] = {};
};
// The names that the attributes made late for nodes of the current arena
// take, kept by that arena from one node to the next. Only while attributes
// are made late, which happens one node at a time.
TXMLNameCache& XMLLateNames();

// A value of the model, which a reader may leave as its bytes in its arena:
// it is converted on the first Get, as most values read are never asked for.
// Its one word is nil for an empty value, the head of pending bytes (at an
// even address: their kind and byte count, then the bytes), or (tagged) an
// UnicodeString* that stays once made, so that a reference to the value
// follows it.
class TXMLText {
public:
    enum TPendingKind : Byte {
        pkAscii, // ASCII without entities or CDATA markers
        pkText,  // UTF-8 text to decode
        pkUnits, // UTF-16LE code units
    };
    TXMLText() = default;
    TXMLText(const TXMLText&) = delete;
    TXMLText& operator=(const TXMLText&) = delete;
    ~TXMLText()
    {
        if (OwnsString())
            FreeMade();
    }
    // Whether it frees a string of its own, which holds memory outside any
    // arena.
    bool OwnsString() const { return (FValue.load(std::memory_order_relaxed) & (Made | Held)) == Made; }

    // `owner`: the object whose arena holds the strings made for it, or nil
    // (TXMLName::ArenaOwner).
    const UnicodeString& Get(const void* owner = nullptr) const
    {
        uintptr_t value = FValue.load(std::memory_order_acquire);
        if (value & Made)
            return *reinterpret_cast<const UnicodeString*>(value & ~(Made | Held));
        return value ? Convert(owner) : None();
    }
    void Set(UnicodeString&& value, const void* owner = nullptr);
    // Set for `object`, an object of the model made with new: from a build
    // scope's arena, the value's units wait in that arena, so that the
    // object frees no string of its own.
    void SetBuilt(UnicodeString&& value, const void* object);
    void SetBuilt(std::u16string_view value, const void* object);
    // The value, without making a string of one that waits as UTF-16 units.
    std::u16string_view View(const void* owner = nullptr) const
    {
        const uintptr_t value = FValue.load(std::memory_order_acquire);
        if (value & Made)
            return *reinterpret_cast<const UnicodeString*>(value & ~(Made | Held));
        const char* head = reinterpret_cast<const char*>(value);
        if (value && TPendingKind(head[0]) == pkUnits) {
            Cardinal count;
            std::memcpy(&count, head + 1, sizeof count);
            return {reinterpret_cast<const char16_t*>(head + PendingHead), count / 2};
        }
        return Get(owner);
    }
    // Whether the value is `text` ignoring ASCII case (as SameText), looked
    // at where it waits when it waits as ASCII, so that it is not made.
    bool SameText(std::u16string_view text, const void* owner = nullptr) const;
    // False when `owner` is not of the arena that is reading, so that the
    // bytes could not live as long as it does.
    bool SetPending(const void* owner, const char* bytes, size_t count, TPendingKind kind);
    // The value of `count` waiting bytes of the kind, made into `value`,
    // whose room it keeps when it can.
    static void Make(TPendingKind kind, const char* bytes, size_t count, UnicodeString& value);
    // SameText of `text` and the value of `count` waiting ASCII bytes.
    static bool SameAsciiText(std::u16string_view text, const char* bytes, size_t count)
    {
        if (count != text.size())
            return false;
        // Names mostly come in their own case: the folds only where a unit differs.
        for (size_t i = 0; i < count; ++i) {
            const char16_t unit = text[i], byte = Byte(bytes[i]);
            if (unit != byte && UpperAscii(unit) != UpperAscii(byte))
                return false;
        }
        return true;
    }

    // The head of waiting bytes: their kind, their count, and a byte that
    // keeps the bytes behind it at an even address, as UTF-16 units need.
    static constexpr size_t PendingHead = 1 + sizeof(Cardinal) + 1;

private:
    // Pending bytes are at even addresses; a made string is tagged Made, and
    // Held too when its arena frees it.
    static constexpr uintptr_t Made = 1;
    static constexpr uintptr_t Held = 2;
    static const UnicodeString& None()
    {
        static const UnicodeString empty;
        return empty;
    }
    const UnicodeString& Convert(const void* owner) const;
    void FreeMade() noexcept;
    // Makes the value the `count` bytes of the kind, copied behind the head
    // of `record`, room of PendingHead + count bytes at an even address.
    void Wait(char* record, const char* bytes, size_t count, TPendingKind kind);
    // The same for a text just made, which holds nothing to free: inline, as
    // a build gives one to each attribute.
    void WaitMade(char* record, const char* bytes, size_t count, TPendingKind kind)
    {
        WriteRecord(record, bytes, count, kind);
        FValue.store(reinterpret_cast<uintptr_t>(record), std::memory_order_release);
    }
    static void WriteRecord(char* record, const char* bytes, size_t count, TPendingKind kind)
    {
        const Cardinal length = Cardinal(count);
        record[0] = char(kind);
        std::memcpy(record + 1, &length, sizeof length);
        std::memcpy(record + PendingHead, bytes, count);
    }
    // Where SetBuilt leaves the units; false when they cannot wait there.
    bool WaitBuilt(std::u16string_view value, const void* object);
    // Builds attributes with their values in one step.
    friend class ::TNUXXMLAttributes;

    mutable std::atomic<uintptr_t> FValue{0};
};

// How a reader's form makes, or looks into, the attributes of a node that it
// left as `count` bytes, with what it noted beside them. The 16 bytes before
// them, their record's head, may be read.
struct TXMLAttributeForm {
    void (*Make)(TNUXXMLNode* node, Cardinal note, const char* bytes, size_t count);
    // Where the first attribute of each name waits, in one look; false when
    // only making the attributes tells (what it set of the values then
    // counts for nothing).
    bool (*Find)(Cardinal note, const char* bytes, size_t count, std::span<const std::string_view> names,
                 std::span<TNUXXMLAttributeValue> values);
};

// What heads the bytes of waiting attributes.
struct TPendingAttributesHead {
    const TXMLAttributeForm* Form;
    size_t Count;
    Cardinal Note;
};
static_assert(sizeof(TPendingAttributesHead) >= 16);
} // namespace detail

#define NUX_XML_STORAGE                                                                                      \
    static void* operator new(size_t size) { return detail::XMLAllocate(size); }                           \
    static void operator delete(void* p) noexcept { detail::XMLRelease(p); }

// --- Attributes ------------------------------------------------------------

class TNUXXMLAttribute : public TObject {
    DECLARE_CLASS(TNUXXMLAttribute, TObject)
public:
    NUX_XML_STORAGE
    TNUXXMLAttribute() = default;
    TNUXXMLAttribute(std::string_view name, UnicodeString&& value)
    {
        if (!name.empty())
            FName.Set(name, this);
        FValue.Set(std::move(value));
    }

    const AnsiString& Name() const { return FName.Get(); }
    void SetName(std::string_view value) { FName.Set(value, this); }
    const UnicodeString& Value() const { return FValue.Get(FName.ArenaOwner(this)); }
    // The same, without making a string of a value that waits as its units.
    std::u16string_view ValueView() const { return FValue.View(FName.ArenaOwner(this)); }
    // SameText(Value(), text), without making the value of a read when it can.
    bool ValueSameText(std::u16string_view text) const { return FValue.SameText(text, FName.ArenaOwner(this)); }
    void SetValue(UnicodeString value) { FValue.Set(std::move(value), FName.ArenaOwner(this)); }

private:
    // The readers share the names of a read and leave the values pending: an
    // attribute read so costs three words.
    friend class TNUXXMLAttributes;
    friend class TNUXXMLNode;
    friend class TNUXBinaryXMLParser;
    friend class TNUXTextXMLParser;
    detail::TXMLName FName;
    detail::TXMLText FValue;
};

// The value of a node's attribute as the node holds it: the attribute's own,
// or the bytes its read left while the node's attributes wait as theirs.
// Valid while the node's attributes stay as they are.
class TNUXXMLAttributeValue {
public:
    // Whether the node has the attribute.
    explicit operator bool() const { return FAttribute || FWaits; }
    // The attribute's value, made into `room` when it waits (in the room the
    // string has); an empty `room` when there is none.
    const UnicodeString& Get(UnicodeString& room) const;
    // SameText(value, text); false when there is none.
    bool SameText(std::u16string_view text) const
    {
        return FWaits && FKind == detail::TXMLText::pkAscii
                   ? detail::TXMLText::SameAsciiText(text, FBytes, FCount)
                   : SameOtherText(text);
    }
    // The value's bytes, one unit a byte, when it waits as plain ASCII.
    bool WaitsAsAscii(std::string_view& bytes) const
    {
        if (!FWaits || FKind != detail::TXMLText::pkAscii)
            return false;
        bytes = {FBytes, FCount};
        return true;
    }

private:
    friend class TNUXXMLNode;
    friend class TNUXBinaryXMLParser;
    friend class TNUXTextXMLParser;
    void Wait(const char* bytes, size_t count, detail::TXMLText::TPendingKind kind)
    {
        FBytes = bytes;
        FCount = count;
        FKind = kind;
        FWaits = true;
    }
    bool SameOtherText(std::u16string_view text) const;
    const TNUXXMLAttribute* FAttribute = nullptr;
    const char* FBytes = nullptr;
    size_t FCount = 0;
    detail::TXMLText::TPendingKind FKind = detail::TXMLText::pkAscii;
    bool FWaits = false;
};

// An attribute that a builder gives a node it makes, with the others.
struct TNUXXMLBuiltAttribute {
    const TNUXXMLName& Name;
    std::u16string_view Value;
};

// The ordered attributes of one node. Typed values are stored as text:
// integers in decimal, Booleans as "1" and "0", doubles in the general format
// with "." (InvariantFormatSettings), rectangles "%d,%d,%d,%d", sizes "%d,%d",
// dates "yyyy-mm-ddThh:mm:ss.zzzZ" in UTC, variants with a companion
// attribute <name>Type ("Int32", "Int34", "Float", "String", "Bool").
class TNUXXMLAttributes : public TNUXObjectList<TNUXXMLAttribute> {
    DECLARE_CLASS(TNUXXMLAttributes, TNUXObjectList<TNUXXMLAttribute>)
public:
    TNUXXMLAttributes() : TNUXObjectList(true) {}
    ~TNUXXMLAttributes() override;

    // Appended without looking for an attribute of the same name.
    TNUXXMLAttribute* Add();
    TNUXXMLAttribute* Add(std::string_view name, UnicodeString value);
    TNUXXMLAttribute* Add(std::string_view name, Integer value);
    TNUXXMLAttribute* Add(const TNUXXMLName& name, std::u16string_view value);

    // Nil for a bad index.
    TNUXXMLAttribute* GetItem(Integer index) const;
    TNUXXMLAttribute* Items(Integer index) const { return GetItem(index); }
    TNUXXMLAttribute* Last() const { return GetItem(Count() - 1); }
    TNUXXMLAttribute* Find(std::string_view name) const;
    bool Find(std::string_view name, TNUXXMLAttribute*& attr) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

    // Missing attributes give "" or the default; an invalid number gives the
    // default, except for doubles, which raise EConvertError.
    UnicodeString GetValue(std::string_view name) const;
    bool GetValue(std::string_view name, UnicodeString& value) const;
    UnicodeString GetValueDef(std::string_view name, const UnicodeString& def) const;
    bool GetValueAsBoolean(std::string_view name, bool def) const;
    // Local time; a malformed text raises ENUXXMLUnexpectedToken, an
    // impossible date EConvertError.
    TDateTime GetValueAsDateTime(std::string_view name, TDateTime def) const;
    Double GetValueAsDouble(std::string_view name, Double def) const;
    Int64 GetValueAsInt64(std::string_view name, Int64 def) const;
    Integer GetValueAsInteger(std::string_view name, Integer def) const;
    TRect GetValueAsRect(std::string_view name) const;
    TSize GetValueAsSize(std::string_view name) const;
    // Null when the companion attribute is missing or unknown.
    Variant GetValueAsVariant(std::string_view name) const;

    // Replaces the value of the first attribute of the name, else appends one.
    void SetValue(std::string_view name, UnicodeString value);
    void SetValueAsBoolean(std::string_view name, bool value);
    void SetValueAsDateTime(std::string_view name, TDateTime value);
    void SetValueAsDouble(std::string_view name, Double value);
    void SetValueAsInt64(std::string_view name, Int64 value);
    void SetValueAsInteger(std::string_view name, Integer value);
    void SetValueAsRect(std::string_view name, const TRect& value);
    void SetValueAsSize(std::string_view name, const TSize& value);
    // Empty and Null remove both attributes; unsigned 64-bit integers, objects
    // and interfaces raise EInvalidOperation.
    void SetValueAsVariant(std::string_view name, const Variant& value);

    // The first attribute of the name.
    bool Remove(std::string_view name);
    bool Rename(std::string_view oldName, std::string_view newName);

    void Assign(const TNUXXMLAttributes* source);
    // Adds each attribute of the source whose name is not here yet.
    void MergeWith(const TNUXXMLAttributes* source);
    // The same count, and each attribute here has a first namesake in `obj`
    // with exactly the same value.
    bool Equals(const TObject* obj) const;

protected:
    TNUXXMLAttribute** AllocateItems(Integer capacity) override
    {
        if (FReadArena)
            detail::XMLMarkChangedAfterRead(FReadArena);
        return detail::XMLAllocateItems<TNUXXMLAttribute>(capacity);
    }
    void ReleaseItems(TNUXXMLAttribute** items) noexcept override { detail::XMLRelease(items); }
    // An item that joins otherwise than from a reader may be of any kind, and
    // may be of a read but now outside its tree; one taken out lives on
    // outside the tree.
    void Notify(TNUXXMLAttribute* const& item, TListNotification action) override
    {
        if (action == lnAdded)
            Joined(item);
        else if (action == lnExtracted && FReadArena)
            detail::XMLMarkChanged(FReadArena);
        inherited::Notify(item, action);
    }
    void UpdateNotificationFlag() override
    {
        inherited::UpdateNotificationFlag();
        if (!FReadArena)
            return;
        // A handler is told of the items as the list goes.
        if (OnNotify().Assigned())
            detail::XMLMarkChanged(FReadArena);
        // Without notifications, items could join unseen.
        if (!FNotifications)
            detail::XMLMarkChanged(std::exchange(FReadArena, nullptr));
    }

private:
    friend class TNUXXMLNode;
    friend class TNUXBinaryXMLParser;
    friend class TNUXTextXMLParser;
    template <class TName, class TValue>
    TNUXXMLAttribute* Append(const TName& name, TValue&& value);
    // The attributes of a node just made, appended as Add appends each.
    // True when they were made in one piece of the build scope's arena, each
    // with its strings held by that arena.
    bool AddBuilt(std::initializer_list<TNUXXMLBuiltAttribute> attributes);
    // What an item joining tells the arenas.
    void Joined(TNUXXMLAttribute* item)
    {
        if (detail::TXMLArena* arena = item ? detail::XMLArenaOf(item) : nullptr)
            detail::XMLMarkChanged(arena);
        if (FReadArena)
            detail::XMLMarkChanged(std::exchange(FReadArena, nullptr));
    }
    // Appends attributes a reader made. Owned items are only ever told of
    // their removal: without a handler their addition is not announced.
    void AddRead(TNUXXMLAttribute* const* attrs, Integer count)
    {
        SetCapacity(std::max(Capacity(), Count() + count));
        if (OnNotify().Assigned()) {
            Insert(Count(), attrs, count);
            return;
        }
        detail::TXMLArena* arena = ReadArenaWith(attrs[0]);
        const bool notifications = std::exchange(FNotifications, false);
        Insert(Count(), attrs, count); // with room made, it cannot fail
        FNotifications = notifications;
        FReadArena = arena;
    }
    void AddRead(TNUXXMLAttribute* attr)
    {
        if (Count() == Capacity() || OnNotify().Assigned()) {
            TNUXObjectList::Add(attr);
            return;
        }
        detail::TXMLArena* arena = ReadArenaWith(attr);
        const bool notifications = std::exchange(FNotifications, false);
        TNUXObjectList::Add(attr);
        FNotifications = notifications;
        FReadArena = arena;
    }
    // The arena all items are of once `attr`, made by a reader, joins them.
    detail::TXMLArena* ReadArenaWith(const TNUXXMLAttribute* attr) const
    {
        detail::TXMLArena* arena = detail::XMLArenaOf(attr);
        return Count() == 0 || FReadArena == arena ? arena : nullptr;
    }

    // Of the node's list: the node is a leaf counted by its parent's list,
    // see TNUXXMLNode::Uncount.
    bool FCountedLeaf = false;
    // Set while every item is an attribute that a reader made from this
    // arena: the list then frees them all at once, as their strings are the
    // arena's. A reader sets it on the lists of the nodes it makes.
    detail::TXMLArena* FReadArena = nullptr;
};

// --- Nodes and the document -----------------------------------------------

// A node of the tree; its parent (or whoever created it) owns it.
class TNUXXMLNode : public TObject {
    DECLARE_CLASS(TNUXXMLNode, TObject)
public:
    NUX_XML_STORAGE
    // Stores the parent without joining its children: Add does that. Inline,
    // as a read makes one for every element.
    explicit TNUXXMLNode(TNUXXMLNode* parent = nullptr) : FParent(parent) {}
    // Leaves the parent's children, then frees the attributes and children.
    ~TNUXXMLNode() override;

    // A new last child named `name`, made by CreateNode.
    virtual TNUXXMLNode* Add(std::string_view name);
    // The same through the virtual Add, the name set without a lookup.
    TNUXXMLNode* Add(const TNUXXMLName& name);
    // The same with its attributes in order, as Attributes()->Add of each
    // gives them: in a build scope, made in one step.
    TNUXXMLNode* Add(const TNUXXMLName& name, std::initializer_list<TNUXXMLBuiltAttribute> attributes);
    // Replaces the children, attributes, name and value by copies of the node's.
    virtual void Assign(const TNUXXMLNode* node);
    // Frees the children; name, value and attributes stay.
    virtual void Clear();
    // The same class, attributes, name, value (case-sensitive) and children.
    virtual bool Equals(const TObject* obj) const;

    // Nil for a bad index.
    TNUXXMLNode* Nodes(Integer index) const;
    Integer Count() const { return FSubNodes ? FSubNodes->Count() : 0; }
    // The children in order, for a walk over them all; valid while none is
    // added or removed.
    std::span<TNUXXMLNode* const> Children() const
    {
        if (!FSubNodes)
            return {};
        return {FSubNodes->begin(), FSubNodes->end()};
    }
    TNUXXMLAttributes* Attributes()
    {
        MakeAttributes();
        Uncount();
        return &FAttributes;
    }
    // The first attribute of each name, looked for where the attributes wait
    // when they do, in one look, so that asking for a value or two of a node
    // read does not make all of its attributes. As many values as names.
    // Inline, as a walk over many nodes asks each of them.
    void AttributeValues(std::span<const std::string_view> names, std::span<TNUXXMLAttributeValue> values) const
    {
        std::fill(values.begin(), values.end(), TNUXXMLAttributeValue());
        if (const char* record = FPendingAttributes.load(std::memory_order_acquire)) {
            // The bytes stay with the arena once the attributes are made.
            detail::TPendingAttributesHead head;
            std::memcpy(&head, record, sizeof head);
            if (head.Form->Find(head.Note, record + sizeof head, head.Count, names, values))
                return;
        }
        FindAttributeValues(names, values);
    }
    // For a walk over many nodes to ask the memory ahead of its looks: what
    // AttributeValues reads of the node first, then, once that is near, the
    // bytes that wait, the line of their head and the next, where the pairs
    // of a short tag end. The prefetches are inline wherever they are asked
    // for: a call of a function that only prefetches has no effect that the
    // compiler must keep, and it drops the call.
    [[gnu::always_inline]] void PrefetchAttributeValues() const { __builtin_prefetch(&FPendingAttributes); }
    [[gnu::always_inline]] void PrefetchWaitingAttributes() const
    {
        if (const char* record = FPendingAttributes.load(std::memory_order_relaxed)) {
            __builtin_prefetch(record);
            __builtin_prefetch(record + detail::XMLCacheLine - 1);
        }
    }
    // For a walk down from many nodes in turn, to ask the memory ahead of
    // its reads one step at a time, each step once the one before is near:
    // the node's own words (its list, its name, its waiting attributes), then
    // its list of children, then the list's items.
    [[gnu::always_inline]] void PrefetchNode() const
    {
        __builtin_prefetch(&FSubNodes);
        __builtin_prefetch(&FNodeName);
        __builtin_prefetch(&FPendingAttributes);
    }
    [[gnu::always_inline]] void PrefetchChildList() const
    {
        if (const char* list = reinterpret_cast<const char*>(FSubNodes)) {
            __builtin_prefetch(list);
            __builtin_prefetch(list + sizeof(TNodeList) - 1);
        }
    }
    [[gnu::always_inline]] void PrefetchChildren() const
    {
        const auto children = Children();
        if (children.empty())
            return;
        const char* items = reinterpret_cast<const char*>(children.data());
        const size_t last = children.size_bytes() - 1;
        for (size_t offset = 0; offset < last; offset += detail::XMLCacheLine)
            __builtin_prefetch(items + offset);
        __builtin_prefetch(items + last);
    }
    TNUXXMLAttributeValue AttributeValue(std::string_view name) const
    {
        TNUXXMLAttributeValue value;
        AttributeValues({&name, 1}, {&value, 1});
        return value;
    }
    const TNUXXMLAttributes* Attributes() const
    {
        MakeAttributes();
        return &FAttributes;
    }
    bool Empty() const { return !HasPendingAttributes() && FAttributes.Count() == 0 && Count() == 0 && NodeValue().empty(); }
    // -1 without a parent; setting moves the node among its siblings.
    Integer Index() const;
    void SetIndex(Integer value);
    const AnsiString& NodeName() const { return FNodeName.Get(); }
    void SetNodeName(std::string_view value)
    {
        Uncount();
        FNodeName.Set(value, this);
    }
    const UnicodeString& NodeValue() const { return FNodeValue.Get(FNodeName.ArenaOwner(this)); }
    // A changed value also sets xml:space="preserve" when its spaces need it,
    // and removes that attribute otherwise.
    void SetNodeValue(UnicodeString value);
    // 0 when the value is not a number.
    Integer NodeValueAsInteger() const;
    void SetNodeValueAsInteger(Integer value);
    TNUXXMLNode* Parent() const { return FParent; }
    // Moves the node to the end of the new parent's children; nil detaches it
    // (the caller then owns it). Nothing happens for the node itself, its
    // parent or one of its descendants.
    void SetParent(TNUXXMLNode* value);

    // The first child of the name, ignoring ASCII case.
    TNUXXMLNode* FindNode(std::string_view name) const;
    bool FindNode(std::string_view name, TNUXXMLNode*& node) const;
    // Follows the path; missing steps are added when `canCreate`, else the
    // search fails, as it does for an empty path.
    TNUXXMLNode* FindNode(TNUXXMLNodePath path, bool canCreate);
    bool FindNode(TNUXXMLNodePath path, TNUXXMLNode*& node, bool canCreate);
    // The first child that `proc` accepts; when none does and `recursive`,
    // the same search inside each child in turn.
    bool FindNodeByData(TNUXXMLNode*& node, const TNUXXMLNodeFindProc& proc, bool recursive) const;
    // Calls `proc` for each child; EAbort from it ends the walk quietly.
    void Enum(const TNUXXMLNodeEnumProc& proc);
    void Enum(TNUXXMLNodePath path, const TNUXXMLNodeEnumProc& proc);
    UnicodeString NodeValueByName(std::string_view name) const;
    Integer NodeValueByNameAsInteger(std::string_view name) const;
    void Sort(const TNUXXMLNodeCompareProc& compare);

protected:
    // The virtual constructor of Add: a node of this node's class with the
    // given parent. Node classes override it; a document makes plain nodes.
    virtual TNUXXMLNode* CreateNode(TNUXXMLNode* parent) const;

private:
    friend class TNUXBinaryXMLParser;
    friend class TNUXTextXMLParser;
    struct TNodeList : TNUXObjectList<TNUXXMLNode> {
        using TNUXObjectList::TNUXObjectList;
        // The children that are counted leaves, and the objects of the
        // list's arena they hold: when they are all the children, the list
        // frees them without a visit.
        Integer CountedLeaves = 0;
        Int64 CountedObjects = 0;
        ~TNodeList() override { Clear(); } // while ReleaseItems is still ours
        NUX_XML_STORAGE

    protected:
        TNUXXMLNode** AllocateItems(Integer capacity) override
        {
            return detail::XMLAllocateItems<TNUXXMLNode>(capacity);
        }
        void ReleaseItems(TNUXXMLNode** items) noexcept override { detail::XMLRelease(items); }

    public:
        // The room of a list that has none for `count` children.
        void MakeRoom(Integer count)
        {
            TNUXXMLNode** items = detail::XMLAllocateItems<TNUXXMLNode>(count);
            if (!items)
                detail::RaiseOutOfMemory();
            AdoptItems(items, count);
        }
        // Appends a child without notifications: nobody can watch this
        // list. Room for it must have been made.
        void AddUnwatched(TNUXXMLNode* child)
        {
            const bool notifications = std::exchange(FNotifications, false);
            Add(child);
            FNotifications = notifications;
        }
    };
    void Append(TNUXXMLNode* child);
    void Detach(TNUXXMLNode* child);
    // A counted leaf is a plain childless node made with its attributes in
    // one piece of its parent list's arena, with no value and its strings
    // held by that arena: nothing of it is outside the arena, and nothing
    // but a change through the node itself can make it otherwise (its
    // attributes, even reached through a const node, keep their strings in
    // the arena). Each such change, and its leaving the parent, comes here
    // first and takes it out of the parent's count.
    void Uncount() noexcept
    {
        if (FAttributes.FCountedLeaf)
            UncountLeaf();
    }
    void UncountLeaf() noexcept;
    // The objects of the arena that a counted leaf holds.
    Int64 CountedLeafObjects() const noexcept { return FAttributes.begin() ? 2 + FAttributes.Count() : 1; }
    // The objects of its arena that a plain childless node holds when its
    // strings, attributes and their array are all of that arena: counted
    // back to it at once, the node is freed, as their destructors would free
    // nothing else. 0 for any other node.
    Int64 LeafArenaObjects() const noexcept;
    // A reader may leave a tag's attributes as their bytes in its arena, as
    // most are never asked for: they are made on the first Attributes().
    // Waiting attributes are at least one, and none is named xml:space.
    bool HasPendingAttributes() const { return FPendingAttributes.load(std::memory_order_acquire) != nullptr; }
    void MakeAttributes() const
    {
        if (HasPendingAttributes())
            MakePendingAttributes();
    }
    void MakePendingAttributes() const;
    // AttributeValues of the attributes made.
    void FindAttributeValues(std::span<const std::string_view> names, std::span<TNUXXMLAttributeValue> values) const;
    // Copies the bytes that `make` turns into the attributes; false when the
    // node is not of the arena that is reading.
    bool LeaveAttributes(const detail::TXMLAttributeForm& form, Cardinal note, std::string_view bytes);
    // A node a reader has just made: it, its strings and its attributes are
    // the read's.
    void TakeRead();
    // A new last child that a reader makes, unnamed, taken as the read's.
    TNUXXMLNode* AddRead();
    // Whether AddRead makes the children as plain nodes of the read that is
    // on (AddPlainRead): the node is one itself. It stays so for the read.
    bool MakesPlainReadChildren() const;
    // AddRead of a node that MakesPlainReadChildren, room made in its list.
    TNUXXMLNode* AddPlainRead()
    {
        auto* child = new TNUXXMLNode(this);
        child->FNodeName.MarkRead();
        child->FAttributes.FReadArena = detail::XMLArenaOf(this);
        FSubNodes->AddUnwatched(child);
        return child;
    }
    // AddPlainRead, the list made or grown first when it has no room.
    TNUXXMLNode* AddGrownPlainRead()
    {
        if (!FSubNodes || FSubNodes->Count() == FSubNodes->Capacity())
            GrowReadList();
        return AddPlainRead();
    }
    void GrowReadList();
    // The arena of the read that made the node or its children, if any.
    detail::TXMLArena* ReadArena() const;

    TNodeList* FSubNodes = nullptr; // made for the first child
    TNUXXMLAttributes FAttributes;
    detail::TXMLName FNodeName;
    detail::TXMLText FNodeValue;
    TNUXXMLNode* FParent;
    mutable std::atomic<const char*> FPendingAttributes{nullptr};
};

class TNUXXMLDocument : public TNUXXMLNode {
    DECLARE_CLASS(TNUXXMLDocument, TNUXXMLNode)
public:
    // Empty, with Validation on and the encoding UTF-8.
    TNUXXMLDocument();
    explicit TNUXXMLDocument(TStream* stream);
    explicit TNUXXMLDocument(const UnicodeString& fileName);
    ~TNUXXMLDocument() override;

    // With Validation on, a second root raises "Only one Root available".
    TNUXXMLNode* Add(std::string_view name) override;
    using TNUXXMLNode::Add;

    const TNUXXMLEncoding& Encoding() const { return FEncoding; }
    void SetEncoding(const TNUXXMLEncoding& value) { FEncoding = value; }
    bool Validation() const { return FValidation; }
    void SetValidation(bool value) { FValidation = value; }

    // The rest of the stream: BXML when it starts with "BXML", else text read
    // with `defaultEncoding` unless it declares its own. Fewer than 5 bytes
    // leave the document empty.
    virtual void LoadFromStream(TStream* stream, const TNUXXMLEncoding& defaultEncoding);
    void LoadFromStream(TStream* stream) { LoadFromStream(stream, TNUXXMLEncoding()); }
    // A file that cannot be opened leaves the document empty, without an error.
    void LoadFromFile(const UnicodeString& fileName) { LoadFromFile(fileName, TNUXXMLEncoding()); }
    void LoadFromFile(const UnicodeString& fileName, const TNUXXMLEncoding& defaultEncoding);
    // A missing resource raises EResNotFound.
    void LoadFromResource(HINSTANCE instance, std::u16string_view name, std::u16string_view type);
    // Text in the document's current encoding.
    virtual void LoadFromString(std::string_view text);
    // The elements of the rest of the stream as LoadFromStream reads them,
    // told to `walker` as they are read. Text XML builds no tree: the elements
    // still open where the read stops end there, innermost first, and an error
    // (as a document with Validation on raises) comes once the elements before
    // it are told. BXML is read into a tree, then walked.
    static void Walk(TStream* stream, const TNUXXMLEncoding& defaultEncoding, TNUXXMLWalker& walker);

    // The formatting settings apply to the text form.
    virtual void SaveToStream(TStream* stream, TNUXXMLDocumentFormat format = xdfText,
                              TNUXXMLCodeFormattingSettings settings = {});
    // Replaces the file only once all of it is on disk; on failure the old
    // file stays and the error passes.
    void SaveToFile(const UnicodeString& fileName, TNUXXMLDocumentFormat format = xdfText,
                    TNUXXMLCodeFormattingSettings settings = {});

protected:
    TNUXXMLNode* CreateNode(TNUXXMLNode* parent) const override;

private:
    friend class TNUXXMLBuildScope;
    void LoadFromBuffer(const Byte* data, NativeInt count, const TNUXXMLEncoding& defaultEncoding);
    void Walk(TNUXXMLWalker& walker) const;

    TNUXXMLEncoding FEncoding{mxeUTF8, 0};
    bool FValidation = true;
    // Made by the first build scope; see TNUXXMLBuildScope.
    detail::TXMLArena* FBuildArena = nullptr;
};

// While it lives, the nodes, attributes, lists and values that this thread
// makes come from blocks of the arena of the document `node` is in, instead
// of a heap chunk each: a tree built in one go is made in blocks and freed
// with few visits to the heap. The blocks go once the last object made from
// them is freed; a document whose arena is mostly freed objects starts a new
// one. For a node outside a document, or a document that another thread
// builds in, objects are made as without a scope (not from an outer scope's
// arena); a read makes its own as ever. Between scopes, a node's Add in a
// document built in on this thread makes its child there too. The document
// outlives it.
class TNUXXMLBuildScope {
public:
    explicit TNUXXMLBuildScope(TNUXXMLNode* node);
    ~TNUXXMLBuildScope();
    TNUXXMLBuildScope(const TNUXXMLBuildScope&) = delete;
    TNUXXMLBuildScope& operator=(const TNUXXMLBuildScope&) = delete;

private:
    friend class TNUXXMLNode;
    // Unless `start`, goes on only in an arena the document already builds
    // in, and not within a scope or a read.
    TNUXXMLBuildScope(TNUXXMLNode* node, bool start);

    detail::TXMLArena* FOuter;
};

// --- Walks ----------------------------------------------------------------

// An element as a walk of a document meets it; valid during the walker's call.
class TNUXXMLWalkElement {
public:
    const std::string_view& Name() const { return FName; }
    // The root's is 0.
    Integer Level() const { return FLevel; }
    // As TNUXXMLNode::AttributeValues; of a walk of text, the values are
    // valid until the next look at an element's attributes.
    void AttributeValues(std::span<const std::string_view> names, std::span<TNUXXMLAttributeValue> values) const;
    TNUXXMLAttributeValue AttributeValue(std::string_view name) const
    {
        TNUXXMLAttributeValue value;
        AttributeValues({&name, 1}, {&value, 1});
        return value;
    }
    // In TNUXXMLWalker::Leave: the value NodeValue() gives once the element
    // is read, made into `room` (in the room the string has) unless a tree
    // holds it.
    const UnicodeString& Value(UnicodeString& room) const;
    // The same as a view, of `room` (valid until its next use) unless a tree
    // holds it; the room keeps the size it grew to for the next value.
    std::u16string_view ValueView(UnicodeString& room) const;

private:
    friend class TNUXXMLDocument;
    friend class TNUXTextXMLParser;
    std::string_view FName;
    Integer FLevel = 0;
    // A walk of a tree gives its nodes; one of text, the bytes of the tag's
    // attributes and of the value, which its parser reads, each with the
    // code page they were read in (a declaration may come between).
    const TNUXXMLNode* FNode = nullptr;
    TNUXTextXMLParser* FParser = nullptr;
    std::string_view FAttributes, FValue;
    Cardinal FAttributesPage = 0, FValuePage = 0;
};

// What a walk tells of each element, in the order of the document.
class TNUXXMLWalker {
public:
    virtual void Enter(const TNUXXMLWalkElement& element) = 0;
    // After its children.
    virtual void Leave(const TNUXXMLWalkElement& element) = 0;

protected:
    ~TNUXXMLWalker() = default;
};

// --- Text and binary forms -------------------------------------------------

namespace detail {
UnicodeString XMLNestingMessage();
UnicodeString XMLSecondRootMessage();
// The bytes from the position to the end, where a memory stream holds them or
// read into `buffer`; the position moves to the end.
std::span<const Byte> ReadRest(TStream* stream, std::unique_ptr<Byte[]>& buffer);

// Collects the bytes of a builder and hands them to the stream in blocks.
// The block's memory stays with the thread for its next document: a large
// allocation at each write makes the heap merge every small chunk freed
// since the last one.
class TXMLOutput {
public:
    explicit TXMLOutput(TStream* stream);
    ~TXMLOutput();
    TXMLOutput(const TXMLOutput&) = delete;
    TXMLOutput& operator=(const TXMLOutput&) = delete;
    std::string& Data() { return FData; }
    // Writes out once a block is full; Flush writes the rest.
    void Commit()
    {
        if (FData.size() >= BlockSize)
            Flush();
    }
    void Flush()
    {
        FStream->WriteBuffer(FData.data(), Int64(FData.size()));
        FData.clear();
    }

private:
    static constexpr size_t BlockSize = 64 * 1024;
    TStream* FStream;
    std::string FData;
};
} // namespace detail

class TNUXXMLHelper {
public:
    TNUXXMLHelper() = delete;
    // A whole number (not 0 is True), else True only for "true" in any case.
    static bool DecodeBoolean(std::u16string_view s);
    // A leading or trailing code up to the blank (which a reader cuts), or any
    // LF or CR inside.
    static bool IsPreserveSpacesNeeded(std::u16string_view s);
    // Writes the five entities amp, lt, gt, quot and apos; all else as it is.
    static UnicodeString EncodeString(std::u16string_view s);
    // Reads those entities and decimal and hexadecimal character references
    // (another name "&name;" gives the name; a malformed number code 0), and
    // drops the markers of CDATA sections, whose content stays as it is.
    static UnicodeString DecodeString(std::u16string_view s);
    // Moves over "#", digits and ASCII letters while chars are left (`left`
    // counts down); True when it stops on ";".
    static bool IsHTMLCode(const char16_t*& p, NativeInt& left);
};

// Writes a document to a stream in one of its forms.
class TNUXXMLBuilder : public TObject {
    DECLARE_CLASS(TNUXXMLBuilder, TObject)
public:
    TNUXXMLBuilder(TStream* stream, const TNUXXMLDocument* document, TNUXXMLCodeFormattingSettings settings)
        : FStream(stream), FDocument(document), FSettings(settings)
    {
    }
    virtual void Build() = 0;

protected:
    TStream* FStream;
    const TNUXXMLDocument* FDocument;
    TNUXXMLCodeFormattingSettings FSettings;
};

// Text XML with a declaration that names the encoding of what follows:
// "utf-8" or "Windows-<page>" (documents without an encoding are written in
// DefaultCodePage and say which). An unsupported code page raises
// EEncodingError before anything is written.
class TNUXTextXMLBuilder : public TNUXXMLBuilder {
    DECLARE_CLASS(TNUXTextXMLBuilder, TNUXXMLBuilder)
public:
    using TNUXXMLBuilder::TNUXXMLBuilder;
    void Build() override;
};

// BXML; a name or attribute value longer than its 16-bit count allows raises
// EWriteError.
class TNUXBinaryXMLBuilder : public TNUXXMLBuilder {
    DECLARE_CLASS(TNUXBinaryXMLBuilder, TNUXXMLBuilder)
public:
    using TNUXXMLBuilder::TNUXXMLBuilder;
    void Build() override;
};

// The tolerant reader of 8-bit XML text. It works in place over the bytes,
// never compares end tags, skips what it has no use for, and stops quietly at
// a tag cut short; it raises only for a second root (with Validation on) and
// for nesting deeper than NUXXMLMaxDepth.
class TNUXTextXMLParser : public TObject {
    DECLARE_CLASS(TNUXTextXMLParser, TObject)
public:
    explicit TNUXTextXMLParser(TNUXXMLDocument* document) : FDocument(document), FNames(FOwnNames) {}
    ~TNUXTextXMLParser() override;
    // Replaces the document's children by the tree of the `count` bytes.
    void Parse(const char* scan, NativeInt count);
    // Tells `walker` of the elements of the `count` bytes as Parse reads
    // them, in `encoding` unless they declare their own; the parser needs no
    // document for it.
    void Walk(const char* scan, NativeInt count, const TNUXXMLEncoding& encoding, TNUXXMLWalker& walker);

private:
    friend class TNUXXMLWalkElement;
    TNUXTextXMLParser(TNUXXMLDocument* document, detail::TXMLNameCache& names) : FDocument(document), FNames(names) {}
    struct TToken;
    bool NextToken(TToken& token);
    bool NextTagToken(TToken& token);
    Integer ReadTagName(TToken& token);
    // `wait`: a node AddRead has just made, whose attributes may wait as
    // their bytes.
    Integer ReadTag(TNUXXMLNode* node, Integer level, TToken& token, bool wait);
    // After the "<" of a declaration or processing instruction: whether it
    // declares an encoding, which then applies.
    bool ReadInstruction(TToken& token, TNUXXMLEncoding& declared);
    struct TWalkLevel;
    Integer ReadWalkTag(TWalkLevel& level, TToken& token);
    void TakeWalkValue(TWalkLevel& level, const char* first, const char* last);
    void HoldWalkValue(TWalkLevel& level, const char* first, const char* last, Cardinal codePage);
    void WalkAttributeValues(std::string_view bytes, Cardinal codePage, std::span<const std::string_view> names,
                             std::span<TNUXXMLAttributeValue> values);
    template <bool Make>
    Integer ReadAttributes(TToken& token);
    template <bool Make>
    TNUXXMLAttribute* AddAttribute(std::string_view name);
    template <bool Make>
    bool ReadQuotedAttribute();
    // The look of ReadAttributes<false> at a tag of name="value" pairs alone,
    // in one pass; false, with nothing read, for any other tag.
    bool SkimAttributes(TToken& token, Integer& end);
    bool LeaveAttributes(TNUXXMLNode* node, const char* first, const char* last);
    static void MakeAttributes(TNUXXMLNode* node, Cardinal note, const char* bytes, size_t count);
    static bool FindAttributes(Cardinal note, const char* bytes, size_t count, std::span<const std::string_view> names,
                               std::span<TNUXXMLAttributeValue> values);
    void TakeValue(TNUXXMLNode* node, const char* first, const char* last);
    bool TakePlainValue(TNUXXMLNode* node, const char* first, const char* last);
    // In `codePage`, the page of the bytes when they were read.
    void DecodeValue(const char* first, const char* last, Cardinal codePage, UnicodeString& value);
    // The same into `room`, which keeps the size it grew to (so the next
    // value is not cleared first): the value is the view of its first units.
    std::u16string_view DecodeValueInRoom(const char* first, const char* last, Cardinal codePage, UnicodeString& room);
    void TakeAttributeValue(TNUXXMLAttribute* attr, const TToken& token);
    void AddTagAttributes(TNUXXMLNode* node);
    void FreeTagAttributes();

    TNUXXMLDocument* FDocument;
    // The attributes of the tag being read, added at its end in one go.
    std::vector<TNUXXMLAttribute*> FTagAttributes;
    detail::TXMLNameCache FOwnNames;
    // Its own names while it reads, the arena's when it makes attributes late.
    detail::TXMLNameCache& FNames;
    Cardinal FCodePage = 0;
    bool FUTF8 = false;
    // What a look at a tag's attributes saw.
    bool FSeenAttributes = false, FSeenSpace = false;
    const char* FData = nullptr;
    NativeInt FDataLength = 0;
    // A walk's room for the attributes of the element asked about.
    std::string FWalkBytes;
    TNUXXMLNode* FWalkNode = nullptr;
};

// The BXML reader. A stream or buffer that ends early, or a count or length
// larger than the bytes left, raises EReadError "Stream Read Error".
class TNUXBinaryXMLParser : public TObject {
    DECLARE_CLASS(TNUXBinaryXMLParser, TObject)
public:
    explicit TNUXBinaryXMLParser(TNUXXMLDocument* document) : FDocument(document), FNames(FOwnNames) {}
    // From the magic at the position; the stream ends behind the data read.
    void Parse(TStream* stream);
    // From the magic at `data`; returns the bytes read.
    NativeInt Parse(const Byte* data, NativeInt count);

private:
    TNUXBinaryXMLParser(TNUXXMLDocument* document, detail::TXMLNameCache& names) : FDocument(document), FNames(names) {}
    void Need(NativeInt count) const;
    template <class T>
    T Get();
    std::string_view GetName();
    // `count` UTF-16 units into the text of `owner`; `arenaOwner` as for
    // TXMLText::Set.
    void GetText(const void* owner, detail::TXMLText& text, Integer count, const void* arenaOwner);
    // `plain`: the node MakesPlainReadChildren.
    void ReadList(TNUXXMLNode* node, Integer level, bool plain);
    void ReadBody(TNUXXMLNode* node, Integer level, bool plain);
    void ReadAttributes(TNUXXMLNode* node, Integer count);
    bool LeaveAttributes(TNUXXMLNode* node, Integer count);
    static void MakeAttributes(TNUXXMLNode* node, Cardinal note, const char* bytes, size_t count);
    static bool FindAttributes(Cardinal note, const char* bytes, size_t count, std::span<const std::string_view> names,
                               std::span<TNUXXMLAttributeValue> values);

    TNUXXMLDocument* FDocument;
    const Byte* FData = nullptr;
    const Byte* FEnd = nullptr;
    detail::TXMLNameCache FOwnNames;
    // Its own names while it reads, the arena's when it makes attributes late.
    detail::TXMLNameCache& FNames;
};
