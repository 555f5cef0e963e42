// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "checkreport.h"
#include "systemview.h"

namespace SetupChecks {

// Which command codes of the barcode charts are set, in which symbology and from which of the setting files
// (view.settingCodeFiles), which are not, and every line of those files that is passed over, with its number and
// why. Files are the most important first, as the charts read them; with none, the section is empty.
CheckReport::Section checkSettingCodes(const SystemView &view);

} // namespace SetupChecks
