/*
 * Defines the contract between the two sides of a skin binding. A client registers with a provider
 * through ListenerAdd, asks GetService for a pin's service by interface identifier, and hears of
 * changes through PinChanged. Services take commands and answer queries, while the client
 * interfaces carry notifications and requests the other way. The interfaces hold no state, and
 * their identifiers and method order form the contract, so a change to either must reach
 * implementers and callers together.
 */
#pragma once
// The binding interfaces: what providers and their services offer to binding
// links, and what clients (binding sets, controls) offer to providers.
// Methods are in slot order.
#include <functional>

#include "platform/classes/Strings.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/vcl/VclTypes.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Unknown.h"

// Forward declarations are enough because these types appear here just as pointers or references.
class TComponent;
// Code that reads the record's fields must include its full definition.
struct TORVOVisualData;

// --- Clients ----------------------------------------------------------------

struct IPYXBindingClient : virtual IUnknown {
    // The change is reported by pin name without the new value, so the client has to query the
    // service again to get it.
    DECLARE_INTERFACE(IPYXBindingClient, IUnknown, "{C6998757-16A2-4888-85C1-494927CEE57D}")
    virtual void PinChanged(TComponent* ASender, const UnicodeString& APinName) = 0;
};

// Lets the other side ask for the display size; both values come back through the reference
// parameters.
struct IPYXBindingClientDisplay : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClientDisplay, IUnknown, "{E77BE78C-A978-4B62-BB73-0C5D091DAB05}")
    virtual void GetDisplaySize(Integer& AWidth, Integer& AHeight) = 0;
};

// The notice carries no image or size; those are read through IPYXBindingServiceImage.
struct IPYXBindingClientImage : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClientImage, IUnknown, "{A54CE2B4-3405-4B2D-A5D2-5D6F2DACDE48}")
    virtual void ImageChanging() = 0;
};

// The edit box as its service sees it. SetText pushes text into the box, while text typed by the
// user goes the other way through IPYXBindingServiceSearchEdit::TextChanged.
struct IPYXBindingClientSearchEdit : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClientSearchEdit, IUnknown, "{9846161E-4DF8-4DA6-8D09-C953BA6932B9}")
    virtual void GetText(UnicodeString& AText) = 0;
    virtual bool IsFocused() = 0;
    virtual bool Focus() = 0;
    virtual void SelectAll() = 0;
    virtual void SetText(const UnicodeString& AText) = 0;
};

// Sheets are identified by object pointer alone. A client gets captions and hints by passing that
// pointer back to IPYXBindingServiceTabControl.
struct IPYXBindingClientTabControl : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClientTabControl, IUnknown, "{15F57859-BCF1-445D-BE14-F18FB1C4C081}")
    virtual void SheetAdded(TObject* ASheet) = 0;
    virtual void SheetChanged(TObject* ASheet) = 0;
    virtual void SheetFocused(TObject* ASheet) = 0;
    virtual void SheetMoved(TObject* ASheet, Integer ANewIndex) = 0;
    virtual void SheetRemoved(TObject* ASheet) = 0;
};

// Visual data is pushed to the client; IPYXBindingServiceVisual has no method to fetch it. The
// record comes by reference, so a client that needs it after the call should copy it.
struct IPYXBindingClientVisual : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClientVisual, IUnknown, "{725006DC-0CE7-49B9-826C-0F7E9884AB2C}")
    virtual void VisualDataChanged(const TORVOVisualData& AData) = 0;
    virtual void VisualizationChanged() = 0;
    virtual void VisualizationModeChanged(Integer AMode) = 0;
};

// --- Providers and services ------------------------------------------------

// Each generation's binding objects answer their own interfaces (version 3 lists pins in its own string list).
struct IPYXBindingProvider : virtual IUnknown {
    // The pin name and the interface identifier together select the service. The result is
    // untyped, so it must be read as exactly the interface asked for: with virtual bases, another
    // interface of the same object may lie at a different address.
    DECLARE_INTERFACE(IPYXBindingProvider, IUnknown, "{FD20947D-058D-452E-A4D1-857AA58BE1CF}")
    virtual bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) = 0;
    // Fills a list that the caller supplies.
    virtual void GetPins(TStrings* APins) = 0;
    virtual void ListenerAdd(IPYXBindingClient* AListener) = 0;
    // Pass the same interface pointer that was given to ListenerAdd.
    virtual void ListenerRemove(IPYXBindingClient* AListener) = 0;
};

struct IPYXBindingServiceAction : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceAction, IUnknown, "{68D17FD1-21B7-4945-B35D-0FFCA9556130}")
    virtual void Execute() = 0;
};

// Also the base of the image and visual services, so IsAccessible can be called on those directly.
struct IPYXBindingServiceAccessibility : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceAccessibility, IUnknown, "{15525D69-3984-46A9-BB70-A74EA483CD04}")
    virtual bool IsAccessible() = 0;
};

// The preamp has its own pair of methods and no band index. The interface gives no band count, so
// a client must know the valid indexes by other means.
struct IPYXBindingServiceActionEqCurve : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceActionEqCurve, IUnknown, "{86273C9D-1FC8-49AA-8B63-E3026B39B72D}")
    virtual Single GetBandValue(Integer ABandIndex) = 0;
    virtual Single GetPreampValue() = 0;
    // States 0 and 1 show the value's text at the rectangle, 2 hides it.
    virtual void ShowValueHint(Byte AState, Integer ABandIndex, const TRect& AScreenRect, Single AValue) = 0;
    virtual void SetBandValue(Integer ABandIndex, Single AValue) = 0;
    virtual void SetPreampValue(Single AValue) = 0;
};

// All five values of ScrollInfoGet come back through references. After ScrollInfoSet, use the
// position it leaves in the variable, not the one passed in.
struct IPYXBindingServiceActionScroll : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceActionScroll, IUnknown, "{05BDA59F-64CD-4F4A-9FFC-77F05E8BE2A0}")
    // Three range values, the size of one step, the position.
    virtual void ScrollInfoGet(Integer& AValue1, Integer& AValue2, Integer& AValue3, Integer& AStep,
                               Integer& APosition) = 0;
    // The service may correct the position.
    virtual void ScrollInfoSet(Integer& APosition) = 0;
};

// One byte wide with the values 0, 1 and 2, passed to Moving to tell the phases of a drag apart.
enum TPYXSliderMovingState : Byte { smsStart, smsMoving, smsStop };

struct IPYXBindingServiceActionSlider : virtual IUnknown {
    // GetHint takes a position, so a client can show the text for a point being dragged to before
    // SetProgress is called.
    DECLARE_INTERFACE(IPYXBindingServiceActionSlider, IUnknown, "{774971F6-DB73-4642-8898-F4979DBA7918}")
    virtual UnicodeString GetHint(Single APosition) = 0;
    virtual bool GetImmediatePositionChanging() = 0;
    virtual Single GetProgress() = 0;
    // The result tells whether there is a default; read AValue after true.
    virtual bool GetProgressDefault(Single& AValue) = 0;
    virtual Single GetProgressSmallChange() = 0;
    virtual void Moving(TPYXSliderMovingState AState, Single ANewValue, const TRect& AInvokerScreenRect) = 0;
    virtual void SetProgress(Single AValue) = 0;
};

struct IPYXBindingServiceDataBoolean : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataBoolean, IUnknown, "{5FCF8130-0DFF-452E-B510-41B480D83E52}")
    virtual bool DataGetAsBoolean() = 0;
};

struct IPYXBindingServiceDataInteger : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataInteger, IUnknown, "{09755E52-2A41-4AF3-8281-0BCB4C664C34}")
    virtual Integer DataGetAsInteger() = 0;
};

// The region depends on the rectangle and the direction passed in, so a client asks again when
// either changes.
struct IPYXBindingServiceDataRegion : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataRegion, IUnknown, "{D1B0B9D5-4CA8-496F-897C-5DA704685F49}")
    virtual HRGN DataGetAsRegion(const TRect& ARect, bool AVertical) = 0;
};

struct IPYXBindingServiceDataText : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataText, IUnknown, "{5C6A44AE-1D47-4C2D-83AC-DE6934B31AF9}")
    virtual void DataGetAsText(UnicodeString& AText) = 0;
};

// The service formats the value itself.
struct IPYXBindingServiceDataTextEx : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataTextEx, IUnknown, "{2BA97607-B596-4B76-BC14-4C4D0BD51515}")
    virtual void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) = 0;
};

// Marks a service as an event source.
struct IPYXBindingServiceEvent : virtual IUnknown {
    // Has no methods of its own: a client learns what it needs from whether the interface is
    // supported.
    DECLARE_INTERFACE(IPYXBindingServiceEvent, IUnknown, "{565A271F-33E3-420F-A1FC-15FEF387E251}")
};

// Virtual inheritance gives an object that implements several of these services a single
// IsAccessible and a single IUnknown base.
struct IPYXBindingServiceImage : virtual IPYXBindingServiceAccessibility {
    DECLARE_INTERFACE(IPYXBindingServiceImage, IPYXBindingServiceAccessibility, "{00F72C07-0A37-4051-B648-4C67C2710928}")
    virtual void ImageClientDisplaySizeChanged() = 0;
    // Draws into the caller's device context, at the rectangle given in that context's
    // coordinates.
    virtual void ImageDraw(HDC ADC, const TRect& ARect) = 0;
    virtual TSize ImageGetSize() = 0;
};

struct IPYXBindingServiceHint : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceHint, IUnknown, "{12384253-9ED5-4944-8E77-C22A5248D62D}")
    virtual void GetHint(UnicodeString& AHint) = 0;
};

// Both methods take AAtPoint, so ask MenuCanShow with the same flag that will go to MenuShow.
struct IPYXBindingServiceMenu : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceMenu, IUnknown, "{27B135EA-2AEE-4996-90C9-EAFF2A0D9C71}")
    virtual bool MenuCanShow(bool AAtPoint) = 0;
    virtual bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) = 0;
};

// Reading also reports whether the rating is automatic; setting takes a value without such a flag.
struct IPYXBindingServiceRating : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceRating, IUnknown, "{7F45E95D-0FB5-49F3-BA3E-34E9691B72C3}")
    virtual Single RatingGet(bool& AIsAutomatic) = 0;
    virtual void RatingSet(Single AValue) = 0;
};

// The service side of the search box: it supplies the text and the hint, and is told of edits
// through TextChanged.
struct IPYXBindingServiceSearchEdit : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceSearchEdit, IUnknown, "{F0AF8722-84C7-4820-9678-FDD2A25C1103}")
    virtual void GetText(UnicodeString& AText) = 0;
    virtual void GetTextHint(UnicodeString& AText) = 0;
    virtual void SelectNext(bool AGoForward) = 0;
    virtual void SetFocus() = 0;
    virtual void TextChanged(const UnicodeString& AText) = 0;
};

// Called with each sheet in order.
using TPYXSheetEnumProc = std::function<void(TObject* ASheet)>;

// The identifier differs from IPYXBindingClientTabControl's in its last digit.
struct IPYXBindingServiceTabControl : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceTabControl, IUnknown, "{15F57859-BCF1-445D-BE14-F18FB1C4C082}")
    virtual bool CanCloseActiveSheetByClick() = 0;
    virtual bool CanDropFiles(TObject* ASheet) = 0;
    virtual bool CanMoveSheets() = 0;
    virtual TObject* GetActiveSheet() = 0;
    virtual TObject* GetHighlightedSheet() = 0;
    // The counterpart of SheetMoved on the client, which also carries the sheet and its new index.
    virtual void MoveSheet(TObject* ASheet, Integer ANewIndex) = 0;
    virtual void GetSheetCaption(TObject* ASheet, UnicodeString& ACaption) = 0;
    virtual void GetSheetHint(TObject* ASheet, UnicodeString& AHint) = 0;
    virtual void SetActiveSheet(TObject* ASheet) = 0;
    virtual void CloseSheet(TObject* ASheet) = 0;
    virtual void CreateSheet() = 0;
    virtual void DropFiles(TObject* ASheet, TStrings* AFiles) = 0;
    // A negative index adds at the end; an empty caption takes the automatic name.
    virtual void DropFilesToNewSheet(Integer AIndex, TStrings* AFiles, const UnicodeString& ACaption) = 0;
    // With no count or access by index in this interface, a client builds its list of sheets
    // through this callback.
    virtual void EnumSheets(const TPYXSheetEnumProc& AProc) = 0;
};

// Adds full screen and clicks to the image service, so a visual pin can also be drawn and measured
// through the inherited methods.
struct IPYXBindingServiceVisual : virtual IPYXBindingServiceImage {
    DECLARE_INTERFACE(IPYXBindingServiceVisual, IPYXBindingServiceImage, "{28B91420-00EB-4FA1-8C04-D54096DB0189}")
    virtual void SwitchFullScreen() = 0;
    virtual void ClickAt(TMouseButton AButton, Single AX, Single AY) = 0;
};
