#pragma once
// How a stream of one channel layout is mixed into another: an 8 x 8 matrix
// of gains with a sensible default for any pair of channel counts, and the
// user's presets of such matrices kept in the settings.
#include <functional>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Stream.h"

DECLARE_EXCEPTION(EInvalidInsert, Exception);

inline constexpr const char16_t* SGUVPresetAlreadyExists = u"Preset is already exists";

// Registers the global preset manager at start-up and frees it at shutdown.
extern const TUnit GUVChannelsMixingUnit;

struct TGUVChannelsMixingMatrixCell {
    Single Gain;
    // Non-zero while the gain counts (above 0.0001 in magnitude).
    Byte Active;
    Byte Filler[3];
};

// Row = output channel, column = input channel; the byte layout is stored.
struct TGUVChannelsMixingMatrix {
    TGUVChannelsMixingMatrixCell Cells[8][8];

    // The default matrix; counts outside 1..8 have no speakers and give an
    // empty matrix.
    void Create(Integer AInputChannels, Integer AOutputChannels, bool AAllowMixing);
    void Flush();
    // Each row with a positive sum of gains divided by it.
    void Normalize();
    void Precalculate();
    void Transpose();
    // Eight lines of eight gains, "0.50 " each.
    UnicodeString ToString() const;
};
static_assert(sizeof(TGUVChannelsMixingMatrixCell) == 8);
static_assert(sizeof(TGUVChannelsMixingMatrix) == 512);

inline constexpr Integer GUVPresetStreamSize = 520;

class TGUVChannelsMixingMatrixPreset : public TObject {
    DECLARE_CLASS(TGUVChannelsMixingMatrixPreset, TObject)
public:
    // With the default matrix, mixing allowed.
    TGUVChannelsMixingMatrixPreset(Integer AInputChannels, Integer AOutputChannels);

    // Other channel counts raise EInvalidPointer.
    void Assign(TGUVChannelsMixingMatrixPreset* ASource);
    std::unique_ptr<TGUVChannelsMixingMatrixPreset> Clone() const;
    // "5.1 Surround -> Stereo".
    UnicodeString ToString() const override { return ToString(FInputChannels, FOutputChannels); }
    static UnicodeString ToString(Integer AInputChannels, Integer AOutputChannels);
    // 520 bytes, little-endian: the counts, then the matrix. A short stream or
    // a count outside 1..8 raises EReadError and leaves the preset as it was.
    void LoadFromStream(TStream* AStream);
    void SaveToStream(TStream* AStream) const;

    Integer InputChannels() const { return FInputChannels; }
    Integer OutputChannels() const { return FOutputChannels; }

    TGUVChannelsMixingMatrix Matrix;

private:
    Integer FInputChannels;
    Integer FOutputChannels;
};

// Told after every change, once the outermost update lock goes.
struct IGUVChannelsMixingMatrixPresets : virtual IUnknown {
    DECLARE_INTERFACE(IGUVChannelsMixingMatrixPresets, IUnknown, "{E836D03E-97B7-4B4D-AA24-30D3A0673AAD}")
    virtual void Changed() = 0;
};

// The presets, at most one per pair of channel counts, kept sorted by input
// and then output count. Every operation holds the re-entrant lock, so any
// thread may use the manager.
class TGUVChannelsMixingMatrixPresetManager : public TNUXLockablePersistent {
    DECLARE_CLASS(TGUVChannelsMixingMatrixPresetManager, TNUXLockablePersistent)
public:
    using TPresetProc = std::function<void(TGUVChannelsMixingMatrixPreset*)>;
    using TPairProc = std::function<void(Integer AInputChannels, Integer AOutputChannels)>;

    TGUVChannelsMixingMatrixPresetManager();
    ~TGUVChannelsMixingMatrixPresetManager() override;

    void BeginUpdate() override;
    void EndUpdate() override;

    // A new default preset; EInvalidInsert "Preset is already exists" for a
    // pair that has one.
    TGUVChannelsMixingMatrixPreset* Add(Integer AInputChannels, Integer AOutputChannels);
    bool Find(Integer AInputChannels, Integer AOutputChannels, TGUVChannelsMixingMatrixPreset*& APreset);
    // An index outside 0..Count-1 raises EListError.
    void Delete(Integer AIndex);
    void Clear();
    void Enum(const TPresetProc& AProc);
    // The pairs of 1, 2, 4, 6 and 8 channels (input outer) without a preset.
    void EnumMissingPresets(const TPairProc& AProc);
    // Cell indexes outside 0..7 raise EListError.
    void UpdateMatrix(TGUVChannelsMixingMatrixPreset* APreset, Integer AOutputChannel, Integer AInputChannel,
                      Single AValue);
    Integer Count();
    TGUVChannelsMixingMatrixPreset* Items(Integer AIndex);

    // "Count" and one hex preset stream per index. A bad stream stops the load
    // with EReadError, keeping the presets read before it.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

    void ListenerAdd(IGUVChannelsMixingMatrixPresets* AListener) { FListeners.Add(AListener); }
    void ListenerRemove(IGUVChannelsMixingMatrixPresets* AListener) { FListeners.Remove(AListener); }

protected:
    void DoAssign(TPersistent* ASource) override;
    // Sorts the presets and tells the listeners.
    void DoChanged(TNUXPersistentChanges AChanges) override;

private:
    void CheckIndex(Integer AIndex) const;

    std::vector<std::unique_ptr<TGUVChannelsMixingMatrixPreset>> FData;
    TNUXListenerList FListeners;
    TNUXCriticalSection FLock;
};

// Made by the unit's start-up.
TGUVChannelsMixingMatrixPresetManager* GUVChannelsMixingMatrixPresets();
