// Ready-made elements: static text, running clock, picture, solid bar, the alpha mix-in
// and a container that fades its image buttons with the pointer. Theme records are only
// referenced, never owned; a missing record draws nothing (a text without colour: black).
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "Primitive.h"
#include "Timer.h"
#include "Timing.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CColorProperty;
class CFontProperty;
class CImageProperty;

// Alpha of a drawn element (255 opaque).
class ZYCONTROLS_API CAlphaPrimitive {
 public:
  virtual ~CAlphaPrimitive();
  virtual void SetAlpha(BYTE alpha) { m_byAlpha = alpha; }
  BYTE GetAlpha() const { return m_byAlpha; }

 protected:
  BYTE m_byAlpha = 255;
};

// Shows its alpha children (255) while the pointer is over it or them, fades them (20)
// when it leaves from the background.
class ZYCONTROLS_API CAutoShowView : public CPrimitive {
 public:
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoChildMouseMessageNotify(CPrimitive* child, UINT message, CPoint point) override;
  // Fades the children; call once they are added.
  void Init() { ShowChild(FALSE); }

 protected:
  void ShowChild(BOOL show);

  int m_bChildHover = 0;
};

// Text style bits of CText.
enum : DWORD {
  em_text_center = 1,   // centre horizontally
  em_text_right = 2,    // right-align (not with centre)
  em_text_vcenter = 4,  // one line, centred vertically
  em_text_wrap = 8,     // wrap words
};

class ZYCONTROLS_API CText : public CPrimitive {
 public:
  CText();
  ~CText() override;

  void Draw(CDC* pDC) override;
  int DoRecalcSize(CSize& size) override { return RecalcSize(size); }
  // Always 0 (the const GetId still answers the element's id).
  virtual DWORD GetId() { return 0; }
  using CPrimitive::GetId;
  // The colour record's colour, black without one.
  virtual DWORD GetTextColor();

  void SetText(const char* text) { m_strText = text ? text : ""; }
  const CString& GetText() const { return m_strText; }
  void SetFont(const CFontProperty* font) { m_pFont = font; }
  void SetColor(const CColorProperty* color) { m_pColor = color; }
  void SetStyle(DWORD style) { m_dwTextStyle = style; }
  // Text style = (style OR add) AND NOT remove.
  void ModifyStyle(DWORD remove, DWORD add) { m_dwTextStyle = (m_dwTextStyle | add) & ~remove; }
  DWORD GetTextStyle() const { return m_dwTextStyle; }
  void SetMargin(CMargin margin) { m_margin = margin; }
  // Preferred size with the margins; the width bounds wrapped text. 0 without font.
  int RecalcSize(CSize& size);

 protected:
  DWORD GetTextFormat() const;

  const CColorProperty* m_pColor = nullptr;
  const CFontProperty* m_pFont = nullptr;
  CString m_strText;
  DWORD m_dwTextStyle = 0;
  CMargin m_margin{0, 1, 0, 1};
};

// A clock "%H:%M:%S" that runs from the local time of InitSysTime by elapsed ticks. The
// host delivers its timer only to top-level elements: place it directly under the handle.
class ZYCONTROLS_API CTimeText : public CText {
 public:
  CTimeText();
  ~CTimeText() override;

  void DoTimer(UINT timer_id) override;
  void InitSysTime();

 private:
  void TimeProc(UINT timer_id);
  void RefreshTime();

  CTiming m_time;
  DWORD m_dwLastTick = 0;
  timer<CTimeText> m_timer;
};

class ZYCONTROLS_API CPicture : public CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  // Smooth image stretching.
  void LeaveDrawState(CDC* pDC) const override;
  int DoRecalcSize(CSize& size) override { return RecalcSize(size); }
  void SetImage(const CImageProperty* image) { m_pImage = image; }
  // The size of the image's state 0; 0 without one.
  int RecalcSize(CSize& size);

 protected:
  const CImageProperty* m_pImage = nullptr;
};

// A solid bar (separator line) in the colour of its record.
class ZYCONTROLS_API CAstLine : public CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  virtual DWORD GetId() { return 0; }
  using CPrimitive::GetId;
  void SetLineProperty(const CColorProperty* color) { m_pColor = color; }

 protected:
  const CColorProperty* m_pColor = nullptr;
};

}  // namespace ZYNS
