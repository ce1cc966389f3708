#pragma once

// TAboutDialog: "About Velkor", the product's own text, the version texts the data module
// read from the program and a still logo.

#include <QDialog>

class QLabel;

struct TAboutTexts
{
    QString Version;       // "Version 4.2", or why there is none
    QString Build;         // "(Build 17)"
    QString Description;
};

class TAboutDialog : public QDialog
{
    Q_OBJECT
public:
    TAboutDialog(QWidget* Parent, const TAboutTexts& Texts);

    QLabel* imgLogo;
    QLabel* lbProduct;
    QLabel* lbVersion;
    QLabel* lbBuild;
    QLabel* lbDescription;
};

// The logo drawn at Size.
QPixmap AboutLogo(int Size);
