// SPDX-License-Identifier: GPL-3.0-or-later

#include "configreaderharness.h"

#include "configfile.h"
#include "invariants.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace {

// The reader's bound on one field.
constexpr qsizetype MaxFieldSize = 64 * 1024;

// Hands out its bytes a few at a time, as a pipe or a slow disk may, and fails for good at a chosen point.
class TricklingDevice : public QIODevice
{
public:
    TricklingDevice(QByteArrayView data, qint64 chunk, qint64 failAt) : m_data(data), m_chunk(chunk), m_failAt(failAt)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_pos == m_failAt)
            return -1;
        const qint64 end = std::min<qint64>(m_data.size(), m_failAt);
        const qint64 count = std::min({maxSize, m_chunk, end - m_pos});
        std::copy_n(m_data.data() + m_pos, count, data);
        m_pos += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArrayView m_data;
    qint64 m_chunk;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

struct Reading
{
    DownloadConfig config;
    bool complete = false;
};

Reading readFrom(QIODevice &device)
{
    Reading reading;
    reading.complete = readConfigFields(device, reading.config);
    return reading;
}

Reading readAtOnce(QByteArrayView data)
{
    QBuffer buffer;
    buffer.setData(data.data(), data.size());
    buffer.open(QIODevice::ReadOnly);
    return readFrom(buffer);
}

Reading readTrickling(QByteArrayView data, qint64 chunk, qint64 failAt)
{
    TricklingDevice device(data, chunk, failAt);
    return readFrom(device);
}

bool sameReading(const Reading &a, const Reading &b)
{
    return a.complete == b.complete && a.config == b.config;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What the writer can put on disk so that it reads back the same: quoted fields hold no quote, and the one bare field
// neither separators nor the blanks a reader trims off its ends.
bool isWritable(const DownloadConfig &config)
{
    for (int i = 0; i < DownloadConfig::FieldCount; ++i) {
        if (config.field(i).contains('"'))
            return false;
    }
    const QByteArray &bare = config.EndMessageEnabled;
    if (bare.contains(',') || bare.contains('\r') || bare.contains('\n'))
        return false;
    return bare.isEmpty() || (!isBlank(bare.front()) && !isBlank(bare.back()));
}

} // namespace

QByteArray checkConfigReader(QByteArrayView data)
{
    Invariants invariants;
    const Reading whole = readAtOnce(data);
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        invariants.check(whole.config.field(i).size() <= MaxFieldSize, "a field is longer than the reader's bound",
                         DownloadConfig::fieldName(i));

    // Where the bytes break between reads is the input's own choice, so the fuzzer can move it.
    unsigned sum = 0;
    for (const char c : data)
        sum = sum * 31 + static_cast<unsigned char>(c);
    const qint64 chunk = 1 + sum % 13;
    invariants.check(sameReading(readTrickling(data, 1, data.size() + 1), whole),
                     "reading one byte at a time changes the result");
    invariants.check(sameReading(readTrickling(data, chunk, data.size() + 1), whole),
                     "reading in small pieces changes the result");

    const qint64 failAt = data.isEmpty() ? 0 : static_cast<qint64>(sum % static_cast<unsigned>(data.size()));
    const Reading failed = readTrickling(data, chunk, failAt);
    invariants.check(!failed.complete || sameReading(failed, whole),
                     "a read that failed gave a complete file that differs from the bytes");

    if (whole.complete && isWritable(whole.config)) {
        const QByteArray written = configFileBytes(whole.config);
        const Reading again = readAtOnce(written);
        invariants.check(again.complete && again.config == whole.config,
                         "a complete file written back does not read the same", written);
        invariants.checkEqual(configFileBytes(again.config), written, "writing the read-back file changes its bytes");
    }
    return invariants.failure();
}
