/*
 * Puts image lists, menu items and popup menus behind plug-in interfaces, and registers the
 * factories by which the adapters map wraps engine objects, tree list parts included. Most methods
 * follow one path: test the out-pointer, clear it where it holds an interface, then do the work in
 * a lambda passed to CheckedCall together with the result of CheckAccess. Menu items and popup
 * menus share the same helpers, because a popup menu's entries are the children of its root item.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.h"

#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"
#include "NUX/Base/NUX.Utils.Common.h" // E_HANDLE
#include "NUX/Controls/NUX.UI.Editors.h"
#include "platform/gfx/GdiLimits.h"

// QueryInterface can find only what is listed for the class, so an interface added to the C++
// bases needs a line here too. TORVOUIImageList below lists none and relies on these.
IMPLEMENT_CLASS(TORVOUICustomImageList, [](TClassBuilder<TORVOUICustomImageList>& c) {
    c.Implements<IORVOUIImageList>();
    c.Implements<IORVOUIImageList2>();
    c.Implements<IORVODPIAware>();
})
IMPLEMENT_CLASS(TORVOUIImageList)
IMPLEMENT_CLASS(TORVOUIMenuItemAdapter, [](TClassBuilder<TORVOUIMenuItemAdapter>& c) {
    c.Implements<IORVOUIMenuItem>();
})
IMPLEMENT_CLASS(TORVOUIPopupMenu, [](TClassBuilder<TORVOUIPopupMenu>& c) { c.Implements<IORVOUIPopupMenu>(); })

// --- TORVOUICustomImageList ------------------------------------------------------

TComPtr<IUnknown> TORVOUICustomImageList::CreateAdapter(TObject* AObject, TStreamOwnership)
{
    // A null pointer or an object of another class comes out of the cast as null and gets no
    // adapter. The ownership argument is not consulted.
    auto* list = dynamic_cast<TNUXImageList*>(AObject);
    if (!list)
        return nullptr;
    return TComPtr<IUnknown>(static_cast<IORVOUIImageList*>(New<TORVOUICustomImageList>(list)));
}

HRESULT TORVOUICustomImageList::Add(IORVOImage* AImage)
{
    // Tested ahead of CheckAccess, so a null image gives E_INVALIDARG whatever state the list is
    // in.
    if (!AImage)
        return E_INVALIDARG;
    return CheckedCall(CheckAccess(), [&] {
        // Starting from zero means that an image which reports success without writing a size is
        // refused by the check below. That check multiplies in Int64 because in 32 bits a size
        // such as 65536 by 65536 would wrap round to 0 and pass.
        Integer width = 0, height = 0;
        if (const HRESULT size = AImage->GetSize(&width, &height); Failed(size))
            return size;
        // The size comes from the plug-in's image: no bitmap it cannot hold.
        if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
            Int64(width) * height > kMaxImagePixels)
            return E_INVALIDARG;
        // The deleter frees the bitmap on each way out, exceptions included. It still belongs to
        // this function after it has been passed to the list.
        std::unique_ptr<TBitmap, void (*)(TBitmap*)> bitmap(New<TBitmap>(), [](TBitmap* b) { Free(b); });
        // Four bytes a pixel leave room for an alpha channel; a 16 by 16 image takes 1024 bytes.
        // The format is set first so that the size is applied to a bitmap of that format.
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetSize(width, height);
        AImage->Draw(bitmap->Canvas()->Handle(), TRect{0, 0, width, height}, 0, nullptr);
        ImageList()->Add(bitmap.get(), nullptr);
        return S_OK;
    });
}

HRESULT TORVOUICustomImageList::Clear()
{
    return CheckedCall(CheckAccess(), [&] {
        ImageList()->Clear();
        return S_OK;
    });
}

HRESULT TORVOUICustomImageList::Delete(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] {
        // Valid indexes run from 0 to Count - 1, so an empty list refuses every index.
        if (AIndex < 0 || AIndex >= ImageList()->Count())
            return E_UNEXPECTED;
        ImageList()->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOUICustomImageList::Draw(HDC DC, Integer AIndex, Integer X, Integer Y, LongBool AEnabled)
{
    // The list is needed here for its size, before DrawEx makes the access check, hence the test
    // for null. A 16 by 16 list drawn at 10, 20 gives the rectangle 10, 20, 26, 36. With no list,
    // the answer is whatever CheckAccess reports.
    if (TNUXImageList* list = ImageList())
        return DrawEx(DC, AIndex, TRect{X, Y, X + list->Width(), Y + list->Height()}, AEnabled);
    return CheckAccess();
}

HRESULT TORVOUICustomImageList::DrawEx(HDC DC, Integer AIndex, const TRect& R, LongBool AEnabled)
{
    return CheckedCall(CheckAccess(), [&] {
        // The canvas only borrows the caller's DC. Resetting the handle before Free keeps the
        // canvas from disposing of a DC it does not own, also when drawing throws.
        std::unique_ptr<TCanvas, void (*)(TCanvas*)> canvas(New<TCanvas>(), [](TCanvas* c) {
            c->SetHandle(0);
            Free(c);
        });
        canvas->SetHandle(DC);
        canvas->Lock();
        ImageListDraw(canvas.get(), R, ImageList(), AEnabled != 0, AIndex);
        canvas->Unlock();
        return S_OK;
    });
}

HRESULT TORVOUICustomImageList::LoadFromResource(NativeUInt AInstance, const char16_t* AResName,
                                                 const char16_t* AResType)
{
    return CheckedCall(CheckAccess(), [&] {
        // Here the arguments are tested inside the lambda, after the access check, unlike the null
        // test in Add.
        if (!AResName || !AResType)
            return E_INVALIDARG;
        ImageList()->LoadFromResource(HINSTANCE(AInstance), AResName, AResType);
        return S_OK;
    });
}

// -1 sets a refused call apart from an empty list, which gives 0.
Integer TORVOUICustomImageList::GetCount() { return Succeeded(CheckAccess()) ? ImageList()->Count() : -1; }

HRESULT TORVOUICustomImageList::GetSize(TSize* ASize)
{
    if (!ASize)
        return E_POINTER;
    return CheckedCall(CheckAccess(), [&] {
        *ASize = {ImageList()->Width(), ImageList()->Height()};
        return S_OK;
    });
}

HRESULT TORVOUICustomImageList::SetSize(TSize ASize)
{
    return CheckedCall(CheckAccess(), [&] {
        ImageList()->SetHeight(ASize.cy);
        ImageList()->SetWidth(ASize.cx);
        return S_OK;
    });
}

// 96 is the Windows DPI for 100% scaling, so a caller that scales by the answer gets a factor of 1
// when access is refused.
Integer TORVOUICustomImageList::GetDPI() { return Succeeded(CheckAccess()) ? ImageList()->SourceDPI() : 96; }

HRESULT TORVOUICustomImageList::SetDPI(Integer AValue)
{
    return CheckedCall(CheckAccess(), [&] {
        ImageList()->SetSourceDPI(AValue);
        return S_OK;
    });
}

// --- Menu items --------------------------------------------------------------------

namespace {

// The adapter of a sub-item (its own, else a new one through the map) queried for IID.
HRESULT GetMenuItemAdapter(TMenuItem* AParent, Integer AIndex, const TGUID& IID, void** AObject)
{
    if (AIndex < 0 || AIndex >= AParent->Count())
        return E_UNEXPECTED;
    return TORVOCoreAdaptersMap::GetAdapter(AParent->Items(AIndex), IID, AObject);
}

HRESULT DeleteMenuItem(TMenuItem* AParent, Integer AIndex)
{
    if (AIndex < 0 || AIndex >= AParent->Count())
        return E_UNEXPECTED;
    // The pointer is fetched first because the item can no longer be reached through the parent
    // once it is taken out. Delete detaches the item and Free destroys it.
    TMenuItem* item = AParent->Items(AIndex);
    AParent->Delete(AIndex);
    Free(item);
    return S_OK;
}

void DeleteMenuItems(TMenuItem* AParent)
{
    // Working from the end keeps the remaining indexes unchanged: three items go as 2, 1, 0. The
    // index is in range on every pass, so each one removes an item and the loop ends.
    while (AParent->Count() > 0)
        DeleteMenuItem(AParent, AParent->Count() - 1);
}

} // namespace

TComPtr<IORVOUIMenuItem> TORVOUIMenuItemAdapter::AddItem(TMenuItem* AParent, IORVOString* AID)
{
    // The result is a pointer with no room for an error code, so a missing manager is reported by
    // an exception.
    TORVOServiceActionManager* manager = ActionManagerInstance();
    if (!manager)
        throw Exception(u"FORVOActionManager is nil");
    auto* item = New<TORVOMenuItem>(manager);
    // Until Add succeeds, the new item hangs in no menu, so a throw on the way has to free it
    // here. With a null AID the item gets neither an ID nor a localized text.
    try {
        if (AID) {
            item->SetID(IORVOStringToString(AID));
            item->Localize(u"Common");
        }
        AParent->Add(item);
    } catch (...) {
        Free(item);
        throw;
    }
    // Made directly and not through the map, since an item created a moment ago cannot have an
    // adapter to find.
    return TComPtr<IORVOUIMenuItem>(static_cast<IORVOUIMenuItem*>(New<TORVOUIMenuItemAdapter>(item)));
}

HRESULT TORVOUIMenuItemAdapter::RemoveSubItems()
{
    return CheckedCall(CheckAccess(), [&] {
        DeleteMenuItems(Item());
        return S_OK;
    });
}

HRESULT TORVOUIMenuItemAdapter::Add(IORVOString* AID, IORVOUIMenuItem** AMenuItem)
{
    if (!AMenuItem)
        return E_POINTER;
    *AMenuItem = nullptr;
    // The out-pointer was cleared above, so a failed call leaves null and not an old value. Detach
    // passes the reference on to the caller, who releases it.
    return CheckedCall(CheckAccess(), [&] {
        *AMenuItem = AddItem(Item(), AID).Detach();
        return S_OK;
    });
}

HRESULT TORVOUIMenuItemAdapter::Delete(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] { return DeleteMenuItem(Item(), AIndex); });
}

HRESULT TORVOUIMenuItemAdapter::Get(Integer AIndex, const TGUID& IID, void** AItem)
{
    if (!AItem)
        return E_POINTER;
    *AItem = nullptr;
    return CheckedCall(CheckAccess(), [&] { return GetMenuItemAdapter(Item(), AIndex, IID, AItem); });
}

Integer TORVOUIMenuItemAdapter::GetCount() { return Succeeded(CheckAccess()) ? Item()->Count() : -1; }

// --- TORVOUIPopupMenu ------------------------------------------------------------

HRESULT TORVOUIPopupMenu::Add(IORVOString* AID, IORVOUIMenuItem** AItem)
{
    if (!AItem)
        return E_POINTER;
    *AItem = nullptr;
    // The menu's root item acts as the parent, so the entry is made by the same code as a
    // sub-item.
    return CheckedCall(CheckAccess(), [&] {
        *AItem = TORVOUIMenuItemAdapter::AddItem(Menu()->Items(), AID).Detach();
        return S_OK;
    });
}

HRESULT TORVOUIPopupMenu::Delete(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] { return DeleteMenuItem(Menu()->Items(), AIndex); });
}

HRESULT TORVOUIPopupMenu::DeleteChildren()
{
    return CheckedCall(CheckAccess(), [&] {
        DeleteMenuItems(Menu()->Items());
        return S_OK;
    });
}

HRESULT TORVOUIPopupMenu::Get(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return CheckedCall(CheckAccess(), [&] { return GetMenuItemAdapter(Menu()->Items(), AIndex, IID, AObject); });
}

Integer TORVOUIPopupMenu::GetCount() { return Succeeded(CheckAccess()) ? Menu()->Items()->Count() : -1; }

void TORVOUIPopupMenu::DoPopupEvent(Integer X, Integer Y)
{
    // Without a handler for this interface the event is skipped and the menu still opens.
    if (auto events = Events<IORVOUIPopupEvents>())
        events->OnContextPopup(static_cast<IORVOUIPopupMenu*>(this), X, Y);
}

HRESULT TORVOUIPopupMenu::Popup(Integer X, Integer Y)
{
    return CheckedCall(CheckAccess(), [&] {
        // The handler, or a command chosen while the menu is open, may release the last outside
        // reference. This one keeps the adapter alive until the call returns. The event comes
        // before the menu is shown, so the handler can still change the entries.
        TComPtr<IUnknown> keepAlive(static_cast<IORVOUIPopupMenu*>(this));
        DoPopupEvent(X, Y);
        Menu()->Popup(X, Y);
        return S_OK;
    });
}

HRESULT TORVOUIPopupMenu::Popup2(TRect R)
{
    return CheckedCall(CheckAccess(), [&] {
        TComPtr<IUnknown> keepAlive(static_cast<IORVOUIPopupMenu*>(this));
        // The handler gets the middle of the rectangle, while the menu itself is placed by the
        // whole rectangle. A rectangle from 10, 20 to 50, 40 reports 30, 30.
        DoPopupEvent((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        Menu()->PopupUnderControl(R);
        return S_OK;
    });
}

// --- Unit ----------------------------------------------------------------------

const TUnit ORVOCoreServicesGUIControlsUnit = {
    "ORVO.Core.Services.GUI.Controls",
    [] {
        // These must be in place before the map is asked for an adapter of such an object. The
        // first two classes bring a factory function of their own.
        TORVOCoreAdaptersMap::Register(TNUXImageList::StaticClass(), &TORVOUICustomImageList::CreateAdapter);
        TORVOCoreAdaptersMap::Register(TNUXEditButton::StaticClass(), &TORVOUIBaseButtonedEditButton::CreateAdapter);
        // The template form needs no factory function: it takes the adapter class, which can be
        // constructed from the object and an ownership value.
        TORVOCoreAdaptersMap::Register<TORVOUITreeListColumn>(TNUXTreeListColumn::StaticClass());
        TORVOCoreAdaptersMap::Register<TORVOUITreeListGroup>(TNUXTreeListGroup::StaticClass());
        TORVOCoreAdaptersMap::Register<TORVOUITreeListNode>(TNUXTreeListNode::StaticClass());
    },
    nullptr,
};
