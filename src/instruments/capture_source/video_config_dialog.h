#pragma once

// TfrmVideoConfig: the modal "Set Video Source" dialog over TVideoConfigChoice, and
// ShowVideoConfig, which runs it on a TVidConfig.

#include "instruments/capture_source/video_config.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

class TfrmVideoConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVideoConfig(QWidget* Parent = nullptr);

    // Freshly enumerated lists, with Config's picks.
    void FormCreate(const TVidConfig& Config);
    // The picks as "OK" hands them back.
    void Store(TVidConfig& Config) const { choice.Store(Config); }
    const TVideoConfigChoice& Choice() const { return choice; }

    QComboBox* cbVSources = nullptr;
    QComboBox* cbVFormat = nullptr;
    QComboBox* cbVComps = nullptr;
    QCheckBox* cbCompEnable = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void cbCompEnableClick();
    void showChoice();

    TVideoConfigChoice choice;
    bool showing = false;
};

// True when the operator pressed "OK" (Config then holds the choice); Cancel leaves it as it was.
bool ShowVideoConfig(TVidConfig& Config, QWidget* Parent = nullptr);
