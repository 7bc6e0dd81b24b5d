/*
 * Cuts a text into lines and hands each to a callback as a view into that text, so a view lasts
 * only as long as the text does.
 */
#include "Common/Common.IniText.h"

void WideSplitLines(std::u16string_view text, const std::function<void(std::u16string_view)>& emit)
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
    // A text that ends with a line end gives no extra empty line: "a\n" emits "a" alone.
    if (first < text.size())
        emit(text.substr(first));
}
