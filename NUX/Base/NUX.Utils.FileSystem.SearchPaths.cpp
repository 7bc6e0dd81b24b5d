/*
 * Keeps an ordered list of folders with recursive flags, answers whether a folder is covered by
 * them or overlaps them, and turns the list into text and back. Paths get their trailing delimiter
 * on the way in, so lookups can compare plain prefixes. A change alters FList first and then calls
 * Changed, which reaches OnChange through DoChanged. The free function at the top is separate: it
 * hands the full names of one folder's files to a receiver.
 */
#include "NUX/Base/NUX.Utils.FileSystem.SearchPaths.h"

IMPLEMENT_CLASS(TNUXSearchPaths)

void WideEnumFiles(const UnicodeString& path, const UnicodeString& exts, IStringReceiver* list)
{
    WideEnumFiles(WideIncludeTrailingPathDelimiter(path), exts, false, {ffoFile},
                  [list](TNUXFindFileInfo* info) { list->Add(info->FullFileName()); });
}

void TNUXSearchPaths::Add(const UnicodeString& path, bool recursive)
{
    FList.push_back({WideIncludeTrailingPathDelimiter(path), recursive});
    Changed({apcStruct});
}

void TNUXSearchPaths::Delete(Integer index)
{
    if (!IsValid(index))
        return;
    FList.erase(FList.begin() + index);
    Changed({apcStruct});
}

void TNUXSearchPaths::Clear()
{
    FList.clear();
    Changed({apcStruct});
}

void TNUXSearchPaths::Assign(std::u16string_view source)
{
    // The lock joins the changes of Clear and of each Add into one report.
    BeginUpdate();
    try {
        Clear();
        UnicodeString entry;
        auto addEntry = [&] {
            // The first character is the flag and the rest the folder; whatever is not "0" counts
            // as recursive.
            if (!entry.empty())
                Add(entry.substr(1), entry[0] != u'0');
            entry.clear();
        };
        // A doubled ";" is one character of the folder, a single one ends the entry:
        // "1/a;;b/;0/c/" gives "/a;b/" recursive and "/c/" not recursive.
        for (size_t i = 0; i < source.size(); ++i) {
            if (source[i] != u';')
                entry += source[i];
            else if (i + 1 < source.size() && source[i + 1] == u';')
                entry += source[i++];
            else
                addEntry();
        }
        // The last entry has no ";" behind it.
        addEntry();
    } catch (...) {
        // Without this an exception would leave the list locked.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSearchPaths::DoAssign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TNUXSearchPaths*>(source)) {
        FList = other->FList;
        Changed({apcStruct});
    } else {
        inherited::DoAssign(source);
    }
}

void TNUXSearchPaths::DoChanged(TNUXPersistentChanges changes) { OnChange(this); }

bool TNUXSearchPaths::Contains(const UnicodeString& path) const
{
    // The delimiter at the end keeps "/music2/" from passing as a part of "/music/".
    const UnicodeString folder = WideIncludeTrailingPathDelimiter(path);
    for (const TEntry& e : FList)
        if (e.Recursive ? folder.starts_with(e.Path) : folder == e.Path)
            return true;
    return false;
}

bool TNUXSearchPaths::Overlaps(const UnicodeString& path) const
{
    const UnicodeString folder = WideIncludeTrailingPathDelimiter(path);
    for (const TEntry& e : FList)
        if (folder.starts_with(e.Path) || e.Path.starts_with(folder))
            return true;
    return false;
}

TNUXStringList* TNUXSearchPaths::CreatePathList() const
{
    auto* list = New<TNUXStringList>();
    for (const TEntry& e : FList)
        list->Add(e.Path);
    return list;
}

UnicodeString TNUXSearchPaths::ToString() const
{
    UnicodeString text;
    for (const TEntry& e : FList) {
        if (!text.empty())
            text += u';';
        text += e.Recursive ? u'1' : u'0';
        for (char16_t c : e.Path)
            text.append(c == u';' ? 2 : 1, c);
    }
    return text;
}

UnicodeString TNUXSearchPaths::Paths(Integer index) const { return IsValid(index) ? FList[size_t(index)].Path : UnicodeString(); }

void TNUXSearchPaths::SetPaths(Integer index, const UnicodeString& path)
{
    if (!IsValid(index))
        return;
    FList[size_t(index)].Path = WideIncludeTrailingPathDelimiter(path);
    Changed({apcStruct});
}

bool TNUXSearchPaths::Recursive(Integer index) const { return IsValid(index) && FList[size_t(index)].Recursive; }

void TNUXSearchPaths::SetRecursive(Integer index, bool recursive)
{
    // Setting the flag it already has reports no change.
    if (!IsValid(index) || FList[size_t(index)].Recursive == recursive)
        return;
    FList[size_t(index)].Recursive = recursive;
    Changed({apcStruct});
}
