#pragma once
// Spreads independent jobs over the machine's cores. Each job writes only its
// own result slot, so what the jobs compute never depends on the thread count;
// callers combine the slots in index order afterwards.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class ZVParallel {
public:
    static int64_t threads() {
        unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1 : static_cast<int64_t>(n);
    }

    // job(i) for every i in [begin, end), on up to `workers` threads.
    template <class Job>
    static void for_each(int64_t begin, int64_t end, Job&& job, int64_t workers = threads()) {
        if (end <= begin) return;
        if (workers > end - begin) workers = end - begin;
        if (workers <= 1) {
            for (int64_t i = begin; i < end; ++i) job(i);
            return;
        }
        std::atomic<int64_t> next{begin};
        auto work = [&] {
            for (int64_t i = next.fetch_add(1); i < end; i = next.fetch_add(1)) job(i);
        };
        std::vector<std::thread> pool;
        pool.reserve(static_cast<size_t>(workers - 1));
        for (int64_t w = 1; w < workers; ++w) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }
};
