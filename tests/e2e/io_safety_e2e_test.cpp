// Input and output safety of apply and hex-key: a file that the run writes is
// refused when the run also reads it, before anything is truncated; a read
// error is a failure (not an early end of input); an argument is never split
// at a line end; a failed or interrupted run leaves no output file that looks
// complete; devices stay usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;

namespace {

struct Action {
  const char* name;
  std::vector<std::string> args;
  const char* closing;
};

const Action kActions[] = {
    {"apply", {"-a", "-s", "1", "-c", "1001"}, "apply error"},
    {"hex-key", {"--hk"}, "hex-key error"},
};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(IoSafetyE2E, SameFileAsInputAndOutputIsRefusedAndKept) {
  const std::string content = "precious data that must survive\n";
  for (const Action& act : kActions) {
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("data.bin", content));
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(link(dir.file("data.bin").c_str(), dir.file("sub/hard.bin").c_str()), 0);
    struct Variant {
      const char* name;
      std::string out;
    };
    const Variant variants[] = {
        {"same name", dir.file("data.bin")},
        {"second path", dir.file("sub/../data.bin")},
        {"hard link", dir.file("sub/hard.bin")},
    };
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(act.name) + ", " + v.name);
      const e2e::RunResult r = run(with(act.args, {"-i", dir.file("data.bin"), "-o", v.out}));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(hasInOrder(r.err, {info("input file  '" + dir.file("data.bin") + "'"),
                                     error("Input and output are the same file '" + v.out + "'"),
                                     error(act.closing)}))
          << r.err;
      EXPECT_FALSE(has(r.err, "output file '"));
      EXPECT_EQ(dir.read("data.bin"), content);
    }
  }
}

// Relative names from the working directory, spelled differently.
TEST(IoSafetyE2E, SameFileByRelativeNamesIsRefused) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("data.bin", "keep me"));
  e2e::RunOptions o;
  o.args = {"-a", "-c", "5", "-i", "data.bin", "-o", "./data.bin"};
  o.cwd = dir.path();
  const e2e::RunResult r = e2e::runQuib(o);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(has(r.err, error("Input and output are the same file './data.bin'")));
  EXPECT_EQ(dir.read("data.bin"), "keep me");
}

// A standard handle redirected to a file the run writes or reads is that file
// too: "quib -a -o f < f" would truncate its own input, and "quib -a -i f >> f"
// would read what it appends without end. Under Wine such a handle, inherited
// from the shell, tells no full identity; it must be refused all the same.
TEST(IoSafetyE2E, StandardHandleOnAWrittenFileIsRefusedAndKept) {
  const std::string content = "precious data that must survive\n";
  for (const Action& act : kActions) {
    for (const bool onStdin : {true, false}) {
      SCOPED_TRACE(std::string(act.name) + (onStdin ? ", -o f < f" : ", -i f >> f"));
      e2e::TempDir dir;
      ASSERT_TRUE(dir.write("data.bin", content));
      e2e::RunOptions o;
      if (onStdin) {
        o.args = with(act.args, {"-o", dir.file("data.bin")});
        o.stdinMode = e2e::StdinMode::File;
        o.stdinPath = dir.file("data.bin");
      } else {
        o.args = with(act.args, {"-i", dir.file("data.bin")});
        o.stdoutMode = e2e::StdoutMode::File;
        o.stdoutPath = dir.file("data.bin");
        o.stdoutAppend = true;
      }
      const e2e::RunResult r = e2e::runQuib(o);
      EXPECT_EQ(r.exitCode, 2);
      const std::string named = onStdin ? dir.file("data.bin") : "/dev/stdout";
      EXPECT_TRUE(hasInOrder(
          r.err, {error("Input and output are the same file '" + named + "'"), error(act.closing)}))
          << r.err;
      EXPECT_EQ(dir.read("data.bin"), content);
    }
  }
}

// A standard handle on another file is ordinary use and is not refused.
TEST(IoSafetyE2E, StandardHandlesOnOtherFilesWork) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", "ABCDEFGHIJ"));
  ASSERT_TRUE(dir.write("out.bin", "old"));
  e2e::RunOptions o;
  o.args = {"-a", "-s", "9", "-c", "1001"};
  o.stdinMode = e2e::StdinMode::File;
  o.stdinPath = dir.file("in.bin");
  o.stdoutMode = e2e::StdoutMode::File;
  o.stdoutPath = dir.file("out.bin");
  o.stdoutAppend = true;
  const e2e::RunResult r = e2e::runQuib(o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(dir.read("out.bin"),
            "old" + applyModel(hash1Sma_ApplyBuf_S1CaR1, "ABCDEFGHIJ", 9, {1001}, 1));
}

// The input is checked before the output is opened: an existing output file
// keeps its data, a missing one is not created.
TEST(IoSafetyE2E, DirectoryAsInputIsAReadErrorAndLeavesTheOutputAlone) {
  // Windows refuses to open a directory as a file at all.
  const std::string failure = e2e::quibIsWindows() ? "Cannot open input file '" : "Cannot read from file '";
  for (const Action& act : kActions) {
    for (const bool outExists : {true, false}) {
      SCOPED_TRACE(std::string(act.name) + (outExists ? ", output exists" : ", no output yet"));
      e2e::TempDir dir;
      ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
      if (outExists) {
        ASSERT_TRUE(dir.write("out.bin", "earlier result"));
      }
      const e2e::RunResult r = run(with(act.args, {"-i", dir.file("sub"), "-o", dir.file("out.bin")}));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(hasInOrder(r.err, {error(failure + dir.file("sub") + "'"), error(act.closing)}))
          << r.err;
      EXPECT_FALSE(has(r.err, "data size"));
      EXPECT_FALSE(has(r.err, "output file '"));
      EXPECT_EQ(dir.exists("out.bin"), outExists);
      if (outExists) {
        EXPECT_EQ(dir.read("out.bin"), "earlier result");
      }
    }
  }
}

// Overwriting a file that is not the input is ordinary use: every other test
// writes to a new file, so a same-file check that compared only the device
// would pass them all.
TEST(IoSafetyE2E, ExistingOutputFileThatIsNotTheInputIsReplaced) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", "ABCDEFGHIJ"));
  ASSERT_TRUE(dir.write("out.bin", std::string(100, 'o')));
  ASSERT_TRUE(dir.write("next.txt", "0x12345678"));
  const e2e::RunResult r = run({"-a", "-s", "9", "-c", "1001", "-i", dir.file("in.bin"), "-o",
                                dir.file("out.bin"), "--nsf", dir.file("next.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  uint32_t next = 0;
  EXPECT_EQ(dir.read("out.bin"), applyModel(hash1Sma_ApplyBuf_S1CaR1, "ABCDEFGHIJ", 9, {1001}, 1, &next));
  EXPECT_EQ(dir.read("next.txt"), fmt("0x%08X", next));

  const e2e::RunResult hk = run({"--hk", "-i", dir.file("in.bin"), "-o", dir.file("out.bin")});
  ASSERT_EQ(hk.exitCode, 0) << hk.err;
  EXPECT_EQ(dir.read("out.bin"), " 0x41424344 0x45464748 0x494A4A4A\n");
}

// Every file a run writes (the output, the next-seed file) must be a file it
// reads from nowhere else, and the two written files must differ; each pair is
// refused before anything is opened for writing, whatever path names it.
TEST(IoSafetyE2E, WrittenFileThatIsAlsoReadIsRefusedAndEveryFileKept) {
  struct Role {
    const char* file;   // the file in the test directory
    const char* label;  // as the message names it
  };
  const Role kReadRoles[] = {
      {"in.bin", "Input"}, {"seed.txt", "Seed file"}, {"chaos.txt", "Chaos file"}, {"args.txt", "Argument file"}};
  struct Variant {
    const char* name;
    std::string (*path)(const e2e::TempDir&, const std::string&);
  };
  const Variant kVariants[] = {
      {"same name", [](const e2e::TempDir& d, const std::string& f) { return d.file(f); }},
      {"another path", [](const e2e::TempDir& d, const std::string& f) { return d.file("sub/../" + f); }},
      {"hard link", [](const e2e::TempDir& d, const std::string& f) { return d.file("sub/link-" + f); }},
  };
  const std::vector<std::pair<std::string, std::string>> kFiles = {
      {"in.bin", "input data 0123456789"}, {"seed.txt", "5"},         {"chaos.txt", "1001 1003"},
      {"args.txt", "-r 2"},                {"out.bin", "old output"}, {"next.txt", "0x00000001"}};

  auto check = [&](const Action& act, const std::string& writtenOpt, const std::string& target,
                   const std::string& expectedLine) {
    for (const Variant& v : kVariants) {
      SCOPED_TRACE(std::string(act.name) + ", " + writtenOpt + " " + target + ", " + v.name);
      e2e::TempDir dir;
      ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
      for (const auto& [name, content] : kFiles) {
        ASSERT_TRUE(dir.write(name, content));
        ASSERT_EQ(link(dir.file(name).c_str(), dir.file("sub/link-" + name).c_str()), 0);
      }
      std::string out = dir.file("out.bin");
      std::string next = dir.file("next.txt");
      (writtenOpt == "-o" ? out : next) = v.path(dir, target);
      // Seed and chaos come from the files here.
      std::vector<std::string> args = with({act.args[0]}, {"-@", dir.file("args.txt"), "--sf", dir.file("seed.txt"), "--cf",
                                                      dir.file("chaos.txt"), "-i", dir.file("in.bin"), "-o", out});
      if (act.name == std::string("apply")) args = with(args, {"--nsf", next});
      const e2e::RunResult r = run(args);
      EXPECT_EQ(r.exitCode, 2);
      const std::string named = writtenOpt == "-o" ? out : next;
      EXPECT_TRUE(hasInOrder(r.err, {info("input file  '" + dir.file("in.bin") + "'"),
                                     error(withDir(expectedLine, named)), error(act.closing)}))
          << r.err;
      EXPECT_FALSE(has(r.err, "output file '"));
      for (const auto& [name, content] : kFiles) EXPECT_EQ(dir.read(name), content) << name;
    }
  };
  for (const Action& act : kActions) {
    // Hex-key loads the seed and chaos files too, though it does not use them.
    for (const Role& role : kReadRoles) {
      const std::string first = role.label;
      check(act, "-o", role.file,
            first == "Input" ? "Input and output are the same file '{DIR}'" : first + " and output are the same file '{DIR}'");
      if (act.name == std::string("apply"))
        check(act, "--nsf", role.file, first + " and next-seed file are the same file '{DIR}'");
    }
  }
  check(kActions[0], "--nsf", "out.bin", "Output and next-seed file are the same file '{DIR}'");
}

// Two written files that do not exist yet are the same when their names lead
// to one place. ("sub/../x" needs sub to exist: Windows would resolve the
// name as text instead.)
TEST(IoSafetyE2E, NewOutputAndNextSeedFileUnderOneNameAreRefused) {
  for (const char* nsf : {"res.bin", "./res.bin", "sub/../res.bin"}) {
    SCOPED_TRACE(nsf);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", "data"));
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    e2e::RunOptions o;
    o.args = {"-a", "-c", "5", "-i", "in.bin", "-o", "res.bin", "--nsf", nsf};
    o.cwd = dir.path();
    const e2e::RunResult r = e2e::runQuib(o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(has(r.err, error(std::string("Output and next-seed file are the same file '") + nsf + "'"))) << r.err;
    EXPECT_FALSE(dir.exists("res.bin"));
  }
}

// Output and next-seed file that do not exist yet, named as a user may: a
// name that leads to one file, however spelled, is refused and the run leaves
// nothing behind; two names of two files both get written. The names mean
// what the system of the program under test makes of them.
TEST(IoSafetyE2E, NextSeedFileSpelledLikeTheNewOutputIsRefused) {
  enum Systems { linuxOnly, windowsOnly, both };
  struct Case {
    const char* name;
    std::string out;     // {DIR}: the test directory as the program sees it
    std::string nsf;
    bool sameOnLinux;    // the two names are one file there
    bool sameOnWindows;
    Systems where;
    const char* linkAt = nullptr;  // a symbolic link made there first...
    const char* linkTo = nullptr;  // ...leading to this name (no file yet)
  };
  const Case kCases[] = {
      {"one name with ':'", "res:1", "res:1", true, true, linuxOnly},
      {"one name with a backslash", "a\\b", "a\\b", true, true, linuxOnly},
      {"slash and backslash", "d/x", "d\\x", false, true, both},
      {"one name in two directories", "d1/res.bin", "d2/res.bin", false, false, both},
      {"dangling link as next-seed file", "out.bin", "lnk", true, true, linuxOnly, "lnk", "out.bin"},
      {"dangling link as output", "lnk", "d/out.bin", true, true, linuxOnly, "lnk", "d/out.bin"},
      {"letter case", "out.bin", "OUT.BIN", false, true, windowsOnly},
      {"mixed case", "out.bin", "Out.Bin", false, true, windowsOnly},
      {"trailing dot", "out.bin", "out.bin.", false, true, windowsOnly},
      {"trailing dots", "out.bin", "out.bin...", false, true, windowsOnly},
      {"trailing blank", "out.bin", "out.bin ", false, true, windowsOnly},
      {"absolute, other case", "out.bin", "{DIR}/OUT.bin", false, true, windowsOnly},
      {"long-path prefix", "out.bin", "\\\\?\\{BSDIR}\\out.bin", false, true, windowsOnly},
  };
  const bool win = e2e::quibIsWindows();
  for (const Case& c : kCases) {
    if (c.where == (win ? linuxOnly : windowsOnly)) continue;
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", "ABCDEFGHIJ"));
    for (const char* sub : {"d", "d1", "d2"}) {
      ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0);
    }
    if (c.linkAt != nullptr) {
      ASSERT_EQ(symlink(c.linkTo, dir.file(c.linkAt).c_str()), 0);
    }
    std::string seen = e2e::quibPathOf(dir.path());
    std::string backslashed = seen;
    for (char& ch : backslashed) ch = ch == '/' ? '\\' : ch;
    if (!backslashed.empty()) backslashed[0] = static_cast<char>(toupper(backslashed[0]));
    auto spelled = [&](std::string n) {
      for (size_t p = n.find("{BSDIR}"); p != std::string::npos; p = n.find("{BSDIR}")) n.replace(p, 7, backslashed);
      return withDir(n, seen);
    };
    const std::string out = spelled(c.out), nsf = spelled(c.nsf);
    e2e::RunOptions o;
    o.args = {"-a", "-s", "9", "-c", "1001", "-i", "in.bin", "-o", out, "--nsf", nsf};
    o.cwd = dir.path();
    const e2e::RunResult r = e2e::runQuib(o);
    if (win ? c.sameOnWindows : c.sameOnLinux) {
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(hasInOrder(r.err, {error("Output and next-seed file are the same file '" + nsf + "'"),
                                     error("apply error")}))
          << r.err;
      // Nothing is left: the link stays a link to no file.
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (!e.is_directory() && e.path().filename() != "in.bin" &&
            !(c.linkAt != nullptr && e.path() == dir.file(c.linkAt) && e.is_symlink()))
          left.push_back(e.path().string());
      EXPECT_TRUE(left.empty()) << left.front();
      if (c.linkAt != nullptr) {
        struct stat st {};
        EXPECT_EQ(lstat(dir.file(c.linkAt).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
      }
    } else {
      ASSERT_EQ(r.exitCode, 0) << r.err;
      uint32_t next = 0;
      EXPECT_EQ(dir.read(c.out), applyModel(hash1Sma_ApplyBuf_S1CaR1, "ABCDEFGHIJ", 9, {1001}, 1, &next));
      EXPECT_EQ(dir.read(c.nsf), fmt("0x%08X", next));
    }
  }
}

// Lines of the command line must stay lines: an argument holding a line feed
// or carriage return is refused, never split into several arguments (a file
// name chosen by someone else could otherwise add "-o victim").
TEST(IoSafetyE2E, ArgumentWithLineEndIsRefusedNotSplit) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // {DIR}: the test directory
    std::string argsFile;           // content of {DIR}/a.txt
  };
  const Case kCases[] = {
      {"LF in a file name", {"-a", "-c", "5", "-i", "{DIR}/in.bin\n-o\n{DIR}/victim.bin"}, ""},
      {"CR LF in a file name", {"-a", "-c", "5", "-i", "{DIR}/in.bin\r\n-o\r\n{DIR}/victim.bin"}, ""},
      {"CR in a file name", {"-a", "-c", "5", "-i", "{DIR}/in.bin\r-o"}, ""},
      {"LF in an option", {"-a\n-o\n{DIR}/victim.bin", "-c", "5", "-i", "{DIR}/in.bin"}, ""},
      {"LF in a non-option", {"-a", "-c", "5", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin", "--", "x\n-o"}, ""},
      {"quoted LF in an argument file",
       {"-a", "-c", "5", "-@", "{DIR}/a.txt", "-o", "{DIR}/out.bin"}, "-i \"{DIR}/in.bin\n-o\n{DIR}/victim.bin\""},
      {"quoted CR in an argument file",
       {"-a", "-c", "5", "-@", "{DIR}/a.txt", "-o", "{DIR}/out.bin"}, "-i '{DIR}/in.bin\r-o'"},
      {"escaped LF in an argument file",
       {"-a", "-c", "5", "-@", "{DIR}/a.txt", "-o", "{DIR}/out.bin"}, "-i x\\\n-o\\\n{DIR}/victim.bin"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", "data"));
    ASSERT_TRUE(dir.write("a.txt", withDir(c.argsFile, dir.path())));
    const e2e::RunResult r = run(withDir(c.args, dir.path()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(has(r.err, error("Wrong app arguments"))) << r.err;
    EXPECT_FALSE(has(r.err, "input file")) << r.err;
    EXPECT_FALSE(dir.exists("victim.bin"));
    EXPECT_FALSE(dir.exists("out.bin"));
  }
}

// A run that fails after it opened a regular output file removes that file:
// what is left would look like a complete result. Standard output is left
// alone, whatever it leads to.
TEST(IoSafetyE2E, FailedRunRemovesItsOutputFile) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* errLine;
    const char* closing;
  };
  const Case kCases[] = {
      {"hex-key of zero bytes", {"--hk"}, std::string(40, '\0'),
       "Input too short after removing zero sequences.", "hex-key error"},
      // Found only when the seed is written: the device takes no data.
      {"apply whose next seed cannot be saved", {"-a", "-c", "1001", "--nsf", "/dev/full"},
       "data to transform", "Cannot save next seed to file '/dev/full'", "apply error"},
  };
  for (const Case& c : kCases) {
    for (const bool outExists : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (outExists ? ", output existed" : ""));
      e2e::TempDir dir;
      ASSERT_TRUE(dir.write("in.bin", c.input));
      if (outExists) {
        ASSERT_TRUE(dir.write("out.bin", "earlier result"));
      }
      const e2e::RunResult r =
          run(with(withDir(c.args, dir.path()), {"-i", dir.file("in.bin"), "-o", dir.file("out.bin")}));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(has(r.err, error(withDir(c.errLine, dir.path())))) << r.err;
      EXPECT_TRUE(hasInOrder(r.err, {info("output file '" + dir.file("out.bin") + "'"), error(c.closing)})) << r.err;
      EXPECT_FALSE(dir.exists("out.bin"));
    }
    // Standard output redirected to a file: not this run's file to remove.
    SCOPED_TRACE(std::string(c.name) + ", standard output");
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", c.input));
    e2e::RunOptions o;
    o.args = with(withDir(c.args, dir.path()), {"-i", dir.file("in.bin")});
    o.stdoutMode = e2e::StdoutMode::File;
    o.stdoutPath = dir.file("stdout.bin");
    const e2e::RunResult r = e2e::runQuib(o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(dir.exists("stdout.bin"));
  }
}

// What can be found out before the output is opened fails the run first: an
// existing output file keeps its data, a missing one is not made.
TEST(IoSafetyE2E, FailureSeenBeforeTheOutputIsOpenedLeavesItAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* errLine;
    const char* closing;
    bool linuxOnly;
  };
  const Case kCases[] = {
      {"next-seed file in a missing directory", {"-a", "-c", "5", "-i", "{DIR}/in.bin", "--nsf", "{DIR}/no/dir/seed"},
       "Cannot save next seed to file '{DIR}/no/dir/seed'", "apply error", false},
      {"next-seed file that is a directory", {"-a", "-c", "5", "-i", "{DIR}/in.bin", "--nsf", "{DIR}/sub"},
       "Cannot save next seed to file '{DIR}/sub'", "apply error", false},
      // Opens and reads nothing at its start: the first read fails.
      {"apply of an input that cannot be read", {"-a", "-c", "5", "-i", "/proc/self/mem"},
       "Cannot read from file '/proc/self/mem'", "apply error", true},
      {"hex-key of an input that cannot be read", {"--hk", "-i", "/proc/self/mem"},
       "Cannot read from file '/proc/self/mem'", "hex-key error", true},
  };
  for (const Case& c : kCases) {
    if (c.linuxOnly && e2e::quibIsWindows()) continue;
    for (const bool outExists : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (outExists ? ", output exists" : ", no output yet"));
      e2e::TempDir dir;
      ASSERT_TRUE(dir.write("in.bin", "data to transform"));
      ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
      if (outExists) {
        ASSERT_TRUE(dir.write("out.bin", "precious"));
      }
      const e2e::RunResult r = run(with(withDir(c.args, dir.path()), {"-o", dir.file("out.bin")}));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(hasInOrder(r.err, {error(withDir(c.errLine, dir.path())), error(c.closing)})) << r.err;
      EXPECT_FALSE(has(r.err, "output file '")) << r.err;
      EXPECT_EQ(dir.exists("out.bin"), outExists);
      if (outExists) {
        EXPECT_EQ(dir.read("out.bin"), "precious");
      }
    }
  }
}

// A failed or interrupted run whose output name is a link: no name (the one
// given, a symbolic link's target, another hard link) is left holding data,
// and the link the user made stays a link.
TEST(IoSafetyE2E, FailedOrInterruptedRunThroughALinkLeavesNoDataAndKeepsTheLink) {
  struct Layout {
    const char* name;
    bool symbolic;      // out.lnk is a symbolic link to real/target, else a hard link
    bool targetExists;  // real/target exists before the run
  };
  const Layout kLayouts[] = {
      {"symbolic link to a new file", true, false},
      {"symbolic link to an existing file", true, true},
      {"hard link", false, true},
  };
  std::mt19937 rng(5);
  const std::string data = randomBytes(rng, 300000);
  for (const Layout& l : kLayouts) {
    for (const int sig : {0, SIGTERM}) {
      // Windows has no SIGTERM from outside (its guard's console events are
      // in the platform unit tests).
      if (sig != 0 && e2e::quibIsWindows()) continue;
      SCOPED_TRACE(std::string(l.name) + (sig != 0 ? ", SIGTERM" : ", failure"));
      e2e::TempDir dir;
      ASSERT_TRUE(dir.write("in.bin", data));
      ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
      if (l.targetExists) {
        ASSERT_TRUE(dir.write("real/target", "earlier result"));
      }
      if (l.symbolic) {
        ASSERT_EQ(symlink("real/target", dir.file("out.lnk").c_str()), 0);
      } else {
        ASSERT_EQ(link(dir.file("real/target").c_str(), dir.file("out.lnk").c_str()), 0);
      }
      e2e::RunOptions o;
      if (sig == 0) {
        // The whole output is written before the next seed fails.
        o.args = {"-a", "-c", "1001", "-i", dir.file("in.bin"), "-o", dir.file("out.lnk"), "--nsf", "/dev/full"};
      } else {
        o.args = {"-a", "-c", "1001", "-i", "/dev/zero", "-o", dir.file("out.lnk")};
        o.signalOnFile = dir.file("real/target");
        o.signalAfterBytes = 100000;
        o.signalNumber = sig;
      }
      const e2e::RunResult r = e2e::runQuib(o);
      if (sig != 0) {
        EXPECT_TRUE(r.signalSent);
        EXPECT_EQ(r.signal, sig);
      } else {
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(has(r.err, error("Cannot save next seed to file '/dev/full'"))) << r.err;
      }
      EXPECT_EQ(dir.read("out.lnk"), "");
      EXPECT_EQ(dir.read("real/target"), "");
      struct stat st {};
      ASSERT_EQ(lstat(dir.file("out.lnk").c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), l.symbolic);
      // The file behind a symbolic link goes, as a plain output file would;
      // a file of two names keeps both, emptied.
      EXPECT_EQ(dir.exists("real/target"), !l.symbolic);
    }
  }
}

// A signal ignored when the run starts (nohup, trap '' HUP) stays ignored:
// the run goes on to its end and keeps its output.
TEST(IoSafetyE2E, IgnoredSignalNeitherEndsTheRunNorRemovesItsOutput) {
  if (e2e::quibIsWindows()) GTEST_SKIP() << "POSIX signals only";
  // Fed through a pipe in 1 MB chunks: the first is written while most of
  // the input is still to come, so the signal reaches a running apply.
  const std::string data(8 << 20, 'x');
  for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    e2e::TempDir dir;
    e2e::RunOptions o;
    o.args = {"-c", fmt("trap '' %d; exec \"$0\" \"$@\"", sig), e2e::quibExe(), "-a", "-c", "1001", "-o",
              dir.file("out.bin")};
    o.stdinBytes = data;
    o.signalOnFile = dir.file("out.bin");
    o.signalAfterBytes = 1;
    o.signalNumber = sig;
    const e2e::RunResult r = e2e::runProgram("/bin/sh", o);
    EXPECT_TRUE(r.signalSent);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("out.bin").size(), data.size());
  }
}

// A signal during a long apply removes the output file and still ends the
// process by that signal, so the caller sees the interruption. POSIX only:
// Windows has no SIGHUP and ends a console program by control events.
TEST(IoSafetyE2E, SignalDuringApplyRemovesTheOutputAndEndsByTheSignal) {
  if (e2e::quibIsWindows())
    GTEST_SKIP() << "POSIX signals only: Windows has no SIGTERM or SIGHUP from outside, and a "
                    "signal sent to Wine ends it before the program's console handler runs "
                    "(the Windows guard is tested in the platform unit tests)";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    e2e::TempDir dir;
    e2e::RunOptions o;
    // An endless input: only the signal ends the run.
    o.args = {"-a", "-c", "1001", "-i", "/dev/zero", "-o", dir.file("out.bin")};
    o.signalOnFile = dir.file("out.bin");
    o.signalAfterBytes = 100000;
    o.signalNumber = sig;
    o.timeoutSec = 60;
    const e2e::RunResult r = e2e::runQuib(o);
    EXPECT_TRUE(r.signalSent);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, sig);
    EXPECT_FALSE(dir.exists("out.bin"));
  }
  // Writing to standard output, the output is the caller's: it stays.
  e2e::TempDir dir;
  e2e::RunOptions o;
  o.args = {"-a", "-c", "1001", "-i", "/dev/zero"};
  o.stdoutMode = e2e::StdoutMode::File;
  o.stdoutPath = dir.file("stdout.bin");
  o.signalOnFile = dir.file("stdout.bin");
  o.signalAfterBytes = 100000;
  o.signalNumber = SIGTERM;
  const e2e::RunResult r = e2e::runQuib(o);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_TRUE(dir.exists("stdout.bin"));
}

TEST(IoSafetyE2E, NullDeviceAsInputAndOutputWorks) {
  const e2e::RunResult r = run({"-a", "-c", "5", "-i", "/dev/null", "-o", "/dev/null", "--nsf", "/dev/null"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(hasInOrder(r.err, {info("input file  '/dev/null'"), info("output file '/dev/null'"), info("data size 0")}));

  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", "ABCD"));
  const e2e::RunResult hk = run({"--hk", "-i", dir.file("in.bin"), "-o", "/dev/null"});
  EXPECT_EQ(hk.exitCode, 0) << hk.err;
}



// Output that cannot take the data, with an input of several read chunks: the
// run fails at once and never logs the data size of a complete run.
TEST(IoSafetyE2E, LostOutputFailsALongRun) {
  std::mt19937 rng(21);
  const std::string data = randomBytes(rng, 3500000);
  for (const Action& act : kActions) {
    for (e2e::StdoutMode mode : {e2e::StdoutMode::BrokenPipe, e2e::StdoutMode::File}) {
      SCOPED_TRACE(std::string(act.name) + (mode == e2e::StdoutMode::File ? ", full disk" : ", closed pipe"));
      e2e::RunOptions o;
      o.args = act.args;
      o.stdinBytes = data;
      o.stdoutMode = mode;
      o.stdoutPath = "/dev/full";
      const e2e::RunResult r = e2e::runQuib(o);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(hasInOrder(r.err, {error("Cannot save to file '/dev/stdout'"), error(act.closing)})) << r.err;
      EXPECT_FALSE(has(r.err, "data size")) << r.err;
    }
  }
}

}  // namespace
