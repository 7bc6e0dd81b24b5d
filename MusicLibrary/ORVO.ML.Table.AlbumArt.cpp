/*
 * Gathers the groups on screen while on the main thread, requests their covers from a worker, and
 * posts each answer back to the main thread. The constructor fixes the range and stores per group
 * the row and file name that Execute will use. Execute sends the requests, and a receiver passes
 * each answer to Deliver, which turns it into a picture and queues the assignment. A receiver's
 * lock ties its lifetime to that of the task.
 */
#include "MusicLibrary/ORVO.ML.Table.AlbumArt.h"

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "MusicLibrary/DataLibrary/YOX.DataStorage.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ContentCells.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"

IMPLEMENT_CLASS(TORVOMLTableAlbumArtReceiver, [](TClassBuilder<TORVOMLTableAlbumArtReceiver>& c) {
    c.Implements<IORVOAlbumArtReceiver>();
})
IMPLEMENT_CLASS(TORVOMLTableSubClassAlbumArtLoadTask)

void TORVOMLTableAlbumArtReceiver::ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer)
{
    // Held until Deliver returns, so a Detach from the task's destructor waits for a delivery
    // already under way and the task cannot vanish beneath it.
    std::lock_guard lock(FLock);
    if (FTask)
        FTask->Deliver(FGroup, AImage, AImageContainer);
}

void TORVOMLTableAlbumArtReceiver::Detach()
{
    std::lock_guard lock(FLock);
    FTask = nullptr;
}

bool TORVOMLTableAlbumArtReceiver::Attached()
{
    std::lock_guard lock(FLock);
    return FTask != nullptr;
}

namespace {
// The index of the first group among the cells from AFrom by ADirection,
// -1 when there is none.
Integer FirstGroupIndex(TNUXTreeListSubClassContentCellList* ACells, Integer AFrom, Integer ADirection)
{
    TNUXTreeListSubClassBaseContentCell* cell;
    if (!ACells->FindFirstVisible(AFrom, ADirection, TNUXTreeListGroup::StaticClass(), cell))
        return -1;
    return static_cast<TNUXTreeListGroup*>(cell->Data())->Index();
}
} // namespace

TORVOMLTableSubClassAlbumArtLoadTask::TORVOMLTableSubClassAlbumArtLoadTask(TORVOMLTableSubClass* AOwner,
                                                                           Integer AGroupIndex)
    : FOwner(AOwner)
{
    auto* viewInfo = dynamic_cast<TYOXTableViewSubClassViewInfo*>(AOwner->ViewInfo());
    FTargetThumbnailSize = viewInfo ? viewInfo->ThumbnailSize() : 160;
    TNUXTreeListSubClassContentCellList* cells = AOwner->ContentViewInfo()->ViewItems();
    FStartIndex = std::max(0, FirstGroupIndex(cells, cells->FirstVisible(), 1));
    FFinishIndex = FirstGroupIndex(cells, cells->LastVisible(), -1);
    // With no group cell found back from the last visible cell, the range runs to the last group.
    if (FFinishIndex < 0)
        FFinishIndex = AOwner->GroupCount() - 1;
    // Example: the cells show groups 5 to 9 and group 3 is asked for, so the start drops to 3 and
    // the end stays 9.
    if (AGroupIndex < FStartIndex || AGroupIndex > FFinishIndex) {
        FStartIndex = std::min(AGroupIndex, FStartIndex);
        FFinishIndex = std::max(FFinishIndex, FStartIndex + 1);
    }
    // In a table without groups the end arrives here as 1 and drops to -1, so the loop below does
    // not run.
    FFinishIndex = std::min(FFinishIndex, AOwner->GroupCount() - 1);

    TYOXDataController* controller = AOwner->DataController();
    Supports(controller->DataStorage(), FAlbumArtProvider);
    FData = controller->DataForTable();
    for (Integer i = FStartIndex; i <= FFinishIndex; ++i) {
        auto* group = static_cast<TYOXTableViewGroup*>(AOwner->Groups(i));
        auto* node = group->Links()->Count() > 0 ? dynamic_cast<TYOXTableViewNode*>(group->Links()->First()) : nullptr;
        if (!node || !node->Row)
            continue;
        group->PreviewState = gpsPending;
        // GetFileName raises an exception when the table has no file name field, so an empty name
        // is stored instead.
        FItems.push_back({group, node->Row, AOwner->FieldFileName() ? AOwner->GetFileName(node) : UnicodeString()});
    }
}

// The body runs before the members are destroyed, so FReceivers still keeps the receivers alive
// while Detach is called on them.
TORVOMLTableSubClassAlbumArtLoadTask::~TORVOMLTableSubClassAlbumArtLoadTask()
{
    // Answers that come later reach nobody.
    for (TORVOMLTableAlbumArtReceiver* receiver : FReceiverObjects)
        receiver->Detach();
}

void TORVOMLTableSubClassAlbumArtLoadTask::Execute()
{
    for (const TItem& item : FItems) {
        if (Canceled())
            return;
        auto* receiver = New<TORVOMLTableAlbumArtReceiver>(this, item.Group);
        // The counted reference is taken before the request, because the answer may arrive inside
        // that call.
        FReceivers.emplace_back(static_cast<IORVOAlbumArtReceiver*>(receiver));
        FReceiverObjects.push_back(receiver);
        // The storage's own provider is asked first; when there is none or it returns false, the
        // album-art manager gets the request by file name.
        if (FAlbumArtProvider && FAlbumArtProvider->RequestAlbumArt(FData, item.Row, receiver))
            continue;
        AlbumArtManager()->RequestAlbumArt(item.FileName, nullptr, 1, nullptr, receiver);
    }
}

void TORVOMLTableSubClassAlbumArtLoadTask::Deliver(TYOXTableViewGroup* AGroup, IORVOImage* AImage,
                                                   IORVOImageContainer* AImageContainer)
{
    TComPtr<IORVOImage> image(AImage);
    // The container is used only when no ready image came.
    if (!image && AImageContainer) {
        IORVOImage* created = nullptr;
        if (AImageContainer->CreateImage(&created) == S_OK)
            image.Attach(created);
    }
    TComPtr<IKUBImage> picture;
    if (image && Supports(image.Get(), picture)) {
        const TSize size = picture->GetSize();
        picture->SetSize(FitContentSize({FTargetThumbnailSize, FTargetThumbnailSize}, size.cx, size.cy, afmFit));
    }
    // The lambda captures the owner and not this, since the task may be gone when the call runs. A
    // null picture is posted too, so the group still leaves its pending state.
    TORVOMLTableSubClass* owner = FOwner;
    TNUXMainThread::RunPostponed([owner, AGroup, picture] { owner->AssignGroupPreview(AGroup, picture); }, owner);
}
