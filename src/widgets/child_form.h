#pragma once

// TfrmChildForm: a form that lives inside its owner's window as a frameless child with a caption
// of its own drawn on top. Pointing at it (a move or a press) brings it to the front and draws
// its caption active, and the captions of its sibling child forms inactive.

#include <QPointer>
#include <QWidget>

class TfrmChildForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 18;

    explicit TfrmChildForm(QWidget* Owner);

    void ActivateChild();
    bool CaptionActive() const { return captionActive; }
    void SetCaptionActive(bool Active);
    // The child form whose caption was drawn active last, program-wide.
    static TfrmChildForm* ActiveChild();

    // Without its drawn caption (docked into a panel that has its own).
    void SetCaptionShown(bool Shown);
    bool CaptionShown() const { return captionShown; }

    QRect CaptionRect() const;
    QRect CloseButtonRect() const;

    // The area below the caption.
    QSize ClientSize() const;
    void SetClientSize(const QSize& Size);

protected:
    virtual void CaptionDoubleClicked() {}

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool captionActive = false;
    bool captionShown = true;
    bool dragging = false;
    QPoint dragOffset;
    static QPointer<TfrmChildForm> activeChild;
};
