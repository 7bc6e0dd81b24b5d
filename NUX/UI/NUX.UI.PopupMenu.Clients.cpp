// The client collections that describe a menu level, and the stack of the
// open menu windows.
#include <algorithm>

#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/win/Windows.h"

// --- Clients -----------------------------------------------------------------------

TNUXMenuClient::~TNUXMenuClient()
{
    // A bar is let go only while it still points back at this client; one that has moved on to
    // another client is left alone. SetClient(nullptr) runs ClearItems, which walks FItems, so
    // both links must be cut before the collection is freed.
    if (FBar && FBar->Client() == this)
        FBar->SetClient(nullptr);
    if (FChildBar && FChildBar->Client() == this)
        FChildBar->SetClient(nullptr);
    Free(FItems);
}

TNUXMenuClients* TNUXMenuClient::Items()
{
    // Built on first request. HasItems() tests the field directly, so asking whether a level has
    // entries does not create an empty collection.
    if (!FItems)
        FItems = New<TNUXMenuClients>(this);
    return FItems;
}

bool TNUXMenuClient::HasItems() const
{
    return FItems && FItems->Count() > 0;
}

void TNUXMenuClient::SetVisible(bool Value)
{
    FVisible = Value;
}

TCustomActionList* TNUXMenuClient::ActionManager() const
{
    // An item outside a collection gives null here, and the cast keeps it null, so the caller gets
    // no manager.
    auto* clients = static_cast<TNUXMenuCustomClients*>(Collection());
    return clients ? clients->ActionManager() : nullptr;
}

IMPLEMENT_CLASS(TNUXMenuClient)
IMPLEMENT_CLASS(TNUXMenuCustomClients)

TNUXMenuClients::TNUXMenuClients(TNUXMenuClient* AParentItem)
    : TNUXMenuCustomClients(AParentItem->ActionManager(), TNUXMenuClientItem::StaticClass()), FParentItem(AParentItem)
{
}

TNUXMenuClientItem* TNUXMenuClients::Add()
{
    return static_cast<TNUXMenuClientItem*>(TCollection::Add());
}

TNUXMenuClientItem* TNUXMenuClients::Items(Integer Index) const
{
    return static_cast<TNUXMenuClientItem*>(TCollection::Items(Index));
}

Integer TNUXMenuClients::VisibleCount() const
{
    Integer n = 0;
    for (Integer i = 0; i < Count(); ++i)
        n += Items(i)->Visible();
    return n;
}

// An added item gets its control at once only when the window has a handle and no batch update is
// open. Other changes post WM_SIZE to the open child window; posting lets the collection finish
// its change first.
void TNUXMenuClients::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
    TNUXMenuCustomClients::Notify(Item, Action);
    TNUXMenuCustomBar* window = FParentItem->ItemsWindow();
    if (Action == cnAdded) {
        if (window && window->HandleAllocated() && UpdateCount() == 0)
            static_cast<TNUXMenuClientItem*>(Item)->CreateControl();
    } else if (TNUXMenuCustomBar* child = FParentItem->ChildBar(); child && child->HandleAllocated()) {
        PostMessage(child->Handle(), WM_SIZE, SIZE_RESTORED, 0);
    }
}

IMPLEMENT_CLASS(TNUXMenuClients)

void TNUXMenuBar::SetVisible(bool Value)
{
    TNUXMenuClient::SetVisible(Value);
    if (Bar())
        Bar()->SetVisible(Value);
}

IMPLEMENT_CLASS(TNUXMenuBar)

TNUXMenuClientItem::~TNUXMenuClientItem()
{
    // FControl is emptied before the control is touched, so code reached during its teardown finds
    // no control on this item.
    if (TNUXMenuCustomControl* control = std::exchange(FControl, nullptr)) {
        control->SetClient(nullptr);
        Free(control);
    }
    Free(FActionLink);
}

TNUXMenuClient* TNUXMenuClientItem::ParentItem() const
{
    auto* clients = static_cast<TNUXMenuClients*>(Collection());
    return clients ? clients->ParentItem() : nullptr;
}

void TNUXMenuClientItem::Execute()
{
    if (FMenuItem && FMenuItem->OnClick())
        FMenuItem->OnClick()(FMenuItem);
}

void TNUXMenuClientItem::InitiateAction()
{
    if (FActionLink)
        FActionLink->Update();
}

void TNUXMenuClientItem::Refresh()
{
    if (FControl)
        FControl->CalcBounds();
}

void TNUXMenuClientItem::SetAction(TBasicAction* Value)
{
    // The link is made once and reused for later actions. The control is rebuilt after the action
    // is set, because the bar's CreateControl reads Action() to decide whether the entry is
    // enabled.
    if (!FActionLink) {
        FActionLink = New<TActionLink>(this);
        FActionLink->OnChange = TNotifyEvent(this, &TNUXMenuClientItem::ActionChanged);
    }
    FActionLink->SetAction(Value);
    if (TNUXMenuClient* parent = ParentItem(); parent && parent->ItemsWindow())
        CreateControl();
}

void TNUXMenuClientItem::ActionChanged(TObject*)
{
    Refresh();
    if (FControl)
        FControl->Invalidate();
}

void TNUXMenuClientItem::CreateControl()
{
    if (TNUXMenuClient* parent = ParentItem(); parent && parent->ItemsWindow())
        parent->ItemsWindow()->CreateControl(this);
}

void TNUXMenuClientItem::SetVisible(bool Value)
{
    TNUXMenuClient::SetVisible(Value);
    if (FControl) {
        FControl->SetVisible(Value);
        // The bar stacks its entries by height and skips hidden ones, so the entries below have to
        // move.
        if (TNUXMenuCustomBar* bar = FControl->Bar())
            bar->Realign();
    }
}

IMPLEMENT_CLASS(TNUXMenuClientItem)

// --- Stack -----------------------------------------------------------------------------

TNUXMenuStack::TNUXMenuStack(TNUXMenuCustomBar* AMenu) : FMenu(AMenu)
{
    // The root is entry 0, so a count of 1 means that no submenu is open.
    Push(AMenu);
}

TNUXMenuStack::~TNUXMenuStack()
{
    // Submenus are popped from the top down and the root stays. Pop only queues the windows, so
    // FreePopped has to follow.
    while (Count() > 1)
        Pop();
    FreePopped();
}

Integer TNUXMenuStack::IndexOf(const TNUXMenuCustomBar* ABar) const
{
    // PopUntil relies on the -1 for an unknown bar to avoid popping the whole stack.
    auto it = std::find(FItems.begin(), FItems.end(), ABar);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

void TNUXMenuStack::Pop()
{
    if (FItems.empty())
        return;
    TNUXMenuCustomBar* bar = FItems.back();
    FItems.pop_back();
    if (bar == FMenu)
        return; // the root belongs to whoever made it
    bar->Hide();
    // The client must drop its child link before the bar drops the client, since bar->Client()
    // leads nowhere afterwards.
    if (TNUXMenuClient* client = bar->Client())
        client->SetChildBar(nullptr);
    bar->SetClient(nullptr);
    bar->Detach();
    // The window may be the one whose handler is running: it goes once the
    // loop is past the current message.
    FPopped.push_back(bar);
}

void TNUXMenuStack::FreePopped()
{
    // The list is swapped out first, so a Pop caused by freeing a window adds to the empty member
    // and not to the vector being walked.
    std::vector<TNUXMenuCustomBar*> popped;
    popped.swap(FPopped);
    for (TNUXMenuCustomBar* bar : popped)
        Free(bar);
}

IMPLEMENT_CLASS(TNUXMenuStack)
