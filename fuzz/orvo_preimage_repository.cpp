// The preimage repository over any bytes, as the PREIMAGE block of a playlist
// file brings them: either no preimage, a clear error, or a preimage whose
// stored form loads back to an equal one.
#include <string>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Core/ORVO.Core.h"
#include "Core/apiWrappers.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "Playlists/ORVO.Playlists.Preimages.Plugins.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "fuzz/fuzz_support.h"

namespace {
// A kind with data of its own: an attribute and the texts of its child nodes.
class TFuzzPreimage : public TORVOPlaylistCustomPreimage {
    DECLARE_CLASS(TFuzzPreimage, TORVOPlaylistCustomPreimage)
public:
    using TORVOPlaylistCustomPreimage::TORVOPlaylistCustomPreimage;
    bool IsEmpty() override { return true; }
    TNUXTask* CreateTask() override { return nullptr; }

protected:
    void DoAssign(TORVOPlaylistCustomPreimage* ASource) override
    {
        // The base part is copied first, then the paths. The cast is unchecked, so ASource must be
        // a TFuzzPreimage.
        TORVOPlaylistCustomPreimage::DoAssign(ASource);
        FPaths = static_cast<TFuzzPreimage*>(ASource)->FPaths;
    }
    void DoLoad(TNUXXMLNode* ANode) override
    {
        TORVOPlaylistCustomPreimage::DoLoad(ANode);
        // The target also loads into a preimage that is already filled; without the clearing, two
        // stored paths would become four.
        FPaths.clear();
        // Child names are not looked at: a child named "x" counts like an "item", and DoSave
        // writes both back as "item".
        for (Integer i = 0; i < ANode->Count(); ++i)
            FPaths.push_back(ANode->Nodes(i)->Attributes()->GetValue("path"));
    }
    void DoSave(TNUXXMLNode* ANode) const override
    {
        TORVOPlaylistCustomPreimage::DoSave(ANode);
        for (const UnicodeString& path : FPaths)
            ANode->Add("item")->Attributes()->SetValue("path", path);
    }

private:
    std::vector<UnicodeString> FPaths;
};
IMPLEMENT_CLASS(TFuzzPreimage)

class TFuzzPreimageFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TFuzzPreimageFactory, TORVOPlaylistPreimageFactory)
public:
    TORVOPlaylistCustomPreimage* CreatePreimage() override { return New<TFuzzPreimage>(this); }
    UnicodeString GetID() override { return u"TFuzzPreimage"; }
    UnicodeString GetName() override { return u"Fuzz"; }
};
IMPLEMENT_CLASS(TFuzzPreimageFactory)

// Just enough of a core for the plug-in kind's memory streams.
class TFuzzCore : public TInterfacedObject, public virtual IORVOCore {
    DECLARE_CLASS(TFuzzCore, TInterfacedObject)
public:
    HRESULT CreateObject(const TGUID& IID, void** AObject) override
    {
        // IID plays no part in what is created: each request makes a memory stream, and
        // QueryInterface then decides whether it has the wanted interface. The TComPtr drops its
        // own reference on return, so the stream lives on only if the query gave the caller one.
        TComPtr<IUnknown> stream(static_cast<IORVOMemoryStream*>(New<TORVOMemoryStreamAdapter>()));
        return stream->QueryInterface(IID, AObject);
    }
    HRESULT GetPath(Integer, IORVOString**) override { return E_NOTIMPL; }
    HRESULT RegisterExtension(const TGUID&, IUnknown*) override { return E_NOTIMPL; }
    HRESULT RegisterService(IUnknown*) override { return E_NOTIMPL; }
    HRESULT UnregisterExtension(IUnknown*) override { return E_NOTIMPL; }
};
IMPLEMENT_CLASS(TFuzzCore, [](TClassBuilder<TFuzzCore>& c) { c.Implements<IORVOCore>(); })

// A plug-in's preimage that keeps its configuration bytes.
class TFuzzPluginPreimage : public TORVOPropertyList, public virtual IORVOPlaylistPreimage {
    DECLARE_CLASS(TFuzzPluginPreimage, TORVOPropertyList)
public:
    HRESULT Finalize() override { return S_OK; }
    HRESULT Initialize(IORVOPlaylistPreimageListener*) override { return S_OK; }
    HRESULT ConfigLoad(IORVOStream* AStream) override
    {
        // Takes what is left from the current position to the end: size 10 at position 4 gives 6
        // bytes. A read that returns another count is reported as E_FAIL.
        FConfig.assign(size_t(AStream->GetSize() - AStream->GetPosition()), '\0');
        return AStream->Read(FConfig.data(), Integer(FConfig.size())) == Integer(FConfig.size()) ? S_OK : E_FAIL;
    }
    HRESULT ConfigSave(IORVOStream* AStream) override
    {
        Integer written = 0;
        return AStream->Write(FConfig.data(), Integer(FConfig.size()), &written);
    }
    HRESULT ExecuteDialog(HWND) override { return E_FAIL; }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // Property 1 carries the same text that TFuzzPluginFactory::GetID returns, so change both
        // together. Any other ID gives null.
        return AID == 1 ? TComPtr<IUnknown>(ORVOString(u"TFuzzPluginPreimage").Get()) : nullptr;
    }

private:
    std::string FConfig;
};
IMPLEMENT_CLASS(TFuzzPluginPreimage, [](TClassBuilder<TFuzzPluginPreimage>& c) {
    c.Implements<IORVOPlaylistPreimage>();
})

class TFuzzPluginFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TFuzzPluginFactory, TORVOPlaylistPreimageFactory)
public:
    TORVOPlaylistCustomPreimage* CreatePreimage() override
    {
        // The local TComPtr holds the plug-in while the wrapper is built and releases it on
        // return; from then on the plug-in lives by the reference the wrapper holds.
        TComPtr<IORVOPlaylistPreimage> plugin(static_cast<IORVOPlaylistPreimage*>(New<TFuzzPluginPreimage>()));
        return New<TORVOPlaylistPluginBasedPreimage>(plugin.Get());
    }
    UnicodeString GetID() override { return u"TFuzzPluginPreimage"; }
    UnicodeString GetName() override { return u"Fuzz plug-in"; }
};
IMPLEMENT_CLASS(TFuzzPluginFactory)

// The loaded preimage is not bound to a playlist here.
TORVOPlaylistStorage* const NoStorage = nullptr;
} // namespace

// libFuzzer calls this once, before the first input, so the core and both factories serve the
// whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                &ORVOCoreServicesAdaptersUnit, &ORVOPlaylistsPreimagesUnit, &ORVOPlaylistsPreimagesFoldersUnit,
                &ORVOPlaylistsPreimagesPlaylistFileUnit});
    // The temporary TComPtr is released at the end of this statement, so the core lives on by the
    // reference that Initialize takes.
    TORVOAPIWrappers::Initialize(TComPtr<IORVOCore>(New<TFuzzCore>()).Get());
    TORVOPlaylistPreimageRepository::Register(New<TFuzzPreimageFactory>());
    TORVOPlaylistPreimageRepository::Register(New<TFuzzPluginFactory>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, size));
    TORVOPlaylistCustomPreimage* preimage = nullptr;
    // Only this first load may fail. Saving and the later loads stand outside the try, so an
    // exception from them ends the run as a finding.
    try {
        // NoStorage has a pointer type, which picks the overload that creates a preimage; a bare
        // nullptr would fit the overload taking a preimage just as well.
        preimage = TORVOPlaylistPreimageRepository::Load(NoStorage, &input);
    } catch (const Exception&) {
        return 0; // not a document: a clear error
    }
    if (!preimage)
        return 0;
    TMemoryStream stored;
    TORVOPlaylistPreimageRepository::Save(preimage, &stored);
    // Saving leaves the position behind the written bytes, so the stream is rewound before it is
    // read; the same holds before the third load.
    stored.SetPosition(0);
    TORVOPlaylistCustomPreimage* again = TORVOPlaylistPreimageRepository::Load(NoStorage, &stored);
    Check(again && preimage->Equals(again));
    stored.SetPosition(0);
    // This overload fills the object it is given, which tests that loading replaces the old
    // content instead of adding to it.
    Check(TORVOPlaylistPreimageRepository::Load(again, &stored));
    Check(preimage->Equals(again));
    Free(again);
    Free(preimage);
    return 0;
}
