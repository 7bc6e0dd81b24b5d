#pragma once
// Paths the player shows in another form than they are stored (items inside
// container files): handlers that accept such a path and give its display
// form. The program keeps one manager and registers no handler of its own.
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

class TORVO2VirtualFileHandler : public TObject {
    DECLARE_CLASS(TORVO2VirtualFileHandler, TObject)
public:
    virtual bool Accepts(const UnicodeString& APath) = 0;
    virtual UnicodeString DisplayPath(const UnicodeString& APath) = 0;
};

class TORVO2VirtualFilesManager : public TORVOObjectList {
    DECLARE_CLASS(TORVO2VirtualFilesManager, TORVOObjectList)
public:
    TORVO2VirtualFilesManager() : TORVOObjectList(true) {}
    // The last registered handler that accepts the path, or nil.
    TORVO2VirtualFileHandler* FindHandler(const UnicodeString& APath) const;
    // The path, rewritten by its handler when one accepts it.
    UnicodeString GetDisplayPath(const UnicodeString& APath) const;
    virtual bool IsVirtual(const UnicodeString& APath) const { return FindHandler(APath) != nullptr; }
};

// The program's manager, made by ORVOPlaylistsUnit; nil before it starts.
TORVO2VirtualFilesManager* VirtualFilesManager();

} // namespace v2
