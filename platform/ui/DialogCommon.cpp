// Registration of the common control classes.

#include "platform/ui/DialogPrivate.h"

void AfxRegisterScrollBarClass();
void AfxRegisterListViewClass();
void AfxRegisterProgressClass();
void AfxRegisterSpinClass();
void AfxRegisterRichEditClass();
void AfxRegisterToolTipClass();

void AfxRegisterCommonControlClasses() {
  AfxRegisterScrollBarClass();
  AfxRegisterListViewClass();
  AfxRegisterProgressClass();
  AfxRegisterSpinClass();
  AfxRegisterRichEditClass();
  AfxRegisterToolTipClass();
}
