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

QGroupBox *frame(QWidget *parent, const char *name, const QString &title, QRect geometry, bool navyCaption = true)
{
    if (!navyCaption)
        return Look::frame(parent, name, title, geometry, {});
    return Look::frame(parent, name, title, geometry);
}

// The window's labels fill their place with their own back colour, in the plain weight of the window's font.
QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry, QColor back, QColor fore,
              Qt::Alignment alignment = Qt::AlignCenter)
{
    QLabel *l = Look::label(parent, name, text, geometry, {});
    l->setAlignment(alignment | Qt::AlignVCenter);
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
    const int room = label->contentsRect().width() - 2 * label->margin() - 4;
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace

MainWindow::MainWindow(QStringList configLocations, QString backupFolder, CycleTiming timing, QWidget *parent)
    : QWidget(parent), m_run(std::move(configLocations), std::move(backupFolder), *this, timing)
{
    setObjectName(QStringLiteral("scarico"));
    // No close box: Esc is the operator's way to stop the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildWindow();
    // Esc must act whichever child has the focus, and also when no window manager made us the active window.
    qApp->installEventFilter(this);
    connect(&m_run, &DownloadRun::finished, this, &MainWindow::finished);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow()
{
    setWindowTitle(DravonMessages::MainCaption);
    setWindowIcon(suiteIcon());
    setFixedSize(Look::pixels(5505), Look::pixels(4560));
    Look::paintFace(this);
    QFont font = Look::designedFont();
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twips(120, 60, 2415, 885));
    picture->setPixmap(suiteLogo(picture->size()));

    const QColor navy = Look::Navy, paleYellow(255, 255, 192);
    QGroupBox *status = frame(this, "Frame1", DravonMessages::StatusFrame, twips(2640, 0, 1335, 915));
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
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    QGroupBox *record = frame(this, "Frame4", DravonMessages::RecordFrame, twips(120, 2640, 5235, 855), false);
    m_record = label(record, "Label5", {}, twips(120, 360, 4995, 375), paleYellow, Qt::red, Qt::AlignLeft);
    QGroupBox *function = frame(this, "Frame5", DravonMessages::FunctionFrame, twips(120, 3540, 5235, 855));
    m_functionFrame = function;
}

void MainWindow::showStep(Step step)
{
    const QString text = DravonMessages::stepText(step);
    // Each step's text is a label of its own in Label6's place; only the current one is shown.
    QLabel *&shown = m_functionLabels[text];
    if (!shown) {
        shown = label(m_functionFrame, "Label6", text, twips(120, 360, 4995, 375), Look::Navy, Qt::yellow);
        shown->hide();
    }
    for (QLabel *other : std::as_const(m_functionLabels))
        if (other != shown)
            other->hide();
    shown->show();
}

bool MainWindow::startUp()
{
    if (!m_run.startUp())
        return false;
    centreOnOpener(this, nullptr);
    return true;
}

void MainWindow::showSplash(int ms)
{
    SplashWindow splash(ms);
    splash.exec();
}

bool MainWindow::confirmOverwrite()
{
    return MessageBox::question(nullptr, DravonMessages::Title, DravonMessages::Overwrite,
                                DravonMessages::fileDetail(m_run.startup().context().outputPath)) ==
           MessageBox::Answer::Yes;
}

void MainWindow::reportRefused(const StartProblem &problem)
{
    const QString &configuration = m_run.startup().context().configuration;
    switch (problem.code) {
    case StartProblem::Code::BadSettings:
        MessageBox::information(nullptr, DravonMessages::Title,
                                DravonMessages::badSettings(m_run.startup().config().BaudRate),
                                DravonMessages::settingsDetail(configuration));
        break;
    case StartProblem::Code::BadPortNumber:
        MessageBox::information(nullptr, DravonMessages::Title,
                                DravonMessages::badPort(m_run.startup().config().ComPort),
                                DravonMessages::settingsDetail(configuration));
        break;
    case StartProblem::Code::CannotOpen:
        MessageBox::information(nullptr, DravonMessages::Title, DravonMessages::UnableToConnect,
                                DravonMessages::portDetail(m_run.port()));
        break;
    case StartProblem::Code::BadSeparator:
        MessageBox::information(nullptr, DravonMessages::Title, DravonMessages::UnableToConnect,
                                DravonMessages::separatorDetail(problem, configuration));
        break;
    case StartProblem::Code::Declined:
    case StartProblem::Code::SystemStopped:
        break;
    }
}

void MainWindow::showWaiting()
{
    m_offLine->hide();
    m_onLine->hide();
    showStep(Step::Waiting);
}

void MainWindow::reportRecordsKept(const CycleResult &result)
{
    MessageBox::information(this, DravonMessages::Title, DravonMessages::recordsKept(result.keptReasons),
                            DravonMessages::outcomeDetail(m_run.startup().context().outputPath, result.recordsInFile,
                                                          result.recordTotal, result.fileError));
}

void MainWindow::reportLinkLost(const CycleResult &result)
{
    MessageBox::information(this, DravonMessages::Title, DravonMessages::linkLost(result.linkError),
                            DravonMessages::outcomeDetail(m_run.startup().context().outputPath, result.recordsInFile,
                                                          result.recordTotal, result.linkError));
}

void MainWindow::reportCannotConnect()
{
    MessageBox::information(this, DravonMessages::Title, DravonMessages::UnableToConnect,
                            DravonMessages::portDetail(m_run.port()));
}

void MainWindow::closeDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
}

void MainWindow::finish()
{
    hide();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (widget && widget->window() == this) {
            m_run.stopByOperator();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Only a window manager can close us this way; treat it like Esc so nothing is erased half-way.
    if (!m_run.isOver()) {
        event->ignore();
        m_run.stopByOperator();
        return;
    }
    event->accept();
}

void MainWindow::showLinkState(LinkState state)
{
    m_offLine->setVisible(state == LinkState::OffLine);
    m_onLine->setVisible(state == LinkState::OnLine);
}

void MainWindow::showVersion(const QByteArray &answer)
{
    showElided(m_version, DravonMessages::VersionPrefix.toLatin1() + answer);
}

void MainWindow::clearVersion()
{
    showElided(m_version, {});
}

void MainWindow::setTotal(const QByteArray &text)
{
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

void MainWindow::setBarMaximum(int maximum)
{
    m_bar->setMaximum(maximum);
}

void MainWindow::setBarValue(int value)
{
    // The bar never goes beyond its maximum: more records than announced leave it full.
    m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
}

int MainWindow::barValue() const
{
    return m_bar->value();
}

void MainWindow::reportBusyFile()
{
    MessageBox::information(
        this, DravonMessages::BusyTitle, DravonMessages::Busy,
        DravonMessages::busyDetail(m_run.startup().context().outputPath, m_run.startup().writer().failure()));
}
