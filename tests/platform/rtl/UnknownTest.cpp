/*
 * Exercises interface pointers that count references, first on a hand-written object and then on
 * one built from TComObject. Each object reports its destruction through a bool owned by the test,
 * which lets the test see the moment the last reference goes. That bool is declared before the
 * pointers, so it outlives the object that writes to it.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Unknown.h"

namespace {
struct IGreeter : virtual IUnknown {
    DECLARE_INTERFACE(IGreeter, IUnknown, "{5E4B1D0A-9C3F-4E2B-8F61-0A7D3C2B1E90}")
    virtual int Greet() = 0;
};

struct IWaver : virtual IUnknown {
    DECLARE_INTERFACE(IWaver, IUnknown, "{B1C2D3E4-F5A6-4B7C-8D9E-0F1A2B3C4D5E}")
};

// A counted object written by hand, as outside code would.
class TGreeter final : public IGreeter {
public:
    explicit TGreeter(bool& freed) : FFreed(freed) {}
    int Refs() const { return FRefs; }
    int Greet() override { return 42; }
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == IGreeter::IID || iid == IUnknown::IID) {
            *obj = static_cast<IGreeter*>(this);
            _AddRef();
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    Integer _AddRef() override { return ++FRefs; }
    Integer _Release() override
    {
        if (--FRefs == 0) {
            // The flag is set before delete this, and 0 is returned as a literal, because no
            // member may be touched once the object is gone.
            FFreed = true;
            delete this;
            return 0;
        }
        return FRefs;
    }

private:
    bool& FFreed;
    // Starts at 0, so the first TComPtr that takes the raw pointer brings it to 1.
    int FRefs = 0;
};
} // namespace

TEST(UnknownTest, ReferencesCountAndReleaseTheLastTime)
{
    bool freed = false;
    auto* raw = new TGreeter(freed);
    TComPtr<IGreeter> a(raw);
    EXPECT_EQ(raw->Refs(), 1);
    {
        TComPtr<IGreeter> b = a;
        TComPtr<IUnknown> unknown = b; // the interface's own IUnknown
        EXPECT_EQ(raw->Refs(), 3);
        EXPECT_EQ(b, a);
        // A move hands the reference over without counting: a, unknown and c now hold the three.
        TComPtr<IGreeter> c = std::move(b);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(raw->Refs(), 3);
    }
    EXPECT_EQ(raw->Refs(), 1);
    TComPtr<IGreeter>& same = a;
    // The count is 1 here, so releasing the old pointer before adding the new one would free the
    // object.
    a = same; // self-assignment keeps the reference
    EXPECT_EQ(a->Greet(), 42);
    a.Reset();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(a);
}

TEST(UnknownTest, SupportsAsksQueryInterface)
{
    bool freed = false;
    TComPtr<IGreeter> greeter(new TGreeter(freed));
    TComPtr<IUnknown> unknown;
    ASSERT_TRUE(Supports(greeter, unknown));
    TComPtr<IGreeter> again;
    EXPECT_TRUE(Supports(unknown, again));
    EXPECT_EQ(again, greeter);
    TComPtr<IWaver> waver(nullptr);
    EXPECT_FALSE(Supports(greeter, waver));
    EXPECT_EQ(waver, nullptr);
    EXPECT_FALSE(Supports<IWaver>(TComPtr<IUnknown>()));
    EXPECT_EQ(E_NOINTERFACE, Integer(0x80004002));
    EXPECT_TRUE(Succeeded(S_FALSE) && Failed(E_NOINTERFACE));
}

namespace {
class TTwoFaced final : public TComObject<IGreeter, IWaver> {
public:
    explicit TTwoFaced(bool& freed) : FFreed(freed) {}
    ~TTwoFaced() override { FFreed = true; }
    int Greet() override { return 7; }

private:
    bool& FFreed;
};
} // namespace

TEST(UnknownTest, ComObjectAnswersItsInterfacesAndFreesWithTheLastReference)
{
    bool freed = false;
    {
        TComPtr<TTwoFaced> obj = MakeCom<TTwoFaced>(freed);
        TComPtr<IWaver> waver;
        void* raw = nullptr;
        ASSERT_EQ(obj->QueryInterface(IWaver::IID, &raw), S_OK);
        // QueryInterface has already counted this reference, so Attach takes it over; one more
        // would keep the object alive past the block.
        waver.Attach(static_cast<IWaver*>(raw));
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        ASSERT_EQ(waver->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&a)), S_OK);
        ASSERT_EQ(obj->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&b)), S_OK);
        // Both routes to IUnknown must give the same address, since COM tells objects apart by
        // that pointer.
        EXPECT_EQ(a, b); // one identity
        a->_Release();
        b->_Release();
        EXPECT_EQ(obj->QueryInterface(TGUID::FromText("{00000000-0000-0000-0000-000000000001}"), &raw), E_NOINTERFACE);
        // raw still held the waver's pointer from the first query, so null here shows that a
        // failed query clears its output.
        EXPECT_EQ(raw, nullptr);
        obj.Reset();
        EXPECT_FALSE(freed); // the waver still holds it
    }
    EXPECT_TRUE(freed);
}
