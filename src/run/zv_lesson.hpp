#pragma once
// One training lesson as training.json describes it.
#include <cstdint>
#include <string>

struct ZVLesson {
    std::string id;
    std::string rule;
    int64_t goal = 1;   // successes needed, at least 1
    double value = 0.0; // the rule's threshold
};
