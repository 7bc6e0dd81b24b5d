/*
 * Keeps freed components out of an object list. Notify reports items that come and go to the sink,
 * which links itself to them by free notification; when one is freed, the sink's OnFreed extracts
 * it from the list, without freeing it again.
 */
#include "platform/classes/ComponentList.h"

IMPLEMENT_CLASS(TFreeNotificationSink)
IMPLEMENT_CLASS(TComponentList)

void TFreeNotificationSink::Notification(TComponent* AComponent, TOperation AOperation)
{
    if (AOperation == opRemove && OnFreed)
        OnFreed(AComponent);
    TComponent::Notification(AComponent, AOperation);
}

void TFreeNotificationSink::ListChanged(void* AItem, TListNotification AAction)
{
    if (!AItem)
        return;
    // The pointer goes back through TObject first, because a void pointer carries no type from
    // which the component's address could be adjusted.
    auto* component = static_cast<TComponent*>(static_cast<TObject*>(AItem));
    if (AAction == lnAdded)
        component->FreeNotification(this);
    else
        component->RemoveFreeNotification(this);
}

TComponentList::TComponentList(bool AOwnsObjects)
    : TObjectList(AOwnsObjects), FSink(New<TFreeNotificationSink>([this](TComponent* c) { Extract(c); }))
{
}

TComponentList::~TComponentList()
{
    // The items go while the sink still stands.
    Clear();
    Free(FSink);
}

void TComponentList::Notify(void* AItem, TListNotification AAction)
{
    FSink->ListChanged(AItem, AAction);
    TObjectList::Notify(AItem, AAction);
}
