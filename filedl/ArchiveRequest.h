// Opening the archive's URL for the downloader.
//
// It does what InternetOpenUrlA does for an http or https URL, in its three
// steps (connection, request, send), so that the request's receive timeout
// is in place before the request is sent.
//
// No option bounds every wait of these steps, so the downloader runs them on
// a thread of its own and waits at most the answer's limit (win/RunWithin.h),
// however long the connection, the send or the wait for the response headers
// take. Measured under Wine 8.0 (a loopback server that reads the request
// and says nothing, one that stalls in the body, and a listener whose queue
// is full so that connecting hangs):
// - the wait for the response headers ends by the receive timeout set on
//   the request (or on its connection handle before the request is opened)
//   before the send; set on the internet handle or process-wide it is not
//   applied, and without one the wait has no end;
// - the same value then governs every read of the body: a receive timeout
//   set after the send, on any handle or process-wide, is not applied (a
//   body stalled 12 s with 3 s set after the send: the read waited 12 s);
// - the send timeout, the connect timeout and the data receive timeout, set
//   on the request before the send, do not end the wait for the headers;
// - a connection that is never accepted is ended by no option (neither the
//   connect timeout on any handle nor the receive timeout), and neither is
//   an https request whose TLS handshake the server never answers;
// - closing the request, its connection or the internet handle from another
//   thread unblocks none of these waits.
// On Windows the receive timeout is the time allowed to receive a response,
// taken at each receive, so a value changed after the send governs the reads
// that follow (Wine cannot show this); and closing a handle while a call is
// made with it is documented as unsafe. So
// the request is sent with the answer's limit as its receive timeout (a
// thread left behind by a silent server then ends within that limit, under
// Wine too), and once the answer is in the downloader sets the chunk's limit
// for the body (LetTheBodyTakeItsTime): on Windows each read of the body may
// then wait a chunk's limit; under Wine the answer's limit stays, so there a
// body that stalls that long fails the download. Past the limit the caller
// only leaves: the opening thread keeps the internet handle and ends by
// itself when the server answers or closes or the receive timeout passes,
// closing every handle it holds and starting no further attempt. Where no
// timeout ends it (Wine, a server that never accepts), it holds its place,
// one of a few per server (FileDownloader.h).
#pragma once

#include <windows.h>
#include <wininet.h>

#include <optional>
#include <string>

#include "win/InternetHandle.h"

namespace filedl {

// The server an http(s) URL connects to, as the places of the archives'
// answers are keyed: "host:port", the host in lower case. Nothing for a URL
// that is no http(s) URL.
std::optional<std::string> ArchiveServer(const std::string& url);

// The sent request, its response headers in, hanging below `internet` (its
// connection is left open there and goes when that is closed); empty when the
// URL is no http(s) URL or the request could not be sent (the server cannot
// be reached, or did not answer within `receiveTimeoutMs`). Blocks for as
// long as the server takes: the caller bounds it.
win::InternetHandle OpenArchiveRequest(HINTERNET internet, const std::string& url, const std::string& headers,
                                       DWORD flags, DWORD receiveTimeoutMs);

// Gives each read of the answer's body `receiveTimeoutMs` (where the
// platform applies a timeout set after the send: see above).
void LetTheBodyTakeItsTime(HINTERNET request, DWORD receiveTimeoutMs);

}  // namespace filedl
