#pragma once
// Texts kept in a few large blocks: each text is copied in once and viewed where it lies for as
// long as the blocks are kept. For a reader that keeps many short texts at once (the figures of
// every record of a table): one allocation for thousands of them, and the texts of one reading
// side by side in memory, where one string apiece would take its own allocation.
//
// Thread safety: none; one thread at a time. Views stay valid across moves of the owner.

#include <cstddef>
#include <string_view>
#include <vector>

class LTextBlocks {
 public:
  LTextBlocks() = default;
  ~LTextBlocks();
  LTextBlocks(LTextBlocks&& other) noexcept;
  LTextBlocks& operator=(LTextBlocks&& other) noexcept;
  LTextBlocks(const LTextBlocks&) = delete;
  LTextBlocks& operator=(const LTextBlocks&) = delete;

  // Makes room for bytes more bytes of texts in one block, so that the texts kept next stand
  // together and take no further allocation until they pass it. A large block asks for huge
  // pages (foundation/os/fresh_memory.h); room never reached costs address space, not memory.
  void Reserve(size_t bytes);
  // A copy of text, valid until the blocks are cleared or destroyed.
  std::string_view Keep(std::string_view text);
  // Takes other's blocks: the texts kept there stay where they are, now kept by this. other is
  // left empty.
  void Take(LTextBlocks&& other);
  // Drops every text.
  void Clear();

 private:
  struct Block {
    char* data;
    size_t size;
  };
  void AddBlock(size_t size);
  std::vector<Block> m_blocks;
  char* m_next = nullptr;  // free room of the last block
  char* m_end = nullptr;
};
