/*
 * Shows message boxes and runs modal dialogs through one replaceable seam, which is Qt's own
 * unless setDialogSeam has installed another. messageBox packs its arguments into a request for
 * the seam, while execDialog prepares, sizes and centres the dialog before handing it over.
 * Tdialog adds a set-up step that runs once and a check that must pass before OK closes it.
 */
#include "ui/dialogs.h"

#include "ui/validators.h"

#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace corvane {

namespace {

QMessageBox::Icon qtIconOf(TmessageIcon icon)
{
    switch (icon) {
    case eMI_STOP: return QMessageBox::Critical;
    case eMI_QUESTION: return QMessageBox::Question;
    case eMI_INFORMATION: return QMessageBox::Information;
    case eMI_EXCLAMATION: return QMessageBox::Warning;
    case eMI_NONE: break;
    }
    return QMessageBox::NoIcon;
}

struct TbuttonChoice {
    QMessageBox::StandardButton button;
    TmessageAnswer answer;
};

// The order matters: showMessage adds the buttons in this order and makes the first one the
// default, so Yes or OK answers the Enter key.
std::vector<TbuttonChoice> choicesOf(TmessageButtons buttons)
{
    switch (buttons) {
    case eMB_OK: return {{QMessageBox::Ok, eMA_OK}};
    case eMB_OKCANCEL: return {{QMessageBox::Ok, eMA_OK}, {QMessageBox::Cancel, eMA_CANCEL}};
    case eMB_YESNO: return {{QMessageBox::Yes, eMA_YES}, {QMessageBox::No, eMA_NO}};
    case eMB_YESNOCANCEL:
        return {{QMessageBox::Yes, eMA_YES},
                {QMessageBox::No, eMA_NO},
                {QMessageBox::Cancel, eMA_CANCEL}};
    }
    return {{QMessageBox::Ok, eMA_OK}};
}

// Closing a box without a button (Escape, the window's close button) counts as the
// button a person would mean by it: Cancel where there is one, else No, else OK.
TmessageAnswer dismissAnswerOf(TmessageButtons buttons)
{
    switch (buttons) {
    case eMB_OK: return eMA_OK;
    case eMB_YESNO: return eMA_NO;
    case eMB_OKCANCEL:
    case eMB_YESNOCANCEL: return eMA_CANCEL;
    }
    return eMA_CANCEL;
}

class TqtDialogSeam : public TdialogSeam {
public:
    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        QMessageBox box(qtIconOf(request.icon), request.caption, request.text,
                        QMessageBox::NoButton, request.owner);
        const std::vector<TbuttonChoice> choices = choicesOf(request.buttons);
        for (const TbuttonChoice& choice : choices)
            box.addButton(choice.button);
        box.setDefaultButton(choices.front().button);
        // The box needs its final size before centring, because centreOnScreen computes the
        // position from it.
        box.adjustSize();
        centreOnScreen(box);
        const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
        for (const TbuttonChoice& choice : choices) {
            if (choice.button == clicked)
                return choice.answer;
        }
        return dismissAnswerOf(request.buttons);
    }

    int runDialog(QDialog& dialog) override { return dialog.exec(); }
};

TqtDialogSeam qtSeam;
// Null means that Qt's seam is in use. The pointer is borrowed: nothing here deletes it, so an
// installed seam must outlive its use.
TdialogSeam* installedSeam = nullptr;

}  // namespace

TdialogSeam& dialogSeam() { return installedSeam != nullptr ? *installedSeam : qtSeam; }

TdialogSeam* setDialogSeam(TdialogSeam* seam)
{
    // The result can be null, and passing it back later restores the earlier state, Qt's seam
    // included.
    TdialogSeam* previous = installedSeam;
    installedSeam = seam;
    return previous;
}

QString applicationName() { return QStringLiteral("Corvane"); }

TmessageAnswer messageBox(QWidget* owner, const QString& text, const QString& caption,
                          TmessageIcon icon, TmessageButtons buttons)
{
    return dialogSeam().showMessage({owner, text, caption, icon, buttons});
}

int execDialog(QDialog& dialog)
{
    // Set-up comes before sizing, since filling in the controls can change the size the dialog
    // needs. A plain QDialog has no such step and is only sized and centred.
    if (auto* ownDialog = qobject_cast<Tdialog*>(&dialog))
        ownDialog->setup();
    dialog.adjustSize();
    centreOnScreen(dialog);
    return dialogSeam().runDialog(dialog);
}

void centreOnScreen(QWidget& window)
{
    // An empty size gives nothing to centre, so the window stays where it is.
    const QSize size = window.size();
    if (size.isEmpty())
        return;
    QScreen* screen = nullptr;
    // The parent's screen is preferred, so that a dialog opens on the monitor its owner is on; the
    // primary screen serves when there is no parent.
    if (const QWidget* parent = window.parentWidget())
        screen = parent->window()->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // The area's origin is added because a second monitor need not start at 0: with an area 1920
    // wide starting at x 1920, a window 400 wide goes to 1920 + 760 = 2680.
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

Tdialog::Tdialog(QWidget* parent, const QString& caption) : QDialog(parent)
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

void Tdialog::setup()
{
    if (setUpDone)
        return;
    // Set before the call, so a nested setup does nothing, and running the same dialog again keeps
    // what its controls hold.
    setUpDone = true;
    SetupWindow();
}

bool Tdialog::pressOk()
{
    if (!CanClose())
        return false;
    // The qualified call goes straight to the base class; an unqualified accept would come back
    // here through Tdialog::accept and never end.
    QDialog::accept();
    return true;
}

void Tdialog::accept() { pressOk(); }

bool Tdialog::CanClose()
{
    const QList<QLineEdit*> edits = findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits) {
        // Edits with no validator, or one of another type, are passed over, as are disabled ones,
        // whose text the user could not correct.
        const auto* validator = dynamic_cast<const TfilterValidator*>(edit->validator());
        if (validator == nullptr || !edit->isEnabled())
            continue;
        // The first invalid edit stops the check and gets the focus with its text selected, ready
        // to be retyped; later edits are not looked at in that round.
        if (!validator->valid(edit->text(), this)) {
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void Tdialog::SetupWindow() {}

bool Tdialog::event(QEvent* event)
{
    // Registered messages are tried first, and an event taken there does not reach QDialog.
    if (dispatchRegisteredMessage(event))
        return true;
    return QDialog::event(event);
}

void Tdialog::addOkCancelButtons(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // OK goes through accept and so through CanClose, while Cancel closes the dialog without
    // checking the edits.
    connect(ok, &QPushButton::clicked, this, &Tdialog::accept);
    connect(cancel, &QPushButton::clicked, this, &Tdialog::reject);
}

}  // namespace corvane
