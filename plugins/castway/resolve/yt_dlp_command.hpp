#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "castway/resolve/resolve_models.hpp"

namespace tindral::plugin::castway {

/// The time limit of a run that resolves or searches.
inline constexpr std::chrono::seconds kYtDlpTimeout{30};

/// How every such run begins: the program, the options that say what it prints, those that keep its
/// output plain, and the browser to take cookies from if one is wanted and named.
std::vector<std::string> begin_ytdlp_command(const std::string& ytdlp_path,
                                             std::initializer_list<const char*> mode,
                                             bool use_browser_cookies,
                                             const std::string& cookie_browser);

std::vector<std::string> build_resolve_command(const std::string& ytdlp_path,
                                               const ResolveRequest& request);

/// The command as one line for the log, which does not tell where the cookies come from.
std::string describe_command(const std::vector<std::string>& command);

}  // namespace tindral::plugin::castway
