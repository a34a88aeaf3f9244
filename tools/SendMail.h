// One e-mail with a plain-text part and attachments over SMTP (AUTH LOGIN, STARTTLS when offered).
#pragma once
#include <windows.h>
#include <winsock2.h>

#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

struct ZYTOOLS_API sMailInfo {
  char* m_pcUserName;
  char* m_pcUserPassWord;
  char* m_pcSenderName;
  char* m_pcSender;
  char* m_pcReceiver;
  char* m_pcTitle;
  char* m_pcBody;
  char* m_pcIPAddr;
  char* m_pcIPName;
  unsigned short m_nPort;  // the server's port, 25 unless set
  sMailInfo() { memset(this, 0, sizeof(*this)); m_nPort = 25; }
};

class ZYTOOLS_API CSendMail {
 public:
  CSendMail();
  virtual ~CSendMail();

  void AddFilePath(const char* path);
  void DeleteFilePath(const char* path);
  void DeleteAllPath();
  // true only when the server accepted every step, the message included.
  bool SendMail(sMailInfo& info);

 protected:
  bool CReateSocket(SOCKET& sock);
  bool Logon(SOCKET& sock);
  bool SendHead(SOCKET& sock);
  bool SendTextBody(SOCKET& sock);
  bool SendFileBody(SOCKET& sock);
  bool SendEnd(SOCKET& sock);
  void Char2Base64(char* out, const char* data, int length);
  void GetFileName(char* name, const char* path);
  int GetFileData(const char* path);

 private:
  CSendMail(const CSendMail&) = delete;
  CSendMail& operator=(const CSendMail&) = delete;
  bool SendRaw(SOCKET& sock, const char* data, size_t n);
  bool SendText(SOCKET& sock, const std::string& text);
  // Reads one whole (possibly multi-line) reply; its code, or -1.
  int ReadReply(SOCKET& sock);
  bool Command(SOCKET& sock, const std::string& line, int expected);
  bool StartTls(SOCKET& sock);
  void Close(SOCKET& sock);

  std::vector<std::string> m_vtFilePath;
  char m_cSendBuff[4096];
  char m_cReceiveBuff[1024];
  char* m_pcFileBuff;
  sMailInfo m_sMailInfo;
  void* m_pTls;      // SSL* while the session is encrypted
  void* m_pTlsCtx;   // SSL_CTX*
  std::string m_strReply;  // the last reply, all lines
  std::string m_strPending;
};

}  // namespace ZYNS
