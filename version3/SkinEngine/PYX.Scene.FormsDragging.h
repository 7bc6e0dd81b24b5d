#pragma once
// How skin windows move and resize: a move snaps the form to the other
// forms' bodies and the screen edges, carries the forms glued to the main
// form, and can end as a toolbar at a screen edge or docked into another
// form (a translucent preview shows where); a resize drags an outline that
// stops at the form's limits and snaps to the work area.
#include <functional>

#include "platform/rtl/Types.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"

namespace v3 {

class TPYXDragImage;
class TPYXLayoutDockSite;

// One form touching another: Kind (gkLeftOf .. gkBelow) tells where Form
// lies against Partner.
class TPYXGluedForm : public TObject {
    DECLARE_CLASS(TPYXGluedForm, TObject)
public:
    TPYXGluedForm(Byte AKind, TPYXForm* AForm, TPYXForm* APartner);

    Byte Kind;
    TPYXForm* Form;
    UnicodeString FormName;
    TPYXForm* Partner;
    UnicodeString PartnerName;
};

// Every form connected to one form through touching bodies.
class TPYXGluedForms : public TNUXObjectList {
    DECLARE_CLASS(TPYXGluedForms, TNUXObjectList)
public:
    TPYXGluedForms() : TNUXObjectList(true) {}

    TPYXGluedForm* GetItem(Integer AIndex) const { return static_cast<TPYXGluedForm*>(TNUXObjectList::GetItem(AIndex)); }
    // Filled from the manager's forms touching AForm, directly or through
    // each other.
    void Initialize(TPYXForm* AForm);
    bool Contains(TPYXForm* AForm) const;
    void Move(Integer DX, Integer DY);
    // After a reload: both forms looked up again by name; entries whose
    // forms are gone are dropped.
    void FixupReferences(const std::function<TPYXForm*(const UnicodeString&)>& AFinder);
    // Each glued form put back against its partner.
    void FixupBounds();

private:
    void Collect(TPYXForm* AForm);
};

// A move from button down to button up; the release of the last reference
// finishes it.
class TPYXFormCustomDragger : public TNUXInterfacedObject, public virtual IPYXFormDragger {
    DECLARE_CLASS(TPYXFormCustomDragger, TNUXInterfacedObject)
public:
    // X, Y: the grab point in the form's client coordinates.
    TPYXFormCustomDragger(TPYXForm* AForm, Integer X, Integer Y);
    ~TPYXFormCustomDragger() override;

    void DragCancel() override;
    void DragMoving(Integer X, Integer Y) override;

    TPYXForm* Form() const { return FForm; }
    TPYXDragImage* DragImage() const { return FDragImage; }
    const TPoint& GrabOffset() const { return FGrabOffset; }
    const TPoint& CursorPoint() const { return FCursorPoint; }
    bool Started() const { return FStarted; }
    bool Cancelled() const { return FCancelled; }
    // The dock site showing its preview of the form, or none.
    TPYXLayoutDockSite* DockSite() const { return FDockSite; }

protected:
    // Screen rectangle of the toolbar or dock site the form would take at
    // AP; empty for none.
    virtual TRect CalculatePreviewBounds(const TPoint& AP);
    virtual void DragFinish(const TPoint& AP);
    // Answers where the cursor is taken to be now.
    virtual TPoint DragMove(const TPoint& ANewPoint, const TPoint& AOldPoint);
    virtual void DragStarted() {}

    // The toolbar zone at AP that the form supports.
    bool SupportedZoneAt(const TPoint& AP, TPYXToolbarZone& AZone);
    // The dock site under AP that takes the form.
    TWinControl* DockSiteAt(const TPoint& AP);

    TPYXForm* FForm;
    TPYXDragImage* FDragImage;
    TRect FMargins;
    TPoint FCursorPoint;
    TPoint FGrabOffset;
    bool FStarted = false;
    bool FMoving = false;
    bool FCancelled = false;

private:
    // The previous site ends its preview (unless it went meanwhile, as in a
    // skin reload), ASite begins its own.
    void SetDockSite(TPYXLayoutDockSite* ASite);
    // Still in a running form's layout and still the site of the form.
    bool DockSiteAlive() const;

    TPYXLayoutDockSite* FDockSite = nullptr;
};

// Moves a floating form.
class TPYXFormDragger : public TPYXFormCustomDragger {
    DECLARE_CLASS(TPYXFormDragger, TPYXFormCustomDragger)
public:
    TPYXFormDragger(TPYXForm* AForm, Integer X, Integer Y);
    ~TPYXFormDragger() override;

    TPYXGluedForms* GluedForms() const { return FGluedForms; }

protected:
    TPoint DragMove(const TPoint& ANewPoint, const TPoint& AOldPoint) override;
    void DragStarted() override;

private:
    // ADelta corrected so that AForm's body snaps to the forms that do not
    // move with it and to the screen edges.
    TPoint CorrectDelta(TPYXForm* AForm, const TPoint& ADelta);

    TPYXGluedForms* FGluedForms;
};

// Moves a docked form out of its host.
class TPYXFormDraggerDocked : public TPYXFormCustomDragger {
    DECLARE_CLASS(TPYXFormDraggerDocked, TPYXFormCustomDragger)
public:
    using TPYXFormCustomDragger::TPYXFormCustomDragger;

protected:
    TRect CalculatePreviewBounds(const TPoint& AP) override;
    void DragFinish(const TPoint& AP) override;
};

// The interactive resize of one form at a time; only an outline moves until
// the release.
class TPYXFormResizeHelper : public TObject {
    DECLARE_CLASS(TPYXFormResizeHelper, TObject)
public:
    ~TPYXFormResizeHelper() override;

    void SizingBegin(TPYXForm* AForm, Integer AZone, const TPoint& ACursor);
    // False when AForm is not the form being resized.
    bool Sizing(TPYXForm* AForm, const TPoint& ACursor);
    void SizingFinish(TPYXForm* AForm);

    bool Active() const { return FForm != nullptr; }
    const TRect& Bounds() const { return FBounds; }
    TPYXDragImage* Outline() const { return FOutline; }

private:
    // One edge's delta, held between the limits and snapped to AEdge of the
    // area; ASign -1 for the left and top edges.
    Integer CorrectDelta(Integer ADelta, Integer ASize, Integer AMin, Integer AMax, Integer AMovingEdge,
                         Integer ASnapEdge, Integer ASign);

    TPYXForm* FForm = nullptr;
    TPYXForm* FTarget = nullptr;
    Integer FZone = 0;
    TPoint FLastPoint;
    TRect FBounds;
    Integer FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
    TRect FSnapArea;
    TPYXDragImage* FOutline = nullptr;
};

// The program's one resize helper, made on first use.
TPYXFormResizeHelper* FormResizeHelper();

// The dragger, the resize and the toolbar menu slots.
void PYXInstallDraggingServices(TPYXFormServices& AServices);
// Frees the resize helper and the toolbar menu.
void PYXFreeDraggingServices();

} // namespace v3
