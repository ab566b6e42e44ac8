// The WebSocket client transport in a web page: the browser's own socket
// through emscripten's websocket.h, with the native client's behaviour (one
// binary message per packet, ordered and reliable, polled once per frame).
// The socket's events arrive between frames, while the page has the hand; they
// only fill the inbox and the state that poll() hands over.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include "base/zv_log.hpp"
#include "net/zv_web_client.hpp"

namespace {
EM_JS(int, zv_page_is_secure, (),
      { return (typeof location == 'object' && location.protocol == 'https:') ? 1 : 0; });
} // namespace

struct ZVWebClient::Impl {
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    bool open = false;
    bool closed = false;
    std::vector<ZVBytes> inbox;

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        static_cast<Impl*>(self)->open = true;
        return EM_TRUE;
    }
    // Text messages are not the protocol's: dropped, as the host drops them.
    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        if (!e->isText) static_cast<Impl*>(self)->inbox.emplace_back(e->data, e->data + e->numBytes);
        return EM_TRUE;
    }
    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* self) {
        static_cast<Impl*>(self)->closed = true;
        return EM_TRUE;
    }
    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent*, void* self) {
        static_cast<Impl*>(self)->closed = true;
        return EM_TRUE;
    }

    void close() {
        if (socket > 0) {
            emscripten_websocket_close(socket, 1000, "");
            emscripten_websocket_delete(socket); // its callbacks go with it
        }
        socket = 0;
        open = closed = false;
        inbox.clear();
    }
};

ZVWebClient::ZVWebClient() : _impl(std::make_unique<Impl>()) {}

ZVWebClient::~ZVWebClient() { disconnect_from(); }

std::string ZVWebClient::url_for(std::string_view address, int64_t port, bool secure_page) {
    if (address.substr(0, 5) == "ws://" || address.substr(0, 6) == "wss://") return std::string(address);
    std::string url = secure_page ? "wss://" : "ws://";
    url += address;
    url += ':';
    url += std::to_string(port);
    url += PATH;
    return url;
}

bool ZVWebClient::connect_to(std::string_view address, int64_t port) {
    disconnect_from();
    failed = false;
    // A page loaded over HTTPS may only open secure sockets.
    const std::string url = url_for(address, port, zv_page_is_secure() != 0);
    EmscriptenWebSocketCreateAttributes attrs;
    emscripten_websocket_init_create_attributes(&attrs);
    attrs.url = url.c_str();
    attrs.protocols = nullptr;
    attrs.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attrs);
    if (socket <= 0) {
        ZVLog::warnf("WebSocket impossible à ouvrir : %s", url);
        failed = true;
        return false;
    }
    Impl& im = *_impl;
    im.socket = socket;
    emscripten_websocket_set_onopen_callback(socket, &im, Impl::on_open);
    emscripten_websocket_set_onmessage_callback(socket, &im, Impl::on_message);
    emscripten_websocket_set_onerror_callback(socket, &im, Impl::on_error);
    emscripten_websocket_set_onclose_callback(socket, &im, Impl::on_close);
    return true;
}

std::vector<ZVBytes> ZVWebClient::poll() {
    std::vector<ZVBytes> out;
    if (_impl->socket <= 0) return out;
    out.swap(_impl->inbox);
    connected = _impl->open && !_impl->closed;
    return out;
}

void ZVWebClient::send(std::span<const uint8_t> packet) {
    Impl& im = *_impl;
    if (im.socket <= 0 || !im.open || im.closed || packet.empty()) return;
    emscripten_websocket_send_binary(im.socket, const_cast<uint8_t*>(packet.data()),
                                     static_cast<uint32_t>(packet.size()));
}

void ZVWebClient::disconnect_from() {
    _impl->close();
    connected = false;
}

bool ZVWebClient::closed() const { return failed || (_impl->socket > 0 && _impl->closed); }
