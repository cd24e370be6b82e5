// Catalogue collection: a click on the collect button fetches the catalogue
// pages X to Y-1 on a thread of its own and appends a row per pack.
//
// Every control access of the collection thread is a synchronous message to
// the main thread (ui/ControlAccess.h). Runs started by several clicks may
// overlap; a page's rows are appended, filled and counted in g_rowBase as one
// step on the main thread (AppendPackRows), so a row always holds the four
// cells of one match and g_rowBase counts every row.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The collection run, as a thread routine; it takes no parameter. A run that
// fails on an exception ends there (exit code 1) without its summary.
DWORD WINAPI CollectCatalogue(void* unused);

// The collect button's handler: starts a run and returns at once.
void StartCollection();

struct PackRow {
  std::string id;
  std::string name;
};

// Appends a row for each pack in order (number, id, name, "未下载") and counts
// them in g_rowBase, as one step on the main thread; callable from any thread.
void AppendPackRows(const std::vector<PackRow>& packs);
