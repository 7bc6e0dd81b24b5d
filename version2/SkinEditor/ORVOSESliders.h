#pragma once
// The designable position and level elements: sliders, the playlist's
// scroll bar and the tray's gauges, over the preview's runtime classes.
#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVO2SkinScroll.h"
#include "version2/SkinEditor/ORVO2SkinSliders.h"
#include "version2/SkinEditor/ORVOSEControls.h"

namespace v2 {

// A selected slider is moved by a plain drag; its thumb follows the mouse
// only with Shift, Alt or Ctrl held.
class TORVOSESlider : public TORVOSlider,
                      public virtual IORVOSESkinObject,
                      public virtual IORVOSESaveable,
                      public virtual IORVOSEHideable {
    DECLARE_CLASS(TORVOSESlider, TORVOSlider)
public:
    using TORVOSlider::TORVOSlider;

    void AssignParameters(TControl* ASource) override;
    TControl* GetControl() override { return this; }
    void Invalidate() override { TORVOSlider::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    // Placement, background, thumb ("_thumb"), progress ("_sel"), Orientation.
    void Save(IORVOSESaveHelper* AHelper) override;
    bool IsHidden() override { return IsElementHidden(this); }
    void Hide() override;

    // A clone carries the source's pictures, 4 pixels right and down of it.
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    bool PassesMouse(TShiftState AShift);
};

// Its pictures are stored under the runtime's names: the top button (edited
// as SkinButtonUp) as "_down", the bottom one as "_up". The playlist
// container places it, so no position is written.
class TORVOSEScroll : public TORVOScroll,
                      public virtual IORVOSESkinObject,
                      public virtual IORVOSESaveable,
                      public virtual IORVOSEHideable {
    DECLARE_CLASS(TORVOSEScroll, TORVOScroll)
public:
    using TORVOScroll::TORVOScroll;

    void AssignParameters(TControl* ASource) override;
    TControl* GetControl() override { return this; }
    void Invalidate() override { TORVOScroll::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    // Any change gives the scroll bar its track's width.
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    bool IsHidden() override { return IsElementHidden(this); }
    void Hide() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

class TORVOSEGauge : public TORVOGaugeV,
                     public virtual IORVOSESkinObject,
                     public virtual IORVOSESaveable,
                     public virtual IORVOSEHideable {
    DECLARE_CLASS(TORVOSEGauge, TORVOGaugeV)
public:
    using TORVOGaugeV::TORVOGaugeV;

    void AssignParameters(TControl* ASource) override;
    TControl* GetControl() override { return this; }
    void Invalidate() override { TORVOGaugeV::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    bool IsHidden() override { return IsElementHidden(this); }
    void Hide() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

} // namespace v2
