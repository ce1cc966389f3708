#pragma once

// Prints a dialog as it is shown, on one page of the current printer, scaled to fit the page.

class QPrinter;
class QWidget;

namespace CfgPrint {

// Renders Widget onto one page of Printer, keeping its proportions. False when the printer
// could not be started.
bool RenderPage(QWidget* Widget, QPrinter& Printer);

// Prints Widget on the printer set by SetPrinter, else on the system's default printer. With no
// printer, or one that fails, the operator is told so.
void PrintWidget(QWidget* Widget);

// A ready printer to use in place of the system's (tests print to a PDF); null restores the
// default. The caller keeps ownership.
void SetPrinter(QPrinter* Printer);

} // namespace CfgPrint
