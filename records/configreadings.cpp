// SPDX-License-Identifier: GPL-3.0-or-later

#include "configreadings.h"

#include "recordformatter.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

QString portSettingsOf(const DownloadConfig &config)
{
    return QString::fromLatin1(config.BaudRate) + QStringLiteral(",n,8,1");
}

int portNumberOf(const DownloadConfig &config)
{
    const QByteArrayView comPort(config.ComPort);
    return readLeadingWholeNumber(comPort.sliced(std::min<qsizetype>(4, comPort.size())));
}

QString separatorCodeFault(const DownloadConfig &config)
{
    // Name the culprits, so the operator knows which list to change in the wizard.
    static const QByteArray DownloadConfig::*const separators[] = {
        &DownloadConfig::RecordHeaderChar, &DownloadConfig::FieldSeparatorChar, &DownloadConfig::RecordTerminatorChar,
        &DownloadConfig::DateSeparatorChar, &DownloadConfig::RecordTerminator2Char};
    QStringList fields;
    for (const DownloadConfig::Field &field : DownloadConfig::fieldTable()) {
        if (std::find(std::begin(separators), std::end(separators), field.member) == std::end(separators))
            continue;
        const QByteArray &text = config.*field.member;
        const int code = readLeadingWholeNumber(text);
        if (text != "NONE" && (code < 0 || code > 255))
            fields << QStringLiteral("%1 \"%2\"").arg(QLatin1String(field.name), QString::fromLatin1(text));
    }
    if (fields.isEmpty())
        return {};
    return QStringLiteral("a separator code in kovwiz.cfg lies outside 0..255: ") + fields.join(QStringLiteral(", "));
}
