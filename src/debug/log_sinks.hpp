#pragma once

#include <memory>
#include <string>

#include "debug/logger.hpp"

namespace tindral::debug {

/// Coloured lines on standard error.
std::unique_ptr<LogSink> make_console_sink();

// These two empty their file and make the folders that lead to it. When it cannot be opened, they
// drop what they are given.

/// The console's lines without the colours.
std::unique_ptr<LogSink> make_file_sink(const std::string& path);
/// One JSON object a line.
std::unique_ptr<LogSink> make_json_sink(const std::string& path);

}  // namespace tindral::debug
