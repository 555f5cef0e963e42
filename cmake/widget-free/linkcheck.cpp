// SPDX-License-Identifier: GPL-3.0-or-later

// Linked with every object of a library that must stay free of windows, and with Qt Core alone: a reference to a
// window class anywhere in the library leaves a symbol that only Qt Gui or Qt Widgets could resolve.
int main()
{
    return 0;
}
