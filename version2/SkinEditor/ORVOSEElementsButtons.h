#pragma once
// The designable push buttons and two-state switches: the runtime's buttons
// with their properties, saved keys, copying, hiding and cloning.
#include "version2/SkinEditor/ORVO2SkinButtons.h"
#include "version2/SkinEditor/ORVOSEControls.h"

namespace v2 {

class TORVOSEBtnEx : public TORVOSEElement<TORVOBtnEx>, public virtual IORVOSETreeItem {
    DECLARE_CLASS(TORVOSEBtnEx, TORVOBtnEx)
public:
    using TORVOSEElement::TORVOSEElement;

    // Set for the playlist frame's own buttons: no Parent property, and in
    // the tree only while the playlist is undocked.
    bool FrameButton = false;

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Image(), false); }
    bool ShowInTree() override;

    TClass GetCloneClass() override { return StaticClass(); }
    // The source's picture and element count, 4 pixels right and down.
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;
};

class TORVOSESwitch : public TORVOSEElement<TORVOSwitch> {
    DECLARE_CLASS(TORVOSESwitch, TORVOSwitch)
public:
    using TORVOSEElement::TORVOSEElement;

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Image(), false); }

    TClass GetCloneClass() override { return StaticClass(); }
    // The source's picture, 4 pixels right and down.
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;
};

} // namespace v2
