// The main window's placement and border as command clients read and set them.

#include "shell/form_records.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

std::string text(const TAppCmdFormPos& p)
{
    return QStringLiteral("%1 %2,%3 %4x%5").arg(p.WindowState).arg(p.Left).arg(p.Top).arg(p.Width).arg(p.Height).toStdString();
}

} // namespace

TEST(AppCommandServer, FormPositionKeptOnScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const int w = screen.width(), h = screen.height();
    struct Case
    {
        const char* name;
        TAppCmdFormPos set;
        TAppCmdFormPos read;
    };
    const Case cases[] = {
        {"inside", {0, 10, 20, 300, 200}, {0, 10, 20, 300, 200}},
        {"past the right and bottom", {0, w - 100, h - 50, 300, 200}, {0, w - 300, h - 200, 300, 200}},
        {"wider than the screen", {0, 100, 0, w + 500, 100}, {0, 0, 0, w, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        ApplyFormPos(&form, c.set);
        TAppCmdFormPos got;
        ReadFormPos(&form, got);
        EXPECT_EQ(text(got), text(c.read));
    }
    QWidget form;
    form.show();
    ApplyFormPos(&form, {2, 10, 20, 300, 200});
    TAppCmdFormPos got;
    ReadFormPos(&form, got);
    EXPECT_EQ(got.WindowState, 2);
}

TEST(AppCommandServer, FormBorderRoundTrip)
{
    const TAppCmdFormBorder cases[] = {
        {0, 0, 0}, {1, 1, 2}, {2, 7, 0}, {3, 9, 4}, {4, 1, 0}, {5, 15, 1},
    };
    for (const TAppCmdFormBorder& c : cases) {
        SCOPED_TRACE(int(c.BorderStyle));
        QWidget form;
        form.resize(200, 100);
        ApplyFormBorder(&form, c);
        TAppCmdFormBorder got;
        ReadFormBorder(&form, got);
        EXPECT_EQ(got.BorderStyle, c.BorderStyle);
        if (c.BorderStyle != 0) {
            EXPECT_EQ(got.BorderIcons, c.BorderIcons);
        }
        EXPECT_EQ(got.BorderWidth, c.BorderWidth);
    }
}
