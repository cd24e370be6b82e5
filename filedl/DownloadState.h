// The one download that may run at a time in the process, and who owns what
// it holds.
//
// The running flag is all that is shared. Download claims it before it
// touches anything (another download answers BUSY meanwhile) and gathers
// what the download holds in a DownloadState, each handle with its owner.
// When the transfer thread starts it takes the state over whole (a request
// for the rest of a body cut short replaces its internet handle and request,
// the flag still held); it ends the state when the transfer ends, before its
// last report: the ".tmp" file and the internet handle (with the connection
// and the request below it) are closed, then the flag is given back, so
// whoever sees that report may start the next download at once. (A chunk
// reader still inside a read then takes the internet handle over and closes
// it once that read returns, ReadWithTimeout.h.) A download that does not
// start ends its state the same way on the caller's thread.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filedl/ArchiveAnswer.h"
#include "filedl/TransferLimits.h"
#include "filedl/ProgressCallback.h"
#include "win/InternetHandle.h"
#include "win/UniqueHandle.h"

// The process's claim on the running flag: taken, if it is free, when the
// claim is made, and given back when the claim goes. Empty when another
// download held the flag.
class RunningClaim {
 public:
  RunningClaim();
  ~RunningClaim();
  RunningClaim(const RunningClaim&) = delete;
  RunningClaim& operator=(const RunningClaim&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_;
};

// What a running download holds. The members go in the reverse order of
// their declaration: the file, the internet handle, then the claim.
struct DownloadState {
  RunningClaim claim;
  win::InternetHandle internet;  // from InternetOpenA; the connection and the request hang below it
  // The request whose body is read. It is closed with `internet`, so it has
  // no owner of its own.
  HINTERNET request = nullptr;
  win::KernelHandle file;           // the ".tmp" file, written at its end
  std::string url;                  // asked again for the rest of a transfer cut short
  std::wstring target;              // the final path of the file
  std::int64_t resumeOffset = 0;    // the bytes the ".tmp" file held already
  std::int32_t length = -1;         // the announced body length; the transfer adds the resume offset
  TransferLimits limits;            // each chunk's limit, how often the file is asked for again
  std::int32_t askedAgain = 0;      // how often it was, after a "not now" of its first request
  std::vector<unsigned char> head;  // the body's first bytes, read with the answer; written first
  filedl::Validators validators;    // what the answer said identifies the file (ETag, Last-Modified)
  ProgressCallback callback = nullptr;
};

// The transfer thread; takes ownership of its heap-allocated DownloadState.
DWORD WINAPI TransferWorker(LPVOID state);
