#pragma once

// The test double of the dialog seam. While a TscriptedSeam lives, every message box and
// dialog of the program goes to it instead of the screen: it records what was asked and
// answers from a script.
//
//   TscriptedSeam seam;
//   seam.answer(eMA_NO);                                // the next question gets No
//   seam.onDialog([](QDialog& d) {                      // the next dialog
//       auto& log = dynamic_cast<TlogDiskDialog&>(d);
//       log.edit()->setText("c");
//       return TscriptedSeam::pressOk(d);
//   });
//   runTheCommand();
//   ASSERT_EQ(seam.messages().size(), 1u);
//   EXPECT_EQ(seam.messages()[0].text, "...");
//
// A box with only OK needs no answer. A question or a dialog without a scripted answer
// fails the test and gets the safe answer (Cancel, or No where there is no Cancel; a
// dialog is rejected).

#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <deque>
#include <functional>
#include <vector>

namespace corvane {

class TscriptedSeam : public TdialogSeam {
public:
    using TdialogScript = std::function<int(QDialog& dialog)>;

    struct TdialogRun {
        QString className;  // the dialog's class, e.g. "corvane::TlogDiskDialog"
        QString caption;
        int result = 0;
    };

    TscriptedSeam() : previous(setDialogSeam(this)) {}
    ~TscriptedSeam() override { setDialogSeam(previous); }
    TscriptedSeam(const TscriptedSeam&) = delete;
    TscriptedSeam& operator=(const TscriptedSeam&) = delete;

    // Queues the answer to the next message box that has more than an OK button.
    void answer(TmessageAnswer answer) { answers.push_back(answer); }
    // Queues the script of the next dialog; it returns the dialog's result.
    void onDialog(TdialogScript script) { scripts.push_back(std::move(script)); }

    const std::vector<TmessageRequest>& messages() const { return asked; }
    const std::vector<TdialogRun>& dialogs() const { return ran; }
    void clear()
    {
        asked.clear();
        ran.clear();
    }

    // Scripts for onDialog: press OK (the dialog's OK logic runs and may keep it open),
    // press Cancel.
    static int pressOk(QDialog& dialog)
    {
        if (auto* own = qobject_cast<Tdialog*>(&dialog))
            return own->pressOk() ? QDialog::Accepted : QDialog::Rejected;
        dialog.accept();
        return dialog.result();
    }
    static int pressCancel(QDialog& dialog)
    {
        dialog.reject();
        return QDialog::Rejected;
    }

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        asked.push_back(request);
        if (request.buttons == eMB_OK)
            return eMA_OK;
        if (!answers.empty()) {
            const TmessageAnswer next = answers.front();
            answers.pop_front();
            return next;
        }
        ADD_FAILURE() << "unscripted question: \"" << request.text.toStdString()
                      << "\" (caption \"" << request.caption.toStdString() << "\")";
        return request.buttons == eMB_YESNO ? eMA_NO : eMA_CANCEL;
    }

    int runDialog(QDialog& dialog) override
    {
        // Recorded in the order the dialogs open, also when one opens another.
        const std::size_t index = ran.size();
        ran.push_back({QString::fromLatin1(dialog.metaObject()->className()),
                       dialog.windowTitle(), QDialog::Rejected});
        if (scripts.empty()) {
            ADD_FAILURE() << "unscripted dialog: " << ran[index].className.toStdString()
                          << " \"" << ran[index].caption.toStdString() << "\"";
            return QDialog::Rejected;
        }
        const TdialogScript script = std::move(scripts.front());
        scripts.pop_front();
        const int result = script(dialog);
        ran[index].result = result;
        return result;
    }

private:
    TdialogSeam* previous = nullptr;
    std::deque<TmessageAnswer> answers;
    std::deque<TdialogScript> scripts;
    std::vector<TmessageRequest> asked;
    std::vector<TdialogRun> ran;
};

}  // namespace corvane
