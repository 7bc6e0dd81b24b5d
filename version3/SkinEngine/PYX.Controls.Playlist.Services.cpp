/*
 * Offers a playlist view's scroll position and statistics to bound skin elements through pins. The
 * constructor registers one service per pin with a provider, and pin lookups and listener calls on
 * the control pass straight through to it. Services keep no figures of their own: they go back to
 * the owning control on each request, so a reader gets the current state. When the viewport, the
 * statistics or the scanning state changes, the control notifies the affected pins.
 */
#include "version3/SkinEngine/PYX.Controls.Playlist.Services.h"

#include "platform/rtl/NumberText.h"
#include "platform/vcl/Menus.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXPlaylist, [](TClassBuilder<TPYXPlaylist>& c) {
    c.Implements<IPYXSchemaNotify>();
    c.Implements<IPYXBindingProvider>();
})
IMPLEMENT_CLASS(TPYXPlaylistServiceScrolling, [](TClassBuilder<TPYXPlaylistServiceScrolling>& c) {
    c.Implements<IPYXBindingServiceActionScroll>();
})
IMPLEMENT_CLASS(TPYXPlaylistServiceCount, [](TClassBuilder<TPYXPlaylistServiceCount>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXPlaylistServiceSize, [](TClassBuilder<TPYXPlaylistServiceSize>& c) {
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TPYXPlaylistServiceDuration)

TPYXPlaylist::TPYXPlaylist(TComponent* AOwner)
    : TORVOPlaylistView(AOwner), FProvider(New<TPYXBindingProvider>(this))
{
    SetStyle(Style() | TPYXControlStyle{csSingleton});
    FProvider->RegisterService(PYXPinPlaylistScrolling, New<TPYXPlaylistServiceScrolling>(this));
    FProvider->RegisterService(PYXPinPlaylistCount, New<TPYXPlaylistServiceCount>(this));
    FProvider->RegisterService(PYXPinPlaylistDuration, New<TPYXPlaylistServiceDuration>(this));
    FProvider->RegisterService(PYXPinPlaylistSize, New<TPYXPlaylistServiceSize>(this));
}

TPYXPlaylist::~TPYXPlaylist() { Free(FProvider); }

TPYXPlaylistStatisticsBlock TPYXPlaylist::StatisticsBlock() const
{
    // One selected file isn't enough to switch: with 200 files and 1 selected the block covers all
    // 200, with 2 selected it covers just those 2. Count, duration and size come from the same
    // branch, so they describe the same set of files.
    const TORVOPlaylistStorageStatistics& s = Statistics();
    if (ViewerSettings()->ShowInfoAboutSelectedFiles() && s.SelectedCount > 1)
        return {s.SelectedCount, s.SelectedDuration, s.SelectedSize};
    return {s.Count, s.TotalDuration, s.TotalSize};
}

void TPYXPlaylist::BeforeSchemaLoad()
{
    SetVisible(true);
    // The cast gives nil when the lookup finds nothing or finds a component of another type, so a
    // menu set earlier doesn't survive the call.
    SetPopupMenu(dynamic_cast<TPopupMenu*>(SkinEngineManager()->FindComponent(PYXPlaylistPopupMenuName)));
    Bindings()->LinksClear();
    Resources()->Reset();
}

bool TPYXPlaylist::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXPlaylist::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }
void TPYXPlaylist::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }
void TPYXPlaylist::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

void TPYXPlaylist::ViewportChanged()
{
    // The base runs first, so listeners told about the change read the viewport after its own
    // handling.
    TORVOPlaylistView::ViewportChanged();
    FProvider->NotifyPinChanged(PYXPinPlaylistScrolling);
}

void TPYXPlaylist::DoUpdateStatistics()
{
    FProvider->NotifyPinChanged(PYXPinPlaylistCount);
    FProvider->NotifyPinChanged(PYXPinPlaylistDuration);
    FProvider->NotifyPinChanged(PYXPinPlaylistSize);
    TORVOPlaylistView::DoUpdateStatistics();
}

// Only the duration pin is told, because its text alone switches to scan progress.
void TPYXPlaylist::ScanningStateChanged() { FProvider->NotifyPinChanged(PYXPinPlaylistDuration); }

// --- Services ------------------------------------------------------------------

void TPYXPlaylistServiceScrolling::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize,
                                                 Integer& ALineSize, Integer& APosition)
{
    auto* view = static_cast<TPYXPlaylist*>(Owner());
    ALineSize = view->Painter()->ItemLineHeight;
    view->GetViewportInfo(AMax, AMin, APageSize, APosition);
}

void TPYXPlaylistServiceScrolling::ScrollInfoSet(Integer APosition)
{
    auto* view = static_cast<TPYXPlaylist*>(Owner());
    // The horizontal offset is set to 0 with every vertical scroll.
    view->SetViewport({0, APosition});
}

Integer TPYXPlaylistServiceCount::DataGetAsInteger() { return Block().Count; }

// Whole mebibytes with the fraction cut off: 1572864 bytes give 1, and anything under 1048576
// gives 0.
Integer TPYXPlaylistServiceSize::DataGetAsInteger() { return Integer(Block().Size / 1048576); }

void TPYXPlaylistServiceSize::DataGetAsText(UnicodeString& AText) { AText = FormatFileSize(Block().Size, true); }

Double TPYXPlaylistServiceDuration::GetSeconds()
{
    // Milliseconds to seconds, so 1500 gives 1.5. Narrowing to Single costs precision on long
    // lists: near 1000000 seconds the steps are 0.0625.
    return Single(Double(static_cast<TPYXPlaylist*>(Owner())->StatisticsBlock().Duration) / 1000.0);
}

void TPYXPlaylistServiceDuration::FormatTime(const UnicodeString& AFormat, UnicodeString& AText)
{
    TORVOPlaylistStorage* storage = static_cast<TPYXPlaylist*>(Owner())->Storage();
    // During a scan the requested format is ignored and progress is padded to two digits, so 7
    // reads "07% Ready". Without a storage the time branch runs, with DHMS standing in for an
    // empty format.
    if (storage && storage->IsScanning())
        AText = FormatFloat(u"00", storage->ScanProgress()) + u"% Ready";
    else
        AText = TNUXTimeFormat::FormatEx(AFormat.empty() ? UnicodeString(u"DHMS") : AFormat, GetSeconds());
}

} // namespace v3
