// Lines an aux serial channel receives: the first byte is the port's end character, the rest
// one line as the port delivers it. A kept line is the received one less its ':' and, at most,
// its end character; the cursor report built from the input's numbers is one line of the
// fixed shape.

#include "pellix/channels/aux_channel_lines.h"
#include "pellix/channels/aux_channel_settings.h"
#include "pellix/channels/cursor_report.h"
#include "fuzz_support.h"

#include <QString>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pellix;
    Fuzz::Input in(data, size);
    const QChar eventChar = QLatin1Char(char(in.u8()));
    const QByteArrayView raw = in.rest();
    const QString line = QString::fromLatin1(raw);

    const std::optional<QString> rx = AuxChannelLine(line, QLatin1Char(':'), eventChar);
    FUZZ_CHECK(rx.has_value() == line.startsWith(QLatin1Char(':')));
    if (rx) {
        FUZZ_CHECK(line.mid(1).startsWith(*rx));
        // The end character is matched in either case, as the port's framing does.
        FUZZ_CHECK(rx->size() == line.size() - 1 ||
                   (rx->size() == line.size() - 2 && line.endsWith(eventChar, Qt::CaseInsensitive)));
    }
    QString s = line;
    StripFrame(s, line.left(2), line.right(1));
    FUZZ_CHECK(s.size() <= line.size());

    (void)AuxPortFieldText(line);

    // The same bytes as the report's numbers.
    Fuzz::Input nums(data, size);
    TCursorReportInput r;
    r.Button = TReportButton(nums.u8() % 3);
    double v[6] = {};
    for (double& x : v) {
        const QByteArrayView b = nums.take(sizeof(double));
        if (!b.isEmpty())
            std::memcpy(&x, b.data(), size_t(b.size()));
    }
    r.Range = v[0];
    r.Bearing = v[1];
    r.MarkerA = {v[2], v[3]};
    r.MarkerB = {v[4], v[5]};
    r.MarkersShown = nums.flag();
    r.GrabbedMarker = int(int8_t(nums.u8()));
    const QString report = BuildCursorReport(r);
    FUZZ_CHECK(report.startsWith(QLatin1String("%M002D01220000")));
    FUZZ_CHECK(report.endsWith(QLatin1String("\r\n")) && report.count(QLatin1Char('\n')) == 1);
    FUZZ_CHECK(report.count(QLatin1String("IP+")) == 2);
    return 0;
}
