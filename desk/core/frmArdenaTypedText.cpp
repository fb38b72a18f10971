// frmArdena's check of the typed text: the latin1 databases would keep "?" for what does not fit.
#include "desk/core/frmArdena.h"

#include "desk/config/CodePageText.h"

bool frmArdena::TextsFitDatabase(const QStringList &texts)
{
    const QString outside = CharactersOutsideCodePage(texts);
    if (outside.isEmpty())
        return true;
    ShowMessage(QStringLiteral("Ardena II"), OutsideCodePageMessage(outside));
    return false;
}

bool frmArdena::MessageFitsDatabase()
{
    // What a send or "Save for later use" stores: the caller, the answers, the note, the initials.
    const CallInputs in = CurrentCallInputs();
    return TextsFitDatabase({in.callerCompany, in.callerPerson, in.callerCity, in.callerPhoneNr, in.youveBeenText,
        in.theCallerText, in.emailOrTel, in.moreInfos, in.userInitials});
}
