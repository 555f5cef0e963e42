// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"
#include "wizardform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace PreviewSample {
// A record as the scanner sends it without quantities: code, quantity, date and time.
inline constexpr char Record[] = "8001234567890;3;010224;093015";
// With "Use Quantity" a code record is followed by one record per digit of its quantity.
inline constexpr const char *QuantityRecords[] = {"8001234567890", "~1|", "~2|"};
} // namespace PreviewSample

// The line the download program writes for the sample records under these settings (without its line end),
// made by its own formatter; nothing when the download program would refuse the settings.
std::optional<QByteArray> previewLine(const DownloadConfig &record);

// Bytes as a person can read them: control characters by their names in angle brackets ("<NUL>", "<TAB>",
// "<CR>"), bytes 128 to 159 by their codes ("<128>"), every other byte as its Latin-1 character.
QString visibleBytes(QByteArrayView bytes);

// The preview for the window's current choices, taken as Save would write them.
QString previewText(const WizardForm &form);
