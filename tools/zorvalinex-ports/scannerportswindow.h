// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scannerports.h"
#include "systemview.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class QThread;
class QTableWidget;
class ScannerPortsList;
class SetupCheckWindow;
class StopFlag;

// The window "Scanner ports": the paired devices as bluetoothd lists them and the COM number each has in ports.conf,
// kept current by ScannerPortsList; Assign, Remove and Test act on the scanner picked in the list. Check set-up shows
// the set-up check's report in a window of its own.
class ScannerPortsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ScannerPortsWindow(QWidget *parent = nullptr);
    ~ScannerPortsWindow() override;

    // Shows the scanners bluetoothd knows now; called whenever it tells of a change.
    void refresh();
    // Where Check set-up reads the machine from: this machine unless a test gives its own made-up one.
    void setSystemViewSource(std::function<SystemView()> source);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const ScannerRow *selectedRow() const;
    void showSelection();
    void assign();
    void remove();
    void test();
    void checkSetUp();
    void applyRules();

    ScannerPortsList *m_list = nullptr;
    QList<ScannerRow> m_rows;
    QLabel *m_status = nullptr;
    QTableWidget *m_table = nullptr;
    QSpinBox *m_number = nullptr;
    QPushButton *m_assign = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_result = nullptr;
    SetupCheckWindow *m_checkWindow = nullptr;
    QPushButton *m_checkButton = nullptr;
    QThread *m_checkThread = nullptr; // the set-up check, while it runs
    std::function<SystemView()> m_systemView = SystemView::thisMachine;
    std::unique_ptr<StopFlag> m_stop;
    bool m_testing = false;
};
