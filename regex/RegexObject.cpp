/*
 * Wraps a VBScript.RegExp automation object: Search builds a fresh engine, sets its options and
 * pattern, runs Execute on the subject and keeps the match collection, which the other methods
 * then read. Texts go in and out as GBK, converted to and from UTF-16. Match and group numbers
 * here start at 1 and become the engine's 0-based indexes. Before any Search, engine and matches
 * are null, and every query gives an empty text, 0 or a position of -1.
 */
#include "regex/RegexObject.h"

#include <string_view>

#include "regex/Automation.h"
#include "text/CodePage.h"
#include "text/Text.h"

using Microsoft::WRL::ComPtr;
using regex::IntegerOf;
using regex::InvokeMember;
using regex::ObjectOf;
using regex::PutMember;
using regex::TextOf;
using regex::Variant;

namespace {

ComPtr<IDispatch> CreateEngine() {
  CLSID clsid;
  ComPtr<IDispatch> engine;
  if (FAILED(CLSIDFromProgID(L"VBScript.RegExp", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&engine))))
    return nullptr;
  return engine;
}

}  // namespace

RegexObject::RegexObject() : subject_(Variant::Integer(0)) {}

// The copy shares this object's engine and match collection but duplicates the subject; a later
// Search on either builds its own engine and leaves the other's alone.
RegexObject::RegexObject(const RegexObject& other)
    : engine_(other.engine_), matches_(other.matches_), subject_(other.subject_.Copy()) {}

bool RegexObject::Search(const std::string& pattern, const std::string& subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteMarker) {
  // Both are dropped first, so when no engine can be created every write and Execute fail on the
  // null object and false comes back.
  matches_.Reset();
  engine_.Reset();
  engine_ = CreateEngine();
  IDispatch* engine = engine_.Get();
  PutMember(engine, L"IgnoreCase", Variant::Boolean(!caseSensitive));
  PutMember(engine, L"Multiline", Variant::Boolean(multiline));
  // The class has no such member and the write fails; it is left so, which
  // keeps the dot from crossing a line feed.
  PutMember(engine, L"Singleline", Variant::Boolean(true));
  PutMember(engine, L"Global", Variant::Boolean(global));
  const std::string effective = quoteMarker ? text::WithQuotes(pattern) : pattern;
  PutMember(engine, L"Pattern", Variant::Text(text::GbkToWide(effective)));
  subject_ = Variant::Text(text::GbkToWide(subject));
  // The subject is kept for ReplaceMatches and for turning match positions into byte offsets.
  matches_ = ObjectOf(InvokeMember(engine, L"Execute", {subject_.Get()}));
  return static_cast<bool>(matches_);
}

int RegexObject::MatchCount() const { return IntegerOf(InvokeMember(matches_.Get(), L"Count")); }

ComPtr<IDispatch> RegexObject::MatchAt(int match) const {
  // Below 1 the engine would refuse the index anyway; stopping here also keeps
  // match - 1 from overflowing.
  if (match < 1) return {};
  // Match 1 is the engine's Item(0).
  return ObjectOf(InvokeMember(matches_.Get(), L"Item", {Variant::Integer(match - 1).Get()}));
}

std::string RegexObject::MatchText(int match, int* position) const {
  ComPtr<IDispatch> item = MatchAt(match);
  std::string value = TextOf(InvokeMember(item.Get(), L"Value"));
  if (position) *position = item ? ByteOffsetOf(item.Get()) : -1;
  return value;
}

std::string RegexObject::SubMatchText(int match, int group, int* position) const {
  if (position) *position = -1;
  if (group < 1) return {};
  ComPtr<IDispatch> item = MatchAt(match);
  ComPtr<IDispatch> groups = ObjectOf(InvokeMember(item.Get(), L"SubMatches"));
  Variant captured = InvokeMember(groups.Get(), L"Item", {Variant::Integer(group - 1).Get()});
  std::string value = TextOf(captured);
  // An empty variant leaves the position at -1; otherwise it comes from the first place the
  // group's text occurs within the whole match's text.
  if (position && V_VT(&captured.Get()) != VT_EMPTY) {
    int at = text::Find(TextOf(InvokeMember(item.Get(), L"Value")), value);
    if (at != -1) *position = ByteOffsetOf(item.Get()) + at - 1;
  }
  return value;
}

int RegexObject::SubMatchCount() const {
  // Read from match 1 alone; with no match the null objects give 0.
  ComPtr<IDispatch> first = MatchAt(1);
  ComPtr<IDispatch> groups = ObjectOf(InvokeMember(first.Get(), L"SubMatches"));
  return IntegerOf(InvokeMember(groups.Get(), L"Count"));
}

std::string RegexObject::GetPattern() const {
  if (!engine_) return {};
  return TextOf(InvokeMember(engine_.Get(), L"Pattern"));
}

std::string RegexObject::ReplaceMatches(const std::string& replacement) const {
  Variant with = Variant::Text(text::GbkToWide(replacement));
  return TextOf(InvokeMember(engine_.Get(), L"Replace", {subject_.Get(), with.Get()}));
}

// The engine counts "FirstIndex" in UTF-16 units; the GBK form of the subject
// up to there gives the byte offset exactly.
int RegexObject::ByteOffsetOf(IDispatch* match) const {
  const VARIANT& subject = subject_.Get();
  if (V_VT(&subject) != VT_BSTR || !V_BSTR(&subject)) return -1;
  int first = IntegerOf(InvokeMember(match, L"FirstIndex"));
  std::wstring_view wide(V_BSTR(&subject), SysStringLen(V_BSTR(&subject)));
  // Example: subject "中a" with FirstIndex 1: the prefix "中" is 2 GBK bytes, so the offset is 2. A
  // negative index or one past the subject's end gives -1.
  if (first < 0 || static_cast<std::size_t>(first) > wide.size()) return -1;
  return static_cast<int>(text::WideToGbk(wide.substr(0, static_cast<std::size_t>(first))).size());
}
