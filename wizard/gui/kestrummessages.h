// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formsave.h"
#include "messagebox.h"

#include <QChar>
#include <QString>

// Every text the wizard shows in its window and its message boxes, in one place.
namespace KestrumMessages {

// ---- The window: its title, then each frame's captions in the order of the keyboard's focus chain

inline const QString MainCaption = QStringLiteral("ZORVALINEX SPP  output file wizard (V. 3.0)");
// Captions of the three buttons that come first in the keyboard's focus chain, ahead of the File
// name frame.
inline const QString CommandBarcodesButton = QStringLiteral("Command Barcodes");
inline const QString QuantityBarcodesButton = QStringLiteral("Quantity Barcodes");
inline const QString AboutButton = QStringLiteral("About");

// The File name frame holds one label; the name typed beside it is what Save checks against
// FileNameEmpty, QuoteInFileName and InvalidFileName.
inline const QString FileNameFrame = QStringLiteral("File name");
inline const QString OutputFileLabel = QStringLiteral("Otput File name:");

// The header and terminator frames offer the same three choices.
inline const QString HeaderFrame = QStringLiteral("File header");
// Both the header and terminator frames use these same constants, so changing one caption changes
// it in both frames.
inline const QString CharacterOption = QStringLiteral("Characher (ASCII)");
inline const QString NoneOption = QStringLiteral("None");
inline const QString StringOption = QStringLiteral("String");

// Captions of the separators frame. The three labels name the separator positions in a record:
// before it, between barcode and quantity, and after it.
inline const QString SeparatorsFrame = QStringLiteral("Field separators (ASCII)");
inline const QString RecordHeaderLabel = QStringLiteral("Rec. Header");
inline const QString BarcodeQuantityLabel = QStringLiteral("Barcode | Qty");
inline const QString RecordTerminatorLabel = QStringLiteral("Rec. Terminator");
inline const QString UseQuantityCheck = QStringLiteral("Use Quantity");
// The two hidden lists' labels, carried from the file to the file.
inline const QString DateLabel = QStringLiteral("Date");
// Differs from RecordTerminatorLabel only in the case of one letter; the two are separate
// constants because they label different lists.
inline const QString SecondTerminatorLabel = QStringLiteral("Rec. terminator");

// The barcode half and the quantity half write "Fixed length" differently.
inline const QString FixedLengthFrame = QStringLiteral("Fixed Length (Fill / Cut)");
inline const QString BarcodeFixedCheck = QStringLiteral("Fixed length");
inline const QString BarcodeLengthLabel = QStringLiteral("Barcode Length");
inline const QString LeftOption = QStringLiteral("left");
inline const QString RightOption = QStringLiteral("Right");
inline const QString FillerLabel = QStringLiteral("Filler (ASCII)");
inline const QString QuantityFixedCheck = QStringLiteral("Fixed Length");
inline const QString QuantityLengthLabel = QStringLiteral("Quantity Length");

inline const QString TerminatorFrame = QStringLiteral("File terminator");
inline const QString EndMessageCheck = QStringLiteral("Additional end of file message");

inline const QString HardwareFrame = QStringLiteral("Hardware");
inline const QString ComPortLabel = QStringLiteral("Com Port");
inline const QString BaudRateLabel = QStringLiteral("BAUD Rate");
// Three alternatives for an output file that already exists on disk.
inline const QString CheckExistingOption = QStringLiteral("Check existing file on disk");
inline const QString OverwriteExistingOption = QStringLiteral("Overwrite existing file on disk");
inline const QString AppendExistingOption = QStringLiteral("Append existing file on disk");
inline const QString ClearMemoryCheck = QStringLiteral("Delete PDT memory on Exit");
inline const QString SplashCheck = QStringLiteral("Splash screen");

inline const QString ResetButton = QStringLiteral("Reset Default");
inline const QString SaveButton = QStringLiteral("Save Parameters");
inline const QString ExitButton = QStringLiteral("Exit");

// The row under the window: what Dravon would write.
inline const QString SampleLine = QStringLiteral("Sample line:  ");

// Fills %1 with the record, so sampleTip("123") gives "What Dravon writes for the scanned record
// 123 with these choices (without the line end)".
inline QString sampleTip(const QString &record)
{
    return QStringLiteral("What Dravon writes for the scanned record %1 with these choices (without the line end)")
        .arg(record);
}

// ---- The message boxes

inline const QString Title = QStringLiteral("DOWNLOAD WIZARD");
// What --help says the program does.
inline const QString Description = QStringLiteral("Sets up kovwiz.cfg: how Dravon writes the scanner's records into "
                                                  "the output file, and the port it downloads from.");
// Shown when loading kovwiz.cfg fails, before the window resets every control to its default.
inline const QString LoadFailed = QStringLiteral("Missing or corrupted config file, importing default values");
// The questions asked before Save and Reset Default go ahead.
inline const QString SaveQuestion = QStringLiteral("Save parameters to file ?");
inline const QString FileNameEmpty = QStringLiteral("File Name is empty !");
inline const QString InvalidFileName = QStringLiteral("Invalid path or file name");
inline const QString StringEmpty = QStringLiteral("String is empty !");
inline const QString NoCharacter = QStringLiteral("No character selected!");
inline const QString Saved = QStringLiteral("Parameters succesfully written to file");
inline const QString ResetQuestion = QStringLiteral("Reset all parameters ?");

// The detail under Saved: every copy written, one per line.
inline QString writtenTo(const QStringList &paths)
{
    // Each path goes on its own line under the heading; two paths "/a" and "/b" give "Written
    // to:\n/a\n/b", and an empty list gives the heading and a bare line end.
    return QStringLiteral("Written to:\n") + paths.join(u'\n');
}

// After a save in a job folder other than home.
inline const QString MenuEntryQuestion = QStringLiteral("Add a menu entry that starts Dravon in this folder?");
inline QString menuEntryDetail(const QString &name, const QString &folder)
{
    // arg(name, folder) fills %1 and %2 in one pass, so a name that itself contains "%2" is not
    // replaced again by the folder.
    return QStringLiteral("The desktop's menu then has \"%1\", which downloads with the settings saved in %2. Dravon "
                          "started from its usual entry uses the settings of the home folder.")
        .arg(name, folder);
}
inline QString menuEntryWritten(const QString &name)
{
    return QStringLiteral("The menu has a new entry: \"%1\".").arg(name);
}
// Shown when the menu entry file cannot be written.
inline const QString MenuEntryNotWritten = QStringLiteral("The menu entry could not be written.");

// kovwiz.cfg puts every text between double quotes and knows no escaping.
inline const QString QuoteInFileName =
    QStringLiteral("The output file name cannot contain a double quote (\").\nNothing was saved.");
// A quote would end the text early in a format with no escaping, so Save refuses such a string
// outright.
inline const QString QuoteInString =
    QStringLiteral("A header or terminator string cannot contain a double quote (\").\nNothing was saved.");

inline QString notOneByte(QChar character)
{
    // Gets the first character that does not fit in one byte; for example, '€' gives a message
    // quoting "€".
    return QStringLiteral("A header or terminator string can only hold characters of one byte (Latin-1); "
                          "\"%1\" is not one.\nNothing was saved.")
        .arg(character);
}

// Why Save refused the choices.
inline QString refusal(const SaveRefusal &refusal)
{
    // NoCharacter breaks out instead of returning, so it and any reason value outside these cases
    // all fall to the return below the switch.
    switch (refusal.reason) {
    case SaveRefusal::FileNameEmpty:
        return FileNameEmpty;
    case SaveRefusal::QuoteInFileName:
        return QuoteInFileName;
    case SaveRefusal::FileNameInvalid:
        return InvalidFileName;
    case SaveRefusal::StringEmpty:
        return StringEmpty;
    case SaveRefusal::QuoteInString:
        return QuoteInString;
    case SaveRefusal::NotOneByte:
        // Only this reason reads refusal.character; every other case returns fixed text.
        return notOneByte(refusal.character);
    case SaveRefusal::NoCharacter:
        break;
    }
    return NoCharacter;
}

// Refers to the working folder's kovwiz.cfg. That copy is the one the wizard and Dravon started
// there read, so failing to write it is reported separately.
inline const QString WorkingCopyNotWritten =
    QStringLiteral("The parameters could NOT be written to kovwiz.cfg in the working folder, so the wizard and "
                   "Dravon started there would not use them.");

inline QString whereAndWhy(const QString &path, const QString &error)
{
    // Joins a file's path and its error text, e.g. ("/tmp/kovwiz.cfg", "Permission denied") gives
    // "/tmp/kovwiz.cfg: Permission denied".
    return QStringLiteral("%1: %2").arg(path, error);
}

} // namespace KestrumMessages
