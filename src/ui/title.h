#pragma once

// Ttitle: a one-line strip with a label and a value, in the display font, across the top of
// a disk window ("Directory:" and a path) or of the viewer ("File Name:" and a file).
// The value field is always there, recessed and stretching over the free width; the label
// field, borderless, centred and ten characters wide, appears in front of it with the
// first label set.

#include <QString>
#include <QWidget>

class QLabel;

namespace corvane {

class Ttitle : public QWidget {
    Q_OBJECT
public:
    // Field identifiers, as the strip's fields are known.
    enum { eID_LABEL = 1001, eID_VALUE = 1002 };

    explicit Ttitle(QWidget* parent);

    void setLabel(const QString& label);
    void setText(const QString& text);
    QString label() const;
    QString text() const;

    QLabel* labelField() const { return labelLabel; }
    QLabel* valueField() const { return valueLabel; }

    QSize sizeHint() const override;

private:
    QLabel* labelLabel = nullptr;
    QLabel* valueLabel = nullptr;
};

}  // namespace corvane
