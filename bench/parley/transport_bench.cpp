// Two transports that are ticked in turn. A tick here is one of each.
#include <fcntl.h>

#include <algorithm>
#include <ctime>

#include "base/files.hpp"
#include "bench/support/report.hpp"
#include "parley/net/transfer_manager.hpp"
#include "parley/security/secure_channel.hpp"
#include "parley/support/device.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kRounds = 5;
constexpr int kGiveUpAfter = 10'000;

double cpu_ms_of(const std::function<void()>& work) {
    const std::clock_t start = std::clock();
    work();
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

int ticks_until(Lan& lan, const std::function<bool()>& condition) {
    int ticks = 0;
    for (; !condition() && ticks < kGiveUpAfter; ++ticks) {
        lan.tick();
    }
    return ticks;
}

/// What any transfer must do with the bytes.
void seal_open_and_write(std::string_view content, const std::filesystem::path& path) {
    security::SecureChannel channel;
    channel.init({});  // equal keys, so it opens what it has sealed
    const UniqueFd file = open_file(path, O_WRONLY | O_CREAT);
    for (std::size_t at = 0; at < content.size(); at += TransferManager::kChunkSize) {
        const std::string sealed =
            channel.encrypt(content.substr(at, TransferManager::kChunkSize), "");
        write_all(file, channel.decrypt(sealed, "").value());
    }
}

void chat_transport(benchmark::State& state) {
    Lan lan;
    Device& ann = lan.add("Ann");
    Device& bob = lan.add("Bob");
    if (!lan.join()) {
        return state.SkipWithError("the devices did not connect");
    }
    const std::string content = noise(kMaxBlobSize);
    int post_ticks = 0;
    int file_ticks = 0;
    int overtaking_ticks = 0;
    std::vector<double> transfer_ms;
    std::vector<double> baseline_ms;

    while (state.KeepRunning()) {
        const MessageId post = ann.send(bob.id(), "hello");
        post_ticks = std::max(post_ticks, ticks_until(lan, [&] {
                                  return ann.delivery[post] == DeliveryState::Delivered;
                              }));

        const BlobId blob = ann.send_file(bob.id(), content);
        transfer_ms.push_back(cpu_ms_of([&] {
            int ticks = ticks_until(lan, [left = 40]() mutable { return left-- == 0; });
            ann.send(bob.id(), "meanwhile");
            const int overtaking =
                ticks_until(lan, [&] { return bob.received.back() == "meanwhile"; });
            ticks += overtaking + ticks_until(lan, [&] { return bob.outcomes.contains(blob); });
            overtaking_ticks = std::max(overtaking_ticks, overtaking);
            file_ticks = std::max(file_ticks, ticks);
        }));
        if (read_file(bob.blobs.blob_path(blob)) != content) {
            return state.SkipWithError("the file did not arrive");
        }
        baseline_ms.push_back(
            cpu_ms_of([&] { seal_open_and_write(content, bob.dir / to_string(blob)); }));
    }

    const auto report_ticks = [](const char* name, int ticks, int limit) {
        bench::report({.name = name, .value = 1.0 * ticks, .unit = "ticks", .at_most = limit});
    };
    report_ticks("parley: a post is delivered and acknowledged", post_ticks, 4);
    report_ticks("parley: 16 MiB are stored", file_ticks, 100);
    report_ticks("parley: a post arrives during that transfer", overtaking_ticks, 10);
    bench::report({.name = "parley: its CPU time, against seal + open + write",
                   .value = std::ranges::min(transfer_ms),
                   .unit = "ms",
                   .baseline = std::ranges::min(baseline_ms),
                   .at_most = 3});
}
BENCHMARK(chat_transport)->Iterations(kRounds);

}  // namespace
}  // namespace tindral::plugin::parley
