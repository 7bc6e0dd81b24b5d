#pragma once
// Skin components and their places: every named, bindable object of a skin
// scene is a TPYXComponent; a skin control sits in its layout container at
// a place info (the anchored edges, the distances to the container's edges,
// the size), which TPYXPlaceHelper turns into bounds and back.
#include "Common/Common.DropTargets.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Controls.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TNUXDropTarget;

// Objects that accept drops. ADropTarget reads the dragged data; APoint is
// in scene client coordinates, AScreenPoint in screen coordinates.
struct IPYXDropTarget : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDropTarget, IUnknown, "{DFD34D42-F706-4FC7-8C85-2229EEE0223F}")
    virtual void Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint) = 0;
    virtual void DragEnter(TNUXDropTarget* ADropTarget) = 0;
    virtual void DragLeave(TNUXDropTarget* ADropTarget) = 0;
    virtual void DragOver(TNUXDropTarget* ADropTarget, TShiftState AShift, bool& AAccept, TNUXDropAction& AEffect,
                          const TPoint& AScreenPoint) = 0;
};

class TPYXComponent : public TPYXBindingClient {
    DECLARE_CLASS(TPYXComponent, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;
    // Tells the designer, so that it shows the new name.
    void SetName(const TComponentName& ANewName) override;
};

class TPYXPlaceInfo : public TNUXUnknownObject, public virtual IPYXSchemaComplexProperty {
    DECLARE_CLASS(TPYXPlaceInfo, TNUXUnknownObject)
public:
    // Nothing for nil; one Changed for the three fields.
    void Assign(TPYXPlaceInfo* ASource);

    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors AValue);
    // Left, top, right and bottom distance to the container's edges.
    const TRect& Margins() const { return FMargins; }
    void SetMargins(const TRect& AValue);
    // On every axis not anchored at both ends.
    const TSize& Size() const { return FSize; }
    void SetSize(const TSize& AValue);

    bool IsStored() override { return true; }
    // "anchors", "margins" and "Size"; missing or unreadable numbers are 0.
    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void Save(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;

protected:
    // After every effective change.
    virtual void Changed() {}

private:
    TAnchors FAnchors;
    TRect FMargins{};
    TSize FSize{};
};

class TPYXPlaceHelper {
public:
    TPYXPlaceHelper() = delete;
    // The control's bounds inside the container's.
    static void AlignControl(const TRect& AParentRect, const TPYXPlaceInfo* APlaceInfo, TRect& ARect,
                             const TPYXConstraints& AConstraints);
    // Margins and size for a control of ASize at ATopLeft; anchors stay.
    static void CalculatePlaceInfo(TPYXPlaceInfo* APlaceInfo, const TRect& AParentRect,
                                   const TPYXConstraints& AConstraints, const TSize& ASize, const TPoint& ATopLeft);
    // Moves a control that sticks out back inside; wider or taller than the
    // parent, it keeps to the left or top edge.
    static void MakeVisible(TPYXPlaceInfo* APlaceInfo, const TRect& AParentRect, const TPYXConstraints& AConstraints,
                            const TRect& AControlRect);
};

} // namespace v3
