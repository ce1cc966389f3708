/*
 * Hosts the video panel: a black display that letterboxes the current picture, a setup button that
 * drops down the video menu, and the TVideoLog that does the work, with this form as its
 * TVideoPanelView. The menu is rebuilt from VideoMenuPopup each time it is about to show, and each
 * check entry calls the matching TVideoLog click with its index. Requests for panel visibility,
 * status and log options go to the optional handlers OnPanelVisible, OnStatus and OnLogOptions
 * when these are set. Otherwise they fall back to showing or hiding this widget, dropping the
 * text, or running the dialog modally.
 */
#include "pellix/video/video_panel_form.h"

#include "pellix/video/video_setup_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pellix {

TVideoDisplay::TVideoDisplay(QWidget* Parent) : QWidget(Parent)
{
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoDisplay::SetImage(const QImage& Image)
{
    image = Image;
    update();
}

void TVideoDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (image.isNull())
        return;
    // The picture is scaled to fit while keeping its aspect ratio, then centered. For example, a
    // 640x480 picture in an 800x400 display becomes about 533x400, with black bars of about 133
    // pixels on each side.
    QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    p.drawImage(target, image);
}

namespace {

// A sub-menu's check entries, one exclusive group, each entry's index handed to Click.
void fillChecks(QMenu* Menu, const QStringList& Names, int Checked, const std::function<void(int)>& Click)
{
    // clear() removes the previous entries, so opening the menu again does not add duplicates.
    Menu->clear();
    auto* group = new QActionGroup(Menu);
    for (int i = 0; i < Names.size(); ++i) {
        QAction* a = Menu->addAction(Names[i]);
        a->setCheckable(true);
        // A Checked of -1 leaves every entry unchecked.
        a->setChecked(i == Checked);
        a->setData(i);
        group->addAction(a);
        // i is captured by value, so each entry reports its own index. Menu is the context, so the
        // connection goes away with the menu.
        QObject::connect(a, &QAction::triggered, Menu, [Click, i] { Click(i); });
    }
}

} // namespace

TVideoPanelForm::TVideoPanelForm(QWidget* Parent, TLogger& Logger, TVideoDevices* Devices) : QWidget(Parent)
{
    setObjectName(QStringLiteral("VideoPanel"));
    display = new TVideoDisplay(this);
    display->setObjectName(QStringLiteral("ImageEnVect1"));
    panVidSetup = new QWidget(this);
    panVidSetup->setObjectName(QStringLiteral("panVidSetup"));
    butVidSetup = new QToolButton(panVidSetup);
    butVidSetup->setObjectName(QStringLiteral("butVidSetup"));
    butVidSetup->setText(QStringLiteral("..."));
    butVidSetup->setToolTip(QStringLiteral("Change Settings"));
    auto* row = new QHBoxLayout(panVidSetup);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(butVidSetup);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(display, 1);
    column->addWidget(panVidSetup);

    pmuVideo = new QMenu(this);
    pmuVideo->setObjectName(QStringLiteral("pmuVideo"));
    mnuInput = pmuVideo->addMenu(QStringLiteral("Video Input"));
    mnuAudio = pmuVideo->addMenu(QStringLiteral("Audio Input"));
    mnuFormat = pmuVideo->addMenu(QStringLiteral("Video Format"));
    // The format, audio source and compression sub-menus exist but are hidden; format is still
    // filled on each popup.
    mnuFormat->menuAction()->setVisible(false);
    mnuSource = pmuVideo->addMenu(QStringLiteral("Video Source"));
    pmuVideo->addMenu(QStringLiteral("Audio Source"))->menuAction()->setVisible(false);
    pmuVideo->addMenu(QStringLiteral("Video Compression"))->menuAction()->setVisible(false);
    QAction* configure = pmuVideo->addAction(QStringLiteral("Video Configure"));
    QAction* displayPages = pmuVideo->addAction(QStringLiteral("Video Display"));
    QAction* logOptions = pmuVideo->addAction(QStringLiteral("Log Options"));
    logOptions->setToolTip(QStringLiteral("Video Log Options"));

    // TVideoLog is created after the widgets because it uses this form as its view. Its
    // constructor also starts following Logger.
    video = std::make_unique<TVideoLog>(*this, Logger, Devices);
    // Rebuilding on aboutToShow means the lists reflect today's devices each time the menu opens.
    connect(pmuVideo, &QMenu::aboutToShow, this, [this] { PrepareVideoMenu(); });
    connect(butVidSetup, &QToolButton::clicked, this,
            [this] { pmuVideo->popup(butVidSetup->mapToGlobal(QPoint(0, butVidSetup->height()))); });
    connect(configure, &QAction::triggered, this, [this] { video->VideoConfigureClick(); });
    connect(displayPages, &QAction::triggered, this, [this] { video->VideoDisplayClick(); });
    connect(logOptions, &QAction::triggered, this, [this] { ShowLogOptions(); });
}

TVideoPanelForm::~TVideoPanelForm()
{
    // The explicit reset makes TVideoLog finish any log video, and report through this view, at
    // the start of this destructor.
    video.reset();
}

void TVideoPanelForm::PrepareVideoMenu()
{
    const TVideoMenu m = video->VideoMenuPopup();
    fillChecks(mnuInput, m.Inputs, m.InputChecked, [this](int i) { video->InputItemClick(i); });
    fillChecks(mnuFormat, m.Formats, m.FormatChecked, [this](int i) { video->FormatItemClick(i); });
    mnuFormat->setEnabled(m.FormatsEnabled);
    fillChecks(mnuSource, m.Sources, m.SourceChecked, [this](int i) { video->SourceItemClick(i); });
    mnuSource->setEnabled(m.SourcesEnabled);
    fillChecks(mnuAudio, m.Audio, m.AudioChecked, [this](int i) { video->AudioItemClick(i); });
}

void TVideoPanelForm::ShowLogOptions()
{
    // The dialog is parented to the top-level window. It stays on top only when MainStaysOnTop is
    // set and returns true.
    TfrmVideoSetup dialog(window(), *video, MainStaysOnTop && MainStaysOnTop());
    if (OnLogOptions)
        OnLogOptions(dialog);
    else
        dialog.exec();
}

void TVideoPanelForm::ShowPicture(const QImage& Image)
{
    display->SetImage(Image);
}

void TVideoPanelForm::SetPanelVisible(bool Visible)
{
    // When the window supplies a handler, it decides how the panel is shown; otherwise this widget
    // hides or shows itself.
    if (OnPanelVisible)
        OnPanelVisible(Visible);
    else
        setVisible(Visible);
}

void TVideoPanelForm::SetSetupButtonVisible(bool Visible)
{
    butVidSetup->setVisible(Visible);
}

void TVideoPanelForm::VideoStatus(const QString& Text)
{
    // Without a handler, status text is dropped.
    if (OnStatus)
        OnStatus(Text);
}

void TVideoPanelForm::Beep()
{
    QApplication::beep();
}

} // namespace Pellix
