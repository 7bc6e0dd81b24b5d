#pragma once
// Where the designer and the elements on its desktop frames meet: the one
// designer that holds the selection, and the contract every designable
// element answers. Each is asked for at run time; an element answers only
// those that fit its class.
#include "version2/SkinEditor/ORVOSESaveHelper.h"

class TControl;

namespace v2 {

class TORVOSEProperty;
struct IORVOSEPropertySink;

struct IORVOSESkinObject : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSESkinObject, IUnknown, "{F795036E-AD25-43CA-9907-78E76A546581}")
    // The element itself.
    virtual TControl* GetControl() = 0;
    // The source's look, when it is of this class or a subclass; never its
    // position, size, name or parent.
    virtual void AssignParameters(TControl* ASource) = 0;
    virtual void Invalidate() = 0;
    // The element's properties, in its own order.
    virtual void GetProperties(IORVOSEPropertySink* ASink) = 0;
    // An edited value back into the element; names compared ignoring case.
    virtual void ApplyProperty(TORVOSEProperty* AProperty) = 0;
};

struct IORVOSEDesigner : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEDesigner, IUnknown, "{AB682626-E2B9-4D5A-A233-10090CDE2E2E}")
    virtual TColor GetDesktopColor() = 0;
    // Nil when nothing is selected.
    virtual IORVOSESkinObject* GetSelected() = 0;
    virtual void SetSelected(IORVOSESkinObject* AObject) = 0;
    virtual void RefreshTree() = 0;
};

// The property list as the elements fill it.
struct IORVOSEPropertySink : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEPropertySink, IUnknown, "{5B8A211D-AF81-4A08-8072-59AE28C6C1AC}")
    // The sink owns the property from here on.
    virtual void AddProperty(TORVOSEProperty* AProperty) = 0;
    virtual void DeleteProperty(const UnicodeString& AName) = 0;
};

struct IORVOSEHideable : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEHideable, IUnknown, "{756C3D5F-2875-4C1F-8AE8-7FB40B7FC65D}")
    // The element's bounds are empty.
    virtual bool IsHidden() = 0;
    virtual void Hide() = 0;
};

struct IORVOSEResizable : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEResizable, IUnknown, "{A4D677ED-3CAE-4496-B5F3-3FC1C907DB44}")
    // Whether the user may change the element's size now.
    virtual bool IsResizable() = 0;
};

struct IORVOSETreeItem : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSETreeItem, IUnknown, "{CA5D4C8E-A1B1-4EAB-87B0-93FD8708A84F}")
    virtual bool ShowInTree() = 0;
};

// The one designer of the program: the main window publishes itself when it
// is made and withdraws when it goes; nil in between.
IORVOSEDesigner* ORVOSEDesigner();
void PublishDesigner(IORVOSEDesigner* ADesigner);
// Only the designer that is published withdraws it.
void WithdrawDesigner(IORVOSEDesigner* ADesigner);

} // namespace v2
