// The main window's private messages, numbered from WM_APP.
#pragma once

#include <windows.h>

enum PrivateMessage : UINT {
  // Serve the requests queued by controls::RunOnMainThread. Its parameters are
  // not looked at: any program can send it.
  WM_APP_RUN_ON_MAIN_THREAD = WM_APP + 1,
  // Run the download commands kept while a download was being started
  // (download/DownloadWaits.h). Its parameters are not looked at; when no
  // command waits, or a start is still in progress, it runs nothing.
  WM_APP_RUN_WAITING_COMMANDS = WM_APP + 2,
};
