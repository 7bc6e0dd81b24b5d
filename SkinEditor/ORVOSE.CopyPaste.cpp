/*
 * Carries an object's properties or whole structure over the Windows clipboard in a private
 * format, clones controls with the same data and decides what may be deleted. The data is one mode
 * byte followed by a file set that holds an XML document. BuildData writes it and ApplyData reads
 * it from the stream's current position, so the stream must be rewound in between. CanPaste and
 * Paste both send the data through TryApply before the target is changed. Clone uses BuildData and
 * ApplyData directly, without the clipboard or the ClipboardOperationActive flag.
 */
#include "SkinEditor/ORVOSE.CopyPaste.h"

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/os/WinErrors.h"
#include "platform/rtl/StringUtils.h"

bool ClipboardOperationActive = false;

namespace {

// The schema document's name; skin resources add ".xml".
constexpr const char16_t* ClipboardSchemaName = u"Clipboard.xml";

// ClipboardOperationActive for a scope.
class TClipboardOperationScope {
public:
    TClipboardOperationScope() { ClipboardOperationActive = true; }
    // Clears the flag instead of restoring its former value, so scopes must not be nested: the
    // inner one would end the outer one's claim.
    ~TClipboardOperationScope() { ClipboardOperationActive = false; }
    // A copy's destructor would clear the flag while the original scope is still running.
    TClipboardOperationScope(const TClipboardOperationScope&) = delete;
    TClipboardOperationScope& operator=(const TClipboardOperationScope&) = delete;
};

// The object's own storing: forms, controls and layout items write and read
// their whole node; others may handle it themselves.
bool StoreObject(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // The first matching branch wins, and LoadObject must test in the same order so that an object
    // is read by the counterpart of what wrote it.
    if (auto* scene = dynamic_cast<TPYXScene*>(AObject))
        scene->SchemaSave(ANode, ASchema);
    else if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        control->SchemaSave(ANode, ASchema);
    else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject))
        item->LayoutSave(ANode, ASchema);
    else if (TComPtr<IPYXSchemaStoringCustomHandler> handler; Supports(AObject, handler))
        handler->SaveToNode(ANode, ASchema);
    else
        return false;
    return true;
}

bool LoadObject(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    if (auto* scene = dynamic_cast<TPYXScene*>(AObject))
        scene->SchemaLoad(ANode, ASchema);
    else if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        control->SchemaLoad(ANode, ASchema);
    else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject))
        item->LayoutLoad(ANode, ASchema);
    else if (TComPtr<IPYXSchemaStoringCustomHandler> handler; Supports(AObject, handler))
        handler->LoadFromNode(ANode, ASchema);
    else
        return false;
    return true;
}

// The first "property" node of that name (ignoring case) goes.
void RemoveProperty(TNUXXMLNode* AProperties, std::u16string_view AName)
{
    for (Integer i = 0; i < AProperties->Count(); ++i) {
        TNUXXMLNode* node = AProperties->Nodes(i);
        if (SameText(node->Attributes()->GetValue("name"), AName)) {
            // The list has just changed under the loop, so the search ends here; a second node of
            // the same name would stay.
            Free(node);
            return;
        }
    }
}

// Throws for an object that cannot store itself. A scene also gets its name as an attribute and
// its layout as a child node, which ApplyStructure reads back.
void WriteStructure(TObject* AObject, TNUXXMLNode* ARoot, TPYXSchema* ASchema)
{
    if (!StoreObject(AObject, ARoot, ASchema))
        throw Exception(SORVOSEObjectDoesNotSupportStoring);
    if (auto* scene = dynamic_cast<TPYXScene*>(AObject)) {
        ARoot->Attributes()->Add("name", scene->Name());
        scene->Layout()->LayoutSave(ARoot->Add("layout"), ASchema);
    }
}

void ApplyStructure(TObject* AObject, TNUXXMLNode* ARoot, TPYXSchema* ASchema)
{
    LoadObject(AObject, ARoot, ASchema);
    if (auto* scene = dynamic_cast<TPYXScene*>(AObject)) {
        // A scene keeps its own name or layout when the data has none.
        if (ARoot->Attributes()->Contains("name"))
            scene->SetName(ARoot->Attributes()->GetValue("name"));
        if (TNUXXMLNode* layout = ARoot->FindNode("layout"))
            scene->Layout()->LayoutLoad(layout, ASchema);
    }
}

// The private format's whole block, copied while the clipboard is open.
std::unique_ptr<TMemoryStream> ReadClipboardData()
{
    // Failure is reported as an empty stream, never as null; callers test for Size() == 0.
    auto data = std::make_unique<TMemoryStream>();
    if (!OpenClipboard(0))
        return data;
    if (HANDLE handle = GetClipboardData(TORVOSEClipboardHelper::Format())) {
        // GlobalSize may report more than was asked for at allocation, so the stream can end in
        // surplus bytes.
        const SIZE_T size = GlobalSize(handle);
        if (const void* bytes = GlobalLock(handle)) {
            // The clipboard owns the block, and the handle must not be used after CloseClipboard,
            // hence the copy.
            data->WriteBuffer(bytes, Int64(size));
            GlobalUnlock(handle);
        }
    }
    CloseClipboard();
    data->SetPosition(0);
    return data;
}

} // namespace

// Windows returns the same number for the same name in every process, so registering once is
// enough and separate running editors can exchange data.
UINT TORVOSEClipboardHelper::Format()
{
    static const UINT format = RegisterClipboardFormat(ORVOSEClipboardFormatName);
    return format;
}

// The returned stream stands at its end. Copy takes the memory directly, but anyone passing it to
// ApplyData must set the position to 0 first.
std::unique_ptr<TMemoryStream> TORVOSEClipboardHelper::BuildData(TObject* AObject, TORVOSEClipboardMode AMode,
                                                                 bool AStoreAll)
{
    auto data = std::make_unique<TMemoryStream>();
    const Byte mode = Byte(AMode);
    data->WriteBuffer(&mode, 1);
    TPYXObjectPtr<TPYXSkinResources> resources(New<TPYXSkinResources>());
    TPYXSchema schema(resources.get());
    schema.SetStoreAllProperties(AStoreAll);
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("object");
    if (AMode == cmStructure)
        WriteStructure(AObject, root, &schema);
    else {
        schema.SaveObject(AObject, root);
        if (TNUXXMLNode* properties = root->FindNode("properties")) {
            // Name and place belong to the individual object: without this a paste would rename
            // and move its target, and a clone would lose its unique name.
            RemoveProperty(properties, u"Name");
            RemoveProperty(properties, u"PlaceInfo");
        }
    }
    resources->SaveSchema(ClipboardSchemaName, &document, u".xml");
    resources->Files()->SaveToStream(data.get());
    return data;
}

// Returns false when the document has no "object" root; an unknown mode or a failing load throws,
// possibly with some properties already set.
bool TORVOSEClipboardHelper::ApplyData(TObject* AObject, TStream* AData)
{
    Byte mode = 0;
    AData->ReadBuffer(&mode, 1);
    // The byte is unsigned, so the upper bound is the only check needed.
    if (mode > cmStructure)
        throw EReadError(SReadError);
    TPYXObjectPtr<TPYXSkinResources> resources(New<TPYXSkinResources>());
    resources->Files()->LoadFromStream(AData);
    TNUXXMLDocument document;
    resources->LoadSchema(ClipboardSchemaName, &document);
    TPYXSchema schema(resources.get());
    TNUXXMLNode* root = document.Nodes(0);
    if (!root || root->NodeName() != "object")
        return false;
    if (mode == cmStructure)
        ApplyStructure(AObject, root, &schema);
    else
        schema.LoadObject(AObject, root);
    // References are stored by name and can be resolved only once everything is loaded; the lookup
    // finds components of the running skin.
    schema.FixupReferences([](const UnicodeString& AName) { return ORVOSEFindComponent(AName); });
    return true;
}

bool TORVOSEClipboardHelper::Copy(TObject* AObject, TORVOSEClipboardMode AMode)
{
    if (!AObject)
        return false;
    TClipboardOperationScope scope;
    // Everything is stored, since a paste target may hold any values; Clone passes false because
    // its target is newly constructed.
    std::unique_ptr<TMemoryStream> data = BuildData(AObject, AMode, true);
    // Registered formats lie between 0xC000 and 0xFFFF, so the narrowing to Word loses nothing.
    return ClipboardSetHGlobal(Word(Format()), GlobalAllocFromData(data->Memory(), SIZE_T(data->Size()))) ==
           ERROR_SUCCESS;
}

// Returns quietly when the trial succeeds or is skipped, with the stream back at 0. When it
// throws, the position is undefined, which is why CanApply rewinds for itself.
void TORVOSEClipboardHelper::TryApply(TObject* AObject, TStream* AData)
{
    // Properties are tried on a new object of the target's class: one the
    // target's class cannot take (a value its type does not name) fails
    // there, before the target is touched. A form is not made for a try.
    Byte mode = 0;
    AData->SetPosition(0);
    AData->ReadBuffer(&mode, 1);
    // ApplyData reads the mode byte again, so it must be put back in front of it.
    AData->SetPosition(0);
    if (mode > cmStructure)
        throw EReadError(SReadError);
    auto* component = dynamic_cast<TComponent*>(AObject);
    if (mode == cmStructure || !component || !component->ClassType()->Construct || dynamic_cast<TPYXScene*>(AObject))
        return;
    // The trial has no owner, and the pointer frees it even when loading throws.
    TPYXObjectPtr<TComponent> trial(static_cast<TComponent*>(component->ClassType()->Construct(nullptr)));
    {
        TClipboardOperationScope scope;
        ApplyData(trial.get(), AData);
    }
    AData->SetPosition(0);
}

bool TORVOSEClipboardHelper::CanApply(TObject* AObject, TStream* AData)
{
    try {
        TryApply(AObject, AData);
    } catch (const Exception&) {
        AData->SetPosition(0);
        return false;
    }
    return true;
}

// AMode is written only on success. This is more than a format check: the data is read and tried
// on a new object each time.
bool TORVOSEClipboardHelper::CanPaste(TObject* AObject, TORVOSEClipboardMode& AMode)
{
    if (!AObject || !IsClipboardFormatAvailable(Format()))
        return false;
    std::unique_ptr<TMemoryStream> data = ReadClipboardData();
    if (data->Size() == 0)
        return false;
    const Byte mode = *static_cast<const Byte*>(data->Memory());
    if (mode > cmStructure || !CanApply(AObject, data.get()))
        return false;
    AMode = TORVOSEClipboardMode(mode);
    return true;
}

bool TORVOSEClipboardHelper::Paste(TObject* AObject)
{
    std::unique_ptr<TMemoryStream> data = ReadClipboardData();
    if (data->Size() == 0)
        return false;
    TryApply(AObject, data.get());
    // What the target was, to go back to when a property fails half-way
    // all the same (a form, which is not tried).
    std::unique_ptr<TMemoryStream> before;
    // For structure data this stays null, and the handler below then only rethrows.
    if (*static_cast<const Byte*>(data->Memory()) == cmProperties) {
        TClipboardOperationScope scope;
        before = BuildData(AObject, cmProperties, true);
    }
    // Loaded must follow on every way out, so both the normal end and the outer handler call it;
    // going back to the old values also happens inside the pair.
    TORVOSEValidator::Loading();
    bool applied = false;
    try {
        TClipboardOperationScope scope;
        try {
            applied = ApplyData(AObject, data.get());
        } catch (...) {
            if (before) {
                // BuildData left this stream at its end.
                before->SetPosition(0);
                ApplyData(AObject, before.get());
            }
            throw;
        }
    } catch (...) {
        TORVOSEValidator::Loaded();
        throw;
    }
    TORVOSEValidator::Loaded();
    return applied;
}

// --- TORVOSECloneHelper ------------------------------------------------------------

bool TORVOSECloneHelper::CanClone(TORVOSEComponentBar* APalette, TObject* AObject)
{
    // The cast gives null for anything but a control, nil included. The palette must list exactly
    // the control's class, and the item found is not needed.
    auto* control = dynamic_cast<TPYXControl*>(AObject);
    TORVOSEComponentBarItem* item = nullptr;
    return control && !control->Style().Contains(ovkSingleton) && APalette &&
           APalette->FindItemByClass(control->ClassType(), item);
}

TPYXControl* TORVOSECloneHelper::Clone(TORVOSEComponentBar* APalette, TObject* AObject)
{
    if (!CanClone(APalette, AObject))
        return nullptr;
    auto* source = static_cast<TPYXControl*>(AObject);
    TPYXCustomVisualItem* parent = source->Parent();
    const TRect parentBounds = parent ? parent->BoundsRect() : TRect{};
    // The position relative to the parent. A source at 130, 70 in a parent at 100, 50 gives 30,
    // 20, or 38, 28 with the shift on. Without a parent the bounds are zero and the offset is the
    // source's own position.
    TPoint offset{source->BoundsRect().Left - parentBounds.Left, source->BoundsRect().Top - parentBounds.Top};
    if (OffsetClonnedElements)
        offset = {offset.X + 8, offset.Y + 8};

    IORVOSESkinRuntime* runtime = ORVOSESkinRuntime();
    auto* clone = static_cast<TPYXControl*>(source->ClassType()->Construct(runtime ? runtime->Owner() : nullptr));
    try {
        clone->SetName(ORVOSEGetUniqueName(clone));
        clone->SetParent(parent);
        clone->PlaceInfo()->Margins()->SetValue({offset.X, offset.Y, 0, 0});
        // Places the clone directly above its source.
        clone->SetZOrder(source->ZOrder() + 1);
        std::unique_ptr<TMemoryStream> data = TORVOSEClipboardHelper::BuildData(source, cmProperties, false);
        data->SetPosition(0);
        TORVOSEClipboardHelper::ApplyData(clone, data.get());
        // The data carries no PlaceInfo, so the place is worked out here from the offset and the
        // source's size, after the properties that may affect the constraints. In the example
        // above the corner is 138, 78.
        TPYXPlaceHelper::CalculatePlaceInfo(clone->PlaceInfo(), parentBounds,
                                            {parentBounds.Left + offset.X, parentBounds.Top + offset.Y},
                                            {source->Width(), source->Height()}, clone->GetConstraints(),
                                            clone->ScaleFactor());
        clone->PlaceInfo()->SetAnchors(source->PlaceInfo()->Anchors());
    } catch (...) {
        Free(clone);
        throw;
    }
    return clone;
}

// --- TORVOSEDeletionHelper ---------------------------------------------------------

bool TORVOSEDeletionHelper::CanDelete(TObject* AObject)
{
    // For a control the style alone decides. Layout items may go, but not a TPYXLayout itself; nil
    // and anything else give false.
    if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        return !control->Style().Contains(ovkSingleton);
    return dynamic_cast<TPYXLayoutCustomItem*>(AObject) && !dynamic_cast<TPYXLayout*>(AObject);
}
