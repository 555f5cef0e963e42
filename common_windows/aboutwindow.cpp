// SPDX-License-Identifier: GPL-3.0-or-later

#include "aboutwindow.h"

#include "commonmessages.h"
#include "logo.h"
#include "look.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Every widget is placed by setGeometry in fixed pixels rather than by a layout.
constexpr int Width = 360;
constexpr int Spacing = 8;
constexpr QSize LogoSize(320, 80);
constexpr int LabelHeight = 22;
constexpr QSize ButtonSize(110, 30);

QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int top)
{
    // The label spans the window's width less Spacing at each side. It is returned so the caller
    // can change its font.
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(Spacing, top, Width - 2 * Spacing, LabelHeight);
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    // Only a title: no close box and no system menu, so the frame offers no way out.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    using namespace CommonMessages;
    setObjectName(QStringLiteral("cards"));
    setWindowTitle(AboutTitle);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Look::Face);
    setPalette(colours);
    setAutoFillBackground(true);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Picture1"));
    logo->setPixmap(suiteLogo(LogoSize));
    // (360 - 320) / 2 = 20 centres the logo, which sits 16 pixels from the top.
    logo->setGeometry((Width - LogoSize.width()) / 2, 2 * Spacing, LogoSize.width(), LogoSize.height());

    // bottom() is the logo's last row, so with a top of 16 and a height of 80 it is 95, and the
    // first label starts at 96 + 16 = 112.
    int top = logo->geometry().bottom() + 1 + 2 * Spacing;
    QLabel *product = centredLabel(this, "Label2", AboutProduct, top);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    // Each "top +=" moves the next label just below the previous one. The website line gets an
    // extra Spacing to set it apart.
    centredLabel(this, "Label3", AboutScanners, top += LabelHeight);
    centredLabel(this, "Label4", AboutWebsite, top += LabelHeight + Spacing);
    centredLabel(this, "Label5", AboutSupportSite, top += LabelHeight);

    auto *quitButton = new QPushButton(QuitButton, this);
    quitButton->setObjectName(QStringLiteral("Command3"));
    // (360 - 110) / 2 = 125 centres the button.
    quitButton->setGeometry((Width - ButtonSize.width()) / 2, top + LabelHeight + 2 * Spacing, ButtonSize.width(),
                            ButtonSize.height());
    connect(quitButton, &QPushButton::clicked, this, &AboutWindow::accept);
    // The height is taken from the button's bottom, so the window ends Spacing * 2 below it.
    setFixedSize(Width, quitButton->geometry().bottom() + 1 + 2 * Spacing);
}

// Left empty, so Esc does not close the window; Quit's accept is the only way out.
void AboutWindow::reject() {}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    // Alt+F4, a window manager's close box, another X client asking the window to go: only Quit closes it.
    event->ignore();
}

void showAboutWindow(QWidget *parent)
{
    // The window lives on the stack; execModal returns only after Quit, and the window is
    // destroyed at the end of this function.
    AboutWindow window(parent);
    centreOnOpener(&window, parent);
    execModal(window);
}
