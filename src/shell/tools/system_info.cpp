/*
 * Shows system, screen, keyboard, memory, font, printer, environment and locale facts on the tabs
 * of a dialog. addPage makes a form page and records each caption's value label in values;
 * setValue and Value find labels by that caption, so a caption must match the one given to addPage
 * exactly or the value is silently dropped. FillPages rereads everything each time the tab
 * changes, while the memory bars follow a timer list tick, the caller's or the dialog's own, until
 * done. The SysInfoText helpers work out separators and grouping from format strings and from
 * sample numbers formatted by the locale.
 */
#include "shell/tools/system_info.h"

#include "core/timer_list.h"

#include <QCalendar>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyleHints>
#include <QSysInfo>
#include <QTabWidget>
#include <QThread>
#include <QTimeZone>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace SysInfoText {

// The first character outside quotes that is neither a letter nor a space, e.g. "dd.MM.yyyy" gives
// "." and "h:mm AP" gives ":"; quoted literals are skipped; empty when there is none.
QString FormatSeparator(const QString& Format)
{
    bool quoted = false;
    for (const QChar c : Format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return {};
}

// Derives a grouping from a formatted number. For "1,234,567,890.00" the fraction is cut and the
// groups are [1,3,3,3]; scanning from the right gives "3", the repeats are skipped, and since the
// leading 1 is at most 3 it ends "3;0". For "1,23,45,67,890" it gives "3;2;0". With no separator,
// or only one group, the result is "0".
QString Grouping(const QString& Number, const QString& GroupSeparator, const QString& DecimalPoint)
{
    QString whole = Number;
    if (!DecimalPoint.isEmpty()) {
        const qsizetype dot = whole.lastIndexOf(DecimalPoint);
        if (dot >= 0)
            whole.truncate(dot);
    }
    // Digit counts of the groups, left to right; other characters (sign, symbol) are skipped.
    QList<int> groups{0};
    for (qsizetype i = 0; i < whole.size();) {
        if (!GroupSeparator.isEmpty() && QStringView(whole).mid(i).startsWith(GroupSeparator)) {
            groups.append(0);
            i += GroupSeparator.size();
            continue;
        }
        if (whole.at(i).isDigit())
            ++groups.last();
        ++i;
    }
    // Drops groups without digits, such as a currency symbol set off by the same character that
    // separates groups.
    groups.removeIf([](int n) { return n == 0; });
    if (groups.size() < 2)
        return QStringLiteral("0");
    QStringList sizes;
    int last = 0;
    // Runs from the rightmost group down to the second one, adding a size only when it differs
    // from the one before.
    for (qsizetype i = groups.size() - 1; i >= 1; --i) {
        if (groups.at(i) != last)
            sizes << QString::number(groups.at(i));
        last = groups.at(i);
    }
    // A leading group no longer than the last size shows that size repeats.
    if (groups.first() <= last)
        sizes << QStringLiteral("0");
    return sizes.join(u';');
}

} // namespace SysInfoText

namespace {

// An empty value shows as "(none)", so Value() returns that text and not an empty string.
QString sysInfoOrNone(const QString& Text)
{
    return Text.isEmpty() ? QStringLiteral("(none)") : Text;
}

QString sysInfoUserName()
{
    // Environment variables are tried in this order; on Unix the password entry of the effective
    // user is used next, and "N/A" only when all of these fail.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = env.value(QString::fromLatin1(name));
        if (!v.isEmpty())
            return v;
    }
#ifdef Q_OS_UNIX
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return QStringLiteral("N/A");
}

// Digits after the decimal point of a formatted amount.
int sysInfoFractionDigits(const QString& Amount, const QString& DecimalPoint)
{
    // Counts the digits after the last decimal point, e.g. "$1.00" gives 2 and a locale formatting
    // "1 €" gives 0.
    const qsizetype dot = Amount.lastIndexOf(DecimalPoint);
    if (DecimalPoint.isEmpty() || dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + DecimalPoint.size(); i < Amount.size() && Amount.at(i).isDigit(); ++i)
        ++n;
    return n;
}

// What stands between the first two items of a list in the locale's own wording.
QString sysInfoListSeparator(const QLocale& Loc)
{
    // Formats the fixed items "1", "2", "3" and keeps the text between "1" and "2"; a list written
    // "1, 2 and 3" gives ", ".
    const QString list = Loc.createSeparatedList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const qsizetype a = list.indexOf(u'1');
    const qsizetype b = list.indexOf(u'2');
    if (a < 0 || b <= a)
        return {};
    return list.mid(a + 1, b - a - 1);
}

// Any unquoted 'a' or 'A', the AM/PM marker of Qt formats, means 12-hour: "h:mm AP" is true and
// "HH:mm" is false.
bool sysInfoTwelveHour(const QString& TimeFormat)
{
    bool quoted = false;
    for (const QChar c : TimeFormat) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

QString sysInfoMeasurement(QLocale::MeasurementSystem System)
{
    switch (System) {
    case QLocale::MetricSystem: return QStringLiteral("Metric");
    case QLocale::ImperialUSSystem: return QStringLiteral("Imperial (US)");
    case QLocale::ImperialUKSystem: return QStringLiteral("Imperial (UK)");
    }
    // Any other enumerator shows as "N/A".
    return QStringLiteral("N/A");
}

const QStringList& sysInfoLocaleCaptions()
{
    // The order here is the order of the rows on the Locale page; each caption must match the one
    // FillPages passes to setValue.
    static const QStringList captions{
        QStringLiteral("Afternoon symbol"), QStringLiteral("Calendar type"), QStringLiteral("Currency digits"),
        QStringLiteral("Currency grouping"), QStringLiteral("Currency symbol"), QStringLiteral("Date separator"),
        QStringLiteral("Decimal separator"), QStringLiteral("Digits"), QStringLiteral("First day of week"),
        QStringLiteral("Currency format"), QStringLiteral("List separator"), QStringLiteral("Long date format"),
        QStringLiteral("Measure system"), QStringLiteral("Currency decimal separator"),
        QStringLiteral("Morning symbol"), QStringLiteral("Negative currency format"),
        QStringLiteral("Negative number format"), QStringLiteral("Negative sign"), QStringLiteral("Numeric grouping"),
        QStringLiteral("Positive sign"), QStringLiteral("Short date format"), QStringLiteral("Short time format"),
        QStringLiteral("Currency thousand separator"), QStringLiteral("Thousand separator"), QStringLiteral("Time"),
        QStringLiteral("Time separator"), QStringLiteral("Zero"),
    };
    return captions;
}

} // namespace

TfrmSysInfo::TfrmSysInfo(QWidget* Parent, TTimerList* Timers, const QString& MemInfoPath)
    : QDialog(Parent), memInfoPath(MemInfoPath)
{
    setWindowTitle(QStringLiteral("System Information"));

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    addPage(QStringLiteral("System"),
            {QStringLiteral("Computer name"), QStringLiteral("Current user"), QStringLiteral("Processors"),
             QStringLiteral("Processor type"), QStringLiteral("Operating system"), QStringLiteral("Version"),
             QStringLiteral("Build")});
    addPage(QStringLiteral("Additional"),
            {QStringLiteral("Screen width"), QStringLiteral("Screen height"), QStringLiteral("Colour depth"),
             QStringLiteral("Default language"), QStringLiteral("Time zone"), QStringLiteral("Difference to UTC"),
             QStringLiteral("Temporary folder")});

    auto* memory = new QWidget(PageControl1);
    auto* memGrid = new QFormLayout(memory);
    // The same order as the figures in UpdateMemory: physical, virtual, page file.
    const char* memCaptions[3] = {"Physical memory", "Virtual memory", "Page file"};
    for (size_t i = 0; i < 3; ++i) {
        auto* row = new QWidget(memory);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        MemBars[i] = new QProgressBar(row);
        MemBars[i]->setRange(0, 100);
        MemLabels[i] = new QLabel(row);
        // The labels are named "valueMemory0" to "valueMemory2", apart from the
        // "value"-plus-caption names that addPage gives.
        MemLabels[i]->setObjectName(QStringLiteral("valueMemory%1").arg(i));
        rowLayout->addWidget(MemBars[i]);
        rowLayout->addWidget(MemLabels[i]);
        memGrid->addRow(QString::fromLatin1(memCaptions[i]), row);
    }
    PageControl1->addTab(memory, QStringLiteral("Memory"));

    addPage(QStringLiteral("Keyboard"), {QStringLiteral("Repeat rate")});

    auto addMemo = [this](const QString& Title) {
        auto* memo = new QPlainTextEdit(PageControl1);
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        PageControl1->addTab(memo, Title);
        return memo;
    };
    MemoFonts = addMemo(QStringLiteral("Fonts"));
    MemoPrinters = addMemo(QStringLiteral("Printers"));
    MemoEnvironment = addMemo(QStringLiteral("Environment"));
    addPage(QStringLiteral("Locale"), sysInfoLocaleCaptions(), true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(513, 308);

    // The figures follow the console's one-second tick from now until the dialog closes.
    TTimerList* timers = Timers;
    // Without a caller's timer list the dialog makes its own, owned by the dialog.
    if (!timers)
        timers = ownTimers = new TTimerList(this);
    memTick = new TTimerClient(this, [this](QObject*) { UpdateMemory(); });
    memTick->SetTimerList(timers);
    memTick->SetEnabled(true);

    // Every tab change rereads all pages, so the values shown are current when a page appears.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { FillPages(); });
    FillPages();
    UpdateMemory();
}

TfrmSysInfo::~TfrmSysInfo()
{
    // Detached so no tick reaches UpdateMemory while the dialog is torn down.
    memTick->SetEnabled(false);
}

void TfrmSysInfo::Execute(QWidget* Parent, TTimerList* Timers)
{
    auto* d = new TfrmSysInfo(Parent, Timers);
    // Deleted on close; exec keeps the call modal until then.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->exec();
}

QWidget* TfrmSysInfo::addPage(const QString& Title, const QStringList& Captions, bool Scrolled)
{
    // Made without a parent, then parented either through the scroll area or by setParent.
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (const QString& caption : Captions) {
        auto* value = new QLabel(page);
        // E.g. "Current user" gives the name "valueCurrentuser".
        value->setObjectName(QStringLiteral("value") + QString(caption).remove(u' '));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption + u':', value);
        // A repeated caption replaces the earlier label in the map, leaving that label unreachable
        // by setValue.
        values.insert(caption, value);
    }
    if (Scrolled) {
        auto* scroll = new QScrollArea(PageControl1);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        PageControl1->addTab(scroll, Title);
    } else {
        page->setParent(PageControl1);
        PageControl1->addTab(page, Title);
    }
    return page;
}

void TfrmSysInfo::setValue(const QString& Caption, const QString& Text)
{
    // Unknown captions are ignored.
    if (QLabel* l = values.value(Caption))
        l->setText(sysInfoOrNone(Text));
}

QString TfrmSysInfo::Value(const QString& Caption) const
{
    const QLabel* l = values.value(Caption);
    return l ? l->text() : QString();
}

void TfrmSysInfo::FillPages()
{
    // System
    setValue(QStringLiteral("Computer name"), QSysInfo::machineHostName());
    setValue(QStringLiteral("Current user"), sysInfoUserName());
    // Qt's ideal thread count, which counts logical processors.
    setValue(QStringLiteral("Processors"), QString::number(QThread::idealThreadCount()));
    setValue(QStringLiteral("Processor type"), QSysInfo::currentCpuArchitecture());
    setValue(QStringLiteral("Operating system"), QSysInfo::prettyProductName());
    setValue(QStringLiteral("Version"), QSysInfo::productVersion());
    setValue(QStringLiteral("Build"), QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion());

    // Additional
    const QLocale loc = QLocale::system();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setValue(QStringLiteral("Screen width"), QString::number(screen->size().width()) + QStringLiteral(" Pixel"));
        setValue(QStringLiteral("Screen height"), QString::number(screen->size().height()) + QStringLiteral(" Pixel"));
        setValue(QStringLiteral("Colour depth"), QString::number(screen->depth()) + QStringLiteral(" bit"));
    } else {
        for (const char* c : {"Screen width", "Screen height", "Colour depth"})
            setValue(QString::fromLatin1(c), QStringLiteral("N/A"));
    }
    QString language = QLocale::languageToString(loc.language());
    // The territory is added only when the locale names one, e.g. "German (Switzerland)".
    if (loc.territory() != QLocale::AnyTerritory)
        language += QStringLiteral(" (") + QLocale::territoryToString(loc.territory()) + u')';
    setValue(QStringLiteral("Default language"), language);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    setValue(QStringLiteral("Time zone"), QString::fromUtf8(zone.id()));
    // The offset in seconds is divided by 60 as an integer, e.g. 3600 gives "60 min" and 19800
    // gives "330 min".
    setValue(QStringLiteral("Difference to UTC"),
             QString::number(zone.offsetFromUtc(QDateTime::currentDateTime()) / 60) + QStringLiteral(" min"));
    setValue(QStringLiteral("Temporary folder"), QDir::toNativeSeparators(QDir::tempPath()));

    // Keyboard
    setValue(QStringLiteral("Repeat rate"),
             QString::number(QGuiApplication::styleHints()->keyboardAutoRepeatRate()) + QStringLiteral(" per second"));

    // Fonts, printers, environment
    const QStringList fonts = QFontDatabase::families();
    MemoFonts->setPlainText(fonts.isEmpty() ? QStringLiteral("No fonts installed") : fonts.join(u'\n'));
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    MemoPrinters->setPlainText(printers.isEmpty() ? QStringLiteral("No printers installed") : printers.join(u'\n'));
    QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    environment.sort();
    MemoEnvironment->setPlainText(environment.join(u'\n'));

    // Locale
    const QString dot = loc.decimalPoint();
    const QString group = loc.groupSeparator();
    const QString shortDate = loc.dateFormat(QLocale::ShortFormat);
    const QString shortTime = loc.timeFormat(QLocale::ShortFormat);
    QString digits;
    // The locale's own ten digits, zero to nine.
    for (int d = 0; d <= 9; ++d)
        digits += loc.toString(d);
    setValue(QStringLiteral("Afternoon symbol"), loc.pmText());
    setValue(QStringLiteral("Calendar type"), QCalendar().name());
    // The fraction digits the locale gives a currency amount of one.
    setValue(QStringLiteral("Currency digits"), QString::number(sysInfoFractionDigits(loc.toCurrencyString(1.0), dot)));
    setValue(QStringLiteral("Currency grouping"),
             SysInfoText::Grouping(loc.toCurrencyString(1234567890.0), group, dot));
    setValue(QStringLiteral("Currency symbol"), loc.currencySymbol());
    setValue(QStringLiteral("Date separator"), SysInfoText::FormatSeparator(shortDate));
    setValue(QStringLiteral("Decimal separator"), dot);
    setValue(QStringLiteral("Digits"), digits);
    setValue(QStringLiteral("First day of week"), loc.dayName(loc.firstDayOfWeek()));
    setValue(QStringLiteral("Currency format"), loc.toCurrencyString(1234.5));
    setValue(QStringLiteral("List separator"), sysInfoListSeparator(loc));
    setValue(QStringLiteral("Long date format"), loc.dateFormat(QLocale::LongFormat));
    setValue(QStringLiteral("Measure system"), sysInfoMeasurement(loc.measurementSystem()));
    // Amounts are written with the number's decimal point.
    setValue(QStringLiteral("Currency decimal separator"), dot);
    setValue(QStringLiteral("Morning symbol"), loc.amText());
    setValue(QStringLiteral("Negative currency format"), loc.toCurrencyString(-1234.5));
    // One decimal, so the decimal point and the sign's position both show.
    setValue(QStringLiteral("Negative number format"), loc.toString(-1.1, 'f', 1));
    setValue(QStringLiteral("Negative sign"), loc.negativeSign());
    setValue(QStringLiteral("Numeric grouping"), SysInfoText::Grouping(loc.toString(1234567890LL), group, dot));
    setValue(QStringLiteral("Positive sign"), loc.positiveSign());
    setValue(QStringLiteral("Short date format"), shortDate);
    setValue(QStringLiteral("Short time format"), shortTime);
    setValue(QStringLiteral("Currency thousand separator"), group);
    setValue(QStringLiteral("Thousand separator"), group);
    setValue(QStringLiteral("Time"), sysInfoTwelveHour(shortTime) ? QStringLiteral("12-hour") : QStringLiteral("24-hour"));
    setValue(QStringLiteral("Time separator"), SysInfoText::FormatSeparator(shortTime));
    setValue(QStringLiteral("Zero"), loc.zeroDigit());
}

void TfrmSysInfo::UpdateMemory()
{
    const MemInfo::TMemory m = MemInfo::Read(memInfoPath);
    // The same order as the progress bars and labels made in the constructor.
    const std::array<const MemInfo::TFigure*, 3> figures{&m.Physical, &m.Virtual, &m.PageFile};
    for (size_t i = 0; i < 3; ++i) {
        MemBars[i]->setValue(MemInfo::Percent(*figures[i]));
        MemLabels[i]->setText(MemInfo::Label(*figures[i]));
    }
}

bool TfrmSysInfo::MemoryTicking() const
{
    // True only while the client is enabled, attached to a timer list, and still listed there.
    return memTick->Enabled() && memTick->TimerList() && memTick->TimerList()->HasClient(memTick);
}

void TfrmSysInfo::done(int Result)
{
    // Stops the memory tick before closing, so UpdateMemory does not run between closing and
    // deletion.
    memTick->SetEnabled(false);
    QDialog::done(Result);
}
