/*
 * Builds the web service's clients at start and drives them from the frame loop. The constructor
 * makes all four, then starts their first requests only if a service is configured. frame()
 * delivers what has completed since the last one.
 */
#include "net/zv_web_clients.hpp"

#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"

// `service` is moved into the member first, so everything below must read `_service`.
ZVWebClients::ZVWebClients(ZVWebService service, const Start& start) : _service(std::move(service)) {
    ZVRegion::Settings settings;
    settings.service_url = _service.base_url;
    settings.ca_file = _service.ca_file;
    _region = std::make_unique<ZVRegion>(_http, settings);
    _update = std::make_unique<ZVUpdate>(_http, _service, start.device);
    _upload = std::make_unique<ZVUpload>(_http, _service, start.send_replays);
    _voice_packs = std::make_unique<ZVVoicePacks>(_service);
    // Tested after the four are made, so that the accessors have an object to return even without
    // a service.
    if (!_service.available()) return;
    _region->resolve_best_region();
    if (!start.device.browser) _update->check_for_updates();
    const std::string sample =
        start.voice_sample.empty() ? manifest_voice_sample(start.locale) : start.voice_sample;
    _voice_packs->ensure(start.locale, sample);
}

void ZVWebClients::frame(double delta) {
    // Polled first, so that the upload step below sees this frame's completions.
    _http.poll();
    _voice_packs->poll();
    _upload->update(delta);
}

// Lists that are empty or hold no text are passed over: with {"a": [], "b": ["b1"]} under "fr",
// the result ends in "voice/fr/b1.ogg".
std::string ZVWebClients::manifest_voice_sample(const std::string& locale) {
    std::optional<ZVOrderedJson> manifest = ZVJsonIO::read_file_ordered(ZVPaths::data_file("audio.json"));
    const ZVOrderedJson* voice = manifest ? zvjson::find(*manifest, "voice") : nullptr;
    const ZVOrderedJson* lines = voice ? zvjson::find(*voice, locale) : nullptr;
    if (!lines || !lines->is_object()) return {};
    for (const auto& [key, list] : lines->items()) {
        (void)key;
        if (!list.is_array()) continue;
        for (const ZVOrderedJson& name : list) {
            if (name.is_string())
                // Samples live under the asset root, which need not be the data folder.
                return ZVPaths::asset_file(
                    ZVFormat::sprintf("assets/audio/voice/%s/%s.ogg", locale, name.get<std::string>()));
        }
    }
    return {};
}
