#pragma once

// What the chart and marker readers leave out of a file, and why: logged, and added to the
// caller's status list when it gives one.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcNavFiles)

void NavFileStatus(QStringList* Status, const QString& Text);
