// The user copies a credential and runs an action, which puts it into the vault. The log names
// credentials by their vault keys and never holds a value.
#pragma once

#include "castway/resolve/secrets.hpp"
#include "castway/workers/endpoints.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

void set_credential_from_clipboard(const sdk::Host& host, secrets::Credential credential);
void clear_credential(const sdk::Host& host, secrets::Credential credential);

/// The client secret on the clipboard serves for this one request, during which the frame stalls.
void fetch_twitch_token_with_clipboard(const sdk::Host& host, const Endpoints& endpoints);

/// A line for each service, with the vault's errors.
void log_credentials_status(const sdk::Host& host);
/// One line for all.
void log_credentials_summary(const sdk::Host& host);

}  // namespace tindral::plugin::castway
