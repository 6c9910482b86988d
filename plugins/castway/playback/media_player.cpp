#include "castway/playback/media_player.hpp"

#include <malloc.h>

#include <algorithm>
#include <future>
#include <optional>

#include "castway/playback/decode_loop.hpp"
#include "castway/playback/player_log.hpp"

namespace tindral::plugin {

/// All that exists only while an input is open. The threads come last, so that they end first.
struct MediaPlayer::Media {
    MediaOpenRequest request;
    MediaInput input;
    std::optional<VideoDecoder> video;
    std::optional<AudioDecoder> audio;
    std::optional<AudioOutput> output;
    FrameQueue frames;
    std::optional<MediaFrame> shown;
    /// Whether the input has a picture that can be decoded, also once its decoder is gone.
    bool has_video = false;
    /// Where the input came to its end, until it is played again.
    std::optional<double> ended_at;
    /// Where in the input the current run of the decode loop began, or the next one will.
    double start = 0;
    /// How long that run has played, by the frame times.
    double elapsed = 0;
    PacketReader reader{input};
    std::optional<DecodeLoop> loop;
    std::future<bool> opened;

    bool open(AudioFormat format, PictureFormat pictures) {
        if (!input.open(request)) {
            return false;
        }
        open_decoders(format, pictures);
        if (!video && !audio) {
            player_log("No usable video stream found");
        }
        has_video = video.has_value();
        return video || audio;
    }

    void open_decoders(AudioFormat format, PictureFormat pictures) {
        if (AVStream* stream = input.stream(Track::Video); stream != nullptr && !video) {
            video = VideoDecoder::open_video_stream(*stream, input.is_live(), pictures);
        }
        if (AVStream* stream = input.stream(Track::Audio); stream != nullptr && !audio) {
            audio = AudioDecoder::open_audio_stream(*stream, input.is_live(), format);
        }
    }

    /// At the end of the input the decoders, their threads and their pictures go, large as they
    /// are; the last picture stays, in memory of its own.
    void let_decoders_go() {
        ended_at = start + played();
        stop_decode(*ended_at);
        if (shown && !shown->detach_planes()) {
            shown.reset();
        }
        video.reset();
        audio.reset();
        malloc_trim(0);
    }

    void open_output(const sdk::Host& host) {
        if (audio && !output && !output.emplace(host).is_open()) {
            output.reset();
            audio.reset();
        }
    }

    void start_decode() {
        reader.start(video.has_value(), audio.has_value());
        loop.emplace(DecodeLoop::Parts{.reader = reader,
                                       .video = video ? &*video : nullptr,
                                       .frames = frames,
                                       .audio = audio ? &*audio : nullptr,
                                       .output = output ? &*output : nullptr},
                     start, input.is_live());
    }

    /// Drops what was decoded and not yet played.
    void stop_decode(double next_start) {
        loop.reset();
        if (output) {
            output->stop();
        }
        frames.clear();
        start = next_start;
        elapsed = 0;
    }

    double played() const { return output ? output->position().value_or(elapsed) : elapsed; }

    /// The host's time moves the clock on, but while the next picture has not come it waits at
    /// the time when that picture is due: a clock that ran on would make the late picture and the
    /// one after it due at once, and the first would never be shown. A queue that empties as each
    /// picture falls due is keeping up.
    void advance(double dt) {
        if (!video || !frames.empty() || loop->finished()) {
            elapsed += dt;
        } else if (shown) {
            const double due = shown->pts + input.frame_duration() - start;
            elapsed = std::max(elapsed, std::min(elapsed + dt, due));
        }
    }

    /// The loop is asked first: once it has finished, no more frames come.
    bool has_ended() const { return loop->has_played_out(played()) && frames.empty(); }
};

MediaPlayer::MediaPlayer(const sdk::Host& host, PictureFormat pictures)
    : host_(host), pictures_(pictures) {}

MediaPlayer::~MediaPlayer() {
    close();
}

void MediaPlayer::begin_open(const MediaOpenRequest& request) {
    close();
    auto media = std::make_unique<Media>();
    media->request = request;
    media->opened = std::async(std::launch::async, &Media::open, media.get(),
                               host_audio_format(host_), pictures_);
    opening_ = std::move(media);
}

bool MediaPlayer::finish_open(std::chrono::milliseconds patience) {
    if (opening_ && opening_->opened.wait_for(patience) != std::future_status::ready) {
        return false;
    }
    if (auto media = std::move(opening_); media && media->opened.get()) {
        media_ = std::move(media);
    }
    return true;
}

bool MediaPlayer::open(const MediaOpenRequest& request) {
    begin_open(request);
    opening_->opened.wait();
    return finish_open({}) && is_open();
}

void MediaPlayer::close() {
    failure_.clear();
    if (opening_) {
        opening_->input.abort();
        opening_.reset();
    }
    stop();
    if (media_) {
        media_.reset();
        // The decoders' pictures are large, and the allocator would keep them for the next input.
        malloc_trim(0);
    }
}

void MediaPlayer::play() {
    failure_.clear();
    if (!is_open() || play_state_ == PlayerState::Playing ||
        (play_state_ == PlayerState::Stopped && !start())) {
        return;
    }
    play_state_ = PlayerState::Playing;
    if (media_->output) {
        media_->output->start();
    }
}

bool MediaPlayer::start() {
    media_->open_decoders(host_audio_format(host_), pictures_);
    media_->ended_at.reset();
    media_->open_output(host_);
    if (!has_video() && !has_audio()) {
        return false;
    }
    set_volume(volume_);
    media_->stop_decode(media_->start + media_->played());
    media_->start_decode();
    return true;
}

void MediaPlayer::pause() {
    if (play_state_ != PlayerState::Playing) {
        return;
    }
    play_state_ = PlayerState::Paused;
    if (media_->output) {
        media_->output->pause();
    }
}

void MediaPlayer::stop() {
    if (play_state_ != PlayerState::Stopped) {
        media_->stop_decode(position());
        media_->shown.reset();
        play_state_ = PlayerState::Stopped;
    }
}

void MediaPlayer::seek(double seconds) {
    if (!is_open() || !media_->request.seekable) {
        return;
    }
    media_->ended_at.reset();
    media_->stop_decode(seconds > 0 ? std::min(seconds, duration()) : 0);
    media_->reader.seek(media_->start);
    if (play_state_ != PlayerState::Stopped) {
        media_->start_decode();
    }
    if (play_state_ == PlayerState::Playing && media_->output) {
        media_->output->start();
    }
}

void MediaPlayer::set_volume(float volume) {
    volume_ = volume > 0 ? std::min(volume, 1.0F) : 0;
    if (is_open() && media_->output) {
        media_->output->set_volume(volume_);
    }
}

void MediaPlayer::update(double dt) {
    if (play_state_ != PlayerState::Playing) {
        return;
    }
    media_->advance(dt);
    if (media_->frames.present(position(), media_->shown)) {
        ++presented_frames_;
    } else if (media_->has_ended()) {
        play_state_ = PlayerState::Stopped;
        if (const auto error = media_->reader.failure()) {
            failure_ = av::error_text(*error);
            player_log("Input failed before its end: " + failure_);
        }
        media_->let_decoders_go();
    }
}

bool MediaPlayer::has_video() const {
    return is_open() && media_->has_video;
}

bool MediaPlayer::has_audio() const {
    return is_open() && (media_->audio || (media_->ended_at && media_->output));
}

double MediaPlayer::position() const {
    if (!is_open()) {
        return 0;
    }
    if (media_->ended_at) {
        return *media_->ended_at;
    }
    return media_->loop ? media_->start + media_->played() : 0;
}

double MediaPlayer::duration() const {
    return is_open() ? media_->input.duration() : 0;
}

std::string MediaPlayer::file_name() const {
    if (!is_open()) {
        return "";
    }
    const MediaOpenRequest& request = media_->request;
    return !request.title.empty() ? request.title
                                  : request.url.substr(request.url.find_last_of("/\\") + 1);
}

const MediaFrame* MediaPlayer::current_frame() const {
    return is_open() && media_->shown ? &*media_->shown : nullptr;
}

std::optional<double> MediaPlayer::next_frame_time() const {
    return is_open() ? media_->frames.earliest() : std::nullopt;
}

}  // namespace tindral::plugin
