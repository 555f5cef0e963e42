// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "cyclesteps.h"
#include "cycletiming.h"
#include "downloadconfig.h"
#include "downloadview.h"
#include "outputfilewriter.h"
#include "recorddownload.h"

#include <QByteArray>
#include <QString>

#include <optional>

class RawBackup;
class RecordFormatter;
class RunStop;
class SerialPort;

// The whole unattended job: waits for the scanner, asks for its records, has them downloaded into the output file
// and erases the scanner only when every record provably reached the disk. A Bluetooth port comes claimed but not
// linked (see StartupPolicy::openPort): the cycle makes the link, and waits while the scanner is out of reach.
class DownloadCycle
{
public:
    DownloadCycle(const DownloadConfig &config, const RecordFormatter &formatter, OutputFileWriter &writer,
                  RawBackup &backup, SerialPort &port, DownloadView &view, const RunStop &stop,
                  DownloadLimits limits = {}, CycleTiming timing = {});
    CycleResult run();

private:
    enum class Attempt { Answered, Unanswered, Ended };
    // Counted: the scanner told its record count; Refused: the link cannot be made (m_result says why).
    enum class Reach { Counted, Ended, Refused };

    // Until the scanner has told its count. On a Bluetooth port the link comes and goes with the scanner: while it is
    // out of reach the connection is tried again, and a link lost before the download command only sends the cycle
    // back to waiting.
    Reach reachScanner();
    Reach waitForLink();
    bool mayWaitAgain();
    bool backToWaiting();
    // "Off Line", then the rest of the delay before the next connection attempt; false when stopped.
    bool showAway();
    CycleResult finishDownload(const RecordDownload &download);
    // The pause before the program ends, once the job is done or there was nothing to do; false when stopped.
    bool lastPause(int ms);
    Attempt queryScanner();
    // Sends a query and waits for the first byte of its answer; nothing when it came, else how the attempt ended.
    std::optional<Attempt> sendQuery(const QByteArray &frame);
    bool afterUnanswered();
    bool waitForFirstByte();
    QByteArray takeAllWaiting();
    bool endsOnBusyFile(FileStep step, KeptReason::Code failure);
    void checkWhatReachedTheFile();
    bool clearMemory(const QByteArray &raw);
    CycleResult finishEnded();

    const DownloadConfig &m_config;
    const RecordFormatter &m_formatter;
    OutputFileWriter &m_writer;
    RawBackup &m_backup;
    DownloadView &m_view;
    const RunStop &m_stop;
    CycleSteps m_steps;
    DownloadLimits m_limits;
    CycleTiming m_timing;
    CycleResult m_result;
    bool m_fileStarted = false;
};
