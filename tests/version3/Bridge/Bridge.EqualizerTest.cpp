/*
 * Checks the equalizer's texts and scale, then its link to the bands and to ORVOSE's provider. A
 * band set through TBridgeEqualizer travels as a message through a small dispatcher to a player
 * that holds the values; the player announces the change with a second message, and the names of
 * the changed pins reach a callback. The fixture installs the dispatcher before the core unit
 * starts, and hooks the player in before an equalizer is made, because the equalizer reads the
 * bands as it is made. The last test swaps the provider's texts and hint display for its own
 * through shared seams, which it empties again.
 */
#include "version3/Bridge/Bridge.Equalizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "SkinEngine/Providers/PYX.Binding.Intf.h"
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"
#include "version3/Bridge/Bridge.Core.h"

namespace v3 {
namespace {

// The captions and scale the equalizer display and its provider share.
TEST(V3BridgeEqualizerTest, BandCaptionsAndTheDecibelScale)
{
    const std::pair<Integer, const char16_t*> captions[] = {{0, u"31"}, {2, u"87"}, {8, u"700"}, {9, u"1.0 k"},
                                                            {17, u"16.0 k"}};
    for (auto [band, text] : captions)
        EXPECT_EQ(EqBandFrequencyText(band), text) << band;
    // The scale runs from -15 to +15 dB, so 0 dB lies at 15 / 30 = 50 percent.
    EXPECT_FLOAT_EQ(EqDecibelsToPercent(-15), 0);
    EXPECT_FLOAT_EQ(EqDecibelsToPercent(15), 100);
    EXPECT_FLOAT_EQ(EqPercentToDecibels(50), 0);
    // With the flag set, the band's caption comes first and the gain stands in brackets; without
    // it the gain stands alone. The gain carries its sign and two decimals, so 3 reads +3.00.
    EXPECT_EQ(EqGainText(9, true, 3), u"1.0 k [+3.00 dB]");
    EXPECT_EQ(EqGainText(0, false, -1.25f), u"-1.25 dB");
}

// This generation's dispatcher as the core keeps it: hooks asked newest
// first, names numbered from 65536.
class TEqualizerTestDispatcher : public TInterfacedObject, public virtual IORVOServiceMessageDispatcher {
    DECLARE_CLASS(TEqualizerTestDispatcher, TInterfacedObject)
public:
    HRESULT Send(Cardinal AMessage, Integer AParam1, void* AParam2) override
    {
        // The sender gets E_NOTIMPL unless a hook changes it. The loop does not stop at the first
        // answer: the hooks share one result, and one asked later can overwrite it. Hooks must not
        // be added or removed from inside CoreMessage, since that would upset the iterators.
        HRESULT result = E_NOTIMPL;
        for (auto it = FHooks.rbegin(); it != FHooks.rend(); ++it)
            (*it)->CoreMessage(AMessage, AParam1, AParam2, result);
        return result;
    }
    Cardinal New(const char16_t* AName) override
    {
        // A known name gets its old number and a new one goes to the end: the first is 65536, the
        // second 65537. Names are not removed or reordered, so a number keeps its meaning.
        auto found = std::find(FNames.begin(), FNames.end(), AName);
        if (found == FNames.end())
            found = FNames.insert(found, AName);
        return 65536 + Cardinal(found - FNames.begin());
    }
    HRESULT Hook(IORVOMessageHook* AHook) override
    {
        FHooks.emplace_back(AHook);
        return S_OK;
    }
    HRESULT Unhook(IORVOMessageHook* AHook) override
    {
        // Hooks are matched by pointer. One that is not in the list changes nothing and still gets
        // S_OK.
        std::erase_if(FHooks, [&](const TComPtr<IORVOMessageHook>& h) { return h.Get() == AHook; });
        return S_OK;
    }

private:
    std::vector<TComPtr<IORVOMessageHook>> FHooks;
    std::vector<UnicodeString> FNames;
};

// A player with the 18 bands on property 4111 (band in the high word, low
// word 0 get / 1 set), announcing a set as event 8199.
class TEqualizerTestPlayer : public TInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TEqualizerTestPlayer, TInterfacedObject)
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        // Setting band 17 comes as 17 * 65536 + 1 = 1114113. The cast to unsigned goes before the
        // shift, so a negative parameter becomes a large band number that the range check turns
        // away.
        const Cardinal band = Cardinal(AParam1) >> 16;
        // Leaving early keeps AResult as it was, so a message meant for another hook keeps that
        // hook's answer.
        if (AMessage != 4111 || band >= 18 || !AParam2)
            return;
        if ((AParam1 & 0xFFFF) == 0) {
            std::memcpy(AParam2, &Bands[band], sizeof(Single));
        } else {
            std::memcpy(&Bands[band], AParam2, sizeof(Single));
            // The value is stored before the announcement, so a listener that reads the band back
            // at once gets the new one. This send runs inside the one that brought the set, and it
            // reaches this hook too, where the message check drops it.
            CoreDispatcher()->Send(8199, 4111, nullptr);
        }
        AResult = S_OK;
    }
    Single Bands[18] = {};
};

} // namespace

IMPLEMENT_CLASS(TEqualizerTestDispatcher, [](TClassBuilder<TEqualizerTestDispatcher>& c) { c.Implements<IORVOServiceMessageDispatcher>(); })
IMPLEMENT_CLASS(TEqualizerTestPlayer, [](TClassBuilder<TEqualizerTestPlayer>& c) { c.Implements<IORVOMessageHook>(); })

namespace {

class V3BridgeEqualizerProviderTest : public testing::Test {
protected:
    void SetUp() override
    {
        Dispatcher = New<TEqualizerTestDispatcher>();
        CoreInstallGeneration(Dispatcher.Get(), [](Integer) { return UnicodeString(); });
        StartUnits({&ORVOCoreUnit});
        Player = New<TEqualizerTestPlayer>();
        // A value other than the default of 0 lets a test tell a real read from an unset band.
        Player->Bands[4] = 2.5f;
        CoreDispatcher()->Hook(Player.Get());
    }
    void TearDown() override
    {
        // The unit stops while the dispatcher is still installed; the core then lets go of it
        // before the fixture's members are released.
        StopUnits();
        CoreInstallGeneration(nullptr, nullptr);
    }
    TComPtr<TEqualizerTestDispatcher> Dispatcher;
    TComPtr<TEqualizerTestPlayer> Player;
};

TEST_F(V3BridgeEqualizerProviderTest, ORVOSEsProviderKeepsTheCoresBandsAndTellsOfChanges)
{
    std::vector<UnicodeString> pins;
    {
        // The callback holds pins by reference, so the list is declared outside this block and
        // outlives the equalizer.
        TBridgeEqualizer equalizer([&](const UnicodeString& APin) { pins.push_back(APin); });
        EXPECT_FLOAT_EQ(equalizer.Band(4), 2.5f) << "read as it is made";
        equalizer.SetBand(17, -6);
        EXPECT_FLOAT_EQ(Player->Bands[17], -6);
        EXPECT_FLOAT_EQ(equalizer.Band(17), -6);
        // Pin names count from 1 and bands from 0, so band 17 is reported as Band18.
        EXPECT_EQ(pins, (std::vector<UnicodeString>{u"Band18", u"Curve"}));
        // Outside 0..17 nothing is sent or read.
        equalizer.SetBand(18, 1);
        equalizer.SetBand(-1, 1);
        EXPECT_EQ(equalizer.Band(18), 0);
        EXPECT_EQ(pins.size(), 2u);

        // The preset's name arrives by its registered message.
        EXPECT_EQ(equalizer.PresetName(), u"");
        // Asking for the same name again gives the same number, so the test and the equalizer
        // agree on the message without passing it along.
        const Cardinal message = CoreDispatcher()->New(SEqPresetNameMessage);
        EXPECT_EQ(equalizer.PresetNameMessage(), message);
        char16_t name[] = u"Jazz";
        CoreDispatcher()->Send(message, 0, name);
        EXPECT_EQ(equalizer.PresetName(), u"Jazz");
        EXPECT_EQ(pins.back(), u"Preset");
    }
    // Gone, it hears nothing more.
    pins.clear();
    CoreDispatcher()->Send(8199, 4111, nullptr);
    EXPECT_TRUE(pins.empty());
}

// ORVOSE's provider takes its two texts and shows its value hint through
// what this program set; empty seams give it back its own.
TEST_F(V3BridgeEqualizerProviderTest, ThisProgramsTextsAndHintReachORVOSEsProvider)
{
    std::vector<std::pair<UnicodeString, TRect>> shown;
    Integer hidden = 0;
    // In order: the text for no preset, the preamp's caption, showing a hint and hiding it. The
    // last two refer to local variables, so the seams must be emptied before this test returns.
    SetEqualizerSeams({[] { return UnicodeString(u"(no preset)"); }, [] { return UnicodeString(u"Gain"); },
                       [&](const UnicodeString& AText, const TRect& ARect) { shown.emplace_back(AText, ARect); },
                       [&] { ++hidden; }});
    // A pin that offers no text service gives an empty string.
    auto pinText = [](::TPYXProviderEqualizer& AProvider) {
        TComPtr<::IPYXBindingServiceDataText> preset;
        UnicodeString text;
        if (AProvider.Helper()->GetService(u"Preset", preset))
            preset->DataGetAsText(text);
        return text;
    };
    {
        ::TPYXProviderEqualizer provider(nullptr);
        EXPECT_EQ(pinText(provider), u"(no preset)");
        TComPtr<::IPYXBindingServiceHint> preamp;
        ASSERT_TRUE(provider.Helper()->GetService(u"Preamp", preamp));
        UnicodeString hint;
        preamp->GetHint(hint);
        EXPECT_EQ(hint, u"Gain [+0.00 dB]");

        const TRect rect{10, 20, 30, 40};
        provider.ShowValueHint(::smsMoving, 9, rect, 3);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, u"1.0 k [+3.00 dB]");
        EXPECT_EQ(shown[0].second, rect);
        EXPECT_EQ(provider.HintWindow(), nullptr) << "no window of ORVOSE's own";
        provider.ShowValueHint(::smsStop, 9, rect, 3);
        EXPECT_EQ(hidden, 1);
    }

    EXPECT_EQ(hidden, 2) << "freeing the provider hides its hint";

    // The seams are emptied before the second provider is made, so nothing of this test's texts or
    // presenter reaches it.
    SetEqualizerSeams({});
    shown.clear();
    ::TPYXProviderEqualizer provider(nullptr);
    EXPECT_NE(pinText(provider), u"(no preset)");
    provider.ShowValueHint(::smsStop, 0, {}, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(hidden, 2) << "the presenter is gone";
}

} // namespace
} // namespace v3
