/*
 * Offers the program's tag readers to callers through interfaces: filling an info object from a
 * file or stream, and editing the tags themselves. EditFile opens the source, finds its tags
 * container and gives both to an editor object; GetTag hands out adapters that point into that
 * container and hold a reference to the editor. Changes stay in the container until Save turns
 * them into edits and applies them. The editing calls are accepted on the main thread alone; the
 * two GetFileInfo calls make no such check.
 */
#include "version3/Services/Tags/ORVO.TagLibraryService.h"

#include "platform/classes/Threads.h"
#include "version3/Bridge/Bridge.Core.Adapters.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

namespace {

// Numbers this adapter answers itself; every other ID goes on to the base class.
constexpr Integer fipTagID = 101;
constexpr Integer fipTagDeleted = 102;

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID(); }

// One tag of an editor's container, by reference: the editor stays alive
// while the tag object does.
class TORVOFileTagAdapter : public TORVOFileInfoAdapter, public virtual IORVOFileTagSlots {
    DECLARE_CLASS(TORVOFileTagAdapter, TORVOFileInfoAdapter)
public:
    // The tag still belongs to the container, which the editor owns; the counted reference in
    // FEditor keeps that pointer valid after the caller has released the editor.
    TORVOFileTagAdapter(TQEMTag* ATag, IUnknown* AEditor) : TORVOFileInfoAdapter(ATag, false), FEditor(AEditor) {}

    bool CheckCall(HRESULT& AResult) override
    {
        AResult = OnMainThread() ? S_OK : E_ACCESSDENIED;
        return AResult == S_OK;
    }

protected:
    bool GetNumber(Integer AID, Double& AValue, HRESULT& AResult) override
    {
        if (AID == fipTagID) {
            AValue = TagIDOfName(Tag()->TagName);
            return true;
        }
        if (AID == fipTagDeleted) {
            AValue = Tag()->Deleted ? 1 : 0;
            return true;
        }
        return TORVOFileInfoAdapter::GetNumber(AID, AValue, AResult);
    }
    // The tag ID follows from the tag's name and cannot be set, so it gives false. Any value but 0
    // marks the tag as deleted; this sets just the flag, and the file is left to the editor's
    // Save.
    bool SetNumber(Integer AID, Double AValue, HRESULT& AResult) override
    {
        if (AID == fipTagDeleted) {
            Tag()->Deleted = AValue != 0;
            return true;
        }
        return AID != fipTagID && TORVOFileInfoAdapter::SetNumber(AID, AValue, AResult);
    }

private:
    // The cast holds because the constructor takes nothing but a TQEMTag as the adapter's data.
    TQEMTag* Tag() { return static_cast<TQEMTag*>(GetData()); }

    TComPtr<IUnknown> FEditor;
};

// The extension a stream's file name gives as the tags manager's hint.
UnicodeString NameHint(IUnknown* AStream)
{
    // A stream without a file name gives an empty hint, and the tags manager has to do without
    // one.
    const UnicodeString name = CoreFileStreamFileName(AStream);
    return name.empty() ? UnicodeString() : WideExtractFileExt(name, WideHasDoubleExt(name));
}

HRESULT AnswerObject(IUnknown* AObject, const TGUID& IID, void** AResult)
{
    // QueryInterface gives the caller a reference of its own, so the one held here may go when the
    // calling function returns.
    return AObject ? AObject->QueryInterface(IID, AResult) : E_FAIL;
}

} // namespace

IMPLEMENT_CLASS(TORVOTagsLibraryFileInfoProvider, [](TClassBuilder<TORVOTagsLibraryFileInfoProvider>& c) {
    c.Implements<IORVOExtensionFileInfoProvider>();
    c.Implements<IORVOExtensionFileInfoProviderEx>();
})
IMPLEMENT_CLASS(TORVOServiceTagsLibrary, [](TClassBuilder<TORVOServiceTagsLibrary>& c) {
    c.Implements<IORVOServiceFileTagEditor>();
})
IMPLEMENT_CLASS(TORVOFileTagEditorAdapter, [](TClassBuilder<TORVOFileTagEditorAdapter>& c) {
    c.Implements<IORVOFileTagEditor>();
})
IMPLEMENT_CLASS(TORVOFileTagAdapter, [](TClassBuilder<TORVOFileTagAdapter>& c) {
    c.Implements<IORVOFileTagSlots>();
})

Integer TagIDOfName(const UnicodeString& ATagName)
{
    // The place in this list is the ID, counted from 1: "M4A" gives 4, in any case, and an unknown
    // name 0. EditTag accepts the same range of 1 to 6, so the order and the number of names must
    // stay in step with it.
    static const char16_t* const names[] = {u"APE", u"ID3v1", u"ID3v2", u"M4A", u"Vorbis", u"WMA"};
    for (Integer i = 0; i < 6; ++i)
        if (WideSameText(ATagName, names[i]))
            return i + 1;
    return 0;
}

// --- Provider -------------------------------------------------------------------------

HRESULT TORVOTagsLibraryFileInfoProvider::GetFileInfo(IORVOString* AFileName, IUnknown* AInfo)
{
    return GuardedCall([&] {
        std::unique_ptr<TQEMTag> tag;
        if (!TagsManager()->GetInfo(TORVOStringHelper::ToString(AFileName), tag))
            return E_FAIL;
        // AInfo is filled while the local tag still exists; the tag is freed on return.
        return AssignFileInfo(AInfo, tag.get());
    });
}

HRESULT TORVOTagsLibraryFileInfoProvider::GetFileInfo(IUnknown* AStream, IUnknown* AInfo)
{
    if (!AStream || !AInfo)
        return E_INVALIDARG;
    return GuardedCall([&] {
        std::unique_ptr<TStream> stream = CoreStreamWrapper(AStream);
        std::unique_ptr<TQEMTag> tag;
        if (!stream || !TagsManager()->GetInfo(stream.get(), tag, NameHint(AStream)))
            return E_FAIL;
        return AssignFileInfo(AInfo, tag.get());
    });
}

// --- Tag editor service -------------------------------------------------------------

HRESULT TORVOServiceTagsLibrary::EditFile(IUnknown* ASource, const TGUID& IID, void** AEditor)
{
    // The result is cleared before the thread check and the work, so a refused call leaves the
    // caller with null and not with an old pointer.
    if (!AEditor)
        return E_POINTER;
    *AEditor = nullptr;
    if (!OnMainThread())
        return E_ACCESSDENIED;
    return GuardedCall([&] {
        std::unique_ptr<TStream> stream;
        UnicodeString fileName, hint;
        // The source is tried as a stream first and then as a string with a file name. For a
        // stream fileName stays empty, and Save later tells the two cases apart by that.
        if (ASource && (stream = CoreStreamWrapper(ASource)))
            hint = NameHint(ASource);
        else if (TORVOStringHelper::TryGetString(ASource, fileName)) {
            auto file = std::make_unique<TNUXFileStream>(fileName, 2);
            if (!file->IsOpened())
                return E_FAIL;
            stream = std::move(file);
            hint = WideExtractFileExt(fileName, WideHasDoubleExt(fileName));
        } else
            return E_INVALIDARG;
        std::unique_ptr<TQEMTagsContainer> container;
        if (!TagsManager()->Find(stream.get(), container, true, hint, 0))
            return E_FAIL;
        // The editor takes over container and stream together, as Save needs both. If the
        // interface asked for is not there, the local reference is the last one and its release
        // closes everything.
        TComPtr<IORVOFileTagEditor> editor(
            New<TORVOFileTagEditorAdapter>(std::move(container), std::move(stream), fileName));
        return editor->QueryInterface(IID, AEditor);
    });
}

HRESULT TORVOServiceTagsLibrary::EditTag(IUnknown*, Integer ATagID, const TGUID&, void** ATag)
{
    if (!ATag)
        return E_POINTER;
    *ATag = nullptr;
    if (!OnMainThread())
        return E_ACCESSDENIED;
    // No reader of these kinds is registered in this program yet.
    return ATagID >= 1 && ATagID <= 6 ? E_NOTIMPL : E_INVALIDARG;
}

// --- Tag editor -----------------------------------------------------------------------

TORVOFileTagEditorAdapter::TORVOFileTagEditorAdapter(std::unique_ptr<TQEMTagsContainer> AContainer,
                                                     std::unique_ptr<TStream> AStream, const UnicodeString& AFileName)
    : FContainer(std::move(AContainer)), FStream(std::move(AStream)), FFileName(AFileName)
{
}

HRESULT TORVOFileTagEditorAdapter::GetMixedInfo(IUnknown** AInfo)
{
    if (!AInfo)
        return E_POINTER;
    *AInfo = nullptr;
    if (!OnMainThread())
        return E_ACCESSDENIED;
    return GuardedCall([&] {
        auto* info = new TKUBFileInfo();
        // The adapter takes the info over before the merge fills it, so an exception in
        // GetMergedInfo does not leak it. AInfo is set last, with the adapter's reference passed
        // to the caller.
        TComPtr<IUnknown> adapter = NewFileInfoAdapter(info, true);
        FContainer->GetMergedInfo(info);
        *AInfo = adapter.Detach();
        return S_OK;
    });
}

HRESULT TORVOFileTagEditorAdapter::GetTag(Integer AIndex, const TGUID& IID, void** ATag)
{
    if (!ATag)
        return E_POINTER;
    *ATag = nullptr;
    if (!OnMainThread())
        return E_ACCESSDENIED;
    if (AIndex < 0 || AIndex >= FContainer->GetTagCount())
        return E_INVALIDARG;
    return GuardedCall([&] {
        // Each call makes a new adapter, so two calls with one index give different objects over
        // the same tag, and a change through one shows in the other.
        TComPtr<IORVOFileTagSlots> slots(static_cast<IORVOFileTagSlots*>(
            New<TORVOFileTagAdapter>(FContainer->GetTagItem(AIndex), static_cast<IORVOFileTagEditor*>(this))));
        return AnswerObject(CoreFileInfoAdapter(slots.Get()).Get(), IID, ATag);
    });
}

// There is no result code to refuse with, so another thread gets a count of 0.
Integer TORVOFileTagEditorAdapter::GetTagCount() { return OnMainThread() ? FContainer->GetTagCount() : 0; }

HRESULT TORVOFileTagEditorAdapter::SetToAll(IUnknown* AInfo)
{
    if (!OnMainThread())
        return E_ACCESSDENIED;
    TKUBCustomFileInfo* source = FileInfoData(AInfo);
    if (!source)
        return E_HANDLE;
    return GuardedCall([&] {
        // Every tag of the container is assigned, including those marked as deleted, whose flag is
        // not looked at here. Nothing is written before Save.
        for (Integer i = 0; i < FContainer->GetTagCount(); ++i)
            FContainer->GetTagItem(i)->Assign(source);
        return S_OK;
    });
}

HRESULT TORVOFileTagEditorAdapter::Save()
{
    if (!OnMainThread())
        return E_ACCESSDENIED;
    // The attributes belong to the container's class, so a kind that cannot be written is refused
    // before the stream is touched.
    const TQEMTagsContainerAttributes attributes = FContainer->Class()->Attributes;
    if (attributes.Contains(tcaReadOnly) || attributes.Contains(tcaVirtual))
        return E_FAIL;
    return GuardedCall([&] {
        // Finding the tags or an earlier Save may have left the position anywhere. Save of the
        // container just collects edits, so when it fails the source has not been changed by them.
        FStream->SetPosition(0);
        TQEMFileEdits edits;
        if (!FContainer->Save(FStream.get(), edits))
            return E_FAIL;
        // An editor made from a stream has no file name, and its edits go into that stream; a
        // named file is edited by name and opened again afterwards.
        if (FFileName.empty()) {
            QEMApplyEditsToStream(FStream.get(), edits);
            return S_OK;
        }
        QEMApplyEditsToFile(FFileName, FStream.get(), edits);
        // A file rebuilt beside the old one replaced it: read that one next.
        auto reopened = std::make_unique<TNUXFileStream>(FFileName, 2);
        // The old stream is given up only for one that did open.
        if (reopened->IsOpened())
            FStream = std::move(reopened);
        return S_OK;
    });
}

const TUnit ORVOTagLibraryServiceUnit = {
    "ORVO.TagLibraryService",
    [] {
        CoreRegisterObject(ORVOFileInfoIID, [] { return NewFileInfoAdapter(); });
        // This reference ends with the function; from then on the service lives by what the core
        // holds.
        TComPtr<IORVOServiceFileTagEditor> service(New<TORVOServiceTagsLibrary>());
        CoreRegisterService(service.Get());
    },
    nullptr, // the core frees its services
};

} // namespace v3
