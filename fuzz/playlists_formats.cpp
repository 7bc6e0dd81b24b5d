// One playlist format through the format manager on a memory stream over
// any bytes: reading never crashes, every report is sound, and what fails
// fails with an exception of the hierarchy. The format is chosen when the
// target is built (ORVO_FUZZ_EXT, its extension).
#include <cstdlib>

#include "Media/ORVO.FileManager.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL4.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.PLS.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.WMP.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.XSPF.h"

namespace {

// Touches everything it is told of.
class TFuzzPlaylistReceiver : public TInterfacedObject, public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TFuzzPlaylistReceiver, TInterfacedObject)
public:
    void OnGroup(const UnicodeString& AName, bool) override { Length += AName.size(); }
    void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer) override
    {
        Length += AFileName.size();
        if (AFileInfo && AFileInfo->GetData()->FileName() != AFileName)
            std::abort();
    }
    size_t Length = 0;
};

} // namespace

IMPLEMENT_CLASS(TFuzzPlaylistReceiver, [](TClassBuilder<TFuzzPlaylistReceiver>& c) {
    c.Implements<IORVOPlaylistItemsReceiver>();
})

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started =
        (StartUnits({&ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsCodecsORVOPLUnit,
                     &ORVOPlaylistsFormatsCodecsORVOPL4Unit, &ORVOPlaylistsFormatsCodecsM3UUnit,
                     &ORVOPlaylistsFormatsCodecsPLSUnit, &ORVOPlaylistsFormatsCodecsWMPUnit,
                     &ORVOPlaylistsFormatsCodecsXSPFUnit}),
         true);
    (void)started;
    TBytesStream stream(TBytes(data, data + size));
    TComPtr<TFuzzPlaylistReceiver> receiver(New<TFuzzPlaylistReceiver>());
    try {
        TORVOPlaylistFormatReaderPtr reader;
        if (!PlaylistFormatManager()->CreateReader(&stream, ORVO_FUZZ_EXT, reader))
            std::abort();
        TORVOPlaylistSummary summary;
        reader->ReadContent(summary, nullptr);
        reader->ReadContent(summary, receiver.Get());
        UnicodeString settings;
        std::unique_ptr<TMemoryStream> preimage;
        reader->ReadCustomData(u"SETTINGS", settings);
        reader->ReadCustomData(u"PREIMAGE", preimage);
    } catch (const Exception&) {
        // The readers' clear errors: a document nested too deeply or a
        // broken binary document.
    }
    return 0;
}
