#pragma once
// The line rules and the section form of the INI text that both older
// generations read and write.
#include <string_view>

#include "platform/rtl/System.h"

// Every line of `text`: a line ends at CR, LF, CR LF or U+2028, and a CR, LF
// or CR LF directly behind a U+2028 belongs to that line end; a last line
// without one counts too. A template: the readers call `emit` for every line
// of a large text.
template <class TEmit>
void WideSplitLines(std::u16string_view text, TEmit&& emit)
{
    size_t first = 0, i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n' && c != u'\u2028') {
            ++i;
            continue;
        }
        emit(text.substr(first, i - first));
        if (c == u'\u2028')
            ++i;
        if (i < text.size() && text[i] == u'\r')
            ++i;
        if (i < text.size() && text[i] == u'\n')
            ++i;
        first = i;
    }
    if (first < text.size())
        emit(text.substr(first));
}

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
