#include "fuzz_support.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

namespace Fuzz {

void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Bad input is traced at length by design; the fuzzer has no use for it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.info=false"));
    static int argc = 1;
    static char name[] = "velkor_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

void ForEachMessage(Input& in, const std::function<void(const uint8_t* Msg, size_t Held)>& f)
{
    while (!in.empty()) {
        const size_t n = std::min<size_t>(std::max<size_t>(in.peek16(), 2), in.left());
        const QByteArrayView v = in.take(n);
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[n]);
        std::memcpy(exact.get(), v.data(), n);
        f(exact.get(), n);
    }
}

QString MemoryFile(QByteArrayView contents)
{
    static const int fd = memfd_create("velkor_fuzz", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t k = pwrite(fd, contents.data() + done, size_t(contents.size() - done), done);
        FUZZ_CHECK(k > 0);
        done += k;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace Fuzz
