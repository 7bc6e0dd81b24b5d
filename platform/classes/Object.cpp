#include "platform/classes/Object.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/rtl/StringUtils.h"

namespace {
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

struct TFoldedHash {
    size_t operator()(std::u16string_view s) const noexcept
    {
        UInt64 h = 0xCBF29CE484222325ull; // FNV-1a
        for (char16_t c : s)
            h = (h ^ FoldAscii(c)) * 0x100000001B3ull;
        return size_t(h);
    }
};

// An IID as its two words: the program's own IIDs differ in their last
// bytes only, so both words are mixed into every bit of the slot.
struct TIIDWords {
    uint64_t Low, High;
    explicit TIIDWords(const TGUID& iid) noexcept
    {
        static_assert(sizeof(TGUID) == sizeof(TIIDWords));
        std::memcpy(this, &iid, sizeof iid);
    }
    bool operator==(const TIIDWords&) const = default;
    size_t Slot(size_t mask) const noexcept
    {
        uint64_t h = Low ^ (High * 0x9E3779B97F4A7C15ull);
        h ^= h >> 32;
        h *= 0xFF51AFD7ED558CCDull;
        return size_t(h ^ (h >> 29)) & mask;
    }
};

struct TFoldedEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return SameText(a, b); }
};
} // namespace

namespace detail {
// What a class knows once described: its own declarations, and the flattened
// property list with a name index.
struct TClassTable {
    TClassDescription Own;
    std::vector<const TPropInfo*> All;
    std::vector<const TPropInfo*> Published;
    // Names differing only in case are one name, as in the design's language.
    std::unordered_map<std::u16string_view, const TPropInfo*, TFoldedHash, TFoldedEqual> ByName;
    std::vector<const TMethodInfo*> Methods;
    std::unordered_map<std::u16string_view, const TMethodInfo*, TFoldedHash, TFoldedEqual> MethodsByName;
    // Each interface of the class and its ancestors once, the nearest
    // class's entry.
    std::vector<const TInterfaceEntry*> AllInterfaces;
    // The same by IID, open addressing in twice as many slots or more: a
    // query, mostly for an interface the class lacks, mostly meets an empty
    // slot at once, instead of a walk of every ancestor.
    struct TInterfaceSlot {
        TIIDWords IID{TGUID{}};
        const TInterfaceEntry* Entry = nullptr;
    };
    std::vector<TInterfaceSlot> InterfaceSlots;
};
} // namespace detail

TMetaClass::TMetaClass(const char16_t* name, TClass parent, TObject* (*construct)(TObject*),
                       detail::TDescribeProc describe)
    : Name(name), Parent(parent), Construct(construct), FDescribe(describe),
      FClassInfo{.Kind = tkClass, .Name = name, .ClassType = this}
{
}

TClass TObject::StaticClass()
{
    static const TMetaClass meta(u"TObject", nullptr, detail::ConstructorOf<TObject>());
    return &meta;
}
ORVO_LIST_CLASS(TObject)

// The linker's bounds of the class section; the entries above make sure it
// exists.
extern "C" TClass (*const __start_orvo_classes[])();
extern "C" TClass (*const __stop_orvo_classes[])();

std::vector<TClass> DeclaredClasses()
{
    std::vector<TClass> classes;
    for (auto* entry = __start_orvo_classes; entry != __stop_orvo_classes; ++entry)
        classes.push_back((*entry)());
    return classes;
}

bool TMetaClass::InheritsFrom(TClass ancestor) const
{
    for (TClass c = this; c; c = c->Parent)
        if (c == ancestor)
            return true;
    return false;
}

const detail::TClassTable& TMetaClass::Table() const
{
    // Every interface query and property lookup comes here: a built table is
    // read without passing the once-only guard.
    const std::atomic_ref<const detail::TClassTable*> built(FTable);
    if (const detail::TClassTable* table = built.load(std::memory_order_acquire))
        return *table;
    std::call_once(FTableBuilt, [this, &built] {
        auto table = std::make_unique<detail::TClassTable>();
        table->Own.Class = this;
        if (Parent)
            table->All = Parent->Table().All;
        if (FDescribe)
            FDescribe(table->Own);
        auto& all = table->All;
        for (const auto& prop : table->Own.Properties) {
            if (prop->Access->Indexed && prop->Index == NoIndex)
                detail::RaiseRegistrationError(*prop, u"needs an index");
            // A property declared again takes the place of the earlier one
            // when it keeps its visibility, and comes last when it changes it.
            auto same = std::find_if(all.begin(), all.end(),
                                     [&](const TPropInfo* p) { return TFoldedEqual()(p->Name, prop->Name); });
            if (same != all.end() && (*same)->Visibility == prop->Visibility)
                *same = prop.get();
            else {
                if (same != all.end())
                    all.erase(same);
                all.push_back(prop.get());
            }
        }
        auto& methods = table->Methods;
        if (Parent)
            methods = Parent->Table().Methods;
        for (const auto& method : table->Own.Methods) {
            auto same = std::find_if(methods.begin(), methods.end(),
                                     [&](const TMethodInfo* m) { return TFoldedEqual()(m->Name, method->Name); });
            if (same != methods.end())
                *same = method.get();
            else
                methods.push_back(method.get());
        }
        for (const TMethodInfo* m : methods)
            table->MethodsByName.emplace(m->Name, m);
        auto& interfaces = table->AllInterfaces;
        for (const TInterfaceEntry& entry : table->Own.Interfaces)
            if (std::none_of(interfaces.begin(), interfaces.end(),
                             [&](const TInterfaceEntry* e) { return *e->IID == *entry.IID; }))
                interfaces.push_back(&entry);
        if (Parent)
            for (const TInterfaceEntry* entry : Parent->Table().AllInterfaces)
                if (std::none_of(interfaces.begin(), interfaces.end(),
                                 [&](const TInterfaceEntry* e) { return *e->IID == *entry->IID; }))
                    interfaces.push_back(entry);
        auto& slots = table->InterfaceSlots;
        slots.resize(std::bit_ceil(2 * interfaces.size() + 1));
        for (const TInterfaceEntry* entry : interfaces) {
            const TIIDWords iid(*entry->IID);
            size_t i = iid.Slot(slots.size() - 1);
            while (slots[i].Entry)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = {iid, entry};
        }
        table->ByName.reserve(all.size());
        for (const TPropInfo* p : all) {
            table->ByName.emplace(p->Name, p);
            if (p->Visibility == mvPublished)
                table->Published.push_back(p);
        }
        // Tables live as long as their metaclass, to the end of the process.
        built.store(table.release(), std::memory_order_release);
    });
    return *built.load(std::memory_order_relaxed);
}

std::span<const TPropInfo* const> TMetaClass::Properties() const { return Table().All; }

std::span<const TPropInfo* const> TMetaClass::PublishedProperties() const { return Table().Published; }

const TPropInfo* TMetaClass::FindProperty(std::u16string_view name) const
{
    const auto& byName = Table().ByName;
    auto it = byName.find(name);
    return it != byName.end() && it->second->Name == name ? it->second : nullptr;
}

const TPropInfo* TMetaClass::FindPublishedProperty(std::u16string_view name) const
{
    const auto& byName = Table().ByName;
    auto it = byName.find(name);
    return it != byName.end() && it->second->Visibility == mvPublished ? it->second : nullptr;
}

std::span<const TMethodInfo* const> TMetaClass::Methods() const { return Table().Methods; }

const TMethodInfo* TMetaClass::FindMethod(std::u16string_view name) const
{
    const auto& byName = Table().MethodsByName;
    auto it = byName.find(name);
    return it != byName.end() ? it->second : nullptr;
}

std::span<const TInterfaceEntry> TMetaClass::Interfaces() const { return Table().Own.Interfaces; }

const TInterfaceEntry* TMetaClass::FindInterface(const TGUID& iid) const
{
    const auto& slots = Table().InterfaceSlots;
    const size_t mask = slots.size() - 1;
    const TIIDWords key(iid);
    for (size_t i = key.Slot(mask);; i = (i + 1) & mask) {
        const auto& slot = slots[i];
        if (!slot.Entry || slot.IID == key)
            return slot.Entry;
    }
}

TMethod TObject::MethodAddress(std::u16string_view name)
{
    const TMethodInfo* method = ClassType()->FindMethod(name);
    return method ? method->Call->Bind(this) : TMethod();
}

UnicodeString TObject::MethodName(const TMethod& method) const
{
    if (!method.Assigned())
        return {};
    // Events made elsewhere may call the same member through another
    // invoker, so the object and the member decide.
    auto* self = const_cast<TObject*>(this);
    for (const TMethodInfo* info : ClassType()->Methods()) {
        const TMethod bound = info->Call->Bind(self);
        if (bound.Data == method.Data && std::memcmp(bound.Code, method.Code, sizeof bound.Code) == 0)
            return UnicodeString(info->Name);
    }
    return {};
}

bool TObject::GetInterface(const TGUID& iid, void** obj)
{
    const TInterfaceEntry* entry = ClassType()->FindInterface(iid);
    *obj = entry ? entry->GetInterface(this) : nullptr;
    return entry != nullptr;
}

void Free(TObject* obj)
{
    if (!obj)
        return;
    obj->BeforeDestruction();
    delete obj;
}

namespace {
struct ClassTable {
    std::mutex lock;
    std::map<UnicodeString, TClass> byName;
};

ClassTable& Classes()
{
    static ClassTable table;
    return table;
}
} // namespace

void detail::RaiseWrongOwner()
{
    throw EInvalidCast(SInvalidCast);
}

void RegisterClass(TClass cls)
{
    auto& t = Classes();
    std::lock_guard guard(t.lock);
    t.byName[cls->Name] = cls;
}

void UnRegisterClass(TClass cls)
{
    auto& t = Classes();
    std::lock_guard guard(t.lock);
    auto it = t.byName.find(cls->Name);
    if (it != t.byName.end() && it->second == cls)
        t.byName.erase(it);
}

TClass GetClass(const UnicodeString& name)
{
    auto& t = Classes();
    std::lock_guard guard(t.lock);
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

TClass FindClass(const UnicodeString& name)
{
    if (TClass cls = GetClass(name))
        return cls;
    throw EClassNotFound(u"Class " + name + u" not found");
}

TObject* CreateObject(TClass cls, TObject* owner)
{
    if (!cls->Construct)
        throw EInvalidOperation(u"Cannot create an instance of the abstract class " + cls->ClassName());
    return cls->Construct(owner);
}

IMPLEMENT_CLASS(TInterfacedObject, [](TClassBuilder<TInterfacedObject>& c) { c.Implements<IUnknown>(); })

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj)
{
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

Integer TInterfacedObject::_AddRef() { return ++FRefCount; }

Integer TInterfacedObject::_Release()
{
    Integer count = --FRefCount;
    if (count == 0)
        Free(this);
    return count;
}

void TInterfacedObject::AfterConstruction() { --FRefCount; }

void TInterfacedObject::BeforeDestruction()
{
    if (FRefCount.load() != 0)
        throw EInvalidPointer(SInvalidPointer);
}

bool Supports(TObject* obj, const TGUID& iid, void** intf)
{
    *intf = nullptr;
    if (!obj)
        return false;
    // The reference to IUnknown is held to the end, as the class library
    // does: a counted object nobody else holds is freed by the release.
    TComPtr<IUnknown> unknown;
    void* p = nullptr;
    if (obj->GetInterface(IUnknown::IID, &p)) {
        unknown.Attach(static_cast<IUnknown*>(p));
        if (Supports(unknown.Get(), iid, intf))
            return true;
    }
    return obj->GetInterface(iid, intf);
}

bool Supports(TClass cls, const TGUID& iid) { return cls && cls->FindInterface(iid); }

bool SupportsObjectEx(TObject* obj, const TGUID& iid, void** out)
{
    if (Supports(obj, iid, out) && *out)
        return true;
    *out = nullptr;
    return false;
}
