#pragma once

#include <string>

namespace tindral::host {

/// The clipboard and the browser. As it stands it keeps the one to itself and has none of the
/// other.
class Desktop {
public:
    virtual ~Desktop() = default;

    /// Valid until the next call.
    virtual const char* clipboard() { return clipboard_.c_str(); }
    virtual void set_clipboard(const std::string& text) { clipboard_ = text; }

    /// False when no browser could be started.
    virtual bool open_url(const std::string& /*url*/) { return false; }

private:
    std::string clipboard_;
};

}  // namespace tindral::host
