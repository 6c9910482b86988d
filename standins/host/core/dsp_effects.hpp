#pragma once

#include <memory>
#include <span>
#include <vector>

namespace tindral::host {

class DspProcessor {
public:
    virtual ~DspProcessor() = default;

    /// Works in place. `params` are in the order of the type's.
    virtual void process(std::span<float> samples, std::span<const float> params) = 0;
};

struct DspParam {
    const char* id;
    const char* label;
    float min;
    float max;
    float step;
    float initial;
};

struct DspType {
    const char* id;
    const char* name;
    std::vector<DspParam> params;
    std::unique_ptr<DspProcessor> (*make)();
};

std::span<const DspType> dsp_catalog();

}  // namespace tindral::host
