// Stands in for the system's annotation service (IAccPropServices) in this
// test process: while an AnnotationRecorder lives, its class is registered as
// the service's, so what the program makes with CoCreateInstance is a
// recorder of the test's own (the program's code is unchanged). Each call is
// recorded; the name and the role can be refused with a given error.
// Main thread, COM initialised there.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct AnnotationCall {
  enum Kind { SET_TEXT, SET_VALUE, CLEAR, OTHER } kind = OTHER;
  HWND control = nullptr;
  DWORD object = 0;
  DWORD child = 0;
  GUID property{};            // SET_TEXT, SET_VALUE
  std::wstring text;          // SET_TEXT
  long number = 0;            // SET_VALUE, a VT_I4 value (-1 for another type)
  std::vector<GUID> cleared;  // CLEAR
};
using AnnotationCalls = std::vector<AnnotationCall>;

class AnnotationFactory;

class AnnotationRecorder {
 public:
  // `nameAnswer` and `roleAnswer` are what a name's or a role's annotation
  // answers.
  explicit AnnotationRecorder(HRESULT nameAnswer = S_OK, HRESULT roleAnswer = S_OK);
  ~AnnotationRecorder();
  AnnotationRecorder(const AnnotationRecorder&) = delete;
  AnnotationRecorder& operator=(const AnnotationRecorder&) = delete;

  bool Registered() const;
  // Every recorder's calls, in order; the log outlives them.
  const AnnotationCalls& Calls() const { return *calls_; }
  void Forget() { calls_->clear(); }

 private:
  std::shared_ptr<AnnotationCalls> calls_;
  std::unique_ptr<AnnotationFactory> factory_;
};

}  // namespace testsupport
