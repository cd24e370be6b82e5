// RegexObject: the program's pattern matching, one VBScript.RegExp engine
// reached by member name through its dispatch interface.
//
// Texts are GBK (code page 936) on this side and UTF-16 on the engine's side. Match and
// group indices are 1-based here (the engine gets index - 1). Nothing fails
// loudly: an engine that cannot be made, a rejected pattern or an index out of
// range gives false, 0 or the empty text.
//
// COM apartment: construction calls CoInitialize(NULL) on the calling thread and
// destruction balances it, so an object is made, used and destroyed on one
// thread. When the thread already sits in the multithreaded apartment
// (RPC_E_CHANGED_MODE) COM is usable all the same but that call counted
// nothing, so the object leaves the thread's COM state alone on destruction.
#pragma once

#include <wrl/client.h>

#include <string>

#include "regex/Variant.h"
#include "win/ComScope.h"

class RegexObject {
 public:
  RegexObject();
  // Shares the engine and the matches of `other` (one more reference each) and
  // copies its subject. For use on the thread that made `other`.
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject&) = delete;

  // Builds a new engine and searches `subject`; nothing of a previous search
  // survives. With `quoteMarker`, each "#引号" in `pattern` stands for one
  // double quote. True when the engine returned a match collection (also an
  // empty one); false when the engine could not be made or rejected the pattern.
  // The any-character dot never matches a line feed.
  bool Search(const std::string& pattern, const std::string& subject, bool caseSensitive = false,
              bool multiline = true, bool global = true, bool quoteMarker = false);

  int MatchCount() const;
  // The whole text of match `match`. `position`, when given, receives the
  // 0-based byte offset of that text in the subject, or -1 when there is no
  // such match.
  std::string MatchText(int match, int* position = nullptr) const;
  // The text group `group` (1 = first parenthesised group) captured in match
  // `match`; empty when out of range or when the group took no part.
  // `position`, when given, receives a 0-based byte offset in the subject: the
  // first place at or after the match's start where the captured text occurs
  // within the match (the engine reports no offsets for groups), or -1 when
  // the group took no part or there is no such group.
  std::string SubMatchText(int match, int group, int* position = nullptr) const;
  // The number of groups, read from the first match; 0 without a match.
  int SubMatchCount() const;
  // The pattern as the engine holds it (after the quote marker was replaced).
  std::string GetPattern() const;
  // The last subject with every match (the first one only without `global`)
  // replaced by `replacement`, in which "$1" etc. name the groups.
  std::string ReplaceMatches(const std::string& replacement) const;

 private:
  Microsoft::WRL::ComPtr<IDispatch> MatchAt(int match) const;
  int ByteOffsetOf(IDispatch* match) const;

  // First of the members, so COM closes only after the others are gone.
  win::ComScope com_;
  Microsoft::WRL::ComPtr<IDispatch> engine_;
  Microsoft::WRL::ComPtr<IDispatch> matches_;
  regex::Variant subject_;
};
