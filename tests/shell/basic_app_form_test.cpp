#include "shell/basic_app_form.h"

#include "support/pump.h"
#include "support/widget_checks.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class FirstPaintForm : public TBasicAppForm
{
public:
    explicit FirstPaintForm(QWidget* Owner) : TBasicAppForm(Owner, nullptr, QString(), QString(), false) {}
    void AfterFirstPaint() override { ++afterFirstPaint; }
    int afterFirstPaint = 0;
};

} // namespace

// A form its opaque children cover whole (a pane whose bar went into the main menu) is never
// painted itself; a replay waits for every shown pane's first paint, so theirs must count.
TEST(BasicAppForm, AFormItsChildrenCoverIsPaintedWithThemOnce)
{
    QWidget window;
    window.resize(300, 200);
    auto* form = new FirstPaintForm(&window);
    form->setGeometry(window.rect());
    auto* cover = new QWidget(form);
    cover->setAutoFillBackground(true);
    cover->setGeometry(form->rect());
    TestSupport::EventCounter coverPaints(QEvent::Paint);
    cover->installEventFilter(&coverPaints);
    window.show();

    ASSERT_TRUE(TestSupport::pumpUntil([&] { return form->Painted(); }));
    EXPECT_EQ(form->afterFirstPaint, 1);

    const int before = coverPaints.count;
    cover->update();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return coverPaints.count > before; }));
    EXPECT_EQ(form->afterFirstPaint, 1) << "the first paint is run once";
}
