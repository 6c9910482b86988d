/*
 * Closes a file descriptor when its owner ends, and hands it on by move alone, so that two owners
 * never close the same number.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace tindral {

/// Owns a file descriptor; a negative one is none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // Emptying `other` first makes a move to itself harmless: `fd_` becomes -1, and reset puts
        // the number back without closing it.
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    void reset(int replacement = -1) {
        if (const int fd = std::exchange(fd_, replacement); fd >= 0) {
            ::close(fd);
        }
    }

private:
    int fd_ = -1;
};

}  // namespace tindral
