// The dedicated host's options, stop signals and loop.
// Contents: options · stop signal · loop.
#include "host/zv_server_loop.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_system.hpp"
#include "net/zv_command_line.hpp"
#include "net/zv_match_server.hpp"
#include "net/zv_protocol.hpp"
#include "run/zv_recorder.hpp"

// --- options -------------------------------------------------------------------------------------

namespace {
bool is_option(const std::string& arg, std::string_view name) {
    return arg == name || (arg.size() == name.size() + 2 && arg.compare(0, 2, "--") == 0 &&
                           std::string_view(arg).substr(2) == name);
}

// Reads the value without consuming it: parse() still visits the next argument as a possible
// option. Empty when the option comes last or its value gives no integer.
std::optional<int64_t> integer_after(std::span<const std::string> args, size_t i) {
    if (i + 1 >= args.size()) return std::nullopt;
    return ZVCommandLine::integer(args[i + 1]);
}

// A week: far beyond any series, and far from overflowing in nanoseconds.
constexpr int64_t MAX_DRAIN_SECONDS = 7 * 24 * 3600;
} // namespace

// Starts from the defaults and overwrites them as options turn up. An option is marked as seen
// before its value is read, so with "--port 7000 --port 8000" the port stays 7000, and a missing
// value leaves the default in place.
ZVServerOptions ZVServerOptions::parse(std::span<const std::string> args) {
    ZVServerOptions options;
    options.udp_port = ZVProtocol::udp_port();
    options.keep_replays = ZVRecorder::KEPT_PER_KIND;
    bool port_seen = false, web_seen = false, keep_seen = false, metrics_seen = false, drain_seen = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!port_seen && is_option(args[i], "port")) {
            port_seen = true;
            if (auto n = integer_after(args, i)) options.udp_port = *n;
        } else if (!web_seen && is_option(args[i], "web")) {
            web_seen = true;
            // Naming the option is enough to open the gate: without a number it takes the default
            // port.
            options.web_port = integer_after(args, i).value_or(ZVServerLoop::DEFAULT_WEB_PORT);
        } else if (!keep_seen && args[i] == "--garder") {
            keep_seen = true;
            if (auto n = integer_after(args, i)) options.keep_replays = std::max<int64_t>(*n, 0);
        } else if (!metrics_seen && args[i] == "--metrics" && i + 1 < args.size()) {
            metrics_seen = true;
            const std::string& value = args[i + 1];
            // The last colon separates the port, so an address may contain colons itself:
            // "[::1]:9100" gives "[::1]" and 9100, while ":9100" keeps the default address.
            const size_t colon = value.rfind(':');
            const std::optional<int64_t> port =
                ZVCommandLine::integer(colon == std::string::npos ? value : value.substr(colon + 1));
            // Address and port change together or not at all; a port outside 1 to 65535 leaves the
            // endpoint off.
            if (port && *port > 0 && *port <= 65535) {
                options.metrics_port = *port;
                if (colon != std::string::npos && colon > 0) options.metrics_address = value.substr(0, colon);
            }
        } else if (args[i] == "--agones") {
            options.agones = true;
        } else if (!drain_seen && args[i] == "--drain") {
            drain_seen = true;
            if (auto n = integer_after(args, i))
                options.drain_seconds = std::clamp<int64_t>(*n, 0, MAX_DRAIN_SECONDS);
        }
    }
    return options;
}

// --- stop signal ---------------------------------------------------------------------------------

namespace {
// Drains asked (SIGTERM), and an immediate stop (SIGINT, request()).
volatile std::sig_atomic_t term_count = 0;
volatile std::sig_atomic_t immediate_flag = 0;
// What install() found, kept so that uninstall() can put it back.
struct sigaction previous_int {};
struct sigaction previous_term {};
bool installed = false;

// Runs in the middle of whatever the process was doing, so it only sets flags and makes calls
// allowed in a signal handler. Printing and stopping are left to the loop, which reads the flags
// between ticks.
extern "C" void on_stop_signal(int signal) {
    if (signal == SIGTERM) {
        if (term_count < 2) term_count = term_count + 1;
        // The default comes back after the second: a third ends a shutdown
        // that hangs.
        if (term_count >= 2) {
            struct sigaction fallback {};
            fallback.sa_handler = SIG_DFL;
            sigemptyset(&fallback.sa_mask);
            sigaction(SIGTERM, &fallback, nullptr);
        }
    } else {
        immediate_flag = 1;
    }
}
} // namespace

void ZVStopSignal::install() {
    // A second install would save our own handler as the previous one, and uninstall() could no
    // longer restore the original.
    if (installed) return;
    // The flags stay zero for SIGTERM because its handler must survive the first signal to count
    // the second.
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previous_term);
    // The default comes back after the first SIGINT: a second Ctrl-C ends a
    // shutdown that hangs.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previous_int);
    installed = true;
}

void ZVStopSignal::uninstall() {
    if (!installed) return;
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    installed = false;
}

bool ZVStopSignal::requested() { return term_count > 0 || immediate_flag != 0; }
bool ZVStopSignal::drain_requested() { return term_count > 0; }
bool ZVStopSignal::immediate() { return immediate_flag != 0 || term_count >= 2; }
void ZVStopSignal::request() { immediate_flag = 1; }
// Resets the flags but not the handlers. It belongs before install(), as in serve(): called later,
// it could erase a signal that has just arrived.
void ZVStopSignal::clear() {
    term_count = 0;
    immediate_flag = 0;
}

// --- loop ----------------------------------------------------------------------------------------

ZVServerLoop::ZVServerLoop(ZVServedHost& host, int64_t udp_port, int64_t web_port, ZVHostClock& clock)
    : _host(host), _udp_port(udp_port), _web_port(web_port), _clock(clock),
      _keep_replays(ZVRecorder::KEPT_PER_KIND) {}

ZVServerLoop::~ZVServerLoop() { shutdown(); }

void ZVServerLoop::_print_line(const std::string& line) const {
    if (_print) {
        _print(line);
        return;
    }
    // Flushed line by line, so the output shows at once even when it goes to a pipe or a file.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool ZVServerLoop::start() {
    if (_started) return true;
    int64_t expected = ZVProtocol::udp_port();
    // A different port only earns a warning; the host still starts on the one requested.
    if (_udp_port != expected) {
        ZVLog::warnf("compatibilité %d servie sur le port %d, les applis l'attendent sur %d",
                     ZVProtocol::COMPAT, _udp_port, expected);
    }
    // The replay setting is handed over here, so set_keep_replays() has no effect once the loop
    // has started.
    _host.configure_replays(true, _keep_replays);
    if (!_host.start(_udp_port)) {
        _print_line(ZVFormat::sprintf("Zelvorant : démarrage impossible sur le port %d", _udp_port));
        return false;
    }
    _started = true;
    _shut = false;
    // The web gate is optional: if it fails to open, its line is not printed and the host goes on
    // with UDP alone.
    if (_web_port > 0 && _host.open_web(_web_port)) {
        _print_line(ZVFormat::sprintf("Point d'accès web sur le port %d", _web_port));
    }
    _print_line(ZVFormat::sprintf("Zelvorant — serveur dédié sur le port %d", _udp_port));
    _print_line(ZVSystem::runtime_text() + ZVFormat::sprintf(" · pas fixe %d Hz · instantanés %d Hz",
                                                             TICK_RATE,
                                                             TICK_RATE / ZVMatchServer::SNAPSHOT_EVERY));
    // Taken last, so the time spent starting up is not counted in the first step().
    _last_ns = _clock.now_ns();
    return true;
}

int64_t ZVServerLoop::frame(int64_t frame_ns) {
    if (!_started || _shut) return 0;
    // A clock that steps backwards counts as no time elapsed.
    frame_ns = std::max<int64_t>(frame_ns, 0);
    int64_t kept = std::min(frame_ns, MAX_FRAME_NS);
    // What the cap cuts off is lost for good; only counted.
    _lost += (frame_ns - kept) % UNITS_PER_TICK * TICK_RATE;
    // Whole seconds are converted apart from the remainder, which keeps the products small, and
    // _lost carries fractions of a tick to later frames. At 60 ticks per second, an excess of 2.5
    // s gives 120 + 30 = 150 missed ticks.
    int64_t missed = (frame_ns - kept) / UNITS_PER_TICK * TICK_RATE + _lost / UNITS_PER_TICK;
    _lost %= UNITS_PER_TICK;
    _missed_total += missed;
    _missed_window += missed;

    // Less than one tick is left over from the previous frame, so the cap also bounds the ticks
    // run here: 15 at 60 ticks per second.
    _accumulator += kept * TICK_RATE;
    int64_t run = 0;
    const int64_t frame_start = _clock.now_ns();
    while (_accumulator >= UNITS_PER_TICK) {
        // At 60 ticks per second, 300,000,000 units left after this line mean that the tick fell
        // due 5 ms before the frame began.
        _accumulator -= UNITS_PER_TICK;
        // The tick fell due when the accumulator reached it: what it holds
        // beyond that is how long ago, plus the ticks run before it here.
        const int64_t late_ns = _accumulator / TICK_RATE + (_clock.now_ns() - frame_start);
        _tick(late_ns, run > 0);
        ++run;
    }
    return run;
}

void ZVServerLoop::_tick(int64_t late_ns, bool caught_up) {
    // A tick counts as late when it follows another in the same frame, or starts more than one
    // whole tick after it was due.
    if (caught_up || late_ns * TICK_RATE > UNITS_PER_TICK) {
        ++_late_window;
        ++_late_total;
    }
    // Only the host's poll is timed; companions and printing stay out of the figures.
    int64_t before = _clock.now_ns();
    _host.poll();
    int64_t took = _clock.now_ns() - before;
    _histogram.record(took);
    if (took * TICK_RATE > UNITS_PER_TICK) ++_slow_window;
    ++_ticks;
    // Companions are told before the window is cleared, so stats() still holds the full window for
    // them on a status tick.
    for (ZVLoopCompanion* companion : _companions) companion->ticked(took);
    if (_ticks % STATUS_EVERY == 0) {
        _print_line(ZVFormat::sprintf("[%s] %s", utc_text(_clock.utc_seconds()), _host.status()));
        // The figures must be read before the resets below, which start a new window; the totals
        // carry on.
        _print_line(load_line(stats()));
        _histogram.clear();
        _slow_window = 0;
        _late_window = 0;
        _missed_window = 0;
    }
}

int64_t ZVServerLoop::step() {
    int64_t now = _clock.now_ns();
    int64_t elapsed = now - _last_ns;
    // Set before the ticks run, so the time they take counts in the next frame instead of being
    // lost.
    _last_ns = now;
    return frame(elapsed);
}

// Fixes the deadline once: run() checks _draining first, so further requests do not extend it.
void ZVServerLoop::_begin_drain() {
    _draining = true;
    _drain_until_ns = _clock.now_ns() + _drain_ns;
    _host.begin_drain();
    _print_line(ZVFormat::sprintf("Arrêt demandé : plus de nouvelle table, %d en cours (%d s au plus)",
                                  _host.open_tables(), _drain_ns / 1'000'000'000));
}

bool ZVServerLoop::_drain_over() {
    const int64_t open = _host.open_tables();
    // Tested before the deadline, so a drain that starts with no table open ends at once, and one
    // that finishes late is not reported as interrupted.
    if (open == 0) {
        _print_line("Tables terminées : arrêt");
        return true;
    }
    if (_clock.now_ns() > _drain_until_ns) {
        _print_line(ZVFormat::sprintf("Délai d'arrêt écoulé : %d tables interrompues", open));
        return true;
    }
    return false;
}

void ZVServerLoop::run() {
    if (!_started) return;
    // This check also acts: it prints, and it starts the drain. An immediate stop is looked at
    // first and so cuts short a drain under way.
    auto stopping = [this] {
        if (_stop || ZVStopSignal::immediate()) {
            if (_draining && _host.open_tables() > 0)
                _print_line(
                    ZVFormat::sprintf("Arrêt immédiat : %d tables interrompues", _host.open_tables()));
            return true;
        }
        if (!_draining && (_drain_asked || ZVStopSignal::drain_requested())) _begin_drain();
        return _draining && _drain_over();
    };
    while (!stopping()) {
        step();
        // Checked again so that a stop asked during the tick does not wait out the sleep. Leaving
        // by break avoids a third call, which would print the closing line twice.
        if (stopping()) break;
        // The next tick is due once the accumulator holds a whole one.
        int64_t units = UNITS_PER_TICK - _accumulator;
        // Rounded up, since waking a nanosecond early would find no tick due. At 60 ticks per
        // second an empty accumulator gives 16,666,667 ns.
        int64_t wait_ns = (units + TICK_RATE - 1) / TICK_RATE;
        // Counted from the start of the frame, not from now, so the time spent in the ticks
        // shortens the sleep.
        _clock.sleep_until_ns(_last_ns + wait_ns);
    }
    shutdown();
}

// run() and the destructor both end here; the flag, set first, makes the second call do nothing.
// After a failed start there is nothing to stop, so the host is left alone. Replays are finished
// before the host stops.
void ZVServerLoop::shutdown() {
    if (!_started || _shut) return;
    _shut = true;
    _host.finish_replays();
    _host.stop();
}

double ZVServerLoop::accumulator_seconds() const {
    // Units are nanoseconds × TICK_RATE, so both factors are divided out to get seconds.
    return static_cast<double>(_accumulator) / static_cast<double>(UNITS_PER_TICK * TICK_RATE);
}

// Mixes two spans: the histogram and the window counters go back to the last load line, the totals
// to the loop's creation.
ZVTickStats ZVServerLoop::stats() const {
    ZVTickStats s;
    s.ticks = _histogram.count();
    s.p50_ms = static_cast<double>(_histogram.quantile_ns(0.50)) / 1e6;
    s.p99_ms = static_cast<double>(_histogram.quantile_ns(0.99)) / 1e6;
    s.max_ms = static_cast<double>(_histogram.max_ns()) / 1e6;
    s.slow = _slow_window;
    s.late = _late_window;
    s.late_total = _late_total;
    s.missed = _missed_window;
    s.missed_total = _missed_total;
    return s;
}

std::string ZVServerLoop::load_line(const ZVTickStats& s) {
    return ZVFormat::sprintf("[charge] %d ticks · p50 %.3f ms · p99 %.3f ms · max %.3f ms · %d trop longs · "
                             "%d en retard ou rattrapés (%d au total) · %d manqués (%d au total)",
                             s.ticks, s.p50_ms, s.p99_ms, s.max_ms, s.slow, s.late, s.late_total, s.missed,
                             s.missed_total);
}

std::string ZVServerLoop::utc_text(int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    // This text stays as the result if the conversion fails.
    char text[32] = "1970-01-01T00:00:00";
    if (gmtime_r(&t, &tm)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

int ZVServerLoop::serve(std::span<const std::string> args, ZVServedHost& host,
                        std::span<ZVLoopCompanion* const> companions) {
    ZVServerOptions options = ZVServerOptions::parse(args);
    ZVServerLoop loop(host, options.udp_port, options.web_port);
    loop.set_keep_replays(options.keep_replays);
    loop.set_drain_seconds(options.drain_seconds);
    ZVStopSignal::clear();
    ZVStopSignal::install();
    // On failure the companions have not been told anything, so only the signal handlers need
    // undoing.
    if (!loop.start()) {
        ZVStopSignal::uninstall();
        return 1;
    }
    // Companions join once the ports are open, so started() can rely on a running host.
    for (ZVLoopCompanion* companion : companions) {
        loop.add_companion(*companion);
        companion->started(loop, options);
    }
    loop.run();
    // run() has already shut the host down by now. The handlers stay in place until every
    // companion has stopped.
    for (ZVLoopCompanion* companion : companions) companion->stopped();
    ZVStopSignal::uninstall();
    return 0;
}
