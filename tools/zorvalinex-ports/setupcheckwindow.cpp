// SPDX-License-Identifier: GPL-3.0-or-later

#include "setupcheckwindow.h"

#include "checkreport.h"
#include "portsmessages.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// As wide as the terminal's report: its lines are wrapped to this, and its commands are never wrapped at all.
constexpr int ReportColumns = 100;

} // namespace

SetupCheckWindow::SetupCheckWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetupCheck"));
    setWindowTitle(PortsMessages::CheckWindowTitle);

    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("verdict"));
    m_verdict->setAccessibleName(PortsMessages::CheckVerdict);
    m_verdict->setWordWrap(true);
    m_verdict->setTextFormat(Qt::PlainText);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_verdict->font();
    bold.setBold(true);
    m_verdict->setFont(bold);

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("report"));
    m_report->setAccessibleName(PortsMessages::CheckReportName);
    m_report->setReadOnly(true);
    // The report lines up its level column with blanks, and its commands are to be copied as they stand.
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *close = new QPushButton(PortsMessages::Close, this);
    close->setObjectName(PortsMessages::Close);
    close->setAccessibleName(PortsMessages::Close);
    close->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_verdict);
    layout->addWidget(m_report, 1);
    layout->addLayout(buttons);
    const QFontMetrics metrics(m_report->font());
    resize(metrics.horizontalAdvance(QString(ReportColumns + 6, QLatin1Char('x'))), metrics.lineSpacing() * 32);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void SetupCheckWindow::showReport(const CheckReport &report)
{
    m_verdict->setText(report.verdict().text);
    m_report->setPlainText(formatReport(report, ReportColumns));
}
