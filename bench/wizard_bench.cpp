// SPDX-License-Identifier: GPL-3.0-or-later

// The wizard's costs that a user could feel: Save (four copies, each written aside, synced and renamed), the
// preview line made on every change, and a whole change in the window (rule, copy back, preview).
//
// Usage: wizard_bench [FOLDER...]  Save runs once per folder given (default: a temporary folder), so that a
// disk folder and a RAM folder show the sync's share apart from the wizard's own work.

#include "configfile.h"
#include "configsaver.h"
#include "form12.h"
#include "formload.h"
#include "previewline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    double median = 0;
    double worst = 0;
};

// Runs the step `runs` times and gives the median and the slowest run in microseconds.
Figures measure(int runs, const std::function<void(int)> &step)
{
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(runs));
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        step(i);
        us.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.back()};
}

DownloadConfig benchRecord()
{
    DownloadConfig config = DownloadConfig::wizardDefaults();
    config.BarcodeFixedLength = "1";
    config.BarcodeLength = "16";
    config.BarcodeFiller = "48";
    config.BarcodeAlign = "L";
    config.UseQuantity = "1";
    return config;
}

void benchSave(const QString &base)
{
    QTemporaryDir dir(base + QStringLiteral("/wizard-bench-XXXXXX"));
    QDir work(dir.path());
    for (const char *folder : {"home", "user", "site", "system"})
        work.mkpath(QLatin1String(folder));
    const QStringList locations = {
        work.filePath(QStringLiteral("home/kovwiz.cfg")), work.filePath(QStringLiteral("user/kovwiz.cfg")),
        work.filePath(QStringLiteral("site/kovwiz.cfg")), work.filePath(QStringLiteral("system/kovwiz.cfg"))};
    const DownloadConfig record = benchRecord();
    bool allWritten = true;
    const Figures f = measure(50, [&](int) {
        for (const LocationOutcome &outcome : saveToLocations(record, locations))
            allWritten = allWritten && outcome.written;
    });
    std::printf("wizard save in=%s ms_median=%.2f ms_worst=%.2f written=%s\n", qPrintable(base), f.median / 1000,
                f.worst / 1000, allWritten ? "yes" : "no");
}

void benchPreview()
{
    WizardForm form;
    putFields(form, benchRecord());
    const Control lists[] = {Control::Combo2, Control::Combo3, Control::Combo4, Control::Combo9};
    qsizetype characters = 0;
    const Figures f = measure(20000, [&](int i) {
        form.set(lists[i % 4], 1 + i % 256);
        characters += previewText(form).size();
    });
    std::printf("wizard preview us_median=%.1f us_worst=%.1f characters=%lld\n", f.median, f.worst,
                static_cast<long long>(characters));
}

void benchWindowChange()
{
    QTemporaryDir dir;
    const QString location = dir.filePath(QStringLiteral("kovwiz.cfg"));
    writeConfigFile(location, benchRecord());
    Form12 window({location});
    window.openForm();
    window.show();
    auto *separator = window.findChild<QComboBox *>(QStringLiteral("Combo3"));
    auto *fixed = window.findChild<QAbstractButton *>(QStringLiteral("Check3"));
    const Figures lists = measure(2000, [&](int i) { separator->setCurrentIndex(1 + i % 256); });
    const Figures boxes = measure(2000, [&](int) { fixed->toggle(); });
    std::printf("wizard change list us_median=%.1f us_worst=%.1f\n", lists.median, lists.worst);
    std::printf("wizard change box us_median=%.1f us_worst=%.1f\n", boxes.median, boxes.worst);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty())
        folders << QDir::tempPath();
    for (const QString &folder : std::as_const(folders))
        benchSave(folder);
    benchPreview();
    benchWindowChange();
    return 0;
}
