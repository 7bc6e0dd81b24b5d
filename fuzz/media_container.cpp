// One container format through the tags manager over any bytes: loading
// never crashes, and saving changed tags into a memory stream neither. The
// format is chosen when the target is built (ORVO_FUZZ_CONTAINER, its
// header ORVO_FUZZ_HEADER and extension ORVO_FUZZ_EXT).
#include ORVO_FUZZ_HEADER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQEMTagsManager* manager = [] {
        auto* m = New<TQEMTagsManager>();
        m->RegisterContainer(&ORVO_FUZZ_CONTAINER::ContainerClass);
        return m;
    }();
    TBytesStream stream(TBytes(data, data + size));
    std::unique_ptr<TQEMTagsContainer> container;
    if (!manager->Find(&stream, container, nullptr, ORVO_FUZZ_EXT, false))
        return 0;
    std::unique_ptr<TKUBFileInfo> info(container->GetMergedInfo());
    for (Integer i = 0; i < container->TagsCount(); ++i) {
        container->GetTagItem(i)->SetTitle(u"fuzz");
        container->GetTagItem(i)->SetAlbumGain(u"-2.00 dB");
    }
    container->SaveToStream(&stream);
    return 0;
}
