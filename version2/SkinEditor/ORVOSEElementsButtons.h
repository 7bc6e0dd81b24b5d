#pragma once
// The designable push buttons and two-state switches: the runtime's buttons
// with their properties, saved keys, copying, hiding and cloning.
#include "version2/SkinEditor/ORVO2SkinButtons.h"
#include "version2/SkinEditor/ORVOSEControls.h"

namespace v2 {

class TORVOSEBtnEx : public TORVOBtnEx,
                     public virtual IORVOSESkinObject,
                     public virtual IORVOSESaveable,
                     public virtual IORVOSEHideable,
                     public virtual IORVOSETreeItem {
    DECLARE_CLASS(TORVOSEBtnEx, TORVOBtnEx)
public:
    using TORVOBtnEx::TORVOBtnEx;

    // Set for the playlist frame's own buttons: no Parent property, and in
    // the tree only while the playlist is undocked.
    bool FrameButton = false;

    TControl* GetControl() override { return this; }
    void AssignParameters(TControl* ASource) override;
    void Invalidate() override { TORVOBtnEx::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    bool IsHidden() override { return IsElementHidden(this); }
    void Hide() override { HideElement(this, Image(), false); }
    bool ShowInTree() override;

    TClass GetCloneClass() override { return StaticClass(); }
    // The source's picture and element count, 4 pixels right and down.
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

class TORVOSESwitch : public TORVOSwitch,
                      public virtual IORVOSESkinObject,
                      public virtual IORVOSESaveable,
                      public virtual IORVOSEHideable {
    DECLARE_CLASS(TORVOSESwitch, TORVOSwitch)
public:
    using TORVOSwitch::TORVOSwitch;

    TControl* GetControl() override { return this; }
    void AssignParameters(TControl* ASource) override;
    void Invalidate() override { TORVOSwitch::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    bool IsHidden() override { return IsElementHidden(this); }
    void Hide() override { HideElement(this, Image(), false); }

    TClass GetCloneClass() override { return StaticClass(); }
    // The source's picture, 4 pixels right and down.
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

} // namespace v2
