// MP4 files over any bytes: the atom tree reads and writes, the tracks and
// their sample tables answer, and the container through the tags manager
// loads (items, chapters) and saves into a memory stream.
#include "Media/QEM.FileFormats.M4A.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQEMTagsManager* manager = [] {
        auto* m = New<TQEMTagsManager>();
        m->RegisterContainer(&TQEMTagsContainerM4A::ContainerClass);
        return m;
    }();
    TBytesStream stream(TBytes(data, data + size));
    {
        TMP4Container tree;
        tree.Load(&stream);
        try {
            TMP4Tracks tracks = tree.ReadTracks();
            for (auto& track : tracks) {
                TMP4TrackSeekTable table(track.get());
                std::string buffer;
                for (Integer i = 0; i < std::min(table.GetNumOfSamples(), 8); ++i)
                    table.ReadSample(&stream, table.GetSampleId(i, true), buffer, 65537);
            }
        } catch (const std::exception&) {
        }
        try {
            TMemoryStream out;
            tree.Save(&out);
        } catch (const std::exception&) {
        }
    }
    std::unique_ptr<TQEMTagsContainer> container;
    if (!manager->Find(&stream, container, nullptr, u"m4a", false))
        return 0;
    std::unique_ptr<TKUBFileInfo> info(container->GetMergedInfo());
    TQEMTag* tag = container->GetTagItem(0);
    tag->SetTitle(u"fuzz");
    tag->SetRating(3);
    container->SaveToStream(&stream);
    return 0;
}
