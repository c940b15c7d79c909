/*
 * Tests the path helpers that edit or inspect a CxStr1p: slash conversion, the absolute test,
 * directory and file parts, split, extension, case-blind extension removal and join. Each test
 * runs a table of inputs against wanted results, and the setters must also return true. Across the
 * tables, both '/' and backslash count as separators, and a single leading letter before ':'
 * counts as a drive. Split and join must also work when the output is one of the inputs.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace {

struct EditCase {
  const char* in;
  const char* want;
};

TEST(PathToSlash, LowersLeadingDriveAndTurnsBackslashes) {
  // Only a single first letter before ':' is lowered; "1:" and "AB:" are not drives, but their
  // backslashes still turn into '/'.
  const EditCase cases[] = {
      {"C:\\Tools\\x", "c:/Tools/x"},
      {"c:\\x", "c:/x"},
      {"C:", "c:"},
      {"\\\\srv\\share", "//srv/share"},
      {"\"C:\\x", "\"C:/x"},  // a leading quote keeps the drive letter as it is
      {"AB:\\x", "AB:/x"},    // only a single first letter is a drive
      {"1:\\", "1:/"},
      {"/a/b", "/a/b"},
      {"", ""},
  };
  for (const EditCase& c : cases) {
    CxStr1p p(c.in);
    EXPECT_TRUE(pathToSlashSet(p));
    EXPECT_STREQ(p.cstr(), c.want) << c.in;
  }
  // A default CxStr1p has no text at all; the edit still succeeds and the length stays 0.
  CxStr1p none;  // no buffer at all
  EXPECT_TRUE(pathToSlashSet(none));
  EXPECT_EQ(none.len(), 0);
}

TEST(PathIsAbsolute, RootsAndDrivesOnly) {
  const struct {
    const char* in;
    bool abs;
  } cases[] = {
      {"/", true},     {"/x", true},   {"\\x", true},  {"c:/", true}, {"C:\\x", true},
      {"c:", false},   {"c:x", false}, {"", false},    {"./x", false}, {".", false},
      {"x/y", false},  {"1:/x", false}, {"::/", false},
  };
  for (const auto& c : cases) {
    CxStr1p p(c.in);
    EXPECT_EQ(pathIsAbsolute(p), c.abs) << c.in;
    EXPECT_EQ(pathIsRelative(p), !c.abs) << c.in;
  }
  EXPECT_TRUE(pathIsRelative(CxStr1p()));
}

TEST(PathDirPart, KeepsExactlyOneTrailingSlash) {
  // Trailing separators are skipped before the last separator is found, and repeated ones before
  // it collapse to one '/'. A name with no directory gives "./", and "c:x" keeps just "c:". Only
  // that last run changes, so "c:\\x\\y" keeps its inner backslash.
  const EditCase cases[] = {
      {"a/b/", "a/"},    {"a/b", "a/"},       {"file", "./"},    {"/x", "/"},
      {"", "./"},        {"a/", "./"},        {"./", "./"},      {"/", "/"},
      {"//", "/"},       {"a//b", "a/"},      {"/a/b//", "/a/"}, {"a\\b\\", "a/"},
      {"c:x", "c:"},     {"c:/x", "c:/"},     {"c:/", "c:/"},    {"c:\\x\\y", "c:\\x/"},
      {"//x", "/"},      {"/usr/bin/quib", "/usr/bin/"},
  };
  for (const EditCase& c : cases) {
    CxStr1p p(c.in);
    EXPECT_TRUE(pathDirPartSet(p));
    EXPECT_STREQ(p.cstr(), c.want) << c.in;
  }
}

TEST(PathFilePart, TextAfterLastSeparator) {
  // Trailing separators are dropped first, so "a//b//" gives "b", while "./", "/" and "c:/" leave
  // nothing after the last separator.
  const EditCase cases[] = {
      {"a/b/", "b"}, {"c:x", "x"},   {"file", "file"}, {"./", ""},
      {"/", ""},     {"", ""},       {"a\\b", "b"},    {"a/b.txt", "b.txt"},
      {".", "."},    {"a//b//", "b"}, {"c:/", ""},
  };
  for (const EditCase& c : cases) {
    CxStr1p p(c.in);
    EXPECT_TRUE(pathFilePartSet(p));
    EXPECT_STREQ(p.cstr(), c.want) << c.in;
  }
}

TEST(PathSplit, BothPartsAndAliasing) {
  CxStr1p dir, file;
  EXPECT_TRUE(pathSplit(dir, file, CxStr1p("/usr/bin/quib")));
  EXPECT_STREQ(dir.cstr(), "/usr/bin/");
  EXPECT_STREQ(file.cstr(), "quib");

  // The source may be one of the outputs.
  CxStr1p p("x/y/z");
  CxStr1p f;
  EXPECT_TRUE(pathSplit(p, f, p));
  EXPECT_STREQ(p.cstr(), "x/y/");
  EXPECT_STREQ(f.cstr(), "z");

  // One object cannot hold both the directory and the file part, so the split must return false.
  CxStr1p same("a/b");
  EXPECT_FALSE(pathSplit(same, same, CxStr1p("c/d")));
}

TEST(PathExt, AfterLastDotOfFilePart) {
  // Only the file part is searched, so the dot in "a.b/c" does not count, a trailing slash is
  // ignored, and "f." has an empty extension.
  const EditCase cases[] = {
      {"a.txt", "txt"}, {"a.tar.gz", "gz"},   {"quib.EXE", "EXE"}, {"x", ""},
      {"a.b/c", ""},    {"a.txt/", "txt"},    {"dir.d\\f", ""},    {"f.", ""},
      {"", ""},
  };
  for (const EditCase& c : cases) EXPECT_STREQ(pathExtPart(CxStr1p(c.in)).cstr(), c.want) << c.in;
}

TEST(PathDelExtIcase, RemovesOnlyAMatchingFinalExtension) {
  const struct {
    const char* in;
    const char* ext;
    bool done;
    const char* want;
  } cases[] = {
      {"quib.exe", "exe", true, "quib"},
      {"quib.EXE", "exe", true, "quib"},
      {"/opt/x/Quib.Exe", "EXE", true, "/opt/x/Quib"},
      {"quib", "exe", false, "quib"},
      {"quib.exe.bak", "exe", false, "quib.exe.bak"},
      {"dir.exe/quib", "exe", false, "dir.exe/quib"},
      {"quib.exe/", "exe", false, "quib.exe/"},
      {"exe", "exe", false, "exe"},
      {"quib.exe", "", false, "quib.exe"},
      {"quib.exe", "xe", false, "quib.exe"},
  };
  for (const auto& c : cases) {
    CxStr1p p(c.in);
    EXPECT_EQ(pathDelExtIcase(p, CxStr1p(c.ext)), c.done) << c.in;
    EXPECT_STREQ(p.cstr(), c.want) << c.in;
  }
}

TEST(PathJoin, ExactlyOneSeparatorBetween) {
  const struct {
    const char* a;
    const char* b;
    const char* want;
  } cases[] = {
      {"dir/", "/x", "dir/x"}, {"", "/x", "x"},       {"dir//", "", "dir"},  {"dir", "x", "dir/x"},
      {"dir\\", "x", "dir\\x"}, {"/", "", "/"},        {"/", "x", "/x"},      {"", "", ""},
      {"c:/", "", "c:/"},      {"dir", "\\x", "dir/x"}, {"dir", "/abs", "dir/abs"},
      {"a:b", "x", "a:b/x"},
  };
  for (const auto& c : cases) {
    // The output starts with other text, so the tests show that the result replaces it rather than
    // adding to it.
    CxStr1p out("old");
    EXPECT_TRUE(pathJoinSet(out, CxStr1p(c.a), CxStr1p(c.b)));
    EXPECT_STREQ(out.cstr(), c.want) << c.a << " + " << c.b;
  }
}

TEST(PathJoin, OutputMayBeAnInput) {
  CxStr1p a("dir"), b("x");
  EXPECT_TRUE(pathJoinSet(a, a, b));
  EXPECT_STREQ(a.cstr(), "dir/x");
  EXPECT_TRUE(pathJoinSet(b, CxStr1p("/top"), b));
  EXPECT_STREQ(b.cstr(), "/top/x");
  CxStr1p s("s");
  EXPECT_TRUE(pathJoinSet(s, s, s));
  EXPECT_STREQ(s.cstr(), "s/s");
}

}  // namespace
