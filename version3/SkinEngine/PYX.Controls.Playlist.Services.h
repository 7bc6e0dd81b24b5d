#pragma once
// The playlist view that skins place: the preview makes the one view of the
// main form's master scene itself, named "Playlist", and skins bind to its
// services "Scrolling", "Count", "Duration" and "Size".
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.h"
#include "version3/SkinEngine/PYX.Providers.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

inline constexpr char16_t PYXPlaylistName[] = u"Playlist";
inline constexpr char16_t PYXPlaylistPopupMenuName[] = u"pmPlaylistMain";
inline constexpr char16_t PYXPinPlaylistScrolling[] = u"Scrolling";
inline constexpr char16_t PYXPinPlaylistCount[] = u"Count";
inline constexpr char16_t PYXPinPlaylistDuration[] = u"Duration";
inline constexpr char16_t PYXPinPlaylistSize[] = u"Size";

// What the services tell: the selection when more than one item is
// selected and the viewer settings ask for it, else the whole playlist.
struct TPYXPlaylistStatisticsBlock {
    Integer Count = 0;
    Int64 Duration = 0; // milliseconds
    Int64 Size = 0;     // bytes
};

class TPYXPlaylist : public TORVOPlaylistView, public virtual IPYXSchemaNotify, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXPlaylist, TORVOPlaylistView)
public:
    // Shared: the preview places it, a skin never frees it.
    explicit TPYXPlaylist(TComponent* AOwner);
    ~TPYXPlaylist() override;

    TPYXBindingProvider* Provider() const { return FProvider; }
    TPYXPlaylistStatisticsBlock StatisticsBlock() const;

    // IPYXSchemaNotify: the defaults a skin's stored values go over.
    void BeforeSchemaLoad() override;
    // IPYXBindingProvider, passed on to Provider.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;

    void ScanningStateChanged() override;

protected:
    void ViewportChanged() override;
    void DoUpdateStatistics() override;

private:
    TPYXBindingProvider* FProvider;
};

class TPYXPlaylistServiceScrolling : public TPYXBindingProviderCustomService,
                                     public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TPYXPlaylistServiceScrolling, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override;
    void ScrollInfoSet(Integer APosition) override;
};

class TPYXPlaylistServiceCount : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXPlaylistServiceCount, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override;

protected:
    TPYXPlaylistStatisticsBlock Block() const { return static_cast<TPYXPlaylist*>(Owner())->StatisticsBlock(); }
};

// Whole mebibytes, and the size as text up to gigabytes.
class TPYXPlaylistServiceSize : public TPYXPlaylistServiceCount, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXPlaylistServiceSize, TPYXPlaylistServiceCount)
public:
    using TPYXPlaylistServiceCount::TPYXPlaylistServiceCount;
    Integer DataGetAsInteger() override;
    void DataGetAsText(UnicodeString& AText) override;
};

// The duration; while the playlist re-scans its tags, the progress
// ("07% Ready").
class TPYXPlaylistServiceDuration : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXPlaylistServiceDuration, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Double GetSeconds() override;
    // "DHMS" without a format.
    void FormatTime(const UnicodeString& AFormat, UnicodeString& AText) override;
};

} // namespace v3
