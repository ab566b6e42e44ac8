// A probe of the page's WebSocket client for the page's tests: connects to the
// address given as its first argument, sends three binary messages of 2, 300
// and 70 000 bytes once the socket is open (the three lengths of a WebSocket
// frame), prints what comes back, then closes. Exit status 0 when all three
// came back whole.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "net/zv_web_client.hpp"

namespace {
ZVBytes message(size_t size) {
    ZVBytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * 7 + size) & 0xFF);
    return out;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::vector<ZVBytes> sent = {message(2), message(300), message(70000)};
    ZVWebClient client;
    if (!client.connect_to(argv[1], 0)) {
        std::puts("sonde : connexion impossible");
        return 1;
    }
    size_t got = 0, whole = 0;
    bool sending = true;
    for (int frame = 0; frame < 600 && got < sent.size() && !client.closed(); ++frame) {
        for (const ZVBytes& m : client.poll()) {
            const bool same = got < sent.size() && m == sent[got];
            std::printf("sonde : reçu %zu octets%s\n", m.size(), same ? "" : " (différents)");
            whole += same ? 1 : 0;
            ++got;
        }
        if (client.connected && sending) {
            for (const ZVBytes& m : sent) client.send(m);
            sending = false;
        }
        emscripten_sleep(16);
    }
    client.disconnect_from();
    std::printf("sonde : %zu messages revenus entiers sur %zu\n", whole, sent.size());
    return whole == sent.size() ? 0 : 1;
}
