#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "castway/playback/media_frame.hpp"
#include "support/test_host.hpp"

namespace tindral::test {

/// Stands in for the sound device and the screen, and keeps all that it hears and sees. The host
/// draws its frames as fast as the machine allows, and the sound device, which is the clock of a
/// player with sound, holds still while the next picture is not decoded yet or is due: so a slow
/// decoder changes nothing of what is seen or heard, and a player that needs its clock to move
/// before it can deliver that picture never gets to the end. A player without sound keeps its own
/// time, and must wait for its pictures by itself.
class Audience {
public:
    static constexpr double kFrameRate = 30;

    struct Sight {
        double pts = 0;
        double sound_time = 0;  ///< when it appeared
        int width = 0;
        int grey = 0;  ///< of its last pixel; -1 when the frame is not all of one colour
    };

    /// The player or session that is watched.
    struct Show {
        std::function<void(double dt)> advance;
        std::function<double()> position;
        std::function<const plugin::MediaFrame*()> frame;
        /// When the earliest picture that is decoded and not yet shown is due.
        std::function<std::optional<double>()> next_frame;
    };

    Audience(TestHost& host, Show show) : host_(host), show_(std::move(show)) {}

    /// `frames` is how many pictures there are to wait for. The pictures must be at least a host
    /// frame apart.
    [[nodiscard]] bool watch_until(const std::function<bool()>& over, int frames) {
        return wait_until([&] {
            step(std::ssize(sights) >= frames || !awaits_picture());
            return over();
        });
    }

    /// The next picture would be passed over if the clock moved on: either the decoder has not
    /// delivered it, however soon it is due, or it is due now.
    static bool awaits_picture(std::optional<double> next_frame, double position) {
        return !next_frame || *next_frame <= position;
    }

    /// When the first and the last audible sample were played, and how long the longest pause was.
    struct Audible {
        double from = 0;
        double to = 0;
        double longest_pause = 0;
    };

    Audible audible() const {
        Audible result;
        bool begun = false;
        for (std::size_t i = 0; i < sound.size(); ++i) {
            if (std::abs(sound[i]) > 0.05F) {
                const double time = seconds(i);
                result.from = begun ? result.from : time;
                result.longest_pause = std::max(result.longest_pause, begun ? time - result.to : 0);
                result.to = time;
                begun = true;
            }
        }
        return result;
    }

    /// Forgets what went before, as is needed after a seek.
    void begin_anew() {
        start_ = show_.position();
        sights.clear();
        sound.clear();
    }

    std::vector<Sight> sights;
    std::vector<float> sound;  ///< without the moments in which the stream was starved

private:
    static constexpr double kFloatsPerSecond = host::kSampleRate * host::kChannels;

    static double seconds(std::size_t floats) { return floats / kFloatsPerSecond; }

    static constexpr double kHostFrame = 0.02;

    bool awaits_picture() const { return awaits_picture(show_.next_frame(), show_.position()); }

    void step(bool sound_plays) {
        const double before = show_.position();
        std::vector<float> played = host_.play(sound_plays ? kHostFrame : 0);
        show_.advance(kHostFrame);
        played.resize(std::lround(std::max(show_.position() - before, 0.0) * kFloatsPerSecond));
        sound.insert(sound.end(), played.begin(), played.end());

        const plugin::MediaFrame* frame = show_.frame();
        if (frame != nullptr && frame->pts != std::exchange(last_pts_, frame->pts)) {
            sights.push_back(
                {frame->pts, start_ + seconds(sound.size()), frame->width, grey(*frame)});
        }
    }

    static int grey(const plugin::MediaFrame& frame) {
        const render::Picture picture = plugin::picture_of(frame);
        return picture.layout == render::PlaneLayout::Rgba ? grey_of_rgba(frame.rgba, frame)
                                                           : grey_of_luma(picture);
    }

    static int grey_of_rgba(const std::vector<std::uint8_t>& rgba,
                            const plugin::MediaFrame& frame) {
        EXPECT_EQ(std::ssize(rgba), frame.width * frame.height * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            if (std::abs(rgba[i] - rgba[0]) > 12 || rgba[i + 3] != 255) {
                return -1;
            }
        }
        return rgba.end()[-4];
    }

    /// Of 8-bit planes.
    static int grey_of_luma(const render::Picture& picture) {
        const render::Plane& luma = picture.planes[0];
        const auto at = [&](int x, int y) { return int{luma.data[y * luma.stride + x]}; };
        for (int y = 0; y < picture.size.height; ++y) {
            for (int x = 0; x < picture.size.width; ++x) {
                if (std::abs(at(x, y) - at(0, 0)) > 12) {
                    return -1;
                }
            }
        }
        const int last = at(picture.size.width - 1, picture.size.height - 1);
        return picture.range == render::ColourRange::Full
                   ? last
                   : std::clamp((last - 16) * 255 / 219, 0, 255);
    }

    TestHost& host_;
    Show show_;
    double start_ = 0;
    double last_pts_ = -1;
};

}  // namespace tindral::test
