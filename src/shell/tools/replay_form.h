#pragma once

// TReplayForm: the small window that exists while a log replays. It shows the log's span and
// position, sets loop, pause, real-time sync and speed, and lets the operator drag to any record.
// The replay is paced by a single-shot timer re-armed with the logger's ReplaySpeed: each time it
// runs out, unless paused, the logger plays its next turn (one record, or at the fastest speed
// as many as a frame's time holds). Records wait until the application's panes have painted
// once: a pane may take its node only then, and a record played before would reach no one.

#include "log/logger_ui.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QScrollBar;
class QSlider;
class QToolButton;
class TLogger;

class TReplayForm : public QWidget, public TReplayWindow
{
    Q_OBJECT
public:
    static constexpr int SpeedMinimum = 0;
    static constexpr int SpeedMaximum = 2000;

    TReplayForm(QWidget* Owner, TLogger* Logger);
    ~TReplayForm() override;

    // TReplayWindow
    void ShowAt(const QPoint& Pos) override;
    QPoint Position() const override;
    void ShowPosition(TDateTime Time) override;
    void ShowFlags(bool Cont, bool Pause, bool Sync, bool SyncEnabled) override;
    void Close() override;

    void StopReplay();
    bool Stepping() const { return step.isActive(); }
    // Milliseconds until the next turn; -1 while none is due.
    int StepDueMs() const { return step.isActive() ? step.remainingTime() : -1; }
    // Turns that found a pane shown but not yet painted and played nothing.
    int PaneWaits() const { return paneWaits; }

    QLabel* pStartTime = nullptr;
    QLabel* pEndTime = nullptr;
    QLabel* pCurTime = nullptr;
    QLabel* pRecords = nullptr;
    QLabel* pCurSize = nullptr;
    QScrollBar* sbSpeed = nullptr;
    QCheckBox* cbPause = nullptr;
    QCheckBox* cbCont = nullptr;
    QCheckBox* cbSync = nullptr;
    QToolButton* sbLoop = nullptr;
    QToolButton* sbSync = nullptr;
    QToolButton* sbPause = nullptr;
    QSlider* tbCurrentRec = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fillPanels();
    void onStep();
    void showPosition();
    void pauseClicked();
    void seekTo(int Position);
    bool panesPainted() const;

    QPointer<TLogger> logger;
    QTimer step;
    // The step only looks for the end of a pause.
    bool pausedLook = false;
    bool seeking = false;
    bool filling = false;
    bool closing = false;
    int shownRecord = 0;
    // The position last told, shown once a turn ends (or at once outside a turn).
    bool turning = false;
    bool positionPending = false;
    TDateTime shownTime = 0;
    int sliderRecord = -1;
    int paneWaits = 0;
};
