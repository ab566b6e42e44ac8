// The audio output in a web page: a Web Audio context whose script processor
// pulls the render function once per buffer, on the main thread between
// frames, and copies the interleaved stereo into the page's two channels. A
// page may start sound only after a gesture: the context is resumed by the
// first press, key or touch that follows (the splashes wait for one), and
// asked again every frame (keep_alive).
#include <emscripten.h>

#include <vector>

#include "base/zv_log.hpp"
#include "platform/zv_audio_output.hpp"

namespace {

class ZVPageAudioOutput;

// Opens the context and its processor; the page pulls frames through
// zv_page_audio_pull into out. 0 when the page has no Web Audio, else the
// output's number in the page.
EM_JS(int, zv_page_audio_open, (void* self, float* out, int rate, int frames), {
    try {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return 0;
        var ctx;
        try {
            ctx = new Context({sampleRate : rate});
        } catch (e) {
            ctx = new Context();
        }
        var node = ctx.createScriptProcessor(frames, 0, 2);
        // The page's tests read how many frames were pulled and the loudest sample.
        var o = {ctx : ctx, node : node, pulled : 0, peak : 0};
        node.onaudioprocess = function(e) {
            var n = Math.min(e.outputBuffer.length, frames);
            _zv_page_audio_pull(self, n);
            var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
            var at = out >> 2, peak = o.peak;
            for (var i = 0; i < n; ++i) {
                left[i] = HEAPF32[at + 2 * i];
                right[i] = HEAPF32[at + 2 * i + 1];
                peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
            }
            o.pulled += n;
            o.peak = peak;
        };
        node.connect(ctx.destination);
        var resume = function() {
            if (ctx.state != 'running' && ctx.state != 'closed') ctx.resume();
        };
        var gestures = [ 'pointerdown', 'keydown', 'touchend' ];
        gestures.forEach(function(t) { document.addEventListener(t, resume, true); });
        resume();
        var outputs = Module['zvAudioOutputs'] || (Module['zvAudioOutputs'] = [null]);
        o.resume = resume;
        o.gestures = gestures;
        outputs.push(o);
        return outputs.length - 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, zv_page_audio_close, (int id), {
    var outputs = Module['zvAudioOutputs'];
    var o = outputs && outputs[id];
    if (!o) return;
    o.node.onaudioprocess = null;
    o.node.disconnect();
    o.gestures.forEach(function(t) { document.removeEventListener(t, o.resume, true); });
    o.ctx.close();
    outputs[id] = null;
});

// The context's state, written into out (size bytes); "" when the output is gone.
EM_JS(void, zv_page_audio_state, (int id, char* out, int size), {
    var o = Module['zvAudioOutputs'] && Module['zvAudioOutputs'][id];
    stringToUTF8(o ? String(o.ctx.state) : "", out, size);
});

// Before the page's first gesture a resume only makes the browser complain.
EM_JS(void, zv_page_audio_resume, (int id), {
    var o = Module['zvAudioOutputs'] && Module['zvAudioOutputs'][id];
    var seen = navigator.userActivation ? navigator.userActivation.hasBeenActive : true;
    if (o && seen) o.resume();
});

EM_JS(int, zv_page_audio_rate, (int id), {
    var o = Module['zvAudioOutputs'] && Module['zvAudioOutputs'][id];
    return o ? o.ctx.sampleRate : 0;
});

EM_JS(double, zv_page_audio_latency_ms, (int id), {
    var o = Module['zvAudioOutputs'] && Module['zvAudioOutputs'][id];
    return o ? 1000 * ((o.ctx.baseLatency || 0) + (o.ctx.outputLatency || 0)) : 0;
});

class ZVPageAudioOutput final : public ZVAudioOutput {
public:
    ~ZVPageAudioOutput() override { stop(); }

    bool start(ZVAudioRender render, void* user) override {
        if (_id > 0) return true;
        if (!render) return false;
        _render = render;
        _user = user;
        _buffer.assign(static_cast<size_t>(BUFFER) * 2, 0.0f);
        _id = zv_page_audio_open(this, _buffer.data(), RATE, BUFFER);
        if (_id <= 0) {
            ZVLog::warn("Sortie audio de la page indisponible (Web Audio absent)");
            _id = 0;
            return false;
        }
        return true;
    }

    void stop() override {
        if (_id > 0) zv_page_audio_close(_id);
        _id = 0;
    }

    bool running() const override { return _id > 0; }

    ZVAudioOutputInfo info() const override {
        ZVAudioOutputInfo out;
        if (_id <= 0) return out;
        out.rate = zv_page_audio_rate(_id);
        out.buffer_frames = BUFFER;
        out.latency_ms = (out.rate > 0 ? 1000.0 * BUFFER / out.rate : 0.0) + zv_page_audio_latency_ms(_id);
        out.driver = "webaudio";
        return out;
    }

    std::string context_state() const override {
        if (_id <= 0) return {};
        char state[32] = {};
        zv_page_audio_state(_id, state, sizeof state);
        return state;
    }

    void keep_alive() override {
        if (_id > 0) zv_page_audio_resume(_id);
    }

    void pull(int frames) {
        if (frames <= 0 || frames > BUFFER) return;
        _render(_user, _buffer.data(), frames);
    }

private:
    // A script processor's buffer: a power of two; 1024 frames at 48 kHz is 21 ms.
    static constexpr int BUFFER = 1024;

    ZVAudioRender _render = nullptr;
    void* _user = nullptr;
    std::vector<float> _buffer; // interleaved stereo, one buffer
    int _id = 0;
};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zv_page_audio_pull(void* self, int frames) {
    static_cast<ZVPageAudioOutput*>(self)->pull(frames);
}

std::unique_ptr<ZVAudioOutput> ZVAudioOutput::create() { return std::make_unique<ZVPageAudioOutput>(); }

// A page has no SDL: its one output serves where a desktop names SDL's.
std::unique_ptr<ZVAudioOutput> ZVAudioOutput::create_sdl() { return create(); }
