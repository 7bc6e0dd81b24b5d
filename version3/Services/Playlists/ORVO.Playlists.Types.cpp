/*
 * Keeps a playlist item's flags and file dates in step with its file name. Setting a name drops
 * both dates and decides the URL flag afresh; each getter then reads its date at the first request
 * and keeps it. Assigning from another item copies its dates along with its switch.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Files/KUB.FileInfo.Formatter.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOPlaylistCustomItem)

void TORVOPlaylistCustomItem::SetFlag(Byte AFlag, bool AValue)
{
    // An unchanged flag ends here, so StateChanged follows real changes only.
    if (HasFlag(AFlag) == AValue)
        return;
    FState = AValue ? FState | AFlag : FState & ~AFlag;
    StateChanged(AFlag);
}

void TORVOPlaylistCustomItem::SetFileName(UnicodeString AValue)
{
    if (AValue == FileName())
        return;
    // Most names need no expansion: they are moved in as they came.
    UnicodeString name = AValue.find(u"./") != UnicodeString::npos ? WideExpandFileName(AValue) : std::move(AValue);
    FState = WideIsURL(name) ? FState | pifURL : FState & ~pifURL;
    FCreationDate = -1;
    FModificationDate = -1;
    BeginUpdate();
    TKUBCustomFileInfo::SetFileName(std::move(name));
    // The dates are news even when normalising gave the same name.
    Changed();
    EndUpdate();
}

TDateTime TORVOPlaylistCustomItem::GetFileCreationDate()
{
    // Only a negative date counts as unread, so the 0 of a name that is no file is kept too.
    if (FCreationDate < 0)
        FCreationDate = KUBFileCreationTime(FileName());
    return FCreationDate;
}

TDateTime TORVOPlaylistCustomItem::GetFileModificationDate()
{
    if (FModificationDate < 0)
        FModificationDate = KUBFileModificationTime(FileName());
    return FModificationDate;
}

void TORVOPlaylistCustomItem::DoAssign(const TKUBCustomFileInfo* ASource)
{
    TKUBCustomFileInfo::DoAssign(ASource);
    if (const auto* item = dynamic_cast<const TORVOPlaylistCustomItem*>(ASource)) {
        // Only the switch bit is taken over: FState 9 here and 2 in the source give 8.
        FState = item->HasFlag(pifSwitch) ? FState | pifSwitch : FState & ~pifSwitch;
        FCreationDate = item->FCreationDate;
        FModificationDate = item->FModificationDate;
    }
}

} // namespace v3
