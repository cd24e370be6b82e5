// Opening the archive's URL for the downloader.
//
// It does what InternetOpenUrlA does for an http or https URL, in its three
// steps (connection, request, send), so that the request's receive timeout
// is in place before the request is sent. Under Wine 8.0 only a value set
// then ends the wait for the response headers, and that value then bounds
// every read of the body too: one set after the send is ignored. Whether
// Windows applies a value set after the send is not known. So the request is
// sent with the time left to the answer's limit, and once the answer is in
// LetTheBodyTakeItsTime asks for the chunk's limit, which holds where the
// platform applies it; where it does not, each read of the body stays bounded
// by the first value, and a body that stalls longer is cut short and resumed
// (FileDownloader.h). What was measured, and what the download does in either
// case: docs/design.md, "The receive timeout".
//
// No option bounds every wait of these steps (a connection that is never
// accepted, a TLS handshake that is never answered), and closing a handle
// from another thread frees none of them, so the downloader runs them on a
// thread of its own and waits at most the answer's limit (ArchiveAnswer.h).
// Past the limit the caller only leaves: the opening thread keeps the
// internet handle and ends by itself when the server answers or closes or
// the receive timeout passes, closing every handle it holds and starting no
// further attempt. Where no timeout ends it, it holds its place, one of a
// few per server (TransferLimits.h).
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

// Gives each read of the answer's body `receiveTimeoutMs`, where the
// platform applies a receive timeout set after the send (see above).
void LetTheBodyTakeItsTime(HINTERNET request, DWORD receiveTimeoutMs);

}  // namespace filedl
