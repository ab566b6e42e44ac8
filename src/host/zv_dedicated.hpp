#pragma once
// The dedicated game host as a whole program: the host on its UDP port (and
// its web gate when asked), ranked ladders included, stepped at 60 ticks per
// second of wall time until SIGINT or SIGTERM. Used by "zelvorant --serve"
// and by the graphics-free zelvorant-server.
#include <string>
#include <string_view>
#include <vector>

// args: the program's arguments followed by the user's, without the program
// name ("--port N", "--web [N]", "--garder N" are read; "--serve" is not
// needed). Installs the super table (clients play with the same one), runs
// the host, and on a stop signal finishes the replays being recorded,
// destroys the endpoint and closes the gate. Returns the exit status: 0 after
// a stop signal, 1 when the UDP port cannot be opened. The ladders' texts
// (foe names, node names) are in locale, French when it is not supported.
int zv_run_dedicated_host(const std::vector<std::string>& args, std::string_view locale = "fr");
