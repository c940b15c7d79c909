// Files hold bytes, not text: line ends and a Ctrl-Z byte pass every open path
// unchanged (a text-mode stream on Windows would turn CR LF into LF, write LF
// as CR LF and end the input at Ctrl-Z). Runs in every build.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/fileio.h"

namespace {

const std::string kData("a\r\nb\n\x1a" "c\r\r\n\x1a\x1a\n\r", 14);

std::string tempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

TEST(FileIoBinary, LineEndsAndCtrlZSurviveEveryOpenPath) {
  const std::string path = tempFile("quib_fileio_binary.bin");
  ASSERT_TRUE(strFileSaveFd(CxStr1p(path.c_str()), CxStr1p(kData.data(), kData.size()), nullptr));

  CxStr1p loaded;
  ASSERT_TRUE(strFileLoadFd(CxStr1p(path.c_str()), loaded, nullptr, 0));
  EXPECT_EQ(std::string(loaded.data, loaded.len()), kData);

  // Streams opened with the plain modes the actions use.
  FsFile in;
  ASSERT_TRUE(in.open(path.c_str(), "r"));
  char buf[64];
  long long count = 60;
  int err = 0;
  ASSERT_TRUE(cbufReadFs(in.fp, buf, count, err));
  EXPECT_EQ(std::string(buf, count), kData);
  in.close();

  FsFile out;
  ASSERT_TRUE(out.open(path.c_str(), "w"));
  count = static_cast<long long>(kData.size());
  ASSERT_TRUE(cbufWriteCopyFs(out.fp, kData.data(), count, err, "f"));
  ASSERT_TRUE(out.close());
  ASSERT_TRUE(strFileLoadFd(CxStr1p(path.c_str()), loaded, nullptr, 0));
  EXPECT_EQ(std::string(loaded.data, loaded.len()), kData);
  std::remove(path.c_str());
}

TEST(FileIoBinary, NullDeviceDiscardsAndReadsEmpty) {
  EXPECT_TRUE(strFileSaveFd(CxStr1p("/dev/null"), CxStr1p("discarded"), nullptr));
  CxStr1p loaded("old");
  EXPECT_TRUE(strFileLoadFd(CxStr1p("/dev/null"), loaded, nullptr, 0));
  EXPECT_EQ(loaded.len(), 0);
  FsFile f;
  ASSERT_TRUE(f.open("/dev/null", "w"));
  long long count = 3;
  int err = 0;
  EXPECT_TRUE(cbufWriteCopyFs(f.fp, "abc", count, err, "f"));
  EXPECT_TRUE(f.close());
}

}  // namespace
