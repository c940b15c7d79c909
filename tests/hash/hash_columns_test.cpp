// Column kernels against the one-line buffer hash of every method, for every
// instruction set the running CPU supports.
#include "hash/columns.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/hash/methods.h"

namespace {

using hashtest::ExactBuf;
using hashtest::kMethods;
using hashtest::Method;

const HashIsa kIsas[] = {HashIsa::kPortable, HashIsa::kAvx2, HashIsa::kAvx512, HashIsa::kBest};

// Lines of one length stored column by column in an exact-size buffer, so the
// sanitizer build reports any read past the last column.
ExactBuf columnsOf(const std::vector<std::vector<unsigned char>>& lines, int width,
                   int64_t stride, int64_t steps) {
  std::vector<unsigned char> cols(static_cast<size_t>(steps * stride * width), 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t b = 0; b < lines[i].size(); ++b) {
      const size_t j = b / static_cast<size_t>(width);
      // Little-endian word j of the line, byte b % width, in its column.
      cols[(j * static_cast<size_t>(stride) + i) * static_cast<size_t>(width) + b % width] = lines[i][b];
    }
  }
  return ExactBuf(cols);
}

TEST(HashColumns, EveryKernelMatchesTheBufferHash) {
  hashtest::Rng rng;
  int kernelsRun = 0;
  for (const Method& m : kMethods) {
    for (HashIsa isa : kIsas) {
      const HashColumnsKernel k = hashColumnsFor(hashtest::kernelsOf(m), isa);
      if (!hashIsaSupported(isa)) {
        EXPECT_EQ(k.fn, nullptr);
        continue;
      }
      ASSERT_NE(k.fn, nullptr) << m.prefix;
      ASSERT_EQ(k.unitBytes, m.width) << m.prefix;
      ++kernelsRun;
      // 64 to 448 lanes take every block size of the wide kernels, 256
      // exactly one full block and nothing after it.
      for (int64_t lanes : {64, 128, 256, 320, 448}) {
        for (int64_t length : {0, 1, 3, 4, 5, 8, 17, 61}) {
          SCOPED_TRACE(testing::Message() << m.prefix << " isa " << static_cast<int>(isa)
                                          << " lanes " << lanes << " length " << length);
          const int64_t stride = lanes + 64;
          const int64_t steps = m.width == 1 ? length : (length + 3) / 4;
          std::vector<std::vector<unsigned char>> lines;
          for (int64_t i = 0; i < lanes; ++i) lines.push_back(rng.bytes(length));
          ExactBuf cols = columnsOf(lines, m.width, stride, steps);
          const uint32_t seed = rng.u32();
          const uint32_t chaos = rng.u32() | (lanes == 64 ? 0x80000000u : 0u);
          std::vector<uint32_t> out(static_cast<size_t>(lanes), 0xDEADBEEFu);
          k.fn(out.data(), cols.data(), stride, lanes, steps, seed, chaos);
          for (int64_t i = 0; i < lanes; ++i) {
            const auto& line = lines[static_cast<size_t>(i)];
            ASSERT_EQ(out[static_cast<size_t>(i)], m.s1c1Buf(seed, chaos, line.empty() ? "" : static_cast<const void*>(line.data()), length))
                << "lane " << i;
          }
        }
      }
    }
  }
  EXPECT_GE(kernelsRun, 16);  // portable and best for all eight methods at least
}

// Only the registry's own rows have kernels; a row without column kernels
// gives none for any instruction set.
TEST(HashColumns, OtherRecordsHaveNoKernel) {
  const HashMethod copy = kHashMethods[0];
  EXPECT_EQ(hashMethodKernelsOf(&copy), nullptr);
  EXPECT_EQ(hashMethodKernelsOf(nullptr), nullptr);
  const HashMethodKernels none{};
  for (HashIsa isa : kIsas) EXPECT_EQ(hashColumnsFor(none, isa).fn, nullptr);
}

}  // namespace
