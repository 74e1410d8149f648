#include "ui/controls/list_refresh.h"

#include <algorithm>

#include "foundation/store/table_index.h"
#include "platform/views/window.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"

namespace {
constexpr int kRefreshTimer = 1;
}  // namespace

void LListRefresh::Watch(LWindow* window, int listId, int keyColumn, std::vector<std::string> tables,
                         std::function<void()> fill) {
  m_window = window;
  m_list = listId;
  m_keyColumn = keyColumn;
  m_tables = std::move(tables);
  m_fill = std::move(fill);
  Filled();
  (void)SetPollTimer(kRefreshTimer, kIntervalMs);
}

void LListRefresh::Stop() {
  KillAllTimers();
  m_window = nullptr;
  m_fill = nullptr;
}

void LListRefresh::Filled() { m_stamps = Stamps(); }

std::string LListRefresh::Stamps() const {
  std::string stamps;
  for (const std::string& table : m_tables) {
    std::string epoch;
    unsigned long long count = 0;
    // A table whose counter cannot be had counts as unchanged: the list then refreshes through
    // the window's own fills only.
    if (LReadTableChangeStamp(table.c_str(), epoch, count)) stamps += epoch + ':' + std::to_string(count);
    stamps += '\n';
  }
  return stamps;
}

bool LListRefresh::ModalOverList() const {
  const LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal && modal != m_window->m_platformWindow;
}

bool LListRefresh::RefreshIfChanged() {
  if (!m_window || !m_fill || ModalOverList()) return false;
  const std::string now = Stamps();
  if (now == m_stamps) return false;
  RefillKeeping();
  return true;
}

void LListRefresh::RefillKeeping() {
  if (!m_window || !m_fill) return;
  const std::vector<std::string> keys = LListViewSelectedColumnTexts(m_window, m_list, m_keyColumn);
  const double top = LListViewScrollTop(m_window, m_list);
  // The stamps before the reading, so that a change made during it is filled at the next turn.
  const std::string stamps = Stamps();
  m_fill();
  m_stamps = stamps;
  // The rows of the keys selected again, wherever the fill put them; a row gone is left out.
  LListViewSelectRow(m_window, m_list, -1);
  for (int row = 0, rows = LListViewGetRowCount(m_window, m_list); row < rows; ++row)
    if (std::find(keys.begin(), keys.end(), LListViewItemText(m_window, m_list, row, m_keyColumn)) !=
        keys.end())
      LListViewSetRowSelected(m_window, m_list, row, true);
  LListViewScrollTopTo(m_window, m_list, top);
  m_window->UpdateCommandStates();
}

void LListRefresh::OnTimer(int timerId) {
  if (timerId != kRefreshTimer || !m_window) return;
  (void)RefreshIfChanged();
  (void)SetPollTimer(kRefreshTimer, kIntervalMs);
}
