// The match controller's local-network side: the LAN page with the hosts that
// discovery hears, hosting a game inside this client (the host ticked from
// the frame, discovery answering for it) and joining a host found. Hosting
// goes on while this client plays on its own host: only an explicit leave
// (back from the LAN page, going home) stops the services.
// Contents: the page · the step · hosting and joining · stopping.
#include <algorithm>

#include "base/zv_clock.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"
#include "view/zv_match_controller.hpp"

namespace {

// Copies every host heard into the host-and-port form that both the page rows and lan_signature()
// take, in the order discovery gives them.
std::vector<ZVLanEntry> entries(const ZVDiscovery& d) {
    std::vector<ZVLanEntry> out;
    for (const ZVDiscovery::Host& h : d.hosts()) out.push_back({h.host, h.port});
    return out;
}

} // namespace

// --- the page ------------------------------------------------------------------------------------

void ZVMatchController::_open_lan() {
    if (!_discovery) _discovery = std::make_unique<ZVDiscovery>();
    // A discovery that is already open is kept as it is. Otherwise its address and port have to be
    // set before search() uses them. A failed search is only logged, and the page opens all the
    // same with its row for hosting.
    if (!_discovery->is_open()) {
        _discovery->probe_address = _lan_ports.probe_address;
        _discovery->discovery_port = _lan_ports.discovery;
        if (!_discovery->search()) ZVLog::warn("[réseau] recherche locale impossible");
    }
    _goto("lan");
}

void ZVMatchController::_show_lan_page() {
    _page = "lan";
    const ZVText& text = _context.text;
    const std::vector<ZVLanEntry> hosts = _discovery ? entries(*_discovery) : std::vector<ZVLanEntry>{};
    std::vector<ZVMenuRow> rows;
    ZVMenuRow host;
    host.id = "lan_host";
    host.label = text.t("ui.lan.host");
    rows.push_back(std::move(host));
    for (size_t i = 0; i < hosts.size(); ++i) {
        ZVMenuRow r;
        // The row's position in the list is its id: the second host gets lan_join_1, which
        // _online_menu_activated() turns back into an index for _join_lan().
        r.id = ZVFormat::sprintf("lan_join_%d", static_cast<int64_t>(i));
        r.label = ZVFormat::sprintf("%s:%d", hosts[i].host, hosts[i].port);
        rows.push_back(std::move(r));
    }
    if (hosts.empty()) {
        ZVMenuRow none;
        none.id = "lan_none";
        none.label = text.t("ui.lan.none");
        none.dim = true;
        rows.push_back(std::move(none));
    }
    ZVMenuRow back;
    back.id = "back";
    back.label = text.t("ui.settings.back");
    rows.push_back(std::move(back));
    // Taken from the very list drawn above. _lan_step() compares it with the list heard since, so
    // the page is rebuilt when the hosts change and not on every step.
    _lan_signature = ZVOnlineRules::lan_signature(hosts);
    _show_menu_page({text.t("ui.lan.title"), ZVOnlineRules::lan_subtitle(text, ZVDiscovery::local_address()),
                     hint("ui.home.hint"), text.t("ui.settings.back"), std::move(rows)});
}

// --- the step ------------------------------------------------------------------------------------

void ZVMatchController::_lan_step(double delta) {
    if (_discovery) {
        _discovery->poll();
        if (_menu.is_open() && _page == "lan" &&
            ZVOnlineRules::lan_signature(entries(*_discovery)) != _lan_signature)
            _show_page();
    }
    if (_lan_host) {
        // The time added is held between 0 and MAX_FRAME_SECONDS, so a long stall cannot bring a
        // long burst of polls. The host then advances in whole steps of DT: from an empty
        // accumulator, 2.5 DT gives two polls and leaves half a DT for the next call.
        _lan_accumulator += std::min(std::max(delta, 0.0), ZVSession::MAX_FRAME_SECONDS);
        while (_lan_accumulator >= ZVConfig::DT) {
            _lan_accumulator -= ZVConfig::DT;
            _lan_host->poll();
        }
    }
}

// --- hosting and joining -------------------------------------------------------------------------

void ZVMatchController::_host_lan() {
    // Ends an earlier host and its discovery first. If start() then fails, _lan_host stays null
    // and the new service goes away with the local pointer.
    _stop_lan();
    auto host = std::make_unique<ZVHostService>(ZVHostClock::system(), _lan_ports.bind_address);
    host->host().set_content(_context.content);
    host->host().set_replay_mode(ZVNetHost::REPLAY_MODE_LAN);
    host->configure_replays(true, ZVRecorder::KEPT_PER_KIND);
    if (!host->start(_lan_ports.game)) {
        _play("ui_deny");
        flash(_context.text.t("ui.lan.none"));
        _show_page();
        return;
    }
    _lan_host = std::move(host);
    _lan_accumulator = 0.0;
    _discovery = std::make_unique<ZVDiscovery>();
    _discovery->discovery_port = _lan_ports.discovery;
    // The port announced is read from the started host, and it is the one this client dials below.
    // A failed announcement leaves the match running: it is logged and the start goes on.
    if (!_discovery->serve(_lan_host->endpoint().port()))
        ZVLog::warn("[réseau] annonce locale impossible : les autres joueurs ne verront pas cette partie");
    flash(_context.text.t("ui.flash.lan"));
    // This client plays on its own host like any other.
    _start_online_at("127.0.0.1", _lan_host->endpoint().port(), ZVProtocol::Lobby::DUEL);
}

void ZVMatchController::_join_lan(int64_t index) {
    if (!_discovery) return;
    // The list and the chosen host are held by value, because _stop_lan() destroys the discovery
    // before the address is dialled. An index outside the list does nothing.
    const std::vector<ZVDiscovery::Host> hosts = _discovery->hosts();
    if (index < 0 || static_cast<size_t>(index) >= hosts.size()) return;
    const ZVDiscovery::Host chosen = hosts[static_cast<size_t>(index)];
    _stop_lan();
    flash(_context.text.t("ui.flash.lan"));
    _start_online_at(chosen.host, chosen.port, ZVProtocol::Lobby::DUEL);
}

// --- stopping ------------------------------------------------------------------------------------

void ZVMatchController::_stop_lan() {
    if (_discovery) {
        _discovery->stop();
        _discovery.reset();
    }
    // Replays are finished while the host still runs, then it is stopped, then destroyed. With
    // neither service present the method just clears the signature, so calling it twice does no
    // harm.
    if (_lan_host) {
        _lan_host->finish_replays();
        _lan_host->stop();
        _lan_host.reset();
    }
    _lan_signature.clear();
}
