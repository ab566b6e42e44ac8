#pragma once
// Real-socket tests wait for nothing but socket I/O: poll until done() or
// two seconds of real time.
#include <chrono>
#include <functional>
#include <thread>

inline bool zv_pump(const std::function<void()>& step, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
