// Whom to dial next, as functions of plain values. A beacon costs nothing to send, so a device that
// never answers must not cost the others their turn, nor this device its processor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

/// How a peer stands as far as dialling goes.
struct DialStanding {
    NodeId node{};
    int failed_dials = 0;    ///< in a row, since the last session; 0 for one never tried
    Seconds last_dial{};     ///< when the latest dial started
    std::uint32_t salt = 0;  ///< random, so that no node id comes first
};

/// A dial of ours that has not ended yet.
struct PendingDial {
    DialStanding peer;
    Seconds started{};
};

/// No handshake on a local network takes this long; a dial may be ended for another after it.
inline constexpr Seconds kDialGrace{2};

/// The wait after the latest of `failed_dials` failures in a row: 2 s, doubling to a minute.
Seconds dial_backoff(int failed_dials);

/// Whether `a` is dialled before `b`: first those that have not failed, then those that were
/// tried least recently.
bool dials_before(const DialStanding& a, const DialStanding& b);

/// The dial that may be ended to make way for `waiting` when no more can run at once: the one
/// that stands worst, among those that have had their grace and stand no better than `waiting`.
std::optional<NodeId> dial_to_end(std::span<const PendingDial> pending, const DialStanding& waiting,
                                  Seconds now);

}  // namespace tindral::plugin::parley
