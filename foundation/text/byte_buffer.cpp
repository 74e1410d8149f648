// LByteBuffer growth through the memory-aware allocator.
#include "foundation/text/byte_buffer.h"

#include <cstring>
#include <utility>

#include "foundation/threads/allocate.h"

// Each buffer owns one heap block, and a move hands it over and leaves the source empty, so only
// one destructor frees it. Append grows through SetLength, which reallocates through SetCapacity.
// A failed allocation surfaces as length 0, which Append detects by comparing lengths.
LByteBuffer::LByteBuffer(LByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_length(std::exchange(other.m_length, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

LByteBuffer& LByteBuffer::operator=(LByteBuffer&& other) noexcept {
  if (this != &other) {
    delete[] m_data;
    m_data = std::exchange(other.m_data, nullptr);
    m_length = std::exchange(other.m_length, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
  }
  return *this;
}

LByteBuffer::~LByteBuffer() { delete[] m_data; }

void LByteBuffer::SetCapacity(uint64_t capacity) {
  if (capacity == m_capacity) return;
  uint8_t* block = capacity ? LAllocateChecked(capacity) : nullptr;
  if (capacity && !block) {
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
    return;
  }
  // Shrinking cuts the length too, so it never exceeds the capacity.
  uint64_t kept = m_length < capacity ? m_length : capacity;
  if (kept) memcpy(block, m_data, kept);
  delete[] m_data;
  m_data = block;
  m_length = kept;
  m_capacity = capacity;
}

void LByteBuffer::SetLength(uint64_t length) {
  if (length == m_length) return;
  if (m_capacity < length) {
    uint64_t doubled = m_capacity * 2;
    // From capacity 100, length 150 gives 200 and length 300 gives 300; a doubling that wraps
    // falls below length, so length wins.
    SetCapacity(doubled > length ? doubled : length);
  }
  m_length = m_data ? length : 0;
}

bool LByteBuffer::Append(const void* bytes, uint64_t count) {
  if (count == 0) return true;
  uint64_t at = m_length;
  if (count > UINT64_MAX - at) return false;
  SetLength(at + count);
  if (m_length != at + count) return false;
  // bytes must not point into this buffer, as growth has already freed the old block.
  memcpy(m_data + at, bytes, count);
  return true;
}
