#pragma once

// Takes every message logged (qDebug .. qCritical, from any thread) while it lives, in place of
// printing it. Given a logging category, it also turns that category's debug output on for the
// time. Captures may nest: the inner one takes the messages until it goes.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace TestSupport {

class LogCapture
{
public:
    explicit LogCapture(const char* debugCategory = nullptr);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const { return collect(std::nullopt); }   // every message, oldest first
    QStringList lines(QtMsgType type) const { return collect(type); }   // the messages of one type
    QStringList warnings() const { return lines(QtWarningMsg); }
    QStringList criticals() const { return lines(QtCriticalMsg); }
    bool has(const QString& line) const;
    int countStarting(const QString& prefix) const;
    void clear();

private:
    struct Line
    {
        QtMsgType type;
        QString text;
    };
    QStringList collect(const std::optional<QtMsgType>& type) const;   // all when no type
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    std::vector<Line> captured;
    LogCapture* outer = nullptr;
    QtMessageHandler previous = nullptr;
    bool categoryOn = false;
};

} // namespace TestSupport
