#pragma once
// LByteBuffer: a growable byte block (response bodies received by the network code). Its block
// comes from the memory-aware allocator, so a buffer that cannot grow ends empty instead of
// ending the process. A buffer belongs to its owner; it is not thread-safe.

#include <cstdint>

class LByteBuffer {
 public:
  LByteBuffer() = default;
  LByteBuffer(const LByteBuffer&) = delete;
  LByteBuffer& operator=(const LByteBuffer&) = delete;
  LByteBuffer(LByteBuffer&& other) noexcept;
  LByteBuffer& operator=(LByteBuffer&& other) noexcept;
  ~LByteBuffer();

  // Nothing when capacity equals the present one; otherwise a new block of that size (none for
  // 0) with the first min(length, capacity) bytes copied. When no block can be had, the buffer
  // becomes empty (capacity and length 0).
  void SetCapacity(uint64_t capacity);
  // Nothing when length equals the present one; when the capacity is smaller, it first becomes
  // the larger of twice the old capacity and length. The length then becomes length, or 0 when
  // the buffer has no block.
  void SetLength(uint64_t length);
  // Appends bytes (growing by SetLength); false, the buffer emptied, when it could not grow.
  [[nodiscard]] bool Append(const void* bytes, uint64_t count);

  uint8_t* Data() { return m_data; }
  const uint8_t* Data() const { return m_data; }
  uint64_t Length() const { return m_length; }
  uint64_t Capacity() const { return m_capacity; }
  bool IsEmpty() const { return m_length == 0; }

 private:
  uint8_t* m_data = nullptr;
  uint64_t m_length = 0;
  uint64_t m_capacity = 0;
};
