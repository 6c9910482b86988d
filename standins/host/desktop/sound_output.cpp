#include "host/desktop/sound_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

namespace tindral::host {
namespace {

constexpr int kDeviceFrames = 512;
/// Long enough for a sound server that is starting up.
constexpr std::chrono::seconds kOpenWithin{3};
constexpr int kTimerFrames = kSampleRate / 100;
constexpr std::chrono::milliseconds kTimerPeriod{10};
/// After a longer stall, such as a suspend, the timer goes on from where it is.
constexpr std::chrono::milliseconds kLongestCatchUp{250};

void fill_device(void* mixer, Uint8* bytes, int size) {
    static_cast<Mixer*>(mixer)->pull({reinterpret_cast<float*>(bytes), size / sizeof(float)});
}

void drain(const std::stop_token& stop, Mixer& mixer) {
    using Clock = std::chrono::steady_clock;
    std::array<float, std::size_t{kTimerFrames} * kChannels> block{};
    for (Clock::time_point due = Clock::now(); !stop.stop_requested();) {
        mixer.pull(block);
        due = std::max(due + kTimerPeriod, Clock::now() - kLongestCatchUp);
        std::this_thread::sleep_until(due);
    }
}

}  // namespace

SoundOutput::SoundOutput(Mixer& mixer) : opening_(std::make_shared<Opening>()) {
    // SDL asks the session bus and the sound server as it starts, and either may never answer:
    // the opening waits on a thread of its own for so long, and then the mix goes nowhere.
    std::thread([opening = opening_, &mixer] {
        const SDL_AudioSpec format{.freq = kSampleRate,
                                   .format = AUDIO_F32SYS,
                                   .channels = kChannels,
                                   .samples = kDeviceFrames,
                                   .callback = fill_device,
                                   .userdata = &mixer};
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tindral");
        const bool started = SDL_Init(SDL_INIT_AUDIO) == 0;
        const SDL_AudioDeviceID device =
            started ? SDL_OpenAudioDevice(nullptr, /*iscapture=*/0, &format, nullptr, 0) : 0;
        const std::lock_guard lock(opening->mutex);
        if (opening->abandoned) {
            if (device != 0) {
                SDL_CloseAudioDevice(device);
            }
            SDL_Quit();
        }
        opening->device = device;
        opening->done = true;
        opening->changed.notify_all();
        // SDL keeps data for each thread that calls it, and frees it only for threads it made.
        SDL_TLSCleanup();
    }).detach();

    std::unique_lock lock(opening_->mutex);
    if (!opening_->changed.wait_for(lock, kOpenWithin, [&] { return opening_->done; })) {
        opening_->abandoned = true;
        problem_ = "the sound system does not answer";
    }
    device_ = opening_->abandoned ? 0 : opening_->device;
    lock.unlock();
    if (has_device()) {
        SDL_PauseAudioDevice(device_, 0);
    } else {
        timer_ = std::jthread(drain, std::ref(mixer));
    }
}

SoundOutput::~SoundOutput() {
    const std::lock_guard lock(opening_->mutex);
    if (!opening_->abandoned) {
        SDL_Quit();
    }
}

}  // namespace tindral::host
