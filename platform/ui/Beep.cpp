/*
 * Records the beep in an active CMessageBoxScript, or else beeps through Qt when a QApplication
 * exists.
 */
#include "platform/ui/Beep.h"

#include <QApplication>

#include "platform/ui/MessageBoxScript.h"

BOOL MessageBeep(UINT uType) {
  if (CMessageBoxScript* script = CMessageBoxScript::Active()) {
    script->RecordBeep(uType);
    return TRUE;
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  return TRUE;
}
