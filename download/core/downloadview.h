// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// What the cycle shows the operator; the main window implements it and words it. Texts from the scanner stay bytes.
class DownloadView
{
public:
    enum class LinkState { Unknown, OffLine, OnLine };
    // The current step, one line under "Function".
    enum class Step { Waiting, Checking, NoData, Downloading, Clearing, Done };

    virtual ~DownloadView() = default;
    virtual void showLinkState(LinkState state) = 0;
    virtual void showStep(Step step) = 0;
    // The scanner's version answer as it came, shown after the maker's name.
    virtual void showVersion(const QByteArray &answer) = 0;
    virtual void clearVersion() = 0;
    virtual void setTotal(const QByteArray &text) = 0;
    virtual void setRecord(const QByteArray &text) = 0;
    // The window caption while the scanner is away: the port it is waited for on.
    virtual void showPortCaption(int portNumber) = 0;
    // The window caption once records were counted: the output file as kovwiz.cfg names it.
    virtual void showOutputFileCaption(const QString &outputFile) = 0;
    // The bar: value records of maximum, never above it (more records than announced leave it full). The run keeps
    // the count; the view only draws it.
    virtual void showProgress(int value, int maximum) = 0;
    // The output file (its full path) is held by another program, or the system refused it with systemError: tell the
    // operator before the program ends.
    virtual void reportBusyFile(const QString &outputPath, const QString &systemError) = 0;
};
