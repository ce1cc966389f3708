/*
 * A bitmap LED widget whose three coloured faces come from one resource picture. Changing the
 * style reloads the picture, and recolour floods each face from the picture's centre; painting
 * only picks one of the three prepared images. Blinking flips a phase on each tick of a
 * TTimerClient. The client is attached to the shared timer list and enabled only while blinking is
 * on and a list is set.
 */
#include "widgets/aled.h"

#include "core/timer_list.h"

#include <QMouseEvent>
#include <QPainter>

#include <vector>

static void initLedResources()
{
    Q_INIT_RESOURCE(leds);
}

QImage LedPicture(TLEDStyle Style)
{
    static const char* const names[] = {"ALEDSM", "ALEDLG", "ALEDSQSM", "ALEDSQLG", "ALEDHZ", "ALEDVT"};
    // A function-local static runs the resource setup once, on the first call, before any image is
    // loaded.
    static const bool once = (initLedResources(), true);
    (void)once;
    // Styles past LEDHorizontal fall back to the first picture, so the index stays within the six
    // names.
    const int i = int(Style) <= LEDHorizontal ? int(Style) : 0;
    return QImage(QStringLiteral(":/leds/%1.png").arg(QLatin1String(names[i]))).convertToFormat(QImage::Format_ARGB32);
}

QImage FillFromCentre(const QImage& Picture, const QColor& Colour)
{
    QImage out = Picture.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const int w = out.width();
    const int h = out.height();
    const QPoint c(w / 2, h / 2);
    // The area replaced is the 4-connected region that has the centre pixel's exact RGBA. For
    // example, a 16x16 picture is filled from (8, 8).
    const QRgb from = out.pixel(c);
    const QRgb to = Colour.rgba();
    // This return is needed: with equal colours a set pixel still matches from, and the loop would
    // never end.
    if (from == to)
        return out;
    // An explicit stack, not recursion, so a large face cannot overflow the call stack. Pixels
    // that are off the image or already changed are dropped when taken off the stack.
    std::vector<QPoint> todo{c};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h || out.pixel(p) != from)
            continue;
        out.setPixel(p, to);
        todo.push_back(p + QPoint(1, 0));
        todo.push_back(p - QPoint(1, 0));
        todo.push_back(p + QPoint(0, 1));
        todo.push_back(p - QPoint(0, 1));
    }
    return out;
}

TALed::TALed(QWidget* parent) : QWidget(parent)
{
    resize(16, 16);
    // The timer client is a child of the LED; it stays detached until SetTimerList gives it a
    // list.
    client = new TTimerClient(this, [this](QObject* s) { blink(s); });
    picture = LedPicture(style);
    recolour();
}

TALed::~TALed()
{
    // The client is detached from the list and disabled, so no tick reaches an LED that is being
    // destroyed.
    if (client) {
        client->SetEnabled(false);
        client->SetTimerList(nullptr);
    }
}

void TALed::recolour()
{
    off = FillFromCentre(picture, falseColor);
    on = FillFromCentre(picture, trueColor);
    blinkImage = FillFromCentre(picture, blinkColor);
    update();
}

void TALed::SetTrueColor(const QColor& Value)
{
    if (trueColor == Value)
        return;
    trueColor = Value;
    recolour();
}

void TALed::SetFalseColor(const QColor& Value)
{
    if (falseColor == Value)
        return;
    falseColor = Value;
    recolour();
}

void TALed::SetBlinkColor(const QColor& Value)
{
    if (blinkColor == Value)
        return;
    blinkColor = Value;
    recolour();
}

void TALed::SetValue(bool Value)
{
    if (value == Value)
        return;
    value = Value;
    update();
}

void TALed::SetLEDStyle(TLEDStyle Value)
{
    if (style == Value)
        return;
    style = Value;
    picture = LedPicture(style);
    recolour();
}

void TALed::attach()
{
    client->SetTimerList(timerList);
    // The client ticks only with blinking on and a live list. timerList is a QPointer, so a
    // destroyed list reads as null here.
    client->SetEnabled(blinking && timerList);
}

void TALed::SetBlinking(bool Value)
{
    if (blinking != Value) {
        blinking = Value;
        attach();
    }
    update();
}

TTimerList* TALed::TimerList() const
{
    return timerList.data();
}

void TALed::SetTimerList(TTimerList* Value)
{
    timerList = Value;
    attach();
}

const QImage& TALed::Shown() const
{
    // While blinking, one phase shows the blink colour and the other shows the value's normal
    // colour.
    if (blinking && phase)
        return blinkImage;
    return value ? on : off;
}

void TALed::blink(QObject*)
{
    phase = !phase;
    update();
    if (OnTimer)
        OnTimer(this);
}

void TALed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), Shown());
}

void TALed::mouseReleaseEvent(QMouseEvent* e)
{
    // A click counts only when the release is inside the LED, so dragging a press off it cancels
    // the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
    QWidget::mouseReleaseEvent(e);
}
