#pragma once

// A sonar colour component on a hive of its own, with helpers to put and read scheme values.

#include "platform/reg_tree.h"
#include "widgets/son_cols.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <memory>

namespace ShellTest {

inline const QString SettingsRoot = QStringLiteral("Software\\Brantel\\Velkor");

struct SchemeFixture
{
    Registry::RegHive hive;
    std::unique_ptr<TSonCols> cols;
    int notified = 0;

    SchemeFixture() { make(); }

    void make()
    {
        cols = std::make_unique<TSonCols>();
        cols->SetHive(&hive);
        cols->SetRegPath(SettingsRoot);
        cols->OnChanged = [this](QObject*) { ++notified; };
    }

    Registry::RegKey* key() { return hive.openKey(Registry::Root::CurrentUser, SettingsRoot + "\\Colours\\Sonar", true); }
    void put(const QString& name, const QByteArray& data, uint32_t type = Registry::REG_BINARY)
    {
        key()->setValue(name, type, data);
    }
    QByteArray value(const QString& name)
    {
        const Registry::RegValue* v = key()->value(name);
        return v ? v->data : QByteArray("<missing>");
    }
    // Entries (index, r, g, b) as scheme bytes.
    static QByteArray entries(std::initializer_list<std::initializer_list<int>> list)
    {
        QByteArray out;
        for (const auto& e : list)
            for (int b : e)
                out.append(char(b));
        return out;
    }
    QRgb colour(int index) const { return cols->GetColour(index); }
};

} // namespace ShellTest
