// SPDX-License-Identifier: GPL-3.0-or-later

#include "messagebox.h"

#include "windowplacement.h"

#include <QMessageBox>

namespace {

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
    // An empty title would be filled with the program's name by the window system; a blank one stays empty.
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QStringLiteral(" ") : title, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    if (question)
        box.setDefaultButton(QMessageBox::Yes);
    const int pressed = execModal(box);
    if (!question)
        return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
