/*
 * Words the question for an unreadable drive and turns the answer of the message box into a yes or
 * no.
 */
#include "ui/notready.h"

#include "ui/dialogs.h"

namespace corvane {

bool askToTryAgain(QWidget* owner, char letter, TdiskReadiness readiness)
{
    const QChar drive = QChar::fromLatin1(letter).toUpper();
    // A readiness other than eDR_NO_ANSWER is worded as a missing disk.
    const bool answered = readiness != eDR_NO_ANSWER;
    const QString problem = answered ? QStringLiteral("There is no disk in drive ") + drive + QStringLiteral(":.")
                                     : QStringLiteral("Drive ") + drive + QStringLiteral(": does not answer.");
    const QString caption = answered ? QStringLiteral("No disk present.") : QStringLiteral("Drive not answering.");
    // An answer other than Yes counts as not trying again.
    return messageBox(owner, problem + QStringLiteral("\nDo you wish to try again?"), caption, eMI_QUESTION,
                      eMB_YESNO) == eMA_YES;
}

}  // namespace corvane
