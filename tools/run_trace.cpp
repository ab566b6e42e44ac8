// A run driven headless by a seeded policy: `run_trace --seed N [...]` prints
// one line per call with the run's dictionary after it.
#include <iostream>
#include <string>
#include <vector>

#include "tools/zv_run_trace.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = ZVRunTrace::run_tool(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
