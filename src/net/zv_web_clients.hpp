#pragma once
// Everything the client asks of the distribution web service, made once at
// start: the region choice, the update check, the log and replay upload and
// the voice packs, over one HTTP client polled each frame. With no service
// address configured nothing is sent and each feature says it is unavailable.
//
// What the screens use: update() for the home and settings update row
// (status_text(), activate(), on_state_changed to redraw), upload().set_actif()
// when send_replays changes, upload().recenser() after each local match is
// recorded, voice_packs().ensure() when a language is picked, region() for the
// online screens.
#include <memory>
#include <string>

#include "net/zv_http.hpp"
#include "net/zv_region.hpp"
#include "net/zv_update.hpp"
#include "net/zv_upload.hpp"
#include "net/zv_voice_packs.hpp"
#include "net/zv_web_service.hpp"

class ZVWebClients {
public:
    struct Start {
        ZVUpdate::Device device;
        bool send_replays = true;
        std::string locale;
        // The packaged path of one of the locale's voice lines (the sound
        // engine's voice_sample); "" to read it from the audio manifest.
        std::string voice_sample;
    };

    // Starts the region choice, the update check (not in a browser), the
    // upload's stock-taking and the locale's voice pack.
    ZVWebClients(ZVWebService service, const Start& start);
    ZVWebClients(const ZVWebClients&) = delete;
    ZVWebClients& operator=(const ZVWebClients&) = delete;

    // Once per frame: completions, uploads, installs.
    void frame(double delta);

    bool available() const { return _service.available(); }
    const ZVWebService& service() const { return _service; }
    ZVHttp& http() { return _http; }
    ZVRegion& region() { return *_region; }
    ZVUpdate& update() { return *_update; }
    ZVUpload& upload() { return *_upload; }
    ZVVoicePacks& voice_packs() { return *_voice_packs; }

    // The packaged path of the first line of the first non-empty key of the
    // locale in the audio manifest, "" when it names none.
    static std::string manifest_voice_sample(const std::string& locale);

private:
    ZVWebService _service;
    ZVHttp _http;
    std::unique_ptr<ZVRegion> _region;
    std::unique_ptr<ZVUpdate> _update;
    std::unique_ptr<ZVUpload> _upload;
    std::unique_ptr<ZVVoicePacks> _voice_packs;
};
