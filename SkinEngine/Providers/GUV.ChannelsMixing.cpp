/*
 * Builds and keeps the gain matrices that turn one channel count into another. A matrix has a row
 * per output and a column per input; Create fills it from speaker layouts, scales each row to a
 * sum of 1 and flags the cells in use. A preset ties a matrix to its channel counts and streams it
 * as raw memory. The manager owns the presets, guards its list with a lock held for a whole
 * update, and sorts it before telling the listeners.
 */
#include "SkinEngine/Providers/GUV.ChannelsMixing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Media/KUB.AudioTypes.h"
#include "platform/rtl/NumberText.h"

static_assert(std::endian::native == std::endian::little, "the preset stream is the matrix as in memory");

IMPLEMENT_CLASS(TGUVChannelsMixingMatrixPreset)
IMPLEMENT_CLASS(TGUVChannelsMixingMatrixPresetManager)

namespace {
TGUVChannelsMixingMatrixPresetManager* GMixingPresets = nullptr;

// Speaker positions of each channel count: 1 front left, 2 front right,
// 3 front centre, 4 low-frequency effects, 5 back left, 6 back right, 7 side
// left, 8 side right, 0 an empty slot.
using TMixingLayout = std::array<Byte, 8>;
// The index in a row is the channel number, so the third of four channels is back left. Seven
// channels have no low-frequency slot, and unused places stay 0.
constexpr TMixingLayout MixingLayouts[9] = {
    {},
    {1},
    {1, 2},
    {1, 2, 3},
    {1, 2, 5, 6},
    {1, 2, 3, 5, 6},
    {1, 2, 3, 4, 5, 6},
    {1, 2, 3, 5, 6, 7, 8},
    {1, 2, 3, 4, 5, 6, 7, 8},
};

const TMixingLayout& MixingLayout(Integer AChannels)
{
    // A count outside 1 to 8 gets the empty layout. Nothing matches it, so the matrix stays all
    // zero.
    return MixingLayouts[AChannels >= 1 && AChannels <= 8 ? AChannels : 0];
}

// One row: each speaker of the rows' layout finds the columns it takes from,
// falling back to its neighbours where the columns' layout lacks it.
class TMixingFiller {
public:
    TMixingFiller(TGUVChannelsMixingMatrix& AMatrix, const TMixingLayout& AColumns, bool AMixing, bool AFolding)
        : FMatrix(AMatrix), FColumns(AColumns), FMixing(AMixing), FFolding(AFolding)
    {
    }

    void Fill(const TMixingLayout& ARows)
    {
        // FRow stays put while Resolve recurses, so a speaker standing in for another writes into
        // the row of the one that asked.
        for (FRow = 0; FRow < 8; ++FRow)
            Resolve(ARows[size_t(FRow)]);
    }

private:
    bool Set(Byte APosition)
    {
        bool matched = false;
        for (Integer c = 0; c < 8; ++c)
            if (FColumns[size_t(c)] == APosition) {
                // Assigned, not added: reaching the same column twice through different fallbacks
                // still counts once.
                FMatrix.Cells[FRow][c].Gain = 1;
                matched = true;
            }
        return matched;
    }

    bool Resolve(Byte APosition)
    {
        switch (APosition) {
        case 1: return Set(1);
        // Not bound to FMixing, so the right channel reaches a mono layout even with mixing off.
        case 2: return Set(2) || Resolve(1);
        case 3: {
            if (Set(3))
                return true;
            // Both sides take the centre, so neither may be skipped.
            const bool left = FMixing && Set(1), right = FMixing && Set(2);
            return left || right;
        }
        case 4: return Set(4) || (FFolding && Resolve(3));
        // Folding is on only when the rows are outputs. From 2 to 6 channels the low-frequency
        // output takes what the centre takes, 0.5 of each side; from 6 to 2 the low-frequency
        // input is dropped.
        case 5: return Set(5) || (FMixing && Resolve(1));
        case 6: return Set(6) || (FMixing && Resolve(2));
        // A missing side speaker uses front and back together. The comma discards the back's
        // result, as the front match is enough. From 8 to 4 channels, side left goes to front left
        // and back left.
        case 7: return Set(7) || (FMixing && Resolve(1) && (Resolve(5), true));
        case 8: return Set(8) || (FMixing && Resolve(2) && (Resolve(6), true));
        default: return false;
        }
    }

    TGUVChannelsMixingMatrix& FMatrix;
    const TMixingLayout& FColumns;
    bool FMixing;
    bool FFolding;
    Integer FRow = 0;
};

// BeginUpdate and EndUpdate around a scope, also when it raises.
class TMixingUpdate {
public:
    explicit TMixingUpdate(TGUVChannelsMixingMatrixPresetManager* AManager) : FManager(AManager)
    {
        // Nested pairs are normal, as Add calls Find, so the lock must be re-entrant.
        FManager->BeginUpdate();
    }
    ~TMixingUpdate() { FManager->EndUpdate(); }

private:
    TGUVChannelsMixingMatrixPresetManager* FManager;
};
} // namespace

const TUnit GUVChannelsMixingUnit{"GUV.ChannelsMixing",
                                  [] { GMixingPresets = New<TGUVChannelsMixingMatrixPresetManager>(); },
                                  [] { FreeAndNil(GMixingPresets); }};

// Null before the unit is initialised and again after it is finalised.
TGUVChannelsMixingMatrixPresetManager* GUVChannelsMixingMatrixPresets() { return GMixingPresets; }

// --- Matrix -------------------------------------------------------------------------

void TGUVChannelsMixingMatrix::Create(Integer AInputChannels, Integer AOutputChannels, bool AAllowMixing)
{
    // Needed because filling only writes the cells that match.
    Flush();
    const TMixingLayout& input = MixingLayout(AInputChannels);
    const TMixingLayout& output = MixingLayout(AOutputChannels);
    if (AOutputChannels < AInputChannels) {
        // With fewer outputs than inputs, each input looks for the outputs it goes to, so none is
        // overlooked; Transpose then restores outputs as rows. From 2 to 1 both inputs land on the
        // one output and get 0.5 each after Normalize. From 6 to 2 the left output takes front
        // left, centre and back left at 1/3 each.
        TMixingFiller(*this, output, AAllowMixing, false).Fill(input);
        Transpose();
    } else
        TMixingFiller(*this, input, AAllowMixing, AAllowMixing).Fill(output);
    // Works on rows, so it must follow Transpose; Precalculate in turn needs the final gains.
    Normalize();
    Precalculate();
}

void TGUVChannelsMixingMatrix::Flush() { std::memset(Cells, 0, sizeof(Cells)); }

void TGUVChannelsMixingMatrix::Normalize()
{
    for (auto& row : Cells) {
        Single sum = 0;
        for (const auto& cell : row)
            sum += cell.Gain;
        // An output without a source keeps its zeros instead of dividing by zero.
        if (sum > 0)
            for (auto& cell : row)
                cell.Gain /= sum;
    }
}

void TGUVChannelsMixingMatrix::Precalculate()
{
    for (auto& row : Cells)
        for (auto& cell : row)
            cell.Active = std::fabs(cell.Gain) > 0.0001f ? 1 : 0;
}

void TGUVChannelsMixingMatrix::Transpose()
{
    for (Integer i = 0; i < 8; ++i)
        for (Integer j = i + 1; j < 8; ++j)
            std::swap(Cells[i][j], Cells[j][i]);
}

UnicodeString TGUVChannelsMixingMatrix::ToString() const
{
    UnicodeString s;
    for (const auto& row : Cells) {
        for (const auto& cell : row)
            s += FloatToStrF(cell.Gain, TFloatFormat::ffFixed, 15, 2, InvariantFormatSettings()) + u" ";
        s += u"\r\n";
    }
    return s;
}

// --- Preset -------------------------------------------------------------------------

TGUVChannelsMixingMatrixPreset::TGUVChannelsMixingMatrixPreset(Integer AInputChannels, Integer AOutputChannels)
    : FInputChannels(AInputChannels), FOutputChannels(AOutputChannels)
{
    Matrix.Create(AInputChannels, AOutputChannels, true);
}

void TGUVChannelsMixingMatrixPreset::Assign(TGUVChannelsMixingMatrixPreset* ASource)
{
    // A matrix only makes sense for its own speaker layouts, so differing counts raise instead of
    // being taken over.
    if (ASource->FInputChannels != FInputChannels || ASource->FOutputChannels != FOutputChannels)
        throw EInvalidPointer(UnicodeString());
    Matrix = ASource->Matrix;
}

std::unique_ptr<TGUVChannelsMixingMatrixPreset> TGUVChannelsMixingMatrixPreset::Clone() const
{
    auto preset = std::make_unique<TGUVChannelsMixingMatrixPreset>(FInputChannels, FOutputChannels);
    preset->Matrix = Matrix;
    return preset;
}

UnicodeString TGUVChannelsMixingMatrixPreset::ToString(Integer AInputChannels, Integer AOutputChannels)
{
    return ChannelsToString(AInputChannels) + u" -> " + ChannelsToString(AOutputChannels);
}

void TGUVChannelsMixingMatrixPreset::LoadFromStream(TStream* AStream)
{
    // Everything is read into locals first, so a short stream or bad counts raise and leave the
    // preset as it was.
    Integer counts[2];
    TGUVChannelsMixingMatrix matrix;
    AStream->ReadBuffer(counts, sizeof(counts));
    AStream->ReadBuffer(&matrix, sizeof(matrix));
    // The counts choose speaker layouts: anything else is no preset of ours.
    for (Integer count : counts)
        if (count < 1 || count > 8)
            throw EReadError(SReadError);
    // The filler bytes are cleared so that stray bytes from the stream do not travel on into the
    // next save.
    for (auto& row : matrix.Cells)
        for (auto& cell : row)
            cell.Filler[0] = cell.Filler[1] = cell.Filler[2] = 0;
    FInputChannels = counts[0];
    FOutputChannels = counts[1];
    Matrix = matrix;
}

void TGUVChannelsMixingMatrixPreset::SaveToStream(TStream* AStream) const
{
    const Integer counts[2] = {FInputChannels, FOutputChannels};
    AStream->WriteBuffer(counts, sizeof(counts));
    AStream->WriteBuffer(&Matrix, sizeof(Matrix));
}

// --- Manager ------------------------------------------------------------------------

TGUVChannelsMixingMatrixPresetManager::TGUVChannelsMixingMatrixPresetManager() = default;

TGUVChannelsMixingMatrixPresetManager::~TGUVChannelsMixingMatrixPresetManager() = default;

void TGUVChannelsMixingMatrixPresetManager::BeginUpdate()
{
    FLock.Enter();
    TNUXLockablePersistent::BeginUpdate();
}

void TGUVChannelsMixingMatrixPresetManager::EndUpdate()
{
    // Leaves the lock when the scope ends, even if the inherited call raises, and not before that
    // call is done.
    struct TLeave {
        TNUXCriticalSection& Lock;
        ~TLeave() { Lock.Leave(); }
    } leave{FLock};
    TNUXLockablePersistent::EndUpdate();
}

void TGUVChannelsMixingMatrixPresetManager::DoChanged(TNUXPersistentChanges)
{
    // Sorting moves the owning pointers, not the presets, so a preset's address stays valid while
    // its index may change: adding 1 to 2 before an existing 2 to 2 makes it index 0.
    std::stable_sort(FData.begin(), FData.end(), [](const auto& a, const auto& b) {
        return std::pair(a->InputChannels(), a->OutputChannels()) < std::pair(b->InputChannels(), b->OutputChannels());
    });
    FListeners.Enum<IGUVChannelsMixingMatrixPresets>([](IGUVChannelsMixingMatrixPresets* l) { l->Changed(); });
}

TGUVChannelsMixingMatrixPreset* TGUVChannelsMixingMatrixPresetManager::Add(Integer AInputChannels,
                                                                           Integer AOutputChannels)
{
    TMixingUpdate update(this);
    TGUVChannelsMixingMatrixPreset* preset;
    if (Find(AInputChannels, AOutputChannels, preset))
        throw EInvalidInsert(SGUVPresetAlreadyExists);
    FData.push_back(std::make_unique<TGUVChannelsMixingMatrixPreset>(AInputChannels, AOutputChannels));
    Changed({apcStruct});
    // Relies on the change staying pending while the update is open; a sort before this line could
    // put another preset at the back.
    return FData.back().get();
}

bool TGUVChannelsMixingMatrixPresetManager::Find(Integer AInputChannels, Integer AOutputChannels,
                                                 TGUVChannelsMixingMatrixPreset*& APreset)
{
    TMixingUpdate update(this);
    for (const auto& preset : FData)
        if (preset->InputChannels() == AInputChannels && preset->OutputChannels() == AOutputChannels) {
            // APreset is written only on success; callers must not read it after false.
            APreset = preset.get();
            return true;
        }
    return false;
}

void TGUVChannelsMixingMatrixPresetManager::CheckIndex(Integer AIndex) const
{
    if (AIndex < 0 || AIndex >= Integer(FData.size()))
        throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
}

void TGUVChannelsMixingMatrixPresetManager::Delete(Integer AIndex)
{
    TMixingUpdate update(this);
    CheckIndex(AIndex);
    FData.erase(FData.begin() + AIndex);
    Changed({apcStruct});
}

void TGUVChannelsMixingMatrixPresetManager::Clear()
{
    TMixingUpdate update(this);
    FData.clear();
    Changed({apcStruct});
}

void TGUVChannelsMixingMatrixPresetManager::Enum(const TPresetProc& AProc)
{
    // AProc runs under the lock and must not add or delete presets, as the loop walks the list
    // itself.
    TMixingUpdate update(this);
    for (const auto& preset : FData)
        AProc(preset.get());
}

void TGUVChannelsMixingMatrixPresetManager::EnumMissingPresets(const TPairProc& AProc)
{
    TMixingUpdate update(this);
    TGUVChannelsMixingMatrixPreset* preset;
    // Offers 25 pairs at most; 3, 5 and 7 channels are left out. AProc may add the pair it
    // receives, because no position in the list is held across the call.
    for (Integer input : {1, 2, 4, 6, 8})
        for (Integer output : {1, 2, 4, 6, 8})
            if (!Find(input, output, preset))
                AProc(input, output);
}

void TGUVChannelsMixingMatrixPresetManager::UpdateMatrix(TGUVChannelsMixingMatrixPreset* APreset,
                                                         Integer AOutputChannel, Integer AInputChannel, Single AValue)
{
    TMixingUpdate update(this);
    if (AOutputChannel < 0 || AOutputChannel > 7 || AInputChannel < 0 || AInputChannel > 7)
        throw EListError(u"Matrix cell out of bounds");
    // The gain is stored as given, without normalising the row again. Precalculate then updates
    // the flag, so a gain of 0 switches the cell off.
    APreset->Matrix.Cells[AOutputChannel][AInputChannel].Gain = AValue;
    APreset->Matrix.Precalculate();
    Changed({apcStruct});
}

Integer TGUVChannelsMixingMatrixPresetManager::Count()
{
    TMixingUpdate update(this);
    return Integer(FData.size());
}

TGUVChannelsMixingMatrixPreset* TGUVChannelsMixingMatrixPresetManager::Items(Integer AIndex)
{
    TMixingUpdate update(this);
    CheckIndex(AIndex);
    // The manager stays the owner: the pointer ends with Delete, Clear, ConfigLoad or an
    // assignment to the manager.
    return FData[size_t(AIndex)].get();
}

void TGUVChannelsMixingMatrixPresetManager::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TMixingUpdate update(this);
    Clear();
    TNUXStringList keys;
    AConfig->ReadKeys(ASection, &keys);
    // Only as many presets as there are keys, whatever "Count" claims.
    const Integer count = std::min(AConfig->ReadInteger(ASection, u"Count", 0), keys.Count());
    for (Integer i = 0; i < count; ++i) {
        TMemoryStream stream;
        AConfig->ReadStream(ASection, IntToStr(i), &stream);
        // The counts 1 and 1 only satisfy the constructor; LoadFromStream replaces them and the
        // matrix. If it raises, the presets read before it stay in the list.
        auto preset = std::make_unique<TGUVChannelsMixingMatrixPreset>(1, 1);
        preset->LoadFromStream(&stream);
        FData.push_back(std::move(preset));
        Changed({apcStruct});
    }
}

void TGUVChannelsMixingMatrixPresetManager::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TMixingUpdate update(this);
    // Removes the numbered keys of an earlier, longer list, which would otherwise remain beside
    // the new ones.
    AConfig->DeleteSection(ASection);
    AConfig->WriteInteger(ASection, u"Count", Integer(FData.size()));
    for (size_t i = 0; i < FData.size(); ++i) {
        TMemoryStream stream;
        FData[i]->SaveToStream(&stream);
        AConfig->WriteStream(ASection, IntToStr(Integer(i)), &stream);
    }
}

void TGUVChannelsMixingMatrixPresetManager::DoAssign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TGUVChannelsMixingMatrixPresetManager*>(ASource);
    // Also taken for a null source, which the base class then handles.
    if (!source) {
        TNUXLockablePersistent::DoAssign(ASource);
        return;
    }
    TMixingUpdate update(this);
    TMixingUpdate sourceUpdate(source);
    FData.clear();
    // Cloned because each manager owns its presets alone; later edits on one side do not reach the
    // other.
    for (const auto& preset : source->FData)
        FData.push_back(preset->Clone());
    Changed({apcStruct});
}
