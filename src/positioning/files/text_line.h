#pragma once

// Lines of the operator's 8-bit text files, read whole whatever their length, and the comma-text
// files made of them.

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <iterator>

// Line := the next line of F (Latin-1) without its line end: LF, or CR LF. A comma at the end of
// the text is then the last character, as the comma-text rule counts it. False at the end of the
// file or when it cannot be read.
bool ReadTextLine(QIODevice& F, QString& Line);

// An operator's comma-text file, as the items of each line that holds any (SplitCommaText), in
// order: for (const QStringList& Items : TCommaTextFile(Name)). A file that is not there or
// cannot be read has no lines.
class TCommaTextFile
{
public:
    explicit TCommaTextFile(const QString& FileName);

    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QStringList;
        using difference_type = std::ptrdiff_t;
        using pointer = const QStringList*;
        using reference = const QStringList&;

        Iterator() = default;
        explicit Iterator(TCommaTextFile* File) : file(File) { ++*this; }
        reference operator*() const { return file->items; }
        pointer operator->() const { return &file->items; }
        Iterator& operator++()
        {
            if (file && !file->next())
                file = nullptr;
            return *this;
        }
        bool operator==(const Iterator& Other) const { return file == Other.file; }

    private:
        TCommaTextFile* file = nullptr;
    };

    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

private:
    bool next();

    QFile file;
    QStringList items;
};
