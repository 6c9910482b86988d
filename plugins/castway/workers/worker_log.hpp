#pragma once

#include <functional>
#include <string>
#include <utility>

namespace tindral::plugin::castway {

enum class WorkerLogLevel { Info, Warn, Error };

/// May be empty. The frame thread and worker threads call it, possibly at the same time.
using WorkerLogCallback = std::function<void(WorkerLogLevel level, const char* text)>;

class WorkerLog {
public:
    explicit WorkerLog(WorkerLogCallback callback) : callback_(std::move(callback)) {}

    void info(const std::string& text) const { write(WorkerLogLevel::Info, text); }
    void warn(const std::string& text) const { write(WorkerLogLevel::Warn, text); }

private:
    void write(WorkerLogLevel level, const std::string& text) const {
        if (callback_) {
            callback_(level, text.c_str());
        }
    }

    WorkerLogCallback callback_;
};

}  // namespace tindral::plugin::castway
