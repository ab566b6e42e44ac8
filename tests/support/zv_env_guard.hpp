#pragma once
// Sets (or, with nullptr, removes) an environment variable for one scope and
// puts the old value back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

class ZVEnvGuard {
public:
    ZVEnvGuard(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ZVEnvGuard() {
        if (_old)
            setenv(_name.c_str(), _old->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }
    ZVEnvGuard(const ZVEnvGuard&) = delete;
    ZVEnvGuard& operator=(const ZVEnvGuard&) = delete;

private:
    std::string _name;
    std::optional<std::string> _old;
};

// Opens the warning log where the suite's own user folder is, before a test
// points ZV_USER_DIR elsewhere: a log opened lazily inside a test's folder
// would vanish with it. Declare it before the ZVEnvGuard it protects.
#include "base/zv_log.hpp"
struct ZVLogOpened {
    ZVLogOpened() { ZVLog::open(); }
};
