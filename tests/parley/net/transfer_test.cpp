// The transfer rules against frames in every wrong order, without a socket.
#include <gmock/gmock.h>

#include <span>

#include "base/files.hpp"
#include "parley/net/transfer_manager.hpp"
#include "parley/support/device.hpp"

namespace tindral::plugin::parley {
namespace {

using enum FrameType;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr NodeId kPeer{1};
constexpr NodeId kStranger{2};
constexpr MessageId kKnown{3};
constexpr BlobId kBlob{4};

struct Transfers : testing::Test {
    Transfers() {
        database.open(dir / "chat.db");
        store.init(database, dir / "blobs");
        transfers.init(&store, {.send_raw_frame = std::bind_front(&Transfers::on_send, this),
                                .is_known_message = [](MessageId id) { return id == kKnown; },
                                .on_event = std::bind_front(&Transfers::on_event, this)});
    }

    bool on_send(NodeId /*to*/, std::string_view frame) {
        if (can_send) {
            sent.emplace_back(frame.substr(kFrameHeaderSize));
        }
        return can_send;
    }

    void on_event(const EphemeralEvent& event) {
        if (const auto* progress = std::get_if<TransferProgressEvent>(&event)) {
            received.push_back(progress->bytes_done);
        }
        if (const auto* failed = std::get_if<TransferFailedEvent>(&event)) {
            outcomes.push_back(failed->reason);
        } else if (std::holds_alternative<TransferCompleteEvent>(event)) {
            outcomes.emplace_back("complete");
        }
    }

    void offer(std::uint64_t size, BlobId blob = kBlob, MessageId message = kKnown) {
        const BlobOfferPayload payload{.msg_id = message, .blob_id = blob, .byte_size = size};
        transfers.handle_frame(kPeer, {{.type = blob_offer}, encode_blob_offer(payload)});
    }

    void chunk(std::uint64_t offset, std::string_view bytes, BlobId blob = kBlob,
               NodeId from = kPeer) {
        const std::string frame = build_blob_chunk_frame(1, {blob, offset, bytes});
        transfers.handle_frame(from, {{.type = blob_chunk}, frame.substr(kFrameHeaderSize)});
    }

    void tell(FrameType type, BlobId blob = kBlob, NodeId from = kPeer) {
        transfers.handle_frame(from, {{.type = type}, encode_blob_reject({blob, "why"})});
    }

    BlobId upload(const std::string& content) {
        const BlobInfo blob = store.import_local_file(test::write_file(dir / "f", content)).value();
        transfers.begin_upload(kPeer, {}, kKnown, "f", blob);
        return blob.id;
    }

    test::TempDir dir;
    sql::Database database;
    BlobStore store;
    TransferManager transfers;
    bool can_send = true;
    std::vector<std::string> sent;
    std::vector<std::string> outcomes;
    std::vector<std::uint64_t> received;  ///< the bytes of each progress event
};

TEST_F(Transfers, AFinishedDownloadIsFinal) {
    offer(4);
    chunk(2, "cd");
    chunk(0, "ab");
    for (const FrameType type : {blob_complete, blob_complete, blob_reject, blob_cancel}) {
        tell(type);
    }
    chunk(0, "xx");
    offer(4);
    offer(kMaxBlobSize + 1);

    EXPECT_THAT(outcomes, ElementsAre("complete"));
    EXPECT_EQ(read_file(store.blob_path(kBlob)), "abcd");
    EXPECT_EQ(sent.back(), R"({"blob_id":4,"reason":"storage_error"})");
}

TEST_F(Transfers, ProgressCountsTheBytesReceivedWhateverTheOrderOfTheChunks) {
    offer(10);
    chunk(8, "ij");
    chunk(0, "ab");
    chunk(0, "ab");
    chunk(1, "bcd");
    chunk(4, "efgh");
    EXPECT_THAT(received, ElementsAre(2, 4, 4, 6, 10));
    tell(blob_complete);
    EXPECT_THAT(outcomes, ElementsAre("complete"));
}

TEST_F(Transfers, ATransferThatStopsMovingFailsOnBothSidesAndFreesItsPlace) {
    const BlobId unanswered = upload("never accepted");
    std::vector<BlobId> stalled;
    for (std::size_t index = 0; index < TransferManager::kMaxDownloadsPerPeer; ++index) {
        stalled.push_back(random_id<BlobId>());
        offer(1 << 20, stalled.back());
        chunk(0, std::string(1000, 'x'), stalled.back());
    }
    const BlobId moving = random_id<BlobId>();
    transfers.tick(Seconds(20));
    offer(4, moving);  // refused: every place is taken
    EXPECT_EQ(decode_blob_reject(sent.back()).value().reason, "storage_error");

    std::uint64_t offset = 0;
    for (int second = 21; second <= 90; ++second) {
        if (second % 30 == 0) {
            chunk(offset++, "x", stalled.front());  // slow, but never still for long
        }
        transfers.tick(Seconds(second));
    }
    // All but the slow download, and the upload that was never answered.
    const auto timed_out = static_cast<int>(stalled.size() - 1 + 1);
    EXPECT_EQ(std::ranges::count(outcomes, TransferManager::kTimedOut), timed_out);
    EXPECT_TRUE(transfers.has_active_transfer(stalled.front()));
    EXPECT_FALSE(transfers.has_active_transfer(unanswered));
    for (const BlobId blob : std::span(stalled).subspan(1)) {
        EXPECT_FALSE(std::filesystem::exists(store.blob_path(blob)));
        EXPECT_EQ(store.get_info(blob).value().status, BlobStatus::Failed);
    }
    int cancels = 0;
    for (const std::string& frame : sent) {
        const auto cancel = decode_blob_cancel(frame);
        cancels += cancel && cancel->reason == TransferManager::kTimedOut;
    }
    EXPECT_EQ(cancels, timed_out);

    offer(4, moving);
    EXPECT_TRUE(transfers.has_active_transfer(moving));
}

TEST_F(Transfers, AFrameActsOnlyOnItsOwnDirectionAndPeer) {
    const BlobId ours = upload("ours");
    tell(blob_complete, ours);
    tell(blob_accept, ours);
    tell(blob_complete, ours);
    chunk(0, "evil", ours);
    offer(4, ours);

    offer(4);
    tell(blob_reject);
    tell(blob_accept);
    chunk(0, "evil", kBlob, kStranger);
    for (const BlobId blob : {ours, kBlob}) {
        for (const FrameType type : {blob_reject, blob_cancel, blob_complete}) {
            tell(type, blob, kStranger);
        }
        EXPECT_TRUE(transfers.has_active_transfer(blob));
    }
    EXPECT_THAT(outcomes, IsEmpty());
    EXPECT_EQ(read_file(store.blob_path(ours)), "ours");
    EXPECT_EQ(read_file(store.blob_path(kBlob)), "");
}

TEST_F(Transfers, ABrokenDownloadFailsAndLeavesNoFile) {
    struct Case {
        std::function<void(BlobId)> spoil;
        const char* reason;
        const char* told = nullptr;  ///< the sender, in a cancel
    };
    const std::vector<Case> cases{
        {[&](BlobId blob) { chunk(4, "ef", blob); }, "finalize failed", "storage_error"},
        {[&](BlobId blob) { chunk(5, "fg", blob); }, "write_chunk failed", "write_error"},
        {[&](BlobId blob) { chunk(UINT64_MAX, "fg", blob); }, "write_chunk failed", "write_error"},
        {[&](BlobId blob) { chunk(2, "", blob); }, "write_chunk failed", "write_error"},
        {[&](BlobId blob) { tell(blob_cancel, blob); }, "cancelled: why"},
    };
    for (const auto& [spoil, reason, told] : cases) {
        sent.clear();
        const auto blob = random_id<BlobId>();
        offer(6, blob);
        chunk(0, "ab", blob);
        spoil(blob);
        tell(blob_complete, blob);

        EXPECT_THAT(std::exchange(outcomes, {}), ElementsAre(reason));
        const auto cancel = decode_blob_cancel(sent.back());
        EXPECT_EQ(cancel ? cancel->reason : "", told != nullptr ? told : "") << reason;
        EXPECT_FALSE(std::filesystem::exists(store.blob_path(blob)));
        EXPECT_EQ(store.get_info(blob).value().status, BlobStatus::Failed);
    }
}

TEST_F(Transfers, AReceiverMayRefuseACompletedUploadUntilItsSessionEnds) {
    const BlobId refused = upload("small");
    const BlobId kept = upload("small too");
    for (const BlobId blob : {refused, kept}) {
        tell(blob_accept, blob);
    }
    transfers.tick(Seconds(0));
    ASSERT_THAT(outcomes, ElementsAre("complete", "complete"));
    tell(blob_cancel, refused, kStranger);
    tell(blob_cancel, refused);
    transfers.abort_transfers([](NodeId peer) { return peer == kPeer; }, "session_lost");
    tell(blob_cancel, kept);
    tell(blob_cancel, refused);
    EXPECT_THAT(outcomes, ElementsAre("complete", "complete", "cancelled: why"));
}

TEST_F(Transfers, APeerGetsABoundedNumberOfDownloadsAtOnce) {
    for (std::uint64_t blob = 10; blob < 10 + TransferManager::kMaxDownloadsPerPeer; ++blob) {
        offer(2, BlobId{blob});
    }
    offer(2, BlobId{99});
    EXPECT_EQ(sent.back(), R"({"blob_id":99,"reason":"storage_error"})");
    EXPECT_FALSE(store.has_blob(BlobId{99}));

    chunk(0, "ab", BlobId{10});
    tell(blob_complete, BlobId{10});
    offer(2, BlobId{99});
    EXPECT_TRUE(transfers.has_active_transfer(BlobId{99}));
}

TEST_F(Transfers, AnOfferWithoutItsMessageIsRefused) {
    offer(1, kBlob, MessageId{9});
    EXPECT_THAT(sent, ElementsAre(R"({"blob_id":4,"reason":"no_message_context"})"));
    EXPECT_FALSE(store.has_blob(kBlob));
}

TEST_F(Transfers, AnOfferWhoseSizeIsNoNumberIsRefusedWithAReason) {
    for (const char* size : {"1e30", "-1.5", "\"12\""}) {
        sent.clear();
        const std::string payload =
            R"({"blob_id":4,"msg_id":3,"byte_size":)" + std::string(size) + "}";
        transfers.handle_frame(kPeer, {{.type = blob_offer}, payload});
        EXPECT_THAT(sent, ElementsAre(R"({"blob_id":4,"reason":"too_large"})")) << size;
        EXPECT_FALSE(store.has_blob(kBlob));
    }
    sent.clear();
    transfers.handle_frame(kPeer, {{.type = blob_offer}, R"({"msg_id":3,"byte_size":1e30})"});
    EXPECT_THAT(sent, IsEmpty());
}

TEST_F(Transfers, AChunkThatWasNotQueuedIsSentAgain) {
    const BlobId blob = upload(noise(4 * TransferManager::kChunkSize + 1));
    tell(blob_accept, blob);
    can_send = false;
    transfers.tick(Seconds(0));
    EXPECT_EQ(transfers.get_transfer(blob)->bytes_done, 0);

    can_send = true;
    transfers.tick(Seconds(0));
    EXPECT_THAT(outcomes, IsEmpty());
    transfers.tick(Seconds(0));
    EXPECT_THAT(outcomes, ElementsAre("complete"));
    EXPECT_EQ(sent.size(), 1 + 5 + 1);
}

TEST_F(Transfers, AnUploadWhoseFileHasShrunkFailsAndTellsThePeer) {
    const BlobId blob = upload("whole");
    test::write_file(store.blob_path(blob), "wh");
    tell(blob_accept, blob);
    transfers.tick(Seconds(0));
    EXPECT_THAT(outcomes, ElementsAre("read failed"));
    EXPECT_EQ(decode_blob_cancel(sent.back()).value().reason, "storage_error");
}

TEST_F(Transfers, AFinishedTransferLeavesTheTableAndStaysFinished) {
    for (std::uint64_t cycle = 10; cycle < 10 + 3 * TransferManager::kMaxDownloadsPerPeer;
         ++cycle) {
        offer(2, BlobId{cycle});
        tell(blob_cancel, BlobId{cycle});
        EXPECT_EQ(transfers.get_transfer(BlobId{cycle}), nullptr);
    }
    offer(2);
    chunk(0, "ab");
    tell(blob_complete);
    const BlobId rejected = upload("rejected");
    tell(blob_reject, rejected);
    for (const BlobId blob : {kBlob, rejected}) {
        EXPECT_EQ(transfers.get_transfer(blob), nullptr);
    }
    const std::size_t outcome_count = outcomes.size();

    // Whatever comes for them later changes nothing.
    sent.clear();
    offer(2);
    offer(2, BlobId{10});
    chunk(0, "xy");
    tell(blob_complete);
    tell(blob_accept, rejected);
    transfers.tick(Seconds(0));
    transfers.begin_upload(kPeer, {}, kKnown, "f", store.get_info(rejected).value());
    EXPECT_EQ(outcomes.size(), outcome_count);
    EXPECT_EQ(read_file(store.blob_path(kBlob)), "ab");
    EXPECT_THAT(sent, ElementsAre(R"({"blob_id":4,"reason":"storage_error"})",
                                  R"({"blob_id":10,"reason":"storage_error"})"));
}

}  // namespace
}  // namespace tindral::plugin::parley
