/*
 * Wraps actions and menu items in property lists that plug-ins read and write by numeric id.
 * Simple properties are mapped by name onto the wrapped component in AfterConstruction, while
 * events, the glyph and the parent menu item go through overrides that pass other ids on to the
 * base. A click or execute travels the other way: the component's handler points at the adapter,
 * which forwards it to the plug-in's event object, so the destructors clear those handlers. New
 * objects come from the CreateObject factories, adapters for existing ones from the map filled at
 * start-up.
 */
#include "Core/ORVO.Actions.Services.Adapters.h"

#include "Core/ORVO.Core.Config.h"
#include "platform/gfx/GdiLimits.h"

IMPLEMENT_CLASS(TORVOActionCustomAdapter, [](TClassBuilder<TORVOActionCustomAdapter>& c) {
    c.Implements<IORVOAction>();
    c.Implements<INUXLocalizableComponent>();
})
IMPLEMENT_CLASS(TORVOActionAdapter, [](TClassBuilder<TORVOActionAdapter>& c) {
    c.Implements<IORVOActionAdapter>();
    c.Implements<IORVOAction>();
})
IMPLEMENT_CLASS(TORVOCustomMenuItemAdapter, [](TClassBuilder<TORVOCustomMenuItemAdapter>& c) {
    c.Implements<IORVOMenuItem>();
    c.Implements<IORVODPIAware>();
})
IMPLEMENT_CLASS(TORVOMenuItemAdapter, [](TClassBuilder<TORVOMenuItemAdapter>& c) {
    c.Implements<INUXLocalizableComponent>();
})
IMPLEMENT_CLASS(TORVOMenuPlaceHolderAdapter, [](TClassBuilder<TORVOMenuPlaceHolderAdapter>& c) {
    c.Implements<IORVOMenuPlaceHolder>();
})

namespace {

// Ids are counted per adapter class: 6 and 7 are events on a menu item but default global hotkeys
// on an action, whose execute event is 8.
constexpr Integer PropAction = 1;
constexpr Integer PropActionEvent = 8;
constexpr Integer PropClickEvent = 6;
constexpr Integer PropShowEvent = 7;
constexpr Integer PropGlyph = 10;
constexpr Integer PropParent = 11;

// Nil clears the event; anything else must be an event object.
void SetEvent(TComPtr<IORVOActionEvent>& AEvent, IUnknown* AValue, HRESULT& AResult)
{
    // AResult is left alone here, so the caller's initial value stands as the answer.
    if (!AValue) {
        AEvent = nullptr;
        return;
    }
    void* event = nullptr;
    // QueryInterface hands back a counted reference, so Attach takes it over without counting
    // again. If the object is no event, AEvent keeps its former value and AResult carries the
    // error.
    AResult = AValue->QueryInterface(IORVOActionEvent::IID, &event);
    if (Succeeded(AResult))
        AEvent.Attach(static_cast<IORVOActionEvent*>(event));
}

// AInstance need not be the adapter's own object: TORVOActionAdapter maps some ids onto its hotkey
// item.
void MapProperties(TORVOMappedObjectAdapter* AAdapter, TObject* AInstance,
                   std::initializer_list<std::pair<Integer, const char16_t*>> AProperties)
{
    for (const auto& [id, name] : AProperties)
        AAdapter->MapProperty(id, name, AInstance);
}

} // namespace

// --- TORVOActionCustomAdapter --------------------------------------------------------

void TORVOActionCustomAdapter::AfterConstruction()
{
    inherited::AfterConstruction();
    if (TORVOAction* action = Action()) {
        action->SetOnExecute(TNotifyEvent(this, &TORVOActionCustomAdapter::ActionExecute));
        MapProperties(this, action, {{1, u"ID"}, {2, u"Caption"}, {3, u"Category"}, {4, u"Enabled"}});
    }
}

TORVOActionCustomAdapter::~TORVOActionCustomAdapter()
{
    // An action held by reference can outlive its adapter; a handler left behind would call into a
    // destroyed object.
    if (TORVOAction* action = Action())
        action->SetOnExecute({});
}

void TORVOActionCustomAdapter::ActionExecute(TObject*)
{
    // The plug-in gets the adapter as IORVOAction, so one event object can serve several actions
    // and tell which one fired.
    if (FActionEvent)
        FActionEvent->HandleEvent(static_cast<IORVOAction*>(this));
}

void TORVOActionCustomAdapter::Localize(const UnicodeString& ASection)
{
    if (TORVOAction* action = Action())
        action->Localize(ASection);
}

TComPtr<IUnknown> TORVOActionCustomAdapter::DoGetValueAsObject(Integer AID)
{
    if (AID == PropActionEvent)
        return TComPtr<IUnknown>(FActionEvent.Get());
    return inherited::DoGetValueAsObject(AID);
}

void TORVOActionCustomAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID == PropActionEvent)
        SetEvent(FActionEvent, AValue, AResult);
    else
        inherited::DoSetValueAsObject(AID, AValue, AResult);
}

// --- TORVOActionAdapter --------------------------------------------------------------

TORVOActionAdapter::TORVOActionAdapter(TORVOHotkeyItem* AHotkeyItem)
    : TORVOActionCustomAdapter(AHotkeyItem->Action(), soReference), FHotkeyItem(AHotkeyItem)
{
}

TComPtr<IUnknown> TORVOActionAdapter::CreateObject()
{
    // The action comes first, since the hotkeys manager needs it to make the item that the adapter
    // is built on.
    auto* action = New<TORVOAction>(ActionManagerInstance());
    TORVOHotkeyItem* item;
    try {
        // Until registration succeeds no adapter stands for the action, so a failure has to free
        // it here before the exception goes on.
        item = HotkeysManagerInstance()->CustomActionRegister(action);
    } catch (...) {
        Free(action);
        throw;
    }
    return TComPtr<IUnknown>(static_cast<IORVOActionAdapter*>(New<TORVOActionAdapter>(item)));
}

void TORVOActionAdapter::AfterConstruction()
{
    inherited::AfterConstruction();
    // The base has mapped ids 1 to 4 onto the action; these three go to the hotkey item, so one
    // property list spans two objects.
    MapProperties(this, FHotkeyItem,
                  {{5, u"HotkeyLocalDefault"}, {6, u"HotkeyGlobal1Default"}, {7, u"HotkeyGlobal2Default"}});
}

TORVOActionAdapter::~TORVOActionAdapter()
{
    try {
        // Does nothing when the action was released earlier, as FHotkeyItem is nil by then.
        ReleaseAction();
    } catch (const Exception&) {
        // The action is freed all the same; a destructor has nobody to tell.
    }
}

void TORVOActionAdapter::LoadHotkeys()
{
    if (!FHotkeyItem)
        return;
    // The action may have received its ID after the item was made, so the item takes it over now,
    // before it decides whether there are settings to read.
    FHotkeyItem->SetID(static_cast<TORVOAction*>(FHotkeyItem->Action())->ID());
    if (!FHotkeyItem->ID().empty())
        FHotkeyItem->ConfigLoad(CoreConfigFile());
}

void TORVOActionAdapter::SaveHotkeys()
{
    // Relies on the ID the item already has; unlike LoadHotkeys it does not fetch the action's
    // again. After ReleaseAction nothing is written, so saving has to come first.
    if (FHotkeyItem && !FHotkeyItem->ID().empty())
        FHotkeyItem->ConfigSave(CoreConfigFile());
}

void TORVOActionAdapter::ReleaseAction()
{
    // Clearing the field before the work makes a second call, such as the one from the destructor,
    // return at once, even if this one fails halfway.
    TORVOHotkeyItem* item = std::exchange(FHotkeyItem, nullptr);
    if (!item)
        return;
    TAction* action = item->Action();
    // Frees the action on leaving the method, that is, after CustomActionUnregister has returned
    // or thrown. Freed any earlier, the manager would be handed a dangling pointer.
    struct TFreeAction {
        TAction* Action;
        ~TFreeAction() { Free(Action); }
    } freeAction{action};
    HotkeysManagerInstance()->CustomActionUnregister(action);
}

// --- TORVOCustomMenuItemAdapter ------------------------------------------------------

HRESULT TORVOCustomMenuItemAdapter::RemoveSubItems()
{
    const HRESULT result = CheckAccess();
    if (Failed(result))
        return result;
    return Guarded([&] {
        TMenuItem* item = MenuItem();
        // Going downwards keeps the lower indexes valid while items leave the menu. With sub-items
        // 0 to 4, if unregistering 4 also removes 3, Count is 3 and the turn for i = 3 is skipped.
        for (Integer i = item->Count() - 1; i >= 0; --i) {
            if (i >= item->Count())
                continue; // an earlier one took others with it
            void* adapter = nullptr;
            TMenuItem* subItem = item->Items(i);
            // An item of no adapter class has no adapter to answer.
            if (Failed(Guarded([&] { return TORVOCoreAdaptersMap::GetAdapter(subItem, IORVOMenuItem::IID, &adapter); },
                               E_NOINTERFACE)))
                continue;
            TComPtr<IORVOMenuItem> sub;
            sub.Attach(static_cast<IORVOMenuItem*>(adapter));
            CoreInstance()->UnregisterExtension(IORVOServiceMenuManager::IID, sub.Get());
        }
        return S_OK;
    });
}

Integer TORVOCustomMenuItemAdapter::GetDPI()
{
    // 96 DPI stands for 100 %, so a scale factor of 150 % gives 144. An item without a scale
    // factor counts as unscaled.
    if (auto* scalable = dynamic_cast<INUXScaleFactor*>(MenuItem()))
        return scalable->GetScaleFactor()->Apply(96);
    return 96;
}

// --- TORVOMenuItemAdapter ------------------------------------------------------------

TORVOMenuItemAdapter::TORVOMenuItemAdapter()
    : TORVOCustomMenuItemAdapter(New<TORVOMenuItem>(ActionManagerInstance()), soOwned)
{
}

TComPtr<IUnknown> TORVOMenuItemAdapter::CreateObject()
{
    return TComPtr<IUnknown>(static_cast<IORVOMenuItem*>(New<TORVOMenuItemAdapter>()));
}

void TORVOMenuItemAdapter::AfterConstruction()
{
    inherited::AfterConstruction();
    TORVOMenuItem* item = Item();
    item->SetOnClick(TNotifyEvent(this, &TORVOMenuItemAdapter::ItemClick));
    item->SetOnShow(TNotifyEvent(this, &TORVOMenuItemAdapter::ItemShow));
    // Ids 6, 7, 10 and 11 are not mapped: DoGetValueAsObject and DoSetValueAsObject below catch
    // them before the base sees them.
    MapProperties(this, item,
                  {{PropAction, u"Action"}, {2, u"ID"}, {3, u"Caption"}, {4, u"Enabled"}, {5, u"Style"},
                   {12, u"Visible"}, {13, u"Checked"}, {14, u"Default"}, {15, u"ShortCut"}});
}

TORVOMenuItemAdapter::~TORVOMenuItemAdapter()
{
    try {
        SetParentMenuItem(nullptr);
    } catch (const Exception&) {
        // Leaving a parent raises nothing; the item goes in any case.
    }
    if (TORVOMenuItem* item = Item()) {
        // Matters for an item the adapter does not own, which lives on after it.
        item->SetOnClick({});
        item->SetOnShow({});
    }
}

void TORVOMenuItemAdapter::ItemClick(TObject*)
{
    if (FActionEvent)
        FActionEvent->HandleEvent(static_cast<IORVOMenuItem*>(this));
}

void TORVOMenuItemAdapter::ItemShow(TObject*)
{
    if (FActionOnShowEvent)
        FActionOnShowEvent->HandleEvent(static_cast<IORVOMenuItem*>(this));
}

void TORVOMenuItemAdapter::Localize(const UnicodeString& ASection)
{
    if (TORVOMenuItem* item = Item())
        item->Localize(ASection);
}

TComPtr<IORVOImage> TORVOMenuItemAdapter::GlyphImage()
{
    TNUXGlyph* glyph = Item()->Glyph();
    if (glyph->Empty())
        return nullptr;
    TBitmap bitmap;
    glyph->Image()->SaveToBitmap(&bitmap);
    return TComPtr<IORVOImage>(static_cast<IORVOImage*>(New<TORVOImageAdapter>(&bitmap)));
}

HRESULT TORVOMenuItemAdapter::SetGlyphImage(IORVOImage* AValue)
{
    TNUXGlyph* glyph = Item()->Glyph();
    // The two sides are multiplied as Int64 below, since 65536 by 65536 would wrap to 0 in 32 bits
    // and slip under a pixel limit.
    Integer width = 0, height = 0;
    if (!AValue || Failed(AValue->GetSize(&width, &height))) {
        glyph->Clear();
        return S_OK;
    }
    // The size comes from the plug-in: keep it within what a bitmap can be.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        Int64(width) * height > kMaxImagePixels)
        return E_INVALIDARG;
    // A 32-bit bitmap has room for the image's alpha. Premultiplied means the colours are already
    // scaled by it: white at alpha 128 is stored as 128, not 255.
    TNUXBitmap bitmap(width, height, pf32bit, true);
    bitmap.SetAlphaFormat(afPremultiplied);
    AValue->Draw(bitmap.Canvas()->Handle(), TRect{0, 0, width, height}, 0, nullptr);
    // Tells the glyph for which scale the picture was made; an image that does not report a DPI
    // counts as 96.
    Integer dpi = 96;
    if (TComPtr<IORVODPIAware> aware; Supports(AValue, aware))
        dpi = aware->GetDPI();
    glyph->ImportFromImage(&bitmap, dpi);
    return S_OK;
}

void TORVOMenuItemAdapter::SetParentMenuItem(IORVOMenuItem* AValue)
{
    // Setting the same parent again leaves the item in its place instead of moving it to the end.
    // Nil with no parent recorded also ends here, so an existing item that the program put in a
    // menu stays there.
    if (AValue == FParentMenuItem.Get())
        return;
    TORVOMenuItem* item = Item();
    TMenuItem* target = nullptr;
    bool after = false;
    if (AValue) {
        // Everything is checked before the item leaves its parent, so that a
        // refused parent leaves it where it was.
        TObject* object = nullptr;
        HRESULT result;
        if (!ExtractObject(AValue, TMenuItem::StaticClass(), object, false, result) || !object)
            throw Exception(SInvalidMenuHandle);
        target = static_cast<TMenuItem*>(object);
        // Walks from the new parent up to the root. With File > Export > PDF, moving File under
        // PDF meets File on the way and is refused, since the menu would become a ring.
        for (TMenuItem* up = target; up; up = up->Parent())
            if (up == item)
                throw Exception(SMenuCannotBeParent);
        TComPtr<IORVOMenuPlaceHolder> holder;
        // With a holder in imAfter mode the item really joins the holder's own parent, so a holder
        // that has none is refused.
        after = Supports(AValue, holder) && holder->GetInsertMode() == imAfter;
        if (after && !target->Parent())
            throw Exception(SInvalidMenuHandle);
    }
    if (item && item->Parent())
        item->Parent()->Remove(item);
    if (item && target) {
        // MenuIndex is read after the removal above. If the item stood at 1 and the holder at 3 of
        // the same menu, the holder is at 2 by now and the item goes to 3, right behind it.
        if (after)
            target->Parent()->Insert(target->MenuIndex() + 1, item);
        else
            target->Add(item);
    }
    // Keeps the object that was passed in, even when it is a place holder and the item sits beside
    // it, so reading id 11 returns what was set.
    FParentMenuItem = AValue;
}

TComPtr<IUnknown> TORVOMenuItemAdapter::DoGetValueAsObject(Integer AID)
{
    switch (AID) {
    case PropClickEvent:
        return TComPtr<IUnknown>(FActionEvent.Get());
    case PropShowEvent:
        return TComPtr<IUnknown>(FActionOnShowEvent.Get());
    case PropGlyph:
        return TComPtr<IUnknown>(GlyphImage().Get());
    case PropParent:
        return TComPtr<IUnknown>(FParentMenuItem.Get());
    default:
        return inherited::DoGetValueAsObject(AID);
    }
}

void TORVOMenuItemAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    switch (AID) {
    case PropClickEvent:
        SetEvent(FActionEvent, AValue, AResult);
        return;
    case PropShowEvent:
        SetEvent(FActionOnShowEvent, AValue, AResult);
        return;
    case PropGlyph: {
        TComPtr<IORVOImage> image;
        // Nil passes and clears the glyph; an object that is no image is refused before the glyph
        // is touched.
        if (AValue && !Supports(AValue, image)) {
            AResult = E_INVALIDARG;
            return;
        }
        AResult = SetGlyphImage(image.Get());
        return;
    }
    case PropParent: {
        TComPtr<IORVOMenuItem> parent;
        if (AValue && !Supports(AValue, parent)) {
            AResult = E_INVALIDARG;
            return;
        }
        // A refused parent shows as an exception here, not in AResult as a refused glyph does.
        SetParentMenuItem(parent.Get());
        return;
    }
    default:
        inherited::DoSetValueAsObject(AID, AValue, AResult);
    }
}

// --- Unit ---------------------------------------------------------------------------

const TUnit ORVOActionsServicesAdaptersUnit = {
    "ORVO.Actions.Services.Adapters",
    [] {
        TORVOCoreAdaptersMap::Register<TORVOMenuItemAdapter>(TORVOMenuItem::StaticClass());
        // Adapters made through the map for actions are of the plain class: they have no hotkey
        // item, so they offer neither hotkey loading nor ReleaseAction.
        TORVOCoreAdaptersMap::Register<TORVOActionCustomAdapter>(TORVOAction::StaticClass());
    },
    nullptr,
};
