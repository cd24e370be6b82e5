// Opening the archive's URL for the downloader.
//
// It does what InternetOpenUrlA does for an http or https URL, in its three
// steps (connection, request, send), so that the request's receive timeout
// is in place before the request is sent: only a timeout set then reaches
// the connection under Wine (set afterwards, on the internet handle or
// process-wide it is ignored there), and it is what ends a read that stalls.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string>

namespace filedl {

// The sent request, or null when the URL is no http(s) URL or the request
// cannot be sent (the server cannot be reached). The connection handle it
// hangs below is left open under `internet` and goes when that is closed.
HINTERNET OpenArchiveRequest(HINTERNET internet, const std::string& url, const std::string& headers,
                             DWORD flags, DWORD receiveTimeoutMs);

}  // namespace filedl
