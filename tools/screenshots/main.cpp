#include "aboutwindow.h"
#include "chartwindow.h"
#include "form12.h"
#include "messagebox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Saves what the widget shows right now, after pending paints.
bool save(QWidget &widget, const QDir &out, const QString &name)
{
    QApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "suite-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool wizard(const QDir &out)
{
    // A fresh working folder: no kovwiz.cfg, so the wizard opens with its defaults.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    Form12 window({work.filePath(QStringLiteral("kovwiz.cfg"))});
    window.openForm();
    window.show();
    const bool ok = save(window, out, QStringLiteral("kestrum-form12"));
    QDir::setCurrent(before);
    return ok;
}

bool chart(const QDir &out, Chart which, const QString &name)
{
    ChartWindow window(which);
    window.show();
    return save(window, out, name);
}

bool about(const QDir &out)
{
    AboutWindow window;
    window.show();
    return save(window, out, QStringLiteral("about-cards"));
}

} // namespace

// Takes a picture of every window of the suite for the documentation, the same on every run.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a PNG of every window of the suite into FOLDER."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Where the pictures go."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir out(parser.positionalArguments().constFirst());
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // Nobody is there to answer a message box.
    MessageBox::answerForTests();

    const std::function<bool()> shots[] = {
        [&] { return wizard(out); },
        [&] { return chart(out, Chart::WizardCommands, QStringLiteral("kestrum-soundc")); },
        [&] { return chart(out, Chart::Quantity, QStringLiteral("kestrum-soundf")); },
        [&] { return chart(out, Chart::ManagerCommands, QStringLiteral("tk4-mx-sound")); },
        [&] { return about(out); },
    };
    bool ok = true;
    for (const auto &shot : shots)
        ok = shot() && ok;
    return ok ? 0 : 1;
}
