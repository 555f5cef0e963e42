// SPDX-License-Identifier: GPL-3.0-or-later

#include "datafile.h"
#include "displaytext.h"
#include "fileio.h"
#include "listactions.h"
#include "managerboxes.h"
#include "managerview.h"
#include "memorydownload.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds the list as plain bytes; the three replacement hooks do nothing, so only the emptiness,
// text, clear and append calls have any effect in these tests.
struct FakeList : ListView
{
    QByteArray text;
    bool listIsEmpty() override { return text.isEmpty(); }
    QByteArray listText() override { return text; }
    void clearList() override { text.clear(); }
    void appendToList(const QByteArray &lines) override { text.append(lines); }
    void prepareReplacement(const QByteArray &) override {}
    void commitReplacement() override {}
    void dropReplacement() override {}
};

// The boxes in the manager's own words, written down instead of shown.
struct FakeMessages : ManagerBoxes<MessageView>
{
    // Answers are consumed from the front; once they run out, every question is answered yes.
    QList<bool> answers;
    QStringList shown; // "?question" or "text|detail"
    void showBox(const QString &text, const QString &detail) override
    {
        // For example text "A" with detail "B" is recorded as "A|B"; with no detail only "A".
        shown << (detail.isEmpty() ? text : text + QLatin1Char('|') + detail);
    }
    bool askBox(const QString &question) override
    {
        shown << QLatin1Char('?') + question;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields "<missing>", so a comparison fails instead of matching
    // an empty expectation.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The lists of the receiving windows as bytes, and what Clear, Append and Delete make of them and of DATA.TXT.
class TestCaptureList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void appendedBytes_data();
    void appendedBytes();
    void appendsGrowTheFile();
    void appendFailureIsSaid_data();
    void appendFailureIsSaid();
    void partialAppendIsUndoneAndSaid_data();
    void partialAppendIsUndoneAndSaid();
    void realFullDiskLeavesNoHalfLine();
    void emptyOrDeclinedAppendWritesNothing_data();
    void emptyOrDeclinedAppendWritesNothing();
    void deleteIsSilent_data();
    void deleteIsSilent();
    void clearList_data();
    void clearList();
    void memoryStreamAsListed_data();
    void memoryStreamAsListed();
    void typedText_data();
    void typedText();

private:
    // Recreated by init() before every test function and every data row, so DATA.TXT never carries
    // over from one row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dataPath() const { return m_dir->filePath(QStringLiteral("DATA.TXT")); }
};

void TestCaptureList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// The rows show the rule: a final CR LF becomes CR CR LF, a last line without a line end gets CR
// LF, a lone final CR gets CR CR LF, and every other byte is kept as it is.
void TestCaptureList::appendedBytes_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("appended");
    QTest::addRow("received lines end CR CR LF") << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\r\n");
    QTest::addRow("record without CR loses no character") << QByteArray("A\r\nB") << QByteArray("A\r\nB\r\n");
    QTest::addRow("typed text keeps its last letter") << QByteArray("abc") << QByteArray("abc\r\n");
    QTest::addRow("a final lone CR is no line feed") << QByteArray("A\r") << QByteArray("A\r\r\n");
    QTest::addRow("only a line feed") << QByteArray("\n") << QByteArray("\r\n");
    QTest::addRow("bytes above 127 unchanged") << QByteArray("\xBA\xFF\xB0\r\n") << QByteArray("\xBA\xFF\xB0\r\r\n");
}

void TestCaptureList::appendedBytes()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, appended);
    // Checks the conversion on its own, then that an append to a file that did not exist yet
    // writes exactly those bytes.
    QCOMPARE(DataFile::appendedBytes(list), appended);
    const DataFile file(dataPath());
    QVERIFY(file.append(list).ok());
    QCOMPARE(fileBytes(dataPath()), appended);
}

void TestCaptureList::appendsGrowTheFile()
{
    QFile old(dataPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("OLD\r\n");
    old.close();
    FakeList list;
    FakeMessages view;
    const DataFile file(dataPath());
    ListActions actions(list, view, file);
    list.text = "A\r\n";
    actions.appendToFile();
    list.text = "B\r\n";
    actions.appendToFile();
    // Appends add to what the file already holds without rewriting it, each one asks once, and the
    // list keeps its text afterwards.
    QCOMPARE(fileBytes(dataPath()), QByteArray("OLD\r\nA\r\r\nB\r\r\n"));
    QCOMPARE(view.shown, QStringList(2, QStringLiteral("?Append to file DATA.TXT file ?")));
    QCOMPARE(list.text, QByteArray("B\r\n"));
}

void TestCaptureList::appendFailureIsSaid_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("reason");
    QTest::addRow("DATA.TXT is a folder") << "folder" << QStringLiteral("Is a directory");
    QTest::addRow("disk full") << "full" << QStringLiteral("No space left on device");
    QTest::addRow("working folder gone") << "gone" << QStringLiteral("No such file or directory");
    // Opened the plain way, a pipe without a reader held the whole program inside open() for good.
    QTest::addRow("named pipe without a reader never freezes")
        << "fifo" << QStringLiteral("it is a named pipe (FIFO), not a regular file");
    QTest::addRow("named pipe with a reader gets nothing")
        << "read fifo" << QStringLiteral("it is a named pipe (FIFO), not a regular file");
    QTest::addRow("a device is no file") << "device" << QStringLiteral("it is a device, not a regular file");
}

void TestCaptureList::appendFailureIsSaid()
{
    QFETCH(QString, setUp);
    QFETCH(QString, reason);
    QString path = dataPath();
    int reader = -1;
    // The "gone" row falls through to the last branch, which points at a subfolder that was never
    // created.
    if (setUp == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("DATA.TXT")));
    else if (setUp == QLatin1String("full"))
        setDiskRoomForTests(0);
    else if (setUp == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    else if (setUp.endsWith(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        path = m_dir->filePath(QStringLiteral("gone/DATA.TXT"));
    if (setUp == QLatin1String("read fifo"))
        reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    // An append that wrongly waits in open() for a reader is freed after a while, and the row fails instead of hanging.
    std::optional<FifoRescue> rescue;
    // Only the pipe without a reader needs freeing; rescued() being false means the append
    // returned on its own.
    if (setUp == QLatin1String("fifo"))
        rescue.emplace(path, FifoRescue::End::Reader);
    FakeList list;
    list.text = "A\r\nB\r\n";
    FakeMessages view;
    const DataFile file(path);
    ListActions(list, view, file).appendToFile();
    if (rescue)
        QVERIFY(!rescue->rescued());
    setDiskRoomForTests(-1);
    if (reader >= 0) {
        char got = 0;
        QCOMPARE(::read(reader, &got, 1), ssize_t(0));
        ::close(reader);
    }
    // Two boxes are expected: the question, then the failure report.
    QCOMPARE(view.shown.size(), 2);
    QCOMPARE(
        view.shown.at(1),
        QStringLiteral("Nothing could be appended to DATA.TXT.|%1: %2. The list keeps its text.").arg(path, reason));
    // A failed append leaves the list untouched.
    QCOMPARE(list.text, QByteArray("A\r\nB\r\n"));
}

void TestCaptureList::partialAppendIsUndoneAndSaid_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("reason");
    QTest::addRow("disk full in the middle of the text") << "disk" << QStringLiteral("No space left on device");
    QTest::addRow("file size limit reached") << "size" << QStringLiteral("File too large");
}

void TestCaptureList::partialAppendIsUndoneAndSaid()
{
    QFETCH(QString, limit);
    QFETCH(QString, reason);
    QFile old(dataPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("12345");
    old.close();
    FakeList list;
    // These 8 bytes are appended as "ABCDEF\r\r\n", 9 bytes, which is where "3 of 9" comes from.
    list.text = "ABCDEF\r\n";
    FakeMessages view;
    const DataFile file(dataPath());
    // Both cut the write short after three bytes, as a disk that fills up in the middle would.
    rlimit previous{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with "File too large" instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (limit == QLatin1String("size")) {
        rlimit small = previous;
        // A limit of 8 bytes on a file that already holds 5 leaves room for exactly 3, the same
        // cut as the disk row.
        small.rlim_cur = 8;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
        setDiskRoomForTests(3);
    }
    ListActions(list, view, file).appendToFile();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    setDiskRoomForTests(-1);

    // Before, the file kept "12345ABC": a cut line that the next append would have glued itself to.
    QCOMPARE(fileBytes(dataPath()), QByteArray("12345"));
    QCOMPARE(view.shown.size(), 2);
    QCOMPARE(view.shown.at(1), QStringLiteral("Only 3 of 9 bytes could be appended to DATA.TXT, so they were taken out "
                                              "again: the file is as it was before.|%1: %2. The list keeps its text.")
                                   .arg(dataPath(), reason));
    QCOMPARE(list.text, QByteArray("ABCDEF\r\n"));
}

// The same on a real full file system: DATA.TXT ends three bytes before its page does, and no page is left.
void TestCaptureList::realFullDiskLeavesNoHalfLine()
{
    // 4093 bytes leave 3 bytes before the 4096-byte page ends, so the append can write exactly 3
    // bytes.
    const QByteArray before(4093, 'x');
    // mountFullDisk returns a non-empty reason when it cannot set the disk up, and the test is
    // then skipped.
    if (const QString missing = TestFiles::mountFullDisk(m_dir->path(), {{QStringLiteral("DATA.TXT"), before}});
        !missing.isEmpty())
        QSKIP(qPrintable(missing));
    FakeList list;
    list.text = "ABCDEF\r\n";
    FakeMessages view;
    const DataFile file(dataPath());
    ListActions(list, view, file).appendToFile();
    const QByteArray after = fileBytes(dataPath());
    // Unmounted before the checks, so a failing check cannot leave the mount behind.
    TestFiles::unmountDisk(m_dir->path());
    // QVERIFY rather than QCOMPARE keeps a mismatch from printing two 4093-byte arrays.
    QVERIFY(after == before);
    // value(1) gives an empty string when fewer than two boxes were shown, so the comparison fails
    // instead of reading out of range.
    QCOMPARE(view.shown.value(1), QStringLiteral("Only 3 of 9 bytes could be appended to DATA.TXT, so they were taken "
                                                 "out again: the file is as it was before.|%1: No space left on "
                                                 "device. The list keeps its text.")
                                      .arg(dataPath()));
    QCOMPARE(list.text, QByteArray("ABCDEF\r\n"));
}

void TestCaptureList::emptyOrDeclinedAppendWritesNothing_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("shown");
    // An empty list only says there is nothing to append and asks nothing; a No answer shows only
    // the question; in both cases the file is never created.
    QTest::addRow("empty list") << QByteArray() << true << QStringList{QStringLiteral("No data to append...")};
    QTest::addRow("answered No") << QByteArray("A\r\n") << false
                                 << QStringList{QStringLiteral("?Append to file DATA.TXT file ?")};
}

void TestCaptureList::emptyOrDeclinedAppendWritesNothing()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, answer);
    QFETCH(QStringList, shown);
    FakeList fake;
    fake.text = list;
    FakeMessages view;
    view.answers = {answer};
    const DataFile file(dataPath());
    ListActions(fake, view, file).appendToFile();
    QCOMPARE(view.shown, shown);
    QVERIFY(!QFile::exists(dataPath()));
}

void TestCaptureList::deleteIsSilent_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("existsAfter");
    // Even when there is no file to delete, the question is still asked, and nothing else is shown
    // after it.
    QTest::addRow("missing file: only the question") << false << true << false;
    QTest::addRow("Yes deletes") << true << true << false;
    QTest::addRow("No keeps") << true << false << true;
}

void TestCaptureList::deleteIsSilent()
{
    QFETCH(bool, exists);
    QFETCH(bool, answer);
    QFETCH(bool, existsAfter);
    if (exists) {
        QFile file(dataPath());
        // Opening for writing creates an empty DATA.TXT for the rows that need one.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FakeList list;
    FakeMessages view;
    view.answers = {answer};
    const DataFile file(dataPath());
    ListActions(list, view, file).deleteFile();
    QCOMPARE(view.shown, QStringList{QStringLiteral("?Delete file DATA.TXT file ?")});
    QCOMPARE(QFile::exists(dataPath()), existsAfter);
}

void TestCaptureList::clearList_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("shown");
    // The rule travels through the data as an int and is cast back to ClearRule in clearList.
    const int atOnce = int(ListActions::ClearRule::AtOnce);
    const int askFirst = int(ListActions::ClearRule::AskFirst);
    const QStringList asked{QStringLiteral("?Are you sure to clear data ?")};
    const QStringList nothing{QStringLiteral("No data to clear...")};
    // AtOnce clears without a question, so its answer column is never used; an empty list gives
    // "No data to clear..." under both rules, without asking.
    QTest::addRow("live list clears at once")
        << atOnce << QByteArray("A\r\n") << false << QByteArray() << QStringList();
    QTest::addRow("live list empty") << atOnce << QByteArray() << true << QByteArray() << nothing;
    QTest::addRow("memory list asks, Yes clears") << askFirst << QByteArray("A\r\n") << true << QByteArray() << asked;
    QTest::addRow("memory list asks, No keeps")
        << askFirst << QByteArray("A\r\n") << false << QByteArray("A\r\n") << asked;
    QTest::addRow("memory list empty") << askFirst << QByteArray() << true << QByteArray() << nothing;
}

void TestCaptureList::clearList()
{
    QFETCH(int, rule);
    QFETCH(QByteArray, list);
    QFETCH(bool, answer);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, shown);
    FakeList fake;
    fake.text = list;
    FakeMessages view;
    view.answers = {answer};
    const DataFile file(dataPath());
    ListActions(fake, view, file).clearList(ListActions::ClearRule(rule));
    QCOMPARE(fake.text, after);
    QCOMPARE(view.shown, shown);
}

void TestCaptureList::memoryStreamAsListed_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("listed");
    // Received memory bytes: each CR gains an LF, NUL is dropped, a trailing record without CR
    // stays as it came, and an LF already sent is kept, so "A\r\n" becomes "A\r\n\n".
    QTest::addRow("each CR ends a line with CR LF") << QByteArray("A\rB\r") << QByteArray("A\r\nB\r\n");
    QTest::addRow("record without CR stays as it came") << QByteArray("A\rB") << QByteArray("A\r\nB");
    // The length 4 is given explicitly because the literal contains a NUL.
    QTest::addRow("NUL dropped") << QByteArray("A\0B\r", 4) << QByteArray("AB\r\n");
    QTest::addRow("scanner's own LF kept") << QByteArray("A\r\nB\r\n") << QByteArray("A\r\n\nB\r\n\n");
    QTest::addRow("high bytes unchanged") << QByteArray("\xBA\x9B\r") << QByteArray("\xBA\x9B\r\n");
}

void TestCaptureList::memoryStreamAsListed()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, listed);
    QCOMPARE(MemoryDownload::listBytes(received), listed);
}

void TestCaptureList::typedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Typed text: newlines become CR LF, characters up to U+00FF become one byte each, and
    // anything beyond becomes '?', so "€1" gives "?1".
    QTest::addRow("line breaks become CR LF") << QStringLiteral("A\nB") << QByteArray("A\r\nB");
    QTest::addRow("Latin-1 letters one byte each") << QStringLiteral("\u00e9\u00ff") << QByteArray("\xE9\xFF");
    QTest::addRow("beyond one byte becomes ?") << QStringLiteral("\u20ac1") << QByteArray("?1");
}

void TestCaptureList::typedText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(typedBytes(text), bytes);
}

QTEST_MAIN(TestCaptureList)
#include "tst_capturelist.moc"
