#pragma once
// ORVO3SE's base objects and containers: objects that answer interfaces
// with and without reference counting, the notifying, owning and component
// lists, and the string list whose items carry an object and an interface.
#include <atomic>
#include <functional>
#include <vector>

#include "Common/Common.Unknown.h"
#include "platform/classes/ComponentList.h"
#include "platform/classes/Lists.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

#define NUX3_NONCOUNTED_UNKNOWN NONCOUNTED_UNKNOWN

// Declared again in version 4, which registers its own classes of these names.
class TNUXUnknownObject : public TObject, public virtual IUnknown {
    DECLARE_CLASS(TNUXUnknownObject, TObject)
    NUX3_NONCOUNTED_UNKNOWN
};

class TNUXUnknownPersistent : public TPersistent, public virtual IUnknown {
    DECLARE_CLASS(TNUXUnknownPersistent, TPersistent)
    NUX3_NONCOUNTED_UNKNOWN
};

// Freed by its last released reference; the count is 1 until
// AfterConstruction. Freeing it while referenced raises "Invalid Pointer".
class TNUXInterfacedObject : public TObject, public virtual IUnknown {
    DECLARE_CLASS(TNUXInterfacedObject, TObject)
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
    }
    Integer _AddRef() override { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    Integer _Release() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    std::atomic<Integer> FRefCount{1};
};

// OnChanged runs after every add, delete, extract and exchange.
class TNUXList : public TList {
    DECLARE_CLASS(TNUXList, TList)
public:
    std::function<void(TNUXList*)> OnChanged;
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    void Exchange(Integer I, Integer J);

protected:
    void Notify(void* AItem, TListNotification AAction) override;
    void Changed();
};

// Frees a deleted object while OwnsObjects is set, never an extracted one.
class TNUXObjectList : public TNUXList {
    DECLARE_CLASS(TNUXObjectList, TNUXList)
public:
    explicit TNUXObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    template <class T>
    TNUXObjectList(T*) = delete;
    // Also when destroyed without Free (a member or local list).
    ~TNUXObjectList() override;

    bool OwnsObjects() const { return FOwnsObjects; }
    Integer Add(TObject* AObject) { return TList::Add(AObject); }
    void Insert(Integer AIndex, TObject* AObject) { TList::Insert(AIndex, AObject); }
    TObject* GetItem(Integer AIndex) const { return static_cast<TObject*>(Items(AIndex)); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
    Integer Remove(TObject* AObject) { return TList::Remove(AObject); }
    TObject* Extract(TObject* AObject) { return static_cast<TObject*>(TList::Extract(AObject)); }
    // Nil for a bad index.
    TObject* ExtractByIndex(Integer AIndex);
    // False when either index is invalid; OnChanged runs also for AFrom = ATo.
    bool Move(Integer AFrom, Integer ATo);

protected:
    void Notify(void* AItem, TListNotification AAction) override;

private:
    bool FOwnsObjects;
};

// A component list that finds by name.
class TNUXComponentList : public TComponentList {
    DECLARE_CLASS(TNUXComponentList, TComponentList)
public:
    using TComponentList::TComponentList;
    // The first component whose Name equals AName ignoring ASCII case; nil
    // for an empty name or none.
    TComponent* Find(std::u16string_view AName) const;
};

struct IStringReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IStringReceiver, IUnknown, "{F07E42B3-2680-425D-9119-253D300AE4CF}")
    virtual void AddString(const UnicodeString& S) = 0;
};

// Items of text, object and interface. Bad indexes give empty results or
// false; they never raise.
class TNUXStringList : public TNUXUnknownPersistent, public virtual IStringReceiver {
    DECLARE_CLASS(TNUXStringList, TNUXUnknownPersistent)
public:
    TNUXStringList() = default;

    char16_t Delimiter = u'=';
    bool IgnoryCase = true;

    Integer Count() const { return Integer(FItems.size()); }
    Integer Capacity() const { return Integer(FItems.capacity()); }
    // Never below Count.
    void SetCapacity(Integer ACapacity);

    Integer Add(const UnicodeString& S, TObject* AObject = nullptr, IUnknown* AInterface = nullptr);
    Integer AddEx(const UnicodeString& S) { return Add(S); }
    void AddString(const UnicodeString& S) override { Add(S); }
    void AddStrings(const TNUXStringList* ASource);
    // An index outside 0..Count is ignored.
    virtual void Insert(Integer AIndex, const UnicodeString& S, TObject* AObject, IUnknown* AInterface);
    bool Delete(Integer AIndex);
    Integer Remove(const UnicodeString& S);
    virtual void Clear();
    virtual Integer IndexOf(const UnicodeString& S) const;
    Integer IndexOfObject(TObject* AObject) const;

    UnicodeString GetString(Integer AIndex) const;
    TObject* GetObject(Integer AIndex) const;
    IUnknown* GetInterface(Integer AIndex) const;
    virtual void SetString(Integer AIndex, const UnicodeString& S);
    void SetObject(Integer AIndex, TObject* AObject);
    void SetInterface(Integer AIndex, IUnknown* AInterface);
    // Before and after the first Delimiter (the whole item without one).
    UnicodeString GetName(Integer AIndex) const;
    UnicodeString GetValue(Integer AIndex) const;

    // Every item followed by CR LF.
    UnicodeString GetText() const;
    UnicodeString GetAsText(std::u16string_view ADelimiter, bool AEndDelimiter) const;
    // One item per line (CR, LF, CR LF or U+2028 end one).
    virtual void SetText(std::u16string_view S);

    // From another string list only; other sources are ignored.
    void Assign(TPersistent* ASource) override;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    bool LoadFromFile(const UnicodeString& AFileName, TNUXTextEncoding ADefaultEncoding = teNone);
    virtual bool LoadFromStream(TStream* AStream, TNUXTextEncoding ADefaultEncoding = teNone);
    // Through a temporary file renamed over the target; false when it
    // cannot be written.
    bool SaveToFile(const UnicodeString& AFileName, TNUXTextEncoding AEncoding);
    virtual void SaveToStream(TStream* AStream, TNUXTextEncoding AEncoding);

    // By text, case-sensitively whatever IgnoryCase says, on the thread pool
    // above 100 items; equal items may change places.
    void Sort();
    // In natural order.
    void SortLogical();

protected:
    struct TItem {
        TComPtr<IUnknown> Interface;
        TObject* Object = nullptr;
        UnicodeString Text;
    };
    void InsertItem(Integer AIndex, TItem AItem);
    void SortBy(const std::function<Integer(const TItem&, const TItem&)>& ACompare);

    std::vector<TItem> FItems;
    Integer FInsertedAt = -1; // where the last insertion went
};

// Kept sorted, with no duplicates and no empty strings.
class TNUXSortedStrings : public TNUXStringList {
    DECLARE_CLASS(TNUXSortedStrings, TNUXStringList)
public:
    TNUXSortedStrings() { IgnoryCase = false; }

    // Binary search; on a miss AIndex is where S would go.
    bool Find(const UnicodeString& S, Integer& AIndex) const;
    Integer IndexOf(const UnicodeString& S) const override;
    // AIndex is ignored: S goes to its sorted place.
    void Insert(Integer AIndex, const UnicodeString& S, TObject* AObject, IUnknown* AInterface) override;
    void SetString(Integer AIndex, const UnicodeString& S) override;
};

} // namespace v3
