// The whole way: the real yt-dlp resolves an address, and the real FFmpeg plays it into the host.
#include <gmock/gmock.h>

#include "base/files.hpp"
#include "castway/playback/audience.hpp"
#include "castway/playback/stream_session.hpp"
#include "castway/resolve/next_completion.hpp"
#include "support/clips.hpp"
#include "support/programs.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using test::Audience;

// At 30 pictures a second, a key picture every 60 gives fragments of 2 s, so one stream's data can
// lie up to 2 s ahead of the other's. The index in front holds no samples, which lets the file be
// read from front to back.
const std::string kFragmented = "-g 60 -sc_threshold 0 -movflags frag_keyframe+empty_moov";
// One key picture a second matches the segment length, so each second becomes a segment, and list
// size 0 keeps them all in the playlist.
const std::string kHls = "-g 30 -sc_threshold 0 -hls_time 1 -hls_list_size 0";

class Streaming : public testing::Test {
protected:
    /// Below /stream/ the files come in one piece, whatever range is asked for.
    void serve(const httplib::Request& request, httplib::Response& answer) {
        if (request.path.starts_with("/cut/")) {
            return cut_off(request, answer);
        }
        if (!request.path.starts_with("/stream/")) {
            return test::serve_folder(dir.path())(request, answer);
        }
        answer.status = 200;
        answer.set_chunked_content_provider(
            "video/mp4", [content = *read_file(dir / request.path.substr(1))](auto, auto& sink) {
                sink.write(content.data(), content.size());
                sink.done();
                return true;
            });
    }

    /// Sends a third of the file, and answers a request to go on from there with 503.
    void cut_off(const httplib::Request& request, httplib::Response& answer) {
        if (!request.ranges.empty() && request.ranges[0].first > 0) {
            ++refused;
            answer.status = 503;
            return;
        }
        const std::string content = *read_file(dir / request.path.substr(1));
        // Announces the whole size but breaks off after a third, so the client can tell a cut from
        // the end.
        answer.set_content_provider(content.size(), "video/mp4", [=](auto, auto, auto& sink) {
            sink.write(content.data(), content.size() / 3);
            return false;
        });
    }

    // Stands between resolver and session: waits for yt-dlp's answer, hands it over and ticks
    // until the stream has opened.
    void start(const std::string& file) {
        session.set_url(server.url("/" + file));
        const ResolveCompletion done = next_completion(resolver);
        ASSERT_FALSE(done.is_error) << done.error.stderr_excerpt;
        session.on_resolve_complete(done.source);
        ASSERT_TRUE(test::wait_until([&] {
            session.tick(0);
            return session.state() != SessionState::Opening;
        }));
        ASSERT_EQ(session.state(), SessionState::Playing);
    }

    void play_to_the_end(const std::string& file, int frames) {
        // A failed ASSERT only leaves the helper it stands in; this wrapper makes it end the
        // caller too.
        ASSERT_NO_FATAL_FAILURE(start(file));
        ASSERT_TRUE(
            audience.watch_until([&] { return session.state() == SessionState::Stopped; }, frames))
            << "stuck at " << session.playback_position() << " s";
        ASSERT_EQ(std::ssize(audience.sights), frames);
        expect_frames_in_time();
    }

    void expect_frames_in_time() {
        for (const Audience::Sight& sight : audience.sights) {
            // Sound and picture may differ by 50 ms, one and a half pictures at 30 a second.
            ASSERT_NEAR(sight.pts, sight.sound_time, 0.05);
        }
    }

    test::TempDir dir;
    std::atomic<int> refused = 0;
    test::WebServer server{std::bind_front(&Streaming::serve, this)};
    test::TestHost host;
    YtDlpResolver resolver{"yt-dlp", {}};
    StreamSession session{host.client("castway"), &resolver, 1};
    Audience audience{
        host,
        {[this](double dt) { session.tick(dt); }, [this] { return session.playback_position(); },
         [this] { return session.current_frame(); }, [this] { return session.next_frame_time(); }}};
};

struct Recording {
    const char* name;
    std::string file;
    test::Clip clip;
    double sound_from = 0;
};

class Recorded : public Streaming, public testing::WithParamInterface<Recording> {};

TEST_P(Recorded, PlaysWholeAndInTime) {
    const auto& [name, file, clip, sound_from] = GetParam();
    test::make_clip(dir / file, clip);
    // Half a second of video makes 15 pictures, sound alone none.
    const int frames = static_cast<int>(clip.video_seconds * Audience::kFrameRate);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(file, frames));

    for (const Audience::Sight& sight : audience.sights) {
        // The clip brightens evenly from black to white, so the grey tells a picture's own time:
        // halfway through, 127.5 is expected.
        ASSERT_NEAR(sight.grey, 255 * sight.pts / clip.video_seconds, 12) << "at " << sight.pts;
    }
    // The tone may come late by what its encoder puts before it, but none of it may be missing.
    const auto tone = audience.audible();
    EXPECT_NEAR(tone.from, sound_from, 0.07);
    EXPECT_NEAR(tone.to - tone.from, clip.audio_seconds, 0.005);
    EXPECT_LT(tone.longest_pause, 0.002);
    EXPECT_EQ(session.presentation_kind(),
              frames > 0 ? MediaPresentationKind::Video : MediaPresentationKind::Audio);
}

// Files below stream/ make the player hold back whichever stream's data comes first; -map 1 -map 0
// puts the sound in front. A stream that is shorter must neither end nor stall the longer one.
// LateSound moves 1 s of tone to 1.5 s, hence its last value. WildSoundStamp adds 100000 s to the
// sound's stamps from second 1 on, and the tone must still play without a gap.
const Recording kRecordings[] = {
    {"PlainMp4", "a.mp4", {}},
    {"VideoAheadOfItsSound", "stream/a.mp4", {4, 4, "64x48", kFragmented + " -bf 0"}},
    {"SoundAheadOfItsVideo", "stream/a.mp4", {4, 4, "64x48", kFragmented + " -bf 0 -map 1 -map 0"}},
    {"Hls", "a.m3u8", {3, 3, "64x48", kHls}},
    {"SoundAlone", "a.m4a", {0, 2, "", "-ar 44100"}},
    {"VideoAlone", "a.mp4", {1, 0}},
    {"ShortSound", "a.mp4", {2, 0.5}},
    {"SoundShorterThanCanBeReadAhead", "a.mp4", {45, 0.5, "16x16"}},
    {"ShortVideo", "a.mp4", {0.5, 2}},
    {"LateSound", "a.mkv", {3, 1, "64x48", "-af asetpts=PTS+1.5/TB -c:a flac"}, 1.5},
    {"WildSoundStamp",
     "a.mkv",
     {4, 4, "64x48", "-af 'asetpts=if(gte(T\\,1)\\,PTS+100000/TB\\,PTS)' -c:a flac"}},
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Clips, Recorded, testing::ValuesIn(kRecordings),
                         [](const auto& row) { return row.param.name; });

TEST_F(Streaming, ARecordingCutOffByItsServerIsAFailureThatIsRetriedNotAnEnd) {
    // faststart puts the index before the media data, so the first third of the file is enough to
    // begin playing.
    test::make_clip(dir / "cut/a.mp4", {4, 4, "64x48", "-movflags faststart"});
    ASSERT_NO_FATAL_FAILURE(start("cut/a.mp4"));
    // How many pictures come before the cut is the encoder's business.
    ASSERT_TRUE(audience.watch_until([&] { return session.state() != SessionState::Playing; }, 0));
    EXPECT_EQ(session.state(), SessionState::Error);
    EXPECT_EQ(session.last_error().message, "Playback interrupted — the stream could not be read");
    EXPECT_GT(session.next_retry_seconds_remaining(), 0);
    EXPECT_LT(session.playback_position(), 3);
    EXPECT_FALSE(host.log.contains("Playback ended (end of stream)"));
    EXPECT_GT(refused, 0) << "the player asked to go on";
}

TEST_F(Streaming, GoesOnAcrossAChangeOfSizeSampleRateAndClock) {
    const std::string joinable = "-c:v h264 -c:a aac -mpegts_flags initial_discontinuity";
    test::make_clip(dir / "one.ts", {.options = joinable});
    test::make_clip(dir / "two.ts", {.size = "70x50", .options = joinable + " -ar 32000"});
    // Transport streams can be joined byte by byte, but the second one's stamps begin anew, along
    // with its new size and sample rate.
    test::run_tool(dir.path(), "cat one.ts two.ts > both.ts");
    ASSERT_NO_FATAL_FAILURE(play_to_the_end("both.ts", 60));

    // The first clip is pictures 0 to 29. Picture 45 is the middle of the second clip, so it is
    // halfway up that clip's own scale of grey.
    EXPECT_EQ(audience.sights[29].width, 64);
    EXPECT_EQ(audience.sights[30].width, 70);
    EXPECT_NEAR(audience.sights[45].grey, 128, 12);
    EXPECT_NEAR(audience.audible().to, 2, 0.15);
}

TEST_F(Streaming, ALiveStreamTakesUpNewSegmentsAndDoesNotEnd) {
    const std::string whole = *read_file(test::make_clip(dir / "a.m3u8", {5, 5, "64x48", kHls}));
    // Cuts the playlist before the tag line that belongs to the mark. For "a3.ts" that leaves a0
    // to a2, 3 s; for the end tag, whose own # is the one found, it leaves all five segments but
    // no end.
    const auto publish_before = [&](const char* mark) {
        ASSERT_TRUE(
            replace_file(dir / "live.m3u8", whole.substr(0, whole.rfind('#', whole.find(mark)))));
    };
    const auto seen = [&](int frames) {
        return audience.watch_until([&] { return std::ssize(audience.sights) >= frames; }, frames);
    };
    publish_before("a3.ts");
    ASSERT_NO_FATAL_FAILURE(start("live.m3u8"));
    ASSERT_TRUE(seen(60));

    publish_before("#EXT-X-ENDLIST");
    // The count includes the first 60, so this needs 4 s of video, more than the 3 s published at
    // first: a new segment must have been fetched.
    ASSERT_TRUE(seen(120));
    expect_frames_in_time();
    EXPECT_LT(audience.audible().longest_pause, 0.002);
    EXPECT_EQ(session.state(), SessionState::Playing);
    EXPECT_EQ(session.playback_duration(), 0);
}

}  // namespace
}  // namespace tindral::plugin::castway
