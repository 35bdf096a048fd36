/*
 * Shows two files side by side and turns the user's answer into a dialog result. The constructor
 * creates ten labels, five for the source and then five for the destination; SetupWindow fills
 * them later in the same order, and text() maps the consecutive control ids onto the same array.
 * That order ties the three together, so a change to it has to be made in all of them. The buttons
 * and reject() both end the dialog through done() with an eMA_ value.
 */
#include "fileops/overwritedialog.h"

#include "model/dirent.h"
#include "model/fileent.h"
#include "ui/accessletters.h"
#include "ui/displayfont.h"
#include "ui/nametext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QString latin(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string directoryOfPath(const std::string& path)
{
    // A path without a backslash comes back whole. A backslash at index 2 is the one after 'd:',
    // so three characters are kept there; 'd:' alone would no longer name the root.
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return path;
    return path.substr(0, slash == 2 ? 3 : slash);
}

ToverwriteDialog::ToverwriteDialog(QWidget* parent, TfileEntry& source, const std::string& target,
                                   TfileEntry& existing)
    : Tdialog(parent, QStringLiteral("Verify Overwrite")),
      source(source),
      target(target),
      existing(existing)
{
    buildControls();
}

void ToverwriteDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int index = 0; index < 10; ++index)
        texts[index] = new QLabel(this);
    for (int side = 0; side < 2; ++side) {
        // Each side has five labels and three grid rows, of which it fills two, so the destination
        // starts at label 5 and row 3.
        const int first = side * 5;
        const int row = side * 3;
        grid->addWidget(new QLabel(side == 0 ? QStringLiteral("Source") : QStringLiteral("Destination"),
                                   this),
                        row, 0);
        grid->addWidget(texts[first], row, 1, 1, 4);  // the directory
        grid->addWidget(texts[first + 1], row + 1, 1);  // name, size, attributes, date
        grid->addWidget(texts[first + 2], row + 1, 2);
        grid->addWidget(texts[first + 3], row + 1, 3);
        grid->addWidget(texts[first + 4], row + 1, 4);
        texts[first + 2]->setAlignment(Qt::AlignRight);
    }
    for (QLabel* label : texts)
        label->setFont(displayFont());
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Do you wish to overwrite the destination?"), this));

    auto* row = new QHBoxLayout;
    row->addStretch();
    const struct {
        const char* caption;
        int result;
    } buttons[] = {{"&Yes", eMA_YES}, {"&No", eMA_NO}, {"&Cancel", eMA_CANCEL}};
    for (const auto& choice : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(choice.caption), this);
        // The lambda gets its own copy, because `choice` and `buttons` are gone when the button is
        // clicked.
        const int result = choice.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        if (result == eMA_YES)
            button->setDefault(true);
        row->addWidget(button);
    }
    layout->addLayout(row);
}

void ToverwriteDialog::SetupWindow()
{
    const std::string sourceDir = source.pDir != nullptr ? source.pDir->path : std::string();
    const std::string values[10] = {
        sourceDir,           std::string(source.name()),   source.sizeText(),
        source.attributeText(), source.dateText(),         directoryOfPath(target),
        std::string(existing.name()), existing.sizeText(), existing.attributeText(),
        existing.dateText(),
    };
    for (int index = 0; index < 10; ++index) {
        // Directories and names go through nameText; sizes, attributes and dates are plain
        // Latin-1.
        const bool isName = index == 0 || index == 1 || index == 5 || index == 6;
        texts[index]->setText(isName ? nameText(values[index]) : latin(values[index]));
    }
}

QLabel* ToverwriteDialog::text(int id) const
{
    // The ids run without a gap, so 196 gives texts[5], the destination's directory.
    if (id < eID_SOURCE_DIR || id > eID_TARGET_DATE)
        return nullptr;
    return texts[id - eID_SOURCE_DIR];
}

// Qt's own reject() would end the dialog with 0; this gives Esc the same result as the Cancel
// button.
void ToverwriteDialog::reject() { done(eMA_CANCEL); }

bool ToverwriteDialog::PreProcessMsg(const TkeyMsg& msg) { return pressAccessLetter(*this, msg); }

}  // namespace corvane
