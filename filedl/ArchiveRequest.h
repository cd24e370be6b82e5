// Opening the archive's URL for the downloader, with a bounded wait for the
// answer.
//
// It does what InternetOpenUrlA does for an http or https URL, in its three
// steps (connection, request, send), so that the request's receive timeout
// is in place before the request is sent: it is what ends a read of the body
// that stalls (the chunk's limit).
//
// The steps run on a thread of their own, and the caller waits for them at
// most the answer's limit, so no server can hold it longer, however long the
// connection, the send or the wait for the response headers take. Measured
// under Wine 8.0 (a loopback server that reads the request and says nothing,
// one that stalls in the body, and a listener whose queue is full so that
// connecting hangs):
// - the wait for the response headers ends only by the receive timeout set on
//   the request, or on its connection handle before the request is opened,
//   before the send; set on the internet handle or process-wide it is not
//   applied, and without one the wait has no end;
// - the same value then governs every read of the body: a receive timeout
//   set after the send, on any handle or process-wide, is not applied; so
//   under Wine the answer and the body cannot have limits of their own;
// - the send timeout, the connect timeout and the data receive timeout, set
//   on the request before the send, do not end the wait for the headers;
// - a connection that is never accepted is ended by no option (neither the
//   connect timeout on any handle nor the receive timeout), and neither is
//   an https request whose TLS handshake the server never answers;
// - closing the request, its connection or the internet handle from another
//   thread unblocks none of these waits.
// On Windows the receive timeout is the time allowed to receive a response,
// 30 s by default (here the chunk's limit is set in its place), and closing
// a handle while a call is made with it is documented as unsafe. So past the
// limit the caller only leaves: the opening thread keeps the internet handle
// and ends by itself when the server answers or closes or the receive timeout
// passes, closing every handle it holds.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string>

#include "win/InternetHandle.h"

namespace filedl {

struct OpenedRequest {
  // The sent request, hanging below `internet` (its connection is left open
  // there and goes when that is closed); empty when the URL is no http(s)
  // URL, the request could not be sent (the server cannot be reached), or no
  // answer came within the limit.
  win::InternetHandle request;
  // No answer within the limit: the opening thread still uses the internet
  // handle, which it has taken over (`internet` is empty then) and closes
  // when it ends.
  bool late = false;
};

// Opens `url` below `internet` with the given request flags, the request's
// receive timeout set before it is sent, and waits for the response headers
// at most `answerLimitMs` (blocking, without dispatching messages).
OpenedRequest OpenArchiveRequest(win::InternetHandle& internet, const std::string& url,
                                 const std::string& headers, DWORD flags, DWORD receiveTimeoutMs,
                                 DWORD answerLimitMs);

}  // namespace filedl
