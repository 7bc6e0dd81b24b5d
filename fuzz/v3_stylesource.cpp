// ORVO3SE's style source reader over any bytes: a stored source loads or
// fails with an exception, and what loads resolves every colour, font and
// texture through its chain and saves again.
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&v3::NUXClassesLinksUnit, &v3::NUXGraphicsUnit, &v3::NUXStylesUnit});
        return true;
    }();
    (void)started;
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    std::unique_ptr<v3::TNUXStyleSource, void (*)(TObject*)> source(New<v3::TNUXStyleSource>(nullptr), &Free);
    try {
        source->LoadFromStream(&stream);
    } catch (const Exception&) {
        return 0;
    }
    for (v3::TNUXStyle* style : source->Styles())
        for (Integer i = 0; i < 16; ++i) {
            style->GetColor(i);
            style->GetTexture(i)->GetFrameSize();
        }
    source->StylePopup()->Font()->Name();
    source->StylePopup()->Borders()->MarginsToRect();
    source->StyleCategory()->HeaderTextAlignment();
    TMemoryStream saved;
    source->SaveToStream(&saved);
    return 0;
}
