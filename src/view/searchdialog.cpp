/*
 * Asks the user for a search query, its mode and two flags, checks them, and makes the accepted
 * result the engine's current search. SetupWindow loads the controls from the mode and query given
 * to the constructor and from the flags in pGlobals; CanClose checks the input and writes it back
 * to the same places. askForViewSearch then reads those values and hands them to TsearchScanner,
 * so the flags travel through pGlobals rather than through the dialog's own arguments.
 */
#include "view/searchdialog.h"

#include "model/filter.h"
#include "model/searchcontext.h"
#include "ui/accessletters.h"
#include "ui/globals.h"
#include "ui/validators.h"
#include "view/search.h"
#include "view/searchlines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

const QString kCaption = QStringLiteral("Search");

// Works on its by-value copy, so the caller's text keeps its case for the history and the query.
std::string upperCased(std::string text)
{
    upperCaseAscii(reinterpret_cast<unsigned char*>(text.data()), text.size());
    return text;
}

}  // namespace

// CanClose writes its results through mode and query, so the caller's variables must outlive the
// dialog.
TsearchDialog::TsearchDialog(QWidget* parent, int& mode, std::string& query)
    : Tdialog(parent, kCaption), mode(mode), query(query)
{
    buildControls();
}

void TsearchDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    box = new TsearchComboBox(this);
    box->setMinimumWidth(320);
    layout->addWidget(box);

    auto* options = new QHBoxLayout;
    auto* modeGroup = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    modes = new QButtonGroup(this);
    auto* text = new QRadioButton(QStringLiteral("&Text"), modeGroup);
    auto* binary = new QRadioButton(QStringLiteral("&Binary"), modeGroup);
    // These ids are how modeButton, the idClicked handler and CanClose tell the modes apart.
    modes->addButton(text, eID_TEXT);
    modes->addButton(binary, eID_BINARY);
    modeLayout->addWidget(text);
    modeLayout->addWidget(binary);
    options->addWidget(modeGroup);

    auto* flags = new QVBoxLayout;
    regex = new QCheckBox(QStringLiteral("&Regular Expressions"), this);
    caseSensitive = new QCheckBox(QStringLiteral("&Case Sensitive"), this);
    flags->addWidget(regex);
    flags->addWidget(caseSensitive);
    flags->addStretch();
    options->addLayout(flags);
    layout->addLayout(options);

    addOkCancelButtons(layout);

    // Created once but not yet active: setBinary attaches it to the edit or detaches it as the
    // mode changes.
    hexFilter = new TfilterValidator(QString::fromLatin1(kHexCharacters), this);

    // Picking an entry from the list accepts the dialog at once, like pressing OK.
    connect(box, &TsimpleComboBox::itemChosen, this, &TsearchDialog::accept);
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
        setBinary(id == eID_BINARY);
        controlClicked();
    });
    connect(regex, &QCheckBox::clicked, this, &TsearchDialog::controlClicked);
    connect(caseSensitive, &QCheckBox::clicked, this, &TsearchDialog::controlClicked);
}

QRadioButton* TsearchDialog::modeButton(int id) const
{
    return qobject_cast<QRadioButton*>(modes->button(id));
}

bool TsearchDialog::hexFilterAttached() const { return box->edit()->validator() == hexFilter; }

void TsearchDialog::SetupWindow()
{
    box->addHistory(pGlobals->searchHistory);
    box->setText(historyText(query));
    regex->setChecked(pGlobals->regex != 0);
    caseSensitive->setChecked(pGlobals->caseSensitive != 0);
    const bool binary = mode == kSearchBinary;
    modeButton(binary ? eID_BINARY : eID_TEXT)->setChecked(true);
    // setChecked does not emit idClicked, so the filter and the check boxes must be set to match
    // the mode here.
    setBinary(binary);
    box->edit()->setFocus();
}

// Binary mode only disables the two check boxes; their checked state survives, and CanClose stores
// it in either mode.
void TsearchDialog::setBinary(bool binary)
{
    regex->setEnabled(!binary);
    caseSensitive->setEnabled(!binary);
    if (binary)
        hexFilter->attach(box->edit());
    else
        hexFilter->detach(box->edit());
}

void TsearchDialog::controlClicked()
{
    if (pGlobals->quickDialogs != 0)
        box->edit()->setFocus();
}

bool TsearchDialog::PreProcessMsg(const TkeyMsg& msg) { return pressAccessLetter(*this, msg); }

// The result is false every time, so a check in CanClose can show its message and keep the dialog
// open in one return statement.
bool TsearchDialog::refuse(const QString& text)
{
    messageBox(this, text, kCaption, eMI_STOP);
    box->edit()->setFocus();
    return false;
}

bool TsearchDialog::checkExpression(const std::string& text)
{
    // Compiles the text in the case the search will use: when case does not matter, "abc" is
    // tested as "ABC". The flag comes from pGlobals, so CanClose must store it before calling
    // this.
    TRegexp expression(pGlobals->caseSensitive != 0 ? text : upperCased(text));
    switch (expression.status()) {
    case TRegexp::eRE_OK: return true;
    case TRegexp::eRE_ILLEGAL:
        return refuse(QStringLiteral("Query is an illegal regular expression."));
    default: return refuse(QStringLiteral("Query regular expression is too long."));
    }
}

// The edit's validator is left out on purpose: a Text query that does not fit the hex set
// and is then switched to Binary gets the Binary message below, not the filter's.
bool TsearchDialog::CanClose()
{
    const QString typed = box->text();
    // The length check counts the bytes of this converted text, not the characters of the QString.
    const std::string text = historyEntry(typed);
    if (text.size() >= static_cast<std::size_t>(kMaxLength))
        return refuse(QStringLiteral("Query is too long.\nMax length is %1").arg(kMaxLength));
    if (text.empty())
        return refuse(QStringLiteral("Query has a length of zero."));

    // Mode and flags are stored before the remaining checks, so they stay changed even if the
    // query is then refused.
    const bool binary = modes->checkedId() != eID_TEXT;
    mode = binary ? kSearchBinary : kSearchText;
    pGlobals->regex = regex->isChecked() ? 1 : 0;
    pGlobals->caseSensitive = caseSensitive->isChecked() ? 1 : 0;

    if (binary && !hexFilter->acceptsAll(typed))
        return refuse(QStringLiteral(
            "Binary Searches are made on pairs of hexidecimal digits, possibly separated by "
            "spaces.  Your query contains characters which are not hexidecimal digits."));
    if (!binary && pGlobals->regex != 0 && !checkExpression(text))
        return false;

    // Reached only when every check has passed, so refused text enters neither the history nor the
    // caller's query.
    pGlobals->searchHistory.add(text);
    query = text;
    return true;
}

// mode is a local copy that the dialog updates: setSearch gets the mode chosen there, while the
// caller's variable stays as it was.
bool askForViewSearch(QWidget* owner, int mode, const char* caption)
{
    std::string query;
    TsearchDialog dialog(owner, mode, query);
    if (execDialog(dialog) != QDialog::Accepted)
        return false;
    const bool regex = pGlobals == nullptr || pGlobals->regex != 0;
    const bool caseSensitive = pGlobals == nullptr || pGlobals->caseSensitive != 0;
    if (!TsearchScanner::instance().setSearch(query, mode, regex, caseSensitive)) {
        // The view spans a whole string literal, so data() is zero-terminated, as fromLatin1 needs
        // here.
        messageBox(owner, QString::fromLatin1(kUnableToSetSearchContext.data()), QString::fromLatin1(caption),
                   eMI_STOP);
        return false;
    }
    return true;
}

}  // namespace corvane
