#include "links/dialogs/comm_frm.h"

#include "links/dc_com_port.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QButtonGroup* radioGroup(QWidget* owner, QVBoxLayout* into, const QString& title, const QStringList& items)
{
    auto* box = new QGroupBox(title, owner);
    auto* lay = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        lay->addWidget(b);
        group->addButton(b, i);
    }
    into->addWidget(box);
    return group;
}

void check(QButtonGroup* g, int id)
{
    if (QAbstractButton* b = g->button(id))
        b->setChecked(true);
}

} // namespace

TCommFrm::TCommFrm(TDcComPort* Port, QWidget* parent) : QDialog(parent), port(Port)
{
    setWindowTitle(QStringLiteral("Communication Settings"));
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);

    auto* form = new QFormLayout;
    columns->addLayout(form);
    udComPort = new QSpinBox(this);
    udComPort->setRange(1, 255);
    udComPort->setObjectName(QStringLiteral("udComPort"));
    form->addRow(QStringLiteral("Comm Port"), udComPort);
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    for (int i = br110; i <= brUser; ++i)
        cbBaudRate->addItem(QString::fromLatin1(BaudRateName(TBaudRate(i))));
    form->addRow(QStringLiteral("Baud Rate"), cbBaudRate);
    meUserBaud = new QLineEdit(this);
    meUserBaud->setObjectName(QStringLiteral("meUserBaud"));
    form->addRow(QStringLiteral("User Baud Rate"), meUserBaud);
    cbStopBits = new QComboBox(this);
    cbStopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    form->addRow(QStringLiteral("Stop Bits"), cbStopBits);
    cbDataBits = new QComboBox(this);
    cbDataBits->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    form->addRow(QStringLiteral("Data Bits"), cbDataBits);
    cbParity = new QComboBox(this);
    cbParity->addItems({QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
                        QStringLiteral("Space")});
    form->addRow(QStringLiteral("Parity"), cbParity);

    auto* flow = new QVBoxLayout;
    columns->addLayout(flow);
    cbCtsFlow = new QCheckBox(QStringLiteral("Cts output flow control"), this);
    cbDsrFlow = new QCheckBox(QStringLiteral("Dsr output flow control"), this);
    cbXonXoffOut = new QCheckBox(QStringLiteral("Xon/Xoff output flow control"), this);
    cbXonXoffIn = new QCheckBox(QStringLiteral("Xon/Xoff input flow control"), this);
    for (QCheckBox* c : {cbCtsFlow, cbDsrFlow, cbXonXoffOut, cbXonXoffIn})
        flow->addWidget(c);
    rgRts = radioGroup(this, flow, QStringLiteral("Rts input flow control"),
                       {QStringLiteral("Disable"), QStringLiteral("Enable"), QStringLiteral("Handshake"), QStringLiteral("Toggle")});
    rgDtr = radioGroup(this, flow, QStringLiteral("Dtr input flow control"),
                       {QStringLiteral("Disable"), QStringLiteral("Enable"), QStringLiteral("Handshake")});

    auto* quick = new QHBoxLayout;
    top->addLayout(quick);
    const auto button = [&](const QString& text, void (TCommFrm::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        quick->addWidget(b);
    };
    button(QStringLiteral("Hardware (Rts/Cts)"), &TCommFrm::HardwareRtsCts);
    button(QStringLiteral("Hardware (Dtr/Dsr)"), &TCommFrm::HardwareDtrDsr);
    button(QStringLiteral("Software (Xon/Xoff)"), &TCommFrm::SoftwareXonXoff);
    button(QStringLiteral("Clear all"), &TCommFrm::ClearAll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    if (!port)
        return;
    udComPort->setValue(int(std::min<uint32_t>(port->Port(), 255)));
    cbBaudRate->setCurrentIndex(port->BaudRate());
    meUserBaud->setText(QString::number(port->BaudRateUser()));
    cbStopBits->setCurrentIndex(port->StopBits());
    cbDataBits->setCurrentIndex(port->DataBits() - 5);
    cbParity->setCurrentIndex(port->Parity());
    cbCtsFlow->setChecked(port->FlowControl.OutCtsFlow);
    cbDsrFlow->setChecked(port->FlowControl.OutDsrFlow);
    cbXonXoffOut->setChecked(port->FlowControl.XonXoffOut);
    cbXonXoffIn->setChecked(port->FlowControl.XonXoffIn);
    check(rgRts, port->FlowControl.ControlRts);
    check(rgDtr, port->FlowControl.ControlDtr);
}

void TCommFrm::HardwareRtsCts()
{
    check(rgRts, rtsHandshake);
    cbCtsFlow->setChecked(true);
}

void TCommFrm::HardwareDtrDsr()
{
    check(rgDtr, dtrEnable);
    cbDsrFlow->setChecked(true);
}

void TCommFrm::SoftwareXonXoff()
{
    cbXonXoffOut->setChecked(true);
    cbXonXoffIn->setChecked(true);
}

void TCommFrm::ClearAll()
{
    for (QCheckBox* c : {cbCtsFlow, cbDsrFlow, cbXonXoffOut, cbXonXoffIn})
        c->setChecked(false);
    check(rgRts, rtsDisable);
    check(rgDtr, dtrDisable);
}

void TCommFrm::Apply()
{
    if (!port)
        return;
    const bool wasOpen = port->Connected();
    if (wasOpen)
        port->Close();
    bool ok = false;
    const uint32_t user = meUserBaud->text().trimmed().toUInt(&ok);
    // The user rate first: setting it selects the user entry, which the list then overrides.
    port->SetBaudRateUser(ok ? user : 115200);
    port->SetBaudRate(TBaudRate(cbBaudRate->currentIndex()));
    port->SetPort(uint32_t(udComPort->value()));
    port->SetStopBits(TStopBits(cbStopBits->currentIndex()));
    port->SetDataBits(uint8_t(cbDataBits->currentIndex() + 5));
    port->SetParity(TParity(cbParity->currentIndex()));
    port->FlowControl.OutCtsFlow = cbCtsFlow->isChecked();
    port->FlowControl.OutDsrFlow = cbDsrFlow->isChecked();
    port->FlowControl.XonXoffOut = cbXonXoffOut->isChecked();
    port->FlowControl.XonXoffIn = cbXonXoffIn->isChecked();
    port->FlowControl.ControlRts = TRtsFlowControl(std::max(0, rgRts->checkedId()));
    port->FlowControl.ControlDtr = TDtrFlowControl(std::max(0, rgDtr->checkedId()));
    if (wasOpen)
        port->Open();
}

bool TCommFrm::Execute()
{
    if (exec() != QDialog::Accepted)
        return false;
    Apply();
    return true;
}
