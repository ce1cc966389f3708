// velkor_avi_child <file>: writes numbered 4 x 2 DIB frames to <file> until it is killed,
// printing the count after each one.
#include "core/avi_file.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velkor_avi_child <file>\n");
        return 2;
    }
    Avi::TWriter w;
    if (!w.Open(QString::fromLocal8Bit(argv[1]), {4, 2, Avi::TCodec::Dib, 25})) {
        std::fprintf(stderr, "%s\n", qPrintable(w.Error()));
        return 1;
    }
    for (uint32_t n = 0;; ++n) {
        QByteArray frame(24, char(n & 0xFF));
        if (!w.AddFrame(frame))
            return 1;
        std::printf("%u\n", n + 1);
        std::fflush(stdout);
    }
}
