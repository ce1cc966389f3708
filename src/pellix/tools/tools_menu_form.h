#pragma once

// The tools menu built from its table: one action per entry, sub-menus for the sub-menu entries,
// a rule before each group, the exclusive choices of "Language" and "Units" in action groups.
// The window forwards the tools logic's entry states here and connects Triggered.

#include "pellix/tools/tools_menu.h"

#include <QObject>

#include <array>

class QAction;
class QMenu;
class QWidget;

namespace Pellix {

class TToolsMenuForm : public QObject
{
    Q_OBJECT
public:
    explicit TToolsMenuForm(QWidget* Parent);

    QMenu* Menu() const { return menu; }
    QAction* Action(TToolsItem Item) const;
    // The "Colours" sub-menu, which the colour schemes fill.
    QMenu* SubMenu(TToolsItem Item) const;

    void SetItemVisible(TToolsItem Item, bool Visible);
    void SetItemChecked(TToolsItem Item, bool Checked);
    void SetItemEnabled(TToolsItem Item, bool Enabled);
    void SetItemCaption(TToolsItem Item, const QString& Caption);

signals:
    // An entry chosen (a check entry has toggled already).
    void Triggered(Pellix::TToolsItem Item);

private:
    QMenu* menu;
    std::array<QAction*, size_t(TToolsItem::Count)> actions{};
    std::array<QMenu*, size_t(TToolsItem::Count)> subMenus{};
};

}  // namespace Pellix
