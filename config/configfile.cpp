// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"

#include "fileio.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char Cr = '\r';
constexpr char Lf = '\n';

// No field the wizard writes comes near this; a longer one means the file is not a configuration, and
// the cap keeps a damaged file from costing more than a little memory.
constexpr qsizetype MaxFieldSize = 64 * 1024;

bool isBlank(int c)
{
    return c == ' ' || c == '\t'; // tabs count as blanks
}

bool isLineEnd(int c)
{
    return c == Cr || c == Lf;
}

bool endsBareField(int c)
{
    return c == Comma || isLineEnd(c);
}

// Hands out the device's bytes one at a time from a small buffer, so that a file of any size is read
// in bounded memory and only as far as the fields go.
class ByteSource
{
public:
    static constexpr int End = -1;

    explicit ByteSource(QIODevice &in) : m_in(in) {}

    int peek()
    {
        if (m_pos == m_size && !refill())
            return End;
        return static_cast<unsigned char>(m_buffer[static_cast<std::size_t>(m_pos)]);
    }

    int get()
    {
        const int c = peek();
        if (c != End)
            ++m_pos;
        return c;
    }

    bool failed() const { return m_failed; }

private:
    bool refill()
    {
        if (m_failed)
            return false;
        const qint64 n = m_in.read(m_buffer.data(), static_cast<qint64>(m_buffer.size()));
        if (n < 0)
            m_failed = true;
        m_pos = 0;
        m_size = n > 0 ? n : 0;
        return m_size > 0;
    }

    QIODevice &m_in;
    std::array<char, 4096> m_buffer{};
    qint64 m_pos = 0;
    qint64 m_size = 0;
    bool m_failed = false;
};

// The file is a stream of fields: commas and line ends only separate them, so it does not matter how
// the fields are spread over lines.
class FieldReader
{
public:
    explicit FieldReader(QIODevice &in) : m_source(in) {}

    // The next field; nothing when the file ends before a field begins, fails to read, or holds an
    // oversized field.
    std::optional<QByteArray> next()
    {
        // Blank lines count as padding, not as empty fields, like the blanks in front of a field.
        while (isBlank(m_source.peek()) || isLineEnd(m_source.peek()))
            m_source.get();
        if (m_source.peek() == ByteSource::End)
            return std::nullopt;
        std::optional<QByteArray> field = m_source.peek() == Quote ? quoted() : bare();
        if (m_source.failed())
            return std::nullopt;
        return field;
    }

private:
    // Nothing inside the quotes is escaped, so the next quote closes the field and whatever follows it
    // up to the next separator is dropped. A quote that never closes runs to the end of the file.
    std::optional<QByteArray> quoted()
    {
        m_source.get();
        QByteArray field;
        for (int c = m_source.get(); c != Quote && c != ByteSource::End; c = m_source.get()) {
            if (field.size() == MaxFieldSize)
                return std::nullopt;
            field += static_cast<char>(c);
        }
        while (m_source.peek() != ByteSource::End && !endsBareField(m_source.peek()))
            m_source.get();
        skipSeparator();
        return field;
    }

    std::optional<QByteArray> bare()
    {
        QByteArray field;
        while (m_source.peek() != ByteSource::End && !endsBareField(m_source.peek())) {
            if (field.size() == MaxFieldSize)
                return std::nullopt;
            field += static_cast<char>(m_source.get());
        }
        while (!field.isEmpty() && isBlank(field.back()))
            field.chop(1);
        skipSeparator();
        return field;
    }

    // One comma or line end; the LF of a CR LF goes with the blank lines in front of the next field.
    void skipSeparator() { m_source.get(); }

    ByteSource m_source;
};

} // namespace

QByteArray configFileBytes(const DownloadConfig &config)
{
    QByteArray out;
    int index = 0;
    for (const int count : DownloadConfig::fieldsPerLine()) {
        for (int i = 0; i < count; ++i, ++index) {
            if (i > 0)
                out += Comma;
            // EndMessageEnabled is the one field that goes to disk without quotes.
            if (DownloadConfig::fieldTable()[static_cast<std::size_t>(index)].member ==
                &DownloadConfig::EndMessageEnabled) {
                out += config.field(index);
            } else {
                out += Quote;
                out += config.field(index);
                out += Quote;
            }
        }
        out += "\r\n";
    }
    return out;
}

bool readConfigFields(QIODevice &in, DownloadConfig &config)
{
    FieldReader reader(in);
    for (int i = 0; i < DownloadConfig::FieldCount; ++i) {
        std::optional<QByteArray> value = reader.next();
        if (!value)
            return false;
        config.field(i) = std::move(*value);
    }
    return true;
}

ConfigProblem readConfigFileChecked(const QString &path, DownloadConfig &config, QString *detail)
{
    // Opened without waiting: a plain open of a named pipe would wait for a writer for ever, before any window.
    const int fd = openRetrying(QFile::encodeName(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return ConfigProblem::Missing;
        if (detail)
            *detail = systemText(error);
        return ConfigProblem::Unreadable;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ConfigProblem::NotAFile;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (detail)
            *detail = file.errorString();
        return ConfigProblem::Unreadable;
    }
    return readConfigFields(file, config) ? ConfigProblem::None : ConfigProblem::Incomplete;
}

bool readConfigFile(const QString &path, DownloadConfig &config)
{
    return readConfigFileChecked(path, config) == ConfigProblem::None;
}

bool writeConfigFile(const QString &path, const DownloadConfig &config, QString *error)
{
    // Written aside and renamed into place only once every byte is on disk: neither a crash nor a full disk ever
    // leaves half a configuration, or an empty one, where a good one was.
    const int failure = replaceFile(path, configFileBytes(config));
    if (failure != 0 && error)
        *error = systemText(failure);
    return failure == 0;
}

LoadedConfig loadConfig(const QStringList &locations)
{
    LoadedConfig loaded;
    for (qsizetype i = 0; i < locations.size(); ++i) {
        // A partly read file leaves some fields behind; the next complete file overwrites all of them.
        QString detail;
        const ConfigProblem problem = readConfigFileChecked(locations.at(i), loaded.config, &detail);
        if (problem == ConfigProblem::None) {
            loaded.location = static_cast<int>(i);
            return loaded;
        }
        // A damaged file may have said "do not clear": whoever reads the run's summary must learn it was skipped.
        if (problem != ConfigProblem::Missing)
            loaded.passedOver.append({locations.at(i), problem, detail});
    }
    loaded.config = DownloadConfig::downloadFallback();
    return loaded;
}
