#pragma once
// The line rules and the section form of the INI text that both older
// generations read and write.
#include <functional>
#include <string_view>

#include "platform/rtl/System.h"

// Every line of `text`: a line ends at CR, LF, CR LF or U+2028, and a CR, LF
// or CR LF directly behind a U+2028 belongs to that line end; a last line
// without one counts too.
void WideSplitLines(std::u16string_view text, const std::function<void(std::u16string_view)>& emit);

// "[name]", each of the `count` lines that `lineAt` gives, each with CR LF,
// then one more CR LF; a section without lines writes nothing.
template <class TLineAt>
void AppendIniSectionText(UnicodeString& text, std::u16string_view name, Integer count, TLineAt lineAt)
{
    if (count <= 0)
        return;
    text.append(u"[").append(name).append(u"]\r\n");
    for (Integer i = 0; i < count; ++i)
        text.append(lineAt(i)).append(u"\r\n");
    text.append(u"\r\n");
}
