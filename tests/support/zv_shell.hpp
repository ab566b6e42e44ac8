#pragma once
// Running a shell command from a test, and reading the NAME=value lines that
// scripts such as deploy/web/start print.
#include <cstdio>
#include <string>

namespace zvtest {

// The command's standard output; status: pclose's status, -1 when it did not start.
inline std::string run_command(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    status = pclose(pipe);
    return out;
}

// The value of the first NAME=value line, empty when there is none.
inline std::string value_of(const std::string& lines, const std::string& name) {
    const size_t at = lines.find(name + "=");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 1;
    return lines.substr(start, lines.find('\n', start) - start);
}

} // namespace zvtest
