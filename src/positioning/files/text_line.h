#pragma once

// Lines of the operator's 8-bit text files, read whole whatever their length.

#include <QIODevice>
#include <QString>

// Line := the next line of F (Latin-1) without its line end: LF, or CR LF. A comma at the end of
// the text is then the last character, as the comma-text rule counts it. False at the end of the
// file or when it cannot be read.
bool ReadTextLine(QIODevice& F, QString& Line);
