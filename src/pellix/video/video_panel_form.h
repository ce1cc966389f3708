#pragma once

// The "Video Input" panel's contents: the picture (fitted, on black) and the small "Change
// Settings" button that pops up the video menu. It is the view of the window's TVideoLog, which
// it owns; the window puts it in its dock panel and wires the panel's visibility and the status.

#include "pellix/video/video_log.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QToolButton;

namespace Pellix {

// The picture, fitted to the widget with its aspect kept, on black.
class TVideoDisplay : public QWidget
{
public:
    explicit TVideoDisplay(QWidget* Parent);
    void SetImage(const QImage& Image);
    const QImage& Image() const { return image; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage image;
};

class TVideoPanelForm : public QWidget, public TVideoPanelView
{
public:
    TVideoPanelForm(QWidget* Parent, TLogger& Logger, TVideoDevices* Devices = nullptr);
    ~TVideoPanelForm() override;

    TVideoLog& Video() { return *video; }
    QMenu* VideoMenu() const { return pmuVideo; }
    QToolButton* SetupButton() const { return butVidSetup; }
    TVideoDisplay* Display() const { return display; }
    // The video menu rebuilt as it opens.
    void PrepareVideoMenu();
    // "Log Options": the dialog, modal, owned by the window for as long as it shows.
    void ShowLogOptions();

    // Wired by the window: the dock panel's visibility (this widget's own until then), the status
    // line, whether the window stays on top.
    std::function<void(bool Visible)> OnPanelVisible;
    std::function<void(const QString& Text)> OnStatus;
    std::function<bool()> MainStaysOnTop;
    // Called with the dialog before it runs (tests answer it).
    std::function<void(QDialog& Dialog)> OnLogOptions;

    // TVideoPanelView
    void ShowPicture(const QImage& Image) override;
    void SetPanelVisible(bool Visible) override;
    void SetSetupButtonVisible(bool Visible) override;
    void VideoStatus(const QString& Text) override;
    void Beep() override;

private:
    TVideoDisplay* display;
    QWidget* panVidSetup;
    QToolButton* butVidSetup;
    QMenu* pmuVideo;
    QMenu* mnuInput;
    QMenu* mnuAudio;
    QMenu* mnuFormat;
    QMenu* mnuSource;
    std::unique_ptr<TVideoLog> video;
};

} // namespace Pellix
