// The updater's own settings, Patchel1.ini in the installation folder, section [Settings]:
//   FileListKey       key of the file list's ENCN frame (shared with whoever writes the list)
//   DefaultAddress    base address used when Update.ini gives no IP
//   UpdatePublicKey   Ed25519 public key (64 hex digits) that signs the file list; empty:
//                     the list and the files are checked by their MD5 text alone
//   ConnectTimeout    seconds to connect (default 30)
//   LowSpeedTime      seconds below LowSpeedLimit bytes per second that end a transfer
//   LowSpeedLimit     (defaults 60 and 1)
#pragma once
#include <string>

struct CUpdSettings {
  std::string m_strFileListKey;
  std::string m_strDefaultAddress;
  std::string m_strPublicKey;
  long m_nConnectTimeout = 30;
  long m_nLowSpeedTime = 60;
  long m_nLowSpeedLimit = 1;

  void Read(const char* iniPath);
  // New download requests take the transfer limits from here.
  void Apply() const;
};
