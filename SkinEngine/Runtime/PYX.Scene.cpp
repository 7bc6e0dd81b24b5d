/*
 * Drives a skinned window: the scene owns a layout tree, hands it bounds, paint calls and
 * settings, and reports state changes to bindings as pin notifications. When the layout changes
 * size or structure, the scene refreshes its size limits and then sends itself a message whose
 * handler lays the content out again. Lock counters and the scaling flag keep that loop from
 * feeding itself, so each raise needs its matching drop. Layout, controller and bindings come into
 * being during AfterConstruction, which is why many methods test for null first. Binding services
 * read the scene and its placement on demand, and an adapter carries the pinned placement to and
 * from XML.
 */
#include "SkinEngine/Runtime/PYX.Scene.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Format.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TPYXSceneLayout)
IMPLEMENT_CLASS(TPYXScene, [](TClassBuilder<TPYXScene>& c) {
    using S = TPYXScene;
    c.Property(u"Bindings", &S::Bindings, &S::SetBindings);
    c.Property(u"CaptionAreaHeight", &S::CaptionAreaHeight, &S::SetCaptionAreaHeight).Default(0);
    c.Property(u"DisplayName", &S::DisplayName, &S::SetDisplayName);
    c.Property(u"InitialVisible", &S::InitialVisibleValue, &S::SetInitialVisible)
        .Stored(&S::IsInitialVisibleStored);
    c.Property(u"MagnetRectOffsets", &S::MagnetRectOffsetsObject, &S::SetMagnetRectOffsetsObject);
    c.Property(u"Placement", &S::PlacementObject, &S::SetPlacementObject).Stored(&S::IsCustomFormStored);
    c.Property(u"RegisterInMenu", &S::RegisterInMenu, &S::SetRegisterInMenu).Stored(&S::IsRegisterInMenuStored);
    // SchemaNotify puts back the same 5 at stage 0; change both numbers together.
    c.Property(u"SizingHitTestAreaWidth", &S::SizingHitTestAreaWidth, &S::SetSizingHitTestAreaWidth).Default(5);
    // The current visibility is run-time state and isn't stored; SchemaSave writes InitialVisible
    // for custom forms instead.
    c.Property(u"Visible", &S::Visible, &S::SetVisible).Stored(false);
    // Active and Docked have no setter. CreateBindings looks both up by these names, so a rename
    // has to be made there too.
    c.Property(u"Active", &S::Active).Public();
    c.Property(u"Docked", &S::Docked).Public();
    c.Implements<IPYXSchemaStoring>();
    c.Implements<IPYXSchemaNotify>();
    c.Implements<IPYXBindingProvider>();
    c.Implements<IPYXSceneDragHelper>();
    c.Implements<IPYXSceneItem>();
    c.Implements<IPYXLayout>();
    c.Implements<IPYXForm>();
})
IMPLEMENT_CLASS(TPYXCustomMainScene)
IMPLEMENT_CLASS(TPYXMainScene, [](TClassBuilder<TPYXMainScene>& c) {
    c.Property(u"OnLoaded", &TPYXMainScene::OnLoaded, &TPYXMainScene::SetOnLoaded)
        .Stored(&TPYXMainScene::IsOnLoadedStored);
})
IMPLEMENT_CLASS(TPYXSceneBindingCustomService)
IMPLEMENT_CLASS(TPYXSceneBindingCustomActionService, [](TClassBuilder<TPYXSceneBindingCustomActionService>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXSceneBindingDockedService,
                [](TClassBuilder<TPYXSceneBindingDockedService>& c) { c.Implements<IPYXBindingServiceAction>(); })
IMPLEMENT_CLASS(TPYXSceneBindingLayerStateService, [](TClassBuilder<TPYXSceneBindingLayerStateService>& c) {
    c.Implements<IPYXBindingServiceDataBoolean>();
})
IMPLEMENT_CLASS(TPYXSceneBindingMasterPortService, [](TClassBuilder<TPYXSceneBindingMasterPortService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXSceneBindingCurrentDpiService, [](TClassBuilder<TPYXSceneBindingCurrentDpiService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXSceneBindingMaximizeService)
IMPLEMENT_CLASS(TPYXSceneBindingStayOnTopService)
IMPLEMENT_CLASS(TPYXSceneBindingToolBarPinService)
IMPLEMENT_CLASS(TPYXSceneBindingVisibilityService)

namespace {
// Re-entry of the layout-change handler and the constraint update stops here.
constexpr Integer SceneMaxReentry = 3;

// Registered by address below, so it needs static storage.
const TPYXFormPlacementSchemaAdapter GFormPlacementSchemaAdapter;

// Depth-first search that tests AItem before its children. ASite is written only on success, so
// the caller sets it to null beforehand.
bool SceneFindDockSite(TPYXLayoutCustomItem* AItem, TPYXForm* AForm, TPYXLayoutDockSite*& ASite)
{
    if (auto* site = dynamic_cast<TPYXLayoutDockSite*>(AItem); site && site->Control() == AForm) {
        ASite = site;
        return true;
    }
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (SceneFindDockSite(AItem->GetItem(i), AForm, ASite))
            return true;
    return false;
}

// One item anywhere in the tree is enough to answer true; UpdateConstraints then leaves the final
// size to AdjustSize.
bool SceneKeepsAspectRatio(TPYXLayoutCustomItem* AItem)
{
    if (AItem->KeepAspectRatioOnResize())
        return true;
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (SceneKeepsAspectRatio(AItem->GetItem(i)))
            return true;
    return false;
}
} // namespace

// A local static is built on first use, so a layout can register itself whatever the order of
// static initialisation. The list doesn't own its entries: the constructor adds a layout and the
// destructor takes it out.
std::vector<TPYXSceneLayout*>& PYXSceneLayouts()
{
    static std::vector<TPYXSceneLayout*> layouts;
    return layouts;
}

const TUnit PYXSceneUnit{"PYX.Scene",
                         [] {
                             RegisterSchemaAdapter(&GFormPlacementSchemaAdapter);
                             RegisterClass(TPYXScene::StaticClass());
                         },
                         [] { UnRegisterClass(TPYXScene::StaticClass()); }};

// --- scene layout -------------------------------------------------------------------

namespace {
// Whether the DC paints all of R and nothing else.
bool PaintsExactly(HDC DC, const TRect& R)
{
    RECT box;
    // The box alone isn't enough: an L-shaped clip has the same bounding box as the full
    // rectangle. SIMPLEREGION says the clip is a single rectangle, so both tests together mean
    // that all of R gets painted.
    return GetClipBox(DC, &box) == SIMPLEREGION && box == RECT{R.Left, R.Top, R.Right, R.Bottom};
}
} // namespace

TPYXSceneLayout::TPYXSceneLayout(TPYXScene* AScene)
    : TPYXLayout(AScene), FBackgroundCache(New<TNUXCacheLayer>(0, 0)), FScene(AScene)
{
    AScene->SetTabStop(true);
    PYXSceneLayouts().push_back(this);
}

TPYXSceneLayout::~TPYXSceneLayout()
{
    // Items go while the cache still exists, because their removal may report through Changed,
    // which writes to FBackgroundCache.
    Clear();
    std::erase(PYXSceneLayouts(), this);
    Free(FBackgroundCache);
}

void TPYXSceneLayout::BeginUpdate()
{
    // Output is held before the layout update opens and released after it closes, so the two nest.
    // Each call needs its EndUpdate, or the scene's output stays held.
    FScene->BeginOutput();
    TPYXLayout::BeginUpdate();
}

void TPYXSceneLayout::EndUpdate()
{
    // The destructor releases the output after the inherited EndUpdate, even when that throws.
    struct TEndOutput {
        TPYXScene* Scene;
        ~TEndOutput() { Scene->EndOutput(); }
    } endOutput{FScene};
    TPYXLayout::EndUpdate();
}

void TPYXSceneLayout::Changed(TPYXLayoutChanges AChanges)
{
    TPYXLayout::Changed(AChanges);
    // AChanges isn't looked at: any change makes the cache stale, and the next background pass
    // that goes through it draws it anew.
    FBackgroundCache->SetIsDirty(true);
}

bool TPYXSceneLayout::SizeRestoringLocked() const { return FScene->WindowState() != wsNormal; }

void TPYXSceneLayout::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    // Content is drawn directly, and so is everything in a scene with a parent; the cache serves
    // only the other passes of a parentless window.
    if (APass == dpContent || FScene->Parent()) {
        TPYXLayout::DrawItem(ACanvas, APass);
        return;
    }
    const TRect& R = BoundsRect();
    // The cache pays off once a part of the scene repaints alone. Until then
    // the scene's own layer, cleared where it repaints, takes a paint of the
    // whole background (the first frame, a forced repaint) in place, so the
    // first frame makes and copies no cache.
    HDC dc = ACanvas->Handle();
    // The cache stays dirty on this path. With bounds of 300 x 200, a full first paint goes
    // straight to the layer; a later repaint of a 20 x 20 button fails PaintsExactly, so the cache
    // is filled then.
    if (FBackgroundCache->IsDirty() && dc == FScene->Layer()->Handle() && PaintsExactly(dc, R)) {
        TPYXLayout::DrawItem(ACanvas, APass);
        return;
    }
    if (FBackgroundCache->CheckNeedUpdate(R)) {
        TCanvas* cache = FBackgroundCache->Canvas();
        POINT origin;
        // Maps the layout's top left corner to pixel (0, 0) of the cache: with R.Left = 10, an
        // item at x = 10 lands in column 0. The old origin is put back afterwards because the
        // cache canvas is kept between paints.
        SetWindowOrgEx(cache->Handle(), R.Left, R.Top, &origin);
        TPYXLayout::DrawItem(cache, APass);
        SetWindowOrgEx(cache->Handle(), origin.x, origin.y, nullptr);
        FBackgroundCache->SetIsDirty(false);
    }
    FBackgroundCache->Draw(ACanvas->Handle(), TPoint{R.Left, R.Top});
}

// --- scene --------------------------------------------------------------------------

TPYXScene::TPYXScene(TComponent* AOwner, Integer Dummy) : TPYXForm(AOwner, Dummy) {}

TPYXScene::~TPYXScene()
{
    // FLayout and FController are nulled as soon as they are freed, since the methods that use
    // them test for null. The binding provider goes later, so a notification raised while the
    // layout is torn down still finds it.
    Free(FLayout);
    FLayout = nullptr;
    Free(FController);
    FController = nullptr;
    Free(FMagnetRectOffsets);
    Free(FCanvas);
    Free(FBindingProvider);
    Free(FBindingClient);
}

// The canvas and the magnet offsets exist before the inherited call, the bindings and the layout
// only after it. Overrides that the inherited call reaches must therefore cope with a null FLayout
// or FBindingProvider.
void TPYXScene::AfterConstruction()
{
    FCanvas = New<TCanvas>();
    FMagnetRectOffsets = New<TNUXRect>(TNotifyEvent(this, &TPYXScene::MagnetOffsetsChanged));
    TPYXForm::AfterConstruction();
    CreateBindings();
    SetKeyPreview(true);
    FLayout = New<TPYXSceneLayout>(this);
    FLayout->OnChanged = TPYXLayoutChangeEvent(this, &TPYXScene::LayoutChanged);
    // Has to follow the creation of FLayout, as UpdateController does nothing without a layout.
    UpdateController();
    // Asks for zero size, so that the size limits alone decide how large the window starts.
    SetBounds(Left(), Top(), 0, 0);
    SetShowHint(true);
}

void TPYXScene::BeforeDestruction()
{
    // Empties the layout while the form is still whole; the layout object itself lives on until
    // the destructor.
    if (FLayout)
        FLayout->Clear();
    TPYXForm::BeforeDestruction();
}

// The client takes in one pin, Visibility, and the provider offers the rest to others. The
// provider's pin names must match the strings given to NotifyPinsChanged, and action services also
// use them to find their hint text.
void TPYXScene::CreateBindings()
{
    FBindingClient = New<TPYXBindings>(this);
    FBindingClient->RegisterPin(u"Visibility", 0, TPYXBindings::TPinMethod(this, &TPYXScene::VisibilityPinChanged));
    FBindingProvider = New<TPYXBindingProvider>(this);
    auto* p = FBindingProvider;
    p->RegisterService(u"Active", New<TPYXBindingProviderBooleanPropertyBasedService>(this, u"Active"));
    p->RegisterService(u"Docked", New<TPYXSceneBindingDockedService>(this));
    p->RegisterService(u"IsBlurBehind", New<TPYXSceneBindingLayerStateService>(this, lsBlurBehind));
    p->RegisterService(u"IsLayered", New<TPYXSceneBindingLayerStateService>(this, lsLayered));
    p->RegisterService(u"MasterPort", New<TPYXSceneBindingMasterPortService>(this));
    p->RegisterService(u"Maximize", New<TPYXSceneBindingMaximizeService>(this));
    p->RegisterService(u"StayOnTop", New<TPYXSceneBindingStayOnTopService>(this));
    p->RegisterService(u"CurrentDPI", New<TPYXSceneBindingCurrentDpiService>(this));
    p->RegisterService(u"Pin", New<TPYXSceneBindingToolBarPinService>(this));
    p->RegisterService(u"Visible", New<TPYXSceneBindingVisibilityService>(this));
}

void TPYXScene::VisibilityPinChanged()
{
    bool visible = false;
    // Without a value on the pin the visibility stays as it is, rather than falling to false.
    if (!FBindingClient->DataGetAsBoolean(u"Visibility", visible))
        return;
    // At design time the scene stays visible even when the pin says false.
    SetVisible(visible || TPYXDesignHelper::IsDesigning());
}

void TPYXScene::NotifyPinsChanged(std::initializer_list<const char16_t*> APins)
{
    // Window events can arrive before CreateBindings has run; there is nobody to notify then.
    if (!FBindingProvider)
        return;
    for (const char16_t* pin : APins)
        FBindingProvider->NotifyPinChanged(pin);
}

void TPYXScene::MagnetOffsetsChanged(TObject*) { SetMagnetRectOffsets(FMagnetRectOffsets->Value()); }

// Tries the skin's own text, then the action text filed under the scene's name, then the bare
// name. The result is empty only when the scene has no name either.
UnicodeString TPYXScene::ActualDisplayName()
{
    UnicodeString result = ExpandSkinCustomText(FDisplayName);
    if (result.empty())
        result = ReadActionText(Name());
    if (result.empty())
        result = Name();
    return result;
}

// --- schema -------------------------------------------------------------------------

void TPYXScene::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) { ASchema->LoadObject(this, ANode); }

void TPYXScene::SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TNUXXMLNode* properties = ANode->Add("properties");
    // The list serves derived classes too: OnLoaded is a property that TPYXMainScene registers.
    for (const char16_t* name : {u"Bindings", u"CaptionAreaHeight", u"MagnetRectOffsets", u"SizingHitTestAreaWidth",
                                 u"DisplayName", u"OnLoaded"})
        ASchema->SaveObjectProperty(this, properties, name, {});
    if (IsCustomForm())
        for (const char16_t* name : {u"Placement", u"InitialVisible", u"RegisterInMenu"})
            ASchema->SaveObjectProperty(this, properties, name, {});
}

void TPYXScene::SchemaNotify(Integer AStage)
{
    // Stage 0 returns the scene to its defaults, so that what a skin leaves out isn't inherited
    // from the previous one. Other stages change nothing here, but TPYXMainScene acts on them.
    if (AStage != 0)
        return;
    SetCaptionAreaHeight(0);
    FMagnetRectOffsets->SetValue({});
    SetSizingHitTestAreaWidth(5);
    // A master form outlives the skin: a skin that names no display name
    // must not keep (and save) the one of the skin before.
    SetDisplayName({});
    // Old links would otherwise go on driving the Visibility pin from the previous skin.
    FBindingClient->LinksClear();
}

// --- binding provider ---------------------------------------------------------------

bool TPYXScene::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FBindingProvider->GetService(APinName, AIID, AService);
}
void TPYXScene::GetPins(TStrings* APins) { FBindingProvider->GetPins(APins); }
void TPYXScene::ListenerAdd(IPYXBindingClient* AListener) { FBindingProvider->ListenerAdd(AListener); }
void TPYXScene::ListenerRemove(IPYXBindingClient* AListener) { FBindingProvider->ListenerRemove(AListener); }

// --- window -------------------------------------------------------------------------

void TPYXScene::SetName(const TComponentName& AValue)
{
    TPYXForm::SetName(AValue);
    TPYXDesignHelper::NotifyNameChanged(this);
}

void TPYXScene::SetParent(TWinControl* AParent)
{
    // The inherited call comes first because UpdateController decides by the new Parent().
    TPYXForm::SetParent(AParent);
    UpdateController();
}

void TPYXScene::UpdateController()
{
    // A call that comes before the layout exists is dropped; AfterConstruction makes it again once
    // the layout is there.
    if (IsDestroying() || !FLayout)
        return;
    // A docked scene's input comes through its dock site; one lying on the
    // design desktop keeps its own, so that try-out clicks reach its items.
    if (Parent() && Parent() != TPYXDesignHelper::ContainerGet()) {
        Free(FController);
        FController = nullptr;
    } else if (!FController)
        FController = New<TPYXSceneController>(this, FLayout);
}

void TPYXScene::DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options)
{
    // Gestures come from the controller alone, so a docked scene, which has none, reports an empty
    // set.
    Gestures = {};
    Options = {};
    if (FController)
        FController->GetGestureOptions(Gestures, Options);
}

void TPYXScene::WndProc(TMessage& Message)
{
    // The design helper sees each message first, then the controller, then the scene; whichever
    // returns true ends the processing. In the cases that notify pins, the inherited handler runs
    // first, so that listeners read the new state.
    if (TPYXDesignHelper::ProcessMessage(Message, this))
        return;
    if (FController && FController->ProcessMessage(Message))
        return;
    switch (Message.Msg) {
    case PYX_WM_NOTIFY:
        TPYXForm::WndProc(Message);
        SceneNotification(Message);
        return;
    case WM_NCACTIVATE:
        TPYXForm::WndProc(Message);
        FActive = Message.WParam != 0;
        NotifyPinsChanged({u"Active"});
        return;
    case WM_SETFOCUS:
        // A docked scene passes the focus on to its host and skips the inherited handling.
        // SetFocus may still throw after CanFocus said yes, hence the catch.
        if (Parent()) {
            try {
                if (Parent()->CanFocus())
                    Parent()->SetFocus();
            } catch (const Exception&) {
                // the host keeps its own focus
            }
            return;
        }
        break;
    case CM_VISIBLECHANGED:
        TPYXForm::WndProc(Message);
        NotifyPinsChanged({u"Maximize", u"Pin", u"Visible"});
        return;
    default: break;
    }
    TPYXForm::WndProc(Message);
}

void TPYXScene::SceneNotification(TMessage& Message)
{
    if (!FLayout)
        return;
    switch (Message.WParam) {
    case 2: FLayout->LocalizationChanged(); break;
    // Sent by LayoutChanged after it has refreshed the limits, so only the relayout and the
    // repaint remain.
    case PYX_NOTIFY_CHANGED:
        RelayoutContent();
        NotifyPinsChanged({u"Maximize", u"Pin", u"Visible"});
        Invalidate();
        break;
    case PYX_NOTIFY_SKINLOADED:
        FLayout->Refresh();
        RelayoutContent();
        UpdateConstraints();
        break;
    // The cached background was drawn with the skin that is about to go.
    case PYX_NOTIFY_SKINUNLOADING: FLayout->BackgroundCache()->SetIsDirty(true); break;
    case PYX_NOTIFY_SKINLOADINGFINISHED: FLayout->SkinLoaded(); break;
    case PYX_NOTIFY_DOCKED: FLayout->ClearStoredSizes(); break;
    // Opens a bracket that 13 closes. In between, UpdateConstraints returns at once, AdjustSize
    // does nothing and layout changes are collected. FScaling is a flag and not a counter, so
    // brackets can't be nested.
    case 11:
        FScaling = true;
        ++FLockAdjustSize;
        FLayout->BeginUpdate();
        break;
    case 13:
        --FLockAdjustSize;
        // Runs while FScaling is still set, so a layout change released here can't compute limits
        // yet. DPIChanged comes after the flag is cleared and computes them once.
        FLayout->EndUpdate();
        FScaling = false;
        DPIChanged();
        break;
    default: break;
    }
}

void TPYXScene::CreateHandle()
{
    // A new window starts inactive. The reset precedes creation so that an activation message
    // arriving during it isn't overwritten.
    FActive = false;
    TPYXForm::CreateHandle();
    if (FLayout)
        FLayout->BackgroundCache()->Drop();
    NotifyPinsChanged({u"Docked"});
}

void TPYXScene::DPIChanged()
{
    TPYXForm::DPIChanged();
    if (!FLayout)
        return;
    TNUXScaleFactor* scale = ScaleFactor();
    // Divides the form's scale by the zoom, because the zoom is applied outside the layout. With a
    // scale of 144/96 and a zoom of 3/2 this gives (144 * 2) / (96 * 3) = 1, so the layout works
    // unscaled.
    FLayout->ScaleFactor()->Assign(scale->Numerator() * Zoom()->Denominator(),
                                   scale->Denominator() * Zoom()->Numerator());
    UpdateConstraints();
    RelayoutContent();
    NotifyPinsChanged({u"CurrentDPI"});
}

// The limits belong to the old DPI and would clamp the new size, so they are set to 0, meaning no
// limit, before the inherited call. The guard restores them through UpdateConstraints even after
// an exception. Inside the bracket of messages 11 and 13 that call returns early, and the limits
// come back with DPIChanged.
void TPYXScene::ScaleForPPI(Integer ADPI, const TRect* AWindowRect)
{
    ++FLockAdjustSize;
    struct TUnlock {
        TPYXScene* Scene;
        ~TUnlock()
        {
            --Scene->FLockAdjustSize;
            Scene->UpdateConstraints();
        }
    } unlock{this};
    TSizeConstraints* c = Constraints();
    c->SetMinWidth(0);
    c->SetMinHeight(0);
    c->SetMaxWidth(0);
    c->SetMaxHeight(0);
    TPYXForm::ScaleForPPI(ADPI, AWindowRect);
}

void TPYXScene::StayOnTopChanged()
{
    TPYXForm::StayOnTopChanged();
    NotifyPinsChanged({u"StayOnTop"});
}

// Holds the layer back until the layout has been calculated; before that the items have no valid
// positions to paint.
bool TPYXScene::CanUpdateLayer() { return TPYXForm::CanUpdateLayer() && FLayout && FLayout->State().Contains(lisCalculated); }

void TPYXScene::UpdateLayerState()
{
    TPYXForm::UpdateLayerState();
    NotifyPinsChanged({u"IsBlurBehind", u"IsLayered"});
}

void TPYXScene::PlacementChanged()
{
    TPYXForm::PlacementChanged();
    NotifyPinsChanged({u"MasterPort"});
}

void TPYXScene::UpdateBorderIcons()
{
    TPYXForm::UpdateBorderIcons();
    NotifyPinsChanged({u"Maximize", u"Pin", u"Visible"});
}

void TPYXScene::VisibleChanged()
{
    TPYXForm::VisibleChanged();
    NotifyPinsChanged({u"Maximize", u"Pin", u"Visible"});
}

void TPYXScene::AdjustSize()
{
    // A call made under the lock is dropped and not remembered, so whoever releases the lock has
    // to ask for the adjustment again, as UpdateConstraints does.
    if (FLockAdjustSize <= 0)
        TPYXForm::AdjustSize();
}

void TPYXScene::PaintWindow(HDC DC)
{
    TPYXForm::PaintWindow(DC);
    if (!FLayout)
        return;
    // FCanvas is shared by all paints of the scene and only borrows DC. The guard detaches the
    // handle before unlocking, also when painting throws, so the canvas never keeps a DC that is
    // no longer valid.
    FCanvas->Lock();
    FCanvas->SetHandle(DC);
    struct TRelease {
        TCanvas* Canvas;
        ~TRelease()
        {
            Canvas->SetHandle(0);
            Canvas->Unlock();
        }
    } release{FCanvas};
    FLayout->Paint(FCanvas);
}

bool TPYXScene::PaintCoversOpaquely(const TRect& R)
{
    return FLayout && PaintsWholeLayer() && FLayout->CoversOpaquely(R);
}

void TPYXScene::PaintTo(TCanvas* ACanvas)
{
    ACanvas->Lock();
    struct TUnlock {
        TCanvas* Canvas;
        ~TUnlock() { Canvas->Unlock(); }
    } unlock{ACanvas};
    PaintWindow(ACanvas->Handle());
}

TPYXConstraints TPYXScene::GetConstraints() { return FLayout ? FLayout->GetConstraints() : TPYXConstraints{}; }

void TPYXScene::StartDrag(const TPoint& AScreenPoint)
{
    // The skin engine's capture is let go before the scene takes its own. The left press is then
    // simulated at the given point, so that the drag starts as if the user had pressed the button
    // there.
    SkinEngineController()->SetMouseCapture(nullptr);
    SetCaptureControl(this);
    const TPoint P = Docked() ? ScreenToContent(AScreenPoint) : ScreenToClient(AScreenPoint);
    MouseDown(mbLeft, TShiftState{ssLeft}, P.X, P.Y);
}

bool TPYXScene::IsShortCutDefault(TMessage& AMessage) { return TPYXForm::IsShortCut(AMessage); }

bool TPYXScene::IsShortCut(TMessage& AMessage)
{
    // A key the controller takes in preview isn't tried as a shortcut here.
    if (SkinEngineController()->KeyPreview(AMessage))
        return false;
    TWinControl* focused = FindControl(GetFocus());
    TComPtr<IPYXForm> form;
    // Shortcuts work when no control of this program has the focus, or when the focused one sits
    // in a skinned form. With the focus in another kind of form they stay off, so typing there
    // doesn't trigger them.
    if (!focused || Supports(GetParentForm(focused), form))
        return IsShortCutDefault(AMessage);
    return false;
}

void TPYXScene::UpdateSizeType()
{
    TSizeConstraints* c = Constraints();
    TPYXFormSizeTypes types;
    // A direction is fixed only when a maximum is set and the minimum reaches it. Limits of 200
    // and 200 fix the width; a minimum of 200 with a maximum of 0 leaves it free, since 0 means no
    // limit.
    if (!(c->MaxWidth() > 0 && c->MinWidth() >= c->MaxWidth()))
        types.Include(fstWidth);
    if (!(c->MaxHeight() > 0 && c->MinHeight() >= c->MaxHeight()))
        types.Include(fstHeight);
    SetSizeType(types);
}

// --- layout -------------------------------------------------------------------------

void TPYXScene::LayoutChanged(TObject*, TPYXLayoutChanges AChanges)
{
    // Only changes of size or structure matter here. The counter is tested before it is raised, so
    // with a limit of 3 entries pass at 0, 1, 2 and 3, and the fifth nested one is refused.
    if (IsDestroying() || !(AChanges.Contains(lcSize) || AChanges.Contains(lcStruct)) ||
        FLockLayoutChange > SceneMaxReentry)
        return;
    ++FLockLayoutChange;
    TPYXLayoutCalculator::LockSizeRestoring(true);
    struct TUnlock {
        TPYXScene* Scene;
        ~TUnlock()
        {
            TPYXLayoutCalculator::LockSizeRestoring(false);
            --Scene->FLockLayoutChange;
        }
    } unlock{this};
    UpdateConstraints();
    // SendMessage returns only after the relayout is done, so the locks above cover it. Perform
    // takes the same path through WndProc without a window, as asking for Handle() would create
    // one.
    if (HandleAllocated())
        SendMessage(Handle(), PYX_WM_NOTIFY, PYX_NOTIFY_CHANGED, 0);
    else
        Perform(PYX_WM_NOTIFY, PYX_NOTIFY_CHANGED, 0);
}

void TPYXScene::RelayoutContent()
{
    // Holds the output so that the resized content and the realigned design container show up
    // together.
    BeginOutput();
    struct TEnd {
        TPYXScene* Scene;
        ~TEnd() { Scene->EndOutput(); }
    } end{this};
    if (FLayout)
        FLayout->Resize(ContentRect());
    TPYXDesignHelper::ContainerRealign(this);
}

void TPYXScene::UpdateConstraints()
{
    // While FScaling is set the numbers would mix old and new scale; message 13 runs this again
    // through DPIChanged.
    if (!FLayout || FScaling || FLockUpdateConstraints > SceneMaxReentry)
        return;
    ++FLockUpdateConstraints;
    struct TUnlock {
        Integer& Lock;
        ~TUnlock() { --Lock; }
    } unlock{FLockUpdateConstraints};
    // The size before any limit is touched, for comparison once the new limits have acted on the
    // window.
    const Integer width = Width(), height = Height();
    {
        ++FLockAdjustSize;
        struct TAdjust {
            TPYXScene* Scene;
            ~TAdjust()
            {
                // One adjustment replaces one for each limit set below. Under an outer lock, such
                // as that of ScaleForPPI, it still does nothing.
                --Scene->FLockAdjustSize;
                Scene->AdjustSize();
            }
        } adjust{this};
        TSizeConstraints* c = Constraints();
        // The old maximum goes first: a new minimum of 300 would clash with a leftover maximum of
        // 200.
        c->SetMaxWidth(0);
        c->SetMaxHeight(0);
        const TPYXConstraints layout = FLayout->GetConstraints();
        // The layout reports its limits without zoom, while the window is measured with it.
        c->SetMinWidth(Zoom()->Apply(layout.MinW));
        c->SetMinHeight(Zoom()->Apply(layout.MinH));
        c->SetMaxWidth(Zoom()->Apply(layout.MaxW));
        c->SetMaxHeight(Zoom()->Apply(layout.MaxH));
    }
    if (Width() != width || Height() != height) {
        // A nested call or a layout that keeps its aspect ratio can't simply take the old size
        // back, so AdjustSize settles it.
        if (FLockUpdateConstraints > 1 || SceneKeepsAspectRatio(FLayout))
            AdjustSize();
        else {
            const TSizeConstraints* c = Constraints();
            // Gives the window its earlier size again, except where that is now too small. From
            // 400 x 300 with a new minimum width of 450, the width stays at the adjusted value and
            // the height returns to 300.
            SetBounds(Left(), Top(), width < c->MinWidth() ? Width() : width,
                      height < c->MinHeight() ? Height() : height);
        }
    }
    UpdateSizeType();
}

// --- settings -----------------------------------------------------------------------

void TPYXScene::ConfigLoad(TNUXIniFile* AConfig)
{
    // The layout is restored first, so the form's own settings meet a layout that already has its
    // stored state. ConfigSave writes to the same section name; both depend on Name() staying the
    // same between runs.
    if (FLayout)
        FLayout->ConfigLoad(AConfig, Name() + u".Layout");
    TPYXForm::ConfigLoad(AConfig);
}

void TPYXScene::ConfigSave(TNUXIniFile* AConfig)
{
    TPYXForm::ConfigSave(AConfig);
    if (FLayout)
        FLayout->ConfigSave(AConfig, Name() + u".Layout");
}

bool TPYXScene::GetDockSite(TPYXForm* AChildForm, TComPtr<IPYXDockSite>& ADockSite)
{
    TPYXLayoutDockSite* site = nullptr;
    // ADockSite is left untouched when no site in the layout holds AChildForm.
    if (!FLayout || !SceneFindDockSite(FLayout, AChildForm, site))
        return false;
    ADockSite = static_cast<IPYXDockSite*>(site);
    return true;
}

void TPYXCustomMainScene::ConfigLoad(TNUXIniFile* AConfig)
{
    TPYXScene::ConfigLoad(AConfig);
    // The section is shared, so the form's name in the key keeps several main windows apart.
    // Without an entry the window isn't kept on top.
    SetStayOnTop(AConfig->ReadBool(u"shared", Name() + u".StayOnTop", false));
}

void TPYXCustomMainScene::ConfigSave(TNUXIniFile* AConfig)
{
    TPYXScene::ConfigSave(AConfig);
    AConfig->WriteBool(u"shared", Name() + u".StayOnTop", StayOnTop());
}

TPYXMainScene::~TPYXMainScene() { Free(FOnLoaded); }

void TPYXMainScene::AfterConstruction()
{
    TPYXCustomMainScene::AfterConstruction();
    // SchemaNotify and ConfigLoad use the script without a null test, so both rely on this method
    // having finished.
    FOnLoaded = New<TPYXScript>(this);
}

void TPYXMainScene::SchemaNotify(Integer AStage)
{
    TPYXCustomMainScene::SchemaNotify(AStage);
    // Stage 0 drops the script of the previous skin. Later stages give the active theme to the
    // popup menus the scene owns, and do nothing without a theme.
    if (AStage == 0)
        FOnLoaded->Clear();
    else if (TPYXSkinTheme* theme = ActiveSkinTheme())
        for (Integer i = 0; i < ComponentCount(); ++i)
            if (auto* menu = dynamic_cast<TNUXPopupMenu*>(Components(i)))
                theme->ApplyTo(menu);
}

void TPYXMainScene::ConfigLoad(TNUXIniFile* AConfig)
{
    TPYXCustomMainScene::ConfigLoad(AConfig);
    // Runs last, so the script finds the window and layout settings already restored.
    FOnLoaded->Execute(this);
}

// --- binding services ---------------------------------------------------------------

UnicodeString TPYXSceneBindingCustomService::Pin() const
{
    // A service doesn't store its name but asks the provider under which pin it was registered.
    // The lookup takes a non-const pointer, hence the cast.
    return FScene->BindingProvider()->PinByService(const_cast<TPYXSceneBindingCustomService*>(this));
}

UnicodeString TPYXSceneBindingCustomActionService::GetHintTemplate() { return ReadActionTextEx(u"Form", Pin()); }

// Returns the part at the zero-based AIndex of a text split by bars. For "A|B|C" and index 1 the
// loop moves start to 2, the next bar is at 3, and the result is "B". Index 3 runs out of bars and
// gives an empty string; index 0 of a text without bars gives all of it.
UnicodeString TPYXSceneBindingCustomActionService::HintTemplatePart(Integer AIndex)
{
    const UnicodeString text = GetHintTemplate();
    size_t start = 0;
    for (Integer part = 0; part < AIndex; ++part) {
        const size_t bar = text.find(u'|', start);
        if (bar == UnicodeString::npos)
            return {};
        start = bar + 1;
    }
    const size_t end = text.find(u'|', start);
    return text.substr(start, end == UnicodeString::npos ? UnicodeString::npos : end - start);
}

UnicodeString TPYXSceneBindingCustomActionService::DoGetHint()
{
    const UnicodeString hint = GetHintTemplate();
    // Only a text with a placeholder goes through Format; any other is returned unchanged.
    return hint.find(u"%s") != UnicodeString::npos ? Format(hint, {FScene->ActualDisplayName()}) : hint;
}

TPYXSceneBindingDockedService::TPYXSceneBindingDockedService(TPYXScene* AScene)
    : TPYXBindingProviderBooleanPropertyBasedService(AScene, u"Docked")
{
}

void TPYXSceneBindingDockedService::Execute()
{
    // The cast holds because the constructor accepts nothing but a TPYXScene.
    auto* scene = static_cast<TPYXScene*>(FOwner);
    if (scene->Docked())
        scene->UndockFromMasterDockSite();
    else if (TPYXForm* master = scene->MasterForm()) {
        TComPtr<IPYXDockSite> site;
        // Without a master, or when its layout has no site for this scene, the command does
        // nothing.
        if (master->GetDockSite(scene, site))
            scene->DockToDockSite(site.Get());
    }
}

bool TPYXSceneBindingLayerStateService::DataGetAsBoolean() { return FScene->LayerState().Contains(FStateToCheck); }

Integer TPYXSceneBindingMasterPortService::DataGetAsInteger()
{
    TPYXFormPlacementPinnedToMaster* pinned = FScene->Placement()->PinnedToMaster();
    // Ports count from 0, so they are shifted by one to leave 0 for "not pinned": port 2 reads as
    // 3.
    return pinned->Active() ? pinned->CurrentPort() + 1 : 0;
}

Integer TPYXSceneBindingCurrentDpiService::DataGetAsInteger()
{
    // The DPI with the zoom taken out, in line with the scale DPIChanged gives the layout. A scale
    // of 144/96 turns 96 into 144, and a zoom of 3/2 brings it back to 96.
    return FScene->Zoom()->Revert(FScene->ScaleFactor()->Apply(96));
}

bool TPYXSceneBindingMaximizeService::DoExecute()
{
    FScene->Placement()->ToggleMaximize();
    return true;
}
bool TPYXSceneBindingMaximizeService::IsAccessible() { return FScene->Placement()->CanBeMaximized(); }
bool TPYXSceneBindingMaximizeService::DataGetAsBoolean() { return FScene->Placement()->State() == afwsMaximized; }

bool TPYXSceneBindingStayOnTopService::DoExecute()
{
    FScene->SetStayOnTop(!FScene->StayOnTop());
    return true;
}
UnicodeString TPYXSceneBindingStayOnTopService::DoGetHint()
{
    return TPYXSceneBindingCustomActionService::DoGetHint() + FormatStateSuffix(DataGetAsBoolean());
}
bool TPYXSceneBindingStayOnTopService::DataGetAsBoolean() { return FScene->StayOnTop(); }

bool TPYXSceneBindingToolBarPinService::DoExecute()
{
    TPYXFormPlacementToolBar* toolbar = FScene->Placement()->ToolBar();
    // Switches between fixed and auto-hide; any mode other than fixed becomes fixed.
    toolbar->SetMode(toolbar->Mode() == tbmFixed ? tbmAutoHide : tbmFixed);
    return true;
}
bool TPYXSceneBindingToolBarPinService::IsAccessible() { return FScene->Placement()->State() == afwsToolbar; }
bool TPYXSceneBindingToolBarPinService::DataGetAsBoolean() { return FScene->Placement()->ToolBar()->Mode() == tbmFixed; }

bool TPYXSceneBindingVisibilityService::DoExecute()
{
    FScene->SetVisible(!FScene->Visible());
    return true;
}

// --- placement adapter --------------------------------------------------------------

bool TPYXFormPlacementSchemaAdapter::IsStored(TObject* AObject) const
{
    // The cast is unchecked, here as in Load and Save: the adapter may only be given a
    // TPYXFormPlacement.
    return static_cast<TPYXFormPlacement*>(AObject)->PinnedToMaster()->Pinned();
}

void TPYXFormPlacementSchemaAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*) const
{
    const TNUXXMLAttributes* a = ANode->Attributes();
    const Integer port = a->GetValueAsInteger("value", -1);
    // A missing attribute reads as -1 and ends here like any number outside 0 to 3, leaving the
    // placement as it was. The range check also makes the cast to Byte below lossless.
    if (port < 0 || port > 3)
        return;
    TPYXFormPlacementPinnedToMaster* pinned = static_cast<TPYXFormPlacement*>(AObject)->PinnedToMaster();
    pinned->SetPreventExceedScreenEdges(a->GetValueAsBoolean("PreventExceedScreenEdges", false));
    pinned->SetDefaultPort(Byte(port));
    pinned->SetPortsExtend(a->GetValueAsRect("margins"));
    // Pinning comes last, when port, margins and edge rule are already in place, so it never takes
    // effect with old values.
    pinned->SetPinned(true);
}

void TPYXFormPlacementSchemaAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*,
                                          const UnicodeString&) const
{
    TPYXFormPlacementPinnedToMaster* pinned = static_cast<TPYXFormPlacement*>(AObject)->PinnedToMaster();
    // An unpinned placement writes no attributes, and Load takes the missing "value" as nothing to
    // do. The attribute names here must match those Load reads.
    if (!pinned->Pinned())
        return;
    TNUXXMLAttributes* a = ANode->Attributes();
    a->SetValueAsInteger("value", pinned->DefaultPort());
    a->SetValueAsRect("margins", pinned->PortsExtend());
    a->SetValueAsBoolean("PreventExceedScreenEdges", pinned->PreventExceedScreenEdges());
}
