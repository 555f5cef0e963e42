// SPDX-License-Identifier: GPL-3.0-or-later

// Found first on the include path of the libraries that must stay free of windows (see WidgetFree.cmake).
#error "A Qt Gui or Qt Widgets header in a library that must stay free of windows: move this code to the windows."
