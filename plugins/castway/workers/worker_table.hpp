#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "castway/workers/cancel_flag.hpp"
#include "castway/workers/concurrent_queue.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::castway {

/// Names a session's request. A session raises its generation before each one.
struct WorkerKey {
    std::uint64_t session_id = 0;
    std::uint64_t generation = 0;

    bool operator==(const WorkerKey&) const = default;
};

/// Runs each request on a thread of its own and delivers exactly one completion for it.
///
/// Every operation belongs to the frame thread. A worker touches only its own entry's flags and the
/// queue, so the table needs no lock, and only `shut_down` ever waits for work that is running.
/// Declare the table after whatever its jobs use, so that they have ended before that is destroyed.
template <class Key, class Completion>
class WorkerTable {
public:
    using Job = std::function<Completion(const CancelFlag& cancel)>;

    WorkerTable() = default;
    WorkerTable(const WorkerTable&) = delete;
    WorkerTable& operator=(const WorkerTable&) = delete;
    ~WorkerTable() { shut_down(); }

    /// `failure` is delivered in place of the job's own completion if the job throws or there is no
    /// thread to be had.
    void start(Key key, Job job, const Completion& failure) {
        reap_finished_workers();
        Worker& worker = workers_.emplace_back(std::move(key));
        try {
            worker.thread =
                std::jthread([this, &worker, job = std::move(job), outcome = failure]() mutable {
                    sdk::guarded([&] { outcome = job(worker.cancel_requested); });
                    completions_.push(std::move(outcome));
                    worker.done = true;
                });
        } catch (const std::system_error&) {
            workers_.pop_back();
            completions_.push(failure);
        }
    }

    /// Asks a job to end early; it still delivers its completion. False for an unknown key.
    bool cancel(const Key& key) {
        const auto worker = std::ranges::find(workers_, key, &Worker::key);
        if (worker == workers_.end()) {
            return false;
        }
        worker->cancel_requested = true;
        return true;
    }

    void cancel_all() {
        for (Worker& worker : workers_) {
            worker.cancel_requested = true;
        }
    }

    /// Replaces the content of `out` with the completions that have arrived since the last call.
    void drain_completions(std::vector<Completion>& out) {
        completions_.swap_out(out);
        reap_finished_workers();
    }

    std::size_t unfinished() const {
        return std::ranges::count_if(workers_, [](const Worker& worker) { return !worker.done; });
    }

    /// Cancels every job and waits for all of them.
    void shut_down() {
        cancel_all();
        workers_.clear();
    }

private:
    struct Worker {
        explicit Worker(Key name) : key(std::move(name)) {}

        Key key;
        CancelFlag cancel_requested = false;
        std::atomic<bool> done = false;
        std::jthread thread;  // last, so that it is joined before the flags go
    };

    void reap_finished_workers() {
        workers_.remove_if([](const Worker& worker) { return worker.done.load(); });
    }

    ConcurrentQueue<Completion> completions_;
    std::list<Worker> workers_;
};

}  // namespace tindral::plugin::castway
