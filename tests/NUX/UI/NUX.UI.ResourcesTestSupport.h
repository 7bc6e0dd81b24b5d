#pragma once
// What the resource and style tests share: the units they need, an owner that
// counts the change notices it hears, and owned pointers that Free.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "tests/support/TestOwned.h"

template <class T, class... A>
TOwned<T> Make(A&&... args)
{
    return TOwned<T>(New<T>(std::forward<A>(args)...));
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
