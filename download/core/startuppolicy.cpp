// SPDX-License-Identifier: GPL-3.0-or-later

#include "startuppolicy.h"

#include "outputfilewriter.h"
#include "serialport.h"

#include <algorithm>

namespace {

constexpr int ReceiveBufferSize = 32000;

} // namespace

QString StartupPolicy::portSettings() const
{
    return QString::fromLatin1(m_config.BaudRate) + QStringLiteral(",n,8,1");
}

int StartupPolicy::portNumber() const
{
    const QByteArrayView comPort(m_config.ComPort);
    return readLeadingWholeNumber(comPort.sliced(std::min<qsizetype>(4, comPort.size())));
}

StartupPolicy::Check StartupPolicy::openPort(SerialPort &port) const
{
    port.setInBufferSize(ReceiveBufferSize);
    const QString settings = portSettings();
    if (!port.setSettings(settings))
        return {Code::BadSettings, settings};
    if (!port.setPortNumber(portNumber()))
        return {Code::BadPortNumber, QString::fromLatin1(m_config.ComPort)};
    if (!port.openPort())
        return {Code::CannotOpen, port.errorText()};
    return {};
}

StartupPolicy::Check StartupPolicy::existingFile(OutputFileWriter &writer) const
{
    // "2" appends: the probe only decides whether the file gets a header. "1" asks first. "0" overwrites unasked.
    if (m_config.ExistingFileAction == ExistingFileCode::Append)
        writer.probeOutputFile();
    else if (m_config.ExistingFileAction == ExistingFileCode::Ask && writer.probeOutputFile())
        return {Code::AskOverwrite, {}};
    return {};
}

StartupPolicy::Check StartupPolicy::prepareFormatter(std::optional<RecordFormatter> &formatter) const
{
    formatter = RecordFormatter::prepareSeparators(m_config);
    if (formatter)
        return {};
    // Name the culprits, so the operator knows which list to change in the wizard.
    static const QByteArray DownloadConfig::*const separators[] = {
        &DownloadConfig::RecordHeaderChar, &DownloadConfig::FieldSeparatorChar, &DownloadConfig::RecordTerminatorChar,
        &DownloadConfig::DateSeparatorChar, &DownloadConfig::RecordTerminator2Char};
    QStringList fields;
    for (const DownloadConfig::Field &field : DownloadConfig::fieldTable()) {
        if (std::find(std::begin(separators), std::end(separators), field.member) == std::end(separators))
            continue;
        const QByteArray &text = m_config.*field.member;
        const int code = readLeadingWholeNumber(text);
        if (text != "NONE" && (code < 0 || code > 255))
            fields << QStringLiteral("%1 \"%2\"").arg(QLatin1String(field.name), QString::fromLatin1(text));
    }
    return {Code::BadSeparator, fields.join(QStringLiteral(", "))};
}
