/*
 * Turns tick durations into a histogram and a filled sample into Prometheus text. Each recorded
 * tick goes into one bucket, and the cumulative counts the format asks for are summed when read.
 * Rendering walks the sample once, appending to a single string through a small writer: a family's
 * HELP and TYPE lines first, then its series. Label values are paired with figures by array
 * position, so the name tables must keep the order of the sample's enums.
 */
#include "host/zv_metrics.hpp"

#include "base/zv_format.hpp"

// Walks up the bounds until one is at least the duration, so a tick equal to a bound belongs to
// that bound's bucket. 250,000 ns lands in bucket 1, 300,000 ns in bucket 2 (up to 500,000), and
// anything above 250,000,000 ns in the extra last bucket, which has no bound.
void ZVTickTimes::record(int64_t duration_ns) {
    // A negative duration counts as zero, so it cannot pull the sum down.
    if (duration_ns < 0) duration_ns = 0;
    size_t i = 0;
    while (i < BOUNDS && duration_ns > BOUNDS_NS[i]) ++i;
    ++_buckets[i];
    ++_count;
    _sum_ns += duration_ns;
}

// Adds up buckets 0 to i, as they hold separate counts: with 3 ticks in bucket 0 and 2 in bucket
// 1, at_most(1) is 5. The second condition keeps a larger i inside the array.
int64_t ZVTickTimes::at_most(size_t i) const {
    int64_t n = 0;
    for (size_t k = 0; k <= i && k <= BOUNDS; ++k) n += _buckets[k];
    return n;
}

namespace {
class Writer {
public:
    explicit Writer(std::string& out) : _out(out) {}

    void family(const char* name, const char* type, const char* help) {
        _out += ZVFormat::sprintf("# HELP %s%s %s\n# TYPE %s%s %s\n", ZVMetrics::PREFIX, name, help,
                                  ZVMetrics::PREFIX, name, type);
    }
    void value(const char* name, int64_t v) {
        _out += ZVFormat::sprintf("%s%s %d\n", ZVMetrics::PREFIX, name, v);
    }
    void labelled(const char* name, const char* label, const char* label_value, int64_t v) {
        _out += ZVFormat::sprintf("%s%s{%s=\"%s\"} %d\n", ZVMetrics::PREFIX, name, label, label_value, v);
    }
    // The shared N makes the compiler reject a name table and a figure array of different lengths.
    template <size_t N>
    void each(const char* name, const char* label, const std::array<const char*, N>& names,
              const std::array<int64_t, N>& values) {
        for (size_t i = 0; i < N; ++i) labelled(name, label, names[i], values[i]);
    }
    std::string& out() { return _out; }

private:
    std::string& _out;
};

// Seconds as the exposition format writes floating-point values.
std::string seconds_text(int64_t ns) { return ZVFormat::sprintf("%.9f", static_cast<double>(ns) / 1e9); }
// A bucket's bound as a label: the shortest text that reads back exactly.
std::string bound_text(int64_t ns) { return ZVFormat::sprintf("%.9g", static_cast<double>(ns) / 1e9); }
} // namespace

std::string ZVMetrics::render(const ZVMetricsSample& s) {
    std::string text;
    text.reserve(4096);
    Writer w(text);

    w.family("peers", "gauge", "Connected peers, by transport.");
    w.each("peers", "transport", TRANSPORT_NAMES, s.peers);
    w.family("tables", "gauge", "Open tables, by kind.");
    w.each("tables", "kind", TABLE_NAMES, s.tables);
    w.family("queue_length", "gauge", "Players waiting to be paired, by queue.");
    w.each("queue_length", "queue", QUEUE_NAMES, s.queues);
    w.family("draining", "gauge", "1 while the host drains its tables before stopping.");
    w.value("draining", s.draining ? 1 : 0);

    w.family("tick_duration_seconds", "histogram", "Time one host tick took.");
    // The format wants cumulative buckets: a tick of 300,000 ns is counted under the bound 0.0005
    // and again under every larger one.
    for (size_t i = 0; i < ZVTickTimes::BOUNDS; ++i)
        text += ZVFormat::sprintf("%stick_duration_seconds_bucket{le=\"%s\"} %d\n", PREFIX,
                                  bound_text(ZVTickTimes::BOUNDS_NS[i]), s.tick_times.at_most(i));
    // The +Inf bucket has to equal the _count series below, so both print the same counter.
    text +=
        ZVFormat::sprintf("%stick_duration_seconds_bucket{le=\"+Inf\"} %d\n", PREFIX, s.tick_times.count());
    text +=
        ZVFormat::sprintf("%stick_duration_seconds_sum %s\n", PREFIX, seconds_text(s.tick_times.sum_ns()));
    text += ZVFormat::sprintf("%stick_duration_seconds_count %d\n", PREFIX, s.tick_times.count());

    w.family("ticks_total", "counter", "Host ticks run.");
    w.value("ticks_total", s.ticks);
    w.family("missed_ticks_total", "counter", "Ticks dropped because a frame ran later than the cap.");
    w.value("missed_ticks_total", s.missed_ticks);

    w.family("received_packets_total", "counter", "Protocol packets received, by transport.");
    w.each("received_packets_total", "transport", TRANSPORT_NAMES, s.packets_in);
    w.family("received_bytes_total", "counter", "Bytes of protocol packets received, by transport.");
    w.each("received_bytes_total", "transport", TRANSPORT_NAMES, s.bytes_in);
    w.family("sent_packets_total", "counter", "Protocol packets sent, by transport.");
    w.each("sent_packets_total", "transport", TRANSPORT_NAMES, s.packets_out);
    w.family("sent_bytes_total", "counter", "Bytes of protocol packets sent, by transport.");
    w.each("sent_bytes_total", "transport", TRANSPORT_NAMES, s.bytes_out);

    w.family("forfeits_total", "counter", "Tables ended by a forfeit.");
    w.value("forfeits_total", s.forfeits);
    w.family("resumes_total", "counter", "Players who took their seat back after losing their link.");
    w.value("resumes_total", s.resumes);
    w.family("tables_started_total", "counter", "Tables opened.");
    w.value("tables_started_total", s.tables_started);
    w.family("tables_finished_total", "counter", "Tables whose match or series ended.");
    w.value("tables_finished_total", s.tables_finished);
    w.family("rejected_packets_total", "counter", "Packets the host refused, by reason.");
    w.each("rejected_packets_total", "reason", REASON_NAMES, s.rejected);
    w.family("connections_closed_total", "counter",
             "Connections the endpoint closed on its own, by transport and reason.");
    // Two labels per series, which the writer's one-label helper cannot express; the array is
    // indexed by transport first, then by reason.
    for (size_t t = 0; t < ZVMetricsSample::TRANSPORTS; ++t)
        for (size_t r = 0; r < ZVMetricsSample::CLOSINGS; ++r)
            text += ZVFormat::sprintf("%sconnections_closed_total{transport=\"%s\",reason=\"%s\"} %d\n",
                                      PREFIX, TRANSPORT_NAMES[t], CLOSING_NAMES[r], s.closed[t][r]);
    w.family("replays_written_total", "counter", "Replays of plain tables and series written to disk.");
    w.value("replays_written_total", s.replays_written);
    w.family("ladder_replays_written_total", "counter", "Replays of ranked matches written to disk.");
    w.value("ladder_replays_written_total", s.ladder_replays_written);
    return text;
}
