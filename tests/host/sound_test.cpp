/*
 * Tests the host's sound path from the samples a plugin writes to the samples sent out. Streams
 * are opened, filled and started through the plugin's client, and host.play then draws the mix for
 * a given time, so the tests advance the sound themselves instead of waiting for a device. Effects
 * added to the playback bus shape that mix and are judged by the samples returned or by the bus's
 * meter. Two tests leave the host out and drive a DspChain and single effects directly.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "base/json.hpp"
#include "host/core/dsp_chain.hpp"
#include "sdk/text.hpp"
#include "support/test_host.hpp"

namespace tindral::host {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::FloatEq;
using testing::Ge;
using testing::Le;

class HostSound : public testing::Test {
protected:
    std::uint32_t start_stream(const std::vector<float>& samples) {
        const std::uint32_t stream = plugin.audio_out_open(TINDRAL_AUDIO_MEDIA);
        // The count accepted is ignored: a stream holds at most a second, and the rest of a longer
        // vector is dropped.
        plugin.audio_out_write(stream, samples.data(), static_cast<int>(samples.size()));
        plugin.audio_out_start(stream);
        return stream;
    }

    static std::vector<float> steady(float level, double seconds) {
        return std::vector<float>(static_cast<std::size_t>(seconds * kSampleRate) * kChannels,
                                  level);
    }

    /// The meter's reading of a tone of amplitude 0.5.
    float peak_of(double hertz) {
        const std::uint32_t stream = start_stream(test::tone(hertz, 0.2));
        host.play(0.2);
        // Closed so that the next tone is not mixed with a remainder of this one; the meter still
        // has its reading for the call below.
        plugin.audio_out_close(stream);
        float peak = 0;
        plugin.dsp_get_levels(TINDRAL_BUS_PLAYBACK, &peak, nullptr, nullptr, nullptr);
        return peak;
    }

    Json effects() {
        std::string document(plugin.dsp_get_chain_json(nullptr, 0), '\0');
        plugin.dsp_get_chain_json(document.data(), static_cast<int>(document.size()));
        return parse_json(document).value()["buses"][0]["effects"];
    }

    test::TestHost host;
    sdk::Host plugin = host.client("test");
};

TEST_F(HostSound, AStreamHoldsASecondAndItsPositionCountsWhatWasPlayed) {
    const std::uint32_t stream = start_stream(steady(0.5F, 2));
    const float sample = 0;
    EXPECT_EQ(plugin.audio_out_write(stream, &sample, 1), 0);

    host.play(0.25);
    plugin.audio_out_pause(stream);
    EXPECT_THAT(host.play(0.01), Each(0));
    EXPECT_EQ(plugin.audio_out_get_position(stream), 0.25);

    plugin.audio_out_start(stream);
    host.play(3);
    EXPECT_EQ(plugin.audio_out_get_position(stream), 1);

    plugin.audio_out_stop(stream);
    EXPECT_EQ(plugin.audio_out_get_position(stream), 0);
}

TEST_F(HostSound, TheMixFollowsTheVolumesAndIsCapturedWhileSomethingPlays) {
    const int capture = plugin.audio_capture_open();
    plugin.audio_capture_start(capture);
    std::vector<float> heard(64);
    host.play(0.1);
    EXPECT_EQ(plugin.audio_capture_read(capture, heard.data(), 64), 0);

    plugin.audio_out_set_volume(start_stream(steady(0.4F, 0.1)), 0.5F);
    start_stream(steady(0.3F, 0.1));
    start_stream(steady(NAN, 0.1));
    plugin.audio_set_master_volume(0.5F);
    // 0.4 at volume 0.5 gives 0.2, the second stream adds 0.3 and the NaN stream counts as
    // silence; the master volume halves the sum of 0.5 to 0.25.
    EXPECT_THAT(host.play(0.1), Each(FloatEq(0.25F)));
    EXPECT_EQ(plugin.audio_capture_read(capture, heard.data(), 64), 64);
    EXPECT_THAT(heard, Each(FloatEq(0.25F)));

    host.play(0.5);
    // Far fewer samples were read than played, yet nothing is left: after half a second in which
    // the streams have run out, the old ones are not handed out late.
    EXPECT_EQ(plugin.audio_capture_read(capture, heard.data(), 64), 0);
}

TEST_F(HostSound, SamplesWrittenFromAnotherThreadArriveWholeAndInOrder) {
    const std::vector<float> sent = test::tone(441, 3);
    const std::uint32_t stream = start_stream({});
    const std::jthread writer([&] {
        // Three seconds go through a stream that holds one, so a write may take fewer samples than
        // offered, or none. Advancing by the count returned keeps the samples in order and without
        // gaps.
        for (std::size_t done = 0; done < sent.size(); std::this_thread::yield()) {
            const int odd_count = static_cast<int>(std::min<std::size_t>(999, sent.size() - done));
            done += plugin.audio_out_write(stream, &sent[done], odd_count);
        }
    });
    std::vector<float> played;
    EXPECT_TRUE(test::wait_until([&] {
        std::vector<float> block = host.play(0.1);
        const auto total =
            std::lround(plugin.audio_out_get_position(stream) * kSampleRate) * kChannels;
        // A block is longer than what the stream supplied when the writer lags. The position tells
        // how many of its samples came from the stream, and the others must go before the
        // comparison.
        block.resize(total - played.size());
        played.insert(played.end(), block.begin(), block.end());
        return played.size() == sent.size();
    }));
    EXPECT_TRUE(played == sent);
}

TEST_F(HostSound, FiltersAndGainShapeTheSoundUnlessBypassed) {
    const struct {
        const char* type;
        const char* param;
        float value;
        float low_tone;
        float high_tone;
    } cases[] = {
        {"lowpass", "cutoff_hz", 1000, 0.5F, 0},
        {"highpass", "cutoff_hz", 1000, 0, 0.5F},
        {"gain", "gain_db", -6, 0.25F, 0.25F},
        {"gain", "gain_db", -1000, 0.03F, 0.03F},
    };
    // The tones have amplitude 0.5: -6 dB halves it to 0.25, while -1000 dB reads 0.03, about -24
    // dB and not silence, because the value is held to a range.
    for (const auto& [type, param, value, low_tone, high_tone] : cases) {
        SCOPED_TRACE(type);
        const std::uint32_t effect = plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, type, 0);
        plugin.dsp_set_param(effect, param, value);
        EXPECT_NEAR(peak_of(100), low_tone, 0.01);
        EXPECT_NEAR(peak_of(9100), high_tone, 0.01);
        plugin.dsp_set_bypass(effect, 0);
        EXPECT_NEAR(peak_of(9100), 0.5, 0.01);
    }
}

TEST_F(HostSound, AChainThatOverflowsSendsOnlyFullScaleSamplesAndRecoversWhenMended) {
    std::vector<std::uint32_t> gains;
    // Forty gains of 24 dB make 960 dB, a factor of 10^48, while a float ends near 3.4 x 10^38.
    for (int i = 0; i < 40; ++i) {
        gains.push_back(plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, "gain", i));
        plugin.dsp_set_param(gains.back(), "gain_db", 24);
    }
    plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, "lowpass", 40);
    const std::uint32_t stream = start_stream(test::tone(100, 0.2));
    const std::vector<float> sent = host.play(0.2);
    plugin.audio_out_close(stream);
    // A NaN fails both bounds.
    EXPECT_THAT(sent, Each(AllOf(Ge(-1.0F), Le(1.0F))));
    EXPECT_THAT(sent, Contains(FloatEq(1)));
    float peak = 0;
    plugin.dsp_get_levels(TINDRAL_BUS_PLAYBACK, &peak, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(peak, 1) << "the meter shows what was sent";

    for (const std::uint32_t gain : gains) {
        plugin.dsp_remove_effect(gain);
    }
    // The lowpass is still in the chain and came after the overflowing gains, so the right
    // readings show that no infinity or NaN has stayed in its state.
    EXPECT_NEAR(peak_of(100), 0.5, 0.01);
    EXPECT_NEAR(peak_of(9100), 0, 0.01);
}

/// Grows by 10^38 a sample, so that its fourth overflows.
class Runaway final : public DspProcessor {
public:
    void process(std::span<float> samples, std::span<const float> /*params*/) override {
        for (float& sample : samples) {
            sample = static_cast<float>(++count_) * 1e38F;
        }
    }

private:
    // Kept between calls, so the second block would overflow from its first sample if the chain
    // went on with the same object. Getting 1e38 again at its start proves that a new one was
    // made.
    int count_ = 0;
};

TEST(DspChain, AnEffectThatOverflowsIsSilencedRestartedAndNamedOnce) {
    const DspType catalog[] = {{"runaway", "Runaway", {}, []() -> std::unique_ptr<DspProcessor> {
                                    return std::make_unique<Runaway>();
                                }}};
    DspChain chain(catalog);
    const std::uint32_t effect = chain.add("runaway", 0);
    const std::vector<float> expected{1e38F, 2e38F, 3e38F, 0, 0, 0};
    for (int block = 0; block < 2; ++block) {
        std::vector<float> samples(6);
        chain.process(samples);
        EXPECT_EQ(samples, expected) << "block " << block;
    }
    EXPECT_THAT(chain.take_faults(),
                ElementsAre(testing::StartsWith(sdk::format("Sound effect %u (Runaway)", effect))));
    EXPECT_THAT(chain.take_faults(), testing::IsEmpty());
}

TEST(DspEffects, AFilterThatIsFedWhatIsNotANumberStartsAgainFromSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Takes the second and third entries of the catalog, so the test depends on the catalog's
    // order: both must be filters with at least two parameters.
    for (const DspType& type : dsp_catalog().subspan(1, 2)) {
        SCOPED_TRACE(type.id);
        const std::vector<float> params{type.params[0].initial, type.params[1].initial};
        std::vector<float> spoilt{nan, inf, 0.5F, -0.5F, 0.25F, 0.25F};
        std::vector<float> clean{0, 0, 0.5F, -0.5F, 0.25F, 0.25F};
        type.make()->process(spoilt, params);
        type.make()->process(clean, params);
        EXPECT_EQ(spoilt, clean);
    }
}

TEST_F(HostSound, TheDelayRepeatsAClickAfterItsTime) {
    const std::uint32_t delay = plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, "delay", 0);
    plugin.dsp_set_param(delay, "time_ms", 10);
    plugin.dsp_set_param(delay, "feedback", 0.5F);
    plugin.dsp_set_param(delay, "mix", 0.5F);
    start_stream({1, 0});

    std::vector<float> expected = steady(0, 0.025);
    expected[0] = 1;
    // 10 ms is 960 samples over the channels. Half the click returns there through the mix, and
    // the feedback halves it again at 1920; the click itself stays at 1.
    expected[960] = 0.5F;
    expected[1920] = 0.25F;
    EXPECT_TRUE(host.play(0.025) == expected);
}

TEST_F(HostSound, TheChainDocumentFollowsTheEdits) {
    EXPECT_EQ(plugin.dsp_add_effect("other bus", "gain", 0), 0U);
    EXPECT_EQ(plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, "unknown", 0), 0U);
    const std::uint32_t gain = plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, "gain", 99);
    // Positions outside the chain are accepted: 99 puts the gain at the end and -1 puts the delay
    // at the front. The two refused adds above use up no id, since the gain is expected to have id
    // 1.
    const std::uint32_t delay = plugin.dsp_add_effect(TINDRAL_BUS_PLAYBACK, "delay", -1);
    EXPECT_EQ(effects()[0]["effect_id"], delay);

    plugin.dsp_move_effect(delay, 1);
    EXPECT_EQ(effects()[0]["effect_id"], gain);

    plugin.dsp_remove_effect(delay);
    plugin.dsp_set_bypass(gain, 0);
    plugin.dsp_set_param(gain, "gain_db", 3);
    EXPECT_EQ(effects(), parse_json(R"([{"effect_id":1,"type_id":"gain","display_name":"Gain",
                                        "enabled":false,"wet":1,"params":{"gain_db":3}}])"));
}

}  // namespace
}  // namespace tindral::host
