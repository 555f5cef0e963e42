// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QDialog;
class QWidget;

// Puts a window that is about to open over the middle of the window that opens it (the screen's middle when
// there is none), kept on the screen.
void centreOnOpener(QWidget *window, const QWidget *opener);

// Runs a modal window to its end and gives the keyboard back to the window that opened it (its parent).
int execModal(QDialog &dialog);
