#pragma once

// Sets environment variables for the life of a test and puts the old values (or their absence)
// back afterwards, so tests can point XDG_DATA_HOME, VELKOR_HIVE and the like at their own
// temporary folders.

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace TestSupport {

class ScopedEnv
{
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    void set(const char* name, const QByteArray& value)
    {
        std::optional<QByteArray> old;
        if (qEnvironmentVariableIsSet(name))
            old = qgetenv(name);
        saved.emplace_back(QByteArray(name), std::move(old));
        qputenv(name, value);
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
};

} // namespace TestSupport
