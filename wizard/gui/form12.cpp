// SPDX-License-Identifier: GPL-3.0-or-later

#include "form12.h"

#include "aboutwindow.h"
#include "chartwindow.h"
#include "configsaver.h"
#include "fileio.h"
#include "formload.h"
#include "jobmenuentry.h"
#include "kestrummessages.h"
#include "logo.h"
#include "look.h"
#include "portlist.h"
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
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <vector>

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

// What stands where in the window: each control's kind, frame, caption and place in twips (x, y, width, height), in
// the order of the keyboard's focus chain. Controls of the form take their names from Control; the rest are named.
enum class RowKind { Frame, Label, NavyLabel, Button, Option, Check, List, TextBox };
enum class OptionGroup { None, Header, BarcodeAlign, QuantityAlign, Terminator, ExistingFile };

// The alignment options are not one choice: each frame has left and Right, and neither may be set.
bool isExclusive(OptionGroup group)
{
    return group != OptionGroup::BarcodeAlign && group != OptionGroup::QuantityAlign;
}

struct FormRow
{
    RowKind kind;
    const char *frame; // nullptr: the window itself
    const char *name;  // nullptr: a control of the form, named by control
    Control control;
    QString caption;
    std::array<int, 4> place;
    OptionGroup group = OptionGroup::None;
    bool hidden = false;
};

const std::vector<FormRow> &formRows()
{
    using C = Control;
    using G = OptionGroup;
    using K = RowKind;
    namespace M = KestrumMessages;
    const C none = C::Text1; // not read for named rows
    static const std::vector<FormRow> rows = {
        {K::Button, nullptr, "Command4", none, M::CommandBarcodesButton, {4500, 60, 1815, 435}},
        {K::Button, nullptr, "Command5", none, M::QuantityBarcodesButton, {4500, 540, 1815, 435}},
        {K::Button, nullptr, "Command6", none, M::AboutButton, {6360, 60, 1155, 915}},

        {K::Frame, nullptr, "Frame1", none, M::FileNameFrame, {60, 960, 7455, 735}},
        {K::NavyLabel, "Frame1", "Label1", none, M::OutputFileLabel, {120, 300, 1680, 255}},
        {K::TextBox, "Frame1", nullptr, C::Text1, {}, {1800, 240, 5415, 375}},

        // Header and terminator frames are laid out alike: "Characher (ASCII)", "None", "String", then the list
        // and the string box under their options.
        {K::Frame, nullptr, "Frame2", none, M::HeaderFrame, {60, 1740, 7455, 1095}},
        {K::Option, "Frame2", nullptr, C::Option1, M::CharacterOption, {240, 240, 1815, 255}, G::Header},
        {K::Option, "Frame2", nullptr, C::Option5, M::NoneOption, {2160, 240, 1215, 255}, G::Header},
        {K::Option, "Frame2", nullptr, C::Option2, M::StringOption, {3480, 240, 1215, 255}, G::Header},
        {K::List, "Frame2", nullptr, C::Combo1, {}, {240, 600, 1575, 315}},
        {K::TextBox, "Frame2", nullptr, C::Text2, {}, {3480, 600, 3735, 375}},

        {K::Frame, nullptr, "Frame3", none, M::SeparatorsFrame, {60, 2880, 7455, 1455}},
        {K::Label, "Frame3", "Label2", none, M::RecordHeaderLabel, {540, 360, 1575, 240}},
        {K::List, "Frame3", nullptr, C::Combo2, {}, {540, 600, 1575, 315}},
        {K::Label, "Frame3", "Label3", none, M::BarcodeQuantityLabel, {3060, 360, 1575, 240}},
        {K::List, "Frame3", nullptr, C::Combo3, {}, {3060, 600, 1575, 315}},
        {K::Label, "Frame3", "Label4", none, M::RecordTerminatorLabel, {5640, 360, 1575, 240}},
        {K::List, "Frame3", nullptr, C::Combo4, {}, {5640, 600, 1575, 315}},
        {K::Check, "Frame3", nullptr, C::Check6, M::UseQuantityCheck, {5640, 960, 1575, 255}},
        {K::Label, "Frame3", "Label5", none, M::DateLabel, {8040, 360, 1335, 240}, G::None, true},
        {K::List, "Frame3", nullptr, C::Combo5, {}, {8040, 600, 1335, 315}, G::None, true},
        {K::Label, "Frame3", "Label6", none, M::SecondTerminatorLabel, {9480, 360, 1335, 240}, G::None, true},
        {K::List, "Frame3", nullptr, C::Combo6, {}, {9480, 600, 1335, 315}, G::None, true},

        // The barcode half and the quantity half, the latter 4080 twips to the right and narrower at the edge.
        {K::Frame, nullptr, "Frame6", none, M::FixedLengthFrame, {60, 4380, 7455, 1635}},
        {K::Check, "Frame6", nullptr, C::Check3, M::BarcodeFixedCheck, {240, 660, 1575, 255}},
        {K::Label, "Frame6", "Label12", none, M::BarcodeLengthLabel, {240, 915, 1575, 225}},
        {K::List, "Frame6", nullptr, C::Combo14, {}, {240, 1140, 1455, 315}},
        {K::Frame, "Frame6", "Frame7", none, {}, {1920, 120, 1455, 735}},
        {K::Option, "Frame7", nullptr, C::Option10, M::LeftOption, {120, 150, 1215, 255}, G::BarcodeAlign},
        {K::Option, "Frame7", nullptr, C::Option11, M::RightOption, {120, 420, 1215, 255}, G::BarcodeAlign},
        {K::Label, "Frame6", "Label8", none, M::FillerLabel, {1920, 915, 1455, 225}},
        {K::List, "Frame6", nullptr, C::Combo9, {}, {1920, 1140, 1455, 315}},
        {K::Check, "Frame6", nullptr, C::Check4, M::QuantityFixedCheck, {4320, 660, 1575, 255}},
        {K::Label, "Frame6", "Label11", none, M::QuantityLengthLabel, {4320, 915, 1575, 225}},
        {K::List, "Frame6", nullptr, C::Combo13, {}, {4320, 1140, 1455, 315}},
        {K::Frame, "Frame6", "Frame8", none, {}, {6000, 120, 1335, 735}},
        {K::Option, "Frame8", nullptr, C::Option13, M::LeftOption, {120, 150, 1095, 255}, G::QuantityAlign},
        {K::Option, "Frame8", nullptr, C::Option12, M::RightOption, {120, 420, 1095, 255}, G::QuantityAlign},
        {K::Label, "Frame6", "Label10", none, M::FillerLabel, {6000, 915, 1335, 225}},
        {K::List, "Frame6", nullptr, C::Combo12, {}, {6000, 1140, 1335, 315}},

        {K::Frame, nullptr, "Frame4", none, M::TerminatorFrame, {60, 6060, 7455, 1575}},
        {K::Option, "Frame4", nullptr, C::Option4, M::CharacterOption, {240, 240, 1815, 255}, G::Terminator},
        {K::Option, "Frame4", nullptr, C::Option6, M::NoneOption, {2160, 240, 1215, 255}, G::Terminator},
        {K::Option, "Frame4", nullptr, C::Option3, M::StringOption, {3480, 240, 1215, 255}, G::Terminator},
        {K::List, "Frame4", nullptr, C::Combo7, {}, {240, 600, 1575, 315}},
        {K::TextBox, "Frame4", nullptr, C::Text3, {}, {3480, 600, 3735, 375}},
        {K::Check, "Frame4", nullptr, C::Check1, M::EndMessageCheck, {240, 1080, 2580, 255}},
        {K::List, "Frame4", nullptr, C::Combo11, {}, {2880, 1080, 1575, 315}},

        {K::Frame, nullptr, "Frame5", none, M::HardwareFrame, {60, 7680, 7455, 1335}},
        {K::Label, "Frame5", "Label7", none, M::ComPortLabel, {240, 360, 2295, 240}},
        {K::List, "Frame5", nullptr, C::Combo8, {}, {240, 600, 2295, 315}},
        {K::Label, "Frame5", "Label9", none, M::BaudRateLabel, {2760, 360, 1695, 240}},
        {K::List, "Frame5", nullptr, C::Combo10, {}, {2760, 600, 1695, 315}},
        {K::Option, "Frame5", nullptr, C::Option7, M::CheckExistingOption, {4560, 180, 2775, 255}, G::ExistingFile},
        {K::Option, "Frame5", nullptr, C::Option8, M::OverwriteExistingOption, {4560, 450, 2775, 255}, G::ExistingFile},
        {K::Option, "Frame5", nullptr, C::Option9, M::AppendExistingOption, {4560, 720, 2775, 255}, G::ExistingFile},
        {K::Check, "Frame5", nullptr, C::Check2, M::ClearMemoryCheck, {4560, 990, 2775, 255}},
        {K::Check, "Frame5", nullptr, C::Check5, M::SplashCheck, {240, 1020, 1575, 255}, G::None, true},

        {K::Button, nullptr, "Command1", none, M::ResetButton, {60, 9120, 1815, 615}},
        {K::Button, nullptr, "Command2", none, M::SaveButton, {2820, 9120, 1935, 615}},
        {K::Button, nullptr, "Command3", none, M::ExitButton, {5700, 9120, 1815, 615}},
    };
    return rows;
}

// A frame's places count from its top edge, where the old toolkit drew the caption on the border line; here the caption
// stands above the line. A frame inside a captioned frame would then cross its parent's border: it starts below the
// caption instead, keeps its bottom, and its buttons share the height left evenly.
void keepInnerFramesBelowCaptions(QWidget *window)
{
    for (QGroupBox *inner : window->findChildren<QGroupBox *>()) {
        auto *outer = qobject_cast<QGroupBox *>(inner->parentWidget());
        if (!outer || outer->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(outer);
        option.text = outer->title();
        option.textAlignment = outer->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        const int below =
            outer->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, outer).bottom() + 2;
        const QRect place = inner->geometry();
        if (place.top() >= below)
            continue;
        inner->setGeometry(place.adjusted(0, below - place.top(), 0, 0));
        const QList<QWidget *> buttons = inner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        int taken = 0;
        for (const QWidget *button : buttons)
            taken += button->height();
        const int gap = std::max(0, (inner->height() - taken) / int(buttons.size() + 1));
        int y = gap;
        for (QWidget *button : buttons) {
            button->move(button->x(), y);
            y += button->height() + gap;
        }
    }
}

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
    setWindowTitle(KestrumMessages::MainCaption);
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

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twips(60, 60, 2415, 885));
    picture->setPixmap(suiteLogo(picture->size()));

    const QHash<QByteArray, QWidget *> named = buildControls();
    const auto clicked = [&named](const char *name) {
        return static_cast<QPushButton *>(named.value(QByteArray(name)));
    };
    // The charts and the About window are modal: the wizard takes no input until they are closed.
    connect(clicked("Command4"), &QPushButton::clicked, this, [this] { showChartWindow(Chart::WizardCommands, this); });
    connect(clicked("Command5"), &QPushButton::clicked, this, [this] { showChartWindow(Chart::Quantity, this); });
    connect(clicked("Command6"), &QPushButton::clicked, this, [this] { showAboutWindow(this); });
    connect(clicked("Command1"), &QPushButton::clicked, this, &Form12::resetDefault);
    connect(clicked("Command2"), &QPushButton::clicked, this, &Form12::saveParameters);
    // Exit ends the wizard at once, without a question and without saving.
    connect(clicked("Command3"), &QPushButton::clicked, this, &QWidget::close);
    static_cast<QLabel *>(named.value("Label1"))->setBuddy(control(Control::Text1));

    m_preview = label(this, "Preview", QString(), twips(60, PreviewTop, 7455, PreviewHeight), Navy);
    m_preview->setToolTip(KestrumMessages::sampleTip(QLatin1String(PreviewSample::Record)));
}

QHash<QByteArray, QWidget *> Form12::buildControls()
{
    QHash<QByteArray, QWidget *> named;
    std::map<OptionGroup, QButtonGroup *> groups;
    for (const FormRow &row : formRows()) {
        QWidget *parent = row.frame ? named.value(QByteArray(row.frame)) : this;
        const QString &caption = row.caption;
        const QRect place = twips(row.place[0], row.place[1], row.place[2], row.place[3]);
        QWidget *made = nullptr;
        switch (row.kind) {
        case RowKind::Frame:
            made = frame(parent, row.name, caption, place);
            break;
        case RowKind::Label:
        case RowKind::NavyLabel:
            made = label(parent, row.name, caption, place, row.kind == RowKind::NavyLabel ? Navy : LabelGrey);
            break;
        case RowKind::Button:
            made = button(parent, row.name, caption, place);
            break;
        case RowKind::Option: {
            QButtonGroup *&group = groups[row.group];
            if (!group) {
                group = new QButtonGroup(this);
                group->setExclusive(isExclusive(row.group));
            }
            made = group->exclusive() ? new QRadioButton(caption, parent) : new AlignmentButton(caption, parent);
            group->addButton(static_cast<QRadioButton *>(made));
            break;
        }
        case RowKind::Check:
            made = new QCheckBox(caption, parent);
            break;
        case RowKind::List: {
            // The Com Port list shows which number is the scanner, as TK4-MX's does.
            auto *combo = row.control == Control::Combo8 ? new PortList(parent) : new QComboBox(parent);
            combo->addItems(listEntries(row.control));
            greenOnBlack(combo);
            made = combo;
            break;
        }
        case RowKind::TextBox: {
            auto *edit = new QLineEdit(parent);
            edit->setMaxLength(std::numeric_limits<int>::max());
            greenOnBlack(edit);
            made = edit;
            break;
        }
        }
        if (row.name) {
            named.insert(QByteArray(row.name), made);
        } else {
            made->setObjectName(controlName(row.control));
            made->setGeometry(place);
            m_controls[static_cast<std::size_t>(row.control)] = made;
        }
        // Carried from the file to the file, never shown.
        if (row.hidden)
            made->hide();
    }
    keepInnerFramesBelowCaptions(this);
    return named;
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
    m_preview->setText(KestrumMessages::SampleLine + previewText(form));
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
        // Every place, since the user-wide copy is also what every job without a file of its own downloads with.
        QStringList written;
        for (const LocationOutcome &outcome : outcomes)
            if (outcome.written)
                written << QFileInfo(outcome.path).absoluteFilePath();
        MessageBox::information(this, KestrumMessages::Title, KestrumMessages::Saved,
                                KestrumMessages::writtenTo(written));
        offerJobMenuEntry(QFileInfo(outcomes.first().path).absolutePath());
    } else {
        const LocationOutcome first = outcomes.value(0);
        MessageBox::information(this, KestrumMessages::Title, KestrumMessages::WorkingCopyNotWritten,
                                KestrumMessages::whereAndWhy(QFileInfo(first.path).absoluteFilePath(), first.error));
    }
}

void Form12::offerJobMenuEntries(const QString &applications, const QString &dravonProgram)
{
    m_applications = applications;
    m_dravonProgram = dravonProgram;
}

void Form12::offerJobMenuEntry(const QString &folder)
{
    // The desktop's own Dravon entry starts in the home folder: that job needs no entry of its own.
    if (m_applications.isEmpty() || QDir(folder) == QDir::home() || m_entriesDeclined.contains(folder))
        return;
    const JobMenuEntry entry(folder, m_applications);
    if (entry.exists())
        return;
    if (MessageBox::question(this, KestrumMessages::Title, KestrumMessages::MenuEntryQuestion,
                             KestrumMessages::menuEntryDetail(entry.name(), folder)) == MessageBox::Answer::No) {
        m_entriesDeclined << folder;
        return;
    }
    if (const int error = entry.write(m_dravonProgram))
        MessageBox::information(this, KestrumMessages::Title, KestrumMessages::MenuEntryNotWritten,
                                KestrumMessages::whereAndWhy(entry.path(), systemText(error)));
    else
        MessageBox::information(this, KestrumMessages::Title, KestrumMessages::menuEntryWritten(entry.name()));
}

void Form12::refuse(const SaveRefusal &refusal)
{
    MessageBox::information(this, KestrumMessages::Title, KestrumMessages::refusal(refusal));
    QWidget *box = control(refusal.focus);
    if (refusal.focus == Control::Text1 && refusal.reason != SaveRefusal::FileNameEmpty)
        static_cast<QLineEdit *>(box)->selectAll();
    box->setFocus();
}
