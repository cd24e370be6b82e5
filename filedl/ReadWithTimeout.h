// One chunk of a WinINet request read with a time limit.
//
// Each read runs on a short-lived reader thread of its own; the caller waits
// for it with MsgWaitForMultipleObjects and keeps dispatching its own thread's
// messages meanwhile (every wake-up for input starts the limit anew). The
// parameters reach the reader as a tagged record (see ReadRequest.h) in an
// in-memory stream; the reader refuses any record whose tag is not the
// expected one.
#pragma once

#include <windows.h>
#include <wininet.h>
#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <string_view>

#include "filedl/ReadRequest.h"

// Reads at most `capacity` bytes of `request` into `buffer`. True when the
// reader finished within `timeLimitSeconds` and its InternetReadFile
// succeeded; `bytesRead` then holds the count (0 at the end of the body).
// False otherwise; `bytesRead` is then 0 and the buffer's contents are not to
// be used. A request sent with a receive timeout of the limit (as the
// downloader sends its requests) ends a stalled read by itself. A reader that
// has not ended a few seconds past the limit is stopped by closing the
// request handle, and terminated as the last resort; the caller must then not
// close the request again, only the internet handle above it.
bool ReadWithTimeout(HINTERNET request, void* buffer, std::int32_t capacity, std::int32_t& bytesRead,
                     std::int32_t timeLimitSeconds);

namespace filedl {
// A limit in seconds as a wait in milliseconds (0 for a negative one; never
// the infinite wait).
DWORD LimitInMilliseconds(std::int32_t seconds);
}  // namespace filedl

// The reader's thread routine. Its parameter is a reference to an IStream
// holding the record, which it takes over and releases once read (hand it
// over with ComPtr::Detach). Exit code 1 when InternetReadFile succeeded, 0
// when it failed or the record was refused. Declared here, with
// WriteReadRequest, so a test can hand it records the reader must refuse.
DWORD WINAPI ReaderThread(LPVOID stream);

// A new in-memory stream holding the record with the given tag; empty when
// the stream cannot be made. The program writes the default tag; another one
// is for tests only, to show that the reader refuses it.
Microsoft::WRL::ComPtr<IStream> WriteReadRequest(const filedl::ReadRequest& request,
                                                 std::string_view tag = filedl::READ_REQUEST_TAG);
