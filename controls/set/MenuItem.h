// Entries of the owner-drawn popup menu: command items, separators, the two scroll arrows,
// and the shared image strip with its grey copy. Items take geometry and colours from the
// menu that owns them.
#pragma once
#include <afxwin.h>

#include <string>

#include "StateImage.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CMenuEx;

class ZYCONTROLS_API CMenuItemBase {
 public:
  virtual ~CMenuItemBase() = default;
  virtual void Delete() = 0;
  virtual int CalcWidth() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void Draw(HDC dc, CRect rect) = 0;

  CMenuEx* GetOwnerMenu() const { return m_pMenu; }
  void SetOwnerMenu(CMenuEx* menu) { m_pMenu = menu; }

 protected:
  CMenuEx* m_pMenu = nullptr;
};

class ZYCONTROLS_API CMenuItem : public CMenuItemBase {
 public:
  enum { em_flag_ok = 1, em_flag_disable = 2 };

  static CMenuItem* New(const char* text, unsigned long id, int image);
  CMenuItem(const char* text, unsigned long id, int image);

  void Delete() override { delete this; }
  int CalcWidth() override;
  int GetWidth() override;
  int GetHeight() override;
  void Draw(HDC dc, CRect rect) override;

  void SetText(const char* text);
  const char* GetText() const { return m_strText.c_str(); }
  void SetID(unsigned long id) { m_nID = id; }
  unsigned long GetID() const { return m_nID; }
  void SetImage(int index) { m_nImage = index; }
  int GetImageIndex() const { return m_nImage; }
  void SetChildMenu(CMenuEx* menu);
  CMenuEx* GetChildMenu() const { return m_pChildMenu; }
  void SetOk(int ok);
  int IsOk() const { return (m_nFlags & em_flag_ok) ? 1 : 0; }
  void Disable(int disable);
  int IsDisable() const { return (m_nFlags & em_flag_disable) ? 1 : 0; }
  void SetHotKey(char key) { m_cHotKey = key; }
  // Parses a trailing "(&X)": X upper-cased for a letter (TRUE), a space otherwise (FALSE);
  // a text without the marker keeps the previous key.
  BOOL SetHotKey(const char* text);
  char GetHotKey() const { return m_cHotKey; }
  static BOOL IsHotKeyValid(char key);
  BOOL IsHotKeyEqual(char key) const;
  HBITMAP GetImage() const { return nullptr; }

 protected:
  // Stores the sub-menu without making this item its parent.
  void StoreChildMenu(CMenuEx* menu) { m_pChildMenu = menu; }

 private:
  void SetFlag(int bit, int on);

  std::string m_strText;
  int m_nFlags = 0;
  int m_nImage = -1;
  unsigned long m_nID = 0;
  char m_cHotKey = ' ';
  CMenuEx* m_pChildMenu = nullptr;
};

class ZYCONTROLS_API CSeparateItem : public CMenuItemBase {
 public:
  static CSeparateItem* New() { return new CSeparateItem; }
  void Delete() override { delete this; }
  int CalcWidth() override { return 0; }
  int GetWidth() override;
  int GetHeight() override;
  void Draw(HDC dc, CRect rect) override;
};

class ZYCONTROLS_API CMenuScrollArrow : public CMenuItemBase {
 public:
  void Delete() override {}  // owned by the menu's arrow array
  int CalcWidth() override { return 0; }
  int GetWidth() override { return 0; }
  int GetHeight() override;
  void Draw(HDC dc, CRect rect) override;

  BOOL m_bDisable = FALSE;
  BOOL m_bPressed = FALSE;
  int m_nDirection = 0;  // 0 up, 1 down
};

class ZYCONTROLS_API CMenuImage : public CBitImage {
 public:
  enum E_IMAGE_STAT { em_image_normal = 0, em_image_gray = 1 };

  static CMenuImage* New() { return new CMenuImage; }
  void Delete() { delete this; }
  ~CMenuImage() override;

  // Copies the strip (the bitmap stays the caller's) and rebuilds the grey copy.
  void SetImage(const CBitImage& image);
  HBITMAP GetBmp(int stat) const;
  BOOL GetImageRect(int index, CRect& out) const;

 private:
  HBITMAP m_hGrayBmp = nullptr;
};

}  // namespace ZYNS
