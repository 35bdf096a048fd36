/*
 * Lets the user pick a sort key and two options and turns the choice into one packed criteria
 * value. The criteria are held by reference: SetupWindow reads them into the buttons and CanClose
 * writes them back to the caller's object. Keys and button ids are linked by plain arithmetic,
 * done one way in buttonIdOfKey and the other way in CanClose, so the two must change together.
 */
#include "browse/filesortdialog.h"

#include "ui/accessletters.h"
#include "ui/globals.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace corvane {

namespace {

struct TkeyChoice {
    int id;
    const char* caption;
};

constexpr std::array kKeyChoices{
    TkeyChoice{TfileSortDialog::eID_NAME, "&Name"},
    TkeyChoice{TfileSortDialog::eID_EXTENSION, "&Extension"},
    TkeyChoice{TfileSortDialog::eID_DATE_TIME, "&Date and Time"},
    TkeyChoice{TfileSortDialog::eID_SIZE, "&Size"},
    TkeyChoice{TfileSortDialog::eID_NATURAL, "&Unsorted (Natural)"},
};

// No button has the id -1, so a key outside the range leaves every radio button unchecked. Key 1
// gives 101 - 1 + 1 = 101, the Name button.
int buttonIdOfKey(std::uint32_t key)
{
    if (key < kSortName || key > kSortNatural)
        return -1;
    return TfileSortDialog::eID_NAME - 1 + static_cast<int>(key);
}

}  // namespace

TfileSortDialog::TfileSortDialog(QWidget* parent, TsortCriteria& criteria)
    : Tdialog(parent, QStringLiteral("File Sort Criteria")), criteria(criteria)
{
    buildControls();
}

void TfileSortDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;

    auto* keyGroup = new QGroupBox(QStringLiteral("Sort Files By"), this);
    auto* keyLayout = new QVBoxLayout(keyGroup);
    keys = new QButtonGroup(this);
    for (const TkeyChoice& choice : kKeyChoices) {
        auto* button = new QRadioButton(QString::fromLatin1(choice.caption), keyGroup);
        keys->addButton(button, choice.id);
        keyLayout->addWidget(button);
    }
    groups->addWidget(keyGroup);

    auto* optionGroup = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionLayout = new QVBoxLayout(optionGroup);
    descending = new QCheckBox(QStringLiteral("Descending &Order"), optionGroup);
    pathIncluded = new QCheckBox(QStringLiteral("&Path Included"), optionGroup);
    optionLayout->addWidget(descending);
    optionLayout->addWidget(pathIncluded);
    optionLayout->addStretch();
    groups->addWidget(optionGroup);
    layout->addLayout(groups);

    addOkCancelButtons(layout);

    connect(keys, &QButtonGroup::idClicked, this, &TfileSortDialog::keyClicked);
}

QRadioButton* TfileSortDialog::keyButton(int id) const
{
    // Null for an id the group does not hold, since the cast passes a null button through.
    return qobject_cast<QRadioButton*>(keys->button(id));
}

void TfileSortDialog::SetupWindow()
{
    const int checkedId = buttonIdOfKey(criteria.key());
    // Any other key checks no button; the group must allow that.
    keys->setExclusive(false);
    // setChecked does not emit idClicked, so filling in the buttons cannot run keyClicked and
    // confirm the dialog before the user has chosen.
    for (QAbstractButton* button : keys->buttons())
        button->setChecked(keys->id(button) == checkedId);
    keys->setExclusive(true);
    descending->setChecked(!criteria.ascending());
    pathIncluded->setChecked(criteria.pathIncluded());

    QAbstractButton* focus = keys->checkedButton();
    (focus != nullptr ? focus : keys->button(eID_NAME))->setFocus();
}

void TfileSortDialog::keyClicked()
{
    if (pGlobals->quickDialogs != 0)
        pressOk();
}

bool TfileSortDialog::PreProcessMsg(const TkeyMsg& msg) { return pressAccessLetter(*this, msg); }

bool TfileSortDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    const int checkedId = keys->checkedId();
    // A checked button replaces the whole value by its bare key, 103 giving 103 - 101 + 1 = 3;
    // both flags are then set again from the boxes. With no button checked the old value stays as
    // the base, so a key without a button survives OK.
    if (checkedId >= eID_NAME && checkedId <= eID_NATURAL)
        criteria = TsortCriteria(static_cast<std::uint32_t>(checkedId - eID_NAME + 1));
    std::uint32_t value = criteria.value;
    value = descending->isChecked() ? value & ~kSortAscending : value | kSortAscending;
    value = pathIncluded->isChecked() ? value | kSortPathIncluded : value & ~kSortPathIncluded;
    criteria = TsortCriteria(value);
    return true;
}

}  // namespace corvane
