#pragma once
// One launchable application: the record behind a launch-bar button and an
// application item of the Internet menu, which knows how to start its
// program. The string fields carry the names of the registry values that
// hold them.

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CArchive;
class CLaunchBar;
class CTooltipsButton;

class CApplicationInfo : public CObject {
 public:
  CApplicationInfo() = default;
  // Deletes the button when there is one.
  ~CApplicationInfo() override;

  // Archive form: the seven strings in field order, then IconIndex and the
  // applet number as 4-byte little-endian integers. The button is not stored.
  void Serialize(CArchive& ar) override;

  // Starts the program: ApplicationPath with the ApplicationParameter text
  // split into arguments, in WorkingDirectory when it is set and exists, with
  // no shell in between. A failure is shown in a message box; the caller's
  // current directory never changes. Returns 0. Built-in applets override it
  // to send their command; the bar is not used here.
  virtual int Launch(CLaunchBar* pBar);

  CString m_strApplicationPath;       // full path of the program file
  CString m_strApplicationParameter;  // command-line parameters; may be empty
  CString m_strWorkingDirectory;      // directory to start in; empty: none
  CString m_strDescription;           // long description, %1 in the messages
  CString m_strMenuItem;              // menu item text with an optional '&'
  CString m_strName;                  // registry key name and button tip
  CString m_strIconFile;              // icon source; empty: the program file
  LONG m_nIconIndex = 0;
  LONG m_nAppletNumber = 0;              // 0 external; 1 to 6 a built-in applet
  CTooltipsButton* m_pButton = nullptr;  // owned; null without a button
};
