// SPDX-License-Identifier: GPL-3.0-or-later

// What the barcode charts cost: drawing each chart (QR encoding and painting) on the screen and on a 1200 dpi PDF
// page, and the memory of a program with a chart window open.
//
// Usage: chart_bench           one line of timings per chart
//        chart_bench --window  opens each chart window in turn (offscreen unless QT_QPA_PLATFORM says otherwise)
//                              and prints the time to open it and the process's peak memory

#include "chartpainter.h"
#include "chartwindow.h"
#include "printtarget.h"
#include "settingcodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Named
{
    Chart chart;
    const char *name;
};

constexpr Named Charts[] = {
    {Chart::WizardCommands, "SOUNDc"}, {Chart::Quantity, "SOUNDf"}, {Chart::ManagerCommands, "SOUND"}};

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

double peakMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

int timings()
{
    QTemporaryDir folder;
    // The command codes as the windows read them: the user's setting-codes.conf, and the site-wide ones.
    const SettingCodes settings = SettingCodes::loadStandard();
    for (const Named &named : Charts) {
        // Encoding all codes and laying them out; then painting on a screen-sized image.
        const double encode = medianMs(50, [&] { ChartPainter chartPainter(named.chart, settings); });
        const ChartPainter chartPainter(named.chart, settings);
        QImage screen(chartPainter.size(), QImage::Format_RGB32);
        const double paint = medianMs(50, [&] {
            QPainter painter(&screen);
            chartPainter.paint(painter);
        });
        const QString file = folder.filePath(QLatin1String(named.name) + QStringLiteral(".pdf"));
        const double pdf = medianMs(10, [&] {
            std::unique_ptr<QPrinter> printer = PrintTarget::pdfPrinter(file);
            QPainter painter(printer.get());
            painter.scale(printer->resolution() / 96.0, printer->resolution() / 96.0);
            chartPainter.paint(painter);
        });
        std::printf("chart %s codes=%lld encode_ms=%.3f screen_paint_ms=%.3f pdf_page_ms=%.3f pdf_bytes=%lld\n",
                    named.name, static_cast<long long>(chartPainter.codes().size()), encode, paint, pdf,
                    static_cast<long long>(QFile(file).size()));
    }
    return 0;
}

int windows()
{
    for (const Named &named : Charts) {
        QElapsedTimer clock;
        clock.start();
        ChartWindow window(named.chart);
        window.show();
        // Bounded: a window that never shows is a failed run, not a hang.
        for (int pass = 0; pass < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++pass)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            std::fprintf(stderr, "chart window %s never showed\n", named.name);
            return 1;
        }
        QCoreApplication::processEvents();
        std::printf("chart_window %s open_ms=%.1f\n", named.name, clock.nsecsElapsed() / 1e6);
    }
    std::printf("chart_window peak_rss_mib=%.1f\n", peakMib());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool window = argc > 1 && QByteArray(argv[1]) == "--window";
    return window ? windows() : timings();
}
