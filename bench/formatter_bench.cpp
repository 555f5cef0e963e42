// SPDX-License-Identifier: GPL-3.0-or-later

// Formats a few million typical records and prints how many the formatter manages per second. A download never
// comes near this rate; the figure guards the per-record path against parsing or allocating more than it should.

#include "recordformatter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <cstdio>

namespace {

constexpr qsizetype RecordCount = 5'000'000;

// The download program's own separators, optionally with both fixed lengths on.
DownloadConfig benchConfig(bool fixedLengths)
{
    DownloadConfig config = DownloadConfig::downloadFallback();
    if (fixedLengths) {
        config.BarcodeFixedLength = "1";
        config.BarcodeLength = "16";
        config.BarcodeFiller = "48";
        config.BarcodeAlign = "L";
        config.QuantityFixedLength = "1";
        config.QuantityLength = "4";
        config.QuantityFiller = "32";
        config.QuantityAlign = "R";
    }
    return config;
}

// Records of 15 to 25 bytes: EAN-13 and longer codes with a quantity, some with a date-time block.
QList<QByteArray> sampleRecords()
{
    QList<QByteArray> records;
    for (int i = 0; i < 1000; ++i) {
        QByteArray code = QByteArray::number(8001234567890LL + i * 7919LL);
        switch (i % 4) {
        case 0:
            records.append(code + ';' + QByteArray::number(i % 97));
            break;
        case 1:
            records.append(code + "00;" + QByteArray::number(i % 9));
            break;
        case 2:
            records.append(code.left(8) + ";1;010224" + QByteArray::number(100000 + i).right(6));
            break;
        default:
            records.append(code + "12345;00" + QByteArray::number(i % 10));
            break;
        }
    }
    return records;
}

void run(const char *label, bool fixedLengths, const QList<QByteArray> &records)
{
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(benchConfig(fixedLengths));
    if (!formatter) {
        std::fprintf(stderr, "separators refused\n");
        return;
    }
    qsizetype bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < RecordCount; ++i)
        bytes += formatter->lineFor(records[i % records.size()]).size();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("%-24s %lld records in %.3f s: %.0f records/s (%lld output bytes)\n", label,
                static_cast<long long>(RecordCount), seconds, static_cast<double>(RecordCount) / seconds,
                static_cast<long long>(bytes));
}

} // namespace

int main()
{
    const QList<QByteArray> records = sampleRecords();
    run("fallback separators", false, records);
    run("fixed lengths", true, records);
    return 0;
}
