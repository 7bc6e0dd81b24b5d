// Any bytes read as an ORVO3SE project of versions 1 to 3. The CRC is set
// right first, so that the bytes reach the readers behind it. A bad project
// may only end in the library's exceptions, never in a crash or an
// allocation beyond what the bytes hold; a project that loads and saves
// loads again.
#include <cstring>
#include <string>

#include "platform/classes/Units.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"

using namespace v3;

namespace {

void SetCrc(std::string& ABytes)
{
    if (ABytes.size() < 5 || ABytes.compare(0, 4, "OVKJ") != 0)
        return;
    const size_t at = ABytes[4] == 3 ? 9 : 5;
    if (ABytes.size() < at + 4)
        return;
    const Cardinal crc = UpdateCrc32(ABytes.data() + at + 4, Integer(ABytes.size() - at - 4), 0);
    std::memcpy(&ABytes[at], &crc, 4);
}

std::unique_ptr<TMemoryStream> StreamOf(const std::string& ABytes)
{
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    stream->SetPosition(0);
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit});
        RegisterProjectFormats(SkinManager()->Formats());
        return true;
    }();
    (void)registered;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    SetCrc(bytes);
    TPYXSkin skin;
    if (!SkinManager()->LoadSkin(StreamOf(bytes).get(), &skin))
        return 0;
    TMemoryStream saved;
    try {
        FormatClass<TORVOSEProjectFormat>()->Save(&saved, &skin);
    } catch (const EWriteError&) {
        // A preview that decodes larger than it was stored may not fit.
        return 0;
    }
    saved.SetPosition(0);
    TPYXSkin again;
    if (!SkinManager()->LoadSkin(&saved, &again))
        __builtin_trap();
    return 0;
}
