#pragma once
// The macros legend shown beside template edits: a popup menu of every
// macro of a formatter grouped by category, which puts the chosen macro into
// the edit or hands it to a plug-in; and the formatter service that plug-ins
// reach through the core.
#include "Core/ORVO.Actions.Services.h"
#include "Media/ORVO.FileInfo.Formatter.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/classes/Units.h"

class TNUXEditButtonSubControl;

struct IORVOServiceFileInfoFormatter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileInfoFormatter, IUnknown, "{4F52564F-5372-7646-6C49-6E66466D7400}")
    // Without a file info, the demo track.
    virtual HRESULT Format(IORVOString* ATemplate, IORVOFileInfo* AFileInfo, Integer AReserved,
                           IUnknown* AAdditionalInfo, IORVOString** AFormattedResult) = 0;
};

struct IORVOServiceFileInfoFormatterUtils : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileInfoFormatterUtils, IUnknown, "{4F52564F-5372-7646-6C49-6E66466D7455}")
    // Main thread only; the chosen macro goes to the handler's IORVOActionEvent.
    virtual HRESULT ShowMacrosLegend(const TRect& AScreenTarget, Integer AReserved, IUnknown* AEventsHandler) = 0;
};

// Start-up registers the formatter service; shutdown frees the shared
// formatter and the legend.
extern const TUnit ORVOFileInfoFormatterUnit;

// The macros of the formatter (nullptr: the player's) as items under the
// root, in submenus per category; each item's hint is the macro text.
void acFormatStringEnumMacros(TORVOFileInfoFormatterClass AFormatterClass, TMenuItem* ARootItem,
                              bool AUseBBCFormatting, const TNotifyEvent& AClickEvent);
// Replaces the selection of the edit (nullptr: the focused control); a
// TNUXCustomEdit stands for its inner edit. False for other controls.
bool InsertTextIntoEdit(const UnicodeString& AValue, TControl* AControl = nullptr);

class TORVOFileInfoFormatterLegend : public TNUXPopupMenu {
    DECLARE_CLASS(TORVOFileInfoFormatterLegend, TNUXPopupMenu)
public:
    explicit TORVOFileInfoFormatterLegend(TComponent* AOwner);

    // Under the rectangle; the chosen macro goes to the handler.
    void Popup(const TRect& AScreenRect, IORVOActionEvent* AHandler,
               TORVOFileInfoFormatterClass AFormatterClass = nullptr);
    // At the mouse, for the edit that owns the button.
    void Popup(TNUXEditButtonSubControl* AControl, TORVOFileInfoFormatterClass AFormatterClass = nullptr);
    // At a point of the control's client area; the chosen macro goes into it.
    void Popup(TWinControl* AControl, const TPoint& ALocalPoint, TORVOFileInfoFormatterClass AFormatterClass = nullptr);
    using TNUXPopupMenu::Popup;

    // What a click delivers: the item's hint (else its caption) without "&".
    void DeliverMacro(TMenuItem* AItem);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void RebuildItems(TObject* ASender);
    void ItemClick(TObject* ASender);
    void BindReceiver(TControl* AControl);

    TORVOFileInfoFormatterClass FFormatterClass = nullptr;
    TControl* FReceiver1 = nullptr;
    TComPtr<IORVOActionEvent> FReceiver2;
};

// Created on first use, with BB codes in its captions; main thread.
TORVOFileInfoFormatterLegend* FileInfoFormatterLegendInstance();

class TORVOFileInfoFormatterService : public TInterfacedObjectEx,
                                      public virtual IORVOServiceFileInfoFormatter,
                                      public virtual IORVOServiceFileInfoFormatterUtils {
    DECLARE_CLASS(TORVOFileInfoFormatterService, TInterfacedObjectEx)
public:
    HRESULT Format(IORVOString* ATemplate, IORVOFileInfo* AFileInfo, Integer AReserved, IUnknown* AAdditionalInfo,
                   IORVOString** AFormattedResult) override;
    HRESULT ShowMacrosLegend(const TRect& AScreenTarget, Integer AReserved, IUnknown* AEventsHandler) override;
};
