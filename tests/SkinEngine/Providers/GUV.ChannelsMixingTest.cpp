// Default mixing matrices, the preset stream and the preset manager with its
// settings, its order and its listeners.
#include <gtest/gtest.h>

#include <map>

#include "SkinEngine/Providers/GUV.ChannelsMixing.h"
#include "tests/support/TestErrors.h"

namespace {
// The non-zero gains as {output, input} -> gain.
std::map<std::pair<Integer, Integer>, Single> Gains(const TGUVChannelsMixingMatrix& AMatrix)
{
    std::map<std::pair<Integer, Integer>, Single> gains;
    for (Integer o = 0; o < 8; ++o)
        for (Integer i = 0; i < 8; ++i) {
            const auto& cell = AMatrix.Cells[o][i];
            // The active mark and the gain must agree in all 64 cells, including those that the
            // returned map leaves out.
            EXPECT_EQ(cell.Active != 0, cell.Gain != 0) << o << ", " << i;
            if (cell.Gain != 0)
                gains[{o, i}] = cell.Gain;
        }
    return gains;
}

// Counts the notifications, so a test can tell one combined call from several.
class TMixingListener : public TNUXUnknownObject, public virtual IGUVChannelsMixingMatrixPresets {
    DECLARE_CLASS(TMixingListener, TNUXUnknownObject)
public:
    void Changed() override { ++Calls; }
    Integer Calls = 0;
};

// Lists the presets in the order of enumeration, so comparing the result checks the sorting as
// well as the content.
std::vector<std::pair<Integer, Integer>> Pairs(TGUVChannelsMixingMatrixPresetManager& AManager)
{
    std::vector<std::pair<Integer, Integer>> pairs;
    AManager.Enum([&](TGUVChannelsMixingMatrixPreset* p) { pairs.push_back({p->InputChannels(), p->OutputChannels()}); });
    return pairs;
}
} // namespace

IMPLEMENT_CLASS(TMixingListener, [](TClassBuilder<TMixingListener>& c) { c.Implements<IGUVChannelsMixingMatrixPresets>(); })

TEST(GUVChannelsMixingTest, DefaultMatricesMixTheMissingSpeakers)
{
    const Single third = 1.0f / 3;
    // Gains are keyed by output, then input. From 6 to 2, output 0 takes inputs 0, 2 and 4 at a
    // third each, so the shares add up to 1. With mixing off, 2 to 6 only passes the two inputs
    // straight through, and counts outside the range, such as 0 to 9, leave the matrix empty.
    struct {
        Integer In, Out;
        bool Mixing;
        std::map<std::pair<Integer, Integer>, Single> Gains;
    } cases[] = {
        {1, 2, true, {{{0, 0}, 1}, {{1, 0}, 1}}},
        {2, 1, true, {{{0, 0}, 0.5f}, {{0, 1}, 0.5f}}},
        {2, 6, true,
         {{{0, 0}, 1}, {{1, 1}, 1}, {{2, 0}, 0.5f}, {{2, 1}, 0.5f}, {{3, 0}, 0.5f}, {{3, 1}, 0.5f}, {{4, 0}, 1},
          {{5, 1}, 1}}},
        {6, 2, true,
         {{{0, 0}, third}, {{0, 2}, third}, {{0, 4}, third}, {{1, 1}, third}, {{1, 2}, third}, {{1, 5}, third}}},
        {4, 2, true, {{{0, 0}, 0.5f}, {{0, 2}, 0.5f}, {{1, 1}, 0.5f}, {{1, 3}, 0.5f}}},
        {2, 6, false, {{{0, 0}, 1}, {{1, 1}, 1}}},
        {8, 7, true,
         {{{0, 0}, 1}, {{1, 1}, 1}, {{2, 2}, 1}, {{3, 4}, 1}, {{4, 5}, 1}, {{5, 6}, 1}, {{6, 7}, 1}}}, // no LFE folding down
        {0, 9, true, {}},
    };
    for (const auto& c : cases) {
        TGUVChannelsMixingMatrix m;
        m.Create(c.In, c.Out, c.Mixing);
        const auto gains = Gains(m);
        // The loop below looks only at expected cells, so equal sizes are what rules out extra
        // gains.
        ASSERT_EQ(gains.size(), c.Gains.size()) << c.In << " -> " << c.Out;
        for (const auto& [cell, gain] : c.Gains)
            EXPECT_FLOAT_EQ(gains.at(cell), gain) << c.In << " -> " << c.Out << " cell " << cell.first << ", "
                                                  << cell.second;
    }
    TGUVChannelsMixingMatrix m;
    m.Create(2, 1, true);
    // A row is eight entries of five characters, "0.50 " for instance, plus the line break: 8 * 5
    // + 2 = 42.
    EXPECT_EQ(m.ToString().substr(0, 42), u"0.50 0.50 0.00 0.00 0.00 0.00 0.00 0.00 \r\n");
}

TEST(GUVChannelsMixingTest, PresetsNameTheirLayoutsAndRoundTripTheirStream)
{
    EXPECT_EQ(TGUVChannelsMixingMatrixPreset(6, 2).ToString(), u"5.1 Surround -> Stereo");
    // A count without a layout name is printed as its number.
    EXPECT_EQ(TGUVChannelsMixingMatrixPreset::ToString(3, 2), u"3 -> Stereo");

    TGUVChannelsMixingMatrixPreset preset(2, 6), copy(1, 1);
    // The default 2 to 6 matrix has no gain in this cell, so the comparison fails if loading
    // merely rebuilds the defaults from the counts.
    preset.Matrix.Cells[5][0].Gain = 0.25f;
    TMemoryStream stream;
    preset.SaveToStream(&stream);
    // Two 4-byte counts and 64 cells of 8 bytes make 8 + 512 = 520.
    EXPECT_EQ(stream.Size(), 520);
    stream.SetPosition(0);
    copy.LoadFromStream(&stream);
    EXPECT_EQ(copy.InputChannels(), 2);
    EXPECT_EQ(copy.OutputChannels(), 6);
    EXPECT_EQ(std::memcmp(&copy.Matrix, &preset.Matrix, 512), 0);
    TGUVChannelsMixingMatrixPreset stereo(2, 2);
    // Assign refuses a preset for another channel pair, here 2 to 2 into 2 to 6.
    EXPECT_THROW(copy.Assign(&stereo), EInvalidPointer);

    const auto bytes = [&] {
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }();
    // The first two streams end too early; the other two have full length but a count out of
    // range. The strings containing zero bytes are given an explicit length, since they would
    // otherwise end at the first zero.
    struct {
        const char* Name;
        std::string Bytes;
    } bad[] = {{"short", bytes.substr(0, 519)}, {"no counts", ""},
               {"9 inputs", std::string("\x09\0\0\0", 4) + bytes.substr(4)},
               {"negative outputs", bytes.substr(0, 4) + std::string("\xFF\xFF\xFF\xFF", 4) + bytes.substr(8)}};
    for (const auto& b : bad) {
        TMemoryStream in;
        in.Write(b.Bytes.data(), Int64(b.Bytes.size()));
        in.SetPosition(0);
        EXPECT_EQ(ErrorOf<EReadError>([&] { copy.LoadFromStream(&in); }), u"Stream Read Error") << b.Name;
        EXPECT_EQ(copy.OutputChannels(), 6) << "kept after " << b.Name;
    }
    std::string odd = bytes;
    // Offset 12 is the active byte of the first cell, after the 8 bytes of counts and the cell's
    // 4-byte gain. Any non-zero value is accepted as active.
    odd[8 + 4] = 7; // an active byte other than 0 or 1
    TMemoryStream in;
    in.Write(odd.data(), Int64(odd.size()));
    in.SetPosition(0);
    copy.LoadFromStream(&in);
    EXPECT_NE(copy.Matrix.Cells[0][0].Active, 0);
}

TEST(GUVChannelsMixingTest, ManagerKeepsOnePresetPerPairInOrder)
{
    TGUVChannelsMixingMatrixPresetManager manager;
    TMixingListener listener;
    manager.ListenerAdd(&listener);
    manager.Add(2, 6);
    manager.Add(1, 2);
    // The presets were added in the other order; they are kept sorted by inputs, then outputs.
    EXPECT_EQ(Pairs(manager), (std::vector<std::pair<Integer, Integer>>{{1, 2}, {2, 6}}));
    EXPECT_EQ(ErrorOf<EInvalidInsert>([&] { manager.Add(1, 2); }), u"Preset is already exists");
    // The two successful adds were announced one by one, and the refused duplicate was not
    // announced.
    EXPECT_EQ(listener.Calls, 2);

    manager.BeginUpdate();
    // Index 1 is the 2 to 6 preset, so the list ends up as 1 to 2, 2 to 2 and 6 to 2.
    manager.Delete(1);
    manager.Add(2, 2);
    manager.Add(6, 2);
    EXPECT_EQ(listener.Calls, 2) << "told once the update ends";
    manager.EndUpdate();
    EXPECT_EQ(listener.Calls, 3);
    manager.Delete(0);
    std::vector<std::pair<Integer, Integer>> missing;
    manager.EnumMissingPresets([&](Integer i, Integer o) { missing.push_back({i, o}); });
    // Two presets are left, and 23 + 2 gives 25 possible pairs. The 1 to 2 pair deleted just above
    // is offered again.
    EXPECT_EQ(missing.size(), 23u);
    EXPECT_EQ((std::vector(missing.begin(), missing.begin() + 3)),
              (std::vector<std::pair<Integer, Integer>>{{1, 1}, {1, 2}, {1, 4}}));

    TGUVChannelsMixingMatrixPreset* preset = manager.Items(0);
    manager.UpdateMatrix(preset, 0, 1, 0.00005f);
    EXPECT_EQ(preset->Matrix.Cells[0][1].Active, 0) << "too small to count";
    // The size of a gain counts, not its sign, so a negative one activates the cell.
    manager.UpdateMatrix(preset, 0, 1, -0.5f);
    EXPECT_EQ(preset->Matrix.Cells[0][1].Active, 1);
    EXPECT_THROW(manager.UpdateMatrix(preset, 8, 0, 1), EListError);
    EXPECT_THROW(manager.Items(2), EListError);
    EXPECT_THROW(manager.Delete(-1), EListError);

    TGUVChannelsMixingMatrixPresetManager other;
    other.Assign(&manager);
    EXPECT_EQ(Pairs(other), Pairs(manager));
    EXPECT_NE(other.Items(0), manager.Items(0)) << "clones";
    // The listener is declared after the manager and so destroyed before it; removing it here
    // keeps the manager from holding a dead listener.
    manager.ListenerRemove(&listener);
}

TEST(GUVChannelsMixingTest, SettingsHoldOneHexStreamPerPreset)
{
    TGUVChannelsMixingMatrixPresetManager manager, loaded;
    manager.Add(6, 2);
    // Add returns the stored preset, so this edit reaches the manager's own matrix. The preset
    // sorts before 6 to 2 and is therefore saved under key 0.
    manager.Add(1, 2)->Matrix.Cells[0][0].Gain = 0.75f;
    TNUXIniFile ini;
    ini.WriteString(u"Mixing", u"Stale", u"1");
    manager.ConfigSave(&ini, u"Mixing");
    EXPECT_EQ(ini.ReadString(u"Mixing", u"Count", u""), u"2");
    // Saving clears the section first, or keys from a longer earlier list would linger.
    EXPECT_FALSE(ini.ExistsKey(u"Mixing", u"Stale"));
    const UnicodeString hex = ini.ReadString(u"Mixing", u"0", u"");
    // Each of the 520 stream bytes takes two hex digits. The first 16 digits are the counts 1 and
    // 2, low byte first.
    EXPECT_EQ(hex.size(), 1040u);
    EXPECT_EQ(hex.substr(0, 16), u"0100000002000000");
    loaded.ConfigLoad(&ini, u"Mixing");
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Items(0)->Matrix.Cells[0][0].Gain, 0.75f);

    // Only keys 0 and 1 exist, so loading fails at key 2 instead of trusting the count.
    ini.WriteString(u"Mixing", u"Count", u"1000000");
    EXPECT_EQ(ErrorOf<EReadError>([&] { loaded.ConfigLoad(&ini, u"Mixing"); }), u"Stream Read Error");
    EXPECT_EQ(loaded.Count(), 2) << "a count beyond the keys stops at the first missing one";
    // 1000 digits are 500 bytes, 20 short of a whole preset.
    ini.WriteString(u"Mixing", u"1", hex.substr(0, 1000));
    EXPECT_EQ(ErrorOf<EReadError>([&] { loaded.ConfigLoad(&ini, u"Mixing"); }), u"Stream Read Error");
    EXPECT_EQ(loaded.Count(), 1) << "the presets before the short one stay";
}
