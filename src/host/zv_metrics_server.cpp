/*
 * Times the host's ticks and answers metrics scrapes on the loop's own thread of control.
 * started() keeps the loop and may open the listener; after that each ticked() records a duration
 * and polls the listener, which calls back into sample() when a request needs a body. sample()
 * gathers counters from the service, its host and endpoints, and the loop.
 */
#include "host/zv_metrics_server.hpp"

#include <cstdio>

#include "base/zv_format.hpp"
#include "base/zv_log.hpp"

void ZVMetricsServer::started(ZVServerLoop& loop, const ZVServerOptions& options) {
    _loop = &loop;
    // The loop is stored before this return, so sample() can still report ticks when no port is
    // asked for.
    if (options.metrics_port <= 0) return;
    if (!_listener.open(options.metrics_address, options.metrics_port)) {
        ZVLog::warnf("Métriques : %s:%d indisponible (%s)", options.metrics_address, options.metrics_port,
                     _listener.error_text());
        return;
    }
    const std::string line =
        ZVFormat::sprintf("Métriques sur http://%s:%d/metrics\n", options.metrics_address, _listener.port());
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Stdout to a pipe or file is usually block-buffered; without the flush the line could stay
    // unseen while the host runs.
    std::fflush(stdout);
}

void ZVMetricsServer::ticked(int64_t took_ns) {
    // Recorded before the open check, so the histogram fills even without a listener, and before
    // the poll, so a scrape answered now includes this tick.
    _times.record(took_ns);
    if (!_listener.is_open()) return;
    _listener.poll(_clock.now_ns(), [this] { return ZVMetrics::render(sample()); });
}

ZVMetricsSample ZVMetricsServer::sample() const {
    using S = ZVMetricsSample;
    using T = ZVMeteredEndpoint::Transport;
    S s;
    const ZVMeteredEndpoint& metered = _service.metered();
    const ZVNetHost& host = _service.host();
    for (T t : {T::NATIVE, T::WEB}) {
        const size_t i = t == T::NATIVE ? S::NATIVE : S::WEB;
        const ZVMeteredEndpoint::Traffic& traffic = metered.traffic(t);
        s.peers[i] = metered.connected(t);
        s.packets_in[i] = traffic.packets_in;
        s.bytes_in[i] = traffic.bytes_in;
        s.packets_out[i] = traffic.packets_out;
        s.bytes_out[i] = traffic.bytes_out;
    }
    for (const auto& duel : host.duels()) {
        // Ranked is tested first and each table lands in one bucket: a ranked table with 4 seats
        // counts as RANKED_DOUBLES, while a series counts as SERIES whatever its seats.
        if (duel->ranked())
            ++s.tables[duel->seats > 2 ? S::RANKED_DOUBLES : S::RANKED];
        else if (duel->is_series())
            ++s.tables[S::SERIES];
        else
            ++s.tables[duel->seats > 2 ? S::DOUBLES : S::DUEL];
    }
    s.queues[S::QUEUE_DUEL] = host.duel_queue().size();
    s.queues[S::QUEUE_DOUBLES] = host.doubles_queue().size();
    s.queues[S::QUEUE_RANKED] = host.ranked_queue().size();
    s.queues[S::QUEUE_RANKED_DOUBLES] = host.ranked_doubles_queue().size();
    s.queues[S::QUEUE_ROOMS] = host.room_waiting();
    s.draining = host.draining();
    s.tick_times = _times;
    // Null until started() has run; the tick figures then keep the sample's initial values.
    if (_loop) {
        s.ticks = _loop->ticks();
        s.missed_ticks = _loop->missed_total();
    }
    s.forfeits = host.forfeits();
    s.resumes = host.reconnections();
    s.tables_started = host.duels_started();
    s.tables_finished = host.duels_finished();
    ZVMergedEndpoint& endpoint = _service.endpoint();
    s.rejected[S::HEADER] =
        endpoint.native().dropped_packets() + (endpoint.web() ? endpoint.web()->dropped_packets() : 0);
    const ZVHostStats& rejected = host.stats();
    // Three counters share one figure: 2 bad joins, 1 bad pick and 3 unexpected kinds give 6.
    s.rejected[S::UNDECODABLE] =
        rejected.undecodable_joins + rejected.undecodable_picks + rejected.unexpected_kinds;
    s.rejected[S::OUTDATED] = rejected.outdated_joins;
    s.rejected[S::REFUSED] = rejected.refused_joins;
    s.rejected[S::UNSEATED] = rejected.not_seated;
    s.replays_written = host.replays_written();
    s.ladder_replays_written = host.ladder_replays_written();
    // Values are placed by position, so their order must match the closing indices of the sample.
    const auto closings = [](const ZVEndpointStats& e) {
        return std::array<int64_t, S::CLOSINGS>{e.refused, e.evicted_handshakes, e.kicked_unjoined,
                                                e.kicked_backlog};
    };
    s.closed[S::NATIVE] = closings(endpoint.native().stats());
    if (endpoint.web()) s.closed[S::WEB] = closings(endpoint.web()->stats());
    return s;
}
