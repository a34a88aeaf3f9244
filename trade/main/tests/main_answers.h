// Answers every box and dialog a run shows, in order, keeping what each showed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "main_fixture.h"

namespace main_test {

// The answers in turn (a button id each); a box past the last answer gets No (or OK when it has
// no No), so that an unexpected box ends the run and shows up in the list.
class Answers {
 public:
  explicit Answers(std::vector<int> answers)
      : m_answers(std::move(answers)), m_answerer([this](HWND box) { return Step(box); }) {}
  const std::vector<Shown>& shown() const { return m_shown; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& s : m_shown) out.push_back(s.text);
    return out;
  }

 private:
  bool Step(HWND box) {
    if (box == m_last) return false;  // still closing
    m_last = box;
    std::string text = ConfirmText(box);
    if (dynamic_cast<CConfirmDlg*>(CWnd::FromHandlePermanent(box)) == nullptr) text = BoxText(box);
    m_shown.push_back({BoxAnswerer::Text(box), text});
    int id = m_shown.size() <= m_answers.size() ? m_answers[m_shown.size() - 1] : (GetDlgItem(box, IDNO) ? IDNO : IDOK);
    if (id == -IDOK) {  // tick "下次不再提醒", then OK
      BoxAnswerer::Click(box, trade_ui::IDC_REMIND);
      id = IDOK;
    } else if (id == -IDCANCEL) {
      BoxAnswerer::Click(box, trade_ui::IDC_REMIND);
      id = IDCANCEL;
    }
    BoxAnswerer::Click(box, id);
    return false;
  }
  std::vector<int> m_answers;
  std::vector<Shown> m_shown;
  HWND m_last = nullptr;
  BoxAnswerer m_answerer;
};

}  // namespace main_test
