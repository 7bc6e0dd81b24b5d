/*
 * Fills a popup menu with the macros of a formatter and passes the picked one to an edit control
 * or to a plug-in's event handler. A Popup call records the receiver and the formatter class, the
 * menu's popup event rebuilds the items, and a click ends in DeliverMacro. Pending messages are
 * processed before the receiver is dropped, because the click arrives late. The service at the end
 * offers plug-ins template formatting and this same menu; the unit entry registers it with the
 * core and takes it down again.
 */
#include "Media/ORVO.FileInfo.Formatter.Legend.h"

#include <map>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TORVOFileInfoFormatterLegend)
IMPLEMENT_CLASS(TORVOFileInfoFormatterService, [](TClassBuilder<TORVOFileInfoFormatterService>& c) {
    c.Implements<IORVOServiceFileInfoFormatter, IORVOServiceFileInfoFormatterUtils>();
})

namespace {

constexpr Byte HiddenMacroCategory = 255;

TORVOFileInfoFormatterLegend* SharedLegend = nullptr;
TComPtr<IUnknown> FormatterService;

TORVOFileInfoFormatter* NewPlayerFormatter() { return New<TORVOFileInfoFormatter>(); }

} // namespace

const TUnit ORVOFileInfoFormatterUnit = {
    "ORVO.FileInfo.Formatter",
    [] {
        FormatterService = static_cast<IORVOServiceFileInfoFormatter*>(New<TORVOFileInfoFormatterService>());
        CoreInstance()->RegisterService(FormatterService.Get());
    },
    [] {
        // The service is withdrawn before the shared formatter and the legend it uses are freed.
        // The core may already be gone, and then there is nothing to unregister from.
        if (TORVOCore* core = CoreInstance())
            core->UnregisterService(FormatterService.Get());
        FormatterService = nullptr;
        FinalizeFileInfoFormatter();
        FreeAndNil(SharedLegend);
    },
};

void acFormatStringEnumMacros(TORVOFileInfoFormatterClass AFormatterClass, TMenuItem* ARootItem,
                              bool AUseBBCFormatting, const TNotifyEvent& AClickEvent)
{
    // The formatter lives just for this call. The function pointers it enumerates are not kept;
    // the menu items hold texts.
    std::unique_ptr<TORVOFileInfoFormatter, void (*)(TObject*)> formatter(
        (AFormatterClass ? AFormatterClass : &NewPlayerFormatter)(), &Free);
    // The legend calls this at every popup, so items left from the last one would show up twice.
    ARootItem->Clear();
    std::map<Byte, TMenuItem*> categories;
    const UnicodeString pattern = AUseBBCFormatting ? u"[B]%s[/B]%s" : u"%s%s";
    formatter->EnumMacros([&](const UnicodeString& AText, TNUXExpressionEvalFunction* AFunction) {
        if (AFunction->FCategory == HiddenMacroCategory)
            return;
        // The reference points into the map: a category met for the first time yields a null slot,
        // and filling it puts later macros of that category into the same submenu.
        TMenuItem*& category = categories[AFunction->FCategory];
        if (!category) {
            const UnicodeString key = IntToStr(AFunction->FCategory);
            category = AddMenuItem(ARootItem, ReadLocalizedString(u"Templates.Categories", key, key), 0, {});
        }
        // With BB codes, %Title becomes [B]%Title[/B] followed by its description. The bare macro
        // text goes along as the hint, which keeps the markup out of what a click delivers.
        const UnicodeString caption = Format(pattern, {AText, ReadLocalizedString(u"Templates", AText, u"")});
        AddMenuItem(category, caption, AText, 0, AClickEvent, 0);
    });
}

bool InsertTextIntoEdit(const UnicodeString& AValue, TControl* AControl)
{
    if (!AControl)
        AControl = Screen->ActiveControl();
    if (auto* box = dynamic_cast<TNUXCustomEdit*>(AControl))
        AControl = box->InnerEditor();
    // Null passes through dynamic_cast as null, so having no focused control or no inner editor
    // also ends in false.
    auto* edit = dynamic_cast<TCustomEdit*>(AControl);
    if (!edit)
        return false;
    edit->SetSelText(AValue);
    return true;
}

// --- TORVOFileInfoFormatterLegend ---------------------------------------------------

TORVOFileInfoFormatterLegend::TORVOFileInfoFormatterLegend(TComponent* AOwner) : TNUXPopupMenu(AOwner)
{
    // The items are built when the menu opens, so the formatter class that a Popup overload stored
    // just before takes effect.
    SetOnPopup(TNotifyEvent(this, &TORVOFileInfoFormatterLegend::RebuildItems));
}

void TORVOFileInfoFormatterLegend::RebuildItems(TObject*)
{
    acFormatStringEnumMacros(FFormatterClass, Items(), Style()->AllowBBCodes(),
                             TNotifyEvent(this, &TORVOFileInfoFormatterLegend::ItemClick));
}

void TORVOFileInfoFormatterLegend::ItemClick(TObject* ASender) { DeliverMacro(static_cast<TMenuItem*>(ASender)); }

void TORVOFileInfoFormatterLegend::DeliverMacro(TMenuItem* AItem)
{
    UnicodeString text = AItem->Hint().empty() ? AItem->Caption() : AItem->Hint();
    std::erase(text, u'&');
    // Without the first test, a null receiver would make InsertTextIntoEdit fall back to the
    // focused control. A receiver that is no edit makes it return false, and the text goes on to
    // the handler.
    if (FReceiver1 && InsertTextIntoEdit(text, FReceiver1))
        return;
    if (FReceiver2)
        FReceiver2->HandleEvent(ORVOString(text).Get());
}

void TORVOFileInfoFormatterLegend::BindReceiver(TControl* AControl)
{
    // The notification link follows the pointer: the old control is unlinked before the new one is
    // linked, and passing null just unbinds.
    if (FReceiver1)
        FReceiver1->RemoveFreeNotification(this);
    FReceiver1 = AControl;
    if (FReceiver1)
        FReceiver1->FreeNotification(this);
}

void TORVOFileInfoFormatterLegend::Notification(TComponent* AComponent, TOperation AOperation)
{
    TNUXPopupMenu::Notification(AComponent, AOperation);
    // The control may be destroyed while the menu is open. Clearing the pointer keeps DeliverMacro
    // and BindReceiver from touching a dead object.
    if (AOperation == opRemove && AComponent == FReceiver1)
        FReceiver1 = nullptr;
}

void TORVOFileInfoFormatterLegend::Popup(const TRect& AScreenRect, IORVOActionEvent* AHandler,
                                         TORVOFileInfoFormatterClass AFormatterClass)
{
    FReceiver2 = AHandler;
    FFormatterClass = AFormatterClass;
    SetPopupComponent(nullptr);
    PopupUnderControl(AScreenRect);
    // The chosen item's command comes after the menu closed.
    Application->ProcessMessages();
    // DeliverMacro reads the handler during the click, so clearing it before the messages ran
    // would lose the choice.
    FReceiver2 = nullptr;
}

void TORVOFileInfoFormatterLegend::Popup(TNUXEditButtonSubControl* AControl,
                                         TORVOFileInfoFormatterClass AFormatterClass)
{
    TWinControl* owner = AControl ? AControl->OwnerControl() : nullptr;
    if (!owner)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The overload called here takes client coordinates and converts them back, so the menu opens
    // where the mouse is.
    Popup(owner, owner->ScreenToClient(TPoint{cursor.x, cursor.y}), AFormatterClass);
}

void TORVOFileInfoFormatterLegend::Popup(TWinControl* AControl, const TPoint& ALocalPoint,
                                         TORVOFileInfoFormatterClass AFormatterClass)
{
    BindReceiver(AControl);
    FFormatterClass = AFormatterClass;
    SetPopupComponent(AControl);
    const TPoint screen = AControl->ClientToScreen(ALocalPoint);
    TNUXPopupMenu::Popup(screen.X, screen.Y);
    Application->ProcessMessages();
    // Unbinding has to wait for the pending click. A control left bound would take the macro of a
    // later popup that was meant for a handler.
    BindReceiver(nullptr);
    SetPopupComponent(nullptr);
}

TORVOFileInfoFormatterLegend* FileInfoFormatterLegendInstance()
{
    CheckIsMainThread();
    if (!SharedLegend) {
        // Created without an owner, so the unit's shutdown has to free it. The pointer has no lock
        // and relies on the main thread check above.
        SharedLegend = New<TORVOFileInfoFormatterLegend>(nullptr);
        SharedLegend->Style()->SetAllowBBCodes(true);
    }
    return SharedLegend;
}

// --- TORVOFileInfoFormatterService ------------------------------------------------------

HRESULT TORVOFileInfoFormatterService::Format(IORVOString* ATemplate, IORVOFileInfo* AFileInfo, Integer AReserved,
                                              IUnknown*, IORVOString** AFormattedResult)
{
    // The result is set to null before the remaining checks, so a refused call leaves no stale
    // pointer with the caller. On success the caller gets a reference of its own to release.
    if (!AFormattedResult)
        return E_POINTER;
    *AFormattedResult = nullptr;
    if (!ATemplate || AReserved != 0)
        return E_INVALIDARG;
    return Guarded([&] {
        const UnicodeString text = IORVOStringToString(ATemplate);
        UnicodeString result;
        if (AFileInfo) {
            TComPtr<IORVOFileInfoAdapter> adapter;
            // A file info that cannot hand out its data through the adapter is refused; the demo
            // track stands in just for a null one.
            if (!Supports(AFileInfo, adapter) || !adapter->GetData())
                return E_INVALIDARG;
            result = FormatFileInfo(text, adapter->GetData(), adapter->GetFileIndex(), {});
        } else
            result = FormatFileInfoPreview(text, nullptr);
        *AFormattedResult = ORVOString(result).Detach();
        return S_OK;
    });
}

HRESULT TORVOFileInfoFormatterService::ShowMacrosLegend(const TRect& AScreenTarget, Integer AReserved,
                                                        IUnknown* AEventsHandler)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    TComPtr<IORVOActionEvent> handler;
    if (AReserved != 0 || !AEventsHandler || !Supports(AEventsHandler, handler))
        return S_OK;
    return Guarded([&] {
        FileInfoFormatterLegendInstance()->Popup(AScreenTarget, handler.Get());
        return S_OK;
    });
}
