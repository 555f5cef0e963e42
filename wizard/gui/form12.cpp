// SPDX-License-Identifier: GPL-3.0-or-later

#include "form12.h"

#include "aboutwindow.h"
#include "chartwindow.h"
#include "configsaver.h"
#include "formload.h"
#include "kestrummessages.h"
#include "logo.h"
#include "look.h"
#include "previewline.h"
#include "windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace {

using Look::Navy;
using Look::setColours;
using Look::twips;

const QColor LabelGrey(64, 64, 64);
const QColor Green(0, 255, 0);

// The row under the designed window that shows what the download program would write.
constexpr int PreviewTop = 9795;
constexpr int PreviewHeight = 270;

// Boxes and lists: green on black, dimmed when disabled so that the rules can be seen at work.
void greenOnBlack(QWidget *widget)
{
    setColours(widget, {{QPalette::Base, Qt::black},
                        {QPalette::Button, Qt::black},
                        {QPalette::Window, Qt::black},
                        {QPalette::Text, Green},
                        {QPalette::ButtonText, Green},
                        {QPalette::WindowText, Green}});
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(QPalette::Disabled, role, QColor(0, 110, 0));
    widget->setPalette(palette);
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &title, QRect geometry)
{
    return Look::frame(parent, name, title, geometry, {{QPalette::WindowText, Navy}, {QPalette::Text, Navy}});
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry, QColor colour = LabelGrey)
{
    return Look::label(parent, name, text, geometry, {{QPalette::WindowText, colour}});
}

using Look::button;

// An alignment option: the user selects it but cannot clear it by clicking it again, as with the other
// option buttons; only ticking off the fixed length clears both of a frame.
class AlignmentButton : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override { setChecked(true); }
};

} // namespace

Form12::Form12(QStringList locations, QWidget *parent) : QWidget(parent), m_locations(std::move(locations))
{
    buildWindow();
    writeForm(WizardForm());
    connectControls();
    centreOnOpener(this, nullptr);
}

void Form12::buildWindow()
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("ZORVALINEX SPP  output file wizard (V. 3.0)"));
    setWindowIcon(suiteIcon());
    setFixedSize(Look::pixels(7590), Look::pixels(PreviewTop + PreviewHeight));
    offerNoMaximise(this);
    Look::paintFace(this);
    setColours(this, {{QPalette::Button, Look::Face}});
    QFont font = Look::designedFont();
    // Without the designed face, the condensed one keeps the captions inside their places.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    setFont(font);

    const auto add = [this](Control c, QWidget *widget, QRect geometry) {
        widget->setObjectName(controlName(c));
        widget->setGeometry(geometry);
        m_controls[static_cast<std::size_t>(c)] = widget;
    };
    const auto option = [&](QWidget *parent, Control c, const QString &caption, QRect geometry, QButtonGroup *group) {
        QRadioButton *b = group->exclusive() ? new QRadioButton(caption, parent) : new AlignmentButton(caption, parent);
        add(c, b, geometry);
        group->addButton(b);
    };
    const auto check = [&](QWidget *parent, Control c, const QString &caption, QRect geometry) {
        add(c, new QCheckBox(caption, parent), geometry);
    };
    const auto list = [&](QWidget *parent, Control c, QRect geometry) {
        auto *combo = new QComboBox(parent);
        combo->addItems(listEntries(c));
        greenOnBlack(combo);
        add(c, combo, geometry);
        return combo;
    };
    const auto textBox = [&](QWidget *parent, Control c, QRect geometry) {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(std::numeric_limits<int>::max());
        greenOnBlack(edit);
        add(c, edit, geometry);
        return edit;
    };
    const auto optionGroup = [this](bool exclusive) {
        auto *group = new QButtonGroup(this);
        group->setExclusive(exclusive);
        return group;
    };

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twips(60, 60, 2415, 885));
    picture->setPixmap(suiteLogo(picture->size()));
    // The charts and the About window are modal: the wizard takes no input until they are closed.
    connect(button(this, "Command4", QStringLiteral("Command Barcodes"), twips(4500, 60, 1815, 435)),
            &QPushButton::clicked, this, [this] { showChartWindow(Chart::WizardCommands, this); });
    connect(button(this, "Command5", QStringLiteral("Quantity Barcodes"), twips(4500, 540, 1815, 435)),
            &QPushButton::clicked, this, [this] { showChartWindow(Chart::Quantity, this); });
    connect(button(this, "Command6", QStringLiteral("About"), twips(6360, 60, 1155, 915)), &QPushButton::clicked, this,
            [this] { showAboutWindow(this); });

    QGroupBox *fileName = frame(this, "Frame1", QStringLiteral("File name"), twips(60, 960, 7455, 735));
    QLabel *fileNameLabel =
        label(fileName, "Label1", QStringLiteral("Otput File name:"), twips(120, 300, 1680, 255), Navy);
    fileNameLabel->setBuddy(textBox(fileName, Control::Text1, twips(1800, 240, 5415, 375)));

    // Header and terminator frames are laid out alike: "Characher (ASCII)", "None", "String", then the list
    // and the string box under their options.
    const auto modeFrame = [&](const char *name, const QString &title, QRect geometry, Control character, Control none,
                               Control string, Control characterList, Control stringBox) {
        QGroupBox *box = frame(this, name, title, geometry);
        QButtonGroup *group = optionGroup(true);
        option(box, character, QStringLiteral("Characher (ASCII)"), twips(240, 240, 1815, 255), group);
        option(box, none, QStringLiteral("None"), twips(2160, 240, 1215, 255), group);
        option(box, string, QStringLiteral("String"), twips(3480, 240, 1215, 255), group);
        list(box, characterList, twips(240, 600, 1575, 315));
        textBox(box, stringBox, twips(3480, 600, 3735, 375));
        return box;
    };
    modeFrame("Frame2", QStringLiteral("File header"), twips(60, 1740, 7455, 1095), Control::Option1, Control::Option5,
              Control::Option2, Control::Combo1, Control::Text2);

    QGroupBox *separators =
        frame(this, "Frame3", QStringLiteral("Field separators (ASCII)"), twips(60, 2880, 7455, 1455));
    label(separators, "Label2", QStringLiteral("Rec. Header"), twips(540, 360, 1575, 240));
    list(separators, Control::Combo2, twips(540, 600, 1575, 315));
    label(separators, "Label3", QStringLiteral("Barcode | Qty"), twips(3060, 360, 1575, 240));
    list(separators, Control::Combo3, twips(3060, 600, 1575, 315));
    label(separators, "Label4", QStringLiteral("Rec. Terminator"), twips(5640, 360, 1575, 240));
    list(separators, Control::Combo4, twips(5640, 600, 1575, 315));
    check(separators, Control::Check6, QStringLiteral("Use Quantity"), twips(5640, 960, 1575, 255));
    // Carried from the file to the file, never shown.
    const QList<QWidget *> hidden = {
        label(separators, "Label5", QStringLiteral("Date"), twips(8040, 360, 1335, 240)),
        list(separators, Control::Combo5, twips(8040, 600, 1335, 315)),
        label(separators, "Label6", QStringLiteral("Rec. terminator"), twips(9480, 360, 1335, 240)),
        list(separators, Control::Combo6, twips(9480, 600, 1335, 315)),
    };

    QGroupBox *fixed = frame(this, "Frame6", QStringLiteral("Fixed Length (Fill / Cut)"), twips(60, 4380, 7455, 1635));
    // The barcode half and the quantity half, the latter 4080 twips to the right and narrower at the edge.
    const auto fixedHalf = [&](int x, int lastWidth, Control fixedBox, const QString &caption, const char *lengthLabel,
                               const QString &lengthCaption, Control length, const char *alignFrame, Control left,
                               Control right, const char *fillerLabel, Control filler) {
        check(fixed, fixedBox, caption, twips(x, 660, 1575, 255));
        label(fixed, lengthLabel, lengthCaption, twips(x, 915, 1575, 225));
        list(fixed, length, twips(x, 1140, 1455, 315));
        QGroupBox *align = frame(fixed, alignFrame, QString(), twips(x + 1680, 120, lastWidth, 735));
        QButtonGroup *group = optionGroup(false);
        option(align, left, QStringLiteral("left"), twips(120, 150, lastWidth - 240, 255), group);
        option(align, right, QStringLiteral("Right"), twips(120, 420, lastWidth - 240, 255), group);
        label(fixed, fillerLabel, QStringLiteral("Filler (ASCII)"), twips(x + 1680, 915, lastWidth, 225));
        list(fixed, filler, twips(x + 1680, 1140, lastWidth, 315));
    };
    fixedHalf(240, 1455, Control::Check3, QStringLiteral("Fixed length"), "Label12", QStringLiteral("Barcode Length"),
              Control::Combo14, "Frame7", Control::Option10, Control::Option11, "Label8", Control::Combo9);
    fixedHalf(4320, 1335, Control::Check4, QStringLiteral("Fixed Length"), "Label11", QStringLiteral("Quantity Length"),
              Control::Combo13, "Frame8", Control::Option13, Control::Option12, "Label10", Control::Combo12);

    QGroupBox *terminator =
        modeFrame("Frame4", QStringLiteral("File terminator"), twips(60, 6060, 7455, 1575), Control::Option4,
                  Control::Option6, Control::Option3, Control::Combo7, Control::Text3);
    check(terminator, Control::Check1, QStringLiteral("Additional end of file message"), twips(240, 1080, 2580, 255));
    list(terminator, Control::Combo11, twips(2880, 1080, 1575, 315));

    QGroupBox *hardware = frame(this, "Frame5", QStringLiteral("Hardware"), twips(60, 7680, 7455, 1335));
    label(hardware, "Label7", QStringLiteral("Com Port"), twips(240, 360, 2295, 240));
    list(hardware, Control::Combo8, twips(240, 600, 2295, 315));
    label(hardware, "Label9", QStringLiteral("BAUD Rate"), twips(2760, 360, 1695, 240));
    list(hardware, Control::Combo10, twips(2760, 600, 1695, 315));
    QButtonGroup *existingGroup = optionGroup(true);
    option(hardware, Control::Option7, QStringLiteral("Check existing file on disk"), twips(4560, 180, 2775, 255),
           existingGroup);
    option(hardware, Control::Option8, QStringLiteral("Overwrite existing file on disk"), twips(4560, 450, 2775, 255),
           existingGroup);
    option(hardware, Control::Option9, QStringLiteral("Append existing file on disk"), twips(4560, 720, 2775, 255),
           existingGroup);
    check(hardware, Control::Check2, QStringLiteral("Delete PDT memory on Exit"), twips(4560, 990, 2775, 255));
    check(hardware, Control::Check5, QStringLiteral("Splash screen"), twips(240, 1020, 1575, 255));

    connect(button(this, "Command1", QStringLiteral("Reset Default"), twips(60, 9120, 1815, 615)),
            &QPushButton::clicked, this, &Form12::resetDefault);
    connect(button(this, "Command2", QStringLiteral("Save Parameters"), twips(2820, 9120, 1935, 615)),
            &QPushButton::clicked, this, &Form12::saveParameters);
    // Exit ends the wizard at once, without a question and without saving.
    connect(button(this, "Command3", QStringLiteral("Exit"), twips(5700, 9120, 1815, 615)), &QPushButton::clicked, this,
            &QWidget::close);

    m_preview = label(this, "Preview", QString(), twips(60, PreviewTop, 7455, PreviewHeight), Navy);
    m_preview->setToolTip(
        QStringLiteral("What Dravon writes for the scanned record %1 with these choices (without the line end)")
            .arg(QLatin1String(PreviewSample::Record)));

    for (QWidget *w : hidden)
        w->hide();
    control(Control::Check5)->hide();
}

void Form12::connectControls()
{
    for (int i = 0; i < ControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        QWidget *w = control(c);
        const auto changed = [this, c] { valueChanged(c); };
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            connect(edit, &QLineEdit::textChanged, this, changed);
        else if (auto *box = qobject_cast<QComboBox *>(w))
            connect(box, &QComboBox::currentIndexChanged, this, changed);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            connect(b, &QAbstractButton::toggled, this, changed);
    }
}

WizardForm Form12::readForm() const
{
    WizardForm form;
    for (int i = 0; i < ControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        QWidget *w = control(c);
        ControlState state;
        state.enabled = w->isEnabled();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            state.text = edit->text();
        else if (auto *box = qobject_cast<QComboBox *>(w))
            state.value = box->currentIndex();
        else
            state.value = static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
        form.take(c, state);
    }
    return form;
}

void Form12::writeForm(const WizardForm &form)
{
    const bool wasWriting = std::exchange(m_writing, true);
    for (int i = 0; i < ControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        QWidget *w = control(c);
        const ControlState &state = form[c];
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->text() != state.text)
                edit->setText(state.text);
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            box->setCurrentIndex(state.value);
        } else {
            // In a frame whose buttons exclude each other, selecting one clears the others by itself.
            static_cast<QAbstractButton *>(w)->setChecked(state.value != 0);
        }
        w->setEnabled(state.enabled);
    }
    m_writing = wasWriting;
}

void Form12::valueChanged(Control changed)
{
    if (m_writing)
        return;
    WizardForm form = readForm();
    form.runRule(changed);
    writeForm(form);
    updatePreview(form);
}

void Form12::updatePreview(const WizardForm &form)
{
    m_preview->setText(QStringLiteral("Sample line:  ") + previewText(form));
}

void Form12::openForm()
{
    WizardForm form = readForm();
    // Only the working directory's copy is read back; the other locations are for the download program.
    if (m_locations.isEmpty() || !loadForm(form, m_locations.first())) {
        MessageBox::information(nullptr, KestrumMessages::Title, KestrumMessages::LoadFailed);
        resetForm(form);
    }
    writeForm(form);
    updatePreview(form);
    // Typing replaces the whole name: the box starts with the keyboard and its text selected.
    static_cast<QLineEdit *>(control(Control::Text1))->selectAll();
    control(Control::Text1)->setFocus();
}

void Form12::resetDefault()
{
    if (MessageBox::question(this, KestrumMessages::Title, KestrumMessages::ResetQuestion) == MessageBox::Answer::No)
        return;
    WizardForm form = readForm();
    resetForm(form);
    writeForm(form);
    updatePreview(form);
}

void Form12::saveParameters()
{
    if (MessageBox::question(this, KestrumMessages::Title, KestrumMessages::SaveQuestion) == MessageBox::Answer::No)
        return;
    WizardForm form = readForm();
    if (const std::optional<SaveRefusal> refusal = checkBeforeSave(form)) {
        refuse(*refusal);
        return;
    }
    clearIncompleteFixedLength(form);
    writeForm(form);
    updatePreview(form);

    const QList<LocationOutcome> outcomes = saveToLocations(assembleRecord(form), m_locations);
    // The working directory's copy is the one read back here and the first one the download program takes: a
    // stale copy left there would hide the new settings. The other locations are skipped silently.
    if (!outcomes.isEmpty() && outcomes.first().written) {
        MessageBox::information(this, KestrumMessages::Title, KestrumMessages::Saved);
    } else {
        const LocationOutcome first = outcomes.value(0);
        MessageBox::information(this, KestrumMessages::Title, KestrumMessages::WorkingCopyNotWritten,
                                KestrumMessages::whereAndWhy(QFileInfo(first.path).absoluteFilePath(), first.error));
    }
}

void Form12::refuse(const SaveRefusal &refusal)
{
    MessageBox::information(this, KestrumMessages::Title, KestrumMessages::refusal(refusal));
    QWidget *box = control(refusal.focus);
    if (refusal.focus == Control::Text1 && refusal.reason != SaveRefusal::FileNameEmpty)
        static_cast<QLineEdit *>(box)->selectAll();
    box->setFocus();
}
