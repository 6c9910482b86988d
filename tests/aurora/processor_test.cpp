/*
 * Feeds hand-made sample blocks to a spectrum processor and compares the resulting bars and peaks
 * with worked-out values. A click makes all bars equal, so one number stands for the whole
 * spectrum. Levels, falling speeds and the ripple's fade carry over from one block to the next, so
 * the order of the calls within a test matters.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "aurora/spectrum_processor.hpp"

namespace tindral::plugin {
namespace {

using testing::AllOf;
using testing::Each;
using testing::FloatNear;
using testing::Ge;
using testing::Le;

constexpr int kSize = 256;

class Processor : public testing::Test {
protected:
    Processor() { restart(); }

    // 256 real samples yield only 129 distinct frequencies, so some of the 512 bars must share
    // one.
    void restart() { processor.init({.fft_size = kSize, .num_bars = 512}); }

    std::vector<float> levels() const {
        return {processor.smoothed().begin(), processor.smoothed().end()};
    }

    /// One click, which is equally loud at every frequency.
    static std::vector<float> click(std::size_t length, std::size_t at, float height) {
        std::vector<float> samples(length);
        samples[at] = height;
        return samples;
    }

    SpectrumProcessor processor;
    const std::vector<float> silence = std::vector<float>(kSize);
};

TEST_F(Processor, TakesTheEndOfALongBlockAndPadsAShortOne) {
    // Only the last 256 of the 768 samples count, and the click at 128 lies before them.
    processor.process(click(3 * kSize, kSize / 2, 1), 0);
    EXPECT_THAT(levels(), Each(0));

    // Sample 640 is the middle of the last 256, where the window is fully open. The scale starts
    // at -60 dB, so -20 dB gives (60 - 20) / 60.
    processor.process(click(3 * kSize, 2 * kSize + kSize / 2, 0.1F), 0);
    EXPECT_THAT(levels(), Each(FloatNear(40.0F / 60, 1e-3F))) << "-20 dB";

    // A quarter of the way in, the window is half open. The earlier click must be gone.
    processor.process(click(100, kSize / 4, 0.02F), 10);
    // The half-open window turns 0.02 into 0.01, which is -40 dB. The long time step has let the
    // previous level decay.
    EXPECT_THAT(levels(), Each(FloatNear(20.0F / 60, 2e-3F))) << "-40 dB";
}

TEST_F(Processor, BarsRiseAtOnceAndFallSmoothlyWhilePeaksFallUnderGravity) {
    const std::vector<float> loud = click(kSize, kSize / 2, 5);
    processor.process(loud, 0.1F);
    EXPECT_THAT(levels(), Each(1));

    processor.process(silence, 0.1F);
    EXPECT_THAT(levels(), Each(FloatNear(std::exp(-1.2F), 1e-5F)));
    // The speed grows by 2 per unit of time: 0.2 after the first step, a drop of 0.02, then 0.4, a
    // drop of 0.04.
    EXPECT_FLOAT_EQ(processor.peaks()[0], 0.98F);
    processor.process(silence, 0.1F);
    EXPECT_FLOAT_EQ(processor.peaks()[0], 0.94F);
    processor.process(silence, 10);
    EXPECT_EQ(processor.peaks()[0], 0);

    processor.process(loud, 0.1F);
    processor.process(silence, 0.1F);
    EXPECT_FLOAT_EQ(processor.peaks()[0], 0.98F) << "a lifted peak falls from rest";

    restart();
    EXPECT_THAT(levels(), Each(0));
    EXPECT_EQ(processor.peaks()[0], 0);
}

TEST_F(Processor, WithoutSoundARippleFadesInOverThirtyFrames) {
    // An empty block means no sound, whereas a block of zeros counts as sound. With a time step of
    // 0 the ripple stands still and only its fade, which counts frames, goes on.
    processor.process({}, 0);
    const float first = levels()[0];
    for (int frame = 1; frame < 40; ++frame) {
        processor.process({}, 0);
    }
    EXPECT_NEAR(levels()[0], 0.06117F, 1e-5F);
    EXPECT_FLOAT_EQ(levels()[0], 30 * first);
    EXPECT_THAT(levels(), Each(AllOf(Ge(0.02F), Le(0.08F))));

    const std::vector<float> before = levels();
    processor.process({}, 1);
    processor.process({}, 1);
    EXPECT_NE(levels(), before) << "it moves with time";

    processor.process(silence, 10);
    processor.process({}, 0);
    // The first frame of a new fade has a thirtieth of the full height, which is at most 0.08.
    EXPECT_THAT(levels(), Each(Le(0.08F / 30))) << "after sound it fades in anew";
}

TEST_F(Processor, ASampleThatIsNoNumberLeavesNoTrace) {
    // The transform would spread one NaN over every frequency, and smoothing would then carry it
    // into later frames.
    processor.process(click(kSize, 9, NAN), 0.1F);
    EXPECT_THAT(levels(), Each(0));
}

}  // namespace
}  // namespace tindral::plugin
