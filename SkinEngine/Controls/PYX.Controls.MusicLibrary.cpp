/*
 * Hosts the music library's data views as skin controls and connects them to the skin's styles,
 * pins, keyboard routing and drag-and-drop. The base control holds no view state itself: nearly
 * every call goes on to the sub-class, which in turn finds its way back to the control through its
 * owner. Data changes travel from the sub-class through the control to the binding provider, while
 * text typed in a bound search edit travels the other way, through the quick-search service to the
 * view. The provider is created in the base constructor because derived constructors register
 * their services with it. Painter and hint classes apply the skin's text scaling after the
 * inherited code has run.
 */
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.h"

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.Table.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TPYXMusicLibraryCustomControl, [](TClassBuilder<TPYXMusicLibraryCustomControl>& c) {
    using C = TPYXMusicLibraryCustomControl;
    // The accessors go straight through SubClass() without a null test, so the sub-class has to
    // exist before a property is read or written.
    c.Property(u"Borders", &C::Borders, &C::SetBorders);
    c.Property(u"GridLines", &C::GridLines, &C::SetGridLines);
    c.Property(u"Style", &C::Style, &C::SetStyle);
    c.Property(u"StyleContent", &C::StyleContent, &C::SetStyleContent);
    c.Property(u"StyleScrollBox", &C::StyleScrollBox, &C::SetStyleScrollBox);
    c.Property(u"OnDrop", &C::OnDrop, &C::SetOnDrop);
    c.Property(u"OnDropOver", &C::OnDropOver, &C::SetOnDropOver);
    c.Implements<IPYXDropTarget>();
    c.Implements<IPYXHandlersFocus>();
})
IMPLEMENT_CLASS(TPYXMusicLibrarySubClassHintController)
IMPLEMENT_CLASS(TPYXMusicLibraryCustomQuickSearchService, [](TClassBuilder<TPYXMusicLibraryCustomQuickSearchService>& c) {
    c.Implements<IPYXBindingServiceSearchEdit>();
})
IMPLEMENT_CLASS(TPYXMusicLibraryGroupingTreeServiceQuickSearch)
IMPLEMENT_CLASS(TPYXMusicLibraryGroupingTreeSubClassPainter)
IMPLEMENT_CLASS(TPYXMusicLibraryGroupingTreeSubClassController)
IMPLEMENT_CLASS(TPYXMusicLibraryGroupingTreeSubClass)
IMPLEMENT_CLASS(TPYXMusicLibraryGroupingTree, [](TClassBuilder<TPYXMusicLibraryGroupingTree>& c) {
    using C = TPYXMusicLibraryGroupingTree;
    // These accessors live on the base control, but its registration above leaves them out, so the
    // tree publishes them itself.
    c.Property(u"OnFocusedChanged", &C::OnFocusedChanged, &C::SetOnFocusedChanged);
    c.Property(u"OnNodeDblClicked", &C::OnNodeDblClicked, &C::SetOnNodeDblClicked);
    c.Property(u"OnSelectionChanged", &C::OnSelectionChanged, &C::SetOnSelectionChanged);
})

const TUnit PYXControlsMusicLibraryUnit{"PYX.Controls.MusicLibrary",
                                        [] {
                                            RegisterClass(TPYXMusicLibraryGroupingTree::StaticClass());
                                            RegisterClass(TPYXMusicLibraryTable::StaticClass());
                                        },
                                        [] {
                                            // Unregistered in the reverse order of registration.
                                            UnRegisterClass(TPYXMusicLibraryTable::StaticClass());
                                            UnRegisterClass(TPYXMusicLibraryGroupingTree::StaticClass());
                                        }};

TPYXMusicLibraryCustomControl* MusicLibraryControlOf(TNUXCompoundControlSubClass* ASubClass)
{
    // The cast gives null when the owner is some other kind of component, so a caller has to test
    // the result, as BindData does.
    return dynamic_cast<TPYXMusicLibraryCustomControl*>(ASubClass->Owner());
}

// The painters call this after their inherited method, so the factor works on the font chosen
// there. Without a running skin manager the font stays as it is.
void ApplyMusicLibraryTextScaling(TCanvas* ACanvas)
{
    if (TPYXManager* manager = SkinEngineManager())
        manager->ApplyTextScalingFactor(ACanvas->Font());
}

// --- Base -----------------------------------------------------------------------------

TPYXMusicLibraryCustomControl::TPYXMusicLibraryCustomControl(TComponent* AOwner)
    : TPYXCustomCompoundControl(AOwner)
{
    FStyle.Include(ovkSingleton);
    // A derived constructor's body runs after this one, so it can already call
    // Provider()->RegisterService, as the grouping tree does.
    FHelper = New<TPYXBindingProvider>(this);
}

TPYXMusicLibraryCustomControl::~TPYXMusicLibraryCustomControl()
{
    // The control owns its provider.
    Free(FHelper);
}

void TPYXMusicLibraryCustomControl::AfterConstruction()
{
    TPYXCustomCompoundControl::AfterConstruction();
    TYOXCustomViewSubClass* view = SubClass();
    // Column 0 turns incremental search on; WantSpecialKey claims no keys of its own while this
    // index is negative.
    view->OptionsBehavior()->SetIncSearchColumnIndex(0);
    // Without an active theme the styles keep the collections they already have.
    if (TPYXSkinTheme* theme = ActiveSkinTheme()) {
        view->Style()->SetCollection(theme);
        view->StyleButton()->SetCollection(theme);
        view->StyleScrollBox()->SetCollection(theme);
        view->StyleTreeList()->SetCollection(theme);
        // Menus and hints take the collection used by the theme's own menu and hint styles,
        // whereas the styles above use the theme itself as their collection.
        view->StyleMenu()->SetCollection(theme->StyleMenu()->StyleCollection());
        view->StyleHint()->SetCollection(theme->StyleHint()->StyleCollection());
    }
    LocalizationChanged();
}

HRESULT TPYXMusicLibraryCustomControl::QueryInterface(const TGUID& AIID, void** AObj)
{
    // While there is no provider the request falls through to the inherited lookup.
    if (AIID == IPYXBindingProvider::IID && FHelper)
        return FHelper->QueryInterface(AIID, AObj);
    return TPYXCustomCompoundControl::QueryInterface(AIID, AObj);
}

void TPYXMusicLibraryCustomControl::NotifyPin(const UnicodeString& APin)
{
    // FHelper is null until the constructor body has run, so a notification arriving earlier is
    // dropped.
    if (FHelper)
        FHelper->NotifyPinChanged(APin);
}

bool TPYXMusicLibraryCustomControl::StartQuickSearch()
{
    // The focus test comes first and short-circuits: when one bound edit already has the focus, it
    // is not moved to another.
    return IsSearchEditFocused(FHelper->Clients()) || FocusSearchEdit(FHelper->Clients());
}

void TPYXMusicLibraryCustomControl::LocalizationChanged()
{
    TPYXCustomCompoundControl::LocalizationChanged();
    // The guard lets a language change arrive before there is a view; AfterConstruction calls this
    // method again once the view is in place.
    if (SubClass())
        SubClass()->Localize(u"ORVOML.Controls");
}

void TPYXMusicLibraryCustomControl::SchemaNotify(Integer AStage)
{
    TPYXCustomCompoundControl::SchemaNotify(AStage);
    // Only stage 0 makes the control visible and resets its styles. A derived class can therefore
    // adjust styles in another stage without this method undoing it.
    if (AStage != 0)
        return;
    SetVisible(true);
    Style()->Reset();
    StyleContent()->Reset();
    StyleScrollBox()->Reset();
}

void TPYXMusicLibraryCustomControl::SkinLoaded()
{
    TPYXCustomCompoundControl::SkinLoaded();
    // Each concrete sub-class makes RestoreBookmark public with a using declaration, so the call
    // goes through the concrete type.
    if (auto* tree = dynamic_cast<TPYXMusicLibraryGroupingTreeSubClass*>(SubClass()))
        tree->RestoreBookmark();
    else if (auto* table = dynamic_cast<TPYXMusicLibraryTableSubClass*>(SubClass()))
        table->RestoreBookmark();
    // This follows the bookmark, so the view scrolls to the focus that was restored and not to an
    // earlier one.
    if (TObject* focused = SubClass()->FocusedObject())
        SubClass()->NavigationController()->MakeVisible(focused);
}

void TPYXMusicLibraryCustomControl::WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant)
{
    TPYXCustomCompoundControl::WantSpecialKey(AKey, AShift, AWant);
    // A key the inherited code has already claimed stays claimed.
    if (AWant || SubClass()->OptionsBehavior()->IncSearchColumnIndex() < 0)
        return;
    // Combinations with Shift, Ctrl or Alt are left unclaimed, so they remain available as
    // shortcuts.
    if (AShift.Contains(ssShift) || AShift.Contains(ssCtrl) || AShift.Contains(ssAlt))
        return;
    switch (AKey) {
    // The keys in this group return with AWant still false.
    case VK_RETURN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_LWIN:
    case VK_RWIN: return;
    // Space belongs to the search text only once a search is under way; before that it is left
    // unclaimed.
    case VK_SPACE: AWant = SubClass()->NavigationController()->IncSearchIsActive(); return;
    // Claims everything outside the range 112 to 131, which is F1 to F20. For example A (65) and
    // the arrow keys (37 to 40) are claimed, while F5 (116) is not.
    default: AWant = AKey < VK_F1 || AKey > VK_F1 + 19; return;
    }
}

void TPYXMusicLibraryCustomControl::DragDrop(TNUXDropTarget* ASource, const TPoint&)
{
    // The drop position comes from the drag-and-drop controller, not from the point passed in. The
    // cast yields null when the target object is not a node, and the action is fixed to copy.
    TNUXTreeListSubClassDragAndDropController* dragAndDrop = SubClass()->DragAndDropController();
    SubClass()->DoDrop(ASource, daCopy, dynamic_cast<TNUXTreeListNode*>(dragAndDrop->DropTargetObject()),
                       dragAndDrop->DropTargetObjectInsertMode());
}

void TPYXMusicLibraryCustomControl::DragEnter(TNUXDropTarget*)
{
    if (TNUXDropTarget* target = SubClass()->DragAndDropController()->DropTarget())
        target->DoEnter();
}

void TPYXMusicLibraryCustomControl::DragLeave(TNUXDropTarget*)
{
    if (TNUXDropTarget* target = SubClass()->DragAndDropController()->DropTarget())
        target->DoLeave();
}

void TPYXMusicLibraryCustomControl::DragOver(TNUXDropTarget* ASource, TShiftState AShift, bool& AAccept,
                                             TNUXDropAction& AAction, const TPoint& P)
{
    if (TNUXDropTarget* dropTarget = SubClass()->DragAndDropController()->DropTarget()) {
        UnicodeString hint;
        // P is in client coordinates and is converted to screen coordinates for the drop target.
        // The hint text it returns is not used here.
        dropTarget->DoOver(AShift, ClientToScreen(P), AAction, AAccept, hint);
        return;
    }
    // The fallback needs only the accept flag and the action; target and insert mode are
    // placeholders that are discarded afterwards.
    TObject* target = nullptr;
    TNUXTreeListDropTargetInsertMode mode = dtimOver;
    SubClass()->DoDropOver(ASource, AAction, target, mode, AAccept);
}

TNUXBorders TPYXMusicLibraryCustomControl::Borders() const { return SubClass()->OptionsView()->Borders(); }

void TPYXMusicLibraryCustomControl::SetBorders(TNUXBorders AValue) { SubClass()->OptionsView()->SetBorders(AValue); }

TNUXTreeListGridLines TPYXMusicLibraryCustomControl::GridLines() const
{
    return SubClass()->OptionsView()->Nodes()->GridLines();
}

void TPYXMusicLibraryCustomControl::SetGridLines(TNUXTreeListGridLines AValue)
{
    SubClass()->OptionsView()->Nodes()->SetGridLines(AValue);
}

TNUXHintWindow* TPYXMusicLibrarySubClassHintController::CreateHintWindow()
{
    // The font is scaled once, when the window is created.
    TNUXHintWindow* window = inherited::CreateHintWindow();
    if (TPYXManager* manager = SkinEngineManager())
        manager->ApplyTextScalingFactor(window->Font());
    return window;
}

// --- Quick search ---------------------------------------------------------------------

TYOXCustomViewSubClass* TPYXMusicLibraryCustomQuickSearchService::SubClass() const
{
    // The unchecked cast requires that the service is created with a music-library control as its
    // owner.
    return static_cast<TPYXMusicLibraryCustomControl*>(FOwner)->SubClass();
}

void TPYXMusicLibraryCustomQuickSearchService::GetTextHint(UnicodeString& AText)
{
    AText = ReadActionText(u"QuickSearch");
}

void TPYXMusicLibraryCustomQuickSearchService::SelectNext(bool AGoForward)
{
    TYOXCustomViewSubClass* view = SubClass();
    TNUXTreeListNode* next = nullptr;
    // Movement stays among siblings and never enters children or climbs to the parent. With B
    // focused in A, B, C, forward gives C and backward gives A.
    if (TNUXTreeListNode* focused = view->FocusedNode())
        next = AGoForward ? focused->NextSibling() : focused->PrevSibling();
    else if (view->RootNode()->ChildrenCount() > 0)
        next = view->RootNode()->SubNodes()->First();
    // With no sibling in that direction, or an empty view, next is null and the focus stays where
    // it is.
    if (next)
        view->SetFocusedNode(next);
}

void TPYXMusicLibraryCustomQuickSearchService::SetFocus() { static_cast<TPYXMusicLibraryCustomControl*>(FOwner)->SetFocus(); }

void TPYXMusicLibraryGroupingTreeServiceQuickSearch::GetText(UnicodeString& AText)
{
    // The cast holds because this service is registered by the grouping tree, whose sub-class
    // derives from this view type.
    AText = static_cast<TYOXGroupingTreeViewSubClass*>(SubClass())->SearchString();
}

void TPYXMusicLibraryGroupingTreeServiceQuickSearch::TextChanged(const UnicodeString& AText)
{
    static_cast<TYOXGroupingTreeViewSubClass*>(SubClass())->SetSearchString(AText);
}

// --- Grouping tree --------------------------------------------------------------------

void TPYXMusicLibraryGroupingTreeSubClassPainter::PrepareCanvasForColumn(TCanvas* ACanvas)
{
    inherited::PrepareCanvasForColumn(ACanvas);
    ApplyMusicLibraryTextScaling(ACanvas);
}

void TPYXMusicLibraryGroupingTreeSubClassPainter::PrepareCanvasForGroup(TCanvas* ACanvas)
{
    inherited::PrepareCanvasForGroup(ACanvas);
    ApplyMusicLibraryTextScaling(ACanvas);
}

void TPYXMusicLibraryGroupingTreeSubClassPainter::PrepareCanvasForNode(TCanvas* ACanvas,
                                                                        Integer AAbsoluteVisibleNodeIndex)
{
    inherited::PrepareCanvasForNode(ACanvas, AAbsoluteVisibleNodeIndex);
    ApplyMusicLibraryTextScaling(ACanvas);
}

TNUXCompoundControlSubClassHintController* TPYXMusicLibraryGroupingTreeSubClassController::CreateHintController()
{
    // This is how the tree's hints get the window with the scaled font; CreateController below
    // brings this controller into the view.
    return New<TPYXMusicLibrarySubClassHintController>(FSubClass);
}

void TPYXMusicLibraryGroupingTreeSubClass::BindData()
{
    inherited::BindData();
    // Sent after the inherited binding, so clients of the pin that read the view again find its
    // new state.
    if (TPYXMusicLibraryCustomControl* control = MusicLibraryControlOf(this))
        control->NotifyPin(u"QuickSearch");
}

TNUXCompoundControlSubClassController* TPYXMusicLibraryGroupingTreeSubClass::CreateController()
{
    return New<TPYXMusicLibraryGroupingTreeSubClassController>(this);
}

TNUXTreeListSubClassPainter* TPYXMusicLibraryGroupingTreeSubClass::CreatePainter()
{
    return New<TPYXMusicLibraryGroupingTreeSubClassPainter>(this);
}

TPYXMusicLibraryGroupingTree::TPYXMusicLibraryGroupingTree(TComponent* AOwner)
    : TPYXMusicLibraryCustomControl(AOwner)
{
    Provider()->RegisterService(u"QuickSearch", New<TPYXMusicLibraryGroupingTreeServiceQuickSearch>(this));
}

TNUXCompoundControlSubClass* TPYXMusicLibraryGroupingTree::CreateSubClass()
{
    return New<TPYXMusicLibraryGroupingTreeSubClass>(this);
}

void TPYXMusicLibraryGroupingTree::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                              const UnicodeString& AItem)
{
    SubClass()->ConfigLoad(AConfig, ASection, AItem);
}

void TPYXMusicLibraryGroupingTree::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                              const UnicodeString& AItem)
{
    SubClass()->ConfigSave(AConfig, ASection, AItem);
}

void TPYXMusicLibraryGroupingTree::GetFiles(TNUXStringList* AFiles)
{
    SubClass()->GetFiles(AFiles);
    // Digits compare as numbers, so "Track 2" comes before "Track 10".
    AFiles->SortLogical();
}

void TPYXMusicLibraryGroupingTree::SchemaNotify(Integer AStage)
{
    // 450 stands for version 4.50: a skin at 4.10 has the textures cleared, one at 4.50 or later
    // keeps them.
    if (AStage == 1 && !PYXRunningSkinVersion.IsEqualOrNewer(450, 0)) {
        TNUXStyleScrollBox* style = StyleScrollBox();
        // Covers the size-grip area and the horizontal bar's background and thumb; the vertical
        // bar's textures are left alone.
        for (TNUXResourceTexture* texture :
             {style->TextureSizeGripArea(), style->GetTextureBackground(sbHorizontal), style->GetTextureThumb(sbHorizontal)})
            texture->Clear();
    }
    // The inherited handler runs for every stage, and since its style reset belongs to stage 0, it
    // does not undo the clearing above.
    TPYXMusicLibraryCustomControl::SchemaNotify(AStage);
}
