#pragma once
// CFtpApiDataClient: the data connection of one listing or retrieval of the
// ftp: link service. The control client (CFtpApiClient) creates it before
// PORT; it listens on a free port of the control connection's local address
// and accepts one connection, from the control connection's peer only. A
// listing stays in its receive stream until the link window has read it
// (ReadLine); a retrieval is written to the control client's local file,
// in blocks once more than 256,000 bytes are held, and the rest when the
// server closes the connection. Progress and the end go to the control
// client, which deletes this connection.

#include "net/Client.h"
#include "platform/core/File.h"
#include "platform/core/String.h"

class CFtpApiClient;

class CFtpApiDataClient : public CClient {
 public:
  // nKind is the data command's kind (5 retr, 8 list); nSerial names this
  // connection in the WM_FTP_TRANSFER_DONE it posts.
  CFtpApiDataClient(CFtpApiClient* pControl, int nKind, int nSerial);
  ~CFtpApiDataClient() override;

  // The next line of the received listing, its line end included (a last
  // line without one comes as it is; FtpReadListingLine); FALSE when no line
  // is left (or the listing has not ended yet).
  BOOL ReadLine(CString& strLine);
  // Bytes of the listing once it has ended, else 0.
  int GetListingLength() const { return m_nListingLength; }
  // Bytes written to the file so far.
  long long GetByteCount() const { return m_nByteCount; }
  int GetSerial() const { return m_nSerial; }
  int GetKind() const { return m_nKind; }
  // The command ended without this connection: it stops, its file is
  // closed, and nothing more is written or reported.
  void Abandon();

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

 private:
  void OnAccepted();
  void OnData();
  void OnEnd();
  void Fail();
  // Writes what the receive stream holds to the file and empties it.
  bool WriteHeld();
  bool CloseFile();

  CFtpApiClient* m_pControl;
  int m_nKind;
  int m_nSerial;
  int m_nListingLength = 0;
  long long m_nByteCount = 0;
  size_t m_nReadPos = 0;
  CFile m_file;
  BOOL m_bFileOpen = FALSE;
  bool m_bEnded = false;
};
