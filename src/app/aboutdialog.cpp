/*
 * Runs two modal dialogs, one opened from the other. showAboutDialog puts a TaboutDialog on the
 * stack; its constructor builds picture, labels and buttons with the texts left empty, and
 * SetupWindow fills them from the free functions above the classes. The Acknowledgements button
 * runs a second dialog over the first, whose SetupWindow asks the image library for its version
 * text and shortens it. The text functions need no dialog, so they can be called on their own.
 */
#include "app/aboutdialog.h"

#include "app/help.h"
#include "platform/buildtime.h"
#include "ui/globals.h"
#include "view/imglib.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cstdint>

// Resources of a static library must be registered by name, outside any namespace.
static void initAboutResources() { Q_INIT_RESOURCE(corvane); }

namespace corvane {

namespace {

const QString kVersion = QStringLiteral("Version 0.5.0 (alpha)");

// The credit line's name is kept out of the executable's plain text: each byte of the
// table is shifted by a character of the key word, taken from its end backwards, added at
// even positions and subtracted at odd ones.
constexpr char kCreditPrefix[] = "Written with care by ";
// The array's length is the length of the decoded name, since creditLine turns each entry into one
// character.
constexpr std::array<std::uint8_t, 11> kCreditTable = {0xF6, 0xD9, 0x0A, 0x92, 0xFC, 0xE0,
                                                       0x05, 0xD7, 0x1D, 0xE5, 0x0E};
constexpr char kCreditKey[] = "Rookeries";
// Leaves out the literal's closing zero: 10 bytes less 1 gives 9 usable characters.
constexpr std::size_t kCreditKeyLength = sizeof kCreditKey - 1;

// Plain text format keeps Qt from reading a text as markup, which matters for the version text
// that comes from the image library. The object name lets a label be found by findChild.
QLabel* centredText(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

}  // namespace

// The hour is padded with a space and the other numbers with a zero. Clearing the lowest bit
// rounds the seconds down to an even number, so 7 gives 06 and 59 gives 58. The date goes in last,
// so nothing in the locale's month name can be taken for a place marker.
QString formatBuildDate(const QDateTime& when, const QLocale& locale)
{
    const QTime time = when.time();
    const QString date = locale.toString(when.date(), QStringLiteral("dd MMMM yyyy")).left(80);
    return QStringLiteral("%1:%2:%3  %4")
        .arg(time.hour(), 2)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second() & ~1, 2, 10, QLatin1Char('0'))
        .arg(date);
}

QString buildDateText()
{
    // The lambda runs once, on the first call, so the default locale of that moment stays in use
    // even if it is changed later.
    static const QString text = [] {
        const auto seconds = executableBuildTime();
        if (!seconds)
            return QStringLiteral("Build date unknown");
        return formatBuildDate(QDateTime::fromSecsSinceEpoch(*seconds), QLocale());
    }();
    return text;
}

// Walks the table and the key in opposite directions. The table is longer than the key, so the key
// starts over: index 0 takes its last character, index 8 its first and index 9 its last again.
QString creditLine()
{
    QString name;
    for (std::size_t index = 0; index < kCreditTable.size(); ++index) {
        const auto shift = static_cast<std::uint8_t>(
            kCreditKey[kCreditKeyLength - 1 - index % kCreditKeyLength]);
        // The sum and difference are computed as int, and the cast keeps the low eight bits: 300
        // becomes 44 and -10 becomes 246. Without that wrap a value outside 0 to 255 would not
        // give a byte.
        const auto byte = static_cast<std::uint8_t>(
            index % 2 == 0 ? kCreditTable[index] + shift : kCreditTable[index] - shift);
        name += QChar::fromLatin1(static_cast<char>(byte));
    }
    return QString::fromLatin1(kCreditPrefix) + name;
}

QString acknowledgedLibraryText(const QString& version)
{
    const qsizetype registered = version.indexOf(QStringLiteral("Registered"));
    return registered < 0 ? version : version.left(registered);
}

TpictureButton::TpictureButton(QWidget* parent) : QAbstractButton(parent)
{
    // Has to come before the load: until the static library's resources are registered, the
    // ":/corvane" path finds nothing and the image stays null.
    initAboutResources();
    image.load(QStringLiteral(":/corvane/CORVANE_BITMAP.bmp"));
    setFocusPolicy(Qt::NoFocus);  // a picture: the keyboard stays on the buttons
    // Follows the load because sizeHint reads the size of the loaded image.
    setFixedSize(sizeHint());
}

QSize TpictureButton::sizeHint() const { return image.size(); }

void TpictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

TaboutDialog::TaboutDialog(QWidget* parent) : Tdialog(parent, QStringLiteral("About"))
{
    buildControls();
}

void TaboutDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    picture = new TpictureButton(this);
    picture->setObjectName(QStringLiteral("picture"));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    version = centredText(this, QStringLiteral("version"));
    buildDate = centredText(this, QStringLiteral("buildDate"));
    credit = centredText(this, QStringLiteral("credit"));
    alpha = centredText(this, QStringLiteral("alpha"));
    for (QLabel* label : {version, buildDate, credit, alpha})
        layout->addWidget(label);

    auto* row = new QHBoxLayout;
    acknowledgements = new QPushButton(QStringLiteral("&Acknowledgements"), this);
    acknowledgements->setObjectName(QStringLiteral("acknowledgements"));
    // Without this the button would become the default whenever it had the focus; now Enter keeps
    // meaning OK.
    acknowledgements->setAutoDefault(false);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    row->addStretch(1);
    row->addWidget(acknowledgements);
    row->addWidget(ok);
    row->addStretch(1);
    // Hands the row, created without a parent, over to the outer layout, which then owns it.
    layout->addLayout(row);

    connect(acknowledgements, &QPushButton::clicked, this, &TaboutDialog::showAcknowledgements);
    connect(ok, &QPushButton::clicked, this, &TaboutDialog::accept);
}

// Only the four labels can be looked up; the ids of the picture and the button give null like an
// unknown id, so a caller has to check.
QLabel* TaboutDialog::text(int id) const
{
    switch (id) {
    case eID_VERSION: return version;
    case eID_BUILD_DATE: return buildDate;
    case eID_CREDIT: return credit;
    case eID_ALPHA: return alpha;
    default: return nullptr;
    }
}

void TaboutDialog::SetupWindow()
{
    version->setText(kVersion);
    buildDate->setText(buildDateText());
    credit->setText(creditLine());
    alpha->setText(QStringLiteral("(alpha)"));
    ok->setFocus();
}

void TaboutDialog::showAcknowledgements()
{
    TacknowledgementsDialog dialog(this);
    execDialog(dialog);
}

// QDialog sends both accept and reject through done, so OK and Escape alike pass here.
void TaboutDialog::done(int result)
{
    // Leaving the About box closes the program's help, as leaving the program does.
    if (pGlobals != nullptr)
        closeHelp(pGlobals->helpFile);
    Tdialog::done(result);
}

TacknowledgementsDialog::TacknowledgementsDialog(QWidget* parent)
    : Tdialog(parent, QStringLiteral("Acknowledgements"))
{
    buildControls();
}

void TacknowledgementsDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("GIF viewing"), this));
    gifCredit = centredText(this, QStringLiteral("gifCredit"),
                            QStringLiteral("Corvane's own GIF decoder, written from the format's description"));
    layout->addWidget(gifCredit);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Most Other Graphic Formats"), this));
    libraryVersion = centredText(this, QStringLiteral("libraryVersion"));
    // The library decides how long its text is, so the label wraps it instead of widening the
    // dialog.
    libraryVersion->setWordWrap(true);
    layout->addWidget(libraryVersion);

    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    row->addStretch(1);
    row->addWidget(ok);
    row->addStretch(1);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TacknowledgementsDialog::accept);
}

void TacknowledgementsDialog::SetupWindow()
{
    // Zero-filled, so the buffer reads as an empty text if the call writes nothing into it.
    char version[512] = {};
    GetImgLibVersion(version, sizeof version);
    libraryVersion->setText(acknowledgedLibraryText(QString::fromUtf8(version)));
}

void showAboutDialog(QWidget* parent)
{
    TaboutDialog dialog(parent);
    execDialog(dialog);
}

}  // namespace corvane
