// The resource collection, its items and the default collection.
#include <memory>

#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"

namespace {
// A null resource fits no class, and a null cls accepts whatever resource there is. The
// enumerations and the lookup by ID rely on this to skip items that hold no resource.
bool FitsClass(TNUXResource* resource, TClass cls)
{
    return resource && (!cls || resource->InheritsFrom(cls));
}
} // namespace

// --- Item --------------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXResourceCollectionItem, [](TClassBuilder<TNUXResourceCollectionItem>& c) {
    c.Property(u"ID", &TNUXResourceCollectionItem::ID, &TNUXResourceCollectionItem::SetID);
    c.Property(u"Description", &TNUXResourceCollectionItem::Description, &TNUXResourceCollectionItem::SetDescription);
    // ResourceClassName has to be set before Resource, because SetResource only copies into a
    // resource that already exists and does nothing on an empty item.
    c.Property(u"ResourceClassName", &TNUXResourceCollectionItem::ResourceClassName,
               &TNUXResourceCollectionItem::SetResourceClassName);
    c.Property(u"Resource", &TNUXResourceCollectionItem::Resource, &TNUXResourceCollectionItem::SetResource);
    c.Implements<INUXResourceChangeListener, INUXResourceCollection, INUXResourceProvider>();
})

TNUXResourceCollectionItem::~TNUXResourceCollectionItem()
{
    FreeAndNil(FResource);
}

// A source of another type, null or the item itself leaves this item unchanged.
void TNUXResourceCollectionItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXResourceCollectionItem*>(Source);
    if (!source || source == this)
        return;
    // Has to come before the value is copied: it creates a resource of the source's class here, or
    // frees the present one when the source is empty. The null test below then covers the empty
    // case.
    SetResourceClassName(source->ResourceClassName());
    if (FResource && source->FResource)
        FResource->Assign(source->FResource);
    SetDescription(source->FDescription);
    SetID(source->FID);
}

// The description wins over the ID. An item with ID "A" and no description shows its type name
// followed by " - A".
UnicodeString TNUXResourceCollectionItem::GetDisplayName() const
{
    if (!FResource)
        return u"<empty>";
    return FResource->TypeName() + u" - " + (FDescription.empty() ? FID : FDescription);
}

void TNUXResourceCollectionItem::ResourceChanged(TNUXResource* AResource)
{
    // False reports a change of this one item rather than of the whole collection, so Update gets
    // a non-null item and the ID index is kept.
    Changed(false);
}

// Null while the item belongs to no collection, or to items that have no owner.
TNUXResourceCollection* TNUXResourceCollectionItem::GetCollection()
{
    TNUXResourceCollectionItems* items = Items();
    return items ? items->Owner() : nullptr;
}

// Lets the resource held here look up others by ID. The search starts in the owning collection and
// passes ASender on, so that the collection can avoid answering a resource with itself.
TObject* TNUXResourceCollectionItem::GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender)
{
    TNUXResourceCollection* collection = GetCollection();
    return collection ? collection->GetResource(ID, AResourceClass, ASender) : nullptr;
}

void TNUXResourceCollectionItem::SetID(const UnicodeString& Value)
{
    if (FID == Value)
        return;
    FID = Value;
    // The index maps IDs to positions and has to be dropped before Changed, which can make the
    // owner relink its resources and so search by ID again.
    if (TNUXResourceCollectionItems* items = Items())
        items->InvalidateIndex();
    Changed(false);
}

void TNUXResourceCollectionItem::SetResource(TNUXResource* Value)
{
    // Only the value is copied; the pointer is not kept, so Value remains the caller's. Without a
    // resource to copy into, or with a null Value, nothing happens.
    if (FResource && Value)
        FResource->Assign(Value);
}

UnicodeString TNUXResourceCollectionItem::ResourceClassName() const
{
    return FResource ? FResource->ClassName() : UnicodeString();
}

// Decides which resource the item holds: an empty name removes it, the present class keeps it, and
// another resource class replaces it with a new resource whose value starts afresh.
void TNUXResourceCollectionItem::SetResourceClassName(const UnicodeString& Value)
{
    if (Value.empty()) {
        // Clearing an item that is already empty reports no change.
        if (FResource) {
            FreeAndNil(FResource);
            Changed(false);
        }
        return;
    }
    TClass cls = GetClass(Value);
    // The short form of a name is accepted as well: "Color" is looked up as "TNUXResourceColor"
    // when no class is registered as plain "Color".
    if (!cls)
        cls = GetClass(u"TNUXResource" + Value);
    // The checks run before the present resource is touched, so a name that is unknown, is no
    // resource class or cannot be constructed throws and leaves the item as it was.
    if (!cls || !cls->InheritsFrom(TNUXResource::StaticClass()) || !cls->Construct)
        throw EInvalidCast(Format(SNUXInvalidResource, {Value}));
    // The same class keeps its resource and value.
    if (FResource && FResource->ClassType() == cls)
        return;
    // Created before the old one is freed. If the constructor throws, the item still holds its
    // former resource.
    auto* resource = static_cast<TNUXResource*>(CreateObject(cls, this));
    FreeAndNil(FResource);
    FResource = resource;
    Changed(false);
}

TNUXResourceCollectionItems* TNUXResourceCollectionItem::Items() const
{
    return static_cast<TNUXResourceCollectionItems*>(Collection());
}

// --- Items -------------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXResourceCollectionItems)

TNUXResourceCollectionItems::TNUXResourceCollectionItems(TNUXResourceCollection* AOwner)
    : TNUXCollection(TNUXResourceCollectionItem::StaticClass()), FOwner(AOwner)
{
}

TPersistent* TNUXResourceCollectionItems::GetOwner() const
{
    return FOwner;
}

// Finds or creates. A resource with this ID whose class is AClass or derives from it is returned
// as it is; otherwise a new item is added, even if another item has the same ID with an unrelated
// class. With a null AClass only an existing resource can be returned, since an empty class name
// creates none and the call ends in the exception.
TNUXResource* TNUXResourceCollectionItems::Add(const UnicodeString& ID, TClass AClass)
{
    TNUXResource* result = nullptr;
    detail::InUpdate(this, [&] {
        result = GetResource(ID, AClass);
        if (result)
            return;
        auto* item = static_cast<TNUXResourceCollectionItem*>(TNUXCollection::Add());
        const UnicodeString className = AClass ? AClass->ClassName() : UnicodeString();
        item->SetResourceClassName(className);
        item->SetID(ID);
        result = item->Resource();
        if (!result)
            throw EInvalidOperation(Format(SNUXUnknownResource, {className}));
    });
    return result;
}

void TNUXResourceCollectionItems::Add(TNUXResourceCollectionItems* AItems)
{
    detail::InUpdate(this, [&] {
        // The empty ID makes AddResource use the resource's IDDefault. Where this collection
        // already has a fitting resource under that ID, its value is overwritten instead of a
        // second item being added.
        AItems->EnumResources([this](TNUXResource* resource) { AddResource(resource, UnicodeString()); });
    });
}

void TNUXResourceCollectionItems::Add(TNUXStyle* AStyle)
{
    detail::InUpdate(this, [&] {
        AStyle->EnumResources([this](TNUXResource* resource) { AddResource(resource, UnicodeString()); });
    });
}

TNUXResourceColor* TNUXResourceCollectionItems::AddColor(const UnicodeString& ID, TColor AColor)
{
    // Add throws rather than return null, so the result can be used unchecked. The cast holds
    // because the lookup asks for this class and a new item is created with it.
    auto* resource = static_cast<TNUXResourceColor*>(Add(ID, TNUXResourceColor::StaticClass()));
    resource->SetAsColor(AColor);
    return resource;
}

TNUXResourceMargins* TNUXResourceCollectionItems::AddMargins(const UnicodeString& ID, const TRect& AValue)
{
    auto* resource = static_cast<TNUXResourceMargins*>(Add(ID, TNUXResourceMargins::StaticClass()));
    resource->SetValue(AValue);
    return resource;
}

TNUXResourceTexture* TNUXResourceCollectionItems::AddTexture(const UnicodeString& ID, TNUXSkinImageSet* ASkinImage)
{
    auto* resource = static_cast<TNUXResourceTexture*>(Add(ID, TNUXResourceTexture::StaticClass()));
    resource->SetOverriden(true);
    resource->Assign(ASkinImage);
    return resource;
}

TNUXResourceTexture* TNUXResourceCollectionItems::AddTexture(const UnicodeString& ID, HINSTANCE AResInstance,
                                                             const UnicodeString& AResName, const TRect& AMargins,
                                                             const TRect& AContentOffsets, Integer AFrameCount,
                                                             TNUXSkinImageLayout ALayout, TNUXStretchMode AStretchMode)
{
    auto* resource = static_cast<TNUXResourceTexture*>(Add(ID, TNUXResourceTexture::StaticClass()));
    resource->InitailizeDefaults(UnicodeString(), AResInstance, AResName, AMargins, AContentOffsets, AFrameCount,
                                 ALayout, AStretchMode);
    return resource;
}

// Copies AResource into the resource found or created under the ID. The passed object is not taken
// over and remains with its owner.
TNUXResource* TNUXResourceCollectionItems::AddResource(TNUXResource* AResource, const UnicodeString& ID)
{
    const UnicodeString id = ID.empty() ? AResource->IDDefault() : ID;
    // The exact class of AResource is asked for, so an existing item under the same ID with an
    // unrelated class is left alone and a new one is added next to it.
    TNUXResource* resource = Add(id, AResource->ClassType());
    resource->Assign(AResource);
    return resource;
}

// Two IDs are in play: ID is the one the item is found by in this collection, while MasterID is
// stored in the resource itself.
TNUXResource* TNUXResourceCollectionItems::AddRemap(const UnicodeString& ID, const UnicodeString& MasterID,
                                                    TClass AClass)
{
    TNUXResource* resource = Add(ID, AClass);
    resource->SetID(MasterID);
    return resource;
}

void TNUXResourceCollectionItems::EnumResources(const TNUXResourceEnumProc& AProc)
{
    for (Integer i = 0; i < Count(); ++i)
        if (TNUXResource* resource = GetItem(i)->Resource())
            AProc(resource);
}

// AProc returns true to stop the walk, so a search can end at its first hit; returning false goes
// on to the next fitting item.
void TNUXResourceCollectionItems::EnumResources(TClass AResourceClass, const TEnumProc& AProc)
{
    for (Integer i = 0; i < Count(); ++i) {
        TNUXResourceCollectionItem* item = GetItem(i);
        if (FitsClass(item->Resource(), AResourceClass) && AProc(item))
            break;
    }
}

TNUXResourceCollectionItem* TNUXResourceCollectionItems::GetResource(const UnicodeString& ID)
{
    const std::vector<Integer>* found = Find(ID);
    // A list in the index is created together with its first entry, so front() has a value. The
    // first item with the ID is returned, even if it holds no resource.
    return found ? GetItem(found->front()) : nullptr;
}

// Items may share an ID as long as their classes tell them apart. If items 0 and 3 are both "A", a
// font and a colour, a search for the colour class tries 0, rejects it and returns the resource of
// 3.
TNUXResource* TNUXResourceCollectionItems::GetResource(const UnicodeString& ID, TClass AResourceClass)
{
    if (const std::vector<Integer>* found = Find(ID))
        for (Integer index : *found)
            if (TNUXResource* resource = GetItem(index)->Resource(); FitsClass(resource, AResourceClass))
                return resource;
    return nullptr;
}

void TNUXResourceCollectionItems::DoUpdate(TCollectionItem* Item)
{
    // A change among the items goes on to the owner, which relinks its resources and tells its
    // listeners. Null stands for no particular resource.
    if (FOwner)
        FOwner->ResourceChanged(nullptr);
}

void TNUXResourceCollectionItems::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
    // Adding or removing an item shifts positions. The index is dropped before the inherited call
    // so that a lookup made from there does not use old positions.
    InvalidateIndex();
    inherited::Notify(Item, Action);
}

void TNUXResourceCollectionItems::Update(TCollectionItem* Item)
{
    // Items may have moved.
    if (!Item)
        InvalidateIndex();
    inherited::Update(Item);
}

// Rebuilds the index on the first search after a change, so a run of edits costs one rebuild. IDs
// "A", "B", "A" give "A" the list 0, 2 and "B" the list 1, in item order. The returned pointer
// lasts only until the next rebuild clears the map.
const std::vector<Integer>* TNUXResourceCollectionItems::Find(const UnicodeString& ID)
{
    if (!FIndexValid) {
        FIndex.clear();
        for (Integer i = 0; i < Count(); ++i)
            FIndex[GetItem(i)->ID()].push_back(i);
        // Set only after the loop, so an exception while filling leaves the index marked as
        // invalid and the next search starts over.
        FIndexValid = true;
    }
    auto it = FIndex.find(ID);
    return it == FIndex.end() ? nullptr : &it->second;
}

// --- Collection --------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXResourceCollection, [](TClassBuilder<TNUXResourceCollection>& c) {
    c.Property(u"Items", &TNUXResourceCollection::Items, &TNUXResourceCollection::SetItems);
    c.Property(u"MasterCollection", &TNUXResourceCollection::MasterCollection,
               &TNUXResourceCollection::SetMasterCollection);
    // The collection is both notifier and listener: it listens to its master and passes what it
    // hears to its own listeners.
    c.Implements<INUXResourceProvider, INUXResourceChangeNotifier, INUXResourceChangeListener>();
})

inline constexpr const char16_t* SNUXCircularMasterCollection = u"A resource collection cannot be its own master";

TNUXResourceCollection::TNUXResourceCollection(TComponent* AOwner) : TNUXComponent(AOwner)
{
    FListeners = New<TNUXResourceListenerList>();
    FItems = New<TNUXResourceCollectionItems>(this);
}

TNUXResourceCollection::~TNUXResourceCollection()
{
    Free(FItems);
    Free(FListeners);
}

// Takes the collection out of service in a fixed order. Once it is marked as destroying,
// GetResource returns null and ResourceChanged returns at once; then the listeners, the master
// link and the items go.
void TNUXResourceCollection::BeforeDestruction()
{
    // Links asked for while the items go resolve elsewhere.
    Destroying();
    FListeners->Clear();
    if (FMasterCollection) {
        FMasterCollection->ListenerRemove(this);
        FMasterCollection->RemoveFreeNotification(this);
        FMasterCollection = nullptr;
    }
    // The items are cleared inside an update that is cancelled, so their removal is not reported.
    FItems->BeginUpdate();
    FItems->Clear();
    FItems->CancelUpdate();
    inherited::BeforeDestruction();
}

// Searches this collection, then its master, which repeats the same steps. The default collection
// is asked only where the chain of masters ends.
TObject* TNUXResourceCollection::GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender)
{
    if (ComponentState().Contains(csDestroying))
        return nullptr;
    TNUXResource* own = FItems->GetResource(ID, AResourceClass);
    // A resource that asks for its own ID must not get itself as the answer. If font "F" in this
    // collection asks for "F", the search goes on to the master and can find the "F" defined
    // there.
    if (own && own != ASender)
        return own;
    if (FMasterCollection)
        return FMasterCollection->GetResource(ID, AResourceClass, ASender);
    // Uses the variant that creates nothing, so a lookup does not load the default collection. The
    // comparison with this ends the search when the default collection itself is asking.
    TNUXResourceCollection* def = DefaultResourceCollectionIfExists();
    return def && def != this ? def->GetResource(ID, AResourceClass, ASender) : nullptr;
}

void TNUXResourceCollection::ListenerAdd(INUXResourceChangeListener* AListener)
{
    FListeners->Add(AListener);
}

void TNUXResourceCollection::ListenerRemove(INUXResourceChangeListener* AListener)
{
    if (FListeners)
        FListeners->Remove(AListener);
}

// Relinks the resources held here first and tells the listeners second, so a listener that reads a
// value in response sees the new links.
void TNUXResourceCollection::ResourceChanged(TNUXResource* AResource)
{
    if (ComponentState().Contains(csDestroying))
        return;
    // Relinking reports to the items; what it changes the listeners hear next.
    FItems->BeginUpdate();
    try {
        FItems->EnumResources([](TNUXResource* resource) {
            static_cast<INUXResourceChangeListener*>(resource)->ResourceChanged(nullptr);
        });
    } catch (...) {
        // The update has to be closed on this path too, or the items would stay in it and later
        // changes would go unreported.
        FItems->CancelUpdate();
        throw;
    }
    FItems->CancelUpdate();
    FListeners->ResourceChanged(nullptr);
}

void TNUXResourceCollection::EnumResources(const TNUXResourceEnumProc& AProc)
{
    FItems->EnumResources(AProc);
}

void TNUXResourceCollection::EnumResources(TClass AResourceClass, const TNUXResourceCollectionItems::TEnumProc& AProc)
{
    FItems->EnumResources(AResourceClass, AProc);
}

void TNUXResourceCollection::EnumResources(TClass AResourceClass, TNUXStringList* AList)
{
    FItems->EnumResources(AResourceClass, [AList](TNUXResourceCollectionItem* item) {
        AList->Add(item->ID(), item->Resource());
        // False keeps the enumeration going, so the list receives all fitting items. It holds
        // pointers to the resources, which still belong to their items.
        return false;
    });
    AList->SortLogical();
}

void TNUXResourceCollection::EnumResources(TClass AResourceClass, TStrings* AList)
{
    // Sorting happens in a list of its own, so entries already in AList keep their places and the
    // sorted ones are appended after them.
    TNUXStringList* list = New<TNUXStringList>();
    try {
        EnumResources(AResourceClass, list);
        for (Integer i = 0; i < list->Count(); ++i)
            AList->AddObject(list->Strings(i), list->Objects(i));
    } catch (...) {
        Free(list);
        throw;
    }
    Free(list);
}

void TNUXResourceCollection::LoadFromFile(const UnicodeString& AFileName)
{
    std::unique_ptr<TNUXBufferedFileStream> stream = OpenBufferedFileForReading(AFileName);
    LoadFromStream(stream.get());
}

void TNUXResourceCollection::LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName)
{
    TResourceStream* stream = New<TResourceStream>(AInstance, AName, RT_RCDATA);
    try {
        LoadFromStream(stream);
    } catch (...) {
        Free(stream);
        throw;
    }
    Free(stream);
}

void TNUXResourceCollection::LoadFromStream(TStream* AStream)
{
    // A damaged stream leaves the collection as it was: the stream is read
    // into a stand-in whose items are taken only once all of it was read.
    TNUXResourceCollection* loaded = New<TNUXResourceCollection>(nullptr);
    try {
        TReader* reader = New<TReader>(AStream);
        try {
            reader->ReadRootComponent(loaded);
        } catch (...) {
            Free(reader);
            throw;
        }
        Free(reader);
        // Done before the items are touched, because a master that leads back to this collection
        // throws here. A stream that names no master leaves the present one in place.
        if (loaded->FMasterCollection)
            SetMasterCollection(loaded->FMasterCollection);
        // What the stream sets on the root besides the items.
        if (!ComponentState().Contains(csDesigning))
            SetName(loaded->Name());
        // Zero is taken as not set by the stream, so the present tag is kept; DesignInfo is
        // treated the same way.
        if (loaded->Tag() != 0)
            SetTag(loaded->Tag());
        if (loaded->DesignInfo() != 0)
            SetDesignInfo(loaded->DesignInfo());
    } catch (...) {
        Free(loaded);
        throw;
    }
    // Links to later items resolve against the whole collection at the end.
    FItems->BeginUpdate();
    FItems->Clear();
    while (loaded->FItems->Count() > 0)
        loaded->FItems->GetItem(0)->SetCollection(FItems);
    Free(loaded);
    FItems->CancelUpdate();
    // The cancelled update has reported nothing, so this one call relinks the new items and tells
    // the listeners.
    ResourceChanged(nullptr);
}

void TNUXResourceCollection::SaveToFile(const UnicodeString& AFileName)
{
    SaveBufferedFile(AFileName, [this](TStream* stream) { SaveToStream(stream); });
}

void TNUXResourceCollection::SaveToStream(TStream* AStream)
{
    TWriter* writer = New<TWriter>(AStream);
    try {
        writer->WriteRootComponent(this);
    } catch (...) {
        Free(writer);
        throw;
    }
    Free(writer);
}

// Null is allowed and detaches the collection. The loop check comes before any link is changed: if
// A already has B as master, giving B the master A walks from A to B, meets this and throws with
// both unchanged.
void TNUXResourceCollection::SetMasterCollection(TNUXResourceCollection* Value)
{
    if (FMasterCollection == Value)
        return;
    // A loop would send every lookup round for ever.
    for (TNUXResourceCollection* c = Value; c; c = c->FMasterCollection)
        if (c == this)
            throw EInvalidOperation(SNUXCircularMasterCollection);
    if (FMasterCollection) {
        FMasterCollection->ListenerRemove(this);
        FMasterCollection->RemoveFreeNotification(this);
    }
    FMasterCollection = Value;
    if (FMasterCollection) {
        // Two separate ties: the listener entry brings changes of the master's resources, and the
        // free notification brings its destruction. Both are undone when the master is replaced.
        FMasterCollection->ListenerAdd(this);
        FMasterCollection->FreeNotification(this);
    }
    ResourceChanged(nullptr);
}

void TNUXResourceCollection::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMasterCollection) {
        // The master is going away and drops its listeners itself, so clearing the pointer is
        // enough. The resources then relink through what remains, such as the default collection.
        FMasterCollection = nullptr;
        ResourceChanged(nullptr);
    }
}

// --- Default collection ------------------------------------------------------------------

namespace {
TNUXResourceCollection* DefaultCollection = nullptr;

void InstallCursors()
{
    // Without a Screen there is no cursor table to fill.
    if (!Screen)
        return;
    static constexpr struct {
        Integer Index;
        UINT_PTR Cursor;
    } SystemCursors[] = {
        {-18, IDC_NO},     {-19, IDC_APPSTARTING}, {-21, IDC_HAND},   {-11, IDC_WAIT},
        {-22, IDC_SIZEALL}, {-6, IDC_SIZENESW},    {-7, IDC_SIZENS},  {-8, IDC_SIZENWSE},
        {-9, IDC_SIZEWE},  {-13, IDC_NO},          {-14, IDC_SIZEWE}, {-15, IDC_SIZENS},
    };
    for (const auto& c : SystemCursors)
        if (HCURSOR cursor = LoadCursor(0, c.Cursor))
            Screen->SetCursors(c.Index, cursor);
    // The drag cursor of the system's OLE library does not exist here.
    if (HCURSOR cursor = LoadCursor(HInstance, u"CR_REMOVE"))
        Screen->SetCursors(-25, cursor);
}
} // namespace

// Created on first use. Without the embedded skin resource the collection simply starts empty.
TNUXResourceCollection* DefaultResourceCollection()
{
    if (!DefaultCollection) {
        // The pointer is set before loading starts, so a call to this function while the skin is
        // being read gets this collection instead of creating another.
        DefaultCollection = New<TNUXResourceCollection>(nullptr);
        if (FindResourceData(HInstance, u"NUXDEFAULTSKIN", RT_RCDATA))
            DefaultCollection->LoadFromResource(HInstance, u"NUXDEFAULTSKIN");
        InstallCursors();
    }
    return DefaultCollection;
}

// Null until DefaultResourceCollection() has been called; for callers that must not trigger the
// loading.
TNUXResourceCollection* DefaultResourceCollectionIfExists()
{
    return DefaultCollection;
}

void DefaultResourceCollectionListenerRemove(INUXResourceChangeListener* AListener)
{
    // With no default collection there is nothing to remove from, and none is created just for
    // this.
    if (DefaultCollection)
        DefaultCollection->ListenerRemove(AListener);
}

void detail::FreeDefaultResourceCollection()
{
    // The pointer is null afterwards, so a later call to DefaultResourceCollection() would build a
    // new collection.
    FreeAndNil(DefaultCollection);
}
