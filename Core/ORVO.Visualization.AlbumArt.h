#pragma once
// "Album Art": the built-in embedded visualization that shows the playing
// file's album art, or the default picture, instead of analysing the sound.
#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Visualization.Service.h"

class TNUXBitmap;
struct IORVOPropertyList;

inline constexpr const char16_t* SORVOAlbumArtVisualizationName = u"Album Art";
// Property of the playing file's information object that holds its picture.
inline constexpr Integer ORVO_FILEINFO_ALBUMART = 2;
inline constexpr Cardinal ORVO_EVENT_TRACK_FINISHED = 8197;
inline constexpr Cardinal ORVO_EVENT_PLAYING_FILE_INFO_CHANGED = 8212;

// The player's service: the information object of the playing file.
struct IORVOServicePlayer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServicePlayer, IUnknown, "{4F52564F-5372-7650-6C61-796572000000}")
    virtual HRESULT GetPlayingFileInfo(IORVOPropertyList** AInfo) = 0;
};

class TORVOAlbumArtVisualization : public TNUXInterfacedObject,
                                   public virtual IORVOExtensionEmbeddedVisualization,
                                   public virtual IORVOMessageHook {
    DECLARE_CLASS(TORVOAlbumArtVisualization, TNUXInterfacedObject)
public:
    // Hooks into the core's dispatcher for the rest of the run.
    void AfterConstruction() override;
    ~TORVOAlbumArtVisualization() override;

    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    Integer GetFlags() override { return 0; }
    HRESULT GetMaxDisplaySize(Integer&, Integer&) override { return E_FAIL; }
    HRESULT GetName(IORVOString** AName) override;
    HRESULT Initialize(Integer AWidth, Integer AHeight) override;
    void Finalize() override { SetSize(0, 0); }
    void Click(Integer, Integer, Integer) override {}
    void Draw(HDC DC, const TORVOVisualData* AData) override;
    void Resize(Integer AWidth, Integer AHeight) override { SetSize(AWidth, AHeight); }

    TNUXBitmap* Buffer() const { return FBuffer; }
    Integer Redraws() const { return FRedraws; }

private:
    // A buffer of exactly that size is only redrawn.
    void SetSize(Integer AWidth, Integer AHeight);
    void Redraw();

    TNUXBitmap* FBuffer = nullptr;
    Integer FRedraws = 0;
};
