// The blocks of LTextBlocks: large blocks (foundation/os/fresh_memory.h), a new one whenever a text
// does not fit.
#include "foundation/text/text_blocks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/os/fresh_memory.h"

namespace {

// A block made without a reservation: large enough that kept texts take few allocations, small
// enough that a few texts waste little.
constexpr size_t kTextBlockLeast = 16u << 10;
constexpr size_t kTextBlockMost = 1u << 20;

}  // namespace

LTextBlocks::~LTextBlocks() { Clear(); }

LTextBlocks::LTextBlocks(LTextBlocks&& other) noexcept
    : m_blocks(std::move(other.m_blocks)), m_next(other.m_next), m_end(other.m_end) {
  other.m_blocks.clear();
  other.m_next = other.m_end = nullptr;
}

LTextBlocks& LTextBlocks::operator=(LTextBlocks&& other) noexcept {
  if (this != &other) {
    Clear();
    m_blocks = std::move(other.m_blocks);
    m_next = other.m_next;
    m_end = other.m_end;
    other.m_blocks.clear();
    other.m_next = other.m_end = nullptr;
  }
  return *this;
}

void LTextBlocks::AddBlock(size_t size) {
  char* data = static_cast<char*>(LOsTakeLargeBlock(size));
  if (!data) LOsLargeBlockFailed();
  m_blocks.push_back({data, size});
  m_next = data;
  m_end = data + size;
}

void LTextBlocks::Reserve(size_t bytes) {
  if (static_cast<size_t>(m_end - m_next) >= bytes) return;
  AddBlock(bytes);
}

std::string_view LTextBlocks::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (static_cast<size_t>(m_end - m_next) < text.size()) {
    const size_t grown = m_blocks.empty() ? kTextBlockLeast : std::min(m_blocks.back().size * 2, kTextBlockMost);
    AddBlock(std::max(text.size(), std::max(grown, kTextBlockLeast)));
  }
  char* at = m_next;
  memcpy(at, text.data(), text.size());
  m_next += text.size();
  return {at, text.size()};
}

void LTextBlocks::Take(LTextBlocks&& other) {
  if (other.m_blocks.empty()) return;
  if (m_blocks.empty()) {
    *this = std::move(other);
    return;
  }
  // Other's blocks go before the last one, so that the free room of this one's last block stays in use.
  m_blocks.insert(m_blocks.end() - 1, other.m_blocks.begin(), other.m_blocks.end());
  other.m_blocks.clear();
  other.m_next = other.m_end = nullptr;
}

void LTextBlocks::Clear() {
  for (const Block& block : m_blocks) LOsFreeLargeBlock(block.data, block.size);
  m_blocks.clear();
  m_next = m_end = nullptr;
}
