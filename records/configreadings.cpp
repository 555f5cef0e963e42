// SPDX-License-Identifier: GPL-3.0-or-later

#include "configreadings.h"

#include "configmessages.h"
#include "recordformatter.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

QString portSettingsOf(const DownloadConfig &config)
{
    // For example, a BaudRate of 9600 gives "9600,n,8,1".
    return QString::fromLatin1(config.BaudRate) + QStringLiteral(",n,8,1");
}

int portNumberOf(const DownloadConfig &config)
{
    const QByteArrayView comPort(config.ComPort);
    // At most four bytes are skipped, so a value shorter than four bytes reads from an empty view
    // instead of slicing past its end.
    return readLeadingWholeNumber(comPort.sliced(std::min<qsizetype>(4, comPort.size())));
}

QList<SeparatorCode> outOfRangeSeparators(const DownloadConfig &config)
{
    // The five separator members, matched by pointer against the field table, which gives their
    // names and their order.
    static const QByteArray DownloadConfig::*const separators[] = {
        &DownloadConfig::RecordHeaderChar, &DownloadConfig::FieldSeparatorChar, &DownloadConfig::RecordTerminatorChar,
        &DownloadConfig::DateSeparatorChar, &DownloadConfig::RecordTerminator2Char};
    QList<SeparatorCode> culprits;
    for (const DownloadConfig::Field &field : DownloadConfig::fieldTable()) {
        if (std::find(std::begin(separators), std::end(separators), field.member) == std::end(separators))
            continue;
        const QByteArray &text = config.*field.member;
        const int code = readLeadingWholeNumber(text);
        // The None token is never a culprit; any other text is one when its number is below 0 or
        // above 255, such as 300.
        if (text != ConfigToken::None && (code < 0 || code > 255))
            culprits.append({field.name, text});
    }
    return culprits;
}

QString separatorCodeFault(const DownloadConfig &config)
{
    // Name the culprits, so the operator knows which list to change in the wizard.
    QStringList fields;
    for (const SeparatorCode &culprit : outOfRangeSeparators(config))
        fields << ConfigMessages::separatorField(QLatin1String(culprit.field), QString::fromLatin1(culprit.text));
    // An empty string means every separator code is within range.
    if (fields.isEmpty())
        return {};
    return ConfigMessages::separatorsOutOfRange(fields);
}
