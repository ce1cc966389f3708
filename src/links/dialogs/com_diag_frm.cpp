#include "links/dialogs/com_diag_frm.h"

#include "links/dc_com_port.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmComDiag::TfrmComDiag(TDcComPort* Port, QWidget* parent) : QDialog(parent), port(Port)
{
    setWindowTitle(QStringLiteral("COM Diagnostic"));
    auto* lay = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->installEventFilter(this);   // the lines kept follow the memo's height
    lay->addWidget(Memo);
    labStatus = new QLabel(this);
    labStatus->hide();
    lay->addWidget(labStatus);
    if (!port)
        return;
    setWindowTitle(QStringLiteral("Diagnostic [%1]").arg(ComPortSettingsStr(port)));
    port->MonitorLine = [this](const QByteArray& line) {
        if (isVisible())
            AddLine(line);
        showStatus();
    };
    showStatus();
}

void TfrmComDiag::showStatus()
{
    const bool has = port && port->MonitorStatus;
    labStatus->setVisible(has);
    if (has)
        labStatus->setText(port->MonitorStatus());
}

TfrmComDiag::~TfrmComDiag()
{
    if (port)
        port->MonitorLine = nullptr;
}

int TfrmComDiag::MaxLines() const
{
    return std::max(2, (Memo->height() - 44) / 11);
}

void TfrmComDiag::AddLine(const QByteArray& Line)
{
    lines << QString::fromLatin1(Line.endsWith('\n') ? Line.chopped(1) : Line);
    trim();
}

bool TfrmComDiag::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Memo && e->type() == QEvent::Resize)
        trim();
    return QDialog::eventFilter(watched, e);
}

void TfrmComDiag::trim()
{
    const int keep = MaxLines();
    if (lines.size() > keep)
        lines.erase(lines.begin(), lines.begin() + (lines.size() - keep));
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
    Memo->moveCursor(QTextCursor::End);
}
