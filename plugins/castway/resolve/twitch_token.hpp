#pragma once

#include <string>

#include "castway/workers/cancel_flag.hpp"
#include "castway/workers/endpoints.hpp"
#include "render/expected.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway::secrets {

/// Trades the client's id and secret for an app access token. Blocks for the length of the
/// request, or until `cancel` is set; it needs no host, so any thread may ask.
Expected<std::string, std::string> request_twitch_app_token(const Endpoints& endpoints,
                                                            const std::string& client_id,
                                                            const std::string& client_secret,
                                                            const CancelFlag* cancel = nullptr);

/// Puts a token into the vault. On failure `error`, if given, says why.
bool store_twitch_app_token(const sdk::Host& host, const std::string& token, std::string* error);

/// Both, one after the other. On failure nothing is stored and `error`, if given, says why.
bool fetch_twitch_app_token(const sdk::Host& host, const Endpoints& endpoints,
                            const std::string& client_id, const std::string& client_secret,
                            std::string* error);

}  // namespace tindral::plugin::castway::secrets
