// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadconfig.h"

// The table is built once, on the first call, and every later call returns the same array.
const std::array<DownloadConfig::Field, DownloadConfig::FieldCount> &DownloadConfig::fieldTable()
{
    // The name is spelt from the member, so the two can never drift apart.
#define DOWNLOAD_CONFIG_FIELD(member)                                                                                  \
    Field                                                                                                              \
    {                                                                                                                  \
        &DownloadConfig::member, #member                                                                               \
    }
    // The entries' order is the file's order: the reader fills field(i) from the i-th field read,
    // and the writer emits them in this order. Adding a member means adding it here and raising
    // FieldCount, or field(i) and fieldName(i) point at the wrong member.
    static const std::array<Field, FieldCount> table = {
        DOWNLOAD_CONFIG_FIELD(OutputFile),
        DOWNLOAD_CONFIG_FIELD(FileHeaderMode),
        DOWNLOAD_CONFIG_FIELD(FileHeaderText),
        DOWNLOAD_CONFIG_FIELD(RecordHeaderChar),
        DOWNLOAD_CONFIG_FIELD(FieldSeparatorChar),
        DOWNLOAD_CONFIG_FIELD(RecordTerminatorChar),
        DOWNLOAD_CONFIG_FIELD(DateSeparatorChar),
        DOWNLOAD_CONFIG_FIELD(RecordTerminator2Char),
        DOWNLOAD_CONFIG_FIELD(FileTerminatorMode),
        DOWNLOAD_CONFIG_FIELD(FileTerminatorText),
        DOWNLOAD_CONFIG_FIELD(EndMessageEnabled),
        DOWNLOAD_CONFIG_FIELD(EndMessageText),
        DOWNLOAD_CONFIG_FIELD(ComPort),
        DOWNLOAD_CONFIG_FIELD(BaudRate),
        DOWNLOAD_CONFIG_FIELD(ExistingFileAction),
        DOWNLOAD_CONFIG_FIELD(ClearMemoryOnExit),
        DOWNLOAD_CONFIG_FIELD(BarcodeFixedLength),
        DOWNLOAD_CONFIG_FIELD(QuantityFixedLength),
        DOWNLOAD_CONFIG_FIELD(BarcodeLength),
        DOWNLOAD_CONFIG_FIELD(BarcodeFiller),
        DOWNLOAD_CONFIG_FIELD(QuantityLength),
        DOWNLOAD_CONFIG_FIELD(QuantityFiller),
        DOWNLOAD_CONFIG_FIELD(BarcodeAlign),
        DOWNLOAD_CONFIG_FIELD(QuantityAlign),
        DOWNLOAD_CONFIG_FIELD(SplashScreen),
        DOWNLOAD_CONFIG_FIELD(UseQuantity),
    };
#undef DOWNLOAD_CONFIG_FIELD
    return table;
}

const std::array<int, DownloadConfig::LineCount> &DownloadConfig::fieldsPerLine()
{
    static const std::array<int, LineCount> counts = {1, 2, 5, 2, 2, 2, 1, 1, 1, 1, 4, 2, 1, 1};
    return counts;
}

namespace {

// The values both programs agree on; the callers below change the few that differ.
DownloadConfig commonDefaults()
{
    // Starts from empty fields; OutputFile, ExistingFileAction, SplashScreen and UseQuantity stay
    // empty here, so each caller below must set all four.
    DownloadConfig c;
    c.FileHeaderMode = TextModeCode::NoText;
    // The header and terminator texts are empty because their modes say there is no text.
    c.FileHeaderText = "";
    c.RecordHeaderChar = ConfigToken::None;
    // All four separator fields start with the same code, kept as bytes and not checked here.
    c.FieldSeparatorChar = "124";
    c.RecordTerminatorChar = "124";
    c.DateSeparatorChar = "124";
    c.RecordTerminator2Char = "124";
    c.FileTerminatorMode = TextModeCode::NoText;
    c.FileTerminatorText = "";
    c.EndMessageEnabled = FlagCode::On;
    c.EndMessageText = "<EOT>";
    c.ComPort = "Com-1";
    c.BaudRate = "9600";
    c.ClearMemoryOnExit = FlagCode::On;
    c.BarcodeFixedLength = FlagCode::Off;
    c.QuantityFixedLength = FlagCode::Off;
    c.BarcodeLength = ConfigToken::Variable;
    c.BarcodeFiller = ConfigToken::None;
    c.QuantityLength = ConfigToken::Variable;
    c.QuantityFiller = ConfigToken::None;
    c.BarcodeAlign = "N";
    c.QuantityAlign = "N";
    return c;
}

} // namespace

DownloadConfig DownloadConfig::wizardDefaults()
{
    // The wizard starts with the output file ConfigToken::DefaultOutputFile, overwrites an
    // existing file without asking and shows no splash screen.
    DownloadConfig c = commonDefaults();
    c.OutputFile = ConfigToken::DefaultOutputFile;
    c.ExistingFileAction = ExistingFileCode::Overwrite;
    c.SplashScreen = FlagCode::Off;
    c.UseQuantity = FlagCode::Off;
    return c;
}

DownloadConfig DownloadConfig::downloadFallback()
{
    // Differs from the wizard only in the output file name, asking before overwriting an existing
    // file, and showing the splash screen.
    DownloadConfig c = commonDefaults();
    c.OutputFile = "OUTPUT.POL";
    c.ExistingFileAction = ExistingFileCode::Ask;
    c.SplashScreen = FlagCode::On;
    // With no file to say otherwise, a plain download still saves every record, one per line.
    c.UseQuantity = FlagCode::Off;
    return c;
}
