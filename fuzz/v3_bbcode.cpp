// ORVO3SE's BB-code label text over any text (UTF-16LE bytes after a width
// byte): parts stay in text order inside the text, each break position lies
// in its part, and every laid-out piece shows characters of its own part.
#include "fuzz/fuzz_support.h"
#include "version3/Controls/NUX.BBLabel.h"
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
    if (size < 1)
        return 0;
    TFont* font = New<TFont>();
    auto* style = New<v3::TNUXStyleLabel>(nullptr);
    auto* text = New<v3::TNUXFormatedText>(font, style);
    text->SetText(Utf16Units(data + 1, size - 1));
    text->Rebuild();
    const Integer length = Integer(text->Text().size());
    Integer previous = 0;
    v3::TNUXFormatedTextPartList& parts = text->Parts();
    for (Integer i = 0; i < parts.Count(); ++i) {
        const v3::TNUXFormatedTextPart* part = parts[i];
        Check(part->Start >= previous && part->Length >= 0 && part->Finish() <= length);
        Check(part->Length > 0 || part->LineBreak);
        previous = part->Finish();
        for (Integer b : part->Breaks())
            Check(b >= part->Start && b <= part->Finish());
    }
    const TRect bounds{4, 4, 4 + data[0], 4000};
    text->Calculate(bounds, true);
    const v3::TNUXFormatedTextViewInfo& items = text->ViewInfo();
    for (Integer i = 0; i < items.Count(); ++i) {
        const v3::TNUXFormatedTextViewInfoItem* item = items[i];
        Check(item->StartPos < 0 || (item->StartPos >= item->Part->Start && item->StartPos < item->EndPos &&
                                     item->EndPos <= item->Part->Finish()));
        Check(item->Rect.Left >= bounds.Left && item->Rect.Top >= bounds.Top);
        item->Text();
    }
    text->GetContentRect();
    Free(text);
    Free(style);
    Free(font);
    return 0;
}
