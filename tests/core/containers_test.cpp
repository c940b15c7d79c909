/*
 * Checks the growth rule shared by calcGrowVectTp and Vect1p_Vobj, the vector's handling of moves
 * and out-of-range indexes, and the balanced trees behind Set_Kobj and Map_Kobj2Vobj. walkTree and
 * treeMatches compare each tree's parent links, heights, balance, node count and in-order keys
 * against a std::set built from the same inserts. The last test checks that the line splitter and
 * the in-place line walk agree.
 */
#include "core/containers.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/strutil.h"
#include "tests/support/test_util.h"

namespace {

// The bound passed as maxCount wherever the limit should not matter.
constexpr long long kVectMax = 0x555555555555555LL;

TEST(CalcGrowVectTp, FollowsTheStepRule) {
  struct Case {
    long long current, needed, step, maxCount, want;
  } cases[] = {
      {0, 5, 1024, kVectMax, 5},          // first allocation is exact
      {5, 6, 1024, kVectMax, 1024},       // 9 raised to 1024
      {1024, 1024, 1024, kVectMax, 2048}, // 1536 raised to 2048
      {1024, 2048, 1024, kVectMax, 4096}, // 3072 is a multiple: a whole step more
      {5, 0, 1024, kVectMax, 0},
      {5, -3, 1024, kVectMax, 0},
      {5, kVectMax, 1024, kVectMax, 0},   // needed reaches the bound
      {5, 1000, 1024, 1100, 1000},        // rounded size would pass the bound
      {5, 10, 0, kVectMax, 15},           // no rounding for step 0 or 1
      {5, 10, 1, kVectMax, 15},
      {5, LLONG_MAX - 1, 1024, LLONG_MAX, LLONG_MAX - 1},  // x1.5 would overflow
  };
  // The cases show the rule. From 0, the result is exactly `needed`. Otherwise needed * 1.5 is
  // raised to the next multiple of step strictly above it. Steps 0 and 1 do no rounding. The
  // result is 0 for needed <= 0 or needed >= maxCount. When the rounded or scaled size would pass
  // the bound or overflow, the result is `needed` itself.
  for (const Case& c : cases)
    EXPECT_EQ(calcGrowVectTp(c.current, c.needed, c.step, c.maxCount), c.want)
        << c.current << " " << c.needed << " " << c.step << " " << c.maxCount;
}

TEST(Vect1pVobj, CapacityGrowsInWholeSteps) {
  Vect1p_Vobj<long long> v;
  std::vector<long long> seen;
  for (long long i = 0; i < 17409; ++i) {
    ASSERT_TRUE(v.addObj(i));
    if (seen.empty() || seen.back() != v.capacity()) seen.push_back(v.capacity());
  }
  // Each jump follows the rule: for example, needed 4097 * 1.5 = 6145.5 rounds up to 7168. The
  // 17409th push brings 17409 * 1.5, which rounds up to 26624.
  EXPECT_EQ(seen, (std::vector<long long>{1, 1024, 2048, 4096, 7168, 11264, 17408, 26624}));
  EXPECT_EQ(v.count(), 17409);
  for (long long i = 0; i < v.count(); i += 997) EXPECT_EQ(v[i], i);
}

TEST(Vect1pVobj, GrowthMovesStringsWithoutCopyingTheirText) {
  Vect1p_Vobj<CxStr1p> v;
  ASSERT_TRUE(v.addObj(CxStr1p("first")));
  const char* buffer = v[0].data;
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(v.addObj(CxStr1p(std::to_string(i).c_str())));
  // The first string's text pointer is the same after many reallocations, so growth moved each
  // string instead of copying its text.
  EXPECT_EQ(v[0].data, buffer);
  EXPECT_STREQ(v[0].cstr(), "first");
  EXPECT_STREQ(v[2999].cstr(), "2998");
  EXPECT_STREQ(v[3000].cstr(), "2999");
}

TEST(Vect1pVobj, AppendingItsOwnItemSurvivesGrowth) {
  Vect1p_Vobj<CxStr1p> v;
  ASSERT_TRUE(v.addObj(CxStr1p("self")));
  ASSERT_EQ(v.capacity(), 1);
  ASSERT_TRUE(v.addObj(v[0]));  // the source slot is moved by this very append
  EXPECT_EQ(v.count(), 2);
  EXPECT_STREQ(v[1].cstr(), "self");
  // Different buffers show the item was copied before growth moved the slot it came from.
  EXPECT_NE(v[0].data, v[1].data);
}

TEST(Vect1pVobj, OutOfRangeAccessYieldsAnEmptySpare) {
  Vect1p_Vobj<CxStr1p> v;
  for (long long i : {0LL, 1LL, -1LL}) EXPECT_TRUE(v[i].isEmpty()) << i;
  v[5].setCstr("scribble");  // lands in the spare
  EXPECT_EQ(v.count(), 0);
  // Writing to an out-of-range index changes neither the count nor the real items, and the spare
  // is empty again on the next out-of-range access.
  EXPECT_TRUE(v[0].isEmpty());
  EXPECT_TRUE(v.at(1).isEmpty());

  ASSERT_TRUE(v.addObj(CxStr1p("a")));
  v[1].setCstr("scribble");
  EXPECT_STREQ(v[0].cstr(), "a");
  EXPECT_TRUE(v[1].isEmpty());
  const Vect1p_Vobj<CxStr1p>& cv = v;
  EXPECT_TRUE(cv[-7].isEmpty());
}

TEST(Vect1pVobj, ClearKeepsTheArrayAndMoveTakesIt) {
  Vect1p_Vobj<CxStr1p> v;
  for (const char* s : {"a", "b", "c"}) ASSERT_TRUE(v.addObj(CxStr1p(s)));
  long long cap = v.capacity();
  v.clear();
  EXPECT_EQ(v.count(), 0);
  // clear() drops the items but keeps the array, so capacity is unchanged.
  EXPECT_EQ(v.capacity(), cap);
  EXPECT_TRUE(v[0].isEmpty());
  ASSERT_TRUE(v.addObj(CxStr1p("d")));

  Vect1p_Vobj<CxStr1p> w(std::move(v));
  // The moved-from vector is left with no items and no array.
  EXPECT_EQ(v.count(), 0);
  EXPECT_EQ(v.capacity(), 0);
  ASSERT_EQ(w.count(), 1);
  EXPECT_STREQ(w[0].cstr(), "d");
}

// Walks a tree checking parent links, heights and balance, and collects the keys
// in order. Stops at the first broken node and says which.
template <class N, class K>
bool walkTree(const N* n, const N* parent, std::vector<K>& keys, long long& nodes, int& height,
              std::string& why) {
  if (n == nullptr) {
    height = 0;
    return true;
  }
  // The parent link is checked before descending, so a wrong link is reported at the node where it
  // starts.
  if (n->parent != parent) {
    why = "parent link";
    return false;
  }
  int hl = 0, hr = 0;
  if (!walkTree(n->left, n, keys, nodes, hl, why)) return false;
  keys.push_back(n->key);
  ++nodes;
  if (!walkTree(n->right, n, keys, nodes, hr, why)) return false;
  // Height counts nodes on the longest downward path: a leaf has 1, and an empty subtree has 0.
  if (n->height != (hl > hr ? hl : hr) + 1) {
    why = "height";
    return false;
  }
  if (hr - hl > 1 || hl - hr > 1) {
    why = "balance";
    return false;
  }
  height = n->height;
  return true;
}

// The whole-tree invariants against the keys a std::set holds.
template <class Tree, class K>
::testing::AssertionResult treeMatches(const Tree& t, const std::set<K>& ref) {
  std::vector<K> keys;
  long long nodes = 0;
  int height = 0;
  std::string why;
  // Casting nullptr to the root's pointer type lets the template deduce N for the expected parent
  // of the root.
  if (!walkTree(t.root(), static_cast<decltype(t.root())>(nullptr), keys, nodes, height, why))
    return ::testing::AssertionFailure() << "broken " << why;
  if (nodes != t.count()) return ::testing::AssertionFailure() << "count " << t.count() << " vs " << nodes;
  // In-order keys equal to the sorted set prove both the ordering and that no key is stored twice.
  if (keys != std::vector<K>(ref.begin(), ref.end())) return ::testing::AssertionFailure() << "key order";
  return ::testing::AssertionSuccess();
}

TEST(SetKobj, ThreeKeysEndBalancedWhateverTheOrder) {
  const long long orders[][3] = {{1, 2, 3}, {3, 2, 1}, {1, 3, 2}, {3, 1, 2}, {2, 1, 3}};
  for (const auto& order : orders) {
    Set_Kobj<long long> s;
    for (long long k : order) EXPECT_TRUE(s.add(k));
    const Node_Set_Kobj<long long>* r = s.root();
    ASSERT_NE(r, nullptr);
    // Every order of three keys must end with 2 at the root and 1 and 3 as leaves, which is the
    // result of the balancing rotations.
    EXPECT_EQ(r->key, 2);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(r->parent, nullptr);
    ASSERT_TRUE(r->left && r->right);
    EXPECT_EQ(r->left->key, 1);
    EXPECT_EQ(r->right->key, 3);
    EXPECT_EQ(r->left->height, 1);
    EXPECT_EQ(r->right->height, 1);
    EXPECT_TRUE(treeMatches(s, std::set<long long>{1, 2, 3})) << order[0] << order[1] << order[2];
  }
}

TEST(SetKobj, RandomInsertsKeepEveryInvariant) {
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<long long> small(-3000, 3000);
  Set_Kobj<long long> s;
  std::set<long long> ref;
  for (int i = 0; i < 6000; ++i) {
    long long k = (i % 7 == 0) ? static_cast<long long>(rng()) : small(rng);  // wide keys of both signs too
    bool added = ref.insert(k).second;
    ASSERT_EQ(s.add(k), added) << "insert " << i << " key " << k;
    ASSERT_EQ(s.count(), static_cast<long long>(ref.size()));
    // Every tree is checked during the first 300 inserts, then every 97th insert, which keeps the
    // full walk affordable.
    if (i < 300 || i % 97 == 0) {
      ASSERT_TRUE(treeMatches(s, ref)) << "after insert " << i;
    }
  }
  ASSERT_TRUE(treeMatches(s, ref));
  EXPECT_LE(s.root()->height, 18);  // 1.44 log2(n) bounds an AVL tree of ~5000 nodes
  EXPECT_TRUE(s.has(*ref.begin()));
  EXPECT_FALSE(s.has(3001));
  s.clear();
  EXPECT_EQ(s.count(), 0);
  EXPECT_EQ(s.root(), nullptr);
  EXPECT_TRUE(s.add(-1));  // usable again after being emptied
}

TEST(SetKobj, ExistingKeyLeavesTheTreeAlone) {
  Set_Kobj<long long> s;
  for (long long k : {5, 3, 8, 1, 4}) s.add(k);
  const Node_Set_Kobj<long long>* root = s.root();
  int height = root->height;
  // Adding an existing key returns false and leaves the root pointer and its height unchanged.
  EXPECT_FALSE(s.add(4));
  EXPECT_EQ(s.count(), 5);
  EXPECT_EQ(s.root(), root);
  EXPECT_EQ(root->height, height);
  EXPECT_TRUE(treeMatches(s, std::set<long long>{1, 3, 4, 5, 8}));
}

TEST(SetKobj, StringKeysUseTheStringOrder) {
  Set_Kobj<CxStr1p> s;
  const char* keys[] = {"b", "ab", "A", "\x80x", "a", "b", ""};
  for (const char* k : keys) s.add(CxStr1p(k));
  // "b" is added twice, so 6 of the 7 keys are stored.
  EXPECT_EQ(s.count(), 6);
  std::vector<CxStr1p> got;
  long long nodes = 0;
  int height = 0;
  std::string why;
  // walkTree is called directly because the expected string order is checked against a literal
  // list rather than a std::set.
  ASSERT_TRUE(walkTree(s.root(), static_cast<const Node_Set_Kobj<CxStr1p>*>(nullptr), got, nodes, height, why));
  // A first byte 0x80 sorts before "A": the first byte compares signed.
  const char* want[] = {"", "\x80x", "A", "a", "ab", "b"};
  ASSERT_EQ(got.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_STREQ(got[i].cstr(), want[i]) << i;
  EXPECT_TRUE(s.has(CxStr1p("ab")));
  EXPECT_FALSE(s.has(CxStr1p("abc")));
}

TEST(MapKobj2Vobj, ReplaceDecidesWhetherAnExistingValueChanges) {
  Map_Kobj2Vobj<CxStr1p, CxStr1p> m;
  // add returns true only for a new key. The last argument decides whether an existing key's value
  // is overwritten, and either way the call returns false.
  EXPECT_TRUE(m.add("key", "one", false));
  EXPECT_FALSE(m.add("key", "two", false));
  EXPECT_STREQ(m.find("key")->cstr(), "one");
  EXPECT_FALSE(m.add("key", "three", true));
  EXPECT_STREQ(m.find("key")->cstr(), "three");
  EXPECT_EQ(m.count(), 1);
  EXPECT_EQ(m.find("other"), nullptr);
}

TEST(MapKobj2Vobj, RandomInsertsKeepEveryInvariant) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<long long> dist(-500, 500);
  Map_Kobj2Vobj<long long, CxStr1p> m;
  std::set<long long> ref;
  for (int i = 0; i < 2000; ++i) {
    long long k = dist(rng);
    std::string v = std::to_string(i);
    // With replace on, each add leaves the newest value, which find must return.
    ASSERT_EQ(m.add(k, CxStr1p(v.c_str()), true), ref.insert(k).second);
    ASSERT_STREQ(m.find(k)->cstr(), v.c_str());
    if (i % 50 == 0) {
      ASSERT_TRUE(treeMatches(m, ref)) << "after insert " << i;
    }
  }
  ASSERT_TRUE(treeMatches(m, ref));
  m.clear();  // every key and value freed: the leak checker watches this
  EXPECT_EQ(m.count(), 0);
}

TEST(ConvFromTextOneNL, SplitsIntoLines) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"x\r\ny\rz\n", {"x", "y", "z"}},
      {"\n\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR ends a line and begins an empty one
      {"last", {"last"}},
      {"", {}},
      {"a\0b\n"s, {"a", "b"}},        // a zero byte ends a line and is stepped over
      {"a\0\0b"s, {"a", "", "b"}},
      {"\0\0\0"s, {"", "", ""}},
      {"end\0"s, {"end"}},
  };
  for (const Case& c : cases) {
    Vect1p_Vobj<CxStr1p> list;
    // The stale entry must be gone afterwards, so the conversion replaces the list's contents
    // instead of appending.
    list.addObj(CxStr1p("stale"));
    EXPECT_TRUE(convFromTextOneNL(list, bytes(c.text)));
    std::vector<std::string> got;
    for (const CxStr1p& line : list) got.push_back(str(line));
    EXPECT_EQ(got, c.lines) << "text of " << c.text.size() << " bytes";
    // The split in place gives the same lines.
    std::vector<std::string> inPlace;
    // The in-place walk hands each line as a pointer and a length, without copying it into a list.
    strForEachLineOneNL(bytes(c.text), [&](const char* p, long long n) { inPlace.emplace_back(p, static_cast<size_t>(n)); });
    EXPECT_EQ(inPlace, c.lines) << "text of " << c.text.size() << " bytes";
  }
  Vect1p_Vobj<CxStr1p> list;
  // The source can also be a CxStr1p: "p\nq" gives two lines.
  EXPECT_TRUE(convFromTextOneNL<Vect1p_Vobj<CxStr1p>>(list, CxStr1p("p\nq")));
  EXPECT_EQ(list.count(), 2);
}

}  // namespace
