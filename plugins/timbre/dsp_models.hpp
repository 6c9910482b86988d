// What the host says of its DSP engine: the catalog of effect types, and the chain of effects that
// the playback bus runs through. The readers never fail: an entry of the wrong shape is skipped,
// and a value of the wrong type keeps the default that it has here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/host.hpp"

namespace tindral::plugin::timbre {

struct DspParamSpec {
    std::string id{};
    std::string label{};
    float min = 0;
    float max = 1;
    float step = 0.01F;
    float default_value = 0;

    bool operator==(const DspParamSpec&) const = default;
};

struct DspEffectType {
    std::string type_id{};
    std::string display_name{};
    std::vector<DspParamSpec> params{};

    bool operator==(const DspEffectType&) const = default;
};

struct DspParamValue {
    std::string id{};
    float value = 0;

    bool operator==(const DspParamValue&) const = default;
};

struct DspChainEffect {
    std::uint32_t effect_id = 0;
    std::string type_id{};
    std::string display_name{};
    bool enabled = true;  ///< false while it is bypassed
    float wet = 1;
    std::vector<DspParamValue> params{};  ///< in the byte order of their ids

    bool operator==(const DspChainEffect&) const = default;
};

using DspCatalog = std::vector<DspEffectType>;
using DspChain = std::vector<DspChainEffect>;  ///< in the order of processing

/// The text may be null.
DspCatalog parse_catalog(const char* text);
DspChain parse_chain(const char* text);

/// Empty when the host has no such document.
DspCatalog fetch_catalog(const sdk::Host& host);
DspChain fetch_chain(const sdk::Host& host);

}  // namespace tindral::plugin::timbre
