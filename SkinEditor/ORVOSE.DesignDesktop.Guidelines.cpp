/*
 * Draws movable guide lines over the design desktop and keeps them in one set per form name. A
 * guideline stores an unscrolled offset; its window place is worked out again from the desktop's
 * scroll whenever AdjustSize runs. Loading fills the sets through Add, and a set shows its lines
 * only while it is the current one and both its own flag and the overall flag are on. A drag runs
 * from StartDrag through DragTo to EndDrag, which asks for removal by a posted message when the
 * offset ends below zero. The manager owns the sets, and the sets own their guidelines.
 */
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"

#include <algorithm>

#include "platform/gfx/Region.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TORVOSEDesignDesktopFormGuideline)
IMPLEMENT_CLASS(TORVOSEDesignDesktopFormGuidelines)
IMPLEMENT_CLASS(TORVOSEDesignDesktopGuidelines)

namespace {
// One pixel of line and one on either side. The "- 1" in AdjustSize and the insets in UpdateShape
// and Paint depend on this value.
constexpr Integer GuidelineThickness = 3;
const TNUXXMLNodePath GuidelinesPath{"SkinEditor", "View", "Guidelines"};
} // namespace

// --- TORVOSEDesignDesktopFormGuideline ----------------------------------------------

TORVOSEDesignDesktopFormGuideline::TORVOSEDesignDesktopFormGuideline(TORVOSEDesignDesktopFormGuidelines* AOwner,
                                                                     TScrollBarKind AKind)
    : TCustomControl(nullptr), FKind(AKind), FOwner(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csDoubleClicks});
    SetAnchors({});
    // Only the starting colour; later changes arrive through the set's UpdateColor.
    SetColor(AOwner->Owner()->Color());
    // A horizontal line moves up and down, hence the vertical split cursor.
    TControl::SetCursor(AKind == sbHorizontal ? crVSplit : crHSplit);
}

// The hint window has no owner, so it is freed here in case the guideline goes in the middle of a
// drag.
TORVOSEDesignDesktopFormGuideline::~TORVOSEDesignDesktopFormGuideline() { Free(FHintWindow); }

Integer TORVOSEDesignDesktopFormGuideline::LineCoordinate() const
{
    const TPoint scroll = FOwner->Owner()->DesignDesktop()->ScrollPosition();
    // Position 100 with the desktop scrolled by 30 gives 8 - 30 + 100 = 78.
    return ORVOSEDesignDesktopMargin - (FKind == sbHorizontal ? scroll.Y : scroll.X) + FPosition;
}

void TORVOSEDesignDesktopFormGuideline::AdjustSize()
{
    TWinControl* desktop = FOwner->Owner()->DesignDesktop()->GuidelinesParent();
    // One pixel before the line, so that the line falls in the middle: a line at 78 gives a
    // control covering 77 to 79.
    const Integer at = LineCoordinate() - 1;
    if (FKind == sbHorizontal)
        SetBounds(0, at, desktop->ClientWidth(), GuidelineThickness);
    else
        SetBounds(at, 0, GuidelineThickness, desktop->ClientHeight());
}

void TORVOSEDesignDesktopFormGuideline::SetPosition(Integer AValue)
{
    // An unchanged value skips the layout too, so after a scroll AdjustSize has to be called
    // directly.
    if (AValue == FPosition)
        return;
    FPosition = AValue;
    AdjustSize();
}

Integer TORVOSEDesignDesktopFormGuideline::PositionRelative() const
{
    const TPoint origin = FOwner->Owner()->DesignDesktop()->RulersOrigin();
    return LineCoordinate() - (FKind == sbHorizontal ? origin.Y : origin.X);
}

void TORVOSEDesignDesktopFormGuideline::SetPositionRelative(Integer AValue)
{
    // Moves by the difference between the wanted and the present relative value, so scroll and
    // origin cancel out. At position 100 and relative 58, asking for 60 sets position 102.
    SetPosition(FPosition + AValue - PositionRelative());
}

void TORVOSEDesignDesktopFormGuideline::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPSIBLINGS;
}

void TORVOSEDesignDesktopFormGuideline::CreateWnd()
{
    TCustomControl::CreateWnd();
    // The region belongs to the window handle, so a newly created window needs it set again;
    // Resize covers later size changes.
    UpdateShape();
}

void TORVOSEDesignDesktopFormGuideline::Resize()
{
    TCustomControl::Resize();
    UpdateShape();
}

// For a control of 800 by 3 the region is (1, 1, 799, 2), a line one pixel high. The lower bound
// of 1 yields an empty region for a tiny control instead of swapped corners. After a successful
// SetWindowRgn the system owns the region, so it must not be deleted here.
void TORVOSEDesignDesktopFormGuideline::UpdateShape()
{
    // Beside the line the desktop and the skin windows show through.
    if (HandleAllocated())
        SetWindowRgn(WindowHandle(), CreateRectRgn(1, 1, std::max(Width() - 1, 1), std::max(Height() - 1, 1)), true);
}

void TORVOSEDesignDesktopFormGuideline::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect({1, 1, Width() - 1, Height() - 1});
}

void TORVOSEDesignDesktopFormGuideline::StartDrag(const TPoint& AScreenPoint)
{
    // Screen coordinates are used because the control itself moves under the pointer during the
    // drag.
    FCapturePoint = AScreenPoint;
    FCapturePosition = FPosition;
    // The hint window doubles as the drag flag: DragActive is true exactly while it exists.
    if (!FHintWindow)
        FHintWindow = New<THintWindow>(nullptr);
    // Without capture the moves would stop as soon as the pointer left the narrow strip.
    SetMouseCapture(true);
    ShowPositionHint(AScreenPoint);
}

void TORVOSEDesignDesktopFormGuideline::DragTo(const TPoint& AScreenPoint)
{
    // Counted from the press and not from the previous move, so no error builds up. Pressed at Y
    // 500 with position 100, a pointer at 480 gives 80.
    SetPosition(FCapturePosition + (FKind == sbHorizontal ? AScreenPoint.Y - FCapturePoint.Y
                                                          : AScreenPoint.X - FCapturePoint.X));
}

void TORVOSEDesignDesktopFormGuideline::ShowPositionHint(const TPoint& ACursor)
{
    // Outside a drag there is no hint window, and without a parent the line cannot be converted to
    // screen coordinates.
    if (!FHintWindow || !Parent())
        return;
    const UnicodeString text = IntToStr(PositionRelative()) + u" px";
    TRect r = FHintWindow->CalcHintRect(200, text, nullptr);
    const TPoint line = Parent()->ClientToScreen({Left() + 1, Top() + 1});
    // The hint follows the pointer along the line and keeps 4 pixels off it on the other axis.
    // With the pointer at X 300 and a hint 40 wide, its left edge is at 256.
    const TPoint at = FKind == sbHorizontal ? TPoint{ACursor.X - r.Width() - 4, line.Y - r.Height() - 4}
                                            : TPoint{line.X - r.Width() - 4, ACursor.Y - r.Height() - 4};
    r = {at.X, at.Y, at.X + r.Width(), at.Y + r.Height()};
    FHintWindow->ActivateHint(r, text);
}

void TORVOSEDesignDesktopFormGuideline::EndDrag()
{
    // Ends the drag state before the capture is released, so mouse messages from here on are no
    // longer taken as part of the drag.
    FreeAndNil(FHintWindow);
    SetMouseCapture(false);
    // Position 0 keeps the guideline, -1 removes it. It is still inside its own MouseUp here, so
    // it must not be freed directly.
    if (FPosition < 0)
        FOwner->Owner()->QueueDelete(this);
}

void TORVOSEDesignDesktopFormGuideline::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft)
        StartDrag(ClientToScreen({X, Y}));
}

void TORVOSEDesignDesktopFormGuideline::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    // Both are needed: plain hovering has no drag, and a drag whose capture was taken by another
    // window must not go on following the pointer.
    if (!DragActive() || !MouseCapture())
        return;
    const TPoint p = ClientToScreen({X, Y});
    DragTo(p);
    ShowPositionHint(p);
    // Repaints the uncovered strip at once instead of when the message queue runs empty.
    if (Parent())
        Parent()->Update();
}

void TORVOSEDesignDesktopFormGuideline::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !DragActive())
        return;
    // The moves of a quick drag may have reached the window under the
    // pointer before the capture: the release says where the drag ended.
    DragTo(ClientToScreen({X, Y}));
    EndDrag();
}

void TORVOSEDesignDesktopFormGuideline::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
    TPopupMenu* menu = FOwner->Owner()->DesignDesktop()->PopupMenuForGuideline();
    if (!menu) {
        TCustomControl::DoContextPopup(MousePos, Handled);
        return;
    }
    Handled = true;
    // Set before Popup, so that the menu's handlers can tell which guideline was clicked.
    menu->SetPopupComponent(this);
    const TPoint p = ClientToScreen(MousePos);
    menu->Popup(p.X, p.Y);
}

// --- TORVOSEDesignDesktopFormGuidelines ---------------------------------------------

TORVOSEDesignDesktopFormGuidelines::TORVOSEDesignDesktopFormGuidelines(TORVOSEDesignDesktopGuidelines* AOwner,
                                                                       const UnicodeString& AFormName)
    : FFormName(AFormName), FOwner(AOwner)
{
}

TORVOSEDesignDesktopFormGuidelines::~TORVOSEDesignDesktopFormGuidelines()
{
    // The guidelines are created without a component owner, so the set has to free them.
    for (TORVOSEDesignDesktopFormGuideline* guideline : FItems)
        Free(guideline);
}

TORVOSEDesignDesktopFormGuideline* TORVOSEDesignDesktopFormGuidelines::Add(Integer AOffset, TScrollBarKind AKind)
{
    auto* guideline = New<TORVOSEDesignDesktopFormGuideline>(this, AKind);
    // Hidden until UpdateVisibility decides, so a guideline of a form that is not current does not
    // flash up.
    guideline->SetVisible(false);
    guideline->SetParent(FOwner->DesignDesktop()->GuidelinesParent());
    guideline->SetPosition(AOffset);
    // Needed for offset 0, where SetPosition finds the value unchanged and returns before the
    // layout.
    guideline->AdjustSize();
    guideline->BringToFront();
    // Must come before UpdateVisibility, which walks this list.
    FItems.push_back(guideline);
    UpdateVisibility();
    return guideline;
}

bool TORVOSEDesignDesktopFormGuidelines::Delete(TORVOSEDesignDesktopFormGuideline* AGuideline)
{
    // Compares addresses only; the pointer is not followed unless it is found, so it may belong to
    // another set or to a guideline already freed.
    const auto it = std::find(FItems.begin(), FItems.end(), AGuideline);
    if (it == FItems.end())
        return false;
    FItems.erase(it);
    Free(AGuideline);
    return true;
}

void TORVOSEDesignDesktopFormGuidelines::AdjustSize()
{
    for (TORVOSEDesignDesktopFormGuideline* guideline : FItems)
        guideline->AdjustSize();
}

TORVOSEDesignDesktopFormGuideline* TORVOSEDesignDesktopFormGuidelines::HitTest(const TPoint& P) const
{
    // Backwards, because Add puts each new guideline in front. The bounds are the full 3 pixels,
    // so a point one pixel beside the line hits too. Visibility is not checked.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (PtInRect((*it)->BoundsRect(), P))
            return *it;
    return nullptr;
}

// Looking at one direction only lets a caller pick the right line where two cross; on a miss
// AGuideline becomes null.
bool TORVOSEDesignDesktopFormGuidelines::HitTest(const TPoint& P, TScrollBarKind AKind,
                                                 TORVOSEDesignDesktopFormGuideline*& AGuideline) const
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Kind() == AKind && PtInRect((*it)->BoundsRect(), P)) {
            AGuideline = *it;
            return true;
        }
    AGuideline = nullptr;
    return false;
}

void TORVOSEDesignDesktopFormGuidelines::Load(TNUXXMLNode* ANode)
{
    for (Integer i = 0; i < ANode->Count(); ++i) {
        const TNUXXMLAttributes* attributes = ANode->Nodes(i)->Attributes();
        // A missing offset counts as 0 and a missing direction as vertical. Guidelines are added
        // to those already in the set.
        Add(attributes->GetValueAsInteger("offset", 0),
            attributes->GetValueAsBoolean("horizontal", false) ? sbHorizontal : sbVertical);
    }
}

void TORVOSEDesignDesktopFormGuidelines::Save(TNUXXMLNode* ANode) const
{
    for (const TORVOSEDesignDesktopFormGuideline* guideline : FItems) {
        TNUXXMLNode* node = ANode->Add("guideline");
        node->Attributes()->SetValueAsBoolean("horizontal", guideline->Kind() == sbHorizontal);
        // The stored position contains no scroll, so the file does not depend on where the desktop
        // was scrolled.
        node->Attributes()->SetValueAsInteger("offset", guideline->Position());
    }
}

void TORVOSEDesignDesktopFormGuidelines::UpdateVisibility()
{
    const bool visible = FOwner->Visible() && FVisible && FOwner->CurrentFormGuidelines() == this;
    for (TORVOSEDesignDesktopFormGuideline* guideline : FItems)
        guideline->SetVisible(visible);
}

void TORVOSEDesignDesktopFormGuidelines::UpdateColor()
{
    for (TORVOSEDesignDesktopFormGuideline* guideline : FItems)
        guideline->SetColor(FOwner->Color());
}

void TORVOSEDesignDesktopFormGuidelines::SetVisible(bool AValue)
{
    if (AValue == FVisible)
        return;
    FVisible = AValue;
    UpdateVisibility();
}

// --- TORVOSEDesignDesktopGuidelines -------------------------------------------------

TORVOSEDesignDesktopGuidelines::TORVOSEDesignDesktopGuidelines(IORVOSEDesignDesktopGuidelinesHost* ADesignDesktop)
    : FDesignDesktop(ADesignDesktop)
{
}

TORVOSEDesignDesktopGuidelines::~TORVOSEDesignDesktopGuidelines() { Clear(); }

void TORVOSEDesignDesktopGuidelines::Clear()
{
    // Points into one of the sets freed next, so it is reset first.
    FCurrentFormGuidelines = nullptr;
    FSets.clear();
}

TORVOSEDesignDesktopFormGuidelines* TORVOSEDesignDesktopGuidelines::FormGuidelines(const UnicodeString& AFormName)
{
    // An unknown name inserts an empty pointer, filled at once below. The set then stays at the
    // same address until Clear.
    auto& set = FSets[AFormName];
    if (!set)
        set.reset(New<TORVOSEDesignDesktopFormGuidelines>(this, AFormName));
    return set.get();
}

bool TORVOSEDesignDesktopGuidelines::HasGuidelines() const
{
    // Sets without guidelines are common, since making a form current creates one, so the counts
    // decide.
    return std::any_of(FSets.begin(), FSets.end(), [](const auto& entry) { return entry.second->Count() > 0; });
}

void TORVOSEDesignDesktopGuidelines::Load(TNUXXMLNode* ADoc)
{
    // Comes first, so a null document or one without the section leaves no guidelines from before.
    Clear();
    TNUXXMLNode* guidelines = nullptr;
    if (ADoc && ADoc->FindNode(GuidelinesPath, guidelines, false))
        for (Integer i = 0; i < guidelines->Count(); ++i) {
            TNUXXMLNode* form = guidelines->Nodes(i);
            // Two entries with the same name end up in one set.
            if (form->Count() > 0)
                FormGuidelines(form->Attributes()->GetValue("name"))->Load(form);
        }
    // While loading there is no current set, so the new guidelines are all hidden; this shows
    // those of the current form.
    UpdateCurrentFormGuidelines();
}

void TORVOSEDesignDesktopGuidelines::Save(TNUXXMLNode* ADoc)
{
    if (!HasGuidelines())
        return;
    TNUXXMLNode* guidelines = ADoc->FindNode(GuidelinesPath, true);
    for (const auto& [name, set] : FSets) {
        if (set->Count() == 0)
            continue;
        TNUXXMLNode* form = guidelines->Add("form");
        form->Attributes()->SetValue("name", name);
        set->Save(form);
    }
}

void TORVOSEDesignDesktopGuidelines::UpdateCurrentFormGuidelines()
{
    TComponent* form = FDesignDesktop->CurrentFormComponent();
    // Assigned before UpdateVisibility, because each set compares itself with this pointer. All
    // sets are then visited, which also hides the previous form's lines.
    FCurrentFormGuidelines = form ? FormGuidelines(form->Name()) : nullptr;
    UpdateVisibility();
}

void TORVOSEDesignDesktopGuidelines::UpdateVisibility()
{
    for (const auto& entry : FSets)
        entry.second->UpdateVisibility();
}

void TORVOSEDesignDesktopGuidelines::SetColor(TColor AValue)
{
    if (AValue == FColor)
        return;
    // Stored first, as the sets read the colour back from here.
    FColor = AValue;
    for (const auto& entry : FSets)
        entry.second->UpdateColor();
}

void TORVOSEDesignDesktopGuidelines::SetVisible(bool AValue)
{
    if (AValue == FVisible)
        return;
    FVisible = AValue;
    UpdateVisibility();
}

void TORVOSEDesignDesktopGuidelines::QueueDelete(TORVOSEDesignDesktopFormGuideline* AGuideline)
{
    TWinControl* desktop = FDesignDesktop->GuidelinesParent();
    // Posted, not sent, so it is handled after the current mouse message. Without a window handle
    // nothing is queued and the guideline stays.
    if (desktop->HandleAllocated())
        PostMessage(desktop->WindowHandle(), ORVOSE_WM_DELETEGUIDELINE, WPARAM(AGuideline), 0);
}

void TORVOSEDesignDesktopGuidelines::Delete(TORVOSEDesignDesktopFormGuideline* AGuideline)
{
    // The guideline may have gone with its set meanwhile: only a member is freed.
    for (const auto& entry : FSets)
        if (entry.second->Delete(AGuideline))
            return;
}
