/*
 * Builds the tools menu form on a plain window and checks it against its table. It checks the
 * top-level captions in order with five separators, six disabled languages, a disabled fathoms
 * unit, and metres and feet excluding each other. It also checks one shortcut, one status tip, and
 * that triggering an item reaches the form's Triggered signal.
 */
#include "pellix/tools/tools_menu_form.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pellix::TToolsItem;

TEST(PellixTools, TheMenuIsBuiltFromItsTable)
{
    QWidget window;
    Pellix::TToolsMenuForm form(&window);
    QMenu* menu = form.Menu();

    QStringList top;
    int rules = 0;
    // Separators are counted apart so the caption list holds only entries; the Language and Units
    // submenus appear here by their own captions.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            ++rules;
        else
            top << a->text();
    }
    EXPECT_EQ(top, (QStringList{"A&bout", "&AlwaysOnTop", "&Cursor On", "Cursor &Reporting", "&Markers On",
                                "&Echosounder Chart", "&Video Panel", "&GPS Input", "Nav Input", "&Log", "&Print",
                                "&Title Bar", "Colou&rs", "L&anguage", "&Units", "&Zoom Setup", "&Sonar Setup",
                                "C&om Port"}));
    EXPECT_EQ(rules, 5);

    // Six languages and two units are shown but cannot be chosen; the choices exclude each other.
    int disabledLanguages = 0;
    for (QAction* a : form.SubMenu(TToolsItem::Language)->actions())
        disabledLanguages += a->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabledLanguages, 6);
    EXPECT_FALSE(form.Action(TToolsItem::UnitsFathoms)->isEnabled());
    form.Action(TToolsItem::UnitsMetres)->trigger();
    form.Action(TToolsItem::UnitsFeet)->trigger();
    EXPECT_FALSE(form.Action(TToolsItem::UnitsMetres)->isChecked());
    EXPECT_TRUE(form.Action(TToolsItem::UnitsFeet)->isChecked());

    EXPECT_EQ(form.Action(TToolsItem::ToFile)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(form.Action(TToolsItem::About)->statusTip(), QStringLiteral("About"));

    std::vector<TToolsItem> chosen;
    // chosen is captured by reference and outlives the trigger; exactly one item proves a single
    // trigger emits the signal once.
    QObject::connect(&form, &Pellix::TToolsMenuForm::Triggered, [&chosen](TToolsItem i) { chosen.push_back(i); });
    form.Action(TToolsItem::ComPort)->trigger();
    EXPECT_EQ(chosen, std::vector<TToolsItem>{TToolsItem::ComPort});
}

}  // namespace
