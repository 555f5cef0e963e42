// SPDX-License-Identifier: GPL-3.0-or-later

#include "configtweaks.h"
#include "outputfilewriter.h"
#include "recordformatter.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

using Tweaks = ConfigTweaks;

// No header, terminator or end message unless a test asks for one.
DownloadConfig writerConfig(const QString &path, const Tweaks &tweaks = {})
{
    // Starts from the fallback download settings and pins three fields before the caller's tweaks
    // are applied, so a tweak can still override any of them, as appendingRuns does with the
    // action and several tests do with the end message.
    DownloadConfig config = DownloadConfig::downloadFallback();
    // QFile::encodeName gives the local 8-bit form of the path, which is the form the config
    // keeps.
    config.OutputFile = QFile::encodeName(path);
    config.EndMessageEnabled = "0";
    // Overwrite makes a begun file replace whatever was there; framingLines depends on this, since
    // its OLD line never appears in the expected bytes.
    config.ExistingFileAction = ExistingFileCode::Overwrite;
    return tweaked(config, tweaks);
}

// For a file that does not exist the helper yields the marker <missing>, which probe compares
// against.
QByteArray contents(const QString &path)
{
    return TestFiles::read(path);
}

// The three ways HeldFile keeps the writer out: an open-file-description write lock, a BSD flock,
// or permission bits that allow reading only.
enum class Holder { RecordLock, Flock, ReadOnly };

// Another program holding the output file. An open-file-description lock and a flock on a descriptor of our own
// conflict with the writer's locks although both live in this process.
class HeldFile
{
public:
    // ReadOnly opens no descriptor; held() then reports only whether the permission change
    // succeeded.
    HeldFile(const QString &path, Holder holder) : m_path(path), m_holder(holder)
    {
        if (holder == Holder::ReadOnly) {
            m_held = QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            return;
        }
        // O_CLOEXEC keeps the descriptor out of any child process started later.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        // A failed open leaves m_held false, so the caller's QVERIFY(held()) stops the test
        // instead of running it against a file nobody holds.
        if (m_fd < 0)
            return;
        if (holder == Holder::RecordLock) {
            // The zeroed l_start and l_len make the lock cover the whole file from offset 0 to its
            // end, including bytes appended later.
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // F_OFD_SETLK ties the lock to this open file description rather than to the process,
            // which is why it conflicts with the writer's own locks in the same process; it fails
            // at once instead of waiting.
            m_held = ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
        } else {
            // LOCK_NB makes the call fail at once, rather than wait, if the file is already
            // flocked.
            m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        }
    }
    // Closing the descriptor drops either lock. For ReadOnly the owner's read and write bits come
    // back, so the follow-up append in busyFile can write and the directory can be removed.
    ~HeldFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_holder == Holder::ReadOnly)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Copying is deleted because a copy would close the same descriptor or restore the permissions
    // a second time, ending the hold early.
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool held() const { return m_held; }

private:
    QString m_path;
    Holder m_holder;
    // -1 marks no descriptor, which is the state for ReadOnly or after a failed open; the
    // destructor closes only values of 0 or more.
    int m_fd = -1;
    bool m_held = false;
};

// Selects which single writer call busyFile makes while the file is held.
enum class Operation { Begin, Append, End };

} // namespace

// init() gives each test function and each data row a fresh temporary directory, so no output file
// carries over between them.
class TestOutputFileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void wholeRun();
    void framingLines_data();
    void framingLines();
    void appendingRuns();
    void beginNeeded_data();
    void beginNeeded();
    void probe_data();
    void probe();
    void busyFile_data();
    void busyFile();
    void otherFailures_data();
    void otherFailures();
    void failedAppendLeavesNoHalfLine();
    void relativeNameFollowsWorkingDirectory();
    void syncToDisk();
    void changesByOthersAreNoticed_data();
    void changesByOthersAreNoticed();
    void onlyARegularFileIsUsed_data();
    void onlyARegularFileIsUsed();

private:
    // The output name most tests use; it lies inside the directory that init() replaces for every
    // test.
    QString filePath() const { return m_dir->filePath(QStringLiteral("OUTPUT.POL")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputFileWriter::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that directory
    // together with everything left in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOutputFileWriter::wholeRun()
{
    // Header mode 2 with a text, terminator mode 1 with a code, and the end message switched on:
    // every kind of framing in a single run.
    const DownloadConfig config = writerConfig(filePath(), {{&DownloadConfig::FileHeaderMode, "2"},
                                                            {&DownloadConfig::FileHeaderText, "BEGIN"},
                                                            {&DownloadConfig::FileTerminatorMode, "1"},
                                                            {&DownloadConfig::FileTerminatorText, "26"},
                                                            {&DownloadConfig::EndMessageEnabled, "1"},
                                                            {&DownloadConfig::EndMessageText, "<EOT>"}});
    // prepareSeparators yields an empty optional when the separators cannot be prepared; the
    // QVERIFY stops the test before the formatter is used.
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(config);
    QVERIFY(formatter);
    OutputFileWriter writer(config);

    // The order the download cycle uses: begin, then the record lines, then end.
    QCOMPARE(writer.beginOutputFile(), FileStep::Ok);
    QVERIFY(writer.appendRecordLine(formatter->lineFor("12345;3")));
    QVERIFY(writer.appendRecordLine(formatter->lineFor("67890;1")));
    QCOMPARE(writer.endOutputFile(), FileStep::Ok);

    // The whole file is compared byte for byte, so any change to line endings or to the order of
    // the framing lines fails here.
    QCOMPARE(contents(filePath()), QByteArray::fromHex("42 45 47 49 4E 0D 0A 31 32 33 34 35 7C 33 7C 0D 0A 36 37 38 39 "
                                                       "30 7C 31 7C 0D 0A 1A 0D 0A 3C 45 4F 54 3E 0D 0A"));
}

void TestOutputFileWriter::framingLines_data()
{
    // Every row keeps the same body, one line L between begin and end, and changes only the
    // framing settings.
    QTest::addColumn<Tweaks>("tweaks");
    QTest::addColumn<QByteArray>("file"); // after begin, one line "L" and end, over an old "OLD" line

    using C = DownloadConfig;
    // With no header configured, begin still empties the file: the OLD line written beforehand is
    // gone from the expected bytes.
    QTest::addRow("no header keeps old content") << Tweaks{} << QByteArray("L\r\n");
    // Mode 1 takes the header text as a character code, so 65 gives the one-byte header line A.
    QTest::addRow("header code written as digits")
        << Tweaks{{&C::FileHeaderMode, "1"}, {&C::FileHeaderText, "65"}} << QByteArray("A\r\nL\r\n");
    QTest::addRow("header code 0 dropped")
        << Tweaks{{&C::FileHeaderMode, "1"}, {&C::FileHeaderText, "0"}} << QByteArray::fromHex("00 0D 0A 4C 0D 0A");
    // Mode 2 writes the header text itself as the first line.
    QTest::addRow("header text missing") << Tweaks{{&C::FileHeaderMode, "2"}, {&C::FileHeaderText, "BEGIN"}}
                                         << QByteArray("BEGIN\r\nL\r\n");
    // Mode 3 gives no header line at all, although a text is set.
    QTest::addRow("unknown header mode writes the text")
        << Tweaks{{&C::FileHeaderMode, "3"}, {&C::FileHeaderText, "BEGIN"}} << QByteArray("L\r\n");
    // Terminator mode 0 writes nothing, even with a text set.
    QTest::addRow("terminator mode 0 writes the text")
        << Tweaks{{&C::FileTerminatorMode, "0"}, {&C::FileTerminatorText, "END"}} << QByteArray("L\r\n");
    QTest::addRow("terminator code 0 dropped") << Tweaks{{&C::FileTerminatorMode, "1"}, {&C::FileTerminatorText, "0"}}
                                               << QByteArray::fromHex("4C 0D 0A 00 0D 0A");
    // Mode 7 writes the terminator text as it stands, the same as mode 2 in the last row.
    QTest::addRow("unknown terminator mode writes nothing")
        << Tweaks{{&C::FileTerminatorMode, "7"}, {&C::FileTerminatorText, "END"}} << QByteArray("L\r\nEND\r\n");
    // Once the message is enabled its text is written literally, even when it reads NONE.
    QTest::addRow("end message NONE taken as no message")
        << Tweaks{{&C::EndMessageEnabled, "1"}, {&C::EndMessageText, "NONE"}} << QByteArray("L\r\nNONE\r\n");
    // With EndMessageEnabled set to 0 the text is left out.
    QTest::addRow("end message written although off")
        << Tweaks{{&C::EndMessageEnabled, "0"}, {&C::EndMessageText, "<EOF>"}} << QByteArray("L\r\n");
    // The value yes enables the message just as 1 does; in these rows only 0 turns it off.
    QTest::addRow("end message on only for 1")
        << Tweaks{{&C::EndMessageEnabled, "yes"}, {&C::EndMessageText, "<EOF>"}} << QByteArray("L\r\n<EOF>\r\n");
    // At end the terminator line comes first and the end message follows it.
    QTest::addRow("end message before terminator") << Tweaks{{&C::FileTerminatorMode, "2"},
                                                             {&C::FileTerminatorText, "END"},
                                                             {&C::EndMessageEnabled, "1"},
                                                             {&C::EndMessageText, "<ETX>"}}
                                                   << QByteArray("L\r\nEND\r\n<ETX>\r\n");
}

void TestOutputFileWriter::framingLines()
{
    QFETCH(Tweaks, tweaks);
    QFETCH(QByteArray, file);

    // The old line shows, row by row, whether begin replaced the earlier content.
    QVERIFY(TestFiles::write(filePath(), "OLD\r\n"));
    OutputFileWriter writer(writerConfig(filePath(), tweaks));
    QCOMPARE(writer.beginOutputFile(), FileStep::Ok);
    // The writer adds CRLF itself; the caller passes the line without an ending.
    QVERIFY(writer.appendRecordLine("L"));
    QCOMPARE(writer.endOutputFile(), FileStep::Ok);
    QCOMPARE(contents(filePath()), file);
}

void TestOutputFileWriter::appendingRuns()
{
    using C = DownloadConfig;
    // The append action combined with full framing makes two runs show which framing lines each
    // run writes.
    const DownloadConfig config = writerConfig(filePath(), {{&C::ExistingFileAction, ExistingFileCode::Append},
                                                            {&C::FileHeaderMode, "2"},
                                                            {&C::FileHeaderText, "H"},
                                                            {&C::FileTerminatorMode, "1"},
                                                            {&C::FileTerminatorText, "26"},
                                                            {&C::EndMessageEnabled, "1"},
                                                            {&C::EndMessageText, "<EOT>"}});
    // One run as the download cycle drives it: probe at start, begin unless appending to what was there.
    const auto run = [&](const QByteArray &line) {
        // A new writer for each run. The probe comes first because beginNeeded answers from what
        // the probe found.
        OutputFileWriter writer(config);
        writer.probeOutputFile();
        if (writer.beginNeeded())
            QCOMPARE(writer.beginOutputFile(), FileStep::Ok);
        QVERIFY(writer.appendRecordLine(line));
        QCOMPARE(writer.endOutputFile(), FileStep::Ok);
    };
    run("first");
    run("second");
    // The header appears once, from the first run, which found no file. The second run skips
    // begin, so its line follows the first run's terminator and end message, and it then writes a
    // terminator and message of its own.
    QCOMPARE(contents(filePath()), QByteArray("H\r\nfirst\r\n\x1a\r\n<EOT>\r\nsecond\r\n\x1a\r\n<EOT>\r\n"));
}

void TestOutputFileWriter::beginNeeded_data()
{
    // The ExistingFileAction code as text: 2 in the first two rows, 1 in the third.
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("needed");

    // In append mode an existing file needs no begin, so it gets neither a header nor emptying.
    QTest::addRow("append mode empties an existing file") << QByteArray("2") << true << false;
    // In append mode a missing file still needs begin to create it.
    QTest::addRow("append mode leaves a missing file without header") << QByteArray("2") << false << true;
    // Mode 1 with an existing file still needs begin.
    QTest::addRow("ask mode appends to an existing file") << QByteArray("1") << true << true;
}

void TestOutputFileWriter::beginNeeded()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, fileThere);
    QFETCH(bool, needed);

    // Without this write the file is absent when the probe looks for it.
    if (fileThere)
        QVERIFY(TestFiles::write(filePath(), "OLD\r\n"));
    OutputFileWriter writer(writerConfig(filePath(), {{&DownloadConfig::ExistingFileAction, action}}));
    writer.probeOutputFile();
    QCOMPARE(writer.beginNeeded(), needed);
}

void TestOutputFileWriter::probe_data()
{
    // create writes the file first, readable false then strips its read permission, and existed is
    // what the probe must report.
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("existed");

    // A missing file probes as not existing.
    QTest::addRow("missing file reported as existing") << false << true << false;
    // A present, readable file probes as existing.
    QTest::addRow("present file overlooked") << true << true << true;
    // A present file without read permission probes as not existing, so the probe needs a readable
    // file and not just a name on disk.
    QTest::addRow("unreadable file reported as existing") << true << false << false;
}

void TestOutputFileWriter::probe()
{
    QFETCH(bool, create);
    QFETCH(bool, readable);
    QFETCH(bool, existed);

    // Root ignores permission bits, so an unreadable file cannot be set up and the row is skipped.
    if (!readable && ::geteuid() == 0)
        QSKIP("root reads files without read permission");
    if (create) {
        QVERIFY(TestFiles::write(filePath(), "OLD\r\n"));
        // Owner write-only permission leaves the file in place but unreadable.
        if (!readable)
            QVERIFY(QFile::setPermissions(filePath(), QFile::WriteOwner));
    }

    OutputFileWriter writer(writerConfig(filePath()));
    // probeOutputFile returns its finding and outputFileExisted repeats it afterwards, so both
    // must agree.
    QCOMPARE(writer.probeOutputFile(), existed);
    QCOMPARE(writer.outputFileExisted(), existed);

    // Restores read access before the file is read back; when there is no file the call simply
    // fails.
    QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);
    // The probe only looks: old content is unchanged and a missing file is not created.
    QCOMPARE(contents(filePath()), create ? QByteArray("OLD\r\n") : QByteArray("<missing>"));
}

void TestOutputFileWriter::busyFile_data()
{
    // refused means the held file must be left without any of the writer's bytes.
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("refused");

    // Begin under any holder reports Busy and leaves the old content in place.
    QTest::addRow("begin empties a file under a record lock") << Holder::RecordLock << Operation::Begin << true;
    QTest::addRow("begin empties a file under flock") << Holder::Flock << Operation::Begin << true;
    QTest::addRow("begin empties a read-only file") << Holder::ReadOnly << Operation::Begin << true;
    // Record lines skip the costly lock tests; the end of the file and the size check catch such a holder.
    QTest::addRow("append under a record lock goes in") << Holder::RecordLock << Operation::Append << false;
    QTest::addRow("append under flock goes in") << Holder::Flock << Operation::Append << false;
    // End under a lock reports Busy, and the file shows neither the terminator nor the end
    // message.
    QTest::addRow("end writes past a refused terminator under a record lock")
        << Holder::RecordLock << Operation::End << true;
    QTest::addRow("end writes past a refused terminator under flock") << Holder::Flock << Operation::End << true;
    QTest::addRow("end writes into a read-only file") << Holder::ReadOnly << Operation::End << true;
}

void TestOutputFileWriter::busyFile()
{
    QFETCH(Holder, holder);
    QFETCH(Operation, operation);
    QFETCH(bool, refused);

    // Root writes through missing permission bits, so the read-only rows cannot refuse anything
    // and are skipped.
    if (holder == Holder::ReadOnly && ::geteuid() == 0)
        QSKIP("root writes files without write permission");
    using C = DownloadConfig;
    // The writer has a header, a terminator and an end message set, so a begin or end that wrongly
    // went through would leave visible bytes.
    const QByteArray old("OLD\r\n");
    QVERIFY(TestFiles::write(filePath(), old));
    OutputFileWriter writer(writerConfig(filePath(), {{&C::FileHeaderMode, "2"},
                                                      {&C::FileHeaderText, "H"},
                                                      {&C::FileTerminatorMode, "1"},
                                                      {&C::FileTerminatorText, "26"},
                                                      {&C::EndMessageEnabled, "1"}}));
    {
        // The block bounds the hold: at its closing brace the lock is dropped or the permissions
        // restored, before the follow-up append.
        const HeldFile held(filePath(), holder);
        QVERIFY(held.held());
        switch (operation) {
        case Operation::Begin:
            QCOMPARE(writer.beginOutputFile(), FileStep::Busy);
            break;
        case Operation::Append:
            // The result must be true unless the row is refused; in these rows both lock kinds let
            // the line in.
            QCOMPARE(writer.appendRecordLine("12345|3|"), !refused);
            break;
        case Operation::End:
            QCOMPARE(writer.endOutputFile(), FileStep::Busy);
            break;
        }
        // Checked while the file is still held: a refused step leaves the file exactly as before,
        // and an accepted append adds the line with CRLF.
        QCOMPARE(contents(filePath()), refused ? old : old + "12345|3|\r\n");
    }
    // Once the other program lets go, the file is ours again: no lock of our own was left behind.
    QVERIFY(writer.appendRecordLine("next"));
    QCOMPARE(contents(filePath()), (refused ? old : old + "12345|3|\r\n") + "next\r\n");
}

void TestOutputFileWriter::otherFailures_data()
{
    QTest::addColumn<QString>("name");

    // A path inside a folder that does not exist.
    QTest::addRow("missing folder reported as busy or created") << QStringLiteral("missing/OUTPUT.POL");
    // The path names the directory created just below, for every row.
    QTest::addRow("folder in place of the file reported as busy") << QStringLiteral("folder");
}

void TestOutputFileWriter::otherFailures()
{
    QFETCH(QString, name);

    // Made in every row so that the folder row finds it; the missing row leaves it unused.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    const QString path = m_dir->filePath(name);
    OutputFileWriter writer(writerConfig(path, {{&DownloadConfig::FileHeaderMode, "2"},
                                                {&DownloadConfig::FileHeaderText, "H"},
                                                {&DownloadConfig::EndMessageEnabled, "1"}}));
    // Both paths end in Failed, not Busy, and each later step fails too.
    QCOMPARE(writer.beginOutputFile(), FileStep::Failed);
    QVERIFY(!writer.appendRecordLine("12345|3|"));
    QCOMPARE(writer.endOutputFile(), FileStep::Failed);
    // The writer does not create the missing parent folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("missing"))));
}

void TestOutputFileWriter::failedAppendLeavesNoHalfLine()
{
    // A file size limit cuts the write part-way, as a full disk would.
    const QByteArray old("OLD\r\n");
    QVERIFY(TestFiles::write(filePath(), old));
    OutputFileWriter writer(writerConfig(filePath()));

    // The limit and the handler are restored right after the one append and before any check that
    // could end the test, so a failure cannot leave the small limit on for later tests.
    struct rlimit saved = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which would kill the test process; with the
    // signal ignored the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Worked numbers: OLD plus CRLF is 5 bytes, so the limit is 9. The 13-character line plus CRLF
    // is 15 bytes, of which only 4 fit, so the write stops part-way.
    small.rlim_cur = static_cast<rlim_t>(old.size() + 4);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool appended = writer.appendRecordLine("1234567890|3|");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The partial bytes were taken back: the file is again exactly the old line.
    QVERIFY(!appended);
    QCOMPARE(contents(filePath()), old);
    // The operator's message says why, in the system's words.
    QCOMPARE(writer.failure(), QString::fromLocal8Bit(std::strerror(EFBIG)));
}

void TestOutputFileWriter::relativeNameFollowsWorkingDirectory()
{
    // The working directory belongs to the whole process, so it is restored right after the append
    // and before any check.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // With no begin at all, a single append creates the file.
    OutputFileWriter writer(writerConfig(QStringLiteral("OUTPUT.POL")));
    const bool appended = writer.appendRecordLine("L");
    QDir::setCurrent(previous);

    // path() keeps the name as it was configured, not resolved against the directory.
    QCOMPARE(writer.path(), QStringLiteral("OUTPUT.POL"));
    QVERIFY(appended);
    // The file landed in the directory that was current when the append ran.
    QCOMPARE(contents(filePath()), QByteArray("L\r\n"));
}

void TestOutputFileWriter::syncToDisk()
{
    OutputFileWriter present(writerConfig(filePath()));
    // The append creates the file, so the sync has something to flush.
    QVERIFY(present.appendRecordLine("L"));
    QVERIFY(present.syncToDisk());

    OutputFileWriter missing(writerConfig(m_dir->filePath(QStringLiteral("missing/OUTPUT.POL"))));
    // Syncing a path whose folder does not exist returns false.
    QVERIFY(!missing.syncToDisk());
}

void TestOutputFileWriter::changesByOthersAreNoticed_data()
{
    // Action 0 starts a fresh file through begin and action 2 appends after the OLD line. meddling
    // names what another program does between the two appends.
    QTest::addColumn<QByteArray>("existingFileAction");
    QTest::addColumn<QByteArray>("meddling");
    QTest::addColumn<bool>("holds");
    // An importer that empties the file between two records would otherwise cost the lines written before.
    QTest::addRow("untouched fresh file") << QByteArray("0") << QByteArray() << true;
    QTest::addRow("untouched appended file") << QByteArray("2") << QByteArray() << true;
    QTest::addRow("emptied by another program") << QByteArray("0") << QByteArray("truncate") << false;
    QTest::addRow("cut in append mode") << QByteArray("2") << QByteArray("truncate") << false;
    QTest::addRow("written to by another program") << QByteArray("0") << QByteArray("append") << false;
    QTest::addRow("rewritten in place at the same size") << QByteArray("0") << QByteArray("rewrite") << false;
    QTest::addRow("rewritten in place after old content") << QByteArray("2") << QByteArray("rewrite") << false;
}

void TestOutputFileWriter::changesByOthersAreNoticed()
{
    QFETCH(QByteArray, existingFileAction);
    QFETCH(QByteArray, meddling);
    QFETCH(bool, holds);
    QVERIFY(TestFiles::write(filePath(), "OLD\r\n"));
    OutputFileWriter writer(writerConfig(filePath(), {{&DownloadConfig::ExistingFileAction, existingFileAction},
                                                      {&DownloadConfig::EndMessageEnabled, "1"}}));
    // With action 0 the probe leads to begin, which empties the file; with action 2 the writer
    // keeps OLD.
    writer.probeOutputFile();
    if (writer.beginNeeded())
        QCOMPARE(writer.beginOutputFile(), FileStep::Ok);
    QVERIFY(writer.appendRecordLine("A1|"));
    QFile other(filePath());
    // truncate cuts the file to zero bytes.
    if (meddling == "truncate")
        QVERIFY(other.resize(0));
    // append adds a line the writer never wrote.
    if (meddling == "append") {
        QVERIFY(other.open(QIODevice::Append));
        other.write("X\r\n");
        other.close();
    }
    if (meddling == "rewrite") {
        // 3 bytes of this run's first line, in place: the size stays what this run left.
        QVERIFY(other.open(QIODevice::ReadWrite));
        // Worked numbers: the file ends with the 5 bytes of A1| plus CRLF, so size minus 5 is
        // where this run's line starts, and XYZ overwrites A1| in place.
        QVERIFY(other.seek(other.size() - 5));
        QCOMPARE(other.write("XYZ"), 3);
        other.close();
    }
    // The second append still succeeds; fileHoldsThisRun judges the file only afterwards.
    QVERIFY(writer.appendRecordLine("B2|"));
    QCOMPARE(writer.endOutputFile(), FileStep::Ok);
    QString why;
    QCOMPARE(writer.fileHoldsThisRun(&why), holds);
    // The reason text is filled in exactly when the check fails.
    QCOMPARE(why.isEmpty(), holds);
}

void TestOutputFileWriter::onlyARegularFileIsUsed_data()
{
    // kind picks what stands at the path, and named is the word the failure text must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    QTest::addRow("named pipe blocks the download for good") << QStringLiteral("fifo") << QStringLiteral("named pipe");
    QTest::addRow("device taken for a file") << QStringLiteral("device") << QStringLiteral("device");
}

void TestOutputFileWriter::onlyARegularFileIsUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    // Either a fifo, or a symbolic link to /dev/null, which is a character device.
    if (kind == QLatin1String("fifo"))
        QVERIFY(TestFiles::makeFifo(filePath()));
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), filePath()));
    // Frees an open that waits on the pipe after a while, so that the fault fails the test instead of hanging it.
    const FifoRescue rescue(filePath(), FifoRescue::End::Reader);
    OutputFileWriter writer(writerConfig(filePath(), {{&DownloadConfig::EndMessageEnabled, "1"}}));
    // The probe reports the path as existing, yet begin then refuses it.
    QVERIFY(writer.probeOutputFile());
    QCOMPARE(writer.beginOutputFile(), FileStep::Failed);
    QVERIFY2(writer.failure().contains(named), qPrintable(writer.failure()));
    // Lines that went anywhere but into a file never count as saved.
    const bool appended = writer.appendRecordLine("A1|");
    // The append may reach the device, but then fileHoldsThisRun must report that the run is not
    // in a file.
    QVERIFY(!(appended && writer.fileHoldsThisRun()));
    QCOMPARE(writer.endOutputFile(), FileStep::Failed);
    QVERIFY2(writer.failure().contains(named), qPrintable(writer.failure()));
}

QTEST_GUILESS_MAIN(TestOutputFileWriter)
#include "tst_outputfilewriter.moc"
