/*
 * Keeps shader effects, attaches them to layers and runs their passes over a layer's image.
 * create() compiles the passes and reads the tunable values out of their source text; attach()
 * gives an effect its render targets for one layer. In each frame apply() hands the image from one
 * attachment to the next in order, and times each of them. An effect that proves too slow is
 * detached from all layers and reported through take_switched_off(). Targets and timer queries go
 * back to pools that later attachments and frames draw from.
 */
#include "host/desktop/gl_effects.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <numeric>
#include <sstream>

#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

constexpr float kSmallestScale = 1.0F / 64;
constexpr float kLargestScale = 2;

struct Declaration {
    std::string name;
    float initial = 0;
};

/// Reads a line of the form "uniform float NAME; // ... default=NUMBER ...".
std::optional<Declaration> parse_float_uniform(const std::string& line) {
    // Cutting at ';' or '=' leaves just the three words, so "uniform float u_glow; // default=0.4"
    // yields the name "u_glow" and the default 0.4.
    std::istringstream words(line.substr(0, line.find_first_of(";=")));
    std::string qualifier;
    std::string type;
    Declaration declared;
    // u_time is left out because run_passes() sets it itself in each pass.
    if (!(words >> qualifier >> type >> declared.name) || qualifier != "uniform" ||
        type != "float" || declared.name == "u_time") {
        return std::nullopt;
    }
    constexpr std::string_view kKey = "default=";
    if (const std::size_t key = line.find(kKey); key != std::string::npos) {
        // strtof stops behind the number and gives 0 if there is none; infinities and NaN become 0
        // as well.
        const float number = std::strtof(&line[key + kKey.size()], nullptr);
        declared.initial = std::isfinite(number) ? number : 0;
    }
    return declared;
}

/// Enough for two effects of the most passes to follow one another.
constexpr std::size_t kSpareTargets = 2 * (TINDRAL_FX_MAX_PASSES + 1);

// A frame is slow above 0.1 seconds. Three slow ones among the latest frames, or 0.5 seconds of
// slow time within the watched period, are too many.
constexpr double kSlowFrame = 0.1;
constexpr int kSlowFramesAllowed = 3;
constexpr double kMostSlowTime = 0.5;
/// Timings that the graphics driver may still owe before the host waits for the oldest.
constexpr std::size_t kTimingsInFlight = 3;

int scaled(int length, float scale) {
    // fmax returns the other operand for NaN, so a NaN scale becomes the smallest one. A length of
    // 20 at 1/64 would round down to 0 and is held at 1 pixel.
    const float held = std::fmin(std::fmax(scale, kSmallestScale), kLargestScale);
    return std::max(1, static_cast<int>(static_cast<float>(length) * held));
}

}  // namespace

// The first rule catches steady slowness, such as three frames of 0.11 seconds among the last ten.
// The second catches rare but long stalls: two frames of 0.25 seconds are enough, and so is a
// single one of 0.6.
bool too_slow(const std::deque<FrameCost>& costs, double now) {
    const auto slow = [](const FrameCost& cost) { return cost.seconds > kSlowFrame; };
    const auto latest =
        static_cast<std::ptrdiff_t>(std::min(costs.size(), GlEffects::kFramesWatched));
    const double slow_time =
        std::accumulate(costs.begin(), costs.end(), 0.0, [&](double sum, const FrameCost& cost) {
            const bool lately = cost.at > now - GlEffects::kSecondsWatched;
            return slow(cost) && lately ? sum + cost.seconds : sum;
        });
    return std::count_if(costs.end() - latest, costs.end(), slow) >= kSlowFramesAllowed ||
           slow_time >= kMostSlowTime;
}

// Returns 0 on failure, with the reason in creation_error_. The effect is stored only once all its
// passes have compiled, so a failure leaves nothing behind.
std::uint32_t GlEffects::create(Owner owner, const std::string& name,
                                const std::vector<EffectPass>& passes) {
    if (passes.empty() || passes.size() > TINDRAL_FX_MAX_PASSES) {
        creation_error_ = sdk::format("An effect has 1 to %d passes", TINDRAL_FX_MAX_PASSES);
        return 0;
    }
    Effect effect{owner, name, passes};
    for (const EffectPass& pass : passes) {
        auto compiled = ImagePass::compile(pass.source);
        if (!compiled) {
            creation_error_ = sdk::trim(compiled.error().message);
            return 0;
        }
        effect.passes.push_back(std::move(*compiled));
    }
    read_tunables(effect);
    creation_error_.clear();
    effects_.emplace(++last_id_, std::move(effect));
    return last_id_;
}

bool GlEffects::reload(std::uint32_t effect, int pass, const std::string& source) {
    Effect* found = find(effect);
    if (found == nullptr) {
        return false;
    }
    if (pass < 0 || pass >= std::ssize(found->passes)) {
        found->error = "No such pass";
        return false;
    }
    // Compiled before anything is replaced, so a source with an error leaves the old pass running
    // and only sets the message.
    auto compiled = ImagePass::compile(source);
    found->error = compiled ? "" : sdk::trim(compiled.error().message);
    if (compiled) {
        found->passes[pass] = std::move(*compiled);
        // read_tunables() works from the stored sources, so the new text must be in place before
        // it runs.
        found->sources[pass].source = source;
        read_tunables(*found);
    }
    return compiled.has_value();
}

void GlEffects::destroy(std::uint32_t effect) {
    remove_attachments([&](const Attachment& known) { return known.effect == effect; });
    effects_.erase(effect);
}

void GlEffects::remove_owned_by(Owner owner) {
    // The attachments go first, because the lookup of their owner needs the effect to exist still.
    // No attachment may outlive its effect; find() is dereferenced unchecked here and in
    // run_passes().
    remove_attachments([&](const Attachment& known) { return find(known.effect)->owner == owner; });
    std::erase_if(effects_, [&](const auto& entry) { return entry.second.owner == owner; });
}

// The predicate runs twice for an attachment, the second time after its targets were moved out, so
// it may look only at fields such as the effect, the layer or the owner. Targets beyond the pool's
// limit are released.
void GlEffects::remove_attachments(const std::function<bool(const Attachment&)>& which) {
    for (Attachment& attachment : attachments_) {
        if (which(attachment)) {
            std::ranges::move(attachment.outputs, std::back_inserter(spare_targets_));
            spare_targets_.push_back(std::move(attachment.previous_output));
        }
    }
    std::erase_if(attachments_, which);
    if (spare_targets_.size() > kSpareTargets) {
        spare_targets_.resize(kSpareTargets);
    }
}

// Id 0 asks for the error of the last create(). Null means either an unknown effect or no error;
// the pointer holds only until that message changes.
const char* GlEffects::last_error(std::uint32_t effect) {
    const Effect* found = find(effect);
    if (found == nullptr && effect != 0) {
        return nullptr;
    }
    const std::string& error = found != nullptr ? found->error : creation_error_;
    return error.empty() ? nullptr : error.c_str();
}

void GlEffects::attach(std::uint32_t effect, int layer, int order) {
    // An effect is attached to a layer at most once, so attaching it again just moves it to its
    // new order.
    detach(effect, layer);
    if (const Effect* found = find(effect)) {
        // upper_bound puts a newcomer behind those of equal order: a 5 added to 0, 5, 7 lands
        // between 5 and 7.
        const auto place = std::ranges::upper_bound(attachments_, order, {}, &Attachment::order);
        Attachment& attachment = *attachments_.insert(place, {effect, layer, order});
        const auto spare = [this] {
            render::RenderTarget target;
            if (!spare_targets_.empty()) {
                target = std::move(spare_targets_.back());
                spare_targets_.pop_back();
            }
            return target;
        };
        // One target for each pass, and one more for the last frame's result. Spare ones may still
        // hold another effect's picture, which is why run_passes() clears the predecessor at the
        // start.
        std::generate_n(std::back_inserter(attachment.outputs), found->passes.size(), spare);
        attachment.previous_output = spare();
    }
}

void GlEffects::detach(std::uint32_t effect, int layer) {
    remove_attachments(
        [&](const Attachment& known) { return known.effect == effect && known.layer == layer; });
}

const char* GlEffects::params_json(std::uint32_t effect) {
    const Effect* found = find(effect);
    if (found == nullptr) {
        return nullptr;
    }
    Json list = Json::array();
    for (const Tunable& tunable : found->tunables) {
        list.push_back({{"name", tunable.name}, {"type", "float"}, {"value", tunable.value}});
    }
    // The text lives in a member shared by all effects, so the returned pointer holds only until
    // the next call.
    params_json_ = dump_json(list);
    return params_json_.c_str();
}

void GlEffects::set_param(std::uint32_t effect, const std::string& name, float value) {
    Effect* found = find(effect);
    // Unknown effects, unknown names and numbers that are not finite are ignored without an error.
    if (found == nullptr || !std::isfinite(value)) {
        return;
    }
    const auto tunable = std::ranges::find(found->tunables, name, &Tunable::name);
    if (tunable != found->tunables.end()) {
        tunable->value = value;
    }
}

bool GlEffects::any_attached(int layer) const {
    return std::ranges::count(attachments_, layer, &Attachment::layer) > 0;
}

std::vector<SwitchedOff> GlEffects::take_switched_off() {
    // Empties the list as it hands it over, so each switch-off is reported once.
    return std::exchange(switched_off_, {});
}

GLuint GlEffects::apply(int layer, GLuint image, const EffectFrame& frame) {
    // The passes must overwrite their targets; blending left on would mix in what the targets held
    // before.
    glDisable(GL_BLEND);
    std::vector<std::uint32_t> too_costly;
    for (Attachment& attachment : attachments_) {
        if (attachment.layer != layer) {
            continue;
        }
        if (affordable(attachment, frame.time)) {
            image = run(attachment, image, frame);
        } else {
            // An effect over its budget is skipped at once and the image passes on unchanged.
            // Removal waits until the loop has ended, because it erases from the vector being
            // walked.
            too_costly.push_back(attachment.effect);
            // The costs cannot be empty here: without any, too_slow() returns false.
            const double slowest =
                std::ranges::max(attachment.costs, {}, &FrameCost::seconds).seconds;
            switched_off_.push_back({attachment.effect, find(attachment.effect)->name, slowest});
        }
    }
    for (const std::uint32_t effect : too_costly) {
        // Matches by effect alone, so being too slow on one layer removes it from the others too.
        remove_attachments([&](const Attachment& known) { return known.effect == effect; });
    }
    return image;
}

bool GlEffects::affordable(Attachment& attachment, double now) {
    while (!attachment.timings.empty()) {
        const GLuint query = attachment.timings.front().query.get();
        GLuint available = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
        // Results arrive some frames late. With fewer than three outstanding the host looks again
        // next frame; with three it reads the oldest anyway, which blocks until the driver has it
        // and so bounds the queue.
        if (available == 0 && attachment.timings.size() < kTimingsInFlight) {
            break;
        }
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
        // Filed under the time of the frame that was measured, not the one that collects the
        // result.
        attachment.costs.push_back(
            {attachment.timings.front().at, static_cast<double>(nanoseconds) / 1e9});
        spare_queries_.push_back(std::move(attachment.timings.front().query));
        attachment.timings.pop_front();
    }
    // Beyond the last ten frames only the slow ones of the last ten seconds count.
    std::deque<FrameCost>& costs = attachment.costs;
    // Only the front is dropped, so a recent slow frame also holds the quick ones behind it until
    // it is old enough.
    while (costs.size() > kFramesWatched &&
           (costs.front().seconds <= kSlowFrame || costs.front().at <= now - kSecondsWatched)) {
        costs.pop_front();
    }
    return !too_slow(costs, now);
}

// Asks the driver once and keeps the answer. Zero counter bits mean that it has no such timer.
bool GlEffects::timer_offered() {
    if (!timer_offered_) {
        GLint bits = 0;
        glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
        timer_offered_ = bits > 0;
    }
    return *timer_offered_;
}

// Where the driver has no timer, waiting for the passes to finish is what makes the time real.
GLuint GlEffects::run(Attachment& attachment, GLuint original, const EffectFrame& frame) {
    if (!timer_offered()) {
        const auto start = std::chrono::steady_clock::now();
        const GLuint output = run_passes(attachment, original, frame);
        glFinish();
        attachment.costs.push_back(
            {frame.time,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
        return output;
    }
    render::GlQuery query;
    if (spare_queries_.empty()) {
        query = render::GlQuery::create();
    } else {
        query = std::move(spare_queries_.back());
        spare_queries_.pop_back();
    }
    // OpenGL allows one active query of this kind at a time, so run_passes() must not begin
    // another.
    glBeginQuery(GL_TIME_ELAPSED, query.get());
    const GLuint output = run_passes(attachment, original, frame);
    glEndQuery(GL_TIME_ELAPSED);
    attachment.timings.push_back({std::move(query), frame.time});
    return output;
}

GlEffects::Effect* GlEffects::find(std::uint32_t effect) {
    const auto found = effects_.find(effect);
    return found != effects_.end() ? &found->second : nullptr;
}

// Across a reload a tunable keeps the value that it was given, unless its default was edited.
void GlEffects::read_tunables(Effect& effect) {
    const std::vector<Tunable> before = std::exchange(effect.tunables, {});
    for (const EffectPass& pass : effect.sources) {
        std::istringstream lines(pass.source);
        for (std::string line; std::getline(lines, line);) {
            const std::optional<Declaration> declared = parse_float_uniform(line);
            // A uniform declared in several passes becomes one tunable. The first declaration
            // supplies the default, and the value is set in each pass.
            if (!declared ||
                std::ranges::count(effect.tunables, declared->name, &Tunable::name) > 0) {
                continue;
            }
            const auto old = std::ranges::find(before, declared->name, &Tunable::name);
            // With a default of 0.4 and a value set to 0.7, a reload that still says 0.4 keeps
            // 0.7, while one that says 0.5 starts at 0.5.
            const bool kept = old != before.end() && old->initial == declared->initial;
            effect.tunables.push_back(
                {declared->name, declared->initial, kept ? old->value : declared->initial});
        }
    }
}

GLuint GlEffects::run_passes(Attachment& attachment, GLuint original, const EffectFrame& frame) {
    Effect& effect = *find(attachment.effect);
    const auto bind = [&](render::RenderTarget& target, float scale) {
        const glm::ivec2 size(scaled(frame.width, scale), scaled(frame.height, scale));
        target.bind(size.x, size.y);
        return size;
    };

    // The last frame's result becomes the predecessor, and the target that held the one before is
    // drawn over. Two targets are needed because a pass cannot read the texture that it draws
    // into.
    std::swap(attachment.previous_output, attachment.outputs.back());
    // Uses the last pass's scale, so the predecessor has the size of the result. It also makes
    // this target the one that the clear below acts on.
    bind(attachment.previous_output, effect.sources.back().scale);
    if (!std::exchange(attachment.started, true)) {
        // The first frame finds a transparent predecessor, in a target of its own or a spare one.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    GLuint input = original;
    for (std::size_t i = 0; i < effect.passes.size(); ++i) {
        ImagePass& pass = effect.passes[i];
        render::ShaderProgram& program = pass.use();
        // Binding the output is part of computing this argument and must happen before the draw.
        // The resolution is that of the pass's own target: 400 by 300 for a frame of 800 by 600 at
        // scale 0.5.
        program.set_vec2("u_resolution", bind(attachment.outputs[i], effect.sources[i].scale));
        program.set_vec2("u_cell_size", frame.cell_size);
        program.set_float("u_time", frame.time);
        for (const Tunable& tunable : effect.tunables) {
            program.set_float(tunable.name.c_str(), tunable.value);
        }
        pass.set_texture("u_original", 1, original);
        pass.set_texture("u_prev_frame", 2, attachment.previous_output.texture());
        pass.draw(input);
        // Each pass reads the one before it, while u_original stays the image that entered the
        // effect. The texture returned at the end belongs to the attachment's last target.
        input = attachment.outputs[i].texture();
    }
    return input;
}

}  // namespace tindral::host
