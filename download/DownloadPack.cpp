#include "download/DownloadPack.h"

#include <windows.h>

#include "download/DownloadWaits.h"
#include "download/FindDownloadLink.h"
#include "download/PackTexts.h"
#include "text/CodePage.h"
#include "text/FileNames.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "win/DirectoryExists.h"
#include "win/RunDirectory.h"

std::wstring DownloadDirectory() {
  return RunDirectory() + L"\\" + text::GbkToWide(DOWNLOAD_DIR_NAME) + L"\\";
}

DownloadStart DownloadPack(const std::string& packId, const std::string& fileName, PackTicket* ticket) {
  // The row is taken now, before any wait: the waits for the detail page and
  // the archive's answer dispatch messages, and a handler run inside them
  // (a single download of another row) moves g_currentRow.
  const int row = g_currentRow;
  if (DownloadRunning()) return DownloadStart::BUSY;
  // The download commands that come while this start waits run once it has
  // returned (DownloadWaits.h).
  const download::DownloadStarting starting;
  FileDownloader downloader;
  const std::wstring directory = DownloadDirectory();
  // Only the last level is made; whether that worked shows when the
  // downloader opens its file there.
  if (!DirectoryExists(directory)) CreateDirectoryW(directory.c_str(), nullptr);
  // The name comes from the site: one that leads out of the directory (or to
  // a device) is refused before anything is fetched or written.
  if (!text::IsSafeFileName(fileName)) return DownloadStart::FAILED;

  const std::string link = FindDownloadLink(packId);
  PackTicket bound;
  const ProgressCallback report = BindPackProgress(row, bound);
  // Every binding belongs to a transfer that has not reported its end yet.
  if (!report) return DownloadStart::BUSY;
  // Given back unless the transfer starts, an exception included.
  struct Binding {
    const PackTicket& ticket;
    bool kept = false;
    ~Binding() {
      if (!kept) UnbindPackProgress(ticket);
    }
  } binding{bound};
  // No download begins while this one waits (DownloadWaits.h); one that
  // was running before it may have ended meanwhile, or still hold the
  // downloader: BUSY, worth asking again.
  const DownloadStart start = downloader.Download(report, link, directory + text::GbkToWide(fileName));
  const bool started = start == DownloadStart::STARTED;
  if (ticket) *ticket = started ? bound : PackTicket{};
  binding.kept = started;
  return start;
}

DownloadStart DownloadRowPack(HWND list, int row, PackTicket* ticket) {
  return DownloadPack(controls::CellText(list, row, COLUMN_PACK_ID),
                      controls::CellText(list, row, COLUMN_PACK_NAME) + ARCHIVE_EXTENSION, ticket);
}
