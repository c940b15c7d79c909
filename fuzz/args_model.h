// A plain model of the argument expansion rules (no argument files), written
// from the rules rather than from the code, for the argument harnesses.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

enum class ModelResult { ok, failed, readsFile };

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool hasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The arguments before the first one holding a line end, which the builders
// refuse; lineEnd tells whether there was one.
inline std::vector<std::string> keptBeforeLineEnd(const std::vector<std::string>& args, bool& lineEnd) {
  std::vector<std::string> kept;
  lineEnd = false;
  for (const std::string& a : args) {
    if (hasLineEnd(a)) {
      lineEnd = true;
      break;
    }
    kept.push_back(a);
  }
  return kept;
}

// Expands args into out ("\n" after each argument). readsFile: an argument
// file would be read, which the model does not follow.
inline ModelResult expandModel(const std::vector<std::string>& args, std::string& out) {
  bool nonOption = false;
  bool wantFile = false;
  auto add = [&](const std::string& a) { out += a + "\n"; };
  for (const std::string& line : args) {
    if (line == "--") {
      nonOption = true;
      add(line);
    } else if (nonOption) {
      add(line);
    } else if (wantFile) {
      return ModelResult::readsFile;
    } else if (line == "-@") {
      wantFile = true;
    } else if (line.size() >= 2 && line[0] == '-' && line[1] != '-') {
      if (isDigit(line[1])) {
        for (size_t i = 2; i < line.size(); ++i)
          if (!isDigit(line[i])) return ModelResult::failed;
        add(line);
        continue;
      }
      for (size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '@') {
          if (i != line.size() - 1) return ModelResult::failed;
          wantFile = true;
        } else if (isDigit(c)) {
          add(std::string(1, c));
        } else {
          add(std::string("-") + c);
        }
      }
    } else if (!line.empty() && (line[0] == '"' || line[0] == '\'') && line.back() != line[0]) {
      return ModelResult::failed;
    } else {
      add(line);
    }
  }
  return wantFile ? ModelResult::failed : ModelResult::ok;
}

// One token of a command-line-like text by the tokenizer rules: delimiters
// " \t\r\n" separate, a backslash takes the next byte along, a quote opens a
// section that only the same quote closes. Returns false at the end and for a
// token left with an open quote.
inline bool tokenModel(const std::string& text, size_t& pos, std::string& tok) {
  tok.clear();
  if (pos >= text.size()) return false;
  auto delim = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = pos;
  while (i < text.size() && delim(text[i])) ++i;
  const size_t start = i;
  char open = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\') {
      i += i + 1 < text.size() ? 2 : 1;
      continue;
    }
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '"' || c == '\'') {
      open = c;
    } else if (delim(c)) {
      break;
    }
    ++i;
  }
  pos = i;
  tok = text.substr(start, i - start);
  return !tok.empty() && open == 0;
}

}  // namespace fuzz
