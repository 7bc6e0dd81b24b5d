/*
 * Gives property editors real published properties to read and change. IMPLEMENT_CLASS ties each
 * property name to a field or to accessor methods, and the initial field values are fixed so that
 * a test knows what an editor should show. The component owns its font and its nested object,
 * while its other object pointers start null and stay the business of whoever sets them. The
 * designer takes both notifications into one list, which lets a test check their order as well as
 * their content.
 */
#pragma once
// A component publishing one property of every kind the property editors
// handle, and a designer that records what it is told. It defines the
// classes: include it in one source file per program (a test, the fuzz
// target).
#include <vector>

#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/vcl/Graphics.h"

namespace PropertyEditorsTest {

DECLARE_ENUM(TEditorsTestKind, tkFirst, tkSecond, tkThird)
using TEditorsTestKinds = TSet<TEditorsTestKind>;

class TEditorsTestNested : public TPersistent {
    DECLARE_CLASS(TEditorsTestNested, TPersistent)
public:
    Integer FDepth = 3;
};

class TEditorsTestNestedChild : public TEditorsTestNested {
    DECLARE_CLASS(TEditorsTestNestedChild, TEditorsTestNested)
};

class TEditorsTestComponent : public TComponent {
    DECLARE_CLASS(TEditorsTestComponent, TComponent)
public:
    explicit TEditorsTestComponent(TComponent* AOwner) : TComponent(AOwner) {}
    ~TEditorsTestComponent() override
    {
        Free(FFont);
        Free(FNested);
    }

    TFont* Font() const { return FFont; }
    // Copies the contents into the font the component already has. The caller keeps AValue, and
    // FFont stays the object that the destructor frees.
    void SetFont(TFont* AValue) { FFont->Assign(AValue); }
    UnicodeString Fixed() const { return u"fixed"; }

    Integer FInt = -42;
    // Above 4294967295, so a path that squeezes the value through 32 bits loses it.
    Int64 FBig = 9000000000;
    Double FRatio = 2.5;
    UnicodeString FText = u"hello";
    TEditorsTestKind FKind = tkSecond;
    // Leaves out the middle member, so the set cannot be mistaken for a range.
    TEditorsTestKinds FOptions{tkFirst, tkThird};
    bool FFlag = true;
    TColor FColor = clNone;
    TAlphaColor FAlpha = 0x80FF0000;
    TFont* FFont = New<TFont>();
    TComponent* FLink = nullptr;
    TEditorsTestNested* FNested = New<TEditorsTestNested>();
    TEditorsTestNested* FNilNested = nullptr;
    Integer FScratch = 7;
    Integer FHidden = 0;
};

IMPLEMENT_CLASS(TEditorsTestNested, [](TClassBuilder<TEditorsTestNested>& c) {
    c.Property(u"Depth", &TEditorsTestNested::FDepth);
})
IMPLEMENT_CLASS(TEditorsTestComponent, [](TClassBuilder<TEditorsTestComponent>& c) {
    using T = TEditorsTestComponent;
    c.Property(u"Int", &T::FInt);
    c.Property(u"Big", &T::FBig);
    c.Property(u"Ratio", &T::FRatio);
    c.Property(u"Text", &T::FText);
    c.Property(u"Kind", &T::FKind);
    c.Property(u"Options", &T::FOptions);
    c.Property(u"Flag", &T::FFlag);
    c.Property(u"Color", &T::FColor).Type(TColorTypeInfo());
    c.Property(u"Alpha", &T::FAlpha).Type(AlphaColorTypeInfo());
    c.Property(u"Font", &T::Font, &T::SetFont);
    c.Property(u"Link", &T::FLink);
    c.Property(u"Nested", &T::FNested);
    c.Property(u"NilNested", &T::FNilNested);
    // A getter without a setter makes the property read-only.
    c.Property(u"Fixed", &T::Fixed);
    // Marked as not to be stored, unlike the other properties here.
    c.Property(u"Scratch", &T::FScratch).Stored(false);
    c.Property(u"Hidden", &T::FHidden);
})

class TEditorsTestDerived : public TEditorsTestComponent {
    DECLARE_CLASS(TEditorsTestDerived, TEditorsTestComponent)
public:
    using TEditorsTestComponent::TEditorsTestComponent;
};
// Registered without a builder, so neither class adds a property to those of its base.
IMPLEMENT_CLASS(TEditorsTestNestedChild)
IMPLEMENT_CLASS(TEditorsTestDerived)

// Answers PropertyChanging with Allow and logs both calls in order.
class TRecordingDesigner : public INUXObjectInspector {
public:
    // Changed is false for PropertyChanging, with the proposed value in Value; it is true for
    // PropertyChanged, which is given no value and leaves Value empty.
    struct TEntry {
        bool Changed;
        UnicodeString Name;
        Variant Value;
    };
    // The designer is not reference counted: its lifetime belongs to the test, and no release
    // destroys it.
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    bool PropertyChanging(TNUXPropertyEditor* AProperty, const Variant& AValue) override
    {
        // Logged before the answer, so a change refused by Allow = false still leaves an entry.
        Log.push_back({false, AProperty->Name(), AValue});
        return Allow;
    }
    void PropertyChanged(TNUXPropertyEditor* AProperty) override { Log.push_back({true, AProperty->Name(), {}}); }

    bool Allow = true;
    std::vector<TEntry> Log;
};

} // namespace PropertyEditorsTest
