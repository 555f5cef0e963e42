// SPDX-License-Identifier: GPL-3.0-or-later

#include "startuppolicy.h"

#include "configreadings.h"
#include "outputfilewriter.h"
#include "serialport.h"

namespace {

constexpr int ReceiveBufferSize = 32000;

} // namespace

QString StartupPolicy::portSettings() const
{
    return portSettingsOf(m_config);
}

int StartupPolicy::portNumber() const
{
    return portNumberOf(m_config);
}

StartupPolicy::Check StartupPolicy::openPort(SerialPort &port, const StopFlag *stop) const
{
    port.setInBufferSize(ReceiveBufferSize);
    const QString settings = portSettings();
    if (!port.setSettings(settings))
        return {Code::BadSettings, settings};
    if (!port.setPortNumber(portNumber()))
        return {Code::BadPortNumber, QString::fromLatin1(m_config.ComPort)};
    // A tty opens whole. A Bluetooth scanner is only claimed: whatever waiting cannot mend is found now, and the
    // cycle makes the link, waiting while the scanner is out of reach. A lost link leaves the claim with us, so that
    // no other program takes the number or the profile while we wait.
    port.setKeepClaimOnLinkLoss(true);
    if (!port.claimPort(stop))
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
    return {Code::BadSeparator, separatorCodeFault(m_config)};
}
