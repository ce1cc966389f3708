/*
 * Lays out the logger setup dialog and ties each control to a setter or field of one TLogger, held
 * by QPointer so every handler first checks it is still there. ShowSettings fills the controls
 * with the loaded flag cleared, so the change signals raised while filling are not sent back.
 * After that each edit reaches the logger at once. Turning automatic logging on first makes sure
 * the log path is a folder, asking for one when it isn't.
 */
#include "shell/setup/logger_setup_form.h"

#include "log/logger.h"
#include "widgets/shell_prompts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

TfrmLoggerSetup::TfrmLoggerSetup(QWidget* Parent, TLogger* Logger) : QDialog(Parent), logger(Logger)
{
    // With FormVersion 1.0 the title reads "Logger Setup (V1.0)".
    setWindowTitle(QStringLiteral("Logger Setup") + QStringLiteral(" (V%1)").arg(FormVersion, 0, 'f', 1));
    auto* grid = new QGridLayout(this);

    seMaxSize = new QSpinBox(this);
    // 2097151 kB is one short of 2 GiB, which is 2097152 kB.
    seMaxSize->setRange(0, 2097151);   // kB of a log of at most 2 GiB
    seMaxSize->setToolTip(QStringLiteral("Max Log Size (0 is Unlimited)"));
    grid->addWidget(new QLabel(QStringLiteral("Max Log Size"), this), 0, 0);
    grid->addWidget(seMaxSize, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("kBytes (0 = Unlimited)"), this), 0, 2);

    edLogFilePath = new QLineEdit(this);
    btnBrowseLogPath = new QPushButton(QStringLiteral("Browse"), this);
    grid->addWidget(new QLabel(QStringLiteral("Log Path"), this), 1, 0);
    grid->addWidget(edLogFilePath, 1, 1);
    grid->addWidget(btnBrowseLogPath, 1, 2);

    grpAutoLog = new QGroupBox(QStringLiteral("Auto Log Options"), this);
    auto* auto_ = new QGridLayout(grpAutoLog);
    edAutoLogBaseName = new QLineEdit(grpAutoLog);
    edAutoLogBaseName->setToolTip(QStringLiteral("Base Name for Log Files"));
    radAutoLogBase = new QRadioButton(QStringLiteral("Base Name"), grpAutoLog);
    radAutoLogDateTime = new QRadioButton(QStringLiteral("Date/Time"), grpAutoLog);
    auto_->addWidget(new QLabel(QStringLiteral("Base Name"), grpAutoLog), 0, 0);
    auto_->addWidget(edAutoLogBaseName, 0, 1, 1, 2);
    auto_->addWidget(new QLabel(QStringLiteral("Auto Log Name"), grpAutoLog), 1, 0);
    auto_->addWidget(radAutoLogBase, 1, 1);
    auto_->addWidget(radAutoLogDateTime, 1, 2);
    grid->addWidget(grpAutoLog, 2, 0, 1, 3);

    chkAutoLogOn = new QCheckBox(QStringLiteral("Auto LogOn"), this);
    chkAutoLogOn->setToolTip(QStringLiteral("Start Logging on Startup"));
    grid->addWidget(chkAutoLogOn, 3, 0);
    chkVuskF7On = new QCheckBox(this);
    chkVuskF7On->setToolTip(QStringLiteral("Start Logging on Startup"));
    grid->addWidget(chkVuskF7On, 3, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("( Vusk 'F7' \n   Activate        )"), this), 3, 2);

    // valueChanged and textChanged also fire when the code sets a value, hence the loaded check;
    // the range check repeats the spin box's own limits.
    connect(seMaxSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (loaded && logger && v >= seMaxSize->minimum() && v <= seMaxSize->maximum())
            logger->SetMaxSize(v);
    });
    connect(chkAutoLogOn, &QCheckBox::clicked, this, &TfrmLoggerSetup::autoLogOnClicked);
    connect(edAutoLogBaseName, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (loaded && logger)
            logger->SetAutoLogBaseName(t);
    });
    // clicked fires only on user action, not on setChecked, so ShowSettings' setChecked calls
    // never reach this and the other clicked handlers.
    connect(radAutoLogBase, &QRadioButton::clicked, this, [this] {
        if (logger)
            logger->AutoLogUseBase = true;
    });
    connect(radAutoLogDateTime, &QRadioButton::clicked, this, [this] {
        if (logger)
            logger->AutoLogUseBase = false;
    });
    connect(chkVuskF7On, &QCheckBox::clicked, this, [this](bool on) {
        if (loaded && logger)
            logger->VuskF7On = on;
    });
    connect(btnBrowseLogPath, &QPushButton::clicked, this, &TfrmLoggerSetup::browseClicked);
    connect(edLogFilePath, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (loaded && logger)
            logger->SetLogPath(t);
    });
    ShowSettings();
}

void TfrmLoggerSetup::ShowSettings()
{
    if (!logger)
        return;
    // loaded stays false while the value and text controls are set, so their handlers pass nothing
    // back; the radios and the F7 box come after it turns true because they react only to clicked.
    loaded = false;
    seMaxSize->setValue(logger->MaxSize());
    edAutoLogBaseName->setText(logger->AutoLogBaseName());
    edLogFilePath->setText(logger->LogPath());
    chkAutoLogOn->setChecked(logger->AutoLogOn());
    loaded = true;
    radAutoLogBase->setChecked(logger->AutoLogUseBase);
    radAutoLogDateTime->setChecked(!logger->AutoLogUseBase);
    chkVuskF7On->setChecked(logger->VuskF7On);
}

void TfrmLoggerSetup::autoLogOnClicked(bool Checked)
{
    if (!loaded || !logger)
        return;
    // When the path isn't a folder, it becomes the working folder and the prompt starts there;
    // cancelling keeps the working folder. Refreshing the edit box then sets the same path again
    // through textChanged.
    if (Checked && !QFileInfo(logger->LogPath()).isDir()) {
        logger->SetLogPath(QDir::currentPath());
        QString folder = logger->LogPath();
        if (Prompts().AskFolder(this, QStringLiteral("Select Log Directory"), folder))
            logger->SetLogPath(folder);
        edLogFilePath->setText(logger->LogPath());
    }
    // Set whether or not a folder was chosen above.
    logger->SetAutoLogOn(Checked);
}

void TfrmLoggerSetup::browseClicked()
{
    if (!logger)
        return;
    QString folder = logger->LogPath();
    // Cancelling leaves both the logger and the edit box as they were.
    if (!Prompts().AskFolder(this, QStringLiteral("Browse for Folder"), folder))
        return;
    logger->SetLogPath(folder);
    // With loaded true, this setText repeats the SetLogPath above through textChanged.
    edLogFilePath->setText(folder);
}
