#pragma once
// HTTP transfers on a thread of their own, for the long ones (voice packs):
// the worker owns its ZVHttp and polls it; start() hands it a request and
// poll(), called by the owner's thread once per frame, calls the completion
// callbacks there. The queues between the two threads are this class's own.
// In a web page the same interface drives the page's requests without a thread.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "net/zv_http.hpp"

class ZVHttpWorker {
public:
    using Id = int64_t;

    ZVHttpWorker();
    // Abandons what is running and joins the thread; no callback is called.
    ~ZVHttpWorker();
    ZVHttpWorker(const ZVHttpWorker&) = delete;
    ZVHttpWorker& operator=(const ZVHttpWorker&) = delete;

    // Queues a transfer. Its progress callback is not used. A request the
    // worker cannot start completes as FAILED. 0 for an empty address.
    Id start(ZVHttpRequest request);
    // Calls the callbacks of what completed, on the calling thread.
    void poll();
    // Its completion callback will not be called.
    void cancel(Id id);
    // Started and not yet delivered or cancelled.
    int64_t active() const { return static_cast<int64_t>(_callbacks.size()); }

private:
#if defined(__EMSCRIPTEN__)
    // A page has no threads: its transfers are the browser's own and already
    // run beside the page, so poll() drives them on the owner's thread.
    ZVHttp _http;
    std::map<Id, ZVHttp::Id> _running;
    std::vector<Id> _failed; // not started: completed as FAILED by the next poll()
#else
    void _run();

    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::vector<std::pair<Id, ZVHttpRequest>> _inbox;
    std::vector<Id> _cancelled;
    std::vector<std::pair<Id, ZVHttpResponse>> _outbox;
#endif
    // Owner's thread only.
    std::map<Id, ZVHttpRequest::Done> _callbacks;
    Id _next_id = 1;
};
