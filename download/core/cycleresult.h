// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct LoadedConfig;

// The exit status for scripts: 0 for a finished job (also with no data), one code per way of failing.
enum class ExitStatus : int {
    Done = 0,          // done, or no data on the scanner
    CannotConnect = 1, // port missing or busy, unusable BAUD rate or COM port, separator code outside 0..255
    FileBusy = 2,      // output file held by another program
    RecordsKept = 3,   // download incomplete: the records stay on the scanner
    LinkLost = 4,
    Stopped = 5,      // Esc
    Declined = 6,     // "No" to the overwrite question
    SystemStopped = 7 // SIGTERM or SIGHUP, as at logout or shutdown: ended as Esc ends a run
};

// CannotConnect: a Bluetooth scanner waited for could not be reached for a reason that waiting does not mend (the
// adapter was switched off, bluetoothd stopped, the scanner offers no SPP...); it ends as a failed start does.
enum class CycleEnd { Done, NoData, FileBusy, RecordsKept, LinkLost, Stopped, SystemStopped, CannotConnect };

// Why the scanner's memory was kept although it should have been cleared: a code and its facts, worded by
// DravonNotices::keptReason.
struct KeptReason
{
    enum class Code {
        FileNotCreated,  // detail: the system's error text
        FileNotFinished, // detail: the system's error text
        NoDownloadMode,  // UseQuantity is neither "0" nor "1"
        NotSynced,       // detail: the system's error text
        BackupNotSaved,  // detail: why
        RecordsMissing,  // count of total records arrived
        LastRecordCut,   // the last record never got its CR
        OverlongRecords, // count records longer than total KiB
        RawOverflow,     // the download ran past total MiB
        LinesLost,       // count lines; detail: the system's error text
        FileChanged      // detail: what changed
    };
    KeptReason(Code reasonCode, qint64 reasonCount = 0, qint64 reasonTotal = 0, QString reasonDetail = {})
        : code(reasonCode), count(reasonCount), total(reasonTotal), detail(std::move(reasonDetail))
    {}

    Code code;
    qint64 count;
    qint64 total;
    QString detail;

    friend bool operator==(const KeptReason &, const KeptReason &) = default;
};

struct CycleResult
{
    CycleEnd end = CycleEnd::Stopped;
    int recordTotal = 0;
    int recordsReceived = 0; // complete records, quantity records included
    int recordsInFile = 0;   // of those, the records whose line reached the file
    int linesWritten = 0;
    int linesLost = 0;
    bool cutOffRecord = false; // the last record never got its CR
    int overlongRecords = 0;   // records cut off at the length bound
    bool rawOverflow = false;  // the download passed the bound of the raw copy and was not read to its end
    bool memoryCleared = false;
    QList<KeptReason> keptReasons; // why the scanner's memory was not cleared although it should have been
    QString backupPath;
    QString linkError;  // LinkLost: why the link went; CannotConnect: why it could not be made
    QString fileError;  // the system's error text of the output file's last failure
    int stopSignal = 0; // with SystemStopped: the signal that ended the run
    // From the first byte of the download to the last complete record, for the run's summary.
    double transferSeconds = 0;
};

ExitStatus exitStatusFor(CycleEnd end);

// How a run ended before its download cycle began, with the facts that say why.
struct StartProblem
{
    enum class Code {
        BadSettings,   // fact: the settings text built from BaudRate
        BadPortNumber, // fact: the ComPort text
        CannotOpen,    // fact: the serial library's error text
        Declined,      // "No" to "File exists! Overwrite ?"
        BadSeparator,  // fact: separatorCodeFault's words, naming the fields whose code lies outside 0..255
        SystemStopped  // fact: none; signal: SIGTERM or SIGHUP
    };
    StartProblem(Code problemCode = Code::CannotOpen, QString problemFact = {}, int stopSignal = 0)
        : code(problemCode), fact(std::move(problemFact)), signal(stopSignal)
    {}

    Code code;
    QString fact;
    int signal;
};

ExitStatus exitStatusFor(const StartProblem &problem);

// Where the run's settings came from and where its lines went, for the summary.
struct RunContext
{
    // From the load and the search list it ran over; relative paths are made absolute.
    static RunContext describe(const LoadedConfig &loaded, const QStringList &locations, const QString &outputPath);

    QString configuration;  // the file's full path, or "built-in fallback values"
    QStringList passedOver; // files that were there but could not be used, with the reason
    QString outputPath;     // the output file's full path
};

// One line for standard error saying what the run did.
QString summaryLine(const CycleResult &result, const RunContext &context);
// The same for a run that ended before the download cycle began.
QString startEndSummary(const StartProblem &problem, const RunContext &context);
