/*
 * Finds the handler that accepts a path and asks it for the display form.
 */
#include "version2/SkinEditor/ORVOVirtualFiles.h"

namespace v2 {

IMPLEMENT_CLASS(TORVO2VirtualFileHandler)
IMPLEMENT_CLASS(TORVO2VirtualFilesManager)

TORVO2VirtualFileHandler* TORVO2VirtualFilesManager::FindHandler(const UnicodeString& APath) const
{
    // A handler later in the list overrides an earlier one that accepts the same path.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (auto* handler = static_cast<TORVO2VirtualFileHandler*>(Get(i)); handler->Accepts(APath))
            return handler;
    return nullptr;
}

UnicodeString TORVO2VirtualFilesManager::GetDisplayPath(const UnicodeString& APath) const
{
    TORVO2VirtualFileHandler* handler = FindHandler(APath);
    return handler ? handler->DisplayPath(APath) : APath;
}

} // namespace v2
