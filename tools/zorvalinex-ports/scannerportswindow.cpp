// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannerportswindow.h"

#include "messagebox.h"
#include "portsmessages.h"
#include "scannerportslist.h"
#include "setupchecks.h"
#include "setupcheckwindow.h"
#include "waits.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

enum Column { NameColumn, AddressColumn, SppColumn, ConnectedColumn, PortColumn, StateColumn, ColumnCount };

// Lines the test result keeps room for, so that a long reason never pushes the list and the buttons about.
constexpr int ResultLines = 5;

QString stateText(ScannerRow::State state)
{
    switch (state) {
    case ScannerRow::State::Paired:
        return PortsMessages::StatePaired;
    case ScannerRow::State::NotPaired:
        return PortsMessages::StateNotPaired;
    case ScannerRow::State::Unknown:
        return PortsMessages::StateUnknown;
    case ScannerRow::State::DevicePresent:
        return PortsMessages::StateDevicePresent;
    case ScannerRow::State::DeviceMissing:
        return PortsMessages::StateDeviceMissing;
    }
    return {};
}

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

ScannerPortsWindow::ScannerPortsWindow(QWidget *parent)
    : QWidget(parent), m_list(new ScannerPortsList(this)), m_stop(std::make_unique<StopFlag>())
{
    setObjectName(QStringLiteral("ScannerPorts"));
    setWindowTitle(PortsMessages::WindowTitle);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->hide();

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("scanners"));
    m_table->setAccessibleName(PortsMessages::ListName);
    m_table->setHorizontalHeaderLabels({PortsMessages::ColumnName, PortsMessages::ColumnAddress,
                                        PortsMessages::ColumnSpp, PortsMessages::ColumnConnected,
                                        PortsMessages::ColumnPort, PortsMessages::ColumnState});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // An address or a COM number cut short ("00:11:22:33:…") is no use: those columns take what their texts need.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);

    auto *numberLabel = new QLabel(PortsMessages::ComNumber, this);
    m_number = new QSpinBox(this);
    m_number->setObjectName(QStringLiteral("comNumber"));
    m_number->setAccessibleName(PortsMessages::ComNumber);
    m_number->setRange(1, PortMapFile::LastPort);
    numberLabel->setBuddy(m_number);
    m_assign = button(PortsMessages::Assign, this);
    m_remove = button(PortsMessages::Remove, this);
    // Wide enough for the longest number it names, so that the buttons beside it never move with the selection.
    m_remove->setText(PortsMessages::removeNumber(PortMapFile::LastPort));
    m_remove->setMinimumWidth(m_remove->sizeHint().width());
    m_remove->setText(PortsMessages::Remove);
    m_test = button(PortsMessages::Test, this);
    m_checkButton = button(PortsMessages::CheckSetUp, this);
    auto *close = button(PortsMessages::Close, this);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("testResult"));
    m_result->setAccessibleName(PortsMessages::TestResult);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_result->setFixedHeight(m_result->fontMetrics().lineSpacing() * ResultLines);

    auto *controls = new QHBoxLayout;
    controls->addWidget(numberLabel);
    controls->addWidget(m_number);
    controls->addWidget(m_assign);
    controls->addWidget(m_remove);
    controls->addWidget(m_test);
    controls->addStretch();
    controls->addWidget(m_checkButton);
    controls->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_table);
    layout->addLayout(controls);
    layout->addWidget(m_result);
    resize(820, 360);

    // ports.conf changed elsewhere (zorvalinex-ports assign in a terminal) shows at once, as a change of bluetoothd's.
    connect(m_list, &ScannerPortsList::changed, this, &ScannerPortsWindow::refresh);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &ScannerPortsWindow::showSelection);
    connect(m_assign, &QPushButton::clicked, this, &ScannerPortsWindow::assign);
    connect(m_remove, &QPushButton::clicked, this, &ScannerPortsWindow::remove);
    connect(m_test, &QPushButton::clicked, this, &ScannerPortsWindow::test);
    connect(m_checkButton, &QPushButton::clicked, this, &ScannerPortsWindow::checkSetUp);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    applyRules();
    m_list->start();
}

ScannerPortsWindow::~ScannerPortsWindow()
{
    // A check still reading the machine is let finish: it uses nothing of the window, but must not outlive the program.
    if (m_checkThread) {
        m_checkThread->wait();
        delete m_checkThread;
    }
}

void ScannerPortsWindow::setSystemViewSource(std::function<SystemView()> source)
{
    m_systemView = std::move(source);
}

void ScannerPortsWindow::closeEvent(QCloseEvent *event)
{
    // A test in progress stops with the window, and the report goes with it: left open alone, it would keep the
    // program running.
    m_stop->raise();
    if (m_checkWindow)
        m_checkWindow->close();
    event->accept();
}

void ScannerPortsWindow::refresh()
{
    // The same scanner stays picked while the list changes under it.
    const ScannerRow *picked = selectedRow();
    const QString pickedAddress = picked ? picked->address : QString();
    m_status->setVisible(m_list->bluetoothMissing());
    m_status->setText(PortsMessages::NoBluetooth);
    m_rows = m_list->rows();
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const ScannerRow &scanner = m_rows[row];
        const bool paired = scanner.state == ScannerRow::State::Paired;
        const QStringList cells{scanner.name,
                                scanner.address,
                                paired ? (scanner.offersSpp ? PortsMessages::Yes : PortsMessages::No) : QString(),
                                paired ? (scanner.connected ? PortsMessages::Yes : PortsMessages::No) : QString(),
                                scanner.comNumber ? PortsMessages::comPort(scanner.comNumber) : QString(),
                                stateText(scanner.state)};
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
        if (scanner.address == pickedAddress)
            m_table->selectRow(row);
    }
    if (!pickedAddress.isEmpty() && !selectedRow())
        m_table->clearSelection();
    applyRules();
}

const ScannerRow *ScannerPortsWindow::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const int row = ranges.first().topRow();
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

void ScannerPortsWindow::showSelection()
{
    // Its own number, or the first number nobody has yet, so that Assign never offers a number in use.
    if (const ScannerRow *row = selectedRow(); row && row->comNumber) {
        m_number->setValue(row->comNumber);
    } else if (row) {
        const PortMap map = PortMap::load();
        int free = 1;
        while (free < PortMapFile::LastPort && map.target(free))
            ++free;
        m_number->setValue(free);
    }
    m_result->clear();
    applyRules();
}

void ScannerPortsWindow::applyRules()
{
    const ScannerRow *row = selectedRow();
    m_assign->setEnabled(row && !m_testing);
    m_remove->setEnabled(row && row->comNumber && !m_testing);
    // Remove takes the picked scanner's number, whatever the number box says: the button says which.
    const QString removeCaption =
        row && row->comNumber ? PortsMessages::removeNumber(row->comNumber) : PortsMessages::Remove;
    m_remove->setText(removeCaption);
    m_remove->setAccessibleName(removeCaption);
    m_test->setEnabled(row && row->comNumber && !m_testing);
}

void ScannerPortsWindow::assign()
{
    // Each action starts with a clean slate: an old failure must not read as this action's.
    m_result->clear();
    const ScannerRow *row = selectedRow();
    if (!row) {
        MessageBox::information(this, PortsMessages::WindowTitle, PortsMessages::NoneSelected);
        return;
    }
    const int number = m_number->value();
    const PortTarget target{row->isDevice() ? PortTarget::Kind::Device : PortTarget::Kind::Bluetooth, row->address};
    const auto now = PortMap::load().target(number);
    if (now && *now != target &&
        MessageBox::question(this, PortsMessages::WindowTitle,
                             PortsMessages::reassignQuestion(number, now->value, row->address)) !=
            MessageBox::Answer::Yes)
        return;
    // One number per scanner: the one it had goes, once the person agreed, as jobs set to it lose the scanner.
    if (row->comNumber && row->comNumber != number) {
        if (MessageBox::question(this, PortsMessages::WindowTitle,
                                 PortsMessages::moveQuestion(row->address, row->comNumber, number)) !=
            MessageBox::Answer::Yes)
            return;
        removePort(row->comNumber);
    }
    const PortChange change = assignPort(number, target);
    if (!change.ok)
        MessageBox::information(this, PortsMessages::WindowTitle, change.error);
    refresh();
}

void ScannerPortsWindow::remove()
{
    m_result->clear();
    const ScannerRow *row = selectedRow();
    if (!row || !row->comNumber)
        return;
    const PortChange change = removePort(row->comNumber);
    if (!change.ok)
        MessageBox::information(this, PortsMessages::WindowTitle, change.error);
    refresh();
}

void ScannerPortsWindow::test()
{
    const ScannerRow *row = selectedRow();
    if (!row || !row->comNumber) {
        MessageBox::information(this, PortsMessages::WindowTitle, PortsMessages::NoNumber);
        return;
    }
    const int number = row->comNumber;
    m_testing = true;
    applyRules();
    m_result->setText(PortsMessages::Testing);
    // The wait runs the window's events: the list stays current and Close works.
    const VersionTest result = testPort(number, m_stop.get());
    m_testing = false;
    switch (result.result) {
    case VersionTest::Result::Reply:
        m_result->setText(PortsMessages::versionReply(QString::fromLatin1(result.reply)));
        break;
    case VersionTest::Result::CannotOpen:
        m_result->setText(result.reason);
        break;
    case VersionTest::Result::NoReply:
        m_result->setText(PortsMessages::noReply(number));
        break;
    }
    applyRules();
}

void ScannerPortsWindow::checkSetUp()
{
    // The check only reads, and mostly at once; but a bluetoothd or user manager that does not answer holds it for
    // a few seconds. It runs beside the window, which stays alive meanwhile; the button waits for it.
    if (m_checkThread)
        return;
    m_checkButton->setEnabled(false);
    auto report = std::make_shared<CheckReport>();
    m_checkThread = QThread::create([source = m_systemView, report] { *report = SetupChecks::run(source()); });
    connect(m_checkThread, &QThread::finished, this, [this, report] {
        std::exchange(m_checkThread, nullptr)->deleteLater();
        m_checkButton->setEnabled(true);
        // One report window, brought up again with the new report: the user may keep it open while mending things.
        if (!m_checkWindow)
            m_checkWindow = new SetupCheckWindow(this);
        m_checkWindow->showReport(*report);
        m_checkWindow->show();
        m_checkWindow->raise();
        m_checkWindow->activateWindow();
    });
    m_checkThread->start();
}
