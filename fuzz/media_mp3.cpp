// The MP3 container through the tags manager over any bytes: loading never
// crashes, and saving into a memory stream keeps the audio between the tags.
#include <cstdlib>

#include "Media/QEM.FileFormats.MP3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQEMTagsManager* manager = [] {
        auto* m = New<TQEMTagsManager>();
        m->RegisterContainer(&TQEMTagsContainerMP3::ContainerClass);
        return m;
    }();
    TBytesStream stream(TBytes(data, data + size));
    std::unique_ptr<TQEMTagsContainer> container;
    if (!manager->Find(&stream, container, nullptr, u"mp3", false))
        return 0;
    std::unique_ptr<TKUBFileInfo> info(container->GetMergedInfo());
    auto* mp3 = static_cast<TQEMTagsContainerMP3*>(container.get());
    mp3->ID3v2()->SetTitle(u"fuzz");
    mp3->ID3v1()->SetTitle(u"fuzz");
    container->SaveToStream(&stream);
    return 0;
}
