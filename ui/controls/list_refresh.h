#pragma once
// LListRefresh: the rows of a list window kept current while another process (the service,
// another desktop) changes the records they come from. Once a second the refresher reads the
// change stamps of the list's tables (LReadTableChangeStamp); when one moved since the list was
// last filled it runs the window's own fill, then selects again the rows whose key (the text of
// the key column) was selected and puts the rows back at the scroll position they had.
//
// It waits while a window is modal over the list's (a question, a record window opened from the
// list): the code that opened it may still count on the rows it saw. A fill of the window's own
// (a filter changed, a record saved from the window) calls Filled, so that its change is not
// filled twice.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/window/timer_owner.h"

class LWindow;

class LListRefresh final : public LTimerOwner {
 public:
  static constexpr int64_t kIntervalMs = 1000;

  LListRefresh() = default;
  ~LListRefresh() { Stop(); }

  // Watches the record folders tables for the list listId of window, whose rows are told apart by
  // the text of keyColumn; fill fills the list as the window does. The stamps read now are the
  // list's: call it after the window's first fill.
  void Watch(LWindow* window, int listId, int keyColumn, std::vector<std::string> tables, std::function<void()> fill);
  // Stops watching (the window's destroy operation calls it).
  void Stop();
  // The window is about to fill the list from the records: the stamps as they stand now are its
  // (read before the records, a change made during the reading is filled at the next turn).
  void Filled();
  // Fills the list again, keeping selection and scroll position, when a stamp moved since the
  // last fill. True when it filled.
  bool RefreshIfChanged();
  // Fills the list again through fill, keeping the selected keys and the scroll position.
  void RefillKeeping();

  void OnTimer(int timerId) override;

 private:
  std::string Stamps() const;
  bool ModalOverList() const;

  LWindow* m_window = nullptr;
  int m_list = 0;
  int m_keyColumn = 0;
  std::vector<std::string> m_tables;
  std::function<void()> m_fill;
  std::string m_stamps;
};
