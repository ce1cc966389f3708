#pragma once

// The "File" recorder service: a thermal recorder's lines written as a greyscale picture, for an
// operator without a recorder (and for tests).
//
// Initialize creates "Recorder_yyyyMMdd_HHmmss.pgm" in the folder (the first free name, with
// "(1)", "(2)"... before the ending when taken): a binary PGM 2048 wide whose height, ten
// zero-padded digits, is rewritten after each row, so a crash leaves a readable picture. Each
// 2048-byte send appends a row; a 512-byte send is appended to "<image>.setup". Other sizes,
// a Count other than 1 and failed writes answer 3; sends without an open image answer 1. Grey
// levels and lines per inch answer 0; Close finishes the picture.

#include "platform/tgr_library.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace RecorderFileSink {

inline constexpr int RowBytes = 2048;
inline constexpr int SetupBytes = 512;

QString ServiceName();   // "File"
// Puts the sink in the service layer's table under ServiceName (again is harmless).
void Register();
TTgrEntryPoints EntryPoints();

// Where the next Initialize creates its picture (made when missing).
void SetFolder(const QString& Folder);
QString Folder();
// The clock the picture's name is read from; the local time when none is set.
void SetClock(std::function<QDateTime()> Now);

bool IsOpen();
QString ImagePath();   // the open picture, or the last one closed
int Rows();            // rows in it
QString Status();      // why the last call failed; empty after a success

} // namespace RecorderFileSink
