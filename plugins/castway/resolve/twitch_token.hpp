#pragma once

#include <string>

#include "castway/workers/endpoints.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway::secrets {

/// Trades the client's id and secret for an app access token and puts that into the vault. Blocks
/// for the length of the request. On failure nothing is stored and `error`, if given, says why.
bool fetch_twitch_app_token(const sdk::Host& host, const Endpoints& endpoints,
                            const std::string& client_id, const std::string& client_secret,
                            std::string* error);

}  // namespace tindral::plugin::castway::secrets
