/*
 * Rebuilds a component tree from a binary component stream, through a buffer of its own.
 * ReadRootComponent checks the signature, creates or takes the root and lets it read its state;
 * ReadData reads one component's properties and then its children, which go through ReadComponent.
 * Component references are only noted in FFixups with the path to their property, and set by
 * FixupReferences once the tree is complete, before Loaded is called on the components in FLoaded.
 * FOwner, FParent, FPath and FDepth describe the place being read, and scope guards put them back
 * when a nested part ends or fails.
 */
#include "platform/classes/Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/os/CodePages.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TReader)

namespace {
constexpr Int64 ReaderBufferSize = 4096;

// Puts a variable back to its value at the end of the scope.
template <class T>
class TRestore {
public:
    // Copies the value, so the guard must be made before the variable is changed.
    explicit TRestore(T& var) : FVar(var), FOld(var) {}
    ~TRestore() { FVar = std::move(FOld); }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& FVar;
    T FOld;
};

// Cuts a list back to its length at the start of the scope.
template <class V>
class TTrim {
public:
    explicit TTrim(V& list) : FList(list), FSize(list.size()) {}
    ~TTrim() { FList.resize(FSize); }
    TTrim(const TTrim&) = delete;
    TTrim& operator=(const TTrim&) = delete;

private:
    V& FList;
    size_t FSize;
};

[[noreturn]] void ClassNotFound(const UnicodeString& name)
{
    throw EClassNotFound(u"Class " + name + u" not found");
}

TClass ComponentClass(const UnicodeString& name)
{
    // An unknown name and a class that is no component give the same error, before anything is
    // created.
    TClass cls = GetClass(name);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
        ClassNotFound(name);
    return cls;
}

template <class T>
T FromBytes(const Byte* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
} // namespace

TReader::TReader(TStream* stream) : TFiler(stream), FBuffer(new Byte[ReaderBufferSize])
{
    // With the position at 100 and a size of 300, 200 bytes are left. -1 stands for a stream that
    // cannot tell, and turns the check in CheckAvailable off.
    const Int64 position = stream->Position();
    const Int64 size = position >= 0 ? stream->Size() : -1;
    FStreamLeft = size >= position && position >= 0 ? size - position : -1;
}

TReader::~TReader()
{
    // Give back what was buffered but not read.
    if (FBufEnd > FBufPos) {
        // After filling 4096 bytes and using 1000, the seek is by -3096, so the stream stands just
        // behind what was read. A failing seek is ignored because a destructor must not throw.
        try {
            FStream->Seek(FBufPos - FBufEnd, soCurrent);
        } catch (...) {
        }
    }
}

void TReader::PropValueError() { throw EReadError(SInvalidPropertyValue); }

void TReader::PropertyError(std::u16string_view name)
{
    throw EReadError(u"Property " + UnicodeString(name) + u" does not exist");
}

// Replaces the buffer, so it may be called only once all of it has been used. Getting nothing is
// an error, because callers ask only when they still need bytes.
void TReader::Fill()
{
    const Int64 n = FStream->Read(FBuffer.get(), ReaderBufferSize);
    if (n <= 0)
        throw EReadError(SReadError);
    FBufPos = 0;
    FBufEnd = n;
    // A stream may give more than its size promised; the count then stays at zero, since a
    // negative one would mean unknown.
    if (FStreamLeft >= 0)
        FStreamLeft = std::max<Int64>(0, FStreamLeft - n);
}

void TReader::Read(void* buffer, Int64 count)
{
    auto* out = static_cast<Byte*>(buffer);
    while (count > 0) {
        if (FBufPos == FBufEnd)
            Fill();
        const Int64 n = std::min(count, FBufEnd - FBufPos);
        std::memcpy(out, FBuffer.get() + FBufPos, size_t(n));
        FBufPos += n;
        out += n;
        count -= n;
    }
}

void TReader::CheckAvailable(Int64 count)
{
    // Raised before memory is taken for a length that cannot be met: with 96 bytes buffered and
    // 200 left in the stream, 297 fails at once.
    if (FStreamLeft >= 0 && count > FBufEnd - FBufPos + FStreamLeft)
        throw EReadError(SReadError);
}

std::string TReader::ReadBytes(Int64 count)
{
    CheckAvailable(count);
    // Grows with what arrives, for streams that cannot tell their size.
    std::string bytes;
    while (Int64(bytes.size()) < count) {
        if (FBufPos == FBufEnd)
            Fill();
        const Int64 n = std::min(count - Int64(bytes.size()), FBufEnd - FBufPos);
        bytes.append(reinterpret_cast<const char*>(FBuffer.get() + FBufPos), size_t(n));
        FBufPos += n;
    }
    return bytes;
}

Int64 TReader::ReadLength()
{
    Byte raw[4];
    Read(raw, 4);
    const auto n = FromBytes<Integer>(raw);
    // The length is a signed 32-bit count, returned as Int64 so that ReadString can double it
    // without overflow.
    if (n < 0)
        PropValueError();
    return n;
}

void TReader::EnterLevel()
{
    // Counts before it checks, so the caller makes its TRestore first; the depth is then put back
    // even when this raises.
    if (++FDepth > MaxDepth)
        throw EReadError(u"Component stream nested too deeply");
}

TValueType TReader::NextValue()
{
    // Only looks: the byte stays in the buffer and is not checked, as ReadPrefix also looks for
    // its flag byte this way.
    if (FBufPos == FBufEnd)
        Fill();
    return TValueType(FBuffer[size_t(FBufPos)]);
}

TValueType TReader::ReadValue()
{
    Byte b;
    Read(&b, 1);
    if (b > vaDouble)
        PropValueError();
    return TValueType(b);
}

void TReader::ReadListBegin()
{
    if (ReadValue() != vaList)
        PropValueError();
}

void TReader::ReadListEnd()
{
    if (ReadValue() != vaNull)
        PropValueError();
}

Int64 TReader::ReadInt64()
{
    Byte raw[8];
    switch (ReadValue()) {
    case vaInt8: Read(raw, 1); return FromBytes<ShortInt>(raw);
    case vaInt16: Read(raw, 2); return FromBytes<SmallInt>(raw);
    case vaInt32: Read(raw, 4); return FromBytes<Integer>(raw);
    case vaInt64: Read(raw, 8); return FromBytes<Int64>(raw);
    default: PropValueError();
    }
}

Integer TReader::ReadInteger()
{
    // Refused by its type, even when the value would fit, so the narrowing below cannot lose bits.
    if (NextValue() == vaInt64)
        PropValueError();
    return Integer(ReadInt64());
}

bool TReader::ReadBoolean()
{
    switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
    }
}

Double TReader::ReadFloat()
{
    switch (NextValue()) {
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: return Double(ReadInt64());
    default: break;
    }
    Byte raw[10];
    switch (ReadValue()) {
    case vaExtended: Read(raw, 10); return ExtendedToDouble(raw);
    case vaDouble:
    case vaDate: Read(raw, 8); return FromBytes<Double>(raw);
    case vaSingle: Read(raw, 4); return FromBytes<Single>(raw);
    // Stored in ten-thousandths: 12345 gives 1.2345.
    case vaCurrency: Read(raw, 8); return Double(FromBytes<Int64>(raw)) / 10000;
    default: PropValueError();
    }
}

UnicodeString TReader::ReadString()
{
    switch (ReadValue()) {
    case vaString: {
        Byte n;
        Read(&n, 1);
        return AnsiToUnicode(ReadBytes(n));
    }
    case vaLString: return AnsiToUnicode(ReadBytes(ReadLength()));
    case vaUTF8String: return Utf8ToString(ReadBytes(ReadLength()));
    case vaWString: {
        const std::string bytes = ReadBytes(ReadLength() * 2);
        UnicodeString text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), bytes.size());
        return text;
    }
    default: PropValueError();
    }
}

UnicodeString TReader::ReadStr()
{
    // There is no type byte, only a one-byte length, so a name holds at most 255 bytes of UTF-8.
    // Length zero gives an empty string, which ends the names of a set.
    Byte n;
    Read(&n, 1);
    return Utf8ToString(ReadBytes(n));
}

UnicodeString TReader::ReadIdent()
{
    // These constants have value types of their own and no text in the stream; giving them names
    // lets values such as True be looked up like other enumeration identifiers.
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: PropValueError();
    }
}

void TReader::ReadSignature()
{
    char signature[sizeof FilerSignature];
    Read(signature, sizeof signature);
    if (std::memcmp(signature, FilerSignature, sizeof signature) != 0)
        throw EReadError(SInvalidImage);
}

void TReader::ReadPrefix(TFilerFlags& flags, Integer& childPos)
{
    flags = {};
    // The prefix is optional: a high half of 0xF marks it, and any other byte is left in place as
    // the length of the class name. In 0xF4 the low three bits, 4, give the flags.
    const auto prefix = Byte(NextValue());
    if ((prefix & 0xF0) != 0xF0)
        return;
    ++FBufPos;
    flags = TFilerFlags::FromBits(prefix & 0x07);
    if (flags.Contains(ffChildPos))
        childPos = ReadInteger();
}

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    ReadSignature();
    TFilerFlags flags;
    Integer childPos = 0;
    ReadPrefix(flags, childPos);
    const UnicodeString className = ReadStr();
    const bool created = !root;
    if (created)
        root = TComponent::CreateForReading(ComponentClass(className), nullptr);
    try {
        const UnicodeString name = ReadStr();
        if (!root->ComponentState().Contains(csDesigning))
            root->SetName(name);
        FRoot = root;
        FOwner = root;
        FParent = nullptr;
        root->FComponentState |= {csLoading, csReading};
        FLoaded.assign(1, root);
        root->ReadState(this);
        root->FComponentState.Exclude(csReading);
        // Done before the Loaded calls, so that they find references between components already
        // set.
        FixupReferences();
        const std::vector<TComponent*> loaded = std::move(FLoaded);
        FLoaded.clear();
        for (TComponent* c : loaded)
            c->Loaded();
    } catch (...) {
        FFixups.clear();
        // Components read so far that still stand leave the loading state;
        // some of those in the list may be gone, so only the root's own
        // tree is walked.
        std::unordered_set<TComponent*> loaded(FLoaded.begin(), FLoaded.end());
        FLoaded.clear();
        std::vector<TComponent*> pending{root};
        while (!pending.empty()) {
            TComponent* c = pending.back();
            pending.pop_back();
            // Compares addresses only; the listed components are not touched, as ReadComponent may
            // have freed some of them.
            if (loaded.count(c))
                c->FComponentState -= {csLoading, csReading};
            pending.insert(pending.end(), c->FComponents.begin(), c->FComponents.end());
        }
        if (created)
            Free(root);
        throw;
    }
    return root;
}

TComponent* TReader::ReadComponent(TComponent* component)
{
    TRestore depth(FDepth);
    EnterLevel();
    TFilerFlags flags;
    Integer childPos = 0;
    ReadPrefix(flags, childPos);
    const UnicodeString className = ReadStr();
    const UnicodeString name = ReadStr();
    TComponent* result = component;
    bool created = false;
    if (!result && flags.Contains(ffInherited)) {
        result = FOwner ? FOwner->FindComponent(name) : nullptr;
        if (!result)
            throw EReadError(u"Ancestor for '" + name + u"' not found");
    } else if (!result) {
        result = TComponent::CreateForReading(ComponentClass(className), FOwner);
        created = true;
    }
    try {
        result->FComponentState |= {csLoading, csReading};
        if (flags.Contains(ffInline))
            result->FComponentState.Include(csInline);
        if (created)
            result->SetName(name);
        // An existing component may be listed already, and must not have Loaded called twice; a
        // new one needs no search.
        if (created || std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end())
            FLoaded.push_back(result);
        if (FParent)
            result->SetParentComponent(FParent);
        result->ReadState(this);
        result->FComponentState.Exclude(csReading);
        if (flags.Contains(ffChildPos) && FParent)
            FParent->SetChildOrder(result, childPos);
    } catch (...) {
        // On a component that existed before, csLoading stays set; ReadRootComponent clears it
        // when it handles the failure.
        if (created)
            Free(result);
        else
            result->FComponentState.Exclude(csReading);
        throw;
    }
    return result;
}

void TReader::ReadData(TComponent* instance)
{
    {
        // Paths for references start anew at each component. The scope ends before the children,
        // which set paths of their own.
        TRestore pathInstance(FPathInstance);
        TRestore path(FPath);
        FPathInstance = instance;
        FPath.clear();
        while (!EndOfList())
            ReadProperty(instance);
        ReadListEnd();
    }
    TRestore owner(FOwner);
    TRestore parent(FParent);
    FParent = instance->GetChildParent();
    FOwner = instance->GetChildOwner();
    if (!FOwner)
        FOwner = FRoot;
    while (!EndOfList())
        ReadComponent(nullptr);
    ReadListEnd();
}

void TReader::ReadProperty(TPersistent* instance)
{
    const UnicodeString path = ReadStr();
    TTrim trim(FPath);
    // "Font.Size": each part before the last names a persistent object.
    std::vector<const TPropInfo*> steps;
    const TPropPathEnd end = WalkPropPath(instance, path, TMemberVisibilities{mvPublished}, &steps);
    if (end.Error != TPropPathError::None)
        PropertyError(end.Name);
    auto* obj = dynamic_cast<TPersistent*>(end.Owner);
    if (!obj)
        PropertyError(steps.back()->Name);
    // For "Font.Size" the path gains the step Font with -1, for no collection item, and FPropName
    // becomes Size. A reference read below copies the path; TTrim then takes the step off.
    for (const TPropInfo* step : steps)
        FPath.push_back({step, -1});
    FPropName = end.Name;
    if (const TPropInfo* prop = GetPropInfo(obj->ClassType(), FPropName)) {
        ReadPropValue(obj, prop);
        return;
    }
    const UnicodeString name = FPropName;
    obj->DefineProperties(this);
    if (!FPropName.empty())
        PropertyError(name);
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo* prop)
{
    const TTypeInfo* type = prop->PropType;
    if (!prop->IsWritable())
        throw EReadError(SReadOnlyProperty);
    switch (type->Kind) {
    case tkInteger: {
        Int64 value;
        if (NextValue() == vaIdent) {
            TIdentToInt identToInt = FindIdentToInt(type);
            Integer v;
            if (!identToInt || !identToInt(ReadIdent(), v))
                PropValueError();
            value = v;
        } else {
            value = ReadInt64();
        }
        // Unsigned 32-bit values are stored as Integer.
        if (type->MaxValue == std::numeric_limits<Cardinal>::max() && value < 0 &&
            value >= std::numeric_limits<Integer>::min())
            value += Int64(1) << 32;
        // A Cardinal of 4294967295 arrives as -1 and has been moved up by 2^32, so the check sees
        // the real value.
        if (value < type->MinValue || value > type->MaxValue)
            PropValueError();
        return SetOrdProp(instance, prop, value);
    }
    case tkInt64: return SetOrdProp(instance, prop, ReadInt64());
    case tkChar:
    case tkWChar: {
        const UnicodeString text = ReadString();
        // Exactly one UTF-16 unit, so a character that takes a surrogate pair is refused.
        if (text.size() != 1 || text[0] > type->MaxValue)
            PropValueError();
        return SetOrdProp(instance, prop, text[0]);
    }
    case tkEnumeration: {
        const Integer value = GetEnumValue(type, ReadIdent());
        if (value < 0)
            PropValueError();
        return SetOrdProp(instance, prop, value);
    }
    case tkSet: return SetOrdProp(instance, prop, ReadSetValue(type));
    case tkFloat: {
        const Double value = ReadFloat();
        // 1e39 is too large for a Single and is refused, while infinities and NaN pass.
        if (type->FloatType == ftSingle && std::isfinite(value) &&
            std::abs(value) > std::numeric_limits<Single>::max())
            PropValueError();
        return SetFloatProp(instance, prop, value);
    }
    case tkUString: return SetStrProp(instance, prop, ReadString());
    case tkClass:
        switch (NextValue()) {
        case vaNil: ReadValue(); return SetObjectProp(instance, prop, nullptr);
        case vaCollection: {
            ReadValue();
            // Filled in place rather than replaced, so the property must already hold a
            // collection.
            auto* collection = dynamic_cast<TCollection*>(GetObjectProp(instance, prop));
            if (!collection)
                PropValueError();
            return ReadCollectionValue(collection, prop);
        }
        default: {
            // A component by name, set once the whole root is read.
            const UnicodeString name = ReadIdent();
            if (!type->ClassType->InheritsFrom(TComponent::StaticClass()))
                PropValueError();
            // The name has been read by now, so without an instance to start from, the reference
            // is dropped and reading goes on.
            if (FPathInstance)
                FFixups.push_back({FPathInstance, FPath, prop, name});
            return;
        }
        }
    case tkMethod: {
        if (NextValue() == vaNil) {
            ReadValue();
            return SetMethodProp(instance, prop, TMethod());
        }
        const UnicodeString name = ReadIdent();
        const TMethod method = FRoot ? FRoot->FindMethod(name, type) : TMethod();
        if (!method.Assigned())
            PropValueError();
        return SetMethodProp(instance, prop, method);
    }
    default: PropValueError();
    }
}

Int64 TReader::ReadSetValue(const TTypeInfo* setType)
{
    if (ReadValue() != vaSet)
        PropValueError();
    UInt64 bits = 0;
    // An empty name ends the set. Values 0 and 3 give 1 + 8 = 9; 63 is the highest that fits the
    // 64 bits.
    for (UnicodeString name = ReadStr(); !name.empty(); name = ReadStr()) {
        const Integer value = GetEnumValue(setType->CompType, name);
        if (value < 0 || value >= 64)
            PropValueError();
        bits |= UInt64(1) << value;
    }
    return Int64(bits);
}

void TReader::ReadCollection(TCollection* collection)
{
    // Without the property that holds it, references in its items cannot be
    // found again later.
    TRestore pathInstance(FPathInstance);
    FPathInstance = nullptr;
    ReadCollectionValue(collection, nullptr);
}

void TReader::ReadCollectionValue(TCollection* collection, const TPropInfo* prop)
{
    TRestore depth(FDepth);
    EnterLevel();
    // Kept as an index, since growing the vector would invalidate a reference to the step.
    const size_t step = FPath.size();
    TTrim trim(FPath);
    if (prop)
        FPath.push_back({prop, -1});
    collection->BeginUpdate();
    try {
        // Only a list with items replaces the old ones; an empty list leaves the collection as it
        // is.
        if (!EndOfList())
            collection->Clear();
        while (!EndOfList()) {
            // The item's order, written by some versions, is not needed.
            switch (NextValue()) {
            case vaInt8: case vaInt16: case vaInt32: ReadInteger(); break;
            default: break;
            }
            TCollectionItem* item = collection->Add();
            // References within the third item get this step with index 2, which lets
            // FixupReferences find the item again.
            if (prop)
                FPath[step].ItemIndex = item->Index();
            ReadListBegin();
            while (!EndOfList())
                ReadProperty(item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        // The update must be closed here too, or the count would stay raised and later changes
        // would go unreported.
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

void TReader::DefineProperty(const UnicodeString& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    if (!readData || FPropName.empty() || !SameText(name, FPropName))
        return;
    // Marks the property as taken: ReadProperty treats a name that is still set after
    // DefineProperties as unknown.
    FPropName.clear();
    readData(this);
}

void TReader::DefineBinaryProperty(const UnicodeString& name, const TStreamProc& readData, const TStreamProc&, bool)
{
    if (!readData || FPropName.empty() || !SameText(name, FPropName))
        return;
    FPropName.clear();
    if (ReadValue() != vaBinary)
        PropValueError();
    const Int64 count = ReadLength();
    CheckAvailable(count);
    // The block is copied out whole, so however much of it readData uses, this reader stands
    // behind the block.
    TMemoryStream data;
    for (Int64 left = count; left > 0;) {
        if (FBufPos == FBufEnd)
            Fill();
        const Int64 n = std::min(left, FBufEnd - FBufPos);
        data.WriteBuffer(FBuffer.get() + FBufPos, n);
        FBufPos += n;
        left -= n;
    }
    data.SetPosition(0);
    readData(&data);
}

TComponent* TReader::FindReferenced(const UnicodeString& name) const
{
    size_t dot = name.find(u'.');
    const UnicodeString first = name.substr(0, dot);
    if (first.empty())
        return nullptr;
    // The nearest meaning wins: a component of the root, then the root itself, then a global
    // component.
    TComponent* c = FRoot ? FRoot->FindComponent(first) : nullptr;
    if (!c && FRoot && SameText(first, FRoot->Name()))
        c = FRoot;
    if (!c)
        c = FindGlobalComponent(first);
    while (c && dot != name.npos) {
        // For Form2.Panel1.Edit1 the dots are at 5 and 12, so the first pass looks up the 6
        // characters from 6, Panel1, and the second the rest from 13, Edit1.
        const size_t start = dot + 1;
        dot = name.find(u'.', start);
        c = c->FindComponent(std::u16string_view(name).substr(start, dot == name.npos ? name.npos : dot - start));
    }
    return c;
}

void TReader::FixupReferences()
{
    const std::vector<TFixup> fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& f : fixups) {
        // The path is walked again: objects met on the way may have been
        // replaced since the reference was read.
        auto holder = [&]() -> TObject* {
            TObject* obj = f.Instance;
            for (const TPathStep& step : f.Path) {
                // The class is checked first because the property can only be read from an object
                // of the class that declares it.
                if (!obj->InheritsFrom(step.Prop->Class) || !(obj = GetObjectProp(obj, step.Prop)))
                    return nullptr;
                if (step.ItemIndex >= 0) {
                    auto* collection = dynamic_cast<TCollection*>(obj);
                    if (!collection || step.ItemIndex >= collection->Count())
                        return nullptr;
                    obj = collection->Items(step.ItemIndex);
                }
            }
            return obj->InheritsFrom(f.Prop->Class) ? obj : nullptr;
        };
        TObject* obj = holder();
        // A name that finds nothing raises no error; the property keeps its value.
        TComponent* target = obj ? FindReferenced(f.Name) : nullptr;
        if (target)
            SetObjectProp(obj, f.Prop, target);
    }
}

TComponent* ReadComponentFromStream(TStream* stream, TComponent* instance)
{
    // The reader is destroyed on return and gives unread bytes back, so the stream can go on right
    // behind the component. With a nil instance the result is a new component without an owner,
    // for the caller to free.
    TReader reader(stream);
    return reader.ReadRootComponent(instance);
}
