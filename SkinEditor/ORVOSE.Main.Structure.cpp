// The main window keeps the structure tree, the inspector and the desktop in
// step, and runs the loupe, the debug log and the place information.
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Guideline.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomProviders.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Parent.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEditor/ORVOSE.StructureTree.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"

namespace {

// The properties of a skin form the inspector lists, and the four more of a
// custom form.
constexpr std::u16string_view MainFormInspectorProperties[] = {
    u"OnLoaded",   u"Bindings",          u"CaptionAreaHeight", u"DisplayName", u"FloatArrow",
    u"FloatArrowVert", u"MagnetRectOffsets", u"SizingHitTestAreaWidth"};
constexpr std::u16string_view CustomFormInspectorProperties[] = {u"RegisterInMenu", u"Placement", u"Name",
                                                                 u"InitialVisible"};

bool InspectorNameIn(std::u16string_view AName, std::span<const std::u16string_view> AList)
{
    // SameText ignores case, so the lists above need not match the spelling of a property exactly.
    return std::any_of(AList.begin(), AList.end(), [&](std::u16string_view s) { return SameText(s, AName); });
}

// Walks up the parent classes and compares names, which needs no declaration of the class asked
// for. The comparison is exact, case included, and a null object gives false.
bool InheritsFromClassNamed(TObject* AObject, std::u16string_view AName)
{
    for (TClass c = AObject ? AObject->ClassType() : nullptr; c; c = c->Parent)
        if (c->ClassName() == AName)
            return true;
    return false;
}

} // namespace

// --- Selection and structure ---------------------------------------------------------

TComponent* TORVOSEMainForm::SelectedObject() const { return DesignDesktop->SelectedObject(); }

// The desktop reports the change back through DesktopSelectionChanged.
void TORVOSEMainForm::SetSelectedObject(TComponent* AValue) { DesignDesktop->SetSelectedObject(AValue); }

// Looks through the tree for the node that carries the object. The walk is not cut short, so the
// test of found keeps the first match. A null object is turned away at once, or it would match a
// node without data.
TNUXTreeListNode* TORVOSEMainForm::FindStructureNode(TObject* AObject) const
{
    if (!AObject)
        return nullptr;
    TNUXTreeListNode* found = nullptr;
    tvStructure->RootNode()->ForEach(
        [&](TNUXTreeListNode* ANode) {
            if (!found && ANode->Data() == AObject)
                found = ANode;
        },
        true);
    return found;
}

namespace {
// A form's node shows its caption, every other its display name.
UnicodeString StructureNodeText(TComponent* AObject)
{
    auto* form = dynamic_cast<TPYXForm*>(AObject);
    return form ? form->Caption() : ORVOSEDisplayName(AObject);
}
} // namespace

void TORVOSEMainForm::DesignDesktopRename(TObject*, TComponent* AComponent)
{
    // An object that the current tab filters out has no node, but it can still be the inspected
    // one, so the caption is updated either way.
    if (TNUXTreeListNode* node = FindStructureNode(AComponent))
        node->SetValues(0, StructureNodeText(AComponent));
    UpdateInspectorCaption();
}

void TORVOSEMainForm::DesignDesktopVisibleChanged(TObject*, TComponent* AComponent)
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(AComponent);
    TNUXTreeListNode* node = FindStructureNode(AComponent);
    // Setting the mark only when it differs ends the loop between tree and desktop: a change made
    // here may call tvStructureNodeChecked, which finds both sides equal and stops.
    if (item && node && node->CheckMarkEnabled() && node->Checked() != item->Visible())
        node->SetChecked(item->Visible());
}

void TORVOSEMainForm::tvStructureNodeChecked(TObject*, TNUXTreeListNode* ANode)
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(static_cast<TObject*>(ANode->Data()));
    // The counterpart of the test in DesignDesktopVisibleChanged: a mark that merely follows the
    // item asks for no further change.
    if (item && item->Visible() != ANode->Checked())
        DesignDesktop->ChangeVisibility(item, ANode->Checked() ? cvmShow : cvmHide);
}

void TORVOSEMainForm::tvStructureDragSortingNodeOver(TObject*, TNUXTreeListNode* ANode,
                                                     TNUXTreeListDropTargetInsertMode AMode, bool& AAllowed)
{
    AAllowed = TORVOSEDragDropHelper::CanChangeOrder(tvStructure->FocusedNode(), ANode, AMode);
}

void TORVOSEMainForm::tvStructureDragSortingNodeDrop(TObject*, TNUXTreeListNode* ANode,
                                                     TNUXTreeListDropTargetInsertMode AMode, bool& AHandled)
{
    TNUXTreeListNode* source = tvStructure->FocusedNode();
    // Returning here leaves AHandled as the tree set it, so a refused move is not reported as
    // done.
    if (!TORVOSEDragDropHelper::CanChangeOrder(source, ANode, AMode))
        return;
    // The moved object tells the desktop, which rebuilds the tree.
    TORVOSEDragDropHelper::ChangeOrder(source, ANode, AMode);
    // The rebuild may have freed both nodes, so neither may be used from here on.
    AHandled = true;
}

// Brings the tree, the inspector, the menus and the place labels in line with the desktop's
// selection. The inspector must come before UpdateMenuState and UpdateInspectorCaption, because
// both read the object it shows.
void TORVOSEMainForm::DesktopSelectionChanged()
{
    // When the change began in the tree, the focus is already right; setting it again would send
    // the same change round once more.
    if (!FStructureSelectionChanging)
        tvStructure->SetFocusedNode(FindStructureNode(SelectedObject()));
    tvObjectInspector->SetInspectedObject(SelectedObject());
    UpdateMenuState();
    UpdateInspectorCaption();
    ShowPlaceInfo();
}

// A click in the tree goes to the desktop, which answers through DesktopSelectionChanged. The flag
// marks that round trip.
void TORVOSEMainForm::tvStructureFocusedNodeChanged(TObject*)
{
    FStructureSelectionChanging = true;
    try {
        TNUXTreeListNode* node = tvStructure->FocusedNode();
        SetSelectedObject(node ? static_cast<TComponent*>(node->Data()) : nullptr);
    } catch (...) {
        // A flag left set would keep the tree from following the desktop for the rest of the
        // session.
        FStructureSelectionChanging = false;
        throw;
    }
    FStructureSelectionChanging = false;
}

void TORVOSEMainForm::DesktopStructureChanged()
{
    ReloadStructure();
    tvObjectInspector->Invalidate();
}

namespace {
// Tab 1 shows layout items, tab 2 controls, and any other index, -1 included, shows both.
TORVOSEDesignObjectTypes DesignObjectTypesOfTab(Integer ATab)
{
    switch (ATab) {
    case 1: return {dotLayoutItem};
    case 2: return {dotControl};
    default: return {dotLayoutItem, dotControl};
    }
}
} // namespace

// Builds the tree anew from the current form, so node pointers taken before this call must not be
// used after it; look them up again with FindStructureNode. The selection is kept by the desktop,
// not by the tree, which is why UpdateSelection follows.
void TORVOSEMainForm::ReloadStructure()
{
    TORVOSEStructureBuilder(tvStructure, DesignObjectTypesOfTab(AllowedObjectTypes()))
        .Build(DesignDesktop->CurrentForm(), this);
    DesignDesktop->UpdateSelection();
}

void TORVOSEMainForm::FullRefresh()
{
    ReloadStructure();
    DesignDesktop->AdjustLayout();
    DesignDesktop->RedrawAll();
}

void TORVOSEMainForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXLocalizableForm::Notification(AComponent, Operation);
    // The nodes hold bare pointers, so one for a removed component has to go. An object without a
    // node needs no rebuild, and a form that is being destroyed, or has no tree yet, must not
    // start one.
    if (Operation == opRemove && !ComponentState().Contains(csDestroying) && tvStructure &&
        FindStructureNode(AComponent))
        ReloadStructure();
}

Integer TORVOSEMainForm::AllowedObjectTypes() const { return tcTree->ActiveIndex(); }

void TORVOSEMainForm::tcTreeTabChanged(TObject*, Integer)
{
    // The desktop gets the same filter as the tree, so that what can be picked on one can be found
    // in the other.
    DesignDesktop->SetAllowedObjectTypes(DesignObjectTypesOfTab(AllowedObjectTypes()));
    ReloadStructure();
}

void TORVOSEMainForm::ApplyDesktopTab()
{
    const Integer index = DesktopTabs->ActiveIndex();
    TNUXTabsList* tabs = DesktopTabs->Tabs();
    // An index outside the tabs, as when there are none, selects no form. The data of a tab is
    // taken to be a form without a check, so nothing else may be stored there.
    DesignDesktop->SetCurrentForm(index >= 0 && index < tabs->Count()
                                      ? static_cast<TPYXForm*>(tabs->Items(index)->Data())
                                      : nullptr);
}

void TORVOSEMainForm::DesktopTabChanged(TObject*, Integer)
{
    // The form has to change first, as ReloadStructure builds the tree from the current one.
    ApplyDesktopTab();
    ReloadStructure();
}

// False leaves the document untouched and tells StoreEditorData to write nothing.
bool TORVOSEMainForm::SaveGuidelines(TNUXXMLDocument* ADocument)
{
    if (!DesignDesktop->Guidelines()->HasGuidelines())
        return false;
    DesignDesktop->Guidelines()->Save(ADocument);
    return true;
}

void TORVOSEMainForm::LoadGuidelines(TNUXXMLDocument* ADocument) { DesignDesktop->Guidelines()->Load(ADocument); }

// Removes the node only and returns its object, which is still alive and is the caller's to free.
// With the node gone first, Notification finds nothing for the dying object and does not rebuild
// the tree. The next selection is made before returning, so the desktop has moved on by the time
// the object is freed.
TObject* TORVOSEMainForm::DeleteFocusedStructureNode()
{
    TNUXTreeListNode* node = tvStructure->FocusedNode();
    if (!node)
        return nullptr;
    TObject* object = static_cast<TObject*>(node->Data());
    tvStructure->BeginUpdate();
    try {
        Free(node);
    } catch (...) {
        tvStructure->EndUpdate();
        throw;
    }
    tvStructure->EndUpdate();
    // Read after EndUpdate, when the tree has settled on a new focused node; with none left, the
    // selection becomes empty.
    TNUXTreeListNode* next = tvStructure->FocusedNode();
    SetSelectedObject(next ? static_cast<TComponent*>(next->Data()) : nullptr);
    return object;
}

void TORVOSEMainForm::UpdateMenuState()
{
    // The editing helpers decide each structure item; the inspector's
    // commands follow what the inspected object has.
    acEditPlaceInfo->SetVisible(InspectedHas(u"PlaceInfo"));
    // Disabled as well as hidden, so that its shortcut cannot run a command the menu does not
    // show.
    acEditPlaceInfo->SetEnabled(acEditPlaceInfo->Visible());
    acEditBindings->SetVisible(InspectedHas(u"Bindings"));
    acEditBindings->SetEnabled(acEditBindings->Visible());
    acRename->SetVisible(InspectedHas(u"Name"));
    acRename->SetEnabled(acRename->Visible());
    acHelp->SetVisible(HelpFileExists());
    acHelp->SetEnabled(acHelp->Visible());

    TComponent* selected = SelectedObject();
    acCopy->SetEnabled(selected != nullptr);
    acCopyStructure->SetEnabled(selected != nullptr);
    TORVOSEClipboardMode mode = cmProperties;
    // CanPaste also reports through mode what the clipboard holds. With nothing selected it is not
    // called and mode stays cmProperties.
    acPaste->SetEnabled(selected && TORVOSEClipboardHelper::CanPaste(selected, mode));
    // Variant 1 of the text names a copied structure.
    const UnicodeString paste = ReadLocalizedString(GetLangSection(), u"acPaste", u"Paste");
    const UnicodeString variant = ExtractTextVariant(paste, acPaste->Enabled() && mode == cmStructure ? 1 : 0);
    // A translation may offer one wording only. Variant 1 is then empty and variant 0 is used, so
    // the command is not left without a caption.
    acPaste->SetCaption(variant.empty() ? ExtractTextVariant(paste, 0) : variant);
    acClone->SetVisible(TORVOSECloneHelper::CanClone(cbPalette, selected));
    acClone->SetEnabled(acClone->Visible());
    acDelete->SetEnabled(TORVOSEDeletionHelper::CanDelete(selected));
    acAdjustToTexture->SetEnabled(TORVOSEAdjustToTextureHelper::CanAdjustToTexture(selected));
    // The cast of a null selection gives null, so no separate test is needed.
    acMakeVisible->SetVisible(dynamic_cast<TPYXControl*>(selected) != nullptr);
    acMakeVisible->SetEnabled(acMakeVisible->Visible());
    acChangeParent->SetEnabled(dynamic_cast<TPYXControl*>(selected) || dynamic_cast<TPYXLayoutCustomItem*>(selected));
    miGroup->SetEnabled(TORVOSELayoutHelper::CanGroup(selected));
    const std::pair<TMenuItem*, TORVOSELayoutItemType> additions[] = {{miAddTexture, litTexture},
                                                                      {miAddContainer, litContainer},
                                                                      {miAddTabbedGroup, litTabbedGroup},
                                                                      {miAddSplitView, litSplitView},
                                                                      {miAddScrollView, litScrollView}};
    for (const auto& [item, type] : additions)
        item->SetVisible(TORVOSELayoutHelper::CanAddNewItem(selected, type));

    // Null when the desktop has no guidelines to offer, so each use below tests it first. While
    // the guidelines are hidden only the toggle stays enabled, as the user could not see what was
    // added or removed.
    TORVOSEDesignDesktopFormGuidelines* guidelines = DesignDesktop->CurrentFormGuidelines();
    acGuidelinesToggle->SetEnabled(guidelines != nullptr);
    acGuidelinesToggle->SetChecked(guidelines && guidelines->Visible());
    acGuidelinesRemoveAll->SetEnabled(guidelines && guidelines->Visible() && guidelines->Count() > 0);
    acGuidelinesAdd->SetEnabled(guidelines && guidelines->Visible());
}

// --- Inspector -----------------------------------------------------------------------

bool TORVOSEMainForm::InspectorAllowsProperty(TObject* AInspected, TObject* AObject, std::u16string_view AName)
{
    // The inspected object and the owner of the property can differ, since the inspector also
    // lists the properties of nested objects. For a context menu, those of its style and its
    // resources all pass, and elsewhere only Menu and ImageList.
    if (InheritsFromClassNamed(AInspected, u"TORVOSEContextMenu")) {
        if (dynamic_cast<TPYXSkinThemeStyleMenu*>(AObject) || dynamic_cast<TNUXResource*>(AObject))
            return true;
        return SameText(AName, u"Menu") || SameText(AName, u"ImageList");
    }
    // Forms go by a fixed list, so a property added to the form class stays hidden until its name
    // is entered above.
    if (auto* form = dynamic_cast<TPYXForm*>(AObject))
        return InspectorNameIn(AName, MainFormInspectorProperties) ||
               (form->IsCustomForm() && InspectorNameIn(AName, CustomFormInspectorProperties));
    // A control marked ovkSingleton does not show its name. InspectedHas then finds no such item,
    // and the rename command disappears with it.
    if (AName == u"Name")
        if (auto* control = dynamic_cast<TPYXControl*>(AObject))
            return !control->Style().Contains(ovkSingleton);
    return true;
}

UnicodeString TORVOSEMainForm::InspectorGroupName(std::u16string_view AName)
{
    // The message holds both group titles: variant 1 is for names that begin with On, such as
    // OnLoaded, and variant 0 for the others.
    return ExtractTextVariant(ReadLocalizedMessage(40), AName.starts_with(u"On") ? 1 : 0);
}

void TORVOSEMainForm::InspectorPropertyAdd(TObject*, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow)
{
    // This can only narrow the choice: a property already refused stays refused.
    if (AAllow)
        AAllow = InspectorAllowsProperty(tvObjectInspector->InspectedObject(), AObject, APropInfo->Name);
}

void TORVOSEMainForm::InspectorGetGroupName(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    auto* node = dynamic_cast<TNUXObjectInspectorNode*>(ANode);
    if (node && node->PropertyEditor())
        AGroupName = InspectorGroupName(node->Values(0));
}

// The menu depends on which properties are listed, so it is worked out again once the list is
// filled.
void TORVOSEMainForm::InspectorPopulated(TObject*) { UpdateMenuState(); }

void TORVOSEMainForm::InspectorPropertyChanged(TObject*, TObject*, const TPropInfo* APropInfo, TNUXPropertyEditor*)
{
    // The property information may be null. A new placement can move other items as well, so the
    // whole layout is worked out again.
    if (APropInfo && SameText(APropInfo->Name, u"Placement"))
        DesignDesktop->AdjustLayout();
    TComponent* inspected = tvObjectInspector->InspectedObject();
    // A skin form repaints only when told; its items invalidate themselves.
    if (dynamic_cast<TPYXForm*>(inspected))
        DesignDesktop->RedrawAll();
    // The edited property may be the name or the caption that the node shows.
    if (TNUXTreeListNode* node = FindStructureNode(inspected))
        node->SetValues(0, StructureNodeText(inspected));
    UpdateInspectorCaption();
    UpdateMenuState();
}

// Asks for the listed items and not for the class, so a property that InspectorAllowsProperty
// filters out counts as absent.
bool TORVOSEMainForm::InspectedHas(const char16_t* AProperty) const
{
    return tvObjectInspector->InspectedObject() && tvObjectInspector->FindItem(AProperty);
}

void TORVOSEMainForm::UpdateInspectorCaption()
{
    TComponent* object = tvObjectInspector->InspectedObject();
    if (!object) {
        dpInspector->SetCaption(ReadLocalizedString(GetLangSection(), u"dpInspector", u"Inspector"));
        return;
    }
    const UnicodeString className = object->ClassName();
    // An object named Play of class TPYXControl reads "Play: TPYXControl"; one without a name
    // shows its class alone.
    dpInspector->SetCaption(object->Name().empty() ? className : object->Name() + u": " + className);
}

void TORVOSEMainForm::acEditBindingsExecute(TObject*) { tvObjectInspector->ExecutePropertyEditor(u"Bindings"); }
void TORVOSEMainForm::acEditPlaceInfoExecute(TObject*) { tvObjectInspector->ExecutePropertyEditor(u"PlaceInfo"); }
void TORVOSEMainForm::acRenameExecute(TObject*) { tvObjectInspector->ExecutePropertyEditor(u"Name"); }

// --- Loupe, wheel, log, place -------------------------------------------------------

bool TORVOSEMainForm::DesktopMouseWheel(TShiftState AShift, Integer AWheelDelta)
{
    // False leaves the event to the desktop, so the plain wheel keeps its usual use.
    if (!AShift.Contains(ssCtrl) || AWheelDelta == 0)
        return false;
    // One step for one event, however large the delta is; the clamp below holds the value at
    // either end.
    const Integer zoom = spZoom->Value().AsInteger() + (AWheelDelta > 0 ? 1 : -1);
    spZoom->SetValue(std::clamp(zoom, MinZoom, MaxZoom));
    ZoomChanged(spZoom);
    return true;
}

void TORVOSEMainForm::ZoomChanged(TObject*)
{
    const Integer zoom = spZoom->Value().AsInteger();
    // At the smallest zoom the box is disabled but keeps its mark, so the choice is back as soon
    // as the zoom rises.
    cbShowGrid->SetEnabled(zoom > MinZoom);
    seZoom->SetShowGridLines(cbShowGrid->Checked());
    seZoom->SetZoom(zoom);
}

void TORVOSEMainForm::ZoomClick(TObject*)
{
    if (spZoom->CanFocus())
        spZoom->SetFocus();
}

bool TORVOSEMainForm::PickColor(TAlphaColor& AColor) { return TNUXColorPickerDialog::Execute(AColor, Handle()); }

// The loupe's style is the one place where the colour is kept: ConfigSave and GridColorClick read
// it from there. The sample gets it in both content colours so that it shows one plain colour.
void TORVOSEMainForm::SetGridColor(TColor AColor)
{
    seZoom->Style()->ColorGridLine()->SetAsColor(AColor);
    imShowGrid->Style()->ColorContent1()->SetAsColor(AColor);
    imShowGrid->Style()->ColorContent2()->SetAsColor(AColor);
    seZoom->Invalidate();
    imShowGrid->Invalidate();
}

void TORVOSEMainForm::GridColorClick(TObject*)
{
    // The picker works with alpha, the grid line does not: the colour goes in opaque, and any
    // alpha chosen is dropped on the way back.
    TAlphaColor color = AlphaColorFromColor(seZoom->Style()->ColorGridLine()->AsColor(), 255);
    if (PickColor(color))
        SetGridColor(AlphaColorToColor(color));
}

void TORVOSEMainForm::LoupeUpdate(TObject*)
{
    POINT p{-1, -1};
    // The call can fail, for instance while another desktop has the input; -1 is then shown for
    // both coordinates.
    if (!GetCursorPos(&p))
        p = {-1, -1};
    lbCursor->SetCaption(u"X: " + IntToStr(p.x) + u", Y: " + IntToStr(p.y));
    // Turns a system colour into its actual value, without which the three channels read below
    // would be meaningless.
    const TColor color = ColorToRGB(seZoom->ColorAtPoint());
    const Integer r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    // Red 255, green 128 and blue 0 give "255.128.000 | #FF8000".
    lbColor->SetCaption(Format(u"%.3d.%.3d.%.3d | #%.2X%.2X%.2X", {r, g, b, r, g, b}));
    pnlColor->Style()->ColorContent1()->SetAsColor(color);
    pnlColor->Style()->ColorContent2()->SetAsColor(color);
    pnlColor->Invalidate();
}

// Brings the log panel to the front before adding the row, so the message is seen even if the
// panel was closed or lay behind another tab. A panel that is not in a tab group has no container,
// and that step is skipped.
void TORVOSEMainForm::AddDebugMessage(const UnicodeString& AText)
{
    dpDebugMessages->SetVisible(true);
    if (TDockTabContainer* tabs = dpDebugMessages->TabContainer())
        tabs->SetActivePageIndex(tabs->IndexOf(dpDebugMessages));
    TNUXTreeListNode* row = tlLog->RootNode()->AddChild({FormatDateTime(u"hh:mm:ss", Now()), AText});
    row->SetImageIndex(0);
    // Focusing the new row makes it the current one in a long log.
    tlLog->SetFocusedNode(row);
}

void TORVOSEMainForm::ShowPlaceInfo()
{
    TORVOSEDesignDesktopSelectionInfo info;
    if (!DesignDesktop->GetSelectionInfo(info)) {
        for (TNUXLabel* label : {lbPlace, lbSize, lbZOrder})
            label->SetCaption(u"-");
        return;
    }
    const TRect& r = info.BoundsRelateToParent;
    lbPlace->SetCaption(Format(u"%d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}));
    // Bounds of 10,20,110,70 relative to the parent give the size 100,50.
    lbSize->SetCaption(Format(u"%d,%d", {r.Width(), r.Height()}));
    lbZOrder->SetCaption(IntToStr(info.ZOrder));
}

void TORVOSEMainForm::PlayerStateChange(TObject*)
{
    // The items are the states in order: 0 stop, 1 pause, 2 play. The
    // emulator's state event moves the selector back in step.
    const Integer index = icbPlayerState->ItemIndex();
    // With nothing chosen the index is -1; the range test keeps it from being cast to a playback
    // state.
    if (PlayerEmulator() && index >= opsStop && index <= opsPlay)
        TORVOSEProviders::SwitchPlaybackMode(TGUVPlaybackState(index));
}

void TORVOSEMainForm::DesktopColorClick(TObject*)
{
    TAlphaColor color = AlphaColorFromColor(ColorToRGB(DesignDesktop->Color()), 255);
    if (PickColor(color))
        DesignDesktop->SetColor(AlphaColorToColor(color));
}

// The button takes its colour here and not in DesktopColorClick, so it also follows a colour set
// by other means.
void TORVOSEMainForm::DesignDesktopColorChanged(TObject*)
{
    const TColor color = DesignDesktop->Color();
    btnDesktopColor->Style()->ColorContent1()->SetAsColor(color);
    btnDesktopColor->Style()->ColorContent2()->SetAsColor(color);
    btnDesktopColor->Invalidate();
}

// ConfigLoad and EndProjectLoading call this too, to hand the state of the box to the desktop.
void TORVOSEMainForm::DockChildrenClick(TObject*)
{
    DesignDesktop->SetDockAllChildrenToMastersDockSite(cbDockChildren->Checked());
}

// --- Editing commands ----------------------------------------------------------------

void TORVOSEMainForm::acEditLocalizationsExecute(TObject*) { TORVOSELocalizationsEditorDialog::Execute(Handle()); }

void TORVOSEMainForm::acCustomProvidersExecute(TObject*) { TORVOSECustomProvidersEditorDialog::Execute(Handle()); }

void TORVOSEMainForm::acResourceRepositoryExecute(TObject*) { TORVOSEResourceManagerForm::Execute(Handle()); }

void TORVOSEMainForm::acFormsExecute(TObject*) { TORVOSEFormsEditorDialog::Execute(this); }

void TORVOSEMainForm::acCopyExecute(TObject*)
{
    TORVOSEClipboardHelper::Copy(SelectedObject(), cmProperties);
    // Paste follows the clipboard at once: Ctrl+V opens no menu that would update it.
    UpdateMenuState();
}

void TORVOSEMainForm::acCopyStructureExecute(TObject*)
{
    TORVOSEClipboardHelper::Copy(SelectedObject(), cmStructure);
    UpdateMenuState();
}

// Checks the clipboard, then pastes with the desktop and the tree held still, so that the steps
// between do not flicker. Both locks are released in reverse order on success and on failure.
void TORVOSEMainForm::acPasteExecute(TObject*)
{
    TORVOSEClipboardMode mode = cmProperties;
    if (!TORVOSEClipboardHelper::CanPaste(SelectedObject(), mode))
        return;
    DesignDesktop->LockRedraw();
    tvStructure->BeginLongOperation();
    try {
        if (TORVOSEClipboardHelper::Paste(SelectedObject())) {
            // A pasted structure brings new objects, so tree and layout are rebuilt. Pasted
            // properties change values only, and refreshing the inspector is enough.
            if (mode == cmStructure)
                FullRefresh();
            tvObjectInspector->Invalidate();
        }
    } catch (...) {
        tvStructure->EndLongOperation();
        DesignDesktop->UnlockRedraw();
        throw;
    }
    tvStructure->EndLongOperation();
    DesignDesktop->UnlockRedraw();
}

void TORVOSEMainForm::pmMainPopup(TObject*)
{
    // The state is worked out as the menu opens, so it fits the selection of that moment.
    UpdateMenuState();
    UpdateDockSiteItems();
}

// Fills the submenu afresh at each opening, since forms may have been added, renamed or docked in
// the meantime. It stays empty, and therefore hidden, when the selection cannot take a new
// container.
void TORVOSEMainForm::UpdateDockSiteItems()
{
    miAddDockSite->Clear();
    auto* manager = ORVOSESkinRuntime() ? dynamic_cast<TPYXManager*>(ORVOSESkinRuntime()->Owner()) : nullptr;
    TComponent* selected = SelectedObject();
    if (manager && TORVOSELayoutHelper::CanAddNewItem(selected, litContainer)) {
        // The custom forms not docked anywhere yet, other than the selection's own.
        TPYXForm* own = DesignDesktop->SelectedForm();
        for (Integer i = 0; i < manager->CustomForms()->Count(); ++i) {
            auto* form = dynamic_cast<TPYXForm*>(manager->CustomForms()->Items(i));
            TComPtr<IPYXDockSite> dockSite;
            // The selection's own form is left out, as it cannot be docked inside itself.
            if (!form || form == own || manager->FindDockSite(form, dockSite))
                continue;
            auto* item = New<TNUXMenuItem>(this);
            // A single & would mark an access key in the menu, so A&B is written as A&&B. The hint
            // keeps the plain name, by which DockSiteItemClick finds the form again.
            item->SetCaption(StringReplace(form->Name(), u"&", u"&&", {rfReplaceAll}));
            item->SetHint(form->Name());
            item->SetOnClick(TNotifyEvent(this, &TORVOSEMainForm::DockSiteItemClick));
            miAddDockSite->Add(item);
        }
    }
    miAddDockSite->SetVisible(miAddDockSite->Count() > 0);
}

void TORVOSEMainForm::DockSiteItemClick(TObject* Sender)
{
    auto* manager = ORVOSESkinRuntime() ? dynamic_cast<TPYXManager*>(ORVOSESkinRuntime()->Owner()) : nullptr;
    // Looked up by name at the click, so a form that has gone since the menu was filled gives null
    // instead of a stale pointer.
    TPYXForm* form = manager ? manager->FindForm(static_cast<TMenuItem*>(Sender)->Hint()) : nullptr;
    if (!form)
        return;
    if (TPYXLayoutCustomItem* site = TORVOSELayoutHelper::AddDockSite(SelectedObject(), form)) {
        ReloadStructure();
        DesignDesktop->AdjustLayout();
        // Selected after the rebuild, because only then does the new site have a node that can
        // take the focus.
        SetSelectedObject(site);
    }
}

void TORVOSEMainForm::LayoutItemClick(TObject* Sender)
{
    TComponent* selected = SelectedObject();
    TPYXLayoutCustomItem* created = nullptr;
    // The tag of the menu item chooses the action: 0 groups the selection, 1 to 5 add an item. The
    // tags given to the items must follow this numbering.
    switch (static_cast<TComponent*>(Sender)->Tag()) {
    case 0: created = TORVOSELayoutHelper::Group(selected); break;
    case 1: created = TORVOSELayoutHelper::AddNewItem(selected, litTexture); break;
    case 2: created = TORVOSELayoutHelper::AddNewItem(selected, litContainer); break;
    case 3: created = TORVOSELayoutHelper::AddNewItem(selected, litTabbedGroup); break;
    case 4: created = TORVOSELayoutHelper::AddNewItem(selected, litSplitView); break;
    case 5: created = TORVOSELayoutHelper::AddNewItem(selected, litScrollView); break;
    default: break;
    }
    // A null result means that nothing was made, and tree and selection stay as they are.
    if (created) {
        ReloadStructure();
        SetSelectedObject(created);
    }
}

void TORVOSEMainForm::acAdjustToTextureExecute(TObject*)
{
    // Tested again here, as the enabled state was worked out earlier and may be out of date.
    if (TORVOSEAdjustToTextureHelper::CanAdjustToTexture(SelectedObject()))
        TORVOSEAdjustToTextureHelper::AdjustToTexture(SelectedObject());
}

void TORVOSEMainForm::acMakeVisibleExecute(TObject*)
{
    if (auto* control = dynamic_cast<TPYXControl*>(SelectedObject()))
        TPYXPlaceHelper::MakeVisible(control);
}

void TORVOSEMainForm::acChangeParentExecute(TObject*)
{
    // A cancelled dialog changes nothing, so the tree is rebuilt only after a change.
    if (TComponent* selected = SelectedObject(); selected && TORVOSEParentEditorForm::Execute(this, selected))
        ReloadStructure();
}

void TORVOSEMainForm::acCloneExecute(TObject*)
{
    if (TPYXControl* clone = TORVOSECloneHelper::Clone(cbPalette, SelectedObject())) {
        ReloadStructure();
        SetSelectedObject(clone);
    }
}

void TORVOSEMainForm::acDeleteExecute(TObject*)
{
    // The deletion works on the focused node, so it goes ahead only if that node belongs to the
    // selected object. Otherwise a selection that the current tab filters out could cost the user
    // another object.
    if (!TORVOSEDeletionHelper::CanDelete(SelectedObject()) || FindStructureNode(SelectedObject()) != tvStructure->FocusedNode())
        return;
    // The inner call takes the object out of the tree and moves the selection on; only then is it
    // freed.
    Free(DeleteFocusedStructureNode());
}

void TORVOSEMainForm::EditorKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    // Only the bare key deletes, so combinations such as Shift+Delete pass through. Key is set to
    // 0 to stop further handling, and it is left alone when the selection cannot be deleted.
    if (Key == VK_DELETE && Shift.Empty() && acDelete->Enabled()) {
        acDelete->Execute();
        Key = 0;
    }
}

void TORVOSEMainForm::EditorDblClick(TObject*)
{
    // The order is the priority: an object with both a texture and a placement opens the texture
    // editor.
    for (const char16_t* name : {u"Skin", u"Texture", u"PlaceInfo"})
        if (InspectedHas(name)) {
            tvObjectInspector->ExecutePropertyEditor(name);
            return;
        }
}

void TORVOSEMainForm::acGuidelinesToggleExecute(TObject*)
{
    if (TORVOSEDesignDesktopFormGuidelines* guidelines = DesignDesktop->CurrentFormGuidelines()) {
        guidelines->SetVisible(!guidelines->Visible());
        acGuidelinesToggle->SetChecked(guidelines->Visible());
    }
}

namespace {
// A guideline placed before the desktop's origin cannot be reached: it goes,
// after the menu that moved it has returned.
void SetGuidelinePosition(TORVOSEDesignDesktopFormGuideline* AGuideline, Integer AOffset)
{
    // The offset is relative, so whether the line still lies on the desktop can be told only from
    // the absolute position after the move.
    AGuideline->SetPositionRelative(AOffset);
    if (AGuideline->Position() < 0)
        AGuideline->Owner()->Owner()->QueueDelete(AGuideline);
}
} // namespace

void TORVOSEMainForm::acGuidelinesAddExecute(TObject*)
{
    TORVOSEDesignDesktopFormGuidelines* guidelines = DesignDesktop->CurrentFormGuidelines();
    Integer offset = 0, orientation = 0;
    // The tests run from left to right, so the dialog does not open when there are no guidelines
    // or they are hidden.
    if (!guidelines || !guidelines->Visible() ||
        !TORVOSEGuidelineEditorDialog::Execute(this, offset, false, orientation))
        return;
    // Created at 0 and then moved like an existing one, so the rule for positions before the
    // origin covers new lines too. Orientation 0 is horizontal, any other value vertical.
    SetGuidelinePosition(guidelines->Add(0, orientation == 0 ? sbHorizontal : sbVertical), offset);
}

void TORVOSEMainForm::GuidelineMoveClick(TObject*)
{
    auto* guideline = dynamic_cast<TORVOSEDesignDesktopFormGuideline*>(pmGuideline->PopupComponent());
    if (!guideline)
        return;
    Integer offset = guideline->PositionRelative();
    // Passed in for the dialog to show; only the offset is taken back, so a line keeps its kind.
    Integer orientation = guideline->Kind() == sbHorizontal ? 0 : 1;
    if (TORVOSEGuidelineEditorDialog::Execute(this, offset, true, orientation))
        SetGuidelinePosition(guideline, offset);
}

void TORVOSEMainForm::GuidelineRemoveClick(TObject*)
{
    // Queued and not deleted at once, because the menu that was opened on this guideline is still
    // at work.
    if (auto* guideline = dynamic_cast<TORVOSEDesignDesktopFormGuideline*>(pmGuideline->PopupComponent()))
        DesignDesktop->Guidelines()->QueueDelete(guideline);
}

void TORVOSEMainForm::acGuidelinesRemoveAllExecute(TObject*)
{
    // Takes the last one in each turn, so the remaining ones keep their indexes; the loop ends
    // because each deletion lowers the count.
    if (TORVOSEDesignDesktopFormGuidelines* guidelines = DesignDesktop->CurrentFormGuidelines())
        while (guidelines->Count() > 0)
            guidelines->Delete(guidelines->Items(guidelines->Count() - 1));
}
