#pragma once

// TALed: a bitmap LED that shows its value in one of two colours, or blinks, one phase a tick
// of the shared timer list. Its pictures are recoloured by filling the face around their centre.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class TTimerClient;
class TTimerList;

enum TLEDStyle : uint8_t { LEDSmall, LEDLarge, LEDSqSmall, LEDSqLarge, LEDVertical, LEDHorizontal };

// The picture of a style ("ALEDSM" ... as a resource).
QImage LedPicture(TLEDStyle Style);
// Fills the area of the centre pixel's colour that holds the centre.
QImage FillFromCentre(const QImage& Picture, const QColor& Colour);

class TALed : public QWidget
{
    Q_OBJECT
public:
    explicit TALed(QWidget* parent = nullptr);
    ~TALed() override;

    QColor TrueColor() const { return trueColor; }
    void SetTrueColor(const QColor& Value);
    QColor FalseColor() const { return falseColor; }
    void SetFalseColor(const QColor& Value);
    QColor BlinkColor() const { return blinkColor; }
    void SetBlinkColor(const QColor& Value);
    bool Value() const { return value; }
    void SetValue(bool Value);
    bool Blinking() const { return blinking; }
    void SetBlinking(bool Value);
    TLEDStyle LEDStyle() const { return style; }
    void SetLEDStyle(TLEDStyle Value);
    TTimerList* TimerList() const;
    void SetTimerList(TTimerList* Value);

    bool BlinkPhase() const { return phase; }
    // The picture shown now.
    const QImage& Shown() const;

    std::function<void(QObject* Sender)> OnTimer;
    std::function<void(QObject* Sender)> OnClick;

    // Tool bars and layouts size a widget by its hint: without one the LED shrinks to nothing.
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void blink(QObject* Sender);
    void recolour();
    void attach();

    QColor trueColor = QColor(0, 255, 0);
    QColor falseColor = QColor(192, 192, 192);
    QColor blinkColor = QColor(0, 255, 255);
    bool value = false;
    bool blinking = false;
    bool phase = false;
    TLEDStyle style = LEDSmall;
    QImage picture;
    QImage off, on, blinkImage;
    TTimerClient* client = nullptr;
    QPointer<TTimerList> timerList;
};
