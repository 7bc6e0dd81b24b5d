// The component stream reader over any bytes: it fails only with exceptions
// (its own, or those of property setters), and what it reads writes back and
// reads again to the same stream.
#include <string>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "fuzz/fuzz_support.h"

namespace {
// TFuzzNode publishes this as a single value and TFuzzPart as a set, so the reader meets both
// forms.
DECLARE_ENUM(TFuzzKind, fkNone, fkOne, fkTwo)
using TFuzzKinds = TSet<TFuzzKind>;

class TFuzzPart : public TPersistent {
    DECLARE_CLASS(TFuzzPart, TPersistent)
public:
    Integer FSize = 8;
    TFuzzKinds FKinds;
};
IMPLEMENT_CLASS(TFuzzPart, [](TClassBuilder<TFuzzPart>& c) {
    // The default has to equal FSize's initial value. A size of 8 can be left out of the stream,
    // and a new part must then already hold 8.
    c.Property(u"Size", &TFuzzPart::FSize).Default(8);
    c.Property(u"Kinds", &TFuzzPart::FKinds).Default(TFuzzKinds());
})

class TFuzzNode;

class TFuzzItem : public TCollectionItem {
    DECLARE_CLASS(TFuzzItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    UnicodeString FText;
    // Not owned. The node that holds the item clears it in Notification when the linked component
    // is removed.
    TFuzzNode* FLink = nullptr;
    Double FValue = 0;
};
IMPLEMENT_CLASS(TFuzzItem, [](TClassBuilder<TFuzzItem>& c) {
    c.Property(u"Text", &TFuzzItem::FText);
    c.Property(u"Link", &TFuzzItem::FLink);
    c.Property(u"Value", &TFuzzItem::FValue);
})

// Children are the root's components; links among them are plain pointers,
// so they are dropped when one goes.
class TFuzzNode : public TComponent {
    DECLARE_CLASS(TFuzzNode, TComponent)
public:
    explicit TFuzzNode(TComponent* owner)
        : TComponent(owner), FPart(New<TFuzzPart>()),
          FItems(New<TOwnedCollection>(this, TFuzzItem::StaticClass()))
    {
    }
    ~TFuzzNode() override
    {
        Free(FItems);
        Free(FPart);
    }
    Int64 FNumber = 0;
    Cardinal FColor = 0;
    TFuzzKind FKind = fkNone;
    Single FScale = 0;
    UnicodeString FCaption;
    TFuzzNode* FPeer = nullptr;
    std::string FData;

    TFuzzPart* GetPart() const { return FPart; }
    void SetPart(TFuzzPart* value) { FPart->FSize = value->FSize; }
    TOwnedCollection* GetItems() const { return FItems; }
    // Copies into the node's own collection, so the caller keeps the one passed in and FItems
    // stays the one the destructor frees.
    void SetItems(TOwnedCollection* value) { FItems->Assign(value); }

    void GetChildren(const TGetChildProc& proc, TComponent* root) override
    {
        // Only the root reports children, and it reports each component it owns. A nested node
        // passes on nothing, so no component is written twice.
        if (root == this)
            for (Integer i = 0; i < ComponentCount(); ++i)
                proc(Components(i));
    }
    void DefineProperties(TFiler* filer) override
    {
        inherited::DefineProperties(filer);
        filer->DefineBinaryProperty(
            u"Data",
            [this](TStream* s) {
                // ReadBuffer fills memory that already exists, so the string takes the stream's
                // full size first. Empty data is not written at all, and a new node's empty FData
                // stands for it on reading.
                FData.resize(size_t(s->Size()));
                s->ReadBuffer(FData.data(), s->Size());
            },
            [this](TStream* s) { s->WriteBuffer(FData.data(), Int64(FData.size())); }, !FData.empty());
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        inherited::Notification(component, operation);
        if (operation != opRemove)
            return;
        if (component == FPeer)
            FPeer = nullptr;
        // Several items may link to the same component, so the loop runs through them all. A link
        // left behind would be followed by the next Save.
        for (Integer i = 0; i < FItems->Count(); ++i)
            if (auto* item = static_cast<TFuzzItem*>(FItems->Items(i)); item->FLink == component)
                item->FLink = nullptr;
    }

private:
    TFuzzPart* FPart;
    TOwnedCollection* FItems;
};
IMPLEMENT_CLASS(TFuzzNode, [](TClassBuilder<TFuzzNode>& c) {
    c.Property(u"Number", &TFuzzNode::FNumber);
    c.Property(u"Color", &TFuzzNode::FColor).Default(Cardinal(0));
    c.Property(u"Kind", &TFuzzNode::FKind).Default(fkNone);
    c.Property(u"Scale", &TFuzzNode::FScale);
    c.Property(u"Caption", &TFuzzNode::FCaption);
    c.Property(u"Part", &TFuzzNode::GetPart, &TFuzzNode::SetPart);
    c.Property(u"Items", &TFuzzNode::GetItems, &TFuzzNode::SetItems);
    c.Property(u"Peer", &TFuzzNode::FPeer);
})

std::string Save(TComponent* c)
{
    TMemoryStream s;
    WriteComponentToStream(&s, c);
    // The length is passed explicitly because the binary stream may contain zero bytes, and the
    // copy outlives the local stream.
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// With no instance given, the reader creates the root itself, and the caller must free it.
TComponent* Load(const std::string& bytes)
{
    TBytesStream s(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
    return ReadComponentFromStream(&s, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Has to come before Load, as the reader looks up the root's class by the name in the stream.
    RegisterClass(TFuzzNode::StaticClass());
    TComponent* root = nullptr;
    try {
        root = Load(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return 0;
    }
    std::string saved;
    try {
        saved = Save(root);
    } catch (const EWriteError&) {
        Free(root); // names longer than a short string after nesting
        return 0;
    }
    // Outside any try: an exception while reading our own output leaves the function and ends the
    // run as a finding.
    TComponent* again = Load(saved);
    // Compares two saves, not the input, which may spell the same state differently. A part stored
    // with an explicit Size of 8 loses that entry in the first save, and the second save matches
    // the first.
    Check(Save(again) == saved);
    Free(again);
    Free(root);
    return 0;
}
