// One match server against 2 or 4 predicting clients over simulated links, every packet
// encoded and decoded as on the wire; the totals of a grid of link conditions and the tool
// that prints them.
// Contents: one match over simulated links · totals · the grid tool.
#include "net/zv_netsim.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>

#include "base/zv_format.hpp"
#include "base/zv_parallel.hpp"
#include "net/zv_link.hpp"
#include "net/zv_match_client.hpp"
#include "net/zv_match_server.hpp"
#include "net/zv_protocol.hpp"
#include "run/zv_content.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_state.hpp"

// --- one match over simulated links --------------------------------------------------------------

namespace {
// One player's side of the match. On all three links the sender uses send_to_b and the receiver
// receive_b, so end b is the client for down and reliable, and the server for up.
struct Seat {
    ZVMatchClient client;
    ZVAi hands;
    ZVLink down;     // snapshots, server to client
    ZVLink up;       // inputs, client to server
    ZVLink reliable; // the HELLO: delayed, never lost
    ZVNetsimClient figures;
    // Goes back to 0 at each agreeing snapshot; deliver keeps the longest run in figures.
    int64_t disagreeing = 0; // the current run of disagreeing snapshots
};

// Tells whether the latest event at or before this tick is at most DRIFT_WINDOW ticks old. Later
// events are skipped because the server runs ahead of a delayed snapshot: with events at 100 and
// 130, tick 104 passes over 130 and finds 100, which is 4 ticks back and inside the window of 6.
bool near_event(const std::vector<int64_t>& events, int64_t tick) {
    // Events are appended in tick order; only the last few can be near.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (*it > tick) continue;
        // The first event not later than the tick decides, as the remaining ones are older still.
        return tick - *it <= ZVNetsim::DRIFT_WINDOW;
    }
    return false;
}

// Hands a packet to the client and learns what it did by comparing the client's counters before
// and after. The counters must therefore be read before handle runs.
void deliver(Seat& seat, std::span<const uint8_t> packet, const std::vector<int64_t>& events) {
    ZVMatchClient& c = seat.client;
    const int64_t corrections = c.corrections;
    const int64_t agreed = c.agreed;
    const int64_t absorbed = c.snapshots_received - c.out_of_order;
    c.handle(packet);
    // A late snapshot raises both counts and leaves their difference unchanged, so it does not
    // touch the agreement figures. Neither does any other packet that absorbs no snapshot.
    if (c.snapshots_received - c.out_of_order == absorbed) return;
    ZVNetsimClient& f = seat.figures;
    const bool agrees = c.agreed > agreed;
    if (agrees && f.first_agreed_tick < 0) f.first_agreed_tick = c.server_tick();
    // Decoded a second time here just to read the reset bit.
    if (const std::optional<ZVSnapshotPacket> snapshot = ZVProtocol::decode_snapshot(packet))
        if (snapshot->reset) ++f.resets_seen;
    seat.disagreeing = agrees ? 0 : seat.disagreeing + 1;
    f.longest_disagreement = std::max(f.longest_disagreement, seat.disagreeing);
    // The window is measured on the host tick of the snapshot just absorbed, not on the tick at
    // which it arrived, so latency does not push it out of the window.
    if (!near_event(events, c.server_tick())) return;
    if (c.corrections > corrections) ++f.drift_corrections;
    if (!agrees) ++f.drift_disagreements;
}
} // namespace

// Each tick runs in a fixed order: clients receive, think and send; the server receives, steps and
// sends snapshots; then the links advance. The order makes a run repeatable and must stay the same
// for results to be comparable. After the match ends, the same loop goes on for the drain ticks.
ZVNetsimResult ZVNetsim::play(const ZVNetsimConfig& config) {
    ZVMatchServer server(config.seed, config.supers, &config.tuning, {}, {}, config.seats);
    // The loops below use the server's seat count, not the configured one.
    const int64_t seats = server.seats();

    std::vector<Seat> table;
    table.reserve(static_cast<size_t>(seats));
    for (int64_t p = 0; p < seats; ++p) {
        // Spaces out the link seeds so that no two links of a match share one: seed 1 gives 1001
        // to 1003 for seat 0 and 1011 to 1013 for seat 1. With four seats the largest offset is
        // 33, so neighbouring match seeds do not overlap either.
        const int64_t base = config.seed * 1000 + p * 10;
        Seat seat{ZVMatchClient(config.supers),
                  ZVAi::make(config.seed * 7 + 1 + p, p, config.ai_level),
                  ZVLink(base + 1),
                  ZVLink(base + 2),
                  ZVLink(base + 3),
                  ZVNetsimClient{}};
        // With four seats the partner sits opposite: 0 with 2, and 1 with 3.
        if (seats > 2) seat.hands.partner = (p + 2) % seats;
        seat.down.configure(config.latency_ticks, config.jitter_ticks, config.loss);
        seat.up.configure(config.latency_ticks, config.jitter_ticks, config.loss);
        seat.reliable.configure(config.latency_ticks, 0, 0.0);
        table.push_back(std::move(seat));
    }
    for (int64_t p = 0; p < seats; ++p) {
        Seat& seat = table[static_cast<size_t>(p)];
        // Sent before the first tick, and counted in the downward bytes like any snapshot.
        const ZVBytes hello = server.hello_for(p);
        seat.figures.bytes_down += static_cast<int64_t>(hello.size());
        ++seat.figures.packets_down;
        seat.reliable.send_to_b(hello);
    }

    ZVNetsimResult result;
    result.seats = seats;
    std::vector<int64_t> events; // host ticks of serves and super launches
    // The extra part covers a round trip at the longest delay: latency 6 and jitter 2 give 60 + 2
    // * 8 = 76 ticks.
    const int64_t drain = DRAIN_TICKS + 2 * (config.latency_ticks + config.jitter_ticks);
    int64_t end_at = -1;
    int64_t tick = 0;
    // While end_at is -1 the match is still running. If it ends during tick 999, end_at becomes
    // 1000, and with a drain of 76 the loop leaves tick at 1076.
    for (; end_at < 0 || tick < end_at + drain; ++tick) {
        for (Seat& seat : table) {
            // The reliable link is read first, so a HELLO arriving in the same tick as a snapshot
            // is handled before it.
            for (const auto& packet : seat.reliable.receive_b()) deliver(seat, packet, events);
            for (const auto& packet : seat.down.receive_b()) deliver(seat, packet, events);
            // Before it is ready the client has no state for the computer player to look at, so it
            // sends nothing.
            if (!seat.client.ready) continue;
            const ZVBytes input = seat.client.poll(seat.hands.think(*seat.client.state));
            seat.figures.bytes_up += static_cast<int64_t>(input.size());
            ++seat.figures.packets_up;
            seat.up.send_to_b(input);
        }
        // All arrived inputs go in before the step, so that they can still count for this tick.
        for (int64_t p = 0; p < seats; ++p)
            for (const auto& packet : table[static_cast<size_t>(p)].up.receive_b()) server.receive(p, packet);

        // Kept from before the step so that a launch is counted once, on entering ARMING, and not
        // on every tick spent there.
        const Super super_before = server.state().super_phase;
        const bool due = server.step();
        const ZVState& s = server.state();
        if (s.serve_event) {
            events.push_back(s.tick);
            ++result.serves;
        } else if (s.super_phase == Super::ARMING && super_before != Super::ARMING) {
            events.push_back(s.tick);
            ++result.launches;
        }
        // The step decides whether this is a snapshot tick; each seat then gets a snapshot of its
        // own.
        if (due) {
            for (int64_t p = 0; p < seats; ++p) {
                Seat& seat = table[static_cast<size_t>(p)];
                const ZVBytes snapshot = server.snapshot_for(p);
                seat.figures.bytes_down += static_cast<int64_t>(snapshot.size());
                ++seat.figures.packets_down;
                seat.down.send_to_b(snapshot);
            }
        }
        // Simulated time on the links passes only here, once per tick, after both sides have sent.
        for (Seat& seat : table) {
            seat.down.advance();
            seat.up.advance();
            seat.reliable.advance();
        }
        // Recorded only once, although the server keeps stepping through the drain. The + 1 turns
        // an index into a count: with max_ticks 10 the cut comes after tick 9. A match that is cut
        // leaves finished false.
        if (end_at < 0 && (server.is_over() || tick + 1 >= config.max_ticks)) {
            end_at = tick + 1;
            result.finished = server.is_over();
        }
    }

    // Read after the drain, so clients are compared with the server once the last snapshots had
    // time to arrive.
    const ZVState& final_state = server.state();
    result.match_ticks = end_at;
    result.ticks = tick;
    result.score0 = final_state.score0;
    result.score1 = final_state.score1;
    result.applied_from_buffer = server.applied_from_buffer();
    result.repeated_inputs = server.repeated_inputs();
    for (Seat& seat : table) {
        // These are the client's own counters; the drift, reset, disagreement and traffic figures
        // were gathered during the loop.
        const ZVMatchClient& c = seat.client;
        ZVNetsimClient& f = seat.figures;
        f.snapshots_received = c.snapshots_received;
        f.out_of_order = c.out_of_order;
        f.confirmed = c.confirmed;
        f.agreed = c.agreed;
        f.replay_steps = c.replay_steps;
        f.corrections = c.corrections;
        f.worst_correction = c.worst_correction;
        f.starved = c.starved;
        // A client that never got a state keeps same_end and same_generator false, and its
        // distance stays 0.
        if (c.state) {
            f.score0 = c.state->score0;
            f.score1 = c.state->score1;
            f.phase = c.state->phase;
            f.same_end = f.score0 == final_state.score0 && f.score1 == final_state.score1 &&
                         f.phase == final_state.phase;
            f.same_generator = c.state->rng.state == final_state.rng.state;
            f.final_puck_distance =
                std::sqrt((c.state->puck_x - final_state.puck_x) * (c.state->puck_x - final_state.puck_x) +
                          (c.state->puck_y - final_state.puck_y) * (c.state->puck_y - final_state.puck_y));
        }
        result.clients.push_back(f);
    }
    return result;
}

// --- totals --------------------------------------------------------------------------------------

void ZVNetsimTotals::add(const ZVNetsimResult& result) {
    ++matches;
    if (!result.finished) ++unfinished;
    match_ticks += result.match_ticks;
    serves += result.serves;
    launches += result.launches;
    applied_from_buffer += result.applied_from_buffer;
    repeated_inputs += result.repeated_inputs;
    for (const ZVNetsimClient& c : result.clients) {
        ++clients;
        if (c.same_end) ++clients_same_end;
        if (c.same_generator) ++clients_same_generator;
        // Added once per client: a match of 1000 ticks with two clients adds 2000 to
        // client_match_ticks but only 1000 to match_ticks. The rates divide by these sums and so
        // come out per client.
        client_ticks += result.ticks;
        client_match_ticks += result.match_ticks;
        sum.snapshots_received += c.snapshots_received;
        sum.out_of_order += c.out_of_order;
        sum.confirmed += c.confirmed;
        sum.agreed += c.agreed;
        sum.replay_steps += c.replay_steps;
        sum.corrections += c.corrections;
        sum.worst_correction = std::max(sum.worst_correction, c.worst_correction);
        sum.starved += c.starved;
        sum.drift_corrections += c.drift_corrections;
        sum.drift_disagreements += c.drift_disagreements;
        sum.longest_disagreement = std::max(sum.longest_disagreement, c.longest_disagreement);
        sum.bytes_up += c.bytes_up;
        sum.bytes_down += c.bytes_down;
        sum.packets_up += c.packets_up;
        sum.packets_down += c.packets_down;
    }
}

namespace {
// A denominator of zero gives 0, so a row without samples prints zeros instead of NaN or infinity.
double ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }
} // namespace

double ZVNetsimTotals::repeated_share() const {
    // With 950 inputs from the buffer and 50 repeated, the share is 50 / 1000 = 0.05.
    return ratio(static_cast<double>(repeated_inputs),
                 static_cast<double>(applied_from_buffer + repeated_inputs));
}

double ZVNetsimTotals::confirmed_share() const {
    return ratio(static_cast<double>(sum.confirmed), static_cast<double>(sum.absorbed()));
}

double ZVNetsimTotals::agreed_share() const {
    return ratio(static_cast<double>(sum.agreed), static_cast<double>(sum.absorbed()));
}

double ZVNetsimTotals::replay_per_snapshot() const {
    return ratio(static_cast<double>(sum.replay_steps), static_cast<double>(sum.absorbed()));
}

double ZVNetsimTotals::corrections_per_minute() const {
    // Client time, not match time: two clients over a one-minute match count as two minutes. The
    // drain is left out.
    const double minutes = static_cast<double>(client_match_ticks) / (60.0 * ZVConfig::TICK_RATE);
    return ratio(static_cast<double>(sum.corrections), minutes);
}

double ZVNetsimTotals::bytes_up_per_second() const {
    // Divides by all ticks, drain included, because packets are still sent and counted during the
    // drain.
    return ratio(static_cast<double>(sum.bytes_up) * ZVConfig::TICK_RATE, static_cast<double>(client_ticks));
}

double ZVNetsimTotals::bytes_down_per_second() const {
    return ratio(static_cast<double>(sum.bytes_down) * ZVConfig::TICK_RATE,
                 static_cast<double>(client_ticks));
}

// --- the grid tool -------------------------------------------------------------------------------

std::vector<ZVNetsimCell> ZVNetsim::grid() {
    // Gives 4 * 3 * 4 = 48 cells, with loss changing fastest, which is also the order of the
    // printed rows.
    std::vector<ZVNetsimCell> cells;
    for (int64_t latency : {0, 3, 6, 9})
        for (int64_t jitter : {0, 2, 4})
            for (double loss : {0.0, 0.02, 0.05, 0.10}) cells.push_back({latency, jitter, loss});
    return cells;
}

namespace {
// Accepts only text that is a number to its end: "12x" stops after two characters and is refused.
// Empty or overflowing text makes stoll throw, which also ends in false. On failure out keeps its
// value.
bool parse_int(const std::string& text, int64_t& out) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size()) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

// "L,J,P" with the loss P in percent.
bool parse_cell(const std::string& text, ZVNetsimCell& cell) {
    const size_t a = text.find(',');
    // Without a first comma, b becomes npos as well, so the single test below catches either
    // missing comma. In "6,2,5" the commas are at 1 and 3, which gives latency 6, jitter 2 and
    // loss 0.05.
    const size_t b = a == std::string::npos ? a : text.find(',', a + 1);
    if (b == std::string::npos) return false;
    int64_t latency = 0, jitter = 0;
    if (!parse_int(text.substr(0, a), latency) || !parse_int(text.substr(a + 1, b - a - 1), jitter))
        return false;
    try {
        size_t used = 0;
        const std::string p = text.substr(b + 1);
        const double percent = std::stod(p, &used);
        // Written as a negated range so that NaN, which stod can read, is refused too.
        if (used != p.size() || !(percent >= 0.0 && percent <= 100.0)) return false;
        cell = {latency, jitter, percent / 100.0};
    } catch (...) {
        return false;
    }
    // The cell is already filled when a negative value is refused here, so callers must go by the
    // result and not by the cell.
    return latency >= 0 && jitter >= 0;
}

// Losses are compared with a tolerance, since a percentage divided by 100 need not match a written
// constant to the last bit. Without it, a cell typed as 6,2,5 might not be recognised as the bar
// cell.
bool same_cell(const ZVNetsimCell& a, const ZVNetsimCell& b) {
    return a.latency_ticks == b.latency_ticks && a.jitter_ticks == b.jitter_ticks &&
           std::abs(a.loss - b.loss) < 1e-9;
}

// The column widths have to stay in step with the heading line that run prints.
std::string row(int64_t seats, const ZVNetsimCell& cell, const ZVNetsimTotals& t) {
    std::string line = ZVFormat::sprintf("%6d %7d %6d %6.0f%% |", seats, cell.latency_ticks,
                                         cell.jitter_ticks, cell.loss * 100.0);
    line += ZVFormat::sprintf(" %9.1f%% %7.1f%% |", t.confirmed_share() * 100.0, t.agreed_share() * 100.0);
    line += ZVFormat::sprintf(" %10.2f %8.2f %8.3f |", t.replay_per_snapshot(), t.corrections_per_minute(),
                              t.sum.worst_correction);
    line += ZVFormat::sprintf(" %8.0f %8.0f | %8.2f%% |", t.bytes_up_per_second(), t.bytes_down_per_second(),
                              t.repeated_share() * 100.0);
    line += ZVFormat::sprintf(" %5d/%-5d |", t.clients_same_end, t.clients);
    line += ZVFormat::sprintf(" %8d %9d %6d/%-5d", t.sum.drift_corrections, t.sum.drift_disagreements,
                              t.clients_same_generator, t.clients);
    if (t.unfinished > 0) line += ZVFormat::sprintf("  (%d inachevé(s))", t.unfinished);
    return line;
}
} // namespace

int ZVNetsim::run(const std::vector<std::string>& args, std::ostream& out, int64_t workers) {
    int64_t matches = 3, first_seed = 1, level = 4;
    std::vector<int64_t> seat_counts;
    std::vector<ZVNetsimCell> cells;
    bool good = true;
    // Arguments are read in pairs, an option and then its value; the first bad pair ends the loop.
    for (size_t i = 0; i < args.size() && good; i += 2) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        int64_t n = 0;
        if (a == "--matches" && has_value && parse_int(args[i + 1], n) && n > 0) {
            matches = n;
        } else if (a == "--seats" && has_value && parse_int(args[i + 1], n) && (n == 2 || n == 4)) {
            // A repeated seat count is taken once, so its matches are not played and printed
            // twice.
            if (std::find(seat_counts.begin(), seat_counts.end(), n) == seat_counts.end())
                seat_counts.push_back(n);
        } else if (a == "--cell" && has_value) {
            ZVNetsimCell cell;
            good = parse_cell(args[i + 1], cell);
            cells.push_back(cell);
        } else if (a == "--seed" && has_value && parse_int(args[i + 1], n)) {
            first_seed = n;
        } else if (a == "--level" && has_value && parse_int(args[i + 1], n) && n >= 0 &&
                   n <= ZVAi::MAX_LEVEL) {
            level = n;
        } else if (a == "--threads" && has_value && parse_int(args[i + 1], n) && n > 0) {
            workers = n;
        } else {
            // Reached by an unknown option, a missing value, and a value that is unreadable or out
            // of range.
            good = false;
        }
    }
    if (!good) {
        out << "Usage : netsim [--matches N] [--seats 2|4] [--cell L,J,P]... [--seed S] [--level 0-6] "
               "[--threads N]\n";
        return 2;
    }
    // With no options this makes 2 seat counts * 48 cells * 3 matches = 288 matches.
    if (seat_counts.empty()) seat_counts = {2, 4};
    if (cells.empty()) cells = grid();
    if (workers <= 0) workers = ZVParallel::threads();

    const ZVContent content = ZVContent::load();
    const ZVTuning tuning = ZVTuningFile::load_default();

    // One job per match; the slots are summed in order afterwards.
    struct Job {
        size_t cell = 0;
        int64_t seats = 2;
        int64_t seed = 1;
    };
    std::vector<Job> jobs;
    // The nesting of seats, cells and then seeds must match the printing loops below, which read
    // the results by position. With the defaults, job 144 is the first match with four seats.
    // Every cell plays the same seeds, so rows differ by their link conditions and not by the
    // draw.
    for (int64_t seats : seat_counts)
        for (size_t c = 0; c < cells.size(); ++c)
            for (int64_t m = 0; m < matches; ++m) jobs.push_back({c, seats, first_seed + m});
    // Sized in advance so that each job writes only its own slot: no lock is needed, and the table
    // does not depend on which match finishes first.
    std::vector<ZVNetsimResult> results(jobs.size());
    const auto start = std::chrono::steady_clock::now();
    ZVParallel::for_each(
        0, static_cast<int64_t>(jobs.size()),
        [&](int64_t j) {
            const Job& job = jobs[static_cast<size_t>(j)];
            ZVNetsimConfig config;
            config.seats = job.seats;
            config.seed = job.seed;
            config.latency_ticks = cells[job.cell].latency_ticks;
            config.jitter_ticks = cells[job.cell].jitter_ticks;
            config.loss = cells[job.cell].loss;
            config.ai_level = level;
            config.tuning = tuning;
            config.supers = content.supers;
            results[static_cast<size_t>(j)] = play(config);
        },
        workers);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    out << "\n"
        << ZVFormat::sprintf("Zelvorant — réseau simulé : %d match(s) par case dès la graine %d, niveau %d, "
                             "décalage du service %.2f, %d supers",
                             matches, first_seed, level, tuning.serve_spread,
                             static_cast<int64_t>(content.supers->size()))
        << "\n\n";
    out << "sièges latence  gigue   perte |  confirmés   accord | rejeu/snap corr/min  pire(m) |   mont/s"
           "   desc/s |  répétées | fins égales | corr-dér désac-dér  générateur\n";
    bool bar_played = false, bar_met = true;
    // Runs through results across all three loops and is never reset between cells.
    size_t next = 0;
    for (int64_t seats : seat_counts) {
        for (size_t c = 0; c < cells.size(); ++c) {
            ZVNetsimTotals totals;
            for (int64_t m = 0; m < matches; ++m) totals.add(results[next++]);
            out << row(seats, cells[c], totals) << "\n";
            if (same_cell(cells[c], BAR_CELL)) {
                bar_played = true;
                // The bar cell is judged once per seat count, and a single miss fails the whole
                // run. One client that ends differently is enough, whatever the agreed share.
                if (totals.agreed_share() < BAR_AGREED || totals.clients_same_end != totals.clients)
                    bar_met = false;
            }
        }
        out << "\n";
    }
    if (bar_played)
        out << ZVFormat::sprintf(
                   "Seuil (latence %d, gigue %d, perte %.0f %%, accord ≥ %.0f %%, fins égales) : %s",
                   BAR_CELL.latency_ticks, BAR_CELL.jitter_ticks, BAR_CELL.loss * 100.0, BAR_AGREED * 100.0,
                   bar_met ? "atteint" : "manqué")
            << "\n";
    out << ZVFormat::sprintf("%d matchs en %.1f s sur %d fils", static_cast<int64_t>(jobs.size()), seconds,
                             workers)
        << "\n";
    // A run whose cells leave out the bar cell returns 0, as nothing was measured against it.
    return bar_played && !bar_met ? 1 : 0;
}
