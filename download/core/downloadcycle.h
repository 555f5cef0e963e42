#pragma once

#include "downloadconfig.h"
#include "outputfilewriter.h"
#include "quantitygrouper.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <optional>

class RawBackup;
class RecordFormatter;
class SerialPort;
class StopFlag;

// What the cycle shows the operator; the main window implements it. Texts from the scanner stay bytes.
class DownloadView
{
public:
    enum class LinkState { Unknown, OffLine, OnLine };

    virtual ~DownloadView() = default;
    virtual void showLinkState(LinkState state) = 0;
    virtual void setFunction(const QString &text) = 0;
    virtual void setVersion(const QByteArray &text) = 0;
    virtual void setTotal(const QByteArray &text) = 0;
    virtual void setRecord(const QByteArray &text) = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setBarMaximum(int maximum) = 0;
    virtual void setBarValue(int value) = 0;
    virtual int barValue() const = 0;
    // The output file is held by another program: tell the operator before the program ends.
    virtual void reportBusyFile() = 0;
};

enum class CycleEnd { Done, NoData, FileBusy, RecordsKept, LinkLost, Stopped };

struct CycleResult
{
    CycleEnd end = CycleEnd::Stopped;
    int recordTotal = 0;
    int recordsReceived = 0; // complete records, quantity records included
    int linesWritten = 0;
    int linesLost = 0;
    bool cutOffRecord = false;
    bool memoryCleared = false;
    QStringList keptReasons; // why the scanner's memory was not cleared although it should have been
    QString backupPath;
    QString linkError;
    // From the first byte of the download to the last complete record, for the run's summary.
    double transferSeconds = 0;
};

// The exit status for scripts: 0 for a finished job (also with no data), one code per way of failing.
int exitCodeFor(CycleEnd end);
// One line for standard error saying what the run did.
QString summaryLine(const CycleResult &result, const QString &outputFile);

// The whole unattended job: waits for the scanner, asks for its records, downloads them into the output file and
// erases the scanner only when every record provably reached the disk.
class DownloadCycle
{
public:
    DownloadCycle(const DownloadConfig &config, const RecordFormatter &formatter, OutputFileWriter &writer,
                  RawBackup &backup, SerialPort &port, DownloadView &view, const StopFlag &stop);
    CycleResult run();

    static constexpr int SilenceMs = 2000;
    // How often window events run while records stream in; Esc acts within this time.
    static constexpr int UiTickMs = 25;

private:
    enum class Attempt { Answered, Unanswered, Ended };
    enum class ReadEnd { Silence, Ended };

    Attempt queryScanner();
    // Sends a query and waits for the first byte of its answer; nothing when it came, else how the attempt ended.
    std::optional<Attempt> sendQuery(const QByteArray &frame);
    bool afterUnanswered();
    bool waitForFirstByte();
    QByteArray takeAllWaiting();
    ReadEnd download(bool quantityMode);
    ReadEnd readRecords();
    void recordComplete();
    void writeLine(const QByteArray &line);
    void writeGroupedLine(const QByteArray &text);
    void advanceCounter(bool capAtTotal);
    bool uiTick();
    bool endsOnBusyFile(FileStep step, const QString &failure);
    void checkWhatReachedTheFile();
    CycleResult finishEnded();

    bool events();
    bool pause(int ms);
    bool send(const QByteArray &frame);
    bool mustEnd() const;

    const DownloadConfig &m_config;
    const RecordFormatter &m_formatter;
    OutputFileWriter &m_writer;
    RawBackup &m_backup;
    SerialPort &m_port;
    DownloadView &m_view;
    const StopFlag &m_stop;

    CycleResult m_result;
    bool m_quantityMode = false;
    QuantityGrouper m_grouper;
    int m_counter = 0;
    QByteArray m_current;
    QByteArray m_shown;
    bool m_shownChanged = false;
    QByteArray m_raw;
    QElapsedTimer m_clock;
    qint64 m_lastUiTick = 0;
    qint64 m_firstByteAt = -1;
};
