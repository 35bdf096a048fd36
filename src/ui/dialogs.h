#pragma once

// Message boxes and modal dialogs. Every one the program opens goes through one seam,
// TdialogSeam: the program's own shows real Qt dialogs; a test installs a scripted one
// (tests/support/scriptedseam.h) that records what was asked and gives the answers.
//
//   messageBox(owner, text, caption, icon, buttons)  a message box, answered by a button
//   execDialog(dialog)                               runs a dialog modally: set-up once,
//                                                    centred on the screen, then the seam
//
// Dialogs derive from Tdialog: SetupWindow fills the controls before the dialog opens and
// CanClose is the OK logic (validation and handing the values back). A test can call
// setup() and pressOk() without running an event loop.

#include "ui/window.h"

#include <QDialog>
#include <QString>

class QLineEdit;

class QBoxLayout;

namespace corvane {

enum TmessageIcon { eMI_NONE, eMI_STOP, eMI_QUESTION, eMI_INFORMATION, eMI_EXCLAMATION };
enum TmessageButtons { eMB_OK, eMB_OKCANCEL, eMB_YESNO, eMB_YESNOCANCEL };
// The button the user chose; the values are those of the classic dialog results.
enum TmessageAnswer { eMA_OK = 1, eMA_CANCEL = 2, eMA_YES = 6, eMA_NO = 7 };

struct TmessageRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    TmessageIcon icon = eMI_NONE;
    TmessageButtons buttons = eMB_OK;
};

class TdialogSeam {
public:
    virtual ~TdialogSeam() = default;
    // Shows a message box and returns the button chosen.
    virtual TmessageAnswer showMessage(const TmessageRequest& request) = 0;
    // Runs an already set-up and centred dialog modally; returns its result
    // (QDialog::Accepted or QDialog::Rejected, or the value given to done()).
    virtual int runDialog(QDialog& dialog) = 0;
};

// The seam in force: the installed one, or the program's own.
TdialogSeam& dialogSeam();
// Installs a seam (nullptr restores the program's own) and returns the one it replaces.
TdialogSeam* setDialogSeam(TdialogSeam* seam);

// The program's name, the caption of messages that belong to no operation.
QString applicationName();

TmessageAnswer messageBox(QWidget* owner, const QString& text, const QString& caption,
                          TmessageIcon icon, TmessageButtons buttons = eMB_OK);

// Set-up (for a Tdialog), centring, then the seam's runDialog.
int execDialog(QDialog& dialog);

// Moves a top-level window so that it sits in the middle of its screen (the screen of its
// parent's window, else the primary one). Does nothing for an empty window rectangle.
void centreOnScreen(QWidget& window);

class Tdialog : public QDialog, public TwindowBase {
    Q_OBJECT
public:
    explicit Tdialog(QWidget* parent, const QString& caption = {});

    // Runs SetupWindow the first time; execDialog calls it.
    void setup();
    bool isSetUp() const { return setUpDone; }

    // The OK button: closes with QDialog::Accepted when CanClose agrees, otherwise the
    // dialog stays open. Returns whether it closed.
    bool pressOk();
    void accept() override;

    // The OK logic. The default checks every edit of the dialog that has a validator
    // (validators.h): the first whose text is not valid reports its error, takes the
    // focus, and keeps the dialog open.
    virtual bool CanClose();

protected:
    // Fills the controls before the dialog opens; the default does nothing.
    virtual void SetupWindow();

    // Adds the row of "OK" (the default button, running pressOk) and "Cancel" at the
    // right of `layout`.
    void addOkCancelButtons(QBoxLayout* layout);

    bool event(QEvent* event) override;

private:
    bool setUpDone = false;
};

}  // namespace corvane
