// The preimage repository over any bytes, as the PREIMAGE block of a playlist
// file brings them: either no preimage, a clear error, or a preimage whose
// stored form loads back to an equal one.
#include <cstdlib>
#include <string>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.h"

namespace {
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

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
        TORVOPlaylistCustomPreimage::DoAssign(ASource);
        FPaths = static_cast<TFuzzPreimage*>(ASource)->FPaths;
    }
    void DoLoad(TNUXXMLNode* ANode) override
    {
        TORVOPlaylistCustomPreimage::DoLoad(ANode);
        FPaths.clear();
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

// The loaded preimage is not bound to a playlist here.
TORVOPlaylistStorage* const NoStorage = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                &ORVOPlaylistsPreimagesUnit, &ORVOPlaylistsPreimagesFoldersUnit});
    TORVOPlaylistPreimageRepository::Register(New<TFuzzPreimageFactory>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, size));
    TORVOPlaylistCustomPreimage* preimage = nullptr;
    try {
        preimage = TORVOPlaylistPreimageRepository::Load(NoStorage, &input);
    } catch (const Exception&) {
        return 0; // not a document: a clear error
    }
    if (!preimage)
        return 0;
    TMemoryStream stored;
    TORVOPlaylistPreimageRepository::Save(preimage, &stored);
    stored.SetPosition(0);
    TORVOPlaylistCustomPreimage* again = TORVOPlaylistPreimageRepository::Load(NoStorage, &stored);
    Check(again && preimage->Equals(again));
    stored.SetPosition(0);
    Check(TORVOPlaylistPreimageRepository::Load(again, &stored));
    Check(preimage->Equals(again));
    Free(again);
    Free(preimage);
    return 0;
}
