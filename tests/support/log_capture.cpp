#include "support/log_capture.h"

#include <QLoggingCategory>

#include <mutex>

namespace TestSupport {

namespace {

std::mutex lock;   // guards current and every capture's lines
LogCapture* current = nullptr;

} // namespace

LogCapture::LogCapture(const char* debugCategory)
{
    if (debugCategory) {
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(debugCategory)));
        categoryOn = true;
    }
    {
        const std::lock_guard<std::mutex> g(lock);
        outer = current;
        current = this;
    }
    previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    {
        const std::lock_guard<std::mutex> g(lock);
        current = outer;
    }
    // No rules are set but by captures, so clearing them restores every category's default.
    if (categoryOn)
        QLoggingCategory::setFilterRules(QString());
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    const std::lock_guard<std::mutex> g(lock);
    if (current)
        current->captured.push_back({type, msg});
}

QStringList LogCapture::collect(const std::optional<QtMsgType>& type) const
{
    const std::lock_guard<std::mutex> g(lock);
    QStringList out;
    for (const Line& l : captured)
        if (!type || l.type == *type)
            out << l.text;
    return out;
}

bool LogCapture::has(const QString& line) const
{
    return lines().contains(line);
}

int LogCapture::countStarting(const QString& prefix) const
{
    int n = 0;
    for (const QString& l : lines())
        n += l.startsWith(prefix);
    return n;
}

void LogCapture::clear()
{
    const std::lock_guard<std::mutex> g(lock);
    captured.clear();
}

} // namespace TestSupport
