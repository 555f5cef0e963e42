#include "downloadconfig.h"

const std::array<QByteArray DownloadConfig::*, DownloadConfig::FieldCount> &DownloadConfig::fields()
{
    static const std::array<QByteArray DownloadConfig::*, FieldCount> table = {
        &DownloadConfig::OutputFile,
        &DownloadConfig::FileHeaderMode,
        &DownloadConfig::FileHeaderText,
        &DownloadConfig::RecordHeaderChar,
        &DownloadConfig::FieldSeparatorChar,
        &DownloadConfig::RecordTerminatorChar,
        &DownloadConfig::DateSeparatorChar,
        &DownloadConfig::RecordTerminator2Char,
        &DownloadConfig::FileTerminatorMode,
        &DownloadConfig::FileTerminatorText,
        &DownloadConfig::EndMessageEnabled,
        &DownloadConfig::EndMessageText,
        &DownloadConfig::ComPort,
        &DownloadConfig::BaudRate,
        &DownloadConfig::ExistingFileAction,
        &DownloadConfig::ClearMemoryOnExit,
        &DownloadConfig::BarcodeFixedLength,
        &DownloadConfig::QuantityFixedLength,
        &DownloadConfig::BarcodeLength,
        &DownloadConfig::BarcodeFiller,
        &DownloadConfig::QuantityLength,
        &DownloadConfig::QuantityFiller,
        &DownloadConfig::BarcodeAlign,
        &DownloadConfig::QuantityAlign,
        &DownloadConfig::SplashScreen,
        &DownloadConfig::UseQuantity,
    };
    return table;
}

const std::array<const char *, DownloadConfig::FieldCount> &DownloadConfig::fieldNames()
{
    static const std::array<const char *, FieldCount> names = {
        "OutputFile",
        "FileHeaderMode",
        "FileHeaderText",
        "RecordHeaderChar",
        "FieldSeparatorChar",
        "RecordTerminatorChar",
        "DateSeparatorChar",
        "RecordTerminator2Char",
        "FileTerminatorMode",
        "FileTerminatorText",
        "EndMessageEnabled",
        "EndMessageText",
        "ComPort",
        "BaudRate",
        "ExistingFileAction",
        "ClearMemoryOnExit",
        "BarcodeFixedLength",
        "QuantityFixedLength",
        "BarcodeLength",
        "BarcodeFiller",
        "QuantityLength",
        "QuantityFiller",
        "BarcodeAlign",
        "QuantityAlign",
        "SplashScreen",
        "UseQuantity",
    };
    return names;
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
    DownloadConfig c;
    c.FileHeaderMode = "0";
    c.FileHeaderText = "";
    c.RecordHeaderChar = "NONE";
    c.FieldSeparatorChar = "124";
    c.RecordTerminatorChar = "124";
    c.DateSeparatorChar = "124";
    c.RecordTerminator2Char = "124";
    c.FileTerminatorMode = "0";
    c.FileTerminatorText = "";
    c.EndMessageEnabled = "1";
    c.EndMessageText = "<EOT>";
    c.ComPort = "Com-1";
    c.BaudRate = "9600";
    c.ClearMemoryOnExit = "1";
    c.BarcodeFixedLength = "0";
    c.QuantityFixedLength = "0";
    c.BarcodeLength = "VARIABLE";
    c.BarcodeFiller = "NONE";
    c.QuantityLength = "VARIABLE";
    c.QuantityFiller = "NONE";
    c.BarcodeAlign = "N";
    c.QuantityAlign = "N";
    return c;
}

} // namespace

DownloadConfig DownloadConfig::wizardDefaults()
{
    DownloadConfig c = commonDefaults();
    c.OutputFile = "OUTPUT.TXT";
    c.ExistingFileAction = "0";
    c.SplashScreen = "0";
    c.UseQuantity = "0";
    return c;
}

DownloadConfig DownloadConfig::downloadFallback()
{
    DownloadConfig c = commonDefaults();
    c.OutputFile = "OUTPUT.POL";
    c.ExistingFileAction = "1";
    c.SplashScreen = "1";
    // With no file to say otherwise, a plain download still saves every record, one per line.
    c.UseQuantity = "0";
    return c;
}
