// The process-wide state of the one download that may run at a time. Download
// fills it on the caller's thread; from the start of the transfer thread on
// that thread owns it, until it resets g_downloadFile.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "filedl/FileDownloader.h"

// The ".tmp" file; non-null from its opening until the download ends, and so
// the flag that a download is running (read across threads, hence atomic).
extern std::atomic<HANDLE> g_downloadFile;
extern HINTERNET g_downloadInternet;   // from InternetOpenA; requests hang below it
extern HINTERNET g_downloadRequest;    // the request whose body is read
extern std::wstring g_downloadTarget;  // the final path of the file
extern std::int32_t g_downloadLength;  // -1 while unknown; the total once the transfer runs
extern ProgressCallback g_downloadCallback;
// The last chunk percent that differed from the one before; kept across
// downloads.
extern std::int32_t g_lastPercent;

struct TransferStart {
  std::int64_t resumeOffset = 0;
  std::int32_t chunkTimeLimitSeconds = CHUNK_TIME_LIMIT_SECONDS;
};

// The transfer thread; takes ownership of its heap-allocated TransferStart.
DWORD WINAPI TransferWorker(LPVOID start);

// Closes the ".tmp" file and the internet handle (and the requests below it)
// and marks that no download runs.
void CloseDownload();
