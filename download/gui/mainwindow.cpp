// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "dravonmessages.h"
#include "logo.h"
#include "look.h"
#include "messagebox.h"
#include "serialport.h"
#include "splashwindow.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

namespace {

using Look::twips;

// Builds Dravon's fixed-size main window from frames and labels placed in twips, and serves both
// the start-up's view (splash, overwrite question, refusals, "Waiting...") and the run's (link
// state, version, totals, record, progress, end boxes). Esc aimed at this window and a close from
// the window manager both become stopRequested, which connectToRun ties to
// DownloadRun::stopByOperator, until finish() marks the run over. The splash and the boxes are
// children of this window, so closeDialogs can reject whichever is open.
QGroupBox *frame(QWidget *parent, const char *name, const QString &title, QRect geometry, bool navyCaption = true)
{
    // Without the navy caption an empty value takes the place of Look::frame's default last
    // argument.
    if (!navyCaption)
        return Look::frame(parent, name, title, geometry, {});
    return Look::frame(parent, name, title, geometry);
}

// The window's labels fill their place with their own back colour, in the plain weight of the window's font.
QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry, QColor back, QColor fore,
              Qt::Alignment alignment = Qt::AlignCenter)
{
    QLabel *l = Look::label(parent, name, text, geometry, {});
    // Vertical centring is always added, so callers choose only the horizontal alignment.
    l->setAlignment(alignment | Qt::AlignVCenter);
    // Needed for the Window colour to fill the label's whole rectangle rather than only its text.
    l->setAutoFillBackground(true);
    Look::setColours(l, {{QPalette::Window, back}, {QPalette::WindowText, fore}});
    QFont font = l->font();
    font.setBold(false);
    l->setFont(font);
    return l;
}

// Long scanner texts end in "…" instead of being cut at both ends; the whole text is the tooltip then.
void showElided(QLabel *label, const QByteArray &bytes)
{
    const QString text = QString::fromLatin1(bytes);
    // The contents width less both margins and four pixels more: a 300-pixel contents rect with a
    // 2-pixel margin leaves 292.
    const int room = label->contentsRect().width() - 2 * label->margin() - 4;
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room);
    label->setText(shown);
    // The tooltip is set only when the text was shortened; an empty string clears one left by an
    // earlier, longer text, and empty bytes clear both.
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scarico"));
    // No close box: Esc is the operator's way to stop the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildWindow();
    // Esc must act whichever child has the focus, and also when no window manager made us the active window.
    qApp->installEventFilter(this);
}

void MainWindow::connectToRun(DownloadRun &run)
{
    // Until this connection exists, stopRequested reaches nobody.
    connect(this, &MainWindow::stopRequested, &run, &DownloadRun::stopByOperator);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow()
{
    setWindowTitle(DravonMessages::MainCaption);
    setWindowIcon(suiteIcon());
    setFixedSize(Look::pixels(5505), Look::pixels(4560));
    Look::paintFace(this);
    QFont font = Look::designedFont();
    // The window's font is bold at 8.25 points; each label made by label() turns the weight back
    // to plain.
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twips(120, 60, 2415, 885));
    // The logo is drawn at the label's size, so the geometry must be set first.
    picture->setPixmap(suiteLogo(picture->size()));

    const QColor navy = Look::Navy, paleYellow(255, 255, 192);
    QGroupBox *status = frame(this, "Frame1", DravonMessages::StatusFrame, twips(2640, 0, 1335, 915));
    // Off Line and On Line sit in the same place; showLinkState shows at most one of them.
    m_offLine =
        label(status, "Label1", DravonMessages::OffLine, twips(120, 360, 1005, 375), QColor(192, 0, 0), Qt::yellow);
    m_onLine = label(status, "Label2", DravonMessages::OnLine, twips(120, 360, 1125, 375), navy, Qt::green);
    QGroupBox *records = frame(this, "Frame3", DravonMessages::RecordsFrame, twips(4020, 0, 1335, 915));
    m_total = label(records, "Label4", {}, twips(120, 360, 1095, 375), paleYellow, Qt::red);
    QGroupBox *version = frame(this, "Frame2", DravonMessages::VersionFrame, twips(120, 1020, 5235, 975));
    m_version = label(version, "Label3", {}, twips(120, 360, 4995, 495), paleYellow, navy);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB1"));
    m_bar->setGeometry(twips(120, 2100, 5235, 435));
    // 0..100 holds only until showProgress sets its own maximum.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    QGroupBox *record = frame(this, "Frame4", DravonMessages::RecordFrame, twips(120, 2640, 5235, 855), false);
    m_record = label(record, "Label5", {}, twips(120, 360, 4995, 375), paleYellow, Qt::red, Qt::AlignLeft);
    QGroupBox *function = frame(this, "Frame5", DravonMessages::FunctionFrame, twips(120, 3540, 5235, 855));
    // Kept for showStep, which makes the step labels inside it as they are first needed.
    m_functionFrame = function;
}

void MainWindow::showStep(Step step)
{
    const QString text = DravonMessages::stepText(step);
    // Each step's text is a label of its own in Label6's place; only the current one is shown.
    QLabel *&shown = m_functionLabels[text];
    if (!shown) {
        shown = label(m_functionFrame, "Label6", text, twips(120, 360, 4995, 375), Look::Navy, Qt::yellow);
        // Hidden at birth; the loop hides the others and the current one is shown last.
        shown->hide();
    }
    for (QLabel *other : std::as_const(m_functionLabels))
        if (other != shown)
            other->hide();
    shown->show();
}

void MainWindow::showSplash(int ms)
{
    // A child of this window, so that closeDialogs finds it.
    SplashWindow splash(ms, this);
    // Blocks until the splash has closed, by its own time or by closeDialogs.
    execModal(splash);
}

// The start-up's boxes open before this window is shown; each is a child of it all the same, so that closeDialogs
// finds it.
bool MainWindow::confirmOverwrite(const QString &outputPath)
{
    return MessageBox::question(this, DravonMessages::Title, DravonMessages::Overwrite,
                                DravonMessages::fileDetail(outputPath)) == MessageBox::Answer::Yes;
}

void MainWindow::reportRefused(const StartProblem &problem, const StartFacts &facts)
{
    // Declined and SystemStopped show nothing: the operator has already answered, or the system
    // ended the start.
    switch (problem.code) {
    case StartProblem::Code::BadSettings:
        MessageBox::information(this, DravonMessages::Title, DravonMessages::badSettings(facts.baudRate),
                                DravonMessages::settingsDetail(facts.configuration));
        break;
    case StartProblem::Code::BadPortNumber:
        MessageBox::information(this, DravonMessages::Title, DravonMessages::badPort(facts.comPort),
                                DravonMessages::settingsDetail(facts.configuration));
        break;
    case StartProblem::Code::CannotOpen:
        MessageBox::information(this, DravonMessages::Title, DravonMessages::UnableToConnect,
                                DravonMessages::portDetail(facts.portFailure));
        break;
    case StartProblem::Code::BadSeparator:
        // A bad separator reads as a failed connection; its detail names the culprit fields, where
        // the settings came from and the set-up check.
        MessageBox::information(this, DravonMessages::Title, DravonMessages::UnableToConnect,
                                DravonMessages::separatorDetail(problem, facts.configuration));
        break;
    case StartProblem::Code::Declined:
    case StartProblem::Code::SystemStopped:
        break;
    }
}

void MainWindow::showWaiting()
{
    // Both link labels stay hidden until showLinkState reports a state.
    m_offLine->hide();
    m_onLine->hide();
    showStep(Step::Waiting);
}

void MainWindow::reportRecordsKept(const CycleResult &result, const QString &outputPath)
{
    MessageBox::information(
        this, DravonMessages::Title, DravonMessages::recordsKept(result.keptReasons),
        DravonMessages::outcomeDetail(outputPath, result.recordsInFile, result.recordTotal, result.fileError));
}

void MainWindow::reportLinkLost(const CycleResult &result, const QString &outputPath)
{
    // The link's error serves both the main text and the system-error line of the detail.
    MessageBox::information(
        this, DravonMessages::Title, DravonMessages::linkLost(result.linkError),
        DravonMessages::outcomeDetail(outputPath, result.recordsInFile, result.recordTotal, result.linkError));
}

void MainWindow::reportCannotConnect(const QString &portFailure)
{
    MessageBox::information(this, DravonMessages::Title, DravonMessages::UnableToConnect,
                            DravonMessages::portDetail(portFailure));
}

void MainWindow::closeDialogs()
{
    // Only this window's own: the splash and the boxes it opened, never another window's of the same program.
    for (QDialog *dialog : findChildren<QDialog *>())
        if (dialog->isVisible())
            dialog->reject();
}

void MainWindow::finish()
{
    // From here on Esc is swallowed without a stop and a close is accepted.
    m_runOver = true;
    hide();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        // A box or the splash is a window of its own, so an Esc pressed there passes on to it;
        // only keys aimed at this window's widgets are taken.
        if (widget && widget->window() == this) {
            if (!m_runOver)
                Q_EMIT stopRequested();
            // Consumed even once the run is over, so Esc never reaches the focused child.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Only a window manager can close us this way; treat it like Esc so nothing is erased half-way.
    if (!m_runOver) {
        // The window stays open; the run stops in its orderly way and later calls finish().
        event->ignore();
        Q_EMIT stopRequested();
        return;
    }
    event->accept();
}

void MainWindow::showLinkState(LinkState state)
{
    // Any other state hides both labels.
    m_offLine->setVisible(state == LinkState::OffLine);
    m_onLine->setVisible(state == LinkState::OnLine);
}

void MainWindow::showVersion(const QByteArray &answer)
{
    // The prefix and the scanner's answer are joined as Latin-1 bytes and decoded back as Latin-1
    // for display.
    showElided(m_version, DravonMessages::VersionPrefix.toLatin1() + answer);
}

void MainWindow::clearVersion()
{
    showElided(m_version, {});
}

void MainWindow::setTotal(const QByteArray &text)
{
    // The total is shown whole, without eliding.
    m_total->setText(QString::fromLatin1(text));
}

void MainWindow::setRecord(const QByteArray &text)
{
    showElided(m_record, text);
}

void MainWindow::showPortCaption(int portNumber)
{
    setWindowTitle(DravonMessages::portCaption(portNumber));
}

void MainWindow::showOutputFileCaption(const QString &outputFile)
{
    setWindowTitle(DravonMessages::outputFileCaption(outputFile));
}

void MainWindow::showProgress(int value, int maximum)
{
    // The maximum goes first, or a value beyond the old range would be refused by the bar.
    m_bar->setMaximum(maximum);
    m_bar->setValue(value);
}

void MainWindow::reportBusyFile(const QString &outputPath, const QString &systemError)
{
    MessageBox::information(this, DravonMessages::BusyTitle, DravonMessages::Busy,
                            DravonMessages::busyDetail(outputPath, systemError));
}
