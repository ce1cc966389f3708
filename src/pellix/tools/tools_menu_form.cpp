/*
 * Turns the entry table into a live QMenu in a single pass. It keeps each item's action and
 * sub-menu in arrays indexed by the item's enum value, which the setters use later. Command and
 * check entries re-emit their item through Triggered; sub-menu entries only provide the QMenu that
 * their children attach to.
 */
#include "pellix/tools/tools_menu_form.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace Pellix {

// The menu is parented to the widget and the action groups to this object, so Qt deletes both with
// their owners.
TToolsMenuForm::TToolsMenuForm(QWidget* Parent) : QObject(Parent), menu(new QMenu(Parent))
{
    menu->setObjectName(QStringLiteral("pmuMain"));
    auto* languages = new QActionGroup(this);
    auto* units = new QActionGroup(this);
    for (const TToolsEntry& e : ToolsEntries()) {
        // This relies on the parent's QMenu having been stored already, which the table order
        // guarantees.
        QMenu* owner = e.Parent == TToolsItem::Count ? menu : subMenus[size_t(e.Parent)];
        if (e.RuleBefore)
            owner->addSeparator();
        QAction* action = nullptr;
        if (e.Kind == TToolsKind::SubMenu) {
            QMenu* sub = owner->addMenu(e.Caption);
            subMenus[size_t(e.Item)] = sub;
            action = sub->menuAction();
        } else {
            action = owner->addAction(e.Caption);
            action->setCheckable(e.Kind == TToolsKind::Check);
            connect(action, &QAction::triggered, this, [this, item = e.Item] { emit Triggered(item); });
        }
        action->setEnabled(e.Enabled);
        if (!e.Hint.isEmpty())
            action->setStatusTip(e.Hint);
        if (!e.Shortcut.isEmpty())
            action->setShortcut(QKeySequence(e.Shortcut, QKeySequence::PortableText));
        // QActionGroup is exclusive by default, so checking one language or unit unchecks the
        // rest.
        if (e.Parent == TToolsItem::Language)
            languages->addAction(action);
        else if (e.Parent == TToolsItem::Units)
            units->addAction(action);
        // For a sub-menu entry the stored action is its menuAction. This lets SetItemCaption on
        // Colours rename the sub-menu itself.
        actions[size_t(e.Item)] = action;
    }
}

QAction* TToolsMenuForm::Action(TToolsItem Item) const
{
    // Count is refused because both arrays are sized by it. SubMenu gives nullptr for any item
    // that is not a sub-menu, because the arrays start value-initialized.
    return Item == TToolsItem::Count ? nullptr : actions[size_t(Item)];
}

QMenu* TToolsMenuForm::SubMenu(TToolsItem Item) const
{
    return Item == TToolsItem::Count ? nullptr : subMenus[size_t(Item)];
}

void TToolsMenuForm::SetItemVisible(TToolsItem Item, bool Visible)
{
    if (QAction* a = Action(Item))
        a->setVisible(Visible);
}

void TToolsMenuForm::SetItemChecked(TToolsItem Item, bool Checked)
{
    if (QAction* a = Action(Item))
        a->setChecked(Checked);
}

void TToolsMenuForm::SetItemEnabled(TToolsItem Item, bool Enabled)
{
    if (QAction* a = Action(Item))
        a->setEnabled(Enabled);
}

void TToolsMenuForm::SetItemCaption(TToolsItem Item, const QString& Caption)
{
    if (QAction* a = Action(Item))
        a->setText(Caption);
}

}  // namespace Pellix
