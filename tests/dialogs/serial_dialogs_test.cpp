/*
 * Tests the serial port settings dialog, its quick flow-control buttons, the modal hooks and the
 * line monitor window against a port joined to a pseudo-terminal. The fixture sets up port 7,
 * counts open and close callbacks, and restores the global link hooks when it is destroyed.
 * TCommFrm loads the port's settings when it is built, and Apply writes them back with a single
 * close and reopen. The hook tests queue a zero-delay timer before the blocking call, so the timer
 * runs inside the modal loop and answers the dialog. TfrmComDiag sets the port's MonitorLine while
 * it exists and keeps a number of lines that depends on its memo's height.
 */
#include "links/dc_com_port.h"
#include "links/dialogs/com_diag_frm.h"
#include "links/dialogs/com_dialog_hooks.h"
#include "links/dialogs/comm_frm.h"
#include "links/link_hooks.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "support/pump.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using TestSupport::PtyPair;
using TestSupport::pumpUntil;

class SerialDialogs : public ::testing::Test
{
protected:
    // Port number 7 is the same number the PtyPair member is built with.
    SerialDialogs()
    {
        port.SetPort(7);
        port.OnOpen = [this](QObject*) { ++opened; };
        port.OnClose = [this](QObject*) { ++closed; };
    }
    // Puts back the hooks captured at construction, so hooks installed by one test do not carry
    // into later tests.
    ~SerialDialogs() override { LinkHooks() = savedHooks; }

    // The flow settings as the dialog can show them.
    struct Flow
    {
        bool cts, dsr, xout, xin;
        int rts, dtr;
        bool operator==(const Flow&) const = default;
    };
    // Reads the four check boxes and the checked id of the RTS and DTR button groups. Those ids
    // are compared directly with the port's rts and dtr enum values.
    static Flow flowOf(const TCommFrm& f)
    {
        return {f.cbCtsFlow->isChecked(), f.cbDsrFlow->isChecked(), f.cbXonXoffOut->isChecked(),
                f.cbXonXoffIn->isChecked(), f.rgRts->checkedId(), f.rgDtr->checkedId()};
    }

    // Members are built in declaration order: the port table scope first and the port last. The
    // port is therefore destroyed before the pty and the table, and the hooks are saved before any
    // test can change them.
    TestSupport::PortTableScope ports;
    TLinkHooks savedHooks = LinkHooks();
    PtyPair pty{7};
    TDcComPort port;
    int opened = 0, closed = 0;
};

TEST_F(SerialDialogs, SettingsDialogShowsThePortAndOkTakesEverything)
{
    // A rate set only as a user rate makes the dialog show USER in the baud box and the number in
    // the user field.
    port.SetBaudRateUser(250000);
    port.SetParity(prOdd);
    port.SetStopBits(sbTwoStopBits);
    port.SetDataBits(7);
    port.FlowControl.OutCtsFlow = true;
    port.FlowControl.ControlRts = rtsHandshake;
    port.FlowControl.ControlDtr = dtrEnable;
    // The port is opened first, so that Apply has to close it and reopen it to take the new
    // settings.
    port.Open();
    ASSERT_TRUE(port.Connected());

    TCommFrm f(&port);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Communication Settings"));
    EXPECT_EQ(f.udComPort->value(), 7);
    EXPECT_EQ(f.cbBaudRate->currentText(), QStringLiteral("USER"));
    EXPECT_EQ(f.cbBaudRate->count(), 14);
    EXPECT_EQ(f.meUserBaud->text(), QStringLiteral("250000"));
    EXPECT_EQ(f.cbStopBits->currentText(), QStringLiteral("2"));
    EXPECT_EQ(f.cbDataBits->currentText(), QStringLiteral("7"));
    EXPECT_EQ(f.cbParity->currentText(), QStringLiteral("Odd"));
    EXPECT_EQ(flowOf(f), (Flow{true, false, false, false, rtsHandshake, dtrEnable}));

    f.cbBaudRate->setCurrentText(QStringLiteral("57600"));
    f.meUserBaud->setText(QStringLiteral(" 4800 "));
    f.cbParity->setCurrentText(QStringLiteral("Mark"));
    f.cbStopBits->setCurrentText(QStringLiteral("1.5"));
    f.cbDataBits->setCurrentText(QStringLiteral("8"));
    // Sets both Xon/Xoff boxes and leaves the other flow controls as they were, which is why RTS
    // is still handshake after Apply.
    f.SoftwareXonXoff();
    f.Apply();
    // Seven settings changed, yet opened goes from 1 to 2 and closed from 0 to 1, which shows a
    // single reopen for all of them.
    EXPECT_EQ(closed, 1);   // one close and one open for all of it
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(port.BaudRate(), br57600);
    // The trimmed user field is stored even though a standard rate is picked; the line rate
    // follows the combo box, which sets the pty to 57600.
    EXPECT_EQ(port.BaudRateUser(), 4800u);
    EXPECT_EQ(port.Parity(), prMark);
    EXPECT_EQ(port.StopBits(), sbOne5StopBits);
    EXPECT_EQ(port.DataBits(), 8);
    EXPECT_TRUE(port.FlowControl.XonXoffIn);
    EXPECT_EQ(port.FlowControl.ControlRts, rtsHandshake);
    EXPECT_EQ(pty.lineRate(), 57600u);

    // A user rate that is no number falls back to 115200.
    TCommFrm g(&port);
    g.cbBaudRate->setCurrentText(QStringLiteral("USER"));
    // The port stays connected and is reopened a third time; brUser then runs the line at 115200.
    g.meUserBaud->setText(QStringLiteral("fast"));
    g.Apply();
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(port.BaudRate(), brUser);
    EXPECT_EQ(port.BaudRateUser(), 115200u);
    EXPECT_EQ(pty.lineRate(), 115200u);
}

TEST_F(SerialDialogs, QuickButtons)
{
    struct Case
    {
        const char* name;
        void (TCommFrm::*button)();
        Flow fromClear, fromSet;
    };
    // The fully set flow state; each case loads it into the port before building the second
    // dialog.
    const Flow set{true, true, true, true, rtsToggle, dtrHandshake};
    const std::vector<Case> cases = {
        {"Hardware (Rts/Cts)", &TCommFrm::HardwareRtsCts, {true, false, false, false, rtsHandshake, dtrDisable},
         {true, true, true, true, rtsHandshake, dtrHandshake}},
        {"Hardware (Dtr/Dsr)", &TCommFrm::HardwareDtrDsr, {false, true, false, false, rtsDisable, dtrEnable},
         {true, true, true, true, rtsToggle, dtrEnable}},
        {"Software (Xon/Xoff)", &TCommFrm::SoftwareXonXoff, {false, false, true, true, rtsDisable, dtrDisable}, set},
        {"Clear all", &TCommFrm::ClearAll, {false, false, false, false, rtsDisable, dtrDisable},
         {false, false, false, false, rtsDisable, dtrDisable}},
    };
    // Each button is pressed twice: once on a dialog built over cleared flow control and once on a
    // dialog built over the full set. For example, Dtr/Dsr on the full set changes only DTR to
    // enable and keeps RTS at toggle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCommFrm clear(&port);
        (clear.*c.button)();
        EXPECT_EQ(flowOf(clear), c.fromClear);
        // Loads the port so that the next dialog shows exactly the set state, which the assertion
        // after it checks before the button is pressed.
        port.FlowControl = {true, true, dtrHandshake, rtsToggle, true, true};
        TCommFrm full(&port);
        ASSERT_EQ(flowOf(full), set);
        (full.*c.button)();
        EXPECT_EQ(flowOf(full), c.fromSet);
        // Clears the port again, so the next case's first dialog starts from all-off.
        port.FlowControl = {};
    }
}

TEST_F(SerialDialogs, TheHooksShowTheDialogsModally)
{
    // After this call, ShowSetupDialog and ShowComDiagnostic open modal windows.
    InstallComDialogHooks();
    port.SetBaudRate(br4800);
    // The timer fires once the blocking call has entered the modal loop. It changes the baud box
    // and then accepts or rejects. The ASSERT_NE inside the lambda returns only from the lambda.
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* f = qobject_cast<TCommFrm*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            f->cbBaudRate->setCurrentText(QStringLiteral("38400"));
            ok ? f->accept() : f->reject();
        });
    };
    answer(false);
    // A rejected dialog returns false and leaves the port at 4800, even though its combo box was
    // changed to 38400.
    EXPECT_FALSE(port.ShowSetupDialog());
    EXPECT_EQ(port.BaudRate(), br4800);   // Cancel changes nothing
    answer(true);
    EXPECT_TRUE(port.ShowSetupDialog());
    EXPECT_EQ(port.BaudRate(), br38400);

    QString caption;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        caption = w->windowTitle();
        w->close();
    });
    ShowComDiagnostic(&port);
    // The caption carries the rate accepted above and the port's default data bits, parity and
    // stop bits.
    EXPECT_EQ(caption, QStringLiteral("Diagnostic [COM7:38400,8,N,1]"));
    // The diagnostic window clears MonitorLine again once it has been closed.
    EXPECT_FALSE(port.MonitorLine);
}

TEST_F(SerialDialogs, LineMonitorShowsTheLatestLines)
{
    port.SetEvents(evRxFlag);
    std::vector<QByteArray> delivered;
    port.OnRxMsg = [&](QObject*, const QByteArray& l) { delivered.push_back(l); };
    port.Open();
    {
        // Building the window sets MonitorLine. Leaving this block destroys it, and the check at
        // the end shows the flag cleared.
        TfrmComDiag diag(&port);
        ASSERT_TRUE(port.MonitorLine);
        // A line received while the window is hidden still reaches OnRxMsg but is not added to
        // Lines.
        pty.write("hidden\n");   // not shown while the window is not visible
        ASSERT_TRUE(pumpUntil([&] { return delivered.size() == 1; }));
        EXPECT_TRUE(diag.Lines().isEmpty());

        diag.resize(300, 200);
        diag.show();
        const int keep = diag.MaxLines();
        ASSERT_GE(keep, 2);
        // The capacity comes from the memo height: a 154-pixel memo gives (154-44)/11 = 10 lines,
        // and the result is at least 2.
        EXPECT_EQ(keep, std::max(2, (diag.Memo->height() - 44) / 11));
        QByteArray burst;
        // This writes keep+3 numbered lines plus the degree line. Together with the hidden line,
        // that makes keep+5 deliveries.
        for (int i = 0; i < keep + 3; ++i)
            burst += "line " + QByteArray::number(i) + "\n";
        burst += "deg \xB0\n";
        pty.write(burst);
        ASSERT_TRUE(pumpUntil([&] { return delivered.size() == size_t(keep + 5); }));
        ASSERT_EQ(diag.Lines().size(), keep);
        EXPECT_EQ(diag.Lines().last(), QStringLiteral("deg \u00B0"));   // no LF, bytes as Latin-1
        EXPECT_EQ(diag.Lines().first(), QStringLiteral("line 4"));
        EXPECT_EQ(diag.Memo->toPlainText(), diag.Lines().join('\n'));

        // A smaller window keeps fewer lines, never fewer than two.
        diag.Memo->setFixedHeight(40);
        // The height applies only after layout events run, so the test pumps events until it does.
        pumpUntil([&] { return diag.Memo->height() == 40; });
        EXPECT_EQ(diag.MaxLines(), 2);
        EXPECT_EQ(diag.Lines(), (QStringList{QStringLiteral("line %1").arg(keep + 2), QStringLiteral("deg \u00B0")}));
    }
    EXPECT_FALSE(port.MonitorLine);
}

// Under the lines the port's owner says what it dropped, up to date with each line; a port whose
// owner says nothing shows no such line.
TEST_F(SerialDialogs, LineMonitorShowsWhatTheOwnerDropped)
{
    port.SetEvents(evRxFlag);
    int delivered = 0, dropped = 0;
    port.OnRxMsg = [&](QObject*, const QByteArray& l) {
        ++delivered;
        dropped += l.startsWith("bad") ? 1 : 0;
    };
    port.Open();
    {
        // Built before MonitorStatus is set, so this window has no status source and hides its
        // label. The block destroys it before the status source is installed.
        TfrmComDiag silent(&port);
        EXPECT_TRUE(silent.labStatus->isHidden());
    }
    port.MonitorStatus = [&] { return QStringLiteral("Dropped: %1").arg(dropped); };
    TfrmComDiag diag(&port);
    diag.show();
    EXPECT_FALSE(diag.labStatus->isHidden());
    // The status is read when the window is built, before any line has arrived.
    EXPECT_EQ(diag.labStatus->text(), QStringLiteral("Dropped: 0"));
    pty.write("good\nbad\n");
    ASSERT_TRUE(pumpUntil([&] { return delivered == 2; }));
    // The label shows 1 right after the second delivery, so it is refreshed after OnRxMsg has
    // counted the bad line.
    EXPECT_EQ(diag.labStatus->text(), QStringLiteral("Dropped: 1"));
    EXPECT_EQ(diag.Lines(), (QStringList{QStringLiteral("good"), QStringLiteral("bad")}));
}
