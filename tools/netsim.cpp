// Online core under simulated links: `netsim [--matches N] [--seats 2|4]
// [--cell L,J,P]... [--seed S] [--level N] [--threads N]`.
#include <iostream>
#include <string>
#include <vector>

#include "net/zv_netsim.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = ZVNetsim::run(args, std::cout);
    std::cout.flush();
    return status;
}
