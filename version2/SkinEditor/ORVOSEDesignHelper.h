#pragma once
// The selection on the design desktop and its frame, and the hook that lets
// the user move and resize the selected element with the mouse.
#include <functional>

#include "platform/vcl/Controls.h"
#include "version2/SkinEditor/ORVOSEInterfaces.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"

namespace v2 {

// The selection lives in the published designer; these reach it for any
// object that answers IORVOSESkinObject (others are never selected).
class TORVOSEDesignHelper {
public:
    TORVOSEDesignHelper() = delete;

    static bool IsSelected(TObject* AObject);
    // Nil clears the selection; the old and the new selection repaint.
    static void Select(TObject* AObject);
    // The frame over ARect when AObject is the selection.
    static void DrawSelection(TCanvas* ACanvas, const TRect& ARect, TObject* AObject);
    // The frame itself: a dotted inverting rectangle and four corner squares.
    static void DrawSelectionFrame(TCanvas* ACanvas, const TRect& ARect);
    // Dotted frames over the two tile spans, ARect's full height, when
    // AObject is the selection.
    static void DrawTileSelection(TCanvas* ACanvas, const TRect& ARect, TObject* AObject, const TORVOTileSpans& ASpans);
};

// Sizing zones of an element.
enum TORVOSESizingZone : Byte { szNone = 0, szLeft = 1, szTop = 2, szRight = 3, szBottom = 4 };

// The 4-pixel band under (X, Y) of the control, when it is resizable now:
// right, bottom, left, top, a later band winning where two meet.
TORVOSESizingZone SizingZoneAt(TControl* AControl, Integer X, Integer Y);

// Sits in front of the selected control's window procedure: a plain drag
// moves the control inside its parent, a drag on a band resizes it. With
// Shift, Alt or Ctrl held the mouse goes to the control itself.
class TORVOSEHookHelper : public TComponent {
    DECLARE_CLASS(TORVOSEHookHelper, TComponent)
public:
    TORVOSEHookHelper() : TComponent(nullptr) {}
    ~TORVOSEHookHelper() override;

    TControl* Attached() const { return FControl; }
    // Nil detaches; the control before gets its own procedure back.
    void Attach(TControl* AControl);

    std::function<void(TControl*)> OnDoubleClick;
    std::function<void(TControl*)> OnPositionChanged;
    // Unset: every control may move.
    std::function<bool(TControl*)> OnCanMove;
    std::function<void(TControl*)> OnContextPopup;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TControl* FControl = nullptr;
    TWndMethod FSavedWndProc;
    bool FTracking = false;
    TORVOSESizingZone FZone = szNone;
    bool FMoving = false;
    // Screen coordinates; (0, 0) is no point yet.
    TPoint FLastPoint{};

    void Unhook();
    void HookedWndProc(TMessage& AMessage);
    // The pointer in screen coordinates.
    void BeginTracking(const TPoint& ACursor);
    void EndTracking();
    void Track(const TPoint& ACursor);
    // The delta from the last point; the first time it only takes the point.
    TPoint DeltaTo(const TPoint& ACursor);
    void ResizeBy(Integer DX, Integer DY);
    void MoveBy(Integer DX, Integer DY);
    void ChangeBounds(const TRect& ABounds);
};

} // namespace v2
