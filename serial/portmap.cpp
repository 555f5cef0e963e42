// SPDX-License-Identifier: GPL-3.0-or-later

#include "portmap.h"

#include "fileio.h"
#include "linkmessages.h"
#include "portnaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FolderName = QStringLiteral("zorvalinex");
const QString FileName = QStringLiteral("ports.conf");

bool isBluetoothAddress(QStringView text)
{
    // Six colon-separated pairs of hex digits in either case, such as "00:1a:7d:da:71:13". The
    // expression is static, so it is built once.
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return address.match(text.toString()).hasMatch();
}

// "COM<digits>" in any case; 0 when the key is something else.
int keyNumber(QStringView key, bool *outOfRange)
{
    *outOfRange = false;
    // "COM" alone or any shorter key gives 0. The digit check rejects signs and spaces before
    // toInt sees them, so "COM+3" is unreadable rather than COM 3.
    if (key.size() < 4 || !key.startsWith(QLatin1String("com"), Qt::CaseInsensitive))
        return 0;
    const QStringView digits = key.mid(3);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const int number = digits.toInt(&ok);
    // "COM0", a number above LastPort and digits too long for an int (ok false) are all reported
    // as out of range rather than unreadable.
    if (!ok || number < 1 || number > PortMapFile::LastPort) {
        *outOfRange = true;
        return 0;
    }
    return number;
}

// Far more than 255 entries with their comments.
constexpr qint64 MaxFileBytes = 64 * 1024;

// At most limit bytes; a file that grows while it is read stops there.
QByteArray readUpTo(int fd, qint64 limit, QString &why)
{
    // The buffer takes the full limit up front and is cut to what was read. A read interrupted by
    // a signal is retried; 0 means end of file.
    QByteArray bytes(limit, Qt::Uninitialized);
    qint64 got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

// The line assign() writes, for example "COM3 = 00:1A:7D:DA:71:13"; the value is written as
// stored, so addresses come out upper case.
QString entryLine(int number, const PortTarget &target)
{
    return QStringLiteral("COM%1 = %2").arg(number).arg(target.value);
}

} // namespace

// Addresses are upper-cased so that lookups compare alike. Any absolute path counts as a device,
// and anything else (a relative path, a name) gives no target.
std::optional<PortTarget> PortTarget::fromText(QStringView text)
{
    const QStringView value = text.trimmed();
    if (isBluetoothAddress(value))
        return PortTarget{Kind::Bluetooth, value.toString().toUpper()};
    if (value.startsWith(u'/'))
        return PortTarget{Kind::Device, value.toString()};
    return std::nullopt;
}

bool PortMapFile::read(QString *error)
{
    // Cleared first, so a failed read leaves no entries from an earlier read.
    parse({});
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Without O_NONBLOCK a named pipe in the file's place would hang the program until someone writes into it.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A missing file is no error: read succeeds with no entries.
        return err == ENOENT ? true : fail(QString::fromLocal8Bit(std::strerror(err)));
    }
    // Judged on what was opened, not on the name, which another program could swap meanwhile. A device such as
    // /dev/zero would never end, a huge file would fill the memory: ports.conf is a few lines.
    struct stat info = {};
    QByteArray bytes;
    QString why;
    if (::fstat(fd, &info) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        why = LinkMessages::NotARegularFile;
    else if (info.st_size > MaxFileBytes)
        why = LinkMessages::fileTooLarge(MaxFileBytes / 1024);
    else
        bytes = readUpTo(fd, MaxFileBytes + 1, why);
    ::close(fd);
    if (why.isEmpty() && bytes.size() > MaxFileBytes)
        why = LinkMessages::fileTooLarge(MaxFileBytes / 1024);
    if (!why.isEmpty())
        return fail(why);
    parse(bytes);
    return true;
}

void PortMapFile::parse(const QByteArray &bytes)
{
    // The '\n' is removed by the split; a '\r' from Windows line ends goes with trimmed() below.
    m_lines = bytes.split('\n');
    // The newline that ends the last line makes no line of its own.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    reparse();
}

void PortMapFile::reparse()
{
    m_entries.clear();
    m_problems.clear();
    for (int index = 0; index < m_lines.size(); ++index) {
        const QString text = QString::fromUtf8(m_lines[index]);
        QStringView content(text);
        // A '#' starts a comment anywhere on the line, so no value can contain one.
        if (const qsizetype hash = content.indexOf(u'#'); hash >= 0)
            content = content.left(hash);
        content = content.trimmed();
        if (content.isEmpty())
            continue;
        const auto problem = [&](PortMapProblem::Kind kind) {
            m_problems.append({kind, m_path, index + 1, text.trimmed()});
        };
        const qsizetype equals = content.indexOf(u'=');
        if (equals < 0) {
            problem(PortMapProblem::Kind::Unreadable);
            continue;
        }
        bool outOfRange = false;
        const int number = keyNumber(content.left(equals).trimmed(), &outOfRange);
        const auto target = PortTarget::fromText(content.mid(equals + 1));
        // Checked before the other faults, so "COM300 = junk" is reported as out of range.
        if (outOfRange) {
            problem(PortMapProblem::Kind::NumberOutOfRange);
            continue;
        }
        if (number == 0 || !target) {
            problem(PortMapProblem::Kind::Unreadable);
            continue;
        }
        // Within one file the first entry for a number holds; later ones are reported as
        // duplicates but stay in m_lines.
        if (this->target(number)) {
            problem(PortMapProblem::Kind::Duplicate);
            continue;
        }
        // Line numbers count from 1 and include blank and comment lines.
        m_entries.append({number, *target, m_path, index + 1});
    }
}

std::optional<PortTarget> PortMapFile::target(int number) const
{
    for (const PortMapEntry &entry : m_entries)
        if (entry.number == number)
            return entry.target;
    return std::nullopt;
}

// Each line is parsed on its own, so a duplicate line matches too. The first line assigning the
// number is replaced in place, later ones are dropped, and every other line, comments included, is
// kept. With no match the line is appended; an empty file gets a header comment first.
void PortMapFile::assign(int number, const PortTarget &target)
{
    const QByteArray line = entryLine(number, target).toUtf8();
    bool placed = false;
    QList<QByteArray> kept;
    for (int index = 0; index < m_lines.size(); ++index) {
        PortMapFile single;
        single.parse(m_lines[index]);
        const bool assignsNumber = single.target(number).has_value();
        if (!assignsNumber) {
            kept.append(m_lines[index]);
        } else if (!placed) {
            kept.append(line);
            placed = true;
        }
    }
    if (!placed) {
        if (m_lines.isEmpty())
            kept.append(
                "# COM numbers of scanners: COM<n> = <Bluetooth address or device path> (see zorvalinex-ports)");
        kept.append(line);
    }
    m_lines = kept;
    reparse();
}

// Drops every line assigning the number, duplicates included; true when at least one went.
bool PortMapFile::remove(int number)
{
    const qsizetype before = m_lines.size();
    m_lines.removeIf([number](const QByteArray &line) {
        PortMapFile single;
        single.parse(line);
        return single.target(number).has_value();
    });
    reparse();
    return m_lines.size() != before;
}

QByteArray PortMapFile::toBytes() const
{
    QByteArray bytes;
    // Every line gets its '\n' back, the one parse() took from the last line included.
    for (const QByteArray &line : m_lines)
        bytes += line + '\n';
    return bytes;
}

bool PortMapFile::write(QString *error) const
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = LinkMessages::cannotCreateFolder(info.absolutePath());
        return false;
    }
    // Replaced whole: a program that reads the ports meanwhile sees the old entries or the new ones, never half.
    if (const int failed = replaceFile(m_path, toBytes()); failed != 0) {
        if (error)
            *error = systemText(failed);
        return false;
    }
    return true;
}

QString PortMap::userFilePath()
{
    // A relative XDG_CONFIG_HOME is ignored, as is an empty one, falling back to ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + FolderName + QLatin1Char('/') + FileName;
}

QStringList PortMap::siteFilePaths()
{
    // Relative folders are dropped; with none left, /etc/xdg is the only site folder.
    QStringList folders = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.removeIf([](const QString &folder) { return !QDir::isAbsolutePath(folder); });
    if (folders.isEmpty())
        folders = {QStringLiteral("/etc/xdg")};
    QStringList paths;
    for (const QString &folder : folders)
        paths.append(folder + QLatin1Char('/') + FolderName + QLatin1Char('/') + FileName);
    return paths;
}

PortMap PortMap::load()
{
    PortMap map;
    // An unreadable file is noted and yields no entries, but loading goes on with the others.
    const auto readFile = [&map](const QString &path) {
        PortMapFile file(path);
        QString why;
        if (!file.read(&why))
            map.m_unreadable.append(QStringLiteral("%1: %2").arg(path, why));
        return file;
    };
    const PortMapFile user = readFile(userFilePath());
    QList<PortMapFile> site;
    for (const QString &path : siteFilePaths())
        site.append(readFile(path));
    PortMap merged = fromFiles(user, site);
    // fromFiles builds a fresh map, so the notes gathered in map are carried over by hand.
    merged.m_unreadable = map.m_unreadable;
    return merged;
}

// The user file comes first and the site files follow in XDG order, so the first match in target()
// is the user's entry. Problems of all files are kept.
PortMap PortMap::fromFiles(const PortMapFile &user, const QList<PortMapFile> &site)
{
    PortMap map;
    map.m_entries = user.entries();
    map.m_problems = user.problems();
    for (const PortMapFile &file : site) {
        map.m_entries.append(file.entries());
        map.m_problems.append(file.problems());
    }
    return map;
}

std::optional<PortTarget> PortMap::target(int number) const
{
    for (const PortMapEntry &entry : m_entries)
        if (entry.number == number)
            return entry.target;
    return std::nullopt;
}

// Keeps the first entry for each number, as target() does, then sorts by number. Numbers are
// unique by then, so the sort order is fully defined.
QList<PortMapEntry> PortMap::entries() const
{
    QList<PortMapEntry> inForce;
    for (const PortMapEntry &entry : m_entries) {
        const bool shadowed = std::any_of(inForce.begin(), inForce.end(),
                                          [&entry](const PortMapEntry &kept) { return kept.number == entry.number; });
        if (!shadowed)
            inForce.append(entry);
    }
    std::sort(inForce.begin(), inForce.end(), [](const auto &a, const auto &b) { return a.number < b.number; });
    return inForce;
}

PortTarget resolvePort(const PortMap &map, int number)
{
    if (const auto target = map.target(number))
        return *target;
    // With no entry, the device comes from the naming rule of the environment.
    return {PortTarget::Kind::Device, PortNaming::fromEnvironment().deviceFor(number)};
}

PortTarget resolvePort(int number)
{
    // Reads the files anew on every call.
    return resolvePort(PortMap::load(), number);
}
