// The user copies a credential and runs an action, which puts it into the vault. The log names
// credentials by their vault keys and never holds a value.
#pragma once

#include <string>

#include "castway/resolve/secrets.hpp"
#include "castway/workers/endpoints.hpp"
#include "castway/workers/worker_table.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

void set_credential_from_clipboard(const sdk::Host& host, secrets::Credential credential);
void clear_credential(const sdk::Host& host, secrets::Credential credential);

/// What a request for a Twitch token came to: the token, or else why there is none.
struct TokenOutcome {
    std::string token;
    std::string error;
};
using TokenFetches = WorkerTable<WorkerKey, TokenOutcome>;

/// The client secret on the clipboard serves for this one request, which runs on a worker of
/// `fetches`; `store_fetched_twitch_tokens` puts what it brings into the vault.
void fetch_twitch_token_with_clipboard(const sdk::Host& host, const Endpoints& endpoints,
                                       TokenFetches& fetches);
/// On the frame thread.
void store_fetched_twitch_tokens(const sdk::Host& host, TokenFetches& fetches);

/// A line for each service, with the vault's errors.
void log_credentials_status(const sdk::Host& host);
/// One line for all.
void log_credentials_summary(const sdk::Host& host);

}  // namespace tindral::plugin::castway
