// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"
#include "recordformatter.h"

#include <QString>

#include <optional>

class OutputFileWriter;
class SerialPort;
class StopFlag;

// The start-up checks between loading the configuration and showing the window, in their order (StartupSequence
// walks them). Each answers a code and the fact behind it; DravonNotices and DravonMessages word them.
class StartupPolicy
{
public:
    enum class Code { Ready, BadSettings, BadPortNumber, CannotOpen, AskOverwrite, BadSeparator };
    struct Check
    {
        Code code = Code::Ready;
        // BadSettings: the settings text; BadPortNumber: the ComPort text; CannotOpen: the port's error text;
        // BadSeparator: the culprit fields with their texts.
        QString detail;
        bool ok() const { return code == Code::Ready; }
    };

    explicit StartupPolicy(const DownloadConfig &config) : m_config(config) {}

    // The BaudRate text followed by ",n,8,1", used as read.
    QString portSettings() const;
    // The leading number of ComPort from its fifth character on: "Com-12" gives 12, "COM1" gives 0.
    int portNumber() const;
    // Buffer size, settings, number, then opening (a Bluetooth port is only claimed, see SerialPort::claimPort):
    // Ready, BadSettings, BadPortNumber or CannotOpen. A raised stop cuts a Bluetooth claim short.
    Check openPort(SerialPort &port, const StopFlag *stop = nullptr) const;
    // The existing-file rule: probes the output file when ExistingFileAction asks for it. AskOverwrite: the operator
    // must be asked whether the existing file may be overwritten.
    Check existingFile(OutputFileWriter &writer) const;
    // The separators turned into bytes once; BadSeparator names the field whose code lies outside 0..255.
    Check prepareFormatter(std::optional<RecordFormatter> &formatter) const;

private:
    const DownloadConfig &m_config;
};
