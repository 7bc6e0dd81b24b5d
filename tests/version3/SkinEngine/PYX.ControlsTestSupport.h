#pragma once
// What the skin control tests share: a provider with the services controls
// bind to, a scene window that records what it is asked to repaint, and a
// host that owns a scene's layout and routes scripted input to its controls
// the way the input controller does.
#include <vector>

#include "platform/vcl/Forms.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Providers.h"

namespace v3 {

// "Action": an action with accessibility, a hint and (when MenuAllowed is
// set for the button) a menu.
class TFakeActionService : public TNUXUnknownObject,
                           public virtual IPYXBindingServiceAction,
                           public virtual IPYXBindingServiceActionAccessibility,
                           public virtual IPYXBindingServiceHint {
    DECLARE_CLASS(TFakeActionService, TNUXUnknownObject)
public:
    Integer Executed = 0;
    bool Accessible = true;
    UnicodeString Hint;
    void Execute() override { ++Executed; }
    bool IsAccessible() override { return Accessible; }
    UnicodeString GetHint() override { return Hint; }
};

// A menu service that records what it was asked to show.
class TFakeMenuService : public TNUXUnknownObject,
                         public virtual IPYXBindingServiceMenu,
                         public virtual IPYXBindingServiceHint {
    DECLARE_CLASS(TFakeMenuService, TNUXUnknownObject)
public:
    TSet<TMouseButton> Allowed{mbRight};
    std::vector<TMouseButton> Shown;
    TPoint ShownAt{-1, -1};
    UnicodeString Hint;
    bool MenuCanShow(TMouseButton AButton) override { return Allowed.Contains(AButton); }
    void MenuShow(TMouseButton AButton, const TPoint& APoint, const TRect&) override
    {
        Shown.push_back(AButton);
        ShownAt = APoint;
    }
    UnicodeString GetHint() override { return Hint; }
};

// "Slider": a progress 0…100 with an optional default; every call is kept.
class TFakeSliderService : public TNUXUnknownObject, public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TFakeSliderService, TNUXUnknownObject)
public:
    struct TMove {
        Integer State;
        Single Progress;
    };
    bool Immediate = true;
    Single Progress = 0;
    bool HasDefault = false;
    Single Default = 0;
    Single SmallChange = 5;
    std::vector<TMove> Moves;
    std::vector<Single> Sets;
    bool GetImmediatePositionChanging() override { return Immediate; }
    Single GetProgress() override { return Progress; }
    bool GetProgressDefault(Single& AValue) override
    {
        AValue = Default;
        return HasDefault;
    }
    Single GetProgressSmallChange() override { return SmallChange; }
    void Moving(Integer AState, const TRect&, Single AProgress) override { Moves.push_back({AState, AProgress}); }
    void SetProgress(Single AValue) override
    {
        Progress = AValue;
        Sets.push_back(AValue);
    }
};

// "Scroll": a scroll range with its position.
class TFakeScrollService : public TNUXUnknownObject, public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TFakeScrollService, TNUXUnknownObject)
public:
    Integer Min = 0, Max = 100, PageSize = 10, LineSize = 1, Position = 0;
    std::vector<Integer> Sets;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override
    {
        AMax = Max;
        AMin = Min;
        APageSize = PageSize;
        ALineSize = LineSize;
        APosition = Position;
    }
    void ScrollInfoSet(Integer APosition) override
    {
        Position = APosition;
        Sets.push_back(APosition);
    }
};

// "State": an integer; "Flashing": a Boolean.
class TFakeStateService : public TNUXUnknownObject, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TFakeStateService, TNUXUnknownObject)
public:
    Integer Value = 0;
    Integer DataGetAsInteger() override { return Value; }
};
class TFakeFlagService : public TNUXUnknownObject, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TFakeFlagService, TNUXUnknownObject)
public:
    bool Value = false;
    bool DataGetAsBoolean() override { return Value; }
};
class TFakeTextService : public TNUXUnknownObject, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TFakeTextService, TNUXUnknownObject)
public:
    UnicodeString Value;
    void DataGetAsText(UnicodeString& AText) override { AText = Value; }
};

// The pins "Action", "Menu", "Slider", "Scroll", "State", "Flashing",
// "Visible" and "Text". Change a value, then Notify(pin).
class TFakeProvider : public TPYXCustomProvider {
    DECLARE_CLASS(TFakeProvider, TPYXCustomProvider)
public:
    explicit TFakeProvider(TComponent* AOwner);
    void Notify(const UnicodeString& APin) { Provider()->NotifyPinChanged(APin); }

    TFakeActionService* Action;
    TFakeMenuService* Menu;
    TFakeSliderService* Slider;
    TFakeScrollService* Scroll;
    TFakeStateService* State;
    TFakeFlagService* Flashing;
    TFakeFlagService* Visible;
    TFakeTextService* Text;
};

// A scene window: repaint requests are kept, in client coordinates.
class TFakeScene : public TForm, public virtual IPYXScene {
    DECLARE_CLASS(TFakeScene, TForm)
public:
    explicit TFakeScene(TComponent* AOwner) : TForm(AOwner, 0) {}
    void Invalidate(const TRect& R, bool AImmediate) override { Invalidated.push_back(R); }
    std::vector<TRect> Invalidated;
    // Bring the TForm overload back beside the scene's.
    using TForm::Invalidate;
};

// Owns a scene with its layout and routes scripted input, in scene client
// coordinates, to the controls as the input controller does: a press
// captures the control under the point, moves go to the captured control or
// change the hovered one, a release ends the capture and, over the pressed
// control, asks for its context menu. The host is the program's control
// input while it lives.
class TPYXTestHost : public TPYXControlInput {
public:
    explicit TPYXTestHost(const TRect& AScreenBounds = {100, 100, 400, 300});
    ~TPYXTestHost() override;

    TFakeScene* Scene() const { return FScene; }
    TPYXLayout* Layout() const { return FLayout; }
    // A container of the root (or of AParent).
    TPYXLayoutContainer* AddContainer(TPYXLayoutAlignment AAlignment = laClient,
                                      TPYXLayoutCustomItem* AParent = nullptr);
    // The control anchored at the top left of the container at R.
    template <class T>
    T* AddControl(TPYXLayoutContainer* AContainer, const TRect& R)
    {
        T* control = New<T>(nullptr);
        Place(control, AContainer, R);
        return control;
    }
    void Place(TPYXControl* AControl, TPYXLayoutContainer* AContainer, const TRect& R);
    // The layout on the scene's client rectangle.
    void Realign();
    // The layout painted onto a device context, as the scene paints it.
    void PaintLayout(HDC ADC);

    void MouseMove(const TPoint& P, TShiftState AShift = {});
    void MouseDown(TMouseButton AButton, const TPoint& P, TShiftState AShift = {});
    void MouseUp(TMouseButton AButton, const TPoint& P, TShiftState AShift = {});
    // Move, press and release at P.
    void Click(const TPoint& P, TMouseButton AButton = mbLeft);
    bool MouseWheel(Integer AWheelDelta, const TPoint& P, TShiftState AShift = {});
    void KeyDown(Word AKey, TShiftState AShift = {});
    void KeyUp(Word AKey, TShiftState AShift = {});
    void KeyPress(WideChar AKey);
    // What the layout hits at P; nil when no control.
    TPYXControl* ControlAt(const TPoint& P, bool AForHint = false);

    TPYXControl* FocusedControl() override { return FFocused; }
    TPYXControl* HoverControl() override { return FHover; }
    TPYXControl* CaptureControl() override { return FCapture; }
    void SetFocusedControl(TPYXControl* AControl) override;
    void ValidateReferences() override;

private:
    static bool CanUse(TPYXControl* AControl);
    void SetHover(TPYXControl* AControl);
    TPoint ToControl(TPYXControl* AControl, const TPoint& P) const;

    TFakeScene* FScene;
    TPYXLayout* FLayout;
    TPYXControl* FFocused = nullptr;
    TPYXControl* FHover = nullptr;
    TPYXControl* FCapture = nullptr;
    TPYXControlInput* FFormerInput;
    TPYXSkinVersion FFormerSkinVersion;
};

} // namespace v3
