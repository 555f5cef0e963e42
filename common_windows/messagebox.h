// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class QWidget;

// Every message box of the programs goes through here, so that tests can answer them instead of a person.
class MessageBox
{
public:
    enum class Answer { Ok, Yes, No };
    struct Shown
    {
        QString title;
        QString text;
        bool question = false;
        QString informative;
    };

    // A box with the title, the text, a single OK button and no icon. The informative text, when given, is a
    // second paragraph under the main text: the detail (which device, which file, why) that the fixed text lacks.
    static void information(QWidget *parent, const QString &title, const QString &text,
                            const QString &informative = {});
    // A Yes/No question; answers Yes or No.
    static Answer question(QWidget *parent, const QString &title, const QString &text, const QString &informative = {});

    // Tests: from now on no box is shown; each is recorded and answered with the preset answers in turn
    // (Yes for questions once they run out).
    static void answerForTests(QList<Answer> answers = {});
    static QList<Shown> shownForTests();

    // An unattended run, where nobody can see or answer a box (a systemd timer's run on the offscreen platform):
    // from now on no box is shown; each is written to standard error as a line, "<program>: <text> (<detail>)",
    // and answered at once, OK for information and No for a question, the answer that changes nothing.
    static void answerUnattended();

private:
    static Answer ask(QWidget *parent, const QString &title, const QString &text, const QString &informative,
                      bool question);
};
