#pragma once
// How skin windows move together: magnets that snap a form to other forms'
// bodies and to the screen edges, the group of forms glued to the main form,
// the screen and toolbar geometry, and the resizing of a form from its edges.
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Geometry.h"
#include <functional>

#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"

class TPYXForm;
class TNUXScaleFactor;

// The side of the reference rectangle at which the other one sticks.
DECLARE_ENUM(TPYXFormMagnetType, mtNone, mtLeft, mtTop, mtRight, mtBottom)
DECLARE_ENUM(TPYXFormToolbarPosition, tpLeft, tpRight, tpTop, tpBottom)
using TPYXFormToolbarPositions = TSet<TPYXFormToolbarPosition>;
DECLARE_ENUM(TPYXFormPlacementToolBarMode, tbmAutoHide, tbmFixed, tbmFloat)
DECLARE_ENUM(TPYXFormSizingHitTest, stNone, stBottom, stLeft, stRight, stTop, stTopLeft, stTopRight, stBottomLeft,
             stBottomRight)

struct TPYXToolbarZone {
    Integer MonitorIndex = 0;
    TPYXFormToolbarPosition Position = tpLeft;
    static TPYXToolbarZone Create(Integer AMonitorIndex, TPYXFormToolbarPosition APosition)
    {
        return {AMonitorIndex, APosition};
    }
    friend bool operator==(const TPYXToolbarZone&, const TPYXToolbarZone&) = default;
};

class TPYXMagnet {
public:
    TPYXMagnet() = delete;
    // 7 pixels at the scale factor.
    static Integer Distance(const TNUXScaleFactor* AScaleFactor);
    // Moves D to stick to S when an edge of it is nearer than the distance.
    static TPYXFormMagnetType MagnetToRect(TRect& D, const TRect& S, const TNUXScaleFactor* AScaleFactor);
    // R moved to P sticks to ASource; P takes its new top-left.
    static TPYXFormMagnetType MagnetToRect(TPoint& P, const TRect& R, const TRect& ASource,
                                           const TNUXScaleFactor* AScaleFactor);
    static void MagnetToEdges(TPoint& P, Integer W, Integer H, const TRect& R, const TNUXScaleFactor* AScaleFactor);
    // Bounds and work area of every monitor, in index order.
    static void MagnetToScreenEdges(TPoint& P, const TRect& R, const TNUXScaleFactor* AScaleFactor);
};

class TPYXScreenHelper {
public:
    TPYXScreenHelper() = delete;
    // The larger move reached the system's drag threshold.
    static bool CanStartDragging(const TPoint& P1, const TPoint& P2);
    // The same size, moved so the body (ABounds less the offsets) lies on the
    // screen; a body larger than the screen keeps its left or top edge on it.
    static TRect MakeFullyVisible(const TRect& AScreenBounds, const TRect& ABounds, const TRect& AMagnetOffsets);
    // On the work area of the monitor that holds ABounds' centre.
    static TRect MakeFullyVisible(const TRect& ABounds, const TRect& AMagnetOffsets);
};

class TPYXToolbarHelper {
public:
    TPYXToolbarHelper() = delete;
    // The strip of ASize at the zone's edge: of the monitor's bounds when
    // fixed, else of its work area grown by the offsets.
    static TRect CalculateBounds(const TPYXToolbarZone& AZone, const TRect& AMagnetOffsets,
                                 TPYXFormPlacementToolBarMode AMode, const TSize& ASize);
    // P within ASensivity pixels of its monitor's work-area edge.
    static bool DetectZone(const TPoint& P, Integer ASensivity, TPYXToolbarZone& AZone);
    // 5 pixels at the scale factor.
    static bool DetectZone(const TPoint& P, const TNUXScaleFactor* AScaleFactor, TPYXToolbarZone& AZone);
    static TRect CalculateFloatArrowBounds(const TPoint& P, const TPYXToolbarZone& AZone, const TSize& AFloatArrowSize);
};

// One form stuck to a side of another, at a fraction along its edge.
class TPYXGluedForm : public TObject {
    DECLARE_CLASS(TPYXGluedForm, TObject)
public:
    TPYXGluedForm(TPYXFormMagnetType AMagnetType, TPYXForm* AForm, TPYXForm* AFormMaster);

    // Puts the form back at its side of the master.
    void FixupBounds();
    // Both forms found again by name among the components of AFixupProc.
    bool FixupReference(const std::function<TComponent*(const UnicodeString&)>& AFixupProc);
    // The sizes of both windows changed since last seen (and are taken now).
    bool CheckSizes();

    TPYXForm* Form() const { return FForm; }
    TPYXForm* FormMaster() const { return FFormMaster; }
    const UnicodeString& FormName() const { return FFormName; }
    const UnicodeString& FormMasterName() const { return FFormMasterName; }
    TPYXFormMagnetType MagnetType() const { return FMagnetType; }

private:
    TPYXForm* FForm;
    UnicodeString FFormName;
    TPYXForm* FFormMaster;
    UnicodeString FFormMasterName;
    TSize FFormSize, FFormMasterSize;
    TPYXFormMagnetType FMagnetType;
    float FPlacementAnchor = 0;
};

// The forms glued to the main form, directly or through each other.
class TPYXGluedForms : public TObject {
    DECLARE_CLASS(TPYXGluedForms, TObject)
public:
    void Clear() { FInfoList.clear(); }
    void Initialize(TPYXForm* AMainForm);
    // The delta corrected so that the group snaps to other forms and edges.
    void CheckMagnetDelta(TPYXForm* AMainForm, TPoint& ADelta);
    // The main form and the group moved by ADelta in one batch.
    void Move(TPYXForm* AMainForm, const TPoint& ADelta);
    void FixupBounds();
    // Drops the entries whose forms are gone.
    void FixupReferences(const std::function<TComponent*(const UnicodeString&)>& AFixupProc);

    Integer Count() const { return Integer(FInfoList.size()); }
    TPYXGluedForm* Items(Integer AIndex) const { return FInfoList[size_t(AIndex)].get(); }
    bool Contains(TPYXForm* AForm) const;

private:
    void Collect(TPYXForm* AForm);

    std::vector<std::unique_ptr<TPYXGluedForm, void (*)(TObject*)>> FInfoList;
};

// A borderless preview that never takes the mouse: a translucent filled
// rectangle where a drop would put the form (dock zone), or the hollow frame
// of a resize.
class TPYXDragImage : public TNUXForm {
    DECLARE_CLASS(TPYXDragImage, TNUXForm)
public:
    TPYXDragImage(bool ADockZone, TNUXForm* AOwnerWindow);

    // Shown and hidden without activation, moving or z-order change.
    void ShowImage();
    virtual void HideImage();
    // Scaled by the owner's scale factor.
    Integer BorderSize() const;
    bool DockZone() const { return FDockZone; }
    TNUXForm* OwnerWindow() const { return FOwnerWindow; }
    bool ImageShown() const;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;

private:
    void UpdateRegion();

    Integer FBorderSize = 4;
    bool FDockZone;
    TNUXForm* FOwnerWindow;
};

// Resizes one form at a time from its edges, with a frame preview.
class TPYXFormResizeHelper {
public:
    static TPYXFormResizeHelper& Instance();

    void SizingBegin(TPYXForm* AForm, TPYXFormSizingHitTest ASizeType);
    // Follows the cursor.
    void Sizing();
    // Limits and snaps the deltas of the moving edges.
    void Sizing(Integer& dX, Integer& dY);
    void SizingFinish(TPYXForm* AForm);

    TPYXForm* Form() const { return FForm; }
    const TRect& Bounds() const { return FBounds; }
    const TRect& ScreenRect() const { return FScreenRect; }
    TPYXFormSizingHitTest SizeType() const { return FSizeType; }
    // The frame that shows the new bounds while resizing.
    TPYXDragImage* SizeImage() const { return FSizeImage; }

private:
    void PlaceSizeImage();

    TRect FBounds;
    TPYXForm* FForm = nullptr;
    TPoint FLastPoint;
    TSize FMaxSize, FMinSize;
    TPYXForm* FRealForm = nullptr;
    TRect FScreenRect;
    TPYXDragImage* FSizeImage = nullptr;
    TPYXFormSizingHitTest FSizeType = stNone;
};
