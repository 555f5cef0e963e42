// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messagebox.h"
#include "scannersimulator.h"
#include "scannertiming.h"

#include <QColor>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ManagerWindow;
class QDialog;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The manager's main window against the scanner simulator, offscreen: its own working folder (for DATA.TXT),
// SPP_PORTS_DIR pointing at the simulator, message boxes answered instead of a person.
class ManagerRig
{
public:
    // timing: the protocol's limits and pauses the window uses; the program's own unless a test passes others.
    explicit ManagerRig(ScannerTiming timing = {});
    ~ManagerRig();

    // Starts the simulator on COM port `port` with these options; the window exists from the constructor on.
    bool startScanner(const QStringList &options, int port = 1);
    // Picks "Com<port>" and presses Connect; true when the indicator turned green.
    bool connectTo(int port = 1);

    ManagerWindow &window() { return *m_window; }
    ScannerSimulator &scanner() { return m_scanner; }
    QString workDir() const { return m_work.path(); }

    // A button of the main window, found by its caption as the operator sees it.
    QPushButton *button(const QString &caption) const;
    void click(const QString &caption) const;
    QColor indicator() const;
    bool isGreen() const { return indicator() == QColor(0, 192, 0); }
    bool isRed() const { return indicator() == QColor(255, 0, 0); }

    // Presses the caption's button, which opens a modal window, and runs steps in it; the window is closed
    // afterwards, whatever the steps did. False when no modal window opened.
    bool inModalWindow(const QString &caption, const std::function<void(QDialog &)> &steps);

    // The simulator's log once it holds at least `lines` lines (or after 5 s).
    QStringList logAtLeast(int lines);

    static QPushButton *buttonIn(const QWidget &window, const QString &caption);
    static QPlainTextEdit *listIn(const QWidget &window);
    static QString messageTexts(const QList<MessageBox::Shown> &shown);

private:
    QTemporaryDir m_work;
    QString m_previousDir;
    ScannerSimulator m_scanner;
    std::unique_ptr<ManagerWindow> m_window;
};
