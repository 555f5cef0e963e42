// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "configlocations.h"
#include "fileio.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Marker put into every field before a read, so a field still holding it afterwards was never
// assigned by the reader; readUpTo pads with it for that reason.
const QByteArray Untouched = "untouched";

// Unlike both sets of defaults wherever a field has room for it, so a shifted or dropped field shows.
DownloadConfig sampleConfig()
{
    // All 26 fields are set, which writes the 14 lines of SampleLines in that order.
    DownloadConfig c;
    c.OutputFile = "SCANS.CSV";
    c.FileHeaderMode = "2";
    c.FileHeaderText = "BEGIN";
    c.RecordHeaderChar = "35";
    c.FieldSeparatorChar = "59";
    c.RecordTerminatorChar = "44";
    c.DateSeparatorChar = "47";
    c.RecordTerminator2Char = "58";
    c.FileTerminatorMode = "1";
    c.FileTerminatorText = "26";
    // The end message flag is the only value written without quotes, as the fifth line of
    // SampleLines shows.
    c.EndMessageEnabled = "0";
    c.EndMessageText = "<ETX>";
    c.ComPort = "Com-12";
    c.BaudRate = "19200";
    // Append comes out as the digit 2 on the seventh line of SampleLines.
    c.ExistingFileAction = ExistingFileCode::Append;
    c.ClearMemoryOnExit = "0";
    c.BarcodeFixedLength = "1";
    c.QuantityFixedLength = "1";
    c.BarcodeLength = "13";
    c.BarcodeFiller = "48";
    c.QuantityLength = "5";
    c.QuantityFiller = "32";
    c.BarcodeAlign = "R";
    c.QuantityAlign = "L";
    c.SplashScreen = "1";
    c.UseQuantity = "1";
    return c;
}

// The sample as the wizard writes it, line by line without line ends.
const QByteArrayList SampleLines = {
    "\"SCANS.CSV\"",
    "\"2\",\"BEGIN\"",
    "\"35\",\"59\",\"44\",\"47\",\"58\"",
    "\"1\",\"26\"",
    "0,\"<ETX>\"",
    "\"Com-12\",\"19200\"",
    "\"2\"",
    "\"0\"",
    "\"1\"",
    "\"1\"",
    "\"13\",\"48\",\"5\",\"32\"",
    "\"R\",\"L\"",
    "\"1\"",
    "\"1\"",
};

// Every line, the last included, ends in CR LF, so {"a", "b"} becomes "a\r\nb\r\n"; an empty list
// gives an empty array.
QByteArray crlfLines(const QByteArrayList &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// Built during static initialisation, which within one file follows the order of definition, so
// SampleLines is already filled here.
const QByteArray SampleFile = crlfLines(SampleLines);

// Turning a record into its 26 values in field order lets QCOMPARE name the first index that
// differs rather than only report that two records are unequal.
QByteArrayList valuesOf(const DownloadConfig &config)
{
    QByteArrayList values;
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        values << config.field(i);
    return values;
}

// A record with no field that a reader could leave empty by chance.
DownloadConfig untouchedConfig()
{
    DownloadConfig c;
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        c.field(i) = Untouched;
    return c;
}

// The first count values, then what a reader that stopped there leaves behind.
QByteArrayList readUpTo(const QByteArrayList &values, int count)
{
    // mid returns the whole list when count is past its end; readUpTo(all, 4) gives the first four
    // sample values followed by 22 copies of Untouched.
    QByteArrayList out = values.mid(0, count);
    while (out.size() < DownloadConfig::FieldCount)
        out << Untouched;
    return out;
}

bool readBytes(const QByteArray &bytes, DownloadConfig &config)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // If the buffer fails to open, readConfigFields is never called and the record stays as it
    // was.
    return buffer.open(QIODevice::ReadOnly) && readConfigFields(buffer, config);
}

// Gives its bytes, then reports a read error as a failing disk would.
class FailingDevice : public QIODevice
{
public:
    // The device opens itself, so readConfigFields receives it ready to read; being sequential, it
    // offers no size or seeking for the reader to rely on.
    explicit FailingDevice(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    // Hands out at most maxSize bytes per call and drops them from the front; once nothing is left
    // it returns -1, which QIODevice treats as an error, not as the 0 of a clean end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_bytes.isEmpty())
            return -1;
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size());
        std::copy_n(m_bytes.constData(), n, data);
        m_bytes.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

} // namespace

// QTest runs the slots in the order declared, and each _data slot supplies the rows for the slot
// of the same name without the suffix.
class TestConfigFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writerLaysOutBytesExactly_data();
    void writerLaysOutBytesExactly();
    void writerRoundTrips_data();
    void writerRoundTrips();
    void reader_data();
    void reader();
    void readerLeavesTheRestOfTheFileUnread();
    void readerFailsOnDeviceError();
    void readConfigFileNeedsAFile_data();
    void readConfigFileNeedsAFile();
    void writeConfigFileReplacesLongerFile();
    void fullDiskNeverReplacesAGoodFile_data();
    void fullDiskNeverReplacesAGoodFile();
    void realFullDiskNeverReplacesAGoodFile();
    void writeConfigFileFailsWhereItCannotWrite();
    void loadConfig_data();
    void loadConfig();
    void loadConfigNamesFilesPassedOver();
    void loadConfigResolvesPlainNameInWorkingDirectory();
    void locationsPutWorkingDirectoryFirst();
    void corpusReadsWithoutHarm();
};

void TestConfigFile::writerLaysOutBytesExactly_data()
{
    QTest::addColumn<DownloadConfig>("config");
    QTest::addColumn<QByteArray>("file");

    // The wizard's defaults must reproduce the reset file byte for byte, line ends and quotes
    // included.
    QTest::addRow("reset values") << DownloadConfig::wizardDefaults() << TestFiles::ResetConfigFile;
    QTest::addRow("every field its own value") << sampleConfig() << SampleFile;
}

void TestConfigFile::writerLaysOutBytesExactly()
{
    QFETCH(DownloadConfig, config);
    QFETCH(QByteArray, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kovwiz.cfg"));
    // The temporary folder, along with the file written into it, is removed when dir goes out of
    // scope.
    QVERIFY(writeConfigFile(path, config));
    QCOMPARE(TestFiles::read(path), file);
}

void TestConfigFile::writerRoundTrips_data()
{
    QTest::addColumn<DownloadConfig>("config");

    DownloadConfig commas = sampleConfig();
    // Inside quotes these commas must not split the field; if they did, every later field would
    // land one or more places along.
    commas.FileHeaderText = "A,B,,C";
    commas.FileTerminatorText = ",";
    QTest::addRow("comma in a string is no separator") << commas;

    DownloadConfig blanks = sampleConfig();
    // Kept inside quotes, even though the reader drops blanks and tabs found around a field.
    blanks.FileTerminatorText = "  END\t ";
    QTest::addRow("blanks inside quotes are kept") << blanks;

    DownloadConfig high = sampleConfig();
    high.OutputFile = "caf\xe9\xff.txt";
    QTest::addRow("bytes above 127 pass unchanged") << high;

    DownloadConfig empty = sampleConfig();
    // An empty quoted string has to read back as empty, not leave the Untouched marker in place.
    empty.FileHeaderText = "";
    empty.OutputFile = "";
    QTest::addRow("empty strings stay empty") << empty;
}

void TestConfigFile::writerRoundTrips()
{
    QFETCH(DownloadConfig, config);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(writeConfigFile(path, config));
    // Starting from the marker instead of from defaults means a field the reader skipped cannot
    // match the written value by chance.
    DownloadConfig read = untouchedConfig();
    QVERIFY(readConfigFile(path, read));
    QCOMPARE(valuesOf(read), valuesOf(config));
}

void TestConfigFile::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArrayList>("expected");

    const QByteArrayList all = valuesOf(sampleConfig());

    QTest::addRow("reset file") << TestFiles::ResetConfigFile << true << valuesOf(DownloadConfig::wizardDefaults());
    // Only the end message line starts with a bare 0, so this turns 0,"<ETX>" into "0","<ETX>" and
    // nothing else.
    QTest::addRow("quoted end message flag reads as the bare digit")
        << QByteArray(SampleFile).replace("\r\n0,", "\r\n\"0\",") << true << all;
    // Joining the 14 lines with commas gives one line of 26 fields, so the reader has to count
    // fields, not lines.
    QTest::addRow("all fields on one line") << SampleLines.join(',') + "\r\n" << true << all;
    // No sample value contains a comma, so this swaps only separators and puts each of the 26
    // fields on a line of its own.
    QTest::addRow("one field per line") << QByteArray(SampleFile).replace(',', "\r\n") << true << all;
    QTest::addRow("LF line ends") << QByteArray(SampleFile).replace("\r\n", "\n") << true << all;
    QTest::addRow("CR line ends") << QByteArray(SampleFile).replace("\r\n", "\r") << true << all;
    // chopped(2) removes the final CR LF.
    QTest::addRow("last line without line end") << SampleFile.chopped(2) << true << all;
    QTest::addRow("lines after line 14 ignored") << SampleFile + "\"extra\"\r\nmore,stuff\r\n" << true << all;
    // The first replacement puts a blank, a tab and a blank after every comma that sits between
    // two quoted fields; the second wraps the bare 0 in blanks and tabs, which must not end up in
    // its value.
    QTest::addRow("blanks and tabs around fields skipped")
        << QByteArray(SampleFile).replace("\",\"", "\", \t \"").replace("\r\n0,", "\r\n \t0 \t,") << true << all;
    // Each line end becomes an empty line followed by a line holding one blank, and the read must
    // still come out at exactly 26 values.
    QTest::addRow("blank lines are no empty fields")
        << QByteArray(SampleFile).replace("\r\n", "\r\n\r\n \r\n") << true << all;
    // chopped(3) also removes the last closing quote, so the file ends in "1; with a buffer that
    // reaches its end cleanly the field is closed there and the read counts as complete.
    QTest::addRow("unclosed quote in the last field runs to the end") << SampleFile.chopped(3) << true << all;

    // Shortened files keep the fields read before the end.
    QTest::addRow("13 lines lack the quantity mode") << crlfLines(SampleLines.mid(0, 13)) << false << readUpTo(all, 25);
    QTest::addRow("empty file") << QByteArray() << false << readUpTo(all, 0);
    QTest::addRow("only line ends") << QByteArray("\r\n\n\r\r\n") << false << readUpTo(all, 0);
    // Three fields from the first two lines plus "35" make four; nothing follows the last comma,
    // so the fifth field keeps the marker.
    QTest::addRow("cut after a comma") << crlfLines(SampleLines.mid(0, 2)) + "\"35\"," << false << readUpTo(all, 4);

    QByteArrayList swallowed = readUpTo(all, 3);
    // The third field opens a quote that never closes, so its value runs from BEGIN to the end of
    // the file, line ends included; removing every later quote keeps any of them from closing it,
    // and only three fields get read.
    swallowed[2] = "BEGIN\r\n" + crlfLines(SampleLines.mid(2)).replace('"', "");
    QTest::addRow("unclosed quote swallows the rest")
        << "\"SCANS.CSV\"\r\n\"2\",\"" + swallowed[2] << false << swallowed;

    // The writer does not escape quotes, so a quote typed into a string cuts the field there...
    DownloadConfig cut = sampleConfig();
    cut.FileHeaderText = "say \"hi\" twice";
    QByteArrayList cutValues = all;
    // The reader ends the field at the quote before hi and drops the rest of that line, so only
    // "say " remains while the other fields are unaffected.
    cutValues[2] = "say ";
    QTest::addRow("quote in a string cuts the field")
        << QByteArray(SampleFile).replace("BEGIN", cut.FileHeaderText) << true << cutValues;

    // ...and a comma after such a quote starts a field of its own, moving every later one along.
    QByteArrayList moved = all.mid(0, 2);
    // The quote after a closes the third field, b is dropped, and the bare c" after the comma
    // becomes the fourth field; each later value moves one place on, and the last sample value
    // falls beyond the 26th field.
    moved << "a"
          << "c\"" << all.mid(3, 22);
    QTest::addRow("quote and comma in a string shift later fields")
        << QByteArray(SampleFile).replace("BEGIN", "a\"b,c") << true << moved;

    // A field is capped at 64 KiB, so a damaged file cannot eat memory.
    const QByteArray largest(64 * 1024, 'x');
    QByteArrayList withLargest = all;
    withLargest[0] = largest;
    QTest::addRow("quoted field at the cap")
        << QByteArray(SampleFile).replace("SCANS.CSV", largest) << true << withLargest;
    // Replacing the quotes as well makes this the same length as a bare first field.
    QTest::addRow("bare field at the cap")
        << QByteArray(SampleFile).replace("\"SCANS.CSV\"", largest) << true << withLargest;
    // One byte over the cap fails the read with the first field not stored, so every field keeps
    // the marker.
    QTest::addRow("quoted field over the cap")
        << QByteArray(SampleFile).replace("SCANS.CSV", largest + 'x') << false << readUpTo(all, 0);
    // The oversized bare value takes the place of the third field, so the first two values are
    // still kept.
    QTest::addRow("bare field over the cap")
        << QByteArray(SampleFile).replace("\"BEGIN\"", largest + 'x') << false << readUpTo(all, 2);
}

void TestConfigFile::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, complete);
    QFETCH(QByteArrayList, expected);

    // Compared against the marker, the expected list shows both which fields were read and which
    // were never touched.
    DownloadConfig config = untouchedConfig();
    QCOMPARE(readBytes(file, config), complete);
    QCOMPARE(valuesOf(config), expected);
}

void TestConfigFile::readerLeavesTheRestOfTheFileUnread()
{
    // A file of any size costs no more than its first 26 fields.
    QBuffer buffer;
    // Eight MiB of empty fields follow the 26 real ones.
    buffer.setData(SampleFile + QByteArray(8 * 1024 * 1024, ','));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    DownloadConfig config;
    QVERIFY(readConfigFields(buffer, config));
    QCOMPARE(config, sampleConfig());
    // The 64 KiB bound leaves room for read-ahead while proving that the reader stopped well short
    // of the 8 MiB of commas.
    QVERIFY(buffer.pos() < 64 * 1024);
}

void TestConfigFile::readerFailsOnDeviceError()
{
    // Thirteen lines and an unclosed "1 for the last field: unlike the buffer row where an
    // unclosed quote runs to the end, this device reports an error at that point.
    FailingDevice device(crlfLines(SampleLines.mid(0, 13)) + "\"1");
    DownloadConfig config = untouchedConfig();
    QVERIFY(!readConfigFields(device, config));
    // Values read before the error are kept, and the field being read when it came is not
    // assigned.
    QCOMPARE(config.SplashScreen, QByteArray("1"));
    QCOMPARE(config.UseQuantity, Untouched);
}

void TestConfigFile::readConfigFileNeedsAFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ConfigProblem>("problem");
    QTest::addRow("missing file") << QStringLiteral("kovwiz.cfg") << ConfigProblem::Missing;
    QTest::addRow("folder of that name") << QStringLiteral("folder") << ConfigProblem::NotAFile;
    // Opening a named pipe for reading blocks until a writer appears, so the reader must reject it
    // before it tries to open it.
    QTest::addRow("named pipe blocks the start for good") << QStringLiteral("pipe") << ConfigProblem::NotAFile;
}

void TestConfigFile::readConfigFileNeedsAFile()
{
    QFETCH(QString, name);
    QFETCH(ConfigProblem, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(TestFiles::makeFifo(dir.filePath(QStringLiteral("pipe"))));
    DownloadConfig config = untouchedConfig();
    {
        // The scope limits the rescue to the checked read; rescued() reporting true would mean the
        // read waited on the pipe.
        const FifoRescue rescue(dir.filePath(QStringLiteral("pipe")), FifoRescue::End::Writer);
        QCOMPARE(readConfigFileChecked(dir.filePath(name), config), problem);
        QVERIFY2(!rescue.rescued(), "the reader waited on a named pipe");
    }
    // The plain bool reader fails on the same path, and no field changes under any of the three
    // problems.
    QVERIFY(!readConfigFile(dir.filePath(name), config));
    QCOMPARE(config, untouchedConfig());
}

void TestConfigFile::writeConfigFileReplacesLongerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(TestFiles::write(path, QByteArray(4096, 'x')));

    // The old file is 4096 bytes long, so an exact match with the reset bytes shows that none of
    // its tail survives.
    QVERIFY(writeConfigFile(path, DownloadConfig::wizardDefaults()));
    QCOMPARE(TestFiles::read(path), TestFiles::ResetConfigFile);
    // A single entry shows that no temporary or leftover file is left beside the config.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kovwiz.cfg")});
}

void TestConfigFile::fullDiskNeverReplacesAGoodFile_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addRow("disk full from the start") << qint64(0);
    QTest::addRow("disk full within the first line") << qint64(5);
    // Room for every byte except the last one of the reset file.
    QTest::addRow("disk full one byte before the end") << qint64(TestFiles::ResetConfigFile.size() - 1);
}

void TestConfigFile::fullDiskNeverReplacesAGoodFile()
{
    QFETCH(qint64, room);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(TestFiles::write(path, SampleFile));

    setDiskRoomForTests(room);
    QString error;
    const bool written = writeConfigFile(path, DownloadConfig::wizardDefaults(), &error);
    // The limit is lifted before any check, because a failing QVERIFY returns at once and would
    // otherwise leave it in force for the later tests.
    setDiskRoomForTests(-1);
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QCOMPARE(TestFiles::read(path), SampleFile);
    // QDir::Hidden makes a dot-named temporary file show up in the listing as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kovwiz.cfg")});
}

// The same on a real full file system, as a full disk shows it: the bytes stay in a buffer until the flush fails.
void TestConfigFile::realFullDiskNeverReplacesAGoodFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // mountFullDisk returns a reason when it cannot set up the full disk, and the test is skipped
    // with that reason.
    if (const QString missing = TestFiles::mountFullDisk(dir.path(), {{QStringLiteral("kovwiz.cfg"), SampleFile}});
        !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString path = dir.filePath(QStringLiteral("kovwiz.cfg"));
    QString error;
    const bool written = writeConfigFile(path, DownloadConfig::wizardDefaults(), &error);
    // The file and the listing are read before unmounting, because they only exist on the mounted
    // disk.
    const QByteArray after = TestFiles::read(path);
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Unmounting comes before the checks so that a failing QVERIFY cannot leave the disk mounted.
    TestFiles::unmountDisk(dir.path());
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QCOMPARE(after, SampleFile);
    // Apart from the helper's filler file, only the untouched config may be there.
    QCOMPARE(names, (QStringList{QStringLiteral("filler"), QStringLiteral("kovwiz.cfg")}));
}

void TestConfigFile::writeConfigFileFailsWhereItCannotWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("taken/kovwiz.cfg")));
    QString error;
    QVERIFY(!writeConfigFile(dir.filePath(QStringLiteral("missing/kovwiz.cfg")), sampleConfig(), &error));
    // The error text is the system's message for the missing parent folder.
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QVERIFY(!root.exists(QStringLiteral("missing"))); // no folder is made
    QVERIFY(!writeConfigFile(dir.filePath(QStringLiteral("taken/kovwiz.cfg")), sampleConfig(), &error));
    QCOMPARE(error, QStringLiteral("Is a directory"));
    // The folder at the target path is left in place.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken/kovwiz.cfg"))).isDir());
}

void TestConfigFile::loadConfig_data()
{
    // Four locations; a null entry leaves that location without a file.
    QTest::addColumn<QByteArrayList>("files");
    // The index of the location whose file was loaded, or -1 when the fallback is used.
    QTest::addColumn<int>("location");
    QTest::addColumn<QByteArray>("outputFile");

    const QByteArray newer = QByteArray(SampleFile).replace("SCANS.CSV", "NEWER.TXT");
    const QByteArray thirteen = crlfLines(SampleLines.mid(0, 13));
    // Only three fields, which cannot count as a complete file.
    const QByteArray partial = "\"PARTIAL.TXT\"\r\n\"0\",\"\"\r\n";
    // A null array means no file gets written, while QByteArray("") in the rows below writes an
    // empty one.
    const QByteArray none;

    QTest::addRow("working directory wins over newer copies")
        << QByteArrayList{SampleFile, newer, newer, newer} << 0 << QByteArray("SCANS.CSV");
    QTest::addRow("empty file at the first location")
        << QByteArrayList{QByteArray(""), newer, none, none} << 1 << QByteArray("NEWER.TXT");
    // The three values read from the partial file must not carry over into the result taken from
    // the third location.
    QTest::addRow("partial values replaced by the next complete file")
        << QByteArrayList{partial, none, newer, none} << 2 << QByteArray("NEWER.TXT");
    QTest::addRow("13-line files everywhere but the last")
        << QByteArrayList{thirteen, thirteen, thirteen, SampleFile} << 3 << QByteArray("SCANS.CSV");
    // With nothing complete anywhere, the fallback values are used, which have OUTPUT.POL as their
    // output file.
    QTest::addRow("no file anywhere") << QByteArrayList{none, none, none, none} << -1 << QByteArray("OUTPUT.POL");
    QTest::addRow("only incomplete files")
        << QByteArrayList{partial, thirteen, QByteArray(""), thirteen} << -1 << QByteArray("OUTPUT.POL");
}

void TestConfigFile::loadConfig()
{
    QFETCH(QByteArrayList, files);
    QFETCH(int, location);
    QFETCH(QByteArray, outputFile);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList locations;
    for (qsizetype i = 0; i < files.size(); ++i) {
        locations << dir.filePath(QStringLiteral("location%1.cfg").arg(i + 1));
        if (!files.at(i).isNull())
            QVERIFY(TestFiles::write(locations.last(), files.at(i)));
    }

    const LoadedConfig loaded = ::loadConfig(locations);
    QCOMPARE(loaded.location, location);
    // The expected record is the sample, or the fallback when nothing loaded, with only its output
    // file changed to the row's value.
    DownloadConfig expected = location < 0 ? DownloadConfig::downloadFallback() : sampleConfig();
    expected.OutputFile = outputFile;
    QCOMPARE(valuesOf(loaded.config), valuesOf(expected));
}

void TestConfigFile::loadConfigNamesFilesPassedOver()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList locations;
    for (int i = 1; i <= 5; ++i)
        locations << dir.filePath(QStringLiteral("location%1.cfg").arg(i));
    // A damaged file that said "do not clear" must not vanish silently behind the next file or the fallback.
    QVERIFY(TestFiles::write(locations[0], crlfLines(SampleLines.mid(0, 13))));
    QVERIFY(TestFiles::makeFifo(locations[1]));
    QVERIFY(TestFiles::write(locations[3], SampleFile));

    const FifoRescue rescue(locations[1], FifoRescue::End::Writer);
    const LoadedConfig loaded = ::loadConfig(locations);
    QVERIFY2(!rescue.rescued(), "the search waited on a named pipe");
    // The third and fifth locations are never created, and a missing file does not appear in
    // passedOver.
    QCOMPARE(loaded.location, 3);
    QCOMPARE(loaded.passedOver.size(), 2);
    QCOMPARE(loaded.passedOver[0].path, locations[0]);
    QCOMPARE(loaded.passedOver[0].problem, ConfigProblem::Incomplete);
    QCOMPARE(loaded.passedOver[1].path, locations[1]);
    QCOMPARE(loaded.passedOver[1].problem, ConfigProblem::NotAFile);

    // Root can read a file whatever its permissions say, so the unreadable case is only checked
    // for other users.
    if (::geteuid() != 0) {
        // Only write permission is left on the one complete file, so the search ends on the
        // fallback and lists it as the third file passed over.
        QVERIFY(QFile::setPermissions(locations[3], QFile::WriteOwner));
        const LoadedConfig unreadable = ::loadConfig(locations);
        QCOMPARE(unreadable.location, -1);
        QCOMPARE(unreadable.passedOver.size(), 3);
        QCOMPARE(unreadable.passedOver[2].problem, ConfigProblem::Unreadable);
        QVERIFY(!unreadable.passedOver[2].detail.isEmpty());
    }
}

void TestConfigFile::loadConfigResolvesPlainNameInWorkingDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("kovwiz.cfg")), SampleFile));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The first location is the plain relative name, so it resolves against the working directory
    // that was set just before.
    const LoadedConfig loaded = ::loadConfig({configLocations().constFirst()});
    // The previous directory is restored before any check, so a failure cannot leave later tests
    // running in the temporary folder.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(loaded.location, 0);
    QCOMPARE(loaded.config, sampleConfig());
}

void TestConfigFile::locationsPutWorkingDirectoryFirst()
{
    const QStringList locations = configLocations();
    QCOMPARE(locations.size(), 4);
    QCOMPARE(locations.at(0), QStringLiteral("kovwiz.cfg"));
    QVERIFY(locations.at(1).startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'));
    for (const QString &location : locations.mid(1)) {
        QVERIFY2(QDir::isAbsolutePath(location), qPrintable(location));
        QVERIFY2(location.endsWith(QStringLiteral("/kovwiz.cfg")), qPrintable(location));
    }
    // removeDuplicates returns how many entries it removed, so 0 means all four paths are
    // distinct.
    QCOMPARE(QStringList(locations).removeDuplicates(), 0);
}

void TestConfigFile::corpusReadsWithoutHarm()
{
    // Files named ok-* must read completely and fail-* must not; the rest (fuzzer finds, garbage) only
    // have to come back at all, with no field past the cap.
    QDirIterator it(QStringLiteral(CONFIG_CORPUS_DIR), QDir::Files);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        DownloadConfig config;
        const bool complete = readConfigFile(path, config);
        if (name.startsWith(QStringLiteral("ok-")))
            QVERIFY2(complete, qPrintable(name));
        else if (name.startsWith(QStringLiteral("fail-")))
            QVERIFY2(!complete, qPrintable(name));
        // Every file faces the cap check, including those named neither ok- nor fail-.
        for (int i = 0; i < DownloadConfig::FieldCount; ++i)
            QVERIFY2(config.field(i).size() <= 64 * 1024, qPrintable(name));
        ++files;
    }
    // Without this check an empty or missing folder would pass without reading anything.
    QVERIFY2(files > 0, "the corpus folder is missing");
}

// Runs without a GUI application, since no test here creates a window.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
