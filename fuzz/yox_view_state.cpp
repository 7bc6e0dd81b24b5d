// The stored forms of the data views' states over any bytes, one target per
// form (ORVO_FUZZ_FORM): reading fails only with EReadError, and what was
// read saves, reads again and saves the same bytes.
#include <cstdint>
#include <string>

#include "MusicLibrary/DataLibrary/YOX.DataView.Streams.h"
#include "fuzz/fuzz_support.h"

namespace {
// One value as the stream's own record: read and saved like the others.
struct TValueRecord {
    Variant Value;
    void LoadFromStream(TStream* stream) { Value = YOXReadValue(stream); }
    void SaveToStream(TStream* stream) const { YOXWriteValue(stream, Value); }
};

template <class TRecord>
std::string Saved(const TRecord& record)
{
    TMemoryStream stream;
    record.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

template <class TRecord>
void RoundTrip(const uint8_t* data, size_t size)
{
    TMemoryStream input;
    input.WriteBuffer(data, Int64(size));
    input.SetPosition(0);
    TRecord record;
    try {
        record.LoadFromStream(&input);
    } catch (const EReadError&) {
        return;
    }
    const std::string first = Saved(record);
    TMemoryStream again;
    again.WriteBuffer(first.data(), Int64(first.size()));
    again.SetPosition(0);
    TRecord reread;
    reread.LoadFromStream(&again);
    Check(again.Position() == again.Size());
    Check(Saved(reread) == first);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string form = ORVO_FUZZ_FORM;
    if (form == "value")
        RoundTrip<TValueRecord>(data, size);
    else if (form == "bookmark")
        RoundTrip<TYOXGroupingTreeViewBookmark>(data, size);
    else
        RoundTrip<TYOXTableViewState>(data, size);
    return 0;
}
