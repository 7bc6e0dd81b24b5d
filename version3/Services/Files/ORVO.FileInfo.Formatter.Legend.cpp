/*
 * Shows the keys of the localization's Templates section as a popup menu and hands the chosen one
 * on: to the linked edit if there is one, otherwise to the event handler given for that showing.
 * DoPopup rebuilds the items each time, a click runs through ItemClick to DeliverItem, and the
 * handler is held until Popup returns. FormatterLegend creates the shared menu at first use and
 * FreeFormatterLegend ends it.
 */
#include "version3/Services/Files/ORVO.FileInfo.Formatter.Legend.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileInfoFormatterLegend)

namespace {
TORVOFileInfoFormatterLegend* GLegend = nullptr;

// The edit a text goes into: a NUX edit's inner edit, or a plain edit.
TCustomEdit* EditOf(TComponent* AControl)
{
    if (auto* nuxEdit = dynamic_cast<TNUXCustomEdit*>(AControl))
        AControl = nuxEdit->InnerEdit();
    // Null, for no linked control or one that is no edit, makes DeliverItem turn to the handler.
    return dynamic_cast<TCustomEdit*>(AControl);
}
} // namespace

TORVOFileInfoFormatterLegend::TORVOFileInfoFormatterLegend(TComponent* AOwner) : TNUXPopup(AOwner) {}

void TORVOFileInfoFormatterLegend::Popup(const TRect& AScreenRect, IORVOActionEvent* AEventsHandler)
{
    FEventsHandler = AEventsHandler;
    // Clears the handler after the posted click has run, and also when the popup raises.
    struct TForget {
        TComPtr<IORVOActionEvent>& Handler;
        ~TForget() { Handler = nullptr; }
    } forget{FEventsHandler};
    PopupUnderControl(AScreenRect);
    // The chosen item's click is posted: it runs once the menu has closed.
    Application->ProcessMessages();
}

void TORVOFileInfoFormatterLegend::SetLinkedControl(TComponent* AControl)
{
    if (FLinkedControl == AControl)
        return;
    if (FLinkedControl)
        FLinkedControl->RemoveFreeNotification(this);
    FLinkedControl = AControl;
    // Lets Notification null the pointer when the control is destroyed first.
    if (FLinkedControl)
        FLinkedControl->FreeNotification(this);
}

void TORVOFileInfoFormatterLegend::DoPopup(TObject* ASender)
{
    // The language may have changed since the last showing.
    Items()->Clear();
    TStringList keys;
    TNUXLocalization* localization = CurrentLocalization();
    if (localization)
        localization->ReadKeys(u"Templates", &keys);
    // Without a localization keys stays empty, so the null pointer is not used.
    for (Integer i = 0; i < keys.Count(); ++i) {
        auto* item = New<TMenuItem>(this);
        item->SetCaption(localization->ReadString(u"Templates", keys.Strings(i), keys.Strings(i)));
        // The raw key, which DeliverItem prefers; the caption may be a translation.
        item->SetHint(keys.Strings(i));
        item->SetOnClick(TNotifyEvent(this, &TORVOFileInfoFormatterLegend::ItemClick));
        Items()->Add(item);
    }
    TNUXPopup::DoPopup(ASender);
}

void TORVOFileInfoFormatterLegend::ItemClick(TObject* ASender)
{
    if (auto* item = dynamic_cast<TMenuItem*>(ASender))
        DeliverItem(item);
}

void TORVOFileInfoFormatterLegend::DeliverItem(TMenuItem* AItem)
{
    UnicodeString text = AItem->Hint().empty() ? AItem->Caption() : AItem->Hint();
    // Menu captions mark the access key with an ampersand, so &Title is delivered as Title.
    std::erase(text, u'&');
    if (TCustomEdit* edit = EditOf(FLinkedControl))
        edit->SetSelText(text);
    else if (FEventsHandler)
        FEventsHandler->HandleEvent(CreateString(text).Get());
}

void TORVOFileInfoFormatterLegend::Notification(TComponent* AComponent, TOperation AOperation)
{
    TNUXPopup::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FLinkedControl)
        FLinkedControl = nullptr;
}

TORVOFileInfoFormatterLegend* FormatterLegend()
{
    if (!GLegend)
        GLegend = New<TORVOFileInfoFormatterLegend>(nullptr);
    return GLegend;
}

void FreeFormatterLegend()
{
    Free(GLegend);
    GLegend = nullptr;
}

} // namespace v3
