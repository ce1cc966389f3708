#pragma once

// A panel that can be made see-through: transparent, it paints nothing of its own.

#include <QWidget>

class TTransparentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTransparentPanel(QWidget* parent = nullptr);
    bool Transparent() const { return transparent; }
    void SetTransparent(bool Value);

private:
    bool transparent = false;
};
