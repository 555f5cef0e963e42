#pragma once

class QWidget;

// Puts a window that is about to open over the middle of the window that opens it (the screen's middle when
// there is none), kept on the screen.
void centreOnOpener(QWidget *window, const QWidget *opener);
