/*
 * A child widget that draws its own caption, border and close cross, and reserves room for them
 * through its contents margins, so layouts and ClientSize cover only the area below. A static
 * QPointer records which form was activated last. Activation raises the form and clears the
 * caption state of its siblings under the same parent. Presses on the caption either close the
 * form (on the cross) or start a drag that the move handler follows. Double clicks on the caption,
 * away from the cross, go to CaptionDoubleClicked.
 */
#include "widgets/child_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

// QPointer becomes null when its form is destroyed, so ActiveChild never returns a deleted form.
QPointer<TfrmChildForm> TfrmChildForm::activeChild;

TfrmChildForm::TfrmChildForm(QWidget* Owner) : QWidget(Owner)
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setContentsMargins(1, CaptionHeight + 1, 1, 1);
    // Each new form becomes active at once and turns its existing siblings' captions inactive.
    ActivateChild();
}

TfrmChildForm* TfrmChildForm::ActiveChild()
{
    return activeChild.data();
}

void TfrmChildForm::SetCaptionActive(bool Active)
{
    if (captionActive == Active)
        return;
    captionActive = Active;
    update(CaptionRect());
}

void TfrmChildForm::ActivateChild()
{
    // Returns early so that the steady stream of mouse moves does not call raise and walk the
    // siblings each time.
    if (activeChild == this)
        return;
    SetCaptionActive(true);
    activeChild = this;
    raise();
    if (QWidget* p = parentWidget()) {
        for (QObject* o : p->children()) {
            auto* sibling = qobject_cast<TfrmChildForm*>(o);
            // Only forms with the same parent are turned off; forms under other parents keep their
            // caption state.
            if (sibling && sibling != this)
                sibling->SetCaptionActive(false);
        }
    }
}

void TfrmChildForm::SetCaptionShown(bool Shown)
{
    captionShown = Shown;
    setContentsMargins(Shown ? 1 : 0, Shown ? CaptionHeight + 1 : 0, Shown ? 1 : 0, Shown ? 1 : 0);
    update();
}

QRect TfrmChildForm::CaptionRect() const
{
    // An empty rectangle when the caption is hidden, so the close button and every caption hit
    // test come out empty too.
    return captionShown ? QRect(1, 1, width() - 2, CaptionHeight) : QRect();
}

QRect TfrmChildForm::CloseButtonRect() const
{
    const QRect c = CaptionRect();
    // For a width of 200 the caption is (1,1,198,18) and the cross is 14×14 at (182,3).
    return c.isEmpty() ? QRect() : QRect(c.right() - CaptionHeight + 2, c.top() + 2, CaptionHeight - 4, CaptionHeight - 4);
}

QSize TfrmChildForm::ClientSize() const
{
    return contentsRect().size();
}

void TfrmChildForm::SetClientSize(const QSize& Size)
{
    const QMargins m = contentsMargins();
    // With the caption shown the margins are 1, 19, 1, 1, so a client size of 100×50 resizes the
    // form to 102×70.
    resize(Size.width() + m.left() + m.right(), Size.height() + m.top() + m.bottom());
}

bool TfrmChildForm::event(QEvent* e)
{
    // Handled ahead of the specific mouse handlers, so even a press on the close cross activates
    // the form first.
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)
        ActivateChild();
    return QWidget::event(e);
}

void TfrmChildForm::paintEvent(QPaintEvent*)
{
    if (!captionShown)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect c = CaptionRect();
    const QPalette::ColorGroup g = captionActive ? QPalette::Active : QPalette::Inactive;
    p.fillRect(c, captionActive ? palette().color(g, QPalette::Highlight) : palette().color(QPalette::Mid));
    p.setPen(captionActive ? palette().color(g, QPalette::HighlightedText) : palette().color(QPalette::Light));
    const QRect x = CloseButtonRect();
    p.drawText(c.adjusted(4, 0, -CaptionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(windowTitle(), Qt::ElideRight, c.width() - CaptionHeight - 4));
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void TfrmChildForm::mousePressEvent(QMouseEvent* e)
{
    // The cross is tested before the caption because it lies inside the caption rectangle.
    if (e->button() == Qt::LeftButton && CloseButtonRect().contains(e->position().toPoint())) {
        close();
        return;
    }
    if (e->button() == Qt::LeftButton && CaptionRect().contains(e->position().toPoint())) {
        dragging = true;
        dragOffset = e->position().toPoint();
        return;
    }
    QWidget::mousePressEvent(e);
}

void TfrmChildForm::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging && parentWidget())
        move(mapToParent(e->position().toPoint()) - dragOffset);
    QWidget::mouseMoveEvent(e);
}

void TfrmChildForm::mouseReleaseEvent(QMouseEvent* e)
{
    dragging = false;
    QWidget::mouseReleaseEvent(e);
}

void TfrmChildForm::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click on the cross is passed on rather than reported as a caption double click.
    if (e->button() == Qt::LeftButton && CaptionRect().contains(e->position().toPoint()) &&
        !CloseButtonRect().contains(e->position().toPoint())) {
        CaptionDoubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(e);
}
