// `replay FILE...`: one line per replay file with its re-simulated result.
#include <iostream>
#include <string>
#include <vector>

#include "tools/zv_replay_tool.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = ZVReplayTool::run_tool(args, std::cout);
    std::cout.flush();
    return status;
}
