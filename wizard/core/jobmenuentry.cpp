// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobmenuentry.h"

#include "fileio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

JobMenuEntry::JobMenuEntry(const QString &folder, const QString &applications)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), m_applications(applications)
{}

QString JobMenuEntry::path() const
{
    // Named by a digest of the folder: any folder name gives a valid desktop file id, and the same folder the same
    // file.
    const QByteArray digest = QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return m_applications + QStringLiteral("/org.zorvalinex.Dravon.job-%1.desktop").arg(QString::fromLatin1(digest));
}

bool JobMenuEntry::exists() const
{
    return QFileInfo::exists(path());
}

QString JobMenuEntry::name() const
{
    return QStringLiteral("Dravon (%1)").arg(QFileInfo(m_folder).fileName());
}

QString JobMenuEntry::escapeString(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    // A leading space would be taken for the space around "=".
    if (escaped.startsWith(u' '))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

QString JobMenuEntry::quoteExecArgument(const QString &argument)
{
    // Exec's own rules: an argument with a reserved character goes in double quotes, where ", `, $ and \ take a
    // backslash; a literal % is %%. The string escapes apply on top (escapeString).
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    quoted.replace(u'%', QStringLiteral("%%"));
    if (std::none_of(quoted.begin(), quoted.end(), [](QChar c) { return reserved.contains(c); }))
        return quoted;
    QString inQuotes;
    for (const QChar c : quoted) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inQuotes += u'\\';
        inQuotes += c;
    }
    return u'"' + inQuotes + u'"';
}

QByteArray JobMenuEntry::contents(const QString &dravonProgram) const
{
    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + escapeString(name()),
        QStringLiteral("Comment=") +
            escapeString(QStringLiteral("Download the scanner with the settings of %1").arg(m_folder)),
        QStringLiteral("Exec=") + escapeString(quoteExecArgument(dravonProgram)),
        QStringLiteral("Path=") + escapeString(m_folder),
        QStringLiteral("Icon=zorvalinex-dravon"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("Categories=Office;"),
        QStringLiteral("StartupWMClass=Dravon"),
    };
    return (lines.join(u'\n') + u'\n').toUtf8();
}

int JobMenuEntry::write(const QString &dravonProgram) const
{
    // A folder that cannot be made shows as the write's own error.
    QDir().mkpath(m_applications);
    return replaceFile(path(), contents(dravonProgram));
}
