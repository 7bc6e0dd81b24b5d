#pragma once
// Small shared pieces of the version 3 skin engine: its central interfaces,
// the link to the editor's design desktop, the coloration of colours, fonts,
// images and bitmaps, size constraints, margin flags and the painting of
// scene items.
#include "platform/classes/Units.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

class TNUXIniFile;
class TNUXSkinImage;
struct TPYXConstraints;

DECLARE_EXCEPTION(EPYXException, Exception);

// An alpha colour: 0xAARRGGBB.
using TGpColor = Cardinal;

struct IPYXForm : virtual IUnknown {
    DECLARE_INTERFACE(IPYXForm, IUnknown, "{033077C7-3323-4896-A308-3B5AEEB405DB}")
};
// A skinned form that shows scenes: R in its client coordinates.
struct IPYXScene : virtual IUnknown {
    DECLARE_INTERFACE(IPYXScene, IUnknown, "{18933742-44E3-492D-A018-1B1D19998692}")
    virtual void Invalidate(const TRect& R, bool AImmediate) = 0;
};
// An object that keeps settings of its own in the layout store.
struct IPYXConfigurableObject : virtual IUnknown {
    DECLARE_INTERFACE(IPYXConfigurableObject, IUnknown, "{AC6E7E9F-6C40-4EE7-83FE-07D3261D02D3}")
    virtual void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) = 0;
    virtual void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) = 0;
};
// A scene as a dock site hosts it: painted into the site's canvas, sized
// by its layout's constraints.
struct IPYXSceneItem : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSceneItem, IUnknown, "{CC13E82E-BAB4-4194-BA68-C0D113A0830B}")
    virtual void Paint(TCanvas* ACanvas) = 0;
    virtual void GetConstraints(TPYXConstraints& AConstraints) = 0;
};
// Moves the scene window as a press on its body would.
struct IPYXSceneDragHelper : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSceneDragHelper, IUnknown, "{8D535CD5-F39A-460F-A641-7F038DB18C7B}")
    virtual void StartDrag(const TPoint& AScreenPoint) = 0;
};

// The editor while it designs a skin.
// Not one with version 4's: the same identifiers with other slots (no renderer base, the hook gets the form), never asked across.
struct IPYXDesignDesktop : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDesignDesktop, IUnknown, "{14549B68-9606-49FA-AF1E-A042470EC4CF}")
    // The control that hosts the designed forms.
    virtual TWinControl* GetContainer() = 0;
    virtual void RealignContainer(TObject* AForm) = 0;
};
struct IPYXDesignDesktopHook : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDesignDesktopHook, IUnknown, "{C1C26A2E-F9C8-4896-8A81-FD028F19526C}")
    // True when the desktop handled the skin form's message.
    virtual bool ProcessMessage(TMessage& AMessage, TObject* AForm) = 0;
};
struct IPYXDesignDesktopNotifications : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDesignDesktopNotifications, IUnknown, "{EEE11C84-335E-4532-B7F1-B380E5286412}")
    virtual void BoundsChanged(TObject* AObject) = 0;
    virtual void NameChanged(TObject* AObject) = 0;
    virtual void ReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                                   const UnicodeString& AComponentName) = 0;
    virtual void StructureChanged(TObject* AObject) = 0;
};

// Set by the editor while it designs a skin; PYXTypesUnit clears it.
void SetDesignDesktop(IPYXDesignDesktop* ADesktop);
IPYXDesignDesktop* DesignDesktop();

// Each does nothing, or answers no, without a design desktop.
class TPYXDesignHelper {
public:
    static bool IsDesigning();
    static TWinControl* ContainerGet();
    static void ContainerRealign(TObject* AForm);
    static void NotifyBoundsChanged(TObject* AObject);
    static void NotifyNameChanged(TObject* AObject);
    static void NotifyReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                                        const UnicodeString& AComponentName);
    static void NotifyStructureChanged(TObject* AObject);
    static bool ProcessMessage(TMessage& AMessage, TObject* AForm);
};

// A skin's coloration: Hue 0 means none; Saturation is a percentage (100
// keeps it).
struct TPYXColorationParams {
    Byte Hue = 0;
    Byte Saturation = 0;

    bool Active() const { return Hue != 0; }
};

// Each does nothing without a hue. The colour "none" and the alpha colour 0
// stay; pure magenta pixels stay the transparent key.
TColor ColorizeColor(const TPYXColorationParams& AParams, TColor AColor);
TGpColor ColorizeAlphaColor(const TPYXColorationParams& AParams, TGpColor AColor);
void ColorizeFont(const TPYXColorationParams& AParams, TFont* AFont);
void ColorizeBitmap(const TPYXColorationParams& AParams, TBitmap* ABitmap);
void ColorizeImage(const TPYXColorationParams& AParams, TNUXSkinImage* AImage);

// 0 means no constraint.
struct TPYXConstraints {
    Integer MinWidth = 0;
    Integer MinHeight = 0;
    Integer MaxWidth = 0;
    Integer MaxHeight = 0;

    void Clear() { *this = {}; }
};

// Not below 0, at most the maximum, at least the minimum: the minimum wins.
Integer ClampWidth(const TPYXConstraints& AConstraints, Integer AValue);
Integer ClampHeight(const TPYXConstraints& AConstraints, Integer AValue);
// False when a maximum is set and the minimum is at least that.
bool IsWidthSizable(const TPYXConstraints& AConstraints);
bool IsHeightSizable(const TPYXConstraints& AConstraints);

// Bit 0 left, 1 top, 2 right, 3 bottom: set for a side that is not 0.
Byte MarginsToFlags(const TRect& AMargins);
TRect FlagsToMargins(Byte AFlags);

// The item (nil: the control's own) painted with the canvas's origin moved by
// the control's left and top; the canvas's state is restored afterwards.
void PaintSceneItem(TCanvas* ACanvas, TControl* AControl, IPYXSceneItem* AItem = nullptr);

extern const TUnit PYXTypesUnit;

} // namespace v3
