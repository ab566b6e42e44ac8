#pragma once
// The dedicated host's loop: starts the game host on its ports, steps it at
// exactly TICK_RATE ticks per second of wall time (the accumulator counts in
// exact units, so nothing drifts), prints the host's status line and a load
// line every STATUS_EVERY ticks, and stops the host cleanly: at once on
// SIGINT, after draining its tables on SIGTERM. The clock is injected: tests
// drive it instead of sleeping.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/zv_tick_stats.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_ports.hpp"
#include "sim/zv_config.hpp"

// What the loop needs of the game host.
class ZVServedHost {
public:
    virtual ~ZVServedHost() = default;
    // Whether online replays are recorded, and how many of them pruning
    // keeps (0 keeps everything).
    virtual void configure_replays(bool record, int64_t keep) = 0;
    // Opens the UDP endpoint; false when it cannot.
    virtual bool start(int64_t udp_port) = 0;
    // Opens the web gate; false when it cannot (the gate logged why).
    virtual bool open_web(int64_t web_port) = 0;
    // One host tick.
    virtual void poll() = 0;
    // The host's status line.
    virtual std::string status() const = 0;
    // Writes the replays of the matches still being recorded.
    virtual void finish_replays() = 0;
    // Destroys the endpoint and stops the gate.
    virtual void stop() = 0;
    // Draining before a stop: no new table is paired; those open play on.
    virtual void begin_drain() {}
    // Tables still open.
    virtual int64_t open_tables() const { return 0; }
};

class ZVServerLoop;
struct ZVServerOptions;

// What runs beside the host in the dedicated loop (the metrics endpoint, the
// fleet agent): told when the ports are open, after every tick, and once the
// host has stopped. Nothing it does may wait.
class ZVLoopCompanion {
public:
    virtual ~ZVLoopCompanion() = default;
    virtual void started(ZVServerLoop& loop, const ZVServerOptions& options) = 0;
    virtual void ticked(int64_t took_ns) = 0;
    virtual void stopped() = 0;
};

struct ZVServerOptions {
    static constexpr int64_t DEFAULT_DRAIN_SECONDS = 600;

    int64_t udp_port = 0; // udp_port() of the current level unless "--port N"
    int64_t web_port = 0; // 0: no gate
    int64_t keep_replays = 0;
    // "--metrics PORT" or "--metrics ADDR:PORT": the metrics endpoint; 0: none.
    std::string metrics_address = "127.0.0.1";
    int64_t metrics_port = 0;
    // "--agones": the fleet lifecycle through the SDK sidecar's REST interface.
    bool agones = false;
    // "--drain S": how long running tables may go on after SIGTERM.
    int64_t drain_seconds = DEFAULT_DRAIN_SECONDS;

    // "--port N", "--web [N]" (also without their dashes), "--garder N",
    // "--metrics", "--agones" and "--drain"; the first occurrence of each counts.
    static ZVServerOptions parse(std::span<const std::string> args);
};

// The signals the loop reads between ticks. SIGTERM asks for a drain (no new
// table, the running ones finish); a second SIGTERM, SIGINT or request() asks
// to stop at once. A signal of a kind already seen at once ends the process.
class ZVStopSignal {
public:
    static void install();
    // Puts back the handlers found by install().
    static void uninstall();
    // Any stop, drained or immediate.
    static bool requested();
    static bool drain_requested();
    static bool immediate();
    static void request();
    static void clear();
};

class ZVServerLoop {
public:
    static constexpr int64_t STATUS_EVERY = 1800;
    static constexpr int64_t TICK_RATE = ZVConfig::TICK_RATE;
    static constexpr int64_t MAX_FRAME_NS = 250'000'000;
    static constexpr int64_t DEFAULT_WEB_PORT = ZVPorts::WEB_TCP;

    using Print = std::function<void(const std::string&)>;

    // Prints to standard output unless told otherwise.
    ZVServerLoop(ZVServedHost& host, int64_t udp_port, int64_t web_port = 0,
                 ZVHostClock& clock = ZVHostClock::system());
    // Stops the host if it was started.
    ~ZVServerLoop();
    ZVServerLoop(const ZVServerLoop&) = delete;
    ZVServerLoop& operator=(const ZVServerLoop&) = delete;

    void set_keep_replays(int64_t keep) { _keep_replays = keep; }
    void set_print(Print print) { _print = std::move(print); }
    // The longest a drain waits for running tables.
    void set_drain_seconds(int64_t seconds) { _drain_ns = seconds * 1'000'000'000; }
    // Told after every tick; it must outlive the loop's run.
    void add_companion(ZVLoopCompanion& companion) { _companions.push_back(&companion); }

    // Configures and starts the host and prints the start-up lines. False
    // (after "Zelvorant : démarrage impossible sur le port %d") when the UDP
    // port cannot be opened: the process then exits with status 1.
    bool start();
    // One frame of the given length: runs every tick that is due, the
    // frame capped at MAX_FRAME_NS (what lies beyond is counted as missed
    // ticks, never caught up). Returns the ticks run.
    int64_t frame(int64_t frame_ns);
    // One frame of the time elapsed on the clock since the previous one.
    int64_t step();
    // Steps and sleeps until the next tick is due, until a stop is requested
    // (signal or request_stop()), then shuts down. A drain (SIGTERM or
    // request_drain()) first stops pairing and keeps stepping until no table
    // is open or the drain time has passed.
    void run();
    void request_stop() { _stop = true; }
    void request_drain() { _drain_asked = true; }
    bool draining() const { return _draining; }
    // Finishes the replays, then stops the host; once only.
    void shutdown();

    int64_t ticks() const { return _ticks; }
    double accumulator_seconds() const;
    int64_t missed_total() const { return _missed_total; }
    int64_t late_total() const { return _late_total; }
    // Tick times and missed ticks since the last load line.
    ZVTickStats stats() const;

    // The load line for those figures, "[charge] ...".
    static std::string load_line(const ZVTickStats& stats);
    // YYYY-MM-DDTHH:MM:SS in UTC.
    static std::string utc_text(int64_t unix_seconds);

    // The whole dedicated host: options from the arguments, start, run until
    // a signal, the companions told along the way. Returns the process's exit
    // status.
    static int serve(std::span<const std::string> args, ZVServedHost& host,
                     std::span<ZVLoopCompanion* const> companions = {});

private:
    // The accumulator counts nanoseconds × TICK_RATE, so one tick is exactly
    // 10^9 units.
    static constexpr int64_t UNITS_PER_TICK = 1'000'000'000;

    // late_ns: how long after it fell due the tick starts; caught_up: it
    // follows another tick of the same frame.
    void _tick(int64_t late_ns, bool caught_up);
    void _print_line(const std::string& line) const;
    void _begin_drain();
    // True once the drain has nothing left to wait for.
    bool _drain_over();

    ZVServedHost& _host;
    int64_t _udp_port;
    int64_t _web_port;
    ZVHostClock& _clock;
    Print _print;
    int64_t _keep_replays;
    bool _started = false;
    bool _shut = false;
    bool _stop = false;
    int64_t _last_ns = 0;
    int64_t _accumulator = 0;
    int64_t _lost = 0;
    int64_t _ticks = 0;
    int64_t _missed_total = 0;
    int64_t _missed_window = 0;
    int64_t _slow_window = 0;
    int64_t _late_window = 0;
    int64_t _late_total = 0;
    ZVTickHistogram _histogram;
    std::vector<ZVLoopCompanion*> _companions;
    int64_t _drain_ns = ZVServerOptions::DEFAULT_DRAIN_SECONDS * 1'000'000'000;
    int64_t _drain_until_ns = 0;
    bool _drain_asked = false;
    bool _draining = false;
};
