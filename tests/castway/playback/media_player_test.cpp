/*
 * Plays small clips, from disk or from a local web server, through a MediaPlayer on a fake host
 * and checks what was seen and heard. Most tests let the Audience step host and player by turns
 * until a condition holds; those that need another clock, or none, run their own loop. The
 * pictures of a made clip grow brighter from first to last, so a grey value tells which part of
 * the clip is on show. The servers misbehave in chosen ways: they ignore ranges, stall, hang up,
 * refuse or never end.
 */
#include "castway/playback/media_player.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>

#include <atomic>
#include <random>
#include <ranges>
#include <thread>

#include "base/files.hpp"
#include "castway/playback/audience.hpp"
#include "sdk/text.hpp"
#include "support/clips.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin {
namespace {

using namespace std::chrono_literals;

class Player : public testing::Test {
protected:
    std::string clip(const std::string& name = "a.mp4", const test::Clip& content = {}) {
        return test::make_clip(dir / name, content);
    }

    // With 0 `frames` the sound never waits for the decoder, so pictures may be passed over. Give
    // the number of pictures where a test counts or times them.
    bool plays_to_the_end(int frames = 0) {
        player.play();
        return audience.watch_until([&] { return player.state() == PlayerState::Stopped; }, frames);
    }

    // The count runs from the last begin_anew(), not from this call: shows(10) followed by
    // shows(20) waits for ten more pictures.
    bool shows(int frames) {
        player.play();
        return audience.watch_until([&] { return std::ssize(audience.sights) >= frames; }, frames);
    }

    test::TempDir dir;
    test::TestHost host;
    // The player is made from the host, and the audience holds on to both, so they are declared in
    // this order and destroyed in the reverse one.
    MediaPlayer player{host.client("castway")};
    test::Audience audience{
        host,
        {[this](double dt) { player.update(dt); }, [this] { return player.position(); },
         [this] { return player.current_frame(); }, [this] { return player.next_frame_time(); }}};
};

TEST_F(Player, PausesResumesAndStops) {
    // A volume below zero must mean silence. Sound turned upside down would be noticed, because
    // audible() looks at the absolute value of each sample.
    player.set_volume(-1);
    ASSERT_TRUE(player.open(clip("a.mp4", {3, 3})));
    EXPECT_EQ(player.file_name(), "a.mp4");
    EXPECT_NEAR(player.duration(), 3, 0.05);
    ASSERT_TRUE(shows(10));
    EXPECT_EQ(audience.audible().to, 0) << "the volume was set before there was a stream";

    player.pause();
    const auto paused_at = std::pair(player.position(), player.frame_serial());
    // Half a second passes for both the sound device and the player, and neither may move the
    // position or change the picture.
    host.play(0.5);
    player.update(0.5);
    EXPECT_EQ(std::pair(player.position(), player.frame_serial()), paused_at);

    player.set_volume(1);
    ASSERT_TRUE(shows(20));
    // The first audible sample is the one at which the player paused, so nothing mixed at the old
    // volume may still be queued when it resumes.
    EXPECT_NEAR(audience.audible().from, paused_at.first, 0.005);

    player.stop();
    EXPECT_EQ(player.current_frame(), nullptr);
    EXPECT_EQ(player.position(), 0);
    EXPECT_THAT(host.play(0.1), testing::Each(0));
    // After a stop the file is still open and plays from the start without another open().
    EXPECT_TRUE(plays_to_the_end());
}

TEST_F(Player, SeeksBetweenKeyFramesAlsoAfterTheInputWasReadToItsEnd) {
    ASSERT_TRUE(player.open(clip("a.mp4", {2, 2})));
    // 50 of the clip's 60 pictures: far enough for the reader to have reached the end of so small
    // a file, and still short of the last picture.
    ASSERT_TRUE(shows(50));
    player.pause();
    player.seek(1);
    EXPECT_EQ(player.position(), 1);

    // Must follow the seek, since it takes the new position as the start of its times and forgets
    // the pictures seen before.
    audience.begin_anew();
    ASSERT_TRUE(plays_to_the_end(30));
    ASSERT_EQ(audience.sights.size(), 30U);
    // Picture 30 of 60 is half way from black to white, so about 128. Landing on an earlier key
    // frame and showing that one would give a darker grey.
    EXPECT_NEAR(audience.sights[0].grey, 128, 12);
    EXPECT_NEAR(audience.sights[0].sound_time, 1, 0.05);
    // Counted from begin_anew(), unlike sound_time, which includes the start: the second that is
    // left of the sound ends at 1, not at 2.
    EXPECT_NEAR(audience.audible().to, 1, 0.01);
}

TEST_F(Player, SeeksOnlyWithinAnInputThatAllowsIt) {
    const std::string file = clip();
    ASSERT_TRUE(player.open(MediaOpenRequest{.url = file, .seekable = false}));
    player.play();
    player.seek(0.5);
    // The seek is ignored rather than failing, and playback stays where it was.
    EXPECT_EQ(player.position(), 0);

    ASSERT_TRUE(player.open(file));
    player.play();
    player.seek(120);
    // A target beyond the end is cut to the duration, and from there playing comes to a stop in
    // the ordinary way.
    EXPECT_EQ(player.position(), player.duration());
    EXPECT_TRUE(plays_to_the_end());
}

TEST_F(Player, DrainsTheResamplerAndTakesCoverArtForNoVideo) {
    const std::string cover = clip("cover.mp4", {0.1, 0});
    // At 8000 Hz the sound has to be resampled, and the resampler holds back a few samples until
    // it is drained. The one PNG is marked as an attached picture, which is what makes it cover
    // art.
    ASSERT_TRUE(player.open(
        test::run_ffmpeg(dir / "song.flac", "-f lavfi -i sine=440:r=8000:d=1 -i " + cover +
                                                " -map 0 -map 1 -vf trim=end_frame=1 -c:v png "
                                                "-disposition:v attached_pic")));
    EXPECT_FALSE(player.has_video());
    ASSERT_TRUE(plays_to_the_end());
    // 0.0002 s is less than two samples at 8000 Hz, so even a short tail left in the resampler
    // shows.
    EXPECT_NEAR(player.position(), 1, 0.0002);
}

TEST_F(Player, KeepsTheMatrixAndRangeOfTheVideoWhenItConvertsThePictures) {
    // Not as the H.264 decoder does it, which gives full range a pixel format of its own.
    for (const char* range : {"tv", "pc"}) {
        SCOPED_TRACE(range);
        // A player of its own, because the fixture's does not ask for RGBA. The audience watches
        // the fixture's player, hence the loop by hand.
        MediaPlayer converting(host.client("castway"), PictureFormat::Rgba);
        ASSERT_TRUE(converting.open(test::run_ffmpeg(
            dir / sdk::format("%s.mkv", range),
            sdk::format("-f lavfi -i color=0x20c040:s=64x48:d=0.1,format=rgb24 -vf "
                        "scale=out_color_matrix=bt709:out_range=%s -c:v ffv1 -pix_fmt yuv420p "
                        "-colorspace bt709 -color_range %s",
                        range, range))));
        converting.play();
        ASSERT_TRUE(test::wait_until([&] {
            host.play(test::TestHost::kFrameTime);
            converting.update(test::TestHost::kFrameTime);
            return converting.current_frame() != nullptr;
        }));
        // Planes written with BT.709 but read with BT.601 would give a red of about 45 and a green
        // of about 217 instead of 32 and 192, well outside the tolerance.
        EXPECT_NEAR(converting.current_frame()->rgba.at(0), 0x20, 5);
        EXPECT_NEAR(converting.current_frame()->rgba.at(1), 0xc0, 5);
    }
}

TEST_F(Player, ShowsThePictureOnAHostWithoutSound) {
    // A null entry in the API is how a host says that it has no sound. The clip's sound track is
    // then left out, and the player keeps time from the dt it is given.
    host.api.audio_out_open = nullptr;
    ASSERT_TRUE(player.open(clip()));
    ASSERT_TRUE(plays_to_the_end(30));
    EXPECT_EQ(player.frame_serial(), 30U);
    EXPECT_FALSE(player.has_audio());

    ASSERT_TRUE(player.open(clip("a.m4a", {0, 0.1})));
    player.play();
    // With its only track unplayable there is nothing to run, so play() leaves the player stopped
    // instead of playing for ever.
    EXPECT_EQ(player.state(), PlayerState::Stopped);
}

/// Pictures at `rate` a second that are white and black by turns, the first white.
std::filesystem::path blinking_clip(const std::filesystem::path& path, double seconds, double rate,
                                    bool sound) {
    // Picture N is white when N is even, so N=0 gives luma 235 and N=1 gives 16. Each picture is a
    // key frame. The temporary string behind c_str() lives until this whole statement is done, so
    // the format call can read it.
    return test::run_ffmpeg(
        path, sdk::format(
                  "-f lavfi -i \"color=white:s=32x32:r=%g:d=%g,format=yuv420p,"
                  "geq=lum='if(mod(N,2),16,235)':cb=128:cr=128\" %s"
                  "-c:v libx264 -preset veryfast -g 1 -pix_fmt yuv420p",
                  rate, seconds,
                  sound ? sdk::format("-f lavfi -i sine=440:r=48000:d=%g ", seconds).c_str() : ""));
}

TEST_F(Player, ShowsEachPictureAtTheFirstHostFrameAtOrAfterItsTime) {
    // The host's frames fall between the pictures' times, and without sound the clock is the
    // host's own.
    const struct {
        double seconds;
        double rate;
        bool sound;
    } clips[] = {{4, 1, true}, {8, 1, false}, {12, 0.25, false}, {2, 24, true}};
    // 21 ms fits none of the picture intervals. A picture due at 1 s is shown at the 48th host
    // frame, at 1.008 s.
    constexpr double kHostFrame = 0.021;
    for (const auto& [seconds, rate, sound] : clips) {
        SCOPED_TRACE(
            sdk::format("%g s at %g a second, %s", seconds, rate, sound ? "with sound" : "silent"));
        ASSERT_TRUE(player.open(blinking_clip(
            dir / sdk::format("%g-%g-%d.mp4", seconds, rate, int{sound}), seconds, rate, sound)));
        ASSERT_EQ(player.has_audio(), sound);
        player.play();
        // For example 12 s at 0.25 a second are 3 pictures, at 0, 4 and 8 s.
        const auto pictures = std::lround(seconds * rate);
        double clock = 0;
        double last_pts = -1;
        std::vector<std::pair<double, double>> shown;  // the picture's time, and when it came
        ASSERT_TRUE(test::wait_until([&] {
            // The sound is the clock, and it does not wait for the decoder: the sound device does,
            // so that a busy machine changes nothing.
            const bool holds =
                sound && std::ssize(shown) < pictures &&
                test::Audience::awaits_picture(player.next_frame_time(), player.position());
            // While the sound is held, update() still runs, so the decoder can deliver. The hold
            // must end with the last picture: after it no next one is ever due, and the sound
            // would stand still for good.
            host.play(holds ? 0 : kHostFrame);
            player.update(kHostFrame);
            clock += kHostFrame;
            const MediaFrame* frame = player.current_frame();
            // The exchange compares with the previous stamp and remembers the new one in one step.
            // Starting from -1 makes the picture at 0 count as new.
            if (frame != nullptr && frame->pts != std::exchange(last_pts, frame->pts)) {
                shown.emplace_back(frame->pts, player.position());
                // Restarts at the first picture, so that the time taken to decode it is not
                // counted as playing time.
                clock = shown.size() == 1 ? 0 : clock;
            }
            return player.state() == PlayerState::Stopped;
        }));
        ASSERT_EQ(std::ssize(shown), pictures) << "none is skipped";
        for (const auto& [pts, when] : shown) {
            EXPECT_GE(when, pts - 0.001) << "shown before its time";
            EXPECT_LT(when, pts + kHostFrame + 0.005) << "shown late";
        }
        EXPECT_NEAR(shown.front().first, 0, 1e-6);
        if (!sound) {
            // Sound that comes late holds the clock back, as it should.
            EXPECT_NEAR(clock, seconds, 0.05) << "from the first picture the clock is the host's";
        }
        // The last picture keeps its full length: with pictures at 0, 4 and 8 s the clip still
        // ends at 12 s.
        EXPECT_NEAR(player.position(), seconds, 0.1);
    }
}

// Linux lists each thread of the process as one directory here.
int thread_count() {
    return static_cast<int>(
        std::ranges::distance(std::filesystem::directory_iterator("/proc/self/task")));
}

TEST_F(Player, AnInputAtItsEndKeepsItsLastPictureButNotItsDecoders) {
    // Large enough for the decoder to start threads of its own.
    const std::string file = clip("a.mp4", {1, 1, "1280x720", "-c:v libx264"});
    // The thread sanitizer's runtime starts a thread of its own with the program's first one.
    std::thread([] {}).join();
    // Taken before the file is opened, so that whatever the player starts and does not end shows
    // up in the difference.
    const int threads_before = thread_count();
    ASSERT_TRUE(player.open(file));
    ASSERT_TRUE(plays_to_the_end(30));
    EXPECT_EQ(player.failure(), "");
    EXPECT_NEAR(player.position(), 1, 0.05);
    EXPECT_TRUE(player.has_video());
    EXPECT_TRUE(player.has_audio());
    // The picture outlives the decoder that made it: it stays readable after the player has
    // stopped and its decoder threads are gone.
    const MediaFrame* last = player.current_frame();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->width, 1280);
    EXPECT_GT(picture_of(*last).planes[0].data[0], 200) << "the last, brightest picture";
    EXPECT_LE(thread_count(), threads_before + 1) << "the packet reader's may stay";

    // The decoders have to be started again for this, as they were given up at the end.
    player.seek(0);
    audience.begin_anew();
    ASSERT_TRUE(plays_to_the_end(30));
    EXPECT_EQ(std::ssize(audience.sights), 30) << "it plays again from the start";
}

TEST_F(Player, ThePictureKeepsUpWithTheSoundWhileTheHostDrawsNoFrames) {
    ASSERT_TRUE(player.open(clip("a.mp4", {50, 50, "16x16"})));
    player.play();
    // update() is never called, so nobody takes the pictures: by 45 s some 1350 are due. If the
    // reader waited for room for them, the sound behind them in the file would never be read and
    // the position would stop.
    ASSERT_TRUE(test::wait_until([&] {
        host.play(0.2);
        return player.position() > 45;
    })) << "more video has piled up than can be held";
}

TEST_F(Player, SilenceMovesTheClockWhenTheSoundTrackSendsNothingWhileThePicturesCome) {
    const std::string content = *read_file(clip("a.ts", {6, 0.1}));
    // Declared before the server, whose handler refers to both, so that they outlive it.
    std::atomic<bool> over = false;
    const test::WebServer server([&](const httplib::Request&, httplib::Response& answer) {
        answer.set_chunked_content_provider("video/mp2t", [&](auto, auto& sink) {
            // Half of the file is about 3 s of pictures but holds all of the 0.1 s of sound. The
            // answer then stays open, so the player cannot tell that no more sound will come.
            sink.write(content.data(), content.size() / 2);
            std::ignore = test::wait_until([&] { return over.load(); });
            return false;
        });
    });
    // The long timeout keeps the silence of the server from being taken for a failure.
    ASSERT_TRUE(player.open({.url = server.url("/"), .network_timeout = 1h}));
    EXPECT_TRUE(shows(60)) << "stuck at " << player.position() << " s";
    // Lets the handler return, so that the server can shut down.
    over = true;
}

TEST_F(Player, TheSoundWaitsForAPictureThatIsSlowToDecode) {
    // Any decoder is slow for a device that plays each sample the moment it is written.
    static std::atomic<double> played;
    played = 0;
    host.api.audio_out_get_position = [](TindralHost*, std::uint32_t) { return played.load(); };
    host.api.audio_out_write = [](TindralHost*, std::uint32_t, const float*, int count) {
        // `count` is in floats, all channels together, so both divisions are needed to get
        // seconds.
        played += 1.0 * count / host::kSampleRate / host::kChannels;
        return count;
    };
    ASSERT_TRUE(player.open(clip("a.mp4", {2, 2, "1280x720"})));
    player.play();
    ASSERT_TRUE(test::wait_until([&] {
        // No time passes for the player itself: the clock moves by what it writes to the device
        // and by nothing else.
        player.update(0);
        return player.state() == PlayerState::Stopped;
    }));
    // The clip has 60 pictures. Were the sound written without regard to the decoder, the clock
    // would run to the end and nearly all of them would be passed over.
    EXPECT_GT(player.frame_serial(), 10U);
}

TEST_F(Player, OneWildPictureStampNeitherFreezesThePictureNorPutsOffTheEnd) {
    // One frame's display stamp leaps 32 s ahead, in the container's own units.
    const struct {
        // Matroska counts in milliseconds here and MPEG-TS in 1/90000 s, so 32000 and 2880000 are
        // both 32 s.
        const char* name;
        const char* leap;
    } clips[] = {{"a.mkv", "eq(N\\,42)\\,PTS+32000"}, {"a.ts", "eq(N\\,30)\\,PTS+2880000"}};
    for (const auto& [name, leap] : clips) {
        SCOPED_TRACE(name);
        const std::string options =
            std::string("-c:v libx264 -bsf:v 'setts=pts=if(") + leap + "\\,PTS)'";
        ASSERT_TRUE(player.open(clip(name, {6, 6, "64x48", options})));
        // The second clip needs it as well: with the first one's pictures still counted, the sound
        // would wait for none of the new ones.
        audience.begin_anew();
        // All but the last picture are waited for, so that a slow decoder passes none of them
        // over and the stills measured below are the player's own.
        ASSERT_TRUE(plays_to_the_end(179));
        // Frame 42 is due at 1.4 s and now claims 33.4 s; taking that stamp at its word would put
        // the end far beyond 6 s.
        EXPECT_NEAR(player.position(), 6, 1);
        ASSERT_GT(std::ssize(audience.sights), 150);
        EXPECT_GT(audience.sights.back().sound_time, 5);
        // Each picture is paired with the one before it, so the indices start at 1. Pictures
        // normally follow each other by about 0.033 s, and one that is missing doubles that.
        const auto longest_still = std::ranges::max(
            std::views::iota(std::size_t{1}, audience.sights.size()) |
            std::views::transform([&](std::size_t i) {
                return audience.sights[i].sound_time - audience.sights[i - 1].sound_time;
            }));
        EXPECT_LT(longest_still, 0.2);
        player.close();
    }
}

TEST_F(Player, ADamagedFileFailsToOpenOrComesToAnEnd) {
    // With the index at the front, the first half of the file is enough to open it. Otherwise the
    // loop below could not get past open().
    const std::string whole = *read_file(clip("a.mp4", {.options = "-movflags faststart"}));
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(1);
    std::string noise(whole.size(), 0);
    std::ranges::generate(noise, random);
    const std::size_t half = whole.size() / 2;

    for (const std::string& bytes : {noise, whole.substr(0, 100), std::string()}) {
        EXPECT_FALSE(player.open(test::write_file(dir / "b.mp4", bytes)));
        EXPECT_FALSE(player.is_open());
    }
    // Well-formed, but subtitles alone give the player neither sound nor pictures.
    EXPECT_FALSE(player.open(test::write_file(dir / "b.srt", "1\n0:0:1,0 --> 0:0:2,0\nhi\n")));
    // One file breaks off and the other goes on as noise. Both open by the index, and the demand
    // is only that playing them ends.
    for (const auto& bytes : {whole.substr(0, half), whole.substr(0, half) + noise.substr(half)}) {
        ASSERT_TRUE(player.open(test::write_file(dir / "b.mp4", bytes)));
        EXPECT_TRUE(plays_to_the_end());
    }
}

TEST_F(Player, AResolvedAddressReachesNoLocalFile) {
    const std::string file = clip("a.ts");
    // The playlist and the manifest are fetched over HTTP but name a local file as their segment,
    // so the rule must also hold for addresses found inside an answer.
    test::write_file(dir / "a.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:" + file +
                                         "\n#EXT-X-ENDLIST\n");
    test::write_file(dir / "a.mpd", R"(
        <MPD profiles="urn:mpeg:dash:profile:isoff-live:2011" mediaPresentationDuration="PT1S"
        type="static"><Period><AdaptationSet contentType="video"><Representation id="1">
        <SegmentList duration="1"><SegmentURL media="file:)" +
                                        file + R"("/></SegmentList>
        </Representation></AdaptationSet></Period></MPD>)");
    const test::WebServer server(test::serve_folder(dir.path()));
    // The descriptor is open and readable, so the "pipe:" address is refused for what it is and
    // not because there is nothing to read.
    const UniqueFd piped = open_file(file, O_RDONLY);
    const auto opens = [&](const std::string& url) {
        // The rule comes with the request built here; a path given straight to open() may be a
        // local file, as in the other tests.
        return player.open(castway::build_media_open_request({.url = url}, "title"));
    };
    for (const std::string& url :
         {file, "file:" + file, "concat:" + file, "cache:" + file,
          "pipe:" + std::to_string(piped.get()), server.url("/a.m3u8"), server.url("/a.mpd")}) {
        EXPECT_FALSE(opens(url)) << url;
    }
    // The same clip opens over HTTP, which shows that the refusals above are due to the address
    // and not to the content.
    EXPECT_TRUE(opens(server.url("/a.ts")));
    EXPECT_EQ(player.file_name(), "title");
}

TEST_F(Player, SendsTheVariantsHeadersExceptThoseWithALineBreak) {
    clip();
    const test::WebServer server(test::serve_folder(dir.path()));
    const std::string evil = "x\r\nEvil: 1";
    const auto headers_sent = [&](const castway::HttpAuthContext& http) {
        EXPECT_TRUE(player.open({.url = server.url("/a.mp4"), .http = http}));
        // Opening may take several requests; the last one is looked at, so the headers must not be
        // limited to the first.
        return server.requests().back().headers;
    };
    using testing::Pair;
    // The header without a name is left out, and the ones around it are still sent.
    EXPECT_THAT(headers_sent({"agent", "page", "", {{"", "nameless"}, {"A", "1"}}}),
                testing::IsSupersetOf(
                    {Pair("User-Agent", "agent"), Pair("Referer", "page"), Pair("A", "1")}));
    // The line break is tried as agent, as referer, as a header's value and as its name; written
    // out as it stands, each would start a header called "Evil".
    EXPECT_FALSE(headers_sent({evil, evil, "", {{"A", evil}, {evil, "1"}}}).contains("Evil"));
}

/// Announces the whole content and sends its first `amount` bytes, whatever range is asked for.
test::WebServer::Handler serve_without_ranges(const std::string& content, std::size_t amount) {
    return [=](const httplib::Request& request, httplib::Response& answer) {
        // The only way to keep the library from honouring a range.
        const_cast<httplib::Request&>(request).ranges.clear();
        answer.set_content_provider(content.size(), "video/mp4", [=](auto, auto, auto& sink) {
            sink.write(content.data(), amount);
            // False breaks the connection off, so a client that was promised the whole length sees
            // it end early.
            return amount == content.size();
        });
    };
}

TEST_F(Player, PlaysAnMp4WithItsIndexAtTheEndFromAServerWithoutRanges) {
    // Too large to be still in FFmpeg's buffer when the index has been read.
    const std::string content = *read_file(clip("a.mov", {1, 1, "64x48", "-c:a pcm_f64le"}));
    const test::WebServer server(serve_without_ranges(content, content.size()));
    ASSERT_TRUE(player.open(server.url("/")));
    ASSERT_TRUE(plays_to_the_end(30));
    EXPECT_EQ(player.frame_serial(), 30U);
    EXPECT_NEAR(audience.audible().to, 1, 0.01);
}

TEST_F(Player, AFileThatAServerCannotResumeIsNotStartedOver) {
    const std::string content = *read_file(clip("a.ts", {2, 2}));
    const test::WebServer server(serve_without_ranges(content, content.size() / 2));
    ASSERT_TRUE(player.open(server.url("/")));
    EXPECT_TRUE(plays_to_the_end());
    // About 1 s of the 2 s arrives. Since the server answers a request for the rest from byte 0,
    // accepting that answer would play the beginning a second time.
    EXPECT_LT(player.position(), 1.5);

    const std::string index_last = *read_file(clip("a.mov", {1, 1, "64x48", "-c:a pcm_f64le"}));
    const test::WebServer never_whole(serve_without_ranges(index_last, index_last.size() / 2));
    player.begin_open({.url = never_whole.url("/")});
    // True means that the opening has come to a result, not that it worked; is_open() tells which.
    // Here the index lies in the half that is never sent.
    ASSERT_TRUE(player.finish_open(test::kPatience));
    EXPECT_FALSE(player.is_open());
}

TEST_F(Player, AFileOfUnstatedLengthPlaysOnce) {
    const std::string content = *read_file(clip("a.mp3", {0, 1}));
    const test::WebServer server([&](const httplib::Request&, httplib::Response& answer) {
        answer.status = 200;
        // Without a length the end of the body is the only sign that the file is complete. It must
        // not be taken for a dropped connection and answered with a new request, which would play
        // the sound twice.
        answer.set_content_provider("audio/mpeg", [&](auto, auto& sink) {
            sink.write(content.data(), content.size());
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(player.open(server.url("/")));
    EXPECT_TRUE(plays_to_the_end());
    EXPECT_NEAR(player.position(), 1, 0.1);
    EXPECT_EQ(player.failure(), "") << "an end, not a failure";
}

TEST_F(Player, GivesUpOpeningABodyThatNeverEnds) {
    // Boxes of noise, which a parser of MP4 files may pass over for ever.
    std::string garbage(1 << 20, 0);
    std::ranges::generate(garbage, std::mt19937(1));
    // The first four bytes are a big-endian size, 0x00100000, exactly the 1 MiB of this block, and
    // "free" marks a box to be skipped. As the block is sent over and over, each box is followed
    // by another.
    garbage.replace(0, 8, std::string{0, 0x10, 0, 0, 'f', 'r', 'e', 'e'});
    std::atomic<bool> slow = true;
    std::atomic<bool> over = false;
    const test::WebServer server([&](const httplib::Request& request, httplib::Response& answer) {
        const_cast<httplib::Request&>(request).ranges.clear();
        answer.set_chunked_content_provider("video/mp4", [&](auto, auto& sink) {
            sink.write(garbage.data(), garbage.size());
            if (slow) {
                std::ignore = test::wait_until([&] { return over.load(); }, 100ms);
            }
            // True asks for the next block, so the body goes on until the test is over.
            return !over;
        });
    });
    const auto seconds_to_fail = [&](const MediaOpenRequest& request) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(player.open(request));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // At 10 MB/s it runs out of time, and at full speed it reads too much long before.
    EXPECT_NEAR(
        seconds_to_fail({.url = server.url("/"), .network_timeout = 1h, .opening_deadline = 1s}), 1,
        0.5);
    slow = false;
    // No deadline is set, so what ends this attempt is the amount read.
    EXPECT_LT(seconds_to_fail({.url = server.url("/"), .network_timeout = 1h}), 20);

    slow = true;
    player.begin_open({.url = server.url("/"), .network_timeout = 1h});
    // Gives the opening time to get under way, so that close() has to interrupt it in the middle.
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    player.close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    over = true;
}

TEST_F(Player, WaitsForALivePlaylistThatIsGoneWithoutBesiegingTheServer) {
    std::string playlist = *read_file(clip("a.m3u8"));
    // A playlist without its end mark is a live one, which the player fetches again and again to
    // learn of new segments.
    playlist.resize(playlist.find("#EXT-X-ENDLIST"));
    test::write_file(dir / "a.m3u8", playlist);
    const test::WebServer server(test::serve_folder(dir.path()));
    ASSERT_TRUE(player.open(server.url("/a.m3u8")));
    std::filesystem::remove(dir / "a.m3u8");
    player.play();
    // The wait is meant to fail: in 3 s of missing playlists the requests, including those of the
    // opening, must stay at 80 or fewer.
    EXPECT_FALSE(test::wait_until([&] { return server.requests().size() > 80; }, 3s));
    player.update(0);
    // A live stream may come back, so a playlist that is missing for a while is no reason to stop.
    EXPECT_EQ(player.state(), PlayerState::Playing);
}

/// Sends the first half of a clip and then goes silent or hangs up, as it does on later requests
/// unless it refuses them.
class FailingServer : public Player {
protected:
    // Releases a handler that is still waiting, before the server is destroyed.
    void TearDown() override { stalling = false; }

    void serve(const httplib::Request&, httplib::Response& answer) {
        // The exchange lets exactly one request be the first, even if two arrive together.
        const bool first = first_request.exchange(false);
        if (!first && refusal != 0) {
            answer.status = refusal;
            return;
        }
        // A later request that is not refused is promised the full length but gets no bytes.
        const std::size_t amount = first ? content.size() / 2 : 0;
        answer.set_content_provider(content.size(), "video/mp4", [=, this](auto, auto, auto& sink) {
            sink.write(content.data(), amount);
            std::ignore = test::wait_until([&] { return !stalling; });
            return false;
        });
    }

    const std::string content = *read_file(clip("a.mp4", {4, 4, "64x48", "-movflags faststart"}));
    std::atomic<bool> stalling = true;
    std::atomic<bool> first_request = true;
    std::atomic<int> refusal = 0;
    // Declared last: it starts after the members its handler reads are set up, and is gone before
    // they are.
    test::WebServer server{std::bind_front(&FailingServer::serve, this)};
};

TEST_F(FailingServer, ARecordingCutOffByADroppedConnectionOrARefusalFailsAfterWhatCame) {
    stalling = false;
    for (const int answer : {0, 503}) {
        refusal = answer;
        // Each round needs its own first request; otherwise the second opening would be refused at
        // once.
        first_request = true;
        ASSERT_TRUE(player.open(server.url("/")));
        EXPECT_TRUE(plays_to_the_end(30));
        EXPECT_GT(player.frame_serial(), 0U);
        EXPECT_LT(player.position(), 2.5);
        EXPECT_THAT(player.failure(), testing::Not(testing::IsEmpty())) << answer;
        player.close();
        // close() clears the failure, so an old message is not taken for one about the next file.
        EXPECT_EQ(player.failure(), "");
    }
}

TEST_F(FailingServer, AStallFailsTheStreamOrItsOpening) {
    const MediaOpenRequest request{.url = server.url("/"), .network_timeout = 500ms};
    ASSERT_TRUE(player.open(request));
    EXPECT_TRUE(plays_to_the_end(30));
    EXPECT_THAT(player.failure(), testing::Not(testing::IsEmpty()));
    // The server has had its first request, so this one gets no bytes at all and the timeout
    // strikes while opening.
    EXPECT_FALSE(player.open(request));
}

TEST_F(FailingServer, ClosingDoesNotWaitForIt) {
    ASSERT_TRUE(player.open({.url = server.url("/"), .network_timeout = 1h}));
    // Makes sure that playing is under way before the close, with half of the file still owed by
    // the silent server and an hour left on the timeout.
    ASSERT_TRUE(shows(30));
    const auto start = std::chrono::steady_clock::now();
    player.close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, test::kPatience / 3);
}

}  // namespace
}  // namespace tindral::plugin
