/*
 * Lays out one or two labels in a row whose height follows the display font. makeField gives both
 * the same font and height, so they line up; the constructor builds the value field, and the first
 * setLabel adds the other in front. Until then label() returns an empty string. Colours and font
 * are taken when the widgets are made, not followed afterwards.
 */
#include "ui/title.h"

#include "ui/displayfont.h"
#include "ui/syscolours.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvane {

namespace {

constexpr int kMargin = 2;        // one layout unit on every side
constexpr int kFieldFrame = 2;    // a field's border and the space inside it
constexpr int kLabelWidth = 10;   // characters

QLabel* makeField(QWidget* parent)
{
    auto* field = new QLabel(parent);
    field->setTextFormat(Qt::PlainText);  // paths and names are never markup
    field->setFont(displayFont());
    field->setIndent(0);
    field->setMargin(1);
    // With a line height of 16 the field is 16 + 2 * 2 = 20 pixels high.
    field->setFixedHeight(displayLineHeight() + 2 * kFieldFrame);
    return field;
}

}  // namespace

Ttitle::Ttitle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ttitle"));
    // A plain child widget does not paint its own background; with this set, Qt fills it with the
    // palette's Window colour chosen below.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, systemColour(eSC_BTNFACE));
    colours.setColor(QPalette::WindowText, systemColour(eSC_BTNTEXT));
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(kMargin);
    valueLabel = makeField(this);
    valueLabel->setObjectName(QString::number(eID_VALUE));
    valueLabel->setFrameShape(QFrame::Panel);
    valueLabel->setFrameShadow(QFrame::Sunken);
    valueLabel->setLineWidth(1);
    valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long value is cut at the strip's edge instead of widening it.
    valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    valueLabel->setMinimumWidth(0);
    row->addWidget(valueLabel, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void Ttitle::setLabel(const QString& label)
{
    // Later calls reuse the field and change only its text.
    if (labelLabel == nullptr) {
        labelLabel = makeField(this);
        labelLabel->setObjectName(QString::number(eID_LABEL));
        labelLabel->setAlignment(Qt::AlignCenter);
        labelLabel->setFixedWidth(kLabelWidth * displayCharWidth() + 2 * kFieldFrame);
        // The cast relies on the constructor having installed a QHBoxLayout. Index 0 puts the
        // label before the value, which keeps the stretch.
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, labelLabel);
    }
    labelLabel->setText(label);
}

void Ttitle::setText(const QString& text) { valueLabel->setText(text); }

QString Ttitle::label() const { return labelLabel != nullptr ? labelLabel->text() : QString(); }

QString Ttitle::text() const { return valueLabel->text(); }

// The width is 0 because the horizontal policy ignores it; the height counts, being fixed. A line
// height of 16 gives 16 + 4 + 4 = 24.
QSize Ttitle::sizeHint() const
{
    return QSize(0, displayLineHeight() + 2 * kFieldFrame + 2 * kMargin);
}

}  // namespace corvane
