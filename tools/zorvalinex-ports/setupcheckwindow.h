// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

struct CheckReport;
class QLabel;
class QPlainTextEdit;

// The window "Set-up check": the report zorvalinex-check prints, for a user who has no terminal open, with its
// verdict on top. It only shows a report made elsewhere; Scanner ports runs the check.
class SetupCheckWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SetupCheckWindow(QWidget *parent = nullptr);

    // Replaces what the window shows with this report.
    void showReport(const CheckReport &report);

private:
    QLabel *m_verdict = nullptr;
    QPlainTextEdit *m_report = nullptr;
};
