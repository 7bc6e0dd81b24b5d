/*
 * Puts the music library's table view into a skin control and publishes its state to other skin
 * elements as named services. Those services read the count, duration, size, view mode and search
 * text from the table, and can also set the last two. In the other direction, the sub-class and
 * the control call NotifyPin with the same names when something changes, so a name has to match in
 * both places. The count, duration and size share one rule, SelectionFiguresApply, which chooses
 * between the selection and the whole table.
 */
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.Table.h"

#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.FilterBox.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TPYXMusicLibraryTableSubClassPainter)
IMPLEMENT_CLASS(TPYXMusicLibraryTableSubClassController)
IMPLEMENT_CLASS(TPYXMusicLibraryTableSubClass)
IMPLEMENT_CLASS(TPYXMusicLibraryTable, [](TClassBuilder<TPYXMusicLibraryTable>& c) {
    using C = TPYXMusicLibraryTable;
    c.Property(u"StyleContent", &C::StyleContent, &C::SetStyleContent);
    c.Property(u"StyleFilterBox", &C::StyleFilterBox, &C::SetStyleFilterBox);
    c.Property(u"OnCustomizeGroupDetails", &C::OnCustomizeGroupDetails, &C::SetOnCustomizeGroupDetails);
    c.Property(u"OnFocusedChanged", &C::OnFocusedChanged, &C::SetOnFocusedChanged);
    c.Property(u"OnNodeContextPopup", &C::OnNodeContextPopup, &C::SetOnNodeContextPopup);
    c.Property(u"OnNodeDblClicked", &C::OnNodeDblClicked, &C::SetOnNodeDblClicked);
    c.Property(u"OnRemovePhysicallyConfirmation", &C::OnRemovePhysicallyConfirmation,
               &C::SetOnRemovePhysicallyConfirmation);
    c.Property(u"OnSelectionChanged", &C::OnSelectionChanged, &C::SetOnSelectionChanged);
    c.Implements<IORVOPlaylistSettingsListener>();
})

namespace {

// The cast is unchecked, so a service that uses it must have the table as its owner, as the
// table's constructor arranges.
TPYXMusicLibraryTable* TableOf(TObject* AOwner) { return static_cast<TPYXMusicLibraryTable*>(AOwner); }

class TPYXMusicLibraryTableServiceCount : public TPYXBindingProviderCustomService,
                                          public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXMusicLibraryTableServiceCount, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override { return TableOf(FOwner)->DisplayedCount(); }
};

class TPYXMusicLibraryTableServiceDuration : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXMusicLibraryTableServiceDuration, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Single GetValue() override { return Single(TableOf(FOwner)->DisplayedDuration()); }
    UnicodeString FormatValue(const UnicodeString& AFormat) override
    {
        // An empty format falls back to "DHMS".
        return TNUXTimeFormat::FormatEx(GetValue(), AFormat.empty() ? std::u16string_view(u"DHMS") : AFormat);
    }
};

class TPYXMusicLibraryTableServiceFileSize : public TPYXProviderSizeCustomService {
    DECLARE_CLASS(TPYXMusicLibraryTableServiceFileSize, TPYXProviderSizeCustomService)
public:
    using TPYXProviderSizeCustomService::TPYXProviderSizeCustomService;
    Int64 GetValue() override { return TableOf(FOwner)->DisplayedFileSize(); }
};

// The view mode as a three-position switch.
class TPYXMusicLibraryTableServiceGroupMode : public TPYXBindingProviderCustomService,
                                              public virtual IPYXBindingServiceDataInteger,
                                              public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TPYXMusicLibraryTableServiceGroupMode, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override { return Integer(TableOf(FOwner)->ViewMode()); }
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALineSize, Integer& APosition) override
    {
        // The range 0 to 2 with a page and line of 1 gives three positions, the same ones
        // ScrollInfoSet accepts.
        AMax = 2;
        AMin = 0;
        APage = 1;
        ALineSize = 1;
        APosition = DataGetAsInteger();
    }
    void ScrollInfoSet(Integer& APosition) override
    {
        // Any position out of range becomes 0, not the nearest end. Stepping on from 2 to 3
        // therefore wraps round to the first mode, while stepping back from 0 to -1 stays there.
        if (APosition < 0 || APosition > 2)
            APosition = 0;
        TableOf(FOwner)->SetViewMode(TYOXTableViewMode(APosition));
        // The position is read back from the table, so the caller sees the mode really in force.
        APosition = DataGetAsInteger();
    }
};

class TPYXMusicLibraryTableServiceQuickSearch : public TPYXMusicLibraryCustomQuickSearchService {
    DECLARE_CLASS(TPYXMusicLibraryTableServiceQuickSearch, TPYXMusicLibraryCustomQuickSearchService)
public:
    using TPYXMusicLibraryCustomQuickSearchService::TPYXMusicLibraryCustomQuickSearchService;
    // The controller's search string.
    void GetText(UnicodeString& AText) override
    {
        // There may be no data controller, in which case the search text reads as empty.
        TYOXDataController* controller = SubClass()->DataController();
        AText = controller ? controller->SearchString() : UnicodeString();
    }
    void TextChanged(const UnicodeString& AText) override
    {
        // Without a controller the new text is dropped; it is not kept for a later one.
        if (TYOXDataController* controller = SubClass()->DataController())
            controller->SetSearchString(AText);
    }
};

} // namespace

IMPLEMENT_CLASS(TPYXMusicLibraryTableServiceCount, [](TClassBuilder<TPYXMusicLibraryTableServiceCount>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXMusicLibraryTableServiceDuration)
IMPLEMENT_CLASS(TPYXMusicLibraryTableServiceFileSize)
IMPLEMENT_CLASS(TPYXMusicLibraryTableServiceGroupMode, [](TClassBuilder<TPYXMusicLibraryTableServiceGroupMode>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceActionScroll>();
})
IMPLEMENT_CLASS(TPYXMusicLibraryTableServiceQuickSearch)

// --- Sub-class ------------------------------------------------------------------------

void TPYXMusicLibraryTableSubClassPainter::PrepareCanvasForColumn(TCanvas* ACanvas)
{
    // The base class prepares the canvas first and the scaling is applied to the result. The group
    // and node versions below keep the same order.
    inherited::PrepareCanvasForColumn(ACanvas);
    ApplyMusicLibraryTextScaling(ACanvas);
}

void TPYXMusicLibraryTableSubClassPainter::PrepareCanvasForGroup(TCanvas* ACanvas)
{
    inherited::PrepareCanvasForGroup(ACanvas);
    ApplyMusicLibraryTextScaling(ACanvas);
}

void TPYXMusicLibraryTableSubClassPainter::PrepareCanvasForNode(TCanvas* ACanvas, Integer AAbsoluteVisibleNodeIndex)
{
    inherited::PrepareCanvasForNode(ACanvas, AAbsoluteVisibleNodeIndex);
    ApplyMusicLibraryTextScaling(ACanvas);
}

TNUXCompoundControlSubClassHintController* TPYXMusicLibraryTableSubClassController::CreateHintController()
{
    return New<TPYXMusicLibrarySubClassHintController>(FSubClass);
}

void TPYXMusicLibraryTableSubClassController::ShowColumnsOrderCustomizationMenu(const TPoint& P)
{
    TPYXMusicLibraryCustomControl* control = MusicLibraryControlOf(FSubClass);
    // Without a music library control around the sub-class there is no owner or container for a
    // scaled menu, so the base class shows its own.
    if (!control)
        return inherited::ShowColumnsOrderCustomizationMenu(P);
    // The menu has to be filled before it is shown, and P is converted because it arrives in
    // client coordinates.
    PopulateColumnsOrderCustomizationMenu();
    ShowScaledPopupMenu(ColumnsOrderCustomizationMenu(), true, FSubClass->ClientToScreen(P), control,
                        control->GetContainer(), TRect{});
}

void TPYXMusicLibraryTableSubClass::NotifyPin(const UnicodeString& APin)
{
    // A sub-class without a music library control has no pins, so the notification is simply
    // dropped.
    if (TPYXMusicLibraryCustomControl* control = MusicLibraryControlOf(this))
        control->NotifyPin(APin);
}

void TPYXMusicLibraryTableSubClass::BindData()
{
    inherited::BindData();
    // The quick-search text comes from the data controller, so its clients are told to read it
    // again once the data has been bound.
    NotifyPin(u"QuickSearch");
}

TNUXCompoundControlSubClassController* TPYXMusicLibraryTableSubClass::CreateController()
{
    return New<TPYXMusicLibraryTableSubClassController>(this);
}

TNUXTreeListSubClassPainter* TPYXMusicLibraryTableSubClass::CreatePainter()
{
    return New<TPYXMusicLibraryTableSubClassPainter>(this);
}

void TPYXMusicLibraryTableSubClass::TotalsChanged()
{
    inherited::TotalsChanged();
    // Sent after the base class has handled the change, so clients that read at once get the new
    // totals.
    NotifyPin(u"Count");
    NotifyPin(u"Duration");
    NotifyPin(u"Size");
}

void TPYXMusicLibraryTableSubClass::ViewModeChanged()
{
    inherited::ViewModeChanged();
    NotifyPin(u"GroupMode");
}

// --- Control --------------------------------------------------------------------------

TPYXMusicLibraryTable::TPYXMusicLibraryTable(TComponent* AOwner) : TPYXMusicLibraryCustomControl(AOwner)
{
    // Paired with ListenerRemove in the destructor.
    PlaylistCommonSettings()->ListenerAdd(this);
    // The names registered here are the ones passed to NotifyPin. Renaming one means changing both
    // places and the skins that refer to it.
    Provider()->RegisterService(u"Count", New<TPYXMusicLibraryTableServiceCount>(this));
    Provider()->RegisterService(u"Duration", New<TPYXMusicLibraryTableServiceDuration>(this));
    Provider()->RegisterService(u"GroupMode", New<TPYXMusicLibraryTableServiceGroupMode>(this));
    Provider()->RegisterService(u"QuickSearch", New<TPYXMusicLibraryTableServiceQuickSearch>(this));
    Provider()->RegisterService(u"Size", New<TPYXMusicLibraryTableServiceFileSize>(this));
}

TPYXMusicLibraryTable::~TPYXMusicLibraryTable()
{
    // The settings object is shared and can outlive this table; if the listener stayed, a later
    // change would call a destroyed object.
    PlaylistCommonSettings()->ListenerRemove(this);
}

void TPYXMusicLibraryTable::AfterConstruction()
{
    TPYXMusicLibraryCustomControl::AfterConstruction();
    TPYXMusicLibraryTableSubClass* view = SubClass();
    // Without an active theme the styles keep the collections they already have.
    if (TPYXSkinTheme* theme = ActiveSkinTheme()) {
        // The menu style takes the collection used by the theme's own menu style, whereas the
        // filter box styles below take the theme itself.
        view->StyleMenu()->SetCollection(theme->StyleMenu()->StyleCollection());
        TYOXTableViewFilterBoxStyle* box = view->StyleFilterBox();
        box->Style()->SetCollection(theme);
        box->StyleButton()->SetCollection(theme);
        box->StyleTreeListBackground()->SetCollection(theme);
        box->StyleTreeListCheckBox()->SetCollection(theme);
        box->StyleTreeListContent()->SetCollection(theme);
        box->StyleTreeListScrollBox()->SetCollection(theme);
    }
    view->OptionsCustomizing()->SetColumnOrder(true);
    view->OptionsCustomizing()->SetColumnVisibility(true);
    view->OptionsSelection()->SetMultiSelect(true);
    view->OptionsBehavior()->SetGroupsAllowCollapse(true);
}

TNUXCompoundControlSubClass* TPYXMusicLibraryTable::CreateSubClass()
{
    return New<TPYXMusicLibraryTableSubClass>(this);
}

void TPYXMusicLibraryTable::SettingsChanged(TORVOPlaylistSettingsChanges)
{
    // All three figures are refreshed whatever the change was, because the setting that shows
    // figures for the selection affects each of them.
    NotifyPin(u"Count");
    NotifyPin(u"Duration");
    NotifyPin(u"Size");
}

void TPYXMusicLibraryTable::SetViewMode(TYOXTableViewMode AValue)
{
    // Setting the current mode again does nothing, so neither the view nor the pin's clients are
    // disturbed.
    if (AValue == ViewMode())
        return;
    SubClass()->SetViewMode(AValue);
    NotifyPin(u"GroupMode");
}

// Tells whether the displayed figures describe the selection or the whole table. With the setting
// on, three selected tracks give the figures of those three in any mode. One selected track does
// so in album thumbnails, and in group details only if its group is selected too; in another mode
// it leaves the table's totals on show.
bool TPYXMusicLibraryTable::SelectionFiguresApply()
{
    TPYXMusicLibraryTableSubClass* view = SubClass();
    const Integer selected = view->SelectedCount();
    // An empty selection ends the test here, so the code below can rely on at least one selected
    // node.
    if (!PlaylistCommonSettings()->Viewer()->ShowInfoAboutSelected() || selected == 0)
        return false;
    if (selected > 1 || view->ViewMode() == tvmAlbumThumbnails)
        return true;
    if (view->ViewMode() != tvmGroupDetails)
        return false;
    // Exactly one node is selected at this point, so index 0 exists, but the node may have no
    // group.
    TNUXTreeListGroup* group = view->Selected(0)->Group();
    return group && group->Selected();
}

Integer TPYXMusicLibraryTable::DisplayedCount()
{
    // The total counts only the direct children of the root node.
    return SelectionFiguresApply() ? SubClass()->SelectedCount() : SubClass()->RootNode()->ChildrenCount();
}

Double TPYXMusicLibraryTable::DisplayedDuration()
{
    return SelectionFiguresApply() ? SubClass()->SelectedDuration() : SubClass()->TotalDuration();
}

Int64 TPYXMusicLibraryTable::DisplayedFileSize()
{
    return SelectionFiguresApply() ? SubClass()->SelectedFileSize() : SubClass()->TotalFileSize();
}

TNUXTreeListNode* TPYXMusicLibraryTable::FocusedNode() const
{
    TNUXTreeListNode* node = SubClass()->FocusedNode();
    // In album thumbnails a collapsed group stands for its tracks, so its first node is returned
    // in place of the focused one. An expanded group keeps the real focus, and the count is tested
    // before First is called on the links.
    if (node && ViewMode() == tvmAlbumThumbnails)
        if (TNUXTreeListGroup* group = node->Group(); group && !group->Expanded() && group->Links()->Count() > 0)
            return group->Links()->First();
    return node;
}

UnicodeString TPYXMusicLibraryTable::FocusedNodeFileName() const
{
    TNUXTreeListNode* node = FocusedNode();
    // Goes through the control's FocusedNode, so a collapsed album gives the name of its first
    // file. The result is empty when nothing has the focus.
    return node ? SubClass()->GetFileName(node) : UnicodeString();
}

void TPYXMusicLibraryTable::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    // The mode is restored before the sub-class loads its own settings, so these are applied with
    // that mode already in force. A missing key gives mode 0.
    SetViewMode(TYOXTableViewMode(AConfig->ReadInteger(ASection, AItem + u".GroupMode", 0)));
    SubClass()->ConfigLoad(AConfig, ASection, AItem);
}

void TPYXMusicLibraryTable::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    // The key is the item name with ".GroupMode" added and must stay the same as in ConfigLoad.
    AConfig->WriteInteger(ASection, AItem + u".GroupMode", Integer(ViewMode()));
    SubClass()->ConfigSave(AConfig, ASection, AItem);
}

void TPYXMusicLibraryTable::GetFiles(TNUXStringList* AFiles, TPYXMusicLibraryGetFilesOptions AOptions)
{
    // The file manager is fetched only when one of the two options needs it. The callback uses it
    // under those same options, so it never touches the null pointer.
    TORVOFileManager* files = AOptions.Contains(mlgfoCollapseVirtualFiles) || AOptions.Contains(mlgfoCheckExists)
                                  ? FileManagerInstance()
                                  : nullptr;
    // This only reserves room: without mlgfoSelected the list may receive more names than there
    // are selected nodes.
    AFiles->SetCapacity(SubClass()->SelectedCount());
    SubClass()->EnumFiles(
        [&](const Variant&, const UnicodeString& AFileName, TNUXTreeListNode*) {
            UnicodeString name = AFileName;
            if (AOptions.Contains(mlgfoCollapseVirtualFiles) && TORVOFileURI::IsURI(name)) {
                // Several virtual files can come from one audio source. With two tracks of the
                // same source, the first adds the source name and the second finds it in the list
                // and is skipped. Names that are not URIs bypass this test, so duplicates among
                // them remain.
                name = files->GetAudioSource(name);
                if (AFiles->IndexOf(name) >= 0)
                    return;
            }
            // The test uses the name after collapsing, so with both options on it is the source
            // file that has to exist.
            if (AOptions.Contains(mlgfoCheckExists) && !files->IsFileExists(name))
                return;
            AFiles->Add(name);
        },
        AOptions.Contains(mlgfoSelected));
}

void TPYXMusicLibraryTable::SchemaNotify(Integer AStage)
{
    TPYXMusicLibraryCustomControl::SchemaNotify(AStage);
    // Stage 0 only resets the filter box; the derived title style is set up at stage 1.
    if (AStage == 0) {
        StyleFilterBox()->Reset();
        return;
    }
    TYOXStyleTableView* style = StyleContent();
    // The title style is derived only while its font is still the default, so a font set by the
    // skin keeps both itself and its offsets.
    if (AStage == 1 && style->GroupDetailsTitleFont()->IsDefault()) {
        TNUXResourceFont* title = style->GroupDetailsTitleFont();
        title->Assign(style->GroupHeaderFont());
        // The title is one third larger than the group header. MulDiv rounds to the nearest whole
        // number and keeps the sign: -12 becomes -16, and -13 becomes -17.
        title->SetHeight(MulDiv(title->Height(), 4, 3));
        title->SetStyle(title->Style().Include(fsBold));
        TNUXResourceMargins* offsets = style->GroupDetailsTitleOffsets();
        offsets->Assign(style->GroupDetailsContentOffsets());
        // The margins are changed in a local copy and written back with SetValue. The top becomes
        // twice the bottom, so a bottom of 6 gives a top of 12.
        TRect value = offsets->Value();
        value.Top = value.Bottom * 2;
        offsets->SetValue(value);
    }
}

void TPYXMusicLibraryTable::WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant)
{
    TPYXMusicLibraryCustomControl::WantSpecialKey(AKey, AShift, AWant);
    // In the other view modes the base class's answer stands.
    if (ViewMode() != tvmAlbumThumbnails)
        return;
    // A claim by the base class is kept, so the cases below can add keys but never take one away.
    const bool claimed = AWant;
    const bool shift = AShift.Contains(ssShift), alt = AShift.Contains(ssAlt), ctrl = AShift.Contains(ssCtrl);
    switch (AKey) {
    case VK_LEFT:
    // Left and right are claimed only without modifiers; combinations with Shift, Alt or Ctrl are
    // left to the base class's answer.
    case VK_RIGHT: AWant = claimed || !(shift || alt || ctrl); break;
    case VK_UP:
    // Up and down are added only together with Alt alone. Plain up and down depend on what the
    // base class decided.
    case VK_DOWN: AWant = claimed || (alt && !shift && !ctrl); break;
    default: break;
    }
}
