// Whether any heap block freed while a private key is read or printed still
// holds the key, in its text or its bytes. The global operator new and
// delete are replaced to look into every block before it is freed, which is
// why these tests run in an executable of their own.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "pelk/hex.hpp"
#include "pelk/secret.hpp"
#include "pelk/types/crypto.hpp"

namespace {

std::atomic<const std::string*> watched{nullptr};
std::atomic<int> freed_with_secret{0};

void inspect(void* block) {
  const std::string* secret = watched.load();
  if (secret == nullptr || block == nullptr) return;
  if (memmem(block, malloc_usable_size(block), secret->data(), secret->size()) != nullptr) ++freed_with_secret;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  inspect(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  inspect(block);
  std::free(block);
}

namespace pelk {
namespace {

constexpr std::string_view kDevWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
constexpr std::string_view kDevPvtK1 = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";
constexpr std::string_view kDevKeyHex = "d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef07d";

void wipe(std::string& text) { secure_wipe({reinterpret_cast<std::uint8_t*>(text.data()), text.size()}); }

// Counts the blocks freed during `run` that hold `secret`.
template <class Run>
int freed_blocks_holding(const std::string& secret, Run run) {
  freed_with_secret = 0;
  watched = &secret;
  run();
  watched = nullptr;
  return freed_with_secret.load();
}

TEST(FreedMemory, PrintingAPrivateKeyLeavesNoCopyOfItsText) {
  const PrivateKey key = PrivateKey::from_str(kDevWif).value();
  // The base58 body, which every text form of the key holds.
  const std::string body(kDevPvtK1.substr(7));
  bool printed_right = false;
  EXPECT_EQ(freed_blocks_holding(body,
                                 [&] {
                                   std::string text = key.to_string();
                                   printed_right = text == kDevPvtK1;
                                   wipe(text);
                                 }),
            0);
  EXPECT_TRUE(printed_right);
}

TEST(FreedMemory, ReadingAPrivateKeyLeavesNoCopyOfItsBytes) {
  std::string bytes(32, '\0');
  ASSERT_TRUE(from_hex_exact(kDevKeyHex, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}).ok());
  for (const std::string_view text : {kDevWif, kDevPvtK1}) {
    SCOPED_TRACE(text);
    bool read = false;
    EXPECT_EQ(freed_blocks_holding(bytes, [&] { read = PrivateKey::from_str(text).ok(); }), 0);
    EXPECT_TRUE(read);
  }
}

}  // namespace
}  // namespace pelk
