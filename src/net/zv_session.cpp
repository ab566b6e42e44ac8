// Contents: transport · poll and tick · packets · command line and page arguments.
#include "net/zv_session.hpp"

#include <algorithm>
#include <cmath>

#include "net/zv_net_client.hpp"
#include "net/zv_web_client.hpp"
#include "run/zv_run.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view text) {
    const std::string_view blanks = " \t\r\n\f\v";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_zero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}
} // namespace

ZVSession::ZVSession(std::string_view address, std::shared_ptr<const ZVSuperTable> supers, int64_t port,
                     std::span<const uint8_t> token, Lobby asked, std::string_view room_code, int64_t wins,
                     bool drafts)
    : view(std::move(supers)), lobby(asked), room(ZVProtocol::clean_room(room_code)), target_wins(wins),
      draft_bonus(drafts), _address(address), _port(port), _token(token.begin(), token.end()) {
    _open();
}

// Defined here, where both client classes are complete: the header merely declares them, and
// unique_ptr cannot delete an incomplete type.
ZVSession::~ZVSession() { _drop_transport(); }

// --- transport -----------------------------------------------------------------------------------

bool ZVSession::uses_web(std::string_view address) {
#ifdef __EMSCRIPTEN__
    (void)address;
    return true;
#else
    return starts_with(address, "ws://") || starts_with(address, "wss://");
#endif
}

// Used for the first dial and by _retry() for each later one. link is left alone: while LOST it
// stays so until a HELLO or RUN arrives on the new transport.
void ZVSession::_open() {
    _drop_transport();
    // A new transport has carried no JOIN yet; clearing this makes poll() send another, with the
    // token held by then, as soon as it connects.
    _join_sent = false;
    _silence = 0;
    // A failed transport stays silent; the timeout and the retries take over.
    if (uses_web(_address)) {
        _web = std::make_unique<ZVWebClient>();
        _web->connect_to(_address, _port);
    } else {
        _net = std::make_unique<ZVNetClient>();
        _net->connect_to(_address, _port);
    }
}

void ZVSession::_drop_transport() {
    if (_net) _net->disconnect_from();
    if (_web) _web->disconnect_from();
    _net.reset();
    _web.reset();
}

// _open() drops both transports before it makes one, so at most one pointer is set here and in the
// send and receive helpers.
bool ZVSession::_connected() const { return (_net && _net->connected) || (_web && _web->connected); }

std::vector<ZVBytes> ZVSession::_receive() {
    if (_net) return _net->poll();
    if (_web) return _web->poll();
    return {};
}

void ZVSession::_send(std::span<const uint8_t> packet) {
    if (_net) _net->send(packet);
    if (_web) _web->send(packet);
}

void ZVSession::_send_sure(std::span<const uint8_t> packet) {
    if (_net) _net->send_sure(packet);
    if (_web) _web->send_sure(packet);
}

// Until the handshake completes the peer holds ENet's initial guess, not a
// measurement.
double ZVSession::round_trip_ms() const { return _net && _net->connected ? _net->round_trip_ms() : 0.0; }

// --- poll and tick -------------------------------------------------------------------------------

bool ZVSession::poll(const ZVInput& target, double delta) {
    if (link == Link::OVER) return false;
    for (const ZVBytes& packet : _receive()) {
        _silence = 0;
        reached = true;
        _handle(packet);
        // Nothing leaves OVER, not even a packet that came in the same batch.
        if (link == Link::OVER) return false;
    }
    if (!_join_sent && _connected()) {
        _send(ZVProtocol::encode_join(_token, static_cast<int64_t>(lobby), room, target_wins, draft_bonus));
        _join_sent = true;
    }
    // A bad frame time would stop the clock for good.
    if (!(delta > 0.0)) delta = 0.0;
    // A long stall is cut rather than caught up: a 2 s frame adds 0.25 s, about 15 ticks at 60 Hz,
    // of which 8 run in this poll and the rest in later ones.
    _accumulator += std::min(delta, MAX_FRAME_SECONDS);
    for (int64_t ticks = 0; ticks < MAX_TICKS_PER_POLL && _accumulator >= ZVConfig::DT; ++ticks) {
        _accumulator -= ZVConfig::DT;
        _tick(target);
        if (link == Link::OVER) break;
    }
    return link != Link::OVER;
}

// Order matters: the silence is counted, then the loss is noticed, then the re-dial is tried, and
// what remains to be sent goes to whichever transport is open after that.
void ZVSession::_tick(const ZVInput& target) {
    ++_silence;
    // The comparison is strict, so the 121st tick in a row without a packet is the one that marks
    // the loss. _retry() then runs in that same tick.
    if (link != Link::LOST && _silence > LINK_TIMEOUT) {
        link = Link::LOST;
        _lost = 0;
        _since_attempt = 0;
    }
    if (link == Link::LOST) _retry();
    if (link == Link::OVER) return;
    const bool ping_due = _silence % PING_EVERY == 0;
    if (watching()) {
        if (ping_due) _send(ZVProtocol::encode_ping());
    } else if (view.ready) {
        // A lost link keeps predicting; its INPUTs go to the re-dialled transport.
        _send(view.poll(target));
    } else if (link == Link::PLAYING && ping_due) {
        // A RUN alone can make the link PLAYING with no match in view to predict; pings then stand
        // in for the INPUTs.
        _send(ZVProtocol::encode_ping());
    }
}

void ZVSession::_retry() {
    ++_lost;
    // With 2700 ticks as the limit and a re-dial each 120, an unbroken loss sees 22 attempts, the
    // last at tick 2640, and ends on tick 2701.
    if (_lost > GIVE_UP_TICKS) {
        outcome = Outcome::GAVE_UP;
        link = Link::OVER;
        _drop_transport();
        return;
    }
    ++_since_attempt;
    // The first re-dial waits its full interval too: it comes on the 240th tick of silence, 4 s
    // after the last packet.
    if (_since_attempt < RETRY_EVERY) return;
    _since_attempt = 0;
    ++attempts;
    _open();
}

double ZVSession::alpha() const { return std::clamp(_accumulator / ZVConfig::DT, 0.0, 1.0); }

// Before the first RUN the ladder is empty and the settings sent in the JOIN decide alone.
bool ZVSession::is_series() const {
    return zvjson::boolean(ladder, "series", false) || target_wins > 1 || draft_bonus;
}

void ZVSession::send_pick(ZVProtocol::Pick what, int64_t index) {
    _send_sure(ZVProtocol::encode_pick(static_cast<int64_t>(what), index));
}

// outcome is untouched, so a stay closed before any result ends OVER with NONE.
void ZVSession::close() {
    _drop_transport();
    link = Link::OVER;
}

// --- packets -------------------------------------------------------------------------------------

void ZVSession::_handle(std::span<const uint8_t> packet) {
    using Kind = ZVProtocol::Kind;
    switch (ZVProtocol::kind_of(packet)) {
    case static_cast<int64_t>(Kind::HELLO):
        return _on_hello(packet);
    case static_cast<int64_t>(Kind::SNAPSHOT):
        return _on_snapshot(packet);
    case static_cast<int64_t>(Kind::RUN):
        return _on_run(packet);
    case static_cast<int64_t>(Kind::WAIT):
        return _on_wait(packet);
    case static_cast<int64_t>(Kind::BYE):
        return _on_bye(packet);
    default:
        // An unknown kind is ignored here, yet poll() has already counted it as a sign of life.
        return;
    }
}

void ZVSession::_on_hello(std::span<const uint8_t> packet) {
    auto hello = ZVProtocol::decode_hello(packet);
    if (!hello) return;
    // Watchers' and ranked HELLOs carry no token: the one held stays.
    if (!hello->token.empty() && !all_zero(hello->token)) _token = hello->token;
    // Must precede the next line, which overwrites LOST.
    if (link == Link::LOST) ++resumes;
    link = Link::PLAYING;
    opponent_back_in = -1;
    queued = false;
    view.handle(packet);
}

void ZVSession::_on_snapshot(std::span<const uint8_t> packet) {
    opponent_back_in = -1;
    // The view takes the snapshot first, so that the phase compared below already reflects it.
    view.handle(packet);
    // Only the host's word ends a match: the predicted phase alone may come
    // from a goal the host never sees.
    auto snapshot = ZVProtocol::decode_snapshot(packet);
    const bool finished = snapshot && snapshot->phase == static_cast<int64_t>(Phase::FINISHED) &&
                          view.phase() == Phase::FINISHED;
    const bool plain = lobby == Lobby::DUEL || lobby == Lobby::DOUBLES;
    // A series goes on with another match after this one, so its link must stay open.
    if (finished && plain && !is_series()) {
        outcome = Outcome::FINISHED;
        link = Link::OVER;
    }
}

void ZVSession::_on_run(std::span<const uint8_t> packet) {
    auto whole = ZVProtocol::decode_run(packet);
    if (!whole) return;
    const ZVJson* run_member = zvjson::find(*whole, "run");
    const ZVJson* ladder_member = zvjson::find(*whole, "ladder");
    // A missing or mistyped member becomes an empty object, so nothing of the previous RUN lingers
    // and readers may look up keys without a type check.
    run = run_member && run_member->is_object() ? *run_member : ZVJson::object();
    ladder = ladder_member && ladder_member->is_object() ? *ladder_member : ZVJson::object();
    seat = zvjson::integer(ladder, "player", seat);
    // A ranked player's token travels here; a malformed one is not taken.
    ZVBytes token = token_from_hex(zvjson::string(ladder, "token", ""));
    if (!token.empty()) _token = token;
    link = Link::PLAYING;
    queued = false;
    opponent_back_in = -1;
    ++run_version;
    const int64_t phase = zvjson::integer(run, "phase", -1);
    if (phase == static_cast<int64_t>(ZVRun::Phase::WON) || phase == static_cast<int64_t>(ZVRun::Phase::LOST))
        outcome = Outcome::FINISHED;
}

void ZVSession::_on_wait(std::span<const uint8_t> packet) {
    auto wait = ZVProtocol::decode_wait(packet);
    if (!wait) return;
    // The two states exclude each other: queued means no opponent is awaited, and any other reason
    // carries the ticks left before the forfeit.
    queued = wait->reason == static_cast<int64_t>(ZVProtocol::Wait::QUEUED);
    opponent_back_in = queued ? -1 : wait->remaining;
}

void ZVSession::_on_bye(std::span<const uint8_t> packet) {
    using Bye = ZVProtocol::Bye;
    auto bye = ZVProtocol::decode_bye(packet);
    // A BYE that cannot be decoded still ends the stay, as REJECTED, like any reason not named
    // below.
    const int64_t reason = bye ? bye->reason : static_cast<int64_t>(Bye::REJECTED);
    if (reason == static_cast<int64_t>(Bye::OPPONENT_LEFT))
        outcome = Outcome::WON_BY_FORFEIT;
    else if (reason == static_cast<int64_t>(Bye::OUTDATED))
        outcome = Outcome::OUTDATED;
    else
        outcome = Outcome::REJECTED;
    link = Link::OVER;
}

// --- command line and page arguments -------------------------------------------------------------

std::vector<std::string> ZVSession::cmdline_args() { return ZVCommandLine::cmdline_args(); }

std::vector<std::string> ZVSession::query_names(std::string_view query) {
    if (starts_with(query, "?")) query.remove_prefix(1);
    std::vector<std::string> names;
    while (!query.empty()) {
        // For "?a=1&&b" the parts are "a=1", "" and "b", giving the names a and b. substr accepts
        // npos as a length, so the last part, or one without "=", is taken whole. Percent escapes
        // are left as they are.
        size_t amp = query.find('&');
        std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        std::string_view name = trimmed(part.substr(0, part.find('=')));
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> ZVSession::web_args() {
#ifdef __EMSCRIPTEN__
    // emscripten owns the returned buffer and reuses it, so query_names() copies the names out at
    // once.
    const char* query = emscripten_run_script_string("String(window.location.search || '')");
    return query ? query_names(query) : std::vector<std::string>{};
#else
    return {};
#endif
}

ZVBytes ZVSession::token_from_hex(std::string_view text) {
    // The exact length also makes text[i + 1] below valid for each i.
    if (text.size() != 2 * ZVProtocol::TOKEN_SIZE) return {};
    ZVBytes out;
    out.reserve(ZVProtocol::TOKEN_SIZE);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_digit(text[i]);
        int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0) return {};
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return out;
}
