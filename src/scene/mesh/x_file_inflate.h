#pragma once

// The body of a compressed ".x" file ("tzip", "bzip"): MSZIP blocks of raw deflate data, each
// block free to refer back into the one before it.

#include <QByteArray>
#include <QByteArrayView>

namespace XFile {

// Data is what follows the 16-byte header: a double word giving the inflated file's size with
// that header, then blocks of a word (the block's inflated size, at most 32 KiB), a word (its
// compressed size with the two bytes "CK" that start it), "CK" and the deflate data. Gives the
// inflated body; throws TFormatError when a size lies, the data is damaged or the body would
// pass MaxBytes.
QByteArray Inflate(QByteArrayView Data, qint64 MaxBytes);

} // namespace XFile
