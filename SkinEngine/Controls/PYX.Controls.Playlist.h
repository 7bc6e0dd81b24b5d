#pragma once
// The skin's playlist control ("Playlist", one per skin): the playlist view
// with its own binding provider, whose pins "Count", "Duration", "Scrolling",
// "Size" and "QuickSearch" tell bound controls about the shown playlist.
#include "SkinEngine/Controls/PYX.Controls.Playlist.Classes.h"
#include "SkinEngine/Providers/PYX.Providers.h"

// Registers TPYXPlaylist for skin documents.
extern const TUnit PYXControlsPlaylistUnit;

class TPYXPlaylist : public TPYXPlaylistView, public virtual IORVOPlaylistStorageScanningListener {
    DECLARE_CLASS(TPYXPlaylist, TPYXPlaylistView)
public:
    explicit TPYXPlaylist(TComponent* AOwner);
    ~TPYXPlaylist() override;
    // IPYXBindingProvider is answered by the control's own provider.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    void BeginUpdate() override;
    void EndUpdate() override;
    void SchemaNotify(Integer AStage) override;
    void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void LocalizationChanged() override;
    // Focuses the playing entry when a bound search edit has the focus,
    // else gives the focus to the first search edit that takes it.
    void StartQuickSearch();

    // The view's registration with the shown playlist brings these too.
    void StorageScanningBegin(TORVOPlaylistStorage*) override { NotifyPin(u"Duration"); }
    void StorageScanningProgress(TORVOPlaylistStorage*) override { NotifyPin(u"Duration"); }
    void StorageScanningEnd(TORVOPlaylistStorage*, bool, bool) override { NotifyPin(u"Duration"); }

    TPYXBindingProvider* Provider() const { return FBindingProvider; }

protected:
    void DoViewPortChanged() override;
    void DoUpdateStatistics() override;

private:
    void NotifyPin(const UnicodeString& APin);

    TPYXBindingProvider* FBindingProvider = nullptr;
};
