// The playlist's synchronisation with the file list of its preimage.
#include "Media/ORVO.FileManager.h"
#include "Playlists/ORVO.Playlists.Storage.h"

void TORVOPlaylistStorage::SyncWithFileList(TNUXStringList* AFiles, const UnicodeString& ASortTemplate)
{
    if (FReadOnly)
        return;
    Bracket([&] {
        ContentNeeded();
        StoreFocusState();
        try {
            TORVOFileManager* fileManager = FileManagerInstance();
            for (Integer i = 0; i < AFiles->Count(); ++i) {
                const UnicodeString name = AFiles->Strings(i);
                TComPtr<IKUBFileInfo> info;
                Supports(AFiles->Interfaces(i).Get(), info);
                Integer found = -1;
                // The search starts at i, so positions already matched are not used twice and a
                // file listed twice needs two entries. With entries A, B, C and files C, A, the
                // first step moves C to the front, the second finds A at 1, and B is left beyond
                // the end.
                for (Integer j = i; j < ItemsCount() && found < 0; ++j)
                    if (GetItem(j)->FileName() == name) // file names compare exactly
                        found = j;
                if (found < 0) {
                    InsertItem(name, info.Get(), i);
                    continue;
                }
                TORVOPlaylistItem* item = GetItem(found);
                if (found != i)
                    FItems->MoveItem(found, i);
                if (info)
                    item->Assign(info->GetData());
                else if (fileManager && item->FileSize() != fileManager->FileGetSize(name))
                    item->UpdateInfoNeeded();
            }
            TNUXStringList beyond;
            for (Integer j = AFiles->Count(); j < ItemsCount(); ++j)
                beyond.Add(GetItem(j)->FileName(), GetItem(j));
            DoDelete(&beyond, false, true);
            ItemsListChanged(nullptr);
        } catch (...) {
            // The sort and the release of the stored focus also happen after an error, which is
            // then passed on.
            InternalSortByTemplate(ASortTemplate);
            RestoreFocusStateAfterError();
            throw;
        }
        InternalSortByTemplate(ASortTemplate);
        RestoreFocusState();
        UpdateAutoName();
    });
    // Scan returns at once while the playlist is locked, so it is called after the bracket.
    Scan(pssmSmart);
}
