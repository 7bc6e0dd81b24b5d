/*
 * Connects the playlist view to the skin's binding provider, so that bound controls can show its
 * totals, scroll it and search it. The constructor registers one service per pin, and the services
 * add no fields of their own: they ask the owning playlist whenever they are read. Changes travel
 * the other way through NotifyPin, which names the pin whose value has to be read again.
 */
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TPYXPlaylist, [](TClassBuilder<TPYXPlaylist>& c) {
    c.Implements<IORVOPlaylistStorageScanningListener>();
})

const TUnit PYXControlsPlaylistUnit{"PYX.Controls.Playlist", [] { RegisterClass(TPYXPlaylist::StaticClass()); },
                                    [] { UnRegisterClass(TPYXPlaylist::StaticClass()); }};

namespace {

// The cast in Owner() is unchecked, so these services may only be created with a TPYXPlaylist as
// owner. The Duration and Size services come from other bases and therefore repeat the same cast
// on FOwner.
class TPYXPlaylistService : public TPYXBindingProviderCustomService {
    DECLARE_CLASS(TPYXPlaylistService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    TPYXPlaylist* Owner() const { return static_cast<TPYXPlaylist*>(FOwner); }
};

class TPYXPlaylistServiceCount : public TPYXPlaylistService, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXPlaylistServiceCount, TPYXPlaylistService)
public:
    using TPYXPlaylistService::TPYXPlaylistService;
    Integer DataGetAsInteger() override { return Owner()->ContentInfoForDisplaying().Count; }
};

class TPYXPlaylistServiceDuration : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXPlaylistServiceDuration, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Single GetValue() override
    {
        // Dividing as a Double and narrowing only afterwards keeps the fraction: 90500 gives 90.5,
        // not 90.
        return Single(Double(static_cast<TPYXPlaylist*>(FOwner)->ContentInfoForDisplaying().Duration) / 1000);
    }
    UnicodeString FormatValue(const UnicodeString& AFormat) override
    {
        TORVOPlaylistStorage* storage = static_cast<TPYXPlaylist*>(FOwner)->Storage();
        // During a scan the progress stands in for the total, with at least two digits, so 7 reads
        // "07% Ready". The scanning listener methods notify this pin, which is what keeps the text
        // moving. Without a storage the duration is formatted as usual.
        if (storage && storage->IsScanning())
            return FormatFloat(u"00", storage->ScanningProgressValue()) + u"% Ready";
        return TNUXTimeFormat::FormatEx(GetValue(), AFormat.empty() ? std::u16string_view(u"DHMS") : AFormat);
    }
};

class TPYXPlaylistServiceScrolling : public TPYXPlaylistService,
                                     public virtual IPYXBindingServiceActionScroll,
                                     public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TPYXPlaylistServiceScrolling, TPYXPlaylistService)
public:
    using TPYXPlaylistService::TPYXPlaylistService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALineSize, Integer& APosition) override
    {
        Owner()->GetScrollInfo(AMax, AMin, APage, APosition);
        ALineSize = Owner()->Painter()->NominalLineHeight();
    }
    void ScrollInfoSet(Integer& APosition) override
    {
        // The view may settle on another position than the one asked for, so the position it
        // really took is handed back through the reference.
        Owner()->SetViewPort(TPoint{0, APosition});
        APosition = Owner()->ViewPort().Y;
    }
    bool IsAccessible() override
    {
        Integer max, min, page, position;
        Owner()->GetScrollInfo(max, min, page, position);
        // Both bounds count as positions. With 0 to 99 and a page of 100 the test is 99 >= 100, so
        // there is nothing to scroll; a maximum of 100 makes it true.
        return max - min >= page;
    }
};

class TPYXPlaylistServiceSize : public TPYXProviderSizeCustomService {
    DECLARE_CLASS(TPYXPlaylistServiceSize, TPYXProviderSizeCustomService)
public:
    using TPYXProviderSizeCustomService::TPYXProviderSizeCustomService;
    Int64 GetValue() override { return static_cast<TPYXPlaylist*>(FOwner)->ContentInfoForDisplaying().Size; }
};

class TPYXPlaylistServiceQuickSearch : public TPYXPlaylistService, public virtual IPYXBindingServiceSearchEdit {
    DECLARE_CLASS(TPYXPlaylistServiceQuickSearch, TPYXPlaylistService)
public:
    using TPYXPlaylistService::TPYXPlaylistService;
    void GetText(UnicodeString& AText) override { AText = Owner()->SearchString(); }
    void GetTextHint(UnicodeString& AText) override { AText = ReadActionText(u"QuickSearch"); }
    void SelectNext(bool AGoForward) override
    {
        TPYXPlaylistViewNavigator* navigator = Owner()->Navigator();
        const Integer index = navigator->FocusedItemIndex() + (AGoForward ? 1 : -1);
        // An index without a row leaves the focus and the selection as they were.
        if (TPYXPlaylistViewItem* row = Owner()->ViewItems()->GetItem(index))
            navigator->SetFocus(row, {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
    }
    void SetFocus() override { Owner()->TakeFocus(); }
    void TextChanged(const UnicodeString& AText) override { Owner()->SetSearchString(AText); }
};

} // namespace

IMPLEMENT_CLASS(TPYXPlaylistService)
IMPLEMENT_CLASS(TPYXPlaylistServiceCount, [](TClassBuilder<TPYXPlaylistServiceCount>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXPlaylistServiceDuration)
IMPLEMENT_CLASS(TPYXPlaylistServiceScrolling, [](TClassBuilder<TPYXPlaylistServiceScrolling>& c) {
    c.Implements<IPYXBindingServiceActionScroll>();
    c.Implements<IPYXBindingServiceAccessibility>();
})
IMPLEMENT_CLASS(TPYXPlaylistServiceSize)
IMPLEMENT_CLASS(TPYXPlaylistServiceQuickSearch, [](TClassBuilder<TPYXPlaylistServiceQuickSearch>& c) {
    c.Implements<IPYXBindingServiceSearchEdit>();
})

TPYXPlaylist::TPYXPlaylist(TComponent* AOwner) : TPYXPlaylistView(AOwner)
{
    FStyle.Include(ovkSingleton);
    // The provider must exist before services can be registered with it. The names used here have
    // to match the strings given to NotifyPin, or a change would be announced for a pin that has
    // no service.
    FBindingProvider = New<TPYXBindingProvider>(this);
    FBindingProvider->RegisterService(u"Count", New<TPYXPlaylistServiceCount>(this));
    FBindingProvider->RegisterService(u"Duration", New<TPYXPlaylistServiceDuration>(this));
    FBindingProvider->RegisterService(u"Scrolling", New<TPYXPlaylistServiceScrolling>(this));
    FBindingProvider->RegisterService(u"Size", New<TPYXPlaylistServiceSize>(this));
    FBindingProvider->RegisterService(u"QuickSearch", New<TPYXPlaylistServiceQuickSearch>(this));
}

TPYXPlaylist::~TPYXPlaylist()
{
    Free(FBindingProvider);
}

HRESULT TPYXPlaylist::QueryInterface(const TGUID& AIID, void** AObj)
{
    // The provider is null until the constructor has assigned it; a query that comes earlier goes
    // to the view.
    if (AIID == IPYXBindingProvider::IID && FBindingProvider)
        return FBindingProvider->QueryInterface(AIID, AObj);
    return TPYXPlaylistView::QueryInterface(AIID, AObj);
}

void TPYXPlaylist::NotifyPin(const UnicodeString& APin)
{
    if (FBindingProvider)
        FBindingProvider->NotifyPinChanged(APin);
}

void TPYXPlaylist::BeginUpdate()
{
    // The view is locked first and released last, so whatever the end of the resource update sets
    // off still happens under the view's lock.
    TPYXPlaylistView::BeginUpdate();
    Resources()->BeginUpdate();
}

void TPYXPlaylist::EndUpdate()
{
    Resources()->EndUpdate();
    TPYXPlaylistView::EndUpdate();
}

void TPYXPlaylist::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    BeginUpdate();
    try {
        // A load that throws must still release the lock, or the view and its resources would stay
        // locked. The exception then goes on to the caller.
        TPYXPlaylistView::SchemaLoad(ANode, ASchema);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TPYXPlaylist::SchemaNotify(Integer AStage)
{
    TPYXPlaylistView::SchemaNotify(AStage);
    if (AStage == 0) {
        // Stage 0 saves the scroll position before the resources are reset, and stage 1 restores
        // it. Other stages only reach the base class.
        SaveViewPort();
        SetVisible(true);
        Resources()->Reset();
    } else if (AStage == 1) {
        RestoreViewPort();
    }
}

void TPYXPlaylist::LocalizationChanged()
{
    TPYXPlaylistView::LocalizationChanged();
    // The search hint is a translated text that the service reads on request, so bound edits must
    // be told to ask again.
    NotifyPin(u"QuickSearch");
}

void TPYXPlaylist::DoViewPortChanged()
{
    TPYXPlaylistView::DoViewPortChanged();
    NotifyPin(u"Scrolling");
}

void TPYXPlaylist::DoUpdateStatistics()
{
    // These three pins all read ContentInfoForDisplaying, so they go stale together.
    NotifyPin(u"Count");
    NotifyPin(u"Duration");
    NotifyPin(u"Size");
    TPYXPlaylistView::DoUpdateStatistics();
}

void TPYXPlaylist::StartQuickSearch()
{
    // A second call while the search edit has the focus works as the way back to the list, and it
    // does nothing more if no storage is shown or no entry is playing.
    if (IsSearchEditFocused(FBindingProvider->Clients())) {
        if (Storage())
            if (TORVOPlaylistItem* playing = Storage()->PlayingItem())
                playing->SetFocus();
        return;
    }
    FocusSearchEdit(FBindingProvider->Clients());
}
