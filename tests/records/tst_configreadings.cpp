// SPDX-License-Identifier: GPL-3.0-or-later

#include "configreadings.h"
#include "configtweaks.h"
#include "recordformatter.h"

#include <QTest>

// The readings of kovwiz.cfg that Dravon starts with and the set-up check repeats: both must judge a file alike.
class TestConfigReadings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void port_data();
    void port();
    void separatorCodes_data();
    void separatorCodes();
};

// The expected numbers fit a read from the fifth character of ComPort. "Com-12" gives 12, while
// "COM1" and "C" have nothing there and give 0. The settings string is BaudRate taken verbatim,
// blanks and letters included, followed by ",n,8,1".
void TestConfigReadings::port_data()
{
    QTest::addColumn<ConfigTweaks>("tweaks");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("number");
    using C = DownloadConfig;
    QTest::addRow("two-digit port read as one digit")
        << ConfigTweaks{{&C::ComPort, "Com-12"}} << QStringLiteral("9600,n,8,1") << 12;
    QTest::addRow("number read from the fifth character, not the first digit")
        << ConfigTweaks{{&C::ComPort, "COM1"}} << QStringLiteral("9600,n,8,1") << 0;
    QTest::addRow("short ComPort read past its end")
        << ConfigTweaks{{&C::ComPort, "C"}} << QStringLiteral("9600,n,8,1") << 0;
    QTest::addRow("BaudRate trimmed or checked")
        << ConfigTweaks{{&C::BaudRate, " 4800x"}} << QStringLiteral(" 4800x,n,8,1") << 1;
}

void TestConfigReadings::port()
{
    QFETCH(ConfigTweaks, tweaks);
    QFETCH(QString, settings);
    QFETCH(int, number);
    // Each row starts from the download fallback and overrides only the fields named in its
    // tweaks.
    const DownloadConfig config = tweaked(DownloadConfig::downloadFallback(), tweaks);
    QCOMPARE(portSettingsOf(config), settings);
    QCOMPARE(portNumberOf(config), number);
}

// An empty fault means the config is accepted; that covers the defaults, "NONE" and the text
// "none". A fault lists each out-of-range code with its raw text. The order is RecordHeaderChar
// then FieldSeparatorChar, not the order the tweaks were given in. 4294967420 is 2^32 + 124, and
// it must be reported rather than read as 124.
void TestConfigReadings::separatorCodes_data()
{
    QTest::addColumn<ConfigTweaks>("tweaks");
    QTest::addColumn<QString>("fault");
    using C = DownloadConfig;
    QTest::addRow("usual separators refused") << ConfigTweaks{} << QString();
    QTest::addRow("NONE taken as a code")
        << ConfigTweaks{{&C::FieldSeparatorChar, "NONE"}, {&C::RecordTerminator2Char, "NONE"}} << QString();
    QTest::addRow("text without a number refused") << ConfigTweaks{{&C::DateSeparatorChar, "none"}} << QString();
    QTest::addRow("culprits missed or out of file order")
        << ConfigTweaks{{&C::FieldSeparatorChar, "300"}, {&C::RecordHeaderChar, "-1"}}
        << QStringLiteral("a separator code in kovwiz.cfg lies outside 0..255: RecordHeaderChar \"-1\", "
                          "FieldSeparatorChar \"300\"");
    QTest::addRow("code past the range of int wrapped into range")
        << ConfigTweaks{{&C::RecordTerminatorChar, "4294967420"}}
        << QStringLiteral("a separator code in kovwiz.cfg lies outside 0..255: RecordTerminatorChar \"4294967420\"");
}

void TestConfigReadings::separatorCodes()
{
    QFETCH(ConfigTweaks, tweaks);
    QFETCH(QString, fault);
    const DownloadConfig config = tweaked(DownloadConfig::downloadFallback(), tweaks);
    // Both readers must agree: the Dravon start-up and the set-up check name the same fault for
    // the same file.
    QCOMPARE(separatorCodeFault(config), fault);
    // The fault is named exactly when the formatter refuses the settings.
    QCOMPARE(RecordFormatter::prepareSeparators(config).has_value(), fault.isEmpty());
}

QTEST_GUILESS_MAIN(TestConfigReadings)
#include "tst_configreadings.moc"
