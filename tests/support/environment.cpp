#include "support/environment.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tindral::test {
namespace {

namespace fs = std::filesystem;

void set_variable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

void require_isolation() {
    if (std::getenv("TINDRAL_ISOLATED") == nullptr) {
        std::fputs("This program uses the network. Run it through scripts/sandbox.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
}

fs::path source_dir() {
    return SOURCE_DIR;
}

fs::path build_dir() {
    return BUILD_DIR;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

fs::path write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(fs::absolute(path).parent_path());
    if (!(std::ofstream(path, std::ios::binary) << content << std::flush)) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

fs::path write_script(const fs::path& path, std::string_view body) {
    write_file(path, "#!/bin/sh\n" + std::string(body) + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TempDir::TempDir() {
    std::string name = fs::temp_directory_path() / "test.XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make " + name);
    }
    path_ = name;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    if (const char* previous = std::getenv(name_.c_str())) {
        previous_ = previous;
    }
    set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() {
    set_variable(name_, previous_);
}

}  // namespace tindral::test
