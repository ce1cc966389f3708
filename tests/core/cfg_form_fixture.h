#pragma once

// A configuration dialog without widgets for the head tests: shown modally in its own event
// loop, it runs a script once it is up and records what the head does to it.

#include "core/user_cfg_form.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace CfgFormFixture {

class TestForm : public TUserCfgForm
{
public:
    std::function<void(TestForm&)> onShow;   // runs inside the modal loop
    int refreshes = 0;
    TFpgaCalibrationData shownCalibration;

    int ShowModal() override
    {
        QEventLoop l;
        loop = &l;
        QTimer::singleShot(0, &l, [this] {
            if (onShow)
                onShow(*this);
        });
        if (result == mrNone)
            l.exec();
        loop = nullptr;
        return result;
    }
    int ModalResult() const override { return result; }
    void SetModalResult(int r) override
    {
        result = r;
        if (loop)
            loop->quit();
    }
    void CfgToControls() override
    {
        ++refreshes;
        shownCalibration = FpgaCalibration;
    }

private:
    int result = mrNone;
    QEventLoop* loop = nullptr;
};

// Hands out TestForms for every class name and keeps the names asked for; installed while
// it lives.
class TestProvider : public TCfgFormProvider
{
public:
    TestProvider() { InstallCfgFormProvider(this); }
    ~TestProvider() override { InstallCfgFormProvider(nullptr); }

    TUserCfgForm* CreateCfgForm(const QString& ClassName, TConHead*) override
    {
        requested << ClassName;
        auto* f = new TestForm;
        f->onShow = onShow;
        last = f;
        return f;
    }

    QStringList requested;
    std::function<void(TestForm&)> onShow;
    TestForm* last = nullptr;   // valid while its dialog is shown
};

} // namespace CfgFormFixture
