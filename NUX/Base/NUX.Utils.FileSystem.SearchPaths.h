#pragma once
// The folder lists that are watched or scanned (each folder with a recursive
// flag), and the files of one folder into a string receiver.
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"

// The full name of each file of the folder (not recursive) whose extension
// is in `exts` ("*.mp3;*.ogg;", "" for all).
void WideEnumFiles(const UnicodeString& path, const UnicodeString& exts, IStringReceiver* list);

// Folders in order, each with a trailing delimiter and a recursive flag.
// Every change is a structure change of the update lock, reported through
// OnChange once the last lock goes.
//
// Text form: the entries joined by ";", each "1" (recursive) or "0" followed
// by the folder, in which a ";" is written twice.
class TNUXSearchPaths : public TNUXLockablePersistent {
    DECLARE_CLASS(TNUXSearchPaths, TNUXLockablePersistent)
public:
    TNUXSearchPaths() = default;
    explicit TNUXSearchPaths(TNotifyEvent changeEvent) : OnChange(changeEvent) {}

    void Add(const UnicodeString& path, bool recursive);
    // Invalid indexes are ignored.
    void Delete(Integer index);
    void Clear();
    // Replaces the entries by those of the text form under one lock; an
    // entry starting with "0" is not recursive, empty entries are skipped.
    using TNUXLockablePersistent::Assign;
    void Assign(std::u16string_view source);

    // Whether an entry covers the folder: a recursive one that it lies in,
    // or a non-recursive one that it is. Names compare exactly.
    bool Contains(const UnicodeString& path) const;
    // Whether the folder lies in an entry or an entry lies in it.
    bool Overlaps(const UnicodeString& path) const;
    // The folders in order; the caller frees the list.
    virtual TNUXStringList* CreatePathList() const;
    UnicodeString ToString() const override;

    Integer Count() const { return Integer(FList.size()); }
    // "" and False for invalid indexes.
    UnicodeString Paths(Integer index) const;
    void SetPaths(Integer index, const UnicodeString& path);
    bool Recursive(Integer index) const;
    void SetRecursive(Integer index, bool recursive);

    TNotifyEvent OnChange;

protected:
    // Another search-path list is copied.
    void DoAssign(TPersistent* source) override;
    void DoChanged(TNUXPersistentChanges changes) override;

private:
    struct TEntry {
        UnicodeString Path;
        bool Recursive;
    };
    bool IsValid(Integer index) const { return index >= 0 && index < Count(); }

    std::vector<TEntry> FList;
};
