/*
 * Runs HTTP requests in the background and hands each response back inside poll(). The native
 * build gives a thread its own ZVHttp; requests and cancellations go to it, and responses come
 * back, through queues guarded by one mutex. The Emscripten build drives a ZVHttp from poll()
 * itself. In both, the callback table stays with the calling side without a lock, so start(),
 * cancel() and poll() belong on one thread.
 */
#include "net/zv_http_worker.hpp"

#include <algorithm>
#include <chrono>

#if defined(__EMSCRIPTEN__)
ZVHttpWorker::ZVHttpWorker() = default;

ZVHttpWorker::~ZVHttpWorker() = default;

ZVHttpWorker::Id ZVHttpWorker::start(ZVHttpRequest request) {
    if (request.url.empty()) return 0;
    const Id id = _next_id++;
    _callbacks[id] = std::move(request.on_done);
    request.on_progress = nullptr;
    request.on_done = [this, id](const ZVHttpResponse& response) {
        _running.erase(id);
        auto it = _callbacks.find(id);
        if (it == _callbacks.end()) return;
        ZVHttpRequest::Done callback = std::move(it->second);
        _callbacks.erase(it);
        if (callback) callback(response);
    };
    const ZVHttp::Id started = _http.start(std::move(request));
    if (started) {
        _running[id] = started;
    } else {
        // Delivered by the next poll(), as a worker would.
        _failed.push_back(id);
    }
    return id;
}

void ZVHttpWorker::cancel(Id id) {
    if (_callbacks.erase(id) == 0) return;
    auto it = _running.find(id);
    if (it == _running.end()) return;
    _http.cancel(it->second);
    _running.erase(it);
}

void ZVHttpWorker::poll() {
    std::vector<Id> failed;
    // Swapped out first: a callback below may start a request that fails at once, which then waits
    // for the next poll.
    failed.swap(_failed);
    for (Id id : failed) {
        auto it = _callbacks.find(id);
        if (it == _callbacks.end()) continue;
        ZVHttpRequest::Done callback = std::move(it->second);
        _callbacks.erase(it);
        if (callback) callback(ZVHttpResponse{});
    }
    _http.poll();
}
#else

ZVHttpWorker::ZVHttpWorker() {
    _thread = std::thread([this] { _run(); });
}

ZVHttpWorker::~ZVHttpWorker() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the mutex so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

ZVHttpWorker::Id ZVHttpWorker::start(ZVHttpRequest request) {
    if (request.url.empty()) return 0;
    const Id id = _next_id++;
    _callbacks[id] = std::move(request.on_done);
    // The caller's function must not run on the worker, so it stays in _callbacks and only the
    // bare request crosses over.
    request.on_done = nullptr;
    request.on_progress = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _inbox.emplace_back(id, std::move(request));
    }
    _wake.notify_all();
    return id;
}

void ZVHttpWorker::cancel(Id id) {
    // Erasing the callback is what cancels: a response already in the outbox finds no entry in
    // poll() and is dropped. The worker is told only so that it stops the transfer.
    if (_callbacks.erase(id) == 0) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _cancelled.push_back(id);
    }
    _wake.notify_all();
}

void ZVHttpWorker::poll() {
    std::vector<std::pair<Id, ZVHttpResponse>> done;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        done.swap(_outbox);
    }
    for (auto& [id, response] : done) {
        auto it = _callbacks.find(id);
        if (it == _callbacks.end()) continue;
        ZVHttpRequest::Done callback = std::move(it->second);
        _callbacks.erase(it);
        if (callback) callback(response);
    }
}

void ZVHttpWorker::_run() {
    ZVHttp http;
    std::map<Id, ZVHttp::Id> running;
    while (true) {
        std::vector<std::pair<Id, ZVHttpRequest>> inbox;
        std::vector<Id> cancelled;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // Waits only when idle; with transfers under way the loop must keep polling them.
            if (running.empty())
                _wake.wait(lock, [&] { return _stop || !_inbox.empty() || !_cancelled.empty(); });
            if (_stop) return;
            inbox.swap(_inbox);
            cancelled.swap(_cancelled);
        }
        for (Id id : cancelled) {
            auto it = running.find(id);
            if (it == running.end()) continue;
            http.cancel(it->second);
            running.erase(it);
        }
        for (auto& [id, request] : inbox) {
            // A request started and cancelled before the worker woke appears in both lists; the
            // loop above found nothing to stop, so it is skipped here.
            if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) continue;
            const Id mine = id;
            request.on_done = [this, mine, &running](const ZVHttpResponse& response) {
                running.erase(mine);
                // Runs inside http.poll() below, where this thread does not hold the mutex.
                std::lock_guard<std::mutex> lock(_mutex);
                _outbox.emplace_back(mine, response);
            };
            const ZVHttp::Id started = http.start(std::move(request));
            if (started) {
                running[mine] = started;
            } else {
                std::lock_guard<std::mutex> lock(_mutex);
                _outbox.emplace_back(mine, ZVHttpResponse{});
            }
        }
        http.poll();
        if (!running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
#endif
