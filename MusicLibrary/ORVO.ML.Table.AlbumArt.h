#pragma once
// The library table's group pictures, loaded off the main thread: one task
// at a time fills the groups then on screen with the album art of each
// group's first track, fitted into the thumbnail size.
//
// The album-art manager may answer before or after its call returns, also
// after the task has ended, so each request gets a counted receiver of its
// own that forwards to the task only while the task lives. Pictures reach
// the groups in a main-thread call made on behalf of the table, which drops
// its queued calls when it goes; the worker never touches a group.
#include <mutex>
#include <vector>

#include "MusicLibrary/ORVO.AlbumArt.h"
#include "MusicLibrary/ORVO.ML.Table.h"

struct IORVOMLAlbumArtService;
class TORVOMLTableSubClassAlbumArtLoadTask;

class TORVOMLTableAlbumArtReceiver : public TNUXInterfacedObject, public virtual IORVOAlbumArtReceiver {
    DECLARE_CLASS(TORVOMLTableAlbumArtReceiver, TNUXInterfacedObject)
public:
    TORVOMLTableAlbumArtReceiver(TORVOMLTableSubClassAlbumArtLoadTask* ATask, TYOXTableViewGroup* AGroup)
        : FTask(ATask), FGroup(AGroup)
    {
    }
    // Any thread; nothing once the task let go.
    void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer) override;
    void Detach();
    // Whether the task still takes answers.
    bool Attached();

private:
    std::mutex FLock;
    TORVOMLTableSubClassAlbumArtLoadTask* FTask;
    TYOXTableViewGroup* FGroup; // only compared with the table's groups
};

class TORVOMLTableSubClassAlbumArtLoadTask : public TNUXTask {
    DECLARE_CLASS(TORVOMLTableSubClassAlbumArtLoadTask, TNUXTask)
public:
    // On the main thread: the groups on screen (from the first visible
    // group cell to the last), with AGroupIndex when it lies before them.
    TORVOMLTableSubClassAlbumArtLoadTask(TORVOMLTableSubClass* AOwner, Integer AGroupIndex);
    ~TORVOMLTableSubClassAlbumArtLoadTask() override;

    // Fits the picture into the thumbnail square and hands it to the table.
    void Deliver(TYOXTableViewGroup* AGroup, IORVOImage* AImage, IORVOImageContainer* AImageContainer);

    Integer StartIndex() const { return FStartIndex; }
    Integer FinishIndex() const { return FFinishIndex; }
    Integer TargetThumbnailSize() const { return FTargetThumbnailSize; }

protected:
    void Execute() override;

private:
    // What the worker needs of a group, taken on the main thread.
    struct TItem {
        TYOXTableViewGroup* Group;
        TYOXDataTableRow* Row;
        UnicodeString FileName;
    };

    TComPtr<IORVOMLAlbumArtService> FAlbumArtProvider;
    TYOXDataTable* FData = nullptr;
    std::vector<TItem> FItems;
    std::vector<TComPtr<IORVOAlbumArtReceiver>> FReceivers;
    std::vector<TORVOMLTableAlbumArtReceiver*> FReceiverObjects;
    Integer FFinishIndex = -1;
    TORVOMLTableSubClass* FOwner;
    Integer FStartIndex = 0;
    Integer FTargetThumbnailSize = 0;
};
