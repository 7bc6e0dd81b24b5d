/*
 * Checks the emulated player through the messages sent to it and the state changes made on it,
 * with a logging player hooked behind it. A request reaches the emulator first; a request it
 * leaves unanswered goes on to the logging player, which also records the events the emulator
 * sends. The tests therefore compare both the answer and what arrived in Player->Messages.
 * Playback is moved on with Advance, 1000 units for one second.
 */
#include "SkinEditor/ORVOSE.Providers.Emulators.h"

#include <sys/mman.h>

#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

class ORVOSEPlayerEmulatorTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        Emulator = MakeCom<TORVOSEPlayerEmulator>();
        CoreInstance()->Dispatcher()->Hook(Emulator.Get()); // newest: answers before the logging player
    }
    void TearDown() override
    {
        // Unhook while the reference is still held, because the dispatcher was given the plain
        // pointer from Get().
        CoreInstance()->Dispatcher()->Unhook(Emulator.Get());
        Emulator = nullptr;
        PYXProvidersTest::TearDown();
    }
    static Single Get(Cardinal AID)
    {
        // No test expects -1, so a get that returns S_OK without writing the cell shows up.
        Single value = -1;
        EXPECT_EQ(Send(AID, 0, &value), S_OK);
        return value;
    }
    // Param1 of each message the logging player saw, from AFrom on.
    std::vector<std::pair<Cardinal, Integer>> Seen(size_t AFrom = 0) const
    {
        return {Player->Messages.begin() + Integer(AFrom), Player->Messages.end()};
    }
    TComPtr<TORVOSEPlayerEmulator> Emulator;
};

TEST_F(ORVOSEPlayerEmulatorTest, BandsHoldTheirGainsAndAnnounceEachSet)
{
    Single gain = 3.5f;
    // The high word is the band and the low word the operation: 17 << 16 | 1 sets band 17, and 17
    // << 16 reads it back. Band 17 is the last one, as 18 is refused below.
    EXPECT_EQ(Send(ORVO_PROP_EQUALIZER_BAND, 17 << 16 | 1, &gain), S_OK);
    EXPECT_EQ(Seen(), (std::vector<std::pair<Cardinal, Integer>>{{ORVO_EVENT_PROPERTY_CHANGED, 4111}}));
    Single read = 0;
    EXPECT_EQ(Send(ORVO_PROP_EQUALIZER_BAND, 17 << 16, &read), S_OK);
    EXPECT_FLOAT_EQ(read, 3.5f);

    // A bad band, a bad operation and a null cell give E_INVALIDARG. With the address 8 the
    // operation decides: a get gives E_POINTER, a set E_INVALIDARG.
    struct {
        Integer Param1;
        void* Param2;
        HRESULT Result;
    } cases[] = {
        {18 << 16, &read, E_INVALIDARG},     {18 << 16 | 1, &gain, E_INVALIDARG},
        {-1, &read, E_INVALIDARG},           {3 << 16 | 2, &read, E_INVALIDARG},
        {3 << 16, nullptr, E_INVALIDARG},    {3 << 16 | 1, nullptr, E_INVALIDARG},
        {3 << 16, reinterpret_cast<void*>(uintptr_t(8)), E_POINTER},
        {3 << 16 | 1, reinterpret_cast<void*>(uintptr_t(8)), E_INVALIDARG},
    };
    const size_t before = Player->Messages.size();
    for (const auto& c : cases)
        EXPECT_EQ(Send(ORVO_PROP_EQUALIZER_BAND, c.Param1, c.Param2), c.Result) << std::hex << c.Param1;
    EXPECT_EQ(Player->Count(ORVO_EVENT_PROPERTY_CHANGED), 1u) << "no event for a refused request";
    EXPECT_EQ(Player->Messages.size(), before) << "every request was answered by the emulator";
}

TEST_F(ORVOSEPlayerEmulatorTest, PlaysOneSecondPerTickAndWrapsAfterTheEnd)
{
    EXPECT_FLOAT_EQ(Get(4114), 320);
    Single duration = 10;
    EXPECT_EQ(Send(4114, 1, &duration), S_OK);
    EXPECT_FLOAT_EQ(Get(4114), 320) << "the duration is fixed";

    Emulator->ChangeState(opsPlay);
    Emulator->ChangeState(opsPlay);
    EXPECT_EQ(Player->Count(8198), 1u);
    // After 320 ticks the position equals the duration and has not wrapped yet; tick 321 takes it
    // back to 0. Each tick sends 8208 and 8213 once, hence 321 of both.
    for (Integer tick = 1; tick <= 320; ++tick)
        Advance(1000);
    EXPECT_FLOAT_EQ(Get(4113), 320);
    Advance(1000);
    EXPECT_FLOAT_EQ(Get(4113), 0) << "the tick after 320 s";
    EXPECT_EQ(Player->Count(8208), 321u);
    EXPECT_EQ(Player->Count(8213), 321u);
}

TEST_F(ORVOSEPlayerEmulatorTest, PauseFreezesAndStopResets)
{
    Single position = 100;
    // A position set while stopped is kept, and play goes on from it: 100, then 101 after one
    // second. The 5000 spent in pause add nothing.
    EXPECT_EQ(Send(4113, 1, &position), S_OK);
    EXPECT_EQ(Seen(), (std::vector<std::pair<Cardinal, Integer>>{{ORVO_EVENT_PROPERTY_CHANGED, 4113}}));
    Emulator->ChangeState(opsPlay);
    Emulator->ChangeState(opsPause);
    Advance(5000);
    EXPECT_FLOAT_EQ(Get(4113), 100);
    Emulator->ChangeState(opsPlay);
    Advance(1000);
    EXPECT_FLOAT_EQ(Get(4113), 101);

    Integer state = 7;
    EXPECT_EQ(Send(4112, 1, &state), S_OK) << "a set is answered as a get";
    EXPECT_EQ(state, Integer(opsPlay));
    EXPECT_EQ(Emulator->GetState(), opsPlay);

    const size_t from = Player->Messages.size();
    Emulator->ChangeState(opsStop);
    EXPECT_EQ(Seen(from), (std::vector<std::pair<Cardinal, Integer>>{{8198, 0}, {8208, 0}, {8213, 0}}));
    EXPECT_FLOAT_EQ(Get(4113), 0);
    EXPECT_FALSE(Emulator->Timer()->Enabled());
}

TEST_F(ORVOSEPlayerEmulatorTest, BadCellsAreReportedAndChangeNothing)
{
    // The page has a non-null address that cannot be read or written, so it gives E_POINTER where
    // a null cell gives E_INVALIDARG.
    void* unmapped = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unmapped, MAP_FAILED);
    EXPECT_EQ(Send(4113, 1, unmapped), E_POINTER);
    EXPECT_EQ(Send(4113, 0, unmapped), E_POINTER);
    EXPECT_EQ(Send(4112, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Send(4114, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Player->Count(ORVO_EVENT_PROPERTY_CHANGED), 0u);
    munmap(unmapped, 4096);
    Single value = 1;
    EXPECT_EQ(Send(4113, 2, &value), E_NOTIMPL) << "other operations pass on";
}
