/*
 * Runs a window whose content is a layout tree, translating layout limits into window limits and
 * window state into binding pins. A layout change updates the limits at once and posts a message,
 * whose handling realigns the tree, refreshes pins and repaints. Painting reaches the layout
 * through the default handling of WM_PAINT. The binding services keep no state of their own: they
 * read the scene or its placement when asked, and the scene announces a pin when the state behind
 * it may have changed. Initialize must build the layout before the controller, which receives it.
 */
#include "version3/SkinEngine/PYX.Scene.h"

#include "platform/rtl/Format.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSceneBindings)
IMPLEMENT_CLASS(TPYXSceneLayout)
IMPLEMENT_CLASS(TPYXScenePlacement,
                [](TClassBuilder<TPYXScenePlacement>& c) { c.Implements<IPYXSchemaComplexProperty>(); })
IMPLEMENT_CLASS(TPYXSceneBindingCustomService, [](TClassBuilder<TPYXSceneBindingCustomService>& c) {
    c.Implements<IPYXBindingServiceHint, IPYXBindingServiceDataBoolean, IPYXBindingServiceActionAccessibility,
                 IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXSceneBindingMaximizeService)
IMPLEMENT_CLASS(TPYXSceneBindingStayOnTopService)
IMPLEMENT_CLASS(TPYXSceneBindingToolBarPinService)
IMPLEMENT_CLASS(TPYXSceneBindingVisibilityService)
IMPLEMENT_CLASS(TPYXSceneBindingDockedService,
                [](TClassBuilder<TPYXSceneBindingDockedService>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })
IMPLEMENT_CLASS(TPYXScene, [](TClassBuilder<TPYXScene>& c) {
    using S = TPYXScene;
    c.Implements<IPYXSchemaNotify, IPYXBindingProvider, IPYXSceneDragHelper, IPYXSceneItem, IPYXLayout, IPYXForm>();
    c.Property(u"Bindings", &S::Bindings, &S::SetBindings);
    c.Property(u"InitialVisible", &S::InitialVisible, &S::SetInitialVisible).Default(true);
    c.Property(u"MagnetRectOffsets", &S::MagnetRectOffsets, &S::SetMagnetRectOffsets);
    c.Property(u"Placement", &S::GetPlacement, &S::SetPlacement);
    c.Property(u"SizingHitTestAreaWidth", &S::SizingHitTestAreaWidth, &S::SetSizingHitTestAreaWidth);
})

namespace {

const UnicodeString SPinDocked = u"Docked";
const UnicodeString SPinMaximize = u"Maximize";
const UnicodeString SPinPin = u"Pin";
const UnicodeString SPinStayOnTop = u"StayOnTop";
// "Visible" and "Visibility" are separate pins: the scene offers the first as a service, while the
// second is an input through which bound data shows or hides the scene.
const UnicodeString SPinVisible = u"Visible";
const UnicodeString SPinVisibility = u"Visibility";

} // namespace

// --- bindings -------------------------------------------------------------------------------

void TPYXSceneBindings::EnumPins(TNUXStringList* APins) { APins->Add(SPinVisibility, nullptr); }

void TPYXSceneBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    if (!SameTextASCII(ATargetPin, SPinVisibility))
        return;
    // Without a readable value the visibility stays as it is. While designing, the scene is shown
    // whatever the data says.
    bool visible;
    if (DataGetAsBoolean(SPinVisibility, visible))
        static_cast<TPYXScene*>(Owner())->SetUserVisible(visible || TPYXDesignHelper::IsDesigning());
}

// --- layout ---------------------------------------------------------------------------------

TPYXSceneLayout::TPYXSceneLayout(TPYXScene* AScene) : TPYXLayout(AScene), FLayer(New<TNUXCacheLayer>(0, 0))
{
    AScene->SetTabStop(true);
    SkinEngineManager()->RegisterLayout(this);
}

// The manager is told while the layout is still whole, before the base starts its teardown.
void TPYXSceneLayout::BeforeDestruction()
{
    SkinEngineManager()->UnregisterLayout(this);
    TPYXLayout::BeforeDestruction();
}

// Changed and DrawContent use the layer without a check, so it has to live until the destructor.
TPYXSceneLayout::~TPYXSceneLayout() { Free(FLayer); }

TPYXScene* TPYXSceneLayout::Scene() const { return static_cast<TPYXScene*>(const_cast<TPYXSceneLayout*>(this)->GetScene()); }

// The form's lock is taken before the counter rises and dropped after it
// falls, so the change the last EndUpdate reports is pushed in one go.
void TPYXSceneLayout::BeginUpdate()
{
    Scene()->LockLayer();
    TPYXLayout::BeginUpdate();
}

void TPYXSceneLayout::EndUpdate()
{
    // A failing EndUpdate must still give the lock back, or the window's layered updates would
    // stay held.
    try {
        TPYXLayout::EndUpdate();
    } catch (...) {
        Scene()->UnlockLayer();
        throw;
    }
    Scene()->UnlockLayer();
}

// The size of a maximized or minimized window says nothing about the normal one, so it is not
// stored.
bool TPYXSceneLayout::CanStoreSize() { return Scene()->WindowState() == wsNormal; }

void TPYXSceneLayout::Changed(TPYXLayoutChanges AChanges)
{
    TPYXLayout::Changed(AChanges);
    // The count only grows, so two equal readings mean that no call of Changed lay between them.
    // RealignAfterLoad relies on this.
    ++FChanges;
    FLayer->IsDirty = true;
}

void TPYXSceneLayout::DrawContent(TCanvas* ACanvas, Integer APass)
{
    TPYXScene* scene = Scene();
    // A scene inside another window, and pass 1 of any scene, draws straight to the target. Other
    // drawing of a top-level scene goes through the layer.
    if (scene->Parent() || scene->ParentWindow() || APass == 1) {
        TPYXLayout::DrawContent(ACanvas, APass);
        return;
    }
    const TRect& bounds = Bounds();
    if (FLayer->CheckNeedUpdate(bounds)) {
        TCanvas* canvas = FLayer->BeginPaint();
        try {
            // The layer's picture starts at 0,0, so the origin moves to the corner of the bounds:
            // with bounds at 20,10 a control at 20,10 is painted on pixel 0,0.
            SetWindowOrgEx(canvas->Handle(), bounds.Left, bounds.Top, nullptr);
            TPYXLayout::DrawContent(canvas, APass);
        } catch (...) {
            // Painting has to be closed on failure too. The dirty flag is not cleared on this
            // path, so a half-drawn picture is not marked as current.
            FLayer->EndPaint(canvas);
            throw;
        }
        FLayer->EndPaint(canvas);
        FLayer->IsDirty = false;
    }
    FLayer->DrawAlphaBlend(ACanvas->Handle(), bounds, 255);
}

// --- placement ------------------------------------------------------------------------------

bool TPYXScenePlacement::IsStored() { return PinnedToMaster()->IsActive(); }

void TPYXScenePlacement::Load(TNUXXMLNode* ANode, TPYXSchema*)
{
    // A missing value reads as -1 and fails the range test below, which returns before the
    // placement is touched.
    const Integer side = ANode->Attributes()->GetValueAsInteger("value", -1);
    if (side < psLeft || side > psBottom)
        return;
    PinnedToMaster()->SetSide(Byte(side));
    TRect margins{0, 0, 0, 0};
    ANode->Attributes()->GetValueAsRect("margins", margins);
    PinnedToMaster()->SetOffsets(margins);
    // Switched on last, when side and offsets are already in place.
    PinnedToMaster()->SetPinned(true);
}

// No pinned flag is written: a valid side in the node is itself the sign, since Load pins whenever
// it finds one. IsStored answers false for an inactive pin.
void TPYXScenePlacement::Save(TNUXXMLNode* ANode, TPYXSchema*)
{
    ANode->Attributes()->SetValueAsInteger("value", PinnedToMaster()->Side());
    ANode->Attributes()->SetValueAsRect("margins", PinnedToMaster()->Offsets());
}

// --- services -------------------------------------------------------------------------------

UnicodeString TPYXSceneBindingCustomService::GetHintTemplate() { return ReadActionTextEx(u"Form", FPin); }

UnicodeString TPYXSceneBindingCustomService::FormatHint(const UnicodeString& AText)
{
    // Text without a placeholder needs no caption and goes back unchanged.
    if (AText.find(u"%s") == UnicodeString::npos)
        return AText;
    // The caption is the text found for the scene's name; where that is empty, the name itself
    // fills the placeholder.
    UnicodeString caption = GetActionText(FScene->Name());
    if (caption.empty())
        caption = FScene->Name();
    return Format(AText, {caption});
}

UnicodeString TPYXSceneBindingCustomService::GetHint()
{
    // The part is chosen before the caption goes in, so a "|" inside a caption cannot split the
    // hint.
    return FormatHint(ExtractTextVariant(GetHintTemplate(), DataGetAsBoolean() ? 1 : 0));
}

void TPYXSceneBindingMaximizeService::Execute() { Scene()->GetPlacement()->ToggleMaximize(); }

bool TPYXSceneBindingMaximizeService::IsAccessible() { return Scene()->Placement()->CanBeMaximized(); }

bool TPYXSceneBindingMaximizeService::DataGetAsBoolean()
{
    // Read from the placement each time, so the value also follows a maximize that did not come
    // through Execute.
    return Scene()->Placement()->GetState() == PYXPlacementMaximized;
}

void TPYXSceneBindingStayOnTopService::Execute() { Scene()->SetStayOnTop(!Scene()->StayOnTop()); }

bool TPYXSceneBindingStayOnTopService::DataGetAsBoolean() { return Scene()->StayOnTop(); }

// The toolbar pin service inherits this. DataGetAsBoolean is virtual, so there the suffix tells
// the pin state and not the stay-on-top state.
UnicodeString TPYXSceneBindingStayOnTopService::GetHint()
{
    return FormatHint(GetHintTemplate()) + GetStateHintSuffix(DataGetAsBoolean() ? 1 : 0);
}

void TPYXSceneBindingToolBarPinService::Execute() { Scene()->GetPlacement()->ToggleToolbarPin(); }

bool TPYXSceneBindingToolBarPinService::IsAccessible()
{
    return Scene()->Placement()->GetState() == PYXPlacementToolbar;
}

bool TPYXSceneBindingToolBarPinService::DataGetAsBoolean() { return Scene()->Placement()->IsToolbarPinned(); }

void TPYXSceneBindingVisibilityService::Execute() { Scene()->SetUserVisible(!Scene()->UserVisible()); }

bool TPYXSceneBindingVisibilityService::DataGetAsBoolean() { return Scene()->UserVisible(); }

bool TPYXSceneBindingDockedService::DataGetAsBoolean() { return FScene->IsDocked(); }

// --- scene ----------------------------------------------------------------------------------

TPYXScene::TPYXScene(TComponent* AOwner, Integer Dummy) : TPYXForm(AOwner, Dummy) {}

void TPYXScene::Initialize()
{
    TPYXForm::Initialize();
    // Runs before the layout is made, so pins can already be announced while the layout and
    // controller are set up.
    CreateBindingsAndProvider();
    FLayout = New<TPYXSceneLayout>(this);
    // Attached after construction because LayoutChanged reads FLayout, which is not assigned until
    // the constructor has returned.
    FLayout->OnChanged = [this](TPYXLayout* ALayout) { LayoutChanged(ALayout); };
    FController = New<TPYXSceneController>(this, FLayout);
    SetBounds(Left(), Top(), 0, 0);
    SetShowHint(true);
}

void TPYXScene::CreateBindingsAndProvider()
{
    FBindings = New<TPYXSceneBindings>(this);
    FProvider = New<TPYXBindingProvider>(this);
    FProvider->RegisterService(SPinMaximize, New<TPYXSceneBindingMaximizeService>(this, SPinMaximize));
    FProvider->RegisterService(SPinStayOnTop, New<TPYXSceneBindingStayOnTopService>(this, SPinStayOnTop));
    FProvider->RegisterService(SPinPin, New<TPYXSceneBindingToolBarPinService>(this, SPinPin));
    FProvider->RegisterService(SPinVisible, New<TPYXSceneBindingVisibilityService>(this, SPinVisible));
    // Takes no pin name, as it has no hint text to look up.
    FProvider->RegisterService(SPinDocked, New<TPYXSceneBindingDockedService>(this));
}

void TPYXScene::BeforeDestruction()
{
    TPYXForm::BeforeDestruction();
    FLayout->BeginUpdate();
    // Frees from the end until the layout is empty. This relies on a freed item taking itself out
    // of the layout; otherwise the count would not fall and the loop would not end.
    while (FLayout->Count() > 0)
        Free(FLayout->GetItem(FLayout->Count() - 1));
    FLayout->EndUpdate();
}

// The form's own teardown runs after this and asks nothing of the layout,
// the provider or the bindings.
TPYXScene::~TPYXScene()
{
    // The pointers become nil as the objects go, so the checks in NotifyPin, WndProc and
    // DoGetGestureOptions also hold for calls that arrive during this teardown.
    FreeAndNil(FLayout);
    FreeAndNil(FController);
    FreeAndNil(FProvider);
    FreeAndNil(FBindings);
}

UnicodeString TPYXScene::LayoutSection(const UnicodeString& ASection)
{
    return SkinEngineManager()->GetConfigSection() + u"." + ASection + u".Layout";
}

void TPYXScene::LayoutChanged(TPYXLayout*)
{
    // Freeing the children in BeforeDestruction changes the layout as well; a dying scene must
    // neither compute limits nor post to its window.
    if (GetIsDestroying())
        return;
    UpdateConstraints();
    // The limits are current at once, but the realign is posted, so it runs after the code that
    // changed the layout has finished and not inside its notification.
    if (HandleAllocated()) {
        PostMessage(WindowHandle(), PYX_WM_LAYOUTCHANGED, 0, 0);
        PostMessage(WindowHandle(), PYX_WM_NOTIFY, PYXNotifySettingsChanged, 0);
    }
}

void TPYXScene::UpdateConstraints()
{
    const Integer width = Width(), height = Height();
    // Setting a limit can itself ask for a size adjustment. The lock holds such calls off until
    // all four limits belong together.
    ++FAdjustSizeLock;
    try {
        // Zero means no limit. Going from 100..300 to 400..500, the new minimum of 400 would meet
        // the old maximum of 300 if that were not lifted first.
        Constraints()->SetMaxWidth(0);
        Constraints()->SetMaxHeight(0);
        const TPYXConstraints& c = FLayout->GetConstraints();
        Constraints()->SetMinWidth(c.MinWidth);
        Constraints()->SetMinHeight(c.MinHeight);
        Constraints()->SetMaxWidth(c.MaxWidth);
        Constraints()->SetMaxHeight(c.MaxHeight);
    } catch (...) {
        // Without this a failure would leave AdjustSize switched off for good.
        --FAdjustSizeLock;
        throw;
    }
    --FAdjustSizeLock;
    AdjustSize();
    // If the size differs from the one at the start, a second pass adjusts again from the new
    // size.
    if (Width() != width || Height() != height)
        AdjustSize();
    UpdateResizable();
}

void TPYXScene::UpdateResizable()
{
    const TPYXConstraints& c = FLayout->GetConstraints();
    // Each axis adds its own bit, so a layout of fixed height can still leave the width sizable.
    SetSizingMode((IsWidthSizable(c) ? PYXSizingWidth : 0) | (IsHeightSizable(c) ? PYXSizingHeight : 0));
}

void TPYXScene::AdjustSize()
{
    // Calls made under the lock are dropped, not remembered; UpdateConstraints makes its own call
    // once the lock is gone.
    if (FAdjustSizeLock == 0)
        TPYXForm::AdjustSize();
}

void TPYXScene::Realign()
{
    FLayout->Realign(ClientRect());
    // The designer hears of the realign after the layout has its new positions.
    TPYXDesignHelper::ContainerRealign(this);
}

void TPYXScene::NotifyPin(const UnicodeString& AName)
{
    // No provider exists until CreateBindingsAndProvider has run, which is after the base's
    // Initialize, so an earlier call does nothing.
    if (FProvider)
        FProvider->NotifyPinChanged(AName);
}

// Leaves out two pins: "StayOnTop" is announced by StayOnTopChanged, and "Docked" when the window
// is created.
void TPYXScene::UpdatePins()
{
    NotifyPin(SPinMaximize);
    NotifyPin(SPinPin);
    NotifyPin(SPinVisible);
}

void TPYXScene::ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection)
{
    // With "Skin" as the manager's section and "Main" as ASection this is "Skin.Main.Layout". A
    // stored section such as "Skin.Main.Layout.A" then clears FLoadRealign, and the next
    // PYXNotifyAfterLoad realigns in full.
    const UnicodeString section = LayoutSection(ASection);
    // Stored sizes are taken without a change of the layout: only a realign
    // after a full reset applies them.
    for (Integer i = 0; i < AIni->GetSectionCount() && FLoadRealign; ++i)
        if (AIni->GetName(i).starts_with(section + u"."))
            FLoadRealign.reset();
    FLayout->ConfigLoadTree(AIni, section);
    TPYXForm::ConfigLoad(AIni, ASection);
}

void TPYXScene::ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection)
{
    TPYXForm::ConfigSave(AIni, ASection);
    FLayout->ConfigSaveTree(AIni, LayoutSection(ASection));
}

// A form docks into the scene window, where the layout's site for it shows
// it.
bool TPYXScene::GetDockSite(TPYXForm* AForm, TWinControl*& ADockSite)
{
    // The site found in the layout serves as a yes or no; the caller receives this window, or
    // nullptr when the layout has no place for the form.
    ADockSite = PYXFindDockSite(FLayout, AForm) ? this : nullptr;
    return ADockSite != nullptr;
}

void TPYXScene::UpdateBorderIcons()
{
    TPYXForm::UpdateBorderIcons();
    UpdatePins();
}

void TPYXScene::UserVisibleChanged()
{
    TPYXForm::UserVisibleChanged();
    UpdatePins();
}

void TPYXScene::StayOnTopChanged()
{
    TPYXForm::StayOnTopChanged();
    NotifyPin(SPinStayOnTop);
}

TPYXCustomFormPlacement* TPYXScene::CreatePlacement() { return New<TPYXScenePlacement>(this); }

bool TPYXScene::IsShortCut(TMessage& Message)
{
    // A key the input controller wants must not be used up as a shortcut.
    if (InputController()->WantsKey(Message))
        return false;
    // Null when no window of this thread has the focus; the form's shortcuts then still work.
    HWND focus = GetFocus();
    if (!focus)
        return TPYXForm::IsShortCut(Message);
    TWinControl* control = FindControl(focus);
    TCustomForm* form = control ? GetParentForm(control) : nullptr;
    TComPtr<IPYXForm> skinned;
    // Shortcuts apply while the focus is in a skinned form. In any other window the key stays
    // ordinary input.
    if (form && Supports(form, skinned))
        return TPYXForm::IsShortCut(Message);
    return false;
}

void TPYXScene::SetFocus()
{
    TPYXForm::SetFocus();
    SetFocusedControl(this);
}

void TPYXScene::DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options)
{
    if (FController && FController->GetGestureOptions(Gestures, Options))
        return;
    // Without an answer from the controller both sets are emptied; the base is not asked.
    Gestures = {};
    Options = {};
}

void TPYXScene::CreateWnd()
{
    TPYXForm::CreateWnd();
    // A picture cached for an earlier window is given up, so the new window draws its content
    // afresh.
    FLayout->Layer()->Drop();
    NotifyPin(SPinDocked);
}

void TPYXScene::WndProc(TMessage& Message)
{
    // The designer comes first, then the controller, then the form. A message taken by one of the
    // first two also skips the handling below.
    if (TPYXDesignHelper::ProcessMessage(Message, this))
        return;
    if (FController && FController->WindowProcHook(Message))
        return;
    TPYXForm::WndProc(Message);
    switch (Message.Msg) {
    case PYX_WM_NOTIFY:
        HandleNotify(Message.WParam);
        break;
    case CM_VISIBLECHANGED:
        UpdatePins();
        break;
    default:
        break;
    }
}

void TPYXScene::HandleNotify(WPARAM ACode)
{
    switch (ACode) {
    case PYXNotifySettingsChanged:
        // Positions come first, so that the repaint requested below shows the new arrangement.
        Realign();
        UpdatePins();
        Invalidate();
        break;
    case PYXNotifyResizeFinished:
        FLayout->ResetStoredSize();
        break;
    case PYXNotifyAfterLoad:
        RealignAfterLoad();
        // Runs even when the realign above was skipped, so the window's limits are brought up to
        // date after both notifications.
        UpdateConstraints();
        break;
    case PYXNotifyBeforeUnload:
        // The record describes the layout that is going away and must not let the next load skip
        // its realign.
        FLoadRealign.reset();
        break;
    default:
        break;
    }
}

// A load sends PYXNotifyAfterLoad twice, around the forms' placements read
// from the configuration; the second realign gives nothing more when neither
// the layout, its stored sizes nor the client area changed since the first.
void TPYXScene::RealignAfterLoad()
{
    // Say the first pass recorded 12 changes and a client area of 400 by 300. If both still match
    // and the layout is calculated, the second pass ends here; a placement that widened the client
    // to 500 makes it run in full.
    if (SkinLoading() && FLoadRealign && FLoadRealign->Changes == FLayout->Changes() &&
        FLoadRealign->Client == ClientRect() && FLayout->State().Contains(lisCalculated))
        return;
    FLayout->ResetCalculated();
    Realign();
    // Recorded after the realign, so changes made by the realign itself are already counted and do
    // not force another one.
    if (SkinLoading())
        FLoadRealign = TLoadRealign{FLayout->Changes(), ClientRect()};
}

// The form's own painting ends in the default handling of WM_PAINT with a
// device context: that is where the layout draws.
void TPYXScene::DefaultHandler(TMessage& Message)
{
    // WParam carries the device context to draw on; a WM_PAINT without one goes to the base.
    if (Message.Msg == WM_PAINT && Message.WParam) {
        TCanvas canvas;
        canvas.SetHandle(HDC(Message.WParam));
        FLayout->Paint(&canvas);
        // The context belongs to the caller, so the canvas lets go of it before it is destroyed.
        canvas.SetHandle(0);
        return;
    }
    TPYXForm::DefaultHandler(Message);
}

// Puts these settings back before a schema is read, so that values it leaves out do not linger
// from the one before; links to old pins go as well.
void TPYXScene::BeforeSchemaLoad()
{
    SetMagnetRectOffsets({0, 0, 0, 0});
    SetSizingHitTestAreaWidth(5);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    FBindings->LinksClear();
}

bool TPYXScene::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    // Unlike NotifyPin, this and the three forwards below do not test the provider: they need a
    // scene that is initialized and not yet torn down.
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXScene::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }

void TPYXScene::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }

void TPYXScene::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

void TPYXScene::StartDrag(const TPoint& AScreenPoint)
{
    // The control that started the drag gives up capture and hover first, so that the window
    // itself can take the mouse.
    InputController()->SetCaptureControl(nullptr);
    InputController()->SetHoverControl(nullptr);
    SetMouseCapture(true);
    const TPoint p = ScreenToClient(AScreenPoint);
    // Acts as if the left button had been pressed on the window at that point, which hands the
    // drag to the form's own mouse handling.
    MouseDown(mbLeft, TShiftState{ssLeft}, p.X, p.Y);
}

void TPYXScene::Paint(TCanvas* ACanvas)
{
    // The lock is held while the canvas handle is in use, and is released on failure as well.
    ACanvas->Lock();
    try {
        PaintWindow(ACanvas->Handle());
    } catch (...) {
        ACanvas->Unlock();
        throw;
    }
    ACanvas->Unlock();
}

// Gives the layout's own limits, the same values that UpdateConstraints passes to the window.
void TPYXScene::GetConstraints(TPYXConstraints& AConstraints) { AConstraints = FLayout->GetConstraints(); }

} // namespace v3
