// A list view's column layout as a settings file holds it: any text as the
// hexadecimal value. Loading keeps the draw order a permutation of the
// columns and the sort list made of distinct columns, and what it saves
// loads back to the same value.
#include <algorithm>
#include <set>

#include "version3/Controls/NUX.ListView.h"
#include "fuzz/fuzz_support.h"

namespace {

// The first byte picks the number of columns (1 to 8) and which can resize.
void MakeColumns(v3::TNUXListViewColumns& AColumns, uint8_t AShape)
{
    const Integer count = 1 + (AShape & 7);
    for (Integer i = 0; i < count; ++i)
        AColumns.Add()->SetCanResize((AShape >> (3 + i % 5)) & 1);
}

UnicodeString Layout(v3::TNUXListViewColumns& AColumns)
{
    v3::TNUXIniFile ini;
    AColumns.SaveToIni(&ini, u"S", u"L");
    return ini.ReadString(u"S", u"L", {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    v3::TNUXListViewColumns columns(nullptr);
    MakeColumns(columns, data[0]);
    v3::TNUXIniFile ini;
    ini.WriteString(u"S", u"L", std::u16string(data + 1, data + size));
    columns.LoadFromIni(&ini, u"S", u"L");

    std::set<v3::TNUXListViewColumn*> drawn(columns.DrawOrder().begin(), columns.DrawOrder().end());
    Check(Integer(columns.DrawOrder().size()) == columns.Count() && Integer(drawn.size()) == columns.Count());
    const std::set<v3::TNUXListViewColumn*> sorted(columns.SortList().begin(), columns.SortList().end());
    Check(sorted.size() == columns.SortList().size());
    Check(std::all_of(sorted.begin(), sorted.end(), [&](auto* c) { return drawn.count(c) != 0; }));

    const UnicodeString saved = Layout(columns);
    v3::TNUXListViewColumns again(nullptr);
    MakeColumns(again, data[0]);
    v3::TNUXIniFile ini2;
    ini2.WriteString(u"S", u"L", saved);
    again.LoadFromIni(&ini2, u"S", u"L");
    Check(Layout(again) == saved);
    return 0;
}
