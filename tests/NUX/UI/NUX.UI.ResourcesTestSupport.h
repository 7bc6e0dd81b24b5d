#pragma once
// What the resource and style tests share: the units they need, an owner that
// counts the change notices it hears, and owned pointers that Free.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.Resources.h"

struct TFreeObject {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TOwnedPtr = std::unique_ptr<T, TFreeObject>;

template <class T, class... A>
TOwnedPtr<T> Make(A&&... args)
{
    return TOwnedPtr<T>(New<T>(std::forward<A>(args)...));
}

// Owner of resources and styles: counts ResourceChanged, supplies nothing.
class TCountingOwner : public TNUXUnknownPersistent, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TCountingOwner, TNUXUnknownPersistent)
public:
    void ResourceChanged(TNUXResource* AResource) override { ++Notices; }
    int Notices = 0;
};

// Owner that links its resources against a collection.
class TProvidingOwner : public TCountingOwner, public virtual INUXResourceProvider {
    DECLARE_CLASS(TProvidingOwner, TCountingOwner)
public:
    explicit TProvidingOwner(TNUXResourceCollection* c) : Collection(c) {}
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override
    {
        return Collection ? Collection->GetResource(ID, AResourceClass, ASender) : nullptr;
    }
    TNUXResourceCollection* Collection;
};

class TResourcesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit}); }
};
