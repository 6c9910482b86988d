#pragma once

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace tindral {

/// Writing to a pipe or connection whose reader has gone raises SIGPIPE, which would end the host.
/// The process's signal handling is not a plugin's to change, so this holds it off for the thread
/// while it lives, and takes back a SIGPIPE that came meanwhile.
class SigpipeShield {
public:
    SigpipeShield() {
        sigemptyset(&sigpipe_);
        sigaddset(&sigpipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
    }
    SigpipeShield(const SigpipeShield&) = delete;
    SigpipeShield& operator=(const SigpipeShield&) = delete;
    ~SigpipeShield() {
        const timespec no_wait{};
        sigtimedwait(&sigpipe_, nullptr, &no_wait);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t sigpipe_{};
    sigset_t previous_{};
};

}  // namespace tindral
