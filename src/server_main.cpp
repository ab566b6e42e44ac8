// zelvorant-server: the dedicated game host without any graphics; it always
// serves, with or without "--serve".
#include "host/zv_dedicated.hpp"
#include "net/zv_command_line.hpp"

int main(int argc, char** argv) { return zv_run_dedicated_host(ZVCommandLine::from_argv(argc, argv)); }
