// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <array>

// The codes kovwiz.cfg holds in its choice and flag fields. They are compared exactly as read: "01", " 1" or an empty
// field is none of them, and each user says what such a value does.
namespace ExistingFileCode {
inline constexpr char Overwrite[] = "0";
inline constexpr char Ask[] = "1"; // ask "File exists! Overwrite ?" first
inline constexpr char Append[] = "2";
} // namespace ExistingFileCode

// FileHeaderMode and FileTerminatorMode: what FileHeaderText or FileTerminatorText holds.
namespace TextModeCode {
inline constexpr char NoText[] = "0";
inline constexpr char Character[] = "1"; // a character code "0".."255"
inline constexpr char Text[] = "2";
} // namespace TextModeCode

// ClearMemoryOnExit, SplashScreen, UseQuantity, BarcodeFixedLength, QuantityFixedLength and EndMessageEnabled.
namespace FlagCode {
inline constexpr char Off[] = "0";
inline constexpr char On[] = "1";
} // namespace FlagCode

// The words kovwiz.cfg holds in place of a number or a name, spelled here once for every reader and writer.
namespace ConfigToken {
// No character: a character field (separators, fillers) or the end message without any.
inline constexpr char None[] = "NONE";
// No fixed length: BarcodeLength and QuantityLength.
inline constexpr char Variable[] = "VARIABLE";
// The output file the wizard starts with.
inline constexpr char DefaultOutputFile[] = "OUTPUT.TXT";
} // namespace ConfigToken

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

    // One field of the file: the member that holds it and its name as messages and tests give it.
    struct Field
    {
        QByteArray DownloadConfig::*member;
        const char *name;
    };
    // The fields in file order; the reader and the writer walk this table.
    static const std::array<Field, FieldCount> &fieldTable();
    static const char *fieldName(int index) { return fieldTable()[static_cast<std::size_t>(index)].name; }
    // How many fields each of the 14 file lines carries, in file order.
    static const std::array<int, LineCount> &fieldsPerLine();

    QByteArray &field(int index) { return this->*fieldTable()[static_cast<std::size_t>(index)].member; }
    const QByteArray &field(int index) const { return this->*fieldTable()[static_cast<std::size_t>(index)].member; }

    // What the wizard's "Reset Default" sets; UseQuantity "0" as when it opens without a file.
    static DownloadConfig wizardDefaults();
    // What the download program uses when no location holds a complete file.
    static DownloadConfig downloadFallback();

    friend bool operator==(const DownloadConfig &, const DownloadConfig &) = default;
};
