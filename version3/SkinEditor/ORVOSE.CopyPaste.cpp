/*
 * Carries a control's look from one control to another through the Windows clipboard. Copy writes
 * the properties as a document into an in-memory skin container and puts that container's stream
 * on the clipboard as one block. Paste reads the block into a second container, takes a snapshot
 * of the target, applies the block and, if that throws, applies the snapshot. SaveObjectProperties
 * and ApplyObjectProperties are the two halves of the format and must agree on the document name
 * and the excluded properties.
 */
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"

#include "platform/classes/Stream.h"
#include "platform/ole/Clipboard.h"
#include "platform/ole/GlobalMemory.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {
namespace {

// Pictures keep their source pixels on the way out and come back as stored.
constexpr Byte StoreModeCopy = 1;
constexpr Byte StoreModePaste = 2;
constexpr char ClipboardRoot[] = "Clipboard";

UINT ClipboardFormat()
{
    // Windows returns the same number for the same name, so registering again at each call is
    // harmless.
    return RegisterClipboardFormat(ORVOSEClipboardFormat);
}

// Closes the clipboard it opened.
class TOpenClipboard {
public:
    // Opening fails while another window holds the clipboard, so callers check IsOpen first.
    TOpenClipboard() : FOpen(OpenClipboard(0)) {}
    ~TOpenClipboard()
    {
        if (FOpen)
            CloseClipboard();
    }
    bool IsOpen() const { return FOpen; }

private:
    bool FOpen;
};

} // namespace

void SaveObjectProperties(TObject* AObject, TPYXSkinResources* AResources)
{
    TNUXXMLDocument document;
    TPYXSchema schema(AResources);
    schema.ExcludedProperties = {u"Name", u"PlaceInfo"};
    schema.SaveObject(AObject, document.Add(ClipboardRoot));
    AResources->SaveSchema(ORVOSEClipboardDocument, &document);
}

void ApplyObjectProperties(TObject* AObject, TPYXSkinResources* AResources)
{
    std::unique_ptr<TNUXXMLDocument> document = AResources->LoadSchema(ORVOSEClipboardDocument);
    // A document without a root applies nothing and is not an error.
    TNUXXMLNode* root = document->Count() > 0 ? document->Nodes(0) : nullptr;
    if (!root)
        return;
    TPYXSchema schema(AResources);
    // Left out on loading too, since a block from another program may carry them and would rename
    // or move the target.
    schema.ExcludedProperties = {u"Name", u"PlaceInfo"};
    schema.LoadObject(AObject, root);
    // Runs after all properties are read; names are looked up in the running skin, not in the
    // block.
    schema.FixupReferences([](const UnicodeString& AName) { return SkinEngineManager()->FindComponent(AName); });
}

void ReadClipboardObjects(const void* AData, size_t ASize, TPYXSkinFiles* AFiles)
{
    // Exactly 67108864 bytes still pass.
    if (ASize > ORVOSEClipboardMaxSize)
        throw Exception(u"The clipboard's skin objects exceed " + IntToStr(Int64(ORVOSEClipboardMaxSize)) + u" bytes");
    TMemoryStream stream;
    stream.WriteBuffer(AData, Int64(ASize));
    // Writing left the position at the end, where loading would find nothing.
    stream.SetPosition(0);
    AFiles->LoadFromStream(&stream);
}

bool TORVOSEClipboardHelper::Copy(TObject* AObject)
{
    // The cast also gives null for a null object.
    if (!dynamic_cast<TPYXControl*>(AObject))
        return false;
    TPYXSkinResources resources(StoreModeCopy);
    SaveObjectProperties(AObject, &resources);
    TMemoryStream block;
    resources.Files()->SaveToStream(&block);
    // The block is complete before the clipboard is opened, so a failure while saving leaves the
    // old contents in place.
    TOpenClipboard clipboard;
    if (!clipboard.IsOpen())
        return false;
    EmptyClipboard();
    HGLOBAL data = GlobalAllocCopy(block.Memory(), SIZE_T(block.Size()));
    // On success the system owns the memory and it must not be freed here; only a refused block is
    // still ours.
    if (!SetClipboardData(ClipboardFormat(), data)) {
        GlobalFree(data);
        return false;
    }
    return true;
}

namespace {
// The object's look as a copy carries it, read back as a paste reads it.
void TakeLook(TObject* AObject, TPYXSkinFiles* AFiles)
{
    TPYXSkinResources copied(StoreModeCopy);
    SaveObjectProperties(AObject, &copied);
    TMemoryStream block;
    copied.Files()->SaveToStream(&block);
    block.SetPosition(0);
    AFiles->LoadFromStream(&block);
}
} // namespace

bool TORVOSEClipboardHelper::Paste(TObject* AObject, UnicodeString& AReason)
{
    AReason.clear();
    if (!AObject)
        return false;
    TPYXSkinResources resources(StoreModePaste);
    {
        TOpenClipboard clipboard;
        if (!clipboard.IsOpen())
            return false;
        // The handle stays the clipboard's property, so it is read and not freed.
        HANDLE data = GetClipboardData(ClipboardFormat());
        if (!data)
            return false;
        try {
            const TBytes bytes = GlobalBytes(data);
            ReadClipboardObjects(bytes.data(), bytes.size(), resources.Files());
        } catch (const Exception& E) {
            AReason = E.Message();
            return false;
        }
    }
    // A property that fails leaves those before it written: the look taken
    // first puts them back.
    TPYXSkinResources look(StoreModePaste);
    TakeLook(AObject, look.Files());
    try {
        ApplyObjectProperties(AObject, &resources);
    } catch (const Exception& E) {
        AReason = E.Message();
        ApplyObjectProperties(AObject, &look);
        return false;
    }
    return true;
}

bool TORVOSEClipboardHelper::CanPaste(TObject* AObject)
{
    // Tells only that the format is present; Paste can still refuse the contents.
    return AObject && IsClipboardFormatAvailable(ClipboardFormat());
}

} // namespace v3
