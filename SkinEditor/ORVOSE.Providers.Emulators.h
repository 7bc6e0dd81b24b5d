#pragma once
// The preview's stand-in for the audio engine: a core message hook that
// answers state, position, duration and equalizer-band requests for a demo
// track of 320 seconds, plays it in one-second steps and starts again at 0.
#include <array>

#include "Core/ORVO.Core.Messages.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "SkinEngine/PYX.Providers.h"

struct IORVOSEPlayerEmulator : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEPlayerEmulator, IUnknown, "{778EA83F-76A7-434A-937D-80EDEB5E3C98}")
    virtual TGUVPlaybackState GetState() = 0;
    virtual void ChangeState(TGUVPlaybackState AState) = 0;
};

inline constexpr Single ORVOSEEmulatedDuration = 320.0f;
inline constexpr Integer ORVOSEEmulatedBandCount = 18;

class TORVOSEPlayerEmulator : public TNUXInterfacedObject,
                              public virtual IORVOMessageHook,
                              public virtual IORVOSEPlayerEmulator {
    DECLARE_CLASS(TORVOSEPlayerEmulator, TNUXInterfacedObject)
public:
    TORVOSEPlayerEmulator();
    ~TORVOSEPlayerEmulator() override;

    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    TGUVPlaybackState GetState() override { return FState; }
    void ChangeState(TGUVPlaybackState AState) override;

    Single Position() const { return FPosition; }
    TNUXTimer* Timer() const { return FTimer; }

private:
    HRESULT HandleEqualizerBand(Integer AParam1, void* AParam2);
    void ChangePosition(Single AValue);
    void TimerTick(TObject* ASender);

    std::array<Single, ORVOSEEmulatedBandCount> FEQBands{};
    Single FPosition = 0;
    TGUVPlaybackState FState = opsStop;
    TNUXTimer* FTimer;
};

// The music library the file manager asks for marks and play counts: every
// file has the mark 4.5 (automatic) and 80 plays, and nothing is stored.
class TORVOSEFileLibraryEmulator : public TNUXInterfacedObject, public virtual IORVOMusicLibrary {
    DECLARE_CLASS(TORVOSEFileLibraryEmulator, TNUXInterfacedObject)
public:
    bool FileGetInfo(const UnicodeString&, TKUBCustomFileInfo*) override { return false; }
    bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark) override;
    bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override;
    void FileSetMark(const UnicodeString&, Single) override {}
    void FileUpdate(TKUBCustomFileInfo*) override {}
};
