#pragma once

// TfrmComDiag: the line monitor of a serial port. While it is open and visible every line the
// port delivers to its owner is shown too, without its final LF, the bytes as Latin-1. The memo
// keeps as many lines as its height shows (at least two): the oldest go first. Under it, the
// port's owner says what it dropped (MonitorStatus of the port), brought up to date with each line.

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class TDcComPort;

class TfrmComDiag : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmComDiag(TDcComPort* Port, QWidget* parent = nullptr);
    ~TfrmComDiag() override;

    void AddLine(const QByteArray& Line);
    int MaxLines() const;
    QStringList Lines() const { return lines; }

    QPlainTextEdit* Memo;
    QLabel* labStatus;   // hidden when the port's owner has nothing to say

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void trim();
    void showStatus();

    QPointer<TDcComPort> port;
    QStringList lines;
};
