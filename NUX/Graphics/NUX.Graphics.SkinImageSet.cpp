/*
 * Keeps one picture per DPI in a list and lets several sets hold the same picture object. Entries
 * and exits of the list pass through ItemsNotify, which counts references, hooks the change
 * listener and reports a change, so the other methods can handle plain pointers. A picture starts
 * with no reference and belongs to its maker until a list takes it. Code that alters a picture in
 * place first swaps a shared one for a clone, and longer edits such as loading run inside Locked
 * as one update.
 */
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"

#include <cstdlib>
#include <cstring>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXSkinImageSetImage)
IMPLEMENT_CLASS(TNUXSkinImageSet, [](TClassBuilder<TNUXSkinImageSet>& c) { c.Implements<INUXColorSchema>(); })

namespace {

constexpr Cardinal ChunkDPI = ChunkIdentifier("XDPI");
constexpr char Marker[4] = {'N', 'E', 'X', 'T'};
constexpr Integer DefaultDPI = 96;

// Ends the update on both ways out: an exception from fn still reaches EndUpdate before it goes
// on, or the object would stay locked. Calls nest, as when ApplyColorSchema runs MakeUnique inside
// its own lock.
template <class F>
void Locked(INUXUpdateLock* lock, F&& fn)
{
    lock->BeginUpdate();
    try {
        fn();
    } catch (...) {
        lock->EndUpdate();
        throw;
    }
    lock->EndUpdate();
}

void CheckDPI(Integer dpi)
{
    // Both ends are valid: 30 and 480 pass, 29 and 481 raise.
    if (dpi < 30 || dpi > 480)
        throw Exception(Format(u"The %d dpi is not valid.", {dpi}));
}

// A new image of that DPI filled by load; freed when loading fails.
template <class F>
TNUXSkinImageSetImage* NewImage(Integer dpi, F&& load)
{
    CheckDPI(dpi);
    auto* image = New<TNUXSkinImageSetImage>(dpi);
    try {
        load(image);
    } catch (...) {
        // The image has no reference yet, so Free ends it; ReferenceRemove would count from 0 to
        // -1 and free nothing.
        Free(image);
        throw;
    }
    return image;
}

} // namespace

// --- TNUXSkinImageSetImage ------------------------------------------------------------

void TNUXSkinImageSetImage::CopyFrom(TPersistent* source)
{
    BeginUpdate();
    try {
        // The qualified call skips this class's own AssignFrom, which would take over the source's
        // DPI.
        TNUXSkinImage::AssignFrom(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The copy comes back with a reference count of 0, whatever the original's count; putting it into
// a set's list makes that set its holder.
TNUXSkinImageSetImage* TNUXSkinImageSetImage::Clone()
{
    auto* clone = New<TNUXSkinImageSetImage>(FDPI);
    clone->Assign(this);
    return clone;
}

TNUXSkinImageSetImage* TNUXSkinImageSetImage::ClearedClone()
{
    auto* clone = New<TNUXSkinImageSetImage>(FDPI);
    clone->AssignClearedFrom(this);
    return clone;
}

void TNUXSkinImageSetImage::AssignFrom(TPersistent* source)
{
    TNUXSkinImage::AssignFrom(source);
    // A plain skin image carries no DPI, so assigning one leaves FDPI as it was.
    if (auto* image = dynamic_cast<TNUXSkinImageSetImage*>(source))
        FDPI = image->FDPI;
}

bool TNUXSkinImageSetImage::Equals(TObject* obj)
{
    // The base comparison must come first: it demands the same class, which makes the static_cast
    // valid.
    return TNUXSkinImage::Equals(obj) && static_cast<TNUXSkinImageSetImage*>(obj)->FDPI == FDPI;
}

UnicodeString TNUXSkinImageSetImage::ToString() const
{
    // 96 dpi is 100%, so 144 dpi gives 100 * 144 / 96 = 150.
    return Format(u"%d%% / %d dpi - %dx%d", {MulDiv(100, FDPI, 96), FDPI, Width(), Height()});
}

void TNUXSkinImageSetImage::ReferenceRemove()
{
    if (--FReferenceCount == 0)
        Free(this);
}

void TNUXSkinImageSetImage::ReadChunk(TStream* stream, Cardinal identifier, Integer size)
{
    if (identifier != ChunkDPI) {
        TNUXSkinImage::ReadChunk(stream, identifier, size);
        return;
    }
    // The value is a 16-bit word; a shorter chunk raises before the read can run into the bytes
    // behind it.
    if (size < 2)
        throw EReadError(SReadError);
    Word dpi;
    StreamReadBuffer(stream, &dpi, 2);
    FDPI = dpi;
}

void TNUXSkinImageSetImage::WriteChunks(TStream* stream, Integer& count)
{
    TNUXSkinImage::WriteChunks(stream, count);
    Int64 position;
    StreamBeginWriteChunk(stream, ChunkDPI, position);
    const Word dpi = Word(FDPI);
    StreamWriteBuffer(stream, &dpi, 2);
    StreamEndWriteChunk(stream, position);
    // The stream states its number of chunks, so this one has to be counted too.
    ++count;
}

// --- TNUXSkinImageSet -------------------------------------------------------------------

TNUXSkinImageSet::TNUXSkinImageSet() : FItems(New<TNUXList<TNUXSkinImageSetImage*>>())
{
    // The handler must be in place before Clear adds the first image, or that image would get
    // neither a reference nor a listener.
    FItems->SetOnNotify(TNUXList<TNUXSkinImageSetImage*>::TItemNotifyEvent(this, &TNUXSkinImageSet::ItemsNotify));
    Clear();
}

TNUXSkinImageSet::TNUXSkinImageSet(const TNotifyEvent& changeEvent) : TNUXSkinImageSet()
{
    OnChange = changeEvent;
}

TNUXSkinImageSet::~TNUXSkinImageSet()
{
    // Emptying the list still runs ItemsNotify and Changed; with the handler gone, the owner is
    // not called about a set in destruction. Clearing before Free lets the images lose this set's
    // reference.
    OnChange = {};
    FItems->Clear();
    Free(FItems);
}

void TNUXSkinImageSet::ItemsNotify(TObject*, TNUXSkinImageSetImage* const& item, TListNotification action)
{
    TNUXSkinImageSetImage* image = item;
    const TNotifyEvent listener(this, &TNUXSkinImageSet::ImageChanged);
    if (action == lnAdded) {
        image->ReferenceAdd();
        image->ListenerAdd(listener);
    } else {
        // The listener goes first because dropping the last reference frees the image. Any action
        // but lnAdded lands here, so an extracted item gives up its reference as well.
        image->ListenerRemove(listener);
        image->ReferenceRemove();
    }
    Changed({apcStruct});
}

void TNUXSkinImageSet::DoChanged(TNUXPersistentChanges)
{
    if (OnChange)
        OnChange(this);
}

void TNUXSkinImageSet::InsertSorted(TNUXSkinImageSetImage* image)
{
    // The place is just behind the last image of a lower DPI: with 96 and 144 in the list, 120
    // gets index 1, and 72 gets index 0.
    Integer index = 0;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->DPI() < image->DPI())
            index = i + 1;
    FItems->Insert(index, image);
}

void TNUXSkinImageSet::Add(TNUXSkinImageSetImage* image)
{
    Locked(this, [&] {
        TNUXSkinImageSetImage* existing = Get(image->DPI());
        // Adding the held image again must do nothing: Remove could drop its last reference and
        // free it before InsertSorted runs.
        if (existing == image)
            return;
        if (existing && existing->DPI() == image->DPI())
            FItems->Remove(existing);
        InsertSorted(image);
    });
}

void TNUXSkinImageSet::Add(TBitmap* bitmap, Integer dpi)
{
    Add(NewImage(dpi, [&](TNUXSkinImageSetImage* image) { image->LoadFromBitmap(bitmap); }));
}

TNUXSkinImageSetImage* TNUXSkinImageSet::Add(TStream* stream, Integer dpi)
{
    // An XDPI chunk may change the image's DPI while it loads, so the set files it under
    // image->DPI() and not under the argument.
    TNUXSkinImageSetImage* image = NewImage(dpi, [&](TNUXSkinImageSetImage* item) { item->LoadFromStream(stream); });
    Add(image);
    return image;
}

TNUXSkinImageSetImage* TNUXSkinImageSet::Add(Integer dpi)
{
    CheckDPI(dpi);
    TNUXSkinImageSetImage* existing = Get(dpi);
    if (existing && existing->DPI() == dpi)
        throw Exception(Format(u"Image for %d dpi is already exists.", {dpi}));
    auto* image = New<TNUXSkinImageSetImage>(dpi);
    InsertSorted(image);
    return image;
}

TNUXSkinImageSetImage* TNUXSkinImageSet::Get(Integer dpi) const
{
    // The first image is the fallback, and the ascending order makes it the lowest. With 96, 144
    // and 192, a request for 150 moves from 96 to 144 and refuses 192; a request for 72 stays at
    // 96.
    TNUXSkinImageSetImage* candidate = nullptr;
    for (TNUXSkinImageSetImage* image : *FItems)
        if (!candidate ||
            (image->DPI() <= dpi && std::abs(image->DPI() - dpi) < std::abs(candidate->DPI() - dpi)))
            candidate = image;
    return candidate;
}

TNUXSkinImageSetImage* TNUXSkinImageSet::UniqueForChange(Integer index)
{
    TNUXSkinImageSetImage* image = Items(index);
    // A count above 1 means another holder, so the original outlives its replacement in this list.
    if (image->ReferenceCount() > 1) {
        image = image->Clone();
        FItems->SetItem(index, image);
    }
    return image;
}

void TNUXSkinImageSet::Clear()
{
    Locked(this, [&] {
        // Runs backwards so that a deletion does not shift the indexes still to be visited.
        for (Integer i = Count() - 1; i >= 0; --i)
            if (Items(i)->DPI() != DefaultDPI)
                FItems->Delete(i);
        if (Count() == 0)
            FItems->Add(New<TNUXSkinImageSetImage>(DefaultDPI));
        else if (Items(0)->ReferenceCount() > 1)
            FItems->SetItem(0, Items(0)->ClearedClone());
        else
            Items(0)->Clear();
    });
}

TNUXSkinImageSet* TNUXSkinImageSet::Clone()
{
    auto* clone = New<TNUXSkinImageSet>();
    for (TNUXSkinImageSetImage* image : *FItems)
        clone->Add(image);
    return clone;
}

void TNUXSkinImageSet::Delete(Integer index)
{
    // Keeps at least one image in the set, so that Get has something to give.
    if (Count() <= 1)
        throw EInvalidOperation(u"You cannot delete the last image");
    FItems->Delete(index);
}

bool TNUXSkinImageSet::Equals(TObject* obj)
{
    auto* other = dynamic_cast<TNUXSkinImageSet*>(obj);
    if (!other || other->ClassType() != ClassType() || other->Count() != Count())
        return false;
    for (Integer i = 0; i < Count(); ++i)
        if (!Items(i)->Equals(other->Items(i)))
            return false;
    return true;
}

bool TNUXSkinImageSet::IsEmpty() const
{
    // A single blank image at 144 dpi does not count as empty; the DPI must be the default one
    // that Clear leaves.
    return Count() == 1 && Items(0)->DPI() == DefaultDPI && Items(0)->Empty();
}

void TNUXSkinImageSet::MakeUnique()
{
    Locked(this, [&] {
        for (Integer i = 0; i < Count(); ++i)
            if (Items(i)->ReferenceCount() > 1)
                FItems->SetItem(i, Items(i)->Clone());
    });
}

void TNUXSkinImageSet::ApplyColorSchema(const TNUXColorSchema& value)
{
    Locked(this, [&] {
        // Recolouring works on the pictures in place, so shared ones are copied first and other
        // sets keep their colours.
        MakeUnique();
        for (TNUXSkinImageSetImage* image : *FItems)
            image->ApplyColorSchema(value);
    });
}

void TNUXSkinImageSet::ReplaceAllBy(TNUXSkinImageSetImage* image)
{
    Locked(this, [&] {
        // The image must not be held by this set alone, since emptying the list would then free it
        // before it is added; the callers pass a new one.
        FItems->Clear();
        FItems->Add(image);
    });
}

void TNUXSkinImageSet::ImportFromImage(TBitmap* image, Integer dpi)
{
    ReplaceAllBy(NewImage(dpi, [&](TNUXSkinImageSetImage* item) { item->LoadFromBitmap(image); }));
}

void TNUXSkinImageSet::ImportFromImageStream(TStream* stream, Integer dpi)
{
    ReplaceAllBy(NewImage(dpi, [&](TNUXSkinImageSetImage* item) { item->LoadFromStream(stream); }));
}

void TNUXSkinImageSet::ImportFromImageFile(const UnicodeString& fileName, Integer dpi)
{
    TNUXFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    ImportFromImageStream(&stream, dpi);
}

void TNUXSkinImageSet::LoadFromStream(TStream* stream)
{
    Locked(this, [&] {
        Clear();
        for (;;) {
            UniqueForChange(Count() - 1)->LoadFromStream(stream);
            char marker[4];
            const Int64 read = stream->Read(marker, 4);
            // The new image starts at the default DPI and takes its own from the XDPI chunk on the
            // next round. It goes to the end of the list, so the order is that of the stream.
            if (read == 4 && std::memcmp(marker, Marker, 4) == 0) {
                FItems->Add(New<TNUXSkinImageSetImage>(DefaultDPI));
                continue;
            }
            // Bytes that are not the marker belong to whatever follows the set, so the stream
            // steps back by as many as were read, even if fewer than four.
            if (read > 0)
                StreamSkip(stream, -read);
            Changed({apcStruct});
            break;
        }
    });
}

void TNUXSkinImageSet::LoadFromFile(const UnicodeString& fileName)
{
    TNUXFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TNUXSkinImageSet::LoadFromResources(HINSTANCE instance, const UnicodeString& name, const UnicodeString& type)
{
    TResourceStream stream(instance, name, type);
    LoadFromStream(&stream);
}

void TNUXSkinImageSet::SaveToStream(TStream* stream)
{
    Locked(this, [&] {
        for (Integer i = 0; i < Count(); ++i) {
            if (i > 0)
                StreamWriteBuffer(stream, Marker, 4);
            Items(i)->SaveToStream(stream);
        }
    });
}

void TNUXSkinImageSet::SaveToFile(const UnicodeString& fileName)
{
    TNUXFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

void TNUXSkinImageSet::DoAssign(TPersistent* source)
{
    if (auto* set = dynamic_cast<TNUXSkinImageSet*>(source)) {
        // The pictures are shared, not copied: each gains a reference, and plain Add keeps the
        // source's order.
        FItems->Clear();
        for (TNUXSkinImageSetImage* image : *set->FItems)
            FItems->Add(image);
        return;
    }
    Clear();
    MakeUnique();
    Items(0)->Assign(source);
}
