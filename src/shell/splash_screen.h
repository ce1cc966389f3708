#pragma once

// TSplashScreen: the picture shown while the console builds its first application, with the
// version in a small label. It stays up at least MinimumMs after it was made.

#include <QElapsedTimer>
#include <QSplashScreen>

class TSplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    static constexpr int MinimumMs = 2000;

    explicit TSplashScreen(const QString& VersionText);
    // Keeps the events served until MinimumMs have passed since creation.
    void WaitOut();
    QString VersionText() const { return versionText; }

private:
    QString versionText;
    QElapsedTimer shown;
};
