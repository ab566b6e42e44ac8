// A probe of the page's WebSocket and HTTP clients for the page's tests. It
// connects to the WebSocket address given as its first argument, sends three
// binary messages of 2, 300 and 70 000 bytes once the socket is open (the
// three lengths of a WebSocket frame) and prints what comes back; then it makes
// the HTTP requests the tests' server answers under the address given second
// and prints each answer, fetches and installs the German voice pack the
// server publishes there (ZVVoicePacks over the page's requests) and prints
// its first line; last it plays a second of a tone through the page's
// audio output and prints how many frames the page pulled, before and after
// the output stopped. Exit status 0 when the three messages came back whole.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "net/zv_http.hpp"
#include "net/zv_voice_packs.hpp"
#include "net/zv_web_client.hpp"
#include "platform/zv_audio_output.hpp"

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

    if (argc >= 3) {
        const std::string base = argv[2];
        ZVHttp http;
        int pending = 0;
        auto ask = [&](const char* name, ZVHttpMethod method, const char* path, double timeout) {
            ZVHttpRequest r;
            r.method = method;
            r.url = base + path;
            r.headers = {"X-Zv-Sonde: " + std::string(name)};
            r.body = method == ZVHttpMethod::PUT ? "corps envoyé" : "";
            r.timeout_sec = timeout;
            r.on_done = [&pending, name](const ZVHttpResponse& a) {
                std::printf("http %s : résultat %d, statut %lld, corps « %s », X-Zv « %s »\n", name,
                            static_cast<int>(a.result), static_cast<long long>(a.status), a.body.c_str(),
                            a.header("x-zv").c_str());
                --pending;
            };
            if (http.start(r) != 0) ++pending;
        };
        ask("get", ZVHttpMethod::GET, "/http/answer", 10.0);
        ask("absent", ZVHttpMethod::GET, "/http/missing", 10.0);
        ask("put", ZVHttpMethod::PUT, "/http/echo", 10.0);
        ask("lent", ZVHttpMethod::GET, "/http/slow", 0.3);
        // Cancelled at once: its callback never comes, and its end frees it.
        ZVHttpRequest gone;
        gone.url = base + "/http/answer";
        gone.on_done = [](const ZVHttpResponse&) { std::puts("http annulée : rappelée à tort"); };
        http.cancel(http.start(gone));
        for (int frame = 0; frame < 600 && pending > 0; ++frame) {
            http.poll();
            emscripten_sleep(16);
        }
        std::printf("http : %d sans réponse, %lld en cours\n", pending,
                    static_cast<long long>(http.active()));

        ZVWebService service;
        service.base_url = base + "/http/service";
        ZVVoicePacks packs(service);
        bool ready = false;
        packs.on_pack_ready = [&ready](const std::string&) { ready = true; };
        packs.ensure("de", "");
        for (int frame = 0; frame < 600 && packs.busy(); ++frame) {
            packs.poll();
            emscripten_sleep(16);
        }
        const std::string line = ZVFiles::read_text(ZVVoicePacks::user_path("de", "title")).value_or("");
        std::printf("voix : paquet de %s, title « %s »\n",
                    ready && ZVVoicePacks::installed("de") ? "installé" : "absent", line.c_str());
    }

    int64_t pulled = 0;
    auto tone = [](void* user, float* out, int frames) {
        int64_t& done = *static_cast<int64_t*>(user);
        for (int i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] =
                0.1f * static_cast<float>(std::sin(0.0576 * static_cast<double>(done + i)));
        done += frames;
    };
    std::unique_ptr<ZVAudioOutput> audio = ZVAudioOutput::create();
    if (audio->start(tone, &pulled)) {
        for (int frame = 0; frame < 60; ++frame) emscripten_sleep(16);
        const ZVAudioOutputInfo info = audio->info();
        std::printf("audio : %s à %d Hz, %lld images tirées\n", info.driver.c_str(), info.rate,
                    static_cast<long long>(pulled));
        audio->stop();
        const int64_t at_stop = pulled;
        for (int frame = 0; frame < 20; ++frame) emscripten_sleep(16);
        std::printf("audio : %lld images tirées après l'arrêt\n", static_cast<long long>(pulled - at_stop));
    } else {
        std::puts("audio : pas de sortie");
    }
    return whole == sent.size() ? 0 : 1;
}
