// SPDX-License-Identifier: GPL-3.0-or-later

#include "messagebox.h"

#include "commonmessages.h"
#include "windowplacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>
#include <cstdio>

namespace {

// What a window manager's title bar takes besides the title: the window's icon and its buttons, with their margins.
constexpr int TitleBarRoom = 160;
// A path wider than this is cut in its middle; the whole text is the label's tooltip then.
constexpr int MaxPathWidth = 600;
// A line with a path up to this wide stays on one line; a wider one wraps at its blanks. Well within the widest box
// Qt makes (1000 pixels), so that no reason is cut at the box's edge.
constexpr int MaxPathLineWidth = 700;
// A detail in prose reads in lines of at least this many characters, where it is that long: the box would otherwise
// take the width of its short main text ("Com Port Error") and stand the reason in a tall, narrow column.
constexpr int ProseLineCharacters = 60;
// Invisible, and no line may break before or after it.
constexpr QChar WordJoiner(0x2060);

struct TestAnswers
{
    bool active = false;
    QList<MessageBox::Answer> answers;
    QList<MessageBox::Shown> shown;
};

TestAnswers &testAnswers()
{
    static TestAnswers answers;
    return answers;
}

bool &unattended()
{
    static bool on = false;
    return on;
}

void writeUnattended(const QString &text, const QString &informative, bool question)
{
    QString line = QCoreApplication::applicationName() + QStringLiteral(": ") + text;
    if (!informative.isEmpty())
        line +=
            QStringLiteral(" (") + QString(informative).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char(')');
    if (question)
        line += CommonMessages::AnsweredNoUnattended;
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// A title bar as wide as the box would cut the title short ("DOWN…ZARD"): the box is made at least as wide as the
// title with the window manager's buttons beside it.
void fitTitle(QMessageBox &box, const QString &title)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width =
        QFontMetrics(QApplication::font()).horizontalAdvance(title) + TitleBarRoom - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A label breaks a line after any slash, which scatters a path over many short lines. A word joiner after each
// slash takes those breaks away, so the text still wraps at its blanks but never inside a path.
QString withWholePaths(QString text)
{
    return text.replace(QLatin1Char('/'), QStringLiteral("/") + WordJoiner);
}

// The detail keeps its paths whole. A path too wide for a box is shortened in its middle, where it tells least; the
// whole text is the label's tooltip then.
void setInformative(QMessageBox &box, const QString &informative)
{
    const QFontMetrics metrics = box.fontMetrics();
    bool shortened = false;
    int leastWidth = 0;
    QStringList lines = informative.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        bool namesPath = false;
        for (QString &word : words) {
            if (!word.contains(QLatin1Char('/')))
                continue;
            namesPath = true;
            if (metrics.horizontalAdvance(word) > MaxPathWidth) {
                word = metrics.elidedText(word, Qt::ElideMiddle, MaxPathWidth);
                shortened = true;
            }
            leastWidth = std::max(leastWidth, metrics.horizontalAdvance(word));
        }
        line = words.join(QLatin1Char(' '));
        // A short line such as "Output file: <path>" reads best on one line; a long one wraps like any text.
        const int lineWidth = metrics.horizontalAdvance(line);
        leastWidth =
            std::max(leastWidth, std::min(lineWidth, namesPath ? MaxPathLineWidth
                                                               : ProseLineCharacters * metrics.averageCharWidth()));
    }
    box.setInformativeText(withWholePaths(lines.join(QLatin1Char('\n'))));
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    // The box takes its width from its labels' least widths.
    label->setMinimumWidth(leastWidth + 1);
    if (shortened)
        label->setToolTip(informative);
}

} // namespace

void MessageBox::information(QWidget *parent, const QString &title, const QString &text, const QString &informative)
{
    ask(parent, title, text, informative, false);
}

MessageBox::Answer MessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                        const QString &informative)
{
    return ask(parent, title, text, informative, true);
}

void MessageBox::answerForTests(QList<Answer> answers)
{
    TestAnswers &t = testAnswers();
    t.active = true;
    t.answers = std::move(answers);
    t.shown.clear();
}

void MessageBox::answerUnattended()
{
    unattended() = true;
}

QList<MessageBox::Shown> MessageBox::shownForTests()
{
    return testAnswers().shown;
}

MessageBox::Answer MessageBox::ask(QWidget *parent, const QString &title, const QString &text,
                                   const QString &informative, bool question)
{
    TestAnswers &t = testAnswers();
    if (t.active) {
        t.shown.append({title, text, question, informative});
        const Answer fallback = question ? Answer::Yes : Answer::Ok;
        return t.answers.isEmpty() ? fallback : t.answers.takeFirst();
    }
    if (unattended()) {
        writeUnattended(text, informative, question);
        return question ? Answer::No : Answer::Ok;
    }
    // An empty title would be filled with the program's name by the window system; a blank one stays empty.
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QStringLiteral(" ") : title, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // The text may name a path too, e.g. the file a start-up failure is about.
    box.setText(withWholePaths(text));
    if (!informative.isEmpty())
        setInformative(box, informative);
    if (question)
        box.setDefaultButton(QMessageBox::Yes);
    fitTitle(box, title);
    offerNoMaximise(&box);
    const int pressed = execModal(box);
    if (!question)
        return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
