#include "platform/classes/Object.h"

#include <map>
#include <mutex>

TClass TObject::StaticClass()
{
    static const TMetaClass meta{u"TObject", nullptr, detail::ConstructorOf<TObject>()};
    return &meta;
}

bool TMetaClass::InheritsFrom(TClass ancestor) const
{
    for (TClass c = this; c; c = c->Parent)
        if (c == ancestor)
            return true;
    return false;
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
