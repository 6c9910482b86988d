// The player's decisions that are functions of plain values.
#include <gmock/gmock.h>

#include "castway/playback/frame_queue.hpp"
#include "castway/playback/input_options.hpp"
#include "castway/playback/picture_format.hpp"
#include "castway/playback/timeline.hpp"
#include "castway/playback/variant_choice.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

TEST(VariantChoice, FollowsThePolicyAndNeverTakesASilentOrEmptyVariant) {
    using enum QualityPolicy;
    const auto full = [](int height) { return StreamVariant{.url = "u", .height = height}; };
    const StreamVariant sound{.url = "u", .audio_only = true};
    const StreamVariant silent{.url = "u", .height = 1080, .video_only = true};
    const StreamVariant no_address{.height = 1080};
    // index counts into variants as listed, unplayable ones included, and nullopt means that none
    // will do. Auto leaves the default index 0 when that variant has only sound and no better one
    // exists: {sound, sound, silent} gives 1. Of the two full 1080 variants in the P1080 row, the
    // later is taken.
    const struct {
        QualityPolicy policy;
        std::vector<StreamVariant> variants;
        std::optional<int> index;
        // Set where the policy can't be met and a warning must come with the choice: P720 with
        // heights of 0, or Audio without a sound-only variant. P720 settling for 480 gives no
        // warning.
        bool falls_back = false;
    } cases[] = {
        {Auto, {full(360), full(720)}, 0},
        {Best, {silent, full(360), full(720), sound}, 2},
        {Auto, {sound, sound, silent}, 1},
        {Auto, {silent, no_address}, std::nullopt},
        {P1080, {full(720), full(1080), full(1080), silent, no_address}, 2},
        {P720, {full(1080), full(480)}, 1},
        {P720, {full(0), full(0)}, 0, true},
        {Audio, {sound, full(720), sound, full(1080)}, 2},
        {Audio, {full(720)}, 0, true},
    };
    for (int row = 0; const auto& [policy, variants, index, falls_back] : cases) {
        const auto choice =
            select_variant_for_policy({.variants = variants, .default_variant_index = 0}, policy);
        EXPECT_EQ(choice.index, index) << "row " << row;
        EXPECT_EQ(!choice.warning.empty(), falls_back) << "row " << row++;
    }
}

TEST(FrameQueue, ShowsTheNewestDueFrameSoThatThePictureIsInStepAfterEveryStall) {
    // The host misses a frame now and then, and once in a while hangs for a moment.
    const auto frame_time = [](int host_rate, int frame) {
        const bool misses = frame % 40 == 20;
        const bool hangs = frame % 120 == 100;
        // Frame 100 both hangs and misses: at 60 Hz it takes 0.3 + 2/60, about 0.333 s. That is 20
        // pictures at 60 fps, more than the queue holds at once.
        return (hangs ? 0.3 : 0) + (misses ? 2.0 : 1.0) / host_rate;
    };
    for (const int host_rate : {30, 60, 144}) {
        for (const int video_rate : {24, 30, 60}) {
            SCOPED_TRACE(testing::Message() << host_rate << " Hz, " << video_rate << " fps");
            const double period = 1.0 / video_rate;
            FrameQueue frames;
            int decoded = 0;
            double clock = 0;
            // As the decode thread does, which runs on while the host is stalled.
            const auto decode_until = [&](double until) {
                // The body runs at least once, so the first call, with until at 0, already fills
                // the queue before anything is presented.
                do {
                    clock = std::min(clock + 0.004, until);
                    // Late frames go before the refill. During a long stall nobody presents, so
                    // the queue would otherwise stay full of old pictures and decoding would stop.
                    frames.drop_late(clock);
                    while (!frames.is_full(false)) {
                        frames.push({.rgba = {1}, .pts = decoded++ * period});
                    }
                } while (clock < until);
            };
            std::optional<MediaFrame> shown;
            // One period before 0, so that the first picture counts as an ordinary step.
            double last_shown = -period;
            double dt = 0;
            for (int frame = 0; frame < 400; ++frame) {
                decode_until(clock + dt);
                // The result isn't checked, as having nothing new is normal: at 144 Hz and 24 fps
                // one picture stays for six host frames, and shown keeps it.
                frames.present(clock, shown);
                ASSERT_TRUE(shown);
                ASSERT_NEAR(shown->pts, clock, period * 1.001) << "at " << clock << " s";
                ASSERT_LE(shown->pts, clock + 0.001) << "early at " << clock << " s";
                // Passing over pictures is right when the host is slower than the video or has
                // just stalled. 1.5 host periods lies between an ordinary frame and a missed one,
                // which takes 2.
                if (host_rate >= video_rate && dt < 1.5 / host_rate) {
                    EXPECT_LE(shown->pts - last_shown, period * 1.01) << "skipped at " << clock;
                }
                last_shown = shown->pts;
                dt = frame_time(host_rate, frame);
            }
        }
    }
    FrameQueue frames;
    frames.push({.rgba = {1}, .pts = 0});
    frames.push({.rgba = {1}, .pts = 0.04});
    std::optional<MediaFrame> shown;
    // Both frames are due, so the one at 0 is passed over and its memory becomes the spare.
    ASSERT_TRUE(frames.present(0.05, shown));
    EXPECT_FALSE(frames.take_spare().rgba.empty()) << "used memory comes round again";
}

TEST(FrameQueue, ShowsNoFrameBeforeItsTimeBeyondAContainersRounding) {
    FrameQueue frames;
    for (const double pts : {0.98, 1.0005, 1.01, 1.05}) {
        frames.push({.rgba = {1}, .pts = pts});
    }
    std::vector<double> presented;
    // Runs until present() has nothing new. A single entry shows that 0.98 was skipped rather than
    // shown first, that 1.0005 passes as due at 1, and that 1.01 does not.
    for (std::optional<MediaFrame> shown; frames.present(1, shown);) {
        presented.push_back(shown->pts);
    }
    EXPECT_THAT(presented, testing::ElementsAre(1.0005));
}

TEST(FrameQueue, AFrameThatIsNotDueHoldsBackNoneBehindIt) {
    FrameQueue frames;
    // The stamp 40 stands in front of earlier ones, so a queue that looked only at its front would
    // show nothing more until then.
    for (const double pts : {0.0, 40.0, 0.03, 0.06}) {
        frames.push({.rgba = {1}, .pts = pts});
    }
    std::optional<MediaFrame> shown;
    ASSERT_TRUE(frames.present(0.07, shown));
    EXPECT_EQ(shown->pts, 0.06);
    EXPECT_FALSE(frames.present(0.07, shown));

    for (const double pts : {0.1, 0.5}) {
        frames.push({.rgba = {1}, .pts = pts});
    }
    EXPECT_EQ(frames.earliest(), 0.1) << "the next one due, not the one in front";
    // The queue now holds 40, 0.1 and 0.5. The last two are dropped from behind the first, which
    // stays until its time comes.
    frames.drop_late(0.7);
    EXPECT_FALSE(frames.present(0.7, shown)) << "late frames behind it are dropped";
    ASSERT_TRUE(frames.present(40, shown));
    EXPECT_EQ(shown->pts, 40);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(frames.earliest(), std::nullopt);
}

TEST(FrameQueue, HoldsMoreOfALiveInputButNotMoreThanMemoryAllows) {
    const auto capacity = [](bool is_live, std::size_t frame_bytes) {
        FrameQueue frames;
        int count = 0;
        for (; !frames.is_full(is_live); ++count) {
            frames.push({.rgba = std::vector<std::uint8_t>(frame_bytes)});
        }
        return count;
    };
    EXPECT_EQ(capacity(false, 4), 8);
    EXPECT_EQ(capacity(true, 4), 180);
    // 16 frames of 8 MiB come to 128 MiB, so the limit on bytes is reached long before the 180
    // frames allowed to a live input.
    EXPECT_EQ(capacity(true, 8 << 20), 16);
}

TEST(FrameQueue, HandsTheDecodersPicturesBackOnceTheyArePassedOverAndAllMemoryAtClear) {
    const av::Frame decoded(av_frame_alloc());
    // av_frame_get_buffer() works out the planes from the format and size, so these must be set
    // first.
    decoded->format = AV_PIX_FMT_YUV420P;
    decoded->width = 4;
    decoded->height = 2;
    ASSERT_GE(av_frame_get_buffer(decoded.get(), 0), 0);
    // Leaves out the reference that decoded itself holds, so only those of the queue and of shown
    // are counted.
    const auto holders = [&] { return av_buffer_get_ref_count(decoded->buf[0]) - 1; };
    FrameQueue frames;
    for (const double pts : {0.0, 0.04, 0.08}) {
        MediaFrame frame{
            .pts = pts, .width = 4, .height = 2, .planes = av::Frame(av_frame_alloc())};
        // Takes another reference to the same buffer and copies no pixels, which is what makes the
        // count tell who still holds the picture.
        ASSERT_GE(av_frame_ref(frame.planes.get(), decoded.get()), 0);
        frames.push(std::move(frame));
    }
    std::optional<MediaFrame> shown;
    ASSERT_TRUE(frames.present(0.05, shown));
    EXPECT_EQ(holders(), 2) << "the frame shown and the one still queued";
    ASSERT_TRUE(frames.present(0.09, shown));
    EXPECT_EQ(holders(), 1);
    EXPECT_FALSE(frames.take_spare().planes) << "a spare holds no picture of the decoder";

    frames.push({.rgba = std::vector<std::uint8_t>(64), .pts = 0.1});
    frames.push({.pts = 0.12});
    ASSERT_TRUE(frames.present(0.1, shown));
    ASSERT_TRUE(frames.present(0.12, shown));
    frames.clear();
    // Capacity is asked for because a vector of size 0 can still own memory.
    EXPECT_EQ(frames.take_spare().rgba.capacity(), 0U) << "clearing keeps no spare memory";
}

TEST(PictureFormat, LeavesToTheScalerWhatTheShaderDoesNotKnow) {
    using render::ColourMatrix;
    using render::ColourRange;
    const auto frame = [](AVPixelFormat format, AVColorSpace colours, AVColorRange range,
                          int width = 64) {
        AVFrame described{};
        described.format = format;
        described.colorspace = colours;
        described.color_range = range;
        described.width = width;
        described.height = 36;
        // Static, since the returned frame still points at it after the lambda has ended.
        static std::uint8_t pixel = 0;
        for (int plane = 0; plane < 3; ++plane) {
            described.data[plane] = &pixel;
            described.linesize[plane] = 64;
        }
        return described;
    };
    const struct {
        AVFrame frame;
        // Layout, bits, matrix and range, or nullopt where the scaler must convert. YUVJ420P is
        // full range by its format alone, and the unmarked NV12 picture gets Bt709 from its width
        // of 1280.
        std::optional<std::tuple<render::PlaneLayout, int, ColourMatrix, ColourRange>> taken;
    } cases[] = {
        {frame(AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG),
         std::tuple(render::PlaneLayout::ThreePlanes, 8, ColourMatrix::Bt709,
                    ColourRange::Limited)},
        {frame(AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED),
         std::tuple(render::PlaneLayout::ThreePlanes, 8, ColourMatrix::Bt601, ColourRange::Full)},
        {frame(AV_PIX_FMT_NV12, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG, 1280),
         std::tuple(render::PlaneLayout::TwoPlanes, 8, ColourMatrix::Bt709, ColourRange::Full)},
        {frame(AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG),
         std::tuple(render::PlaneLayout::ThreePlanes, 10, ColourMatrix::Bt2020,
                    ColourRange::Limited)},
        {frame(AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE240M, AVCOL_RANGE_MPEG), std::nullopt},
        {frame(AV_PIX_FMT_RGB24, AVCOL_SPC_RGB, AVCOL_RANGE_JPEG), std::nullopt},
    };
    for (int row = 0; const auto& [described, taken] : cases) {
        const auto picture = gpu_picture_format(described);
        // Stops the test on a mismatch, so that taken is read below only where it has a value.
        ASSERT_EQ(picture.has_value(), taken.has_value()) << "row " << row;
        if (picture) {
            EXPECT_EQ(std::tuple(picture->layout, picture->bits, picture->matrix, picture->range),
                      *taken)
                << "row " << row;
        }
        ++row;
    }
    AVFrame upside_down = frame(AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    // A negative line size means rows stored from the bottom up. The frame is otherwise the first
    // one accepted above, so this alone makes it refused.
    upside_down.linesize[0] = -64;
    EXPECT_FALSE(gpu_picture_format(upside_down));
}

TEST(PictureFormat, UnmarkedPicturesTakeTheColoursOfTheirSize) {
    using enum render::ColourMatrix;
    // Width and height each have a limit: 1024x576 is still Bt601, 720x578 passes by height alone
    // and 1280x536 by width alone.
    const struct {
        render::Size size;
        render::ColourMatrix matrix;
    } cases[] = {{{720, 576}, Bt601},
                 {{1024, 576}, Bt601},
                 {{720, 578}, Bt709},
                 {{1280, 536}, Bt709},
                 {{3840, 2160}, Bt709}};
    for (const auto& [size, matrix] : cases) {
        EXPECT_EQ(matrix_of(AVCOL_SPC_UNSPECIFIED, size), matrix)
            << size.width << "x" << size.height;
    }
    EXPECT_EQ(matrix_of(AVCOL_SPC_BT470BG, {1920, 1080}), Bt601) << "a mark holds at any size";
    // Without its mark a picture this small would be Bt601.
    EXPECT_EQ(matrix_of(AVCOL_SPC_BT709, {320, 180}), Bt709);
}

TEST(Timeline, BridgesAResetClockButKeepsARealGap) {
    Timeline timeline(100, /*may_jump=*/true);
    // Gives the place on the timeline: the input's stamp plus the offset in force for it.
    const auto placed = [&](Track track, double time) {
        return time + timeline.offset_for(track, time, 1);
    };
    EXPECT_EQ(placed(Track::Video, 100), 0);
    EXPECT_EQ(placed(Track::Audio, 100.5), 0.5);
    // The jump is bridged to 1 after the last picture, at 0, which makes the offset -4999. The
    // sound at 5000.5 then shares it and lands on 1.5.
    EXPECT_EQ(placed(Track::Video, 5000), 1);
    EXPECT_EQ(placed(Track::Audio, 5000.5), 1.5);
    EXPECT_EQ(placed(Track::Video, 7), 2);
    // A step from 7 to 11 is small enough to be a real gap, so the offset stays at -5.
    EXPECT_EQ(placed(Track::Video, 11), 6);

    // A seek answers in the input's first clock, 100 + 60, and forgets the bridges: 159 is placed
    // with -100 again.
    EXPECT_EQ(timeline.seek(60), 160);
    EXPECT_EQ(placed(Track::Video, 159), 59);
}

TEST(Timeline, InAnyFormatBridgesAWildSoundStampButKeepsAPictureThatStands) {
    Timeline timeline(0, /*may_jump=*/false);
    const auto placed = [&](Track track, double time) {
        return time + timeline.offset_for(track, time, 1);
    };
    EXPECT_EQ(placed(Track::Audio, 0), 0);
    // Even where jumps aren't expected, a leap this wild in the sound is closed up to 1 after the
    // last stamp. The return to 3 is bridged the same way and brings the offset back to 0.
    EXPECT_EQ(placed(Track::Audio, 100001), 1);
    EXPECT_EQ(placed(Track::Audio, 100002), 2);
    EXPECT_EQ(placed(Track::Audio, 3), 3);
    EXPECT_EQ(placed(Track::Audio, 9), 9) << "a real gap in the sound";
    EXPECT_EQ(placed(Track::Video, 0), 0);
    // The same step of 60 is kept for video, since one picture may stand that long.
    EXPECT_EQ(placed(Track::Video, 60), 60) << "a still picture";
}

TEST(InputOptions, OnlyNetworkInputsGetTheNetworkOptions) {
    // The name holds "http" but isn't an address, so it must not match.
    EXPECT_THAT(input_options({.url = "/music/http.mp4"}), testing::IsEmpty());
    // Case doesn't matter, and a playlist counts as a network input even at a local path and with
    // a query behind its name.
    for (const char* url : {"HTTPS://host/a.mp4", "/live/list.M3U8?x"}) {
        // FFmpeg reads rw_timeout in microseconds, so this is 15 s.
        EXPECT_EQ(input_options({.url = url})["rw_timeout"], "15000000") << url;
    }
}

TEST(InputOptions, LiveRetriesGrowQuieterAndSlower) {
    using testing::FieldsAre;
    // FieldsAre matches members by position, so swapping the two flags in the struct would still
    // compile. The wait grows from 10 ms to 100 ms, while the first flag goes off at 4 and is on
    // again at 500.
    EXPECT_THAT(live_retry(3), FieldsAre(true, false, 10ms));
    EXPECT_THAT(live_retry(4), FieldsAre(false, false, 10ms));
    EXPECT_THAT(live_retry(500), FieldsAre(true, true, 41ms));
    EXPECT_THAT(live_retry(1600), FieldsAre(true, false, 100ms));
}

}  // namespace
}  // namespace tindral::plugin::castway
