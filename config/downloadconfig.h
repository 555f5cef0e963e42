#pragma once

#include <QByteArray>

#include <array>

// The download settings shared by the wizard and the download program. Every field is kept as the
// bytes found in kovwiz.cfg: nothing is validated or converted on reading, each user converts a value
// where it needs it.
struct DownloadConfig
{
    QByteArray OutputFile;
    QByteArray FileHeaderMode;
    QByteArray FileHeaderText;
    QByteArray RecordHeaderChar;
    QByteArray FieldSeparatorChar;
    QByteArray RecordTerminatorChar;
    QByteArray DateSeparatorChar;
    QByteArray RecordTerminator2Char;
    QByteArray FileTerminatorMode;
    QByteArray FileTerminatorText;
    QByteArray EndMessageEnabled;
    QByteArray EndMessageText;
    QByteArray ComPort;
    QByteArray BaudRate;
    QByteArray ExistingFileAction;
    QByteArray ClearMemoryOnExit;
    QByteArray BarcodeFixedLength;
    QByteArray QuantityFixedLength;
    QByteArray BarcodeLength;
    QByteArray BarcodeFiller;
    QByteArray QuantityLength;
    QByteArray QuantityFiller;
    QByteArray BarcodeAlign;
    QByteArray QuantityAlign;
    QByteArray SplashScreen;
    QByteArray UseQuantity;

    static constexpr int FieldCount = 26;
    static constexpr int LineCount = 14;

    // File order of the fields; the reader and the writer walk this table.
    static const std::array<QByteArray DownloadConfig::*, FieldCount> &fields();
    static const std::array<const char *, FieldCount> &fieldNames();
    // How many fields each of the 14 file lines carries, in file order.
    static const std::array<int, LineCount> &fieldsPerLine();

    QByteArray &field(int index) { return this->*fields()[static_cast<std::size_t>(index)]; }
    const QByteArray &field(int index) const { return this->*fields()[static_cast<std::size_t>(index)]; }

    // What the wizard's "Reset Default" sets; UseQuantity "0" as when it opens without a file.
    static DownloadConfig wizardDefaults();
    // What the download program uses when no location holds a complete file.
    static DownloadConfig downloadFallback();

    friend bool operator==(const DownloadConfig &, const DownloadConfig &) = default;
};
