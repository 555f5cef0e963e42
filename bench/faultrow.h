// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <sys/types.h>

// One row of the robustness table, printed by robustness_driver as one JSON line for bench/robustness.py.
struct FaultRow
{
    QString program;
    QString scenario;
    QString sees;       // message boxes, the step shown, the indicator
    QString exitStatus; // Dravon's exit status; the manager keeps running
    QString content;    // what reached the output file or the list
    QString memory;     // whether the scanner's memory was cleared
    QStringList problems;
    QString verdict; // what was kept, when there are no problems

    void print() const;
};

// What a run passes to a scenario.
struct FaultOptions
{
    quint32 seed = 9;
    QString dir;           // a folder prepared by the caller: a small file system, a read-only one
    qint64 fsizeLimit = 0; // instead of a full file system: a file size limit (RLIMIT_FSIZE)
    int gapMs = 0;         // pause between pieces
    QString command;       // the manager's command button
};

// Texts as one table cell: line breaks become " / ", long runs of scanner bytes are shortened with their length.
QString oneLine(const QString &text);
QString shortBytes(const QByteArray &bytes, qsizetype keep = 24);

// The records a shop's scanner would hold: a code and a suffix of varying length, numbered so that order shows.
struct Records
{
    QList<QByteArray> list;
    QByteArray stream; // as the scanner sends them, each ended by CR
    QString file;      // for scanner-sim --records
};
Records makeRecords(int count);

// Writes the bytes to a file in a folder of this run; its path.
QString writeScratch(const QString &name, const QByteArray &bytes);

// Random bytes, the same for the same seed; with endWithCr the last byte is a CR, so every byte belongs to a record.
QByteArray noiseBytes(qsizetype size, quint32 seed, bool endWithCr);

// Another program: forked, it takes its claim on the path and holds it until this object goes.
class OtherProgram
{
public:
    enum class Claim { None, Flock, RecordLock };

    OtherProgram(const QByteArray &path, Claim claim);
    ~OtherProgram();
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool holds() const { return m_holds; }
    pid_t pid() const { return m_pid; }

    // A process id that ran a moment ago and has ended.
    static pid_t endedProcess();

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

// Each program's scenarios by name.
using FaultScenarios = std::map<QString, std::function<void(const FaultOptions &)>>;
const FaultScenarios &dravonScenarios();
const FaultScenarios &managerScenarios();
