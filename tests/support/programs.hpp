#pragma once

#include <filesystem>
#include <string>

namespace tindral::test {

/// Runs a shell command that makes a fixture, in `folder`. Throws when it fails.
void run_tool(const std::filesystem::path& folder, const std::string& command);

}  // namespace tindral::test
