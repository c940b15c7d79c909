/*
 * Checks the growable string type: its growth arithmetic and the capacities that result,
 * construction from empty sources, appends and inserts that read from the string's own buffer,
 * deletion, length forcing, out-of-range access, moves, ordering and swap. Several tests pin down
 * which calls keep an existing buffer and which leave none.
 */
#include "core/cxstr.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/test_util.h"

namespace {

// Apart from the exact first buffer, the size is needed * 3 / 2 raised past the next multiple of
// step, so 257 gives 385 and then 512. With step 1 no rounding happens. A needed size of 0 or
// less, or one at the limit, gives 0. If rounding passes the limit or the multiplication
// overflows, needed itself is returned.
TEST(CxStr1pGrowth, CalcGrowFollowsTheStepRule) {
  struct Case {
    long long current, needed, step, limit, want;
  } cases[] = {
      {0, 4, 256, LLONG_MAX, 4},        // first buffer is exact
      {4, 5, 256, LLONG_MAX, 256},      // 7 raised to the next step
      {256, 257, 256, LLONG_MAX, 512},  // 385 raised to 512
      {512, 513, 256, LLONG_MAX, 1024}, // 769 raised to 1024
      {4, 512, 256, LLONG_MAX, 1024},   // 768 is a multiple: a whole step more
      {4, 0, 256, LLONG_MAX, 0},
      {4, -1, 256, LLONG_MAX, 0},
      {4, 100, 256, 100, 0},            // needed reaches the limit
      {4, 90, 256, 100, 90},            // rounded size would pass the limit
      {4, 10, 1, LLONG_MAX, 15},        // no rounding with step 1
      {4, LLONG_MAX - 10, 256, LLONG_MAX, LLONG_MAX - 10},  // x1.5 overflows: exact
  };
  for (const Case& c : cases)
    EXPECT_EQ(calcGrowStrCx(c.current, c.needed, c.step, c.limit), c.want)
        << c.current << " " << c.needed << " " << c.step;
}

// "abc" starts with an exact 4 bytes; one more character needs 5 and so jumps to 256, and each
// later overflow follows the same rule. The terminator is kept after every append.
TEST(CxStr1pGrowth, CapacitiesWhileAppending) {
  CxStr1p s("abc");
  EXPECT_EQ(s.capacity, 4);
  s.addVal('d');
  EXPECT_EQ(s.capacity, 256);
  while (s.length < 256) s.addVal('x');
  EXPECT_EQ(s.capacity, 512);
  while (s.length < 512) s.addVal('y');
  EXPECT_EQ(s.capacity, 1024);
  EXPECT_EQ(s.data[s.length], 0);
  // Assignment reuses the buffer; emptying keeps it.
  s.setCstr("short");
  EXPECT_EQ(s.capacity, 1024);
  s.setCstr("");
  EXPECT_EQ(s.capacity, 1024);
  EXPECT_STREQ(s.cstr(), "");
  s.destroy();
  EXPECT_EQ(s.capacity, 0);
  EXPECT_EQ(s.data, nullptr);
}

// A null pointer, a zero character and a zero or negative count all count as empty and allocate
// nothing, yet cstr() still returns an empty C string.
TEST(CxStr1pConstruct, EmptySourcesHaveNoBuffer) {
  CxStr1p a(""), b(nullptr), c('\0'), d("abc", 0), e("abc", -3);
  for (const CxStr1p* s : {&a, &b, &c, &d, &e}) {
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->length, 0);
    EXPECT_STREQ(s->cstr(), "");
  }
  CxStr1p f("abcdef", 3);
  EXPECT_STREQ(f.cstr(), "abc");
  CxStr1p g('z');
  EXPECT_STREQ(g.cstr(), "z");
}

TEST(CxStr1pAppend, EmptyAppendsAllocateNothing) {
  CxStr1p s;
  EXPECT_TRUE(s.addCstr(""));
  EXPECT_TRUE(s.addCstr(nullptr));
  EXPECT_TRUE(s.addVal('\0'));
  EXPECT_TRUE(s.addObj(CxStr1p()));
  EXPECT_EQ(s.data, nullptr);
}

// Appending or inserting a string into itself uses its contents from before the change, so
// inserting "ab" at 1 gives "aabb".
TEST(CxStr1pAppend, SelfAppendAndSelfInsert) {
  CxStr1p s("ab");
  EXPECT_TRUE(s.addObj(s));
  EXPECT_STREQ(s.cstr(), "abab");
  CxStr1p t("ab");
  EXPECT_TRUE(t.insAt(1, t));
  EXPECT_STREQ(t.cstr(), "aabb");
  // A source pointing into the string's own buffer survives the growth.
  CxStr1p u("xyz");
  EXPECT_TRUE(u.addCstr(u.data + 1));
  EXPECT_STREQ(u.cstr(), "xyzyz");
}

// The helper's length of 5 covers the zero byte, but setObj and addObj copy only up to it, so the
// target gets length 2.
TEST(CxStr1pAppend, EmbeddedZeroEndsCopies) {
  CxStr1p src = bytes("ab\0cd", 5);
  EXPECT_EQ(src.length, 5);
  CxStr1p dst;
  EXPECT_TRUE(dst.setObj(src));
  EXPECT_EQ(dst.length, 2);
  EXPECT_STREQ(dst.cstr(), "ab");
  CxStr1p cat("x");
  cat.addObj(src);
  EXPECT_STREQ(cat.cstr(), "xab");
  EXPECT_TRUE(src.hasVal('d'));  // bytes after the zero stay until copied
}

TEST(CxStr1pAppend, Operators) {
  CxStr1p a("ab");
  EXPECT_STREQ((a + CxStr1p("cd")).cstr(), "abcd");
  EXPECT_STREQ((a + "x").cstr(), "abx");
  EXPECT_STREQ((a + 'y').cstr(), "aby");
  EXPECT_STREQ(("z" + a).cstr(), "zab");
  EXPECT_STREQ(('w' + a).cstr(), "wab");
  EXPECT_STREQ(('\0' + a).cstr(), "ab");
  a += 'c';
  a += CxStr1p("d");
  EXPECT_STREQ(a.cstr(), "abcd");
}

// Positions 0 through the length are valid. One past the length or a negative position fails and
// leaves the text, and a null or zero insert succeeds without changing anything.
TEST(CxStr1pEdit, InsertPositions) {
  struct Case {
    long long pos;
    bool ok;
    const char* want;
  } cases[] = {{0, true, "XYabc"}, {1, true, "aXYbc"}, {3, true, "abcXY"}, {4, false, "abc"}, {-1, false, "abc"}};
  for (const Case& c : cases) {
    CxStr1p s("abc");
    EXPECT_EQ(s.insAt(c.pos, "XY"), c.ok) << c.pos;
    EXPECT_STREQ(s.cstr(), c.want) << c.pos;
    CxStr1p t("abc");
    EXPECT_EQ(t.insAt(c.pos, 'Q'), c.ok) << c.pos;
  }
  CxStr1p s("abc");
  EXPECT_TRUE(s.insAt(1, nullptr));
  EXPECT_TRUE(s.insAt(1, '\0'));
  EXPECT_STREQ(s.cstr(), "abc");
}

// A count running past the end is cut at the end, so deleting 100 from position 1 leaves "a". A
// position at or past the length, a zero count or a negative position fails.
TEST(CxStr1pEdit, DeleteSpans) {
  struct Case {
    long long pos, count;
    bool ok;
    const char* want;
  } cases[] = {
      {1, 100, true, "a"}, {4, 1, false, "abcd"}, {0, 1, true, "bcd"}, {1, 2, true, "ad"},
      {1, 0, false, "abcd"}, {-1, 1, false, "abcd"},
  };
  for (const Case& c : cases) {
    CxStr1p s("abcd");
    EXPECT_EQ(s.delSpan(c.pos, c.count), c.ok);
    EXPECT_STREQ(s.cstr(), c.want);
  }
  CxStr1p s("abcd");
  EXPECT_TRUE(s.delAt(3));
  EXPECT_FALSE(s.delAt(3));
  EXPECT_STREQ(s.cstr(), "abc");
  CxStr1p t("a-b-c-");
  EXPECT_TRUE(t.delEachChar('-'));
  EXPECT_STREQ(t.cstr(), "abc");
}

// forceLen clamps to capacity - 1, here 255, and to 0 below that, and terminates there; a string
// without a buffer stays at 0. forceValidLen() moves the length to the first zero byte, while an
// argument sets the length directly.
TEST(CxStr1pEdit, ForceLength) {
  CxStr1p s("abc");
  s.addVal('d');  // capacity 256
  ASSERT_EQ(s.capacity, 256);
  s.forceLen(1000);
  EXPECT_EQ(s.length, 255);
  EXPECT_EQ(s.data[255], 0);
  s.forceLen(-5);
  EXPECT_EQ(s.length, 0);
  CxStr1p none;
  none.forceLen(10);
  EXPECT_EQ(none.length, 0);

  CxStr1p z = bytes("ab\0cd", 5);
  z.forceValidLen();
  EXPECT_EQ(z.length, 2);
  CxStr1p y("abcdef");
  y.forceValidLen(3);
  EXPECT_EQ(y.length, 3);
  EXPECT_STREQ(y.cstr(), "abc");
  y.forceValidLen(0);
  EXPECT_EQ(y.length, 0);
}

// at() hands out a spare byte for positions outside the text and zeroes it on each call, so reads
// give 0 and writes vanish. setAt ignores such positions and getAt returns false with 0. getAt
// yields bytes as unsigned, and countFree is 0 for an exact buffer.
TEST(CxStr1pAccess, OutOfRangeUsesTheSpareByte) {
  CxStr1p s("abc");
  EXPECT_EQ(s.at(-1), 0);
  s.at(99) = 'Z';
  EXPECT_STREQ(s.cstr(), "abc");
  EXPECT_EQ(s.at(99), 0);  // zeroed again on the next hand-out
  s.at(1) = 'B';
  EXPECT_STREQ(s.cstr(), "aBc");
  s.setAt(3, 'x');
  EXPECT_STREQ(s.cstr(), "aBc");
  char out = 'q';
  EXPECT_FALSE(s.getAt(3, out));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(s.getAt(0, out));
  EXPECT_EQ(out, 'a');
  CxStr1p hi("\xff");
  EXPECT_EQ(hi.getAt(0), 0xFF);
  long long pos = -7;
  EXPECT_FALSE(s.findIndex(pos, 'c', 3));
  EXPECT_EQ(pos, -7);
  EXPECT_TRUE(s.findIndex(pos, 'c', 0));
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(s.countFree(), 0);
  EXPECT_EQ(CxStr1p().countFree(), 0);
}

// A move takes over the source's buffer and leaves the source empty with no buffer; a self-move
// changes nothing.
TEST(CxStr1pMove, MoveRules) {
  CxStr1p a("abc"), b("xyz");
  char* bufB = b.data;
  a = static_cast<CxStr1p&&>(b);
  EXPECT_EQ(a.data, bufB);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0);

  // Moving from an empty string with a buffer only empties the target.
  CxStr1p src("q");
  src.setCstr("");
  char* kept = src.data;
  ASSERT_NE(kept, nullptr);
  CxStr1p dst("long text");
  char* dstBuf = dst.data;
  dst = static_cast<CxStr1p&&>(src);
  EXPECT_EQ(src.data, kept);
  EXPECT_EQ(dst.data, dstBuf);
  EXPECT_EQ(dst.length, 0);
  EXPECT_STREQ(dst.cstr(), "");

  CxStr1p c("self");
  c = static_cast<CxStr1p&&>(c);
  EXPECT_STREQ(c.cstr(), "self");
}

// An emptied string that keeps its buffer equals one that never had a buffer. The operators agree
// with cmpCxStr1p for both string and C-string operands.
TEST(CxStr1pCompare, OrderAndEquality) {
  CxStr1p emptied("x");
  emptied.setCstr("");
  CxStr1p none;
  EXPECT_EQ(cmpCxStr1p(emptied, none), 0);
  EXPECT_EQ(cmpCxStr1p(none, emptied), 0);
  EXPECT_TRUE(emptied == none);

  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"a", "b", -1}, {"ab", "a", 1}, {"A", "a", -1}, {"abc", "abc", 0},
      {"\x80", "A", -1},      // first byte compares signed
      {"A\x80", "AA", 1},     // later bytes compare unsigned
      {"", "a", -1}, {"a", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmpCxStr1p(CxStr1p(c.a), CxStr1p(c.b)), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(CxStr1p(c.a) == CxStr1p(c.b), c.want == 0);
    EXPECT_EQ(CxStr1p(c.a) < c.b, c.want < 0);
    EXPECT_EQ(c.a > CxStr1p(c.b), c.want > 0);
  }
  EXPECT_TRUE(CxStr1p("a") == 'a');
  EXPECT_TRUE(CxStr1p() == '\0');
  EXPECT_TRUE(CxStr1p("ab") != "abc");
  CxStr1p x("ab"), y("ab");
  EXPECT_TRUE(x <= y && x >= y);
}

// A copy gets its own buffer, and assigning a string to itself keeps the text.
TEST(CxStr1pMisc, SwapAndValidity) {
  CxStr1p a("one"), b("three");
  swap(a, b);
  EXPECT_STREQ(a.cstr(), "three");
  EXPECT_STREQ(b.cstr(), "one");
  EXPECT_TRUE(a.isOk());
  EXPECT_TRUE(a.isValid());
  CxStr1p c(a);
  EXPECT_NE(c.data, a.data);
  EXPECT_STREQ(c.cstr(), "three");
  c = a;
  c = c;
  EXPECT_STREQ(c.cstr(), "three");
}

}  // namespace
