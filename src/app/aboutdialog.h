#pragma once

// The About dialog (Alt+A): the program's picture, its version, when it was built and who
// made it, with a button that opens the Acknowledgements dialog, which credits the picture
// decoders and shows the image library's own version text.

#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QImage>
#include <QString>

class QDateTime;
class QLabel;
class QLocale;
class QPushButton;

namespace corvane {

// The build date text of a time in local time, in the user's locale:
// " 9:05:06  03 March 1996". Seconds are kept in steps of two, as the program's build
// stamp keeps them.
QString formatBuildDate(const QDateTime& when, const QLocale& locale);
// The build date text of the running executable, made on first use and kept for the rest
// of the run; "Build date unknown" when the executable cannot be read.
QString buildDateText();
// The credit line, whose name the program puts together from a stored table.
QString creditLine();
// The image library's version text as the Acknowledgements dialog shows it: cut before
// the first "Registered", whole when there is none.
QString acknowledgedLibraryText(const QString& version);

// The picture of the About dialog: a button with no text that draws the program's bitmap
// at its own size in its top-left corner.
class TpictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TpictureButton(QWidget* parent);

    const QImage& picture() const { return image; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
};

class TaboutDialog : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_TEMPLATE = 220,
        eID_PICTURE = 221,
        eID_VERSION = 223,
        eID_BUILD_DATE = 224,
        eID_CREDIT = 225,
        eID_ALPHA = 226,
        eID_ACKNOWLEDGEMENTS = 228,
    };

    explicit TaboutDialog(QWidget* parent);

    TpictureButton* pictureButton() const { return picture; }
    QLabel* text(int id) const;
    QPushButton* acknowledgementsButton() const { return acknowledgements; }
    QPushButton* okButton() const { return ok; }

    void done(int result) override;

protected:
    void SetupWindow() override;

private:
    void buildControls();
    void showAcknowledgements();

    TpictureButton* picture = nullptr;
    QLabel* version = nullptr;
    QLabel* buildDate = nullptr;
    QLabel* credit = nullptr;
    QLabel* alpha = nullptr;
    QPushButton* acknowledgements = nullptr;
    QPushButton* ok = nullptr;
};

class TacknowledgementsDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_TEMPLATE = 230, eID_LIBRARY_VERSION = 231 };

    explicit TacknowledgementsDialog(QWidget* parent);

    QLabel* gifCreditText() const { return gifCredit; }
    QLabel* libraryVersionText() const { return libraryVersion; }

protected:
    void SetupWindow() override;

private:
    void buildControls();

    QLabel* gifCredit = nullptr;
    QLabel* libraryVersion = nullptr;
};

// Opens the About dialog modally over parent.
void showAboutDialog(QWidget* parent);

}  // namespace corvane
