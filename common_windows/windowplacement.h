// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QDialog;
class QWidget;

// Puts a window that is about to open over the middle of the window that opens it (the screen's middle when
// there is none), kept on the screen.
void centreOnOpener(QWidget *window, const QWidget *opener);

// Runs a modal window to its end and gives the keyboard back to the window that opened it (its parent), with the
// focus where it was when the modal window opened: Space or Return then presses the same button again, not the next.
int execModal(QDialog &dialog);

// A window of one size has nothing to maximise: the window manager is told to offer no maximise button. Called
// before the window is first shown.
void offerNoMaximise(QWidget *window);

// The copy-th of a program's windows open at once (0 for the first) stands that many steps right and down of where
// the first stands, so that copies never hide each other exactly; kept on the screen.
void cascadeCopy(QWidget *window, int copy);
