#pragma once

// Gives the process-wide COM port table a settings store of its own (an in-memory hive under
// the console's root) and scan folders in a temporary folder for the lifetime of the scope;
// the table's previous store and folders come back afterwards.

#include "core/registry_ctrl.h"
#include "links/com_port_table.h"
#include "platform/reg_tree.h"

#include <QTemporaryDir>

namespace TestSupport {

class PortTableScope
{
public:
    PortTableScope() : saved(TComPortTable::Instance())
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        TComPortTable& t = TComPortTable::Instance();
        t.SetRegistry(&reg);
        t.ByIdDir = dir.filePath(QStringLiteral("by-id"));
        t.SysTtyDir = dir.filePath(QStringLiteral("sys"));
        t.DevDir = dir.filePath(QStringLiteral("dev"));
    }
    ~PortTableScope() { TComPortTable::Instance() = saved; }
    PortTableScope(const PortTableScope&) = delete;
    PortTableScope& operator=(const PortTableScope&) = delete;

    TComPortTable& table() { return TComPortTable::Instance(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};

private:
    TComPortTable saved;
};

} // namespace TestSupport
