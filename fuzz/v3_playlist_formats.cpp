// ORVO3SE's playlist readers through the formats manager on a memory stream
// over any bytes: reading never crashes, every entry's information names the
// entry, and what fails fails with an exception of the hierarchy. The
// formats are chosen when the target is built: the own format with
// ORVO_FUZZ_ORVOPL, ASX and XSPF with ORVO_FUZZ_XML, else M3U, M3U8 and PLS,
// the first byte picking.
#include <cstdlib>

#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.M3U.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.PLS.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.WMP.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XSPF.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

using namespace v3;

namespace {

class TFuzzPlaylistReceiver : public TNUXInterfacedObject, public virtual IORVOPlaylistReceiver {
    DECLARE_CLASS(TFuzzPlaylistReceiver, TNUXInterfacedObject)
public:
    void OnGroup(const UnicodeString& AName, bool) override { Length += AName.size(); }
    void OnItem(const UnicodeString& AFileName, Integer, IKUBFileInfo* AFileInfo) override
    {
        Length += AFileName.size();
        if (AFileInfo && AFileInfo->GetData()->FileName() != AFileName)
            std::abort();
    }
    void OnCustomData(Integer AIndex, const UnicodeString& AValue) override
    {
        if (AIndex < 0 || AIndex >= PlaylistCustomDataCount)
            std::abort();
        Length += AValue.size();
    }
    size_t Length = 0;
};

} // namespace

IMPLEMENT_CLASS(TFuzzPlaylistReceiver, [](TClassBuilder<TFuzzPlaylistReceiver>& c) {
    c.Implements<IORVOPlaylistReceiver>();
})

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit,
                    &ORVOPlaylistsFormatsPLSUnit, &ORVOPlaylistsFormatsM3UUnit, &ORVOPlaylistsFormatsWMPUnit,
                    &ORVOPlaylistsFormatsXSPFUnit});
        return true;
    }();
    (void)started;
#if defined(ORVO_FUZZ_ORVOPL)
    static const char16_t* const names[] = {u"/fuzz/list.orvopl"};
#elif defined(ORVO_FUZZ_XML)
    static const char16_t* const names[] = {u"/fuzz/list.asx", u"/fuzz/list.xspf"};
#else
    static const char16_t* const names[] = {u"/fuzz/list.m3u", u"/fuzz/list.m3u8", u"/fuzz/list.pls"};
#endif
    constexpr size_t count = sizeof(names) / sizeof(names[0]);
    const char16_t* name = names[0];
    if (count > 1) {
        if (size < 1)
            return 0;
        name = names[data[0] % count];
        ++data;
        --size;
    }
    for (Integer flags : {PlaylistLoadAll, PlaylistLoadCustomData, PlaylistLoadContent}) {
        TBytesStream stream(TBytes(data, data + size));
        TComPtr<TFuzzPlaylistReceiver> receiver(New<TFuzzPlaylistReceiver>());
        try {
            if (!PlaylistFormats()->LoadFromStream(&stream, name, receiver.Get(), flags))
                std::abort();
        } catch (const Exception&) {
            // The readers' clear errors.
        }
    }
    return 0;
}
