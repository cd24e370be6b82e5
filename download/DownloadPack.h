// One pack's archive into the download directory.
#pragma once

#include <windows.h>

#include <string>

#include "download/PackProgress.h"
#include "filedl/FileDownloader.h"

// Name of the folder beside the program that receives the archives.
inline constexpr const char* DOWNLOAD_DIR_NAME = "图标下载目录";
// What follows a pack's name in its archive's file name.
inline constexpr const char* ARCHIVE_EXTENSION = ".rar";

// The directory of the program file (the run directory) + "\\图标下载目录\\",
// wide as the run directory is.
std::wstring DownloadDirectory();

// Creates the download directory when it is missing, finds the pack's archive
// link (FindDownloadLink) and hands it to the file downloader, whose reports
// go to the status cell of the row g_currentRow names when it is called
// (taken before any wait: handlers run inside its waits). STARTED when the
// transfer runs on its own thread, and then `ticket` (if given) tells later
// how it ended; BUSY when another transfer holds the downloader (worth asking
// again once it is over): nothing is fetched or written then; FAILED when it
// will not start (no link, a name or a file that cannot be used, ...). A
// file name that would not stay inside the download directory is refused
// like a file that cannot be opened: nothing is fetched or written. Main
// thread; returns once the transfer runs on its own thread or failed to
// start, having dispatched messages while it waited: a download's start,
// inside which the download commands wait (DownloadWaits.h).
DownloadStart DownloadPack(const std::string& packId, const std::string& fileName,
                           PackTicket* ticket = nullptr);

// DownloadPack for the pack of a list row: its id, and its name followed by
// ARCHIVE_EXTENSION as the file name.
DownloadStart DownloadRowPack(HWND list, int row, PackTicket* ticket = nullptr);
