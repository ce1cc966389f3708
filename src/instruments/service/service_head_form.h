#pragma once

// TServiceHeadForm: what the Test and Spectrum forms share: their pane, made on the console's
// parts, and a row of the head list, the cursor read-out and the "Chan2" box over the chart, the
// form's own controls beside it.

#include "instruments/service/service_head_pane.h"
#include "shell/pane_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

template <class View, class PaneT>
class TServiceHeadForm : public TPaneFormBase, public View
{
public:
    // Parts: what the controller runs on; the form's store when they name none.
    TServiceHeadForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
        : TPaneFormBase(Args), parts(PartsWithFormStore(Parts, Args))
    {
    }
    ~TServiceHeadForm() override { pane->Stop(); }

    PaneT& Pane() { return *pane; }
    QComboBox* NodeBox() const { return cbNode; }
    QLabel* CursorPanel() const { return panCursor; }
    QCheckBox* Chan2Box() const { return chkChan2; }

    // --- the service head's view --------------------------------------------------------------
    void AddNode(int Node) override { cbNode->addItem(QString::number(Node), Node); }
    void SelectNode(int Index) override { cbNode->setCurrentIndex(Index); }
    void ShowCursor(const QString& Text) override { panCursor->setText(Text); }

protected:
    // The pane, once the form is made; the row of the head list, the cursor read-out and "Chan2",
    // for the form's own controls to follow.
    QHBoxLayout* MakePane()
    {
        pane = std::make_unique<PaneT>(*this, parts);
        auto* top = new QHBoxLayout;
        cbNode = new QComboBox(this);
        cbNode->setObjectName(QStringLiteral("cbNode"));
        panCursor = new QLabel(this);
        panCursor->setObjectName(QStringLiteral("panCursor"));
        panCursor->setMinimumWidth(150);
        chkChan2 = new QCheckBox(QStringLiteral("Chan2"), this);
        chkChan2->setObjectName(QStringLiteral("chkChan2"));
        for (QWidget* w : std::initializer_list<QWidget*>{cbNode, panCursor, chkChan2})
            top->addWidget(w);
        connect(cbNode, &QComboBox::activated, this, [this](int i) { pane->NodeChosen(i); });
        connect(chkChan2, &QCheckBox::clicked, this, [this](bool on) { pane->Chan2Clicked(on); });
        return top;
    }
    // Top over Chart, with Side to its right.
    void LayOut(QHBoxLayout* Top, QWidget* Chart, QLayout* Side)
    {
        Top->addStretch(1);
        auto* body = new QHBoxLayout;
        body->addWidget(Chart, 1);
        body->addLayout(Side);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(Top);
        layout->addLayout(body, 1);
    }

    std::unique_ptr<PaneT> pane;
    QComboBox* cbNode = nullptr;
    QLabel* panCursor = nullptr;
    QCheckBox* chkChan2 = nullptr;
    bool filling = false;   // widgets set by the pane do not call it back

private:
    TConsoleParts parts;
};
