// ASF (WMA) files through the tags manager over any bytes: loading never
// crashes, and saving into a memory stream rebuilds the header.
#include "Media/QEM.FileFormats.WMA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQEMTagsManager* manager = [] {
        auto* m = New<TQEMTagsManager>();
        m->RegisterContainer(&TQEMTagsContainerWMA::ContainerClass);
        return m;
    }();
    TBytesStream stream(TBytes(data, data + size));
    std::unique_ptr<TQEMTagsContainer> container;
    if (!manager->Find(&stream, container, nullptr, u"wma", false))
        return 0;
    std::unique_ptr<TKUBFileInfo> info(container->GetMergedInfo());
    TQEMTag* tag = container->GetTagItem(0);
    tag->SetTitle(u"fuzz");
    tag->SetRating(3);
    container->SaveToStream(&stream);
    return 0;
}
