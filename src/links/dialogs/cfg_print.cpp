/*
 * Prints a widget by rendering it onto one page, either on a printer set through SetPrinter or on
 * a new printer for the system default, telling the operator when neither works.
 */
#include "links/dialogs/cfg_print.h"

#include "core/core_prompts.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// Not owned here; it must outlive its use by PrintWidget or be reset to null.
QPrinter* cfgPrintPrinter = nullptr;

} // namespace

namespace CfgPrint {

void SetPrinter(QPrinter* Printer)
{
    cfgPrintPrinter = Printer;
}

bool RenderPage(QWidget* Widget, QPrinter& Printer)
{
    QPainter painter;
    if (!Widget || !painter.begin(&Printer))
        return false;
    const QSize size = Widget->size();
    const QRect page = painter.viewport();
    if (size.isEmpty() || page.isEmpty())
        return painter.end();
    // The smaller ratio keeps proportions: an 800x600 widget on a 4000x5000 page scales by 5.
    const double scale = std::min(double(page.width()) / size.width(), double(page.height()) / size.height());
    painter.scale(scale, scale);
    Widget->render(&painter);
    return painter.end();
}

void PrintWidget(QWidget* Widget)
{
    // The title of the widget's window captions every message.
    const QString caption = Widget ? Widget->window()->windowTitle() : QString();
    if (cfgPrintPrinter) {
        if (!RenderPage(Widget, *cfgPrintPrinter))
            CorePrompts().Tell(QStringLiteral("The printer could not be started."), caption, TCorePrompts::pkError);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (QPrinterInfo::availablePrinters().isEmpty() || info.isNull()) {
        CorePrompts().Tell(QStringLiteral("No printer is installed."), caption, TCorePrompts::pkError);
        return;
    }
    // At screen resolution the widgets' pixels map one to one; text stays vector. A high
    // resolution blows the style's pixmaps up to megabytes a page and seconds a print.
    auto printer = std::make_unique<QPrinter>(info, QPrinter::ScreenResolution);
    printer->setDocName(caption);
    if (!RenderPage(Widget, *printer))
        CorePrompts().Tell(QStringLiteral("The printer %1 could not be started.").arg(info.printerName()), caption,
                           TCorePrompts::pkError);
}

} // namespace CfgPrint
