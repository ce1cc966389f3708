#include "shell/tools/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QLabel* aboutLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QLatin1String(Name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

QPixmap AboutLogo(int Size)
{
    QPixmap p(Size, Size);
    p.fill(QColor(16, 64, 112));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A head sending its fan of echoes out to sea.
    g.setPen(QPen(QColor(120, 200, 230), qMax(1, Size / 32)));
    for (int r = Size / 5; r < Size; r += Size / 5)
        g.drawArc(QRectF(Size * 0.15 - r, Size * 0.85 - r, 2.0 * r, 2.0 * r), 0, 90 * 16);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(240, 200, 40));
    g.drawEllipse(QPointF(Size * 0.15, Size * 0.85), Size / 12.0, Size / 12.0);
    return p;
}

TAboutDialog::TAboutDialog(QWidget* Parent, const TAboutTexts& Texts) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Velkor"));
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(AboutLogo(96));
    lbProduct = aboutLabel(this, "lbProduct", QStringLiteral("Velkor\nConsole for subsea acoustic instruments"));
    QFont bold = lbProduct->font();
    bold.setBold(true);
    lbProduct->setFont(bold);
    lbVersion = aboutLabel(this, "lbVersion", Texts.Version);
    lbBuild = aboutLabel(this, "lbBuild", Texts.Build);
    lbDescription = aboutLabel(this, "lbDescription", Texts.Description);
    lbDescription->setWordWrap(true);
    lbBuild->setVisible(!Texts.Build.isEmpty());
    lbDescription->setVisible(!Texts.Description.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    for (QLabel* l : {lbProduct, lbVersion, lbBuild, lbDescription})
        texts->addWidget(l);
    texts->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(imgLogo, 0, 0, Qt::AlignTop);
    grid->addLayout(texts, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    setFixedSize(sizeHint());
}
