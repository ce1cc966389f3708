/*
 * Runs a log replay from a tool window. A single-shot QTimer calls onStep, which waits for
 * unpainted panes, asks the logger to play a turn and re-arms itself. The logger reports back
 * through ShowPosition and ShowFlags, which only mirror its state and never feed it back. The
 * controls write to the logger, and the slider replays every record passed while it is dragged.
 * Closing stops the timer and audio and switches the replay off once.
 */
#include "shell/tools/replay_form.h"

#include "log/logger.h"
#include "shell/basic_app_form.h"
#include "widgets/form_placement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// Debug lines are hidden by default; only warnings and above pass unless the category is enabled.
Q_LOGGING_CATEGORY(lcReplayForm, "velkor.shell.replay", QtWarningMsg)

// A pane shown but not yet painted holds the replay for at most this many waits of PaneWaitMs:
// a pane that never paints (a covered or broken display) must not hold it for ever.
constexpr int PaneWaitMs = 20;
// This allows at most 250 × 20 ms, about five seconds, of pane waiting in all.
constexpr int MaxPaneWaits = 250;
// Paused, the window only looks for the pause to end, and a resume ends the look at once: at the
// fastest speed a turn every 0 ms would hold a core for as long as the window stays open.
constexpr int PausedLookMs = 100;

QString dateTimeText(TDateTime t)
{
    // The C locale keeps this text the same whatever the system locale.
    return QLocale::c().toString(DoubleToDateTime(t), QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
}

QLabel* panel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

TReplayForm::TReplayForm(QWidget* Owner, TLogger* Logger) : QWidget(Owner, Qt::Tool), logger(Logger)
{
    qCDebug(lcReplayForm) << "TReplayForm.FormCreate";
    // Closing deletes the form, so StopReplay runs both in closeEvent and in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(Logger->ReplayFileName()).fileName());
    // The timer is single-shot so that each turn's delay is chosen afresh: the speed, a pane wait
    // or the paused look.
    step.setSingleShot(true);
    connect(&step, &QTimer::timeout, this, &TReplayForm::onStep);

    auto* grid = new QGridLayout(this);
    pStartTime = panel(this);
    pEndTime = panel(this);
    pCurTime = panel(this);
    pRecords = panel(this);
    pCurSize = panel(this);
    pCurSize->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(new QLabel(QStringLiteral("Start"), this), 0, 0);
    grid->addWidget(pStartTime, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End"), this), 1, 0);
    grid->addWidget(pEndTime, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cur"), this), 2, 0);
    grid->addWidget(pCurTime, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Recs"), this), 0, 2);
    grid->addWidget(pRecords, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Size"), this), 1, 2);
    grid->addWidget(pCurSize, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("kB"), this), 1, 4);

    sbSpeed = new QScrollBar(Qt::Horizontal, this);
    sbSpeed->setRange(SpeedMinimum, SpeedMaximum);
    sbSpeed->setToolTip(QStringLiteral("Replay Speed"));
    grid->addWidget(sbSpeed, 3, 0, 1, 5);

    cbPause = new QCheckBox(QStringLiteral("Pause"), this);
    cbCont = new QCheckBox(QStringLiteral("Loop"), this);
    cbCont->setToolTip(QStringLiteral("Continuous Loop"));
    cbSync = new QCheckBox(QStringLiteral("Sync"), this);
    cbSync->setToolTip(QStringLiteral("Playback at Real-Time "));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cbPause);
    boxes->addWidget(cbCont);
    boxes->addWidget(cbSync);
    grid->addLayout(boxes, 4, 0, 1, 5);

    auto* gbButtons = new QGroupBox(this);
    auto* buttons = new QHBoxLayout(gbButtons);
    sbPause = new QToolButton(gbButtons);
    sbPause->setToolTip(QStringLiteral("Play / Pause"));
    sbLoop = new QToolButton(gbButtons);
    sbLoop->setToolTip(QStringLiteral("Continuous Loop"));
    sbLoop->setText(QStringLiteral("Loop"));
    sbLoop->setCheckable(true);
    sbSync = new QToolButton(gbButtons);
    sbSync->setToolTip(QStringLiteral("Sync Replay to Real Time"));
    sbSync->setText(QStringLiteral("Sync"));
    sbSync->setCheckable(true);
    buttons->addWidget(sbPause);
    buttons->addWidget(sbLoop);
    buttons->addWidget(sbSync);
    grid->addWidget(gbButtons, 5, 0, 1, 5);

    auto* gpTrack = new QGroupBox(this);
    auto* track = new QHBoxLayout(gpTrack);
    tbCurrentRec = new QSlider(Qt::Horizontal, gpTrack);
    tbCurrentRec->setTickPosition(QSlider::TicksBelow);
    track->addWidget(tbCurrentRec);
    grid->addWidget(gpTrack, 6, 0, 1, 5);

    // The check boxes mirror the logger; the buttons toggle them.
    connect(cbCont, &QCheckBox::clicked, this, [this](bool on) {
        if (logger)
            logger->SetCont(on);
    });
    connect(sbLoop, &QToolButton::clicked, this, [this] { cbCont->click(); });
    connect(cbPause, &QCheckBox::clicked, this, [this](bool on) {
        if (logger)
            logger->SetPause(on);
        sbPause->setIcon(style()->standardIcon(on ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    });
    connect(sbPause, &QToolButton::clicked, this, &TReplayForm::pauseClicked);
    connect(cbSync, &QCheckBox::clicked, this, [this](bool on) {
        if (logger)
            logger->SetSync(on);
        // Speed means nothing while synced to real time, so the bar is disabled then; leaving sync
        // sends the bar's speed back to the logger.
        sbSpeed->setEnabled(!on);
        if (!on && logger)
            logger->SetReplaySpeed(sbSpeed->value());
    });
    connect(sbSync, &QToolButton::clicked, this, [this] { cbSync->click(); });
    connect(sbSpeed, &QScrollBar::valueChanged, this, [this](int v) {
        // The filling flag stops the constructor's own setValue from sending the same speed
        // straight back to the logger.
        if (filling || !logger)
            return;
        logger->SetReplaySpeed(v);
        pCurSize->setFocus();
    });
    connect(tbCurrentRec, &QSlider::sliderPressed, this, [this] {
        if (!logger || !logger->IsReplaying())
            return;
        // A drag starts from the slider's current record, so seekTo knows what has already been
        // shown; audio stops while seeking.
        seeking = true;
        shownRecord = tbCurrentRec->value();
        if (logger->HasAudio())
            logger->StopAudio();
    });
    connect(tbCurrentRec, &QSlider::valueChanged, this, &TReplayForm::seekTo);
    connect(tbCurrentRec, &QSlider::sliderReleased, this, [this] {
        if (!logger)
            return;
        // On release, sync is reapplied from the check box and the released record plays once
        // more; audio resumes only if the replay is not paused.
        logger->SetSync(cbSync->isChecked());
        logger->PlayRecord(tbCurrentRec->value());
        seeking = false;
        if (logger->HasAudio() && !logger->Pause())
            logger->ResumeAudio();
    });

    // A new window always starts unpaused, and a speed below the bar's minimum is raised to it
    // before the bar shows it.
    Logger->SetPause(false);
    sbPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    cbCont->setChecked(Logger->Cont());
    sbLoop->setChecked(cbCont->isChecked());
    cbSync->setChecked(Logger->Sync());
    sbSync->setChecked(cbSync->isChecked());
    if (Logger->ReplaySpeed() < sbSpeed->minimum())
        Logger->SetReplaySpeed(sbSpeed->minimum());
    filling = true;
    sbSpeed->setValue(Logger->ReplaySpeed());
    filling = false;
}

TReplayForm::~TReplayForm()
{
    qCDebug(lcReplayForm) << "TReplayForm.Destroy";
    StopReplay();
}

// Every record passed while dragging plays, in turn.
void TReplayForm::seekTo(int Position)
{
    // A drag from record 5 to 8 plays 6, 7 and 8, and a drag back from 8 to 3 plays 7, 6, 5, 4 and
    // 3. A value equal to the last one shown plays nothing, and the loop stops if the logger goes
    // away part-way.
    if (!seeking || !logger)
        return;
    const int from = shownRecord;
    const int dir = Position >= from ? 1 : -1;
    for (int r = from + dir; logger && r != Position + dir; r += dir)
        logger->PlayRecord(r);
    shownRecord = Position;
}

void TReplayForm::pauseClicked()
{
    // The click runs the check box handler, which sets the logger's pause and the button icon.
    cbPause->click();
    if (!logger || !logger->HasAudio())
        return;
    logger->StopAudio();
    // Audio resumes only when playing and not on the last record: with 100 records, record 99
    // stays silent; with no records, the last is taken as 0.
    const int64_t last = logger->RecordCount() > 0 ? logger->RecordCount() - 1 : 0;
    if (!logger->Pause() && logger->CurrentRecord() != last)
        logger->ResumeAudio();
}

void TReplayForm::fillPanels()
{
    if (!logger)
        return;
    pStartTime->setText(dateTimeText(logger->StartTime()));
    pEndTime->setText(dateTimeText(logger->EndTime()));
    pCurTime->setText(dateTimeText(logger->CurrentTime()));
    const int count = int(std::min<int64_t>(logger->RecordCount(), INT_MAX));
    tbCurrentRec->setEnabled(logger->IsReplaying());
    tbCurrentRec->setMaximum(count);
    // Ticks fall at every tenth of the count but never closer than 1 apart, so 25 records give a
    // tick every 2 and 5 records a tick every 1.
    tbCurrentRec->setTickInterval(std::max(count / 10, 1));
    pCurSize->setText(QString::number(logger->GetLogSize() / 1000));
    pRecords->setText(QString::number(count));
}

void TReplayForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    fillPanels();
    // Showing the form again does not restart a running timer, and a negative speed is treated as
    // 0 ms.
    if (!step.isActive() && logger)
        step.start(std::max(logger->ReplaySpeed(), 0));
}

void TReplayForm::onStep()
{
    if (!logger || !logger->IsReplaying()) {
        StopReplay();
        return;
    }
    // Pane waits are counted over the form's whole life, so once 250 are spent no later turn
    // waits; while paused, no pane wait happens.
    if (!logger->Pause() && paneWaits < MaxPaneWaits && !panesPainted()) {
        ++paneWaits;
        step.start(PaneWaitMs);
        return;
    }
    if (!logger->Pause()) {
        // A turn may play many records: the panels show where it ended.
        turning = true;
        logger->HandleReplayTurn();
        turning = false;
        if (positionPending)
            showPosition();
    }
    // The turn may end the replay, so the logger is tested again before re-arming; while paused,
    // the next look comes after 100 ms instead of the speed delay.
    if (logger && logger->IsReplaying()) {
        pausedLook = logger->Pause();
        step.start(pausedLook ? PausedLookMs : std::max(logger->ReplaySpeed(), 0));
    }
}

bool TReplayForm::panesPainted() const
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return true;
    const QList<TBasicAppForm*> forms = owner->findChildren<TBasicAppForm*>();
    // With no owner or no such forms this gives true, and hidden forms are not waited for.
    return std::all_of(forms.begin(), forms.end(), [](const TBasicAppForm* f) { return f->Painted() || !f->isVisible(); });
}

void TReplayForm::StopReplay()
{
    if (logger && logger->HasAudio())
        logger->StopAudio();
    if (step.isActive()) {
        qCDebug(lcReplayForm) << "TReplayForm.StopReplay";
        step.stop();
    }
}

void TReplayForm::ShowAt(const QPoint& Pos)
{
    move(Pos);
    KeepFormOnScreen(this);
    show();
}

QPoint TReplayForm::Position() const
{
    return pos();
}

void TReplayForm::ShowPosition(TDateTime Time)
{
    shownTime = Time;
    // The slider follows the logger only while playing and not dragging, so a report during a drag
    // does not move the slider under the operator.
    if (logger && !logger->Pause() && !seeking)
        sliderRecord = int(std::min<int64_t>(logger->CurrentRecord(), INT_MAX));
    positionPending = true;
    if (!turning)
        showPosition();
}

void TReplayForm::showPosition()
{
    positionPending = false;
    pCurTime->setText(dateTimeText(shownTime));
    if (sliderRecord >= 0) {
        // Blocking signals keeps this move from reaching seekTo and replaying records.
        const QSignalBlocker quiet(tbCurrentRec);
        tbCurrentRec->setValue(sliderRecord);
        sliderRecord = -1;
    }
}

void TReplayForm::ShowFlags(bool Cont, bool Pause, bool Sync, bool SyncEnabled)
{
    // setChecked emits no clicked signal, so mirroring the flags does not call back into the
    // logger.
    cbCont->setChecked(Cont);
    sbLoop->setChecked(Cont);
    cbPause->setChecked(Pause);
    sbPause->setIcon(style()->standardIcon(Pause ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    cbSync->setChecked(Sync);
    sbSync->setChecked(Sync);
    cbSync->setEnabled(SyncEnabled);
    sbSpeed->setEnabled(!Sync);
    const QSignalBlocker quiet(sbSpeed);
    if (logger)
        sbSpeed->setValue(logger->ReplaySpeed());
    // If the pause ends while the timer is only looking for that, it is re-armed at once at the
    // replay speed instead of waiting out the 100 ms.
    if (!Pause && pausedLook && step.isActive() && logger) {
        pausedLook = false;
        step.start(std::max(logger->ReplaySpeed(), 0));
    }
}

void TReplayForm::Close()
{
    close();
}

void TReplayForm::closeEvent(QCloseEvent* e)
{
    qCDebug(lcReplayForm) << "TReplayForm.FormClose";
    StopReplay();
    QWidget::closeEvent(e);
    // A later close event only stops the replay again, so ReplayOff is called once per form.
    if (closing)
        return;
    closing = true;
    if (logger)
        logger->ReplayOff();
}
