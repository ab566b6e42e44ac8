/*
 * Plays a fixed list of seeds, prints a fingerprint for each, compares them with a stored
 * reference and shows progress and verdict on a panel that fills the window. ZVGateScreen::frame
 * drives ZVGateRun::step at most once per frame, from the second frame on, then copies the run's
 * texts into its labels, lays them out and draws. A run counts as done once its verdict leaves
 * PENDING, which happens inside the step that plays the last seed. The same verdict supplies the
 * printed line, the label's text and colour, and the exit status.
 */
#include "view/zv_gate_screen.hpp"

#include <algorithm>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_system.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_gate.hpp"
#include "run/zv_text.hpp"
#include "view/zv_renderer.hpp"

// ---------------------------------------------------------------------------
// The run

namespace {

// A reference entry as the 32-bit value it should hold; nullopt when it is not one.
std::optional<uint64_t> reference_value(const ZVJson& v) {
    // Asked before the signed case, so a value above the int64_t range is read without passing
    // through a signed type.
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i >= 0) return static_cast<uint64_t>(i);
    }
    return std::nullopt;
}

// Nullopt means the text could not be read, did not parse or is not an object. An object without a
// fingerprints array gives an empty list, which fails the size check in step. An entry that is no
// non-negative integer keeps its slot as nullopt, so later entries still line up with their seeds.
std::optional<std::vector<std::optional<uint64_t>>> read_reference() {
    auto text = ZVFiles::read_text(ZVGate::reference_path());
    if (!text) return std::nullopt;
    auto doc = ZVJsonIO::parse(*text);
    if (!doc || !doc->is_object()) return std::nullopt;
    std::vector<std::optional<uint64_t>> values;
    if (const ZVJson* f = zvjson::find(*doc, "fingerprints"); f && f->is_array())
        for (const ZVJson& v : *f) values.push_back(reference_value(v));
    return values;
}

// Figure spaces are as wide as digits: the padded seeds line up as columns.
std::string as_columns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += "\u2007";
        else
            out += c;
    }
    return out;
}

} // namespace

ZVGateRun::ZVGateRun(std::ostream& out, const ZVText& text, MatchFn match)
    : _out(out), _text(text), _match(std::move(match)) {
    if (!_match) {
        // The closure holds its own supers, so the content is loaded once here and not again for
        // each seed.
        _match = [supers = ZVContent::load().supers](int64_t seed) {
            return ZVGate::run_match(seed, supers);
        };
    }
    _reference = read_reference();
    _out << "\n" << ZVFormat::sprintf("Épreuve du déterminisme — %s", system_line()) << "\n";
    _out.flush();
}

std::string ZVGateRun::system_line() {
    std::string line = ZVSystem::os_name();
    if (ZVSystem::in_browser()) line += " · navigateur";
    return line + " · " + ZVSystem::arch_name() + " · " + ZVSystem::runtime_text();
}

void ZVGateRun::step() {
    if (done()) return;
    // The number of stored fingerprints is also the index of the next seed, so _prints must grow
    // by exactly one per step.
    const size_t i = _prints.size();
    const int64_t seed = ZVGate::SEEDS[i];
    const uint32_t print = _match(seed);
    _prints.push_back(print);
    _out << ZVFormat::sprintf("  graine %-8d %016x", seed, static_cast<uint64_t>(print)) << "\n";
    if (_prints.size() < ZVGate::SEEDS.size()) {
        _out.flush();
        return;
    }
    // A reference of the wrong length counts as no reference, not as a difference: one entry short
    // of the seeds gives NO_REFERENCE, and status() stays 0.
    if (!_reference || _reference->size() != ZVGate::SEEDS.size()) {
        _verdict = Verdict::NO_REFERENCE;
    } else {
        for (size_t k = 0; k < _prints.size(); ++k) {
            const auto& want = (*_reference)[k];
            // An unusable entry counts as differing. The comparison is made in 64 bits, so a
            // reference value above 32 bits differs instead of being cut down to a match.
            if (!want || *want != _prints[k]) _differing.push_back(ZVGate::SEEDS[k]);
        }
        _verdict = _differing.empty() ? Verdict::SAME : Verdict::DIFFERENT;
    }
    // verdict_text reads _verdict and _differing, so both must be settled before this line.
    _out << verdict_text() << "\n";
    _out.flush();
}

std::string ZVGateRun::verdict_text() const {
    switch (_verdict) {
    case Verdict::NO_REFERENCE:
        return _text.t("ui.gate.noref");
    case Verdict::SAME:
        return _text.t("ui.gate.same");
    case Verdict::DIFFERENT: {
        std::string seeds;
        // Seeds 3 and 8 give "3, 8": the separator is added only once the string holds something.
        for (int64_t s : _differing) seeds += (seeds.empty() ? "" : ", ") + std::to_string(s);
        return _text.t("ui.gate.diff", seeds);
    }
    case Verdict::PENDING:
        break;
    }
    return {};
}

uint32_t ZVGateRun::verdict_color() const {
    switch (_verdict) {
    case Verdict::NO_REFERENCE:
        return NOREF_COLOR;
    case Verdict::SAME:
        return SAME_COLOR;
    case Verdict::DIFFERENT:
        return DIFF_COLOR;
    case Verdict::PENDING:
        break;
    }
    return 0x8fa6b4;
}

std::string ZVGateRun::results_text() const {
    std::string text;
    for (size_t i = 0; i < _prints.size(); ++i) {
        if (i > 0) text += "\n";
        text += ZVFormat::sprintf("%-9d %s", ZVGate::SEEDS[i], ZVFormat::hex16(_prints[i]));
    }
    return text;
}

// ---------------------------------------------------------------------------
// The screen

ZVGateScreen::ZVGateScreen(ZVClientContext& context, bool headless, std::ostream& out)
    : _context(context), _headless(headless), _run(out, context.text) {
    // _panel, _results, _verdict and _back point into the widget tree under _ui.root and do not
    // own what they point to.
    _panel = &_ui.root.add<ZVPanel>();
    _panel->set_color(ZVRgba::hex(PANEL_COLOR));
    _panel->padding = 36.0f;
    ZVStack& column = _panel->add<ZVStack>();
    column.vertical = true;
    column.spacing = 16.0f;
    ZVLabel& title = column.add<ZVLabel>(_context.text.t("ui.gate.title"), 34.0f, ZVRgba::hex(0xe8eef3));
    title.align = ZVAlign::START;
    ZVLabel& system = column.add<ZVLabel>(ZVGateRun::system_line(), 17.0f, ZVRgba::hex(0x8fa6b4));
    system.align = ZVAlign::START;
    _results = &column.add<ZVLabel>(_context.text.t("ui.gate.working"), 22.0f, ZVRgba::hex(0xe8eef3));
    _results->align = ZVAlign::START;
    _verdict = &column.add<ZVLabel>("", 22.0f, ZVRgba::hex(0x8fa6b4));
    _verdict->wrap = true;
    _verdict->align = ZVAlign::FILL;
    _back = &column.add<ZVButton>(_context.text.t("ui.settings.back"), [this] { _closed = true; });
    _back->align = ZVAlign::START;
    _back->min_width = 160.0f;
}

void ZVGateScreen::on_event(const ZVInputEvent& event) {
    if (event.kind == ZVEventKind::BACK_REQUEST ||
        (event.kind == ZVEventKind::KEY && event.pressed && !event.repeat && event.key == ZVKey::ESCAPE)) {
        _closed = true;
        return;
    }
    // Widgets work in the 2D layer's units.
    ZVInputEvent scaled = event;
    const double scale = _context.renderer.content_scale();
    scaled.x /= scale;
    scaled.y /= scale;
    _ui.handle(scaled);
}

void ZVGateScreen::frame(double delta) {
    (void)delta;
    // The first frame shows the screen before any match runs.
    if (_frames > 0 && !_run.done()) {
        // The match runs to its end inside this call, so the frame drawn below already shows its
        // line.
        _run.step();
        _results->text = as_columns(_run.results_text());
        if (!_run.done()) _results->text += "\n" + _context.text.t("ui.gate.working");
        if (_run.done()) {
            _verdict->text = _run.verdict_text();
            _verdict->color = ZVRgba::hex(_run.verdict_color());
        }
    }
    ++_frames;

    ZVRenderer& renderer = _context.renderer;
    const ZVWindowState window = _context.platform.window();
    renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                         static_cast<float>(window.height), ZVRgba::hex(PANEL_COLOR));
    // The window size in the 2D layer's units: 1600 at a scale of 2 gives 800. on_event divides
    // pointer positions by the same scale, so hits agree with the layout.
    const float w = static_cast<float>(window.width) / renderer.content_scale();
    const float h = static_cast<float>(window.height) / renderer.content_scale();
    _panel->min_width = w;
    _panel->min_height = h;
    ZVUiContext ui{&renderer.ui(), &_context.shaper};
    _ui.layout(ui, w, h);
    _ui.draw(ui);
    renderer.end_frame();
    // Set only after end_frame, so a headless screen does not finish before a frame with the
    // verdict has been drawn.
    if (_run.done()) _verdict_drawn = true;
}
