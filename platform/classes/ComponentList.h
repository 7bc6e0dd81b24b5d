#pragma once
// Lists of components that hear of their components being freed.
#include <functional>
#include <utility>

#include "platform/classes/Component.h"
#include "platform/classes/Lists.h"

// Hands every component it was asked to watch to OnFreed when that one is
// freed; lists keep one to drop freed components.
class TFreeNotificationSink : public TComponent {
    DECLARE_CLASS(TFreeNotificationSink, TComponent)
public:
    explicit TFreeNotificationSink(std::function<void(TComponent*)> AOnFreed)
        : TComponent(nullptr), OnFreed(std::move(AOnFreed))
    {
    }
    std::function<void(TComponent*)> OnFreed;
    // For a list's Notify: watches a component added to it, forgets one
    // that left it (nil items are skipped).
    void ListChanged(void* AItem, TListNotification AAction);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;
};

// An object list of components; a listed component that is freed elsewhere
// leaves the list. Owns its components by default.
class TComponentList : public TObjectList {
    DECLARE_CLASS(TComponentList, TObjectList)
public:
    explicit TComponentList(bool AOwnsObjects = true);
    template <class T>
    TComponentList(T*) = delete;
    ~TComponentList() override;

    Integer Add(TComponent* AComponent) { return TObjectList::Add(AComponent); }
    void Insert(Integer AIndex, TComponent* AComponent) { TObjectList::Insert(AIndex, AComponent); }
    TComponent* Items(Integer AIndex) const { return static_cast<TComponent*>(TObjectList::Items(AIndex)); }

protected:
    void Notify(void* AItem, TListNotification AAction) override;

private:
    TFreeNotificationSink* FSink;
};
